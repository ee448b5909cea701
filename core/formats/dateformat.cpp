// Date formatting in the user's locale and the system's time zone.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "formats/dateformat_internal.h"
#include "yol/ext_dateformat.h"
#include "yol/ext_strings.h"

namespace {

// Converts date records to and from the C library's calendar time, reads them from text and
// formats them for display. Records passed in for display or comparison are taken as UTC: timegm
// turns them into a time_t and localtime_r gives the system zone's fields. The formatter asks the
// relative test whether that local day is today or yesterday, then puts a word before the time or
// prints the full date.
std::tm to_tm(const t_datetime &d) {
  std::tm t{};
  t.tm_year = static_cast<int>(d.year) - 1900;
  t.tm_mon = static_cast<int>(d.month) - 1;
  t.tm_mday = static_cast<int>(d.day);
  t.tm_hour = static_cast<int>(d.hour);
  t.tm_min = static_cast<int>(d.minute);
  t.tm_sec = static_cast<int>(d.second);
  return t;
}

// The last day of a month: 29 in February of every year divisible by 4 (no century rule).
t_atom_long last_day(t_atom_long year, t_atom_long month) {
  if (month == 2) return year % 4 == 0 ? 29 : 28;
  if (month == 4 || month == 6 || month == 9 || month == 11) return 30;
  return 31;
}

}  // namespace

YOL_BEGIN_C

void datetime_fromtm(const struct tm *t, t_datetime *dt) {
  dt->year = t->tm_year + 1900;
  dt->month = t->tm_mon + 1;
  dt->day = t->tm_mday;
  dt->hour = t->tm_hour;
  dt->minute = t->tm_min;
  dt->second = t->tm_sec;
  dt->millisecond = 0;
}

t_atom_long sysdateformat_strftimetodatetime(const char *text, t_datetime *dt) {
  if (!text || !dt) return 0;
  int f[6] = {0, 0, 0, 0, 0, 0};
  // The count tells how many leading fields matched: "2024-05" gives 2, so only year and month are
  // written and the other fields keep the caller's values.
  const int n = std::sscanf(text, "%d-%d-%d %d:%d:%d", f, f + 1, f + 2, f + 3, f + 4, f + 5);
  t_atom_long *fields[6] = {&dt->year, &dt->month, &dt->day, &dt->hour, &dt->minute, &dt->second};
  for (int i = 0; i < n && i < 6; i++) *fields[i] = f[i];
  dt->millisecond = 0;
  // sscanf answers EOF, a negative number, for empty text; callers get 0.
  return n < 0 ? 0 : n;
}

void sysdateformat_adjustfortimezone(t_datetime *dt) {
  if (!dt) return;
  std::tm t = to_tm(*dt);
  const time_t when = timegm(&t);
  std::tm local{};
  localtime_r(&when, &local);
  datetime_fromtm(&local, dt);
}

t_atom_long sysdateformat_relative_at(const t_datetime *dt, const t_datetime *now) {
  t_datetime d = *dt;
  // Only the copy is shifted; now is compared as it stands, so it must already be local time.
  sysdateformat_adjustfortimezone(&d);
  const t_datetime &n = *now;
  if (n.year == d.year && n.month == d.month) {
    if (n.day == d.day) return 1;
    return n.day == d.day + 1 ? -1 : 0;
  }
  // Across a month's end: now 1 March 2024 and d 29 February 2024 match, since last_day gives 29.
  if (n.year == d.year && n.month == d.month + 1 && n.day == 1) return d.day == last_day(d.year, d.month) ? -1 : 0;
  if (n.year == d.year + 1) return (n.month == 1 && n.day == 1 && d.month == 12 && d.day == 31) ? -1 : 0;
  return 0;
}

void sysdateformat_formatdatetime(const t_datetime *dt, t_atom_long dateflags, t_atom_long, char *buffer,
                                  t_ptr_size size) {
  if (!buffer || size == 0) return;
  buffer[0] = 0;
  if (!dt) return;
  t_datetime now{};
  systime_datetime(&now);
  const t_atom_long rel = (dateflags & SYSDATEFORMAT_RELATIVE) ? sysdateformat_relative_at(dt, &now) : 0;
  // Starts again from the UTC record, because the relative test shifted only its own copy.
  std::tm t = to_tm(*dt);
  const time_t when = timegm(&t);
  std::tm local{};
  localtime_r(&when, &local);
  char text[256];
  // The locale's medium date and short time.
  const size_t n = std::strftime(text, sizeof text, rel ? "%H:%M" : "%d %b %Y %H:%M", &local);
  // strftime answers 0 when the result doesn't fit, which leaves an empty text here.
  text[n] = 0;
  if (rel == 1)
    snprintf_zero(buffer, size, "Today %s", text);
  else if (rel == -1)
    snprintf_zero(buffer, size, "Yesterday %s", text);
  else
    strncpy_zero(buffer, text, size);
}

YOL_END_C
