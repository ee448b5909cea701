// Hint bubbles without a display: placement with the monitor's work area given by the test, text
// wrapping, fades with the test's clock and the timer called directly, and the meter and circle
// painted into images.
#include <gtest/gtest.h>

#include <memory>

#include "view/patcher_standin.h"
#include "yol/jbubble.h"
#include "yol/jgraphics_utils_juce.h"
#include "yol/jui_clock.h"
#include "yol/juce_nativetext.h"

namespace {

// The clock the bubbles read through the hook that SetUp installs. It moves only when a test
// changes it, so fade progress does not depend on how fast the test runs.
uint32_t g_now = 0;
uint32_t test_clock() { return g_now; }

t_rect g_area{0, 0, 1000, 800};
// Ignores the point asked about and answers the same work area each time, so a bubble's placement
// follows from its target alone.
void one_display(t_atom_long, t_pt, t_rect *r) { *r = g_area; }

// A bubble with content of a fixed size.
class Fixed : public MyBubbleComponent {
 public:
  Fixed() : MyBubbleComponent(nullptr) {}
  // With the default margins, 16 in each direction, this makes the 56 x 36 body that the placement
  // tables count on.
  void getContentSize(int &w, int &h) override {
    w = 40;
    h = 20;
  }
  void paintContent(juce::Graphics &g, int, int) override { g.fillAll(juce::Colours::white); }
};

// The image starts out transparent, so a pixel with alpha 0 was not painted. The true argument
// makes JUCE ignore the component's own alpha, so a half-faded bubble is still drawn at full
// strength; fades have to be checked through getAlpha().
juce::Image render(juce::Component &c) {
  juce::Image img(juce::Image::ARGB, c.getWidth(), c.getHeight(), true, juce::SoftwareImageType());
  juce::Graphics g(img);
  c.paintEntireComponent(g, true);
  return img;
}

// JUCE is started once for the whole suite, and the typefaces are installed before a test measures
// text. The monitor and clock hooks are global, so each test sets them and clears them again;
// otherwise later suites in the same program would get this display and a clock that stands still.
class Bubble : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gui_ = new juce::ScopedJuceInitialiser_GUI;
    yol::installTypefaces();
  }
  static void TearDownTestSuite() { delete gui_; }
  static juce::ScopedJuceInitialiser_GUI *gui_;
  void SetUp() override {
    jmonitor_setforpointhook(one_display);
    jui_setclock(test_clock);
  }
  void TearDown() override {
    jmonitor_setforpointhook(nullptr);
    jui_setclock(nullptr);
  }
};
juce::ScopedJuceInitialiser_GUI *Bubble::gui_ = nullptr;

TEST_F(Bubble, BesideATargetTakesTheSideWithTheMostSpace) {
  // The body is 56 x 36 (content 40 x 20 and margins of 16).
  struct Case {
    juce::Rectangle<int> target;
    // As the rows show, 0 is below the target, 1 right, 2 above and 3 left. The tip is the middle
    // of the target's facing edge, and the body starts 6 pixels beyond it, centred on the tip.
    // First row: the tip is (500, 450), so the body is at x = 500 - 28 = 472 and y = 450 + 6 =
    // 456.
    int side;
    juce::Point<int> body, tip;
  } const cases[] = {
      {{350, 350, 300, 100}, 0, {472, 456}, {500, 450}},  // equal space: below
      {{950, 390, 20, 20}, 3, {888, 382}, {950, 400}},    // near the right edge: on its left
      {{10, 390, 20, 20}, 1, {36, 382}, {30, 400}},       // near the left edge: right
      {{450, 700, 100, 50}, 2, {472, 658}, {500, 700}},   // near the bottom: above
      {{450, 100, 100, 600}, 1, {556, 382}, {550, 400}},  // left and right tie: right
      {{100, 350, 800, 100}, 0, {472, 456}, {500, 450}},  // above and below tie: below
  };
  for (const Case &c : cases) {
    Fixed b;
    b.setPosition(c.target);
    EXPECT_EQ(b.getSide(), c.side) << c.target.toString();
    EXPECT_EQ(b.getBodyOnScreen(), juce::Rectangle<int>(c.body.x, c.body.y, 56, 36)) << c.target.toString();
    EXPECT_EQ(b.getTip(), c.tip) << c.target.toString();
    EXPECT_TRUE(b.getScreenBounds().contains(b.getBodyOnScreen()));
  }
  Fixed wide;
  wide.setMinimumWidth(80);
  // The third margin is extra room at the bottom. It pushes the body up by 10 (46 instead of 36
  // above the gap of 6), but the body's reported height stays 36.
  wide.setMargins(16, 16, 10);
  wide.setPosition({450, 700, 100, 50});
  EXPECT_EQ(wide.getBodyOnScreen(), juce::Rectangle<int>(460, 700 - 46 - 6, 80, 36));
}

TEST_F(Bubble, WithAPointerTheBodyKeepsAwayFromTheAvoidedRectangle) {
  struct Case {
    juce::Point<int> tip;
    juce::Rectangle<int> avoid;
    int side;
    // Sideways the body stays 75 pixels from the tip; vertically it stays 10 from the avoided
    // rectangle. The tip's position relative to the rectangle's centre picks the direction, and a
    // lack of room flips it. Fourth row: left would give 100 - 56 - 75 = -31, off the display, so
    // the body goes right, to 100 + 75 = 175.
    juce::Point<int> body;
  } const cases[] = {
      {{300, 300}, {290, 290, 40, 40}, 3, {300 - 56 - 75, 290 - 36 - 10}},  // left of and above the centre
      {{300, 320}, {290, 290, 40, 40}, 3, {169, 340}},                      // below the centre: below
      {{320, 300}, {290, 290, 40, 40}, 1, {395, 244}},                      // right of the centre: right
      {{100, 300}, {90, 290, 40, 40}, 1, {175, 244}},                       // no room on the left
      {{960, 300}, {950, 290, 40, 40}, 3, {960 - 56 - 75, 244}},
      {{985, 300}, {950, 290, 20, 40}, 3, {985 - 56 - 75, 244}},  // no room on the right
      {{320, 20}, {290, 10, 40, 40}, 1, {395, 60}},               // no room above
      {{320, 790}, {290, 770, 40, 30}, 1, {395, 770 - 36 - 10}},  // no room below
  };
  for (const Case &c : cases) {
    Fixed b;
    b.setUseCircle(true, 8, 3, outletPlace, false);
    b.setPosition(c.tip.x, c.tip.y, c.avoid);
    EXPECT_EQ(b.getSide(), c.side) << c.tip.toString();
    EXPECT_EQ(b.getBodyOnScreen().getPosition(), c.body) << c.tip.toString();
    // The component must also cover the circle of radius 8 around the tip, since painting outside
    // its bounds is clipped.
    EXPECT_TRUE(b.getScreenBounds().contains(juce::Rectangle<int>(c.tip.x - 8, c.tip.y - 8, 16, 16)));
  }
}

TEST_F(Bubble, TextWrapsAt250PixelsAndAMinimumWidthHolds) {
  MyBubbleMessageComponent longer(nullptr);
  longer.setText("A long assistance text about what this inlet of the object takes and what it does with it");
  int w = 0, h = 0;
  longer.getContentSize(w, h);
  EXPECT_LE(w, 250);
  EXPECT_GT(w, 150);
  MyBubbleMessageComponent one(nullptr);
  one.setText("x");
  int w1 = 0, h1 = 0;
  one.getContentSize(w1, h1);
  // At least two lines high, so the text did wrap and was not cut off at the width limit.
  EXPECT_GE(h, 2 * h1);

  // The minimum applies to the body, margins included: it widens the one-letter bubble to 53 and
  // leaves the longer one at its text width plus 16.
  one.setMinimumWidth(53);
  one.setPosition(juce::Rectangle<int>(350, 350, 300, 100));
  EXPECT_EQ(one.getBodyOnScreen().getWidth(), 53);
  longer.setMinimumWidth(53);
  longer.setPosition(juce::Rectangle<int>(350, 350, 300, 100));
  EXPECT_EQ(longer.getBodyOnScreen().getWidth(), w + 16);

  longer.setVisible(true);
  longer.fadeIn();
  const juce::Image img = render(longer);
  viewtest::save(img, "bubble_text");
  // The pointer rises from the body's top edge to the target.
  const juce::Point<int> tip = longer.getTip() - longer.getPosition();
  // Four pixels below the tip is still inside the 6-pixel gap above the body, so only the pointer
  // can have painted there.
  EXPECT_GT(img.getPixelAt(tip.x, tip.y + 4).getAlpha(), 0);
  EXPECT_EQ(img.getPixelAt(tip.x + 20, tip.y + 4).getAlpha(), 0);
}

TEST_F(Bubble, FadesTakeTheirTimeInTicksAndEndByDeletingTheBubble) {
  // The bubble deletes itself, so the test holds it through a SafePointer, which turns null at
  // that moment. Without fade times, showing and deleting both take effect at once.
  juce::Component::SafePointer<MyBubbleMessageComponent> at_once = new MyBubbleMessageComponent(nullptr);
  at_once->showAt({450, 350, 100, 100}, "now");
  EXPECT_EQ(at_once->getAlpha(), 1.0);
  at_once->deleteMe();
  EXPECT_EQ(at_once.getComponent(), nullptr);

  juce::Component::SafePointer<MyBubbleMessageComponent> b = new MyBubbleMessageComponent(nullptr);
  b->setFadeTimes(250, 250);
  g_now = 1000;
  b->showAt({450, 350, 100, 100}, "fading");
  EXPECT_TRUE(b->isTimerRunning());
  int ticks = 0;
  double last = 0.0;
  // The count of 100 only keeps a fade that never ends from hanging the test.
  while (b->isTimerRunning() && ticks < 100) {
    g_now += MyBubbleMessageComponent::kTimerInterval;
    b->timerCallback();
    ++ticks;
    EXPECT_GE(b->getAlpha(), last);
    EXPECT_LE(b->getAlpha(), 1.0);
    last = b->getAlpha();
  }
  EXPECT_EQ(ticks, 8);
  EXPECT_EQ(b->getAlpha(), 1.0);

  // With a fade-out time set, this only starts the fade; the bubble lives on until a timer
  // callback finds the time used up.
  b->deleteMe();
  ASSERT_NE(b.getComponent(), nullptr);
  // The last interval: less than one tick left, where a whole-number count of ticks would be 0.
  g_now += 240;
  b->timerCallback();
  ASSERT_NE(b.getComponent(), nullptr);
  EXPECT_GE(b->getAlpha(), 0.0);
  EXPECT_LT(b->getAlpha(), 1.0);
  viewtest::save(render(*b), "bubble_fading");
  // 240 + 10 reaches the full 250, so the next callback deletes the bubble, and b must not be
  // dereferenced after it.
  g_now += 10;
  b->timerCallback();
  EXPECT_EQ(b.getComponent(), nullptr);
}

TEST_F(Bubble, TheMeterLightsOneSegmentEvery3dB) {
  struct Case {
    double level;
    // Full scale lights all 12. Level 0.5 is about -6 dB, two segments fewer: 10. Level 0.1 is -20
    // dB, 6.7 segments fewer: 5. Zero and negative levels have no logarithm and must light none.
    int lit;
    bool clip;
  } const cases[] = {{1.0, 12, true},  {2.0, 12, true}, {0.5, 10, false}, {0.1, 5, false},
                     {1e-7, 0, false}, {0.0, 0, false}, {-1.0, 0, false}};
  const juce::Colour green(0, 153, 0), yellow(214, 214, 0), orange(255, 153, 0), red(255, 0, 0);
  for (const Case &c : cases) {
    SignalBubbleMessageComponent b(nullptr);
    // Unlit segments are expected to look black, the same as this fill.
    b.setFillColour(juce::Colours::black);
    b.setMargins(16, 16, 20);  // the meter goes in the extra bottom
    b.setMinimumWidth(150);
    b.setText("signal");
    b.setPosition(juce::Rectangle<int>(450, 350, 100, 100));
    b.setMeterValue(c.level);
    b.fadeIn();
    EXPECT_EQ(b.litSegments(), c.lit) << c.level;
    const juce::Image img = render(b);
    if (c.level == 1.0) viewtest::save(img, "bubble_meter");
    int tw, th;
    b.getContentSize(tw, th);
    const juce::Rectangle<int> body = b.getBodyOnScreen() - b.getPosition();
    const int mw = body.getWidth() - 14;
    for (int i = 0; i <= SignalBubbleMessageComponent::kSegments; ++i) {
      int x, w;
      b.calcMeterRect(mw, i, x, w);
      const juce::Colour got = img.getPixelAt(body.getX() + x + 7 + w / 2, body.getY() + th + 9);
      // Index 12 is the clip segment and is decided first, apart from the lit count. For level 0.5
      // with 10 lit, 0 to 5 are green, 6 to 8 yellow, 9 orange, and 10 to 12 black.
      const juce::Colour want = i == 12      ? (c.clip ? red : juce::Colours::black)
                                : i >= c.lit ? juce::Colours::black
                                : i >= 9     ? orange
                                : i >= 6     ? yellow
                                             : green;
      EXPECT_EQ(got, want) << c.level << " segment " << i;
    }
  }
  SignalBubbleMessageComponent b(nullptr);
  int x, w;
  // Segments here are 10 apart and leave a gap of 1: the fourth starts at 3 * 10 = 30 and is 9
  // wide.
  b.calcMeterRect(130, 3, x, w);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(w, 9);
}

TEST_F(Bubble, WithoutTheBubbleOnlyTheCircleIsDrawn) {
  for (const bool show : {true, false}) {
    MyBubbleMessageComponent b(nullptr);
    b.setFillColour(juce::Colours::black);
    b.setUseCircle(true, 10, 3, inletPlace, true);
    b.setShowBubble(show);
    b.showAt(300, 300, {290, 290, 40, 40}, "inlet");
    const juce::Image img = render(b);
    if (!show) viewtest::save(img, "bubble_circle_only");
    const juce::Rectangle<int> body = b.getBodyOnScreen() - b.getPosition();
    EXPECT_EQ(img.getPixelAt(body.getX() + 3, body.getCentreY()).getAlpha() > 0, show);
    // The circle's radius is 10, so this point lies on its outline, which must be there with and
    // without the bubble.
    const juce::Point<int> ring = b.getTip() - b.getPosition() + juce::Point<int>(10, 0);
    const juce::Colour c = img.getPixelAt(ring.x, ring.y);
    EXPECT_GT(c.getAlpha(), 0);
    // The black fill has equal blue and red, so it could not pass for the ring.
    EXPECT_GT(c.getBlue(), c.getRed());
  }
}

}  // namespace
