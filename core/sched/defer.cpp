// Deferred calls, scheduled calls and spawned jobs.
//
// Every record owns a copy of the message's atoms and releases it when it is done. A record that
// names a target keeps a weak reference to it: the target's freeing (through the free path) marks
// the reference gone, and a call whose target is gone is skipped. The target's memory is never
// read after it has been freed. Deferred calls (other than "idlepriority" ones and those of the
// system queue) are moreover cancelled by the free path, and scheduled calls go with their clocks.
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "obj/selectorcall.h"
#include "obj/appflags.h"
#include "obj/class_internal.h"
#include "obj/console.h"
#include "obj/obex_internal.h"
#include "sched/qelem_internal.h"
#include "sched/sched_internal.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_systhread.h"

namespace {

t_symbol *idlepriority() {
  static t_symbol *s = gensym("idlepriority");
  return s;
}

// ---- Weak references ----------------------------------------------------------------------------------

// Target -> the first reference to it; the references to one target are chained. The lock is a
// leaf: nothing is called while it is held.
std::mutex s_weaklock;
std::unordered_map<t_object *, t_weakref *> *s_weak = nullptr;
t_atom_long s_weakcount = 0;

inline bool is_object(const t_object *x) { return x && x->o_magic == OB_MAGIC && x->o_messlist; }

inline bool timer_level() { return g_timer_in_isr || inISR; }

// ---- Records ------------------------------------------------------------------------------------------

// A copy of n atoms in a fresh block; null when n is 0 (or without memory: *n becomes 0).
t_atom *copy_atoms(short *n, const t_atom *argv) {
  if (*n <= 0 || !argv) {
    *n = 0;
    return nullptr;
  }
  const t_ptr_size bytes = static_cast<t_ptr_size>(*n) * sizeof(t_atom);
  t_atom *a = static_cast<t_atom *>(sysmem_newptr(bytes));
  if (!a) {
    *n = 0;
    return nullptr;
  }
  std::memcpy(a, argv, bytes);
  return a;
}

void defer_free(t_defer *x) {
  weakref_detach(&x->d_ref);
  if (x->d_argv) sysmem_freeptr(x->d_argv);
  if (x->d_sys) {
    // Freeing the element takes it off the system queue first.
    if (x->d_element) object_free(x->d_element);
  } else {
    qelem_free(static_cast<t_qelem *>(x->d_element));
  }
  sysmem_freeptr(x);
}

// The system queue calls its elements' functions with (argument, element).
void defer_execute_sys(t_defer *x, t_sysqelem *) { defer_execute(x); }

t_defer *defer_make(void *target, method fn, t_symbol *s, short argc, const t_atom *argv, bool sys) {
  t_defer *x = static_cast<t_defer *>(sysmem_newptrclear(sizeof(t_defer)));
  if (!x) return nullptr;
  x->d_target = static_cast<t_object *>(target);
  x->d_sel = s;
  x->d_fn = fn;
  short n = argc;
  x->d_argv = copy_atoms(&n, argv);
  x->d_argc = n;
  x->d_sys = sys ? 1 : 0;
  weakref_attach(&x->d_ref, x->d_target);
  if (sys) {
    sysqelem_initclass();
    x->d_element = object_new(gensym("nobox"), gensym("sysqelem"), x, yol_method(&defer_execute_sys),
                              nullptr, nullptr);
  } else {
    t_qelem *q = qelem_new(x, yol_method(&defer_execute));
    x->d_element = q;
    // Freeing the target cancels the call, except for "idlepriority" calls.
    if (q && s != idlepriority() && is_object(x->d_target)) qelem_setowner(q, x->d_target);
  }
  if (!x->d_element) {
    defer_free(x);
    return nullptr;
  }
  return x;
}

enum class Where { Front, Back, Sys };

t_defer *defer_queue(void *target, method fn, t_symbol *s, short argc, t_atom *argv, Where where) {
  t_defer *x = defer_make(target, fn, s, argc, argv, where == Where::Sys);
  if (!x) return nullptr;
  switch (where) {
    case Where::Front: qelem_front(static_cast<t_qelem *>(x->d_element)); break;
    case Where::Back: qelem_set(static_cast<t_qelem *>(x->d_element)); break;
    case Where::Sys: sysqelem_set(static_cast<t_sysqelem *>(x->d_element)); break;
  }
  return x;
}

inline void call(method fn, t_object *target, t_symbol *s, t_atom_long argc, t_atom *argv) {
  selector_call<t_defer_fn>(fn, target, s, argc, argv);
}

// Releases a record on every way out of its call (a call abandoned by a stack overflow included).
template <class T, void (*Free)(T *)>
struct FreeOnExit {
  T *x;
  ~FreeOnExit() { Free(x); }
};

// ---- Scheduled calls ----------------------------------------------------------------------------------

void schedule_free(t_schedule *x) {
  if (x->s_argv) sysmem_freeptr(x->s_argv);
  t_clock *c = x->s_clock;
  sysmem_freeptr(x);
  if (c) clock_free(c);
}

void schedule_execute(t_schedule *x) {
  FreeOnExit<t_schedule, schedule_free> guard{x};
  if (x->s_gone || !x->s_fn) return;
  if (x->s_defer)
    defer(x->s_target, x->s_fn, x->s_sel, x->s_argc, x->s_argv);
  else
    call(x->s_fn, x->s_target, x->s_sel, x->s_argc, x->s_argv);
}

t_schedule *schedule_make(void *target, method fn, t_symbol *s, short argc, t_atom *argv, bool deferring) {
  t_schedule *x = static_cast<t_schedule *>(sysmem_newptrclear(sizeof(t_schedule)));
  if (!x) return nullptr;
  x->s_target = static_cast<t_object *>(target);
  x->s_sel = s;
  x->s_fn = fn;
  short n = argc;
  x->s_argv = copy_atoms(&n, argv);
  x->s_argc = n;
  x->s_defer = deferring ? 1 : 0;
  x->s_clock = clock_new(x, yol_method(&schedule_execute));
  if (!x->s_clock) {
    schedule_free(x);
    return nullptr;
  }
  // A live target owns the clock: its freeing takes the clock out and releases this record.
  if (x->s_target) {
    if (is_object(x->s_target))
      clock_setowner(x->s_clock, x->s_target);
    else
      x->s_gone = 1;
  }
  return x;
}

// The clocks' purge hands over the clocks it took out: a scheduled call's record goes with its clock.
t_atom_long schedule_purge(t_clock *c) {
  if (!c || c->c_fn != yol_method(&schedule_execute)) return 0;
  schedule_free(static_cast<t_schedule *>(c->c_arg));
  return 1;
}

void schedule_at(void *target, method fn, double delay, bool clamp, t_symbol *s, short argc, t_atom *argv,
                 bool deferring) {
  t_schedule *x = schedule_make(target, fn, s, argc, argv, deferring);
  if (!x) return;
  if (clamp && delay < 0) delay = 0;
  clock_fdelay(x->s_clock, delay);
}

// ---- Spawned jobs -------------------------------------------------------------------------------------

void spawn_free(t_spawn *x) {
  weakref_detach(&x->p_ref);
  qelem_free(x->p_element);
  if (x->p_clock) clock_free(x->p_clock);
  if (x->p_freefn) selector_call<t_spawn_freefn>(x->p_freefn, x, x->p_sel, x->p_argc, x->p_argv);
  if (x->p_argv) sysmem_freeptr(x->p_argv);
  sysmem_freeptr(x);
}

void spawn_requeue(t_spawn *x) {
  if (x->p_front)
    qelem_front(x->p_element);
  else
    qelem_set(x->p_element);
}

void spawn_run(t_spawn *x) {
  if (x->p_killed || !weakref_ok(&x->p_ref) || !x->p_fn) {
    spawn_free(x);
    return;
  }
  t_atom_long r;
  {
    // A call abandoned by a stack overflow ends the job.
    struct Guard {
      t_spawn *x;
      bool done;
      ~Guard() {
        if (!done) spawn_free(x);
      }
    } guard{x, false};
    r = selector_call<t_spawn_fn>(x->p_fn, x->p_target, x->p_sel, x->p_argc, x->p_argv);
    guard.done = true;
  }
  if (r < 0) {
    spawn_free(x);
    return;
  }
  x->p_result = static_cast<t_int32>(r);
  if (r == 0)
    spawn_requeue(x);
  else
    clock_delay(x->p_clock, r);
}

// The clock fires on the poll's thread: the job goes back to the queue, where it runs (or, killed,
// ends) on the main thread.
void spawn_clock(t_spawn *x) { spawn_requeue(x); }

// ---- Posting's deferral -------------------------------------------------------------------------------

// The deferral of error_sym and post_sym.
t_yol_err obex_defer(t_object *x, method fn, t_symbol *s, t_atom_long argc, t_atom *argv) {
  defer_medium(x, fn, s, static_cast<short>(argc), argv);
  return YOL_ERR_NONE;
}

void plain_call(t_object *target, t_symbol *s, t_atom_long, t_atom *) {
  reinterpret_cast<void (*)(void *)>(s)(target);
}

}  // namespace

YOL_BEGIN_C

// ---- Weak references ----------------------------------------------------------------------------------

void weakref_attach(t_weakref *r, t_object *target) {
  r->w_target = target;
  r->w_prev = r->w_next = nullptr;
  r->w_linked = 0;
  r->w_gone = 0;
  if (!target) return;
  if (!is_object(target)) {
    r->w_gone = 1;
    return;
  }
  // The purge flag makes the target's freeing reach weakref_purge.
  sched_purge_set(target);
  std::lock_guard<std::mutex> lock(s_weaklock);
  if (!s_weak) s_weak = new std::unordered_map<t_object *, t_weakref *>();
  t_weakref *&head = (*s_weak)[target];
  r->w_next = head;
  if (head) head->w_prev = r;
  head = r;
  r->w_linked = 1;
  ++s_weakcount;
}

void weakref_detach(t_weakref *r) {
  if (!r->w_linked) return;
  std::lock_guard<std::mutex> lock(s_weaklock);
  if (!r->w_linked) return;
  if (r->w_prev) {
    r->w_prev->w_next = r->w_next;
  } else {
    auto it = s_weak->find(r->w_target);
    if (it != s_weak->end()) {
      if (r->w_next)
        it->second = r->w_next;
      else
        s_weak->erase(it);
    }
  }
  if (r->w_next) r->w_next->w_prev = r->w_prev;
  r->w_prev = r->w_next = nullptr;
  r->w_linked = 0;
  --s_weakcount;
}

t_atom_long weakref_ok(const t_weakref *r) {
  std::lock_guard<std::mutex> lock(s_weaklock);
  return r->w_gone ? 0 : 1;
}

void weakref_purge(t_object *target) {
  if (!target) return;
  std::lock_guard<std::mutex> lock(s_weaklock);
  if (!s_weak) return;
  auto it = s_weak->find(target);
  if (it == s_weak->end()) return;
  for (t_weakref *r = it->second; r;) {
    t_weakref *next = r->w_next;
    r->w_gone = 1;
    r->w_target = nullptr;
    r->w_prev = r->w_next = nullptr;
    r->w_linked = 0;
    --s_weakcount;
    r = next;
  }
  s_weak->erase(it);
}

t_atom_long weakref_count(void) {
  std::lock_guard<std::mutex> lock(s_weaklock);
  return s_weakcount;
}

// ---- Deferred calls -----------------------------------------------------------------------------------

void defer_execute(t_defer *x) {
  FreeOnExit<t_defer, defer_free> guard{x};
  if (!x->d_fn || !weakref_ok(&x->d_ref)) return;
  call(x->d_fn, x->d_target, x->d_sel, x->d_argc, x->d_argv);
}

t_defer *defer(void *target, method fn, t_symbol *s, short argc, t_atom *argv) {
  if (fn && systhread_ismainthread()) {
    call(fn, static_cast<t_object *>(target), s, argc, argv);
    return nullptr;
  }
  return defer_queue(target, fn, s, argc, argv, Where::Front);
}

t_defer *defer_low(void *target, method fn, t_symbol *s, short argc, t_atom *argv) {
  return defer_queue(target, fn, s, argc, argv, Where::Back);
}

t_defer *defer_medium(void *target, method fn, t_symbol *s, short argc, t_atom *argv) {
  if (!timer_level()) return defer(target, fn, s, argc, argv);
  return defer_queue(target, fn, s, argc, argv, Where::Back);
}

t_defer *defer_front(void *target, method fn, t_symbol *s, short argc, t_atom *argv) {
  return defer_queue(target, fn, s, argc, argv, Where::Front);
}

t_defer *defer_sys_low(void *target, method fn, t_symbol *s, short argc, t_atom *argv) {
  return defer_queue(target, fn, s, argc, argv, Where::Sys);
}

void defer_plaincall(void (*fn)(void *), void *arg) {
  if (!fn) return;
  if (systhread_ismainthread()) {
    fn(arg);
    return;
  }
  // The function travels in the selector word and its argument in the target word; the record
  // has no weak reference (the argument need not be an object).
  t_defer *x = static_cast<t_defer *>(sysmem_newptrclear(sizeof(t_defer)));
  if (!x) return;
  x->d_target = static_cast<t_object *>(arg);
  x->d_sel = reinterpret_cast<t_symbol *>(reinterpret_cast<void *>(fn));
  x->d_fn = yol_method(&plain_call);
  x->d_plain = 1;
  t_qelem *q = qelem_new(x, yol_method(&defer_execute));
  if (!q) {
    sysmem_freeptr(x);
    return;
  }
  x->d_element = q;
  qelem_front(q);
}

// ---- Scheduled calls ----------------------------------------------------------------------------------

void schedule(void *target, method fn, t_atom_long time, t_symbol *s, short argc, t_atom *argv) {
  schedule_at(target, fn, static_cast<double>(time) - yol_clock_gettime(), true, s, argc, argv, false);
}

void schedulef(void *target, method fn, double time, t_symbol *s, short argc, t_atom *argv) {
  schedule_at(target, fn, time - yol_clock_gettime(), true, s, argc, argv, false);
}

void schedule_delay(void *target, method fn, t_atom_long delay, t_symbol *s, short argc, t_atom *argv) {
  schedule_at(target, fn, static_cast<double>(delay), true, s, argc, argv, false);
}

void schedule_fdelay(void *target, method fn, double delay, t_symbol *s, short argc, t_atom *argv) {
  schedule_at(target, fn, delay, false, s, argc, argv, false);
}

void schedule_defer(void *target, method fn, t_atom_long delay, t_symbol *s, short argc, t_atom *argv) {
  schedule_at(target, fn, static_cast<double>(delay), true, s, argc, argv, true);
}

void schedule_fdefer(void *target, method fn, double delay, t_symbol *s, short argc, t_atom *argv) {
  schedule_at(target, fn, delay, false, s, argc, argv, true);
}

// ---- Spawned jobs -------------------------------------------------------------------------------------

t_spawn *spawn_new(void *target, method fn, method freefn, t_symbol *s, short argc, t_atom *argv, short front) {
  t_spawn *x = static_cast<t_spawn *>(sysmem_newptrclear(sizeof(t_spawn)));
  if (!x) return nullptr;
  x->p_target = static_cast<t_object *>(target);
  x->p_sel = s;
  x->p_fn = fn;
  short n = argc;
  x->p_argv = copy_atoms(&n, argv);
  x->p_argc = n;
  x->p_front = front ? 1 : 0;
  weakref_attach(&x->p_ref, x->p_target);
  x->p_element = qelem_new(x, yol_method(&spawn_run));
  x->p_clock = clock_new(x, yol_method(&spawn_clock));
  if (!x->p_element || !x->p_clock) {
    spawn_free(x);  // the free function is not set yet
    return nullptr;
  }
  x->p_freefn = freefn;
  spawn_requeue(x);
  return x;
}

void spawn_kill(t_spawn *job) {
  if (job) job->p_killed = 1;
}

// ---- Start-up -----------------------------------------------------------------------------------------

void defer_init(void) {
  idlepriority();
  sysqelem_initclass();
  qelem_installhooks();
  sched_setschedulepurge(schedule_purge);
  post_setdefer(defer_plaincall);
  sched_setdefer(defer_plaincall);
  t_obex_hooks oh;
  obex_gethooks(&oh);
  oh.defer = obex_defer;
  obex_sethooks(&oh);
}

YOL_END_C
