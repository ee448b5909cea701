// Kernel-private side of the timer thread.
//
// The timer thread fires every interval (1 ms by default). Each firing reads the host clock, pulls
// the timer time back onto it when the two differ by more than one interval (so a stalled thread
// resumes from now, without catch-up firings), runs the scheduler poll itself while overdrive is
// on, and advances the timer time by the interval. The task is re-armed for the interval truncated
// to whole milliseconds, counted from the previous wake-up unless a resynchronisation cleared it.
//
// The timer time (a double, ms) is read and written atomically from any thread.
#ifndef YOL_SYSTIMER_INTERNAL_H
#define YOL_SYSTIMER_INTERNAL_H

#include "yol/ext_systime.h"

YOL_BEGIN_C

// The interval in ms (bound by the preferences). Read and write it through systimer_setinterval and
// systimer_getinterval, which access it atomically.
extern double g_timer_increment;

// Takes the host time base (when not yet taken) and installs the timer's calls into the scheduler
// (again, when called again). Start-up calls it before the scheduler's own set-up; it starts no
// thread: the application's start-up does that (sched_start).
void systimer_init(void);

void systimer_start(void);  // if not started: timer time 0, start the thread
void systimer_stop(void);   // if started: stop the thread and wait for it to end
t_atom_long systimer_started(void);
void systimer_reset(void);              // timer time 0
void systimer_settime(double ms);       // sets the timer time; not a finite number: posts an error
double systimer_time(void);             // the timer time
void systimer_setinterval(double ms);   // below 1.0 or not a finite number: 1.0
double systimer_getinterval(void);

// The overdrive poll a firing runs: tries the global region, never waits; skips when it is busy.
void systimer_pollaction(void);
// The takeover run function an outside engine calls on its own thread.
void systimer_takeaction(void);

// ---- For tests and the start-up of other hosts ------------------------------------------------------

// Replaces the host clock by fn (milliseconds since the base); null: the real clock again.
typedef double (*t_systimer_hostclock)(void);
void systimer_sethostclock(t_systimer_hostclock fn);

// Replaces the polls the timer runs (the overdrive poll and the takeover's poll proper); a null
// entry puts back the scheduler's own (sched_poll, sched_takepoll).
void systimer_setpolls(void (*poll)(void), void (*takepoll)(void));

// One firing of the task on the calling thread, as the timer thread runs it. Answers the delay in
// whole ms until the next firing; *resynced (when not null) tells whether the firing pulled the time
// back onto the host clock (the next arming then counts from now).
t_atom_long systimer_fire(t_atom_long *resynced);

// Firings of the running thread so far, and those that resynchronised (for tests and diagnostics).
t_atom_long systimer_firecount(void);
t_atom_long systimer_resynccount(void);

// Converts a tick count into systime_ms's coarse milliseconds.
t_uint32 systime_tickstoms(t_uint32 ticks);

YOL_END_C

#endif
