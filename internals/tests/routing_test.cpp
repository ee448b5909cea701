// Routing and selection objects, made from typed text through the object maker.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_inlet.h"
#include "yol/ext_internals.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_symbol.h"

#include "obj/atom_internal.h"
#include "console_capture.h"
#include "test_atoms.h"

using yoltest::F;
using yoltest::L;
using yoltest::S;

namespace {

// ---- a probe that records every message it receives, tagged with its name ----

std::vector<std::string> g_log;

// ob has to stay the first field: object_alloc's result is cast to t_probe, and made_ holds the
// address of ob, which object_free later takes as the whole object.
struct t_probe {
  t_object ob;
  t_symbol *tag;
  t_outlet *out;  // lets the probe stand as a grab target: it answers through this outlet
};

// Null until probe_new first runs, then kept for the rest of the process. TearDown compares
// against it to tell probes from the objects under test.
t_class *s_probe_class = nullptr;

// Puts a space before each atom, so the result can be joined straight onto a selector: "list" with
// 1 and 2 gives "list 1 2", and no atoms add nothing. %g prints 5.0 as "5", so inside a list an
// expected string cannot tell a float from an int.
std::string atoms_text(t_atom_long argc, const t_atom *argv) {
  std::string r;
  for (t_atom_long i = 0; i < argc; ++i) {
    char b[64];
    const t_atom &a = argv[i];
    if (a.a_type == A_LONG) std::snprintf(b, sizeof b, " %ld", static_cast<long>(a.a_w.w_long));
    else if (a.a_type == A_FLOAT) std::snprintf(b, sizeof b, " %g", static_cast<double>(a.a_w.w_float));
    else if (a.a_type == A_SYM) std::snprintf(b, sizeof b, " %s", a.a_w.w_sym->s_name);
    else std::snprintf(b, sizeof b, " ?");
    r += b;
  }
  return r;
}

void probe_log(t_probe *x, const std::string &m) { g_log.push_back(std::string(x->tag->s_name) + ": " + m); }
void *probe_bang(t_probe *x) {
  probe_log(x, "bang");
  return nullptr;
}
void *probe_int(t_probe *x, t_atom_long n) {
  probe_log(x, "int " + std::to_string(n));
  return nullptr;
}
void *probe_float(t_probe *x, double f) {
  char b[64];
  std::snprintf(b, sizeof b, "float %g", f);
  probe_log(x, b);
  return nullptr;
}
// Serves both "list" and "anything", and logs the selector as received. A test can therefore see
// whether an object sent "list 1 2" or turned its first symbol into the selector, as in "bar 2".
void *probe_anything(t_probe *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  probe_log(x, s->s_name + atoms_text(argc, argv));
  return nullptr;
}
// A grab target: answers "int" n with n * 10 out of its outlet.
void *probe_echo(t_probe *x, t_atom_long n) {
  // Nothing is logged here. The answer shows up only in the probe that x->out reaches at that
  // moment, which is how the grab test sees a diverted connection.
  outlet_int(x->out, n * 10);
  return nullptr;
}

// Registers the class on the first call only. The caller owns the probe and has to add it to
// made_, or TearDown will not free it.
t_probe *probe_new(const char *tag) {
  if (!s_probe_class) {
    s_probe_class = class_new("routing_probe", nullptr, nullptr, sizeof(t_probe), nullptr, 0, 0);
    class_addmethod(s_probe_class, reinterpret_cast<method>(probe_bang), "bang", 0);
    class_addmethod(s_probe_class, reinterpret_cast<method>(probe_int), "int", A_LONG, 0);
    class_addmethod(s_probe_class, reinterpret_cast<method>(probe_float), "float", A_FLOAT, 0);
    class_addmethod(s_probe_class, reinterpret_cast<method>(probe_anything), "list", A_GIMME, 0);
    class_addmethod(s_probe_class, reinterpret_cast<method>(probe_anything), "anything", A_GIMME, 0);
    class_addmethod(s_probe_class, reinterpret_cast<method>(probe_echo), "echo", A_LONG, 0);
    class_register(gensym("nobox"), s_probe_class);
  }
  t_probe *p = static_cast<t_probe *>(object_alloc(s_probe_class));
  p->tag = gensym(tag);
  p->out = static_cast<t_outlet *>(outlet_new(p, nullptr));
  return p;
}

class Routing : public ::testing::Test {
 protected:
  void SetUp() override {
    internals_init();
    routing_init();  // a weak reference alone does not pull this group out of the library
    buses_init();
    g_log.clear();
  }
  void TearDown() override {
    // Senders before receivers: the objects under test, then the probes in the order made.
    std::vector<t_object *> probes;
    // made_ mixes both kinds, since a table test adds an object and then its probes for each case.
    // Other objects are freed during this pass and probes are held back for the next.
    for (t_object *o : made_) {
      if (object_class(o) == s_probe_class) probes.push_back(o);
      else object_free(o);
    }
    for (t_object *o : probes) object_free(o);
  }

  // Typed object text through the object maker.
  t_object *make(const char *text) {
    t_atom av[64];
    t_atom_long ac = 0;
    EXPECT_EQ(text_toatoms_bounded(text, &ac, av, 64), 0);
    t_object *maker = gensym("#N")->s_thing;
    EXPECT_NE(maker, nullptr);
    // The first atom is the object's name and is sent as the selector, with the rest as its
    // arguments: "route foo 3" becomes the message route with foo and 3.
    auto *o = static_cast<t_object *>(typedmess(maker, atom_getsym(&av[0]), ac - 1, av + 1));
    if (o) made_.push_back(o);
    return o;
  }
  // Probes named "0", "1", ... on every outlet of x, left to right.
  void probe_outlets(t_object *x) {
    for (t_atom_long i = 0; i < outlet_count(x); ++i) {
      t_probe *p = probe_new(std::to_string(i).c_str());
      // Recorded before the connection is tried, because a failing ASSERT returns from this helper
      // at once and the probe would otherwise be left unfreed.
      made_.push_back(&p->ob);
      ASSERT_EQ(outlet_add(static_cast<t_outlet *>(outlet_nth(x, i)), &p->ob), 0);
    }
  }
  void send(t_object *x, const char *text, t_atom_long inlet = 0) {
    t_atom av[64];
    t_atom_long ac = 0;
    ASSERT_EQ(text_toatoms_bounded(text, &ac, av, 64), 0);
    t_object *to = static_cast<t_object *>(inlet_nth(x, inlet));
    ASSERT_NE(to, nullptr);
    // A leading symbol is the selector: "foo 1 2" sends foo with two arguments, and "list 5 6"
    // sends list with two. Otherwise a single number goes as int or float by its atom type ("5" or
    // "5."), and several go as a list. The text needs at least one atom, since av[0] decides the
    // case.
    if (av[0].a_type == A_SYM) typedmess(to, av[0].a_w.w_sym, ac - 1, av + 1);
    else typedmess(to, ac == 1 ? (av[0].a_type == A_LONG ? gensym("int") : gensym("float")) : gensym("list"), ac, av);
  }
  // Empties the log as well, so each comparison covers only what arrived since the previous take.
  std::vector<std::string> take() {
    std::vector<std::string> r = g_log;
    g_log.clear();
    return r;
  }
  // kind is 1 for an inlet and 2 for an outlet; index counts from 0. Both are widened to pointer
  // size because object_method passes its arguments as pointers. The buffer starts zeroed, so a
  // method that writes nothing yields an empty string.
  std::string assist(t_object *x, t_atom_long kind, t_atom_long index) {
    char b[ASSIST_STRING_MAX] = {0};
    object_method(x, gensym("assist"), nullptr, reinterpret_cast<void *>(static_cast<t_ptr_int>(kind)),
                  reinterpret_cast<void *>(static_cast<t_ptr_int>(index)), b);
    return b;
  }

  std::vector<t_object *> made_;
};

using V = std::vector<std::string>;

// Matching a number strips it and sends the rest: one int left goes out as int, several as a list,
// none as bang. Matching a type name such as int or list keeps the whole message. With "route 1 1"
// both equal arguments fire, left to right, unlike "sel 1 1" below. With no argument, route
// matches 0.
TEST_F(Routing, RouteMatchesTable) {
  struct Case {
    const char *obj, *in;
    // Each entry is "outlet: message", outlets counted from 0 at the left, in the order of
    // arrival.
    V out;
  } cases[] = {
      {"route 1 1", "1", {"0: bang", "1: bang"}},
      {"route 5", "5.", {"1: float 5"}},
      {"route 5", "5 7", {"0: int 7"}},
      {"route 5", "5.0 7 8", {"0: list 7 8"}},
      {"route 2.5", "2.5 foo 1", {"0: foo 1"}},
      {"route foo", "foo 1 2", {"0: list 1 2"}},
      {"route foo", "foo bar", {"0: bar"}},
      {"route foo", "foo", {"0: bang"}},
      {"route foo", "bar 1", {"1: bar 1"}},
      {"route list", "1 2", {"0: list 1 2"}},
      {"route int float", "3", {"0: int 3"}},
      {"route int float", "3.5", {"1: float 3.5"}},
      {"route bang", "bang", {"0: bang"}},
      {"route", "0", {"0: bang"}},
      {"route", "bang", {"1: bang"}},
      {"route 1", "symbol x", {"1: symbol x"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.obj) + " <- " + c.in);
    t_object *x = make(c.obj);
    ASSERT_NE(x, nullptr);
    probe_outlets(x);
    send(x, c.in);
    EXPECT_EQ(take(), c.out);
  }
}

TEST_F(Routing, RouteShapeAndAssist) {
  t_object *x = make("route foo 3");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(outlet_count(x), 3);
  EXPECT_EQ(inlet_count(x), 1);
  EXPECT_EQ(assist(x, 1, 0), "Number or list to be Routed");
  EXPECT_EQ(assist(x, 2, 1), "Outputs if Input Matches 3");
  EXPECT_EQ(assist(x, 2, 2), "Input if Input Doesn't Match");
  // No argument still gives one matching outlet, plus the one for unmatched input.
  EXPECT_EQ(outlet_count(make("route")), 2);
}

TEST_F(Routing, MessfiltBySelector) {
  // Eleven names are given. g is the tenth and has outlet 9; h falls past the limit, so the
  // message h leaves by outlet 10 as unmatched.
  t_object *x = make("messfilt int foo list a b c d e f g h");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(object_classname(x), gensym("route"));
  EXPECT_EQ(outlet_count(x), 11);  // ten entries kept, the eleventh ignored
  probe_outlets(x);
  send(x, "4");
  send(x, "foo 1 2");
  send(x, "foo bar 2");
  send(x, "1 2");
  send(x, "2.5");
  send(x, "h");
  send(x, "g 7");
  EXPECT_EQ(take(), (V{"0: int 4", "1: list 1 2", "1: bar 2", "2: list 1 2", "10: float 2.5", "10: h", "9: int 7"}));
  EXPECT_EQ(assist(x, 2, 1), "Message Arguments if Message is foo");
  EXPECT_EQ(assist(x, 2, 10), "Input Message if Message Doesn\u2019t Match");
}

// Integer arguments compare with the input truncated, so 1.7 matches 1 and 3.9 matches 3, while 2
// does not match 2.5. A match sends only a bang and drops any arguments. With symbol arguments an
// unmatched bang comes out as "symbol bang"; with no arguments it stays a bang.
TEST_F(Routing, SelectForms) {
  struct Case {
    const char *obj, *in;
    V out;
  } cases[] = {
      {"select 1 2", "1.7", {"0: bang"}},
      {"select 1 2", "2", {"1: bang"}},
      {"select 1 2", "3", {"2: int 3"}},
      {"sel 1 1", "1", {"0: bang"}},
      {"select a b", "bang", {"2: symbol bang"}},
      {"select a b", "symbol b", {"1: bang"}},
      {"select a b", "b 1 2", {"1: bang"}},
      {"select a b", "c 1 2", {"2: c 1 2"}},
      {"select 2.5", "2.5", {"0: bang"}},
      {"select 2.5", "2", {"1: int 2"}},
      {"select 3", "3", {"0: bang"}},
      {"select 3", "3.9", {"0: bang"}},
      {"select 3", "4", {"1: int 4"}},
      {"select", "0", {"0: bang"}},
      {"select", "bang", {"1: bang"}},
      {"select #1", "0", {"0: bang"}},
      {"select 3", "list 5 6", {"1: list 5 6"}},
      {"select a", "list a 6", {"1: list a 6"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.obj) + " <- " + c.in);
    t_object *x = make(c.obj);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(object_classname(x), gensym("select"));
    probe_outlets(x);
    send(x, c.in);
    EXPECT_EQ(take(), c.out);
  }
}

TEST_F(Routing, SelectRightInletSetsMatch) {
  t_object *x = make("select 3");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(inlet_count(x), 2);
  probe_outlets(x);
  // Replaces 3 by 4 without any output. After that 4 gives the bang, 3 passes through, and the
  // assist text names 4.
  send(x, "4", 1);
  send(x, "4");
  send(x, "3");
  EXPECT_EQ(take(), (V{"0: bang", "1: int 3"}));
  EXPECT_EQ(inlet_count(make("select 1 2")), 1);
  EXPECT_EQ(assist(x, 2, 0), "bang if Input Matches 4");
  EXPECT_EQ(assist(make("sel a"), 2, 1), "Input if Input Doesn\u2019t Match");
}

// Inlet 0 sets the open outlet and inlet 1 carries the data. A bang on inlet 0 reports the state
// from the first outlet, whichever outlet is open: after -1 it gives 1, after 0.9 it gives 0.
TEST_F(Routing, GateOpensOneOutlet) {
  t_object *x = make("gate 2");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(outlet_count(x), 2);
  EXPECT_EQ(inlet_count(x), 2);
  probe_outlets(x);
  send(x, "9", 1);  // closed: dropped
  send(x, "5");     // above N: the last outlet
  send(x, "foo 1", 1);
  send(x, "-1");    // negative: the first
  send(x, "7", 1);
  send(x, "bang");
  send(x, "0.9");   // truncated: 0 closes
  send(x, "8", 1);
  send(x, "bang");
  EXPECT_EQ(take(), (V{"1: foo 1", "0: int 7", "0: int 1", "0: int 0"}));
  EXPECT_EQ(assist(x, 1, 0), " 0 Closes gate, Non-zero Opens Gate Outlet");
}

TEST_F(Routing, GateArgumentsClamp) {
  EXPECT_EQ(outlet_count(make("gate")), 1);
  EXPECT_EQ(outlet_count(make("gate 500")), 100);
  // 9 is cut to 3, so the bang reports 3 and the list leaves by outlet 2, the third.
  t_object *x = make("gate 3 9");  // initial state above N: N
  ASSERT_NE(x, nullptr);
  probe_outlets(x);
  send(x, "bang");
  send(x, "1 2", 1);
  EXPECT_EQ(take(), (V{"0: int 3", "2: list 1 2"}));
}

// Inlet 0 selects and inlets 1 to 3 carry data. -2 selects inlet 2, so 10 is dropped and 20
// passes; 7 is cut to 3, so 30 passes and the bang reports 3.
TEST_F(Routing, SwitchSelectsOneInlet) {
  t_object *x = make("switch 3");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(inlet_count(x), 4);
  EXPECT_EQ(outlet_count(x), 1);
  probe_outlets(x);
  send(x, "1", 1);  // nothing selected: dropped
  send(x, "-2");
  send(x, "10", 1);
  send(x, "20", 2);
  send(x, "7");
  send(x, "30", 3);
  send(x, "bang");
  EXPECT_EQ(take(), (V{"0: int 20", "0: int 30", "0: int 3"}));
  EXPECT_EQ(assist(x, 1, 3), "Switch Input 3 (Currently Open)");
  EXPECT_EQ(assist(x, 1, 1), "Switch Input 1 (Currently Closed)");
  // The most negative long selects the last inlet.
  t_atom_long most_negative = std::numeric_limits<t_atom_long>::min();
  // This value has no positive counterpart in a long, so a plain negation would overflow. The
  // vector is a temporary that lives until the end of the full expression, which covers the call.
  typedmess(x, gensym("int"), 1, std::vector<t_atom>{L(most_negative)}.data());
  send(x, "bang");
  send(x, "0");
  send(x, "5", 3);
  EXPECT_EQ(take(), (V{"0: int 3"}));
  // Two data inlets are the least a switch gets, plus the selecting one.
  EXPECT_EQ(inlet_count(make("switch 1")), 3);
}

// grab sends its input to the target on its right outlet and, while the target answers, takes that
// answer out of its left outlet. For "echo 4" the 40 therefore reaches result and not below,
// though the target is connected to below throughout.
TEST_F(Routing, GrabCatchesTargetOutput) {
  t_object *x = make("grab");
  ASSERT_NE(x, nullptr);
  ASSERT_EQ(outlet_count(x), 2);
  t_probe *result = probe_new("result");
  t_probe *target = probe_new("target");
  t_probe *below = probe_new("below");  // what the target normally feeds
  made_.insert(made_.end(), {&result->ob, &target->ob, &below->ob});
  ASSERT_EQ(outlet_add(static_cast<t_outlet *>(outlet_nth(x, 0)), &result->ob), 0);
  ASSERT_EQ(outlet_add(static_cast<t_outlet *>(outlet_nth(x, 1)), &target->ob), 0);
  ASSERT_EQ(outlet_add(target->out, &below->ob), 0);
  send(x, "echo 4");
  EXPECT_EQ(take(), (V{"result: int 40"}));
  outlet_int(target->out, 1);  // restored afterwards
  EXPECT_EQ(take(), (V{"below: int 1"}));
  EXPECT_EQ(assist(x, 2, 1), "Connect to Object That Will Receive Message");

  // By name: the object bound to the name.
  t_object *named = make("grab 1 routing_target");
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(outlet_count(named), 1);
  ASSERT_EQ(outlet_add(static_cast<t_outlet *>(outlet_nth(named, 0)), &result->ob), 0);
  send(named, "echo 2");  // bound to nothing: nothing happens
  gensym("routing_target")->s_thing = &target->ob;
  send(named, "echo 3");
  // Unbound by hand, as the binding was made by hand: the symbol outlives the test and would keep
  // pointing at a freed probe.
  gensym("routing_target")->s_thing = nullptr;
  EXPECT_EQ(take(), (V{"result: int 30"}));

  // By bus name: every object below every receive of the name.
  t_object *r1 = make("receive routing_bus");
  t_object *r2 = make("r routing_bus");
  ASSERT_NE(r1, nullptr);
  ASSERT_NE(r2, nullptr);
  t_probe *t2 = probe_new("t2");
  made_.push_back(&t2->ob);
  ASSERT_EQ(outlet_add(static_cast<t_outlet *>(outlet_nth(r1, 0)), &target->ob), 0);
  ASSERT_EQ(outlet_add(static_cast<t_outlet *>(outlet_nth(r2, 0)), &t2->ob), 0);
  // "set" gives the same grab another name to look up, now one with two receives and no longer the
  // single bound object.
  typedmess(named, gensym("set"), 1, std::vector<t_atom>{S("routing_bus")}.data());
  send(named, "echo 5");
  // One answer of 5 * 10 from target, below r1, and one from t2, below r2. Both come through the
  // grab's only outlet, so the log does not show which was first.
  EXPECT_EQ(take(), (V{"result: int 50", "result: int 50"}));
  outlet_int(target->out, 6);  // the target's own connection is back
  EXPECT_EQ(take(), (V{"below: int 6"}));
}

}  // namespace
