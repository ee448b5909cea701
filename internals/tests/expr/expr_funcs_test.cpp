// The expression functions and table access: the kind rules of each function, table reads with
// interpolation, the table functions and their errors.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "expr_fixture.h"

using exprtest::Expr;
using exprtest::show;
using exprtest::Table;
using yoltest::ConsoleCapture;

namespace {

// Each run() compiles its text in a new Expr, so no slot value passes from one case to the next;
// only tables made by the test are shared. Results are compared as text with the kind in front, so
// "i 2" and "f 2" are different outcomes.
class ExprFuncs : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { exprtest::start(); }

  // Compiles and evaluates text; the result as show() writes it.
  static std::string run(const char *text, std::vector<std::string> *errs = nullptr) {
    Expr e;
    // The capture has to exist before compile(), since a failed compile returns the last console
    // line as its result.
    ConsoleCapture cap;
    if (!e.compile(text)) return "compile: " + cap.last();
    // Left unset on purpose of the check below: show() returns "fail" without reading it when the
    // evaluation failed.
    ex_ex r;
    const bool ok = e.eval(&r);
    if (errs) *errs = cap.texts(POST_KIND_ERROR);
    return show(ok, r);
  }
  // Uses the same "%g" as show(). Callers cast to float first because the evaluator's result is a
  // float, so both sides are rounded alike before printing.
  static std::string fmt(const char *kind, double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%s %g", kind, v);
    return b;
  }
};

struct Case {
  const char *text;
  // A std::string rather than a pointer, because fmt() returns a temporary whose text would be
  // gone before the loop reads it.
  std::string result;
};

TEST_F(ExprFuncs, NumberFunctionsKeepTheirKindRules) {
  // min and max return the winning operand in its own kind, with no promotion: min(1, 1.5) is the
  // integer 1. pow of two integers stays an integer, so pow(2, -1) drops the fraction of 0.5 and
  // gives 0. A comparison with a float operand gives a float 1, not an integer.
  const Case cases[] = {
      {"min(1, 1.5)", "i 1"},
      {"min(2, 2.0)", "f 2"},  // a tie gives the second
      {"min(2.0, 2)", "i 2"},
      {"max(3.5, 2)", "f 3.5"},
      {"max(2, 2.)", "f 2"},
      {"min(-3, 2)", "i -3"},
      {"max(-3, -2)", "i -2"},
      {"int(-2.7)", "i -2"},
      {"int(2.7)", "i 2"},
      {"int(5)", "i 5"},
      {"float(3)", "f 3"},
      {"float(2.5)", "f 2.5"},
      {"pow(2, 10)", "i 1024"},
      {"pow(2, -1)", "i 0"},
      {"pow(2., 0.5)", fmt("f", static_cast<float>(std::sqrt(2.0)))},
      {"pow(2, 0.5) > 1.41", "f 1"},
      {"sqrt(16)", "f 4"},
      {"sqrt(2.25)", "f 1.5"},
      {"exp(0)", "f 1"},
      {"log10(1000)", "f 3"},
      {"ln(1)", "f 0"},
      {"log(exp(2.)) > 1.99", "f 1"},
      {"sin(0)", "f 0"},
      {"cos(0.)", "f 1"},
      {"tan(0)", "f 0"},
      {"asin(1)", fmt("f", static_cast<float>(std::asin(1.0)))},
      {"acos(1.)", "f 0"},
      {"atan(1)", fmt("f", static_cast<float>(std::atan(1.0)))},
      {"atan2(1, 1)", fmt("f", static_cast<float>(std::atan2(1.0, 1.0)))},
      {"atan2(0., -1)", fmt("f", static_cast<float>(M_PI))},
      {"sinh(0)", "f 0"},
      {"cosh(0)", "f 1"},
      {"tanh(0.)", "f 0"},
      {"fact(5)", "i 120"},
      {"fact(0)", "i 0"},
      {"fact(5.9)", "i 120"},
      {"fact(13)", "i 1932053504"},  // 6227020800 wrapped at 32 bits
      {"fact(-4)", "i 0"},
      {"fact(2000000000)", "i 0"},
      {"abs(-3)", "i 3"},
      {"abs(-2.5)", "f 2.5"},
      {"abs(4)", "i 4"},
      {"bitfill(3)", "i 127"},
      {"bitfill(2.9)", "i 0"},
      {"bitfill(-1)", "i 127"},
      {"random(5, 5)", "i 5"},
      {"min(1 + 1, 3) * max(1, 2.5)", "f 5"},
      {"min(max(1, 4), 3)", "i 3"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(run(c.text), c.result);
  }
}

TEST_F(ExprFuncs, RandomStaysInItsRange) {
  Expr e;
  // Compiled once; set_int() then changes slots 1 and 2 between evaluations without compiling
  // again.
  ASSERT_TRUE(e.compile("random($i1, $i2)"));
  struct Range {
    t_atom_long lo, hi;
  };
  // Each range holds ten values. The last pair doesn't fit 16 bits: 70000 - 65536 = 4464 and 70010
  // - 65536 = 4474, so results are expected from 4464 to 4473.
  for (Range rg : {Range{0, 10}, Range{-5, 5}, Range{10, 0}, Range{70000, 70010}}) {
    SCOPED_TRACE(std::to_string(rg.lo) + " " + std::to_string(rg.hi));
    e.set_int(1, rg.lo);
    e.set_int(2, rg.hi);
    // The bounds are 16-bit values.
    const t_atom_long lo = static_cast<int16_t>(rg.lo), hi = static_cast<int16_t>(rg.hi);
    std::set<t_atom_long> seen;
    for (int i = 0; i < 2000; ++i) {
      ex_ex r;
      ASSERT_TRUE(e.eval(&r));
      ASSERT_EQ(r.ex_type, static_cast<t_atom_ulong>(ET_INT));
      const t_atom_long v = r.ex_cont.v_int;
      // The first bound can occur and the second cannot, in either direction: 0, 10 gives 0 to 9,
      // while 10, 0 gives 10 down to 1.
      if (lo <= hi) {
        ASSERT_GE(v, lo);
        ASSERT_LT(v, hi);
      } else {
        ASSERT_GT(v, hi);
        ASSERT_LE(v, lo);
      }
      seen.insert(v);
    }
    // With 2000 draws over ten values, a missing one is practically impossible unless the range is
    // wrong.
    EXPECT_EQ(seen.size(), 10u);
  }
}

TEST_F(ExprFuncs, ReadsTablesWithInterpolation) {
  Table t("t", {10, 20, 30, 40});
  Table neg("tneg", {-100, 100});
  Table empty("tempty", {});
  // Indexes wrap at the table size: t[5] reads 5 mod 4 = 1, giving 20, and t[5.5] reads as t[1.5].
  // A fraction blends two neighbours and the result is cut to an integer: t[0.25] is 10 + 0.25 *
  // 10 = 12.5, so 12. Sum leaves out its end index, so 1, 3 adds 20 + 30; a start below 0 counts
  // as 0, and an end of -1 runs to the last value. Avg over 0, 10 divides 100 by 10, not by the
  // four values present.
  const Case cases[] = {
      {"t[0]", "i 10"},
      {"t[1]", "i 20"},
      {"t[5]", "i 20"},
      {"t[4 * 2 + 3]", "i 40"},
      {"t[1.5]", "i 25"},
      {"t[0.25]", "i 12"},
      {"t[2.9]", "i 39"},
      {"t[3.5]", "i 40"},  // the last index does not interpolate
      {"t[5.5]", "i 25"},
      {"t[-1]", "s t"},
      {"t[-2] >= 10", "i 1"},  // any value of the table
      {"t[-0.5] >= 10", "i 1"},
      {"tneg[0.5]", "i 0"},
      {"tneg[0.75]", "i 50"},
      {"t[1] + t[2]", "i 50"},
      {"t[t[0] / 10]", "i 20"},
      {"tempty[3]", "i 0"},
      {"tempty[-1]", "i 0"},
      {"size(\"t\")", "i 4"},
      {"sum(\"t\")", "i 100"},
      {"Sum(\"t\", 1, 3)", "i 50"},
      {"Sum(\"t\", 1, -1)", "i 90"},
      {"Sum(\"t\", -3, 2)", "i 30"},
      {"Sum(\"t\", 2, 99)", "i 70"},
      {"Sum(\"t\", 3, 1)", "i 0"},
      {"avg(\"t\")", "i 25"},
      {"Avg(\"t\", 1, 3)", "i 25"},
      {"Avg(\"t\", 3, 3)", "i 0"},
      {"Avg(\"t\", 1, -1)", "i 0"},
      {"Avg(\"t\", -1, -1)", "i 0"},  // no division by zero
      {"Avg(\"t\", 0, 10)", "i 10"},  // the divisor is the difference as given
      {"size(\"tempty\")", "i 0"},
      {"avg(\"tempty\")", "i 0"},
      {"sum(\"nosuch\") + size(\"nosuch\") + 5", "i 5"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> errs;
    EXPECT_EQ(run(c.text, &errs), c.result);
    // errs[0] is evaluated only when the check fails, and then the list has at least one entry.
    EXPECT_TRUE(errs.empty()) << errs[0];
  }
}

TEST_F(ExprFuncs, TableReadErrorsStopTheEvaluation) {
  Table t("t", {10, 20, 30, 40});
  struct ErrCase {
    const char *text;
    std::vector<std::string> errs;
  };
  // compile() clears the slots, so $s1 holds no symbol here. The message counts inlets from 0, so
  // slot 1 is reported as inlet 0.
  const ErrCase cases[] = {
      {"nosuch[1] + 1", {"no such table \"nosuch\""}},
      {"t[$s1[0]]", {"no string for inlet 0"}},
      {"1 + t[max(\"a\", \"a\")]", {"bad argument for table \"t\""}},
      // both operands run even when the first fails
      {"nosuch[0] + 1 / 0", {"no such table \"nosuch\"", "divide by zero detected"}},
  };
  for (const ErrCase &c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> errs;
    EXPECT_EQ(run(c.text, &errs), "fail");
    EXPECT_EQ(errs, c.errs);
  }
}

TEST_F(ExprFuncs, SymbolInletsNameTables) {
  Table t("t", {10, 20, 30, 40});
  Table u("u", {7});
  Expr e;
  ASSERT_TRUE(e.compile("$s1[$i2] + size(\"$s1\")"));
  e.set_sym(1, gensym("t"));
  e.set_int(2, 2);
  ex_ex r;
  // show() takes r by reference, so it sees what eval() wrote whichever argument is evaluated
  // first. Here t[2] + size is 30 + 4.
  EXPECT_EQ(show(e.eval(&r), r), "i 34");
  e.set_sym(1, gensym("u"));
  // The same compiled nodes follow the new symbol, so the table is found at evaluation time. Index
  // 2 wraps to 0 in the one-value table: 7 + 1 = 8.
  EXPECT_EQ(show(e.eval(&r), r), "i 8");

  // A quoted symbol inlet that has received nothing names no table: 0, no message.
  ConsoleCapture cap;
  // Compiling again clears every slot, which is what leaves $s3 without a symbol. size gives 0 and
  // store still returns its value, 9.
  ASSERT_TRUE(e.compile("size(\"$s3\") + store(\"$s3\", 0, 9)"));
  EXPECT_EQ(show(e.eval(&r), r), "i 9");
  EXPECT_TRUE(cap.texts().empty());
}

TEST_F(ExprFuncs, StoreWritesAndMarksTheTable) {
  Table t("t", {10, 20, 30, 40});
  // store wraps a large index as a read does: 6 mod 4 = 2.
  EXPECT_EQ(run("store(\"t\", 6, 7)"), "i 7");
  EXPECT_EQ(t.values(), (std::vector<t_atom_long>{10, 20, 7, 40}));
  EXPECT_EQ(t.modified(), 1);
  // A negative index goes to 0 and does not wrap from the end.
  EXPECT_EQ(run("store(\"t\", -5, 1)"), "i 1");
  EXPECT_EQ(t.values(), (std::vector<t_atom_long>{1, 20, 7, 40}));
  EXPECT_EQ(t.modified(), 2);
  // Both operands are evaluated: the store happens although && is already decided.
  EXPECT_EQ(run("0 && store(\"t\", 3, 99)"), "i 0");
  EXPECT_EQ(t.values()[3], 99);
  // The written value is read back in the same expression.
  EXPECT_EQ(run("store(\"t\", 1, 5) + t[1]"), "i 10");

  Table empty("tempty", {});
  // With nowhere to write, store still returns the value given, but the table is not marked as
  // modified.
  EXPECT_EQ(run("store(\"tempty\", 0, 3)"), "i 3");
  EXPECT_EQ(empty.modified(), 0);
  EXPECT_EQ(run("store(\"nosuch\", 0, 3)"), "i 3");
}

TEST_F(ExprFuncs, FunctionErrorsGiveZeroAndTheRestRuns) {
  Table t("t", {10, 20, 30, 40});
  struct ErrCase {
    const char *text;
    const char *result;
    std::vector<std::string> errs;
  };
  // Unlike a failed table read, a wrong argument kind posts an error and gives integer 0, so the
  // "+ 5" after it still counts. A name with no table is not such an error: store("nosuch", 0, 3)
  // returns 3 without one.
  const ErrCase cases[] = {
      {"size(1) + 5", "i 5", {"size: need a table name"}},
      {"sum(2.5) + 1", "i 1", {"sum: need a table name"}},
      {"Sum(3, 0, 1)", "i 0", {"Sum: need a table name"}},
      {"avg(1)", "i 0", {"avg: need a table name"}},
      {"Avg(1, 0, 1)", "i 0", {"Avg: need a table name"}},
      {"store(1, 0, 1)", "i 0", {"store: need a table name"}},
      {"Sum(\"t\", 0.5, 2)", "i 0", {"Sum: boundries have to be int values"}},
      {"Avg(\"t\", 0, 2.)", "i 0", {"Avg: boundries have to be int values"}},
      {"store(\"t\", 1.5, 2) + 1", "i 1", {"store: arguments have to be integer"}},
      {"store(\"t\", 1, 2.5)", "i 0", {"store: arguments have to be integer"}},
      {"checksum(1, 2, 3) + 1", "i 1", {"checksum: no current object"}},
  };
  for (const ErrCase &c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> errs;
    EXPECT_EQ(run(c.text, &errs), c.result);
    EXPECT_EQ(errs, c.errs);
  }
  EXPECT_EQ(t.values(), (std::vector<t_atom_long>{10, 20, 30, 40}));
  EXPECT_EQ(t.modified(), 0);
}

// The checksum service: an outside object bound to "__sxformat__".
struct Sx {
  t_object ob;
};
// Gives each argument its own decimal place, so a swapped or lost one shows: 1, 2.7 and 3 give
// 123, with 2.7 arriving as 2.
void *sx_checksum(Sx *, t_ptr_int a, t_ptr_int b, t_ptr_int c, t_atom_long *result) {
  *result = static_cast<t_atom_long>(a * 100 + b * 10 + c);
  return nullptr;
}

TEST_F(ExprFuncs, ChecksumAsksTheBoundService) {
  // A static, so the class is registered once even when the test is repeated in one process.
  static t_class *k = [] {
    t_class *c = class_new("exprtest_sx", nullptr, nullptr, sizeof(Sx), nullptr, 0);
    class_addmethod(c, yol_method(sx_checksum), "checksum", A_CANT, 0);
    class_register(gensym("nobox"), c);
    return c;
  }();
  Sx *sx = static_cast<Sx *>(object_alloc(k));
  t_symbol *name = gensym("__sxformat__");
  // The earlier binding is put back before sx is freed, so the symbol never points at a freed
  // object.
  t_object *prev = name->s_thing;
  name->s_thing = &sx->ob;
  EXPECT_EQ(run("checksum(1, 2.7, 3)"), "i 123");
  name->s_thing = prev;
  object_free(sx);
}

// Function arguments differ from the operands of an operator: in "nosuch[0] + 1 / 0" the right
// side still runs after the left has failed, but here the first failed argument ends the call.
TEST_F(ExprFuncs, AFailedArgumentSkipsTheRest) {
  Table t("t", {10, 20, 30, 40});
  std::vector<std::string> errs;
  // The first argument fails: the store in the second never runs.
  EXPECT_EQ(run("max(nosuch[0], store(\"t\", 0, 1))", &errs), "fail");
  EXPECT_EQ(errs, std::vector<std::string>{"no such table \"nosuch\""});
  EXPECT_EQ(t.values()[0], 10);
}

}  // namespace
