// Drawing a patch cord in an unlocked view, called directly (the mouse road is in the display test):
// the inlet the cord's end would connect to, connecting through the controller or freeing the cord,
// and what drops a cord being drawn (deactivating, its box or view going).
#include "controller/controller_fixture.h"
#include "patcherview_standin.h"
#include "view/patcher_standin.h"
#include "yol/ext_attrargs.h"
#include "yol/jbox.h"
#include "yol/jbox_component.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatchline.h"

namespace {

// Hears when cords begin and end being drawn, and the inlets the mouse enters.
struct ConnectListener : PatcherComponentListener {
  int begun = 0, ended = 0, inletsEntered = 0;
  void mouseConnectBegin(PatcherComponentBase *) override { ++begun; }
  void mouseConnectEnd(PatcherComponentBase *) override { ++ended; }
  void mouseEnterInletArea(PatcherComponentBase *) override { ++inletsEntered; }
};

class Connect : public viewtest::ToolkitSuite<ctltest::ControllerFixture> {
 protected:
  // The source "+ 0" at (20, 20) and the target "+ 0" at (20, 120), both 60 by 22: the target's
  // inlets are 9 wide, centred at x 29.5 and 70.5, along its top edge.
  void SetUp() override {
    ToolkitSuite::SetUp();
    source = obox("+ 0", 20, 20);
    target = obox("+ 0", 20, 120);
    standin = yoltest::StandinView::make(p, 300, 300);
    standin->setLocked(false);
    pc = standin->component;
    pc->addPatcherComponentListener(&heard);
  }
  void TearDown() override {
    if (standin) {
      if (standin->component) standin->component->removePatcherComponentListener(&heard);
      object_free(standin);
    }
    ToolkitSuite::TearDown();
  }
  void start(bool segmented, double x = 29.5, double y = 40) {
    pc->setSegmentedConnection(segmented);
    pc->startConnecting(source, 0, x, y);
  }
  // What the cord's end would connect to: the box and inlet, or none.
  std::pair<t_object *, int> highlighted() const {
    if (pc->getMouseNearPlace() != PatcherComponent::HIT_INLET || !pc->getMouseNearBox())
      return {nullptr, -1};
    return {pc->getMouseNearBox()->getBox(), pc->getMouseNearIndex()};
  }

  t_object *source = nullptr, *target = nullptr;
  yoltest::StandinView *standin = nullptr;
  PatcherComponent *pc = nullptr;
  ConnectListener heard;
};

// The target is the nearest inlet within 24 canvas units of the end (1 when segmented) that the
// outlet may connect to, never on the source box nor, while the background is locked, on a
// background box; the nearest inlet refusing the outlet means no target.
TEST_F(Connect, TheTargetIsTheNearestInletTheOutletMayTakeWithinTheCatchDistance) {
  enum Background { foreground, background, backgroundLocked };
  struct Case {
    const char *name;
    bool segmented;
    Background bg;
    bool inlet0Taken;  // a cord from the source's outlet already enters inlet 0
    double x, y;
    int inlet;  // expected, or -1 for none
  } cases[] = {
      {"20 above inlet 0, dragged", false, foreground, false, 29.5, 100, 0},
      {"20 above inlet 0, segmented", true, foreground, false, 29.5, 100, -1},
      {"on inlet 0, segmented", true, foreground, false, 29.5, 121, 0},
      {"20 above inlet 1, dragged", false, foreground, false, 70, 100, 1},
      {"30 above, dragged", false, foreground, false, 29.5, 90, -1},
      {"on the source itself", false, foreground, false, 29.5, 30, -1},
      {"background box", false, background, false, 29.5, 100, 0},
      {"background box, background locked", false, backgroundLocked, false, 29.5, 100, -1},
      {"nearest inlet refuses", false, foreground, true, 29.5, 100, -1},
      {"the other inlet takes it", false, foreground, true, 70, 100, 1},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    jbox_set_background(target, k.bg != foreground);
    object_attr_setchar(p, gensym("bglocked"), k.bg == backgroundLocked);
    t_object *taken = k.inlet0Taken ? cord(source, 0, target, 0) : nullptr;
    start(k.segmented);
    heard.inletsEntered = 0;
    pc->updatePendingLineEndpoint(k.x, k.y);
    if (k.inlet < 0) {
      EXPECT_EQ(highlighted(), std::make_pair(static_cast<t_object *>(nullptr), -1));
      EXPECT_EQ(heard.inletsEntered, 0);
    } else {
      EXPECT_EQ(highlighted(), std::make_pair(target, k.inlet));
      EXPECT_EQ(heard.inletsEntered, 1);
    }
    pc->finishPendingLine(true);
    pc->updateMouseNearParameters(PatcherComponent::HIT_NOTHING, nullptr, 0);
    if (taken) object_free(taken);
  }
}

// A segmented cord lines its corners up within 5 units, a dragged one not at all; starting again
// while one is pending, or from an outlet the box does not have, makes nothing.
TEST_F(Connect, ACordStartsAtTheOutletWithOneCornerFollowingTheMouse) {
  for (const bool segmented : {false, true}) {
    SCOPED_TRACE(segmented);
    heard = {};
    start(segmented, 31, 45);
    t_object *line = pc->getPendingLine();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(jpatchline_get_straightthresh(line), segmented ? 5 : 0);
    EXPECT_EQ(jpatchline_get_nummidpoints(line), 1);
    EXPECT_EQ(jpatchline_get_box1(line), source);
    EXPECT_EQ(jpatchline_get_box2(line), nullptr);
    EXPECT_EQ(heard.begun, 1);

    pc->startConnecting(target, 0, 30, 150);
    EXPECT_EQ(pc->getPendingLine(), line);
    EXPECT_EQ(ncords(), 1);
    EXPECT_EQ(heard.begun, 1);
    pc->finishPendingLine(true);
  }
  heard = {};
  pc->startConnecting(source, 3, 30, 45);
  EXPECT_EQ(pc->getPendingLine(), nullptr);
  EXPECT_EQ(ncords(), 0);
  EXPECT_EQ(heard.begun, 0);
}

// Finishing near an inlet connects the cord as one "Connect" step, without the corner that followed
// the mouse; cancelling, or finishing with no inlet near, frees it. Either way the listeners hear
// the end.
TEST_F(Connect, FinishingConnectsNearAnInletAndFreesTheCordOtherwise) {
  struct Case {
    const char *name;
    double x, y;
    bool cancel;
    bool connected;
  } cases[] = {
      {"near inlet 0", 29.5, 100, false, true},
      {"near inlet 0, cancelled", 29.5, 100, true, false},
      {"nothing near", 200, 200, false, false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    heard = {};
    const t_atom_long undosBefore = undos();
    start(false);
    pc->updatePendingLineEndpoint(k.x, k.y);
    pc->finishPendingLine(k.cancel);
    EXPECT_EQ(pc->getPendingLine(), nullptr);
    EXPECT_EQ(heard.ended, 1);
    t_object *line = jpatcher_getpatchline(jp(), source, 0, target, 0);
    EXPECT_EQ(line != nullptr, k.connected);
    EXPECT_EQ(ncords(), k.connected ? 1 : 0);
    if (line) {
      EXPECT_EQ(jpatchline_get_nummidpoints(line), 0);
      EXPECT_EQ(pc->lineselectcount(), 1);
      EXPECT_TRUE(pc->getSelectedLines().isSelected(pc->PatchlineComponentFromPatchline(line)));
      EXPECT_EQ(undoname(), "Connect");
      EXPECT_EQ(undos(), undosBefore + 1);
      jpatchercontroller_undo(c);
      EXPECT_EQ(ncords(), 0);
    } else {
      EXPECT_EQ(undos(), undosBefore);
    }
  }
}

// A segmented cord being drawn is dropped when its view stops being active, not when it becomes
// active.
TEST_F(Connect, DeactivatingTheViewDropsTheCordBeingDrawn) {
  start(true);
  pc->insertPendingLineEndpoint(60, 70);
  pc->insertPendingLineEndpoint(80, 90);
  pc->patcherviewnotify_activate(true);
  ASSERT_NE(pc->getPendingLine(), nullptr);
  EXPECT_EQ(heard.ended, 0);
  pc->patcherviewnotify_activate(false);
  EXPECT_EQ(pc->getPendingLine(), nullptr);
  EXPECT_EQ(ncords(), 0);
  EXPECT_EQ(heard.ended, 1);
}

// The cord being drawn goes with its source box (the patcher frees the box's cords): the view
// forgets it and later mouse moves touch nothing. A view that goes frees the cord it was drawing,
// which would otherwise stay in the patcher open at one end.
TEST_F(Connect, ACordBeingDrawnGoesWithItsBoxAndItsView) {
  start(true);
  object_free(source);
  source = nullptr;
  EXPECT_EQ(pc->getPendingLine(), nullptr);
  EXPECT_EQ(heard.ended, 1);
  pc->updatePendingLineEndpoint(29.5, 121);
  pc->finishPendingLine(false);
  EXPECT_EQ(ncords(), 0);

  source = obox("+ 0", 20, 20);
  start(true);
  ASSERT_EQ(ncords(), 1);
  pc->removePatcherComponentListener(&heard);
  object_free(standin);
  standin = nullptr;
  EXPECT_EQ(ncords(), 0);
}

}  // namespace
