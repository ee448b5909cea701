// Sends made by clock functions on the timer thread in overdrive while the main thread changes the
// connections they go through: a monitor removed and freed, or the next connection of the walk
// removed, must wait until the delivery in progress is over. And the other way round: a connection
// that a clock function removes while the main thread's send is about to reach it is passed over,
// and freed once the main thread is outside every send.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "obj/appflags.h"
#include "test_class.h"
#include "obj/outlet_internal.h"
#include "sched/abort_internal.h"
#include "sched/sched_internal.h"
#include "sched/systhread_internal.h"
#include "sched/timer_region.h"
#include "systimer_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_inlet.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"

namespace {

// A delivery in progress on the timer thread waits here until the main thread's change has returned,
// or for a while when the change waits for it. It then writes into the record it was delivered to.
std::atomic<bool> g_inside{false};
std::atomic<bool> g_changed{false};
std::atomic<bool> g_changed_while_inside{false};

// Waits until the flag is up, for at most a few seconds: false when it did not come up.
bool wait_for(const std::atomic<bool> &flag) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!flag && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  return flag;
}

void hold_delivery() {
  g_inside = true;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (!g_changed && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  g_changed_while_inside = g_changed.load();
}

struct Counter {
  t_object ob;
  t_atom_long seen;
  bool holds;  // the first delivery to it is held
};

void counter_int(Counter *x, t_atom_long) {
  if (x->holds) {
    x->holds = false;
    hold_delivery();
  }
  x->seen++;
}
void counter_monitor(Counter *x, t_symbol *, t_ptr_int, t_atom *) {
  if (x->holds) {
    x->holds = false;
    hold_delivery();
  }
  x->seen++;
}

t_class *counter_class() {
  static t_class *c = yoltest::nobox_class(
      "ts_counter", sizeof(Counter),
      {{"int", yol_method(counter_int), A_LONG}, {"monitor", yol_method(counter_monitor), A_CANT}});
  return c;
}

Counter *counter(bool holds) {
  auto *x = static_cast<Counter *>(object_alloc(counter_class()));
  x->seen = 0;
  x->holds = holds;
  return x;
}

struct Sender {
  t_object ob;
};
t_outlet *g_out = nullptr;
void send_from_clock(void *) { outlet_int(g_out, 7); }

t_class *sender_class() {
  static t_class *c = yoltest::nobox_class("ts_sender", sizeof(Sender), {});
  return c;
}

enum class Runner { kPoll, kPrivateRun };
enum class Change { kMonitorFreed, kNextConnectionRemoved };

struct Case {
  const char *name;
  Runner runner;
  Change change;
};

class TimerSends : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    systimer_init();
    systimer_setpolls(nullptr, nullptr);
    sched_restart();
    critical_setoverdrive(0);
    g_inside = false;
    g_changed = false;
    g_changed_while_inside = false;
  }
  void TearDown() override {
    critical_setoverdrive(0);
    g_timer_in_isr = 0;
  }
};

TEST_P(TimerSends, AChangeOnTheMainThreadWaitsForTheTimerThreadsDelivery) {
  const Case &k = GetParam();
  auto *src = static_cast<Sender *>(object_alloc(sender_class()));
  g_out = static_cast<t_outlet *>(intout(src));
  // The walk reaches the held receiver first (newest connection first), the other one next.
  Counter *next = counter(false);
  Counter *first = counter(k.change == Change::kNextConnectionRemoved);
  Counter *mon = counter(k.change == Change::kMonitorFreed);
  ASSERT_EQ(outlet_add(g_out, &next->ob), 0);
  ASSERT_EQ(outlet_add(g_out, &first->ob), 0);
  t_symbol *key = gensym("monitor");
  outlet_addmonitor(g_out, &mon->ob, &first->ob, key, DLL_FLAG_MONITOR);

  t_scheduler *priv = nullptr;
  t_clock *c = nullptr;
  if (k.runner == Runner::kPoll) {
    c = clock_new(nullptr, yol_method(send_from_clock));
    scheduler_settime(nullptr, systimer_time());
    clock_fdelay(c, 0);
  } else {
    priv = scheduler_new();
    t_scheduler *prev = scheduler_set(priv);
    c = clock_new(nullptr, yol_method(send_from_clock));
    scheduler_set(prev);
    clock_fdelay(c, 0);
  }
  critical_setoverdrive(1);
  std::thread timer([&] {
    systhread_settimerthread();
    if (k.runner == Runner::kPoll)
      systimer_pollaction();
    else
      scheduler_run(priv, 1);
  });
  EXPECT_TRUE(wait_for(g_inside));
  if (k.change == Change::kMonitorFreed) {
    // What removing a watchpoint does: its monitor comes off the connection, then it is freed.
    {
      TimerRegion region;
      outlet_removemonitor(g_out, &first->ob, key, DLL_FLAG_MONITOR);
    }
    object_free(mon);
  } else {
    outlet_rm(g_out, &next->ob);
  }
  g_changed = true;
  timer.join();
  critical_setoverdrive(0);

  EXPECT_FALSE(g_changed_while_inside);
  EXPECT_EQ(first->seen, 1);
  EXPECT_EQ(next->seen, 1);  // the connection went after the send
  if (k.change != Change::kMonitorFreed) {
    EXPECT_EQ(mon->seen, 1);
    object_free(mon);
  }
  clock_free(c);
  if (priv) object_free(priv);
  object_free(src);
  object_free(first);
  object_free(next);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimerSends,
    testing::Values(Case{"PollMonitorFreed", Runner::kPoll, Change::kMonitorFreed},
                    Case{"PollNextConnectionRemoved", Runner::kPoll, Change::kNextConnectionRemoved},
                    Case{"PrivateRunMonitorFreed", Runner::kPrivateRun, Change::kMonitorFreed},
                    Case{"PrivateRunNextConnectionRemoved", Runner::kPrivateRun, Change::kNextConnectionRemoved}),
    [](const testing::TestParamInfo<Case> &p) { return std::string(p.param.name); });

// The main thread's send is in A while a clock function on the timer thread removes the connection
// to B, which comes next, and frees B.
struct Cut {
  t_outlet *out = nullptr;
  Counter *b = nullptr;
};
Cut g_cut;
void cut_from_clock(void *) {
  outlet_rm(g_cut.out, &g_cut.b->ob);
  object_free(g_cut.b);
  g_changed = true;
}
void wait_for_cut(Counter *) {
  g_inside = true;
  EXPECT_TRUE(wait_for(g_changed));
}

class TimerCuts : public TimerSends {};

TEST_F(TimerCuts, AConnectionRemovedOnTheTimerThreadIsPassedOverByTheMainThreadsSendAndFreedLater) {
  static t_class *holder =
      yoltest::nobox_class("ts_holder", sizeof(Counter), {{"int", yol_method(wait_for_cut), A_LONG}});
  auto *src = static_cast<Sender *>(object_alloc(sender_class()));
  t_outlet *out = static_cast<t_outlet *>(intout(src));
  Counter *c = counter(false);
  Counter *b = counter(false);
  auto *a = static_cast<Counter *>(object_alloc(holder));
  for (Counter *r : {c, b, a}) ASSERT_EQ(outlet_add(out, &r->ob), 0);
  g_cut = Cut{out, b};
  t_clock *clock = clock_new(nullptr, yol_method(cut_from_clock));
  scheduler_settime(nullptr, systimer_time());
  clock_fdelay(clock, 0);
  const t_atom_long retired = outlet_retiredcount();
  critical_setoverdrive(1);
  std::thread timer([] {
    EXPECT_TRUE(wait_for(g_inside));
    systhread_settimerthread();
    systimer_pollaction();
  });
  outlet_int(out, 3);
  timer.join();
  critical_setoverdrive(0);
  EXPECT_EQ(c->seen, 1);
  EXPECT_EQ(outlet_retiredcount(), retired + 1);  // the main thread's send might have held it
  yol_tick();
  EXPECT_EQ(outlet_retiredcount(), 0);
  clock_free(clock);
  object_free(src);
  object_free(a);
  object_free(c);
}

// A grab on the main thread lends an object's outlet the connections of a substitute, keeping the
// outlet's own for afterwards, while a clock function on the timer thread removes one of the outlet's
// own connections: the connection is gone when the grab gives the outlet its own back.
struct Grabbed {
  t_object ob;
  t_outlet *out;
};
t_outlet *g_grabbed_out = nullptr;
Counter *g_own_receiver = nullptr;
void grabbed_int(Grabbed *, t_atom_long) {
  g_inside = true;
  g_changed_while_inside = wait_for(g_changed);
}
void remove_own(void *) {
  outlet_rm(g_grabbed_out, &g_own_receiver->ob);
  g_changed = true;
}

TEST_F(TimerCuts, AConnectionRemovedOnTheTimerThreadDuringAGrabOnTheMainThreadStaysRemovedAfterIt) {
  static t_class *grabbed =
      yoltest::nobox_class("ts_grabbed", sizeof(Grabbed), {{"int", yol_method(grabbed_int), A_LONG}});
  auto *src = static_cast<Sender *>(object_alloc(sender_class()));
  auto *sub = static_cast<t_outlet *>(intout(src));
  Counter *lent = counter(false);
  ASSERT_EQ(outlet_add(sub, &lent->ob), 0);
  auto *x = static_cast<Grabbed *>(object_alloc(grabbed));
  x->out = static_cast<t_outlet *>(intout(x));
  g_grabbed_out = x->out;
  g_own_receiver = counter(false);
  ASSERT_EQ(outlet_add(x->out, &g_own_receiver->ob), 0);
  t_clock *clock = clock_new(nullptr, yol_method(remove_own));
  scheduler_settime(nullptr, systimer_time());
  clock_fdelay(clock, 0);
  critical_setoverdrive(1);
  std::thread timer([] {
    EXPECT_TRUE(wait_for(g_inside));
    systhread_settimerthread();
    systimer_pollaction();
  });
  t_atom a;
  atom_setlong(&a, 1);
  substmess(&x->ob, nullptr, sub, gensym("int"), 1, &a);
  timer.join();
  critical_setoverdrive(0);
  EXPECT_TRUE(g_changed_while_inside);
  EXPECT_EQ(x->out->o_dll, nullptr);
  outlet_int(x->out, 2);
  EXPECT_EQ(g_own_receiver->seen, 0);
  outlet_int(sub, 3);
  EXPECT_EQ(lent->seen, 1);
  yol_tick();
  clock_free(clock);
  object_free(x);
  object_free(src);
  object_free(lent);
  object_free(g_own_receiver);
}

// The main thread sends through an outlet's single connection without pause while a clock function
// on the timer thread removes it: no send after the removal reaches the receiver, neither through the
// chain nor through the connection the outlet keeps for its next send (which a send of the main
// thread may be writing just then). The connection goes to the receiver itself, or to a proxy inlet
// of it, which an outlet of the pool keeps in its proxy words.
t_outlet *g_single = nullptr;
t_object *g_single_target = nullptr;
void remove_single(void *) {
  outlet_rm(g_single, g_single_target);
  g_changed = true;
}

TEST_F(TimerCuts, AConnectionRemovedOnTheTimerThreadIsNotKeptForTheMainThreadsNextSends) {
  const t_atom_long pool_was = outletpool_setenabled(1);
  for (const bool through_proxy : {false, true}) {
    SCOPED_TRACE(through_proxy ? "through a proxy inlet" : "to the receiver");
    auto *src = static_cast<Sender *>(object_alloc(sender_class()));
    g_single = static_cast<t_outlet *>(intout(src));  // the pool's, where the pool could be reserved
    Counter *receiver = counter(false);
    t_atom_long where = 0;
    void *proxy = through_proxy ? proxy_new(receiver, 1, &where) : nullptr;
    g_single_target = through_proxy ? static_cast<t_object *>(inlet_nth(&receiver->ob, 1)) : &receiver->ob;
    ASSERT_NE(g_single_target, nullptr);
    t_clock *clock = clock_new(nullptr, yol_method(remove_single));
    for (int trial = 0; trial < 200; ++trial) {
      ASSERT_EQ(outlet_add(g_single, g_single_target), 0);
      scheduler_settime(nullptr, systimer_time());
      clock_fdelay(clock, 0);
      g_changed = false;
      std::atomic<bool> go{false};
      critical_setoverdrive(1);
      std::thread timer([&] {
        EXPECT_TRUE(wait_for(go));
        systhread_settimerthread();
        systimer_pollaction();
      });
      outlet_int(g_single, 1);
      go = true;
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (!g_changed && std::chrono::steady_clock::now() < until) outlet_int(g_single, 1);
      timer.join();
      critical_setoverdrive(0);
      ASSERT_TRUE(g_changed);
      const t_atom_long seen = receiver->seen;
      for (int i = 0; i < 3; ++i) outlet_int(g_single, 1);
      ASSERT_EQ(receiver->seen, seen) << "trial " << trial;
    }
    clock_free(clock);
    object_free(src);
    if (proxy) object_free(proxy);
    object_free(receiver);
  }
  outletpool_setenabled(pool_was);
}

}  // namespace
