#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "console_capture.h"
#include "sched/abort_internal.h"
#include "sched/systhread_internal.h"

namespace {

// Whether another thread can enter the region just now (it leaves again at once when it could).
bool free_for_others(t_critical r) {
  short result = -1;
  std::thread t([&] {
    result = critical_tryenter(r);
    if (result == 0) critical_exit(r);
  });
  t.join();
  return result == 0;
}

class Critical : public ::testing::Test {
 protected:
  void SetUp() override {
    // Start-up makes both (checked below); make them here too so that the other cases still run.
    if (!g_critical_timer) critical_new(&g_critical_timer);
    if (!g_critical_clock) critical_new(&g_critical_clock);
    critical_setoverdrive(0);
  }
  void TearDown() override { critical_setoverdrive(0); }
};

TEST(CriticalStartup, StartupMakesTheTimerAndClockRegions) {
  EXPECT_NE(g_critical_timer, nullptr);
  EXPECT_NE(g_critical_clock, nullptr);
  EXPECT_NE(g_critical_timer, g_critical_clock);
}

TEST_F(Critical, RegionZeroLocksOnlyInOverdrive) {
  // Overdrive off: entering 0 locks nothing, and trying 0 answers 0 even while -1 is held elsewhere.
  critical_enter(CRITICAL_GLOBAL);
  EXPECT_TRUE(free_for_others(CRITICAL_GLOBAL_ALWAYS));
  critical_exit(CRITICAL_GLOBAL);

  critical_enter(CRITICAL_GLOBAL_ALWAYS);
  EXPECT_TRUE(free_for_others(CRITICAL_GLOBAL));
  EXPECT_EQ(critical_tryenter(CRITICAL_GLOBAL), 0);
  critical_exit(CRITICAL_GLOBAL);
  critical_exit(CRITICAL_GLOBAL_ALWAYS);

  // Overdrive on: 0 and -1 are the same lock.
  critical_setoverdrive(1);
  critical_enter(CRITICAL_GLOBAL);
  EXPECT_FALSE(free_for_others(CRITICAL_GLOBAL_ALWAYS));
  EXPECT_FALSE(free_for_others(CRITICAL_GLOBAL));
  EXPECT_FALSE(free_for_others(g_critical_timer));
  critical_exit(CRITICAL_GLOBAL);
  EXPECT_TRUE(free_for_others(CRITICAL_GLOBAL));
  EXPECT_TRUE(free_for_others(CRITICAL_GLOBAL_ALWAYS));
}

TEST_F(Critical, RegionMinusOneLocksWhateverOverdrive) {
  for (t_uint8 overdrive : {0, 1}) {
    critical_setoverdrive(overdrive);
    critical_enter(CRITICAL_GLOBAL_ALWAYS);
    EXPECT_FALSE(free_for_others(CRITICAL_GLOBAL_ALWAYS)) << int(overdrive);
    EXPECT_FALSE(free_for_others(g_critical_timer)) << int(overdrive);
    EXPECT_TRUE(free_for_others(g_critical_clock)) << int(overdrive);
    critical_exit(CRITICAL_GLOBAL_ALWAYS);
    EXPECT_TRUE(free_for_others(CRITICAL_GLOBAL_ALWAYS)) << int(overdrive);
  }
}

TEST_F(Critical, EveryRegionIsRecursive) {
  t_critical own = nullptr;
  critical_new(&own);
  ASSERT_NE(own, nullptr);
  critical_setoverdrive(1);
  struct Case {
    const char *name;
    t_critical region;
  };
  const std::vector<Case> cases = {{"0 in overdrive", CRITICAL_GLOBAL},
                                   {"-1", CRITICAL_GLOBAL_ALWAYS},
                                   {"clock", g_critical_clock},
                                   {"own", own}};
  for (const Case &c : cases) {
    critical_enter(c.region);
    EXPECT_EQ(critical_tryenter(c.region), 0) << c.name;  // a holder may enter again without waiting
    critical_enter(c.region);
    critical_exit(c.region);
    critical_exit(c.region);
    EXPECT_FALSE(free_for_others(c.region)) << c.name;  // still held once
    critical_exit(c.region);
    EXPECT_TRUE(free_for_others(c.region)) << c.name;
  }
  critical_free(own);
}

TEST_F(Critical, TryEnterAnswersBusyWithoutTakingTheRegion) {
  t_critical own = nullptr;
  critical_new(&own);
  std::atomic<int> stage{0};
  std::thread holder([&] {
    critical_enter(own);
    stage = 1;
    while (stage.load() != 2) std::this_thread::yield();
    critical_exit(own);
    stage = 3;
  });
  while (stage.load() != 1) std::this_thread::yield();
  EXPECT_NE(critical_tryenter(own), 0);
  stage = 2;
  holder.join();
  EXPECT_EQ(critical_tryenter(own), 0);  // the failed try left nothing to undo
  critical_exit(own);
  EXPECT_TRUE(free_for_others(own));
  critical_free(own);
}

// Overdrive may be switched while a thread is inside region 0: its exit matches its own entry.
TEST_F(Critical, OverdriveSwitchedInsideRegionZero) {
  critical_setoverdrive(1);
  critical_enter(CRITICAL_GLOBAL);  // locks
  critical_setoverdrive(0);
  critical_exit(CRITICAL_GLOBAL);  // must still unlock
  EXPECT_TRUE(free_for_others(CRITICAL_GLOBAL_ALWAYS));

  critical_enter(CRITICAL_GLOBAL_ALWAYS);
  critical_enter(CRITICAL_GLOBAL);  // overdrive off: locks nothing
  critical_setoverdrive(1);
  critical_enter(CRITICAL_GLOBAL);  // locks
  critical_exit(CRITICAL_GLOBAL);
  critical_exit(CRITICAL_GLOBAL);  // the entry that locked nothing unlocks nothing
  EXPECT_FALSE(free_for_others(CRITICAL_GLOBAL_ALWAYS));
  critical_exit(CRITICAL_GLOBAL_ALWAYS);
  EXPECT_TRUE(free_for_others(CRITICAL_GLOBAL_ALWAYS));
}

TEST_F(Critical, NullAndGlobalHandlesAreSafe) {
  critical_new(nullptr);
  critical_free(CRITICAL_GLOBAL);
  critical_free(CRITICAL_GLOBAL_ALWAYS);  // names the global region: not freed
  critical_enter(CRITICAL_GLOBAL_ALWAYS);
  EXPECT_FALSE(free_for_others(CRITICAL_GLOBAL_ALWAYS));
  critical_exit(CRITICAL_GLOBAL_ALWAYS);
}

// The counters only grow: compare the printed figures before and after.
std::vector<long> printed_counts(yoltest::ConsoleCapture &cap) {
  cap.clear();
  critical_printcounts();
  std::vector<std::string> t = cap.texts();
  std::vector<long> n(4, -1);
  if (t.size() == 2) {
    std::sscanf(t[0].c_str(), "i-ent %ld i-ex %ld", &n[0], &n[1]);
    std::sscanf(t[1].c_str(), "e-ent %ld e-ex %ld", &n[2], &n[3]);
  }
  return n;
}

TEST_F(Critical, DebugCountersKeepTheTimerThreadApart) {
  yoltest::ConsoleCapture cap;
  std::vector<long> before = printed_counts(cap);
  ASSERT_EQ(cap.count(), 2u);
  critical_countenter();
  critical_countenter();
  critical_countexit();
  critical_setoverdrive(1);
  std::thread timer([] {
    systhread_settimerthread();
    critical_countenter();
  });
  timer.join();
  std::vector<long> after = printed_counts(cap);
  EXPECT_EQ(after, (std::vector<long>{before[0] + 1, before[1], before[2] + 2, before[3] + 1}));
}

}  // namespace
