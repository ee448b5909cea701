// Host time, the timer-level flags and the calendar calls.
//
// systimer_gettime reads the host clock: a monotonic clock in milliseconds (with sub-millisecond
// resolution) counted from the host time base, which the kernel takes at start-up. The calendar
// calls count seconds since 1 January 1904, 00:00, in local time, as unsigned 32-bit numbers.
#ifndef YOL_EXT_SYSTIME_H
#define YOL_EXT_SYSTIME_H

#include "yol/ext_prefix.h"

YOL_BEGIN_C

// A calendar date and time: month 1..12, day 1..31; the millisecond is 0 when filled here.
typedef struct _datetime {
  t_atom_long year;
  t_atom_long month;
  t_atom_long day;
  t_atom_long hour;
  t_atom_long minute;
  t_atom_long second;
  t_atom_long millisecond;
} t_datetime;

// The host clock in milliseconds since the host time base.
double systimer_gettime(void);

// The timer-level flag (set while the timer thread or an outside engine runs the scheduler) and the
// interrupt-level flag (set by code outside the kernel). Each answers the previous value.
t_uint8 isr_set(t_uint8 value);
t_uint8 inisr_set(t_uint8 value);

// Sixtieths of a second since the system started (wraps at 32 bits).
t_uint32 systime_ticks(void);
// A coarse millisecond count: systime_ticks() x 16.666666666666668, truncated to 32 bits.
t_uint32 systime_ms(void);
// Seconds since 1 January 1904, 00:00, local time.
t_uint32 systime_seconds(void);
// The local date and time now; a null record does nothing.
void systime_datetime(t_datetime *d);
// The date of a count of seconds since 1904 (no time zone applied); a null record does nothing.
void systime_secondstodate(t_uint32 secs, t_datetime *d);
// Seconds since 1904 of a date (each field taken as 16 bits, the millisecond ignored; fields out of
// their ranges carry over, as month 13 into the next year); a null record gives 0.
t_uint32 systime_datetoseconds(const t_datetime *d);

YOL_END_C

#endif
