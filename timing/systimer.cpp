// The timer thread: a periodic task on its own thread that keeps the timer time, runs the scheduler
// poll while overdrive is on, and the run function an outside engine calls when it takes the
// scheduler over.
//
// The timer time follows the host clock plus an offset that systimer_settime and every start set:
// a firing pulls the timer time back onto (host clock + offset) when the two differ by more than
// one interval, so a stalled thread resumes from now without catch-up firings, while a time that
// was set (the "set" message, the end of a takeover) carries on from the value set.
#include "hostclock_internal.h"
#include "systimer_internal.h"

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "obj/appflags.h"
#include "sched/abort_internal.h"
#include "sched/sched_internal.h"
#include "yol/ext_post.h"

alignas(std::atomic_ref<double>::required_alignment) double g_timer_increment = 1.0;

namespace {

std::atomic<double> s_time{0.0};    // the timer time
std::atomic<double> s_offset{0.0};  // timer time minus host clock when last set
std::atomic<t_int32> s_todo{0};     // a takeover run request that arrived during a run
std::atomic<t_atom_long> s_fires{0};
std::atomic<t_atom_long> s_resyncs{0};

std::atomic<void (*)(void)> s_poll{nullptr};      // null: sched_poll
std::atomic<void (*)(void)> s_takepoll{nullptr};  // null: sched_takepoll

// The thread. Each start gives the thread a new generation; it runs while the generation is its
// own, so a stop from inside a firing (a clock function switching takeover on) lets the thread end
// by itself after that firing.
std::mutex s_ctl;
std::thread *s_thread = nullptr;
std::atomic<t_uint32> s_generation{0};
std::atomic<t_atom_long> s_started{0};
bool s_atexit = false;

constexpr int64_t kMaxSleepSlice = 10 * 1000000;  // a stop is seen within 10 ms whatever the interval
constexpr double kMaxArming = 2147483647.0;       // ms

inline std::atomic_ref<double> interval_ref() { return std::atomic_ref<double>(g_timer_increment); }
inline double interval_now() { return interval_ref().load(std::memory_order_relaxed); }

inline t_uint8 timerlevel() { return __atomic_load_n(&g_timer_in_isr, __ATOMIC_ACQUIRE); }
inline void set_timerlevel(t_uint8 v) { __atomic_store_n(&g_timer_in_isr, v, __ATOMIC_RELEASE); }

inline t_critical region_timer() { return __atomic_load_n(&g_critical_timer, __ATOMIC_ACQUIRE); }
inline t_critical region_clock() { return __atomic_load_n(&g_critical_clock, __ATOMIC_ACQUIRE); }

// Leaves a region and clears the timer-level flag however the poll ends (an unwinding included).
struct PollScope {
  t_critical region;
  bool flag;
  ~PollScope() {
    if (region) critical_exit(region);
    if (flag) set_timerlevel(0);
  }
};

void run_poll() {
  void (*fn)(void) = s_poll.load(std::memory_order_acquire);
  (fn ? fn : sched_poll)();
}

void run_takepoll() {
  void (*fn)(void) = s_takepoll.load(std::memory_order_acquire);
  (fn ? fn : sched_takepoll)();
}

// A periodic task wants the processor the moment it wakes: ask for real-time scheduling, which
// the system grants only to permitted users; otherwise the thread keeps the normal policy.
void raise_priority() {
  struct sched_param param;
  param.sched_priority = sched_get_priority_min(SCHED_FIFO) + 1;
  (void)pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

void timer_main(t_uint32 generation) {
  raise_priority();
  systhread_timerstacksetup();
  sysexception_set(0);
  int64_t wake = yol::hostclock::nanos();  // fire at once
  while (s_generation.load(std::memory_order_acquire) == generation) {
    t_atom_long resynced = 0;
    t_atom_long delay = 1;
    try {
      delay = systimer_fire(&resynced);
    } catch (const yol::t_sysabort &) {
      // An unwinding that no abort point of the poll caught: this firing is over.
    }
    s_fires.fetch_add(1, std::memory_order_relaxed);
    if (resynced) wake = yol::hostclock::nanos();  // the wake-up reference was cleared
    wake += static_cast<int64_t>(delay) * 1000000;
    for (;;) {
      if (s_generation.load(std::memory_order_acquire) != generation) return;
      const int64_t now = yol::hostclock::nanos();
      if (now >= wake) break;
      yol::hostclock::sleep_until(wake - now > kMaxSleepSlice ? now + kMaxSleepSlice : wake);
    }
  }
}

void stop_at_exit() { systimer_stop(); }

}  // namespace

YOL_BEGIN_C

void systimer_init(void) {
  yol::hostclock::init_base();
  t_sched_timerhooks hooks;
  sched_gettimerhooks(&hooks);
  hooks.gettime = systimer_time;
  hooks.settime = systimer_settime;
  hooks.start = systimer_start;
  hooks.stop = systimer_stop;
  hooks.takeaction = systimer_takeaction;
  sched_settimerhooks(&hooks);
}

void systimer_start(void) {
  std::lock_guard<std::mutex> lock(s_ctl);
  if (s_started.load(std::memory_order_relaxed)) return;
  yol::hostclock::init_base();
  systimer_reset();
  if (interval_now() == 0.0) interval_ref().store(1.0, std::memory_order_relaxed);
  const t_uint32 generation = s_generation.fetch_add(1, std::memory_order_acq_rel) + 1;
  s_thread = new std::thread(timer_main, generation);
  s_started.store(1, std::memory_order_release);
  if (!s_atexit) {
    s_atexit = true;
    std::atexit(stop_at_exit);
  }
}

void systimer_stop(void) {
  std::thread *thread = nullptr;
  {
    std::lock_guard<std::mutex> lock(s_ctl);
    if (!s_started.load(std::memory_order_relaxed)) return;
    s_generation.fetch_add(1, std::memory_order_acq_rel);
    s_started.store(0, std::memory_order_release);
    thread = s_thread;
    s_thread = nullptr;
  }
  if (!thread) return;
  // Waited for outside the lock, so that a firing that starts or stops the timer cannot block.
  if (thread->get_id() == std::this_thread::get_id())
    thread->detach();  // stopped from inside a firing: the thread ends after it
  else if (thread->joinable())
    thread->join();
  delete thread;
}

t_atom_long systimer_started(void) { return s_started.load(std::memory_order_acquire); }

void systimer_reset(void) { systimer_settime(0.0); }

void systimer_settime(double ms) {
  if (!std::isfinite(ms)) {
    error("systimer_settime: bad time");
    return;
  }
  s_offset.store(ms - systimer_gettime(), std::memory_order_relaxed);
  s_time.store(ms, std::memory_order_release);
}

double systimer_time(void) { return s_time.load(std::memory_order_acquire); }

void systimer_setinterval(double ms) {
  if (!(ms >= 1.0) || std::isinf(ms)) ms = 1.0;  // below the minimum, or not a (finite) number
  interval_ref().store(ms, std::memory_order_relaxed);
}

double systimer_getinterval(void) { return interval_now(); }

t_atom_long systimer_fire(t_atom_long *resynced) {
  const double interval = interval_now();
  const double h = systimer_gettime() + s_offset.load(std::memory_order_relaxed);
  double t = s_time.load(std::memory_order_acquire);
  const double drift = h - t;
  bool resync = false;
  if (!(drift <= interval && drift >= -interval)) {
    // A time set meanwhile wins over the resynchronisation (the exchange then fails).
    resync = s_time.compare_exchange_strong(t, h, std::memory_order_acq_rel);
    if (resync) s_resyncs.fetch_add(1, std::memory_order_relaxed);
  }
  if (resynced) *resynced = resync;
  if (critical_overdrive() && !timerlevel()) systimer_pollaction();
  s_time.fetch_add(interval, std::memory_order_acq_rel);
  double arming = std::floor(interval);
  if (arming < 1.0) arming = 1.0;
  if (arming > kMaxArming) arming = kMaxArming;
  return static_cast<t_atom_long>(arming);
}

t_atom_long systimer_firecount(void) { return s_fires.load(std::memory_order_relaxed); }
t_atom_long systimer_resynccount(void) { return s_resyncs.load(std::memory_order_relaxed); }

void systimer_pollaction(void) {
  const t_critical region = region_timer();
  if (region && critical_tryenter(region) != 0) return;  // the main thread excludes the scheduler
  set_timerlevel(1);
  PollScope scope{region, true};
  sysexception_set(0);
  run_poll();
}

void systimer_takeaction(void) {
  // Claiming the flag and testing it are one step, so two engines' threads cannot both run.
  if (__atomic_exchange_n(&g_timer_in_isr, t_uint8{1}, __ATOMIC_ACQ_REL)) {
    s_todo.store(1, std::memory_order_release);
    return;
  }
  for (;;) {
    {
      PollScope scope{nullptr, true};
      do {
        s_todo.store(0, std::memory_order_release);
        if (!critical_overdrive()) continue;
        const t_critical global = region_timer();
        if (global && critical_tryenter(global) != 0) continue;
        PollScope global_scope{global, false};
        const t_critical clock = region_clock();
        if (clock && critical_tryenter(clock) != 0) continue;
        PollScope clock_scope{clock, false};
        sysexception_set(0);
        run_takepoll();
      } while (s_todo.load(std::memory_order_acquire));
    }
    // A request that came between the last look at the to-do flag and the clearing of the
    // timer-level flag would be lost: take the run back and fold it into one more pass.
    if (!s_todo.load(std::memory_order_acquire)) return;
    if (__atomic_exchange_n(&g_timer_in_isr, t_uint8{1}, __ATOMIC_ACQ_REL)) return;  // another run took it
  }
}

void systimer_setpolls(void (*poll)(void), void (*takepoll)(void)) {
  s_poll.store(poll, std::memory_order_release);
  s_takepoll.store(takepoll, std::memory_order_release);
}

YOL_END_C
