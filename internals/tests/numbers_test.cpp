// The number objects made by name through the object maker: int, float, accum, abs, random and
// change, driven through their inlets and watched at their outlets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "typed_fixture.h"
#include "console_capture.h"
#include "obj/class_internal.h"
#include "obj/strings_internal.h"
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
using yoltest::S;

namespace {

// Builds number objects from typed text, sends messages to their inlets and compares what leaves
// their outlets with a list of expected strings. The make() helper hangs recorders on the outlets,
// and these append to the shared g_log in the order the outlets fire. A test calls log() to take
// the entries and empty the list, so each comparison covers only what came out since the one
// before. The tag in front of an entry is the outlet index, which lets a test check right-to-left
// order.
std::vector<std::string> g_log;

// Records what reaches it as "<tag>:int 3", "<tag>:float 2.5", "<tag>:bang".
using internalstest::Rec;

std::string num(double f) {
  // %g keeps six significant digits, so 16777217 prints as 1.67772e+07 and neighbouring large
  // values look the same in the log.
  char b[64];
  std::snprintf(b, sizeof b, "%g", f);
  return b;
}
void *rec_int(Rec *x, t_atom_long n) {
  g_log.push_back(std::to_string(x->tag) + ":int " + std::to_string(n));
  return nullptr;
}
void *rec_float(Rec *x, double f) {
  g_log.push_back(std::to_string(x->tag) + ":float " + num(f));
  return nullptr;
}
void *rec_bang(Rec *x) {
  g_log.push_back(std::to_string(x->tag) + ":bang");
  return nullptr;
}
t_class *rec_class() {
  static t_class *c = internalstest::recorder_class("numtest_rec", sizeof(Rec), {.on_int = yol_method(rec_int), .on_float = yol_method(rec_float), .on_bang = yol_method(rec_bang)});
  return c;
}

class NumbersTest : public internalstest::TypedFixture {
 protected:
  static void SetUpTestSuite() {
    objmaker_init();
    internals_init();
    numbers_init();  // also when the table's own set-up already ran
  }
  void SetUp() override { g_log.clear(); }

  // Makes the object from typed text and connects a recorder (tag = outlet index) to every outlet.
  t_object *make(const char *text) { return make_recorded(rec_class(), text); }
  static void *i(t_object *x, t_atom_long n, t_atom_long inlet = 0) { return in(x, inlet, ps_int, {L(n)}); }
  static void *f(t_object *x, double v, t_atom_long inlet = 0) { return in(x, inlet, ps_float, {F(v)}); }
  static void *bang(t_object *x) { return in(x, 0, ps_bang); }
  // Copies the entries before clearing, so a second call straight after returns an empty list.
  static std::vector<std::string> log() {
    std::vector<std::string> l = g_log;
    g_log.clear();
    return l;
  }
};

using V = std::vector<std::string>;

TEST_F(NumbersTest, IntStoresTruncatesAndSets) {
  t_object *x = make("int 5");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(inlet_count(x), 2);
  EXPECT_EQ(outlet_count(x), 1);
  // "set" stores without output, so the first entry in the log is the 9 from the bang below.
  in(x, 0, ps_set, {L(9)});
  bang(x);
  f(x, 2.9);
  f(x, -2.9);
  // NaN comes out as the smallest 32-bit int, and 1e12 is held at the largest instead of wrapping.
  f(x, NAN);
  f(x, 1e12);
  i(x, 4, 1);  // right inlet: stored silently
  f(x, 6.7, 1);
  bang(x);
  EXPECT_EQ(log(), (V{"0:int 9", "0:int 2", "0:int -2", "0:int -2147483648", "0:int 2147483647", "0:int 6"}));
  // "i" makes the same class.
  t_object *y = make("i");
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(object_classname(y), object_classname(x));
  bang(y);
  EXPECT_EQ(log(), V{"0:int 0"});
}

TEST_F(NumbersTest, FloatStoresAndConvertsIntsExactly) {
  t_object *x = make("f 1.5");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(object_classname(x), gensym("float"));
  bang(x);
  // The left inlet stores and outputs, the right one only stores. The 7 replaces the 0.25, so the
  // last bang gives 7.
  i(x, 3);
  f(x, 0.25, 1);
  i(x, 7, 1);
  bang(x);
  EXPECT_EQ(log(), (V{"0:float 1.5", "0:float 3", "0:float 7"}));
}

TEST_F(NumbersTest, SendHandsTheValueToTheBoundObject) {
  t_object *src = make("int 3");
  t_object *dst = make("int");
  t_object *fsrc = make("float 0.5");
  t_object *fdst = make("float");
  ASSERT_TRUE(src && dst && fsrc && fdst);
  // "send" finds its target through the symbol's s_thing, so binding the object here is all the
  // setup it needs.
  gensym("numtest_i")->s_thing = dst;
  gensym("numtest_f")->s_thing = fdst;
  in(src, 0, gensym("send"), {S("numtest_i")});
  in(src, 0, gensym("send"), {S("numtest_i"), L(11)});
  in(fsrc, 0, gensym("send"), {S("numtest_f"), L(16777217)});  // rounded to 32-bit float precision
  in(src, 0, gensym("send"), {S("numtest_unbound"), L(99)});  // not bound: nothing
  EXPECT_EQ(log(), (V{"0:int 3", "0:int 11", "0:float 1.67772e+07"}));
  // A value given along with "send" is stored as well as passed on. The 11 stayed, while the 99
  // for the unbound name left no trace.
  bang(src);
  EXPECT_EQ(log(), V{"0:int 11"});
  {
    yoltest::ConsoleCapture cap;
    in(src, 0, gensym("send"));
    // An int where the target's name belongs is refused with the same error as no arguments at
    // all.
    in(fsrc, 0, gensym("send"), {L(1)});
    EXPECT_EQ(cap.texts(POST_KIND_ERROR),
              (V{"missing or incorrect arguments to send", "missing or incorrect arguments to send"}));
    // A bound object without an "int" method does not understand it.
    cap.clear();
    t_object *r = make("random");
    ASSERT_NE(r, nullptr);
    gensym("numtest_i")->s_thing = r;
    in(src, 0, gensym("send"), {S("numtest_i")});
    EXPECT_TRUE(cap.contains("doesn't understand \"int\"")) << cap.last();
  }
  // The symbols outlive this test, so the names are unbound to keep a later "send" from reaching
  // objects made here.
  gensym("numtest_i")->s_thing = nullptr;
  gensym("numtest_f")->s_thing = nullptr;
}

TEST_F(NumbersTest, AccumRoundsHalfAwayFromZero) {
  t_object *x = make("accum 0");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(inlet_count(x), 3);
  // 0 + 3 = 3, then 3 * 0.5 = 1.5, which comes out as 2. After the -3 the product is -1.5, which
  // comes out as -2. The add and multiply inlets are silent.
  i(x, 3, 1);
  f(x, 0.5, 2);
  bang(x);
  i(x, -3);
  f(x, 0.5, 2);
  bang(x);
  EXPECT_EQ(log(), (V{"0:int 2", "0:int -3", "0:int -2"}));

  t_object *y = make("accum 0.5");
  ASSERT_NE(y, nullptr);
  // The float argument selects the float form, where nothing is rounded: (0.5 + 0.25) * 2 = 1.5.
  f(y, 0.25, 1);
  i(y, 2, 2);
  bang(y);
  in(y, 0, ps_set, {F(4.5)});
  bang(y);
  EXPECT_EQ(log(), (V{"0:float 1.5", "0:float 4.5"}));

  yoltest::ConsoleCapture cap;
  EXPECT_EQ(typed("accum x"), nullptr);
  EXPECT_TRUE(cap.contains("accum: bad input arg"));
}

TEST_F(NumbersTest, AbsByMode) {
  t_object *x = make("abs");
  t_object *y = make("abs 0.5");
  ASSERT_TRUE(x && y);
  i(x, -3);
  f(x, -2.9);
  // The smallest 32-bit int has no positive counterpart in 32 bits, so it comes back unchanged.
  i(x, INT32_MIN);
  i(y, -3);
  // The expected "float 0" also checks the sign, as %g would print a negative zero as "-0".
  f(y, -0.0);
  f(y, -2.5);
  EXPECT_EQ(log(), (V{"0:int 3", "0:int 2", "0:int -2147483648", "0:float 3", "0:float 0", "0:float 2.5"}));
}

// The draws of the object follow the generator exactly from the seed word -seed.
std::vector<t_atom_long> expected_draws(t_atom_long range, t_atom_long seed, int n) {
  // The seed word, the table and the last value carry over from draw to draw, so they live outside
  // the loop and the table starts zeroed.
  t_atom_long s = -seed, last = 0, table[RAND_TABLE_SIZE] = {};
  std::vector<t_atom_long> v;
  for (int k = 0; k < n; ++k) {
    t_atom_long r = ran1s(&s, table, &last);
    // Small ranges are scaled, larger ones use the remainder. With range 10 and r % 32767 = 20000,
    // 200000 >> 15 gives 6; the largest remainder, 32766, gives 9, so the range itself is never
    // reached. The largest product, 32766 * 32766 = 1073610756, still fits in 32 bits.
    v.push_back(range <= 32766 ? (range * (r % 32767)) >> 15 : r % range);
  }
  return v;
}

TEST_F(NumbersTest, RandomDrawsFromItsSeed) {
  struct Case {
    // 32766 and 32767 sit on either side of the switch between the two formulas, and the seed -42
    // makes the seed word positive.
    t_atom_long range, seed;
  } cases[] = {{10, 7}, {32766, 123}, {32767, 5}, {1000000, -42}};
  for (const Case &c : cases) {
    t_object *x = make(("random " + std::to_string(c.range) + " " + std::to_string(c.seed)).c_str());
    ASSERT_NE(x, nullptr);
    for (int k = 0; k < 50; ++k) bang(x);
    V want;
    for (t_atom_long v : expected_draws(c.range, c.seed, 50)) want.push_back("0:int " + std::to_string(v));
    EXPECT_EQ(log(), want) << "range " << c.range << " seed " << c.seed;
    // "seed" starts the same sequence again, the table rebuilt.
    in(x, 0, gensym("seed"), {L(c.seed)});
    for (int k = 0; k < 50; ++k) bang(x);
    EXPECT_EQ(log(), want);
  }
}

TEST_F(NumbersTest, RandomRangeBelowOneIsOne) {
  t_object *x = make("random 0 3");
  t_object *y = make("random 5 9");
  ASSERT_TRUE(x && y);
  for (int k = 0; k < 20; ++k) bang(x);
  // The right inlet applies the same lower limit as the typed argument: -4 replaces the 5 and acts
  // as 1, which leaves 0 as the only possible draw.
  i(y, -4, 1);
  for (int k = 0; k < 20; ++k) bang(y);
  EXPECT_EQ(log(), V(40, "0:int 0"));
  // Seeding from the clock still draws within the range.
  t_object *z = make("random 6");
  ASSERT_NE(z, nullptr);
  in(z, 0, gensym("seed"), {L(0)});
  for (int k = 0; k < 100; ++k) bang(z);
  for (const std::string &s : log()) {
    // Skips the six characters of "0:int " to reach the number.
    int v = std::stoi(s.substr(6));
    EXPECT_TRUE(v >= 0 && v < 6) << s;
  }
}

TEST_F(NumbersTest, ChangeReportsTransitionsRightToLeft) {
  t_object *x = make("change");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(outlet_count(x), 3);
  // The stored value starts at 0, so a first 0 is no change.
  i(x, 0);
  EXPECT_EQ(log(), V{});
  i(x, 3);
  EXPECT_EQ(log(), (V{"1:int 1", "0:int 3"}));
  i(x, 0);
  EXPECT_EQ(log(), (V{"2:int 1", "0:int 0"}));
  f(x, 2.7);  // truncated
  f(x, 2.2);
  EXPECT_EQ(log(), (V{"1:int 1", "0:int 2"}));
  // Going from 2 to 16777216 crosses no zero, so only outlet 0 fires.
  i(x, 16777216);
  i(x, 16777217);  // equal as 32-bit floats
  EXPECT_EQ(log(), V{"0:int 16777216"});
  in(x, 0, ps_set, {L(5)});
  i(x, 5);
  EXPECT_EQ(log(), V{});
}

TEST_F(NumbersTest, ChangeModesAndFloatForm) {
  t_object *x = make("change 0 +");
  ASSERT_NE(x, nullptr);
  // In "+" mode outlet 0 gives 1 for a rise instead of the new value; the outlet for leaving zero
  // works as before.
  i(x, 5);
  EXPECT_EQ(log(), (V{"1:int 1", "0:int 1"}));
  i(x, 7);
  EXPECT_EQ(log(), V{"0:int 1"});
  i(x, 6);
  EXPECT_EQ(log(), V{});
  in(x, 0, gensym("mode"), {S("-")});
  // 4 is below the last input, so "-" mode gives -1; the rise to 9 after it is silent.
  i(x, 4);
  i(x, 9);
  EXPECT_EQ(log(), V{"0:int -1"});

  t_object *y = make("change 0.5");
  ASSERT_NE(y, nullptr);
  f(y, 0.5);
  // NaN gives no output. The 0.75 after it is reported without a transition, since the value
  // before it was not zero.
  f(y, NAN);
  f(y, 0.75);
  f(y, 0);
  EXPECT_EQ(log(), (V{"0:float 0.75", "2:int 1", "0:float 0"}));
}

TEST_F(NumbersTest, AssistanceTexts) {
  t_object *x = make("random");
  t_object *c = make("change");
  t_object *a = make("accum");
  ASSERT_TRUE(x && c && a);
  EXPECT_EQ(assist(x, 1, 1), " Set the Random Number Range");
  EXPECT_EQ(assist(x, 2, 0), " Random Number Output");
  EXPECT_EQ(assist(c, 2, 2), " 1 for Logical Transition from Non-Zero to 0");
  EXPECT_EQ(assist(a, 1, 2), " Multiplies Current Value by Input");
  // Starts at 0 so that the 1 can only come from the method. The inlet index travels as a
  // pointer-sized value, and inlet 1 is the one that only stores the range.
  char cold = 0;
  object_method(x, gensym("inletinfo"), nullptr, reinterpret_cast<void *>(static_cast<t_ptr_int>(1)), &cold);
  EXPECT_EQ(cold, 1);
}

}  // namespace
