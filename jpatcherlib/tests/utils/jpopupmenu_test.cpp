// Pop-up menus in process, without a display: the items they hold, their look-and-feel, and the
// target area each way of showing hands the toolkit (a shower of the test's own stands in for the
// screen). Showing on a real display is in the display test.
#include <vector>

#include "ui_support/ui_fixture.h"
#include "yol/jgraphics_utils_juce.h"

namespace {

std::vector<const juce::PopupMenu::Item *> items_of(const juce::PopupMenu &m) {
  std::vector<const juce::PopupMenu::Item *> out;
  for (juce::PopupMenu::MenuItemIterator it(m); it.next();) out.push_back(&it.getItem());
  return out;
}

TEST(PopupMenu, ItemsKeepTheirTickStateColourAndIcon) {
  t_jpopupmenu *m = jpopupmenu_create();
  t_jrgba red = {1, 0, 0, 1};
  t_jsurface *icon = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 8, 8);
  jpopupmenu_additem(m, 1, "Open", nullptr, 0, 0, nullptr);
  jpopupmenu_additem(m, 2, "Locked \xc3\xa9", &red, 1, 1, icon);  // UTF-8 text
  jpopupmenu_addseperator(m);
  jpopupmenu_addheader(m, "Section");
  t_jpopupmenu *sub = jpopupmenu_create();
  jpopupmenu_additem(sub, 10, "Inner", nullptr, 0, 0, nullptr);
  jpopupmenu_addsubmenu(m, "More", sub, 1);
  jpopupmenu_additem(sub, 11, "Later", nullptr, 0, 0, nullptr);  // not seen by the copy
  jpopupmenu_addownerdrawitem(m, 3, nullptr);                    // nothing added

  const auto items = items_of(*m);
  ASSERT_EQ(items.size(), 5u);
  EXPECT_TRUE(items[0]->isEnabled);
  EXPECT_FALSE(items[0]->isTicked);
  EXPECT_EQ(items[1]->itemID, 2);
  EXPECT_EQ(items[1]->text, juce::String(juce::CharPointer_UTF8("Locked \xc3\xa9")));
  EXPECT_TRUE(items[1]->isTicked);
  EXPECT_FALSE(items[1]->isEnabled);
  EXPECT_EQ(items[1]->colour, juce::Colours::red);
  EXPECT_NE(items[1]->image, nullptr);
  EXPECT_TRUE(items[2]->isSeparator);
  EXPECT_TRUE(items[3]->isSectionHeader);
  ASSERT_NE(items[4]->subMenu, nullptr);
  EXPECT_FALSE(items[4]->isEnabled);
  EXPECT_EQ(items[4]->subMenu->getNumItems(), 1);

  jpopupmenu_clear(m);
  EXPECT_EQ(m->getNumItems(), 0);
  jpopupmenu_destroy(sub);
  jpopupmenu_destroy(m);
  jpopupmenu_destroy(nullptr);
  jgraphics_surface_destroy(icon);
}

TEST(PopupMenu, FontAndColoursShareOneLookAndFeelMadeOnFirstUse) {
  t_jpopupmenu *m = jpopupmenu_create();
  EXPECT_EQ(m->lookandfeel, nullptr);
  t_jfont *font = jfont_create("Arial", JGRAPHICS_SLANT_NORMAL, JGRAPHICS_WEIGHT_BOLD, 19);
  jpopupmenu_setfont(m, font);
  JPopupMenuLookAndFeel *lf = m->lookandfeel;
  ASSERT_NE(lf, nullptr);
  EXPECT_FLOAT_EQ(lf->getPopupMenuFont().getHeight(), jfont_get_juce_font(font)->getHeight());
  EXPECT_TRUE(lf->getPopupMenuFont().isBold());

  const t_jrgba text = {1, 0, 0, 1}, bg = {0, 1, 0, 1}, hitext = {0, 0, 1, 1}, hibg = {1, 1, 0, 0.5};
  jpopupmenu_setcolors(m, text, bg, hitext, hibg);
  t_jrgba header = {0, 1, 1, 1};
  jpopupmenu_setheadercolor(m, &header);
  EXPECT_EQ(m->lookandfeel, lf);  // reused
  struct Id {
    int id;
    juce::Colour colour;
  } const ids[] = {{0x1000600, juce::Colours::red},
                   {0x1000601, juce::Colour(0xff00ffff)},
                   {0x1000700, juce::Colour(0xff00ff00)},
                   {0x1000800, juce::Colours::blue},
                   {0x1000900, juce::Colour::fromFloatRGBA(1, 1, 0, 0.5f)}};
  for (const Id &c : ids) {
    EXPECT_TRUE(lf->isColourSpecified(c.id)) << std::hex << c.id;
    EXPECT_EQ(lf->findColour(c.id).getARGB(), c.colour.getARGB()) << std::hex << c.id;
  }
  jfont_destroy(font);
  jpopupmenu_destroy(m);  // and its look-and-feel (the sanitizer tree checks for leaks)
}

// ---- Where menus are shown ------------------------------------------------------------------------

struct Shown {
  juce::Rectangle<int> area;
  int visible = 0;
  int count = 0;
};

class PopupShowTest : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    jpopupmenu_setshower([this](juce::PopupMenu &, const juce::PopupMenu::Options &o) {
      shown_.area = o.getTargetScreenArea();
      shown_.visible = o.getItemThatMustBeVisible();
      ++shown_.count;
      return 42;
    });
    jmonitor_setforpointhook([](t_atom_long workarea, t_pt, t_rect *r) {
      *r = workarea > 0 ? t_rect{0, 22, 1440, 878} : t_rect{0, 0, 1440, 900};
    });
    menu_ = jpopupmenu_create();
    jpopupmenu_additem(menu_, 1, "One", nullptr, 0, 0, nullptr);
  }
  void TearDown() override {
    jpopupmenu_destroy(menu_);
    jpopupmenu_setshower(nullptr);
    jmonitor_setforpointhook(nullptr);
    UiFixture::TearDown();
  }
  t_jpopupmenu *menu_ = nullptr;
  Shown shown_;
};

TEST_F(PopupShowTest, AtAPointBesideABoxAndAboveIt) {
  EXPECT_EQ(jpopupmenu_popup(menu_, t_pt{10.7, -20.9}, 7), 42);
  EXPECT_EQ(shown_.area, juce::Rectangle<int>(10, -20, 1, 1));  // truncated toward zero
  EXPECT_EQ(shown_.visible, 7);

  t_object *box = tester_box(10, 20, 128, 40);
  t_object *v = uitest::as_object(view(300, 400));
  EXPECT_EQ(jpopupmenu_popup_nearbox(menu_, box, v, 1), 42);
  EXPECT_EQ(shown_.area, juce::Rectangle<int>(310, 420, 128, 40));

  // The box's left edge is at 310 on the screen: the area starts 120 pixels left of it and reaches
  // the bottom of the work area (22 + 878), so the menu opens upwards.
  EXPECT_EQ(jpopupmenu_popup_abovebox(menu_, box, v, -60, 1), 42);
  EXPECT_EQ(shown_.area, juce::Rectangle<int>(190, 420, 128, 900 - 420));
  EXPECT_EQ(shown_.count, 3);
  EXPECT_EQ(jpopupmenu_popup(nullptr, t_pt{0, 0}, 0), 0);
  EXPECT_EQ(shown_.count, 3);
}

TEST_F(PopupShowTest, WithoutADisplayAMenuAnswersAsDismissed) {
  jpopupmenu_setshower(nullptr);
  ASSERT_EQ(jpatcherlib_ui_hasdisplay(), 0);
  EXPECT_EQ(jpopupmenu_popup(menu_, t_pt{100, 100}, 1), 0);
}

}  // namespace
