// The patcher's editing operations: cords from messages, box removal and names, moving, sizing,
// scaling and restacking, the new-box log, lookups, sending to boxes and the debugger's guard.
#include "api_fixture.h"
#include "obj/outlet_internal.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_sysmem.h"

namespace apitest {
namespace {

using yoltest::F;

// Tests start from the empty patcher ApiFixture::SetUp makes, so the counts of boxes and cords
// below cover just what the test itself added.
class PatcherEdit : public ApiFixture {};

TEST_F(PatcherEdit, ConnectShapes) {
  t_object *a = box(0), *b = box(100);
  struct Case {
    const char *what;
    std::vector<t_atom> args;
    t_atom_long result;
    bool posted;
  };
  // The shape is sending box, outlet, receiving box, inlet and an optional colour, all longs when
  // boxes are given by index. A malformed list posts the message and returns -1. A well-formed one
  // that names a box that is not there, index 9 of two boxes, returns -1 without a post.
  const Case bad[] = {
      {"three atoms", {L(0), L(0), L(1)}, -1, true},
      {"symbol outlet", {L(0), S("x"), L(1), L(0)}, -1, true},
      {"float inlet", {L(0), L(0), L(1), F(0)}, -1, true},
      {"float colour", {L(0), L(0), L(1), L(0), F(2)}, -1, true},
      {"six atoms", {L(0), L(0), L(1), L(0), L(1), L(1)}, -1, true},
      {"no such box", {L(0), L(0), L(9), L(0)}, -1, false},
  };
  for (const Case &c : bad) {
    SCOPED_TRACE(c.what);
    // Cleared for each case, or a message posted by an earlier case would still be found when the
    // last one expects none.
    console.clear();
    EXPECT_EQ(send("connect", c.args), c.result);
    EXPECT_EQ(console.contains("patcher: connect: invalid arguments"), c.posted);
    EXPECT_EQ(ncords(), 0);
  }
  // Positions in the box list name boxes: index 0 is the back-most (the last made).
  EXPECT_EQ(send("connect", {L(index_of(a)), L(0), L(index_of(b)), L(0)}), 0);
  EXPECT_EQ(send("connect", {L(index_of(a)), L(0), L(index_of(b)), L(0)}), -1);  // the same cord again
  EXPECT_EQ(ncords(), 1);
  // The refused duplicate does not change the last connected cord, so this is the one from the
  // first connect. Here b is index 0 and a is index 1; if indexes were resolved in the order of
  // making, the two ends would come out swapped.
  t_object *l = jpatcher_get_lastconnected(patcher);
  EXPECT_EQ(jpatchline_get_box1(l), a);
  EXPECT_EQ(jpatchline_get_box2(l), b);
}

TEST_F(PatcherEdit, ConnectColourAndHidden) {
  t_object *a = box(0), *b = box(100), *c = box(200);
  t_jrgba entry3;
  // The colour atom is one above the index passed here: the connect below sends 5 and must give
  // the colour of index 4.
  set_jrgba_from_boxcolor_index(4, &entry3);
  struct Case {
    const char *what;
    t_object *to;
    std::vector<t_atom> extra;
    char hidden;
    bool coloured;
  };
  // A fifth atom of -1 hides the cord, where a positive one picks its colour.
  ASSERT_EQ(send("connect", {O(a), L(0), O(b), L(0), L(-1)}), 0);
  t_object *l = jpatcher_get_lastconnected(patcher);
  EXPECT_EQ(jpatchline_get_hidden(l), 1);
  t_jrgba col{};
  ASSERT_EQ(send("connect", {O(a), L(0), O(c), L(0), L(5)}), 0);
  l = jpatcher_get_lastconnected(patcher);
  EXPECT_EQ(jpatchline_get_hidden(l), 0);
  ASSERT_EQ(jpatchline_get_color(l, &col), 0);
  EXPECT_FLOAT_EQ(col.red, entry3.red);
  EXPECT_FLOAT_EQ(col.green, entry3.green);
  EXPECT_FLOAT_EQ(col.blue, entry3.blue);
  // "hidden connect ..." hides; the next plain connect does not.
  ASSERT_EQ(send("hidden", {S("connect"), O(b), L(0), O(c), L(0)}), 0);
  EXPECT_EQ(jpatchline_get_hidden(jpatcher_get_lastconnected(patcher)), 1);
  // With the cord from a to c this closes a loop, which connect accepts. Nothing is sent through
  // the boxes in this test, so the loop never runs.
  ASSERT_EQ(send("connect", {O(c), L(0), O(a), L(0)}), 0);
  EXPECT_EQ(jpatchline_get_hidden(jpatcher_get_lastconnected(patcher)), 0);
  // The patcher's own flag is checked as well as the cord, since a value left there could outlast
  // the one message that "hidden" prefixes.
  EXPECT_EQ(jp()->p_hidenewboxes, 0);
}

TEST_F(PatcherEdit, FastenSetsEvenMidpointsOnly) {
  t_object *a = box(0), *b = box(100, 200);
  // Atoms after the inlet are read in pairs as x and y, so 10 and 20 make one midpoint.
  ASSERT_EQ(send("fasten", {O(a), L(0), O(b), L(0), L(10), L(20), L(30)}), 0);
  t_jpatchline *l = reinterpret_cast<t_jpatchline *>(jpatcher_get_lastconnected(patcher));
  ASSERT_NE(l, nullptr);
  ASSERT_NE(l->l_midpoints, nullptr);
  ASSERT_EQ(l->l_midpoints->count, 1);  // 30 has no partner
  EXPECT_DOUBLE_EQ(l->l_midpoints->points[0].y, 20);
  EXPECT_EQ(send("fasten", {O(a), L(0)}), -1);
}

// The cords form a triangle: a to b, b to c and a to c. Removing b takes the two that touch it,
// one as receiver and one as sender, and leaves a to c. Deleting a then takes that last one. The
// two removals go by different ways, the "remove" message with an id and a direct call.
TEST_F(PatcherEdit, FreeingABoxFreesItsCordsAndName) {
  t_object *a = box(0), *b = box(100), *c = box(200);
  ASSERT_EQ(connect(a, 0, b, 0), 0);
  ASSERT_EQ(connect(b, 0, c, 0), 0);
  ASSERT_EQ(connect(a, 0, c, 0), 0);
  ASSERT_EQ(jbox_set_varname(b, gensym("middle")), 0);
  EXPECT_EQ(jpatcher_getnamedbox(jp(), gensym("middle")), b);
  // The box is gone after this line, so b must not be dereferenced again; the check below looks it
  // up by name instead.
  send("remove", {S(jbox_get_id(b)->s_name)});
  EXPECT_EQ(nboxes(), 2);
  EXPECT_EQ(ncords(), 1);
  EXPECT_EQ(jpatcher_getnamedbox(jp(), gensym("middle")), nullptr);
  jpatcher_deleteobj(patcher, a);
  EXPECT_EQ(ncords(), 0);
  EXPECT_EQ(nboxes(), 1);
}

TEST_F(PatcherEdit, DebuggerPauseRefusesRemoveAndDisconnect) {
  t_object *a = box(0), *b = box(100);
  ASSERT_EQ(connect(a, 0, b, 0), 0);
  // This flag is global and would carry over into other tests. The checks made while it is set are
  // EXPECTs, which go on after a failure, so the reset below is still reached; an ASSERT here
  // could return with the flag set.
  g_outlet_trace.intraceloop = 1;
  EXPECT_EQ(send("disconnect", {O(a), L(0), O(b), L(0)}), -1);
  EXPECT_EQ(send("remove", {O(a)}), -1);
  g_outlet_trace.intraceloop = 0;
  EXPECT_EQ(ncords(), 1);
  EXPECT_EQ(nboxes(), 2);
  // With the pause over, an empty "remove" still fails with -1, while a "disconnect" that matches
  // no cord returns 0 and removes nothing.
  EXPECT_EQ(send("remove", {}), -1);
  EXPECT_EQ(send("disconnect", {O(a), L(0), O(b), L(1)}), 0);  // no such cord
  EXPECT_EQ(ncords(), 1);
  EXPECT_EQ(send("disconnect", {O(a), L(0), O(b), L(0)}), 0);
  EXPECT_EQ(ncords(), 0);
}

TEST_F(PatcherEdit, MoveboxesKeepsTheShapeOfCordsBetweenMovedBoxes) {
  t_object *a = box(0, 0), *b = box(100, 200), *c = box(300, 200);
  ASSERT_EQ(send("fasten", {O(a), L(0), O(b), L(0), L(10), L(100)}), 0);
  t_jpatchline *ab = reinterpret_cast<t_jpatchline *>(jpatcher_get_lastconnected(patcher));
  ASSERT_EQ(send("fasten", {O(a), L(0), O(c), L(0), L(10), L(100)}), 0);
  t_jpatchline *ac = reinterpret_cast<t_jpatchline *>(jpatcher_get_lastconnected(patcher));
  // Copied by value before the move, so that the checks compare against what the cords held then
  // and do not depend on how "fasten" stores the 10 and 100 it is given.
  const t_pt ab0 = ab->l_midpoints->points[0], ac0 = ac->l_midpoints->points[0];
  EXPECT_EQ(send("moveboxes", {S("patching_rect"), L(5), L(5), O(a), O(b)}), 0);
  t_rect r;
  ASSERT_EQ(jbox_get_patching_rect(b, &r), 0);
  EXPECT_DOUBLE_EQ(r.x, 105);
  EXPECT_DOUBLE_EQ(r.y, 205);
  EXPECT_DOUBLE_EQ(ab->l_midpoints->points[0].x, ab0.x + 5);
  EXPECT_DOUBLE_EQ(ab->l_midpoints->points[0].y, ab0.y + 5);
  EXPECT_DOUBLE_EQ(ac->l_midpoints->points[0].y, ac0.y);  // the cord to an unmoved box keeps its points
  // Offsets without a box to move are an error, as is "sizeboxes" below without offsets.
  EXPECT_EQ(send("moveboxes", {S("patching_rect"), L(5), L(5)}), -1);
  // The two numbers are added to the size, not set as the size: a width of 40 plus 10 gives 50.
  EXPECT_EQ(send("sizeboxes", {S("patching_rect"), L(10), L(0), O(c)}), 0);
  ASSERT_EQ(jbox_get_patching_rect(c, &r), 0);
  EXPECT_DOUBLE_EQ(r.width, 50);
  EXPECT_EQ(send("sizeboxes", {S("patching_rect")}), -1);
}

TEST_F(PatcherEdit, ScaleIsClampedAndRelative) {
  t_object *a = box(10, 20);
  jpatcher_scale(patcher, 20);  // clamped to 10
  t_rect r;
  ASSERT_EQ(jbox_get_patching_rect(a, &r), 0);
  EXPECT_DOUBLE_EQ(r.x, 100);
  EXPECT_DOUBLE_EQ(r.width, 400);
  // The argument is a scale measured from the original size, not a factor on the present one.
  // Going from 10 to 5 halves the rectangle: x from 100 to 50 and width from 400 to 200, five
  // times the original 10 and 40. Multiplying the present x by 5 would give 500.
  jpatcher_scale(patcher, 5);
  ASSERT_EQ(jbox_get_patching_rect(a, &r), 0);
  EXPECT_DOUBLE_EQ(r.x, 50);
  EXPECT_DOUBLE_EQ(r.y, 100);
  EXPECT_DOUBLE_EQ(r.width, 200);
  EXPECT_DOUBLE_EQ(r.height, 100);
  EXPECT_DOUBLE_EQ(jp()->p_scale, 5);
}

TEST_F(PatcherEdit, RestackingKeepsTheOrderOfTheMovedBoxes) {
  // Made a, b, c, d: the box list (back to front) is d c b a.
  t_object *a = box(0), *b = box(50), *c = box(100), *d = box(150);
  auto order = [&] {
    std::vector<t_object *> v;
    for (t_atom_long i = 0; i < nboxes(); i++) v.push_back(static_cast<t_object *>(linklist_getindex(jp()->p_boxes, i)));
    return v;
  };
  ASSERT_EQ(order(), (std::vector<t_object *>{d, c, b, a}));
  struct Case {
    const char *msg;
    std::vector<t_object *> moved;
    std::vector<t_object *> after;
  };
  // The cases run on one patcher, each starting from the order the case before it left, so they
  // cannot be reordered or dropped singly. For example, "bringforward" starts from d c b a and
  // passes d and c over b as a block, giving b d c a; "sendbackward" then takes them back over b.
  const Case cases[] = {
      {"bringtofront", {d, c}, {b, a, d, c}},
      {"sendtoback", {d, c}, {d, c, b, a}},
      {"bringforward", {d, c}, {b, d, c, a}},   // neighbours move together
      {"sendbackward", {d, c}, {d, c, b, a}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.msg);
    std::vector<t_atom> av;
    for (t_object *x : k.moved) av.push_back(O(x));
    send(k.msg, av);
    EXPECT_EQ(order(), k.after);
    // No box may stay marked once the operation returns, or a later one that goes by b_mark could
    // take it for one of its own.
    for (t_object *x : order()) EXPECT_EQ(reinterpret_cast<t_jbox *>(x)->b_mark, 0);
  }
  send("includebg", {O(a)});
  EXPECT_EQ(jbox_get_background(a), 1);
  send("excludebg", {O(a)});
  EXPECT_EQ(jbox_get_background(a), 0);
}

TEST_F(PatcherEdit, BoxReferences) {
  t_object *a = box(0), *b = box(100);
  ASSERT_EQ(connect(a, 0, b, 0), 0);
  t_dictionary *jb = dictionary_new();
  dictionary_appendsym(jb, gensym("type"), gensym("jbox"));
  dictionary_appendsym(jb, gensym("id"), jbox_get_id(b));
  t_dictionary *first = dictionary_new();
  dictionary_appendsym(first, gensym("type"), gensym("jbox"));
  dictionary_appendsym(first, gensym("id"), jbox_get_id(b));
  dictionary_appendlong(first, gensym("isfirstin"), 1);
  // A cord is named by the ids of its two boxes and the outlet and inlet numbers. The connect at
  // the top gives this moniker a cord to find.
  t_dictionary *line = dictionary_new();
  dictionary_appendsym(line, gensym("type"), gensym("jpatchline"));
  dictionary_appendsym(line, gensym("box1"), jbox_get_id(a));
  dictionary_appendsym(line, gensym("box2"), jbox_get_id(b));
  dictionary_appendlong(line, gensym("outletnum"), 0);
  dictionary_appendlong(line, gensym("inletnum"), 0);
  t_dictionary *other = dictionary_new();
  dictionary_appendsym(other, gensym("type"), gensym("jsomething"));
  struct Case {
    const char *what;
    t_atom ref;
    t_object *found;
  };
  const Case cases[] = {
      {"id", S(jbox_get_id(a)->s_name), a},
      {"unknown id", S("obj-999"), nullptr},
      {"the box", O(b), b},
      {"jbox moniker", O(jb), b},
      {"jbox moniker, first inlet", O(first), jbox_get_object(b)},
      {"jpatchline moniker", O(line), jpatcher_getpatchline(jp(), a, 0, b, 0)},
      {"other moniker", O(other), nullptr},
      {"a number", L(1), nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(jpatcher_resolveboxref(patcher, &c.ref), c.found);
  }
  // The atoms in the cases refer to these dictionaries, so they are freed after the loop;
  // resolving a reference leaves them with the caller.
  for (t_dictionary *d : {jb, first, line, other}) object_free(d);
}

TEST_F(PatcherEdit, NamesLogAndLookups) {
  t_object *a = box(0), *b = box(100), *c = box(200);
  jpatcher_forceboxname(patcher, a, gensym("fred"));
  jpatcher_forceboxname(patcher, b, gensym("fred"));  // taken from a
  EXPECT_EQ(jbox_get_varname(a), gensym(""));
  EXPECT_EQ(jbox_get_varname(b), gensym("fred"));
  EXPECT_EQ(jpatcher_getnamedbox(jp(), gensym("fred")), b);
  jpatcher_deleteboxname(patcher, b);
  EXPECT_EQ(jpatcher_getnamedbox(jp(), gensym("fred")), nullptr);

  // Starts at a value other than 0, so that the check for 0 below shows the call on an empty log
  // wrote the count.
  t_atom_long n = 5;
  t_atom *av = nullptr;
  EXPECT_EQ(jpatcher_getnewobjects(patcher, &n, &av), -1);  // no log
  jpatcher_beginlognewobjects(patcher);
  jpatcher_beginlognewobjects(patcher);  // keeps the log
  EXPECT_EQ(jpatcher_getnewobjects(patcher, &n, &av), -1);  // empty
  EXPECT_EQ(n, 0);
  linklist_append(jp()->p_newobjlog, c);  // as the creation path logs it
  linklist_append(jp()->p_newobjlog, a);
  // The notification is sent by hand and c itself is not freed, which is why three boxes are still
  // counted below and c can take a cord later.
  jpatcher_boxnotify(patcher, c, gensym("free"));  // a freed box leaves the log
  ASSERT_EQ(jpatcher_getnewobjects(patcher, &n, &av), 0);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(atom_getobj(av), a);
  // The atom array belongs to the caller. It is freed before av is handed to the next call, which
  // would overwrite the pointer.
  sysmem_freeptr(av);
  jpatcher_endlognewobjects(patcher);
  EXPECT_EQ(jp()->p_newobjlog, nullptr);
  EXPECT_EQ(nboxes(), 3);

  ASSERT_EQ(connect(a, 0, b, 0), 0);
  ASSERT_EQ(connect(b, 0, c, 0), 0);
  t_atom one = O(a);
  ASSERT_EQ(jpatcher_getsemiconnectedlines(patcher, 1, &one, &n, &av), 0);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(jpatchline_get_box2(static_cast<t_object *>(atom_getobj(av))), b);
  sysmem_freeptr(av);
  // A line counts when either of its ends is a given box: a has just the cord to b, while b has
  // that one and the cord to c, so 2.
  t_atom mid = O(b);
  ASSERT_EQ(jpatcher_getsemiconnectedlines(patcher, 1, &mid, &n, &av), 0);
  EXPECT_EQ(n, 2);
  sysmem_freeptr(av);
  EXPECT_EQ(jpatcher_getsemiconnectedlines(patcher, 1, &mid, nullptr, &av), -1);

  EXPECT_EQ(jpatcher_getjboxfromobj(patcher, jbox_get_object(a)), a);
  EXPECT_EQ(jpatcher_getjboxfromobj(patcher, nullptr), nullptr);
}

TEST_F(PatcherEdit, SendingToABox) {
  t_object *a = box(30);
  struct Case {
    const char *what;
    std::vector<t_atom> av;
    size_t received;
  };
  // A leading long is delivered as an "int" message, and a leading symbol is the selector for the
  // atoms after it. A leading object or an empty list delivers nothing.
  const Case cases[] = {
      {"a long", {L(4)}, 1},
      {"a symbol selector", {S("int"), L(6)}, 1},
      {"an object first", {O(a)}, 0},
      {"nothing", {}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    received().clear();
    // A copy, because the cases are const and the call is given a pointer to atoms that are not.
    std::vector<t_atom> av = c.av;
    jpatcher_sendobj(patcher, a, static_cast<t_atom_long>(av.size()), av.data());
    EXPECT_EQ(received().size(), c.received);
  }
}

TEST_F(PatcherEdit, BoxListenersAndBackground) {
  t_object *a = box(0);
  // The list of listeners exists just while it has members: it is there after the first is added
  // and the pointer is null again once the last is removed.
  jpatcher_addboxlistener(patcher, a);
  ASSERT_NE(jp()->p_boxlisteners, nullptr);
  EXPECT_EQ(linklist_getsize(jp()->p_boxlisteners), 1);
  jpatcher_removeboxlistener(patcher, a);
  EXPECT_EQ(jp()->p_boxlisteners, nullptr);
  // Components run from 0 to 255 and are stored from 0 to 1, so 255 becomes 1. The blue left out
  // here ends as 0, and alpha as 1.
  EXPECT_EQ(send("brgb", {L(255), L(0)}), 0);
  EXPECT_DOUBLE_EQ(jp()->p_bgcolor.red, 1);
  EXPECT_DOUBLE_EQ(jp()->p_bgcolor.green, 0);
  EXPECT_DOUBLE_EQ(jp()->p_bgcolor.blue, 0);
  EXPECT_DOUBLE_EQ(jp()->p_bgcolor.alpha, 1);
}

}  // namespace
}  // namespace apitest
