// Kernel-private side of the scheduler: the clock and private-scheduler records, the global
// scheduler state (time, settings and flags), the takeover record, the services the scheduler
// borrows from the timer thread and the MIDI system, and the MIDI input ring.
#ifndef YOL_SCHED_INTERNAL_H
#define YOL_SCHED_INTERNAL_H

#include "yol/ext_mess.h"
#include "yol/ext_midi.h"
#include "yol/ext_sched.h"

YOL_BEGIN_C

// ---- Records ----------------------------------------------------------------------------------------

enum {
  CLOCK_STATE_UNSET = -1,  // in no list
  CLOCK_STATE_LISTED = 0,  // in its scheduler's list (or dropped by sched_stop)
  CLOCK_STATE_HELD = 1     // held by the custom clock source c_source
};

// Express lanes of a clock list; each lane holds about a quarter of the clocks of the one below.
enum { CLOCK_LANES = 7 };

struct clock {
  t_messlist *c_messlist;  // short object header
  t_ptr_uint c_magic;
  t_clock *c_next;         // next clock of the list it sits in
  void *c_arg;             // handed to the function
  method c_fn;             // called as c_fn(c_arg)
  t_int32 c_state;         // CLOCK_STATE_...
  double c_due;            // requested time plus offset
  double c_logical;        // requested time
  t_scheduler *c_sched;    // private scheduler, or null for the global one
  t_object *c_owner;       // whose freeing cancels the clock, or null
  t_object *c_source;      // the custom clock source while held (CLOCK_STATE_HELD)
  // Bookkeeping of the purge and of private schedulers (under the clock region): clocks that have
  // an owner are linked in one list, clocks of private schedulers in another.
  t_clock *c_prev;  // previous clock of its list (null at the head and in no list)
  t_clock *c_ownprev, *c_ownnext;
  t_clock *c_schedprev, *c_schednext;
  // The express lanes of its list (a skip list over c_next): the clock stands on lanes 0 to
  // c_lanes - 1, each a doubly linked sublist in the list's order, so that setting finds its place
  // without walking the list and unsetting takes it out at once.
  t_int32 c_lanes;
  t_clock *c_lnext[CLOCK_LANES];
  t_clock *c_lprev[CLOCK_LANES];
};

struct scheduler {
  t_messlist *s_messlist;  // short object header
  t_ptr_uint s_magic;
  t_clock *s_head;         // clock list sorted by due time
  t_clock *s_tail;         // its last clock
  t_clock *s_lanes[CLOCK_LANES];  // the first clock of each express lane
  double s_time;           // its current time
};

// The record offered to an outside audio engine through the symbol "__takeover". It also holds
// the global scheduler time. Fields are native (pointer-sized pointers, machine byte order).
struct takeover {
  void (*t_run)(void);                // runs the scheduler on the engine's thread
  void (*t_switch)(t_atom_long on);  // sched_set_takeover
  double t_time;                      // the global scheduler time, ms
  double t_samplesperms;              // 44.1
  double t_mspersample;               // 1 / 44.1
  double t_samplesperms2;
  double t_mspersample2;
  t_int32 *t_zero;                    // a word the kernel keeps at 0
  t_uint8 *t_timerlevel;              // the timer-level flag
  t_uint8 *t_overdrive;               // the overdrive flag
};

extern t_takeover g_sched_takeover;
extern t_clock *g_sched_clocks;     // head of the global clock list
extern t_clock *g_sched_clocktail;  // its last clock
extern t_clock *g_sched_clocklanes[CLOCK_LANES];  // the first clock of each of its express lanes

// Takes a clock out of the list it sits in (head, tail, lanes) and marks it not set (clock region
// held).
void clocklist_unlink(t_clock **head, t_clock **tail, t_clock **lanes, t_clock *c);
// Takes the head off a list and marks it not set (clock region held); null when the list is empty.
static inline t_clock *clocklist_pophead(t_clock **head, t_clock **tail, t_clock **lanes) {
  t_clock *c = *head;
  if (c) clocklist_unlink(head, tail, lanes, c);
  return c;
}
// Drops a whole list: its clocks keep their state and belong to no list (clock region held).
void clocklist_drop(t_clock **head, t_clock **tail, t_clock **lanes);

// The global scheduler time (the time field of the takeover record).
static inline double sched_time(void) { return g_sched_takeover.t_time; }
static inline void sched_settime_value(double t) { g_sched_takeover.t_time = t; }

// ---- Settings and flags -------------------------------------------------------------------------------

t_atom_long sched_pollthrottle(void);   // 20 by default
t_atom_long sched_queuethrottle(void);  // 10 by default
double sched_slop(void);                // 25.0 by default
t_atom_long sched_issuspended(void);
// The in-queue flag: the low-priority queue sets it while it runs; answers the previous value.
t_atom_long sched_setinqueue(t_atom_long on);
t_atom_long sched_takeover_on(void);
// Puts every setting and flag back to its start-up value and drops the global clock list
// (the clocks in it are left as sched_stop leaves them). For tests.
void sched_reset(void);

// ---- Services borrowed from the timer -----------------------------------------------------------------
//
// The timer thread installs its calls at its start-up. Until then the scheduler reads a plain
// timer time kept here (what tests crank by hand), and start and stop do nothing.
typedef struct _sched_timerhooks {
  double (*gettime)(void);       // the timer's current logical time
  void (*settime)(double time);  // sets it
  void (*start)(void);
  void (*stop)(void);
  void (*takeaction)(void);      // the takeover run function
} t_sched_timerhooks;
void sched_settimerhooks(const t_sched_timerhooks *hooks);  // null: back to the plain time
void sched_gettimerhooks(t_sched_timerhooks *hooks);
double sched_timertime(void);           // the timer's current time, through the hooks
void sched_settimertime(double time);   // sets it, through the hooks

// ---- Services borrowed from the MIDI system -------------------------------------------------------------

// The port record (t_midiportinfo) is the MIDI system's, in yol/ext_midi.h: the decoder keeps its
// running state there and adds the port's channel offset to every channel it delivers.

// The input classes whose instance lists the hand-over delivers to.
enum {
  MIDICLASS_MIDIIN, MIDICLASS_NOTEIN, MIDICLASS_POLYIN, MIDICLASS_CTLIN, MIDICLASS_PGMIN,
  MIDICLASS_TOUCHIN, MIDICLASS_BENDIN, MIDICLASS_SYSEXIN, MIDICLASS_RTIN, MIDICLASS_COUNT
};

typedef struct _sched_midihooks {
  t_atom_long (*usingdriver)(void);               // nonzero when a driver is loaded
  t_atom_long (*haslisteners)(t_atom_long cls);   // nonzero when the class's instance list is not empty
  // Bytes to midiin, sysexin and rtin objects (midiin_iterate).
  void (*iterate)(t_atom_long cls, t_midiportinfo *port, const t_uint8 *bytes, t_atom_long count);
  // One or two values and the channel (from 1) to the channel-message objects.
  void (*iterate1)(t_atom_long cls, t_midiportinfo *port, t_atom_long v, t_atom_long channel);
  void (*iterate2)(t_atom_long cls, t_midiportinfo *port, t_atom_long v1, t_atom_long v2,
                   t_atom_long channel);
  void (*init)(void);  // sysmidi_init
  void (*stop)(void);  // sysmidi_stop
} t_sched_midihooks;
void sched_setmidihooks(const t_sched_midihooks *hooks);  // null: no MIDI system
void sched_getmidihooks(t_sched_midihooks *hooks);

// ---- The MIDI input ring ---------------------------------------------------------------------------------
//
// Driver threads write packets (sysmidi_enqbigpacket, yol/ext_midi.h); the poll reads one per pass.
// A packet's bytes stay in the ring, untouched, until the next read.

// Clears the port of every unread packet that names it, so that a deleted port's record is never
// reached (the decoder skips packets without a port).
void midiring_forgetport(t_midiportinfo *port);
// Called (from the writer's thread, outside the ring's lock) when a packet is dropped for want of
// room and none was counted since the last midiring_takedropped. Default: none.
void midiring_setdropnotify(void (*fn)(void));
// The number of packets dropped since the last call; back to 0.
t_atom_long midiring_takedropped(void);
void midiring_clear(void);

// ---- The free path ----------------------------------------------------------------------------------------

// The custom clock sources' unset (a clock held by a source): takes the clock from the source's
// pending list and sets its state to -1 (or unsets it from its scheduler when the source does not
// hold it). Default: the clock is unset from its scheduler.
void sched_setsourceunset(void (*fn)(t_object *source, t_clock *clock));
// Custom clock sources report their pending clocks of an object being freed through this: called
// by sched_purgeclocks with the object, for every source. Default: none.
void sched_setsourcepurge(void (*fn)(t_object *owner));
// Releases a scheduled-call record whose clock a purge took out (the deferred-call code installs
// it): answers nonzero when the clock's argument was such a record and has been released
// together with the clock. Default: none.
void sched_setschedulepurge(t_atom_long (*fn)(t_clock *clock));

// Runs fn(arg) later on the main thread: the deferred-call code installs its deferral here, which
// the stack-overflow report of sched_abort goes through. Default: at once.
void sched_setdefer(void (*fn)(void (*fn)(void *), void *arg));

// Answers nonzero while Command and period are held (the application shell installs it). Default:
// never. g_sched_disableschedstop (the preference that disables the stop) turns the test off.
void sched_setcmdperiod(t_atom_long (*fn)(void));
extern t_uint8 g_sched_disableschedstop;

// A private scheduler is being freed: its clocks come off its list, and every clock that belonged
// to it belongs to the global scheduler from now on.
void clock_forgetscheduler(t_scheduler *x);

// Installs the scheduler's hooks into the free path and the send path's abort handler; called by
// sched_init.
void sched_installhooks(void);

// ---- The main tick ----------------------------------------------------------------------------------------

// The queue steps of the main tick (the low-priority queue and the system queue); installed by
// their owners. Default: nothing.
void tick_setqueues(void (*dequeue)(void), void (*sysdequeue)(void));

YOL_END_C

#endif
