/*
 * Runs the thread layer with real threads: creation and joining, then mutexes, condition variables
 * and per-thread keys. A thread body is a plain function cast to `method`; it takes one pointer
 * argument and hands a pointer-sized integer back through systhread_join. The bodies make no test
 * assertions themselves: they record what they saw, and the main thread checks it. Shared state
 * sits on the test's stack or in function statics, so threads must be joined before that state
 * goes away or a mutex or condition they use is freed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "console_capture.h"
#include "sched/systhread_internal.h"

namespace {

void *add_one(void *arg) {
  auto *n = static_cast<std::atomic<int> *>(arg);
  n->fetch_add(1);
  // The number itself travels in the pointer, so there is no memory behind it for the joiner to
  // free.
  return reinterpret_cast<void *>(static_cast<t_ptr_int>(42));
}

// Needs room for two ints that outlive the thread. The timer mark is set from inside the new
// thread and read back there, which lets the caller check afterwards that its own thread did not
// get it.
void *report_thread_kind(void *arg) {
  auto *out = static_cast<int *>(arg);
  out[0] = systhread_ismainthread();
  systhread_settimerthread();
  out[1] = systhread_istimerthread();
  return nullptr;
}

void *exit_early(void *) {
  systhread_exit(7);
  // Reached only if systhread_exit returns; the join would then give 0 instead of 7.
  return nullptr;
}

TEST(Systhread, CreateJoinAndExitValues) {
  std::atomic<int> n{0};
  t_systhread t{};
  ASSERT_EQ(systhread_create(reinterpret_cast<method>(add_one), &n, 0, 0, 0, &t), 0);
  t_ptr_int result = 0;
  EXPECT_EQ(systhread_join(t, &result), 0);
  EXPECT_EQ(result, 42);
  EXPECT_EQ(n.load(), 1);

  // The handle can be reused because the first thread is already joined. `result` still holds 42,
  // so a 7 can only come from this thread.
  ASSERT_EQ(systhread_create(reinterpret_cast<method>(exit_early), nullptr, 0, 0, 0, &t), 0);
  EXPECT_EQ(systhread_join(t, &result), 0);
  EXPECT_EQ(result, 7);

  // A null thread is refused and the result is left alone.
  result = 99;
  EXPECT_EQ(systhread_join(0, &result), -1);
  EXPECT_EQ(result, 99);
}

TEST(Systhread, TerminateLetsTheThreadRunOn) {
  std::atomic<int> n{0};
  t_systhread t{};
  ASSERT_EQ(systhread_create(reinterpret_cast<method>(add_one), &n, 0, 0, 0, &t), 0);
  EXPECT_EQ(systhread_terminate(t), 0);
  // The join makes the count below dependable: without it the thread might not have run yet. It
  // also shows that the handle can still be joined after the terminate call.
  systhread_join(t, nullptr);
  EXPECT_EQ(n.load(), 1);
}

TEST(Systhread, MainAndTimerThreadIdentities) {
  EXPECT_TRUE(systhread_ismainthread());
  // Starting at -1 makes a thread that never wrote its answers fail the check for 0 in the first
  // slot.
  int kinds[2] = {-1, -1};
  t_systhread t{};
  ASSERT_EQ(systhread_create(reinterpret_cast<method>(report_thread_kind), kinds, 0, 0, 0, &t), 0);
  systhread_join(t, nullptr);
  EXPECT_EQ(kinds[0], 0);
  EXPECT_NE(kinds[1], 0);
  EXPECT_FALSE(systhread_istimerthread());  // the timer thread is the other one
  EXPECT_NE(systhread_mainstacklimit(), nullptr);
}

TEST(Systhread, SleepUnits) {
  using clock = std::chrono::steady_clock;
  // Positive values are milliseconds and negative ones microseconds: 5 must last at least 5000 us,
  // -500 at least 500 us, and 0 has no minimum.
  struct Case {
    t_atom_long value;
    long min_us;
  } cases[] = {{5, 5000}, {-500, 500}, {0, 0}};
  for (const auto &c : cases) {
    auto start = clock::now();
    systhread_sleep(c.value);
    long us = static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(clock::now() - start).count());
    EXPECT_GE(us, c.min_us) << c.value;
    // The 200 ms of slack absorbs scheduling delays yet still catches a mixed-up unit: -500 taken
    // as milliseconds would last 500000 us, over the limit of 200500.
    EXPECT_LT(us, c.min_us + 200000) << c.value;
  }
}

TEST(SysthreadMutex, KindsFollowTheFlags) {
  // Flags 2 (and 3: 2 wins over 1) make a recursive mutex; 1 an error-checking one.
  for (t_atom_long flags : {2, 3}) {
    t_systhread_mutex m = nullptr;
    ASSERT_EQ(systhread_mutex_new(&m, flags), 0);
    EXPECT_EQ(systhread_mutex_lock(m), 0);
    EXPECT_EQ(systhread_mutex_lock(m), 0) << flags;
    // Each successful lock needs its own unlock, so the mutex is released twice before it is
    // freed.
    systhread_mutex_unlock(m);
    systhread_mutex_unlock(m);
    systhread_mutex_free(m);
  }
  t_systhread_mutex m = nullptr;
  ASSERT_EQ(systhread_mutex_new(&m, 1), 0);
  EXPECT_EQ(systhread_mutex_lock(m), 0);
  EXPECT_NE(systhread_mutex_lock(m), 0);  // relocking is reported, not a deadlock
  // The refused relock added no second hold, so the single unlock that follows is enough for the
  // next trylock to succeed.
  EXPECT_NE(systhread_mutex_trylock(m), 0);
  systhread_mutex_unlock(m);
  EXPECT_EQ(systhread_mutex_trylock(m), 0);
  systhread_mutex_unlock(m);
  systhread_mutex_free(m);
}

TEST(SysthreadMutex, NewlockMakesOneMutexEvenUnderARace) {
  t_systhread_mutex m = nullptr;
  EXPECT_EQ(systhread_mutex_newlock(&m, 0), 0);
  ASSERT_NE(m, nullptr);
  EXPECT_NE(systhread_mutex_trylock(m), 0);  // left locked
  systhread_mutex_unlock(m);
  // Kept to show that a second newlock locks the existing mutex instead of replacing it. The
  // unlock before it matters, as this kind cannot be taken again by its holder.
  t_systhread_mutex first = m;
  EXPECT_EQ(systhread_mutex_newlock(&m, 0), 0);
  EXPECT_EQ(m, first);
  systhread_mutex_unlock(m);
  systhread_mutex_free(m);

  // Many threads arriving together at a null handle share one mutex and exclude each other.
  static t_systhread_mutex shared = nullptr;
  // A plain long, so only the mutex keeps the total exact: 8 threads of 2000 rounds must give
  // 16000, and a lost update leaves less. Both variables are static because a local struct's
  // member function cannot reach the test's automatic variables.
  static long counter = 0;
  struct Worker {
    static void *run(void *) {
      for (int i = 0; i < 2000; ++i) {
        systhread_mutex_newlock(&shared, 0);
        ++counter;
        systhread_mutex_unlock(shared);
      }
      return nullptr;
    }
  };
  std::vector<t_systhread> threads(8);
  for (auto &t : threads) systhread_create(reinterpret_cast<method>(Worker::run), nullptr, 0, 0, 0, &t);
  for (auto &t : threads) systhread_join(t, nullptr);
  EXPECT_EQ(counter, 8 * 2000);
  systhread_mutex_free(shared);
}

// A normal mutex is biased to its first thread; the threads that come later still exclude it, wait
// for its critical section to end and see what it wrote.
TEST(SysthreadMutex, AMutexOneThreadUsedExcludesTheThreadsThatComeLater) {
  struct Shared {
    t_systhread_mutex m = nullptr;
    long value = 0;        // written only with the mutex held
    long seen = 0;         // what the second thread found
    t_atom_long busy = 0;  // its trylock while the first holds the mutex
    std::atomic<bool> trying{false};
  } s;
  ASSERT_EQ(systhread_mutex_new(&s.m, SYSTHREAD_MUTEX_NORMAL), 0);
  for (int i = 0; i < 1000; ++i) {  // the first thread alone
    ASSERT_EQ(systhread_mutex_lock(s.m), 0);
    ++s.value;
    ASSERT_EQ(systhread_mutex_unlock(s.m), 0);
  }
  EXPECT_EQ(systhread_mutex_lock(s.m), 0);
  EXPECT_NE(systhread_mutex_trylock(s.m), 0);  // held already
  struct Second {
    static void *run(void *p) {
      auto *sh = static_cast<Shared *>(p);
      sh->busy = systhread_mutex_trylock(sh->m);
      // Set after `busy` is stored and before the blocking lock, so the first thread can go on
      // without needing the mutex to learn how far this one got.
      sh->trying = true;
      systhread_mutex_lock(sh->m);  // waits for the first thread's critical section
      sh->seen = sh->value;
      sh->value = -1;
      systhread_mutex_unlock(sh->m);
      return nullptr;
    }
  };
  t_systhread t{};
  systhread_create(reinterpret_cast<method>(Second::run), &s, 0, 0, 0, &t);
  while (!s.trying) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Gives the second thread time to reach its lock. If it is slower than that, the check below
  // still holds, since the value stays 1000 either way.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(s.value, 1000);  // the second thread is still waiting
  // Written just before the release: a `seen` of 1000 would mean that the second thread got in too
  // early or missed this write.
  s.value = 1001;
  systhread_mutex_unlock(s.m);
  systhread_join(t, nullptr);
  EXPECT_NE(s.busy, 0);
  EXPECT_EQ(s.seen, 1001);
  EXPECT_EQ(s.value, -1);

  // From now on several threads share it as any mutex.
  static long counter = 0;
  static t_systhread_mutex shared = nullptr;
  shared = s.m;
  // The static outlives the test body, so a repeated run in the same process has to start from
  // zero again.
  counter = 0;
  struct Worker {
    static void *run(void *) {
      for (int i = 0; i < 5000; ++i) {
        systhread_mutex_lock(shared);
        // Read and write are kept apart, with a yield between them every 500th round, to widen the
        // gap in which a failing mutex would lose an increment.
        long v = counter;
        if (i % 500 == 0) std::this_thread::yield();
        counter = v + 1;
        systhread_mutex_unlock(shared);
      }
      return nullptr;
    }
  };
  std::vector<t_systhread> threads(4);
  for (auto &w : threads) systhread_create(reinterpret_cast<method>(Worker::run), nullptr, 0, 0, 0, &w);
  // The mutex's first thread competes too, which makes five workers and a total of 25000.
  Worker::run(nullptr);
  for (auto &w : threads) systhread_join(w, nullptr);
  EXPECT_EQ(counter, 5 * 5000);
  systhread_mutex_free(s.m);
}

// Waiting on a condition with a mutex its thread holds by its bias lets another thread in.
TEST(SysthreadCond, WaitingReleasesAMutexHeldByItsFirstThread) {
  struct Shared {
    t_systhread_mutex m = nullptr;
    t_systhread_cond c = nullptr;
    bool ready = false;
  } s;
  ASSERT_EQ(systhread_mutex_new(&s.m, 0), 0);
  ASSERT_EQ(systhread_cond_new(&s.c, 0), 0);
  // These uncontended rounds make the main thread the mutex's first user before another thread
  // touches it.
  for (int i = 0; i < 10; ++i) {
    systhread_mutex_lock(s.m);
    systhread_mutex_unlock(s.m);
  }
  struct Signaller {
    static void *run(void *p) {
      auto *sh = static_cast<Shared *>(p);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      systhread_mutex_lock(sh->m);
      sh->ready = true;
      // Signalled with the mutex held, so the waiter can return from its wait only after the
      // unlock that follows.
      systhread_cond_signal(sh->c);
      systhread_mutex_unlock(sh->m);
      return nullptr;
    }
  };
  // Locked before the thread starts, so `ready` can change only once the wait lets go of the
  // mutex; if it did not, the test would hang. The loop rechecks `ready` because a wait may end
  // without a signal.
  systhread_mutex_lock(s.m);
  t_systhread t{};
  systhread_create(reinterpret_cast<method>(Signaller::run), &s, 0, 0, 0, &t);
  while (!s.ready) systhread_cond_wait(s.c, s.m);
  systhread_mutex_unlock(s.m);
  systhread_join(t, nullptr);
  EXPECT_TRUE(s.ready);
  systhread_cond_free(s.c);
  systhread_mutex_free(s.m);
}

TEST(SysthreadCond, SignalWakesAWaiter) {
  struct Shared {
    t_systhread_mutex m = nullptr;
    t_systhread_cond c = nullptr;
    bool ready = false;
  } s;
  ASSERT_EQ(systhread_mutex_new(&s.m, 0), 0);
  ASSERT_EQ(systhread_cond_new(&s.c, 0), 0);
  // Either order works: if the main thread locks first, the waiter finds `ready` set and never
  // waits; otherwise the broadcast wakes it.
  struct Waiter {
    static void *run(void *p) {
      auto *sh = static_cast<Shared *>(p);
      systhread_mutex_lock(sh->m);
      while (!sh->ready) systhread_cond_wait(sh->c, sh->m);
      systhread_mutex_unlock(sh->m);
      return reinterpret_cast<void *>(static_cast<t_ptr_int>(1));
    }
  };
  t_systhread t{};
  systhread_create(reinterpret_cast<method>(Waiter::run), &s, 0, 0, 0, &t);
  systhread_mutex_lock(s.m);
  s.ready = true;
  systhread_cond_broadcast(s.c);
  systhread_mutex_unlock(s.m);
  t_ptr_int r = 0;
  systhread_join(t, &r);
  EXPECT_EQ(r, 1);
  systhread_cond_free(s.c);
  systhread_mutex_free(s.m);
}

void dummy_destructor(void *) {}

TEST(SysthreadKey, DestructorsAreRefused) {
  yoltest::ConsoleCapture console;
  t_systhread_key key{};
  EXPECT_EQ(systhread_key_create(&key, dummy_destructor), -1);
  // Asserted rather than expected, because the next checks index the first line.
  ASSERT_EQ(console.count(), 1u);
  EXPECT_EQ(console.lines()[0].text, "systhread_key_create: destructor must be NULL!");
  EXPECT_EQ(console.lines()[0].kind, 1);
  EXPECT_EQ(systhread_key_create(nullptr, nullptr), -1);

  ASSERT_EQ(systhread_key_create(&key, nullptr), 0);
  // Only its address matters, as a value no other thread could have stored.
  int here = 0;
  EXPECT_EQ(systhread_setspecific(key, &here), 0);
  EXPECT_EQ(systhread_getspecific(key), &here);
  struct Other {
    static void *run(void *k) {
      return systhread_getspecific(*static_cast<t_systhread_key *>(k));
    }
  };
  t_systhread t{};
  systhread_create(reinterpret_cast<method>(Other::run), &key, 0, 0, 0, &t);
  // Starts at -1 so that the 0 has to come from the other thread's look-up.
  t_ptr_int seen = -1;
  systhread_join(t, &seen);
  EXPECT_EQ(seen, 0);  // each thread has its own value
  EXPECT_EQ(systhread_key_delete(key), 0);
}

}  // namespace
