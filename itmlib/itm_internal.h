// Transports, transport clocks and time values: the records, and the calls the three share.
#ifndef YOL_ITM_INTERNAL_H
#define YOL_ITM_INTERNAL_H

#include "yol/ext_hashtab.h"
#include "yol/ext_itm.h"
#include "yol/ext_linklist.h"
#include "yol/ext_sched.h"

YOL_BEGIN_C

// The tempo-and-position record offered to an outside plug-in host through "##plugsync_host##".
// Native byte order, pointer-sized pointers.
typedef struct _itm_sync {
  double zero;
  double refresh1;          // set to 0 by each refresh
  double refresh2;          // set to 0 by each refresh
  double quarters;          // position in quarter notes
  t_int32 beatsperbar;
  t_int32 beatunit;
  float beatfraction;       // 4 / beat unit
  t_int32 beat;             // within the bar, from 1
  t_int32 bar;              // from 1
  double beatphase;         // ticks within the beat / resolution
  double samplesperquarter; // 2646000 / tempo
  t_int32 running;
  t_int32 flags;            // 0 at creation, 30 after each refresh
  void (*refresh)(struct _itm_sync *rec, void *ignored);
  t_itm *itm;
  t_int32 unused;
} t_itm_sync;

struct _itm {
  t_object ob;
  t_symbol *name;
  t_linklist *regular;     // one-shot transport clocks, by position
  t_linklist *permanent;   // permanent transport clocks, by position
  double timebase;         // scheduler time at the last sync
  double tickbase;         // position at the last sync
  double override;         // position of the transport clock that runs; 0 when none
  t_clock *tickclock;      // runs the regular list
  t_clock *permclock;      // runs the permanent list and the current event list
  t_int32 running;
  t_int32 ticklimit;       // most regular clocks run per tick
  t_itmclock *permcursor;
  t_uint8 permreseek;
  double tempo;
  double ticksperms;
  double mspertick;
  t_int32 beatsperbar;
  t_int32 beatunit;
  t_hashtab *eventlists;   // name -> t_linklist
  t_linklist *eventlist;   // current; null when none
  t_uint8 eventreseek;
  t_uint8 stop;            // set by a seek while clocks run
  t_itmclock *eventcursor;
  t_itm_sync *sync;
  t_int32 refcount;
  t_int32 sr;
  double poked;            // position the permanent clock was last armed for
};

struct _itmclock {
  t_object ob;
  double position;
  method fn;
  method spare;
  t_object *owner;
  t_int32 permanent;
  t_int32 quantum;
  t_symbol *eventlist;
  t_itm *itm;
  t_time *timeobj;
};

struct _time {
  t_object ob;
  double ticks;
  double ms;
  double lookahead;  // stored negated
  t_symbol *unit;
  t_symbol *name;
  t_int32 flags;
  t_object *owner;
  t_clock *clock;
  t_itmclock *itmclock;
  method callback;
  t_symbol *eventlist;
  t_symbol *msattr;
  double next;
  t_time *quantize;
  t_uint8 defer;
  t_uint8 listening;
  t_uint8 pending;
  t_int32 bbu[3];
  t_symbol *clocksource;
};

YOL_END_C

// The tolerance, in ticks, within which transport clocks count as due.
inline constexpr double ITM_TOLERANCE = 3.0;

YOL_BEGIN_C

// Time of a position on the transport's current time base.
double itm_futuretime(t_itm *x, double position);
// Arms the transport's tick clock or permanent clock for a position.
void itm_poke(t_itm *x, t_clock *c, double position);
// Re-arms both transport clocks (after a tempo change or a seek).
void itm_rearm(t_itm *x);
// Finds both cursors again.
void itm_updateeventlists(t_itm *x);
// The list a permanent clock's event-list name refers to (created on demand when make is set).
t_linklist *itm_permlist(t_itm *x, t_symbol *eventlist, t_atom_long make);
// Moves the regular clocks for a seek from c to p.
void itm_seekclocks(t_itm *x, double c, double p);
// Runs the two transport clocks' lists (the clocks' functions).
void itm_tickclock_fn(t_itm *x);
void itm_permclock_fn(t_itm *x);
void itmclock_initclass(void);
void time_initclass(void);
// The note-value map (symbol <-> ticks at 480 per quarter note); built with the first transport.
t_atom_long itm_notevalue_ticks(t_symbol *s, double *ticks);
t_symbol *itm_notevalue_name(t_atom_long ticks);
void time_updatetimesignature(t_time *x);

YOL_END_C

#endif
