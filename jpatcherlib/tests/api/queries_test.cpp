// Patcher queries: hit testing, the nearest box and inlet, attribute filters and their posted
// errors, the span of boxes and cords, and queries on saved patcher dictionaries.
#include <algorithm>
#include <string>
#include <vector>

#include "api_fixture.h"
#include "recording_view.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_json.h"
#include "yol/ext_sysmem.h"

namespace apitest {
namespace {

// Checks the patcher's query calls on small patchers built inside each test. Most tests follow one
// path: all() takes a snapshot of the boxes as atoms, a jpatcher_ filter shrinks that array in
// place and writes the surviving count back through n, and objects() turns the first n atoms into
// box pointers to compare. Because a filter changes both the array and the count, a test takes a
// new snapshot and resets n before the next filter. The recording view made in SetUp serves hit
// testing and the span, whose result changes with its locked and presentation fields.
t_atom_long W(void *r) { return static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(r)); }

class Queries : public ApiFixture {
 protected:
  void SetUp() override {
    ApiFixture::SetUp();
    view = yoltest::RecordingView::make({0, 0, 800, 600});
  }
  // The view is released first, the reverse of SetUp, so it is gone before the base fixture takes
  // down what it built.
  void TearDown() override {
    object_free(view);
    ApiFixture::TearDown();
  }
  // The array from jpatcher_getboxes belongs to the caller, so it is copied and freed here. With
  // no boxes n is 0 and the vector comes out empty, even if av is still null. The atoms run from
  // back to front, which the depth order test relies on.
  std::vector<t_atom> all() {
    t_atom_long n = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(jpatcher_getboxes(patcher, &n, &av), 0);
    std::vector<t_atom> v(av, av + n);
    if (av) sysmem_freeptr(av);
    return v;
  }
  // The count comes in apart from the vector because a filter lowers n but cannot shorten the
  // vector; atoms past n are leftovers and must not be read.
  static std::vector<t_object *> objects(const std::vector<t_atom> &v, t_atom_long n) {
    std::vector<t_object *> out;
    for (t_atom_long i = 0; i < n; ++i)
      out.push_back(static_cast<t_object *>(atom_getobj(&v[static_cast<size_t>(i)])));
    return out;
  }
  // An object box at x with its font.
  t_object *objbox(double x) {
    t_dictionary *inner = dictionary_new();
    dictionary_appendsym(inner, gensym("yolclass"), gensym("newobj"));
    dictionary_appendstring(inner, gensym("text"), "+ 1");
    t_atom r[4] = {yoltest::F(x), yoltest::F(0), yoltest::F(40), yoltest::F(20)};
    dictionary_appendatoms(inner, gensym("patching_rect"), 4, r);
    // The dictionary travels as the single atom argument of the newobject call, and the finished
    // box comes back in rv. The dictionary stays the caller's, so it is freed once the box exists.
    t_atom a = O(inner), rv;
    jpatcher_newobject(patcher, gensym("newobject"), 1, &a, &rv);
    object_free(inner);
    return static_cast<t_object *>(atom_getobj(&rv));
  }
  yoltest::RecordingView *view = nullptr;
};

// The point (110, 110) lies inside the box at (100, 100), which covers 40 by 20. Each step changes
// whether that box may be hit; when it may not, the answer falls to c, whose left edge is 50 away,
// while the box at (10, 10) is farther off in both directions.
TEST_F(Queries, HitTestSkipsHiddenAndLockedBackgroundBoxes) {
  t_object *a = box(10, 10), *hidden = box(100, 100), *c = box(160, 100);
  jbox_set_hidden(hidden, 1);
  t_atom_long result = 9, index = 9;
  t_object *found = nullptr;
  ASSERT_EQ(jpatcher_hittest(patcher, &view->ob, 110, 110, &result, &found, &index), 0);
  EXPECT_EQ(found, c);  // the nearest visible box
  // A miss still names a box: found gives the nearest one while result says nothing was hit, so
  // callers must look at result before treating found as a hit.
  EXPECT_EQ(result, JBOX_HIT_NONE);
  jbox_set_hidden(hidden, 0);
  // Being in the background is not enough to be skipped; the box drops out only once the patcher's
  // background is locked as well, a few lines below.
  jbox_set_background(hidden, 1);
  ASSERT_EQ(jpatcher_hittest(patcher, &view->ob, 110, 110, &result, &found, &index), 0);
  EXPECT_EQ(found, hidden);
  EXPECT_NE(result, JBOX_HIT_NONE);
  jpatcher_set_bglocked(patcher, 1);
  ASSERT_EQ(jpatcher_hittest(patcher, &view->ob, 110, 110, &result, &found, &index), 0);
  EXPECT_EQ(found, c);
  // A view is required here. The failed call also clears found, which still held c from the call
  // before.
  EXPECT_EQ(jpatcher_hittest(patcher, nullptr, 110, 110, &result, &found, &index), -1);
  EXPECT_EQ(found, nullptr);
  (void)a;
}

TEST_F(Queries, NearestBoxPrefersTheFrontOfOverlappingBoxes) {
  t_object *first = box(100, 100), *second = box(110, 105);
  // A higher index means nearer the front. The test asks for the order instead of assuming that
  // the box made last is on top.
  t_object *in_front = index_of(first) > index_of(second) ? first : second;
  std::vector<t_atom> v = all();
  t_object *found = nullptr;
  // (120, 110) is inside both boxes, 100 to 140 and 110 to 150 across, so distance cannot decide
  // and depth does.
  ASSERT_EQ(jpatcher_nearestbox(patcher, nullptr, 120, 110, 2, v.data(), &found), 0);
  EXPECT_EQ(found, in_front);
  // At y 112 the point is level with both boxes, so only x counts: 150 from the right edge of
  // second, 160 from that of first.
  ASSERT_EQ(jpatcher_nearestbox(patcher, nullptr, 300, 112, 2, v.data(), &found), 0);
  EXPECT_EQ(found, second);  // nearer along x from the right
  // Finding nothing is still a success: the call returns 0 and overwrites the earlier answer with
  // null.
  ASSERT_EQ(jpatcher_nearestbox(patcher, nullptr, 1e6, 1e6, 2, v.data(), &found), 0);
  EXPECT_EQ(found, nullptr);  // too far for any
}

// Runs each filter on the same four boxes. A box without the attribute is dropped whichever way
// the test goes: a and b have no fontsize and are kept neither below 13 nor not below 13, and an
// unknown attribute keeps nothing even when inverted.
TEST_F(Queries, AttributeFilters) {
  t_object *a = box(0, 0), *b = box(100, 0), *e = objbox(200), *f = objbox(300);
  jbox_set_hidden(b, 1);
  jbox_set_fontsize(f, 20);  // e keeps 12; the recorder boxes have no font
  t_atom zero = L(0), one = L(1), thirteen = yoltest::F(13), sym = S("x");
  struct Case {
    const char *name;
    const char *attr;
    // An op of -1 keeps values below the given one, 0 equal values and 1 values not below it.
    // invert turns the choice round: equal to 0 on "hidden" keeps a, e and f, and inverted it
    // keeps b.
    t_atom_long op, invert;
    std::vector<t_atom> values;
    std::vector<t_object *> kept;
    // The first console text expected, or null where the console must stay empty. A refused array
    // comparison posts the same text for both directions, yet -1 keeps no box and 1 keeps all
    // four.
    const char *posted;
  } const cases[] = {
      {"visible", "hidden", 0, 0, {zero}, {a, e, f}, nullptr},
      {"hidden", "hidden", 0, 1, {zero}, {b}, nullptr},
      {"hidden below 1", "hidden", -1, 0, {one}, {a, e, f}, nullptr},
      {"hidden not below 1", "hidden", 1, 0, {one}, {b}, nullptr},
      {"float below 13", "fontsize", -1, 0, {thirteen}, {e}, nullptr},
      {"float not below 13", "fontsize", 1, 0, {thirteen}, {f}, nullptr},
      {"two values", "hidden", 0, 0, {zero, zero}, {}, nullptr},
      {"no such attribute", "nonesuch", 0, 1, {zero}, {}, nullptr},
      {"symbol compared", "id", -1, 0, {sym}, {}, "jpatcher_queryattr: not meaningful on this data type"},
      {"array compared",
       "patching_rect",
       -1,
       0,
       {zero, zero, zero, zero},
       {},
       "jpatcher_queryattr: can't test array attr in this way"},
      {"array not below keeps",
       "patching_rect",
       1,
       0,
       {zero, zero, zero, zero},
       {a, b, e, f},
       "jpatcher_queryattr: can't test array attr in this way"},
      {"unknown operation", "hidden", 7, 0, {zero}, {}, "jpatcher_queryattr: unknown attr_op"},
  };
  for (const Case &k : cases) {
    console.clear();
    // Both are fresh copies: the filter rewrites v, and the call takes a writable pointer to the
    // values while the case table is const.
    std::vector<t_atom> v = all(), values = k.values;
    t_atom_long n = static_cast<t_atom_long>(v.size());
    ASSERT_EQ(jpatcher_queryattr(patcher, gensym(k.attr), k.op, k.invert,
                                 static_cast<t_atom_long>(values.size()), values.data(), &n, v.data()),
              0)
        << k.name;
    std::vector<t_object *> kept = objects(v, n), expected = k.kept;
    // Sorting by address makes this a comparison of sets, so the order in which boxes survive is
    // not tested here.
    std::sort(kept.begin(), kept.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(kept, expected) << k.name;
    if (k.posted) {
      // One or more messages will do and only the first is compared, so a filter that posts once
      // per box passes too.
      ASSERT_GT(console.count(), 0u) << k.name;
      EXPECT_EQ(console.texts()[0], k.posted) << k.name;
    } else {
      EXPECT_EQ(console.count(), 0u) << k.name;
    }
  }
  std::vector<t_atom> v = all();
  t_atom_long n = 4;
  EXPECT_EQ(jpatcher_queryattr(nullptr, gensym("hidden"), 0, 0, 1, &zero, &n, v.data()), -1);
  EXPECT_EQ(jpatcher_queryattr(patcher, gensym("hidden"), 0, 0, 1, &zero, nullptr, v.data()), -1);
  // No boxes to filter is a success, unlike a missing patcher or a missing count.
  n = 0;
  EXPECT_EQ(jpatcher_queryattr(patcher, gensym("hidden"), 0, 0, 1, &zero, &n, v.data()), 0);
}

TEST_F(Queries, GeometryFiltersAndDepthOrder) {
  t_object *a = box(0, 0), *b = box(100, 0), *c = box(200, 0);
  std::vector<t_atom> v = all();
  t_atom_long n = 3;
  // Covers x 90 to 240 and y 5 to 10, so it meets b (100 to 140) and c (200 to 240) but not a,
  // which ends at 40.
  const t_rect r = {90, 5, 150, 5};
  ASSERT_EQ(jpatcher_rectintersectsboxrect(patcher, &r, gensym("patching_rect"), &n, v.data()), 0);
  EXPECT_EQ(n, 2);
  v = all();
  n = 3;
  const t_pt pt = {110, 10};
  ASSERT_EQ(jpatcher_ptintersectsboxrect(patcher, &pt, gensym("patching_rect"), &n, v.data()), 0);
  EXPECT_EQ(objects(v, n), std::vector<t_object *>{b});
  v = all();
  n = 3;
  t_atom ex = O(b);
  ASSERT_EQ(jpatcher_excludeboxes(patcher, 1, &ex, &n, v.data()), 0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(reinterpret_cast<t_jbox *>(b)->b_mark, 1);  // the excluded box stays marked
  // Depth order: back to front, or front to back.
  std::vector<t_atom> mixed = {O(c), O(a), O(b)};
  // The flag 0 gives the order jpatcher_getboxes uses, so all() serves as the expected result; 1
  // gives exactly its reverse.
  ASSERT_EQ(jpatcher_sortboxes_byzorder(patcher, 0, 3, mixed.data()), 0);
  EXPECT_EQ(objects(mixed, 3), objects(all(), 3));
  ASSERT_EQ(jpatcher_sortboxes_byzorder(patcher, 1, 3, mixed.data()), 0);
  std::vector<t_object *> reversed = objects(all(), 3);
  std::reverse(reversed.begin(), reversed.end());
  EXPECT_EQ(objects(mixed, 3), reversed);
  // Boxes that may take a cord from a's outlet: all but a.
  v = all();
  n = 3;
  ASSERT_EQ(jpatcher_outletcanconnect(patcher, a, 0, &n, v.data()), 0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(jpatcher_outletcanconnect(patcher, nullptr, 0, &n, v.data()), -1);
  // The nearest inlet to a point, never on the source.
  v = all();
  t_object *found = nullptr;
  t_atom_long inlet = 9;
  // The point lies on a itself, but a is the source of the cord, so the answer moves on to b at
  // 100 rather than c at 200. The plain jpatcher_nearestinlet below has no source to leave out and
  // returns a.
  ASSERT_EQ(jpatcher_nearestconnectableinlet(patcher, nullptr, 5, 0, a, 0, 3, v.data(), &found, &inlet), 0);
  EXPECT_EQ(found, b);
  EXPECT_EQ(inlet, 0);
  ASSERT_EQ(jpatcher_nearestinlet(patcher, nullptr, 5, 0, 3, v.data(), &found, &inlet), 0);
  EXPECT_EQ(found, a);
}

TEST_F(Queries, SpanOfBoxesAndTheCordsBetweenThem) {
  t_object *a = box(100, 100), *b = box(200, 200);
  ASSERT_EQ(connect(a, 0, b, 0), 0);
  t_object *line = jpatcher_get_firstline(patcher);
  const double mids[] = {400, 150, 400, 180};  // sticks out to the right
  object_attr_setdouble_array(line, gensym("midpoints"), 4, mids);
  // A hidden cord is what separates the cases: it is left out of the span for a locked view and
  // counted for an unlocked one or for no view.
  jpatchline_set_hidden(line, 1);
  std::vector<t_atom> v = all();
  t_rect r{};
  view->locked = 1;
  ASSERT_EQ(jpatcher_boxspan(patcher, &view->ob, 2, v.data(), &r), 0);
  EXPECT_EQ(r.x, 100);
  EXPECT_EQ(r.width, 140);  // the boxes alone: 100 to 240
  view->locked = 0;
  ASSERT_EQ(jpatcher_boxspan(patcher, &view->ob, 2, v.data(), &r), 0);
  // The midpoints reach x 400 and the cord adds 2 beyond them, giving 402. Their y values, 150 and
  // 180, lie within the boxes, so the height stays 120.
  EXPECT_EQ(r.x + r.width, 402);                                     // the cord's points and its margin
  ASSERT_EQ(jpatcher_boxspan(patcher, nullptr, 0, nullptr, &r), 0);  // every box, no view
  EXPECT_EQ(r.x + r.width, 402);
  EXPECT_EQ(r.height, 120);
  view->presentation = 1;  // no box is in presentation
  ASSERT_EQ(jpatcher_boxspan(patcher, &view->ob, 2, v.data(), &r), 0);
  EXPECT_EQ(r.width, 0);
  EXPECT_EQ(jpatcher_boxspan(patcher, nullptr, 0, nullptr, nullptr), -1);
  t_object *empty =
      static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  // Filled with ones so that the zeros below must have been written by the call on a patcher
  // without boxes.
  r = {1, 1, 1, 1};
  ASSERT_EQ(jpatcher_boxspan(empty, nullptr, 0, nullptr, &r), 0);
  EXPECT_EQ(r.x + r.y + r.width + r.height, 0);
  object_free(empty);
}

// Of the four entries two match: obj-1 has the key directly and obj-2 inside its
// instance_attributes. obj-3 lacks it, and the bare 7 is not a box dictionary and is passed over.
TEST_F(Queries, BoxesOfASavedPatcherByKeys) {
  const char *json = R"({"patcher": {"boxes": [
      {"box": {"id": "obj-1", "yolclass": "comment", "text": "hello"}},
      {"box": {"id": "obj-2", "yolclass": "jui", "instance_attributes": {"text": "inside"}}},
      {"box": {"id": "obj-3", "yolclass": "jui"}},
      7]}})";
  t_jsonreader *rd = jsonreader_new();
  t_atom top;
  ASSERT_EQ(jsonreader_parse(rd, json, &top), 0);
  object_free(rd);
  auto *d = static_cast<t_dictionary *>(atom_getobj(&top));
  // Key lists end with a null pointer, since no length is passed.
  t_symbol *keys[] = {gensym("text"), nullptr};
  t_symbol *extra[] = {gensym("id"), nullptr};
  t_atom_long n = 0;
  t_atom *found = nullptr;
  ASSERT_EQ(jpatcher_dictionary_query(d, nullptr, keys, extra, &n, &found), 0);
  ASSERT_EQ(n, 2);
  const char *texts[] = {"hello", "inside"}, *ids[] = {"obj-1", "obj-2"};
  // Results keep the order of the saved boxes, and each is a dictionary holding the queried text
  // beside the extra id. The caller owns every dictionary and the array, so both are freed.
  for (t_atom_long i = 0; i < n; ++i) {
    auto *e = static_cast<t_dictionary *>(atom_getobj(found + i));
    t_symbol *s = nullptr;
    EXPECT_EQ(dictionary_getsym(e, gensym("id"), &s), 0);
    EXPECT_EQ(s, gensym(ids[i]));
    const char *t = nullptr;
    dictionary_getstring(e, gensym("text"), &t);
    EXPECT_STREQ(t, texts[i]);
    object_free(e);
  }
  sysmem_freeptr(found);
  t_dictionary *bare = dictionary_new();
  // Starts at 5 to show that a dictionary without a patcher fails and also resets the count.
  n = 5;
  EXPECT_EQ(jpatcher_dictionary_query(bare, nullptr, keys, nullptr, &n, &found), -1);
  EXPECT_EQ(n, 0);
  object_free(bare);
  object_free(d);
}

TEST_F(Queries, BoxesAndTheirNames) {
  EXPECT_EQ(all().size(), 0u);
  t_object *a = box(0, 0);
  box(50, 0);
  jbox_set_varname(a, gensym("adder"));
  t_atom_long n = 0;
  t_symbol **names = nullptr;
  // object_method returns a pointer, which W turns into a number so that the error code can be
  // compared. Only the named box is listed, so two boxes give one name, and the array is the
  // caller's to free.
  ASSERT_EQ(W(object_method(patcher, gensym("getboxnames"), &n, &names)), 0);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(names[0], gensym("adder"));
  sysmem_freeptr(names);
  EXPECT_EQ(all().size(), 2u);
  EXPECT_EQ(jpatcher_getboxes(patcher, nullptr, nullptr), -1);
}

}  // namespace
}  // namespace apitest
