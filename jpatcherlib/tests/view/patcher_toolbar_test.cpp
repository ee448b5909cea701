// The patcher toolbar without a display: the item ids of a definition, the buttons made for its
// items (and the text buttons of icons that do not load), the refresh with the window's activation
// and the mouse, clicks, and the strip and its buttons painted into images.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "view/toolbar_fixture.h"
#include "yol/jlookandfeel.h"

namespace {

using toolbartest::button;
using toolbartest::ToolbarViews;

class Toolbar : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gui_ = toolbartest::start(); }
  static void TearDownTestSuite() {
    delete gui_;
    gui_ = nullptr;
  }
  void TearDown() override {
    sysmenu_setpopuphook(nullptr);
    for (const char *c : {"tbt_run", "tbt_play", "tbt_pick"}) jmenu_command_setstate(gensym(c), 0);
  }
  // A visible strip of 300 x 26 for the view.
  static std::unique_ptr<PatcherToolbarComponent> strip(const ToolbarViews &v) {
    auto s = std::make_unique<PatcherToolbarComponent>(v.view());
    s->setBounds(0, 0, 300, 26);
    s->setVisible(true);
    return s;
  }
  static juce::Image render(juce::Component &c) {
    juce::Image img(juce::Image::ARGB, c.getWidth(), c.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g(img);
    c.paintEntireComponent(g, true);
    return img;
  }
  static juce::Colour centre(const juce::Image &img, juce::Component *c) {
    return img.getPixelAt(c->getBounds().getCentreX(), c->getBounds().getCentreY());
  }
  static juce::ScopedJuceInitialiser_GUI *gui_;
  yoltest::ConsoleCapture console;
};
juce::ScopedJuceInitialiser_GUI *Toolbar::gui_ = nullptr;

TEST_F(Toolbar, ItemIdsFollowTheDefinition) {
  struct Case {
    const char *toolbar;
    std::vector<int> defaults, all, shown;
  } const cases[] = {
      // separator, command, spacer, command, flexible spacer, menu
      {"tbt_six", {-1, 2, -2, 4, -3, 6}, {2, 4, 6, -1, -2, -3}, {-1, 2, -2, 4, -3, 6}},
      // a missing icon and one that is no image still get buttons; a command without an icon and a
      // name that is neither command nor menu get none
      {"tbt_fallbacks", {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {1, 2, 5}},
      {"tbt_empty", {}, {}, {}},
      {"tbt_undefined", {}, {}, {}},
  };
  for (const Case &c : cases) {
    ToolbarViews v(c.toolbar);
    auto s = strip(v);
    juce::Array<int> defaults, all;
    s->getFactory()->getDefaultItemSet(defaults);
    s->getFactory()->getAllToolbarItemIds(all);
    EXPECT_EQ(std::vector<int>(defaults.begin(), defaults.end()), c.defaults) << c.toolbar;
    EXPECT_EQ(std::vector<int>(all.begin(), all.end()), c.all) << c.toolbar;
    EXPECT_EQ(toolbartest::ids(*s), c.shown) << c.toolbar;
    EXPECT_EQ(s->getFactory()->createItem(0), nullptr);
    EXPECT_EQ(s->getFactory()->createItem(static_cast<int>(c.defaults.size()) + 1), nullptr);
  }
}

TEST_F(Toolbar, ButtonsTakeCaptionsAndMenusFromTheirItems) {
  ToolbarViews v("tbt_clicks");  // run, the menu, pick (pops up a menu of its own), play
  auto s = strip(v);
  struct Case {
    int id;
    const char *caption, *downCaption;
    bool command, popsUp, downImage;
  } const cases[] = {
      {1, "Run", "Run", true, false, false},
      {2, "More things", "More things", false, true, false},
      {3, "Pick", "Pick", true, true, false},
      {4, "Play it", "Stop it", true, false, true},
  };
  for (const Case &c : cases) {
    PatcherToolbarButton *b = button(*s, c.id);
    ASSERT_NE(b, nullptr) << c.id;
    EXPECT_EQ(b->getButtonText(), c.caption);
    EXPECT_EQ(b->getDownCaption(), c.downCaption);
    EXPECT_EQ(b->getCommand() != nullptr, c.command) << c.id;
    EXPECT_EQ(b->shouldDestroyCaptionOnClick(), c.popsUp) << c.id;
    EXPECT_EQ(b->getDownImage() != nullptr, c.downImage) << c.id;
    EXPECT_EQ(b->getWidth(), 26);  // square
    EXPECT_FALSE(b->getMouseClickGrabsKeyboardFocus());
  }
}

TEST_F(Toolbar, AnIconThatDoesNotLoadGivesATextButtonShowingItsName) {
  struct File {
    const char *name;
    bool loads;
  } const files[] = {
      {"tbt_red.svg", true},
      {"tbt_magenta.png", true},
      {"tbt_missing.svg", false},
      {"tbt_broken.png", false},     // text
      {"tbt_truncated.png", false},  // the first 45 bytes of a PNG
      {"", false},
  };
  for (const File &f : files)
    EXPECT_EQ(PatcherToolbarItemFactory::createDrawableForIcon(gensym(f.name)) != nullptr, f.loads) << f.name;
  std::unique_ptr<juce::Drawable> png =
      PatcherToolbarItemFactory::createDrawableForIcon(gensym("tbt_magenta.png"));
  juce::Image drawn(juce::Image::ARGB, 8, 8, true);
  {
    juce::Graphics g(drawn);
    png->drawWithin(g, {0.0f, 0.0f, 8.0f, 8.0f}, juce::RectanglePlacement::centred, 1.0f);
  }
  EXPECT_EQ(drawn.getPixelAt(4, 4), juce::Colours::magenta);

  ToolbarViews v("tbt_fallbacks");
  auto s = strip(v);
  s->setActive(true);
  const juce::Image img = render(*s);
  struct Case {
    int id;
    const char *text;  // "" for an image
  } const cases[] = {{1, "tbt_missing.svg"}, {2, "tbt_broken.png"}, {5, ""}};
  for (const Case &c : cases) {
    PatcherToolbarButton *b = button(*s, c.id);
    ASSERT_NE(b, nullptr);
    auto *text = dynamic_cast<juce::DrawableText *>(b->getNormalImage());
    EXPECT_EQ(text ? text->getText() : juce::String(), c.text) << c.id;
    // The name is drawn darker than the strip in a slate grey (green and blue alike); the image in
    // its own colour.
    int grey = 0, red = 0;
    for (int y = b->getY(); y < b->getBottom(); ++y) {
      const juce::Colour bg = img.getPixelAt(290, y);
      for (int x = b->getX(); x < b->getRight(); ++x) {
        const juce::Colour p = img.getPixelAt(x, y);
        grey += p.getBrightness() < bg.getBrightness() - 0.1f && p.getRed() <= p.getGreen() &&
                std::abs(p.getGreen() - p.getBlue()) < 8;
        red += p == juce::Colours::red;
      }
    }
    EXPECT_EQ(grey > 0, *c.text != 0) << c.id;
    EXPECT_EQ(red > 0, *c.text == 0) << c.id;
  }
}

TEST_F(Toolbar, ButtonsFollowTheirCommandsOnlyWhileActiveOrUnderTheMouse) {
  ToolbarViews v("tbt_clicks");
  // Run is disabled by its enabler, and so is the menu, whose first command it is; the others have
  // no answer: enabled.
  v.h.answers["tbt_run"] = 0;
  auto s = strip(v);
  const auto enabled = [&] {
    std::vector<bool> e;
    for (int id = 1; id <= 4; ++id) e.push_back(button(*s, id)->isEnabled());
    return e;
  };
  const std::vector<bool> none(4, false), fromCommands = {false, false, true, true};
  EXPECT_EQ(enabled(), none);  // a new strip is inactive
  EXPECT_FALSE(s->isRefreshing());

  s->setActive(true);
  EXPECT_EQ(enabled(), fromCommands);
  EXPECT_TRUE(s->isRefreshing());

  v.h.answers["tbt_run"] = 1;  // a refresh reads the enablers again
  s->updateToolbar();
  EXPECT_TRUE(button(*s, 1)->isEnabled());
  v.h.answers["tbt_run"] = 0;

  s->setActive(false);
  EXPECT_EQ(enabled(), none);
  EXPECT_FALSE(s->isRefreshing());

  s->setIsMouseInside(true);  // re-enabled from the commands, without activating or refreshing
  EXPECT_EQ(enabled(), fromCommands);
  EXPECT_FALSE(s->getActive());
  EXPECT_FALSE(s->isRefreshing());
  s->setIsMouseInside(false);
  EXPECT_EQ(enabled(), none);

  // Only a visible strip refreshes.
  s->setVisible(false);
  s->setActive(true);
  EXPECT_FALSE(s->isRefreshing());
  EXPECT_EQ(enabled(), fromCommands);
  s->setVisible(true);
  EXPECT_TRUE(s->isRefreshing());
}

TEST_F(Toolbar, AButtonWhoseCommandIsOnShowsItsDownImageAndADisabledOneIsFaded) {
  ToolbarViews v("tbt_clicks");
  auto s = strip(v);
  s->setActive(true);
  PatcherToolbarButton *run = button(*s, 1), *play = button(*s, 4);
  const juce::Image off = render(*s);
  EXPECT_EQ(centre(off, run), juce::Colours::red);
  EXPECT_EQ(centre(off, play), juce::Colour(0, 255, 0));

  jmenu_command_setstate(gensym("tbt_play"), 1);
  jmenu_command_setstate(gensym("tbt_run"), 1);  // on, but without a down image
  s->updateToolbar();
  EXPECT_TRUE(play->getToggleState());
  const juce::Image on = render(*s);
  EXPECT_EQ(centre(on, play), juce::Colours::blue);
  EXPECT_EQ(centre(on, run), juce::Colours::red);

  // Disabled: the image at 0.3 of its alpha over the strip.
  v.h.answers["tbt_run"] = 0;
  s->updateToolbar();
  const juce::Image faded = render(*s);
  const juce::Colour bg = faded.getPixelAt(290, run->getBounds().getCentreY());
  const juce::Colour p = centre(faded, run);
  EXPECT_NEAR(p.getRed(), 0.3 * 255 + 0.7 * bg.getRed(), 3);
  EXPECT_NEAR(p.getGreen(), 0.7 * bg.getGreen(), 3);
}

TEST_F(Toolbar, TheStripIsAGradientDarkerWhileActive) {
  ToolbarViews v("tbt_clicks");
  auto s = strip(v);
  struct Case {
    bool active;
    juce::Colour top, bottom;
  } const cases[] = {
      {false, juce::Colour(232, 232, 232), juce::Colour(232, 232, 232).darker(0.1f)},
      {true, juce::Colour(202, 202, 202), juce::Colour(202, 202, 202).darker(0.3f)},
  };
  for (const Case &c : cases) {
    s->setActive(c.active);
    const juce::Image img = render(*s);
    const juce::Colour top = img.getPixelAt(290, 0), bottom = img.getPixelAt(290, 25);
    EXPECT_NEAR(top.getRed(), c.top.getRed(), 2) << c.active;
    EXPECT_NEAR(bottom.getRed(), c.bottom.getRed(), 6) << c.active;
    EXPECT_LT(bottom.getRed(), top.getRed());
  }
}

TEST_F(Toolbar, ClicksRunTheCommandOrPopUpTheMenuBelowTheButton) {
  ToolbarViews v("tbt_six");
  auto s = strip(v);
  s->setTopLeftPosition(40, 300);
  s->setActive(true);
  static juce::Point<int> popup;
  static int popups;
  popups = 0;
  sysmenu_setpopuphook([](t_sysmenu *, t_int16 top, t_int16 left, t_int16) -> t_atom_long {
    ++popups;
    popup = {left, top};
    return 0;
  });
  PatcherToolbarButton *run = button(*s, 2), *menu = button(*s, 6);
  // The command goes to the window's associated object (the view), whether the view stores its
  // window through the pointer or answers it.
  for (bool answered : {true, false}) {
    v.h.windowAnswered = answered;
    v.h.heard.clear();
    s->getFactory()->buttonClicked(run);
    ASSERT_EQ(v.h.heard.size(), 1u) << answered;
    EXPECT_EQ(v.h.heard[0], "tbt_run " + std::to_string(jcommand_lookup(gensym("tbt_run"))->id));
  }
  EXPECT_EQ(popups, 0);

  s->getFactory()->buttonClicked(menu);
  EXPECT_EQ(popups, 1);
  EXPECT_EQ(popup, juce::Point<int>(40 + menu->getX(), 300 + 26));
  EXPECT_EQ(v.h.heard.size(), 1u);

  // The separator and spacers are no buttons of the factory.
  for (int i = 0; i < s->getNumItems(); ++i)
    if (s->getItemId(i) < 0) s->getFactory()->buttonClicked(s->getItemComponent(i));
  EXPECT_EQ(v.h.heard.size(), 1u);
  EXPECT_EQ(popups, 1);
}

// The bubble is centred below the rectangle (halves rounded toward zero), 2 pixels under it, as
// wide as its text and 5 pixels more, and as high as its font and 4 more.
TEST_F(Toolbar, TheCaptionSitsCentredBelowTheButton) {
  const juce::Font font(yollookandfeel_systemfontfamily(), 14.0f, juce::Font::bold);
  struct Case {
    const char *text;
    int textWidth;
    juce::Rectangle<int> below;
    int left;
  } const cases[] = {
      {"Revert", 40, {100, 50, 20, 20}, 90}, {"Toggle", 41, {100, 50, 21, 9}, 90},  // 10 - 20
  };
  for (const Case &c : cases) {
    ASSERT_EQ(font.getStringWidth(c.text), c.textWidth) << c.text;
    ToolbarCaptionComponent bubble(c.text, true);
    bubble.showBelowGlobalRect(c.below.getX(), c.below.getY(), c.below.getWidth(), c.below.getHeight());
    EXPECT_EQ(bubble.getBounds(), juce::Rectangle<int>(c.left, c.below.getBottom() + 2, c.textWidth + 5, 18))
        << c.text;
    int x, y, w, h;
    bubble.getShowBelowLocation(x, y, w, h);
    EXPECT_EQ(juce::Rectangle<int>(x, y, w, h), c.below);
  }
}

}  // namespace

namespace {

// Every command and menu of the program's toolbars names an icon, and the program's folder holds
// each icon as a file that loads as an image, found on the search path.
TEST_F(Toolbar, TheProgramShipsEveryIconItsInterfaceFileNames) {
  const juce::var file = juce::JSON::parse(juce::File(YOL_INTERFACE_DIR "/yolinterface.json"));
  const juce::var interface = file["interface"];
  std::map<juce::String, juce::var> named;  // commands by message, menus by id
  for (const juce::var &c : *interface["commands"].getArray()) named[c["message"].toString()] = c;
  for (const juce::var &m : *interface["menus"].getArray()) named[m["id"].toString()] = m;
  short iconsPath = 0;
  char unused[MAX_FILENAME_CHARS];
  ASSERT_EQ(path_frompathname(YOL_TEST_ICONS_DIR "/tb_open.svg", &iconsPath, unused), 0);
  path_addpath(iconsPath, 0, 0);  // as the program's search path holds it
  int shown = 0;
  for (const juce::var &toolbar : *interface["toolbars"].getArray())
    for (const juce::var &item : *toolbar["commands"].getArray()) {
      const juce::String name = item.toString();
      if (name == "-" || name == " " || name == "--") continue;
      ASSERT_TRUE(named.count(name)) << name;
      const juce::String icon = named[name]["icon"].toString();
      EXPECT_TRUE(icon.isNotEmpty()) << name;
      EXPECT_NE(PatcherToolbarItemFactory::createDrawableForIcon(gensym(icon.toRawUTF8())), nullptr) << icon;
      ++shown;
    }
  EXPECT_GT(shown, 0);
}

}  // namespace
