// Outlets and connections: delivery order, cached methods, the connection check, list spreading,
// dispatch by selector, monitors, grab sends, the nesting depth with its stack check and the
// unwinding to the abort point after a stack overflow.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "console_capture.h"
#include "obj/asan_internal.h"
#include "obj/class_internal.h"
#include "obj/console.h"
#include "obj/inlet_internal.h"
#include "obj/mess_internal.h"
#include "obj/outlet_internal.h"
#include "sched/abort_internal.h"
#include "test_atoms.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_inlet.h"
#include "yol/ext_obj.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"

using yoltest::F;
using yoltest::L;
using yoltest::O;
using yoltest::S;

namespace {

std::vector<std::string> g_log;

struct Rec {
  t_object ob;
  const char *name;
  t_outlet *out;           // for objects that send on
  t_atom_long limit;       // senders stop passing on at this value
  t_atom_long maxdepth;    // deepest nesting seen by the int method
  int throw_at;            // the int method throws at this value (0: never)
  t_atom_long where;       // the location of its proxies
};

std::string num(double f) {
  char b[64];
  std::snprintf(b, sizeof b, "%g", f);
  return b;
}

std::string atoms_text(t_atom_long argc, const t_atom *argv) {
  std::string t;
  for (t_atom_long i = 0; i < argc; ++i) {
    t += " ";
    switch (argv[i].a_type) {
      case A_LONG: t += std::to_string(argv[i].a_w.w_long); break;
      case A_FLOAT: t += num(argv[i].a_w.w_float); break;
      case A_SYM: t += argv[i].a_w.w_sym->s_name; break;
      default: t += "?"; break;
    }
  }
  return t;
}

void note(Rec *x, const std::string &what) { g_log.push_back(std::string(x->name) + ":" + what); }

void *rec_bang(Rec *x) {
  note(x, "bang");
  return nullptr;
}
void *rec_int(Rec *x, t_atom_long n) {
  note(x, "int " + std::to_string(n));
  return nullptr;
}
void *rec_float(Rec *x, double f) {
  note(x, "float " + num(f));
  return nullptr;
}
void *rec_list(Rec *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  note(x, std::string(s->s_name) + atoms_text(argc, argv));
  return nullptr;
}
void *rec_anything(Rec *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  note(x, "anything " + std::string(s->s_name) + atoms_text(argc, argv));
  return nullptr;
}
void *rec_set(Rec *x, t_atom_long n, double f) {
  note(x, "set " + std::to_string(n) + " " + num(f));
  return nullptr;
}
void *rec_ft1(Rec *x, double f) {
  note(x, "ft1 " + num(f));
  return nullptr;
}
void *rec_ft2(Rec *x, double f) {
  note(x, "ft2 " + num(f));
  return nullptr;
}
void *rec_in1(Rec *x, t_atom_long n) {
  note(x, "in1 " + std::to_string(n));
  return nullptr;
}
// A monitor's answer, reached by object_method: the words come as the caller passed them.
void *rec_monitor(Rec *x, t_symbol *s, t_ptr_int argc, t_atom *argv) {
  note(x, "monitor " + std::string(s->s_name) + atoms_text(argc, argv));
  return nullptr;
}
void run_cut();
void *rec_userconnect(Rec *x, t_outlet *o) {
  note(x, "userconnect " + std::to_string(outlet_ordinal(o)));
  run_cut();
  return nullptr;
}
void *rec_poke(Rec *x, void *a, void *b) {
  note(x, "poke " + std::to_string(reinterpret_cast<t_ptr_int>(a)) + " " + std::to_string(reinterpret_cast<t_ptr_int>(b)));
  return nullptr;
}
// Passes n + 1 on through its outlet until the limit (0: forever), recording the nesting depth.
void *rec_relay(Rec *x, t_atom_long n) {
  note(x, "int " + std::to_string(n));
  if (outlet_depth() > x->maxdepth) x->maxdepth = outlet_depth();
  if (x->throw_at && n == x->throw_at) throw std::runtime_error("from a method");
  if (!x->limit || n < x->limit) outlet_int(x->out, n + 1);
  return nullptr;
}
// Logs, then moves the connection it came through (g_rewire_from) to g_rewire_to, once.
t_outlet *g_rewire_from = nullptr;
t_object *g_rewire_to = nullptr;
void *rec_rewire(Rec *x, t_atom_long n) {
  note(x, "int " + std::to_string(n));
  if (t_object *to = g_rewire_to) {
    g_rewire_to = nullptr;
    outlet_add(g_rewire_from, to);
    outlet_rm(g_rewire_from, &x->ob);
  }
  return nullptr;
}
// The same without logging, for deep loops.
void *rec_loop(Rec *x, t_atom_long n) {
  if (outlet_depth() > x->maxdepth) x->maxdepth = outlet_depth();
  outlet_int(x->out, n + 1);
  return nullptr;
}
// The same for bang and float loops.
void *rec_loop_bang(Rec *x) {
  if (outlet_depth() > x->maxdepth) x->maxdepth = outlet_depth();
  outlet_bang(x->out);
  return nullptr;
}
void *rec_loop_float(Rec *x, double f) {
  if (outlet_depth() > x->maxdepth) x->maxdepth = outlet_depth();
  outlet_float(x->out, f + 1);
  return nullptr;
}
// Sends to itself until the nesting depth reaches g_nest_depth, then runs g_nest_body there.
t_atom_long g_nest_depth = 0;
std::function<void()> g_nest_body;
void *rec_nest(Rec *x, t_atom_long n) {
  if (outlet_depth() < g_nest_depth) outlet_int(x->out, n);
  else g_nest_body();
  return nullptr;
}
// Sends what it gets on through its first outlet (for grab sends), then frees g_free_in_forward
// (once) when it is set, perhaps itself, after removing the cord from g_cord_into_freed into it (as
// its patcher would); with g_forward_again it then sends the message on once more.
Rec *g_free_in_forward = nullptr;
t_outlet *g_cord_into_freed = nullptr;
bool g_forward_again = false;
std::function<void()> g_in_forward;  // run (once) after the first send, then the message goes on again
void *rec_forward(Rec *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  note(x, "forward " + std::string(s->s_name) + atoms_text(argc, argv));
  if (x->throw_at) throw std::runtime_error("from a grabbed method");
  outlet_anything(x->out, s, argc, argv);
  if (std::function<void()> f = std::move(g_in_forward)) {
    g_in_forward = nullptr;
    f();
    outlet_anything(x->out, s, argc, argv);
  }
  if (Rec *gone = g_free_in_forward) {
    g_free_in_forward = nullptr;
    if (g_cord_into_freed) outlet_rm(g_cord_into_freed, &gone->ob);
    g_cord_into_freed = nullptr;
    object_free(gone);
    if (g_forward_again && gone != x) outlet_anything(x->out, s, argc, argv);
    g_forward_again = false;
  }
  return nullptr;
}

// Logs, then runs g_cut (once): a receiver or monitor that removes another connection of the send
// in progress, and perhaps frees its receiver.
std::function<void()> g_cut;
void run_cut() {
  if (std::function<void()> f = std::move(g_cut)) {
    g_cut = nullptr;
    f();
  }
}
void *rec_cut_int(Rec *x, t_atom_long n) {
  note(x, "int " + std::to_string(n));
  run_cut();
  return nullptr;
}
void *rec_cut_float(Rec *x, double f) {
  note(x, "float " + num(f));
  run_cut();
  return nullptr;
}
void *rec_cut_gimme(Rec *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  note(x, std::string(s->s_name) + atoms_text(argc, argv));
  run_cut();
  return nullptr;
}
void *rec_cut_monitor(Rec *x, t_symbol *s, t_ptr_int argc, t_atom *argv) {
  note(x, "monitor " + std::string(s->s_name) + atoms_text(argc, argv));
  run_cut();
  return nullptr;
}
void *rec_cut_poke(Rec *x, void *, void *) {
  note(x, "poke");
  run_cut();
  return nullptr;
}

enum : unsigned {
  kBang = 1u << 0,
  kInt = 1u << 1,
  kFloat = 1u << 2,
  kList = 1u << 3,
  kAnything = 1u << 4,
  kSet = 1u << 5,
  kFt = 1u << 6,
  kIn1 = 1u << 7,
  kMonitor = 1u << 8,
  kUserconnect = 1u << 9,
  kRelay = 1u << 10,  // int is rec_relay
  kLoop = 1u << 11,   // int is rec_loop
  kForward = 1u << 12,
  kPoke = 1u << 13,
  kLoopBang = 1u << 14,   // bang is rec_loop_bang
  kLoopFloat = 1u << 15,  // float is rec_loop_float
  kRewire = 1u << 16,     // int is rec_rewire
  kNest = 1u << 17,       // int is rec_nest
  kCut = 1u << 18,        // int, float, list, anything and monitor log and run g_cut
  kHold = 1u << 19,       // int does nothing; monitor counts itself in and waits for g_release
};

// Notices that wait: each counts itself in, then waits for g_release, or for the bit of the number it
// notices in g_released.
std::atomic<int> g_inside{0};
std::atomic<bool> g_release{false};
std::atomic<unsigned> g_released{0};
void *rec_silent_int(Rec *, t_atom_long) { return nullptr; }
void *rec_hold_monitor(Rec *, t_symbol *, t_ptr_int argc, t_atom *argv) {
  const unsigned bit = argc > 0 && argv[0].a_type == A_LONG ? 1u << (argv[0].a_w.w_long & 31) : 0;
  ++g_inside;
  while (!g_release.load() && !(g_released.load() & bit)) std::this_thread::yield();
  return nullptr;
}

t_class *rec_class(unsigned methods) {
  static std::map<unsigned, t_class *> classes;
  auto it = classes.find(methods);
  if (it != classes.end()) return it->second;
  std::string name = "outtest_" + std::to_string(methods);
  t_class *c = class_new(name.c_str(), nullptr, nullptr, sizeof(Rec), nullptr, 0);
  if (methods & kBang) class_addmethod(c, yol_method(rec_bang), "bang", 0);
  if (methods & kInt) class_addmethod(c, yol_method(rec_int), "int", A_LONG, 0);
  if (methods & kRelay) class_addmethod(c, yol_method(rec_relay), "int", A_LONG, 0);
  if (methods & kLoop) class_addmethod(c, yol_method(rec_loop), "int", A_LONG, 0);
  if (methods & kFloat) class_addmethod(c, yol_method(rec_float), "float", A_FLOAT, 0);
  if (methods & kList) class_addmethod(c, yol_method(rec_list), "list", A_GIMME, 0);
  if (methods & kAnything) class_addmethod(c, yol_method(rec_anything), "anything", A_GIMME, 0);
  if (methods & kSet) class_addmethod(c, yol_method(rec_set), "set", A_LONG, A_FLOAT, 0);
  if (methods & kFt) {
    class_addmethod(c, yol_method(rec_ft1), "ft1", A_FLOAT, 0);
    class_addmethod(c, yol_method(rec_ft2), "ft2", A_FLOAT, 0);
  }
  if (methods & kIn1) class_addmethod(c, yol_method(rec_in1), "in1", A_LONG, 0);
  if (methods & kMonitor) class_addmethod(c, yol_method(rec_monitor), "monitor", A_CANT, 0);
  if (methods & kUserconnect) class_addmethod(c, yol_method(rec_userconnect), "userconnect", A_CANT, 0);
  if (methods & kForward) class_addmethod(c, yol_method(rec_forward), "forward", A_GIMME, 0);
  if (methods & kPoke) class_addmethod(c, yol_method(rec_poke), "poke", A_CANT, 0);
  if (methods & kLoopBang) class_addmethod(c, yol_method(rec_loop_bang), "bang", 0);
  if (methods & kLoopFloat) class_addmethod(c, yol_method(rec_loop_float), "float", A_FLOAT, 0);
  if (methods & kRewire) class_addmethod(c, yol_method(rec_rewire), "int", A_LONG, 0);
  if (methods & kNest) class_addmethod(c, yol_method(rec_nest), "int", A_LONG, 0);
  if (methods & kHold) {
    class_addmethod(c, yol_method(rec_silent_int), "int", A_LONG, 0);
    class_addmethod(c, yol_method(rec_hold_monitor), "monitor", A_CANT, 0);
  }
  if (methods & kCut) {
    class_addmethod(c, yol_method(rec_cut_int), "int", A_LONG, 0);
    class_addmethod(c, yol_method(rec_cut_float), "float", A_FLOAT, 0);
    class_addmethod(c, yol_method(rec_cut_gimme), "list", A_GIMME, 0);
    class_addmethod(c, yol_method(rec_cut_gimme), "anything", A_GIMME, 0);
    class_addmethod(c, yol_method(rec_cut_monitor), "monitor", A_CANT, 0);
    class_addmethod(c, yol_method(rec_cut_poke), "poke", A_CANT, 0);
  }
  class_register(CLASS_NOBOX, c);
  classes[methods] = c;
  return c;
}

// A class with the short header (no inlets or outlets) and only an int method.
struct TinyRec {
  t_messlist *messlist;
  t_ptr_uint magic;
};
t_messlist *s_tiny_class = nullptr;
void *tiny_int(TinyRec *, t_atom_long n) {
  g_log.push_back("tiny:int " + std::to_string(n));
  return nullptr;
}
void tiny_init(t_atom_long) {
  c_new(gensym("outtest_tiny"), nullptr, sizeof(TinyRec), 1, 0);
  addint(yol_method(tiny_int));
}

// Counts the stack checks and the depths they ran at; answers "nearly full" from a given depth.
std::vector<t_atom_long> g_checks;
t_atom_long g_full_at = 0;
t_atom_long fake_stackcheck() {
  g_checks.push_back(outlet_depth());
  return outlet_depth() >= g_full_at ? 1 : 0;
}

// The message debugger's hooks, recording into g_trace (below).
void *trace_current();
void trace_push(void *stack, t_outlet *, t_symbol *s, t_atom_long argc, t_atom *argv);
void trace_target(void *, t_outlet *, t_dll *d);
void trace_pop(void *, t_outlet *);
extern std::vector<std::string> g_trace;

class OutletTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    g_checks.clear();
    outlet_setaborthandler(nullptr);  // the outlet's own handler, not the scheduler's
  }
  void TearDown() override {
    // Every cord is removed before any object goes, as a patcher does.
    for (Rec *x : objects_)
      for (t_outlet *o = x->ob.o_outlet; o; o = o->o_next)
        while (o->o_dll) outlet_rm(o, static_cast<t_object *>(o->o_dll->d_x));
    for (Rec *x : objects_) object_free(x);
    outlet_setstackcheck(nullptr);
    outlet_setaborthandler(nullptr);
    outlet_setdebughooks(nullptr);
    g_outlet_trace = t_outlet_tracestate{0, 0, 0};
    g_yol_overflow_owner = nullptr;
  }
  Rec *make(const char *name, unsigned methods) {
    Rec *x = static_cast<Rec *>(object_alloc(rec_class(methods)));
    x->name = name;
    objects_.push_back(x);
    return x;
  }
  std::vector<std::string> log() {
    std::vector<std::string> l = g_log;
    g_log.clear();
    return l;
  }
  static t_object *ob(Rec *x) { return &x->ob; }
  void follow_every_change();
  // Runs a loop of every kind into the object's own input and into a proxy inlet of it, through an
  // outlet of the pool (the send reads the pool's copy of what the outlet keeps) and one on the heap,
  // each until the stack check abandons it; checks that it unwound to the abort point with every
  // proxy delivery put back, then hands the loop to check.
  void overflow_loops(const std::function<void(Rec *loop)> &check);
  // Runs body with that many sends nested around it (from 1; 0: as it is).
  void at_depth(t_atom_long depth, const std::function<void()> &body) {
    if (depth <= 0) {
      body();
      return;
    }
    Rec *nest = make("nest", kNest);
    nest->out = static_cast<t_outlet *>(intout(nest));
    ASSERT_EQ(outlet_add(nest->out, ob(nest)), 0);
    g_nest_depth = depth;
    g_nest_body = body;
    outlet_int(nest->out, 0);
    g_nest_body = nullptr;
  }

  std::vector<Rec *> objects_;
};

using Log = std::vector<std::string>;

TEST_F(OutletTest, NewestConnectionFirstWithCachedAndLookedUpMethods) {
  Rec *src = make("src", 0);
  Rec *a = make("A", kInt | kFloat);
  Rec *b = make("B", kInt | kFloat);
  t_outlet *out = static_cast<t_outlet *>(intout(src));
  ASSERT_EQ(outlet_add(out, ob(a)), 0);
  ASSERT_EQ(outlet_add(out, ob(b)), 0);

  EXPECT_EQ(outlet_int(out, 5), reinterpret_cast<void *>(1));
  EXPECT_EQ(log(), (Log{"B:int 5", "A:int 5"}));
  // Not the outlet's type: each receiver's own "float" method.
  outlet_float(out, 2.5);
  EXPECT_EQ(log(), (Log{"B:float 2.5", "A:float 2.5"}));
  outlet_int(out, 6);
  EXPECT_EQ(log(), (Log{"B:int 6", "A:int 6"}));

  // No "bang" method: reported per receiver, the others still served.
  yoltest::ConsoleCapture cap;
  outlet_bang(out);
  EXPECT_TRUE(log().empty());
  ASSERT_EQ(cap.count(POST_KIND_ERROR), 2u);
  EXPECT_EQ(cap.lines()[0].object, ob(b));
  EXPECT_EQ(cap.lines()[0].text, "doesn't understand \"bang\"");
  EXPECT_EQ(cap.lines()[1].object, ob(a));
}

TEST_F(OutletTest, EachTypedOutletCallsItsCachedMethod) {
  Rec *src = make("src", 0);
  Rec *r = make("R", kBang | kInt | kFloat);
  t_outlet *bo = static_cast<t_outlet *>(bangout(src));
  t_outlet *io = static_cast<t_outlet *>(intout(src));
  t_outlet *fo = static_cast<t_outlet *>(floatout(src));
  for (t_outlet *o : {bo, io, fo}) ASSERT_EQ(outlet_add(o, ob(r)), 0);
  outlet_bang(bo);
  outlet_int(io, -3);
  outlet_float(fo, 0.25);
  EXPECT_EQ(log(), (Log{"R:bang", "R:int -3", "R:float 0.25"}));
}

TEST_F(OutletTest, IntOutletIntoFloatOnlyObjectReachesTheNoOpMethod) {
  Rec *src = make("src", 0);
  Rec *r = make("R", kFloat);
  t_outlet *out = static_cast<t_outlet *>(intout(src));
  ASSERT_EQ(outlet_add(out, ob(r)), 0);
  yoltest::ConsoleCapture cap;
  outlet_int(out, 4);
  EXPECT_TRUE(log().empty());
  EXPECT_EQ(cap.count(), 0u);
}

TEST_F(OutletTest, ConnectionCheckWithoutCheckinIsSilent) {
  struct Case {
    const char *type;  // null: untyped
    unsigned methods;
    bool accepted;
  } cases[] = {
      {"bang", kInt, false},  {"int", kFloat, true},   {"list", kInt, true},  {"float", kInt, true},
      {"bang", kAnything, true}, {"set", kSet, true},  {"set", kInt, false},  {nullptr, 0, true},
      {"bang", kBang, true},  {"list", kList, true},   {"list", kBang, false},
  };
  Rec *src = make("src", 0);
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.type ? c.type : "untyped") + " into " + std::to_string(c.methods));
    Rec *r = make("R", c.methods);
    t_outlet *out = static_cast<t_outlet *>(outlet_new(src, c.type));
    yoltest::ConsoleCapture cap;
    EXPECT_EQ(outlet_canadd(out, ob(r)), c.accepted ? 1 : 0);
    EXPECT_EQ(outlet_add(out, ob(r)), c.accepted ? 0 : 1);
    EXPECT_EQ(outlet_connected(out, ob(r)), c.accepted ? 1 : 0);
    EXPECT_EQ(cap.count(), 0u);
  }
  EXPECT_EQ(outlet_canadd(static_cast<t_outlet *>(outlet_nth(ob(src), 0)), nullptr), 0);
}

TEST_F(OutletTest, BangIntoIntInletIsRefusedAndReported) {
  Rec *src = make("src", 0);
  Rec *r = make("R", kInt | kIn1);
  intin(r, 1);
  t_object *in1 = static_cast<t_object *>(inlet_nth(ob(r), 1));
  ASSERT_NE(in1, nullptr);
  t_outlet *bo = static_cast<t_outlet *>(bangout(src));
  {
    yoltest::ConsoleCapture cap;
    EXPECT_EQ(outlet_canadd(bo, in1), 0);
    EXPECT_EQ(cap.count(), 0u);
    EXPECT_EQ(outlet_add(bo, in1), 1);
    std::vector<yoltest::CapturedLine> lines = cap.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].kind, POST_KIND_ERROR);
    EXPECT_EQ(lines[0].object, ob(src));
    EXPECT_EQ(lines[0].text, "can't connect (" + std::string(object_classname(src)->s_name) + ") to (" +
                                 object_classname(r)->s_name + ")");
    EXPECT_EQ(lines[1].kind, POST_KIND_POST);
    EXPECT_EQ(lines[1].text, "(doesn't match \"bang\")");
  }
  // The inlet accepts ints, floats and lists, and converts what arrives.
  t_outlet *fo = static_cast<t_outlet *>(floatout(src));
  t_outlet *lo = static_cast<t_outlet *>(listout(src));
  EXPECT_EQ(outlet_add(fo, in1), 0);
  EXPECT_EQ(outlet_add(lo, in1), 0);
  EXPECT_EQ(outlet_connected(fo, ob(r)), 1);
  outlet_float(fo, 7.9);
  EXPECT_EQ(log(), (Log{"R:in1 7"}));
  outlet_rm(fo, in1);
  outlet_rm(lo, in1);
  EXPECT_EQ(outlet_connected(fo, ob(r)), 0);
}

TEST_F(OutletTest, SecondConnectionToTheSameReceiver) {
  Rec *src = make("src", 0);
  Rec *r = make("R", kInt);
  t_outlet *out = static_cast<t_outlet *>(intout(src));
  out->o_cache[0] = out->o_cache[1] = 5;
  ASSERT_EQ(outlet_add(out, ob(r)), 0);
  EXPECT_EQ(out->o_cache[1], 0);  // no connection kept after any change of connections
  yoltest::ConsoleCapture cap;
  EXPECT_EQ(outlet_canadd(out, ob(r)), 0);
  EXPECT_EQ(cap.count(), 0u);
  EXPECT_EQ(outlet_add(out, ob(r)), 0);
  EXPECT_EQ(cap.texts(POST_KIND_WARNING), std::vector<std::string>{"outlet_add: already in table"});
  EXPECT_EQ(cap.lines()[0].object, ob(r));
  outlet_int(out, 1);
  EXPECT_EQ(log(), (Log{"R:int 1", "R:int 1"}));
  outlet_rm(out, ob(r));
  outlet_int(out, 2);
  EXPECT_EQ(log(), (Log{"R:int 2"}));
  outlet_rm(out, ob(r));
  cap.clear();
  outlet_rm(out, ob(r));
  EXPECT_EQ(cap.texts(POST_KIND_BUG), std::vector<std::string>{"outlet_rm: wasn't in table"});
  EXPECT_EQ(outlet_get(out), nullptr);
}

TEST_F(OutletTest, ListIsSpreadOverTheInletsOfAReceiverWithoutListMethod) {
  Rec *src = make("src", 0);
  Rec *r = make("R", kInt | kFloat | kFt);
  floatin(r, 2);
  floatin(r, 1);
  Rec *withlist = make("W", kList | kInt);
  t_outlet *out = static_cast<t_outlet *>(outlet_new(src, nullptr));
  ASSERT_EQ(outlet_add(out, ob(r)), 0);
  ASSERT_EQ(outlet_add(out, ob(withlist)), 0);

  t_atom av[] = {L(1), F(2.5), S("foo"), L(4)};
  outlet_list(out, nullptr, 4, av);
  // foo uses up the second inlet without a call; 4 finds no inlet; then the first atom.
  EXPECT_EQ(log(), (Log{"W:list 1 2.5 foo 4", "R:ft1 2.5", "R:int 1"}));

  outlet_rm(out, ob(withlist));
  t_atom av2[] = {F(0.5), L(3), L(9)};
  outlet_list(out, ps_list, 3, av2);
  EXPECT_EQ(log(), (Log{"R:ft1 3", "R:ft2 9", "R:float 0.5"}));
  t_atom av3[] = {S("x"), L(3)};
  outlet_list(out, ps_list, 2, av3);
  EXPECT_EQ(log(), (Log{"R:ft1 3"}));
  outlet_list(out, ps_list, 0, av3);
  EXPECT_TRUE(log().empty());
}

TEST_F(OutletTest, ListToShortHeaderReceiverNeedsAListMethod) {
  TinyRec *t = static_cast<TinyRec *>(obj_new(&s_tiny_class, tiny_init));
  ASSERT_NE(t, nullptr);
  Rec *src = make("src", 0);
  t_outlet *out = static_cast<t_outlet *>(listout(src));
  ASSERT_EQ(outlet_add(out, reinterpret_cast<t_object *>(t)), 0);  // accepted: it has an int method
  yoltest::ConsoleCapture cap;
  t_atom av[] = {L(1), L(2)};
  outlet_list(out, ps_list, 2, av);
  EXPECT_TRUE(log().empty());
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), std::vector<std::string>{"doesn't understand \"list\""});
  outlet_rm(out, reinterpret_cast<t_object *>(t));
  freeobject(reinterpret_cast<t_object *>(t));
}

TEST_F(OutletTest, AnythingDispatchesBySelectorPerReceiver) {
  Rec *src = make("src", 0);
  Rec *typed = make("T", kSet);
  Rec *any = make("A", kAnything);
  Rec *none = make("N", kInt);
  t_outlet *out = static_cast<t_outlet *>(outlet_new(src, nullptr));
  for (Rec *r : {typed, any, none}) ASSERT_EQ(outlet_add(out, ob(r)), 0);
  t_symbol *set = gensym("set");
  t_atom av[] = {L(3), F(0.5)};
  {
    yoltest::ConsoleCapture cap;
    EXPECT_EQ(outlet_anything(out, set, 2, av), reinterpret_cast<void *>(1));
    EXPECT_EQ(log(), (Log{"A:anything set 3 0.5", "T:set 3 0.5"}));
    EXPECT_EQ(cap.texts(POST_KIND_ERROR), std::vector<std::string>{"doesn't understand \"set\""});
    EXPECT_EQ(cap.lines()[0].object, ob(none));
  }
  {
    yoltest::ConsoleCapture cap;
    outlet_anything_exact(out, set, 2, av);
    EXPECT_EQ(log(), (Log{"T:set 3 0.5"}));
    EXPECT_EQ(cap.count(POST_KIND_ERROR), 2u);
  }
}

TEST_F(OutletTest, AtomsChooseTheSend) {
  Rec *src = make("src", 0);
  Rec *r = make("R", kInt | kFloat | kList | kAnything);
  t_outlet *out = static_cast<t_outlet *>(outlet_new(src, nullptr));
  ASSERT_EQ(outlet_add(out, ob(r)), 0);
  struct Case {
    std::vector<t_atom> atoms;
    Log expected;
  } cases[] = {
      {{}, {}},
      {{L(3)}, {"R:int 3"}},
      {{F(1.5)}, {"R:float 1.5"}},
      {{S("go")}, {"R:anything go"}},
      {{L(1), S("x")}, {"R:list 1 x"}},
      {{F(1), L(2)}, {"R:list 1 2"}},
      {{S("go"), L(2), S("y")}, {"R:anything go 2 y"}},
      {{O(r)}, {}},
  };
  for (Case &c : cases) {
    outlet_atoms(out, static_cast<t_atom_long>(c.atoms.size()), c.atoms.data());
    EXPECT_EQ(log(), c.expected);
  }
}

TEST_F(OutletTest, MonitorSeesEachDeliveryOnItsConnection) {
  Rec *src = make("src", 0);
  Rec *a = make("A", kInt | kFloat | kBang | kList);
  Rec *b = make("B", kInt | kFloat | kBang | kList);
  Rec *mon = static_cast<Rec *>(object_alloc(rec_class(kMonitor)));
  mon->name = "mon";
  t_outlet *out = static_cast<t_outlet *>(intout(src));
  ASSERT_EQ(outlet_add(out, ob(a)), 0);
  ASSERT_EQ(outlet_add(out, ob(b)), 0);
  t_symbol *key = gensym("monitor");

  outlet_addmonitor(out, ob(mon), ob(a), key, DLL_FLAG_MONITOR);
  outlet_addmonitor(out, ob(mon), ob(src), key, DLL_FLAG_MONITOR);  // no such connection: nothing
  outlet_int(out, 7);
  EXPECT_EQ(log(), (Log{"B:int 7", "mon:monitor int 7", "A:int 7"}));
  outlet_float(out, 0.5);
  outlet_bang(out);
  t_atom av[] = {L(1), S("z")};
  outlet_list(out, ps_list, 2, av);
  EXPECT_EQ(log(), (Log{"B:float 0.5", "mon:monitor float 0.5", "A:float 0.5", "B:bang", "mon:monitor bang bang",
                        "A:bang", "B:list 1 z", "mon:monitor list 1 z", "A:list 1 z"}));

  outlet_removemonitor(out, ob(a), key, DLL_FLAG_MONITOR);
  outlet_int(out, 8);
  EXPECT_EQ(log(), (Log{"B:int 8", "A:int 8"}));

  // The connection refers to its monitor without owning it.
  outlet_addmonitor(out, ob(mon), ob(a), key, DLL_FLAG_MONITOR);
  outlet_rm(out, ob(a));
  EXPECT_EQ(mon->ob.o_magic, OB_MAGIC);
  outlet_int(out, 9);
  EXPECT_EQ(log(), (Log{"B:int 9"}));
  object_free(mon);
}

TEST_F(OutletTest, AConnectionRemovedDuringASendIsPassedOverAndItsReceiverMayGo) {
  // The send reaches A, then B, then C. While it is in A (or in the monitor of B's connection), B's
  // connection is removed and B freed, as deleting B's box would: the send goes on with C, and the
  // next send finds the connection gone.
  const t_atom two[] = {L(1), L(2)};
  const struct {
    const char *name;
    bool by_monitor;
    std::function<void(t_outlet *)> send;
    std::string seen;  // as the receivers log it
  } cases[] = {
      {"int through an int outlet", false, [](t_outlet *o) { outlet_int(o, 1); }, "int 1"},
      {"float through an int outlet", false, [](t_outlet *o) { outlet_float(o, 1.5); }, "float 1.5"},
      {"list", false, [&](t_outlet *o) { outlet_list(o, ps_list, 2, const_cast<t_atom *>(two)); }, "list 1 2"},
      {"anything", false, [](t_outlet *o) { outlet_anything(o, gensym("go"), 0, nullptr); }, "anything go"},
      {"int, by the monitor", true, [](t_outlet *o) { outlet_int(o, 1); }, "int 1"},
      {"list, by the monitor", true, [&](t_outlet *o) { outlet_list(o, ps_list, 2, const_cast<t_atom *>(two)); },
       "list 1 2"},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.name);
    const unsigned plain = kInt | kFloat | kList | kAnything;
    Rec *src = make("src", 0);
    Rec *c = make("C", plain);
    Rec *b = make("B", plain);
    Rec *a = make("A", k.by_monitor ? plain : kCut);
    Rec *mon = make("M", kCut);
    t_outlet *out = static_cast<t_outlet *>(intout(src));
    for (Rec *r : {c, b, a}) ASSERT_EQ(outlet_add(out, ob(r)), 0);
    if (k.by_monitor) outlet_addmonitor(out, ob(mon), ob(b), gensym("monitor"), DLL_FLAG_MONITOR);
    g_cut = [&] {
      outlet_rm(out, ob(b));
      std::erase(objects_, b);
      object_free(b);
    };
    k.send(out);
    // The cutting receiver logs the selector of an "anything" without the word "anything".
    Log want{"A:" + (k.by_monitor || k.seen != "anything go" ? k.seen : std::string("go"))};
    if (k.by_monitor) want.push_back("M:monitor " + k.seen);
    want.push_back("C:" + k.seen);
    EXPECT_EQ(log(), want);
    outlet_int(out, 5);
    EXPECT_EQ(log(), (Log{"A:int 5", "C:int 5"}));
  }

  // The same when the connection is removed by a receiver further down, reached from A's own outlet.
  {
    Rec *src = make("src", 0);
    Rec *c = make("C", kInt);
    Rec *b = make("B", kInt);
    Rec *a = make("A", kRelay);
    Rec *d = make("D", kCut);
    a->limit = 1;
    a->out = static_cast<t_outlet *>(intout(a));
    ASSERT_EQ(outlet_add(a->out, ob(d)), 0);
    t_outlet *out = static_cast<t_outlet *>(intout(src));
    for (Rec *r : {c, b, a}) ASSERT_EQ(outlet_add(out, ob(r)), 0);
    g_cut = [&] {
      outlet_rm(out, ob(b));
      std::erase(objects_, b);
      object_free(b);
    };
    outlet_int(out, 0);
    EXPECT_EQ(log(), (Log{"A:int 0", "D:int 1", "C:int 0"}));
  }

  // The same for a message to the owners of the inlets the outlet goes into.
  Rec *src = make("src", 0);
  Rec *c = make("C", kCut | kIn1);
  Rec *b = make("B", kCut | kIn1);
  Rec *a = make("A", kCut | kIn1);
  t_outlet *out = static_cast<t_outlet *>(outlet_new(src, nullptr));
  for (Rec *r : {c, b, a}) {
    intin(r, 1);
    ASSERT_EQ(outlet_add(out, static_cast<t_object *>(inlet_nth(ob(r), 1))), 0);
  }
  g_cut = [&] {
    std::erase(objects_, b);
    object_free(b);  // its inlet goes, and with it the connection into it
  };
  outlet_msg(out, object_classname(a), gensym("poke"), nullptr, nullptr);
  EXPECT_EQ(log(), (Log{"A:poke", "C:poke"}));
}

TEST_F(OutletTest, OnlyAWalkThatGoesOnFromANodeCountsAsWalkingTheOutlet) {
  // A sort of an outlet's connections waits for the walks of the outlet that would go on from a
  // node they hold (outlet_walking). A walk of a single connection holds none: the answer inside
  // the delivery is 1 with two connections and 0 with one, for every kind of walk.
  const t_atom two[] = {L(1), L(2)};
  const struct {
    const char *name;
    bool monitored, into_inlets;
    std::function<void(t_outlet *, t_symbol *)> send;  // through the outlet, to objects of the class
  } cases[] = {
      {"int through an int outlet", false, false, [](t_outlet *o, t_symbol *) { outlet_int(o, 1); }},
      {"int, monitored", true, false, [](t_outlet *o, t_symbol *) { outlet_int(o, 1); }},
      {"float through an int outlet", false, false, [](t_outlet *o, t_symbol *) { outlet_float(o, 1.5); }},
      {"list", false, false,
       [&](t_outlet *o, t_symbol *) { outlet_list(o, ps_list, 2, const_cast<t_atom *>(two)); }},
      {"anything", false, false, [](t_outlet *o, t_symbol *) { outlet_anything(o, gensym("go"), 0, nullptr); }},
      {"message to the inlets' owners", false, true,
       [](t_outlet *o, t_symbol *c) { outlet_msg(o, c, gensym("poke"), nullptr, nullptr); }},
  };
  for (const auto &k : cases) {
    for (int n : {1, 2}) {
      SCOPED_TRACE(std::string(k.name) + (n == 1 ? ", one connection" : ", two connections"));
      Rec *src = make("src", 0);
      Rec *mon = make("M", kMonitor);
      t_outlet *out = static_cast<t_outlet *>(intout(src));
      auto into = [&](Rec *r) {
        if (!k.into_inlets) return ob(r);
        intin(r, 1);
        return static_cast<t_object *>(inlet_nth(ob(r), 1));
      };
      if (n == 2) {
        ASSERT_EQ(outlet_add(out, into(make("B", kCut | kIn1))), 0);
      }
      Rec *a = make("A", kCut | kIn1);  // connected last: reached first
      ASSERT_EQ(outlet_add(out, into(a)), 0);
      if (k.monitored) outlet_addmonitor(out, ob(mon), into(a), gensym("monitor"), DLL_FLAG_MONITOR);
      // A cord plugged in during the send is not reached by it, walked or not.
      Rec *l = make("L", kCut | kIn1);
      t_object *late = into(l);
      t_atom_long walking = -1;
      g_cut = [&] {
        walking = outlet_walking(out);
        ASSERT_EQ(outlet_add(out, late), 0);
      };
      k.send(out, object_classname(a));
      EXPECT_EQ(walking, n == 2 ? 1 : 0);
      EXPECT_EQ(outlet_walking(out), 0);
      for (const std::string &line : g_log) EXPECT_NE(line.substr(0, 2), "L:");
      EXPECT_EQ(outlet_connected(out, ob(l)), 1);
      g_cut = nullptr;
      g_log.clear();
    }
  }
}

TEST_F(OutletTest, AfterAStackOverflowInsideASendTheSendStillHoldsItsConnections) {
  // A receives first and runs a cord loop that overflows the stack: without an abort point (the
  // deepest send delivers nothing), or with one inside A's delivery. The send into A is still in
  // progress afterwards, so B's connection, removed then with B, is passed over and C is reached.
  for (bool abort_point : {false, true}) {
    SCOPED_TRACE(abort_point ? "abort point inside the send" : "no abort point");
    if (abort_point) sysexception_set(1);
    yoltest::ConsoleCapture cap;
    Rec *loop = make("L", kLoop);
    loop->out = static_cast<t_outlet *>(intout(loop));
    ASSERT_EQ(outlet_add(loop->out, ob(loop)), 0);
    g_full_at = 32;
    outlet_setstackcheck(fake_stackcheck);
    Rec *src = make("src", 0);
    Rec *c = make("C", kInt);
    Rec *b = make("B", kInt);
    Rec *a = make("A", kCut);
    t_outlet *out = static_cast<t_outlet *>(intout(src));
    for (Rec *r : {c, b, a}) ASSERT_EQ(outlet_add(out, ob(r)), 0);
    g_cut = [&] {
      if (abort_point)
        yol::sysexception_try(0, [&] { outlet_int(loop->out, 0); });
      else
        outlet_int(loop->out, 0);
      EXPECT_EQ(outlet_depth(), 1);  // the send into A
      outlet_rm(out, ob(b));
      std::erase(objects_, b);
      object_free(b);
    };
    outlet_int(out, 1);
    EXPECT_EQ(log(), (Log{"A:int 1", "C:int 1"}));
    EXPECT_EQ(outlet_depth(), 0);
    outlet_setstackcheck(nullptr);
    outlet_rm(loop->out, ob(loop));
  }
}

TEST_F(OutletTest, AMonitorFreedWhileManyThreadsAreInsideItsNoticesIsKeptUntilTheyAllEnd) {
  // More threads than the notices have counters (threads then share them), each inside a notice of
  // the one monitor on a connection of its own when the monitor is taken off and freed: it is kept,
  // and freed at the first main tick after the last notice ended.
  constexpr int kThreads = 20;
  auto *mon = static_cast<Rec *>(object_alloc(rec_class(kHold)));
  std::vector<t_outlet *> outs;
  std::vector<Rec *> receivers;
  for (int i = 0; i < kThreads; ++i) {
    outs.push_back(static_cast<t_outlet *>(intout(make("src", 0))));
    receivers.push_back(make("R", kHold));
    ASSERT_EQ(outlet_add(outs.back(), ob(receivers.back())), 0);
    outlet_addmonitor(outs.back(), ob(mon), ob(receivers.back()), gensym("monitor"), DLL_FLAG_MONITOR);
  }
  g_inside = 0;
  g_release = false;
  std::vector<std::thread> senders;
  for (t_outlet *o : outs) senders.emplace_back([o] { outlet_int(o, 1); });
  while (g_inside.load() < kThreads) std::this_thread::yield();
  for (int i = 0; i < kThreads; ++i) outlet_removemonitor(outs[i], ob(receivers[i]), gensym("monitor"), DLL_FLAG_MONITOR);
  outlet_freemonitor(ob(mon));
  EXPECT_EQ(outlet_keptmonitors(), 1);
  outlet_reclaim();  // a tick while the notices go on
  EXPECT_EQ(outlet_keptmonitors(), 1);
  g_release = true;
  for (std::thread &t : senders) t.join();
  outlet_reclaim();
  EXPECT_EQ(outlet_keptmonitors(), 0);
}

TEST_F(OutletTest, AKeptMonitorGoesOnceEachThreadInsideItsNoticesWasSeenOutsideEveryNotice) {
  // Threads A and B are inside notices of M when M is freed. A leaves, and is inside a notice of
  // another monitor when B leaves: no tick sees no notice at all, but each thread was seen outside
  // every notice since M was kept, so M goes at the tick after B left.
  auto *m = static_cast<Rec *>(object_alloc(rec_class(kHold)));
  auto *m2 = static_cast<Rec *>(object_alloc(rec_class(kHold)));
  t_symbol *key = gensym("monitor");
  auto watched = [&](Rec *mon) {
    t_outlet *o = static_cast<t_outlet *>(intout(make("src", 0)));
    Rec *r = make("R", kHold);
    EXPECT_EQ(outlet_add(o, ob(r)), 0);
    outlet_addmonitor(o, ob(mon), ob(r), key, DLL_FLAG_MONITOR);
    return std::make_pair(o, r);
  };
  const auto [oa, ra] = watched(m);
  const auto [ob_, rb] = watched(m);
  const auto [oa2, ra2] = watched(m2);
  g_inside = 0;
  g_release = false;
  g_released = 0;
  std::atomic<int> a_step{0};
  std::thread a([&, oa = oa, oa2 = oa2] {
    outlet_int(oa, 1);
    a_step = 1;
    while (a_step.load() < 2) std::this_thread::yield();
    outlet_int(oa2, 3);
  });
  std::thread b([ob_ = ob_] { outlet_int(ob_, 2); });
  while (g_inside.load() < 2) std::this_thread::yield();
  outlet_removemonitor(oa, ob(ra), key, DLL_FLAG_MONITOR);
  outlet_removemonitor(ob_, ob(rb), key, DLL_FLAG_MONITOR);
  outlet_freemonitor(ob(m));
  EXPECT_EQ(outlet_keptmonitors(), 1);
  g_released |= 1u << 1;  // A leaves M's notice
  while (a_step.load() < 1) std::this_thread::yield();
  outlet_reclaim();  // B is still inside
  EXPECT_EQ(outlet_keptmonitors(), 1);
  a_step = 2;  // A goes into a notice of the other monitor
  while (g_inside.load() < 3) std::this_thread::yield();
  g_released |= 1u << 2;  // B leaves
  b.join();
  outlet_reclaim();
  EXPECT_EQ(outlet_keptmonitors(), 0);
  g_released |= 1u << 3;
  a.join();
  outlet_removemonitor(oa2, ob(ra2), key, DLL_FLAG_MONITOR);
  outlet_freemonitor(ob(m2));
  EXPECT_EQ(outlet_keptmonitors(), 0);
}

TEST_F(OutletTest, TheCountOfRemovedConnectionsAnswersOnTheMainThreadOnly) {
  yoltest::ConsoleCapture cap;
  EXPECT_EQ(outlet_retiredcount(), 0);
  t_atom_long other = -1;
  std::thread([&] { other = outlet_retiredcount(); }).join();
  EXPECT_EQ(other, 0);
  EXPECT_EQ(cap.texts(POST_KIND_BUG), std::vector<std::string>{"outlet_retiredcount: main thread only"});
}

TEST_F(OutletTest, AMonitorsFlagsKeepOnlyTheMonitorAndBreakBits) {
  // Other bits a caller passes are not the connection's to take: it is still delivered through.
  Rec *src = make("src", 0);
  Rec *a = make("A", kInt);
  Rec *mon = make("mon", kMonitor);
  t_outlet *out = static_cast<t_outlet *>(intout(src));
  ASSERT_EQ(outlet_add(out, ob(a)), 0);
  t_symbol *key = gensym("monitor");
  outlet_addmonitor(out, ob(mon), ob(a), key, -1);
  outlet_int(out, 1);
  EXPECT_EQ(log(), (Log{"mon:monitor int 1", "A:int 1"}));
  EXPECT_EQ(out->o_dll->d_flags, DLL_FLAG_MONITOR | DLL_FLAG_BREAK);
  outlet_removemonitor(out, ob(a), key, -1);
  outlet_int(out, 2);
  EXPECT_EQ(log(), (Log{"A:int 2"}));
  EXPECT_EQ(out->o_dll->d_flags, 0);
}

TEST_F(OutletTest, OutletsInOrderOfPosition) {
  Rec *x = make("X", 0);
  t_outlet *right = static_cast<t_outlet *>(intout(x));
  t_outlet *left = static_cast<t_outlet *>(bangout(x));  // made later: further left
  t_outlet *appended = static_cast<t_outlet *>(outlet_append(ob(x), nullptr, ps_float));
  EXPECT_EQ(outlet_count(ob(x)), 3);
  EXPECT_EQ(outlet_nth(ob(x), 0), left);
  EXPECT_EQ(outlet_nth(ob(x), 1), right);
  EXPECT_EQ(outlet_nth(ob(x), 2), appended);
  EXPECT_EQ(outlet_nth(ob(x), 3), nullptr);
  EXPECT_EQ(outlet_nth(ob(x), -1), nullptr);
  EXPECT_EQ(outlet_ordinal(appended), 2);
  t_outlet *loose = c_outlet_new(nullptr, ps_int);
  EXPECT_EQ(outlet_ordinal(loose), 0);
  freeobject(reinterpret_cast<t_object *>(loose));

  TinyRec *t = static_cast<TinyRec *>(obj_new(&s_tiny_class, tiny_init));
  yoltest::ConsoleCapture cap;
  EXPECT_EQ(intout(t), nullptr);  // a short header has no room for outlets
  EXPECT_EQ(cap.count(POST_KIND_ERROR), 1u);
  freeobject(reinterpret_cast<t_object *>(t));
}

TEST_F(OutletTest, FreeingTheOwnerRemovesItsConnections) {
  Rec *r = make("R", kInt | kIn1);
  intin(r, 1);
  t_object *in1 = static_cast<t_object *>(inlet_nth(ob(r), 1));
  Rec *src = static_cast<Rec *>(object_alloc(rec_class(0)));
  t_outlet *out = static_cast<t_outlet *>(intout(src));
  ASSERT_EQ(outlet_add(out, in1), 0);
  ASSERT_EQ(outlet_add(out, ob(r)), 0);
  yoltest::ConsoleCapture cap;
  object_free(src);
  EXPECT_EQ(cap.count(), 0u);
  // The inlet no longer lists the freed outlet among its sources: a new connection is clean.
  Rec *src2 = make("src2", 0);
  t_outlet *out2 = static_cast<t_outlet *>(intout(src2));
  EXPECT_EQ(outlet_add(out2, in1), 0);
  outlet_int(out2, 3);
  EXPECT_EQ(log(), (Log{"R:in1 3"}));

  // Freeing the receiver's inlet takes the connection into it away from the outlet.
  Rec *r2 = static_cast<Rec *>(object_alloc(rec_class(kInt | kIn1)));
  intin(r2, 1);
  EXPECT_EQ(outlet_add(out2, static_cast<t_object *>(inlet_nth(ob(r2), 1))), 0);
  object_free(r2);
  outlet_int(out2, 4);
  EXPECT_EQ(log(), (Log{"R:in1 4"}));
  EXPECT_EQ(cap.count(), 0u);
}

TEST_F(OutletTest, NotifyCallsTheOwnersUserconnect) {
  Rec *up = make("up", kUserconnect);
  Rec *sub = make("sub", kUserconnect);
  t_outlet *upout = static_cast<t_outlet *>(outlet_new(up, nullptr));
  t_outlet *subout = static_cast<t_outlet *>(outlet_new(sub, nullptr));
  outlet_notify(upout);
  EXPECT_EQ(log(), (Log{"up:userconnect 0"}));

  // An outlet fed by an inlet tells the owners of the outlets feeding that inlet.
  t_inlet *forwarder = static_cast<t_inlet *>(inlet4(sub, subout, nullptr, nullptr));
  inlet_chain(forwarder);
  ASSERT_EQ(outlet_add(upout, reinterpret_cast<t_object *>(forwarder)), 0);
  outlet_notify(subout);
  EXPECT_EQ(log(), (Log{"up:userconnect 0"}));
  outlet_rm(upout, reinterpret_cast<t_object *>(forwarder));
}

TEST_F(OutletTest, AUserconnectThatRemovesItsOwnCordIntoTheInletLetsTheOthersHearToo) {
  // Two outlets feed the inlet that forwards into sub's outlet; the first to hear removes its own
  // connection into that inlet, and the second still hears.
  Rec *up1 = make("up1", kUserconnect);
  Rec *up2 = make("up2", kUserconnect);
  Rec *sub = make("sub", 0);
  t_outlet *up1out = static_cast<t_outlet *>(outlet_new(up1, nullptr));
  t_outlet *up2out = static_cast<t_outlet *>(outlet_new(up2, nullptr));
  t_outlet *subout = static_cast<t_outlet *>(outlet_new(sub, nullptr));
  t_inlet *forwarder = static_cast<t_inlet *>(inlet4(sub, subout, nullptr, nullptr));
  inlet_chain(forwarder);
  ASSERT_EQ(outlet_add(up2out, reinterpret_cast<t_object *>(forwarder)), 0);
  ASSERT_EQ(outlet_add(up1out, reinterpret_cast<t_object *>(forwarder)), 0);
  outlet_notify(subout);
  const Log heard = log();
  ASSERT_EQ(heard.size(), 2u);
  const std::string first = heard[0].substr(0, 3);
  t_outlet *first_out = first == "up1" ? up1out : up2out;
  g_cut = [&] { outlet_rm(first_out, reinterpret_cast<t_object *>(forwarder)); };
  outlet_notify(subout);
  EXPECT_EQ(log(), heard);
  outlet_notify(subout);  // the first is no source any more
  EXPECT_EQ(log(), Log{heard[1]});
}

TEST_F(OutletTest, EachSourceOfTheInletHearsOnceHoweverManyAndOneCutMeanwhileHearsNot) {
  // The sources of the inlet are taken as they were when the notice began, as many as there are;
  // the first to hear removes the cord of the one that would hear last, which then does not.
  for (int n : {2, 8, 9, 20}) {
    SCOPED_TRACE(std::to_string(n) + " sources");
    Rec *sub = make("sub", 0);
    t_outlet *subout = static_cast<t_outlet *>(outlet_new(sub, nullptr));
    t_inlet *forwarder = static_cast<t_inlet *>(inlet4(sub, subout, nullptr, nullptr));
    inlet_chain(forwarder);
    static std::deque<std::string> names;  // outlive the objects named by them
    std::vector<t_outlet *> outs;
    for (int i = 0; i < n; ++i) {
      names.push_back("up" + std::to_string(i));
      outs.push_back(static_cast<t_outlet *>(outlet_new(make(names.back().c_str(), kUserconnect), nullptr)));
      ASSERT_EQ(outlet_add(outs.back(), reinterpret_cast<t_object *>(forwarder)), 0);
    }
    outlet_notify(subout);
    const Log heard = log();
    ASSERT_EQ(heard.size(), static_cast<std::size_t>(n));
    const std::string last = heard.back().substr(0, heard.back().find(':'));
    t_outlet *last_out = outs[static_cast<std::size_t>(std::stoi(last.substr(2)))];
    g_cut = [&] { outlet_rm(last_out, reinterpret_cast<t_object *>(forwarder)); };
    outlet_notify(subout);
    EXPECT_EQ(log(), Log(heard.begin(), heard.end() - 1));
    for (t_outlet *o : outs)
      if (o != last_out) outlet_rm(o, reinterpret_cast<t_object *>(forwarder));
  }
}

TEST_F(OutletTest, MessageToInletOwnersOfAClass) {
  Rec *src = make("src", 0);
  Rec *r = make("R", kPoke | kIn1);
  Rec *other = make("O", kIn1);
  intin(r, 1);
  intin(other, 1);
  t_outlet *out = static_cast<t_outlet *>(outlet_new(src, nullptr));
  ASSERT_EQ(outlet_add(out, static_cast<t_object *>(inlet_nth(ob(r), 1))), 0);
  ASSERT_EQ(outlet_add(out, static_cast<t_object *>(inlet_nth(ob(other), 1))), 0);
  ASSERT_EQ(outlet_add(out, ob(r)), 0);  // not an inlet: skipped
  outlet_msg(out, object_classname(r), gensym("poke"), reinterpret_cast<void *>(4), reinterpret_cast<void *>(5));
  EXPECT_EQ(log(), (Log{"R:poke 4 5"}));
}

TEST_F(OutletTest, GrabSendLendsTheSubstituteConnectionsForTheCall) {
  Rec *src = make("src", 0);
  Rec *grabbed = make("G", kForward);
  Rec *usual = make("U", kAnything);
  Rec *grabber = make("B", kAnything);
  t_outlet *gout = static_cast<t_outlet *>(outlet_new(grabbed, nullptr));
  grabbed->out = gout;
  ASSERT_EQ(outlet_add(gout, ob(usual)), 0);
  t_outlet *sub = static_cast<t_outlet *>(outlet_new(src, nullptr));  // right of the sending outlet
  t_outlet *send = static_cast<t_outlet *>(outlet_new(src, nullptr));
  ASSERT_EQ(outlet_add(sub, ob(grabber)), 0);
  ASSERT_EQ(outlet_add(send, ob(grabbed)), 0);
  gout->o_cache[0] = 11;

  t_atom av[] = {L(2)};
  outlet_substmess(send, sub, gensym("forward"), 1, av);
  EXPECT_EQ(log(), (Log{"G:forward forward 2", "B:anything forward 2"}));
  EXPECT_EQ(gout->o_cache[0], 11);
  outlet_anything(gout, gensym("after"), 0, nullptr);
  EXPECT_EQ(log(), (Log{"U:anything after"}));

  // Abandoned by an exception inside the grabbed call: the outlet is still put back.
  grabbed->throw_at = 1;
  EXPECT_THROW(outlet_substmess(send, sub, gensym("forward"), 1, av), std::runtime_error);
  EXPECT_EQ(outlet_depth(), 0);
  EXPECT_EQ(gout->o_dll->d_x, ob(usual));
  EXPECT_EQ(gout->o_cache[0], 11);
}

TEST_F(OutletTest, AnObjectFreedDuringAGrabSendLeavesTheOtherOutletsSound) {
  // The grabbed object frees itself in the grabbed call, or frees the owner of the substitute
  // outlet: the outlets that stay keep their own connections, and nothing is written into a freed
  // outlet when the grab ends.
  for (bool itself : {true, false}) {
    SCOPED_TRACE(itself ? "the grabbed object goes" : "the substitute's owner goes");
    Rec *src = make("src", 0);
    Rec *grabbed = make("G", kForward);
    Rec *usual = make("U", kAnything);
    Rec *lender = make("L", 0);
    Rec *grabber = make("B", kAnything);
    grabbed->out = static_cast<t_outlet *>(outlet_new(grabbed, nullptr));
    ASSERT_EQ(outlet_add(grabbed->out, ob(usual)), 0);
    t_outlet *sub = static_cast<t_outlet *>(outlet_new(lender, nullptr));
    t_outlet *send = static_cast<t_outlet *>(outlet_new(src, nullptr));
    ASSERT_EQ(outlet_add(sub, ob(grabber)), 0);
    ASSERT_EQ(outlet_add(send, ob(grabbed)), 0);

    Rec *gone = itself ? grabbed : lender;
    g_free_in_forward = gone;
    g_cord_into_freed = itself ? send : nullptr;
    t_atom av[] = {L(2)};
    outlet_substmess(send, sub, gensym("forward"), 1, av);
    std::erase(objects_, gone);
    EXPECT_EQ(log(), (Log{"G:forward forward 2", "B:anything forward 2"}));
    if (itself) {
      outlet_anything(sub, gensym("after"), 0, nullptr);
      EXPECT_EQ(log(), (Log{"B:anything after"}));
    } else {
      outlet_anything(grabbed->out, gensym("after"), 0, nullptr);
      EXPECT_EQ(log(), (Log{"U:anything after"}));
    }
  }
}

TEST_F(OutletTest, AReceiverThatGoesDuringAGrabSendLeavesNoConnectionToIt) {
  // While the grab lasts, the grabbed object's outlet holds the substitute's connections. A receiver
  // of the grabbed outlet's own connections that goes meanwhile (its cord removed first, or only its
  // inlet going with it) is taken from the connections put back afterwards, and from the one the
  // outlet kept for its next int; one of the substitute's receivers that goes is taken from those the
  // grabbed outlet holds for the rest of the grab.
  enum class Gone { kOwnReceiver, kOwnInletsOwner, kSubstitutesReceiver };
  const struct {
    const char *name;
    Gone gone;
    Log log;
  } cases[] = {
      {"own receiver", Gone::kOwnReceiver,
       {"G:forward forward 2", "B:anything forward 2", "B:anything forward 2", "B:anything after"}},
      {"own inlet's owner", Gone::kOwnInletsOwner,
       {"G:forward forward 2", "B:anything forward 2", "B:anything forward 2", "B:anything after"}},
      {"substitute's receiver", Gone::kSubstitutesReceiver, {"G:forward forward 2", "B:anything forward 2", "U:int 3"}},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.name);
    yoltest::ConsoleCapture cap;
    Rec *src = make("src", 0);
    Rec *grabbed = make("G", kForward);
    Rec *usual = make("U", kInt | kIn1 | kAnything);
    Rec *lender = make("L", 0);
    Rec *grabber = make("B", kAnything);
    grabbed->out = static_cast<t_outlet *>(intout(grabbed));
    t_object *into = ob(usual);
    if (k.gone == Gone::kOwnInletsOwner) into = static_cast<t_object *>(intin(usual, 1));
    ASSERT_EQ(outlet_add(grabbed->out, into), 0);
    outlet_int(grabbed->out, 1);  // kept for the next int
    t_outlet *sub = static_cast<t_outlet *>(outlet_new(lender, nullptr));
    t_outlet *send = static_cast<t_outlet *>(outlet_new(src, nullptr));
    ASSERT_EQ(outlet_add(sub, ob(grabber)), 0);
    ASSERT_EQ(outlet_add(send, ob(grabbed)), 0);
    log();

    Rec *gone = k.gone == Gone::kSubstitutesReceiver ? grabber : usual;
    g_free_in_forward = gone;
    g_cord_into_freed = k.gone == Gone::kOwnReceiver ? grabbed->out : k.gone == Gone::kSubstitutesReceiver ? sub : nullptr;
    g_forward_again = true;
    t_atom av[] = {L(2)};
    outlet_substmess(send, sub, gensym("forward"), 1, av);
    std::erase(objects_, gone);
    outlet_int(grabbed->out, 3);
    outlet_anything(sub, gensym("after"), 0, nullptr);
    EXPECT_EQ(log(), k.log);
    EXPECT_EQ(cap.count(), 0u);
  }
}

TEST_F(OutletTest, AConnectionMadeDuringAGrabSendJoinsTheGrabbedOutletsOwn) {
  // Made while the grab lends the outlet the substitute's connections, it takes no part in the
  // grab and is there with the outlet's own connections afterwards.
  Rec *src = make("src", 0);
  Rec *grabbed = make("G", kForward);
  Rec *usual = make("U", kInt);
  Rec *added = make("A", kInt);
  Rec *grabber = make("B", kAnything);
  grabbed->out = static_cast<t_outlet *>(intout(grabbed));
  ASSERT_EQ(outlet_add(grabbed->out, ob(usual)), 0);
  outlet_int(grabbed->out, 1);  // kept for the next int
  t_outlet *sub = static_cast<t_outlet *>(outlet_new(src, nullptr));
  t_outlet *send = static_cast<t_outlet *>(outlet_new(src, nullptr));
  ASSERT_EQ(outlet_add(sub, ob(grabber)), 0);
  ASSERT_EQ(outlet_add(send, ob(grabbed)), 0);
  log();
  g_in_forward = [&] { ASSERT_EQ(outlet_add(grabbed->out, ob(added)), 0); };
  t_atom av[] = {L(2)};
  outlet_substmess(send, sub, gensym("forward"), 1, av);
  outlet_int(grabbed->out, 3);
  EXPECT_EQ(log(), (Log{"G:forward forward 2", "B:anything forward 2", "B:anything forward 2", "A:int 3", "U:int 3"}));
}

TEST_F(OutletTest, AMonitorAttachedDuringAGrabSendWatchesTheGrabbedOutletsOwnConnection) {
  // The grabbed outlet and the substitute both reach U: a monitor attached to the grabbed outlet's
  // connection to U while the grab lends it the substitute's goes on its own connection, and comes
  // off it again when taken off during a grab.
  Rec *src = make("src", 0);
  Rec *grabbed = make("G", kForward);
  Rec *usual = make("U", kInt | kAnything);
  Rec *mon = make("mon", kMonitor);
  grabbed->out = static_cast<t_outlet *>(intout(grabbed));
  ASSERT_EQ(outlet_add(grabbed->out, ob(usual)), 0);
  t_outlet *sub = static_cast<t_outlet *>(outlet_new(src, nullptr));
  t_outlet *send = static_cast<t_outlet *>(outlet_new(src, nullptr));
  ASSERT_EQ(outlet_add(sub, ob(usual)), 0);
  ASSERT_EQ(outlet_add(send, ob(grabbed)), 0);
  t_symbol *key = gensym("monitor");
  g_in_forward = [&] { outlet_addmonitor(grabbed->out, ob(mon), ob(usual), key, DLL_FLAG_MONITOR); };
  t_atom av[] = {L(2)};
  outlet_substmess(send, sub, gensym("forward"), 1, av);
  outlet_int(grabbed->out, 3);
  outlet_anything(sub, gensym("lent"), 0, nullptr);
  EXPECT_EQ(log(), (Log{"G:forward forward 2", "U:anything forward 2", "U:anything forward 2",
                        "mon:monitor int 3", "U:int 3", "U:anything lent"}));
  g_in_forward = [&] { outlet_removemonitor(grabbed->out, ob(usual), key, DLL_FLAG_MONITOR); };
  outlet_substmess(send, sub, gensym("forward"), 1, av);
  outlet_int(grabbed->out, 4);
  EXPECT_EQ(log(), (Log{"G:forward forward 2", "U:anything forward 2", "U:anything forward 2", "U:int 4"}));
}

// The steps of ASingleConnectionKeptForTheNextSendFollowsEveryChange, with the sends each makes.
void OutletTest::follow_every_change() {
  Rec *src = make("src", 0);
  Rec *a = make("A", kBang | kInt | kFloat);
  Rec *b = make("B", kInt);
  Rec *c = make("C", kRewire);
  Rec *mon = make("mon", kMonitor);
  t_outlet *out = static_cast<t_outlet *>(intout(src));
  ASSERT_EQ(outlet_add(out, ob(a)), 0);
  outlet_int(out, 1);
  outlet_int(out, 2);
  // Sends of another kind: the receiver's own methods.
  outlet_float(out, 2.5);
  outlet_bang(out);
  EXPECT_EQ(log(), (Log{"A:int 1", "A:int 2", "A:float 2.5", "A:bang"}));

  t_symbol *key = gensym("monitor");
  outlet_addmonitor(out, ob(mon), ob(a), key, DLL_FLAG_MONITOR);
  outlet_int(out, 3);
  outlet_removemonitor(out, ob(a), key, DLL_FLAG_MONITOR);
  outlet_int(out, 4);
  outlet_int(out, 5);
  EXPECT_EQ(log(), (Log{"mon:monitor int 3", "A:int 3", "A:int 4", "A:int 5"}));

  t_outlet_debughooks hooks{trace_current, trace_push, trace_target, trace_pop, nullptr, nullptr};
  outlet_setdebughooks(&hooks);
  g_trace.clear();
  g_outlet_trace.tracing = 1;
  outlet_int(out, 6);
  g_outlet_trace.tracing = 0;
  EXPECT_EQ(g_trace, (Log{"push int 6", "target A", "pop"}));
  outlet_int(out, 7);
  EXPECT_EQ(g_trace.size(), 3u);

  outlet_rm(out, ob(a));
  outlet_int(out, 8);  // no connection: nothing
  ASSERT_EQ(outlet_add(out, ob(b)), 0);
  outlet_int(out, 9);
  outlet_int(out, 10);
  ASSERT_EQ(outlet_add(out, ob(a)), 0);
  outlet_int(out, 11);
  outlet_rm(out, ob(a));
  outlet_int(out, 12);
  outlet_int(out, 13);
  EXPECT_EQ(log(), (Log{"A:int 6", "A:int 7", "B:int 9", "B:int 10", "A:int 11", "B:int 11", "B:int 12",
                        "B:int 13"}));

  // A receiver that moves its connection during the delivery, on the first send and on a later one.
  outlet_rm(out, ob(b));
  ASSERT_EQ(outlet_add(out, ob(c)), 0);
  g_rewire_from = out;
  g_rewire_to = ob(b);
  outlet_int(out, 14);
  outlet_int(out, 15);
  outlet_int(out, 16);
  outlet_rm(out, ob(b));
  ASSERT_EQ(outlet_add(out, ob(c)), 0);
  outlet_int(out, 17);
  g_rewire_to = ob(a);
  outlet_int(out, 18);
  outlet_int(out, 19);
  EXPECT_EQ(log(), (Log{"C:int 14", "B:int 15", "B:int 16", "C:int 17", "C:int 18", "A:int 19"}));

  // Lent to a grab send and given back.
  Rec *grabbed = make("G", kRelay);
  Rec *grabber = make("R", kInt);
  grabbed->out = static_cast<t_outlet *>(intout(grabbed));
  grabbed->limit = 100;
  ASSERT_EQ(outlet_add(grabbed->out, ob(b)), 0);
  t_outlet *sub = static_cast<t_outlet *>(intout(src));
  t_outlet *send = static_cast<t_outlet *>(outlet_new(src, nullptr));
  ASSERT_EQ(outlet_add(sub, ob(grabber)), 0);
  ASSERT_EQ(outlet_add(send, ob(grabbed)), 0);
  outlet_int(grabbed->out, 20);
  outlet_int(grabbed->out, 21);
  t_atom av[] = {L(22)};
  outlet_substmess(send, sub, ps_int, 1, av);
  outlet_substmess(send, sub, ps_int, 1, av);
  outlet_int(grabbed->out, 24);
  EXPECT_EQ(log(), (Log{"B:int 20", "B:int 21", "G:int 22", "R:int 23", "G:int 22", "R:int 23", "B:int 24"}));
}

// Outlets made while one lives are made in the outlet pool (on) or on the heap (off).
class PoolSwitch {
 public:
  explicit PoolSwitch(bool on) : was_(outletpool_setenabled(on ? 1 : 0)) {}
  ~PoolSwitch() { outletpool_setenabled(was_); }
  PoolSwitch(const PoolSwitch &) = delete;
  PoolSwitch &operator=(const PoolSwitch &) = delete;

 private:
  t_atom_long was_;
};

TEST_F(OutletTest, ASingleConnectionKeptForTheNextSendFollowsEveryChange) {
  // A typed outlet with one connection keeps it for the next sends of its own type: each step below
  // follows a send that used what was kept, and must see the change it makes. An outlet of the pool
  // is sent through the pool's copy of what it keeps, which must follow as well; a heap outlet keeps
  // only its own words. Both at a shallow depth and deep in a chain of sends.
  for (bool pool : {false, true}) {
    PoolSwitch on(pool);
    for (t_atom_long depth : {0, 40}) {
      SCOPED_TRACE(std::string(pool ? "pool" : "heap") + " outlets at depth " + std::to_string(depth));
      at_depth(depth, [&] { follow_every_change(); });
    }
  }
}

TEST_F(OutletTest, SanitizerBuildsMakeOutletsOnTheHeap) {
  // The leak checker does not look into the pool; it would have to take the pool's records as roots
  // and so everything they refer to as reachable.
  const t_atom_long was = outletpool_setenabled(0);
  outletpool_setenabled(was);
#ifdef YOL_ASAN
  EXPECT_EQ(was, 0);
#else
  EXPECT_EQ(was, 1);
#endif
  PoolSwitch off(false);
  Rec *src = make("src", 0);
  const t_ptr_size before = outletpool_inuse();
  ASSERT_NE(intout(src), nullptr);
  EXPECT_EQ(outletpool_inuse(), before);
}

TEST_F(OutletTest, AnOutletMadeInAFreedOutletsPlaceKeepsNothingOfIt) {
  // Outlets live in the kernel's outlet pool: a freed outlet's place is given to the next one made,
  // which must start with nothing kept, at every depth, and the pool counts only the outlets alive.
  PoolSwitch on(true);
  at_depth(40, [&] {
    Rec *a = make("A", kInt);
    Rec *b = make("B", kInt);
    Rec *src = make("src", 0);
    const t_ptr_size before = outletpool_inuse();
    auto *gone = static_cast<t_outlet *>(intout(src));
    EXPECT_EQ(outletpool_inuse(), before + kOutletPoolRecord + 2 * kOutletPoolWords);
    ASSERT_EQ(outlet_add(gone, ob(a)), 0);
    outlet_int(gone, 1);
    outlet_int(gone, 2);  // through what the outlet kept
    object_free(gone);  // with its cord
    EXPECT_EQ(outletpool_inuse(), before);

    auto *made = static_cast<t_outlet *>(intout(src));
    EXPECT_EQ(made, gone);
    EXPECT_EQ(made->o_dll, nullptr);
    EXPECT_EQ(made->o_cache[0] | made->o_cache[1], 0);
    outlet_int(made, 3);  // no connection: nothing
    ASSERT_EQ(outlet_add(made, ob(b)), 0);
    outlet_int(made, 4);
    outlet_int(made, 5);
    EXPECT_EQ(log(), (Log{"A:int 1", "A:int 2", "B:int 4", "B:int 5"}));
  });
}

TEST_F(OutletTest, AStrayWriteIntoAFreedOutletLeavesThePoolsNextRecordsAlone) {
  // What a send keeps, written late into a freed outlet's dense words, must not decide which records
  // the pool hands out next.
  PoolSwitch on(true);
  Rec *src = make("src", 0);
  auto *gone = static_cast<t_outlet *>(intout(src));
  object_free(gone);
  auto *w = reinterpret_cast<t_ptr_int *>(g_outletpool.bias + (reinterpret_cast<t_ptr_uint>(gone) >> kOutletPoolShift));
  YOL_UNPOISON(w, kOutletPoolWords);
  w[0] = reinterpret_cast<t_ptr_int>(src);
  w[1] = t_ptr_int{0x0300'7f12'3456'7890};  // a tagged method
  YOL_POISON(w, kOutletPoolWords);

  auto *first = static_cast<t_outlet *>(intout(src));
  auto *second = static_cast<t_outlet *>(intout(src));
  EXPECT_EQ(first, gone);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_LT(reinterpret_cast<t_ptr_uint>(second) - g_outletpool.base, kOutletPoolRecordSpan);
  EXPECT_EQ((reinterpret_cast<t_ptr_uint>(second) - g_outletpool.base) % kOutletPoolRecord, 0u);
  EXPECT_EQ(outlet_count(ob(src)), 2);
}

TEST_F(OutletTest, StdfloatTruncatesTowardZero) {
  Rec *r = make("R", kInt);
  struct Case {
    double in;
    const char *out;
  } cases[] = {{2.9, "R:int 2"}, {-2.9, "R:int -2"}, {1e12, "R:int 2147483647"}, {-1e12, "R:int -2147483648"}};
  for (const Case &c : cases) {
    stdfloat(ob(r), c.in);
    EXPECT_EQ(log(), (Log{c.out}));
  }
  Rec *none = make("N", kFloat);
  yoltest::ConsoleCapture cap;
  stdfloat(ob(none), 1.0);
  EXPECT_EQ(cap.count(), 0u);
}

// ---- nesting depth and stack overflow ----

TEST_F(OutletTest, DepthCountsNestedSendsAndIsRestoredWhenUnwound) {
  Rec *a = make("A", kRelay);
  Rec *b = make("B", kRelay);
  a->out = static_cast<t_outlet *>(intout(a));
  b->out = static_cast<t_outlet *>(intout(b));
  a->limit = b->limit = 5;
  ASSERT_EQ(outlet_add(a->out, ob(b)), 0);
  ASSERT_EQ(outlet_add(b->out, ob(a)), 0);
  EXPECT_EQ(outlet_depth(), 0);
  outlet_int(a->out, 1);
  EXPECT_EQ(log(), (Log{"B:int 1", "A:int 2", "B:int 3", "A:int 4", "B:int 5"}));
  EXPECT_EQ(b->maxdepth, 5);
  EXPECT_EQ(outlet_depth(), 0);

  b->throw_at = 3;
  EXPECT_THROW(outlet_int(a->out, 1), std::runtime_error);
  EXPECT_EQ(outlet_depth(), 0);
}

TEST_F(OutletTest, CordLoopChecksEveryFourthLevelFrom24AndUnwindsToTheAbortPoint) {
  sysexception_set(1);
  Rec *loop = make("L", kLoop);
  loop->out = static_cast<t_outlet *>(intout(loop));
  ASSERT_EQ(outlet_add(loop->out, ob(loop)), 0);
  g_full_at = 40;
  outlet_setstackcheck(fake_stackcheck);
  lockout_set(1);

  yoltest::ConsoleCapture cap;
  bool after_send = false;
  t_ptr_int r = yol::sysexception_try(0, [&] {
    outlet_int(loop->out, 0);
    after_send = true;
  });
  EXPECT_FALSE(after_send);
  EXPECT_EQ(r, reinterpret_cast<t_ptr_int>(&outlet_defaultabort));
  EXPECT_EQ(g_checks, (std::vector<t_atom_long>{24, 28, 32, 36, 40}));
  EXPECT_EQ(loop->maxdepth, 39);  // the send at depth 40 unwound before delivering
  EXPECT_EQ(outlet_depth(), 0);
  EXPECT_EQ(lockout_set(0), 0);  // the abort handler cleared it
  std::vector<yoltest::CapturedLine> errors;
  for (const auto &l : cap.lines())
    if (l.kind == POST_KIND_ERROR) errors.push_back(l);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].text, "this object was involved in a stack overflow");
  EXPECT_EQ(errors[0].object, ob(loop));
  EXPECT_EQ(g_yol_overflow_owner, nullptr);

  // The program goes on: sends work again from depth 0.
  Rec *r2 = make("R", kInt);
  outlet_rm(loop->out, ob(loop));
  ASSERT_EQ(outlet_add(loop->out, ob(r2)), 0);
  g_checks.clear();
  outlet_int(loop->out, 1);
  EXPECT_EQ(log(), (Log{"R:int 1"}));
  EXPECT_TRUE(g_checks.empty());
}

// A loop of typed sends of each kind: an object passing what it gets on through its own outlet.
struct LoopKind {
  const char *what;
  unsigned methods;
  void *(*outlet_make)(void *);
  void (*start)(t_outlet *);
};
const LoopKind kLoopKinds[] = {
    {"bang", kLoopBang, bangout, [](t_outlet *o) { outlet_bang(o); }},
    {"int", kLoop, intout, [](t_outlet *o) { outlet_int(o, 0); }},
    {"float", kLoopFloat, floatout, [](t_outlet *o) { outlet_float(o, 0.5); }},
};

void OutletTest::overflow_loops(const std::function<void(Rec *loop)> &check) {
  sysexception_set(1);
  for (bool pool : {false, true})
    for (bool via_proxy : {false, true})
      for (const LoopKind &c : kLoopKinds) {
        SCOPED_TRACE(std::string(c.what) + (via_proxy ? " through a proxy" : "") +
                     (pool ? ", pool" : ", heap"));
        PoolSwitch on(pool);
        g_checks.clear();
        Rec *loop = make("L", c.methods);
        loop->out = static_cast<t_outlet *>(c.outlet_make(loop));
        void *proxy = via_proxy ? proxy_new(loop, 1, &loop->where) : nullptr;
        t_object *into = via_proxy ? static_cast<t_object *>(inlet_nth(ob(loop), 1)) : ob(loop);
        ASSERT_EQ(outlet_add(loop->out, into), 0);
        loop->where = 5;
        yoltest::ConsoleCapture cap;
        t_ptr_int r = yol::sysexception_try(0, [&] { c.start(loop->out); });
        EXPECT_EQ(r, reinterpret_cast<t_ptr_int>(&outlet_defaultabort));
        EXPECT_EQ(outlet_depth(), 0);
        EXPECT_TRUE(cap.contains("this object was involved in a stack overflow"));
        EXPECT_EQ(loop->where, 5);  // every proxy delivery unwound put the location back
        EXPECT_EQ(proxy_getinlet(ob(loop)), 0);
        check(loop);
        outlet_rm(loop->out, into);
        if (proxy) object_free(proxy);
      }
}

TEST_F(OutletTest, TypedLoopsOfEveryKindCheckAtTheSameDepthsAndUnwind) {
  // Bang, int and float sends through outlets of their own type take the inlined path at every
  // depth; the stack check still runs at 24, 28, ... and the overflow unwinds the same way.
  g_full_at = 36;
  outlet_setstackcheck(fake_stackcheck);
  overflow_loops([](Rec *loop) {
    EXPECT_EQ(g_checks, (std::vector<t_atom_long>{24, 28, 32, 36}));
    EXPECT_EQ(loop->maxdepth, 35);
  });
}

TEST_F(OutletTest, LoopsOfEveryKindOverflowTheRealStackCheck) {
  // The thread layer's own check, which the kept path makes inline at the checking depths: the loops
  // unwind to the abort point instead of running off the stack.
  overflow_loops([](Rec *loop) { EXPECT_GT(loop->maxdepth, 1000); });
}

TEST_F(OutletTest, OverflowWithoutAnAbortPointStopsTheSends) {
  Rec *loop = make("L", kLoop);
  loop->out = static_cast<t_outlet *>(intout(loop));
  ASSERT_EQ(outlet_add(loop->out, ob(loop)), 0);
  g_full_at = 32;
  outlet_setstackcheck(fake_stackcheck);
  yoltest::ConsoleCapture cap;
  outlet_int(loop->out, 0);  // outside every abort point: the deepest send delivers nothing
  EXPECT_EQ(loop->maxdepth, 31);
  EXPECT_EQ(outlet_depth(), 0);
  EXPECT_TRUE(cap.contains("no matching exception"));
}

// ---- message debugger hooks ----

std::vector<std::string> g_trace;
int g_stack_token;
void *trace_current() { return &g_stack_token; }
void trace_push(void *stack, t_outlet *, t_symbol *s, t_atom_long argc, t_atom *argv) {
  EXPECT_EQ(stack, &g_stack_token);
  g_trace.push_back("push " + std::string(s->s_name) + atoms_text(argc, argv));
}
void trace_target(void *, t_outlet *, t_dll *d) { g_trace.push_back(std::string("target ") + static_cast<Rec *>(d->d_x)->name); }
void trace_pop(void *, t_outlet *) { g_trace.push_back("pop"); }
void trace_abortpop(void *, t_outlet *) { g_trace.push_back("abortpop"); }

TEST_F(OutletTest, TracedSendsReportThroughTheDebuggerHooks) {
  Rec *a = make("A", kRelay);
  Rec *b = make("B", kInt);
  a->out = static_cast<t_outlet *>(intout(a));
  a->limit = 100;
  ASSERT_EQ(outlet_add(a->out, ob(b)), 0);
  Rec *src = make("src", 0);
  t_outlet *out = static_cast<t_outlet *>(intout(src));
  ASSERT_EQ(outlet_add(out, ob(a)), 0);
  t_outlet_debughooks hooks{trace_current, trace_push, trace_target, trace_pop, trace_abortpop, nullptr};
  outlet_setdebughooks(&hooks);
  g_trace.clear();
  g_outlet_trace.tracing = 1;

  EXPECT_EQ(outlet_int(out, 1), reinterpret_cast<void *>(1));
  EXPECT_EQ(g_trace, (Log{"push int 1", "target A", "push int 2", "target B", "pop", "pop"}));
  EXPECT_EQ(log(), (Log{"A:int 1", "B:int 2"}));

  g_trace.clear();
  g_outlet_trace.intraceloop = 1;  // paused: further sends are dropped
  EXPECT_EQ(outlet_int(out, 1), nullptr);
  EXPECT_TRUE(g_trace.empty());
  g_outlet_trace.intraceloop = 0;
  g_outlet_trace.abort = 1;  // aborting: the outermost send clears the request
  EXPECT_EQ(outlet_bang(out), nullptr);
  EXPECT_EQ(g_trace, (Log{"abortpop"}));
  EXPECT_EQ(g_outlet_trace.abort, 0);
  EXPECT_EQ(outlet_depth(), 0);
  EXPECT_TRUE(log().empty());
}

}  // namespace
