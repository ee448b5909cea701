// Patch cords between object boxes of a patcher: making them from their ends and from cord entries,
// the kernel connection they own, their midpoints, hit testing, type and file entry.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cords_fixture.h"
#include "obj/inlet_internal.h"
#include "obj/outlet_internal.h"
#include "patchline/patchline_internal.h"
#include "yol/ext_attr.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_inlet.h"
#include "yol/ext_sysmem.h"

namespace {

using V = std::vector<std::string>;

// Adds to the shared fixture helpers that look behind the public calls: one counts what an outlet
// is really connected to, and the other two move midpoints in and out as flat lists of x, y, x, y,
// so a whole cord can be compared with one literal.
class PatchlineTest : public cordstest::CordsFixture {
 protected:
  // Walks the outlet's own list of receivers, so the count is independent of the patcher's cord
  // list. A null outlet counts as 0.
  static t_atom_long kernel_connections(t_outlet *o) {
    t_atom_long n = 0;
    for (t_dll *d = o ? o->o_dll : nullptr; d; d = d->d_next) ++n;
    return n;
  }
  static std::vector<double> midpoints(t_jpatchline *l) {
    std::vector<double> v;
    for (t_atom_long i = 0; i < l->l_midpoints->count; ++i) {
      v.push_back(l->l_midpoints->points[i].x);
      v.push_back(l->l_midpoints->points[i].y);
    }
    return v;
  }
  // Goes through the attribute, so the offset of the patcher and the holding of end points apply
  // to what is stored. A test that needs exact positions writes the points array itself. An empty
  // vector clears the points.
  static void set_midpoints(t_jpatchline *l, std::vector<double> v) {
    std::vector<t_atom> a(v.size());
    for (size_t i = 0; i < v.size(); ++i) atom_setfloat(&a[i], v[i]);
    object_attr_setvalueof(&l->l_ob, gensym("midpoints"), static_cast<t_atom_long>(a.size()), a.data());
  }
};

TEST_F(PatchlineTest, ACordCarriesMessagesUntilItIsFreed) {
  t_object *a = obox("+ 5", 10, 10);
  t_object *b = obox("+ 1", 10, 100);
  ASSERT_TRUE(a && b);
  // The recorder listens behind b, so a logged number proves the whole path: 2 goes into "+ 5", 7
  // crosses the cord, and "+ 1" sends 8.
  tap(b, 0, 1);
  t_jpatchline *l = cord(a, 0, b, 0);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(lines(), 1);
  EXPECT_TRUE(l->l_plugged);
  // The cord keeps the outlet of the object inside the box, not one belonging to the box, hence
  // the step through jbox_get_object.
  EXPECT_EQ(l->l_outlet, outlet_nth(jbox_get_object(a), 0));
  t_atom n;
  atom_setlong(&n, 2);
  typedmess(jbox_get_object(a), gensym("int"), 1, &n);
  EXPECT_EQ(log().back(), "1:int 8");
  object_free(l);
  EXPECT_EQ(lines(), 0);
  // log() emptied the record when it was read above, so this second send starts from nothing and a
  // single entry would mean the connection outlived the cord.
  typedmess(jbox_get_object(a), gensym("int"), 1, &n);
  EXPECT_TRUE(log().empty());
}

// A box freed by code rather than deleted from its patcher takes its cords with it, as a source
// and as a destination: the patcher keeps no cord naming a freed box, and freeing the patcher
// afterwards touches nothing freed.
TEST_F(PatchlineTest, ABoxFreedDirectlyTakesItsCordsWithIt) {
  t_object *a = obox("+ 5", 10, 10);
  t_object *b = obox("+ 1", 10, 100);
  t_object *c = obox("+ 2", 10, 200);
  ASSERT_TRUE(a && b && c);
  tap(c, 0, 1);
  ASSERT_NE(cord(a, 0, b, 0), nullptr);
  ASSERT_NE(cord(b, 0, c, 0), nullptr);
  ASSERT_NE(cord(a, 0, c, 0), nullptr);
  // b is the destination of one cord and the source of another. Both go, and the direct cord from
  // a to c is the one left.
  object_free(b);
  EXPECT_EQ(lines(), 1);
  t_atom n;
  atom_setlong(&n, 2);
  // Along the remaining cord 2 becomes 7 in a and 9 in c. The path through b would have given 10.
  typedmess(jbox_get_object(a), gensym("int"), 1, &n);
  EXPECT_EQ(log().back(), "1:int 9");
  object_free(a);
  EXPECT_EQ(lines(), 0);
}

TEST_F(PatchlineTest, AnOutletPastTheEndIsRefusedExceptOnAPlaceholder) {
  t_object *a = obox("+ 5", 10, 10);  // one outlet
  t_object *b = obox("+ 1", 10, 100);
  ASSERT_TRUE(a && b);
  // Indexes count from 0, so 2 asks for a third outlet on a box that has one.
  EXPECT_EQ(cord(a, 2, b, 0), nullptr);
  EXPECT_TRUE(console.contains("jpatchline_new: outlet index out of range"));
  EXPECT_EQ(lines(), 0);

  t_object *ph = obox("cordstest_nosuchobject 1 2", 10, 200);  // an object box holding a placeholder
  ASSERT_NE(ph, nullptr);
  EXPECT_TRUE(jbox_get_bogus(reinterpret_cast<t_jbox *>(ph)));
  // A placeholder has no real object to say how many outlets are right, so it grows to fit: index
  // 2 needs at least 3 outlets, and index 4 below needs at least 5 inlets.
  t_jpatchline *l = cord(ph, 2, b, 0);
  ASSERT_NE(l, nullptr) << console.last();
  EXPECT_GE(jbox_numoutlets(reinterpret_cast<t_jbox *>(ph)), 3);
  EXPECT_TRUE(l->l_plugged);
  t_jpatchline *in = cord(a, 0, ph, 4);  // and a missing inlet is grown too
  ASSERT_NE(in, nullptr);
  EXPECT_GE(jbox_numinlets(reinterpret_cast<t_jbox *>(ph)), 5);
}

TEST_F(PatchlineTest, BadEndsAreReportedAndMakeNoCord) {
  t_object *a = obox("+ 5", 10, 10, "obj-a");
  t_object *b = obox("+ 1", 10, 100, "obj-b");
  ASSERT_TRUE(a && b);
  struct Case {
    std::vector<t_atom> atoms;
    const char *error;
  };
  // np is a plain number put where an object belongs: first in place of the patcher, later in
  // place of the source box.
  t_atom np, pp, ap, bp, i0, i9, nosrc, badsrc;
  atom_setlong(&np, 1);
  atom_setobj(&pp, p);
  atom_setobj(&ap, a);
  atom_setobj(&bp, b);
  atom_setlong(&i0, 0);
  atom_setlong(&i9, 9);
  t_dictionary *empty = dictionary_new();
  atom_setobj(&nosrc, empty);
  t_dictionary *unknown = line_entry("obj-zz", 0, "obj-b", 0);
  t_object *inner = nullptr;
  // The constructor takes the inner dictionary, without its "patchline" wrapper. The inner one
  // still belongs to unknown, so it is not freed by itself at the end.
  dictionary_getdictionary(unknown, gensym("patchline"), &inner);
  atom_setobj(&badsrc, inner);
  // Each row spoils one thing and leaves the rest valid, so its message points at that end. In the
  // last row both boxes are good and inlet 9 is past the end, which is found only when the
  // connection is completed.
  for (const Case &c : {Case{{np, ap, i0, bp, i0}, "jpatchline_new: missing patcher"},
                        Case{{pp, nosrc}, "jpatchline_new: missing source information."},
                        Case{{pp, badsrc}, "jpatchline_new: can't find box"},
                        Case{{pp, np, i0, bp, i0}, "jpatchline_new: can't find box"},
                        Case{{pp, pp, i0, bp, i0}, "jpatchline_new: can't find box"},  // not a box
                        Case{{pp, ap, i0, bp, i9}, "jpatchline_completeconnection: index out of range."}}) {
    SCOPED_TRACE(c.error);
    // Three rows expect the same "can't find box" text. Without this clearing, the message of an
    // earlier row would satisfy a later one.
    console.clear();
    std::vector<t_atom> av = c.atoms;
    EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("jpatchline"), static_cast<t_atom_long>(av.size()), av.data()),
              nullptr);
    EXPECT_TRUE(console.contains(c.error)) << console.last();
  }
  EXPECT_EQ(lines(), 0);
  // The atoms in the rows point at these dictionaries, so they have to live until the loop is
  // over.
  object_free(empty);
  object_free(unknown);
}

TEST_F(PatchlineTest, ARepeatedConnectMakesOneCordAndOneConnection) {
  t_object *a = obox("+ 5", 10, 10);
  t_object *b = obox("+ 1", 10, 100);
  ASSERT_TRUE(a && b);
  tap(b, 0, 1);
  ASSERT_NE(cord(a, 0, b, 0), nullptr);
  EXPECT_EQ(cord(a, 0, b, 0), nullptr);
  EXPECT_EQ(lines(), 1);
  auto *o = static_cast<t_outlet *>(outlet_nth(jbox_get_object(a), 0));
  // Counting cords alone would miss a second kernel connection made before the repeat was refused,
  // so the outlet's list is checked as well.
  EXPECT_EQ(kernel_connections(o), 1);
  t_atom n;
  atom_setlong(&n, 1);
  typedmess(jbox_get_object(a), gensym("int"), 1, &n);
  // Comparing the whole log catches a doubled message: 1 becomes 6, then 7, and it must arrive
  // once.
  EXPECT_EQ(log(), V{"1:int 7"});
  ASSERT_NE(cord(a, 0, b, 1), nullptr);  // the other inlet is another cord
  EXPECT_EQ(lines(), 2);
}

TEST_F(PatchlineTest, ACordEntryFindsItsBoxesThroughChangedIds) {
  t_object *a = obox("+ 5", 10, 10, "obj-1");
  t_object *b = obox("+ 1", 10, 100, "obj-2");
  ASSERT_TRUE(a && b);
  jpatcher_beginlognamechanges(p);
  // An entry naming obj-77 now means the box whose id is obj-2. The source, obj-1, has no change
  // logged and is found under its own id.
  jpatcher_appendnamechange(p, gensym("obj-77"), gensym("obj-2"));
  t_dictionary *e = line_entry("obj-1", 0, "obj-77", 1);
  t_atom at, rv;
  atom_setobj(&at, e);
  // The cord has to be made while the log is open, because the changed name is looked up here.
  // Once the log is closed, obj-77 stands for itself again.
  jpatcher_newpatchline(p, gensym("newpatchline"), 1, &at, &rv);
  jpatcher_endlognamechanges(p);
  object_free(e);
  auto *l = static_cast<t_jpatchline *>(atom_getobj(&rv));
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->l_box2, b);
  EXPECT_EQ(l->l_inletnum, 1);
  EXPECT_EQ(jpatcher_getnamechange(p, gensym("obj-77")), gensym("obj-77"));  // no log open
}

TEST_F(PatchlineTest, MidpointListsAreReadInPairsAndOffsetWhilePasting) {
  t_jpatchline *l = diagonal_cord();
  ASSERT_NE(l, nullptr);
  set_midpoints(l, {150, 20, 200});  // an odd last value is ignored
  EXPECT_EQ(midpoints(l), (std::vector<double>{150, 20}));
  const double off[2] = {10, 5};
  // The offset is added to each point as the list is read: 150, 20 becomes 160, 25, and 160, 200
  // becomes 170, 205.
  jpatcher_setoffset(p, off);
  set_midpoints(l, {150, 20, 160, 200});
  EXPECT_EQ(midpoints(l), (std::vector<double>{160, 25, 170, 205}));
  const double zero[2] = {0, 0};
  // The offset stays on the patcher until it is replaced, so it is put back to zero before the
  // next list.
  jpatcher_setoffset(p, zero);
  std::vector<double> many;
  for (int i = 0; i < 30; ++i) {
    many.push_back(150 + i * 40);
    many.push_back(20 + i * 40);
  }
  set_midpoints(l, many);  // more points than the block holds
  EXPECT_EQ(l->l_midpoints->count, 30);
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  // With a count of 0 and a null pointer passed in, the getter allocates the array, and the caller
  // frees it. 30 points come back as 60 atoms.
  object_attr_getvalueof(&l->l_ob, gensym("midpoints"), &ac, &av);
  EXPECT_EQ(ac, 60);
  if (av) sysmem_freeptr(av);
}

// A cord's midpoint block is made with its first point, with the capacity of a new cord's block;
// until then the record's block reads as empty, and clearing the points makes nothing.
TEST_F(PatchlineTest, TheMidpointBlockIsMadeWithTheFirstPoint) {
  t_jpatchline *l = diagonal_cord();
  ASSERT_NE(l, nullptr);
  ASSERT_NE(l->l_midpoints, nullptr);
  EXPECT_EQ(l->l_midpoints->count, 0);
  // The address is kept because a count of 0 alone can't tell the shared empty state from a block
  // that was made and then cleared.
  const t_jpatchline_midpoints *empty = l->l_midpoints;
  set_midpoints(l, {});
  EXPECT_EQ(l->l_midpoints, empty);
  // With no points, removing and offsetting succeed as no-ops, while setting a point fails because
  // there is none to set. None of them may make a block.
  EXPECT_EQ(jpatchline_removesegment(l, 0), 0);
  EXPECT_EQ(jpatchline_setmidpoint(l, 0, 5, 5), -1);
  EXPECT_EQ(jpatchline_offsetmidpoints(l, 5, 5), 0);
  EXPECT_TRUE(midpoints(l).empty());

  EXPECT_EQ(jpatchline_insertsegment(l, 0, 150, 20), 0);
  EXPECT_NE(l->l_midpoints, empty);
  EXPECT_EQ(l->l_midpoints->capacity, JPATCHLINE_MIDPOINTS_INITIAL);
  EXPECT_EQ(midpoints(l), (std::vector<double>{150, 20}));
  // Clearing a cord that already has its own block empties it but keeps the capacity.
  set_midpoints(l, {});
  EXPECT_EQ(l->l_midpoints->count, 0);
  EXPECT_EQ(l->l_midpoints->capacity, JPATCHLINE_MIDPOINTS_INITIAL);

  // The second cord gets its first points from a list instead of an insertion, and must end up
  // with the same initial capacity.
  t_jpatchline *m = cord(obox("+ 2", 300, 10), 0, obox("+ 3", 300, 100), 0);
  ASSERT_NE(m, nullptr);
  set_midpoints(m, {310, 40, 310, 60});
  EXPECT_EQ(m->l_midpoints->capacity, JPATCHLINE_MIDPOINTS_INITIAL);
  EXPECT_EQ(m->l_midpoints->count, 2);
}

TEST_F(PatchlineTest, AMovedMidpointSnapsIntoLineWithThePointBeforeIt) {
  t_jpatchline *l = diagonal_cord();
  ASSERT_NE(l, nullptr);
  double sx, sy;
  jpatchline_getstartpoint(l, &sx, &sy);
  // Index -1 appends. The two points are only there to be moved, so where they start does not
  // matter.
  jpatchline_insertsegment(l, -1, 0, 0);
  jpatchline_insertsegment(l, -1, 0, 0);
  struct Case {
    t_atom_long index;
    double x, y;
    double wantx, wanty;
  };
  // The rows build on each other. Point 0 is compared with the start of the cord, and the third
  // row leaves it at sx + 60, sy + 3. The last row then puts point 1 140 across and 5 down from
  // there, close enough to level for its y to be pulled to sy + 3.
  for (const Case &c : {Case{0, sx + 4, sy + 50, sx, sy + 50},       // mostly vertical, within 6: pulled
                        Case{0, sx + 7, sy + 50, sx + 7, sy + 50},   // beyond the threshold
                        Case{0, sx + 60, sy + 3, sx + 60, sy + 3},   // never pulled to the start's y
                        Case{1, sx + 200, sy + 8, sx + 200, sy + 3}}) {  // mostly horizontal: y pulled
    SCOPED_TRACE(c.wantx - sx);
    jpatchline_setmidpoint(l, c.index, c.x, c.y);
    EXPECT_DOUBLE_EQ(l->l_midpoints->points[c.index].x, c.wantx);
    EXPECT_DOUBLE_EQ(l->l_midpoints->points[c.index].y, c.wanty);
  }
  l->l_straightthresh = 0;
  // The y asked for is just 1 away from that of point 0 and would be pulled at the earlier
  // threshold, so keeping sy + 4 shows that 0 turns snapping off.
  jpatchline_setmidpoint(l, 99, sx + 203, sy + 4);  // out of range: the last; no snapping at 0
  EXPECT_DOUBLE_EQ(l->l_midpoints->points[1].y, sy + 4);
}

TEST_F(PatchlineTest, EndMidpointsCloseToTheOutletAreHeldThere) {
  t_jpatchline *l = diagonal_cord();
  ASSERT_NE(l, nullptr);
  double sx, sy, ex, ey;
  jpatchline_getstartpoint(l, &sx, &sy);
  ASSERT_EQ(jpatchline_getendpoint(l, &ex, &ey), 0);
  struct Case {
    double dx;
    t_uint8 held;
    double wantx;
  };
  l->l_straightthresh = 0;  // the ends alone, without snapping
  // The limit itself is outside: 5.5 to the left is held, exactly 6 is not. The second point is 50
  // away from the inlet, so the other end stays free throughout.
  for (const Case &c : {Case{3, 1, sx}, Case{6, 0, sx + 6}, Case{-5.5, 1, sx}}) {
    SCOPED_TRACE(c.dx);
    set_midpoints(l, {sx + c.dx, sy + 40, ex + 50, sy + 90});
    EXPECT_EQ(l->l_straightstart, c.held);
    EXPECT_DOUBLE_EQ(l->l_midpoints->points[0].x, c.wantx);
    EXPECT_EQ(l->l_straightend, 0);
  }
  // The last row left the first point held at the outlet. An offset of 20 therefore moves only the
  // second point, from ex + 50 to ex + 70.
  jpatchline_offsetmidpoints(l, 20, 0);  // a held end stays at the outlet
  EXPECT_DOUBLE_EQ(l->l_midpoints->points[0].x, sx);
  EXPECT_DOUBLE_EQ(l->l_midpoints->points[1].x, ex + 70);
}

TEST_F(PatchlineTest, SegmentsAreInsertedRemovedAndMovedByIndex) {
  t_jpatchline *l = diagonal_cord();
  ASSERT_NE(l, nullptr);
  // -1 and an index past the end both append, giving 1 and 3. Index 1 then puts 2 between them.
  // Removing with an index past the end takes the last point.
  jpatchline_insertsegment(l, -1, 1, 1);
  jpatchline_insertsegment(l, 99, 3, 3);
  jpatchline_insertsegment(l, 1, 2, 2);
  EXPECT_EQ(midpoints(l), (std::vector<double>{1, 1, 2, 2, 3, 3}));
  jpatchline_removesegment(l, 99);
  EXPECT_EQ(midpoints(l), (std::vector<double>{1, 1, 2, 2}));
  for (int i = 0; i < 25; ++i) jpatchline_insertsegment(l, -1, 100 + i, 100);  // grows past 10
  EXPECT_EQ(l->l_midpoints->count, 27);
  EXPECT_GE(l->l_midpoints->capacity, 27);

  // The block already has room for 27 points, so lowering the count and writing the array directly
  // stays within it.
  l->l_midpoints->count = 3;  // placed as they are, without snapping or held ends
  const t_pt placed[3] = {{400, 50}, {400, 150}, {500, 150}};
  for (int i = 0; i < 3; ++i) l->l_midpoints->points[i] = placed[i];
  struct Case {
    std::vector<t_atom_long> seg;
    double dx, dy;
    t_atom_long free;
    std::vector<double> want;
    t_ptr_int result;
  };
  l->l_straightstart = l->l_straightend = 0;
  l->l_straightthresh = 0;
  // Segment n joins points n - 1 and n, and each row starts from the previous result. Moving
  // segment 1 by 7, 9 shifts points 0 and 1 from x 400 to 407 and leaves their y alone. Segments 0
  // and 3 end at a box, so they are refused with -1 and the points stay as they were.
  for (const Case &c : {Case{{1}, 7, 9, -1, {407, 50, 407, 150, 500, 150}, 0},  // vertical: only across
                        Case{{2}, 7, 9, -1, {407, 50, 407, 159, 500, 159}, 0},  // horizontal: only up/down
                        Case{{1}, 1, 1, 1, {408, 51, 408, 160, 500, 159}, 0},   // free
                        Case{{3}, 1, 1, -1, {408, 51, 408, 160, 500, 159}, -1}, Case{{0}, 1, 1, -1, {408, 51, 408, 160, 500, 159}, -1}}) {
    std::vector<t_atom> av(3);
    atom_setlong(&av[0], c.seg[0]);
    atom_setfloat(&av[1], c.dx);
    atom_setfloat(&av[2], c.dy);
    // A negative value in the table means the fourth atom is left out altogether, which tests the
    // message's default of moving a segment only across its own direction.
    if (c.free >= 0) {
      av.resize(4);
      atom_setlong(&av[3], c.free);
    }
    auto r = reinterpret_cast<t_ptr_int>(
        typedmess(&l->l_ob, gensym("movesegment"), static_cast<t_atom_long>(av.size()), av.data()));
    EXPECT_EQ(static_cast<t_atom_long>(r), c.result);
    EXPECT_EQ(midpoints(l), c.want);
  }
}

TEST_F(PatchlineTest, HitTestingAsksWhichSegmentCrossesTheRectangle) {
  t_jpatchline *l = diagonal_cord();
  ASSERT_NE(l, nullptr);
  // This comes before the points are set: the second one lies 4 from the first in x, and snapping
  // could pull the two together.
  l->l_straightthresh = 0;
  double sx, sy;
  jpatchline_getstartpoint(l, &sx, &sy);
  set_midpoints(l, {sx, sy + 100, sx + 4, sy + 100});  // segment 1 is 4 pixels t_atom_long
  struct Case {
    double x, y, w, h;
    t_atom_long want;
  };
  // The second rectangle spans x from sx + 1 to sx + 3. Segment 0 runs down at sx and segment 2
  // begins at sx + 4, so neither touches it.
  for (const Case &c : {Case{sx - 5, sy + 40, 10, 10, 0},   // across segment 0
                        Case{sx + 1, sy + 99, 2, 2, 1},     // across segment 1 only
                        // holds segment 1 whole: that one does not count, segment 0 entering does
                        Case{sx - 3, sy + 95, 10, 10, 0},
                        Case{sx + 500, sy, 3, 3, -1}}) {    // far off
    SCOPED_TRACE(c.want);
    EXPECT_EQ(jpatchline_hittest_rect(l, c.x, c.y, c.w, c.h), c.want);
  }
  t_atom three[3];
  for (t_atom &t : three) atom_setfloat(&t, 0);
  // Three numbers are one short of a rectangle, and the message answers that it hit nothing.
  EXPECT_EQ(static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(typedmess(&l->l_ob, gensym("hittest"), 3, three))), -1);
}

TEST_F(PatchlineTest, HiddenTakesOnlyTheLowByte) {
  t_object *a = obox("+ 5", 10, 10);
  t_object *b = obox("+ 1", 10, 100);
  t_jpatchline *l = cord(a, 0, b, 0);
  ASSERT_NE(l, nullptr);
  // 256 is 0x100, whose low byte is 0, so it shows the cord. 257 is 0x101 and hides it.
  for (auto [v, want] : {std::pair{1, 1}, {256, 0}, {257, 1}, {0, 0}}) {
    jpatchline_sethidden(l, v);
    EXPECT_EQ(l->l_hidden, want) << v;
  }
}

// The type a cord shows follows subpatcher inlets outwards; a loop of inlets and outlets ends.
TEST_F(PatchlineTest, TheTypeFollowsInletsOutwardsAndEndsOnALoop) {
  t_class *c = [] {
    t_class *k = class_new("cordstest_io", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(k, reinterpret_cast<method>(+[](t_object *) -> void * { return nullptr; }), "anything", A_GIMME,
                    0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *outer = static_cast<t_object *>(object_alloc(c));
  auto *holder = static_cast<t_object *>(object_alloc(c));
  auto *inner = static_cast<t_object *>(object_alloc(c));
  auto *sig = static_cast<t_outlet *>(outlet_new(outer, "signal"));
  auto *fed = static_cast<t_outlet *>(outlet_new(inner, nullptr));  // the inlet box's outlet
  // The proxy sits on the holder and passes what it receives to fed. Asking fed for its type
  // therefore means asking what is connected to this proxy.
  t_inlet *in = c_inlet_new(holder, fed, nullptr, nullptr);      // the holder's proxy inlet
  inlet_chain(in);
  EXPECT_EQ(jpatchline_outlettype(sig), gensym("signal"));
  EXPECT_EQ(jpatchline_outlettype(fed), nullptr);  // nothing connected outside
  // The question now goes from fed to the proxy, and from there to the outlet feeding it, which
  // says "signal".
  outlet_add(sig, reinterpret_cast<t_object *>(in));
  EXPECT_EQ(jpatchline_outlettype(fed), gensym("signal"));
  // Taken off again so that the loop below is the proxy's sole source and a type could not come
  // from sig.
  outlet_rm(sig, reinterpret_cast<t_object *>(in));

  // The inlet box's outlet fed back into its own inlet: no type, and the question ends.
  outlet_add(fed, reinterpret_cast<t_object *>(in));
  EXPECT_EQ(jpatchline_outlettype(fed), nullptr);
  // The connection is undone while both of its ends still exist. The objects are freed after that.
  outlet_rm(fed, reinterpret_cast<t_object *>(in));
  object_free(holder);
  object_free(inner);
  object_free(outer);

  t_object *a = obox("+ 5", 10, 10);
  t_object *b = obox("+ 1", 10, 100);
  t_jpatchline *l = cord(a, 0, b, 0);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(jpatchline_gettype(l), static_cast<t_outlet *>(outlet_nth(jbox_get_object(a), 0))->o_sym);
}

TEST_F(PatchlineTest, TheCordEntryWritesColourOnlyWhenItIsItsOwnOrImprinted) {
  t_object *a = obox("+ 5", 10, 10, "obj-1");
  t_object *b = obox("+ 1", 10, 100, "obj-2");
  t_jpatchline *l = cord(a, 0, b, 1);
  ASSERT_NE(l, nullptr);
  jpatchline_sethidden(l, 1);
  // Each call writes a fresh dictionary that the caller owns and has to free or hand on.
  auto entry = [&] {
    t_dictionary *d = dictionary_new();
    jpatchline_appendtodictionary(l, d);
    return d;
  };
  t_dictionary *d = entry();
  t_atom_long n = 0;
  t_atom *v = nullptr;
  ASSERT_EQ(dictionary_getatoms(d, gensym("source"), &n, &v), 0);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(atom_getsym(v), gensym("obj-1"));
  ASSERT_EQ(dictionary_getatoms(d, gensym("destination"), &n, &v), 0);
  EXPECT_EQ(atom_getsym(v), gensym("obj-2"));
  EXPECT_EQ(atom_getlong(v + 1), 1);
  t_atom_long h = 0;
  dictionary_getlong(d, gensym("hidden"), &h);
  EXPECT_EQ(h, 1);
  EXPECT_FALSE(dictionary_hasentry(d, gensym("color")));
  EXPECT_TRUE(dictionary_hasentry(d, gensym("midpoints")));
  // Starting from -1 shows that the 0 was written by the call: a cord without midpoints still gets
  // the entry, with an empty list.
  n = -1;
  dictionary_getatoms(d, gensym("midpoints"), &n, &v);
  EXPECT_EQ(n, 0);
  EXPECT_FALSE(dictionary_hasentry(d, gensym("watchpoint_id")));
  object_free(d);

  jp()->p_imprint = 1;
  d = entry();
  EXPECT_TRUE(dictionary_hasentry(d, gensym("color")));
  object_free(d);
  jp()->p_imprint = 0;
  // Three components are enough for a colour. The missing alpha becomes 1.
  t_atom c[3];
  for (t_atom &x : c) atom_setfloat(&x, 0.5);
  object_attr_setvalueof(&l->l_ob, gensym("color"), 3, c);
  EXPECT_EQ(l->l_customcolor, 1);
  EXPECT_DOUBLE_EQ(l->l_color.alpha, 1.0);
  d = entry();
  EXPECT_TRUE(dictionary_hasentry(d, gensym("color")));

  // Read back: the same ends, hidden, colour.
  object_free(l);
  // The first cord is gone by now, as it must be: a second cord between the same outlet and inlet
  // would be refused. The wrapper takes over d, so freeing outer frees the entry too.
  t_dictionary *outer = dictionary_new();
  dictionary_appenddictionary(outer, gensym("patchline"), reinterpret_cast<t_object *>(d));
  t_atom at, rv;
  atom_setobj(&at, outer);
  jpatcher_newpatchline(p, gensym("newpatchline"), 1, &at, &rv);
  object_free(outer);
  auto *back = static_cast<t_jpatchline *>(atom_getobj(&rv));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->l_box1, a);
  EXPECT_EQ(back->l_box2, b);
  EXPECT_EQ(back->l_inletnum, 1);
  EXPECT_EQ(back->l_hidden, 1);
  EXPECT_NEAR(back->l_color.red, 0.5, 1e-6);
}

}  // namespace

namespace {

// A cord being drawn has no destination until the view completes it, once.
TEST_F(PatchlineTest, APendingCordIsCompletedOnce) {
  t_object *a = obox("+ 5", 10, 10);
  t_object *b = obox("+ 1", 10, 100);
  ASSERT_TRUE(a && b);
  t_jpatchline *l = open_cord(a, 0);
  ASSERT_NE(l, nullptr);
  t_atom_long ac = 0;
  t_atom *v = nullptr;
  object_attr_getvalueof(&l->l_ob, gensym("pending"), &ac, &v);
  ASSERT_EQ(ac, 1);
  EXPECT_EQ(atom_getlong(v), 1);
  sysmem_freeptr(v);
  // Both results may be null when the caller just wants to know whether the cord has an end.
  EXPECT_EQ(jpatchline_getendpoint(l, nullptr, nullptr), -1);
  EXPECT_EQ(jpatchline_hittest_rect(l, -1000, -1000, 5000, 5000), -1);  // no segment ends nowhere

  // object_method passes its arguments untyped, so the inlet number is widened to pointer size to
  // match what the method reads.
  auto complete = [&](t_object *box, t_atom_long inlet) {
    return static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(
        object_method(l, gensym("completeconnection"), box, static_cast<t_ptr_int>(inlet))));
  };
  // The patcher is a valid object but not a box inside itself. The failed attempt leaves the cord
  // pending, which is why the next call can still complete it.
  EXPECT_EQ(complete(p, 0), -1);  // not a box of the patcher
  EXPECT_TRUE(console.contains("jpatchline_completeconnection: can't find box"));
  EXPECT_EQ(complete(b, 1), 0);
  EXPECT_TRUE(l->l_plugged);
  EXPECT_EQ(l->l_inletnum, 1);
  // Inlet 0 of b is free, so the refusal comes from the cord being complete and not from a
  // repeated connection.
  EXPECT_EQ(complete(b, 0), -1);
  EXPECT_TRUE(console.contains("jpatchline_completeconnection: connection already completed."));
}

}  // namespace

namespace {

// An object that takes only floats: the kernel refuses a bang outlet into it.
struct Picky {
  // The object header comes first, so a pointer to the struct can be used as a t_object pointer.
  t_object ob;
};
// Finds the class by name at each call, so the class has to be registered before a box with this
// text is made.
void *picky_new() { return object_alloc(class_findbyname(gensym("box"), gensym("cordstest_picky"))); }

TEST_F(PatchlineTest, AConnectionTheKernelRefusesMakesNoCord) {
  // The static keeps the class from being registered twice when the test is repeated in one
  // process.
  static bool registered = [] {
    t_class *k = class_new("cordstest_picky", yol_method(picky_new), nullptr, sizeof(Picky), nullptr, 0);
    class_addmethod(k, reinterpret_cast<method>(+[](Picky *, double) -> void * { return nullptr; }), "float", A_FLOAT, 0);
    class_register(gensym("box"), k);
    return true;
  }();
  ASSERT_TRUE(registered);
  t_object *lb = obox("loadbang", 10, 10);
  t_object *picky = obox("cordstest_picky", 10, 100);
  ASSERT_TRUE(lb && picky);
  // Makes sure the box holds the real object. A placeholder would also give a box, and the refusal
  // below would then say nothing about the kernel.
  ASSERT_EQ(object_classname(jbox_get_object(picky)), gensym("cordstest_picky"));
  EXPECT_EQ(cord(lb, 0, picky, 0), nullptr);
  // The message counts from 1, so outlet 0 and inlet 0 are both reported as 1.
  EXPECT_TRUE(console.contains("error connecting outlet 1 to cordstest_picky inlet 1")) << console.last();
  EXPECT_EQ(lines(), 0);
  // A refused connection must leave no trace on the source either: its list of receivers is still
  // empty.
  EXPECT_EQ(static_cast<t_outlet *>(outlet_nth(jbox_get_object(lb), 0))->o_dll, nullptr);
}

}  // namespace
