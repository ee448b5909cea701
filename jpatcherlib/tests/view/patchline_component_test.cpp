// The patch cord component over the stand-in view: its place, its painting (rendered and probed),
// its hit tests at several zooms, and the cord notifications that make, show, change and delete it.
#include "api/api_fixture.h"
#include "patcherview_standin.h"
#include "view/patcher_standin.h"
#include "view/zcord.h"
#include "yol/ext_yolapp.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatchline.h"

namespace {

using viewtest::near;

const juce::Colour kRed(255, 0, 0);
// Red enough to be the cord, in part of a pixel at least (the grid and the boxes are grey).
bool reddish(juce::Colour c) { return c.getRed() - c.getGreen() > 60; }

class Cords : public viewtest::ToolkitSuite<apitest::ApiFixture> {
 protected:
  static void SetUpTestSuite() {
    ToolkitSuite::SetUpTestSuite();
    yolapp_receiver_init();  // the preferences live on the application's receiver
  }
  void TearDown() override {
    if (view) object_free(view);
    view = nullptr;
    ApiFixture::TearDown();
  }
  PatcherComponent &make(bool locked = false) {
    view = yoltest::StandinView::make(patcher, 300, 200);
    view->setLocked(locked);
    return *view->component;
  }
  // The Z cord from a box at (20, 20) to one at (200, 150), red.
  t_object *zcord() {
    a = box(20, 20);
    b = box(200, 150);
    const cordtest::ZCord z(patcher, a, b);
    start = z.start;
    end = z.end;
    const t_jrgba red{1.0, 0.0, 0.0, 1.0};
    jpatchline_set_color(z.cord, &red);
    return z.cord;
  }
  PatchlineComponent *component(t_object *cord) {
    return dynamic_cast<PatchlineComponent *>(view->component->PatchlineComponentFromPatchline(cord));
  }
  juce::Colour pixel(const juce::Image &image, double x, double y) {
    const juce::Point<int> p = view->at(x, y);
    return image.getPixelAt(p.x, p.y);
  }

  yoltest::StandinView *view = nullptr;
  t_object *a = nullptr, *b = nullptr;
  t_pt start{}, end{};
};

// A cord of the patcher before the view gets its component at once; it covers the cord's points
// plus the margin, is drawn in the cord's colour along its straight segments, twice as wide while
// selected, and again in a new colour. Zoomed, the line follows.
TEST_F(Cords, ACordIsPlacedAndPaintedInItsColourWiderWhenSelected) {
  t_object *cord = zcord();
  PatcherComponent &c = make();
  PatchlineComponent *comp = component(cord);
  ASSERT_NE(comp, nullptr);
  EXPECT_EQ(comp->getPatchline(), cord);
  EXPECT_EQ(comp->getType(), gensym("patchline"));
  EXPECT_FALSE(comp->isSelected());
  EXPECT_EQ(comp->getParentComponent(), c.getLayer(PatcherComponent::cords));
  EXPECT_TRUE(comp->getProperties()[PatchlineComponent::PROP_PATCHLINECOMPONENT]);
  bool clicks = true, childClicks = true;
  comp->getInterceptsMouseClicks(clicks, childClicks);
  EXPECT_FALSE(clicks || childClicks);
  double x, y, w, h;
  comp->getBoundsCanvasRelative(x, y, w, h);
  const double m = PatchlineComponent::margin;
  EXPECT_DOUBLE_EQ(x, start.x - m);
  EXPECT_DOUBLE_EQ(y, start.y - m);
  EXPECT_DOUBLE_EQ(w, end.x - start.x + 2 * m);
  EXPECT_DOUBLE_EQ(h, end.y - start.y + 2 * m);

  const double mx = (start.x + end.x) / 2;  // the middle of the horizontal segment
  juce::Image image = view->render();
  viewtest::save(image, "cord_plain");
  EXPECT_TRUE(near(pixel(image, mx, 80), kRed));
  EXPECT_TRUE(reddish(pixel(image, start.x, 60)));  // the first, vertical segment
  for (double row : {79.0, 81.0}) EXPECT_FALSE(reddish(pixel(image, mx, row))) << row;
  EXPECT_FALSE(reddish(pixel(image, mx - 40, 100)));  // below the corner: nothing

  c.getSelectedLines().addToSelection(comp);
  EXPECT_FLOAT_EQ(comp->getLineWidth(), 2.0f);
  image = view->render();
  viewtest::save(image, "cord_selected");
  EXPECT_TRUE(near(pixel(image, mx, 80), kRed));
  EXPECT_TRUE(reddish(pixel(image, mx, 81)));

  // A new colour reaches the cords layer's image.
  c.getSelectedLines().deselectAll();
  view->render();
  const t_jrgba blue{0.0, 0.0, 1.0, 1.0};
  jpatchline_set_color(cord, &blue);
  image = view->render();
  EXPECT_TRUE(near(pixel(image, mx, 80), juce::Colour(0, 0, 255)));

  c.ZoomTo(2.0);
  image = view->render();
  viewtest::save(image, "cord_zoom2");
  const juce::Point<int> p = view->at(mx, 80);
  const juce::Colour blueish = juce::Colour(0, 0, 255);
  EXPECT_TRUE(near(image.getPixelAt(p.x, p.y + 1), blueish));  // two pixels wide at zoom 2
  EXPECT_FALSE(near(image.getPixelAt(p.x, p.y + 2), blueish));
}

// The hit square is 3 × zoom pixels, truncated and never under 1, centred on the point; it reports
// the segment it touches.
TEST_F(Cords, TheHitSquareGrowsWithTheZoomAndReportsTheSegment) {
  t_object *cord = zcord();
  PatcherComponent &c = make();
  PatchlineComponent *comp = component(cord);
  struct Case {
    double zoom;
    int dy;  // pixels below the horizontal segment
    bool hit;
  };
  for (const Case &k : {Case{0.25, 0, true}, Case{0.25, 1, false}, Case{1.0, 1, true}, Case{1.0, 2, false},
                        Case{1.0, -2, true}, Case{1.0, -3, false}, Case{2.0, 3, true}, Case{2.0, 4, false}}) {
    c.ZoomTo(k.zoom);
    int wx, wy;
    c.canvasToWorld((start.x + end.x) / 2, 80, wx, wy);
    int segment = 77;
    EXPECT_EQ(comp->hitTest(wx - comp->getX(), wy + k.dy - comp->getY(), &segment), k.hit)
        << k.zoom << " " << k.dy;
    EXPECT_EQ(segment, k.hit ? 1 : -1);
  }
}

// A rectangle that covers the whole cord is a hit without asking the cord (the segment is left
// alone); one that cuts a segment reports it; one inside the bounds beside every segment misses.
TEST_F(Cords, ARectangleCoveringTheCordCuttingASegmentOrMissingIt) {
  t_object *cord = zcord();
  PatcherComponent &c = make();
  PatchlineComponent *comp = component(cord);
  const auto world = [&](double x0, double y0, double x1, double y1) {
    int ax, ay, bx, by;
    c.canvasToWorld(x0, y0, ax, ay);
    c.canvasToWorld(x1, y1, bx, by);
    return juce::Rectangle<int>(ax, ay, bx - ax, by - ay);
  };
  int segment = 77;
  EXPECT_TRUE(comp->intersects(world(0, 0, 300, 200), &segment));
  EXPECT_EQ(segment, 77);
  EXPECT_TRUE(comp->intersects(world(end.x - 5, 100, end.x + 5, 110), &segment));
  EXPECT_EQ(segment, 2);
  EXPECT_FALSE(comp->intersects(world(start.x + 20, 100, start.x + 60, 130), &segment));
  EXPECT_FALSE(comp->intersects(world(400, 400, 420, 420), nullptr));
}

// The hidden rule: a hidden cord shows while unlocked and goes when locked; no cord shows in
// presentation.
TEST_F(Cords, HiddenCordsShowOnlyUnlockedAndNoCordInPresentation) {
  t_object *cord = zcord();
  PatcherComponent &c = make();
  struct Case {
    bool locked, presentation, hidden, visible;
  };
  for (const Case &k : {Case{false, false, true, true}, Case{true, false, true, false},
                        Case{true, false, false, true}, Case{false, true, false, false}}) {
    view->locked = k.locked;  // the flags alone: the notification decides
    view->presentation = k.presentation;
    jpatchline_set_hidden(cord, k.hidden);  // tells the view "hidden"
    EXPECT_EQ(component(cord)->isVisible(), k.visible) << k.locked << k.presentation << k.hidden;
  }
  (void)c;
}

// What a listener hears of a cord that goes, while its component is still there.
struct FreeingListener : PatcherComponentListener {
  void freeingLine(PatcherComponentBase *pc, juce::Component *cord) override {
    heard = cord;
    selectedWhenTold = static_cast<PatcherComponent *>(pc)->getSelectedLines().getNumSelected();
  }
  juce::Component *heard = nullptr;
  int selectedWhenTold = -1;
};

// A new cord gets its component; a change of the cord moves it; a freed cord's listeners hear of
// it before its selected component is deselected and deleted.
TEST_F(Cords, NewChangedAndFreedCordsKeepTheirComponents) {
  PatcherComponent &c = make();
  t_object *cord = zcord();
  PatchlineComponent *comp = component(cord);
  ASSERT_NE(comp, nullptr);
  EXPECT_EQ(c.getCordComponents().size(), 1u);
  EXPECT_TRUE(comp->isVisible());

  const juce::Rectangle<int> before = comp->getBounds();
  const t_rect moved{260, 150, 40, 20};
  jbox_set_patching_rect(b, &moved);  // the inlet moves right
  EXPECT_EQ(comp->getBounds().getX(), before.getX());
  EXPECT_EQ(comp->getBounds().getWidth(), before.getWidth() + 60);

  FreeingListener listener;
  c.addPatcherComponentListener(&listener);
  c.getSelectedLines().addToSelection(comp);
  juce::Component::SafePointer<juce::Component> watch(comp);
  object_free(b);  // its cord goes with it
  b = nullptr;
  EXPECT_EQ(listener.heard, comp);
  EXPECT_EQ(listener.selectedWhenTold, 1);
  EXPECT_EQ(watch.getComponent(), nullptr);
  EXPECT_EQ(c.getSelectedLines().getNumSelected(), 0);
  EXPECT_TRUE(c.getCordComponents().empty());
  c.removePatcherComponentListener(&listener);
}

// The watchpoint badge and the pulse follow their notifications; the pulse steps through six
// phases and starts again from the first when switched off.
TEST_F(Cords, WiretapBadgeAndPulsationFollowTheirNotifications) {
  t_object *cord = zcord();
  PatcherComponent &c = make();
  PatchlineComponent *comp = component(cord);
  c.linenotify(gensym("addwiretap"), cord);
  EXPECT_TRUE(comp->hasWiretapBadge());
  c.linenotify(gensym("removewiretap"), cord);
  EXPECT_FALSE(comp->hasWiretapBadge());

  auto *l = reinterpret_cast<t_jpatchline *>(cord);
  l->l_pulsating = 1;
  c.linenotify(gensym("pulsate"), cord);
  EXPECT_TRUE(comp->isPulsing());
  juce::MessageManager::getInstance()->runDispatchLoopUntil(600);
  EXPECT_GE(l->l_pulsephase, 1);
  EXPECT_FLOAT_EQ(comp->getLineWidth(), std::vector<float>({1, 2, 3, 4, 2, 1})[l->l_pulsephase]);
  l->l_pulsating = 0;
  c.linenotify(gensym("pulsate"), cord);
  EXPECT_FALSE(comp->isPulsing());
  EXPECT_EQ(l->l_pulsephase, 0);
  // A notification for a cord without a component does nothing.
  c.linenotify(gensym("pulsate"), patcher);
}

}  // namespace
