// The sizing handle that hovering over a box's bottom-right corner shows in an unlocked view,
// through the window's peer: where it appears and what it sizes, that a drag on it is one undo step,
// and what takes it away. Without a display every test skips.
#include <string>

#include "view/patcher_standin.h"
#include "view/peer_fixture.h"
#include "yol/jbox.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatchercontroller.h"

namespace {

using juce::ModifierKeys;

// A box of 60 by 30 at (40, 30): its handle covers the canvas square from (95.5, 50), side 8.
constexpr double kOverHandleX = 98, kOverHandleY = 53;

class HoverHandle : public clicktest::PeerFixture {
 protected:
  t_object *controller() { return jpatcher_get_controller(patcher); }
  std::string undoname() {
    const char *n = jpatchercontroller_topundoname(controller());
    return n ? n : "";
  }
  // Every sizing handle in the view's box layers.
  int handlesInLayers() {
    int n = 0;
    for (auto which : {PatcherComponent::foreground, PatcherComponent::background}) {
      juce::Component *layer = view->component->getLayer(which);
      for (int i = 0; i < layer->getNumChildComponents(); ++i)
        n += BoxSizingComponent::isBoxSizingComponent(layer->getChildComponent(i)) ? 1 : 0;
    }
    return n;
  }
  BoxSizingComponent *hoverOverHandle(t_object *box) {
    move(60, 40);
    move(kOverHandleX, kOverHandleY);
    BoxSizingComponent *h = view->component->getBoxSizingTool();
    if (h) {
      EXPECT_EQ(h->getBoxComponent(), component(box));
    }
    return h;
  }
  static t_jbox *jb(t_object *box) { return reinterpret_cast<t_jbox *>(box); }
};

// The handle shows over the corner of a box that may grow, just above the box in its own layer, and
// sizes the width alone unless the box also grows in height; not for a box that may not grow, not in
// presentation and not with a modifier key held. Moving off it onto the box takes it away.
TEST_F(HoverHandle, HoveringOverTheCornerShowsTheHandleInTheBoxsLayer) {
  struct Case {
    const char *name;
    void (*prepare)(t_object *box);
    bool presentation;
    int keys;
    SizingMode mode;  // SIZING_NONE: no handle
  } cases[] = {
      {"plain", [](t_object *) {}, false, 0, SIZING_RIGHT},
      {"growy", [](t_object *b) { jb(b)->b_growy = 1; }, false, 0, SIZING_BOTTOMRIGHT},
      {"growboth", [](t_object *b) { jb(b)->b_growboth = 1; }, false, 0, SIZING_BOTTOMRIGHT},
      {"nogrow", [](t_object *b) { jb(b)->b_nogrow = 1; }, false, 0, SIZING_NONE},
      {"presentation", [](t_object *b) { jbox_setpresentation(jb(b), 1); }, true, 0, SIZING_NONE},
      {"Shift", [](t_object *) {}, false, ModifierKeys::shiftModifier, SIZING_NONE},
      {"Alt", [](t_object *) {}, false, ModifierKeys::altModifier, SIZING_NONE},
      {"Command", [](t_object *) {}, false, ModifierKeys::commandModifier, SIZING_NONE},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    t_object *box = clickbox(40, 30);
    t_object *other = clickbox(150, 30);  // above the box: the handle goes between them
    k.prepare(box);
    PatcherComponent &pc = show(false);
    if (k.presentation) view->setPresentation(true);
    hold(k.keys);
    move(60, 40);
    EXPECT_EQ(pc.getBoxSizingTool(), nullptr) << "over the body";
    move(kOverHandleX, kOverHandleY);
    BoxSizingComponent *h = pc.getBoxSizingTool();
    if (k.mode == SIZING_NONE) {
      EXPECT_EQ(h, nullptr);
      EXPECT_EQ(handlesInLayers(), 0);
    } else {
      ASSERT_NE(h, nullptr);
      EXPECT_EQ(h->getSizingMode(), k.mode);
      EXPECT_TRUE(h->isActive());
      EXPECT_TRUE(h->isVisible());
      juce::Component *layer = component(box)->getParentComponent();
      EXPECT_EQ(h->getParentComponent(), layer);
      EXPECT_EQ(layer->getIndexOfChildComponent(h), layer->getIndexOfChildComponent(component(box)) + 1);
      int x = 0, y = 0;
      pc.canvasToComponentPosition(layer, 95.5, 50, x, y);
      EXPECT_EQ(h->getBounds(), juce::Rectangle<int>(x, y, 8, 8));
      // Moving on over the handle keeps it; back over the body it goes.
      move(kOverHandleX + 2, kOverHandleY + 2);
      EXPECT_EQ(pc.getBoxSizingTool(), h);
      move(60, 40);
      EXPECT_EQ(pc.getBoxSizingTool(), nullptr);
      EXPECT_EQ(handlesInLayers(), 0);
    }
    hold(0);
    closeView();
    object_free(box);
    object_free(other);
  }
}

// The handle is painted over the box's corner: a dark outline where the canvas was plain.
TEST_F(HoverHandle, TheShownHandleIsPainted) {
  clickbox(40, 30);
  show(false);
  const juce::Point<int> edge = view->at(102, 50);
  move(200, 150);  // the pointer may have been left over the corner
  ASSERT_EQ(view->component->getBoxSizingTool(), nullptr);
  const juce::Colour before = view->render().getPixelAt(edge.x, edge.y);
  move(60, 40);
  move(kOverHandleX, kOverHandleY);
  ASSERT_NE(view->component->getBoxSizingTool(), nullptr);
  const juce::Image image = view->render();
  viewtest::save(image, "hover_sizing_handle");
  const juce::Colour after = image.getPixelAt(edge.x, edge.y);
  EXPECT_LT(after.getBrightness(), 0.3f);
  EXPECT_GT(before.getBrightness(), 0.5f);
}

// A drag on the handle sizes the box (the width alone, or both sides of a box that grows in both)
// as one undo step, which puts the box back.
TEST_F(HoverHandle, ADragOnTheHandleSizesTheBoxAsOneUndoStep) {
  struct Case {
    const char *name;
    bool growboth;
    double width, height;
  } cases[] = {{"width only", false, 80, 30}, {"both", true, 80, 40}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    t_object *box = clickbox(40, 30);
    jb(box)->b_growboth = k.growboth ? 1 : 0;
    show(false);
    ASSERT_NE(hoverOverHandle(box), nullptr);
    press(kOverHandleX, kOverHandleY);
    EXPECT_TRUE(component(box)->isSelected());
    drag(kOverHandleX + 10, kOverHandleY + 5);
    drag(kOverHandleX + 20, kOverHandleY + 10);
    EXPECT_TRUE(view->component->isSizingBoxes());
    release(kOverHandleX + 20, kOverHandleY + 10);
    EXPECT_FALSE(view->component->isSizingBoxes());
    t_rect r{};
    jbox_get_patching_rect(box, &r);
    EXPECT_EQ(std::make_pair(r.width, r.height), std::make_pair(k.width, k.height));
    EXPECT_EQ(std::make_pair(r.x, r.y), std::make_pair(40.0, 30.0));
    EXPECT_EQ(undoname(), "Size Box");
    ASSERT_EQ(jpatchercontroller_undo(controller()), 0);
    jbox_get_patching_rect(box, &r);
    EXPECT_EQ(std::make_pair(r.width, r.height), std::make_pair(60.0, 30.0));
    closeView();
    object_free(box);
  }
}

// Freeing the hovered box, locking the view or switching to presentation takes the handle away
// while the mouse is still over it.
TEST_F(HoverHandle, FreeingTheBoxOrLockingTheViewRemovesTheHandle) {
  struct Case {
    const char *name;
    void (*act)(yoltest::StandinView *view, t_object *box);
  } cases[] = {
      {"free", [](yoltest::StandinView *, t_object *box) { object_free(box); }},
      {"lock", [](yoltest::StandinView *v, t_object *) { v->setLocked(true); }},
      {"presentation", [](yoltest::StandinView *v, t_object *) { v->setPresentation(true); }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    t_object *box = clickbox(40, 30);
    show(false);
    ASSERT_NE(hoverOverHandle(box), nullptr);
    k.act(view, box);
    EXPECT_EQ(view->component->getBoxSizingTool(), nullptr);
    EXPECT_EQ(handlesInLayers(), 0);
    // The next events find nothing stale.
    move(kOverHandleX + 1, kOverHandleY + 1);
    move(200, 150);
    closeView();
    if (std::string(k.name) != "free") object_free(box);
  }
}

}  // namespace
