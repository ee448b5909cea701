// Deferred calls, scheduled calls and spawned jobs: where each call runs or queues, the copied
// atoms, cancelling with the target, and the life of a spawned job.
#include <thread>

#include "console_capture.h"
#include "qelem_fixture.h"
#include "test_atoms.h"
#include "yol/ext_atom.h"
#include "yol/ext_obj.h"
#include "yol/ext_qelem.h"

namespace {

using qtest::QueueFixture;
using yoltest::L;
using yoltest::S;

// The call records "selector:arg,arg,..." (longs only); the target is recorded when it is null.
void record(t_object *target, t_symbol *s, t_atom_long argc, t_atom *argv) {
  std::string e = s ? s->s_name : "-";
  e += ":";
  for (t_atom_long i = 0; i < argc; ++i) {
    if (i) e += ',';
    e.append(std::to_string(atom_getlong(argv + i)));
  }
  if (!target) e += "@null";
  if (argc == 0 && argv) e += "!argv";  // a call without atoms must get a null array
  QueueFixture::current->log.push_back(e);
}

method rec() { return yol_method(record); }

// Runs f on a thread of its own, with the timer-level flag as given (the flag is global: the main
// thread waits meanwhile).
template <class F>
auto on_thread(bool timerlevel, F f) {
  decltype(f()) r{};
  std::thread t([&] {
    g_timer_in_isr = timerlevel ? 1 : 0;
    r = f();
    g_timer_in_isr = 0;
  });
  t.join();
  return r;
}

using DeferTest = QueueFixture;

TEST_F(DeferTest, DeferOnTheMainThreadCallsAtOnceEvenAtTimerLevel) {
  for (t_uint8 level : {0, 1}) {
    g_timer_in_isr = level;
    t_atom a[1] = {L(7)};
    EXPECT_EQ(defer(nullptr, rec(), gensym("now"), 1, a), nullptr);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"now:7@null", "now:7@null"}));
  EXPECT_EQ(qelem_queuelength(), 0);
}

TEST_F(DeferTest, DeferOffTheMainThreadQueuesAtTheFront) {
  // Off the main thread defer never calls at once, at timer level or not (a driver or plug-in
  // thread must not run main-thread work).
  defer_low(nullptr, rec(), gensym("older"), 0, nullptr);
  for (bool level : {true, false}) {
    t_defer *d = on_thread(level, [] { return defer(nullptr, rec(), gensym("x"), 0, nullptr); });
    EXPECT_NE(d, nullptr) << level;
    EXPECT_TRUE(log.empty());
  }
  tick();
  EXPECT_EQ(log, (std::vector<std::string>{"x:@null", "x:@null", "older:@null"}));
}

TEST_F(DeferTest, DeferWithoutAFunctionQueuesAndCallsNothing) {
  EXPECT_NE(defer(nullptr, nullptr, gensym("none"), 0, nullptr), nullptr);
  EXPECT_EQ(qelem_queuelength(), 1);
  tick();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(qelem_queuelength(), 0);
}

TEST_F(DeferTest, WhereEachVariantGoes) {
  struct Case {
    const char *name;
    t_defer *(*fn)(void *, method, t_symbol *, short, t_atom *);
    bool offmain;
    bool timerlevel;
    const char *want;  // "now", "front" or "back"
  };
  const Case cases[] = {
      {"medium main", defer_medium, false, false, "now"},
      {"medium main timer", defer_medium, false, true, "back"},
      {"medium thread timer", defer_medium, true, true, "back"},
      {"medium thread", defer_medium, true, false, "front"},
      {"low main", defer_low, false, false, "back"},
      {"front main", defer_front, false, false, "front"},
  };
  for (const Case &c : cases) {
    qelem_clearqueue();
    log.clear();
    defer_low(nullptr, rec(), gensym("queued"), 0, nullptr);
    t_symbol *s = gensym("it");
    t_defer *d;
    if (c.offmain) {
      d = on_thread(c.timerlevel, [&] { return c.fn(nullptr, rec(), s, 0, nullptr); });
    } else {
      g_timer_in_isr = c.timerlevel ? 1 : 0;
      d = c.fn(nullptr, rec(), s, 0, nullptr);
      g_timer_in_isr = 0;
    }
    const std::string want = c.want;
    EXPECT_EQ(d == nullptr, want == "now") << c.name;
    if (want == "now") {
      EXPECT_EQ(log, (std::vector<std::string>{"it:@null"})) << c.name;
      continue;
    }
    EXPECT_TRUE(log.empty()) << c.name;
    tick();
    if (want == "front")
      EXPECT_EQ(log, (std::vector<std::string>{"it:@null", "queued:@null"})) << c.name;
    else
      EXPECT_EQ(log, (std::vector<std::string>{"queued:@null", "it:@null"})) << c.name;
  }
}

TEST_F(DeferTest, AtomsAreCopiedAndAnEmptyCallGetsANullArray) {
  t_object *target = qtest::new_thing();
  t_atom a[3] = {L(1), L(2), L(3)};
  defer_low(target, rec(), gensym("copy"), 3, a);
  a[0] = L(99);  // the caller may reuse its array at once
  defer_low(target, rec(), gensym("empty"), 0, a);
  tick();
  EXPECT_EQ(log, (std::vector<std::string>{"copy:1,2,3", "empty:"}));
  EXPECT_EQ(weakref_count(), 0);
  object_free(target);
}

TEST_F(DeferTest, FreeingTheTargetCancelsItsCallsButIdlePriorityStaysQueued) {
  t_object *target = qtest::new_thing();
  t_atom a[2] = {L(1), L(2)};
  defer_low(target, rec(), gensym("plain"), 2, a);
  defer_front(target, rec(), gensym("front"), 2, a);
  defer_low(target, rec(), gensym("idlepriority"), 2, a);
  defer_low(nullptr, rec(), gensym("other"), 0, nullptr);
  EXPECT_EQ(qelem_queuelength(), 4);
  object_free(target);
  // The owned calls are gone with their atoms; the idle-priority one waits, and is skipped even when
  // a new object now lives at the freed target's address.
  t_object *reuse = qtest::new_thing();
  EXPECT_EQ(qelem_queuelength(), 2);
  tick();
  EXPECT_EQ(log, (std::vector<std::string>{"other:@null"}));
  EXPECT_EQ(weakref_count(), 0);
  object_free(reuse);
}

TEST_F(DeferTest, SystemQueueCallIsSkippedWhenItsTargetIsFreed) {
  t_object *target = qtest::new_thing();
  t_object *kept = qtest::new_thing();
  t_atom a[1] = {L(5)};
  EXPECT_NE(defer_sys_low(target, rec(), gensym("gone"), 1, a), nullptr);
  EXPECT_NE(defer_sys_low(kept, rec(), gensym("kept"), 1, a), nullptr);
  EXPECT_EQ(qelem_queuelength(), 0);
  EXPECT_EQ(sysqelem_queuelength(), 2);
  object_free(target);
  t_object *reuse = qtest::new_thing();
  sysqelem_setlastdrain(-1e9);  // the flush interval has passed
  sysqelem_dequeue();
  EXPECT_EQ(log, (std::vector<std::string>{"kept:5"}));
  EXPECT_EQ(sysqelem_queuelength(), 0);
  object_free(kept);
  object_free(reuse);
}

TEST_F(DeferTest, PlainCallsOfPostingRunAtOnceOnTheMainThreadElseQueued) {
  static int runs = 0;
  runs = 0;
  auto fn = [](void *arg) { runs += *static_cast<int *>(arg); };
  int one = 1;
  defer_plaincall(fn, &one);
  EXPECT_EQ(runs, 1);
  on_thread(true, [&] {
    defer_plaincall(fn, &one);
    return 0;
  });
  EXPECT_EQ(runs, 1);
  tick();
  EXPECT_EQ(runs, 2);
}

TEST_F(DeferTest, PostsOfASymbolFromAnotherThreadReachTheConsoleOnTheMainTick) {
  yoltest::ConsoleCapture cap;
  t_object *x = qtest::new_thing();
  on_thread(true, [&] { return error_sym(x, gensym("late error")); });
  on_thread(false, [&] { return post_sym(x, gensym("late post")); });
  EXPECT_EQ(cap.count(), 0u);
  tick();
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"late post", "late error"}));
  EXPECT_EQ(cap.count(POST_KIND_ERROR), 1u);
  object_free(x);
}

TEST_F(DeferTest, MainTickRunsBothQueues) {
  defer_low(nullptr, rec(), gensym("low"), 0, nullptr);
  defer_sys_low(nullptr, rec(), gensym("sys"), 0, nullptr);
  sysqelem_setlastdrain(-1e9);
  yol_tick();
  EXPECT_EQ(log, (std::vector<std::string>{"low:@null", "sys:@null"}));
}

// ---- Scheduled calls ------------------------------------------------------------------------------------

TEST_F(DeferTest, ScheduledCallsRunAtTheirTime) {
  poll_at(100);
  t_atom a[1] = {L(4)};
  schedule(nullptr, rec(), 70, gensym("past"), 1, a);          // 30 ms in the past: next poll
  schedule_fdelay(nullptr, rec(), -30.0, gensym("fpast"), 1, a);  // set in the past: next poll
  schedule_delay(nullptr, rec(), 10, gensym("d10"), 0, nullptr);
  schedulef(nullptr, rec(), 105.5, gensym("f105"), 0, nullptr);
  schedule_delay(nullptr, rec(), -5, gensym("neg"), 0, nullptr);  // counts as 0
  a[0] = L(0);
  poll_at(100);
  EXPECT_EQ(log, (std::vector<std::string>{"fpast:4@null", "past:4@null", "neg:@null"}));
  log.clear();
  poll_at(105);
  EXPECT_TRUE(log.empty());
  poll_at(110);
  EXPECT_EQ(log, (std::vector<std::string>{"f105:@null", "d10:@null"}));
}

TEST_F(DeferTest, FreeingTheTargetOfAScheduledCallCancelsIt) {
  poll_at(0);
  t_object *target = qtest::new_thing();
  t_atom a[2] = {L(1), L(2)};
  schedule_delay(target, rec(), 10, gensym("never"), 2, a);
  schedule_fdefer(target, rec(), 10.0, gensym("neverdeferred"), 2, a);
  schedule_delay(nullptr, rec(), 10, gensym("other"), 0, nullptr);
  object_free(target);
  poll_at(20);
  tick();
  EXPECT_EQ(log, (std::vector<std::string>{"other:@null"}));
}

TEST_F(DeferTest, DeferringScheduledCallHandsItToDefer) {
  poll_at(0);
  t_atom a[1] = {L(3)};
  schedule_defer(nullptr, rec(), 5, gensym("late"), 1, a);
  // The poll runs on the main thread here, so defer calls at once...
  poll_at(5);
  EXPECT_EQ(log, (std::vector<std::string>{"late:3@null"}));
  // ...and from another thread it queues, with its own copy of the atoms.
  log.clear();
  schedule_defer(nullptr, rec(), 5, gensym("queued"), 1, a);
  on_thread(true, [&] {
    poll_at(10);
    return 0;
  });
  EXPECT_TRUE(log.empty());
  tick();
  EXPECT_EQ(log, (std::vector<std::string>{"queued:3@null"}));
}

// ---- Spawned jobs -----------------------------------------------------------------------------------------

struct Job {
  std::vector<t_atom_long> results;  // what the function answers, in turn
  size_t calls = 0;
  t_spawn *freed = nullptr;
};
Job *s_job = nullptr;

t_atom_long job_fn(t_object *, t_symbol *, t_atom_long, t_atom *) {
  const t_atom_long r = s_job->calls < s_job->results.size() ? s_job->results[s_job->calls] : -1;
  ++s_job->calls;
  return r;
}
void job_free(t_spawn *job, t_symbol *, t_atom_long, t_atom *) { s_job->freed = job; }

TEST_F(DeferTest, SpawnedJobRunsAgainAsItsFunctionAsks) {
  Job job{{0, 0, 5, -1}};
  s_job = &job;
  poll_at(0);
  t_atom a[1] = {S("x")};
  t_spawn *sp = spawn_new(nullptr, yol_method(job_fn), yol_method(job_free), gensym("job"), 1, a, 0);
  ASSERT_NE(sp, nullptr);
  tick();
  EXPECT_EQ(job.calls, 1u);
  tick();
  EXPECT_EQ(job.calls, 2u);
  tick();  // answers 5: waits 5 ms
  EXPECT_EQ(job.calls, 3u);
  tick();
  poll_at(4);
  tick();
  EXPECT_EQ(job.calls, 3u);
  poll_at(5);  // the clock queues the job again
  EXPECT_EQ(job.calls, 3u);
  tick();  // answers -1: ends
  EXPECT_EQ(job.calls, 4u);
  EXPECT_EQ(job.freed, sp);
  EXPECT_EQ(qelem_queuelength(), 0);
}

TEST_F(DeferTest, KilledJobEndsWhenItsClockFiresWithoutRunningAgain) {
  Job job{{7}};
  s_job = &job;
  poll_at(0);
  t_spawn *sp = spawn_new(nullptr, yol_method(job_fn), yol_method(job_free), gensym("job"), 0, nullptr, 1);
  tick();
  EXPECT_EQ(job.calls, 1u);
  spawn_kill(sp);
  spawn_kill(nullptr);
  poll_at(7);
  tick();
  EXPECT_EQ(job.calls, 1u);
  EXPECT_EQ(job.freed, sp);
}

TEST_F(DeferTest, JobWhoseTargetIsFreedEndsWithoutTouchingIt) {
  Job job{{0, 0, 0}};
  s_job = &job;
  t_object *target = qtest::new_thing();
  t_spawn *sp = spawn_new(target, yol_method(job_fn), yol_method(job_free), gensym("job"), 0, nullptr, 0);
  tick();
  EXPECT_EQ(job.calls, 1u);
  object_free(target);
  t_object *reuse = qtest::new_thing();  // most likely at the same address
  tick();
  EXPECT_EQ(job.calls, 1u);
  EXPECT_EQ(job.freed, sp);
  EXPECT_EQ(weakref_count(), 0);
  object_free(reuse);
}

}  // namespace
