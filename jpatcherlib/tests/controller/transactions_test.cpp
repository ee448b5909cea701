// Transactions of the editing controller: nesting, empty transactions, cancelling, the redo side,
// and edits refused for their arguments.
#include <functional>

#include "controller_fixture.h"

namespace ctltest {
namespace {

// Checks how edits become undo steps: an edit made with no transaction open forms a step of its
// own, while inside an open one it joins that step. Tests move one of two boxes through move() and
// then compare the stack sizes, the step names and the number of open transactions. Begin must be
// paired with end or cancel, since a transaction left open keeps its edits off the undo stack.
class Transactions : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    a = obox("+ 5", 10, 10);
    b = obox("* 2", 200, 100);
  }
  // The distances are relative: a box at 10 moved by 5 ends at 15. The result is the controller's
  // own, and most callers check the box or the stacks instead.
  t_atom_long move(t_object *box, double dx, double dy) {
    t_atom av = O(box);
    return jpatchercontroller_moveboxes(c, 1, &av, gensym("patching_rect"), dx, dy);
  }
  t_object *a = nullptr, *b = nullptr;
};

TEST_F(Transactions, NestedTransactionsGiveOneStepNamedByTheOuter) {
  ASSERT_EQ(jpatchercontroller_begintransaction(c, "Drag"), 0);
  ASSERT_EQ(jpatchercontroller_begintransaction(c, "Inner"), 0);
  EXPECT_EQ(move(a, 5, 5), 0);
  EXPECT_EQ(jpatchercontroller_endtransaction(c), 0);
  EXPECT_EQ(undos(), 0);  // merged into the open one
  EXPECT_EQ(jpatchercontroller_endtransaction(c), 0);
  EXPECT_EQ(undos(), 1);
  EXPECT_EQ(undoname(), "Drag");
  // With nothing open, both ending and cancelling answer -1.
  EXPECT_EQ(jpatchercontroller_endtransaction(c), -1);
  EXPECT_EQ(jpatchercontroller_canceltransaction(c), -1);
  ASSERT_EQ(jpatchercontroller_undo(c), 0);
  EXPECT_EQ(rect(a).x, 10);
  EXPECT_EQ(redoname(), "Drag");
}

TEST_F(Transactions, AnEditThatChangesNothingLeavesNoStep) {
  // No box has this id. The call still answers 0, and its empty transaction is dropped and not
  // stored as a step.
  t_atom gone = S("obj-99");
  EXPECT_EQ(jpatchercontroller_moveboxes(c, 1, &gone, gensym("patching_rect"), 5, 5), 0);
  EXPECT_EQ(undos(), 0);
  EXPECT_EQ(transactions(), 0);
  EXPECT_EQ(jpatchercontroller_canundo(c), 0);
}

TEST_F(Transactions, EveryOutermostStepEndsWithSetdirty) {
  move(a, 5, 0);
  t_object *step = nullptr;
  // A step on the undo stack is itself a command group, hence the cast below before its commands
  // can be read.
  ASSERT_EQ(jundo_commandgroup_getindex(ctl()->c_undo->u_undostack, 0, &step), 0);
  auto *g = reinterpret_cast<t_jundo_commandgroup *>(step);
  t_object *last = nullptr;
  ASSERT_EQ(jundo_commandgroup_getindex(g, jundo_commandgroup_getsize(g) - 1, &last), 0);
  EXPECT_EQ(jundo_command_getmessage(reinterpret_cast<t_jundo_command *>(last)), gensym("setdirty"));
  EXPECT_EQ(jpatcher_get_dirty(p), 0);  // the document never becomes dirty
}

TEST_F(Transactions, TheUndoStateIsCopiedToTheClipboard) {
  move(a, 5, 5);
  ASSERT_EQ(jpatchercontroller_copyjundo(c), 0);
  const std::string text = clip_text();
  // The quotes are part of the search, so "undo" cannot be found by accident inside "undostack".
  for (const char *key : {"\"undo\"", "\"undostack\"", "\"redostack\"", "\"Move\"", "\"setboxrect\""})
    EXPECT_NE(text.find(key), std::string::npos) << key;
  EXPECT_EQ(clip("hasdatatype", reinterpret_cast<void *>(4)), 0);  // no "boxes"
}

TEST_F(Transactions, CancellingPutsTheBoxesBackAsAStepOfItsOwn) {
  ASSERT_EQ(jpatchercontroller_begintransaction(c, "Drag"), 0);
  move(a, 30, 40);
  EXPECT_EQ(rect(a).x, 40);
  // The way back is recorded as an edit, which is why the undo count is 1 after a cancel and not
  // 0.
  ASSERT_EQ(jpatchercontroller_canceltransaction(c), 0);
  EXPECT_EQ(rect(a).x, 10);
  EXPECT_EQ(rect(a).y, 10);
  EXPECT_EQ(transactions(), 0);
  EXPECT_EQ(undoname(), "Set Box Rect");  // the restoring edit, with no enclosing transaction
  EXPECT_EQ(undos(), 1);

  // Inside an enclosing transaction the restoring edit goes into it instead.
  ASSERT_EQ(jpatchercontroller_begintransaction(c, "Outer"), 0);
  ASSERT_EQ(jpatchercontroller_begintransaction(c, "Drag"), 0);
  move(a, 30, 40);
  ASSERT_EQ(jpatchercontroller_canceltransaction(c), 0);
  // Still the one step from the first half: the restoring edit waits in the outer transaction
  // until that ends.
  EXPECT_EQ(undos(), 1);
  ASSERT_EQ(jpatchercontroller_endtransaction(c), 0);
  EXPECT_EQ(undoname(), "Outer");
}

TEST_F(Transactions, ANewEditEmptiesTheRedoSideAnEditDuringRedoDoesNot) {
  move(a, 5, 0);
  move(b, 5, 0);
  ASSERT_EQ(jpatchercontroller_undo(c), 0);
  ASSERT_EQ(jpatchercontroller_undo(c), 0);
  EXPECT_EQ(redos(), 2);
  // Steps come back in the order they were made, so this replays the move of a (10 + 5 = 15) and
  // leaves the move of b to redo.
  ASSERT_EQ(jpatchercontroller_redo(c), 0);  // its edits run while the redo runs
  EXPECT_EQ(redos(), 1);
  EXPECT_EQ(undos(), 1);
  EXPECT_EQ(rect(a).x, 15);
  // An edit of the user's kind drops the waiting move of b. The undo stack now holds the replayed
  // move and this one, so the third undo below answers -1.
  move(a, 1, 0);
  EXPECT_EQ(redos(), 0);
  EXPECT_EQ(jpatchercontroller_canredo(c), 0);
  EXPECT_EQ(jpatchercontroller_redo(c), -1);
  EXPECT_EQ(jpatchercontroller_undo(c), 0);
  EXPECT_EQ(jpatchercontroller_undo(c), 0);
  EXPECT_EQ(jpatchercontroller_undo(c), -1);
}

// Arguments that do not fit a form: -1, and the patcher, both stacks and the transactions stay.
TEST_F(Transactions, BadArgumentsChangeNothing) {
  // Leaves something on the redo side to watch: the second move empties it and its undo fills it
  // again, giving no undo step and one redo step.
  move(a, 5, 0);
  jpatchercontroller_undo(c);
  move(b, 5, 0);
  jpatchercontroller_undo(c);
  const std::string before = saved();
  const t_atom_long u = undos(), r = redos();
  t_object *line = cord(a, 0, b, 0);
  // The baseline for the rows, taken after the cord is added because several of them need a line
  // to refer to.
  const std::string with_line = saved();
  // Stays open through all rows, so that a refused edit that had already recorded a command would
  // show up as a group size above 0.
  ASSERT_EQ(jpatchercontroller_begintransaction(c, "Open"), 0);
  // The rows break the forms by a wrong atom type, a missing atom or a count that does not fit,
  // such as a setboxrect for one box with three numbers in place of four.
  struct Case {
    const char *msg;
    std::vector<t_atom> av;
  } const cases[] = {
      {"moveboxes", {S("patching_rect"), F(1), F(1)}},
      {"moveboxes", {L(1), F(1), F(1), O(a)}},
      {"moveboxes", {S("patching_rect"), S("x"), F(1), O(a)}},
      {"sizeboxes", {S("patching_rect"), F(1), O(a), O(a)}},
      {"setboxrect", {S("patching_rect"), L(1), O(a), F(1), F(2), F(3)}},
      {"setboxrect", {S("elsewhere"), L(1), O(a), F(1), F(2), F(3), F(4)}},
      {"setboxrect", {S("patching_rect"), F(1), O(a), F(1), F(2), F(3), F(4)}},
      {"setattr", {S("hidden"), L(1), L(1)}},
      {"setattr", {S("hidden"), L(-1), O(a)}},
      {"setattr", {L(3), L(1), L(1), O(a)}},
      {"setpatcherattr", {S("gridsize")}},
      {"setpatcherattr", {S("gridsize"), L(2), F(1)}},
      {"setzorder", {O(a)}},
      {"newobjects", {}},
      {"newobjects", {S("x")}},
      {"newlines", {}},
      {"removelines", {}},
      {"completeconnection", {O(line), O(b)}},
      {"completeconnection", {O(line), L(1), L(0)}},
      {"movesegment", {O(line), L(1), F(1)}},
      {"movesegment", {O(line), F(1), F(1), F(1)}},
      {"movelines", {F(1)}},
      {"movelines", {S("x"), F(1), O(line)}},
      {"entertext", {O(a)}},
      {"entertext", {S("obj-99"), L(0)}},
      {"replace", {L(0), O(a)}},
      {"setdirty", {L(0), L(1)}},
      {"removeobjects", {}},
      {"alignboxes", {L(1), O(a), O(b)}},
  };
  for (const Case &k : cases) {
    std::vector<t_atom> av = k.av;
    EXPECT_EQ(edit(k.msg, av), -1) << k.msg << " with " << av.size() << " atoms";
    EXPECT_EQ(saved(), with_line) << k.msg;
    EXPECT_EQ(transactions(), 1) << k.msg;
    EXPECT_EQ(jundo_commandgroup_getsize(jpatchercontroller_toptransaction(c)), 0) << k.msg;
  }
  // Forms that do nothing with too few atoms answer 0.
  EXPECT_EQ(edit("fixwidth", {S("patching_rect")}), 0);
  // One box has nothing to be aligned with, so this is no error.
  EXPECT_EQ(edit("alignboxes", {S("patching_rect"), O(a)}), 0);
  EXPECT_EQ(edit("movelines", {F(1), F(1)}), 0);
  ASSERT_EQ(jpatchercontroller_endtransaction(c), 0);  // empty: dropped
  EXPECT_EQ(undos(), u);
  EXPECT_EQ(redos(), r);
  (void)before;
}

}  // namespace
}  // namespace ctltest
