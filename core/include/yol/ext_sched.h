// Clocks, the scheduler and private schedulers.
//
// A clock calls its function with its argument when the scheduler's logical time (a double, in
// milliseconds) reaches the clock's due time. Clocks are set and unset from any thread; their
// functions run on the thread that runs the scheduler poll.
//
// The kernel's current-time call clashes with the C library's clock_gettime. Inside the program it
// is defined as yol_clock_gettime; kernel code reaches it under its own name through the mapping
// below (which includes <time.h> first, so the C library's declaration is left untouched; code that
// needs the system call includes this header with YOL_NO_NAME_MAPPING, or uses std::chrono).
#ifndef YOL_EXT_SCHED_H
#define YOL_EXT_SCHED_H

#include <time.h>

#include "yol/ext_prefix.h"

YOL_BEGIN_C

typedef struct clock t_clock;
typedef struct scheduler t_scheduler;
typedef struct takeover t_takeover;

// ---- Clocks -------------------------------------------------------------------------------------

// A new clock that will call fn(arg). It belongs to the current private scheduler, if any.
t_clock *clock_new(void *arg, method fn);
void clock_unset(t_clock *x);                                // nothing for a clock not set
void clock_set(t_clock *x, t_atom_long time);                // absolute time
void clock_fset(t_clock *x, double time);                    // absolute time
void clock_fset2(t_clock *x, double time, double offset);    // due = time + offset
void clock_delay(t_clock *x, t_atom_long delay);             // negative delays count as 0
void clock_fdelay(t_clock *x, double delay);
void clock_fdelay2(t_clock *x, double delay, double offset); // due = now + delay + offset
void clock_getftime(double *time);
double yol_clock_gettime(void);  // the current logical time (see above)
void clock_free(t_clock *x);     // unsets and frees

#if defined(YOL_KERNEL) && !defined(YOL_NO_NAME_MAPPING)
#define clock_gettime yol_clock_gettime
#endif

// ---- The scheduler --------------------------------------------------------------------------------

void sched_suspend(void);
void sched_resume(void);
t_atom_long sched_isinpoll(void);
t_atom_long sched_isinqueue(void);
// Store the current value through *old (when not null), then set the new one unless it is -1.
void sched_setpollthrottle(t_atom_long value, t_atom_long *old);
void sched_setqueuethrottle(t_atom_long value, t_atom_long *old);
void sched_set_takeover(t_atom_long on);

// ---- Private schedulers -----------------------------------------------------------------------------

t_scheduler *scheduler_new(void);
t_scheduler *scheduler_set(t_scheduler *x);  // null: the global scheduler; answers the previous one
void scheduler_run(t_scheduler *x, double until);
void scheduler_settime(t_scheduler *x, double time);  // null: the global scheduler time
void scheduler_gettime(t_scheduler *x, double *time);

#if defined(YOL_KERNEL)
// ---- Kernel calls that plug-ins do not reach -------------------------------------------------------

void clock_setowner(t_clock *x, t_object *owner);  // the owner's freeing cancels the clock
void clock_execute(t_clock *x);                    // calls the function now
void sched_purge_set(t_object *x);
t_atom_long sched_purge_get(t_object *x);
void sched_purgeclocks(t_object *x);  // cancels every clock owned by x (the free path calls it)

void sched_init(void);
void sched_start(void);
void sched_midiinit(t_atom_long flag);
void sched_close(void);
void sched_poll(void);      // the poll of the main tick or the timer thread
void sched_takepoll(void);  // the poll proper (also the takeover run function's)
void sched_settime(void);   // the main tick's time update
void sched_stop(void);
void sched_restart(void);
t_atom_long sched_isstopped(void);
t_atom_long sched_ignorecancel(t_atom_long flag);
void sched_setslop(double value, double *old);  // -1.0 only reads
void sched_preempt(t_atom_long oldvalue, t_atom_long newvalue);
void sched_notifysuspend(void);
void sched_notifyresume(void);
struct _sysexception;
void sched_abort(struct _sysexception *record);
// Hands one MIDI packet of n bytes from port (a t_midiportinfo) to the MIDI input objects.
void sched_midipacket(void *port, const t_uint8 *bytes, double time, t_atom_long n);
void sched_printclocks(void);  // debugging dump of the global clock list

double scheduler_gettime_global(void);  // the global scheduler time
t_scheduler *scheduler_get(void);       // the current private scheduler, or null
// Carries out the pending run recorded by scheduler_run (at most 20 clocks); nothing when none.
void scheduler_runpending(void);
void scheduler_free(t_scheduler *x);

// One main tick, as the application's event loop runs it: the time update, the low-priority
// queue, the system queue, the memory upkeep and (overdrive off) the poll. Tests call it by hand.
// A tick reached from inside a tick returns at once.
void yol_tick(void);
// The main-tick counter: 1 at start-up, one more at the start of every tick.
extern t_uint32 g_yol_serialno;
t_uint32 yol_serialno(void);
#endif

YOL_END_C

#endif
