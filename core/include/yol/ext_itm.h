// Transports, transport clocks and time values.
//
// A transport (t_itm) is a named musical timeline: tempo, time signature, running state and a
// position in ticks (480 per quarter note by default). The default transport is "__masterclock__".
// A transport clock (t_itmclock) calls its function when the transport reaches a position. A time
// value (t_time) is a time-valued attribute of an object, in any unit ("ms", "hz", "hh:mm:ss",
// "samples", "ticks", "bbu", "bars.beats.units", "notevalues"), that can schedule the object's
// callback at that time.
#ifndef YOL_EXT_ITM_H
#define YOL_EXT_ITM_H

#include "yol/ext_mess.h"

YOL_BEGIN_C

typedef struct _itm t_itm;
typedef struct _itmclock t_itmclock;
typedef struct _time t_time;

// ---- Transports ---------------------------------------------------------------------------------------

void itm_initclass(void);
t_itm *itm_getglobal(void);
// The empty symbol and "<default>" name the default transport; with create set, a missing one is made.
t_itm *itm_getnamed(t_symbol *name, t_atom_long create);
t_itm *itm_getfromarg(t_object *o, t_symbol *name);
void itm_reference(t_itm *x);
void itm_dereference(t_itm *x);
t_symbol *itm_getname(t_itm *x);
double itm_getticks(t_itm *x);
double itm_gettime(t_itm *x);
t_atom_long itm_getstate(t_itm *x);  // 1 running, 0 stopped
void itm_sync(t_itm *x);
void itm_seek(t_itm *x, double position);
void itm_pause(t_itm *x);
void itm_resume(t_itm *x);
void itm_gettimesignature(t_itm *x, t_atom_long *num, t_atom_long *denom);
void itm_settimesignature(t_itm *x, t_atom_long num, t_atom_long denom);
void itm_setresolution(double res);
double itm_getresolution(void);
double itm_mstoticks(t_itm *x, double ms);
double itm_tickstoms(t_itm *x, double ticks);
double itm_mstosamps(t_itm *x, double ms);
double itm_sampstoms(t_itm *x, double samps);
t_atom_long itm_tickstosamps(t_itm *x, double ticks);
t_atom_long itm_isunitfixed(t_symbol *u);
t_atom_long itm_validunit(t_symbol *u);
void itm_switcheventlist(t_itm *x, t_symbol *name);
void itm_eventlistseek(t_itm *x);
void itm_deleteeventlist(t_itm *x, t_symbol *name);
void itm_geteventlistnames(t_itm *x, t_atom_long *count, t_symbol ***names);
void itm_dump(t_itm *x);
// The tempo attribute's setter (also reached as the attribute "tempo").
t_yol_err itm_attr_settempo(t_itm *x, void *attr, t_atom_long argc, t_atom *argv);
double itm_gettempo(t_itm *x);

// ---- Conversions and time-value atoms -------------------------------------------------------------

enum {
  TIME_FLAGS_POSITION = 1,
  TIME_FLAGS_TICKSONLY = 2,
  TIME_FLAGS_FIXEDONLY = 4,
  TIME_FLAGS_LOOKAHEAD = 8,
  TIME_FLAGS_USECLOCK = 16,
  TIME_FLAGS_USEQELEM = 32,
  TIME_FLAGS_FIXED = 64,
  TIME_FLAGS_PERMANENT = 128,
  TIME_FLAGS_TRANSPORT = 256,
  TIME_FLAGS_EVENTLIST = 512,
  TIME_FLAGS_CHECKSCHEDULE = 1024,
  TIME_FLAGS_LISTENTICKS = 2048,
  TIME_FLAGS_NOUNITS = 4096,
  TIME_FLAGS_BBUSOURCE = 8192,
  TIME_FLAGS_POSITIVE = 16384
};

// 0, or -1 for no atoms. bbu (three numbers) and bbusource may be null.
t_yol_err itm_parse(t_itm *x, t_atom_long argc, t_atom *argv, t_atom_long flags, double *ticks, double *ms,
                    t_symbol **unit, t_int32 *bbu, char *bbusource);
void itm_format(t_itm *x, double ms, double ticks, t_atom_long flags, t_symbol *unit, t_atom_long *argc,
                t_atom **argv);
void itm_tickstobarbeatunits(t_itm *x, double ticks, t_int32 *bars, t_int32 *beats, double *units,
                             char position);
void itm_barbeatunitstoticks(t_itm *x, t_int32 bars, t_int32 beats, double units, double *ticks, char position);

// ---- Transport clocks -------------------------------------------------------------------------------

t_itmclock *itmclock_new(t_object *owner, t_object *timeobj, method fn, method spare, t_atom_long permanent);
void itmclock_set(t_itmclock *x, t_itm *itm, t_symbol *eventlist, double position);
void itmclock_delay(t_itmclock *x, t_itm *itm, t_symbol *eventlist, double delay, t_atom_long quantize);
void itmclock_unset(t_itmclock *x);

// ---- Time values ------------------------------------------------------------------------------------

t_yol_err class_time_addattr(t_class *c, const char *attrname, const char *attrlabel, t_atom_long flags);
t_time *time_new(t_object *owner, t_symbol *attrname, method tick, t_atom_long flags);
t_time *time_getnamed(t_object *owner, t_symbol *attrname);
void time_setvalue(t_time *x, t_symbol *s, t_atom_long argc, t_atom *argv);
double time_getms(t_time *x);
double time_getticks(t_time *x);
t_itm *time_getitm(t_time *x);
t_atom_long time_isfixedunit(t_time *x);
void time_enable_attributes(t_time *x);
void time_now(t_time *x, t_time *quantize);
void time_schedule(t_time *x, t_time *quantize);
void time_schedule_limit(t_time *x, t_time *quantize);
void time_stop(t_time *x);
void time_tick(t_time *x);
void time_listen(t_time *x, t_symbol *attr, t_atom_long flags);
void time_getphase(t_time *x, double *phase, double *slope);
void time_setclock(t_time *x, t_symbol *sc);
double time_calcquantize(t_time *x, t_itm *itm, t_time *quantize);

YOL_END_C

#endif
