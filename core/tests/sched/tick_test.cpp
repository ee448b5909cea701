// The main tick's scheduler steps, run by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_capture.h"
#include "obj/outlet_internal.h"
#include "sched_fixture.h"

namespace {

// Global because the callbacks that append to it capture nothing; SetUp empties it for each test.
std::vector<std::string> g_steps;

struct TickTest : schedtest::SchedFixture {
  void SetUp() override {
    schedtest::SchedFixture::SetUp();
    g_steps.clear();
    tick_setqueues([] { g_steps.push_back("queue"); }, [] { g_steps.push_back("sysqueue"); });
    // With the timer at 50, a full tick moves the time from 0 to 50, which makes the clock set for
    // 50 due in that same tick.
    sched_settimertime(50);
    t_clock *c = clock_new(nullptr, yol_method(+[](void *) {
      g_steps.push_back("clock@" + std::to_string(static_cast<int>(clock_gettime())));
    }));
    clocks.push_back(c);
    clock_fset(c, 50);
  }
  // The queues, the pause flag and overdrive are process-wide, so they are reset here or they
  // would leak into later tests.
  void TearDown() override {
    tick_setqueues(nullptr, nullptr);
    g_outlet_trace.intraceloop = 0;
    critical_setoverdrive(0);
    schedtest::SchedFixture::TearDown();
  }
};

TEST_F(TickTest, RunsTimeQueuesAndPollInOrder) {
  yol_tick();
  EXPECT_EQ(g_steps, (std::vector<std::string>{"queue", "sysqueue", "clock@50"}));
}

TEST_F(TickTest, OverdriveLeavesThePollToTheTimer) {
  critical_setoverdrive(1);
  // 7 differs from both 0 and 50, so a tick that touched the time would show.
  scheduler_settime(nullptr, 7);
  yol_tick();
  EXPECT_EQ(g_steps, (std::vector<std::string>{"queue", "sysqueue"}));
  EXPECT_EQ(clock_gettime(), 7);  // the time is the timer's to keep
}

TEST_F(TickTest, PausedDebuggerStopsTimeQueueAndPoll) {
  g_outlet_trace.intraceloop = 1;
  yol_tick();
  EXPECT_EQ(g_steps, (std::vector<std::string>{"sysqueue"}));
  EXPECT_EQ(clock_gettime(), 0);
}

TEST_F(TickTest, EachTickCountsOnceAndATickInsideATickDoesNothing) {
  const t_uint32 before = yol_serialno();
  EXPECT_GE(before, 1u);  // 1 before the first tick
  tick_setqueues(
      [] {
        g_steps.push_back("queue");
        // Without the guard this would call itself without end, since the callback runs again in
        // each nested tick.
        yol_tick();  // e.g. a modal loop inside the tick fires the timer
      },
      nullptr);
  yol_tick();
  EXPECT_EQ(yol_serialno(), before + 1);
  EXPECT_EQ(g_steps, (std::vector<std::string>{"queue", "clock@50"}));
  // A second outer tick counts again, so the guard is released when a tick ends.
  yol_tick();
  EXPECT_EQ(yol_serialno(), before + 2);
}

TEST_F(TickTest, OverflowInAStepReportsAndGoesOnWithTheNext) {
  yoltest::ConsoleCapture cap;
  tick_setqueues([] { sysexception_restore(reinterpret_cast<void *>(sched_abort)); },
                 [] { g_steps.push_back("sysqueue"); });
  yol_tick();
  EXPECT_EQ(g_steps.front(), "sysqueue");
  EXPECT_TRUE(cap.contains("Stack overflow"));
  EXPECT_TRUE(sched_isstopped());  // reported at once on the main thread, which stops it
  // The clock is due but adds no step, because the scheduler is stopped by then.
  EXPECT_EQ(g_steps.size(), 1u);
}

}  // namespace
