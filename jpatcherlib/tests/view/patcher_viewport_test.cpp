// The patcher view's viewport and the component's scrolling: animated scrolls stepped by hand on a
// set clock, scrolling while a drag leaves the visible area, the clamp of the view position, and
// scrolling to show canvas rectangles.
#include "api/api_fixture.h"
#include "recording_view.h"
#include "view/patcher_standin.h"
#include "yol/jpatcher_component.h"
#include "yol/jui_clock.h"

namespace {

uint32_t g_now = 0;
uint32_t test_clock() { return g_now; }

class Viewport : public viewtest::ToolkitSuite<apitest::ApiFixture> {
 protected:
  // A 300 x 200 view (no scroll bars) over a patcher whose boxes reach (2040, 1520).
  void SetUp() override {
    ToolkitSuite::SetUp();
    g_now = 1000;
    jui_setclock(test_clock);
    yoltest::recordingview_register();
    view = yoltest::RecordingView::make({0, 0, 300, 200});
    box(0, 0);
    box(2000, 1500);
    pc = std::make_unique<PatcherComponent>(patcher, &view->ob);
    pc->getViewport().setScrollBarsShown(false, false);
    pc->setSize(300, 200);
  }
  void TearDown() override {
    pc.reset();
    object_free(view);
    jui_setclock(nullptr);
    ToolkitSuite::TearDown();
  }
  PatcherViewport &vp() { return pc->getPatcherViewport(); }
  // Where the view actually is, whatever an animation heads for.
  juce::Point<int> actual() { return vp().getViewPosition(); }
  juce::Point<int> reported() { return {vp().getViewPositionX(), vp().getViewPositionY()}; }
  void tickAt(uint32_t now) {
    g_now = now;
    vp().timerCallback();
  }
  // A drag over a component of the view at a point given relative to the viewport.
  void dragAt(juce::Component *over, juce::Point<int> inViewport) {
    const juce::Point<float> p = over->getLocalPoint(&vp(), inViewport).toFloat();
    const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), p,
                             juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, over, over,
                             juce::Time(), p, juce::Time(), 1, true);
    vp().mouseDrag(e);
  }

  yoltest::RecordingView *view = nullptr;
  std::unique_ptr<PatcherComponent> pc;
};

TEST_F(Viewport, AnAnimatedScrollStepsTowardItsTargetAndCanBeRetargetedOrRestarted) {
  vp().setViewPosition(400, 300, 200);  // ends at 1200
  EXPECT_TRUE(vp().isAnimating());
  EXPECT_EQ(vp().getTimerInterval(), 33);
  EXPECT_EQ(actual(), juce::Point<int>(0, 0));
  EXPECT_EQ(reported(), juce::Point<int>(400, 300));

  tickAt(1033);  // 167 ms left: five steps, a fifth of the way
  EXPECT_EQ(actual(), juce::Point<int>(80, 60));

  // A plain move during the animation only retargets it.
  vp().setViewPosition(600, 0);
  EXPECT_EQ(actual(), juce::Point<int>(80, 60));
  EXPECT_EQ(reported(), juce::Point<int>(600, 0));
  tickAt(1066);  // four steps left: (600 - 80) / 4, (0 - 60) / 4
  EXPECT_EQ(actual(), juce::Point<int>(210, 45));

  // A second animated move starts again from where the view is, with a full 200 ms.
  g_now = 1070;
  vp().setViewPosition(0, 0, 200);  // ends at 1270
  tickAt(1103);                     // 167 ms left: five steps from (210, 45)
  EXPECT_EQ(actual(), juce::Point<int>(168, 36));

  // Time up: the view lands on the target and the animation stops.
  tickAt(1260);
  EXPECT_EQ(actual(), juce::Point<int>(0, 0));
  EXPECT_FALSE(vp().isAnimating());
  EXPECT_FALSE(vp().isTimerRunning());

  // No duration moves at once; a step that rounds to nothing lands at once too.
  vp().setViewPosition(500, 400, 0);
  EXPECT_EQ(actual(), juce::Point<int>(500, 400));
  vp().setViewPosition(501, 400, 200);
  tickAt(1300);  // 160 ms left: four steps of a quarter pixel
  EXPECT_EQ(actual(), juce::Point<int>(501, 400));
  EXPECT_FALSE(vp().isAnimating());
}

TEST_F(Viewport, DraggingOutsideTheVisibleAreaScrollsAFifthOfTheOvershootEachRepeat) {
  vp().enableDragAutoScroll(true);
  juce::Component *layer = pc->getLayer(PatcherComponentBase::foreground);
  struct Case {
    juce::Point<int> at;
    juce::Point<int> step;
    int repeat;
  };
  const Case cases[] = {
      {{150, 100}, {0, 0}, 0},       // inside: never scrolls
      {{-30, 100}, {-6, 0}, 50},     // 30 left
      {{150, 1200}, {0, 100}, 50},   // 1000 below, capped at 100
      {{340, -20}, {8, -4}, 50},     // right and above
      {{-800, 100}, {-160, 0}, 50},  // inward steps are not capped
      {{0, 100}, {0, 0}, 50},        // on the edge: outside, but no overshoot
  };
  for (const Case &c : cases) {
    vp().setViewPosition(500, 500);
    dragAt(layer, c.at);
    EXPECT_EQ(actual(), juce::Point<int>(500, 500) + c.step) << c.at.toString();
    EXPECT_EQ(vp().getDragRepeatAsked(), c.repeat) << c.at.toString();
  }
  // Each repeat scrolls again; the content's edges stop it.
  vp().setViewPosition(10, 10);
  for (int i = 0; i < 3; ++i) dragAt(layer, {-30, -30});
  EXPECT_EQ(actual(), juce::Point<int>(0, 0));

  // Switched off, or a drag not over the viewed tree (here the viewport's own), does nothing.
  vp().setViewPosition(500, 500);
  dragAt(&vp(), {-30, 100});
  EXPECT_EQ(actual(), juce::Point<int>(500, 500));
  vp().enableDragAutoScroll(false);
  dragAt(layer, {-30, 100});
  EXPECT_EQ(actual(), juce::Point<int>(500, 500));
}

TEST_F(Viewport, TheClampKeepsAnAnimationsTargetInTheContentUnlessSwitchedOff) {
  // The toolkit clamps where the view is; the clamp here also holds the target of an animation.
  vp().setViewPosition(100, 100, 200);
  vp().setViewPosition(-50, 5000);
  vp().setConstrainViewPosition(false);
  vp().constrainVisibleArea();
  EXPECT_EQ(reported(), juce::Point<int>(-50, 5000));
  vp().setConstrainViewPosition(true);
  vp().constrainVisibleArea();
  EXPECT_EQ(reported(), juce::Point<int>(0, 1520 - 200));
}

TEST_F(Viewport, ScrollingToShowARectangleMovesOnlyWhenItIsNotInView) {
  PatcherComponent &c = *pc;
  c.scrollViewportTo(nullptr, false);
  const t_pt to{400, 300};
  c.scrollViewportTo(&to, false);
  EXPECT_EQ(actual(), juce::Point<int>(400, 300));

  // Already in view: no move and no animation, even with animation asked.
  c.scrollViewportToShow({450, 350, 40, 20}, true);
  EXPECT_FALSE(vp().isAnimating());
  EXPECT_EQ(actual(), juce::Point<int>(400, 300));

  // Right of and above the visible area: its right edge and top edge come into view.
  struct Case {
    t_rect rect;
    juce::Point<int> to;
  };
  const Case cases[] = {
      {{900, 100, 50, 20}, {650, 100}},   // right edge at the visible right
      {{100, 900, 10, 10}, {100, 710}},   // left of and below
      {{100, 100, 500, 500}, {100, 100}}  // larger than the view: its top-left wins
  };
  for (const Case &k : cases) {
    c.scrollViewportTo(&to, false);
    c.scrollViewportToShow(k.rect, false);
    EXPECT_EQ(actual(), k.to) << k.rect.x << " " << k.rect.y;
  }

  // Animated over "patcher_scrollanimatetime".
  PatcherComponent::s_scrollanimatetime = 100;
  c.scrollViewportToShow({1500, 1200, 40, 20}, true);
  EXPECT_EQ(reported(), juce::Point<int>(1240, 1020));
  tickAt(g_now + 100);
  EXPECT_EQ(actual(), juce::Point<int>(1240, 1020));
  PatcherComponent::s_scrollanimatetime = 200;

  // At zoom 2 the same canvas rectangle needs twice the pixels.
  c.ZoomTo(2.0);
  c.scrollViewportTo(&to, false);
  c.scrollViewportToShow({900, 100, 50, 20}, false);
  double x, y;
  c.componentPositionToCanvas(vp().getViewedComponent(), actual().x, actual().y, x, y);
  EXPECT_DOUBLE_EQ(x, 950 - 150);
  EXPECT_DOUBLE_EQ(y, 100);
}

TEST_F(Viewport, TheVisibleCentreIsACanvasPointOrADefaultWithoutAViewport) {
  PatcherComponent &c = *pc;
  const t_pt to{400, 300};
  c.scrollViewportTo(&to, false);
  double x, y;
  c.getVisibleCenterPoint(x, y);
  EXPECT_DOUBLE_EQ(x, 550);
  EXPECT_DOUBLE_EQ(y, 400);

  juce::Component *content = vp().getViewedComponent();
  vp().setViewedComponent(nullptr, false);
  c.getVisibleCenterPoint(x, y);
  EXPECT_DOUBLE_EQ(x, 100.0);
  EXPECT_DOUBLE_EQ(y, 100.0);
  c.scrollViewportTo(&to, false);  // nothing to scroll: nothing happens
  vp().setViewedComponent(content, false);
}

TEST_F(Viewport, TheScrollBarsAndCornerTakeTheBackground) {
  vp().setScrollBarsShown(true, true);
  const juce::Colour bg = pc->getCurrentBackgroundColour();
  juce::Image image(juce::Image::ARGB, 300, 200, true, juce::SoftwareImageType());
  juce::Graphics g(image);
  pc->paintEntireComponent(g, true);
  EXPECT_EQ(vp().getHorizontalScrollBar().findColour(juce::ScrollBar::backgroundColourId), bg);
  EXPECT_EQ(vp().getVerticalScrollBar().findColour(juce::ScrollBar::backgroundColourId), bg);
  EXPECT_EQ(image.getPixelAt(297, 197), bg);
}

}  // namespace
