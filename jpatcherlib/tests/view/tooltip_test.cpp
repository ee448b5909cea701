// The tracking tooltip without a display: its search over plain component trees, and when a tip
// shows and hides, with the mouse and the clock given by the test and the timer called directly.
#include <gtest/gtest.h>

#include <memory>

#include "yol/jtooltip.h"
#include "yol/jui_clock.h"

namespace {

uint32_t g_now = 0;
uint32_t test_clock() { return g_now; }

class Tipped : public juce::Component, public juce::SettableTooltipClient {
 public:
  Tipped(const char *tip, juce::Rectangle<int> bounds) {
    setTooltip(tip);
    setBounds(bounds);
  }
  juce::String getTooltip() override {
    sawSpecialHitTest = sawSpecialHitTest || boxcomponent_getspecialhittest();
    return SettableTooltipClient::getTooltip();
  }
  bool sawSpecialHitTest = false;
};

// A tooltip window whose mouse the test moves and presses.
class Window : public TrackingTooltipWindow {
 public:
  using TrackingTooltipWindow::TrackingTooltipWindow;
  juce::Point<int> mouse;
  bool down = false;
  void tick(uint32_t ms) {
    g_now += ms;
    timerCallback();
  }

 protected:
  juce::Point<int> mouseScreenPosition() override { return mouse; }
  bool mouseButtonDown() override { return down; }
};

class Tooltip : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI; }
  static void TearDownTestSuite() { delete gui_; }
  static juce::ScopedJuceInitialiser_GUI *gui_;
  void SetUp() override {
    jui_setclock(test_clock);
    root_.setBounds(0, 0, 400, 300);
    for (juce::Component *c :
         {static_cast<juce::Component *>(&back_), static_cast<juce::Component *>(&front_),
          static_cast<juce::Component *>(&plain_)})
      root_.addAndMakeVisible(c);
    front_.addAndMakeVisible(inner_);
  }
  void TearDown() override { jui_setclock(nullptr); }
  juce::Component root_;
  Tipped back_{"back", {0, 0, 200, 200}};
  Tipped front_{"front", {100, 100, 200, 150}};
  juce::Component plain_;  // no tooltip, in front of everything
  juce::Component inner_;  // no tooltip, inside the front one
};
juce::ScopedJuceInitialiser_GUI *Tooltip::gui_ = nullptr;

TEST_F(Tooltip, TheFrontMostComponentWithATooltipWins) {
  plain_.setBounds(0, 0, 60, 60);
  inner_.setBounds(10, 10, 50, 50);
  Tipped empty("", {0, 0, 50, 50});
  back_.addAndMakeVisible(empty);
  struct Case {
    juce::Point<int> at;
    juce::Component *found;
  } const cases[] = {
      {{150, 150}, &front_},  // both: the front one
      {{120, 120}, &front_},  // through the front one's child without a tooltip
      {{20, 20}, &back_},     // through a plain sibling in front, and a child with an empty tooltip
      {{80, 80}, &back_},    {{350, 280}, nullptr},  // the root has none
  };
  for (const Case &c : cases)
    EXPECT_EQ(TrackingTooltipWindow::findTooltipComponent(root_, c.at), c.found) << c.at.toString();
  front_.setVisible(false);
  EXPECT_EQ(TrackingTooltipWindow::findTooltipComponent(root_, {150, 150}), &back_);
  EXPECT_FALSE(TrackingTooltipWindow::HasTooltip(nullptr));
  EXPECT_FALSE(TrackingTooltipWindow::HasTooltip(&empty));
  EXPECT_FALSE(TrackingTooltipWindow::HasTooltip(&plain_));

  // The search runs with the box components' special hit tests on, and switches them off after.
  Window w(&root_, 700);
  front_.setVisible(true);
  EXPECT_EQ(w.getTooltipComponent(150, 150), &front_);
  EXPECT_TRUE(front_.sawSpecialHitTest);
  EXPECT_FALSE(boxcomponent_getspecialhittest());
}

TEST_F(Tooltip, ATipShowsAfterTheDelayAndHidesOnMovesUnlessTracking) {
  EXPECT_EQ(TrackingTooltipWindow::getShared().getDelay(), 700);
  TrackingTooltipWindow::deleteShared();

  Window w(&root_, 700);
  w.mouse = {150, 150};
  w.tick(0);
  w.tick(600);
  EXPECT_FALSE(w.isVisible());
  w.tick(150);
  ASSERT_TRUE(w.isVisible());
  EXPECT_EQ(w.getTipText(), "front");
  w.mouse = {151, 150};
  w.tick(50);
  EXPECT_FALSE(w.isVisible());  // a move hides it

  // Tracking: the caller shows a tip, which stays across moves and clicks.
  w.setTracking(true);
  w.trackMouse(&back_);
  ASSERT_TRUE(w.isVisible());
  EXPECT_EQ(w.getTipText(), "back");
  w.mouse = {20, 20};
  w.tick(50);
  w.down = true;
  w.tick(50);
  EXPECT_TRUE(w.isVisible());
  w.trackMouse(&plain_);  // without a tooltip: nothing changes
  EXPECT_EQ(w.getTipText(), "back");
  w.trackMouse(nullptr);
  EXPECT_TRUE(w.isVisible());

  // Starting (or stopping) tracking hides a visible tip at once.
  w.startTracking();
  EXPECT_FALSE(w.isVisible());
  EXPECT_TRUE(w.isTracking());
  w.trackMouse(&front_);
  EXPECT_TRUE(w.isVisible());
  w.stopTracking();
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(w.isTracking());

  // Not tracking: a click hides a tip too.
  w.down = false;
  w.trackMouse(&front_);
  w.tick(50);
  w.down = true;
  w.tick(50);
  EXPECT_FALSE(w.isVisible());
}

}  // namespace
