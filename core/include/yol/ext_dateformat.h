// Dates as text: reading "year-month-day hour:minute:second" into a date record, and showing a
// record (taken as UTC) in the system's time zone and the user's locale, as "Today" or "Yesterday"
// and the time when asked.
#ifndef YOL_EXT_DATEFORMAT_H
#define YOL_EXT_DATEFORMAT_H

#include "yol/ext_systime.h"

YOL_BEGIN_C

enum { SYSDATEFORMAT_RELATIVE = 16 };  // dateflags: today and yesterday by name

// The number of fields read; the millisecond becomes 0.
t_atom_long sysdateformat_strftimetodatetime(const char *text, t_datetime *dt);
// At most size bytes of UTF-8 text with its terminator.
void sysdateformat_formatdatetime(const t_datetime *dt, t_atom_long dateflags, t_atom_long timeflags, char *buffer,
                                  t_ptr_size size);

#if defined(YOL_KERNEL)
// 1 today, -1 yesterday, 0 otherwise, for a record in UTC against a local "now".
t_atom_long sysdateformat_relative_at(const t_datetime *dt, const t_datetime *now);
// The record read as UTC, rewritten as the same moment in local time (millisecond 0).
void sysdateformat_adjustfortimezone(t_datetime *dt);
#endif

YOL_END_C

#endif
