// The setclock object made by name through the object maker, with clocks scheduled on it and the
// scheduler cranked by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "obj/selectorcall.h"
#include "console_capture.h"
#include "sched/abort_internal.h"
#include "sched/sched_internal.h"
#include "test_atoms.h"
#include "typed_fixture.h"
#include "yol/ext_class.h"
#include "yol/ext_internals.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_setclock.h"

using yoltest::F;
using yoltest::L;
using yoltest::S;

namespace {

// What fired, in order: clocks as "name@time" (the time of the setclock they ran on, or the
// scheduler's) and the time outlet as "out:value".
std::vector<std::string> g_log;

std::string num(double f) {
  char b[64];
  std::snprintf(b, sizeof b, "%g", f);
  return b;
}

// A probe is a small object whose clock logs its name and the time it saw when it fired.
struct Probe {
  t_object ob;
  const char *name;
  t_setclock *source;  // whose time it logs (null: the scheduler's)
  t_clock *clock;
  t_setclock *rearm;  // when set, the clock sets itself again on it with no delay
  void (*then)(Probe *);  // called after logging, when set
};
void probe_fire(Probe *p) {
  g_log.push_back(std::string(p->name) + "@" + num(setclock_fgettime(p->source)));
  if (p->rearm) setclock_fdelay(p->rearm, p->clock, 0);
  if (p->then) p->then(p);
}
void probe_free(Probe *p) {
  if (p->clock) clock_free(p->clock);
}
t_class *probe_class() {
  static t_class *c = [] {
    t_class *k = class_new("setclocktest_probe", nullptr, yol_method(probe_free), sizeof(Probe), nullptr, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

void *rec_float(internalstest::Rec *, double f) {
  g_log.push_back("out:" + num(f));
  return nullptr;
}
t_class *rec_class() {
  static t_class *c = [] {
    t_class *k = class_new("setclocktest_rec", nullptr, nullptr, sizeof(internalstest::Rec), nullptr, 0);
    class_addmethod(k, yol_method(rec_float), "float", A_FLOAT, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

using V = std::vector<std::string>;

class SetclockTest : public internalstest::TypedFixture {
 protected:
  static void SetUpTestSuite() {
    objmaker_init();
    internals_init();
    setclock_init();
    setclock_init();  // a second call changes nothing
  }
  void SetUp() override {
    sched_init();
    sched_settimerhooks(nullptr);
    sched_setmidihooks(nullptr);
    sched_setcmdperiod(nullptr);
    sched_reset();
    sched_settimertime(0);
    scheduler_set(nullptr);
    critical_setoverdrive(0);
    g_oms_externaltime = g_oms_extsmptetime = 0;
    g_log.clear();
  }
  void TearDown() override {
    internalstest::TypedFixture::TearDown();
    sched_reset();
  }

  // The setclock the text makes, recorded at its outlet; freed at the end unless dropped.
  t_setclock *make(const char *text) {
    t_object *x = make_recorded(rec_class(), text);
    return reinterpret_cast<t_setclock *>(x);
  }
 public:
  // Frees one made object now (its cords first).
  void drop(t_setclock *sc) {
    t_object *x = &sc->s_ob;
    for (auto &c : cords_)
      if (c.from == outlet_nth(x, 0)) {
        outlet_rm(c.from, c.to);
        c.from = nullptr;
      }
    std::erase_if(cords_, [](const Cord &c) { return c.from == nullptr; });
    for (auto &m : made_)
      if (m == x) m = nullptr;
    object_free(x);
  }

 protected:
  Probe *probe(const char *name, t_setclock *source = nullptr) {
    Probe *p = static_cast<Probe *>(object_alloc(probe_class()));
    p->name = name;
    p->source = source;
    p->clock = clock_new(p, yol_method(probe_fire));
    p->rearm = nullptr;
    p->then = nullptr;
    made_.push_back(&p->ob);
    return p;
  }
  static void num_in(t_setclock *x, double v, t_atom_long inlet = 0) {
    in(&x->s_ob, inlet, ps_float, {F(v)});
  }
  static void msg(t_setclock *x, const char *sel, std::vector<t_atom> args = {}) {
    in(&x->s_ob, 0, sel, std::move(args));
  }
  static void poll_at(double t) {
    sched_settimertime(t);
    sched_poll();
  }
  static V log() {
    V l = g_log;
    g_log.clear();
    return l;
  }
};

// ---- Time input and the time outlet -------------------------------------------------------------

TEST_F(SetclockTest, TimeInputByModeAndTheTimeOutlet) {
  struct Case {
    const char *text;
    std::vector<std::pair<const char *, double>> input;  // selector, value
    V out;                                                // after a bang
    double gettime;                                       // setclock_fgettime afterwards
  };
  sched_settimertime(7);
  sched_poll();  // the scheduler's time is now 7
  const Case cases[] = {
      {"setclock sct_pass", {{"float", 100}, {"int", 40}}, {"out:40"}, 40},
      {"setclock sct_pass2 pass", {{"float", 12.5}}, {"out:12"}, 12},  // the run of due clocks truncates
      {"setclock sct_add add", {{"float", 10}, {"int", 10}}, {"out:20"}, 20},
      {"setclock sct_addset add", {{"float", 10}, {"set", 3}, {"float", 1}}, {"out:4"}, 4},
      {"setclock sct_passset", {{"float", 10}, {"set", 3}}, {"out:3"}, 3},
      // ext and smpte ignore time input and follow their external times (0 here)
      {"setclock sct_ext ext", {{"float", 10}}, {"out:0"}, 0},
      {"setclock sct_smpte smpte", {{"float", 10}}, {"out:0"}, 0},
      // interp: its clocks follow the scheduler's time
      {"setclock sct_interp interp", {}, {"out:0"}, 7},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    t_setclock *x = make(c.text);
    ASSERT_NE(x, nullptr);
    for (const auto &[sel, v] : c.input)
      msg(x, sel, {std::string(sel) == "int" ? L(static_cast<t_atom_long>(v)) : F(v)});
    log();
    msg(x, "bang");
    EXPECT_EQ(log(), c.out);
    EXPECT_EQ(setclock_fgettime(x), c.gettime);
  }
}

TEST_F(SetclockTest, ConstructionErrorsAndModeZero) {
  yoltest::ConsoleCapture cap;
  EXPECT_EQ(typed("setclock 5"), nullptr);
  EXPECT_EQ(typed("setclock"), nullptr);
  EXPECT_TRUE(cap.contains("setclock: bad arguments"));

  t_setclock *bad = make("setclock sct_badmode wobble");
  ASSERT_NE(bad, nullptr);
  EXPECT_TRUE(cap.contains("setclock: no mode wobble"));
  EXPECT_EQ(bad->s_mode, SETCLOCK_MODE_NONE);

  // A name bound to something else: an object without a mode, outside the list of setclocks.
  t_object *other = typed("value sct_taken");
  ASSERT_NE(other, nullptr);
  made_.push_back(other);
  t_setclock *taken = make("setclock sct_taken add");
  ASSERT_NE(taken, nullptr);
  EXPECT_TRUE(cap.contains("sct_taken in use"));
  msg(taken, "float", {F(10)});
  msg(taken, "bang");
  EXPECT_TRUE(log().empty());
  EXPECT_NE(gensym("sct_taken")->s_thing, nullptr);
  EXPECT_NE(gensym("sct_taken")->s_thing, &taken->s_ob);
}

TEST_F(SetclockTest, Assistance) {
  t_setclock *x = make("setclock sct_assist");
  EXPECT_EQ(assist(&x->s_ob, 1, 0), " Time Values or Adjustments");
  EXPECT_EQ(assist(&x->s_ob, 1, 1), " Time Update Interval");
  EXPECT_EQ(assist(&x->s_ob, 2, 0), " Current Time of Clock (bang Message)");
}

TEST_F(SetclockTest, IntervalDefaultsToFiveAndIsClamped) {
  t_setclock *x = make("setclock sct_iv mul");
  EXPECT_EQ(x->s_interval, 5.0);
  const std::pair<double, double> cases[] = {{0, 0.001}, {100000, 50000}, {-3, 0.001}, {2.5, 2.5}};
  for (const auto &[in_, expect] : cases) {
    num_in(x, in_, 1);
    EXPECT_EQ(x->s_interval, expect) << in_;
  }
}

// ---- Clocks on a setclock -------------------------------------------------------------------------

TEST_F(SetclockTest, AClockFiresWhenTheSetclockTimeReachesItsDueTime) {
  t_setclock *a = make("setclock sct_a");
  Probe *c = probe("c", a);
  Probe *d = probe("d", a);
  Probe *e = probe("e", a);
  num_in(a, 100);
  setclock_fdelay(a, c->clock, 50);
  setclock_delay(a, d->clock, 50);  // same due time: after c
  setclock_fdelay(a, e->clock, 20);
  EXPECT_EQ(c->clock->c_state, CLOCK_STATE_HELD);
  num_in(a, 149);
  EXPECT_EQ(log(), (V{"e@120"}));  // each clock sees its own due time
  EXPECT_EQ(setclock_gettime(a), 149);
  num_in(a, 150.9);
  EXPECT_EQ(log(), (V{"c@150", "d@150"}));
  EXPECT_EQ(c->clock->c_state, CLOCK_STATE_UNSET);
  double t = 0;
  EXPECT_EQ(setclock_getftime(a, &t), 0);
  EXPECT_EQ(t, 150.0);  // left truncated after the run

  // Without a setclock the calls are the scheduler's.
  c->source = nullptr;
  setclock_fdelay(nullptr, c->clock, 10);
  EXPECT_EQ(c->clock->c_state, CLOCK_STATE_LISTED);
  EXPECT_EQ(setclock_fgettime(nullptr), clock_gettime());
  poll_at(10);
  EXPECT_EQ(log(), (V{"c@10"}));
}

TEST_F(SetclockTest, TheSchedulersCallsTakeAClockBackFromTheSetclock) {
  t_setclock *a = make("setclock sct_h");
  Probe *p = probe("p", a);
  Probe *q = probe("q");
  Probe *r = probe("r");

  setclock_fdelay(a, p->clock, 10);
  clock_unset(p->clock);  // handed to the setclock's unset
  EXPECT_EQ(p->clock->c_state, CLOCK_STATE_UNSET);

  setclock_fdelay(a, q->clock, 10);
  clock_fdelay(q->clock, 5);  // moves it to the scheduler
  EXPECT_EQ(q->clock->c_state, CLOCK_STATE_LISTED);

  setclock_fdelay(nullptr, r->clock, 5);
  setclock_fdelay(a, r->clock, 3);  // from the scheduler onto the setclock
  EXPECT_EQ(r->clock->c_state, CLOCK_STATE_HELD);
  EXPECT_EQ(setclock_unset(a, r->clock), a);
  EXPECT_EQ(r->clock->c_state, CLOCK_STATE_UNSET);

  // setclock_unset also takes a clock off the scheduler, and leaves one held by another alone.
  t_setclock *b = make("setclock sct_h2");
  setclock_fdelay(nullptr, r->clock, 5);
  setclock_unset(a, r->clock);
  EXPECT_EQ(r->clock->c_state, CLOCK_STATE_UNSET);
  setclock_fdelay(b, r->clock, 5);
  setclock_unset(a, r->clock);
  EXPECT_EQ(r->clock->c_state, CLOCK_STATE_HELD);
  setclock_unset(b, r->clock);

  // A clock freed while it waits on the setclock leaves its list.
  Probe *f = probe("f", a);
  setclock_fdelay(a, f->clock, 1);
  clock_free(f->clock);
  f->clock = nullptr;

  num_in(a, 1000);
  poll_at(10);
  EXPECT_EQ(log(), (V{"q@5"}));
}

TEST_F(SetclockTest, AClockThatSetsItselfAgainWithNoDelayWaitsForTheNextTick) {
  t_setclock *a = make("setclock sct_z");
  Probe *p = probe("p", a);
  Probe *q = probe("q", a);
  p->rearm = a;
  setclock_fdelay(a, p->clock, 0);
  setclock_fdelay(a, q->clock, 5);
  num_in(a, 10);
  EXPECT_EQ(log(), (V{"p@0", "q@5"}));
  num_in(a, 11);  // once a run, not forever; a late clock sees its own due time
  EXPECT_EQ(log(), (V{"p@0"}));
  p->rearm = nullptr;
  num_in(a, 12);
  EXPECT_EQ(log(), (V{"p@0"}));
  num_in(a, 13);
  EXPECT_TRUE(log().empty());
}

// A clock function may free its setclock or give it new time: the run in progress ends there.
TEST_F(SetclockTest, AClockFunctionThatFreesOrMovesItsSetclockEndsTheRun) {
  static SetclockTest *self;
  static t_setclock *target;
  self = this;
  target = make("setclock sct_cf");
  Probe *a = probe("a", target);
  Probe *b = probe("b", target);
  Probe *c = probe("c", target);
  a->then = [](Probe *) { num_in(target, 100); };  // the newer input runs b and c and stands
  setclock_fdelay(target, a->clock, 1);
  setclock_fdelay(target, b->clock, 2);
  setclock_fdelay(target, c->clock, 50);
  num_in(target, 3);
  EXPECT_EQ(log(), (V{"a@1", "b@2", "c@50"}));
  EXPECT_EQ(setclock_gettime(target), 100);

  b->then = [](Probe *) { self->drop(target); };
  setclock_fdelay(target, b->clock, 1);
  setclock_fdelay(target, c->clock, 2);
  num_in(target, 200);
  EXPECT_EQ(log(), (V{"b@101"}));
  EXPECT_EQ(c->clock->c_state, CLOCK_STATE_UNSET);
}

// Time values and other code that does not link this library reach the calls as methods.
TEST_F(SetclockTest, TheCallsAreReachableAsMethods) {
  t_setclock *a = make("setclock sct_meth");
  t_object *o = &a->s_ob;
  Probe *p = probe("p", a);
  Probe *q = probe("q", a);
  using Fdelay = void *(*)(t_object *, t_clock *, double);
  using Delay = void *(*)(t_object *, t_clock *, t_atom_long);
  using Unset = void *(*)(t_object *, t_clock *);
  auto fn = [o](const char *s) { return zgetfn(o, gensym(s)); };
  selector_call<Fdelay>(fn("fdelay"), o, p->clock, 2.5);
  selector_call<Delay>(fn("delay"), o, q->clock, 2);
  EXPECT_EQ(p->clock->c_due, 2.5);
  EXPECT_EQ(selector_call<Unset>(fn("unset"), o, q->clock), a);
  EXPECT_EQ(q->clock->c_state, CLOCK_STATE_UNSET);
  num_in(a, 3);
  EXPECT_EQ(log(), (V{"p@2.5"}));
  // Not from a patch.
  yoltest::ConsoleCapture cap;
  msg(a, "fdelay", {L(1)});
  msg(a, "dblclick");
  EXPECT_TRUE(log().empty());
  EXPECT_FALSE(cap.contains("setclock sct_meth at"));
}

TEST_F(SetclockTest, DoubleClickPostsThePendingClocks) {
  t_setclock *a = make("setclock sct_dbl");
  Probe *p = probe("p", a);
  num_in(a, 100);
  setclock_fdelay(a, p->clock, 50);
  t_clock *sys = clock_new(nullptr, nullptr);
  setclock_fdelay(a, sys, 60);
  yoltest::ConsoleCapture cap;
  object_method(&a->s_ob, ps_dblclick);
  const V lines = cap.texts();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "setclock sct_dbl at 100.0000:");
  EXPECT_EQ(lines[1].rfind(" 0 time 150.0000 fun ", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find(" owner setclocktest_probe"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[2].rfind(" 1 time 160.0000 fun ", 0), 0u) << lines[2];
  EXPECT_NE(lines[2].find(" owner system clock"), std::string::npos) << lines[2];
  clock_free(sys);
}

// ---- Shadows --------------------------------------------------------------------------------------

TEST_F(SetclockTest, ASecondBoxOfTheNameIsAShadowThatTakesOverWhenTheOwnerGoes) {
  t_setclock *first = make("setclock sct_sh add");
  t_setclock *second = make("setclock sct_sh");
  t_setclock *third = make("setclock sct_sh");
  EXPECT_EQ(second->s_owner, first);
  EXPECT_EQ(gensym("sct_sh")->s_thing, &first->s_ob);
  num_in(second, 30);  // forwarded to the owner
  num_in(first, 12);
  msg(second, "bang");
  EXPECT_EQ(log(), (V{"out:42"}));
  EXPECT_EQ(setclock_fgettime(second), 42);

  Probe *p = probe("p", first);
  setclock_fdelay(first, p->clock, 5);
  drop(first);
  EXPECT_EQ(p->clock->c_state, CLOCK_STATE_UNSET);  // dropped with its setclock
  EXPECT_EQ(gensym("sct_sh")->s_thing, &second->s_ob);
  EXPECT_EQ(second->s_owner, nullptr);
  EXPECT_EQ(third->s_owner, second);
  EXPECT_EQ(second->s_mode, SETCLOCK_MODE_PASS);  // its own mode name (none: pass)
  num_in(third, 7);
  msg(third, "bang");
  EXPECT_EQ(log(), (V{"out:7"}));

  drop(second);
  drop(third);
  EXPECT_EQ(gensym("sct_sh")->s_thing, nullptr);
}

// ---- Ticking modes --------------------------------------------------------------------------------

TEST_F(SetclockTest, MulAdvancesByTheIntervalDividedByTheFactor) {
  struct Case {
    const char *text;
    V times;  // own time after polls at 0, 5, 10, 15, 20
  };
  const Case cases[] = {
      {"setclock sct_m2 mul 2.", {"2", "5", "7", "10", "12"}},
      {"setclock sct_mi mul 2", {"5", "10", "15", "20", "25"}},  // an integer counts as factor 1
      {"setclock sct_mh mul 0.5", {"10", "20", "30", "40", "50"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    sched_reset();
    t_setclock *x = make(c.text);
    V times;
    for (double t : {0.0, 5.0, 10.0, 15.0, 20.0}) {
      poll_at(t);
      times.push_back(num(setclock_fgettime(x)));
    }
    EXPECT_EQ(times, c.times);
    drop(x);
  }
}

TEST_F(SetclockTest, MulTimeInputChangesTheFactor) {
  t_setclock *x = make("setclock sct_mf mul");
  poll_at(0);
  EXPECT_EQ(setclock_fgettime(x), 5);
  num_in(x, 0);  // ignored
  num_in(x, 5);  // 1 ms per tick from now on, restarted at once
  poll_at(0);
  EXPECT_EQ(setclock_fgettime(x), 6);
  poll_at(5);
  EXPECT_EQ(setclock_fgettime(x), 7);
}

TEST_F(SetclockTest, ExtAndSmpteFollowTheirExternalTimeAndAJumpMakesEveryClockDue) {
  struct Case {
    const char *text;
    double *source;
  };
  const Case cases[] = {{"setclock sct_ext ext", &g_oms_externaltime},
                        {"setclock sct_smpte smpte", &g_oms_extsmptetime}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    sched_reset();
    g_oms_externaltime = g_oms_extsmptetime = 0;
    t_setclock *x = make(c.text);
    Probe *p = probe("p", x);
    Probe *q = probe("q", x);
    *c.source = 100;
    poll_at(0);
    EXPECT_EQ(setclock_gettime(x), 100);
    setclock_fdelay(x, p->clock, 5000);
    setclock_fdelay(x, q->clock, 9000);
    *c.source = 500;  // a move of 400: nothing due
    poll_at(5);
    EXPECT_TRUE(log().empty());
    *c.source = 1200;  // a jump of 700: everything fires in the next tick
    poll_at(10);
    EXPECT_EQ(log(), (V{"p@1200", "q@1200"}));
    drop(x);
  }
}

TEST_F(SetclockTest, InterpMovesSmoothlyBetweenSteps) {
  t_setclock *x = make("setclock sct_ip interp");
  Probe *p = probe("p");
  setclock_fdelay(x, p->clock, 3);
  poll_at(100);
  num_in(x, 10);  // the first step: 10 ms over the 100 ms since the start
  EXPECT_EQ(setclock_gettime(x), 100);  // its clocks follow the scheduler
  for (int t = 100; t <= 200; t += 5) {
    poll_at(t);
    if (t == 100 || t == 105 || t == 110 || t == 150 || t == 200) msg(x, "bang");
  }
  // 0.5 ms per tick, kept in the accumulator; the time is held below the next step.
  EXPECT_EQ(log(), (V{"out:0", "out:1", "out:1", "p@125", "out:5", "out:9"}));
  num_in(x, 10);
  msg(x, "bang");
  EXPECT_EQ(log(), (V{"out:10"}));

  msg(x, "reset", {F(50)});
  poll_at(300);
  msg(x, "bang");
  num_in(x, 10);  // starts again from 50
  poll_at(305);
  msg(x, "bang");
  EXPECT_EQ(log(), (V{"out:50", "out:51"}));
}

// An interval under 1 ms ticks once a millisecond, and the own time keeps its rate.
TEST_F(SetclockTest, ASubMillisecondIntervalTicksOncePerMillisecond) {
  t_setclock *m = make("setclock sct_fast mul");
  t_setclock *e = make("setclock sct_fastext ext");
  num_in(m, 0.2, 1);
  num_in(e, 0.001, 1);
  Probe *s = probe("sched");
  clock_fdelay(s->clock, 0);
  poll_at(0);
  EXPECT_EQ(setclock_fgettime(m), 1);
  EXPECT_EQ(log(), (V{"sched@0"}));
  EXPECT_EQ(m->s_tick->c_due, 1.0);
  EXPECT_EQ(e->s_tick->c_due, 1.0);
  poll_at(10);
  EXPECT_EQ(setclock_fgettime(m), 11);
  EXPECT_EQ(e->s_tick->c_due, 11.0);
}

// ---- Drivers --------------------------------------------------------------------------------------

TEST_F(SetclockTest, ADriverSchedulesTheTicks) {
  yoltest::ConsoleCapture cap;
  t_setclock *a = make("setclock sct_drv");
  t_setclock *b = make("setclock sct_drvn mul");
  msg(b, "clock", {S("sct_nothing")});
  EXPECT_TRUE(cap.contains("sct_nothing not a setclock"));
  msg(b, "clock", {S("sct_drvn")});  // itself: refused
  EXPECT_EQ(b->s_driver, nullptr);
  msg(b, "clock", {S("sct_drv")});
  EXPECT_EQ(b->s_driver, a);
  EXPECT_EQ(b->s_tick->c_source, &a->s_ob);
  msg(a, "clock", {S("sct_drvn")});  // round a chain: refused
  EXPECT_EQ(a->s_driver, nullptr);
  poll_at(50);
  EXPECT_EQ(setclock_fgettime(b), 0);  // the scheduler no longer drives it
  num_in(a, 0);
  EXPECT_EQ(setclock_fgettime(b), 5);
  num_in(a, 10);  // ticks due at 5 and 10
  EXPECT_EQ(setclock_fgettime(b), 15);
  msg(b, "clock");  // back to the scheduler
  EXPECT_EQ(b->s_tick->c_state, CLOCK_STATE_LISTED);
  poll_at(50);
  EXPECT_EQ(setclock_fgettime(b), 20);
}

TEST_F(SetclockTest, FreeingADriverHandsTheSetclocksItDrivesBackToTheScheduler) {
  for (const char *mode : {"mul", "interp", "ext"}) {
    SCOPED_TRACE(mode);
    sched_reset();
    t_setclock *a = make("setclock sct_fd");
    const std::string text = std::string("setclock sct_fdn ") + mode;
    t_setclock *b = make(text.c_str());
    msg(b, "clock", {S("sct_fd")});
    if (std::string(mode) == "interp") num_in(b, 10);  // starts its tick
    ASSERT_EQ(b->s_tick->c_source, &a->s_ob);
    Probe *p = probe("p", a);
    setclock_fdelay(a, p->clock, 1);
    drop(a);
    EXPECT_EQ(b->s_driver, nullptr);
    EXPECT_EQ(b->s_tick->c_state, CLOCK_STATE_LISTED);
    EXPECT_EQ(p->clock->c_state, CLOCK_STATE_UNSET);
    poll_at(5);  // ticks at 0 and 5 on the scheduler
    EXPECT_EQ(b->s_tick->c_state, CLOCK_STATE_LISTED);
    EXPECT_EQ(b->s_tick->c_due, 10.0);
    num_in(b, 2);  // restarts mul and interp ticks: on the scheduler, not on the freed driver
    EXPECT_NE(b->s_tick->c_state, CLOCK_STATE_HELD);
    poll_at(10);
    drop(b);
  }
}

}  // namespace
