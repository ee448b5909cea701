// Private schedulers: their own time and list, the run, and freeing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

#include "console_capture.h"
#include "sched_fixture.h"
#include "yol/ext_critical.h"
#include "yol/ext_obj.h"

namespace {

using schedtest::Fired;

struct SchedulerTest : schedtest::SchedFixture {
  void SetUp() override {
    schedtest::SchedFixture::SetUp();
    s = scheduler_new();
    ASSERT_NE(s, nullptr);
  }
  void TearDown() override {
    scheduler_set(nullptr);
    if (s) freeobject(reinterpret_cast<t_object *>(s));
    schedtest::SchedFixture::TearDown();
  }
  // A clock made while s is current.
  t_clock *private_clock(const std::string &name) {
    t_scheduler *prev = scheduler_set(s);
    t_clock *c = named(name);
    scheduler_set(prev);
    return c;
  }
  t_scheduler *s = nullptr;
};

TEST_F(SchedulerTest, ClocksCountFromTheirSchedulersTimeAndWaitInItsList) {
  scheduler_settime(s, 1000);
  t_clock *c = private_clock("c");
  clock_fdelay(c, 100);  // s is no longer current: the clock still counts from s
  EXPECT_EQ(c->c_due, 1100);
  EXPECT_EQ(s->s_head, c);
  EXPECT_EQ(g_sched_clocks, nullptr);
  poll_at(5000);
  EXPECT_TRUE(fired.empty());  // the global poll never looks at it
  scheduler_run(s, 1099);
  EXPECT_TRUE(fired.empty());
  double t = 0;
  scheduler_gettime(s, &t);
  EXPECT_EQ(t, 1099);
  scheduler_run(s, 1200);
  EXPECT_EQ(fired, (std::vector<Fired>{{"c", 1100}}));
  scheduler_gettime(s, &t);
  EXPECT_EQ(t, 1200);
  EXPECT_EQ(scheduler_get(), nullptr);  // the previous scheduler is current again
}

TEST_F(SchedulerTest, CurrentTimeFollowsTheCurrentScheduler) {
  scheduler_settime(s, 42);
  scheduler_settime(nullptr, 5000);
  EXPECT_EQ(scheduler_set(s), nullptr);
  EXPECT_EQ(clock_gettime(), 42);
  EXPECT_EQ(scheduler_set(nullptr), s);
  EXPECT_EQ(clock_gettime(), 5000);
  EXPECT_EQ(scheduler_gettime_global(), 5000);
}

TEST_F(SchedulerTest, RunTakesAtMostTwentyClocksByLogicalTime) {
  for (int i = 0; i < 25; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "c%d", i);
    clock_fset(private_clock(name), i);
  }
  t_clock *offset = private_clock("offset");
  clock_fset2(offset, 10, 50);  // due after the end, but its logical time is within it
  scheduler_run(s, 29);
  ASSERT_EQ(fired.size(), 20u);
  EXPECT_EQ(fired[19], (Fired{"c19", 19}));
  scheduler_run(s, 29);
  ASSERT_EQ(fired.size(), 26u);
  EXPECT_EQ(fired.back(), (Fired{"offset", 10}));
}

TEST_F(SchedulerTest, FreeingMakesTheGlobalSchedulerCurrentAndReleasesItsClocks) {
  t_clock *a = private_clock("a");
  t_clock *b = private_clock("b");
  scheduler_settime(s, 10);
  clock_fdelay(a, 5);
  scheduler_set(s);
  freeobject(reinterpret_cast<t_object *>(s));
  s = nullptr;
  EXPECT_EQ(scheduler_get(), nullptr);
  EXPECT_EQ(a->c_state, CLOCK_STATE_UNSET);
  // The clocks outlive their scheduler and belong to the global one from now on.
  EXPECT_EQ(b->c_sched, nullptr);
  scheduler_settime(nullptr, 300);
  clock_fdelay(b, 1);
  EXPECT_EQ(b->c_due, 301);
  poll_at(301);
  EXPECT_EQ(names(), (std::vector<std::string>{"b"}));
}

TEST_F(SchedulerTest, RunRefusesWhatIsNotAScheduler) {
  yoltest::ConsoleCapture cap;
  t_clock *c = named("c");
  clock_fset(c, 1);
  scheduler_run(reinterpret_cast<t_scheduler *>(c), 10);  // posts, runs nothing
  scheduler_run(nullptr, 10);
  EXPECT_TRUE(fired.empty());
  EXPECT_EQ(cap.texts(), std::vector<std::string>{"scheduler_run: not a scheduler"});
}

// A run on the main thread lets go of the timer region around each clock function; on any other
// thread the clock functions run inside it, whatever overdrive is, as the timer thread's poll runs
// them, so that the main thread's changes of connections wait for their sends.
bool g_region_free_in_clock = false;
void see_region(void *) {
  std::thread other([] {
    g_region_free_in_clock = critical_tryenter(CRITICAL_GLOBAL_ALWAYS) == 0;
    if (g_region_free_in_clock) critical_exit(CRITICAL_GLOBAL_ALWAYS);
  });
  other.join();
}

TEST_F(SchedulerTest, OnlyARunOnTheMainThreadLetsGoOfTheTimerRegionForItsClocks) {
  t_scheduler *prev = scheduler_set(s);
  t_clock *c = clock_new(nullptr, yol_method(see_region));
  scheduler_set(prev);
  double until = 0;
  for (t_uint8 overdrive : {1, 0})
    for (bool on_main : {true, false}) {
      SCOPED_TRACE(std::string(on_main ? "main thread" : "another thread") + (overdrive ? ", overdrive" : ""));
      critical_setoverdrive(overdrive);
      g_region_free_in_clock = !on_main;
      clock_fdelay(c, 0);
      until += 1;
      if (on_main)
        scheduler_run(s, until);
      else
        std::thread([&] { scheduler_run(s, until); }).join();
      EXPECT_EQ(g_region_free_in_clock, on_main);
    }
  critical_setoverdrive(0);
  clock_free(c);
}

}  // namespace
