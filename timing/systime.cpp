// Host time and the calendar calls.
#include "hostclock_internal.h"
#include "systimer_internal.h"

#include <sys/time.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <cmath>

#include "formats/dateformat_internal.h"
#include "obj/appflags.h"
#include "yol/ext_post.h"

namespace {

// How the host clock is read: the monotonic clock in nanoseconds, or (when it cannot be read) the
// microsecond counter of the wall clock.
std::atomic<bool> s_base_taken{false};
std::atomic<bool> s_fallback{false};
// Its unit depends on s_fallback, so the two are read together. While init_base has not run it is
// 0, and real_hostms then counts from the monotonic clock's own zero.
std::atomic<int64_t> s_base{0};  // ns, or us on the fallback
std::atomic<t_systimer_hostclock> s_fakeclock{nullptr};

inline int64_t micros_now() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  return static_cast<int64_t>(tv.tv_sec) * 1000000 + tv.tv_usec;
}

inline double real_hostms() {
  if (__builtin_expect(s_fallback.load(std::memory_order_relaxed), 0))
    return static_cast<double>(micros_now() - s_base.load(std::memory_order_relaxed)) * 0.001;
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const int64_t ns = static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
  return static_cast<double>(static_cast<uint64_t>(ns - s_base.load(std::memory_order_relaxed))) * 0.000001;
}

// Days from 1 January 1970 of a date of the proleptic Gregorian calendar (month 1..12).
constexpr int64_t days_from_civil(int64_t y, int64_t m, int64_t d) {
  // The year is counted from March, so January and February belong to the year before and a leap
  // day falls at the very end.
  y -= m <= 2;
  // Division truncates toward zero, so a negative year is shifted first to get the floor: year -1
  // lands in era -1, not 0.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // The fraction gives the days before each month counted from March: April is month 1, (153 + 2)
  // / 5 = 31. 29 February gives 337 + 28 = 365, the last day of a leap year.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The inverse of days_from_civil, with the same eras of 146097 days (400 years) that start on 1
// March.
void civil_from_days(int64_t z, int64_t *y, int64_t *m, int64_t *d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // The corrections take out the leap days before dividing by 365. Day 1460 is a 29 February: 1460
  // / 365 would give year 4, while (1460 - 1) / 365 keeps it in year 3.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = yoe + era * 400 + (*m <= 2);
}

constexpr int64_t kDays1904 = days_from_civil(1904, 1, 1);  // -24107
// The same distance as kDays1904, in seconds: 24107 * 86400.
constexpr int64_t kSecs1904To1970 = 2082844800;

}  // namespace

namespace yol::hostclock {

int64_t nanos() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void sleep_until(int64_t deadline) {
  struct timespec ts;
  ts.tv_sec = static_cast<time_t>(deadline / 1000000000);
  ts.tv_nsec = static_cast<long>(deadline % 1000000000);
  // The deadline is absolute, so a sleep cut short by a signal is simply repeated without growing
  // longer.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

void init_base() {
  if (s_base_taken.exchange(true)) return;
  struct timespec ts;
  if (clock_gettime(CLOCK_MONOTONIC, &ts) == 0) {
    s_base.store(static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec, std::memory_order_relaxed);
  } else {
    s_base.store(micros_now(), std::memory_order_relaxed);
    s_fallback.store(true, std::memory_order_relaxed);
    post("mactimer: falling back on Microseconds");
  }
}

}  // namespace yol::hostclock

YOL_BEGIN_C

double systimer_gettime(void) {
  if (t_systimer_hostclock f = s_fakeclock.load(std::memory_order_relaxed)) return f();
  return real_hostms();
}

void systimer_sethostclock(t_systimer_hostclock fn) { s_fakeclock.store(fn, std::memory_order_relaxed); }

// Answers the value held before, swapped in one atomic step.
t_uint8 isr_set(t_uint8 value) { return __atomic_exchange_n(&g_timer_in_isr, value, __ATOMIC_ACQ_REL); }

t_uint8 inisr_set(t_uint8 value) {
  return static_cast<t_uint8>(__atomic_exchange_n(&inISR, static_cast<short>(value), __ATOMIC_ACQ_REL));
}

t_uint32 systime_ticks(void) {
  const int64_t ns = yol::hostclock::nanos();
  // Whole seconds and the remainder are scaled apart so that the product with 60 cannot overflow:
  // 1.5 s gives 60 + 30 = 90 ticks.
  const int64_t ticks = ns / 1000000000 * 60 + ns % 1000000000 * 60 / 1000000000;
  return static_cast<t_uint32>(ticks);
}

t_uint32 systime_tickstoms(t_uint32 ticks) {
  // The fraction is dropped, so ticks 1, 2 and 3 give 16, 33 and 50 ms. Going through 64 bits
  // makes a large result wrap to its low 32 bits.
  return static_cast<t_uint32>(static_cast<uint64_t>(static_cast<double>(ticks) * 16.666666666666668));
}

t_uint32 systime_ms(void) { return systime_tickstoms(systime_ticks()); }

t_uint32 systime_seconds(void) {
  const time_t now = time(nullptr);
  struct tm lt;
  if (!localtime_r(&now, &lt)) return static_cast<t_uint32>(static_cast<int64_t>(now) + kSecs1904To1970);
  // Local time: the zone's offset is added before the count is cut to 32 bits. When localtime_r
  // fails, the line above answers UTC instead.
  return static_cast<t_uint32>(static_cast<int64_t>(now) + lt.tm_gmtoff + kSecs1904To1970);
}

void systime_datetime(t_datetime *d) {
  if (!d) return;
  const time_t now = time(nullptr);
  struct tm lt;
  if (!localtime_r(&now, &lt)) {
    systime_secondstodate(static_cast<t_uint32>(static_cast<int64_t>(now) + kSecs1904To1970), d);
    return;
  }
  datetime_fromtm(&lt, d);
}

void systime_secondstodate(t_uint32 secs, t_datetime *d) {
  if (!d) return;
  const int64_t s = secs;
  const int64_t rem = s % 86400;
  int64_t y, m, day;
  // Day 0 is 1 January 1904, so 86400 seconds become day 1 - 24107 = -24106, which is 2 January
  // 1904.
  civil_from_days(s / 86400 + kDays1904, &y, &m, &day);
  d->year = static_cast<t_atom_long>(y);
  d->month = static_cast<t_atom_long>(m);
  d->day = static_cast<t_atom_long>(day);
  d->hour = static_cast<t_atom_long>(rem / 3600);
  d->minute = static_cast<t_atom_long>(rem / 60 % 60);
  d->second = static_cast<t_atom_long>(rem % 60);
  d->millisecond = 0;
}

t_uint32 systime_datetoseconds(const t_datetime *d) {
  if (!d) return 0;
  // Every field is narrowed to 16 signed bits before use, so larger values wrap.
  int64_t y = static_cast<t_int16>(d->year);
  int64_t m0 = static_cast<int64_t>(static_cast<t_int16>(d->month)) - 1;  // months from January
  // Months out of 1..12 carry into the year (floor division).
  int64_t carry = m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);
  // Month 13 has m0 = 12 and carry 1: January of the next year. Month 0 has m0 = -1 and carry -1:
  // December of the year before.
  y += carry;
  m0 -= carry * 12;
  // The day is added as a plain count from the first of the month, so day 0 is the last day of the
  // month before.
  const int64_t days = days_from_civil(y, m0 + 1, 1) - kDays1904 + static_cast<t_int16>(d->day) - 1;
  const int64_t secs = days * 86400 + static_cast<int64_t>(static_cast<t_int16>(d->hour)) * 3600 +
                       static_cast<int64_t>(static_cast<t_int16>(d->minute)) * 60 + static_cast<t_int16>(d->second);
  // Dates before 1904 wrap: one second before the epoch gives 4294967295.
  return static_cast<t_uint32>(static_cast<uint64_t>(secs));
}

YOL_END_C
