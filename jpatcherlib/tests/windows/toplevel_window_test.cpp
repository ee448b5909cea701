// Where top-level windows go, without a display: the cascade slots and their positions, pulling a
// title bar back onto a display (with work areas and frames given by the test), and the background a
// window may show.
#include <gtest/gtest.h>

#include "yol/jtoplevel_window.h"

namespace {

using R = juce::Rectangle<int>;
using P = juce::Point<int>;

TEST(Cascade, SevenWindowsTakeTheSixSlotsThenTheFirstAgainAndAFreedSlotIsTakenFirst) {
  YolCascadeSlots slots;
  int taken[7];
  for (int &t : taken) t = slots.take();
  EXPECT_EQ(std::vector<int>(taken, taken + 7), (std::vector<int>{0, 1, 2, 3, 4, 5, 0}));
  slots.give(3);  // the window on slot 3 moved or closed
  EXPECT_EQ(slots.take(), 3);
  EXPECT_EQ(slots.take(), 1);          // 0 is held twice now
  slots.give(YolCascadeSlots::kNone);  // a window without a slot gives nothing back
  EXPECT_EQ(slots.counts[0], 2);
}

TEST(Cascade, CornersStepBy25FromInsideTheMainWorkAreaPlusTheFrame) {
  const R main(100, 40, 1600, 1000);
  const juce::BorderSize<int> frame(22, 3, 3, 3);  // top, left, bottom, right
  EXPECT_EQ(YolTopLevelWindow::cascadePosition(main, frame, 0), P(100 + 3 + 25, 40 + 22 + 25));
  EXPECT_EQ(YolTopLevelWindow::cascadePosition(main, frame, 5), P(100 + 3 + 150, 40 + 22 + 150));
  EXPECT_EQ(YolTopLevelWindow::cascadePosition(main, {}, 1), P(150, 90));
}

TEST(OffDisplay, TitleBarsComeBackOntoTheNearestDisplay) {
  // Two displays side by side, the second lower down; work areas without menu bar and dock.
  const juce::Array<R> two{R(0, 25, 1280, 775), R(1280, 100, 1024, 700)};
  const juce::BorderSize<int> frame(22, 2, 2, 2);
  struct Case {
    const char *what;
    juce::Array<R> areas;
    juce::BorderSize<int> frame;
    R window;
    P shift;
  };
  const Case cases[] = {
      {"inside one display", two, frame, R(100, 100, 400, 300), {}},
      {"straddling two displays that hold it together", two, frame, R(1100, 130, 400, 300), {}},
      {"above the first display's area", two, frame, R(100, 30, 400, 300), {0, 25 - (30 - 22)}},
      {"off the left edge", two, frame, R(-300, 200, 400, 300), {302, 0}},
      {"off every display, nearest the second", two, frame, R(2400, 300, 400, 300), {2304 - 2802, 0}},
      // Below the area: it moves up until it ends half a window height above the area's bottom.
      {"title bar below the work area", two, frame, R(200, 900, 400, 301), {0, 800 - (900 + 150)}},
      {"no frame: a title bar 20 high", two, {}, R(100, 30, 400, 300), {0, 25 - 10}},
      {"no display at all", {}, frame, R(-5000, -5000, 400, 300), {}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(YolTopLevelWindow::offDisplayShift(c.areas, c.frame, c.window), c.shift) << c.what;
}

TEST(OffDisplay, OfEqualDistancesTheFirstAreaWins) {
  // Both areas' corners lie 100 from the strip's; the strip is below both.
  const juce::Array<R> areas{R(0, 0, 200, 200), R(200, 0, 200, 200)};
  const P shift = YolTopLevelWindow::offDisplayShift(areas, {}, R(100, 420, 100, 40));
  EXPECT_EQ(shift, P(0, 200 - (420 + 20)));
}

TEST(Background, OnlyAWindowThatMayBeTransparentKeepsTheOwnersAlpha) {
  const juce::Colour half = juce::Colours::red.withAlpha(0.5f);
  EXPECT_TRUE(YolTopLevelWindow::backgroundFor(half, false).isOpaque());
  EXPECT_EQ(YolTopLevelWindow::backgroundFor(half, false).getRed(), 255);
  EXPECT_EQ(YolTopLevelWindow::backgroundFor(half, true), half);
}

}  // namespace
