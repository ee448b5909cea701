// Queue elements, deferred calls, scheduled calls, spawned jobs and system queue elements.
//
// A queue element (t_qelem) is a call that any thread can request and that runs later, once, on the
// main thread: the main tick drains the low-priority queue, at most the queue throttle (10 by
// default) elements per tick. Setting an element that is already queued does nothing, so a burst
// of requests produces one call.
//
// Deferred calls move a message-method call (target, selector, count, atoms) to the main thread;
// scheduled calls make it at a scheduler time or after a delay; spawned jobs run a function from
// the low-priority queue for as long as it asks to run again. All of them copy the atoms, so the
// caller may reuse its array at once. A deferred or scheduled call whose target is freed before it
// runs is cancelled (or, for calls that are not cancelled, skipped): the target is never touched
// after it has been freed.
#ifndef YOL_EXT_QELEM_H
#define YOL_EXT_QELEM_H

#include "yol/ext_mess.h"

YOL_BEGIN_C

typedef struct qelem t_qelem;
typedef struct _defer t_defer;
typedef struct _spawn t_spawn;
typedef struct _sysqelem t_sysqelem;

// The call shape of deferred and scheduled calls.
typedef void (*t_defer_fn)(t_object *target, t_symbol *s, t_atom_long argc, t_atom *argv);
// A spawned job's function: below 0 ends the job, 0 runs it again on the next tick, above 0 runs it
// again that many ms later.
typedef t_atom_long (*t_spawn_fn)(t_object *target, t_symbol *s, t_atom_long argc, t_atom *argv);
// A spawned job's free function, called with the job record when the job ends.
typedef void (*t_spawn_freefn)(t_spawn *job, t_symbol *s, t_atom_long argc, t_atom *argv);

// ---- Queue elements ---------------------------------------------------------------------------------

t_qelem *qelem_new(void *arg, method fn);  // not queued, no owner; fn is called as fn(arg)
void qelem_set(t_qelem *q);                // appends it, unless it is queued already
void qelem_front(t_qelem *q);              // (re)queues it at the front
void qelem_unset(t_qelem *q);              // takes it out; nothing when not queued
void qelem_free(t_qelem *q);               // unsets and frees; null does nothing

// ---- Deferred calls -----------------------------------------------------------------------------------
//
// Each answers the record it queued, or null when the call was made at once.

// At once when called on the main thread (and fn is not null); otherwise queued at the front.
t_defer *defer(void *target, method fn, t_symbol *s, short argc, t_atom *argv);
t_defer *defer_low(void *target, method fn, t_symbol *s, short argc, t_atom *argv);    // back
t_defer *defer_medium(void *target, method fn, t_symbol *s, short argc, t_atom *argv); // see below
t_defer *defer_front(void *target, method fn, t_symbol *s, short argc, t_atom *argv);  // front
// Through the system queue (drained at the refresh rate).
t_defer *defer_sys_low(void *target, method fn, t_symbol *s, short argc, t_atom *argv);
// defer_medium: outside timer level as defer; at timer level at the back of the queue.

// ---- Scheduled calls ------------------------------------------------------------------------------------

void schedule(void *target, method fn, t_atom_long time, t_symbol *s, short argc, t_atom *argv);
void schedulef(void *target, method fn, double time, t_symbol *s, short argc, t_atom *argv);
void schedule_delay(void *target, method fn, t_atom_long delay, t_symbol *s, short argc, t_atom *argv);
void schedule_fdelay(void *target, method fn, double delay, t_symbol *s, short argc, t_atom *argv);
// At the time, the call is handed on to defer.
void schedule_defer(void *target, method fn, t_atom_long delay, t_symbol *s, short argc, t_atom *argv);
void schedule_fdefer(void *target, method fn, double delay, t_symbol *s, short argc, t_atom *argv);

// ---- Spawned jobs -----------------------------------------------------------------------------------------

// fn and freefn have the shapes t_spawn_fn and t_spawn_freefn. front: 1 queues at the front.
t_spawn *spawn_new(void *target, method fn, method freefn, t_symbol *s, short argc, t_atom *argv,
                   short front);
void spawn_kill(t_spawn *job);  // the job ends the next time it would run; null does nothing

#if defined(YOL_KERNEL)
// ---- Kernel calls that plug-ins do not reach ---------------------------------------------------------

void qelem_setowner(t_qelem *q, t_object *owner);  // the owner's freeing removes it from the queue
void qelem_idleset(t_qelem *q);
void qelem_idlefront(t_qelem *q);
void qelem_idleunset(t_qelem *q);
void qelem_idleunset_nolock(t_qelem *q);
void qelem_idlefree(t_qelem *q);
void qelem_unset_nolock(t_qelem *q);  // for callers that hold the queue lock
void qelem_critical_enter(void);
void qelem_critical_exit(void);
void sched_dequeue(void);                 // the main tick's drain of the low-priority queue
void sched_purgeqelems(t_object *owner);  // removes the queued elements of an object being freed

void defer_init(void);  // interns "idlepriority", hooks posting's deferral to defer

// ---- System queue elements (class "sysqelem", "nobox"): object_new(CLASS_NOBOX,
// gensym("sysqelem"), arg, fn, v1, v2); fn is called as fn(arg, element). ----
void sysqelem_initclass(void);
void sysqelem_set(t_sysqelem *x);
void sysqelem_unset(t_sysqelem *x);
void sysqelem_dequeue(void);  // the main tick's drain (at most 10, once per flush interval)
// The flush interval in ms (default 33.333333); the application's settings change it.
void sysqelem_setflushinterval(double ms);
double sysqelem_getflushinterval(void);
// The "refreshrate" message: a rate in hertz (0 is ignored); "getrefreshrate": 1000 / interval
// (0 when the interval is 0).
void sysqelem_setrefreshrate(double hz);
float sysqelem_getrefreshrate(void);
#endif

YOL_END_C

#endif
