// The patcher component over a patcher and a recording view: its coordinates, its zoom, and the
// scrollable area it keeps for boxes, the view's minimum span and what is visible, painted into
// images and probed where canvas points land.
#include <cmath>

#include "api/api_fixture.h"
#include "recording_view.h"
#include "view/patcher_standin.h"
#include "yol/ext_qelem.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatcher_query.h"

namespace {

using viewtest::near;

// The view's "minimumviewspan", added to one recording view.
double g_minimum[4] = {0, 0, 0, 0};
t_yol_err minimum_get(t_object *, t_object *, t_atom_long *argc, t_atom **argv) {
  *argv = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * 4));
  if (!*argv) return -1;
  for (int i = 0; i < 4; ++i) atom_setfloat(*argv + i, g_minimum[i]);
  *argc = 4;
  return 0;
}

class Component : public apitest::ApiFixture {
 protected:
  static void SetUpTestSuite() {
    ApiFixture::SetUpTestSuite();
    gui_ = new juce::ScopedJuceInitialiser_GUI;
  }
  static void TearDownTestSuite() { delete gui_; }
  static juce::ScopedJuceInitialiser_GUI *gui_;

  void SetUp() override {
    ApiFixture::SetUp();
    yoltest::recordingview_register();
    view = yoltest::RecordingView::make({0, 0, 300, 200});
  }
  void TearDown() override {
    pc.reset();
    object_free(view);
    ApiFixture::TearDown();
  }
  PatcherComponent &make(int w = 300, int h = 200) {
    pc = std::make_unique<PatcherComponent>(patcher, &view->ob);
    pc->getViewport().setScrollBarsShown(false, false);
    pc->setSize(w, h);
    return *pc;
  }
  // Where a canvas point is in the component's pixels.
  juce::Point<int> at(double x, double y) {
    int wx, wy;
    pc->canvasToWorld(x, y, wx, wy);
    return pc->getLocalPoint(pc->getWorldComponent(), juce::Point<int>(wx, wy));
  }
  juce::Image render() {
    juce::Image image(juce::Image::ARGB, pc->getWidth(), pc->getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g(image);
    pc->paintEntireComponent(g, true);
    return image;
  }
  // The canvas point at the centre of the visible area.
  juce::Point<double> centre() {
    juce::Viewport &vp = pc->getViewport();
    double x, y;
    pc->componentPositionToCanvas(vp.getViewedComponent(),
                                  vp.getViewPositionX() + vp.getMaximumVisibleWidth() / 2,
                                  vp.getViewPositionY() + vp.getMaximumVisibleHeight() / 2, x, y);
    return {x, y};
  }

  yoltest::RecordingView *view = nullptr;
  std::unique_ptr<PatcherComponent> pc;
};
juce::ScopedJuceInitialiser_GUI *Component::gui_ = nullptr;

TEST_F(Component, ReadsItsPatcherAndViewAndMapsCanvasToWorld) {
  PatcherComponent &c = make();
  EXPECT_EQ(c.getPatcher(), patcher);
  EXPECT_EQ(c.getPatcherView(), &view->ob);
  EXPECT_EQ(c.getPatcherController(), jpatcher_get_controller(patcher));
  EXPECT_FALSE(c.getLocked());
  view->locked = 1;
  EXPECT_TRUE(c.getLocked());
  c.setLocked(false);  // the view locks, not the component
  EXPECT_TRUE(c.getLocked());
  c.setPresentation(true);
  EXPECT_EQ(view->presentation, 1);
  view->locked = 0;

  // The world component spans world pixels; world = nearest integer of canvas x zoom, plus 32768.
  EXPECT_EQ(c.getWorldComponent()->getWidth(), PatcherComponentBase::worldSize);
  for (double zoom : {1.0, 1.5, 2.0, 0.5}) {
    c.ZoomTo(zoom);
    for (double v : {0.0, 10.3, -7.7, 123.4}) {
      int wx, wy;
      c.canvasToWorld(v, -v, wx, wy);
      EXPECT_EQ(wx, static_cast<int>(std::lround(v * zoom)) + 32768) << zoom << " " << v;
      EXPECT_EQ(wy, static_cast<int>(std::lround(-v * zoom)) + 32768) << zoom << " " << v;
      double cx, cy;
      c.worldToCanvas(wx, wy, cx, cy);
      EXPECT_NEAR(cx, v, 0.5 / zoom);
      // Screen and back, through the foreground layer's global position.
      int sx, sy;
      c.canvasToScreen(v, -v, sx, sy);
      double bx, by;
      c.screenToCanvas(sx, sy, bx, by);
      EXPECT_NEAR(bx, v, 0.5 / zoom);
      EXPECT_NEAR(by, -v, 0.5 / zoom);
    }
  }
}

TEST_F(Component, AnEmptyPatcherGetsAContentAreaAsLargeAsTheComponentAtTheCanvasOrigin) {
  PatcherComponent &c = make(300, 200);
  EXPECT_GE(c.getPatcherContentComponent()->getWidth(), 300);
  EXPECT_GE(c.getPatcherContentComponent()->getHeight(), 200);
  EXPECT_EQ(at(0, 0), juce::Point<int>(0, 0));
  const juce::Image image = render();
  viewtest::save(image, "component_empty");
  const juce::Colour bg = c.getEditingBackgroundColour().value_or(juce::Colours::white);
  EXPECT_TRUE(near(image.getPixelAt(290, 190), bg));
  EXPECT_EQ(c.getCurrentBackgroundColour(), bg);
}

TEST_F(Component, BoxesLeftOfTheOriginAndTheMinimumSpanWidenTheArea) {
  box(-100, 50);
  box(600, 400);  // reaches 640, 420
  PatcherComponent &c = make(300, 200);
  PatcherContentComponent *content = c.getPatcherContentComponent();
  EXPECT_EQ(content->getWidth(), 740);
  EXPECT_EQ(content->getHeight(), 420);
  // The view keeps the canvas origin at its top-left; the area left of it can be scrolled to.
  EXPECT_EQ(at(0, 0), juce::Point<int>(0, 0));
  c.getViewport().setViewPosition(0, 0);
  EXPECT_EQ(at(-100, 0), juce::Point<int>(0, 0));
  const juce::Image image = render();
  viewtest::save(image, "component_left");
  const juce::Colour bg = c.getEditingBackgroundColour().value_or(juce::Colours::white);
  EXPECT_TRUE(near(image.getPixelAt(at(-50, 100).x, at(-50, 100).y), juce::Colours::cornsilk));
  EXPECT_TRUE(near(image.getPixelAt(at(50, 100).x, at(50, 100).y), bg));

  // A minimum span far to the right, with no box there, can be scrolled to.
  t_object *attr = attribute_new("minimumviewspan", gensym("float64"), 0, yol_method(minimum_get), nullptr);
  ASSERT_EQ(object_addattr(&view->ob, attr), 0);
  g_minimum[0] = 3000;
  g_minimum[1] = 0;
  g_minimum[2] = 400;
  g_minimum[3] = 100;
  c.doUpdateBounds();
  EXPECT_EQ(content->getWidth(), 3500);
  int px, py;
  c.canvasToComponentPosition(content, 3000, 0, px, py);
  c.getViewport().setViewPosition(px, py);
  EXPECT_EQ(at(3000, 0).x, 0);
}

TEST_F(Component, TheDeferredUpdateRunsLaterAndNothingUpdatesWhileSuppressed) {
  PatcherComponent &c = make(300, 200);
  PatcherContentComponent *content = c.getPatcherContentComponent();
  box(900, 10);
  c.updateBounds(true);
  c.updateBounds(true);
  EXPECT_EQ(content->getWidth(), 300);
  sched_dequeue();
  EXPECT_EQ(content->getWidth(), 940);

  box(1900, 10);
  c.setBoundsUpdateSuppressed(true);
  c.updateBounds(false);
  EXPECT_EQ(content->getWidth(), 940);
  c.setBoundsUpdateSuppressed(false);
  c.updateBounds(false);
  EXPECT_EQ(content->getWidth(), 1940);
}

TEST_F(Component, ZoomSnapsNearOneIgnoresTinyStepsAndKeepsTheCentre) {
  box(0, 0);
  box(1000, 800);
  PatcherComponent &c = make(300, 200);
  c.ZoomTo(1.0005);
  EXPECT_EQ(c.getZoomFactor(), 1.0);
  c.getViewport().setViewPosition(200, 150);
  const juce::Point<double> before = centre();
  c.ZoomTo(2.0);
  EXPECT_EQ(c.getZoomFactor(), 2.0);
  EXPECT_NEAR(centre().x, before.x, 1.0);
  EXPECT_NEAR(centre().y, before.y, 1.0);
  // The area is in world pixels: twice the span.
  EXPECT_EQ(c.getPatcherContentComponent()->getWidth(), 2080);
  const juce::Image image = render();
  viewtest::save(image, "component_zoom2");
  c.ZoomTo(1.005);
  EXPECT_EQ(c.getZoomFactor(), 1.0);
  EXPECT_NEAR(centre().x, before.x, 1.0);
}

}  // namespace
