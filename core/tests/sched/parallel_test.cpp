// Parallel tasks: worker counts, fork and join, benchmark times, shared pools.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "console_capture.h"
#include "sched/parallel_internal.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"

namespace {

// Workers reach this through the data pointer of their task. The mutex guards the three containers
// while workers run; a test reads them without it once execute has returned, because by then no
// worker is writing.
struct Record {
  std::mutex m;
  std::vector<t_atom_long> ids;
  std::set<pthread_t> threads;
  std::vector<void *> data;
  std::atomic<int> arrived{0};
  std::atomic<int> returned{0};
  int meet = 0;  // workers wait until this many have arrived (0: no waiting)
  bool met = true;
};

// Counts itself in returned as its last step, so a test that reads returned right after execute
// can tell whether every worker had finished.
void record_proc(t_sysparallel_worker *w) {
  auto *r = static_cast<Record *>(w->data);
  {
    // The lock must be released before the wait below. Held through it, the other workers could
    // not record themselves and arrive, and with meet at 4 the count would stay at 1 until the
    // deadline.
    std::lock_guard<std::mutex> g(r->m);
    r->ids.push_back(w->id);
    r->threads.insert(pthread_self());
    r->data.push_back(w->data);
  }
  r->arrived.fetch_add(1);
  if (r->meet > 0) {
    // Every worker waits for all the others: only workers running at the same time get past this.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (r->arrived.load() < r->meet) {
      // The deadline turns a missing worker into a failed expectation instead of a hang. The
      // worker still goes on to count itself in returned.
      if (std::chrono::steady_clock::now() > deadline) {
        r->met = false;
        break;
      }
      std::this_thread::yield();
    }
  }
  r->returned.fetch_add(1);
}

// Frees the task at the end of the scope, also when a failed ASSERT leaves the test early. A null
// task is accepted. Declare it after the Record it uses, so that the task goes first.
struct TaskPtr {
  t_sysparallel_task *t;
  explicit TaskPtr(t_sysparallel_task *x) : t(x) {}
  ~TaskPtr() {
    if (t) object_free(t);
  }
};

TEST(Parallel, WorkerCountsAreBounded) {
  const t_atom_long procs = sysparallel_processorcount();
  ASSERT_GE(procs, 1);
  struct Case {
    t_atom_long asked, made;
  } cases[] = {{0, procs}, {-5, procs}, {1, 1}, {7, 7}, {64, 64}, {65, 64}, {100, 64}};
  Record r;
  for (const Case &c : cases) {
    TaskPtr t(sysparallel_task_new(&r, yol_method(record_proc), c.asked));
    ASSERT_NE(t.t, nullptr) << c.asked;
    EXPECT_EQ(t.t->workercount, c.made) << c.asked;
    for (t_atom_long i = 0; i < c.made; ++i) EXPECT_EQ(object_attr_getlong(t.t->workers[i], gensym("id")), i);
    // Checks that the slot after the last worker is null, without reading past index 63. For 7
    // workers it looks at workers[7], which must be null; for 64 it looks at workers[63], which
    // must be filled.
    EXPECT_EQ(t.t->workers[c.made - 1 < 63 ? c.made : 63] == nullptr, c.made < 64);
  }
  EXPECT_EQ(sysparallel_task_new(&r, nullptr, 4), nullptr);
  EXPECT_EQ(sysparallel_worker_new(&r, yol_method(record_proc), nullptr), nullptr);
}

TEST(Parallel, OneWorkerRunsOnTheCallerAndStartsNoThread) {
  Record r;
  TaskPtr t(sysparallel_task_new(&r, yol_method(record_proc), 1));
  ASSERT_NE(t.t, nullptr);
  object_attr_setlong(t.t, gensym("priority"), SYSPARALLEL_PRIORITY_MEDIUM);
  ASSERT_EQ(t.t->priority, SYSPARALLEL_PRIORITY_MEDIUM);
  // Compared with a count taken beforehand, not with zero, since other tests in the same process
  // may already have started threads in this pool.
  t_atom_long before = sysparallel_pool_threadcount(1);
  EXPECT_EQ(sysparallel_task_execute(t.t), 0);
  EXPECT_EQ(sysparallel_pool_threadcount(1), before);
  ASSERT_EQ(r.ids.size(), 1u);
  EXPECT_TRUE(r.threads.count(pthread_self()));
}

TEST(Parallel, ExecuteRunsEveryWorkerAtOnceAndJoins) {
  for (t_atom_long prio : {SYSPARALLEL_PRIORITY_LOW, SYSPARALLEL_PRIORITY_MEDIUM, SYSPARALLEL_PRIORITY_HIGH}) {
    yoltest::ConsoleCapture cap;
    Record r;
    // Must equal the worker count below: workers run one after another would each wait for
    // arrivals that cannot come.
    r.meet = 4;
    TaskPtr t(sysparallel_task_new(&r, yol_method(record_proc), 4));
    ASSERT_NE(t.t, nullptr);
    t.t->priority = static_cast<char>(prio);
    for (int round = 0; round < 3; ++round) {
      // Without this reset the 4 arrivals of the previous round would let workers through without
      // waiting. The ids are kept on purpose: three rounds leave each id three times.
      r.arrived = 0;
      r.returned = 0;
      EXPECT_EQ(sysparallel_task_execute(t.t), 0);
      EXPECT_EQ(r.returned.load(), 4) << "execute returned before its workers";
    }
    EXPECT_TRUE(r.met) << "workers did not run at the same time";
    std::multiset<t_atom_long> ids(r.ids.begin(), r.ids.end());
    EXPECT_EQ(ids, (std::multiset<t_atom_long>{0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3}));
    // Three rounds still show only four threads, so the pool's threads are reused from round to
    // round.
    EXPECT_EQ(r.threads.size(), 4u);
    EXPECT_TRUE(r.threads.count(pthread_self()));  // the last worker ran on the caller
    EXPECT_EQ(sysparallel_pool_busycount(sysparallel_poolindex(prio)), 0);
    EXPECT_EQ(cap.count(), 0u) << cap.last();  // no policy or busy-pool reports
  }
}

TEST(Parallel, BenchmarkTimesAndReport) {
  Record r;
  TaskPtr t(sysparallel_task_new(&r, yol_method(record_proc), 3));
  ASSERT_NE(t.t, nullptr);
  sysparallel_task_execute(t.t);
  EXPECT_EQ(t.t->begintime, 0.0);
  EXPECT_EQ(t.t->endtime, 0.0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(t.t->workers[i]->begintime, 0.0);
    EXPECT_EQ(t.t->workers[i]->endtime, 0.0);
  }
  object_attr_setlong(t.t, gensym("benchmark"), 1);
  sysparallel_task_execute(t.t);
  EXPECT_GT(t.t->begintime, 0.0);
  EXPECT_GE(t.t->endtime, t.t->begintime);
  // The field is narrowed to float so that both sides are compared at the same precision.
  EXPECT_FLOAT_EQ(static_cast<float>(object_attr_getfloat(t.t, gensym("endtime"))), static_cast<float>(t.t->endtime));
  for (int i = 0; i < 3; ++i) {
    EXPECT_GE(t.t->workers[i]->begintime, t.t->begintime);
    EXPECT_GE(t.t->workers[i]->endtime, t.t->workers[i]->begintime);
  }
  yoltest::ConsoleCapture cap;
  sysparallel_task_benchprint(t.t);
  std::vector<std::string> lines = cap.texts();
  // The count depends on the three workers. Measured times vary, so the timing lines are matched
  // by prefix only: rfind with position 0 finds nothing but a match at the start.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "SYSPARALLEL BENCH");
  EXPECT_EQ(lines[2], "WORKER COUNT: 3");
  EXPECT_EQ(lines[3].rfind("TOTAL TASK TIME:  ", 0), 0u);
  EXPECT_EQ(lines[6].rfind("WORKER[2] TIME:  ", 0), 0u);
  EXPECT_EQ(lines[7].rfind("AVERAGE WORKER TIME: ", 0), 0u);
}

TEST(Parallel, DataAndProcedureReachEveryWorker) {
  Record a, b;
  TaskPtr t(sysparallel_task_new(&a, yol_method(record_proc), 3));
  ASSERT_NE(t.t, nullptr);
  sysparallel_task_execute(t.t);
  sysparallel_task_data(t.t, &b);
  sysparallel_task_execute(t.t);
  // Still 3, not 6: the second run wrote only to b.
  EXPECT_EQ(a.ids.size(), 3u);
  EXPECT_EQ(b.ids.size(), 3u);
  for (void *d : b.data) EXPECT_EQ(d, &b);
  EXPECT_EQ(sysparallel_task_cancel(t.t), 0);
  EXPECT_EQ(t.t->cancel, 1);
}

// Two threads executing tasks of one priority at once: each execute must still wait for all of its
// own workers, and the pool must end idle.
std::atomic<int> g_done_a{0}, g_done_b{0};
// Each task has a counter of its own, so a thread can check its own workers whatever the other
// thread is doing.
void count_a(t_sysparallel_worker *) { g_done_a.fetch_add(1); }
void count_b(t_sysparallel_worker *) { g_done_b.fetch_add(1); }

TEST(Parallel, ConcurrentExecutesOnOnePoolEachJoinTheirOwnWorkers) {
  yoltest::ConsoleCapture cap;
  constexpr int kRounds = 200, kWorkers = 6;
  std::atomic<int> early{0};
  auto run = [&](method proc, std::atomic<int> &done) {
    TaskPtr t(sysparallel_task_new(nullptr, proc, kWorkers));
    for (int i = 0; i < kRounds; ++i) {
      sysparallel_task_execute(t.t);
      // After round i the total must be exact: 6 when i is 0, 1200 when i is 199. A smaller figure
      // means execute returned while one of its workers was still to count.
      if (done.load() != (i + 1) * kWorkers) early.fetch_add(1);
    }
  };
  std::thread other([&] { run(yol_method(count_b), g_done_b); });
  run(yol_method(count_a), g_done_a);
  other.join();
  EXPECT_EQ(early.load(), 0);
  EXPECT_EQ(g_done_a.load(), kRounds * kWorkers);
  EXPECT_EQ(g_done_b.load(), kRounds * kWorkers);
  EXPECT_EQ(sysparallel_pool_busycount(0), 0);
  for (const std::string &s : cap.texts()) EXPECT_EQ(s.rfind("our pool count isn't zero (", 0), 0u) << s;
}

// A worker that executes a task of its own pool: that must finish, not wait for itself.
void nested_proc(t_sysparallel_worker *w) {
  auto *inner = static_cast<t_sysparallel_task *>(w->data);
  // Only worker 0 runs the inner task, so its ids appear once each; run by both outer workers,
  // they would appear twice.
  if (w->id == 0) sysparallel_task_execute(inner);
}

TEST(Parallel, ExecuteFromInsideAWorkerOfThePoolFinishes) {
  Record r;
  TaskPtr inner(sysparallel_task_new(&r, yol_method(record_proc), 3));
  TaskPtr outer(sysparallel_task_new(inner.t, yol_method(nested_proc), 2));
  ASSERT_TRUE(inner.t && outer.t);
  EXPECT_EQ(sysparallel_task_execute(outer.t), 0);
  std::multiset<t_atom_long> ids(r.ids.begin(), r.ids.end());
  EXPECT_EQ(ids, (std::multiset<t_atom_long>{0, 1, 2}));
  EXPECT_EQ(sysparallel_pool_busycount(0), 0);
}

}  // namespace
