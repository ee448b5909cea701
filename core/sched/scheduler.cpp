// Private schedulers: clock lists with a time of their own, run by hand up to an end time.
#include <cmath>
#include <mutex>

#include "obj/class_internal.h"
#include "sched/abort_internal.h"
#include "sched/sched_internal.h"
#include "sched/systhread_internal.h"
#include "sched/timer_region.h"
#include "yol/ext_obj.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"

namespace {

constexpr int kRunLimit = 20;  // most clocks one run carries out

t_messlist *s_scheduler_ident = nullptr;
std::once_flag s_scheduler_once;

void scheduler_classinit(t_atom_long) {
  c_new(gensym("scheduler"), yol_method(scheduler_free), static_cast<t_int16>(sizeof(t_scheduler)), 1, 1);
}

void build_class() {
  c_setup(nullptr, nullptr, 0, nullptr);
  scheduler_classinit(0);
  c_install(&s_scheduler_ident);
}

// Makes a scheduler current for a scope.
class CurrentScope {
 public:
  explicit CurrentScope(t_scheduler *x) : m_prev(scheduler_set(x)) {}
  ~CurrentScope() { scheduler_set(m_prev); }
  CurrentScope(const CurrentScope &) = delete;
  CurrentScope &operator=(const CurrentScope &) = delete;

 private:
  t_scheduler *m_prev;
};

// Takes the head of x's list when its logical time is not after the end; null otherwise.
t_clock *take_due(t_scheduler *x, double until) {
  critical_enter(g_critical_clock);
  t_clock *c = x->s_head;
  if (c && c->c_logical <= until) {
    x->s_time = c->c_logical;
    clocklist_pophead(&x->s_head, &x->s_tail, x->s_lanes);
  } else {
    c = nullptr;
  }
  critical_exit(g_critical_clock);
  return c;
}

// The timer region is held for the run. On the main thread (region 0: only in overdrive) it is let
// go around each clock function, which then runs as any other code of the main thread. On any other
// thread the run holds it whatever overdrive is (region -1) and its clock functions run inside it, as
// those of the timer thread's poll do: the main thread changes connections and monitors, and frees
// objects, inside the region, and so never while such a clock function is delivering through them
// (with overdrive off, when the main thread's region 0 locks nothing, that holds for the connections
// only: outlet_rm frees them when the region can be had).
void run_step(t_scheduler *x, double until) {
  evnum_incr();
  CurrentScope current(x);
  const auto run = [x, until](bool leave) {
    for (int i = 0; i < kRunLimit; ++i) {
      t_clock *c = take_due(x, until);
      if (!c) break;
      if (leave) {
        TimerRegionLeft left;
        clock_execute(c);
      } else {
        clock_execute(c);
      }
    }
    x->s_time = until;
  };
  if (systhread_ismainthread()) {
    TimerRegion region;
    run(true);
  } else {
    TimerRegion region(CRITICAL_GLOBAL_ALWAYS);
    run(false);
  }
}

bool is_scheduler(t_scheduler *x) {
  if (!x || x->s_magic != OB_MAGIC || !x->s_messlist) return false;
  return ob_class(reinterpret_cast<t_object *>(x))->c_sym == gensym("scheduler");
}

// The pending run: recorded by scheduler_run.
t_scheduler *s_pending = nullptr;
double s_pending_until = 0.0;

}  // namespace

YOL_BEGIN_C

t_scheduler *scheduler_new(void) {
  std::call_once(s_scheduler_once, build_class);
  if (!s_scheduler_ident) return nullptr;
  t_scheduler *x = static_cast<t_scheduler *>(newobject(s_scheduler_ident));
  if (!x) return nullptr;
  x->s_head = nullptr;
  x->s_tail = nullptr;
  for (t_clock *&lane : x->s_lanes) lane = nullptr;
  x->s_time = 0.0;
  return x;
}

void scheduler_run(t_scheduler *x, double until) {
  if (!is_scheduler(x)) {
    if (x) error("scheduler_run: not a scheduler");
    return;
  }
  // The run is carried out at once: nothing else would ever carry it out.
  s_pending = x;
  s_pending_until = until;
  t_scheduler *s = s_pending;
  s_pending = nullptr;
  run_step(s, s_pending_until);
}

void scheduler_settime(t_scheduler *x, double time) {
  if (x) x->s_time = time;
  else sched_settime_value(time);
}

void scheduler_gettime(t_scheduler *x, double *time) {
  if (x && time) *time = x->s_time;
}

double scheduler_gettime_global(void) { return sched_time(); }

void scheduler_free(t_scheduler *x) {
  if (!x) return;
  if (scheduler_get() == x) scheduler_set(nullptr);
  if (s_pending == x) s_pending = nullptr;
  clock_forgetscheduler(x);
}

YOL_END_C
