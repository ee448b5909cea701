// The expression interface that other code uses: expr_new, expr_eval, atoex, extoa; and that an
// evaluation allocates nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "expr_fixture.h"
#include "obj/asan_internal.h"
#include "obj/atom_internal.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_inlet.h"
#include "yol/ext_outlet.h"
#include "test_atoms.h"

using exprtest::Table;
using yoltest::ConsoleCapture;
using yoltest::F;
using yoltest::L;
using yoltest::O;
using yoltest::S;

#if !defined(YOL_ASAN)
// Counts the allocations made while counting is on (the sanitizer build has its own allocator).
extern "C" void *__libc_malloc(size_t);
extern "C" void *__libc_calloc(size_t, size_t);
extern "C" void *__libc_realloc(void *, size_t);
namespace {
// Both counters are constant-initialized, so the replacements below can read them even for
// allocations made by static constructors before main.
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocs{0};
}  // namespace
// Defined in the test program, this takes the place of glibc's malloc for the whole process, so
// allocations inside the expression library are counted too. It must forward to __libc_malloc,
// since calling malloc here would recurse without end. free needs no counterpart: the blocks still
// come from glibc's own heap.
extern "C" void *malloc(size_t n) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}
extern "C" void *calloc(size_t n, size_t m) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(n, m);
}
// Every call counts, even one that resizes the block in place.
extern "C" void *realloc(void *p, size_t n) {
  if (g_counting.load(std::memory_order_relaxed)) g_allocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}
#endif

namespace {

class ExprInterface : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { exprtest::start(); }

  // The atoms of a box text.
  static std::vector<t_atom> atoms(const char *text) {
    t_atom av[64];
    t_atom_long ac = 0;
    // At most 64 atoms are stored; ac then tells how many of av are filled, and only those are
    // copied out.
    text_toatoms_bounded(text, &ac, av, 64);
    return std::vector<t_atom>(av, av + ac);
  }
  // Goes from box text to atoms to object, so quotes meant for the expression must be escaped in
  // the text. types needs room for nine atoms, one per slot. The caller frees the object; the
  // atoms themselves are gone once this returns.
  static t_object *make(const char *text, t_atom types[9]) {
    std::vector<t_atom> a = atoms(text);
    return static_cast<t_object *>(expr_new(static_cast<t_atom_long>(a.size()), a.data(), types));
  }
  // Puts the kind before the value, so that an integer 5 and a float 5 compare as different. %g
  // drops trailing zeros: 12.0 becomes "float 12".
  static std::string text(const t_atom &a) {
    char b[64];
    switch (a.a_type) {
      case A_NOTHING:
        return "nothing";
      case A_LONG:
        return "long " + std::to_string(a.a_w.w_long);
      case A_FLOAT:
        std::snprintf(b, sizeof b, "float %g", static_cast<double>(a.a_w.w_float));
        return b;
      case A_SYM:
        return std::string("sym ") + (a.a_w.w_sym ? a.a_w.w_sym->s_name : "(null)");
      default:
        return "type " + std::to_string(a.a_type);
    }
  }
};

TEST_F(ExprInterface, NewReportsTheSlotKinds) {
  struct Case {
    const char *text;
    std::vector<short> kinds;
  };
  // A kind's position is its slot number minus one: $i3 fills entry 2 and $s9 entry 8, even though
  // $s9 stands inside quotes.
  const Case cases[] = {
      {"$i1 * 3 + $f2 / 2.", {1, 2, 0, 0, 0, 0, 0, 0, 0}},
      {"$s1[0] + $~2", {3, 4, 0, 0, 0, 0, 0, 0, 0}},
      {"$i3 + size(\\\"$s9\\\")", {0, 0, 1, 0, 0, 0, 0, 0, 3}},  // quotes escaped in box text
      {"1 + 1", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    t_atom types[9];
    // Filled with a kind other than 0 beforehand, so the zeros expected below show that expr_new
    // also writes the slots the expression doesn't name.
    for (t_atom &t : types) t = L(99);
    t_object *x = make(c.text, types);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(object_classname(x), gensym("expr"));
    // One inlet however many slots are named: here the values arrive through expr_eval's atoms,
    // not through inlets.
    EXPECT_EQ(inlet_count(x), 1);
    EXPECT_EQ(outlet_count(x), 0);
    std::vector<short> kinds;
    for (const t_atom &t : types) kinds.push_back(t.a_type);
    EXPECT_EQ(kinds, c.kinds);
    freeobject(x);
  }
}

TEST_F(ExprInterface, NewRefusesBadExpressions) {
  ConsoleCapture cap;
  t_atom types[9];
  EXPECT_EQ(make("$i1 +", types), nullptr);
  const std::vector<std::string> errs = cap.texts(POST_KIND_ERROR);
  // The compiler reports the cause first, then expr_new reports the whole text, rebuilt from atoms
  // with a blank after each, hence the trailing one.
  ASSERT_EQ(errs.size(), 2u);
  EXPECT_EQ(errs[0], "missing operand");
  EXPECT_EQ(errs[1], "bad expression $i1 + ");
  cap.clear();
  EXPECT_EQ(expr_new(0, nullptr, types), nullptr);
  EXPECT_EQ(cap.texts(POST_KIND_ERROR).back(), "bad expression ");
}

TEST_F(ExprInterface, EvalFillsTheSlotsAndAnswersTheResult) {
  t_atom types[9];
  t_object *x = make("$i1 * 3 + $f2 / 2.", types);
  ASSERT_NE(x, nullptr);
  t_atom in[2] = {L(4), F(3)}, out;
  // 4 * 3 + 3 / 2. = 13.5.
  ASSERT_EQ(expr_eval(x, 2, in, &out), 1);
  EXPECT_EQ(text(out), "float 13.5");
  // Missing atoms read as 0.
  ASSERT_EQ(expr_eval(x, 1, in, &out), 1);
  EXPECT_EQ(text(out), "float 12");
  ASSERT_EQ(expr_eval(x, 0, nullptr, &out), 1);
  EXPECT_EQ(text(out), "float 0");
  // An atom of the wrong kind leaves its slot: the float of the last call stays in slot 2.
  t_atom wrong[2] = {F(7.5), L(8)};
  // Loads 4 and 3 again, because the call without atoms left both slots reading 0.
  ASSERT_EQ(expr_eval(x, 2, in, &out), 1);
  // Neither atom is converted: 7.5 is refused by the integer slot and 8 by the float slot, so 4
  // and 3 remain and the call still succeeds.
  ASSERT_EQ(expr_eval(x, 2, wrong, &out), 1);
  EXPECT_EQ(text(out), "float 13.5");
  // Atoms beyond nine are ignored.
  std::vector<t_atom> many(12, L(1));
  // Slot 2 takes floats only. An integer 1 would leave the earlier 3 there and give 4.5 instead of
  // 1 * 3 + 1 / 2. = 3.5.
  many[1] = F(1);
  ASSERT_EQ(expr_eval(x, 12, many.data(), &out), 1);
  EXPECT_EQ(text(out), "float 3.5");
  freeobject(x);

  t_object *y = make("$i1 + $i2", types);
  t_atom one = L(5);
  ASSERT_EQ(expr_eval(y, 1, &one, &out), 1);
  EXPECT_EQ(text(out), "long 5");
  freeobject(y);

  Table t("t", {10, 20, 30, 40});
  t_object *z = make("$s1[1]", types);
  t_atom name = S("t");
  ASSERT_EQ(expr_eval(z, 1, &name, &out), 1);
  EXPECT_EQ(text(out), "long 20");
  // A float slot keeps its kind although no atom fills it: it reads 0.0, and a float given
  // later is taken again.
  freeobject(z);
  t_object *w = make("$f1 + 1", types);
  ASSERT_EQ(expr_eval(w, 0, nullptr, &out), 1);
  EXPECT_EQ(text(out), "float 1");
  t_atom half = F(0.5);
  ASSERT_EQ(expr_eval(w, 1, &half, &out), 1);
  EXPECT_EQ(text(out), "float 1.5");
  freeobject(w);
}

TEST_F(ExprInterface, EvalRefusesOtherObjectsAndReportsFailure) {
  ConsoleCapture cap;
  t_atom out;
  EXPECT_EQ(expr_eval(nullptr, 0, nullptr, &out), 0);
  t_binbuf *b = static_cast<t_binbuf *>(binbuf_new());
  // A real object, but of another class: it gets the same error as a null pointer.
  EXPECT_EQ(expr_eval(b, 0, nullptr, &out), 0);
  freeobject(reinterpret_cast<t_object *>(b));
  EXPECT_EQ(cap.texts(POST_KIND_ERROR),
            (std::vector<std::string>{"invalid object for expr_eval", "invalid object for expr_eval"}));

  cap.clear();
  t_atom types[9];
  // A missing table doesn't stop compilation; the name is looked up when the expression is
  // evaluated, so the failure shows there.
  t_object *x = make("nosuch[0]", types);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(expr_eval(x, 0, nullptr, &out), 0);
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), std::vector<std::string>{"no such table \"nosuch\""});
  freeobject(x);
}

TEST_F(ExprInterface, AtomsAndSlots) {
  // Without check the slot takes the atom's kind.
  ex_ex slot{};
  t_atom a = L(3);
  EXPECT_EQ(atoex(&a, &slot, 0), 1);
  EXPECT_EQ(slot.ex_type, static_cast<t_atom_ulong>(ET_INT));
  EXPECT_EQ(slot.ex_cont.v_int, 3);
  a = F(2.5);
  EXPECT_EQ(atoex(&a, &slot, 0), 1);
  EXPECT_EQ(slot.ex_type, static_cast<t_atom_ulong>(ET_FLT));
  EXPECT_EQ(slot.ex_cont.v_flt, 2.5f);
  a = S("q");
  EXPECT_EQ(atoex(&a, &slot, 0), 1);
  EXPECT_EQ(slot.ex_type, static_cast<t_atom_ulong>(ET_SI));
  EXPECT_EQ(slot.ex_cont.v_sym, gensym("q"));
  // An object atom has no slot kind to go with it, so it is refused even without check.
  a = O(nullptr);
  EXPECT_EQ(atoex(&a, &slot, 0), 0);

  // With check only the slot's own kind is taken; the slot keeps its kind.
  struct Check {
    t_atom atom;
    t_atom_ulong kind;
    t_atom_long ok;
  };
  // No number is converted: an integer is refused by ET_FI and a float by ET_II, while the
  // constant and inlet kinds of the same type both accept. An ET_END slot takes nothing.
  const Check checks[] = {
      {L(1), ET_INT, 1},  {L(1), ET_II, 1},   {L(1), ET_FI, 0},  {L(1), ET_SI, 0},
      {F(1), ET_FLT, 1},  {F(1), ET_FI, 1},   {F(1), ET_II, 0},  {S("a"), ET_SYM, 1},
      {S("a"), ET_SI, 1}, {S("a"), ET_II, 0}, {L(1), ET_END, 0},
  };
  for (const Check &c : checks) {
    ex_ex s{};
    s.ex_type = c.kind;
    // A marker that differs from the atoms' values, so a refused atom that still wrote to the slot
    // would be noticed.
    s.ex_cont.v_int = -5;
    EXPECT_EQ(atoex(&c.atom, &s, 1), c.ok) << c.atom.a_type << " into " << c.kind;
    EXPECT_EQ(s.ex_type, c.kind);
    if (!c.ok) {
      EXPECT_EQ(s.ex_cont.v_int, -5);
    }
  }

  struct Out {
    t_atom_ulong kind;
    t_atom_long ok;
    std::string atom;
  };
  const Out outs[] = {
      {ET_END, 0, "nothing"}, {ET_INT, 1, "long 7"}, {ET_II, 1, "long 7"},
      {ET_SYM, 1, "sym q"},   {ET_SI, 1, "sym q"},
  };
  for (const Out &o : outs) {
    ex_ex s{};
    s.ex_type = o.kind;
    if (o.kind == ET_SYM || o.kind == ET_SI) {
      s.ex_cont.v_sym = gensym("q");
    } else if (o.kind != ET_END) {
      s.ex_cont.v_int = 7;
    }
    // Left unset on purpose of the check: for ET_END extoa returns 0 but must still write
    // A_NOTHING, or text() would read garbage.
    t_atom r;
    EXPECT_EQ(extoa(&s, &r), o.ok);
    EXPECT_EQ(text(r), o.atom);
  }
  ex_ex f{};
  f.ex_type = ET_FI;
  f.ex_cont.v_flt = 1.25f;
  t_atom r;
  EXPECT_EQ(extoa(&f, &r), 1);
  EXPECT_EQ(text(r), "float 1.25");
  ConsoleCapture cap;
  ex_ex bad{};
  // Unlike ET_END, a kind that has no atom form posts an error and answers an integer 0.
  bad.ex_type = ET_TBL;
  EXPECT_EQ(extoa(&bad, &r), 0);
  EXPECT_EQ(text(r), "long 0");
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), std::vector<std::string>{"extoa: unknown expr type 5"});
}

TEST_F(ExprInterface, EvaluationAllocatesNothing) {
#if defined(YOL_ASAN)
  GTEST_SKIP() << "the sanitizer's allocator is not counted";
#else
  Table t("t", {10, 20, 30, 40});
  t_atom types[9];
  t_object *y =
      make("$i1 * 3 + $f2 / 2. + t[$f2] + min($i1, 2) + sin($f2) + sum(\\\"t\\\") + fact($i1)", types);
  ASSERT_NE(y, nullptr);
  t_atom in[2] = {L(4), F(1.5)}, out;
  // Evaluated once before counting, so work done only on the first run isn't charged to the loop.
  ASSERT_EQ(expr_eval(y, 2, in, &out), 1);
  g_allocs = 0;
  g_counting = true;
  // Nothing but expr_eval may run while counting is on: the counter covers the whole process, and
  // a test macro here could allocate by itself.
  for (int i = 0; i < 1000; ++i) expr_eval(y, 2, in, &out);
  g_counting = false;
  EXPECT_EQ(g_allocs.load(), 0);
  ASSERT_EQ(out.a_type, A_FLOAT);
  // With $i1 = 4 and $f2 = 1.5, t[1.5] lies halfway between 20 and 30, giving 25; min gives 2, sum
  // 100 and fact(4) 24. The tolerance allows for single-precision rounding.
  EXPECT_NEAR(out.a_w.w_float, 12 + 0.75 + 25 + 2 + std::sin(1.5) + 100 + 24, 1e-3);
  freeobject(y);
#endif
}

}  // namespace
