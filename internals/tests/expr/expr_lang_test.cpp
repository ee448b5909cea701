// The expression language: values, precedence, operator rules, division by zero, and the
// compiler's errors, each expression compiled from raw text and evaluated.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr_fixture.h"

using exprtest::Expr;
using exprtest::show;
using yoltest::ConsoleCapture;

namespace {

class ExprLang : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { exprtest::start(); }
};

struct EvalCase {
  const char *text;
  const char *result;             // as show() writes it
  std::vector<std::string> errs;  // errors posted while evaluating
};

TEST_F(ExprLang, EvaluatesTheLanguage) {
  const EvalCase cases[] = {
      // numbers
      {"42", "i 42", {}},
      {".5", "f 0.5", {}},
      {"0x1F", "i 31", {}},
      {"0XfF", "i 255", {}},
      {"0x", "i 0", {}},
      {"3.25", "f 3.25", {}},
      {"4294967295", "i -1", {}},
      // precedence and grouping
      {"2 * 3 + 4 * 5", "i 26", {}},
      {"10 - 3 - 2", "i 5", {}},
      {"100 / 10 / 5", "i 2", {}},
      {"-2 * 3", "i -6", {}},
      {"2 * -3", "i -6", {}},
      {"5 - -3", "i 8", {}},
      {"-(2 + 3)", "i -5", {}},
      {"1 < 2 == 1", "i 1", {}},
      {"(1 + 2) * 3", "i 9", {}},
      {"[1 + 2] * 3", "i 9", {}},
      {"2 * (3 + (4 - 1))", "i 12", {}},
      {"1 + 2 << 1", "i 6", {}},
      {"6 & 3 == 3", "i 0", {}},
      {"1 || 0 && 0", "i 1", {}},
      {"!0 + ~0", "i 0", {}},
      // integer and float arithmetic
      {"7 / 2", "i 3", {}},
      {"7 / 2.", "f 3.5", {}},
      {"-7 / 2", "i -3", {}},
      {"-7 % 3", "i -1", {}},
      {"7.9 % 3", "i 1", {}},
      {"7 % 2.5", "i 1", {}},
      {"1.5 + 1", "f 2.5", {}},
      {"2147483647 + 1", "i -2147483648", {}},
      {"65536 * 65536", "i 0", {}},
      {"-2147483648 / -1", "i -2147483648", {}},
      {"-2147483648 % -1", "i 0", {}},
      // bits, shifts, logic
      {"6 & 3", "i 2", {}},
      {"6 | 3", "i 7", {}},
      {"6 ^ 3", "i 5", {}},
      {"1 << 4", "i 16", {}},
      {"-16 >> 2", "i -4", {}},
      {"1 << 40", "i 0", {}},
      {"5.9 << 1", "i 10", {}},
      {"~5", "i -6", {}},
      {"~2.7", "i -3", {}},
      {"!0", "i 1", {}},
      {"!3", "i 0", {}},
      {"!0.", "i 1", {}},
      {"!2.5", "i 0", {}},
      {"0.5 && 1", "i 0", {}},
      {"1.5 && 1", "i 1", {}},
      {"0 || 0.5", "i 0", {}},
      {"2 || 0", "i 1", {}},
      // comparisons: integers give integers, any float gives a float
      {"3 > 1", "i 1", {}},
      {"2.5 > 1", "f 1", {}},
      {"1 > 2.5", "f 0", {}},
      {"3 == 3", "i 1", {}},
      {"3 != 3.", "f 0", {}},
      {"-1 < 0", "i 1", {}},
      {"2 <= 2", "i 1", {}},
      {"2 >= 3", "i 0", {}},
      {"-0.5", "f -0.5", {}},
      // division by zero: reported where an integer is divided, silent for a float dividend
      {"1 / 0", "i 1", {"divide by zero detected"}},
      {"1. / 0", "f 1", {}},
      {"1.5 / 0.", "f 1.5", {}},
      {"1 / 0.", "f 1", {"divide by zero detected"}},
      {"7 % 0", "i 0", {"divide by zero detected"}},
      {"7 % 0.5", "i 0", {"divide by zero detected"}},
      {"7.5 % 0", "i 0", {"divide by zero detected"}},
      // both operands always run: each division reports
      {"0 && 1 / 0", "i 0", {"divide by zero detected"}},
      {"1 || 2 % 0", "i 1", {"divide by zero detected"}},
      {"1 / 0 + 2 % 0", "i 1", {"divide by zero detected", "divide by zero detected"}},
      // functions need exact names
      {"min(2, 3) + max(2, 3)", "i 5", {}},
  };
  for (const EvalCase &c : cases) {
    SCOPED_TRACE(c.text);
    Expr e;
    ConsoleCapture cap;
    ASSERT_TRUE(e.compile(c.text)) << cap.last();
    cap.clear();
    ex_ex r;
    const bool ok = e.eval(&r);
    EXPECT_EQ(show(ok, r), c.result);
    EXPECT_EQ(cap.texts(POST_KIND_ERROR), c.errs);
    // Evaluating again gives the same (the nodes are not changed by evaluation).
    cap.clear();
    EXPECT_EQ(show(e.eval(&r), r), c.result);
  }
}

TEST_F(ExprLang, ReadsInletSlots) {
  Expr e;
  ASSERT_TRUE(e.compile("$i1 * 3 + $f2 / 2."));
  EXPECT_EQ(e.get()->exp_var[0].ex_type, static_cast<t_atom_ulong>(ET_II));
  EXPECT_EQ(e.get()->exp_var[1].ex_type, static_cast<t_atom_ulong>(ET_FI));
  EXPECT_EQ(e.get()->exp_var[2].ex_type, 0u);
  e.set_int(1, 4);
  e.set_float(2, 3.f);
  ex_ex r;
  EXPECT_EQ(show(e.eval(&r), r), "f 13.5");
  e.set_int(1, -1);
  EXPECT_EQ(show(e.eval(&r), r), "f -1.5");

  // Upper-case letters name the same kinds; one slot may be mentioned many times.
  ASSERT_TRUE(e.compile("$I9 + $i9 * $F3"));
  EXPECT_EQ(e.get()->exp_var[8].ex_type, static_cast<t_atom_ulong>(ET_II));
  EXPECT_EQ(e.get()->exp_var[2].ex_type, static_cast<t_atom_ulong>(ET_FI));
  e.set_int(9, 2);
  e.set_float(3, 0.5f);
  EXPECT_EQ(show(e.eval(&r), r), "f 3");

  // "$~" inlets compile but cannot be evaluated.
  ConsoleCapture cap;
  ASSERT_TRUE(e.compile("$~2 + 1"));
  EXPECT_EQ(e.get()->exp_var[1].ex_type, static_cast<t_atom_ulong>(ET_VI));
  EXPECT_EQ(show(e.eval(&r), r), "fail");
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), std::vector<std::string>{"ex_eval: unexpected type 20"});
}

struct ErrCase {
  const char *text;
  const char *first;  // the first error posted
};

TEST_F(ExprLang, RejectsBadText) {
  const ErrCase cases[] = {
      // numbers
      {"1e5", "expr: syntax error 1e5"},
      {"1..2", "expr: syntax error 1..2"},
      {"0x1.5", "expr: syntax error 0x1.5"},
      {"12ab", "expr: syntax error 12ab"},
      {"2 + 3.5a", "expr: syntax error 3.5a"},
      // inlets
      {"$i1.5", "syntax error $i1.5"},
      {"$x1", "syntax error $x1"},
      {"1 + $", "syntax error $"},
      {"$i0", "inlet out of range: $i0"},
      {"$i10", "inlet out of range: $i10"},
      {"$f", "inlet out of range: $f"},
      {"$i1 + $f1", "inlets can only have one type: $f1"},
      {"$s2[0] + $i2", "inlets can only have one type: $i2"},
      // characters
      {"1 ; 2", "expr: ';' not implemented"},
      {"1 = 2", " ="},
      {"1 @ 2", "syntax error @ 2"},
      {"1 +\n2", "syntax error \n2"},
      // quoted symbols
      {"size(\"\")", "empty symbol: \"\")"},
      {"size(\"", "empty symbol: \""},
      {"size(\"t)", "missing '\"'"},
      {"size(\"1\")", "bad symbol name: \"1\")"},
      {"\"a\" + 1", "symbols allowed for functions only"},
      // operators
      {"+5", "not a uniary operator"},
      {"- - 5", "missing operand"},
      {"!!1", "missing operand"},
      {"1 +", "missing operand"},
      {"2 ~ 3", "missing operation"},
      {"1 2", "missing operation"},
      {"", "missing operand"},
      // groups
      {"(1 + 2", "open parenthesis not matched"},
      {"t[1", "open bracket not matched"},
      {"(1 ]", "parenthesis or brackets not matched"},
      {"()", "empty \"()\""},
      {"3 * ()", "empty \"()\""},
      {"t[]", "empty \"[]\""},
      {"1 + 2)", "ex_parse: type = 0x3"},
      // names
      {"foo(1)", "function foo not found"},
      {"foo", "bad string \"foo\""},
      {"size(t)", "bad string \"t\""},
      {"MIN(1, 2)", "function MIN not found"},
      {"min(1)", "function \"min\" needs 2 arguments"},
      {"min(1, 2, 3)", "function \"min\" needs 2 arguments"},
      {"min()", "missing argument"},
      {"1 , 2", "illegal comma"},
      {"(1, 2)", "illegal comma"},
      {"min(, 2)", "illegal comma"},
      {"min(1, )", "illegal comma"},
      {"$s1 + 1", "tables need left bracket"},
  };
  for (const ErrCase &c : cases) {
    SCOPED_TRACE(c.text);
    Expr e;
    ConsoleCapture cap;
    EXPECT_FALSE(e.compile(c.text));
    EXPECT_EQ(e.get()->exp_stack, nullptr);
    const std::vector<std::string> errs = cap.texts(POST_KIND_ERROR);
    ASSERT_FALSE(errs.empty());
    EXPECT_EQ(errs[0], c.first);
  }
}

TEST_F(ExprLang, PrintsTheTokensWhereTheParserStops) {
  Expr e;
  ConsoleCapture cap;
  EXPECT_FALSE(e.compile("1 2.5 $i3 (4)"));
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"missing operation", "1 2.500000 $i3 ( 4 ) "}));

  cap.clear();
  EXPECT_FALSE(e.compile("t[$f2] \"$s4\""));
  EXPECT_EQ(cap.texts(),
            (std::vector<std::string>{"symbols allowed for functions only", "t [ $f2 ] \"$s4\" "}));

  cap.clear();
  EXPECT_FALSE(e.compile("sum(\"t\") >= ~ 3 <<"));
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"missing operand", "sum ( \"t\" ) >= ~ 3 << "}));

  // A failed compile leaves the object usable for the next one.
  ASSERT_TRUE(e.compile("$i1 - 1"));
  e.set_int(1, 5);
  ex_ex r;
  EXPECT_EQ(show(e.eval(&r), r), "i 4");
}

}  // namespace

// Text nested or chained past the compiler's 256 levels (groups, calls and operators each add one)
// is refused with an error, however deep, instead of running out of stack; a text at the limit
// compiles and evaluates.
TEST_F(ExprLang, TextsNestedPastTheLimitAreRefused) {
  auto nested = [](int n, const std::string &open, const std::string &inner, const std::string &close) {
    std::string t;
    for (int i = 0; i < n; ++i) t += open;
    t += inner;
    for (int i = 0; i < n; ++i) t += close;
    return t;
  };
  struct Case {
    std::string text;
    const char *result;  // "fail" when refused
  };
  const Case cases[] = {
      {nested(100000, "(", "1", ")"), "fail"},      // groups
      {nested(100000, "abs(", "-1", ")"), "fail"},  // calls
      {nested(100000, "t[", "0", "]"), "fail"},     // tables
      {nested(100000, "-(", "1", ")"), "fail"},     // an operator before each group
      {nested(100000, "", "1", " + 1"), "fail"},    // a chain of operators
      {nested(257, "(", "1", ")"), "fail"},         // one past the limit: groups
      {nested(257, "abs(", "1", ")"), "fail"},      // calls
      {nested(257, "", "1", " + 1"), "fail"},       // a chain
      {nested(256, "(", "1", ")"), "i 1"},          // at the limit: groups
      {nested(256, "abs(", "1", ")"), "i 1"},       // calls
      {nested(256, "", "1", " + 1"), "i 257"},      // a chain
      {nested(255, "abs(", "-1", ")"), "i 1"},      // the negation inside is a level of its own
      {nested(256, "abs(", "-1", ")"), "fail"},     // so it passes the limit here
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text.substr(0, 16) + "... " + std::to_string(c.text.size()) + " characters");
    Expr e;
    ConsoleCapture cap;
    ex_ex r;
    const bool compiled = e.compile(c.text.c_str());
    EXPECT_EQ(show(compiled && e.eval(&r), r), c.result);
    if (!compiled) {
      EXPECT_EQ(cap.texts(POST_KIND_ERROR),
                std::vector<std::string>{
                    "expression too deep: more than 256 groups, calls or operators inside one another"});
    }
  }
}
