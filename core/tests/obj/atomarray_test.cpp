// The atom array: building, growing, removing, copying and cloning, and its messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "obj/dataclasses_internal.h"
#include "test_atoms.h"
#include "yol/ext_atomarray.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_string.h"
#include "yol/ext_sysmem.h"

using yoltest::L;
using yoltest::O;
using yoltest::S;

namespace {

template <typename F>
method as_method(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}

// The array's atoms as text: longs as numbers, symbols as their names, objects as "obj".
std::string text(t_atomarray *x) {
  std::string s;
  for (t_atom_long i = 0; i < x->count; ++i) {
    if (i) s += ' ';
    const t_atom &a = x->atoms[i];
    if (a.a_type == A_LONG) s += std::to_string(a.a_w.w_long);
    else if (a.a_type == A_SYM) s += a.a_w.w_sym->s_name;
    else s += "obj";
  }
  return s;
}

struct Freed {
  // The header must come first, since the kernel and the casts below treat a pointer to it as a
  // pointer to the whole object.
  t_object ob;
  // Points to a counter in the test, which has to outlive the object because freeing writes to it.
  int *freed;
};
void freed_free(Freed *x) { ++*x->freed; }
// The generic clone carries the counter pointer over, so freeing a copy counts in the same counter
// as its source.
void *freed_clone(Freed *x) { return object_clone_generic(&x->ob); }

// Objects that count their frees; "clonable" ones answer "object_clone".
Freed *make(bool clonable, int *freed) {
  // Both classes are created once, on the first call, and shared by later ones. They differ just
  // in the "object_clone" method.
  static t_class *plain = class_new("aa_plain", nullptr, as_method(freed_free), sizeof(Freed), nullptr, 0);
  static t_class *cl = [] {
    t_class *c = class_new("aa_clonable", nullptr, as_method(freed_free), sizeof(Freed), nullptr, 0);
    class_addmethod(c, as_method(freed_clone), "object_clone", A_CANT, 0);
    return c;
  }();
  auto *x = static_cast<Freed *>(object_alloc(clonable ? cl : plain));
  x->freed = freed;
  return x;
}

const t_atom kABCD[] = {S("a"), S("b"), S("c"), S("d")};

}  // namespace

TEST(AtomArray, NewCopiesAndOwnsItsBlock) {
  t_atom src[] = {L(1), S("x")};
  t_atomarray *x = atomarray_new(2, src);
  ASSERT_NE(x, nullptr);
  // Changing the source after the call shows that the array holds its own copy of the atoms.
  src[0] = L(99);
  EXPECT_EQ(text(x), "1 x");
  EXPECT_EQ(atomarray_getsize(x), 2);
  EXPECT_EQ(object_classname(x), gensym("atomarray"));
  object_free(x);

  t_atomarray *e = atomarray_new(0, nullptr);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->count, 0);
  // An empty array has no block at all, so code reading atoms must look at count first.
  EXPECT_EQ(e->atoms, nullptr);
  object_free(e);
}

TEST(AtomArray, ChuckIndex) {
  // Indexes run from 0 to count - 1. Index 4 of a four-atom array and -1 are ignored without any
  // change.
  struct {
    t_atom_long index;
    const char *expect;
  } const cases[] = {{1, "a c d"}, {0, "b c d"}, {3, "a b c"}, {4, "a b c d"}, {-1, "a b c d"}};
  for (const auto &c : cases) {
    t_atomarray *x = atomarray_new(4, kABCD);
    atomarray_chuckindex(x, c.index);
    EXPECT_EQ(text(x), c.expect) << c.index;
    object_free(x);
  }
  t_atomarray *one = atomarray_new(1, kABCD);
  atomarray_chuckindex(one, 0);
  EXPECT_EQ(one->count, 0);
  // Removing the last remaining atom brings the array back to the state of a new empty one, with a
  // null block.
  EXPECT_EQ(one->atoms, nullptr);
  object_free(one);
}

TEST(AtomArray, Append) {
  // The array starts without a block, so the first append has to create one rather than enlarge
  // it.
  t_atomarray *x = atomarray_new(0, nullptr);
  t_atom a = S("a"), b = S("x");
  EXPECT_EQ(atomarray_appendatom(x, &a), 0);
  EXPECT_EQ(text(x), "a");
  EXPECT_EQ(atomarray_appendatom(x, &b), 0);
  EXPECT_EQ(text(x), "a x");
  EXPECT_EQ(atomarray_appendatoms(x, 4, kABCD), 0);
  EXPECT_EQ(text(x), "a x a b c d");
  // A null source is accepted when there is nothing to copy, but refused with a count of 2.
  EXPECT_EQ(atomarray_appendatoms(x, 0, nullptr), 0);
  EXPECT_EQ(atomarray_appendatoms(x, 2, nullptr), -1);  // bad input: unchanged
  EXPECT_EQ(text(x), "a x a b c d");
  object_free(x);
}

TEST(AtomArray, GetIndexRangeAndNulls) {
  t_atomarray *x = atomarray_new(4, kABCD);
  t_atom out = L(7);
  struct {
    t_atom_long index;
    // 0 for an index inside the array, -1 for one outside it; index 4 is the first past the end.
    t_yol_err result;
  } const cases[] = {{0, 0}, {3, 0}, {4, -1}, {-1, -1}};
  for (const auto &c : cases) EXPECT_EQ(atomarray_getindex(x, c.index, &out), c.result) << c.index;
  EXPECT_EQ(atomarray_getindex(x, 2, &out), 0);
  EXPECT_EQ(out.a_w.w_sym, gensym("c"));
  EXPECT_EQ(atomarray_getindex(x, 0, nullptr), -1);
  EXPECT_EQ(atomarray_getindex(nullptr, 0, &out), -1);

  // Null arrays where they are accepted.
  t_atom_long n = 0;
  t_atom *av = nullptr;
  EXPECT_EQ(atomarray_setatoms(nullptr, 1, kABCD), -1);
  EXPECT_EQ(atomarray_getatoms(nullptr, &n, &av), -1);
  EXPECT_EQ(atomarray_getatoms(x, nullptr, &av), -1);
  EXPECT_EQ(atomarray_copyatoms(nullptr, &n, &av), -1);
  EXPECT_EQ(atomarray_duplicate(nullptr), nullptr);
  EXPECT_EQ(atomarray_clone(nullptr), nullptr);
  object_free(x);
}

TEST(AtomArray, GetSetAndCopyAtoms) {
  t_atomarray *x = atomarray_new(4, kABCD);
  t_atom_long n = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(atomarray_getatoms(x, &n, &av), 0);
  EXPECT_EQ(n, 4);
  // The pointer leads into the array's own block, so it must not be freed by the caller and may go
  // stale once the array changes.
  EXPECT_EQ(av, x->atoms);  // no copy

  // Allocated copy, then into a caller's buffer of two atoms.
  n = 0;
  av = nullptr;
  ASSERT_EQ(atomarray_copyatoms(x, &n, &av), 0);
  EXPECT_EQ(n, 4);
  EXPECT_NE(av, x->atoms);
  sysmem_freeptr(av);
  t_atom buf[2];
  // Here the count gives the buffer's room, so just the first two of four atoms are copied.
  n = 2;
  av = buf;
  ASSERT_EQ(atomarray_copyatoms(x, &n, &av), 0);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(buf[1].a_w.w_sym, gensym("b"));

  t_atom two[] = {L(5), L(6)};
  // Setting replaces the whole content instead of writing over its start: four atoms become two.
  EXPECT_EQ(atomarray_setatoms(x, 2, two), 0);
  EXPECT_EQ(text(x), "5 6");
  EXPECT_EQ(atomarray_setatoms(x, 0, nullptr), 0);
  EXPECT_EQ(x->count, 0);
  object_free(x);
}

TEST(AtomArray, FunallRereadsTheCount) {
  t_atomarray *x = atomarray_new(4, kABCD);
  struct Ctx {
    t_atomarray *x;
    std::vector<std::string> seen;
  } ctx{x, {}};
  // Each call removes the last atom: a, b are visited, then the count has fallen to 2.
  atomarray_funall(
      x,
      [](t_atom *a, void *arg) -> t_ptr_int {
        auto *c = static_cast<Ctx *>(arg);
        // The name is copied before the removal, because the atom pointer may lead into the block
        // that is about to shrink.
        c->seen.push_back(a->a_w.w_sym->s_name);
        atomarray_chuckindex(c->x, c->x->count - 1);
        return 0;
      },
      &ctx);
  EXPECT_EQ(ctx.seen, (std::vector<std::string>{"a", "b"}));
  object_free(x);
}

TEST(AtomArray, FreeAndDuplicateLeaveObjectsAlive) {
  int freed = 0;
  Freed *o = make(false, &freed);
  t_atom a[] = {O(o), L(1)};
  t_atomarray *x = atomarray_new(2, a);
  t_atomarray *d = atomarray_duplicate(x);
  ASSERT_NE(d, nullptr);
  // A duplicate is shallow: it has its own block of atoms, but its object atoms point to the same
  // objects.
  EXPECT_EQ(d->atoms[0].a_w.w_obj, &o->ob);
  EXPECT_NE(d->atoms, x->atoms);
  object_free(x);
  object_free(d);
  // Freeing both arrays leaves the counter at 0. Arrays do not own the objects they hold, so
  // whoever made an object frees it.
  EXPECT_EQ(freed, 0);
  object_free(o);
  EXPECT_EQ(freed, 1);
}

TEST(AtomArray, CloneClonesObjectsAndPostsTheOthers) {
  int freed = 0;
  Freed *c = make(true, &freed);
  Freed *p = make(false, &freed);
  t_atom a[] = {O(c), L(3), O(p), O(nullptr)};
  t_atomarray *x = atomarray_new(4, a);
  testing::internal::CaptureStdout();  // cpost writes to the standard output only
  t_atomarray *y = atomarray_clone(x);
  const std::string printed = testing::internal::GetCapturedStdout();
  ASSERT_NE(y, nullptr);
  ASSERT_EQ(y->count, 4);
  EXPECT_EQ(x->atoms[0].a_w.w_obj, &c->ob);  // source untouched
  t_object *copy = y->atoms[0].a_w.w_obj;
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, &c->ob);
  EXPECT_EQ(object_classname(copy), gensym("aa_clonable"));
  EXPECT_EQ(y->atoms[1].a_w.w_long, 3);
  EXPECT_EQ(y->atoms[2].a_type, A_OBJ);
  // An object that cannot be cloned leaves a null object atom in its place, so the positions of
  // the later atoms stay the same.
  EXPECT_EQ(y->atoms[2].a_w.w_obj, nullptr);
  EXPECT_NE(printed.find("atomarray_clone: non-clonable entity; class is aa_plain"), std::string::npos);
  EXPECT_NE(printed.find("atomarray_clone: non-clonable entity; class is <NULL>"), std::string::npos);
  // The clone of the object is not owned by the new array either. It is freed here while the test
  // still has its pointer.
  object_free(copy);
  object_free(y);
  object_free(x);
  object_free(c);
  object_free(p);
  // The copy, c and p each count once in the shared counter.
  EXPECT_EQ(freed, 3);
}

TEST(AtomArray, ReplacePoundArgs) {
  t_string *s = string_new("#1-x");
  t_atom a[] = {S("#1"), S("plain"), O(s)};
  t_atomarray *x = atomarray_new(3, a);
  t_atom args[] = {S("zero"), S("one")};
  // Placeholders are replaced in place. "#1" picks args[1], so "zero" at index 0 is not used, and
  // the result 1 reports that something changed.
  EXPECT_EQ(atomarray_replacepoundargs(x, 2, args), 1);
  EXPECT_EQ(x->atoms[0].a_w.w_sym, gensym("one"));
  EXPECT_EQ(x->atoms[1].a_w.w_sym, gensym("plain"));
  ASSERT_TRUE(atomisstring(&x->atoms[2]));  // a new string object; the old one was freed
  EXPECT_STREQ(string_getptr(reinterpret_cast<t_string *>(x->atoms[2].a_w.w_obj)), "one-x");
  // The array will not free the new string, so it is released first and its atom then removed,
  // before the next pass could read a dangling pointer.
  object_free(x->atoms[2].a_w.w_obj);
  atomarray_chuckindex(x, 2);
  // The remaining atoms, "one" and "plain", hold no placeholder, so a second pass reports no
  // change.
  EXPECT_EQ(atomarray_replacepoundargs(x, 2, args), 0);
  object_free(x);
}

TEST(AtomArray, ByNameAndByMessage) {
  // Registers the class, which must happen before object_new can find it by name.
  atomarray_init();
  t_atom two[] = {L(1), L(2)};
  auto *x = static_cast<t_atomarray *>(object_new(CLASS_NOBOX, gensym("atomarray"), 2, two));
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(text(x), "1 2");
  t_atom more = L(3);
  object_method(x, gensym("append"), &more);
  // Messages return a pointer-sized value, here an integer and not an address, so it is cast back.
  EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(x, gensym("getsize"))), 3);
  // The index travels in a pointer-sized argument. Index 0 removes the first atom, turning "1 2 3"
  // into "2 3".
  object_method(x, gensym("chuckindex"), reinterpret_cast<void *>(0));
  EXPECT_EQ(text(x), "2 3");
  // The kernel's value calls reach the array.
  EXPECT_EQ(object_setvalueof(&x->ob, 4, const_cast<t_atom *>(kABCD)), 0);
  t_atom_long n = 0;
  t_atom *av = nullptr;
  EXPECT_EQ(object_getvalueof(&x->ob, &n, &av), 0);
  EXPECT_EQ(n, 4);
  // Unlike atomarray_getatoms, the value call hands out a block of its own that the caller must
  // free.
  sysmem_freeptr(av);
  auto *y = static_cast<t_atomarray *>(object_clone(&x->ob));
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(text(y), "a b c d");
  object_method(x, gensym("clear"));
  EXPECT_EQ(x->count, 0);
  object_free(y);
  object_free(x);
}
