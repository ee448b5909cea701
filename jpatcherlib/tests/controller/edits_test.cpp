// The undoable edits: each one's undo name, and that undo gives back the patcher as it was and redo
// the patcher as the edit left it (compared through the whole saved form); then the edits whose
// inverse has rules of its own.
#include <functional>

#include "controller_fixture.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_msgstack.h"

namespace ctltest {
namespace {

// The boxes and the cord are made by calls on the patcher, so every test starts with an empty undo
// stack and can count the steps of its own edit.
class Edits : public ControllerFixture {
 protected:
  void SetUp() override {
    ControllerFixture::SetUp();
    build();
  }
  // Three boxes, a cord from a to b with two midpoints, and the box order a, b, k (k in front;
  // each new box goes behind the others).
  void build() {
    k = obox("t b", 110, 40);
    b = obox("* 2", 200, 100);
    a = obox("+ 5", 10, 10);
    line = cord(a, 0, b, 0);
    // The points are flat x, y pairs, so the count passed is 4 for two points. The cord runs level
    // at y 60 from x 15 to x 205, each point 5 to the right of the left edge of a or b.
    const double mids[] = {15, 60, 205, 60};
    object_attr_setdouble_array(line, gensym("midpoints"), 4, mids);
  }
  void rebuild() {
    // The old patcher goes and the base SetUp makes another and clears the clipboard. The members
    // a, b, k and line are then set again, and the lambdas of the test table, which read them when
    // called, see the new boxes.
    jpatchercontroller_setpatcherview(c, nullptr);
    object_free(p);
    ControllerFixture::SetUp();
    build();
  }
  t_atom_long send(const char *msg, std::vector<t_atom> av) {
    // Sent to the patcher and not the controller, so that a change made in a test's preparation
    // leaves no undo step.
    return W(typedmess(p, gensym(msg), static_cast<t_atom_long>(av.size()), av.data()));
  }
  t_dictionary *line_entry(t_object *src, t_object *dst) {
    t_dictionary *inner = dictionary_new();
    // The ends are given by box id and not by pointer, both with outlet or inlet 0.
    t_atom s[2] = {S(id(src).c_str()), L(0)}, d[2] = {S(id(dst).c_str()), L(0)};
    dictionary_appendatoms(inner, gensym("source"), 2, s);
    dictionary_appendatoms(inner, gensym("destination"), 2, d);
    t_dictionary *outer = dictionary_new();
    dictionary_appenddictionary(outer, gensym("patchline"), reinterpret_cast<t_object *>(inner));
    return outer;
  }
  // These are good only while their boxes stay in the patcher. After a removal or a remake is
  // undone, the tests find the box again by its id.
  t_object *a = nullptr, *b = nullptr, *k = nullptr, *line = nullptr;
};

TEST_F(Edits, EachEditIsUndoneAndRedoneUnderItsName) {
  // The name is checked twice, on the undo stack after the edit and on the redo stack after the
  // undo.
  struct Case {
    const char *undoname;
    std::function<void()> prep;  // not recorded
    std::function<void()> edit;
  };
  const auto none = [] {};
  // The result is a temporary, so its data() may be used only within the call it is passed to, as
  // the cases below do.
  auto boxes = [](std::vector<t_object *> v) {
    std::vector<t_atom> av;
    for (t_object *o : v) av.push_back(O(o));
    return av;
  };
  // Each case has to change the saved form. The depth cases therefore bring a, the rearmost box,
  // forward and send k, the frontmost, back; the other way round there would be nowhere to go.
  const Case cases[] = {
      {"Move", none,
       [&] {
         // The two numbers are distances in x and y, not a new position, and any number of boxes
         // may follow them.
         edit("moveboxes", {S("patching_rect"), F(10), F(5), O(a), O(b)});
       }},
      {"Size", none,
       [&] {
         edit("sizeboxes", {S("patching_rect"), F(30), F(0), O(b)});
       }},
      {"Set Box Rect", none,
       [&] {
         edit("setboxrect", {S("patching_rect"), L(1), O(k), F(1), F(2), F(80), F(22)});
       }},
      {"Fix Width",
       [&] {
         // The box is first stretched from 60 to 300 wide, so that fixing its width has something
         // to change.
         t_rect r = {10, 10, 300, 22};
         jbox_set_patching_rect(a, &r);
       },
       [&] { jpatchercontroller_fixwidth(c, nullptr, 1, boxes({a}).data()); }},
      {"Align", none,
       [&] {
         // The boxes spread 190 in x (10 to 200) and 90 in y (10 to 100), so they form a row at
         // the y of the leftmost box: b and k go to a's y, 10.
         edit("alignboxes", {S("patching_rect"), O(a), O(b), O(k)});
       }},
      {"Change Z-Order", none,
       [&] {
         edit("setzorder", {O(a), S(""), S(id(b).c_str()), S(id(a).c_str())});
       }},
      {"Bring to Front", none, [&] { edit("bringtofront", {O(a)}); }},
      {"Send to Back", none, [&] { edit("sendtoback", {O(k)}); }},
      {"Bring Forward", none, [&] { edit("bringforward", {O(a)}); }},
      {"Send Backward", none, [&] { edit("sendbackward", {O(k)}); }},
      {"Include in Background", none, [&] { edit("includebg", {O(b)}); }},
      {"Remove from Background", [&] { send("includebg", {O(b)}); }, [&] { edit("excludebg", {O(b)}); }},
      {"setattr", none,
       [&] {
         // The count after the attribute's name tells where the values end and the boxes begin:
         // four numbers, then a and k. In "setpatcherattr" below the count is 2.
         edit("setattr", {S("color"), L(4), F(1), F(0), F(0), F(1), O(a), O(k)});
       }},
      {"Hide", none, [&] { edit("hide", {O(a)}); }},
      {"Show", [&] { jbox_set_hidden(a, 1); }, [&] { edit("show", {O(a)}); }},
      {"Ignore Click", none, [&] { edit("ignoreclick", {O(a)}); }},
      {"Respond to Click", [&] { jbox_set_ignoreclick(a, 1); }, [&] { edit("respondtoclick", {O(a)}); }},
      {"Add to Presentation", none, [&] { edit("addtopresentation", {O(a)}); }},
      {"Remove from Presentation", [&] { object_attr_setlong(a, gensym("presentation"), 1); },
       [&] { edit("removefrompresentation", {O(a)}); }},
      {"Patcher Attribute Change", none,
       [&] {
         edit("setpatcherattr", {S("gridsize"), L(2), F(20), F(30)});
       }},
      {"Insert Object", none,
       [&] {
         // The entry is freed right after the edit, while redo runs later, so the recorded step
         // cannot lean on the caller's dictionary.
         t_dictionary *d = box_entry("- 1", 300, 300);
         edit("newobjects", {L(0), O(d)});
         object_free(d);
       }},
      {"Insert Objects", none,
       [&] {
         // Two entries in one message make a single step, with the plural name.
         t_dictionary *d = box_entry("- 1", 300, 300), *e = box_entry("- 2", 300, 350);
         edit("newobjects", {L(0), O(d), O(e)});
         object_free(d);
         object_free(e);
       }},
      {"Remove Object", none, [&] { edit("removeobjects", {O(b)}); }},
      {"Remove Objects", none,
       [&] {
         // A box may be given as an object or by its id; this case mixes the two.
         edit("removeobjects", {O(a), S(id(b).c_str())});
       }},
      {"Cut", none, [&] { edit("cut", {O(a)}); }},
      {"Replace", none,
       [&] {
         // The replacement has the form of a patcher's dictionary, with an array "boxes". The
         // entry e goes into d, and only d is freed.
         t_dictionary *d = dictionary_new();
         t_dictionary *e = box_entry("- 3", 0, 0);
         t_atom ea = O(e);
         dictionary_appendatoms(d, gensym("boxes"), 1, &ea);
         jpatchercontroller_replaceboxes(c, d, 1, boxes({a}).data(), 0);
         object_free(d);
       }},
      {"Insert Line", none,
       [&] {
         t_dictionary *d = line_entry(k, b);
         edit("newlines", {O(d)});
         object_free(d);
       }},
      {"Insert Lines", none,
       [&] {
         t_dictionary *d = line_entry(k, b), *e = line_entry(a, k);
         edit("newlines", {O(d), O(e)});
         object_free(d);
         object_free(e);
       }},
      {"Remove Line", none, [&] { edit("removelines", {O(line)}); }},
      {"Remove Lines", [&] { cord(k, 0, b, 0); },
       [&] {
         // The second cord is made in the preparation, which hands nothing on, so it is looked up
         // here by its ends.
         jpatchercontroller_removelines(c, 2, boxes({line, jpatcher_getpatchline(jp(), k, 0, b, 0)}).data());
       }},
      {"Move Segment", none,
       [&] {
         // The atoms are the cord, the segment's index and the distances in x and y. Segment 1
         // starts at the first midpoint, which goes from y 60 to 72.
         edit("movesegment", {O(line), L(1), F(0), F(12)});
       }},
      {"Move Lines", none,
       [&] {
         edit("movelines", {F(7), F(9), O(line)});
       }},
      {"Align", none, [&] { edit("alignlines", {O(line)}); }},
      {"Remove Segment", none, [&] { jpatchercontroller_removesegment(c, line, 0); }},
      {"Align Connections", none,
       [&] {
         jpatchercontroller_alignconnections(c, 2, boxes({a, b}).data());
       }},
      {"Typing", none,
       [&] {
         // The text is entered here without jpatchercontroller_beginentertext; the test of typing
         // further down calls that first.
         t_atom box = O(a);
         jpatchercontroller_entertext(c, &box, 0, "+ 7");
       }},
      {"Duplicate", none,
       [&] {
         edit("duplicate", {O(a), O(b)});
       }},
      {"Paste", [&] { jpatchercontroller_copyboxes(c, 1, boxes({k}).data(), 0); },
       [&] { jpatchercontroller_paste(c); }},
      {"Paste Replace", [&] { jpatchercontroller_copyboxes(c, 1, boxes({k}).data(), 0); },
       [&] { edit("pastereplace", {O(a)}); }},
  };
  for (const Case &t : cases) {
    // A new patcher for each case keeps the expected count at one undo step and keeps a failed
    // case from spoiling the next.
    rebuild();
    t.prep();
    // Taken after the preparation, because undo must return to this state and not to the one that
    // build() left.
    const std::string before = saved();
    t.edit();
    const std::string after = saved();
    // Without this check an edit that did nothing would pass the comparisons below.
    EXPECT_NE(after, before) << t.undoname << ": the edit changed nothing";
    EXPECT_EQ(undoname(), t.undoname);
    EXPECT_EQ(undos(), 1) << t.undoname;
    // An edit that left its transaction open would draw the next edits into the same step.
    EXPECT_EQ(transactions(), 0) << t.undoname;
    // A failed undo or redo ends the whole table, since the comparisons after it would mean
    // nothing.
    ASSERT_EQ(jpatchercontroller_undo(c), 0) << t.undoname;
    std::string now = saved();
    // Compared as a bool so that a failure prints only the lines that differ, not two whole saved
    // forms.
    EXPECT_TRUE(now == before) << t.undoname << ": undo" << diff(before, now);
    EXPECT_EQ(redoname(), t.undoname);
    ASSERT_EQ(jpatchercontroller_redo(c), 0) << t.undoname;
    now = saved();
    EXPECT_TRUE(now == after) << t.undoname << ": redo" << diff(after, now);
    // Undone a second time because redo may have made new boxes and cords, and the step must still
    // find them.
    ASSERT_EQ(jpatchercontroller_undo(c), 0) << t.undoname;
    now = saved();
    EXPECT_TRUE(now == before) << t.undoname << ": undo again" << diff(before, now);
  }
}

TEST_F(Edits, RemovedBoxesComeBackWithTheirIdsDepthAndCords) {
  // The ids are kept before the removal, as the pointers a and b cannot be relied on after it.
  const std::vector<std::string> order = ids();
  const std::string before = saved();
  t_atom av[2] = {O(a), O(b)};
  ASSERT_EQ(jpatchercontroller_removeobjects(c, 2, av), 0);
  EXPECT_EQ(nboxes(), 1);
  // The only cord ran from a to b, so it goes with its boxes although it was not named in the
  // call.
  EXPECT_EQ(ncords(), 0);
  EXPECT_EQ(undoname(), "Remove Objects");
  ASSERT_EQ(jpatchercontroller_undo(c), 0);
  EXPECT_EQ(ids(), order);  // behind k again, in their old order
  ASSERT_EQ(ncords(), 1);
  auto *l = reinterpret_cast<t_jpatchline *>(jpatcher_getfirstline(jp()));
  // The order was a, b, k, so entry 0 is the cord's source and entry 1 its destination. The cord
  // must be tied to the boxes now in the patcher, not merely exist.
  EXPECT_EQ(l->l_box1, jpatcher_getboxfromid(jp(), gensym(order[0].c_str())));
  EXPECT_EQ(l->l_box2, jpatcher_getboxfromid(jp(), gensym(order[1].c_str())));
  EXPECT_EQ(saved(), before);
  ASSERT_EQ(jpatchercontroller_redo(c), 0);
  EXPECT_EQ(nboxes(), 1);
  EXPECT_EQ(ncords(), 0);
}

TEST_F(Edits, ABoxInUseByTheDebuggerIsNotRemoved) {
  t_object *obj = jbox_get_object(b);
  // The object inside the box, not the box, goes on the message stack, as if it were in the middle
  // of handling an "int".
  msg_stack_push(msg_stack_current(), obj, gensym("int"), 0, nullptr);
  t_atom av = O(b);
  EXPECT_EQ(jpatchercontroller_removeobjects(c, 1, &av), -1);
  // Popped before the remaining checks. The check above is an EXPECT, so a failure there still
  // reaches this line and the stack stays balanced for later tests.
  msg_stack_pop(msg_stack_current());
  EXPECT_EQ(nboxes(), 3);
  EXPECT_EQ(undos(), 0);
  ASSERT_EQ(console.count(), 1u);
  EXPECT_EQ(console.lines()[0].text, "Remove Object: object in use by debugger");
  // The error is posted for the object on the stack, not for its box.
  EXPECT_EQ(console.lines()[0].object, obj);
  EXPECT_EQ(console.lines()[0].kind, POST_KIND_ERROR);
}

TEST_F(Edits, ADragOfManyMovesUndoesToWhereItStarted) {
  const t_rect ra = rect(a), rb = rect(b);
  ASSERT_EQ(jpatchercontroller_begintransaction(c, "Drag"), 0);
  t_atom av[3] = {O(a), O(b), O(k)};
  // Twelve moves of 3 and 2 add up to 36 in x and 24 in y, recorded as one step because they lie
  // within the transaction.
  for (int i = 0; i < 12; ++i) jpatchercontroller_moveboxes(c, 3, av, gensym("patching_rect"), 3, 2);
  ASSERT_EQ(jpatchercontroller_endtransaction(c), 0);
  EXPECT_EQ(rect(a).x, ra.x + 36);
  EXPECT_EQ(undos(), 1);
  ASSERT_EQ(jpatchercontroller_undo(c), 0);
  EXPECT_EQ(rect(a).x, ra.x);
  EXPECT_EQ(rect(a).y, ra.y);
  EXPECT_EQ(rect(b).x, rb.x);
  ASSERT_EQ(jpatchercontroller_redo(c), 0);
  EXPECT_EQ(rect(b).x, rb.x + 36);
}

TEST_F(Edits, RepeatedSegmentMovesInsideATransactionMerge) {
  auto *l = reinterpret_cast<t_jpatchline *>(line);
  // A copy, since the moves below change the point in place.
  const t_pt before = l->l_midpoints->points[0];
  ASSERT_EQ(jpatchercontroller_begintransaction(c, "Drag Segment"), 0);
  t_atom la = O(line);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(jpatchercontroller_movesegment(c, &la, 1, 0, 4), 0);
  // The group is looked at while the transaction is still open, before its end puts the step on
  // the undo stack.
  t_jundo_commandgroup *g = jpatchercontroller_toptransaction(c);
  ASSERT_EQ(jundo_commandgroup_getsize(g), 1);  // one inverse, with the deltas summed
  t_atom_long n = 0;
  t_atom *args = nullptr;
  ASSERT_EQ(jundo_commandgroup_getargsiftopmatches(g, gensym("movesegment"), &n, &args), 0);
  ASSERT_EQ(n, 4);
  // Argument 3 is the distance in y, after the cord, the segment and the distance in x. Five moves
  // of 4 make 20, and the inverse holds -20.
  EXPECT_FLOAT_EQ(atom_getfloat(args + 3), -20);
  ASSERT_EQ(jpatchercontroller_endtransaction(c), 0);
  EXPECT_EQ(l->l_midpoints->points[0].y, before.y + 20);
  ASSERT_EQ(jpatchercontroller_undo(c), 0);
  EXPECT_EQ(l->l_midpoints->points[0].y, before.y);
}

TEST_F(Edits, AlignmentFollowsTheLongerSpread) {
  // Spread 100 wide and 30 high: a row, at the y of the leftmost box.
  t_rect r1 = {150, 70, 60, 22}, r2 = {50, 100, 60, 22}, r3 = {100, 85, 60, 22};
  jbox_set_patching_rect(a, &r1);
  jbox_set_patching_rect(b, &r2);
  jbox_set_patching_rect(k, &r3);
  t_atom av[3] = {O(a), O(b), O(k)};
  // The box that sets the line is chosen by position and not by its place in the call: b is second
  // in av but leftmost, at x 50, so the others take its y, 100.
  ASSERT_EQ(jpatchercontroller_alignboxes(c, gensym("patching_rect"), 0, 3, av), 0);
  for (t_object *o : {a, b, k}) EXPECT_EQ(rect(o).y, 100);
  EXPECT_EQ(rect(a).x, 150);
  // Spread taller than wide: a column at the x of the topmost box.
  r1 = {150, 20, 60, 22}, r2 = {50, 200, 60, 22}, r3 = {100, 85, 60, 22};
  // The rectangles are set afresh over the first result. Now y runs from 20 to 200 and x only from
  // 50 to 150, and the topmost box is a, at x 150.
  jbox_set_patching_rect(a, &r1);
  jbox_set_patching_rect(b, &r2);
  jbox_set_patching_rect(k, &r3);
  ASSERT_EQ(jpatchercontroller_alignboxes(c, gensym("patching_rect"), 0, 3, av), 0);
  for (t_object *o : {a, b, k}) EXPECT_EQ(rect(o).x, 150);
}

TEST_F(Edits, TypingThatRemakesTheBoxUndoesToTheOldBoxAndCords) {
  // The id is the only handle that lasts: the box is replaced while typing and again on undo, but
  // keeps its id each time.
  const std::string old_id = id(a);
  t_atom box = O(a);
  ASSERT_EQ(jpatchercontroller_beginentertext(c, &box), 0);
  // The first word changes from "+" to "-", so the box needs an object of another class and cannot
  // just take a new argument.
  ASSERT_EQ(jpatchercontroller_entertext(c, &box, 0, "- 9"), 0);
  t_object *remade = jpatcher_getboxfromid(jp(), gensym(old_id.c_str()));
  ASSERT_NE(remade, nullptr);
  EXPECT_EQ(object_classname(jbox_get_object(remade)), gensym("-"));
  EXPECT_EQ(ncords(), 1);  // the cord follows the new box
  ASSERT_EQ(jpatchercontroller_undo(c), 0);
  t_object *back = jpatcher_getboxfromid(jp(), gensym(old_id.c_str()));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(object_classname(jbox_get_object(back)), gensym("+"));
  ASSERT_EQ(ncords(), 1);
  // The old cord must start at the box that came back; a count of 1 alone would not show that.
  EXPECT_EQ(reinterpret_cast<t_jpatchline *>(jpatcher_getfirstline(jp()))->l_box1, back);
  EXPECT_EQ(nboxes(), 3);
  // What was kept for the typing must be let go once it is over, or the controller would hold on
  // to a box that has been replaced.
  EXPECT_EQ(ctl()->c_savebox, nullptr);
  EXPECT_EQ(ctl()->c_savetext, nullptr);
}

TEST_F(Edits, ACordCompletedIsRemovedOnUndo) {
  // Only the patcher, the source box and its outlet are given, so the cord has no destination yet.
  t_atom av[3] = {O(p), O(a), L(0)};
  t_object *pending = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatchline"), 3, av));
  ASSERT_NE(pending, nullptr);
  // The pending cord is already counted here: with the one from build() that makes 2, and undo
  // leaves 1.
  const t_atom_long n = ncords();
  // Inlet 1 keeps the new cord apart from the one already running from a to inlet 0 of b.
  ASSERT_EQ(jpatchercontroller_completeconnection(c, pending, b, 1), 0);
  EXPECT_EQ(undoname(), "Connect");
  EXPECT_NE(jpatcher_getpatchline(jp(), a, 0, b, 1), nullptr);
  ASSERT_EQ(jpatchercontroller_undo(c), 0);
  EXPECT_EQ(jpatcher_getpatchline(jp(), a, 0, b, 1), nullptr);
  EXPECT_EQ(ncords(), n - 1);
  ASSERT_EQ(jpatchercontroller_redo(c), 0);
  EXPECT_NE(jpatcher_getpatchline(jp(), a, 0, b, 1), nullptr);
}

TEST_F(Edits, PatcherCallsMadeOutsideTheControllerRecordNothing) {
  t_atom av = O(a);
  // This makes the cord at once but leaves the undo stack empty, unlike
  // jpatchercontroller_completeconnection, which records "Connect".
  EXPECT_EQ(jpatchercontroller_connectobjects(c, a, 0, k, 0), 0);
  EXPECT_NE(jpatcher_getpatchline(jp(), a, 0, k, 0), nullptr);
  EXPECT_EQ(undos(), 0);
  // Saving the rectangles does record a step under its own name, although no box moves.
  EXPECT_EQ(jpatchercontroller_saveboxrects(c, gensym("patching_rect"), 1, &av), 0);
  EXPECT_EQ(undoname(), "Save Box Rects");
}

}  // namespace
}  // namespace ctltest
