// Box geometry: inlet and outlet marks, size rules, the presentation layout, hiding in a view and
// hit testing.
#include <cmath>
#include <vector>

#include "box_fixture.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_sysmem.h"

namespace boxtest {
namespace {

using Geometry = BoxFixture;

// Places boxes of known size in a patcher and compares the library's geometry with figures worked
// out by hand. Boxes come from the fixture's make and io, their rectangles are set by attribute
// text or jbox_setrect, and the answers are read back through the jbox_ calls or straight from the
// box record. Mark positions recur: on a box 100 wide the marks are 9 wide and 5 in from the
// sides, and the hit test aims its points at those same places. The last tests register classes of
// their own, once per program, for a box standing for another object and for a class default size.
TEST_F(Geometry, InletMarksAlongTheTopEdge) {
  struct Case {
    double width;
    t_atom_long inlets;
    // With width 100 and three inlets the first mark starts at 5, the last at 100 - 5 - 9 = 86,
    // and the middle one halfway at 45.5. On a box 12 wide the single mark shrinks to 6 and sits
    // centred, from 3 to 9.
    std::vector<double> left;  // expected left edges
    double markwidth;
  };
  const Case cases[] = {
      {20, 1, {5}, 9},
      {100, 3, {5, 45.5, 86}, 9},
      {12, 1, {3}, 6},
      // Too narrow for 12 marks: packed 4 wide with centres 4 apart, from 8 to 52.
      {60, 12, {6, 10, 14, 18, 22, 26, 30, 34, 38, 42, 46, 50}, 4},
  };
  for (const Case &c : cases) {
    // io counts only the inlets added to the box's own leftmost one, hence one less.
    TestBox *x = io(c.inlets - 1);
    jbox_setrect(&x->b, gensym("patching_rect"), 0, 0, c.width, 22);
    ASSERT_EQ(jbox_numinlets(&x->b), c.inlets);
    for (t_atom_long i = 0; i < c.inlets; i++) {
      t_rect m{};
      double corner = -1;
      ASSERT_EQ(jbox_ioplacement(&x->b, nullptr, i, &m, &corner, 0), 0);
      EXPECT_NEAR(m.x, c.left[static_cast<size_t>(i)], 1e-9) << c.width << " / " << c.inlets << " #" << i;
      EXPECT_NEAR(m.width, c.markwidth, 1e-9) << c.width << " / " << c.inlets;
      EXPECT_EQ(m.y, 0);
      EXPECT_EQ(m.height, 3);
      EXPECT_EQ(corner, 3);
    }
    object_free(x);
  }
}

// Twelve centres 4 apart would need 44, more than the box's 30, so they spread from edge to edge,
// 30 / 11 or about 2.73 apart. Each mark starts 2 left of its centre but never left of the box:
// the first would be at -2 and is held at 0, the second is at about 0.73 and the last at 28.
TEST_F(Geometry, PackedMarksOnAVeryNarrowBoxSpreadOverTheWidth) {
  TestBox *x = io(11);
  jbox_setrect(&x->b, gensym("patching_rect"), 0, 0, 30, 22);
  for (t_atom_long i = 0; i < 12; i++) {
    t_rect m{};
    ASSERT_EQ(jbox_ioplacement(&x->b, nullptr, i, &m, nullptr, 0), 0);
    double centre = i * 30. / 11.;
    EXPECT_NEAR(m.x, std::max(centre - 2., 0.), 1e-9) << i;
  }
}

// The last argument chooses the side: 1 for outlets, 0 for inlets. The second outlet mark starts
// at 100 - 5 - 9 = 86, and the band is the lowest 3 of the box's 22, from y 19.
TEST_F(Geometry, OutletMarksAlongTheBottomEdgeAndBadIndexes) {
  TestBox *x = io(0, 2);
  jbox_setrect(&x->b, gensym("patching_rect"), 0, 0, 100, 22);
  t_rect m{};
  ASSERT_EQ(jbox_ioplacement(&x->b, nullptr, 1, &m, nullptr, 1), 0);
  EXPECT_EQ(m.y, 19);
  EXPECT_EQ(m.height, 3);
  EXPECT_NEAR(m.x, 86, 1e-9);
  // Index 2 is one past the two outlets. Indexes out of range, a missing result rectangle and a
  // missing box all give -1.
  EXPECT_EQ(jbox_ioplacement(&x->b, nullptr, 2, &m, nullptr, 1), -1);
  EXPECT_EQ(jbox_ioplacement(&x->b, nullptr, -1, &m, nullptr, 1), -1);
  EXPECT_EQ(jbox_ioplacement(&x->b, nullptr, 1, &m, nullptr, 0), -1);  // one inlet only
  EXPECT_EQ(jbox_ioplacement(&x->b, nullptr, 0, nullptr, nullptr, 0), -1);
  EXPECT_EQ(jbox_ioplacement(nullptr, nullptr, 0, &m, nullptr, 0), -1);
}

TEST_F(Geometry, InletsAndOutletsAreFoundByNumber) {
  TestBox *x = io(2, 3);
  EXPECT_EQ(jbox_numinlets(&x->b), 3);
  EXPECT_EQ(jbox_numoutlets(&x->b), 3);
  EXPECT_EQ(jbox_getinlet(&x->b, 0), x);  // the leftmost inlet is the object itself
  EXPECT_NE(jbox_getinlet(&x->b, 2), nullptr);
  EXPECT_EQ(jbox_getinlet(&x->b, 3), nullptr);
  EXPECT_EQ(jbox_getinletindex(&x->b, jbox_getinlet(&x->b, 2)), 2);
  EXPECT_EQ(jbox_getoutlet(&x->b, 0), outlet_nth(O(x), 0));
  // Outlet indexes count from 1, so outlet 2 reports 3, whereas jbox_getinletindex above counts
  // from 0 and gives 2 back for inlet 2.
  EXPECT_EQ(jbox_getoutletindex(&x->b, jbox_getoutlet(&x->b, 2)), 3);
  EXPECT_EQ(jbox_getoutlet(&x->b, 3), nullptr);
  EXPECT_EQ(object_attr_getlong(x, gensym("numinlets")), 3);
  EXPECT_EQ(object_attr_getlong(x, gensym("numoutlets")), 3);
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(object_attr_getvalueof(O(x), gensym("outlettype"), &ac, &av), 0);
  ASSERT_EQ(ac, 3);
  // testbox_new gives a type to outlet 0 only; the others are made without one.
  EXPECT_EQ(atom_getsym(av), gensym("int"));
  EXPECT_EQ(atom_getsym(av + 1), gensym(""));
  sysmem_freeptr(av);
}

// A requested size of 2 by 2 is raised to the minimum of 10 by 10 without moving the box. A size
// with three numbers is refused and changes nothing, while a position with three is accepted and
// uses the first two.
TEST_F(Geometry, SizeRules) {
  TestBox *x = make("@patching_rect 10 10 50 50");
  t_atom two[2];
  atom_setfloat(two, 2);
  atom_setfloat(two + 1, 2);
  EXPECT_EQ(object_attr_setvalueof(O(x), gensym("patching_size"), 2, two), 0);
  EXPECT_EQ(x->b.b_patching_rect.width, 10);
  EXPECT_EQ(x->b.b_patching_rect.height, 10);
  EXPECT_EQ(x->b.b_patching_rect.x, 10);
  t_atom three[3];
  for (t_atom &a : three) atom_setfloat(&a, 80);
  EXPECT_NE(object_attr_setvalueof(O(x), gensym("patching_size"), 3, three), 0);
  EXPECT_EQ(x->b.b_patching_rect.width, 10);
  // A position takes at most x and y.
  EXPECT_EQ(object_attr_setvalueof(O(x), gensym("patching_position"), 3, three), 0);
  EXPECT_EQ(x->b.b_patching_rect.x, 80);
  EXPECT_EQ(x->b.b_patching_rect.y, 80);
  EXPECT_EQ(x->b.b_patching_rect.width, 10);
  // Outside the presentation layout the presentation rectangle stays empty.
  jbox_validaterects(&x->b);
  EXPECT_EQ(x->b.b_presentation_rect.width, 0);
  EXPECT_EQ(x->b.b_presentation_rect.height, 0);
  // "size" sets both layouts and so gives the box a presentation rectangle.
  atom_setfloat(two, 30);
  atom_setfloat(two + 1, 40);
  EXPECT_EQ(object_attr_setvalueof(O(x), gensym("size"), 2, two), 0);
  EXPECT_EQ(x->b.b_presentation_rect.width, 30);
  EXPECT_EQ(x->b.b_patching_rect.height, 40);
}

// A box's "patching_size" may carry a "max" too; a limit of one number is no limit.
TEST_F(Geometry, SizeLimitsOfTheBoxsOwn) {
  // Each case asks for 80 by 80. A max of "60 50" cuts that to 60 by 50 and a min of "90 85"
  // raises it to 90 by 85, while a single number leaves it as asked.
  struct Case {
    const char *bound, *value;
    double width, height;  // after asking for 80 by 80
  } cases[] = {{"max", "60 50", 60, 50}, {"max", "30", 80, 80}, {"min", "90 85", 90, 85}, {"min", "90", 80, 80}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.bound << " " << c.value);
    TestBox *x = make("@patching_rect 10 10 50 50");
    // The limit is put on this one box, not on its class, so every case needs a new box. It has to
    // be there before the size is set for the request to be held to it.
    ASSERT_EQ(object_attr_addattr_parse(O(x), "patching_size", c.bound, gensym("float64"), 0, c.value), 0);
    jbox_setrect(&x->b, gensym("patching_rect"), 10, 10, 80, 80);
    EXPECT_EQ(x->b.b_patching_rect.width, c.width);
    EXPECT_EQ(x->b.b_patching_rect.height, c.height);
  }
}

// Joining the presentation copies the patching rectangle, so the box appears with its current
// place and size. Leaving empties the presentation rectangle again instead of keeping the old one.
TEST_F(Geometry, PresentationJoinAndLeave) {
  TestBox *x = make("@patching_rect 10 20 100 30");
  jbox_setpresentation(&x->b, 1);
  EXPECT_EQ(x->b.b_presentation_rect.x, 10);
  EXPECT_EQ(x->b.b_presentation_rect.width, 100);
  jbox_setrect(&x->b, gensym("presentation_rect"), 1, 2, 3, 4);  // raised to the 10 by 10 minimum
  EXPECT_EQ(x->b.b_presentation_rect.width, 10);
  EXPECT_EQ(x->b.b_presentation_rect.height, 10);
  jbox_setpresentation(&x->b, 0);
  EXPECT_EQ(x->b.b_presentation_rect.x, 0);
  EXPECT_EQ(x->b.b_presentation_rect.width, 0);
  t_rect r{-1, -1, -1, -1};
  // An unknown rectangle name leaves the result as it was, which is why r starts at -1.
  jbox_getrect(&x->b, gensym("somewhere"), &r);
  EXPECT_EQ(r.x, -1);
}

// A result of -1 means hidden. The hidden flag counts only in a locked view, and a presentation
// view also hides any box that has not joined the presentation; the last case has joined but is
// both hidden and in a locked view.
TEST_F(Geometry, HiddenForView) {
  TestBox *x = make();
  struct Case {
    bool hidden, inpresentation, locked, presentationview;
    t_atom_long result;
  };
  const Case cases[] = {
      {false, false, false, false, 0}, {true, false, false, false, 0}, {true, false, true, false, -1},
      {false, false, false, true, -1}, {false, true, false, true, 0},  {true, true, true, true, -1},
  };
  for (const Case &c : cases) {
    // The fields are written directly so that any combination of states can be set up without the
    // setters' effects on the rectangles.
    x->b.b_hidden = c.hidden;
    x->b.b_presentation = c.inpresentation;
    t_object *v = view(c.locked, c.presentationview);
    EXPECT_EQ(jbox_hiddenforview(&x->b, reinterpret_cast<struct _patcherview *>(v)), c.result);
  }
}

TEST_F(Geometry, HitTest) {
  TestBox *x = make("@patching_rect 100 100 100 22", 2, 2);
  struct Case {
    double px, py;  // relative to the box
    int view;       // 0 none, 1 unlocked, 2 locked, 3 locked with unlocked interaction
    t_atom_long result, index;
  };
  const Case cases[] = {
      {7, 1, 0, JBOX_HIT_INLET, 0},    {50, 1, 0, JBOX_HIT_INLET, 1},  {90, 2, 1, JBOX_HIT_INLET, 2},
      {30, 1, 0, JBOX_HIT_BODY, 0},    // between two inlet marks
      {7, 20, 0, JBOX_HIT_OUTLET, 0},  {90, 21, 0, JBOX_HIT_OUTLET, 1}, {88, 18, 0, JBOX_HIT_BODY, 0},  // above the outlet band
      {50, 11, 0, JBOX_HIT_BODY, 0},   {100, 22, 0, JBOX_HIT_BODY, 0},  // edges count as inside
      {-1, 5, 0, JBOX_HIT_NONE, 0},    {50, 23, 0, JBOX_HIT_NONE, 0},
      {7, 1, 2, JBOX_HIT_BODY, 0},     {7, 20, 2, JBOX_HIT_BODY, 0},    {7, 1, 3, JBOX_HIT_BODY, 0},
  };
  // Indexed by the view number of a case. The last view is not locked but has unlocked interaction
  // on, and there the point (7, 1) hits the body instead of the inlet, as it does in the locked
  // view.
  t_object *vs[4] = {nullptr, view(false, false), view(true, false), view(false, false, true)};
  for (const Case &c : cases) {
    t_atom_long result = -1, index = -1;
    t_pt p{100 + c.px, 100 + c.py};
    t_atom_long hit = jbox_hittest(&x->b, reinterpret_cast<struct _patcherview *>(vs[c.view]), p, &result, &index);
    EXPECT_EQ(result, c.result) << c.px << "," << c.py << " view " << c.view;
    EXPECT_EQ(hit != 0, c.result != JBOX_HIT_NONE);
    // The index has a meaning only for a mark; the 0 in the other rows is a filler and is not
    // compared.
    if (c.result == JBOX_HIT_INLET || c.result == JBOX_HIT_OUTLET) {
      EXPECT_EQ(index, c.index);
    }
  }
  // Both result pointers may be null when only the answer hit or not is wanted.
  EXPECT_EQ(jbox_hittest(&x->b, nullptr, t_pt{150, 111}, nullptr, nullptr), 1);
}

// A point inside gives -1, not 1, so callers should test for non-zero. The near corner (10, 10)
// belongs to the rectangle and the far corner (30, 30) does not, unlike in jbox_hittest, where the
// edges count as inside.
TEST_F(Geometry, PointsAndRectangles) {
  TestBox *x = make("@patching_rect 10 10 20 20");
  t_pt in{10, 10}, edge{30, 30}, out{5, 5};
  EXPECT_EQ(jbox_intersectspt(&x->b, gensym("patching_rect"), &in), -1);
  EXPECT_EQ(jbox_intersectspt(&x->b, gensym("patching_rect"), &edge), 0);
  EXPECT_EQ(jbox_intersectspt(&x->b, gensym("patching_rect"), &out), 0);
  // The first overlaps the box by 1 in both directions, from 29 to 30; the second starts 1 past
  // its far corner.
  t_rect touching{29, 29, 5, 5}, apart{31, 31, 5, 5};
  EXPECT_NE(jbox_intersectsrect(&x->b, gensym("patching_rect"), &touching), 0);
  EXPECT_EQ(jbox_intersectsrect(&x->b, gensym("patching_rect"), &apart), 0);
}

// The argument may be missing, a rectangle name or a view. No argument means the patching
// rectangle, a name is returned as given, and a view answers with the rectangle of its layout and
// is also passed out through the last parameter.
TEST_F(Geometry, WhichViewRect) {
  TestBox *x = make();
  t_atom a;
  EXPECT_EQ(jbox_whichviewrect(&x->b, 0, nullptr, nullptr), gensym("patching_rect"));
  atom_setsym(&a, gensym("presentation_rect"));
  EXPECT_EQ(jbox_whichviewrect(&x->b, 1, &a, nullptr), gensym("presentation_rect"));
  struct _patcherview *got = nullptr;
  atom_setobj(&a, view(false, true));
  EXPECT_EQ(jbox_whichviewrect(&x->b, 1, &a, &got), gensym("presentation_rect"));
  EXPECT_EQ(reinterpret_cast<t_object *>(got), views.back());
  atom_setobj(&a, view(false, false));
  EXPECT_EQ(jbox_whichviewrect(&x->b, 1, &a, &got), gensym("patching_rect"));
}

TEST_F(Geometry, DrawParamsComeFromThePatcher) {
  TestBox *x = make();
  t_jboxdrawparams p{};
  // A marker value: the call fills the record but must leave this field alone.
  p.d_fifth = 7;
  EXPECT_EQ(jbox_getdrawparams(&x->b, nullptr, &p), 0);
  EXPECT_EQ(p.d_inletheight, 3);
  EXPECT_EQ(p.d_outletheight, 3);
  EXPECT_EQ(p.d_fifth, 7);  // left as passed
  EXPECT_EQ(p.d_borderthickness, 1);
  EXPECT_NEAR(p.d_bordercolor.red, 146 / 255., 1e-6);
  EXPECT_EQ(p.d_boxfillcolor.alpha, 0);
  // The border thickness of 1 is the patcher's default; a box with its outline off reports 0
  // instead.
  x->b.b_outline = 0;
  jbox_getdrawparams(&x->b, nullptr, &p);
  EXPECT_EQ(p.d_borderthickness, 0);
}

// ---- A box standing for another object -------------------------------------------------------------

struct Plain {
  t_object ob;
  // Filled in by the proxies with the number of the inlet that received a message.
  t_atom_long in;
};
t_class *s_plain = nullptr;
void *plain_new() {
  auto *x = static_cast<Plain *>(object_alloc(s_plain));
  // Proxies are made from right to left, 2 before 1. With the object's own leftmost inlet that
  // makes the three inlets the test counts.
  proxy_new(x, 2, &x->in);
  proxy_new(x, 1, &x->in);
  outlet_new(x, nullptr);
  return x;
}

// The box starts with no added inlets and no outlets, so what it reports after jbox_setinlet comes
// from the plain object: three inlets and one outlet.
TEST_F(Geometry, TheObjectsInletsAndOutletsBecomeTheBoxs) {
  if (!s_plain) {
    s_plain = class_new("boxtest_plain", yol_method(plain_new), nullptr, sizeof(Plain), nullptr, 0);
    class_register(gensym("nobox"), s_plain);
  }
  auto *o = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("boxtest_plain"), 0, nullptr));
  ASSERT_NE(o, nullptr);
  TestBox *x = io(0, 0);
  jbox_setinlet(&x->b, o);
  EXPECT_EQ(jbox_get_object(O(x)), o);
  EXPECT_EQ(x->b.b_drawfirstin, 1);
  EXPECT_EQ(jbox_numinlets(&x->b), 3);
  EXPECT_EQ(jbox_numoutlets(&x->b), 1);
  EXPECT_EQ(jbox_getinlet(&x->b, 0), o);
  EXPECT_EQ(jbox_getoutlet(&x->b, 0), outlet_nth(o, 0));
  EXPECT_EQ(jbox_getoutletindex(&x->b, outlet_nth(o, 0)), 1);
  // Taking the object away brings both counts to 0; the box does not fall back to an inlet of its
  // own, although jbox_get_object then returns the box.
  jbox_setinlet(&x->b, nullptr);
  EXPECT_EQ(jbox_numinlets(&x->b), 0);
  EXPECT_EQ(jbox_numoutlets(&x->b), 0);
  EXPECT_EQ(jbox_get_object(O(x)), O(x));  // no object: the box itself
  jbox_setinlet(&x->b, o);
  // Freeing the box while it still stands for the object must not take the object's inlets and
  // outlets with it, so the test still finds the outlet afterwards and frees the object itself.
  object_free(x);  // the inlets and outlets stay the object's
  EXPECT_NE(outlet_nth(o, 0), nullptr);
  object_free(o);
}

// ---- Default size ------------------------------------------------------------------------------------

t_class *s_sized = nullptr;

TEST_F(Geometry, BfixwidthWithoutTextFieldRestoresTheClassSize) {
  if (!s_sized) {
    // This only creates the class. jbox_initclass must come next because it adds the patching_rect
    // attribute whose default is then replaced, and registering comes last.
    made_box_class<&s_sized, 0>("boxtest_sized");
    jbox_initclass(s_sized, JBOX_FIXWIDTH);
    class_attr_addattr_parse(s_sized, "patching_rect", "default", gensym("atom"), 0, "0. 0. 40. 25.");
    class_register(gensym("box"), s_sized);
  }
  t_atom a;
  atom_setobj(&a, patcher);
  auto *b = static_cast<t_jbox *>(object_new_typed(gensym("box"), gensym("boxtest_sized"), 1, &a));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->b_patching_rect.width, 40);  // a box without dictionary takes the class's
  jbox_setrect(b, gensym("patching_rect"), 7, 8, 90, 60);
  // Without an argument the message works on the patching rectangle: the position (7, 8) stays and
  // the size goes from 90 by 60 back to the class's 40 by 25.
  object_method_typed(b, gensym("bfixwidth"), 0, nullptr, nullptr);
  EXPECT_EQ(b->b_patching_rect.x, 7);
  EXPECT_EQ(b->b_patching_rect.width, 40);
  EXPECT_EQ(b->b_patching_rect.height, 25);
  // The presentation rectangle takes the class's patching size too.
  jbox_setpresentation(b, 1);
  jbox_setrect(b, gensym("presentation_rect"), 1, 1, 80, 80);
  // The symbol argument points the same message at the presentation rectangle.
  atom_setsym(&a, gensym("presentation_rect"));
  object_method_typed(b, gensym("bfixwidth"), 1, &a, nullptr);
  EXPECT_EQ(b->b_presentation_rect.width, 40);
  EXPECT_EQ(b->b_presentation_rect.height, 25);
}

}  // namespace
}  // namespace boxtest
