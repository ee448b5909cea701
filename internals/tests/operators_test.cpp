// The operator objects made by name through the object maker, driven through their inlets and
// watched at their outlet.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "typed_fixture.h"
#include "console_capture.h"
#include "obj/class_internal.h"
#include "test_atoms.h"
#include "yol/ext_atom.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_inlet.h"
#include "yol/ext_internals.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"

using yoltest::F;
using yoltest::L;

namespace {

std::vector<std::string> g_log;

// Records what reaches it as "int 3", "float 2.5".
using internalstest::Rec;
std::string num(double f) {
  char b[64];
  std::snprintf(b, sizeof b, "%g", f);
  return b;
}
void *rec_int(Rec *, t_atom_long n) {
  g_log.push_back("int " + std::to_string(n));
  return nullptr;
}
void *rec_float(Rec *, double f) {
  g_log.push_back("float " + (std::isnan(f) ? std::string("nan") : num(f)));
  return nullptr;
}
t_class *rec_class() {
  static t_class *c = internalstest::recorder_class("optest_rec", sizeof(Rec), {.on_int = yol_method(rec_int), .on_float = yol_method(rec_float)});
  return c;
}

using V = std::vector<std::string>;

class OperatorsTest : public internalstest::TypedFixture {
 protected:
  static void SetUpTestSuite() {
    objmaker_init();
    internals_init();
    operators_init();  // also when the table's own set-up already ran
  }
  void SetUp() override { g_log.clear(); }

  // Makes the object from typed text and connects a recorder to its outlet.
  t_object *make(const char *text) { return make_recorded(rec_class(), text); }
  static void i(t_object *x, t_atom_long n, t_atom_long inlet = 0) { in(x, inlet, ps_int, {L(n)}); }
  static void f(t_object *x, double v, t_atom_long inlet = 0) { in(x, inlet, ps_float, {F(v)}); }
  static std::vector<std::string> log() {
    std::vector<std::string> l = g_log;
    g_log.clear();
    return l;
  }
};

// One integer case: the typed text, the right operand sent to the right inlet first (when set),
// the left operand, and the expected output.
struct IntCase {
  const char *text;
  bool setright;
  t_atom_long right;
  t_atom_long left;
  t_atom_long expect;
};

TEST_F(OperatorsTest, IntegerResultsWrapTruncateAndGuard) {
  const IntCase cases[] = {
      {"+ 5", false, 0, 3, 8},
      {"- 5", false, 0, 3, -2},
      {"* 3", false, 0, -4, -12},
      {"+ 1", false, 0, INT_MAX, INT_MIN},  // 32-bit wrap-around
      {"* 2", false, 0, INT_MIN, 0},
      {"/ 2", false, 0, -7, -3},            // truncates toward zero
      {"% 3", false, 0, -7, -1},            // remainder takes the sign of the left
      {"/ 0", false, 0, 7, 7},              // a divisor of 0 is stored as 1
      {"/ 5", true, 0, 7, 7},
      {"% 0", false, 0, 7, 0},
      {"% 5", true, 0, 7, 0},
      {"/ -1", false, 0, INT_MIN, INT_MIN}, // must not trap
      {"% -1", false, 0, INT_MIN, 0},
      {"> 0", false, 0, 1, 1},
      {">= 2", false, 0, 2, 1},
      {"< 2", false, 0, 2, 0},
      {"<= 2", false, 0, 2, 1},
      {"== 4", false, 0, 4, 1},
      {"!= 4", false, 0, 4, 0},
      {"& 12", false, 0, 10, 8},
      {"| 12", false, 0, 10, 14},
      {"&& 2", false, 0, 0, 0},
      {"&& 2", false, 0, -3, 1},
      {"|| 0", false, 0, 0, 0},
      {"|| 0", false, 0, 5, 1},
      {"<< 32", false, 0, 1, 0},
      {"<< 64", false, 0, 3, 3},            // the count's low six bits
      {"<< 31", false, 0, 1, INT_MIN},
      {"<< -1", false, 0, 1, 0},            // -1 acts as 63
      {">> 40", false, 0, -8, -1},
      {">> 40", false, 0, 8, 0},
      {">> 1", false, 0, -8, -4},
      {"+ foo", false, 0, 4, 4},            // a symbol argument gives a right operand of 0
  };
  for (const IntCase &c : cases) {
    t_object *x = make(c.text);
    ASSERT_NE(x, nullptr) << c.text;
    if (c.setright) i(x, c.right, 1);
    i(x, c.left);
    EXPECT_EQ(log(), V{"int " + std::to_string(c.expect)}) << c.text << " left " << c.left;
  }
}

TEST_F(OperatorsTest, InletsListsBangAndSet) {
  t_object *x = make("+ 5");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(inlet_count(x), 2);
  EXPECT_EQ(outlet_count(x), 1);
  EXPECT_EQ(object_classname(x), gensym("+"));
  i(x, 3);
  i(x, 10, 1);  // the right inlet stores only
  EXPECT_EQ(log(), V{"int 8"});
  in(x, 0, ps_set, {L(1)});  // silent
  EXPECT_TRUE(log().empty());
  in(x, 0, ps_bang);
  EXPECT_EQ(log(), V{"int 11"});

  t_object *y = make("+");
  ASSERT_NE(y, nullptr);
  // A list is spread over the inlets by the kernel, as when it arrives through a cord.
  std::vector<t_atom> l34 = {L(3), L(4)};
  stdlist(y, ps_list, 2, l34.data());
  in(y, 0, ps_bang);
  EXPECT_EQ(log(), (V{"int 7", "int 7"}));
}

TEST_F(OperatorsTest, IntegerFormTruncatesFloats) {
  t_object *x = make("> 0");
  ASSERT_NE(x, nullptr);
  f(x, 0.9);  // truncates to 0
  EXPECT_EQ(log(), V{"int 0"});
  t_object *p = make("+");
  ASSERT_NE(p, nullptr);
  f(p, -2.9);
  f(p, NAN);
  f(p, 1e12);
  f(p, 6.7, 1);  // the right inlet truncates too
  f(p, 1.5);
  EXPECT_EQ(log(), (V{"int -2", "int " + std::to_string(INT_MIN), "int " + std::to_string(INT_MAX), "int 7"}));
}

TEST_F(OperatorsTest, FloatFormsByTheirArgument) {
  t_object *d = make("/ 4.");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(object_classname(d), gensym("/"));
  f(d, 1.0);
  i(d, 2);  // ints convert exactly
  f(d, 0.0, 1);
  f(d, 1.0);
  f(d, 0.0);
  EXPECT_EQ(log(), (V{"float 0.25", "float 0.5", "float inf", "float nan"}));

  t_object *g = make("> 0.");
  ASSERT_NE(g, nullptr);
  f(g, 0.9);
  f(g, NAN);
  EXPECT_EQ(log(), (V{"int 1", "int 0"}));

  t_object *e = make("== 1.5");
  ASSERT_NE(e, nullptr);
  f(e, 1.5);
  i(e, 1);
  EXPECT_EQ(log(), (V{"int 1", "int 0"}));

  t_object *n = make("!= 0.");
  ASSERT_NE(n, nullptr);
  f(n, NAN);
  EXPECT_EQ(log(), V{"int 1"});

  t_object *m = make("% 3.");
  ASSERT_NE(m, nullptr);
  f(m, -7.5);
  f(m, 0.0, 1);
  f(m, 1.0);
  EXPECT_EQ(log(), (V{"float -1.5", "float nan"}));

  t_object *a = make("- 0.5");
  ASSERT_NE(a, nullptr);
  std::vector<t_atom> l = {F(2.0), F(0.25)};
  stdlist(a, ps_list, 2, l.data());
  in(a, 0, ps_set, {F(1.0)});
  in(a, 0, ps_bang);
  i(a, 1, 1);  // an int at the right inlet converts exactly
  f(a, 3.0);
  EXPECT_EQ(log(), (V{"float 1.75", "float 0.75", "float 2"}));
}

TEST_F(OperatorsTest, LogicAndShiftsAreIntOnly) {
  for (const char *text : {"&& 2.5", "& 1.", "| 1.", "|| 1.", "<< 1.", ">> 1."}) {
    yoltest::ConsoleCapture cap;
    EXPECT_EQ(typed(text), nullptr) << text;
    EXPECT_EQ(cap.texts(POST_KIND_ERROR), V{"int only"}) << text;
  }
}

TEST_F(OperatorsTest, AssistanceAndInletInfo) {
  t_object *x = make(">= 1");
  t_object *y = make("* 1.");
  ASSERT_TRUE(x && y);
  for (t_object *o : {x, y}) {
    EXPECT_EQ(assist(o, 1, 0), "Set Left Operand, Trigger the Calculation");
    EXPECT_EQ(assist(o, 1, 1), "Set Right Operand");
  }
  EXPECT_EQ(assist(x, 2, 0), "Result = Left >= Right");
  EXPECT_EQ(assist(y, 2, 0), "Result = Left * Right");
  char cold = 0;
  object_method(x, gensym("inletinfo"), nullptr, reinterpret_cast<void *>(static_cast<t_ptr_int>(1)), &cold);
  EXPECT_EQ(cold, 1);
  // Not in a box: no name.
  char name[ASSIST_STRING_MAX] = "x";
  EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(x, gensym("opname"), name)), t_ptr_int{-1});
  EXPECT_STREQ(name, "");
  // In a box: the operator's name.
  t_object *box = make("+");
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(object_obex_store(x, gensym("#B"), box), YOL_ERR_NONE);
  EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(x, gensym("opname"), name)), t_ptr_int{0});
  EXPECT_STREQ(name, ">=");
}

}  // namespace
