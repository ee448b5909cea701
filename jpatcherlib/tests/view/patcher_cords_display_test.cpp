// The mouse on patch cords in an unlocked view, through the window's peer: presses that select,
// toggle or remove a corner, segment drags as one undo step, cords over boxes, rubber bands with
// Alt, hovering and the listeners. Without a display every test skips.
#include "view/patcher_standin.h"
#include "view/peer_fixture.h"
#include "view/zcord.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatchercontroller.h"
#include "yol/jpatchline.h"

namespace {

using juce::ModifierKeys;

class CordMouse : public clicktest::PeerFixture {
 protected:
  // The Z cord from a box at (20, 20) to one at (200, 150).
  t_object *zcord() {
    a = clickbox(20, 20, 40, 20);
    b = clickbox(200, 150, 40, 20);
    const cordtest::ZCord z(patcher, a, b);
    start = z.start;
    end = z.end;
    mx = z.mx;
    return z.cord;
  }
  std::vector<t_object *> selectedCords() {
    std::vector<t_object *> v;
    for (SelectableComponent *c : view->component->getSelectedLines()) v.push_back(c->getObject());
    return v;
  }
  std::string undoname() {
    const char *n = jpatchercontroller_topundoname(jpatcher_get_controller(patcher));
    return n ? n : "<none>";
  }

  t_object *a = nullptr, *b = nullptr;
  t_pt start{}, end{};
  double mx = 0.0;
};

// A plain press selects the cord alone; dragging its middle segment moves both its corners (across
// the segment only) as one undo step "Move Segment", which one undo takes back. A press without a
// drag leaves no step.
TEST_F(CordMouse, APressSelectsTheCordAloneAndADragMovesTheSegmentAsOneUndoStep) {
  t_object *cord = zcord();
  PatcherComponent &pc = show(false);
  pc.getSelectedBoxes().addToSelection(component(a));
  click(mx, 80);
  EXPECT_EQ(pc.getSelectedBoxes().getNumSelected(), 0);
  EXPECT_EQ(selectedCords(), std::vector<t_object *>{cord});
  EXPECT_EQ(undoname(), "<none>");

  press(mx, 80);
  EXPECT_EQ(pc.getDraggedSegment(), 1);
  drag(mx, 90);
  drag(mx + 5, 100);
  release(mx + 5, 100);
  EXPECT_EQ(pc.getDraggedCord(), nullptr);
  std::vector<t_pt> m = cordtest::corners(cord);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_DOUBLE_EQ(m[0].y, 100);
  EXPECT_DOUBLE_EQ(m[1].y, 100);
  EXPECT_DOUBLE_EQ(m[0].x, start.x);
  EXPECT_EQ(undoname(), "Move Segment");
  const juce::Image image = view->render();
  viewtest::save(image, "cord_segment_dragged");
  EXPECT_EQ(
      pc.getPatchLineForMouseEvent(
          juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at(mx, 100), ModifierKeys(), 0,
                           0, 0, 0, 0, &pc, &pc, juce::Time(), at(mx, 100), juce::Time(), 1, false),
          nullptr),
      pc.PatchlineComponentFromPatchline(cord));

  ASSERT_EQ(jpatchercontroller_undo(jpatcher_get_controller(patcher)), 0);
  m = cordtest::corners(cord);
  EXPECT_DOUBLE_EQ(m[0].y, 80);
  EXPECT_DOUBLE_EQ(m[1].y, 80);
}

// Command on a segment after the first removes the corner before it (one undo step); on the first
// segment it is a plain press.
TEST_F(CordMouse, CommandOnASegmentAfterTheFirstRemovesTheCornerBeforeIt) {
  struct Case {
    const char *name;
    double x, y;
    std::vector<double> left;  // x of the corners left
  };
  // The first case first: it leaves no undo step.
  for (const Case &k :
       {Case{"first", -1, 60, {0, 1}}, Case{"middle", 0, 80, {1}}, Case{"last", 1, 120, {0}}}) {
    SCOPED_TRACE(k.name);
    t_object *cord = zcord();
    show(false);
    const double x = k.x < 0 ? start.x : k.x == 0 ? mx : end.x;
    click(x, k.y, ModifierKeys::commandModifier);
    std::vector<double> left;
    for (const t_pt &p : cordtest::corners(cord)) left.push_back(p.x == start.x ? 0 : 1);
    EXPECT_EQ(left, k.left);
    EXPECT_EQ(undoname(), k.left.size() == 1 ? "Remove Segment" : "<none>");
    closeView();
    object_free(a);
    object_free(b);
  }
}

// Shift toggles a cord's selection and keeps the others; a popup-menu press selects the cord and
// toggles the contextual flag. Where two cords cross, a selected one is found first, else the
// older one.
TEST_F(CordMouse, ShiftTogglesAPopupPressTogglesTheFlagAndSelectedCordsComeFirst) {
  t_object *first = zcord();
  t_object *d = clickbox(250, 20, 40, 20), *e = clickbox(20, 150, 40, 20);
  connect(d, 0, e, 0);
  t_object *second = jpatcher_get_firstline(patcher);  // straight, across the first's middle segment
  PatcherComponent &pc = show(false);
  double sx, sy, ex, ey;
  jpatchline_get_startpoint(second, &sx, &sy);
  jpatchline_get_endpoint(second, &ex, &ey);
  const auto on_second = [&](double x) { return sy + (ey - sy) * (x - sx) / (ex - sx); };
  const double cx = sx + (ex - sx) * (80 - sy) / (ey - sy);  // the crossing, at y 80

  click(mx - 40, 80, ModifierKeys::shiftModifier);
  EXPECT_EQ(selectedCords(), std::vector<t_object *>{first});
  click(cx, 80, ModifierKeys::shiftModifier);  // the first again: it is selected
  EXPECT_EQ(selectedCords(), std::vector<t_object *>{});
  click(100, on_second(100), ModifierKeys::shiftModifier);
  EXPECT_EQ(selectedCords(), std::vector<t_object *>{second});
  press(cx, 80);  // the selected one comes first
  EXPECT_EQ(pc.getDraggedCord(), pc.PatchlineComponentFromPatchline(second));
  release(cx, 80);
  pc.getSelectedLines().deselectAll();
  click(cx, 80);
  EXPECT_EQ(selectedCords(), std::vector<t_object *>{first});

  EXPECT_FALSE(pc.getContextualFlag());
  send(at(mx - 40, 80), ModifierKeys(ModifierKeys::rightButtonModifier));
  EXPECT_TRUE(pc.getContextualFlag());
  EXPECT_EQ(selectedCords(), std::vector<t_object *>{first});
  EXPECT_EQ(pc.getDraggedCord(), nullptr);
  release(mx - 40, 80);
}

// A cord over a box takes the press on the box; a rubber band selects the cords it touches only
// with Alt, and with Shift too toggles them.
TEST_F(CordMouse, ACordOverABoxTakesThePressAndOnlyAnAltRubberBandSelectsCords) {
  t_object *cord = zcord();
  t_object *under = clickbox(mx - 20, 70, 40, 20);
  PatcherComponent &pc = show(false);
  click(mx, 80);
  EXPECT_EQ(selectedCords(), std::vector<t_object *>{cord});
  EXPECT_EQ(pc.getSelectedBoxes().getNumSelected(), 0);
  EXPECT_TRUE(clicktest::PeerFixture::pressRoad().empty());
  (void)under;

  // With Shift as well, a cord selected when the band began is toggled off.
  struct Case {
    int keys;
    bool before;
    size_t cords;
  };
  const int alt = ModifierKeys::altModifier, shift = ModifierKeys::shiftModifier;
  for (const Case &k : {Case{0, false, 0}, Case{alt, false, 1}, Case{alt | shift, true, 0}}) {
    pc.getSelectedLines().deselectAll();
    if (k.before) pc.getSelectedLines().addToSelection(pc.PatchlineComponentFromPatchline(cord));
    press(mx + 40, 60, k.keys);
    drag(mx + 45, 70);
    drag(mx + 50, 95);  // across the middle segment, beside the box
    release(mx + 50, 95);
    EXPECT_EQ(selectedCords().size(), k.cords) << k.keys;
    EXPECT_EQ(pc.getSelectedBoxes().getNumSelected(), 0);
  }
}

// What a listener hears of the mouse over cords.
struct LineListener : PatcherComponentListener {
  void mouseEnterLine(PatcherComponentBase *) override { heard.push_back("enter"); }
  void mouseExitLine(PatcherComponentBase *) override { heard.push_back("exit"); }
  std::vector<std::string> heard;
};

// Moving over a cord on empty space makes it the mouse-near cord (place 5, index 0) and tells the
// listeners; moving off it tells them it was left.
TEST_F(CordMouse, HoveringOverACordTellsTheListenersOfEnteringAndLeavingIt) {
  t_object *cord = zcord();
  PatcherComponent &pc = show(false);
  LineListener listener;
  pc.addPatcherComponentListener(&listener);
  move(mx, 120);
  move(mx, 81);
  EXPECT_EQ(pc.getMouseNearPlace(), PatcherComponent::HIT_LINE);
  EXPECT_EQ(pc.getMouseNearIndex(), 0);
  EXPECT_EQ(pc.getMouseNearLine(), pc.PatchlineComponentFromPatchline(cord));
  move(mx + 10, 80);  // along the same cord: nothing new
  move(mx, 120);
  EXPECT_EQ(pc.getMouseNearLine(), nullptr);
  EXPECT_EQ(listener.heard, (std::vector<std::string>{"enter", "exit"}));
  pc.removePatcherComponentListener(&listener);
}

}  // namespace
