// Attribute objects: every value type at an offset, arrays with and without a count field, the
// self-storing attribute, filters, attribute messages through dispatch and object_method, names,
// notifications and the bound on filtered sets.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "console_capture.h"
#include "obj/attr_internal.h"
#include "obj/class_internal.h"
#include "obj/obex_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

// One field per attribute value type, found by offsetof when the class is built. ob has to stay
// first, because the same address is used both as a Thing and as a t_object.
struct Thing {
  t_object ob;
  char c;
  t_atom_long l;
  float f32;
  double f64;
  t_symbol *s;
  void *p;
  t_object *o;
  t_atom a;
  // The 4 here and in fixed must match the maximum given to attr_offset_array_new in thing_class,
  // since the attribute writes up to that many elements from the offset it was told.
  t_atom_long arr[4];
  t_atom_long arrcount;
  double fixed[4];
  // what "dumpout" received
  t_symbol *dumped;
  // Together with dumped and dumpedfirst this holds one reply: a second "dumpout" overwrites the
  // first.
  t_atom_long dumpedcount;
  t_atom dumpedfirst;
};

// Takes the reply to a "get" message: typedmess with "getl" comes back here with the attribute's
// name and its values, which the test then reads from the object.
void thing_dumpout(Thing *x, t_symbol *name, t_atom_long argc, t_atom *argv) {
  x->dumped = name;
  x->dumpedcount = argc;
  // A reply without values leaves the earlier dumpedfirst in place, so check dumpedcount before
  // trusting it.
  if (argc > 0) x->dumpedfirst = argv[0];
}

// Builds the class on the first call and returns the same one afterwards. All tests of this file
// share it, so a filter or an attribute put on one of its attributes outlives the test unless that
// test takes it off again.
t_class *thing_class() {
  static t_class *c = [] {
    attr_init();
    t_class *k = class_new("attrtest_thing", nullptr, nullptr, sizeof(Thing), nullptr, 0);
    class_addmethod(k, yol_method(thing_dumpout), "dumpout", A_CANT, 0);
    struct Def {
      const char *name, *type;
      std::size_t off;
    };
    // These eight, with arr, fixed and hidden below, make eleven class attributes.
    // SelfStoringInstanceAttribute counts them, so adding one here changes the total it expects.
    const Def defs[] = {{"c", "char", offsetof(Thing, c)},      {"l", "long", offsetof(Thing, l)},
                        {"f32", "float32", offsetof(Thing, f32)}, {"f64", "float64", offsetof(Thing, f64)},
                        {"s", "symbol", offsetof(Thing, s)},    {"p", "pointer", offsetof(Thing, p)},
                        {"o", "object", offsetof(Thing, o)},    {"a", "atom", offsetof(Thing, a)}};
    for (const Def &d : defs)
      EXPECT_EQ(class_addattr(k, attr_offset_new(d.name, gensym(d.type), 0, nullptr, nullptr,
                                                 static_cast<t_ptr_int>(d.off))),
                0);
    // The first offset names the field that holds how many elements are in use, the second the
    // elements themselves.
    class_addattr(k, attr_offset_array_new("arr", gensym("long"), 4, 0, nullptr, nullptr,
                                           offsetof(Thing, arrcount), offsetof(Thing, arr)));
    // A count offset of 0 means there is no count field: reading gives all four elements however
    // few were set.
    class_addattr(k, attr_offset_array_new("fixed", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                           offsetof(Thing, fixed)));
    // Shares its storage with "l". A refused set of "hidden" can therefore be checked by looking
    // at x->l.
    class_addattr(k, attr_offset_new("hidden", gensym("long"), ATTR_SET_OPAQUE_USER | ATTR_GET_OPAQUE_USER,
                                     nullptr, nullptr, offsetof(Thing, l)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Records every notification while it lives.
struct NotifySpy {
  // Static because the hook is a plain function with no way to reach the spy. Each pair is the
  // object that notified and the data sent along, which for "attr_modified" is the attribute
  // object.
  static inline std::vector<std::pair<t_object *, t_object *>> seen;
  t_obex_hooks saved{};
  // Stands in for the notify hook and does not pass the call on to the one it replaced. Other
  // messages are dropped and answered with 0.
  static t_yol_err record(t_object *x, t_symbol *msg, void *data) {
    if (msg == gensym("attr_modified")) seen.emplace_back(x, static_cast<t_object *>(data));
    return 0;
  }
  NotifySpy() {
    seen.clear();
    obex_gethooks(&saved);
    // Starting from a copy of the current hooks keeps the others working; only notify is
    // exchanged.
    t_obex_hooks h = saved;
    h.notify = record;
    obex_sethooks(&h);
  }
  // Puts back the whole set as it was at construction, so hooks that a test changed after creating
  // the spy are undone here too.
  ~NotifySpy() { obex_sethooks(&saved); }
};

// Gives each test a new Thing of the shared class. Values and instance attributes go away with the
// object, changes to class attributes do not.
class Attr : public ::testing::Test {
 protected:
  void SetUp() override { x = static_cast<Thing *>(object_alloc(thing_class())); ASSERT_NE(x, nullptr); }
  void TearDown() override { object_free(x); }
  t_object *obj() { return &x->ob; }
  // Returns the error code instead of asserting on it, so tests can also use it for sets that must
  // fail. An empty list becomes a set with a count of 0.
  t_yol_err set(const char *name, std::vector<t_atom> v) {
    return object_attr_setvalueof(obj(), gensym(name), static_cast<t_atom_long>(v.size()), v.data());
  }
  std::vector<t_atom> get(const char *name) {
    t_atom_long ac = 0;
    // A null pointer and a count of 0 ask the getter to allocate the atoms. The caller then owns
    // them, hence the copy into a vector and sysmem_freeptr below.
    t_atom *av = nullptr;
    EXPECT_EQ(object_attr_getvalueof(obj(), gensym(name), &ac, &av), 0);
    std::vector<t_atom> out(av, av + ac);
    if (av) sysmem_freeptr(av);
    return out;
  }
  Thing *x = nullptr;
};

t_atom L(t_atom_long v) { t_atom a; atom_setlong(&a, v); return a; }
t_atom F(double v) { t_atom a; atom_setfloat(&a, v); return a; }
t_atom S(const char *s) { t_atom a; atom_setsym(&a, gensym(s)); return a; }
// Takes a void pointer so that the address of a plain int can be stored as well as an object.
t_atom O(void *o) { t_atom a; atom_setobj(&a, o); return a; }

TEST_F(Attr, EveryTypeAtAnOffsetRoundTrips) {
  int dummy = 0;
  struct Case {
    const char *name;
    t_atom in;
    short type;
    double expect;  // numbers
  };
  // A char keeps the low 8 bits and reads back unsigned: 300 - 256 gives 44, and -1 gives 255.
  // Floats set on integer types lose their fraction, so 65.9 gives 65 and 2.9 gives 2.
  const Case cases[] = {{"c", L(300), A_LONG, 44}, {"c", L(-1), A_LONG, 255}, {"c", F(65.9), A_LONG, 65},
                        {"l", L(-7), A_LONG, -7},  {"l", F(2.9), A_LONG, 2},    {"f32", F(1.5), A_FLOAT, 1.5},
                        {"f32", L(3), A_FLOAT, 3}, {"f64", F(0.25), A_FLOAT, 0.25}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(set(c.name, {c.in}), 0);
    auto v = get(c.name);
    ASSERT_EQ(v.size(), 1u);
    // The integer types must answer with a long atom and the float types with a float atom,
    // whichever kind was set: f32 set with the long 3 reads back as a float.
    EXPECT_EQ(v[0].a_type, c.type);
    EXPECT_DOUBLE_EQ(atom_getfloat(&v[0]), c.expect);
  }
  // Depends on the order of the table: its last "c" row left 65 behind.
  EXPECT_EQ(x->c, static_cast<char>(65));
  ASSERT_EQ(set("s", {S("foo")}), 0);
  EXPECT_EQ(x->s, gensym("foo"));
  EXPECT_EQ(atom_getsym(&get("s")[0]), gensym("foo"));
  ASSERT_EQ(set("p", {O(&dummy)}), 0);
  EXPECT_EQ(get("p")[0].a_w.w_obj, static_cast<void *>(&dummy));
  ASSERT_EQ(set("o", {O(obj())}), 0);
  EXPECT_EQ(x->o, obj());
  ASSERT_EQ(set("a", {S("bar")}), 0);
  EXPECT_EQ(x->a.a_type, A_SYM);
  EXPECT_EQ(get("a")[0].a_w.w_sym, gensym("bar"));
  // A lent buffer is used as it is.
  t_atom buf[2];
  // A pointer that is not null, with its capacity in n, lends the getter a buffer. n changes from
  // the 2 atoms offered to the 1 written, and bp must still point to buf, so there is nothing to
  // free.
  t_atom *bp = buf;
  t_atom_long n = 2;
  EXPECT_EQ(object_attr_getvalueof(obj(), gensym("l"), &n, &bp), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(bp, buf);
  // Offset setters refuse an empty set.
  EXPECT_EQ(set("l", {}), -2);
}

TEST_F(Attr, MissingAttributeAndNullArgumentsFail) {
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  // A name that is not found and a null object give -1, while a null attribute handed to an add
  // function gives -2.
  EXPECT_EQ(object_attr_getvalueof(obj(), gensym("nosuch"), &ac, &av), -1);
  EXPECT_EQ(set("nosuch", {L(1)}), -1);
  EXPECT_EQ(object_attr_setvalueof(nullptr, gensym("l"), 0, nullptr), -1);
  EXPECT_EQ(object_attr_get(nullptr, gensym("l")), nullptr);
  EXPECT_EQ(class_addattr(nullptr, nullptr), -2);
  EXPECT_EQ(object_addattr(obj(), nullptr), -2);
}

TEST_F(Attr, ArraysWithAndWithoutCountField) {
  // The first set fills all four elements so that the shorter one after it has something to clear:
  // 1 2 3 4 becomes 7 8 0 0.
  ASSERT_EQ(set("fixed", {F(1), F(2), F(3), F(4)}), 0);
  ASSERT_EQ(set("fixed", {F(7), F(8)}), 0);
  auto v = get("fixed");
  // Four values although two were set, since "fixed" has no count field to say otherwise.
  ASSERT_EQ(v.size(), 4u);
  EXPECT_DOUBLE_EQ(atom_getfloat(&v[1]), 8.0);
  EXPECT_DOUBLE_EQ(atom_getfloat(&v[2]), 0.0);
  EXPECT_DOUBLE_EQ(atom_getfloat(&v[3]), 0.0);

  ASSERT_EQ(set("arr", {L(5), L(6)}), 0);
  // With a count field the number of values set is stored beside them, and reading returns just
  // those.
  EXPECT_EQ(x->arrcount, 2);
  EXPECT_EQ(get("arr").size(), 2u);
  // More than the maximum: the maximum is written, nothing past the array.
  ASSERT_EQ(set("arr", {L(1), L(2), L(3), L(4), L(5), L(6)}), 0);
  // Six values were sent for four places. The count must say 4, because a stored 6 would make
  // later reads run past arr.
  EXPECT_EQ(x->arrcount, 4);
  EXPECT_EQ(x->arr[3], 4);
  // A corrupt count field is clamped when read.
  x->arrcount = 99;
  EXPECT_EQ(get("arr").size(), 4u);
}

TEST_F(Attr, SelfStoringInstanceAttribute) {
  // Made without an offset, this attribute keeps its values in itself rather than in a field of
  // Thing.
  t_object *a = attribute_new("mine", gensym("float64"), 0, nullptr, nullptr);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(object_addattr(obj(), a), 0);
  EXPECT_EQ(object_attr_get(obj(), gensym("mine")), a);
  auto v = get("mine");
  ASSERT_EQ(v.size(), 1u);  // one zeroed element
  EXPECT_DOUBLE_EQ(atom_getfloat(&v[0]), 0.0);
  ASSERT_EQ(set("mine", {F(1), F(2), F(3)}), 0);
  v = get("mine");
  ASSERT_EQ(v.size(), 3u);
  EXPECT_DOUBLE_EQ(atom_getfloat(&v[2]), 3.0);
  // object_method returns pointer-wide values, so a number has to be cast back before it is
  // compared.
  EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(a, gensym("getsize"))), 3);
  // Growing from 3 to 5 keeps the values there are and zeroes the new ones, giving 1 2 3 0 0. The
  // cast matters because the argument is read as pointer-wide from a variable argument list.
  object_method(a, gensym("size"), static_cast<t_ptr_int>(5));
  v = get("mine");
  ASSERT_EQ(v.size(), 5u);
  EXPECT_DOUBLE_EQ(atom_getfloat(&v[2]), 3.0);
  EXPECT_DOUBLE_EQ(atom_getfloat(&v[4]), 0.0);
  // Setting no values empties this attribute and succeeds, unlike the offset setter, which answers
  // -2.
  ASSERT_EQ(set("mine", {}), 0);
  EXPECT_TRUE(get("mine").empty());

  // Names: class names, then the instance one.
  t_atom_long n = 0;
  // Null asks for an allocated array of names, which the caller frees.
  t_symbol **names = nullptr;
  ASSERT_EQ(object_attr_getnames(obj(), &n, &names), 0);
  // Eleven attributes from thing_class and the one added here.
  ASSERT_EQ(n, 12);
  EXPECT_EQ(names[n - 1], gensym("mine"));
  sysmem_freeptr(names);

  // A clone keeps its own copy of the storage.
  set("mine", {F(9)});
  // Cloned while "mine" holds 9. The original is then set to 1, so a clone that shared the storage
  // would read 1 below.
  auto *c = static_cast<t_object *>(object_clone(a));
  ASSERT_NE(c, nullptr);
  set("mine", {F(1)});
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  // The clone is not attached to any object and cannot be found by name, so its "get" is called
  // directly, with the object, the count and the atom pointer as arguments.
  ASSERT_EQ(reinterpret_cast<t_ptr_int>(object_method(c, gensym("get"), obj(), &ac, &av)), 0);
  ASSERT_EQ(ac, 1);
  EXPECT_DOUBLE_EQ(atom_getfloat(av), 9.0);
  sysmem_freeptr(av);
  // Nothing took over the clone, so it is freed here. The original belongs to the object it was
  // added to.
  object_free(c);

  EXPECT_EQ(object_deleteattr(obj(), gensym("mine")), 0);
  EXPECT_EQ(object_attr_get(obj(), gensym("mine")), nullptr);
}

TEST_F(Attr, MethodsOfAttributeObjects) {
  t_object *a = class_attr_get(thing_class(), gensym("hidden"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(object_method(a, gensym("getname")), gensym("hidden"));
  EXPECT_EQ(object_method(a, gensym("gettype")), gensym("long"));
  // The two opaque flags keep users away but not the program: "usercanset" answers 0 while
  // "canset" does not.
  EXPECT_EQ(object_method(a, gensym("usercanset")), nullptr);
  EXPECT_NE(object_method(a, gensym("canset")), nullptr);
  EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(a, gensym("getmethodtype"), gensym("get"))), 8);
  EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(a, gensym("class_attribute"))), 1);
  EXPECT_EQ(object_attr_usercanset(obj(), gensym("hidden")), 0);
  EXPECT_EQ(object_attr_usercanset(obj(), gensym("l")), 1);

  t_object *b = attribute_new("k", gensym(""), ATTR_SET_USURP | ATTR_SET_DEFER, nullptr, nullptr);
  EXPECT_EQ(object_method(b, gensym("gettype")), gensym("atom"));
  // The answer depends on the flags: 66 for this setter, made with usurp and defer, against 8 for
  // the getter of "hidden", which has neither.
  EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(b, gensym("getmethodtype"), gensym("set"))), 66);
  // getformat: dollar arguments 1..n, n clamped to 9.
  object_method(b, gensym("size"), static_cast<t_ptr_int>(20));
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(reinterpret_cast<t_ptr_int>(object_method(b, gensym("getformat"), obj(), &ac, &av)), 0);
  // Size 20 is cut to 9 dollar arguments. The last one, av[8], carries its argument number 9 in
  // w_long.
  ASSERT_EQ(ac, 9);
  EXPECT_EQ(av[8].a_type, A_DOLLAR);
  EXPECT_EQ(av[8].a_w.w_long, 9);
  sysmem_freeptr(av);
  object_free(b);

  // Capture begins just before the call that reports, so the list holds this one message: an
  // unknown type gives size 0 and is named on the console.
  yoltest::ConsoleCapture cap;
  EXPECT_EQ(attribute_sizeof(gensym("bogus")), 0u);
  EXPECT_EQ(cap.texts(), std::vector<std::string>{"attribute: unknown type 'bogus'"});
}

TEST_F(Attr, ClipFilters) {
  // This is the class's own attribute, so the filters set below apply to all its objects until
  // they are removed at the end.
  t_object *a = class_attr_get(thing_class(), gensym("l"));
  t_object *f = attr_filter_clip_new();
  ASSERT_NE(f, nullptr);
  t_atom type = S("long");
  // A filter's settings are themselves attributes. With type "long" the clipped value becomes an
  // integer, which is why 0.7 arrives in x->l as 0.
  ASSERT_EQ(object_attr_setvalueof(f, gensym("type"), 1, &type), 0);
  ASSERT_EQ(reinterpret_cast<t_ptr_int>(object_method(a, gensym("filterset"), f)), 0);
  std::vector<t_atom> in{F(0.7)};
  ASSERT_EQ(object_attr_setvalueof(obj(), gensym("l"), 1, in.data()), 0);
  EXPECT_EQ(x->l, 0);
  EXPECT_FLOAT_EQ(in[0].a_w.w_float, 0.7f);  // the caller's atoms stay as they were
  set("l", {L(5)});
  // No limits were set, so the filter's defaults of 0 and 1 show here: 5 becomes 1, and -3 below
  // becomes 0.
  EXPECT_EQ(x->l, 1);
  set("l", {L(-3)});
  EXPECT_EQ(x->l, 0);
  object_method(a, gensym("filterset"), nullptr);  // removes (and frees) it
  set("l", {L(5)});
  EXPECT_EQ(x->l, 5);

  // Scaling on set, the inverse on get, on a float64 attribute.
  t_object *fa = class_attr_get(thing_class(), gensym("f64"));
  t_object *fs = attr_filter_clip_new();
  // The setting side multiplies by 100 and then clips at 100: 0.5 is stored as 50, while 2 becomes
  // 200 and is stored as 100. Clipping first would have given the same 100 for 2, but 50 only for
  // 0.5.
  t_atom sc = F(100), mx = F(100), one = L(1);
  object_attr_setvalueof(fs, gensym("scale"), 1, &sc);
  object_attr_setvalueof(fs, gensym("max"), 1, &mx);
  object_attr_setvalueof(fs, gensym("usescale"), 1, &one);
  t_object *fg = attr_filter_clip_new();
  t_atom inv = F(0.01), zero = L(0);
  object_attr_setvalueof(fg, gensym("scale"), 1, &inv);
  object_attr_setvalueof(fg, gensym("usescale"), 1, &one);
  // The reading side must not clip: with the default maximum of 1 switched on, it would depend on
  // the order of scaling and clipping whether 50 comes back as 0.5.
  object_attr_setvalueof(fg, gensym("usemin"), 1, &zero);
  object_attr_setvalueof(fg, gensym("usemax"), 1, &zero);
  object_method(fa, gensym("filterset"), fs);
  object_method(fa, gensym("filterget"), fg);
  set("f64", {F(0.5)});
  EXPECT_DOUBLE_EQ(x->f64, 50.0);
  // 0.01 has no exact binary form, so the product is compared within a tolerance.
  EXPECT_NEAR(atom_getfloat(&get("f64")[0]), 0.5, 1e-6);
  set("f64", {L(2)});
  EXPECT_DOUBLE_EQ(x->f64, 100.0);
  EXPECT_NEAR(atom_getfloat(&get("f64")[0]), 1.0, 1e-6);
  // Both sides are taken off again because the attribute belongs to the shared class.
  object_method(fa, gensym("filterset"), nullptr);
  object_method(fa, gensym("filterget"), nullptr);

  // Something that does not answer "filter" is refused.
  EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(a, gensym("filterset"), obj())), -1);
}

// Changes the atoms in place, which is how a procedure filter hands back its result.
t_yol_err double_all(t_object *, t_object *, t_atom_long argc, t_atom *argv) {
  for (t_atom_long i = 0; i < argc; ++i) atom_setlong(argv + i, atom_getlong(argv + i) * 2);
  return 0;
}

TEST_F(Attr, ProcedureFilterAndTheBoundOnFilteredSets) {
  t_object *a = attribute_new("big", gensym("long"), 0, nullptr, nullptr);
  ASSERT_EQ(object_addattr(obj(), a), 0);
  // The filter is passed straight to the attribute, which keeps it; the test does not free it.
  ASSERT_EQ(reinterpret_cast<t_ptr_int>(object_method(a, gensym("filterset"), attr_filter_proc_new(yol_method(double_all)))), 0);
  std::vector<t_atom> many(1000);
  for (std::size_t i = 0; i < many.size(); ++i) atom_setlong(&many[i], static_cast<t_atom_long>(i));
  ASSERT_EQ(object_attr_setvalueof(obj(), gensym("big"), 1000, many.data()), 0);
  auto v = get("big");
  ASSERT_EQ(v.size(), 256u);  // a filtered set works on at most 256 atoms
  // The input holds 0 to 999, each equal to its index, so the last value kept is 255 * 2 = 510.
  // The caller's own element must still be 255, which shows the filter worked on a copy.
  EXPECT_EQ(atom_getlong(&v[255]), 510);
  EXPECT_EQ(atom_getlong(&many[255]), 255);
  // A negative count is taken as no values: the call succeeds and empties the attribute.
  EXPECT_EQ(object_attr_setvalueof(obj(), gensym("big"), -5, many.data()), 0);
  EXPECT_TRUE(get("big").empty());
}

TEST_F(Attr, MessagesReachAttributesAndNotify) {
  NotifySpy spy;
  t_atom v = L(42);
  // A message named after the attribute sets it; "get" in front of the name asks for it, and the
  // answer comes through thing_dumpout.
  typedmess(obj(), gensym("l"), 1, &v);
  EXPECT_EQ(x->l, 42);
  typedmess(obj(), gensym("getl"), 0, nullptr);
  EXPECT_EQ(x->dumped, gensym("l"));
  EXPECT_EQ(x->dumpedcount, 1);
  EXPECT_EQ(atom_getlong(&x->dumpedfirst), 42);

  // object_method reaches the setter with the attribute after the object.
  t_atom w = L(9);
  // The arguments are those of the setter without the attribute itself, which is put in between:
  // object, attribute, count, atoms.
  object_method(obj(), gensym("l"), static_cast<t_ptr_int>(1), &w);
  EXPECT_EQ(x->l, 9);
  set("c", {L(1)});
  // Three sets were made: "l" by typedmess, "l" by object_method and "c" by name. Reading with
  // "getl" adds no entry.
  ASSERT_EQ(spy.seen.size(), 3u);
  EXPECT_EQ(spy.seen[0].first, obj());
  EXPECT_EQ(spy.seen[0].second, class_attr_get(thing_class(), gensym("l")));
  EXPECT_EQ(spy.seen[2].second, class_attr_get(thing_class(), gensym("c")));

  // Users may not set "hidden": no method, nothing reported, nothing changed.
  yoltest::ConsoleCapture cap;
  t_atom h = L(77);
  typedmess(obj(), gensym("hidden"), 1, &h);
  // Still 9 from the object_method call, since "hidden" would have written 77 into the same field.
  EXPECT_EQ(x->l, 9);
  EXPECT_EQ(cap.count(), 0u);
  typedmess(obj(), gensym("nosuch"), 1, &h);
  EXPECT_EQ(cap.count(), 1u);  // "doesn't understand"

  t_object *attr = nullptr;
  t_atom_long get = 0;
  // The "get" prefix is split off: the attribute comes back through attr, and get becomes 1 to
  // tell reading from setting.
  EXPECT_NE(object_attr_method(obj(), gensym("getf64"), &attr, &get), nullptr);
  EXPECT_EQ(get, 1);
  EXPECT_EQ(attr, class_attr_get(thing_class(), gensym("f64")));
}

TEST_F(Attr, TextOfValues) {
  t_object *a = attribute_new("ten", gensym("long"), 0, nullptr, nullptr);
  ASSERT_EQ(object_addattr(obj(), a), 0);
  std::vector<t_atom> v;
  for (int i = 1; i <= 10; ++i) v.push_back(L(i));
  set("ten", v);
  // 0 stands for no limit, in atoms as well as in characters.
  struct Case {
    t_ptr_int maxatoms, maxchars;
    const char *expect;
  };
  // The limit of 5 characters covers "1 2 3", and the mark for the rest is added after it, so the
  // result is longer than maxchars.
  const Case cases[] = {{4, 0, "1 2 3 4 ..."}, {0, 0, "1 2 3 4 5 6 7 8 9 10"}, {0, 5, "1 2 3 ..."}};
  for (const Case &c : cases) {
    // Size 0 and a null pointer ask for an allocated string, freed at the end of each round.
    t_ptr_size size = 0;
    char *text = nullptr;
    ASSERT_EQ(reinterpret_cast<t_ptr_int>(object_method(a, gensym("gettext"), obj(), &size, &text, c.maxatoms,
                                                        c.maxchars, static_cast<t_ptr_int>(0))),
              0);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, c.expect);
    sysmem_freeptr(text);
  }
  // A lent buffer is never overrun.
  char small[6];
  char *sp = small;
  // On the way in, size is the room in the lent buffer: 6 bytes take the five characters of "1 2
  // 3" and the closing zero, leaving no room for the dots.
  t_ptr_size size = sizeof small;
  object_method(a, gensym("gettext"), obj(), &size, &sp, static_cast<t_ptr_int>(4), static_cast<t_ptr_int>(0),
                static_cast<t_ptr_int>(0));
  EXPECT_STREQ(small, "1 2 3");
}

TEST_F(Attr, AttributesOfAttributes) {
  t_object *a = class_attr_get(thing_class(), gensym("f32"));
  t_object *label = attribute_new("label", gensym("symbol"), 0, nullptr, nullptr);
  // An attribute is an object too, so it takes attributes by the same call and answers the same
  // getters and setters.
  ASSERT_EQ(object_addattr(a, label), 0);
  t_atom s = S("Gain");
  ASSERT_EQ(object_attr_setvalueof(a, gensym("label"), 1, &s), 0);
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(object_attr_getvalueof(a, gensym("label"), &ac, &av), 0);
  ASSERT_EQ(ac, 1);
  EXPECT_EQ(atom_getsym(av), gensym("Gain"));
  sysmem_freeptr(av);
  // A clone of the attribute carries its own attributes along.
  auto *c = static_cast<t_object *>(object_clone(a));
  ASSERT_NE(c, nullptr);
  EXPECT_NE(object_attr_get(c, gensym("label")), nullptr);
  object_free(c);
  // Still there after the clone was freed, so the clone had its own. It must go because "f32"
  // belongs to the shared class.
  EXPECT_EQ(object_deleteattr(a, gensym("label")), 0);
}

// An object of another class added as an attribute is asked its name by message, as the kernel's
// own attribute objects answer it: it is found under the name it gives.
struct Standin {
  t_object ob;
  t_symbol *name;
};
// Reached by the message "getname"; without it there would be no name to find the object under.
t_symbol *standin_getname(Standin *x) { return x->name; }

TEST_F(Attr, AnAttributeOfAnotherClassIsAskedItsName) {
  static t_class *c = [] {
    t_class *k = class_new("attrtest_standin", nullptr, nullptr, sizeof(Standin), nullptr, 0);
    class_addmethod(k, yol_method(standin_getname), "getname", A_CANT, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *standin = static_cast<Standin *>(object_alloc(c));
  ASSERT_NE(standin, nullptr);
  standin->name = gensym("standin_name");
  t_object *a = class_attr_get(thing_class(), gensym("f64"));
  ASSERT_EQ(object_addattr(a, &standin->ob), 0);
  EXPECT_EQ(object_attr_get(a, gensym("standin_name")), &standin->ob);
  EXPECT_EQ(attr_symcompare(&standin->ob, gensym("standin_name")), 1);
  EXPECT_EQ(object_deleteattr(a, gensym("standin_name")), 0);  // frees the stand-in
}

// An old object box holding a thing: setting through the box notifies the box.
t_object *s_held = nullptr;
// Ignores which box is asked and returns s_held. It is a plain function, so the held object has to
// be passed through that static.
t_object *held_by_box(t_object *) { return s_held; }

TEST_F(Attr, SettingThroughABoxNotifiesTheBox) {
  static t_class *boxclass = class_new("newobj", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  auto *box = static_cast<t_object *>(object_alloc(boxclass));
  ASSERT_NE(box, nullptr);
  NotifySpy spy;
  t_obex_hooks h;
  // Read after the spy was made, so the copy already contains its notify function and setting it
  // again keeps the recording. The spy's destructor later removes both changes.
  obex_gethooks(&h);
  h.box_object = held_by_box;
  obex_sethooks(&h);
  s_held = obj();
  t_atom v = L(12);
  // The box has no "l" of its own; the value lands in the object it holds.
  EXPECT_EQ(object_attr_setvalueof(box, gensym("l"), 1, &v), 0);
  EXPECT_EQ(x->l, 12);
  // Just one notification, from the box: the held object does not send another.
  ASSERT_EQ(spy.seen.size(), 1u);
  EXPECT_EQ(spy.seen[0].first, box);
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  EXPECT_EQ(object_attr_getvalueof(box, gensym("l"), &ac, &av), 0);
  EXPECT_EQ(atom_getlong(av), 12);
  sysmem_freeptr(av);
  // The hook stays in place until the spy is destroyed, so the held object is cleared before the
  // box is freed.
  s_held = nullptr;
  object_free(box);
}

TEST_F(Attr, StickyAttributesGoOnEveryAttributeAddedAfterThem) {
  t_class *c = class_new("attrtest_sticky", nullptr, nullptr, sizeof(Thing), nullptr, 0);
  t_object *cat = attribute_new("category", gensym("symbol"), 0, nullptr, nullptr);
  t_atom v = S("Color");
  // The category gets its value before it is made sticky, through its own "set" because it is not
  // attached to anything yet.
  object_method(cat, gensym("set"), obj(), static_cast<t_ptr_int>(1), &v);
  ASSERT_EQ(class_sticky(c, gensym("sticky_attr"), gensym("category"), cat), 0);
  ASSERT_EQ(class_addattr(c, attr_offset_new("l", gensym("long"), 0, nullptr, nullptr, offsetof(Thing, l))), 0);
  // Ends the sticky range: "l" was added before this and carries the category, "c" comes after it
  // and must not.
  class_sticky_clear(c, gensym("sticky_attr"), nullptr);
  ASSERT_EQ(class_addattr(c, attr_offset_new("c", gensym("char"), 0, nullptr, nullptr, offsetof(Thing, c))), 0);
  t_object *withcat = class_attr_get(c, gensym("l"));
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(object_attr_getvalueof(withcat, gensym("category"), &ac, &av), 0);
  EXPECT_EQ(atom_getsym(av), gensym("Color"));
  sysmem_freeptr(av);
  EXPECT_EQ(object_attr_get(class_attr_get(c, gensym("c")), gensym("category")), nullptr);
  // Adding an attribute of the same name replaces (and frees) the earlier one.
  ASSERT_EQ(class_addattr(c, attr_offset_new("c", gensym("long"), 0, nullptr, nullptr, offsetof(Thing, l))), 0);
  // The type tells the two apart: the first "c" was a char, its replacement is a long.
  EXPECT_EQ(object_method(class_attr_get(c, gensym("c")), gensym("gettype")), gensym("long"));
  class_free(c);
}

TEST_F(Attr, PrintsClassAttributes) {
  ::testing::internal::CaptureStdout();
  class_print_attrs(thing_class());
  // Console output may still be waiting, so it is flushed before the capture ends.
  console_flush();
  const std::string out = ::testing::internal::GetCapturedStdout();
  // rfind from position 0 can match only at the start, so this checks what the output begins with.
  EXPECT_EQ(out.rfind("CLASS: attrtest_thing\n", 0), 0u) << out;
  EXPECT_NE(out.find("\n     attribute: name=arr type=long\n"), std::string::npos) << out;
}

}  // namespace
