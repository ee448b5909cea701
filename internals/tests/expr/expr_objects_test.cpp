// The "expr" and "if" objects made from typed text: their inlets, outlets, messages, stored values,
// assistance and creation errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "expr_fixture.h"
#include "obj/atom_internal.h"
#include "test_atoms.h"
#include "typed_fixture.h"
#include "yol/ext_inlet.h"
#include "yol/ext_outlet.h"

using internalstest::Rec;
using yoltest::ConsoleCapture;
using yoltest::F;
using yoltest::L;
using yoltest::S;

namespace {

using V = std::vector<std::string>;
V g_log;

std::string tagged(Rec *r, const std::string &s) {
  std::string t = r->tag ? "R " : "";
  t.append(s);
  return t;
}
std::string atomtext(const t_atom &a) {
  char b[64];
  switch (a.a_type) {
    case A_LONG:
      return std::to_string(a.a_w.w_long);
    case A_FLOAT:
      std::snprintf(b, sizeof b, "%g", static_cast<double>(a.a_w.w_float));
      return b;
    case A_SYM:
      return a.a_w.w_sym ? a.a_w.w_sym->s_name : "(null)";
    default:
      return "?";
  }
}
void *rec_int(Rec *r, t_atom_long n) {
  g_log.push_back(tagged(r, "int " + std::to_string(n)));
  return nullptr;
}
void *rec_float(Rec *r, double f) {
  char b[64];
  std::snprintf(b, sizeof b, "float %g", f);
  g_log.push_back(tagged(r, b));
  return nullptr;
}
void *rec_bang(Rec *r) {
  g_log.push_back(tagged(r, "bang"));
  return nullptr;
}
void *rec_anything(Rec *r, t_symbol *s, t_atom_long argc, t_atom *argv) {
  std::string t = s ? s->s_name : "(null)";
  for (t_atom_long i = 0; i < argc; ++i) t.append(" ").append(atomtext(argv[i]));
  g_log.push_back(tagged(r, t));
  return nullptr;
}
t_class *rec_class() {
  static t_class *c = internalstest::recorder_class("exprtest_rec", sizeof(Rec), {.on_int = yol_method(rec_int), .on_float = yol_method(rec_float), .on_bang = yol_method(rec_bang), .on_any = yol_method(rec_anything)});
  return c;
}

class ExprObjects : public internalstest::TypedFixture {
 protected:
  static void SetUpTestSuite() { exprtest::start(); }
  void SetUp() override { g_log.clear(); }

  t_object *make(const char *text) { return make_recorded(rec_class(), text); }
  static V log() {
    V l = g_log;
    g_log.clear();
    return l;
  }
  static std::string inletinfo(t_object *x, t_atom_long index) {
    char cold = 0;
    object_method(x, gensym("inletinfo"), nullptr, reinterpret_cast<void *>(static_cast<t_ptr_int>(index)),
                  &cold);
    return cold ? "cold" : "hot";
  }
};

// ---- expr ---------------------------------------------------------------------------------------------

TEST_F(ExprObjects, ExprHasAnInletPerNamedSlotAndComputesAtTheLeft) {
  t_object *x = make("expr $i1 * 2 + $f2");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(object_classname(x), gensym("expr"));
  EXPECT_EQ(inlet_count(x), 2);
  EXPECT_EQ(outlet_count(x), 1);
  in(x, 0, "int", {L(3)});
  EXPECT_EQ(log(), V{"float 6"});
  in(x, 1, "float", {F(0.5)});
  EXPECT_EQ(log(), V{});
  in(x, 0, "bang");
  EXPECT_EQ(log(), V{"float 6.5"});
  // A float truncates into the integer slot.
  in(x, 0, "float", {F(2.7)});
  EXPECT_EQ(log(), V{"float 4.5"});
  // The right inlet converts an integer for its float slot.
  in(x, 1, "int", {L(2)});
  in(x, 0, "bang");
  EXPECT_EQ(log(), V{"float 6"});
  // A list from an outlet is spread over the inlets, the left one last.
  t_atom lst[2] = {L(5), F(1.5)};
  stdlist(x, ps_list, 2, lst);
  EXPECT_EQ(log(), V{"float 11.5"});
}

TEST_F(ExprObjects, ExprSlotsFollowTheirKinds) {
  // Slot 2 is not named: its inlet exists and takes integers silently.
  t_object *x = make("expr $i1 + $i3");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(inlet_count(x), 3);
  ConsoleCapture cap;
  in(x, 1, "int", {L(100)});
  in(x, 2, "int", {L(5)});
  in(x, 0, "int", {L(1)});
  EXPECT_EQ(log(), V{"int 6"});
  EXPECT_TRUE(cap.texts().empty());

  t_object *y = make("expr $i1 * 2");
  in(y, 0, "float", {F(2.7)});
  EXPECT_EQ(log(), V{"int 4"});
  // A symbol at the left inlet of an integer slot is ignored; the old value is used.
  in(y, 0, "symbol", {S("foo")});
  EXPECT_EQ(log(), V{"int 4"});
  // "set" stores a symbol only: nothing changes, nothing is sent.
  in(y, 0, "set", {L(9)});
  EXPECT_EQ(log(), V{});
  in(y, 0, "bang");
  EXPECT_EQ(log(), V{"int 4"});
  EXPECT_TRUE(cap.texts().empty());
}

TEST_F(ExprObjects, ExprMessagesStoreIntoTheSlotOneHigher) {
  t_object *x = make("expr $f2 / 2");
  ASSERT_NE(x, nullptr);
  in(x, 0, "in1", {L(3)});
  in(x, 0, "bang");
  EXPECT_EQ(log(), V{"float 1.5"});

  // Wrong kinds and slots beyond nine are reported and change nothing.
  t_object *y = make("expr $i1 + $s2[0] + $f3");
  ASSERT_NE(y, nullptr);
  ConsoleCapture cap;
  in(y, 0, "in1", {L(1)});
  in(y, 0, "ft1", {F(1)});
  in(y, 0, "sm2", {S("t")});
  in(y, 0, "sm1", {L(4)});
  in(y, 0, "sm1", {});
  in(y, 0, "in9", {L(1)});
  in(y, 0, "ft9", {F(1)});
  in(y, 0, "sm9", {S("a")});
  EXPECT_EQ(cap.texts(POST_KIND_ERROR),
            (V{"expr_integer: bad type for inlet 2", "expr_flt: bad type for inlet 2",
               "expr: list: bad type for inlet 3", "list: inlet 2 expects a symbol",
               "list: inlet 2 expects a symbol", "expr_integer: inlet out of range 10",
               "expr_flt: inlet out of range 10", "list: inlet out of range 10"}));
  EXPECT_EQ(log(), V{});
}

TEST_F(ExprObjects, ExprReadsTablesNamedAtItsInlets) {
  exprtest::Table t("t", {10, 20, 30, 40});
  t_object *x = make("expr $s2[$i1]");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(inlet_count(x), 2);
  ConsoleCapture cap;
  in(x, 0, "int", {L(1)});
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), V{"no string for inlet 1"});
  EXPECT_EQ(log(), V{});
  in(x, 1, "symbol", {S("t")});
  in(x, 0, "int", {L(2)});
  EXPECT_EQ(log(), V{"int 30"});
  // Index -1 gives the table's name, which the outlet cannot send.
  cap.clear();
  in(x, 0, "int", {L(-1)});
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), V{"bang: unrecognized result 7"});
  EXPECT_EQ(log(), V{});

  // A symbol at the left inlet names the table when slot 1 is a symbol slot.
  t_object *z = make("expr $s1[2] + $i2");
  ASSERT_NE(z, nullptr);
  in(z, 1, "int", {L(1)});
  in(z, 0, "symbol", {S("t")});
  EXPECT_EQ(log(), V{"int 31"});
  in(z, 0, "int", {L(3)});  // ignored: slot 1 takes symbols only
  EXPECT_EQ(log(), V{"int 31"});

  // In box text the quotes of a table name are escaped, so that they reach the expression; a
  // comma between arguments is a separator atom, which the constructor writes back as ", ".
  std::vector<t_atom> av(16);
  t_atom_long ac = 0;
  text_toatoms_bounded("sum(\\\"t\\\") + store(\\\"t\\\", $i1, $i2)", &ac, av.data(), 16);
  ASSERT_EQ(av[5].a_type, A_COMMA);
  cap.clear();
  t_object *y = static_cast<t_object *>(typedmess(gensym("#N")->s_thing, gensym("expr"), ac, av.data()));
  ASSERT_NE(y, nullptr) << cap.last();
  made_.push_back(y);
  listen(rec_class(), y, 0, 0);
  in(y, 1, "int", {L(5)});
  in(y, 0, "int", {L(0)});
  EXPECT_EQ(log(), V{"int 105"});
  EXPECT_EQ(t.values()[0], 5);
  EXPECT_EQ(t.modified(), 1);
}

TEST_F(ExprObjects, ExprCreationErrors) {
  struct Case {
    const char *text;
    V errs;
  };
  const Case cases[] = {
      {"expr", {"missing an expression"}},
      {"expr 1 +", {"missing operand"}},
      {"expr $i1 + $f1", {"inlets can only have one type: $f1 "}},
      {"expr foo(1)", {"function foo not found"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    ConsoleCapture cap;
    EXPECT_EQ(typed(c.text), nullptr);
    EXPECT_EQ(cap.texts(POST_KIND_ERROR), c.errs);
  }
  // A slot written with $~ gets no inlet, which is reported; the object is made.
  ConsoleCapture cap;
  t_object *x = make("expr $i1 + $~3");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), V{"bad type (14) inlet = 2"});
  EXPECT_EQ(inlet_count(x), 2);
}

TEST_F(ExprObjects, ExprArgumentsBecomeText) {
  // Floats are written in full, so they read back as floats.
  t_object *x = make("expr $i1 / 2.");
  ASSERT_NE(x, nullptr);
  in(x, 0, "int", {L(3)});
  EXPECT_EQ(log(), V{"float 1.5"});
  // A long text is cut and reported; what fits is compiled.
  std::string text = "expr 10";
  for (int i = 0; i < 200; ++i) text += " + 1";
  ConsoleCapture cap;
  t_object *y = make(text.c_str());
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), V{"expr: args truncated"});
  in(y, 0, "bang");
  EXPECT_EQ(log(), V{"int 73"});  // "10" and 63 "+ 1" fit in 255 characters
}

TEST_F(ExprObjects, ExprAssistance) {
  t_object *x = make("expr $i1 + $f3");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(assist(x, 1, 0), " Evaluate Expression, int $i1, float $f1, table $s1");
  EXPECT_EQ(assist(x, 1, 2), "int $i3, float $f3, table $s3");
  EXPECT_EQ(assist(x, 2, 0), " Expression Result");
  EXPECT_EQ(inletinfo(x, 0), "hot");
  EXPECT_EQ(inletinfo(x, 1), "cold");
}

// ---- if -----------------------------------------------------------------------------------------------

TEST_F(ExprObjects, IfSendsThenMessage) {
  t_object *x = make("if $i1 > 5 then bang");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(object_classname(x), gensym("if"));
  EXPECT_EQ(outlet_count(x), 1);
  EXPECT_EQ(inlet_count(x), 1);
  in(x, 0, "int", {L(7)});
  EXPECT_EQ(log(), V{"bang"});
  in(x, 0, "int", {L(3)});
  EXPECT_EQ(log(), V{});
  in(x, 0, "float", {F(9.5)});
  EXPECT_EQ(log(), V{"bang"});
}

TEST_F(ExprObjects, IfElseAndTheRightOutlet) {
  t_object *x = make("if $i1 == 0 then out2 zero else $i1");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(outlet_count(x), 2);
  in(x, 0, "int", {L(0)});
  EXPECT_EQ(log(), V{"R zero"});
  in(x, 0, "int", {L(4)});
  EXPECT_EQ(log(), V{"int 4"});

  // Arguments of every kind fill the message.
  t_object *y = make("if $f1 then $f1 $i2 $s3 else out2 no $f1");
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(inlet_count(y), 3);
  in(y, 2, "symbol", {S("abc")});
  in(y, 1, "int", {L(8)});
  // 0.5 is true here (its bits are not 0), although 0.5 && 1 is 0 in the expression language.
  in(y, 0, "float", {F(0.5)});
  EXPECT_EQ(log(), V{"list 0.5 8 abc"});
  in(y, 0, "int", {L(0)});
  EXPECT_EQ(log(), V{"R no 0"});
}

TEST_F(ExprObjects, IfSendsToANamedReceiver) {
  t_object *x = make("if $i1 then send exprtest_foo $i1");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(outlet_count(x), 0);
  t_object *r = make("r exprtest_foo");
  ASSERT_NE(r, nullptr);
  in(x, 0, "int", {L(12)});
  EXPECT_EQ(log(), V{"int 12"});
  in(x, 0, "int", {L(0)});
  EXPECT_EQ(log(), V{});
}

TEST_F(ExprObjects, IfSlotsAndDistribution) {
  // The message names slot 2: two inlets though the condition names only slot 1.
  t_object *x = make("if $i1 then $i2");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(inlet_count(x), 2);
  in(x, 1, "int", {L(42)});
  in(x, 0, "int", {L(1)});
  EXPECT_EQ(log(), V{"int 42"});
  // A float at an integer slot truncates; in9 and ft9 reach no slot.
  in(x, 0, "ft1", {F(-3.7)});
  in(x, 0, "in9", {L(5)});
  in(x, 0, "ft9", {F(5)});
  in(x, 0, "bang");
  EXPECT_EQ(log(), V{"int -3"});
  // set fills slots from the left without sending.
  in(x, 0, "set", {L(1), L(77)});
  EXPECT_EQ(log(), V{});
  in(x, 0, "bang");
  EXPECT_EQ(log(), V{"int 77"});

  // A symbol at the left of an integer slot conflicts; the next atom goes to the unnamed slot 2.
  t_object *y = make("if $i1 then bang");
  ASSERT_NE(y, nullptr);
  ConsoleCapture cap;
  in(y, 0, "int", {L(1)});
  EXPECT_EQ(log(), V{"bang"});
  in(y, 0, "symbol", {S("a"), S("b")});
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), V{"type conflict, 0, if 1, in 3"});
  EXPECT_EQ(log(), V{"bang"});  // slot 1 still holds 1

  // Float slots convert integers; symbol slots take symbols at their inlets.
  t_object *z = make("if $f1 > 1 then $s2 $f1");
  ASSERT_NE(z, nullptr);
  in(z, 1, "symbol", {S("hello")});
  in(z, 0, "int", {L(2)});
  EXPECT_EQ(log(), V{"hello 2"});
  cap.clear();
  in(z, 0, "symbol", {F(3.5), L(4)});
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), V{"type conflict, 1, if 3, in 1"});
  EXPECT_EQ(log(), V{"hello 3.5"});
}

TEST_F(ExprObjects, IfWithAnUnsetSymbolSendsTheEmptySymbol) {
  t_object *x = make("if $i1 then got $s2");
  ASSERT_NE(x, nullptr);
  in(x, 0, "int", {L(1)});
  EXPECT_EQ(log(), V{"got "});
}

TEST_F(ExprObjects, IfCreationErrors) {
  struct Case {
    const char *text;
    V errs;
  };
  const Case cases[] = {
      {"if $i1 > 1", {"if: missing then"}},
      {"if", {"if: missing then"}},
      {"if $i1 + then bang", {"missing operand", "bad expression $i1 + "}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    ConsoleCapture cap;
    EXPECT_EQ(typed(c.text), nullptr);
    EXPECT_EQ(cap.texts(POST_KIND_ERROR), c.errs);
  }
}

TEST_F(ExprObjects, IfAssistance) {
  t_object *x = make("if $i1 then out2 a else b");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(assist(x, 1, 1), "int = $i2, float = $f2");
  EXPECT_EQ(assist(x, 2, 0), " Message Following \"then\" or \"else\"");
  EXPECT_EQ(assist(x, 2, 1), " Message if \"out2\" Follows then or else");
  EXPECT_EQ(inletinfo(x, 0), "hot");
  EXPECT_EQ(inletinfo(x, 1), "cold");
}

}  // namespace
