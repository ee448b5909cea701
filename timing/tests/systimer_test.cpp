// The timer: firings cranked by hand on an injected host clock, the overdrive poll, the takeover
// run function, and one start and stop of the real thread.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console_capture.h"
#include "obj/appflags.h"
#include "sched/abort_internal.h"
#include "sched/sched_internal.h"
#include "systimer_internal.h"

namespace {

double g_host = 0.0;  // the injected host clock, ms
double fake_host() { return g_host; }

int g_polls = 0;
int g_takepolls = 0;
bool g_poll_at_timerlevel = false;
bool g_takepoll_reenter = false;
void (*g_poll_extra)() = nullptr;

void count_poll() {
  ++g_polls;
  g_poll_at_timerlevel = g_timer_in_isr != 0 && isr() != 0;
  if (g_poll_extra) g_poll_extra();
}

void count_takepoll() {
  ++g_takepolls;
  if (g_takepoll_reenter) {
    g_takepoll_reenter = false;
    systimer_takeaction();  // a request during the run: folded into one more pass
  }
}

// Holds a region on a thread of its own until released, so that this thread finds it busy.
class RegionHolder {
 public:
  explicit RegionHolder(t_critical region)
      : m_thread([this, region] {
          critical_enter(region);
          m_held.set_value();
          m_release.get_future().wait();
          critical_exit(region);
        }) {
    m_held.get_future().wait();
  }
  ~RegionHolder() {
    m_release.set_value();
    m_thread.join();
  }

 private:
  std::promise<void> m_held, m_release;
  std::thread m_thread;
};

bool region_free_elsewhere(t_critical region) {
  bool free = false;
  std::thread([&] {
    free = critical_tryenter(region) == 0;
    if (free) critical_exit(region);
  }).join();
  return free;
}

class TimerTest : public testing::Test {
 protected:
  void SetUp() override {
    systimer_init();
    g_host = 1000.0;
    systimer_sethostclock(fake_host);
    systimer_setpolls(count_poll, count_takepoll);
    systimer_setinterval(1.0);
    systimer_reset();
    critical_setoverdrive(0);
    g_polls = g_takepolls = 0;
    g_poll_at_timerlevel = g_takepoll_reenter = false;
    g_poll_extra = nullptr;
  }
  void TearDown() override {
    critical_setoverdrive(0);
    systimer_setpolls(nullptr, nullptr);
    systimer_sethostclock(nullptr);
    systimer_setinterval(1.0);
    g_timer_in_isr = 0;
  }

  // One firing after the host clock moved on by step ms; answers the timer time after it.
  double fire_after(double step, t_atom_long *resynced = nullptr, t_atom_long *delay = nullptr) {
    g_host += step;
    t_atom_long d = systimer_fire(resynced);
    if (delay) *delay = d;
    return systimer_time();
  }
};

TEST_F(TimerTest, IntervalHasAMinimumAndArmsForWholeMilliseconds) {
  struct Case {
    double value, interval;
    t_atom_long arming;
  } cases[] = {{0.5, 1.0, 1}, {2.5, 2.5, 2}, {1.0, 1.0, 1}, {20.0, 20.0, 20},
               {-3.0, 1.0, 1}, {NAN, 1.0, 1}, {INFINITY, 1.0, 1}, {7.9, 7.9, 7}};
  for (const Case &c : cases) {
    systimer_setinterval(c.value);
    EXPECT_EQ(systimer_getinterval(), c.interval) << c.value;
    t_atom_long delay = 0;
    fire_after(0.0, nullptr, &delay);
    EXPECT_EQ(delay, c.arming) << c.value;
  }
}

TEST_F(TimerTest, EachFiringAdvancesByTheIntervalOnTheHostGrid) {
  for (int i = 1; i <= 100; ++i) {
    t_atom_long resynced = -1;
    EXPECT_EQ(fire_after(i == 1 ? 0.0 : 1.0, &resynced), i);
    EXPECT_EQ(resynced, 0);
  }
}

TEST_F(TimerTest, FractionalIntervalDriftsUntilPulledBack) {
  // Interval 2.5 firing every 2 ms: the time runs ahead by 0.5 per firing until it is more than
  // one interval ahead of the host clock, then it is put back on the host clock.
  systimer_setinterval(2.5);
  const double expected[] = {2.5, 5.0, 7.5, 10.0, 12.5, 15.0, 14.5, 17.0};
  const bool pulled[] = {false, false, false, false, false, false, true, false};
  for (size_t i = 0; i < std::size(expected); ++i) {
    t_atom_long resynced = -1;
    EXPECT_DOUBLE_EQ(fire_after(i == 0 ? 0.0 : 2.0, &resynced), expected[i]) << i;
    EXPECT_EQ(resynced != 0, pulled[i]) << i;
  }
}

TEST_F(TimerTest, StallResumesFromNowWithoutCatchingUp) {
  for (int i = 0; i < 10; ++i) fire_after(i == 0 ? 0.0 : 1.0);
  ASSERT_EQ(systimer_time(), 10.0);
  const t_atom_long resyncs = systimer_resynccount();
  t_atom_long resynced = 0;
  EXPECT_EQ(fire_after(51.0, &resynced), 60.0 + 1.0);  // the host says 60: one firing, from there
  EXPECT_EQ(resynced, 1);
  EXPECT_EQ(systimer_resynccount(), resyncs + 1);
  EXPECT_EQ(fire_after(1.0, &resynced), 62.0);
  EXPECT_EQ(resynced, 0);
}

TEST_F(TimerTest, TimeSetCarriesOnFromTheValueSet) {
  fire_after(0.0);
  systimer_settime(5000.0);
  EXPECT_EQ(systimer_time(), 5000.0);
  t_atom_long resynced = -1;
  EXPECT_EQ(fire_after(0.0, &resynced), 5001.0);
  EXPECT_EQ(resynced, 0);
  EXPECT_EQ(fire_after(1.0), 5002.0);
  systimer_reset();
  EXPECT_EQ(fire_after(1.0), 1.0);
  yoltest::ConsoleCapture cap;
  systimer_settime(NAN);
  EXPECT_EQ(cap.texts(), std::vector<std::string>{"systimer_settime: bad time"});
  EXPECT_EQ(fire_after(1.0), 2.0);
}

TEST_F(TimerTest, OverdrivePollRunsAtTimerLevelInsideTheGlobalRegion) {
  fire_after(0.0);
  EXPECT_EQ(g_polls, 0);  // overdrive off: the main tick polls
  critical_setoverdrive(1);
  g_poll_extra = [] { EXPECT_FALSE(region_free_elsewhere(g_critical_timer)); };
  fire_after(1.0);
  EXPECT_EQ(g_polls, 1);
  EXPECT_TRUE(g_poll_at_timerlevel);
  EXPECT_EQ(g_timer_in_isr, 0);
  EXPECT_TRUE(region_free_elsewhere(g_critical_timer));
  // An outside engine is running the scheduler: the timer leaves the poll to it.
  g_timer_in_isr = 1;
  fire_after(1.0);
  EXPECT_EQ(g_polls, 1);
  EXPECT_EQ(g_timer_in_isr, 1);
}

TEST_F(TimerTest, BusyGlobalRegionSkipsThePollButNotTheTime) {
  critical_setoverdrive(1);
  fire_after(0.0);
  {
    RegionHolder holder(g_critical_timer);
    EXPECT_EQ(fire_after(1.0), 2.0);
    EXPECT_EQ(g_polls, 1);
    EXPECT_EQ(g_timer_in_isr, 0);
  }
  fire_after(1.0);
  EXPECT_EQ(g_polls, 2);
}

TEST_F(TimerTest, UnwindingOutOfThePollLeavesRegionAndFlag) {
  critical_setoverdrive(1);
  g_poll_extra = [] { throw yol::t_sysabort{nullptr}; };
  EXPECT_THROW(systimer_fire(nullptr), yol::t_sysabort);
  EXPECT_EQ(g_timer_in_isr, 0);
  EXPECT_TRUE(region_free_elsewhere(g_critical_timer));
}

TEST_F(TimerTest, TakeoverRunFunction) {
  systimer_takeaction();
  EXPECT_EQ(g_takepolls, 0);  // overdrive off: nothing
  EXPECT_EQ(g_timer_in_isr, 0);

  critical_setoverdrive(1);
  systimer_takeaction();
  EXPECT_EQ(g_takepolls, 1);
  EXPECT_EQ(g_timer_in_isr, 0);

  g_takepoll_reenter = true;  // a request from inside the run: one more pass
  systimer_takeaction();
  EXPECT_EQ(g_takepolls, 3);
  EXPECT_EQ(g_timer_in_isr, 0);

  {
    RegionHolder holder(g_critical_clock);  // the clock region busy: the pass is skipped
    systimer_takeaction();
    EXPECT_EQ(g_takepolls, 3);
  }
  EXPECT_TRUE(region_free_elsewhere(g_critical_timer));
  EXPECT_TRUE(region_free_elsewhere(g_critical_clock));
}

// Without replaced polls a firing in overdrive runs the scheduler's own poll at the timer time.
double g_clock_saw = -1.0;
t_uint8 g_clock_level = 0;
void *record_clock(void *) {
  g_clock_saw = scheduler_gettime_global();
  g_clock_level = g_timer_in_isr;
  return nullptr;
}

TEST_F(TimerTest, OverdriveFiringRunsTheSchedulerPoll) {
  systimer_setpolls(nullptr, nullptr);
  g_clock_saw = -1.0;
  t_clock *c = clock_new(nullptr, reinterpret_cast<method>(record_clock));
  ASSERT_NE(c, nullptr);
  const double now = scheduler_gettime_global();
  clock_fdelay(c, 5.0);
  critical_setoverdrive(1);
  systimer_settime(now + 4.0);
  fire_after(0.0);
  EXPECT_EQ(g_clock_saw, -1.0);  // not due yet
  fire_after(1.0);
  EXPECT_EQ(g_clock_saw, now + 5.0);
  EXPECT_EQ(g_clock_level, 1);
  EXPECT_EQ(g_timer_in_isr, 0);
  clock_free(c);
}

// The real thread, started and stopped once: it fires, polls in overdrive on its own thread, and
// after the stop it fires no more.
std::mutex g_thread_mutex;
std::condition_variable g_thread_cv;
int g_thread_polls = 0;
bool g_thread_poll_off_main = false;
bool g_thread_is_timer = false;

void thread_poll() {
  std::lock_guard<std::mutex> lock(g_thread_mutex);
  ++g_thread_polls;
  g_thread_poll_off_main = !systhread_ismainthread();
  g_thread_is_timer = systhread_istimerthread() != 0;
  g_thread_cv.notify_all();
}

TEST_F(TimerTest, RealThreadStartsPollsInOverdriveAndStops) {
  systimer_sethostclock(nullptr);
  systimer_setpolls(thread_poll, nullptr);
  critical_setoverdrive(1);
  {
    std::lock_guard<std::mutex> lock(g_thread_mutex);
    g_thread_polls = 0;
    g_thread_poll_off_main = g_thread_is_timer = false;
  }
  ASSERT_EQ(systimer_started(), 0);
  systimer_start();
  systimer_start();  // already started: nothing
  EXPECT_EQ(systimer_started(), 1);
  {
    std::unique_lock<std::mutex> lock(g_thread_mutex);
    EXPECT_TRUE(g_thread_cv.wait_for(lock, std::chrono::seconds(10), [] { return g_thread_polls >= 3; }));
  }
  systimer_stop();
  EXPECT_EQ(systimer_started(), 0);
  systimer_stop();  // already stopped: nothing
  EXPECT_EQ(systimer_started(), 0);
  EXPECT_GT(systimer_time(), 0.0);
  std::lock_guard<std::mutex> lock(g_thread_mutex);
  EXPECT_TRUE(g_thread_poll_off_main);
  EXPECT_TRUE(g_thread_is_timer);
}

}  // namespace
