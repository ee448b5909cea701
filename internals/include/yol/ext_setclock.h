// Custom clock sources: the setclock object.
//
// A setclock is a named time base in milliseconds. Its own time follows messages ("pass", "add"),
// an external synchronisation time ("ext", "smpte"), its own ticks divided by a factor ("mul"), or
// the scheduler's time smoothly between incoming steps ("interp"). Clocks of the scheduler can be
// scheduled on a setclock with setclock_fdelay: they then wait in the setclock's own pending list
// and fire when its time reaches their due time. clock_unset, clock_free and setting the clock on
// the scheduler again take such a clock back from the setclock.
//
//   t_setclock *sc = (t_setclock *)gensym("beat")->s_thing;   // a setclock named "beat"
//   setclock_fdelay(sc, x->clock, 50.);                         // fires at beat's time + 50
//   double now = setclock_fgettime(sc);                         // the time the clock runs on
//
// A null setclock means the scheduler: the calls then act as clock_fdelay, clock_unset and
// clock_gettime.
#ifndef YOL_EXT_SETCLOCK_H
#define YOL_EXT_SETCLOCK_H

#include "yol/ext_mess.h"
#include "yol/ext_outlet.h"
#include "yol/ext_sched.h"

YOL_BEGIN_C

typedef struct _setclock t_setclock;

// Modes of a setclock.
enum {
  SETCLOCK_MODE_NONE = 0,   // not valid (bad mode name, or the name belongs to another object)
  SETCLOCK_MODE_PASS = 1,   // time = each input
  SETCLOCK_MODE_ADD = 2,    // time += each input
  SETCLOCK_MODE_EXT = 4,    // the external synchronisation time
  SETCLOCK_MODE_INTERP = 5, // interpolated between incoming steps
  SETCLOCK_MODE_MUL = 6,    // own ticks, the interval divided by the factor
  SETCLOCK_MODE_SMPTE = 7   // the external SMPTE time
};

struct _setclock {
  t_object s_ob;            // header; its first outlet is the time outlet
  t_clock *s_tick;          // calls the tick (none for a shadow)
  t_clock *s_pending;       // clocks scheduled on this setclock, by due time
  t_symbol *s_name;         // bound to the object while it owns the name
  t_int32 s_mode;           // SETCLOCK_MODE_...
  double s_time;            // own time, ms
  double s_reftime;         // mul: scheduler time at set-up; interp: scheduler time of the last step
  double s_factor;          // mul, default 1
  double s_interval;        // update interval, ms, default 5 (0.001 ... 50000)
  double s_step;            // mul: whole ms per tick; interp: time per tick in 1/1024 ms
  double s_remainder;       // mul: added to the accumulator per tick
  double s_accum;           // mul: summed remainders; interp: the time in 1/1024 ms
  double s_laststep;        // interp: the last step value
  double s_base;            // interp: the time at the last step
  t_setclock *s_driver;     // whose time schedules the ticks; none: the scheduler
  t_setclock *s_next;       // next in the list of all setclocks
  t_setclock *s_owner;      // for a shadow: the setclock that owns the name
  t_symbol *s_modesym;      // the mode name from the arguments
  // Clocks set with no delay while this setclock runs its due clocks: they wait for the next tick
  // (a clock that sets itself again with no delay would otherwise keep the run going forever).
  t_clock *s_later;
  t_int32 s_running;        // nonzero while the due clocks run
  t_outlet *s_out;
};

// Schedules c on x after delay ms of x's time (x null: clock_fdelay). The clock first leaves
// wherever it waits; among clocks due at the same time it fires last.
void setclock_fdelay(t_setclock *x, t_clock *c, double delay);
void setclock_delay(t_setclock *x, t_clock *c, t_atom_long delay);
// Takes c off x (when it waits there) or off the scheduler (when it waits there). Answers x.
void *setclock_unset(t_setclock *x, t_clock *c);
// The time clocks on x run on: the scheduler's time for a null x, mode 0 and interp; the own time
// in pass, add and mul; the external (SMPTE) time in ext (smpte).
double setclock_fgettime(t_setclock *x);
t_atom_long setclock_getftime(t_setclock *x, double *time);  // stores the time; answers 0
t_atom_long setclock_gettime(t_setclock *x);                 // the time truncated toward zero

// The external synchronisation time and the external SMPTE time, ms, kept by whatever external
// time source runs.
extern double g_oms_externaltime;
extern double g_oms_extsmptetime;

// Registers the class "setclock", hands its constructor to the object maker and takes over the
// scheduler's hand-off of clocks held by a setclock. Once; safe to call again.
void setclock_init(void);

YOL_END_C

#endif
