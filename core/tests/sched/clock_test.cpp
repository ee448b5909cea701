// Clocks: ordering, the set and delay forms, unsetting, the slop and the purge on free.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>

#include "console_capture.h"
#include "obj/class_internal.h"
#include "sched_fixture.h"
#include "yol/ext_class.h"
#include "yol/ext_symbol.h"

namespace {

using schedtest::Fired;
using ClockTest = schedtest::SchedFixture;

// Counts by following c_next alone, so a null head gives 0; back links and the tail pointer need
// checks of their own.
int list_length(t_clock *head) {
  int n = 0;
  for (; head; head = head->c_next) ++n;
  return n;
}

// The second set of d takes it from the front (5) to behind a and b, and c is set last, so one
// poll at 10 fires a, b, d, c.
TEST_F(ClockTest, EqualTimesRunInSetOrderAndResettingMoves) {
  t_clock *a = named("a"), *b = named("b"), *c = named("c"), *d = named("d");
  clock_fset(a, 10);
  clock_fset(b, 10);
  clock_fset(d, 5);
  clock_fset(d, 10);  // moved behind a and b: one entry only
  clock_fset(c, 10);
  EXPECT_EQ(list_length(g_sched_clocks), 4);
  EXPECT_EQ(g_sched_clocktail, c);
  poll_at(10);
  EXPECT_EQ(g_sched_clocktail, nullptr);
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "d", "c"}));
  poll_at(20);
  EXPECT_EQ(fired.size(), 4u);  // each fired once
}

// The list and its express lanes agree: every lane is the list's own order restricted to the clocks
// standing on it, linked both ways, with its first clock in lanes[l].
void expect_lanes_consistent(t_clock *head, t_clock *const *lanes) {
  // A clock stands on lane l when its c_lanes is greater than l: with c_lanes 2 it is on lanes 0
  // and 1. For each lane, want walks the full list and skips clocks that don't reach it, so the
  // next want must be the lane's next clock.
  for (t_int32 l = 0; l < CLOCK_LANES; ++l) {
    t_clock *want = head;
    t_clock *prev = nullptr;
    for (t_clock *c = lanes[l]; c; prev = c, c = c->c_lnext[l]) {
      while (want && want->c_lanes <= l) want = want->c_next;
      ASSERT_EQ(c, want) << "lane " << l;
      ASSERT_EQ(c->c_lprev[l], prev) << "lane " << l;
      want = want->c_next;
    }
    while (want && want->c_lanes <= l) want = want->c_next;
    // Once the lane has ended, a clock still found here reaches this lane but was never linked
    // into it.
    ASSERT_EQ(want, nullptr) << "lane " << l << " misses a clock";
  }
}

TEST_F(ClockTest, ListMatchesAModelUnderSetsResetsAndUnsets) {
  // Many clocks, few distinct times (so equal times are common), some never due (NaN), reset,
  // moved and unset at random: the list is always the model's order, clocks of equal time in the
  // order set, and firing takes them in that order.
  constexpr int kClocks = 600;
  std::vector<t_clock *> cs;
  for (int i = 0; i < kClocks; ++i) cs.push_back(named(std::to_string(i)));
  struct Entry {
    double due;
    long seq;
    t_clock *c;
  };
  // Holds at most one entry per clock, in the order of the latest sets, because a set first drops
  // the old entry and then appends a new one.
  std::vector<Entry> model;
  long seq = 0;
  auto sorted = [&] {
    std::vector<Entry> v = model;
    std::stable_sort(v.begin(), v.end(), [](const Entry &a, const Entry &b) {
      // NaN sorts after every number, and two NaNs count as equal, so the stable sort leaves them
      // in set order. Plain < would make NaN equivalent to every time, which is not a valid
      // ordering for std::stable_sort.
      if (std::isnan(a.due) || std::isnan(b.due)) return !std::isnan(a.due) && std::isnan(b.due);
      if (a.due != b.due) return a.due < b.due;
      return a.seq < b.seq;
    });
    return v;
  };
  // Returns right after the erase, which invalidates the iterator; a clock that isn't in the model
  // changes nothing.
  auto drop = [&](t_clock *c) {
    for (auto it = model.begin(); it != model.end(); ++it)
      if (it->c == c) {
        model.erase(it);
        return;
      }
  };
  // The fixed seed makes every run take the same steps, so a failure can be repeated. The shift
  // drops the low bits, which repeat after short periods in a generator that wraps at a power of
  // two.
  std::uint32_t r = 12345;
  auto next = [&] { return r = r * 1664525u + 1013904223u, r >> 8; };
  for (int step = 0; step < 6000; ++step) {
    t_clock *c = cs[next() % kClocks];
    // 0 unsets the clock, 9 sets it to NaN, and 1 to 8 pick one of the 50 times from 1000 to 1049.
    const std::uint32_t what = next() % 10;
    drop(c);
    if (what < 1) {
      clock_unset(c);
    } else {
      const double due = what == 9 ? std::nan("") : 1000.0 + static_cast<double>(next() % 50);
      clock_fset(c, due);
      model.push_back({due, seq++, c});
    }
    // Comparing the whole list at every step would be slow, so it is done every 500 steps and once
    // more after the last.
    if (step % 500 == 0 || step == 5999) {
      std::vector<Entry> want = sorted();
      std::vector<t_clock *> got;
      for (t_clock *k = g_sched_clocks; k; k = k->c_next) got.push_back(k);
      ASSERT_EQ(got.size(), want.size());
      for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i].c) << "at " << i;
      ASSERT_EQ(g_sched_clocktail, got.empty() ? nullptr : got.back());
      expect_lanes_consistent(g_sched_clocks, g_sched_clocklanes);
    }
  }
  std::vector<std::string> want;
  for (const Entry &e : sorted())
    if (!std::isnan(e.due)) want.push_back(std::to_string(std::find(cs.begin(), cs.end(), e.c) - cs.begin()));
  // 2000 lies past every finite due time. One poll need not fire all the clocks, so polling
  // repeats; the bound on polls ends the loop with a failed comparison, not a hang, if clocks stop
  // firing.
  for (std::size_t polls = 0; fired.size() < want.size() && polls < want.size(); ++polls) poll_at(2000);
  EXPECT_EQ(names(), want);
  expect_lanes_consistent(g_sched_clocks, g_sched_clocklanes);  // only the never-due clocks are left
  // The NaN clocks are still listed here, so the stop has to clear the list, the lane heads and
  // each clock's own lane count.
  sched_stop();
  EXPECT_EQ(g_sched_clocks, nullptr);
  for (t_int32 l = 0; l < CLOCK_LANES; ++l) EXPECT_EQ(g_sched_clocklanes[l], nullptr);
  for (t_clock *c : cs) EXPECT_EQ(c->c_lanes, 0);
}

TEST_F(ClockTest, SetAndDelayFormsGiveDueAndLogicalTimes) {
  struct Case {
    const char *what;
    void (*set)(t_clock *);
    // due is when the clock runs and logical is the time its function sees. With the time at 100,
    // fdelay2 with 10 and 3 gives 100 + 10 + 3 = 113 and 110.
    double due, logical;
  };
  const Case cases[] = {
      {"delay -5 counts as 0", [](t_clock *c) { clock_delay(c, -5); }, 100, 100},
      {"fdelay -5 is in the past", [](t_clock *c) { clock_fdelay(c, -5.0); }, 95, 95},
      {"fdelay2 10 + 3", [](t_clock *c) { clock_fdelay2(c, 10, 3); }, 113, 110},
      {"delay 7", [](t_clock *c) { clock_delay(c, 7); }, 107, 107},
      {"set 250", [](t_clock *c) { clock_set(c, 250); }, 250, 250},
      {"fset2 40 + 2.5", [](t_clock *c) { clock_fset2(c, 40, 2.5); }, 42.5, 40},
  };
  scheduler_settime(nullptr, 100);
  t_clock *x = named("x");
  for (const Case &k : cases) {
    // The same clock is set again for each case without an unset, so each form must also replace
    // the earlier setting.
    k.set(x);
    EXPECT_EQ(x->c_state, CLOCK_STATE_LISTED) << k.what;
    EXPECT_DOUBLE_EQ(x->c_due, k.due) << k.what;
    EXPECT_DOUBLE_EQ(x->c_logical, k.logical) << k.what;
  }
  // The offset clock runs at 113 and sees its logical time 110.
  clock_fdelay2(x, 10, 3);
  poll_at(112.9);
  EXPECT_TRUE(fired.empty());
  poll_at(113);
  EXPECT_EQ(fired, (std::vector<Fired>{{"x", 110}}));
  EXPECT_EQ(clock_gettime(), 113);
  double t = 0;
  clock_getftime(&t);
  EXPECT_EQ(t, 113);
}

TEST_F(ClockTest, PastClockRunsAtNextPoll) {
  scheduler_settime(nullptr, 100);
  t_clock *x = named("x");
  clock_fdelay(x, -5.0);
  poll_at(100);
  // The clock is 5 late, which is within the slop, so it sees its own time 95 and not 100.
  EXPECT_EQ(fired, (std::vector<Fired>{{"x", 95}}));
}

TEST_F(ClockTest, UnsettingOrFreeingAnUnsetClockLeavesListsAlone) {
  t_clock *a = named("a"), *b = named("b");
  clock_fset(a, 10);
  clock_unset(b);
  // This clock was never set, so freeing it must not disturb the list that holds a.
  t_clock *loose = clock_new(nullptr, nullptr);
  clock_free(loose);
  EXPECT_EQ(list_length(g_sched_clocks), 1);
  clock_unset(a);
  clock_unset(a);
  EXPECT_EQ(a->c_state, CLOCK_STATE_UNSET);
  EXPECT_EQ(g_sched_clocks, nullptr);
  // Freeing a listed clock takes it out first.
  clock_fset(b, 10);
  clock_free(b);
  // b is already freed, so its pointer must not stay in clocks.
  clocks.erase(std::find(clocks.begin(), clocks.end(), b));
  EXPECT_EQ(g_sched_clocks, nullptr);
  poll_at(10);
  EXPECT_TRUE(fired.empty());
}

TEST_F(ClockTest, LateClocksWithinSlopKeepTheirLogicalTime) {
  const struct {
    double late;
    // The limit is exclusive: at 24.9 late the clock still sees 100, but at exactly 25 it sees the
    // current time, 125.
    double seen;  // with the clock due at 100
  } cases[] = {{0, 100}, {24, 100}, {24.9, 100}, {25, 125}, {300, 400}};
  t_clock *x = named("x");
  for (const auto &k : cases) {
    fired.clear();
    // The poll of the round before left the time at 100 plus its lateness, so each round starts
    // again from a reset.
    sched_reset();
    clock_fset(x, 100);
    poll_at(100 + k.late);
    ASSERT_EQ(fired.size(), 1u) << k.late;
    EXPECT_DOUBLE_EQ(fired[0].time, k.seen) << k.late;
    EXPECT_DOUBLE_EQ(clock_gettime(), 100 + k.late) << "after the poll the time is now";
  }
  double old = 0;
  sched_setslop(-1.0, &old);
  // The old value handed back is the slop that the table above relies on.
  EXPECT_EQ(old, 25.0);
  sched_setslop(5.0, &old);
  EXPECT_EQ(sched_slop(), 5.0);
}

TEST_F(ClockTest, AClockFunctionMayResetItsOwnClock) {
  struct Self {
    t_clock *c = nullptr;
    int runs = 0;
  } self;
  // Runs 1 and 2 set the clock again with no delay and run 3 does not, so the count stops at 3.
  auto fn = [](Self *s) {
    if (++s->runs < 3) clock_delay(s->c, 0);
  };
  // The unary plus turns the captureless lambda into a plain function pointer for yol_method.
  self.c = clock_new(&self, yol_method(+fn));
  clocks.push_back(self.c);
  clock_delay(self.c, 0);
  poll_at(0);
  EXPECT_EQ(self.runs, 3);  // the same poll, as passes remain
}

TEST_F(ClockTest, TimeThatIsNotANumberBlocksNoOtherClock) {
  t_clock *bad = named("bad"), *good = named("good");
  clock_fset(bad, std::numeric_limits<double>::quiet_NaN());
  // good is set after bad but must be placed ahead of it; NaN compares false with every time, so
  // the ordering has to treat it specially.
  clock_fset(good, 10);
  poll_at(10);
  EXPECT_EQ(names(), (std::vector<std::string>{"good"}));
  EXPECT_EQ(g_sched_clocks, bad);  // never due, still listed
  clock_fset(good, 20);  // goes before it
  EXPECT_EQ(g_sched_clocks, good);
  EXPECT_EQ(g_sched_clocktail, bad);
}

TEST_F(ClockTest, SetOwnerBindsItsNameAndMarksTheClass) {
  t_clock *x = named("x");
  EXPECT_NE(gensym("clock_setowner")->s_thing, nullptr);
  static t_mclass *c = class_new_least("clocktest_owner", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  t_object *o = static_cast<t_object *>(object_alloc(c));
  // The mark is 0 until clock_setowner names the object as an owner, and then reads 1.
  EXPECT_EQ(sched_purge_get(o), 0);
  clock_setowner(x, o);
  EXPECT_EQ(sched_purge_get(o), 1);
  EXPECT_EQ(x->c_owner, o);
  // Clears the owner before the object is freed, so this free has no clock of its own to cancel.
  clock_setowner(x, nullptr);
  object_free(o);
}

TEST_F(ClockTest, PurgeBitCallsRefuseWhatIsNotAnObject) {
  yoltest::ConsoleCapture cap;
  // Zeroed memory with the type of an object but not made by object_alloc, which the calls must
  // detect and report.
  t_object fake{};
  sched_purge_set(&fake);
  EXPECT_EQ(sched_purge_get(&fake), 0);
  // The third message comes from this call, which also leaves the clock's owner null.
  clock_setowner(named("x"), &fake);
  EXPECT_EQ(clocks.back()->c_owner, nullptr);
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"trying to set purgebit on non object",
                                                   "trying to get purgebit on non object",
                                                   "trying to set purgebit on non object"}));
  sched_purge_set(nullptr);  // nothing
  EXPECT_EQ(cap.count(), 3u);
}

TEST_F(ClockTest, ListsStaySortedWhileThreadsSetAndUnsetDuringPolls) {
  constexpr int kThreads = 4, kClocks = 8, kRounds = 5000;
  std::vector<t_clock *> mine;
  for (int i = 0; i < kThreads * kClocks; ++i) mine.push_back(clock_new(nullptr, nullptr));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int r = 0; r < kRounds; ++r) {
        // Each thread keeps to its own 8 clocks, so the threads contend for the shared list and
        // not for a single clock. As 3 and 8 share no factor, every clock gets both sets and
        // unsets.
        t_clock *c = mine[t * kClocks + r % kClocks];
        if (r % 3 == 2) clock_unset(c);
        else clock_fdelay(c, (r * 7919 % 1000) + 1.0);
      }
    });
  }
  // Polls from 0 to 499.75 while the threads work, so firing takes clocks out of the list as
  // others go in. Delays run from 1 to 1000.
  for (int i = 0; i < 2000; ++i) poll_at(i * 0.25);
  // The walk below takes no lock, so all the threads must have finished first.
  for (std::thread &t : threads) t.join();
  int n = 0;
  t_clock *prev = nullptr;
  for (t_clock *c = g_sched_clocks; c; prev = c, c = c->c_next, ++n) {
    EXPECT_EQ(c->c_prev, prev);
    EXPECT_EQ(c->c_state, CLOCK_STATE_LISTED);
    if (prev) {
      EXPECT_LE(prev->c_due, c->c_due);
    }
  }
  EXPECT_EQ(g_sched_clocktail, prev);
  int listed = 0;
  for (t_clock *c : mine) listed += c->c_state == CLOCK_STATE_LISTED;
  // Catches a clock marked as listed that the list has lost.
  EXPECT_EQ(n, listed);
  for (t_clock *c : mine) clock_free(c);
  EXPECT_EQ(g_sched_clocks, nullptr);
}

// The lockout flag is one for the whole program: clock work on other threads leaves the main
// thread's value alone, however the threads interleave.
TEST_F(ClockTest, OtherThreadsSettingClocksLeaveTheLockoutFlagAlone) {
  t_clock *c = clock_new(nullptr, nullptr);
  std::atomic<bool> stop{false};
  std::thread setter([&] {
    while (!stop.load()) clock_fdelay(c, 1000.0);
  });
  const short before = lockout_set(0);
  int changed = 0;
  // lockout_set returns the previous value. This thread only ever stores 0, so a nonzero result
  // means that another thread's clock work changed the flag.
  for (int i = 0; i < 200000; ++i) changed += lockout_set(0) != 0;
  // Must come before the join, since the setter loops until it sees this.
  stop = true;
  setter.join();
  EXPECT_EQ(changed, 0);
  lockout_set(before);
  clock_free(c);
}

// An object whose freeing must cancel its clocks wherever they wait.
struct PurgeTest : schedtest::SchedFixture {
  // The function's static creates the class on the first call, and later tests reuse it.
  static t_mclass *owner_class() {
    static t_mclass *c = class_new_least("clocktest_purge", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    return c;
  }
  t_object *make_owner() { return static_cast<t_object *>(object_alloc(owner_class())); }
};

TEST_F(PurgeTest, FreeingTheOwnerRemovesAdjacentClocksAndKeepsOthers) {
  t_object *o = make_owner();
  t_clock *a = named("a"), *b = named("b"), *c = named("c"), *d = named("d");
  clock_fset(a, 10);
  clock_fset(b, 20);
  // b and c are neighbours with the same owner, so the purge must go on correctly after removing b
  // from under its own walk.
  clock_fset(c, 20);
  clock_fset(d, 30);
  clock_setowner(b, o);
  clock_setowner(c, o);
  object_free(o);
  EXPECT_EQ(b->c_state, CLOCK_STATE_UNSET);
  EXPECT_EQ(c->c_state, CLOCK_STATE_UNSET);
  EXPECT_EQ(b->c_owner, nullptr);
  poll_at(30);
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "d"}));
}

TEST_F(PurgeTest, FreeingTheOwnerReachesPrivateSchedulersAndClockSources) {
  t_object *o = make_owner();
  t_scheduler *s = scheduler_new();
  // The clock is made while s is the current scheduler and stays with it: the delay set after prev
  // is back still lands in s.
  t_scheduler *prev = scheduler_set(s);
  t_clock *p = named("private");
  scheduler_set(prev);
  clock_fdelay(p, 50);
  clock_setowner(p, o);
  ASSERT_EQ(s->s_head, p);

  // A clock held by a custom clock source: the source's unset takes it back.
  static t_clock *s_released = nullptr;
  sched_setsourceunset([](t_object *, t_clock *c) {
    s_released = c;
    c->c_state = CLOCK_STATE_UNSET;
  });
  t_clock *h = named("held");
  // The held state is set by hand, with o acting as both source and owner, so the purge must go
  // through the source's unset function and not a scheduler list.
  h->c_state = CLOCK_STATE_HELD;
  h->c_source = o;
  clock_setowner(h, o);

  object_free(o);
  EXPECT_EQ(s->s_head, nullptr);
  EXPECT_EQ(p->c_state, CLOCK_STATE_UNSET);
  EXPECT_EQ(s_released, h);
  EXPECT_EQ(h->c_state, CLOCK_STATE_UNSET);
  // Removes the hook, which is global and would otherwise stay in place for later tests.
  sched_setsourceunset(nullptr);
  // Runs well past the delay of 50 to show that the cancelled clock does not fire.
  scheduler_run(s, 1000);
  EXPECT_TRUE(fired.empty());
  freeobject(reinterpret_cast<t_object *>(s));
}

TEST_F(PurgeTest, AClockFreedBeforeItsOwnerIsForgotten) {
  t_object *o = make_owner();
  t_clock *a = clock_new(nullptr, nullptr);
  clock_setowner(a, o);
  clock_fset(a, 10);
  clock_free(a);
  object_free(o);  // must not touch the freed clock
  EXPECT_EQ(g_sched_clocks, nullptr);
}

}  // namespace
