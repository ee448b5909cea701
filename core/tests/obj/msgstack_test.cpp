// The message stack and the debugger: traced chains, watchpoints that break, stepping, continuing,
// aborting three sends deep, turning tracing off while paused, and the node's attributes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "obj/msgstack_internal.h"
#include "obj/outlet_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

std::vector<std::string> g_log;

// A relay: logs what it receives and passes the number on through its outlet.
struct t_relay {
  t_object ob;
  t_outlet *out;
  const char *name;
};
void relay_int(t_relay *x, t_atom_long n) {
  g_log.push_back(std::string(x->name) + ":" + std::to_string(n));
  outlet_int(x->out, n + 1);
}

// The application object's nested loop: "run" calls the test's action (the user at the debugger).
std::function<void()> g_user;
int g_runs = 0;
void app_run(t_object *) {
  ++g_runs;
  if (g_user) g_user();
}
void app_quit(t_object *) {}

class MsgStack : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    msg_stack_init();
    relay_class_ = class_new("ms_relay", nullptr, nullptr, sizeof(t_relay), nullptr, 0);
    class_addmethod(relay_class_, yol_method(relay_int), "int", A_LONG, 0);
    t_class *app = class_new("ms_app", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(app, yol_method(app_run), "run", A_CANT, 0);
    class_addmethod(app, yol_method(app_quit), "quit", A_CANT, 0);
    app_ = static_cast<t_object *>(object_alloc(app));
    gensym("yolapplication")->s_thing = app_;
  }
  void SetUp() override {
    g_log.clear();
    g_runs = 0;
    g_user = nullptr;
    trace_enable(1);
  }
  void TearDown() override {
    trace_enable(0);
    for (t_relay *r : made_) object_free(r);
  }
  t_relay *relay(const char *name) {
    auto *r = static_cast<t_relay *>(object_alloc(relay_class_));
    r->name = name;
    r->out = static_cast<t_outlet *>(outlet_new(r, nullptr));
    made_.push_back(r);
    return r;
  }
  // Connections are delivered newest first.
  static void connect(t_relay *from, t_relay *to, bool breaks = false) {
    ASSERT_EQ(outlet_add(from->out, &to->ob), 0);
    if (breaks) from->out->o_dll->d_flags |= DLL_FLAG_BREAK;
  }
  static t_class *relay_class_;
  static t_object *app_;
  std::vector<t_relay *> made_;
};
t_class *MsgStack::relay_class_ = nullptr;
t_object *MsgStack::app_ = nullptr;

TEST_F(MsgStack, TracedChainWithoutWatchpointsPausesNowhere) {
  t_relay *a = relay("a"), *b = relay("b"), *c = relay("c"), *d = relay("d");
  connect(a, b);
  connect(b, c);
  connect(c, d);
  outlet_int(a->out, 1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"b:1", "c:2", "d:3"}));
  EXPECT_EQ(g_runs, 0);
  EXPECT_EQ(msg_stack_objectcount(), 0);
  EXPECT_EQ(msg_debug_canpause(), 0);
}

TEST_F(MsgStack, WatchpointBreaksBeforeTheReceiverThenStepsAndContinues) {
  t_relay *a = relay("a"), *b = relay("b"), *c = relay("c"), *d = relay("d");
  connect(a, b, true);
  connect(b, c);
  connect(c, d);
  std::vector<std::vector<std::string>> seen;
  g_user = [&] {
    seen.push_back(g_log);
    t_msg_stack *s = msg_stack_current();
    EXPECT_EQ(msg_debug_canstep(), 1);
    EXPECT_EQ(msg_debug_canpause(), 1);
    if (g_runs == 1) {
      EXPECT_EQ(msg_stack_top(s)->dst, &b->ob);
      EXPECT_EQ(msg_stack_top(s)->src, &a->ob);
      EXPECT_EQ(msg_stack_contains_object(&a->ob), 1);  // the sender of the bottom node
      msg_debug_step();
    } else {
      EXPECT_EQ(msg_stack_objectcount(), 2);
      EXPECT_EQ(msg_stack_contains_object(&c->ob), 1);
      msg_debug_continue();
    }
  };
  outlet_int(a->out, 1);
  EXPECT_EQ(g_runs, 2);  // the watchpoint, then the step to the next delivery
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0].empty());                              // b has not run yet
  EXPECT_EQ(seen[1], (std::vector<std::string>{"b:1"}));     // paused before c
  EXPECT_EQ(g_log, (std::vector<std::string>{"b:1", "c:2", "d:3"}));
  EXPECT_EQ(msg_stack_objectcount(), 0);
  EXPECT_EQ(msg_debug_stepping(), 0);
}

TEST_F(MsgStack, AbortThreeSendsDeepSkipsEveryRemainingDelivery) {
  t_relay *a = relay("a"), *b = relay("b"), *c = relay("c"), *d = relay("d");
  t_relay *x1 = relay("x1"), *x2 = relay("x2"), *x3 = relay("x3");
  connect(a, x1);
  connect(a, b);
  connect(b, x2);
  connect(b, c);
  connect(c, x3);
  connect(c, d, true);
  g_user = [&] {
    EXPECT_EQ(msg_stack_objectcount(), g_runs == 1 ? 3 : 2);  // a, b and c are sending
    msg_debug_abort();
  };
  outlet_int(a->out, 1);
  EXPECT_EQ(g_runs, 1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"b:1", "c:2"}));
  EXPECT_EQ(msg_stack_objectcount(), 0);
  EXPECT_EQ(g_outlet_trace.abort, 0);
  // The next send runs normally.
  g_log.clear();
  outlet_int(x3->out, 5);
  EXPECT_TRUE(g_log.empty());  // x3's outlet goes nowhere
  outlet_int(b->out, 7);
  EXPECT_EQ(g_runs, 2);  // the watchpoint on c -> d still breaks
}

TEST_F(MsgStack, TracingOffWhilePausedFinishesTheChainThenStops) {
  t_relay *a = relay("a"), *b = relay("b"), *c = relay("c");
  connect(a, b, true);
  connect(b, c, true);
  g_user = [] { trace_enable(0); };
  outlet_int(a->out, 1);
  EXPECT_EQ(g_runs, 1);  // the second watchpoint is ignored on the way to the end
  EXPECT_EQ(g_log, (std::vector<std::string>{"b:1", "c:2"}));
  EXPECT_EQ(g_outlet_trace.tracing, 0);
  EXPECT_EQ(msg_debug_ignoring(), 0);
}

TEST_F(MsgStack, NodeKeepsTheFirst256AtomsAndAnswersItsAttributes) {
  t_msg_stack *s = msg_stack_current();
  std::vector<t_atom> atoms(300);
  for (int i = 0; i < 300; i++) atom_setlong(&atoms[i], i);
  t_relay *r = relay("r");
  t_msg_stack_node *n = msg_stack_push(s, &r->ob, gensym("list"), 300, atoms.data());
  ASSERT_NE(n, nullptr);
  t_atom_long argc = 0;
  t_atom *argv = nullptr;
  ASSERT_EQ(object_attr_getvalueof(&n->ob, gensym("arguments"), &argc, &argv), 0);
  ASSERT_EQ(argc, 256);
  EXPECT_EQ(atom_getlong(argv + 255), 255);
  sysmem_freeptr(argv);
  EXPECT_EQ(object_attr_getsym(&n->ob, gensym("classsym")), gensym("ms_relay"));
  EXPECT_EQ(object_attr_getsym(&n->ob, gensym("messagesym")), gensym("list"));
  EXPECT_EQ(object_attr_getsym(&n->ob, gensym("patchersym")), gensym("<none>"));
  EXPECT_EQ(object_attr_getsym(&n->ob, gensym("senderclasssym")), gensym("<none>"));
  EXPECT_EQ(object_attr_getsym(&n->ob, gensym("breakpoint")), gensym(""));
  EXPECT_EQ(msg_stack_contains_object(&r->ob), 1);
  msg_stack_pop(s);
  EXPECT_EQ(msg_stack_top(s), nullptr);
}

}  // namespace
