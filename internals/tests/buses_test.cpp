// The named message buses made by name through the object maker: send, receive and value, with
// their shared bus, driven through their inlets and watched at their outlets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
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
#include "yol/ext_qelem.h"
#include "yol/ext_symbol.h"

using yoltest::F;
using yoltest::L;
using yoltest::S;

namespace {

std::vector<std::string> g_log;

// Records what reaches it as "<tag>:int 3", "<tag>:list 1 2", "<tag>:hello a".
using internalstest::Rec;

std::string atoms_text(t_atom_long argc, t_atom *argv) {
  std::string s;
  for (t_atom_long i = 0; i < argc; ++i) {
    char b[64];
    if (argv[i].a_type == A_LONG)
      std::snprintf(b, sizeof b, " %d", static_cast<int>(argv[i].a_w.w_long));
    else if (argv[i].a_type == A_FLOAT)
      std::snprintf(b, sizeof b, " %g", static_cast<double>(argv[i].a_w.w_float));
    else if (argv[i].a_type == A_SYM)
      std::snprintf(b, sizeof b, " %s", argv[i].a_w.w_sym->s_name);
    else
      std::snprintf(b, sizeof b, " ?");
    s += b;
  }
  return s;
}
void *rec_int(Rec *x, t_atom_long n) {
  g_log.push_back(std::to_string(x->tag) + ":int " + std::to_string(n));
  return nullptr;
}
void *rec_float(Rec *x, double f) {
  char b[64];
  std::snprintf(b, sizeof b, "%g", f);
  g_log.push_back(std::to_string(x->tag) + ":float " + b);
  return nullptr;
}
void *rec_bang(Rec *x) {
  g_log.push_back(std::to_string(x->tag) + ":bang");
  return nullptr;
}
void *rec_anything(Rec *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  g_log.push_back(std::to_string(x->tag) + ":" + s->s_name + atoms_text(argc, argv));
  return nullptr;
}
t_class *rec_class() {
  static t_class *c = internalstest::recorder_class("bustest_rec", sizeof(Rec), {.on_int = yol_method(rec_int), .on_float = yol_method(rec_float), .on_bang = yol_method(rec_bang), .on_any = yol_method(rec_anything)});
  return c;
}

using V = std::vector<std::string>;

class BusesTest : public internalstest::TypedFixture {
 protected:
  static void SetUpTestSuite() {
    objmaker_init();
    internals_init();
    buses_init();  // also when the table's own set-up already ran
  }
  void SetUp() override { g_log.clear(); }

  // Makes the object and connects a recorder tagged `tag` to its first outlet, if any.
  t_object *make(const char *text, int tag = 0) {
    t_object *x = typed(text);
    if (!x) return nullptr;
    if (outlet_count(x) > 0) listen(rec_class(), x, 0, tag);
    made_.push_back(x);
    return x;
  }
  // Frees one made object now (its recorder cord is removed first).
  void drop(t_object *x) {
    for (auto &c : cords_)
      if (c.from && c.from == outlet_nth(x, 0)) {
        outlet_rm(c.from, c.to);
        c.from = nullptr;
      }
    std::erase_if(cords_, [](const Cord &c) { return c.from == nullptr; });
    for (auto &m : made_)
      if (m == x) m = nullptr;
    object_free(x);
  }
  static std::vector<std::string> log() {
    std::vector<std::string> l = g_log;
    g_log.clear();
    return l;
  }
};

TEST_F(BusesTest, EverySendReachesEveryReceiveAndTheLastUserFreesTheBus) {
  t_symbol *name = gensym("bustest_a");
  t_object *s1 = make("send bustest_a");
  t_object *r1 = make("receive bustest_a", 1);
  t_object *s2 = make("s bustest_a");  // a send made between receives uses the same bus
  t_object *r2 = make("r bustest_a", 2);
  t_object *r3 = make("r bustest_a", 3);
  ASSERT_TRUE(s1 && s2 && r1 && r2 && r3);
  EXPECT_EQ(object_classname(s2), gensym("send"));
  EXPECT_EQ(object_classname(r2), gensym("receive"));
  EXPECT_EQ(inlet_count(s1), 1);
  EXPECT_EQ(outlet_count(s1), 0);
  EXPECT_EQ(inlet_count(r1), 0);  // a named receive has no inlet
  EXPECT_EQ(outlet_count(r1), 1);
  ASSERT_NE(name->s_thing, nullptr);
  EXPECT_EQ(object_classname(static_cast<t_object *>(name->s_thing)), gensym("through"));

  in(s1, 0, ps_int, {L(7)});
  EXPECT_EQ(log().size(), 3u);
  in(s2, 0, ps_float, {F(2.5)});
  in(s2, 0, ps_bang);
  in(s1, 0, ps_list, {L(1), S("x")});
  in(s1, 0, gensym("foo"), {L(4)});
  V got = log();
  for (const char *m : {"float 2.5", "bang", "list 1 x", "foo 4"})
    for (int tag = 1; tag <= 3; ++tag)
      EXPECT_EQ(std::count(got.begin(), got.end(), std::to_string(tag) + ":" + m), 1) << m << " at " << tag;

  // Freeing a receive disconnects it only.
  drop(r2);
  in(s1, 0, ps_int, {L(1)});
  EXPECT_EQ(log().size(), 2u);
  drop(s1);
  drop(r1);
  drop(r3);
  EXPECT_NE(name->s_thing, nullptr);  // s2 still holds it
  drop(s2);
  EXPECT_EQ(name->s_thing, nullptr);
}

TEST_F(BusesTest, NamesBoundToOtherObjectsAreRefused) {
  t_object *other = make("receive");  // any object that is not a bus
  ASSERT_NE(other, nullptr);
  t_symbol *name = gensym("bustest_taken");
  name->s_thing = other;
  yoltest::ConsoleCapture cap;
  EXPECT_EQ(typed("send bustest_taken"), nullptr);
  EXPECT_EQ(typed("receive bustest_taken"), nullptr);
  EXPECT_EQ(typed("value bustest_taken 3"), nullptr);
  EXPECT_EQ(cap.texts(POST_KIND_ERROR),
            (V{"bustest_taken: already exists", "bustest_taken: already exists", "value: bustest_taken: already exists"}));
  EXPECT_EQ(name->s_thing, other);  // the binding is untouched
  name->s_thing = nullptr;

  cap.clear();
  EXPECT_EQ(typed("send"), nullptr);
  EXPECT_TRUE(cap.contains("missing arguments for message \"send\"")) << cap.last();
  cap.clear();
  EXPECT_EQ(typed("value"), nullptr);
  EXPECT_EQ(typed("value 3"), nullptr);
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), (V{"value: new: missing or bad arguments", "value: new: missing or bad arguments"}));
}

TEST_F(BusesTest, UnnamedReceiveWaitsForSetAndSetMovesItBetweenBuses) {
  t_object *r = make("receive", 1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(inlet_count(r), 1);
  EXPECT_EQ(assist(r, 1, 0), "set Changes Receive Source (currently not assigned)");
  EXPECT_EQ(assist(r, 2, 0), "Message Received from send ");
  t_object *sa = make("send bustest_b");
  t_object *sb = make("send bustest_c");
  ASSERT_TRUE(sa && sb);
  in(sa, 0, ps_int, {L(1)});
  EXPECT_TRUE(log().empty());

  in(r, 1, ps_set, {S("bustest_b")});  // through its inlet
  in(sa, 0, ps_int, {L(2)});
  EXPECT_EQ(log(), V{"1:int 2"});
  EXPECT_EQ(assist(r, 1, 0), "set Changes Receive Source (currently bustest_b)");
  EXPECT_EQ(assist(r, 2, 0), "Message Received from send bustest_b");

  in(r, 0, ps_set, {S("bustest_b")});  // the same name again: still one connection
  in(sa, 0, ps_int, {L(3)});
  EXPECT_EQ(log(), V{"1:int 3"});

  in(r, 0, ps_set, {S("bustest_c")});
  in(sa, 0, ps_int, {L(4)});
  in(sb, 0, ps_int, {L(5)});
  EXPECT_EQ(log(), V{"1:int 5"});

  // A failing "set" keeps the previous bus.
  gensym("bustest_taken2")->s_thing = sa;
  {
    yoltest::ConsoleCapture cap;
    in(r, 0, ps_set, {S("bustest_taken2")});
    EXPECT_EQ(cap.texts(POST_KIND_ERROR), V{"bustest_taken2: already exists"});
  }
  gensym("bustest_taken2")->s_thing = nullptr;
  in(sb, 0, ps_int, {L(6)});
  EXPECT_EQ(log(), V{"1:int 6"});

  // "set" with the empty symbol (or none) detaches; a bus with no other user goes.
  drop(sb);
  EXPECT_NE(gensym("bustest_c")->s_thing, nullptr);
  in(r, 0, ps_set);
  EXPECT_EQ(gensym("bustest_c")->s_thing, nullptr);
  in(sa, 0, ps_int, {L(7)});
  EXPECT_TRUE(log().empty());
}

TEST_F(BusesTest, ValueSharesItsAtomsByName) {
  t_object *a = make("value bustest_v 3", 1);
  t_object *b = make("v bustest_v", 2);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(inlet_count(a), 1);
  EXPECT_EQ(outlet_count(a), 1);
  in(b, 0, ps_bang);
  EXPECT_EQ(log(), V{"2:int 3"});  // only the banged object outputs

  struct Case {
    t_symbol *sel;
    std::vector<t_atom> args;
    const char *out;
  };
  const std::vector<Case> cases = {
      {ps_float, {F(1.5)}, "float 1.5"},
      {ps_list, {L(1), L(2), L(3)}, "list 1 2 3"},
      {ps_symbol, {S("hello")}, "symbol hello"},
      {ps_list, {S("hello")}, "hello"},  // one symbol: the message with no arguments
      {gensym("foo"), {L(1), F(0.5)}, "foo 1 0.5"},
      {ps_list, {F(2.5), S("z")}, "list 2.5 z"},
      {ps_int, {L(-4)}, "int -4"},
  };
  for (const Case &c : cases) {
    in(a, 0, c.sel, c.args);
    EXPECT_TRUE(log().empty()) << "storing outputs nothing";
    in(b, 0, ps_bang);
    EXPECT_EQ(log(), V{std::string("2:") + c.out}) << c.out;
  }

  // Typed arguments replace a value the bus already held, keeping their types.
  t_object *c = make("value bustest_v 1 x 2.5", 3);
  ASSERT_NE(c, nullptr);
  in(a, 0, ps_bang);
  EXPECT_EQ(log(), V{"1:list 1 x 2.5"});
  EXPECT_EQ(assist(a, 1, 0), "int or float Sets Value, bang Causes Output");
  EXPECT_EQ(assist(a, 2, 0), "Value Shared by All value bustest_v Objects");

  // A value's output stored back into its own name reads the shared atoms while they are written.
  t_outlet *ao = static_cast<t_outlet *>(outlet_nth(a, 0));
  outlet_add(ao, b);
  cords_.push_back({ao, b});
  for (const Case &fb : {Case{gensym("foo"), {L(1), S("q")}, "foo 1 q"}, Case{ps_symbol, {S("w")}, "symbol w"},
                         Case{ps_list, {L(5), L(6)}, "list 5 6"}}) {
    in(a, 0, fb.sel, fb.args);
    in(a, 0, ps_bang);
    in(b, 0, ps_bang);
    EXPECT_EQ(log(), (V{std::string("1:") + fb.out, std::string("2:") + fb.out}));
  }
  outlet_rm(ao, b);
  cords_.pop_back();

  // The value goes with the last user.
  drop(a);
  drop(b);
  drop(c);
  EXPECT_EQ(gensym("bustest_v")->s_thing, nullptr);
  t_object *d = make("value bustest_v", 4);
  ASSERT_NE(d, nullptr);
  in(d, 0, ps_bang);
  EXPECT_TRUE(log().empty());
}

TEST_F(BusesTest, SendAndValueShareOneBus) {
  t_object *v = make("value bustest_m 9", 1);
  t_object *s = make("send bustest_m");
  t_object *r = make("receive bustest_m", 2);
  ASSERT_TRUE(v && s && r);
  EXPECT_EQ(assist(s, 1, 0), "Message to Send to receive bustest_m");
  in(s, 0, ps_int, {L(5)});  // the send reaches the receive, not the value
  EXPECT_EQ(log(), V{"2:int 5"});
  drop(s);
  drop(r);
  in(v, 0, ps_bang);
  EXPECT_EQ(log(), V{"1:int 9"});
}

TEST_F(BusesTest, SetFromAnotherThreadRunsOnTheMainThread) {
  t_object *r = make("r", 1);
  t_object *s = make("s bustest_t");
  ASSERT_TRUE(r && s);
  std::thread([r] { in(r, 0, ps_set, {S("bustest_t")}); }).join();
  in(s, 0, ps_int, {L(1)});
  EXPECT_TRUE(log().empty());  // not yet attached
  sched_dequeue();
  in(s, 0, ps_int, {L(2)});
  EXPECT_EQ(log(), V{"1:int 2"});
}

}  // namespace
