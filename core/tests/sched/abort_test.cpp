#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console_capture.h"
#include "obj/appflags.h"
#include "sched/abort_internal.h"
#include "sched/systhread_internal.h"
#include "yol/ext_post.h"

namespace {

// Runs fn on a thread of its own with the given stack size (0: the default), and waits for it.
void run_on_thread(std::function<void()> fn, size_t stacksize = 0) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  if (stacksize) pthread_attr_setstacksize(&attr, stacksize);
  pthread_t t;
  auto start = [](void *p) -> void * {
    (*static_cast<std::function<void()> *>(p))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&t, &attr, start, &fn), 0);
  pthread_attr_destroy(&attr);
  pthread_join(t, nullptr);
}

t_sysexception *g_handled_record = nullptr;
int g_handled = 0;
void on_abort(t_sysexception *record) {
  g_handled_record = record;
  ++g_handled;
}
void *abort_handler() { return reinterpret_cast<void *>(&on_abort); }

// ---- A recursion shaped like the send path ------------------------------------------------------

struct Probe {
  int depth = 0;
  int alive = 0;  // frames whose cleanup has not run
  int overflow_depth = 0;
};

struct Alive {
  explicit Alive(Probe *p) : m_p(p) { ++m_p->alive; }
  ~Alive() { --m_p->alive; }
  Probe *m_p;
};

// Each level uses some stack, counts itself, and from depth 24 checks the stack every fourth level,
// unwinding to the abort point when it is nearly used up.
__attribute__((noinline)) int recurse(Probe *p) {
  volatile char pad[400];
  pad[0] = static_cast<char>(p->depth);
  Alive alive(p);
  ++p->depth;
  if (p->depth >= 24 && p->depth % 4 == 0 && systhread_stackcheck()) {
    p->overflow_depth = p->depth;
    sysexception_restore(abort_handler());
    ADD_FAILURE() << "the restore came back";
    return 0;
  }
  return recurse(p) + pad[0];
}

// Overflows from an abort point of the given kind; checks that the abort point caught it.
void expect_overflow_caught(short kind) {
  Probe p;
  g_handled = 0;
  g_handled_record = nullptr;
  t_ptr_int r = yol::sysexception_try(kind, [&] { recurse(&p); });
  EXPECT_EQ(r, reinterpret_cast<t_ptr_int>(abort_handler()));
  EXPECT_EQ(g_handled, 1);
  EXPECT_EQ(g_handled_record, sysexception_current());
  EXPECT_GT(p.overflow_depth, 100);  // it went deep before stopping
  EXPECT_EQ(p.alive, 0);             // every frame was cleaned up on the way out
  EXPECT_EQ(systhread_stackcheck(), 0);
}

class Abort : public ::testing::Test {
 protected:
  void SetUp() override { sysexception_set(1); }  // start-up gives the main thread level 1
};

TEST_F(Abort, DeepRecursionUnwindsToTheMainThreadsAbortPoint) { expect_overflow_caught(0); }

TEST_F(Abort, DeepRecursionOnOtherThreadsUsesTheirOwnStack) {
  for (size_t stacksize : {size_t{0}, size_t{1} << 20, size_t{256} << 10}) {
    run_on_thread(
        [] {
          sysexception_set(0);
          EXPECT_EQ(systhread_stackcheck(), 0);
          expect_overflow_caught(1);  // the poll's own abort point on a level-0 thread
        },
        stacksize);
  }
}

// The calling thread's limit against the lowest address of its stack: the margin above it, or less
// on a stack too small to give a whole margin.
void expect_limit_above(char *bottom) {
  char *here = static_cast<char *>(__builtin_frame_address(0));
  char *limit = systhread_getstackbase();
  EXPECT_LT(limit, here);
  EXPECT_GT(limit, bottom);
  if (here - bottom > 8 * SYSTHREAD_STACK_MARGIN)
    EXPECT_EQ(limit, bottom + SYSTHREAD_STACK_MARGIN);
  else
    EXPECT_LE(limit, bottom + SYSTHREAD_STACK_MARGIN);
}

TEST_F(Abort, StackLimitIsTheStackBottomPlusTheMargin) {
  char *here = static_cast<char *>(__builtin_frame_address(0));
  ASSERT_NE(systhread_mainstacklimit(), nullptr);
  if (here - systhread_mainstacklimit() < (t_ptr_diff{1} << 30))
    expect_limit_above(systhread_mainstacklimit());
  for (size_t stacksize : {size_t{2} << 20, size_t{256} << 10}) {
    run_on_thread(
        [] {
          pthread_attr_t attr;
          void *bottom = nullptr;
          size_t size = 0;
          ASSERT_EQ(pthread_getattr_np(pthread_self(), &attr), 0);
          pthread_attr_getstack(&attr, &bottom, &size);
          pthread_attr_destroy(&attr);
          expect_limit_above(static_cast<char *>(bottom));
          systhread_timerstacksetup();
          EXPECT_TRUE(systhread_istimerthread());
        },
        stacksize);
  }
}

TEST_F(Abort, ExistingRecordKeepsItsLevel) {
  sysexception_set(0);
  ASSERT_NE(sysexception_current(), nullptr);
  EXPECT_EQ(sysexception_current()->e_level, 1);
  EXPECT_EQ(sysexception_currentthreadbuf(), sysexception_current());
}

// A save of kind 1 (the poll's) sets no abort point on a level-1 thread (the main tick's stays in
// force) but does on a level-0 thread.
TEST_F(Abort, KindOneOnlySetsAnAbortPointBelowLevelOne) {
  struct Case {
    short level;
    t_ptr_int outer, inner;
    bool after_inner;
  };
  for (const Case c : {Case{1, -1, 99, false}, Case{0, 0, -1, true}}) {
    run_on_thread([c] {
      sysexception_set(c.level);
      t_ptr_int inner = 99;
      bool after_inner = false;
      t_ptr_int outer = yol::sysexception_try(0, [&] {
        EXPECT_EQ(sysexception_current()->e_kind, 0);
        inner = yol::sysexception_try(1, [] { sysexception_restore(reinterpret_cast<void *>(-1)); });
        after_inner = true;
      });
      EXPECT_EQ(outer, c.outer) << c.level;
      EXPECT_EQ(inner, c.inner) << c.level;
      EXPECT_EQ(after_inner, c.after_inner) << c.level;
      EXPECT_EQ(sysexception_save(1, nullptr), 0);
      EXPECT_EQ(sysexception_current()->e_kind, c.level == 1 ? 0 : 1) << c.level;
    });
  }
}

TEST_F(Abort, RestoreBringsBackItsValue) {
  g_handled = 0;
  bool after = false;
  EXPECT_EQ(yol::sysexception_try(0,
                                  [&] {
                                    sysexception_restore(abort_handler());
                                    after = true;
                                  }),
            reinterpret_cast<t_ptr_int>(abort_handler()));
  EXPECT_FALSE(after);
  EXPECT_EQ(g_handled, 1);
  EXPECT_EQ(g_handled_record, sysexception_current());
  EXPECT_EQ(yol::sysexception_try(0, [] { sysexception_restore(nullptr); }), 1);
  EXPECT_EQ(g_handled, 1);

  // The C form; and the handler runs outside the abort point, so a restore from it goes outward.
  struct Arg {
    int calls = 0;
  } arg;
  EXPECT_EQ(sysexception_call(
                0, [](void *a) { ++static_cast<Arg *>(a)->calls; }, &arg),
            0);
  EXPECT_EQ(arg.calls, 1);
  t_ptr_int inner = 0;
  static t_sysexception_handler rethrow = [](t_sysexception *) {
    sysexception_restore(reinterpret_cast<void *>(-1));
  };
  EXPECT_EQ(yol::sysexception_try(0,
                                  [&] {
                                    inner = yol::sysexception_try(
                                        0, [] { sysexception_restore(reinterpret_cast<void *>(rethrow)); });
                                  }),
            -1);
  EXPECT_EQ(inner, 0);
}

TEST_F(Abort, NowhereToUnwindToIsReportedNotFatal) {
  yoltest::ConsoleCapture cap;
  // The main thread has a record but no abort point in force.
  sysexception_restore(abort_handler());
  EXPECT_EQ(cap.texts(POST_KIND_BUG), std::vector<std::string>{"no matching exception"});
  cap.clear();

  run_on_thread([] {
    EXPECT_EQ(sysexception_current(), nullptr);
    EXPECT_EQ(sysexception_currentthreadbuf(), nullptr);
    sysexception_restore(abort_handler());
    short debug = g_yol_debug;
    g_yol_debug = 1;
    bool ran = false;
    EXPECT_EQ(yol::sysexception_try(0, [&] { ran = true; }), 0);
    EXPECT_EQ(sysexception_save(0, nullptr), 0);
    g_yol_debug = debug;
    EXPECT_TRUE(ran);
  });
  EXPECT_EQ(
      cap.texts(POST_KIND_BUG),
      (std::vector<std::string>{"no matching exception", "no matching exception",
                                "attempt to save an unset exception", "attempt to save an unset exception"}));
}

// ---- Thread-id stacks ---------------------------------------------------------------------------

// A thread that stays alive and runs what it is given, one call at a time.
class Worker {
 public:
  Worker() : m_thread([this] { loop(); }) {}
  ~Worker() {
    run(nullptr);
    m_thread.join();
  }
  void run(std::function<void()> fn) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_job = std::move(fn);
    m_pending = true;
    m_cv.notify_all();
    m_cv.wait(lock, [this] { return !m_pending; });
  }

 private:
  void loop() {
    for (;;) {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_cv.wait(lock, [this] { return m_pending; });
      bool stop = !m_job;
      if (m_job) m_job();
      m_pending = false;
      m_cv.notify_all();
      if (stop) return;
    }
  }
  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::function<void()> m_job;
  bool m_pending = false;
  std::thread m_thread;
};

TEST(ThreadStack, PopRemovesTheCallersMostRecentEntry) {
  const t_int32 a = static_cast<t_int32>(gettid());
  for (bool pop_on_a : {true, false}) {
    Worker worker;
    t_int32 b = 0;
    t_threadstack *x = threadstack_new(8);
    ASSERT_NE(x, nullptr);
    t_int32 id = 0;
    EXPECT_EQ(threadstack_top(x, &id), 0);
    threadstack_pop(x);  // empty: nothing happens
    threadstack_push(x);
    worker.run([&] {
      b = static_cast<t_int32>(gettid());
      threadstack_push(x);
    });
    threadstack_push(x);
    if (pop_on_a)
      threadstack_pop(x);
    else
      worker.run([&] { threadstack_pop(x); });
    t_int32 *ids = nullptr;
    ASSERT_EQ(threadstack_stack(x, &ids), 2);
    EXPECT_EQ(std::vector<t_int32>(ids, ids + 2),
              (pop_on_a ? std::vector<t_int32>{a, b} : std::vector<t_int32>{a, a}));
    EXPECT_EQ(threadstack_top(x, &id), 2);
    EXPECT_EQ(id, ids[1]);
    threadstack_free(x);
  }
}

TEST(ThreadStack, FullStackRefusesThePush) {
  t_threadstack *x = threadstack_new(2);
  EXPECT_EQ(threadstack_push(x), 0);
  EXPECT_EQ(threadstack_push(x), 0);
  EXPECT_EQ(threadstack_push(x), -1);
  EXPECT_EQ(threadstack_top(x, nullptr), 2);
  threadstack_free(x);
  yoltest::ConsoleCapture cap;
  EXPECT_EQ(threadstack_new(-1), nullptr);
  EXPECT_EQ(cap.count(POST_KIND_ERROR), 1u);
}

}  // namespace
