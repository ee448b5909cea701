// The public accessors: typed attribute values and their failures, patcher and box properties read
// and written through their attributes, the box colour table.
#include <cstddef>

#include "api_fixture.h"
#include "yol/ext_attrargs.h"

namespace apitest {
namespace {

// An object with array attributes of 1, 2, 3 and 4 values, and a "patching_rect" but no
// "presentation_rect".
struct Arrays {
  t_object ob;
  // class_obexoffset_set tells the class where this field lies.
  void *obex;
  double one[1], two[2], three[3], four[4], rect[4];
  // Each attribute's current number of values, which the array attributes keep beside the values
  // themselves.
  t_atom_long c1, c2, c3, c4, crect;
};

t_class *arrays_class() {
  // A function-local static, so the class is built and registered once, however many tests ask for
  // it.
  static t_class *c = [] {
    // The lambda must capture nothing to turn into a plain function pointer, so it finds its class
    // by name instead of using k.
    t_class *k = class_new("apiarrays", yol_method(+[]() -> void * {
                             return object_alloc(class_findbyname(gensym("nobox"), gensym("apiarrays")));
                           }),
                           nullptr, sizeof(Arrays), nullptr, 0);
    class_obexoffset_set(k, offsetof(Arrays, obex));
    // Each row ties an attribute to its largest size and to the offsets of its count and values,
    // so one loop can add them all.
    struct A {
      const char *name;
      t_atom_long size;
      size_t count, values;
    } const attrs[] = {{"one", 1, offsetof(Arrays, c1), offsetof(Arrays, one)},
                       {"two", 2, offsetof(Arrays, c2), offsetof(Arrays, two)},
                       {"three", 3, offsetof(Arrays, c3), offsetof(Arrays, three)},
                       {"four", 4, offsetof(Arrays, c4), offsetof(Arrays, four)},
                       {"patching_rect", 4, offsetof(Arrays, crect), offsetof(Arrays, rect)}};
    for (const A &a : attrs)
      class_addattr(k, attr_offset_array_new(a.name, gensym("float64"), a.size, 0, nullptr, nullptr,
                                             static_cast<t_atom_long>(a.count), static_cast<t_atom_long>(a.values)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class Accessors : public ApiFixture {
 protected:
  // A failed assertion leaves SetUp early with arrays possibly still null, which is why TearDown
  // tests it.
  void SetUp() override {
    ApiFixture::SetUp();
    ASSERT_NE(arrays_class(), nullptr);
    arrays = static_cast<Arrays *>(object_new_typed(gensym("nobox"), gensym("apiarrays"), 0, nullptr));
    ASSERT_NE(arrays, nullptr);
    const double v[4] = {1, 2, 3, 4};
    const char *names[4] = {"one", "two", "three", "four"};
    // Attribute n receives the first n of 1, 2, 3, 4, so its last value equals its size: "two"
    // holds 1 2 and "four" ends in 4. The tests below rely on this.
    for (t_atom_long n = 1; n <= 4; n++) object_attr_setdouble_array(arrays, gensym(names[n - 1]), n, v);
  }
  void TearDown() override {
    if (arrays) object_free(arrays);
    ApiFixture::TearDown();
  }
  t_object *obj() { return reinterpret_cast<t_object *>(arrays); }
  Arrays *arrays = nullptr;
};

TEST_F(Accessors, TypedValuesNeedTheirCount) {
  const t_rect untouched{-7, -7, -7, -7};
  // A rectangle needs four values and a point two. "three" therefore fails as a rectangle but
  // gives a point from its first two values, and "nothing" is no attribute at all.
  struct Case {
    const char *attr;
    t_yol_err rect, pt;  // results of object_attr_get_rect and object_attr_getpt
  };
  // The getters read at most their own count: more values read as that many.
  const Case cases[] = {{"one", -1, -1}, {"two", -1, 0}, {"three", -1, 0}, {"four", 0, 0}, {"nothing", -1, -1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.attr);
    t_rect r = untouched;
    t_pt p{-7, -7};
    t_jrgba col{-7, -7, -7, -7};
    EXPECT_EQ(object_attr_get_rect(obj(), gensym(c.attr), &r), c.rect);
    // Shares the expected result of the rectangle, since a colour also takes four values.
    EXPECT_EQ(object_attr_getcolor(obj(), gensym(c.attr), &col), c.rect);
    EXPECT_EQ(object_attr_getpt(obj(), gensym(c.attr), &p), c.pt);
    // The outputs start at -7, a value no attribute holds, so a getter that fails after writing
    // part of its result would show.
    if (c.rect != 0) {
      EXPECT_EQ(r.x, -7);
      EXPECT_EQ(col.red, -7);
    } else {
      EXPECT_EQ(r.height, 4);
      EXPECT_EQ(col.alpha, 4);
    }
    if (c.pt != 0) {
      EXPECT_EQ(p.x, -7);
    }
  }
  // A missing object, name or output gives -1 in getters and setters alike.
  t_rect r{};
  t_size s{};
  EXPECT_EQ(object_attr_get_rect(nullptr, gensym("four"), &r), -1);
  EXPECT_EQ(object_attr_get_rect(obj(), nullptr, &r), -1);
  EXPECT_EQ(object_attr_get_rect(obj(), gensym("four"), nullptr), -1);
  EXPECT_EQ(object_attr_getcolor(obj(), gensym("four"), nullptr), -1);
  EXPECT_EQ(object_attr_set_rect(nullptr, gensym("four"), &r), -1);
  EXPECT_EQ(object_attr_setcolor(nullptr, gensym("four"), nullptr), -1);
  EXPECT_EQ(object_attr_setsize(obj(), gensym("two"), nullptr), -1);
  EXPECT_EQ(object_attr_getsize(obj(), gensym("two"), &s), 0);
  // The second value of "two" lands in the height.
  EXPECT_EQ(s.height, 2);
}

TEST_F(Accessors, ValuesTravelAtSinglePrecision) {
  const t_rect r{0.1, 0.2, 0.3, 0.4};
  ASSERT_EQ(object_attr_set_rect(obj(), gensym("four"), &r), 0);
  t_rect back{};
  ASSERT_EQ(object_attr_get_rect(obj(), gensym("four"), &back), 0);
  // 0.1 has no exact form in either precision, so the trip through a float returns a slightly
  // different double. The comparison with plain 0.1 makes sure that the narrowing really takes
  // place.
  EXPECT_EQ(back.x, static_cast<double>(0.1f));
  EXPECT_EQ(back.height, static_cast<double>(0.4f));
  EXPECT_NE(back.x, 0.1);

  // A real box narrows its patching rectangle in the same way as the plain array attribute.
  t_object *b = box(0);
  const t_rect br{10.1, 20.2, 30.3, 40.4};
  ASSERT_EQ(jbox_set_patching_rect(b, &br), 0);
  ASSERT_EQ(jbox_get_patching_rect(b, &back), 0);
  EXPECT_EQ(back.x, static_cast<double>(10.1f));
  EXPECT_EQ(back.width, static_cast<double>(30.3f));
}

TEST_F(Accessors, BothLayoutsStopAtTheFirstFailure) {
  // No presentation rectangle: the error comes back and the patching rectangle stays.
  const t_rect before{1, 2, 30, 40}, r{5, 6, 70, 80};
  ASSERT_EQ(object_attr_set_rect(obj(), gensym("patching_rect"), &before), 0);
  // The patching rectangle could be written here, yet it keeps its old values. So the presentation
  // rectangle is tried first, and its failure ends the call.
  EXPECT_NE(jbox_set_rect(obj(), &r), 0);
  t_rect back{};
  ASSERT_EQ(object_attr_get_rect(obj(), gensym("patching_rect"), &back), 0);
  EXPECT_EQ(back.x, 1);
  // A box has both: each gets the rectangle.
  t_object *b = box(0);
  ASSERT_EQ(jbox_set_rect(b, &r), 0);
  ASSERT_EQ(jbox_get_patching_rect(b, &back), 0);
  EXPECT_EQ(back.y, 6);
  ASSERT_EQ(jbox_get_presentation_rect(b, &back), 0);
  EXPECT_EQ(back.width, 70);
  EXPECT_EQ(jbox_get_rect_for_view(b, nullptr, &back), 0);  // no view: the patching layout
  const t_pt pos{50, 60};
  // Position and size setters also write both layouts; the position is checked in the presentation
  // layout and the size in the patching one.
  ASSERT_EQ(jbox_set_position(b, &pos), 0);
  t_pt p{};
  ASSERT_EQ(jbox_get_presentation_position(b, &p), 0);
  EXPECT_EQ(p.x, 50);
  const t_size size{80, 90};
  ASSERT_EQ(jbox_set_size(b, &size), 0);
  t_size s{};
  ASSERT_EQ(jbox_get_patching_size(b, &s), 0);
  EXPECT_EQ(s.width, 80);
}

TEST_F(Accessors, PatcherProperties) {
  EXPECT_EQ(jpatcher_is_patcher(patcher), 1);
  EXPECT_EQ(jpatcher_is_patcher(obj()), 0);
  EXPECT_EQ(jpatcher_is_patcher(nullptr), 0);
  EXPECT_EQ(jpatcher_get_currentfileversion(), 1);
  // The count starts at zero, so the two boxes made next account for all of it.
  EXPECT_EQ(jpatcher_get_count(patcher), 0);
  t_object *a = box(0), *b = box(100);
  EXPECT_EQ(jpatcher_get_count(patcher), 2);
  EXPECT_EQ(jpatcher_get_firstobject(patcher), b);  // the last made is back-most
  EXPECT_EQ(jpatcher_get_lastobject(patcher), a);
  EXPECT_EQ(jbox_get_patcher(a), patcher);
  // A patcher without a parent is its own top patcher.
  EXPECT_EQ(jpatcher_get_parentpatcher(patcher), nullptr);
  EXPECT_EQ(jpatcher_get_toppatcher(patcher), patcher);
  EXPECT_EQ(jpatcher_set_title(patcher, gensym("mixer")), 0);
  EXPECT_EQ(jpatcher_get_title(patcher), gensym("mixer"));
  jpatcher_set_locked(patcher, 0);
  jpatcher_set_dirty(patcher, 1);
  EXPECT_EQ(jpatcher_get_locked(patcher), 1);  // the document stays locked and clean
  EXPECT_EQ(jpatcher_get_dirty(patcher), 0);
  // Either output may be null, even both, and the call still succeeds. The two reads below fetch
  // one value at a time.
  EXPECT_EQ(jpatcher_get_gridsize(patcher, nullptr, nullptr), 0);
  ASSERT_EQ(jpatcher_set_gridsize(patcher, 20, 30), 0);
  double gx = 0, gy = 0;
  ASSERT_EQ(jpatcher_get_gridsize(patcher, &gx, nullptr), 0);
  ASSERT_EQ(jpatcher_get_gridsize(patcher, nullptr, &gy), 0);
  EXPECT_EQ(gx, 20);
  EXPECT_EQ(gy, 30);
  // 0.5 is exact at single precision, so the colour can be compared directly after its trip, which
  // 0.1 would not allow.
  const t_jrgba grey{0.5, 0.5, 0.5, 1};
  ASSERT_EQ(jpatcher_set_bgcolor(patcher, &grey), 0);
  t_jrgba c{};
  ASSERT_EQ(jpatcher_get_bgcolor(patcher, &c), 0);
  EXPECT_EQ(c.green, 0.5);
  t_rect r{};
  EXPECT_EQ(jpatcher_get_defrect(patcher, &r), 0);
  EXPECT_EQ(r.width, 640);
}

TEST_F(Accessors, MissingObjectsGiveZeroOrMinusOne) {
  t_rect r{};
  t_jrgba c{};
  double x = 0, y = 0;
  // Functions that return their value directly give null or 0 for a missing object, while setters
  // and those that fill outputs report -1.
  EXPECT_EQ(jpatcher_get_title(nullptr), nullptr);
  EXPECT_EQ(jpatcher_get_count(nullptr), 0);
  EXPECT_EQ(jpatcher_get_parentpatcher(nullptr), nullptr);
  EXPECT_EQ(jpatcher_set_title(nullptr, gensym("x")), -1);
  EXPECT_EQ(jpatcher_set_locked(nullptr, 1), -1);
  EXPECT_EQ(jpatcher_get_gridsize(nullptr, &x, &y), -1);
  EXPECT_EQ(jpatcher_set_gridsize(nullptr, 1, 1), -1);
  EXPECT_EQ(jbox_get_patching_rect(nullptr, &r), -1);
  EXPECT_EQ(jbox_get_fontsize(nullptr), 0.);
  EXPECT_EQ(jbox_get_hidden(nullptr), 0);
  EXPECT_EQ(jbox_set_hidden(nullptr, 1), -1);
  EXPECT_EQ(jbox_get_color(nullptr, &c), -1);
  EXPECT_EQ(jpatchline_get_startpoint(nullptr, &x, &y), -1);
  EXPECT_EQ(textfield_get_textmargins(nullptr, &x, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(textfield_set_textmargins(nullptr, 1, 1, 1, 1), -1);
  EXPECT_EQ(wiretap_get_id(nullptr), 0);
  EXPECT_EQ(patcherview_get_zoomfactor(nullptr), 0.);
  EXPECT_EQ(jclipboard_datatypes(), 0);  // nothing on the clipboard
  EXPECT_EQ(console.count(), 0u);        // none of them posts
}

TEST_F(Accessors, CordProperties) {
  // The second box has its corner at 100, 200, which the check of the cord's end uses.
  t_object *a = box(0, 0), *b = box(100, 200);
  ASSERT_EQ(connect(a, 0, b, 0), 0);
  t_object *l = jpatcher_get_firstline(patcher);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(jpatchline_get_box1(l), a);
  EXPECT_EQ(jpatchline_get_box2(l), b);
  EXPECT_EQ(jpatchline_get_outletnum(l), 0);
  EXPECT_EQ(jpatchline_get_inletnum(l), 0);
  // The only cord in the patcher, so the list ends after it.
  EXPECT_EQ(jpatchline_get_nextline(l), nullptr);
  double x = -1, y = -1;
  // Unlike the grid size, a cord's point is not given by halves: one null output fails the whole
  // call.
  EXPECT_EQ(jpatchline_get_startpoint(l, &x, nullptr), -1);  // both outputs are needed
  ASSERT_EQ(jpatchline_get_endpoint(l, &x, &y), 0);
  // The cord ends on the box's top edge, so y is exact, whereas x depends on where the inlet sits
  // along the edge and has just a lower bound.
  EXPECT_GE(x, 100);
  EXPECT_EQ(y, 200);
  ASSERT_EQ(jpatchline_set_hidden(l, 1), 0);
  EXPECT_EQ(jpatchline_get_hidden(l), 1);
}

TEST_F(Accessors, Understanding) {
  t_object *a = box(0);
  // The result is compared with 0 alone, as any other value means that the message is understood.
  EXPECT_NE(jbox_get_understanding(a, gensym("int")), 0);
  EXPECT_EQ(jbox_get_understanding(a, gensym("nosuchmessage")), 0);
  EXPECT_EQ(jbox_get_understanding(nullptr, gensym("int")), 0);
}

TEST_F(Accessors, Autocompletion) {
  t_object *a = box(0);
  // The switch is global and not part of the box, so the test sets it before each phase and turns
  // it off again at the end for the tests that follow.
  jpatcher_api_setautocompletion(0);
  EXPECT_EQ(jbox_get_autocompletion(a), nullptr);  // off: not even asked
  jpatcher_api_setautocompletion(1);
  EXPECT_EQ(jbox_get_autocompletion(a), a) << "the whole pointer, not its low 32 bits";
  EXPECT_EQ(jbox_get_autocompletion(obj()), nullptr);  // no such method
  jpatcher_api_setautocompletion(0);
}

// Works on numbers alone, so it needs neither the fixture nor a patcher.
TEST(BoxColours, TableIndexing) {
  struct Case {
    t_atom_long index;
    int r, g, b;
  };
  // Indices outside the table, such as 17 and -1, give white. The low 16 bits decide: 65538 -
  // 65536 = 2, so 65538 has the colour of index 2, and 65537 that of index 1.
  const Case cases[] = {{0, 255, 255, 255},  {17, 255, 255, 255}, {-1, 255, 255, 255}, {1, 255, 255, 255},
                        {2, 204, 156, 97},   {6, 255, 227, 23},   {16, 255, 138, 215}, {65537, 255, 255, 255},
                        {65538, 204, 156, 97}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.index);
    // Starts as all zeros, so an index that wrote nothing would fail on alpha, which has to be 1
    // for every row.
    t_jrgba col{};
    set_jrgba_from_boxcolor_index(c.index, &col);
    EXPECT_DOUBLE_EQ(col.red, c.r / 255.);
    EXPECT_DOUBLE_EQ(col.green, c.g / 255.);
    EXPECT_DOUBLE_EQ(col.blue, c.b / 255.);
    EXPECT_EQ(col.alpha, 1.);
  }
}

}  // namespace
}  // namespace apitest
