// Critical regions: recursive locks, with the global (timer) region that region 0 locks only while
// overdrive is on.
#include "sched/abort_internal.h"

#include "sched/systhread_internal.h"
#include "yol/ext_post.h"

#include <atomic>

t_uint8 g_yol_overdrive = 0;
t_critical g_critical_timer = nullptr;
t_critical g_critical_clock = nullptr;

namespace {

// Region 0 locks only while overdrive is on, and overdrive may be switched while a thread is inside
// it. Each thread therefore remembers, for each region-0 entry it has not left yet, whether that entry
// locked, and its exit unlocks exactly when the matching entry did: a region entered with overdrive
// on is always left, and one entered with it off is never unlocked by mistake. The innermost 64
// entries are remembered; deeper ones follow the flag as it is at exit.
thread_local uint64_t t_zero_locked = 0;  // bit i: entry i (from the outermost) locked
thread_local t_int32 t_zero_depth = 0;

constexpr t_int32 kZeroBits = 64;

inline t_critical timer_region() { return __atomic_load_n(&g_critical_timer, __ATOMIC_ACQUIRE); }

inline void zero_push(bool locked) {
  if (t_zero_depth < kZeroBits) {
    const uint64_t bit = uint64_t{1} << t_zero_depth;
    t_zero_locked = locked ? (t_zero_locked | bit) : (t_zero_locked & ~bit);
  }
  ++t_zero_depth;
}

// Leaves one region-0 entry; true when it had locked.
inline bool zero_pop() {
  if (t_zero_depth <= 0) return critical_overdrive() != 0;  // unmatched exit: follow the flag
  --t_zero_depth;
  if (t_zero_depth < kZeroBits) return (t_zero_locked >> t_zero_depth) & 1u;
  return critical_overdrive() != 0;
}

std::atomic<t_atom_long> s_count_i_enter{0}, s_count_i_exit{0};
std::atomic<t_atom_long> s_count_e_enter{0}, s_count_e_exit{0};

inline bool scheduler_on_timer_thread() { return critical_overdrive() && systhread_istimerthread(); }

}  // namespace

YOL_BEGIN_C

void critical_setoverdrive(t_uint8 on) { __atomic_store_n(&g_yol_overdrive, on ? 1 : 0, __ATOMIC_RELEASE); }

t_uint8 critical_overdrive(void) { return __atomic_load_n(&g_yol_overdrive, __ATOMIC_ACQUIRE); }

void critical_new(t_critical *x) {
  if (!x) return;
  t_critical made = nullptr;
  if (systhread_mutex_new(&made, SYSTHREAD_MUTEX_RECURSIVE) != 0) {
    error("critical_new: can't make a critical region");
    made = nullptr;
  }
  __atomic_store_n(x, made, __ATOMIC_RELEASE);
}

void critical_enter(t_critical x) {
  if (x == CRITICAL_GLOBAL) {
    const bool lock = critical_overdrive() != 0;
    if (lock) {
      t_critical r = timer_region();
      if (r) systhread_mutex_lock(r);
    }
    zero_push(lock);
    return;
  }
  if (x == CRITICAL_GLOBAL_ALWAYS) x = timer_region();
  if (x) systhread_mutex_lock(x);
}

void critical_exit(t_critical x) {
  if (x == CRITICAL_GLOBAL) {
    if (zero_pop()) {
      t_critical r = timer_region();
      if (r) systhread_mutex_unlock(r);
    }
    return;
  }
  if (x == CRITICAL_GLOBAL_ALWAYS) x = timer_region();
  if (x) systhread_mutex_unlock(x);
}

short critical_tryenter(t_critical x) {
  if (x == CRITICAL_GLOBAL) {
    if (!critical_overdrive()) {
      zero_push(false);
      return 0;
    }
    t_critical r = timer_region();
    if (r) {
      t_atom_long err = systhread_mutex_trylock(r);
      if (err != 0) return static_cast<short>(err);
    }
    zero_push(true);
    return 0;
  }
  if (x == CRITICAL_GLOBAL_ALWAYS) x = timer_region();
  if (!x) return 0;  // the region does not exist yet: nothing to lock
  return static_cast<short>(systhread_mutex_trylock(x));
}

void critical_free(t_critical x) {
  if (!x || x == CRITICAL_GLOBAL_ALWAYS) return;  // 0 and -1 name the global region, not a handle
  systhread_mutex_free(x);
}

void critical_countenter(void) {
  (scheduler_on_timer_thread() ? s_count_i_enter : s_count_e_enter).fetch_add(1, std::memory_order_relaxed);
}

void critical_countexit(void) {
  (scheduler_on_timer_thread() ? s_count_i_exit : s_count_e_exit).fetch_add(1, std::memory_order_relaxed);
}

void critical_printcounts(void) {
  post("i-ent %ld i-ex %ld", static_cast<long>(s_count_i_enter.load()),
       static_cast<long>(s_count_i_exit.load()));
  post("e-ent %ld e-ex %ld", static_cast<long>(s_count_e_enter.load()),
       static_cast<long>(s_count_e_exit.load()));
}

YOL_END_C
