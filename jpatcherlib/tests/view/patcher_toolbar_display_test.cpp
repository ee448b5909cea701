// The patcher toolbar on the display the test command starts, with the mouse moved and clicked
// through the strip's peer: the strip re-enables its buttons while the mouse is over it, and the
// caption bubble shows on the desktop while the mouse is over a button, follows the button's on/off
// state, and leaves before a menu pops up. Without a display every test skips.
#include <gtest/gtest.h>

#include <memory>

#include "ui_support/display_setup.h"
#include "view/toolbar_fixture.h"
#include "yol/jpatcherlib_ui.h"

namespace {

using juce::ModifierKeys;
using toolbartest::button;
using toolbartest::ToolbarViews;

void settle(int ms = 50) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

class ToolbarOnScreen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!uitest::display_setup(false)) return;
    gui_ = toolbartest::start();
  }
  static void TearDownTestSuite() {
    delete gui_;
    gui_ = nullptr;
  }
  void SetUp() override {
    if (!jpatcherlib_ui_hasdisplay()) GTEST_SKIP() << "needs a display";
  }
  void TearDown() override {
    sysmenu_setpopuphook(nullptr);
    jmenu_command_setstate(gensym("tbt_play"), 0);
    if (strip) strip->removeFromDesktop();
    strip.reset();
    views.reset();
    settle();
  }
  // The toolbar of the view in a window of its own at (100, 100), inactive.
  void show(const char *toolbar) {
    views = std::make_unique<ToolbarViews>(toolbar);
    strip = std::make_unique<PatcherToolbarComponent>(views->view());
    strip->setBounds(100, 100, 300, 26);
    strip->addToDesktop(0);
    strip->setVisible(true);
    settle();
  }
  void send(juce::Point<int> p, ModifierKeys buttons = {}) {
    time_ += 20;
    strip->getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, p.toFloat(), buttons,
                                       0.0f, 0.0f, time_);
  }
  void moveOver(juce::Component *c) { send(c->getBounds().getCentre()); }
  void moveAway() { send({150, 200}); }
  void click(juce::Component *c) {
    send(c->getBounds().getCentre(), ModifierKeys(ModifierKeys::leftButtonModifier));
    send(c->getBounds().getCentre());
  }

  std::unique_ptr<ToolbarViews> views;
  std::unique_ptr<PatcherToolbarComponent> strip;
  juce::int64 time_ = 1000;
  static juce::ScopedJuceInitialiser_GUI *gui_;
};
juce::ScopedJuceInitialiser_GUI *ToolbarOnScreen::gui_ = nullptr;

TEST_F(ToolbarOnScreen, TheMouseOverTheStripEnablesTheButtonsWithoutActivatingIt) {
  show("tbt_clicks");
  views->h.answers["tbt_run"] = 0;
  PatcherToolbarButton *run = button(*strip, 1), *play = button(*strip, 4);
  EXPECT_FALSE(play->isEnabled());

  moveOver(play);
  EXPECT_TRUE(strip->getIsMouseInside());
  EXPECT_TRUE(play->isEnabled());
  EXPECT_FALSE(run->isEnabled());  // from its command
  EXPECT_FALSE(strip->getActive());
  EXPECT_FALSE(strip->isRefreshing());
  ASSERT_NE(play->getCaptionComponent(), nullptr);
  EXPECT_TRUE(play->getCaptionComponent()->isOnDesktop());
  EXPECT_EQ(play->getCaptionComponent()->getText(), "Play it");

  moveOver(run);  // from button to button the mouse stays inside
  EXPECT_TRUE(strip->getIsMouseInside());
  EXPECT_EQ(play->getCaptionComponent(), nullptr);
  ASSERT_NE(run->getCaptionComponent(), nullptr);

  moveAway();
  EXPECT_FALSE(strip->getIsMouseInside());
  EXPECT_FALSE(play->isEnabled());
  EXPECT_EQ(run->getCaptionComponent(), nullptr);
}

TEST_F(ToolbarOnScreen, TheBubbleShowsTheDownCaptionAndIsReplacedWhenTheStateChanges) {
  show("tbt_clicks");
  strip->setActive(true);
  PatcherToolbarButton *play = button(*strip, 4);
  moveOver(play);
  ToolbarCaptionComponent *first = play->getCaptionComponent();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getText(), "Play it");
  // Below the button on the screen.
  const juce::Rectangle<int> b = play->getScreenBounds();
  EXPECT_EQ(first->getScreenBounds().getY(), b.getBottom() + 2);
  juce::ComponentPeer *peer = first->getPeer();
  ASSERT_NE(peer, nullptr);
  EXPECT_NE(peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary, 0);
  EXPECT_NE(peer->getStyleFlags() & juce::ComponentPeer::windowIgnoresMouseClicks, 0);

  strip->updateToolbar();  // the same state: the same bubble
  EXPECT_EQ(play->getCaptionComponent(), first);

  jmenu_command_setstate(gensym("tbt_play"), 1);
  strip->updateToolbar();  // as the refresh timer does
  ASSERT_NE(play->getCaptionComponent(), nullptr);
  EXPECT_EQ(play->getCaptionComponent()->getText(), "Stop it");

  moveAway();
  moveOver(play);  // entering again while on
  ASSERT_NE(play->getCaptionComponent(), nullptr);
  EXPECT_EQ(play->getCaptionComponent()->getText(), "Stop it");
}

TEST_F(ToolbarOnScreen, AMenuButtonsBubbleGoesBeforeTheMenuPopsUpACommandButtonsStays) {
  show("tbt_clicks");
  strip->setActive(true);
  static PatcherToolbarButton *clicked;
  static std::vector<bool> bubbleAtPopup;
  bubbleAtPopup.clear();
  sysmenu_setpopuphook([](t_sysmenu *, t_int16, t_int16, t_int16) -> t_atom_long {
    bubbleAtPopup.push_back(clicked->getCaptionComponent() != nullptr);
    return 0;
  });
  struct Case {
    int id;
    bool popup, bubbleAfter;
    const char *heard;  // the command the view got, or ""
  } const cases[] = {
      {2, true, false, ""},           // the menu
      {1, false, true, "tbt_run"},    // a command
      {3, false, false, "tbt_pick"},  // a command that opens a menu of its own
  };
  for (const Case &c : cases) {
    clicked = button(*strip, c.id);
    views->h.heard.clear();
    bubbleAtPopup.clear();
    moveOver(clicked);
    ASSERT_NE(clicked->getCaptionComponent(), nullptr) << c.id;
    click(clicked);
    EXPECT_EQ(bubbleAtPopup, c.popup ? std::vector<bool>{false} : std::vector<bool>{}) << c.id;
    EXPECT_EQ(clicked->getCaptionComponent() != nullptr, c.bubbleAfter) << c.id;
    const std::string heard = views->h.heard.empty() ? "" : views->h.heard[0];
    EXPECT_EQ(heard.substr(0, heard.find(' ')), c.heard) << c.id;
    moveAway();
  }
}

// A command that closes the window frees the strip and its button inside the button's click.
TEST_F(ToolbarOnScreen, ACommandMayFreeTheToolbarThatRanIt) {
  show("tbt_clicks");
  strip->setActive(true);
  PatcherToolbarButton *run = button(*strip, 1);
  const juce::Point<int> at = run->getBounds().getCentre();
  views->h.then = [this] {
    strip->removeFromDesktop();
    strip.reset();
  };
  moveOver(run);
  juce::ComponentPeer *peer = strip->getPeer();
  peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at.toFloat(),
                         ModifierKeys(ModifierKeys::leftButtonModifier), 0.0f, 0.0f, time_ += 20);
  peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), ModifierKeys(), 0.0f,
                         0.0f, time_ += 20);
  EXPECT_EQ(strip, nullptr);
  EXPECT_EQ(views->h.heard.size(), 1u);
  settle();
}

}  // namespace
