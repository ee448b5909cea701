// What the patcher tells the patcher component of its boxes, through the stand-in view: new boxes
// and the selection, the placement of box components in their layer and stacking order, and which
// changes redraw, invalidate or ask for a bounds update.
#include <string>
#include <vector>

#include "view/box_fixture.h"
#include "view/plainbox_class.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_qelem.h"
#include "yol/jbox_layers.h"
#include "yol/jpatcher_api.h"

namespace {

// The views a box of "notifytestbox" was told of ("newpatcherview"), and whether the view had made
// the box's component by then.
struct Seen {
  t_object *box, *view;
  bool hadComponent;
};
std::vector<Seen> &seen() {
  static std::vector<Seen> s;
  return s;
}

void notifybox_newpatcherview(t_jbox *x, t_object *view) {
  PatcherComponent *c = nullptr;
  object_method(view, gensym("patchercomponent"), &c);
  seen().push_back({&x->b_ob, view, c && c->boxComponentFromBox(&x->b_ob)});
}

int s_screenrects = 0;
void notifybox_boxscreenrectchanged(t_jbox *, t_object *) { ++s_screenrects; }

class BoxNotify : public boxtest::BoxFixture {
 protected:
  void SetUp() override {
    BoxFixture::SetUp();
    seen().clear();
    viewtest::plainbox_register("notifytestbox", {{"newpatcherview", yol_method(notifybox_newpatcherview)}});
    viewtest::plainbox_register("screenrectbox",
                                {{"boxscreenrectchanged", yol_method(notifybox_boxscreenrectchanged)}});
    s_screenrects = 0;
  }

  // The boxes of a layer's components, back to front.
  static std::vector<t_object *> stacking(PatcherLayerComponent *layer) {
    std::vector<t_object *> boxes;
    for (juce::Component *child : layer->getChildren())
      if (auto *b = dynamic_cast<BoxComponent *>(child)) boxes.push_back(b->getBox());
    return boxes;
  }
  // The patcher's boxes of one section of its order, back to front.
  std::vector<t_object *> order(bool background) const {
    std::vector<t_object *> boxes;
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
      if ((jbox_get_background(b) != 0) == background) boxes.push_back(b);
    return boxes;
  }
};

// A new box leaves nothing selected, gets its component before its object hears of the view, and
// is told of every view.
TEST_F(BoxNotify, ANewBoxDropsTheSelectionAndMeetsEachView) {
  t_object *a = testbox(10, 10), *b = testbox(100, 60);
  t_atom connect[4] = {yoltest::O(a), yoltest::L(0), yoltest::O(b), yoltest::L(0)};
  typedmess(patcher, gensym("connect"), 4, connect);
  yoltest::StandinView *v = makeView();
  PatcherComponent &pc = *v->component;
  pc.getSelectedBoxes().addToSelection(component(v, a));
  pc.getSelectedBoxes().addToSelection(component(v, b));
  pc.getSelectedLines().addToSelection(pc.PatchlineComponentFromPatchline(jpatcher_get_firstline(patcher)));
  ASSERT_EQ(pc.boxselectcount(), 2);
  ASSERT_EQ(pc.lineselectcount(), 1);

  t_object *n = viewtest::box_at(patcher, "notifytestbox", 10, 100, 40, 20);
  ASSERT_NE(component(v, n), nullptr);
  EXPECT_EQ(pc.boxselectcount(), 0);
  EXPECT_EQ(pc.lineselectcount(), 0);
  EXPECT_FALSE(component(v, a)->isSelected() || component(v, b)->isSelected());
  EXPECT_EQ(component(v, n)->getParentComponent(), pc.getLayer(PatcherComponent::foreground));
  ASSERT_EQ(seen().size(), 1u);
  EXPECT_EQ(seen()[0].view, &v->ob);
  EXPECT_TRUE(seen()[0].hadComponent);

  // A second view made later meets the existing box as it starts.
  yoltest::StandinView *w = makeView();
  ASSERT_EQ(seen().size(), 2u);
  EXPECT_EQ(seen()[1].box, n);
  EXPECT_EQ(seen()[1].view, &w->ob);
}

// Foreground boxes stack behind the next foreground box of the patcher's order, skipping the
// background boxes between; background boxes stay among themselves. A box made a background box
// while that layer is hidden is deselected.
TEST_F(BoxNotify, ZOrderPlacesEachComponentInItsLayerInThePatchersOrder) {
  t_object *bg = testbox(10, 10), *f1 = testbox(20, 20), *f2 = testbox(30, 30);
  jbox_set_background(bg, 1);  // sent to the back: first in the patcher's order
  yoltest::StandinView *v = makeView();
  PatcherComponent &pc = *v->component;
  PatcherLayerComponent *fg = pc.getLayer(PatcherComponent::foreground);
  PatcherLayerComponent *bgl = pc.getLayer(PatcherComponent::background);
  ASSERT_EQ(jpatcher_get_firstobject(patcher), bg);

  // Sent to the back the box follows the background box in the patcher's order, and lands behind
  // the first foreground box.
  jbox_sendtoback(reinterpret_cast<t_jbox *>(f2));
  EXPECT_EQ(stacking(fg), (std::vector<t_object *>{f2, f1}));
  EXPECT_EQ(stacking(fg), order(false));
  jbox_bringtofront(reinterpret_cast<t_jbox *>(f2));
  EXPECT_EQ(stacking(fg), (std::vector<t_object *>{f1, f2}));

  struct Case {
    bool backgroundVisible;
    bool selectedAfter;
  } cases[] = {{true, true}, {false, false}};
  t_object *boxes[] = {f1, f2};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(cases[i].backgroundVisible ? "background shown" : "background hidden");
    t_object *box = boxes[i];
    pc.setBackgroundVisible(cases[i].backgroundVisible);
    pc.getSelectedBoxes().deselectAll();
    pc.getSelectedBoxes().addToSelection(component(v, box));
    jbox_set_background(box, 1);
    EXPECT_EQ(component(v, box)->getParentComponent(), bgl);
    EXPECT_TRUE(component(v, box)->isVisible());
    EXPECT_EQ(component(v, box)->isSelected(), cases[i].selectedAfter);
    EXPECT_EQ(stacking(bgl), order(true));
  }
  pc.setBackgroundVisible(true);
  EXPECT_TRUE(stacking(fg).empty());
  // Back in the foreground, alone there.
  jbox_set_background(f1, 0);
  EXPECT_EQ(stacking(fg), std::vector<t_object *>{f1});
  EXPECT_EQ(stacking(bgl), order(true));
}

// What each change does to a box component that the view already painted: a bounds update (one,
// later), a redraw asked of the box, its layers drawn again.
TEST_F(BoxNotify, EachChangeAsksForWhatItAffects) {
  t_object *box = testbox(10, 10);
  yoltest::StandinView *v = makeView();
  PatcherComponent &pc = *v->component;
  PatcherContentComponent *content = pc.getPatcherContentComponent();
  BoxComponent *c = component(v, box);
  t_jbox *jb = reinterpret_cast<t_jbox *>(box);
  struct Case {
    const char *selector;
    bool bounds, redraw, layers;
  } cases[] = {
      {"patching_rect", true, false, false},   {"presentation_rect", true, false, true},
      {"hidden", true, false, false},          {"background", true, false, false},
      {"fontchanged", false, false, false},    {"outline", false, true, false},
      {"annotation", false, false, true},      {"inletoutlet", false, false, true},
      {"color", false, false, false},          {"zorder", false, false, false},
      {"redrawcontents", false, false, false}, {"showcaption", false, false, false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.selector);
    sched_dequeue();
    jb->b_patching_rect.x = 10;
    c->updateComponentBounds();
    pc.doUpdateBounds();
    ASSERT_EQ(content->getWidth(), 300);
    // Painted, and so drawn again after a row that invalidated its layers.
    v->render();
    t_boxlayer *frame = patchercomponent_getboxlayer(&pc, box, gensym("#framelayer"));
    ASSERT_TRUE(frame && frame->invalid == 0);

    // The box moved far to the right without a word; then the change.
    jb->b_patching_rect.x = 900;
    jb->b_redrawpending = 0;
    pc.boxnotify(gensym(k.selector), box);
    EXPECT_EQ(c, component(v, box));
    EXPECT_EQ(jb->b_redrawpending != 0, k.redraw);
    EXPECT_EQ(frame->invalid != 0, k.layers);
    EXPECT_EQ(content->getWidth(), 300);  // never at once
    sched_dequeue();
    EXPECT_EQ(content->getWidth(), k.bounds ? 960 : 300);
  }
}

// Changes whose effect depends on the view's mode: a box leaving the presentation while the view
// shows it is hidden and deselected; "ignoreclick" and "hidden" count only in a locked view.
TEST_F(BoxNotify, PresentationIgnoreclickAndHiddenFollowTheViewsMode) {
  t_object *box = testbox(10, 10);
  object_attr_setlong(box, gensym("presentation"), 1);
  yoltest::StandinView *v = makeView();
  PatcherComponent &pc = *v->component;
  BoxComponent *c = component(v, box);
  v->setPresentation(true);
  pc.getSelectedBoxes().addToSelection(c);
  ASSERT_TRUE(c->isSelected() && c->isVisible());
  object_attr_setlong(box, gensym("presentation"), 0);
  EXPECT_FALSE(c->isVisible());
  EXPECT_FALSE(c->isSelected());
  v->setPresentation(false);

  struct Case {
    bool locked;
    bool clicks, visible;
  } cases[] = {{false, true, true}, {true, false, false}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.locked ? "locked" : "unlocked");
    v->setLocked(k.locked);
    object_attr_setlong(box, gensym("ignoreclick"), 1);
    object_attr_setlong(box, gensym("hidden"), 1);
    bool self = false, children = false;
    c->getInterceptsMouseClicks(self, children);
    EXPECT_EQ(self, k.clicks);
    EXPECT_EQ(children, k.clicks);
    EXPECT_EQ(c->isVisible(), k.visible);
    object_attr_setlong(box, gensym("ignoreclick"), 0);
    object_attr_setlong(box, gensym("hidden"), 0);
    c->getInterceptsMouseClicks(self, children);
    EXPECT_TRUE(self && children);
    EXPECT_TRUE(c->isVisible());
  }
}

// A box that asks for "boxscreenrectchanged" hears of each move of its component (only such boxes
// watch their component's parents, so that a view of many boxes opens in time).
TEST_F(BoxNotify, ABoxThatWatchesItsScreenRectangleHearsOfMoves) {
  t_object *box = viewtest::box_at(patcher, "screenrectbox", 10, 10, 40, 20);
  makeView();
  const int before = s_screenrects;
  t_rect r{200, 50, 40, 20};
  jbox_set_patching_rect(box, &r);
  EXPECT_GT(s_screenrects, before);
}

// A stand-in text field component that counts what it is told.
class CountingField : public ZoomableComponent, public TextfieldNotifications {
 public:
  explicit CountingField(ZoomController *zoom) : ZoomableComponent(zoom) {}
  void getBoundsCanvasRelative(double &x, double &y, double &w, double &h) override {
    x = 5.0 + margin;
    y = 5.0;
    w = 20.0;
    h = 10.0;
  }
  void somethingChanged() override { ++changes; }
  double margin = 0.0;
  int changes = 0;
};

// The text notifications reach the box's text field component; the margins re-place it.
TEST_F(BoxNotify, TextChangesReachTheTextField) {
  t_object *box = testbox(10, 10);
  yoltest::StandinView *v = makeView();
  PatcherComponent &pc = *v->component;
  BoxComponent *c = component(v, box);
  const char *const changes[] = {"textcolor",   "textchanged", "readonly",    "wordwrap",
                                 "useellipsis", "autoscroll",  "wantsreturn", "wantstab"};
  for (const char *s : changes) pc.boxnotify(gensym(s), box);  // no text field: nothing

  CountingField field(&pc.getZoomController());
  c->addChildComponent(field);  // the box's child, as text fields are
  c->setTextFieldComponent(&field);
  int expected = 0;
  for (const char *s : changes) {
    pc.boxnotify(gensym(s), box);
    EXPECT_EQ(field.changes, ++expected) << s;
  }
  field.margin = 7.0;
  pc.boxnotify(gensym("textmargins"), box);
  EXPECT_EQ(field.changes, expected);
  double x, y;
  pc.componentPositionToCanvas(field.getParentComponent(), field.getX(), field.getY(), x, y);
  EXPECT_DOUBLE_EQ(x, 12.0);
  c->setTextFieldComponent(nullptr);
  c->removeChildComponent(&field);
}

}  // namespace
