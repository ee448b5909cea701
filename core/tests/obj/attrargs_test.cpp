// Creation arguments ("@name value ..."), the typed attribute helpers and the clip filters.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "console_capture.h"
#include "obj/attr_internal.h"
#include "obj/obex_internal.h"
#include "test_atoms.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_atomarray.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_json.h"
#include "yol/ext_string.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

using yoltest::ConsoleCapture;
using yoltest::F;
using yoltest::L;
using yoltest::O;
using yoltest::S;

// Storage for the attributes of thing_class, plus two fields that record how "b" was set. ob has
// to stay first, as in any object struct.
struct t_thing {
  t_object ob;
  t_atom_long a;
  t_atom_long b;
  t_atom_long c;
  t_atom_long locked;
  // Unsigned, so a stored -1 is seen as 255 when the field is read directly.
  unsigned char ch;
  double d;
  t_symbol *sym;
  t_object *obj;
  t_atom_long arr[8];
  t_atom_long arrcount;
  // Tells an empty set from no set at all, which the value of b alone could not show.
  t_atom_long b_calls;  // "b" set with its count of values
  t_atom_long b_count;
  t_atom_long nodict;
  t_atom atoms[4];
  t_atom_long atomcount;
};

// Custom setter of "b", called with the object, the attribute, the count and the atoms. It accepts
// an empty set, counting it and leaving b as it was.
t_yol_err set_b(t_thing *x, t_object *, t_atom_long argc, t_atom *argv) {
  ++x->b_calls;
  x->b_count = argc;
  if (argc > 0) x->b = atom_getlong(argv);
  return 0;
}

// Built once and shared by the tests, so filters put on its attributes must be removed again.
// attr_init has to run first, which SetUpTestSuite sees to.
t_class *thing_class() {
  static t_class *c = [] {
    t_class *k = class_new("aa_thing", nullptr, nullptr, sizeof(t_thing), nullptr, 0);
    t_symbol *lng = gensym("long");
    class_addattr(k, attr_offset_new("a", lng, 0, nullptr, nullptr, offsetof(t_thing, a)));
    class_addattr(k, attr_offset_new("b", lng, 0, nullptr, yol_method(set_b), offsetof(t_thing, b)));
    class_addattr(k, attr_offset_new("c", lng, 0, nullptr, nullptr, offsetof(t_thing, c)));
    // Closed to users: a creation argument may not set it.
    class_addattr(k, attr_offset_new("locked", lng, ATTR_SET_OPAQUE_USER, nullptr, nullptr, offsetof(t_thing, locked)));
    class_addattr(k, attr_offset_new("ch", gensym("char"), 0, nullptr, nullptr, offsetof(t_thing, ch)));
    class_addattr(k, attr_offset_new("d", gensym("float64"), 0, nullptr, nullptr, offsetof(t_thing, d)));
    class_addattr(k, attr_offset_new("sym", gensym("symbol"), 0, nullptr, nullptr, offsetof(t_thing, sym)));
    class_addattr(k, attr_offset_new("obj", gensym("object"), 0, nullptr, nullptr, offsetof(t_thing, obj)));
    class_addattr(k, attr_offset_array_new("arr", lng, 8, 0, nullptr, nullptr, offsetof(t_thing, arrcount),
                                           offsetof(t_thing, arr)));
    // Open to other setters, but passed over when values come from a dictionary.
    class_addattr(k, attr_offset_new("nodict", lng, ATTR_NOT_FROM_DICTIONARY, nullptr, nullptr,
                                     offsetof(t_thing, nodict)));
    class_addattr(k, attr_offset_array_new("atoms", gensym("atom"), 4, 0, nullptr, nullptr,
                                           offsetof(t_thing, atomcount), offsetof(t_thing, atoms)));
    return k;
  }();
  return c;
}

struct AttrArgs : ::testing::Test {
  // Runs before the first SetUp, and so before thing_class creates any attribute.
  static void SetUpTestSuite() {
    attr_init();
    attrargs_init();
  }
  void SetUp() override { x = static_cast<t_thing *>(object_alloc(thing_class())); }
  void TearDown() override { object_free(x); }
  t_object *ob() { return &x->ob; }
  t_thing *x = nullptr;
};

TEST_F(AttrArgs, Offset) {
  std::vector<t_atom> v{L(1), L(2), S("@foo"), L(3)};
  // The result is the index of the first "@" symbol, here 2. Without one, or without atoms, it is
  // the count itself, so it can be used as the number of ordinary arguments.
  EXPECT_EQ(attr_args_offset(4, v.data()), 2);
  EXPECT_EQ(attr_args_offset(2, v.data()), 2);
  EXPECT_EQ(attr_args_offset(3, nullptr), 3);
}

TEST_F(AttrArgs, GroupsAreAppliedInOrder) {
  std::vector<t_atom> v{L(9), S("@a"), L(1), S("@b"), S("@c"), L(2)};
  ConsoleCapture cap;
  // The leading 9 is an ordinary argument and is passed over. After it come three groups: a with
  // 1, b with nothing and c with 2.
  attr_args_process(ob(), static_cast<t_atom_long>(v.size()), v.data());
  EXPECT_EQ(x->a, 1);
  EXPECT_EQ(x->b_calls, 1);  // "@b" in the middle: applied with no values
  EXPECT_EQ(x->b_count, 0);
  EXPECT_EQ(x->c, 2);
  EXPECT_EQ(cap.count(POST_KIND_ERROR), 0u);
}

TEST_F(AttrArgs, TrailingNameIsNotApplied) {
  std::vector<t_atom> v{S("@a"), L(1), S("@b")};
  attr_args_process(ob(), 3, v.data());
  EXPECT_EQ(x->a, 1);
  // A name with nothing at all behind it is left out, whereas the same "@b" followed by another
  // name is applied empty.
  EXPECT_EQ(x->b_calls, 0);
}

TEST_F(AttrArgs, InvalidNamesReportAndTheRestIsApplied) {
  std::vector<t_atom> v{S("@nosuch"), L(5), S("@locked"), L(6), S("@c"), L(3)};
  ConsoleCapture cap;
  // A bad name costs only its own group: 5 and 6 are skipped along with their names, and "@c"
  // still takes 3. A locked attribute is reported in the same words as an unknown one.
  attr_args_process(ob(), static_cast<t_atom_long>(v.size()), v.data());
  EXPECT_EQ(cap.texts(POST_KIND_ERROR),
            (std::vector<std::string>{"aa_thing: \"nosuch\" is not a valid attribute argument",
                                      "aa_thing: \"locked\" is not a valid attribute argument"}));
  EXPECT_EQ(x->locked, 0);
  EXPECT_EQ(x->c, 3);
}

TEST_F(AttrArgs, ScalarHelpers) {
  EXPECT_EQ(object_attr_setlong(ob(), gensym("a"), 17), 0);
  EXPECT_EQ(object_attr_getlong(ob(), gensym("a")), 17);
  EXPECT_EQ(object_attr_setfloat(ob(), gensym("d"), 2.5), 0);
  EXPECT_DOUBLE_EQ(object_attr_getfloat(ob(), gensym("d")), 2.5);
  // The helpers convert to the type asked for: 2.5 read as a long gives 2.
  EXPECT_EQ(object_attr_getlong(ob(), gensym("d")), 2);
  EXPECT_EQ(object_attr_setsym(ob(), gensym("sym"), gensym("hello")), 0);
  EXPECT_EQ(object_attr_getsym(ob(), gensym("sym")), gensym("hello"));
  EXPECT_EQ(object_attr_setobj(ob(), gensym("obj"), ob()), 0);
  EXPECT_EQ(object_attr_getobj(ob(), gensym("obj")), ob());
  // A char keeps the low 8 bits; the char getter reads them as a signed char.
  EXPECT_EQ(object_attr_setlong(ob(), gensym("ch"), 300), 0);
  // 300 - 256 = 44, which fits a signed char and so reads the same either way. The -1 below is the
  // case where the stored 255 and the value read differ.
  EXPECT_EQ(object_attr_getchar(ob(), gensym("ch")), 44);
  EXPECT_EQ(object_attr_setchar(ob(), gensym("ch"), static_cast<char>(-1)), 0);
  EXPECT_EQ(x->ch, 255);
  EXPECT_EQ(object_attr_getchar(ob(), gensym("ch")), static_cast<char>(-1));
}

TEST_F(AttrArgs, ScalarHelpersWithoutAttribute) {
  // A getter has no error code: failure looks like a stored 0 or null. The setters answer -1.
  EXPECT_EQ(object_attr_getlong(ob(), gensym("nosuch")), 0);
  EXPECT_EQ(object_attr_getfloat(nullptr, gensym("a")), 0.0);
  EXPECT_EQ(object_attr_getsym(ob(), nullptr), nullptr);
  EXPECT_EQ(object_attr_getobj(ob(), gensym("nosuch")), nullptr);
  EXPECT_EQ(object_attr_setlong(nullptr, gensym("a"), 1), -1);
  EXPECT_EQ(object_attr_setsym(ob(), nullptr, gensym("x")), -1);
  EXPECT_EQ(object_attr_setlong(ob(), gensym("nosuch"), 1), -1);
}

TEST_F(AttrArgs, ArrayHelpers) {
  const t_atom_long in[5] = {1, 2, 3, 4, 5};
  EXPECT_EQ(object_attr_setlong_array(ob(), gensym("arr"), 5, in), 0);
  // Filled with -1, which is not among the values set, so a write past the maximum would show.
  t_atom_long out[3] = {-1, -1, -1};
  // Returns how many values the attribute holds, 5, not the 2 copied. A caller must not use the
  // result as the number of filled elements.
  EXPECT_EQ(object_attr_getlong_array(ob(), gensym("arr"), 2, out), 5);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], 2);
  EXPECT_EQ(out[2], -1);  // beyond the maximum: untouched

  const double din[2] = {1.5, -2.25};
  EXPECT_EQ(object_attr_setdouble_array(ob(), gensym("arr"), 2, din), 0);
  double dout[2] = {};
  EXPECT_EQ(object_attr_getdouble_array(ob(), gensym("arr"), 2, dout), 2);
  EXPECT_EQ(dout[0], 1.0);  // a long array: the floats were truncated
  unsigned char cout[2] = {};
  EXPECT_EQ(object_attr_getchar_array(ob(), gensym("arr"), 2, cout), 2);
  // -2.25 was cut to -2 in the long array, and -2 as an unsigned char is 256 - 2 = 254.
  EXPECT_EQ(cout[1], 254);

  // Reading fails with a count of 0, setting from a null array with -1.
  EXPECT_EQ(object_attr_getlong_array(ob(), gensym("nosuch"), 2, out), 0);
  EXPECT_EQ(object_attr_getlong_array(ob(), gensym("arr"), 2, nullptr), 0);
  EXPECT_EQ(object_attr_setlong_array(ob(), gensym("arr"), 2, nullptr), -1);
}

TEST_F(AttrArgs, ArraySetterBeyondItsBufferIsCut) {
  std::vector<t_atom_long> many(1000, 7);
  ConsoleCapture cap;
  // Too many values are reported once but do not fail the call. What is left still exceeds the
  // eight places of "arr", so its last element is set.
  EXPECT_EQ(object_attr_setlong_array(ob(), gensym("arr"), 1000, many.data()), 0);
  EXPECT_EQ(cap.count(POST_KIND_ERROR), 1u);
  EXPECT_EQ(x->arr[7], 7);
  std::vector<t_symbol *> syms(300, gensym("s"));
  // A single-value attribute takes the first of the values it is given.
  EXPECT_EQ(object_attr_setsym_array(ob(), gensym("sym"), 300, syms.data()), 0);
  EXPECT_EQ(x->sym, gensym("s"));
}

TEST_F(AttrArgs, ClipScaleFilter) {
  t_object *attr = object_attr_get(ob(), gensym("d"));
  ASSERT_NE(attr, nullptr);
  // One call installs a filter on each side: setting multiplies by 100 and clips to 0..100,
  // reading divides again. So 0.5 is stored as 50 and read as 0.5, while 2 is stored as 100 and
  // read as 1.
  ASSERT_EQ(attr_addfilter_clip_scale(attr, 100.0, 0.0, 100.0, 1, 1), 0);
  object_attr_setfloat(ob(), gensym("d"), 0.5);
  EXPECT_DOUBLE_EQ(x->d, 50.0);
  EXPECT_DOUBLE_EQ(object_attr_getfloat(ob(), gensym("d")), 0.5);
  object_attr_setfloat(ob(), gensym("d"), 2.0);
  EXPECT_DOUBLE_EQ(x->d, 100.0);
  EXPECT_DOUBLE_EQ(object_attr_getfloat(ob(), gensym("d")), 1.0);
  EXPECT_EQ(attr_addfilter_clip_scale(nullptr, 100.0, 0.0, 100.0, 1, 1), -1);
  // Removing the filters again leaves the class attribute as the other tests expect it.
  object_method(attr, gensym("filterset"), nullptr);
  object_method(attr, gensym("filterget"), nullptr);
}

TEST_F(AttrArgs, ClipFilterLimitsOnlyWhereAsked) {
  t_object *attr = object_attr_get(ob(), gensym("c"));
  // The last two arguments switch the lower and the upper limit. With the lower one off, 50 is cut
  // to 10 but -5 passes.
  ASSERT_EQ(attr_addfilterset_clip(attr, 0.0, 10.0, 0, 1), 0);
  object_attr_setlong(ob(), gensym("c"), 50);
  EXPECT_EQ(x->c, 10);
  object_attr_setlong(ob(), gensym("c"), -5);
  EXPECT_EQ(x->c, -5);
  object_method(attr, gensym("filterset"), nullptr);
}

t_yol_err double_it(t_object *, t_object *, t_atom_long argc, t_atom *argv) {
  for (t_atom_long i = 0; i < argc; ++i) atom_setlong(&argv[i], atom_getlong(&argv[i]) * 2);
  return 0;
}

TEST_F(AttrArgs, ProcFilters) {
  t_object *attr = object_attr_get(ob(), gensym("a"));
  ASSERT_EQ(attr_addfilterset_proc(attr, yol_method(double_it)), 0);
  object_attr_setlong(ob(), gensym("a"), 4);
  EXPECT_EQ(x->a, 8);
  ASSERT_EQ(attr_addfilterget_proc(attr, yol_method(double_it)), 0);
  // Setting 4 stored 8, and the reading filter doubles that to 16. The stored value is not touched
  // by reading.
  EXPECT_EQ(object_attr_getlong(ob(), gensym("a")), 16);
  EXPECT_EQ(attr_addfilterset_proc(nullptr, yol_method(double_it)), -1);
  // "a" is a class attribute that other tests set and read, so both filters come off.
  object_method(attr, gensym("filterset"), nullptr);
  object_method(attr, gensym("filterget"), nullptr);
}

// ---- saved attribute values ----

TEST_F(AttrArgs, DictionaryValuesAreApplied) {
  // An attribute asking for the atom array itself gets it whole.
  ASSERT_EQ(object_attr_addattr_format(ob(), "obj", "atomarray", gensym("long"), 0, "l", 1), 0);
  t_dictionary *d = dictionary_new();
  dictionary_appendlong(d, gensym("c"), 3);
  dictionary_appendlong(d, gensym("nosuch"), 5);
  dictionary_appendlong(d, gensym("nodict"), 6);  // never set from a dictionary
  dictionary_appendstring(d, gensym("sym"), "hello world");
  t_atom three[3] = {L(1), L(2), L(3)};
  dictionary_appendatoms(d, gensym("arr"), 3, three);
  // The two strings are objects here, not symbols, so the array can show what becomes of each: "x"
  // turns into a symbol, ";" into a semicolon atom.
  t_atom mixed[3] = {L(4), O(string_new("x")), O(string_new(";"))};
  dictionary_appendatomarray(d, gensym("atoms"), reinterpret_cast<t_object *>(atomarray_new(3, mixed)));
  t_atomarray *whole = atomarray_new(2, three);
  dictionary_appendatomarray(d, gensym("obj"), reinterpret_cast<t_object *>(whole));

  ConsoleCapture cap;
  attr_dictionary_process(ob(), d);
  // Neither the unknown name nor "nodict" is reported, unlike a bad name among creation arguments.
  EXPECT_TRUE(cap.lines().empty());
  EXPECT_EQ(x->c, 3);
  EXPECT_EQ(x->nodict, 0);
  EXPECT_EQ(x->sym, gensym("hello world"));
  EXPECT_EQ(dictionary_entryisstring(d, gensym("sym")), 1);  // the stored string stays as it was
  ASSERT_EQ(x->arrcount, 3);
  EXPECT_EQ(x->arr[2], 3);
  // Strings inside an array are turned into their plain atoms.
  ASSERT_EQ(x->atomcount, 3);
  EXPECT_EQ(atom_getlong(&x->atoms[0]), 4);
  EXPECT_EQ(atom_getsym(&x->atoms[1]), gensym("x"));
  EXPECT_EQ(x->atoms[2].a_type, A_SEMI);
  // The very array from the dictionary, not a copy of it.
  EXPECT_EQ(x->obj, reinterpret_cast<t_object *>(whole));

  // With either argument null the call must simply return.
  attr_dictionary_process(nullptr, d);
  attr_dictionary_process(ob(), nullptr);
  object_free(d);
  // The array went with the dictionary, so the pointer is cleared before the object is freed.
  x->obj = nullptr;
}

// A dictionary read from JSON keeps its strings as text and its arrays as blocks of atoms until
// they are asked for: applied, they give the attributes what their objects would, and the entries
// answer as before afterwards.
TEST_F(AttrArgs, ValuesKeptByTheJsonReaderAreAppliedAsTheirObjectsWouldBe) {
  ASSERT_EQ(object_attr_addattr_format(ob(), "obj", "atomarray", gensym("long"), 0, "l", 1), 0);
  // "d" is an array of one number for a single-value attribute, which must receive 2.5. "obj" is
  // the one that asks for its array whole.
  const char *text =
      R"({"c": 3, "sym": "hello world", "arr": [1, 2, 3], "d": [2.5], "atoms": [4, "x", ";"], "obj": [7, 8]})";
  t_jsonreader *r = jsonreader_new();
  t_atom result;
  ASSERT_EQ(jsonreader_parse(r, text, &result), 0);
  // The parsed dictionary does not depend on the reader and is used after it is gone.
  jsonreader_free(r);
  auto *d = static_cast<t_dictionary *>(atom_getobj(&result));
  ASSERT_NE(d, nullptr);

  ConsoleCapture cap;
  attr_dictionary_process(ob(), d);
  EXPECT_TRUE(cap.lines().empty());
  EXPECT_EQ(x->c, 3);
  EXPECT_EQ(x->sym, gensym("hello world"));
  ASSERT_EQ(x->arrcount, 3);
  EXPECT_EQ(x->arr[0], 1);
  EXPECT_EQ(x->arr[2], 3);
  EXPECT_EQ(x->d, 2.5);
  ASSERT_EQ(x->atomcount, 3);  // strings inside an array are their plain atoms
  EXPECT_EQ(atom_getlong(&x->atoms[0]), 4);
  EXPECT_EQ(atom_getsym(&x->atoms[1]), gensym("x"));
  EXPECT_EQ(x->atoms[2].a_type, A_SEMI);
  ASSERT_NE(x->obj, nullptr);  // the attribute asking for the array gets it whole
  t_atom_long n = 0;
  t_atom *av = nullptr;
  // There is no earlier pointer to compare with, so the array is recognised by its contents, 7 and
  // 8.
  atomarray_getatoms(reinterpret_cast<t_atomarray *>(x->obj), &n, &av);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(atom_getlong(av + 1), 8);

  // Applying the values must not change the entries: "sym" still answers as a string and "arr"
  // still gives its three numbers.
  EXPECT_EQ(dictionary_entryisstring(d, gensym("sym")), 1);
  ASSERT_EQ(dictionary_getatoms(d, gensym("arr"), &n, &av), 0);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(atom_getlong(av + 1), 2);
  object_free(d);
  x->obj = nullptr;
}

// ---- attributes with an initial value ----

TEST_F(AttrArgs, AttributesFromFormats) {
  const t_atom_long vals[2] = {3, 4};
  ASSERT_EQ(
      object_addattr_format(ob(), "extra", gensym("long"), 0, "lL", 2, static_cast<t_atom_long>(2), vals), 0);
  t_atom_long out[4] = {};
  EXPECT_EQ(object_attr_getlong_array(ob(), gensym("extra"), 4, out), 3);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[2], 4);

  t_object *attr =
      attribute_new_format("named", gensym("symbol"), 0, "z", static_cast<const char *>(nullptr));
  ASSERT_NE(attr, nullptr);
  ASSERT_EQ(object_addattr(ob(), attr), 0);
  // A null C string given for "z" becomes the symbol "<NULL>" instead of failing.
  EXPECT_EQ(object_attr_getsym(ob(), gensym("named")), gensym("<NULL>"));

  t_class *c = class_new("aa_fmtclass", nullptr, nullptr, sizeof(t_thing), nullptr, 0);
  ASSERT_EQ(class_addattr_format(c, "level", gensym("float64"), 0, "f", 0.25), 0);
  ASSERT_EQ(class_attr_addattr_format(c, "level", "label", gensym("symbol"), 0, "s", gensym("Level")), 0);
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  // Looks up "label" on the attribute "level" of the class. The atoms are allocated for the
  // caller, who frees them.
  ASSERT_EQ(class_attr_attr_getvalueof(c, gensym("level"), gensym("label"), &ac, &av), 0);
  ASSERT_EQ(ac, 1);
  EXPECT_EQ(atom_getsym(av), gensym("Level"));
  sysmem_freeptr(av);
  // Nothing to add it to: -1, and the new attribute is not kept.
  EXPECT_EQ(class_attr_addattr_format(c, "nosuch", "label", gensym("symbol"), 0, "s", gensym("x")), -1);
  EXPECT_EQ(class_attr_addattr_format(c, nullptr, "label", gensym("symbol"), 0, "s", gensym("x")), -1);
  EXPECT_EQ(object_addattr_format(ob(), nullptr, gensym("long"), 0, "l", 1), -1);
  class_free(c);
}

TEST_F(AttrArgs, AttributesFromOtherValues) {
  x->a = 9;
  // The new attribute starts with what "a" holds at this moment, read from the object in the last
  // argument.
  ASSERT_EQ(object_addattr_attrval(ob(), "copy", gensym("long"), 0, gensym("a"), ob()), 0);
  EXPECT_EQ(object_attr_getlong(ob(), gensym("copy")), 9);
  // Follows on from the line above: "min" is put on the attribute "a" itself and takes its 9 from
  // "copy".
  ASSERT_EQ(object_attr_addattr_attrval(ob(), "a", "min", gensym("long"), 0, gensym("copy"), ob()), 0);
  EXPECT_EQ(object_attr_attr_getlong(ob(), gensym("a"), gensym("min")), 9);
  // Reading the source fails: no attribute is made.
  EXPECT_EQ(object_addattr_attrval(ob(), "bad", gensym("long"), 0, gensym("nosuch"), ob()), -1);
  EXPECT_EQ(object_attr_get(ob(), gensym("bad")), nullptr);
  // Without the name of an attribute to add to, the result is -1 as well.
  EXPECT_EQ(object_attr_addattr_objval(ob(), nullptr, "min", gensym("long"), 0, ob()), -1);
}

}  // namespace
