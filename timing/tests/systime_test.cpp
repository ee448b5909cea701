// Host time, the timer-level flags and the calendar calls.
#include <gtest/gtest.h>

#include <cstdlib>

#include "obj/appflags.h"
#include "systimer_internal.h"

namespace {

// Checks the host clock, the two timer-level flags, the tick conversion and the calendar calls
// against fixed numbers, or against a second reading where the value moves. The clock override,
// the flags and the time zone are process-wide, so each test that changes one puts it back before
// it ends. Calendar seconds count from the start of 1904 in an unsigned 32-bit value, which bounds
// the dates that can be tested.
double fake_host() { return 1234.5; }

TEST(HostClock, IsMonotonicAndCanBeReplaced) {
  systimer_init();
  const double a = systimer_gettime();
  const double b = systimer_gettime();
  EXPECT_GE(a, 0.0);
  EXPECT_GE(b, a);
  systimer_sethostclock(fake_host);
  EXPECT_EQ(systimer_gettime(), 1234.5);
  // Null brings the real clock back, and its origin has not restarted: the reading is still no
  // lower than b.
  systimer_sethostclock(nullptr);
  EXPECT_GE(systimer_gettime(), b);
}

TEST(TimerLevelFlags, SettersAnswerThePreviousValue) {
  EXPECT_EQ(isr_set(1), 0);
  EXPECT_EQ(g_timer_in_isr, 1);
  // isr() is nonzero when either flag is up, so each flag is raised alone here, with the other at
  // 0.
  EXPECT_NE(isr(), 0);
  EXPECT_EQ(isr_set(0), 1);
  EXPECT_EQ(inisr_set(1), 0);
  EXPECT_NE(isr(), 0);
  EXPECT_EQ(inisr_set(0), 1);
  EXPECT_EQ(isr(), 0);
}

TEST(Ticks, CoarseMillisecondsFromSixtieths) {
  EXPECT_EQ(systime_tickstoms(600), 10000u);
  // The fraction is dropped: 1000 / 60 is 16.67 and gives 16, while 3 ticks give exactly 50.
  EXPECT_EQ(systime_tickstoms(1), 16u);
  EXPECT_EQ(systime_tickstoms(3), 50u);
  // Past 2^32 ms the count wraps rather than saturating.
  EXPECT_EQ(systime_tickstoms(300000000), static_cast<t_uint32>(5000000000ull));
  const t_uint32 t = systime_ticks();
  EXPECT_GE(systime_ticks(), t);
}

struct DateCase {
  t_datetime date;
  t_uint32 seconds;
};

TEST(Calendar, SecondsAndDatesConvertBothWays) {
  const DateCase cases[] = {
      {{1904, 1, 1, 0, 0, 0, 0}, 0u},
      {{1904, 1, 2, 0, 0, 0, 0}, 86400u},
      {{1904, 3, 1, 0, 0, 0, 0}, 60u * 86400u},  // 1904 is a leap year
      {{1970, 1, 1, 0, 0, 0, 0}, 2082844800u},
      {{2000, 2, 29, 12, 34, 56, 0}, 3034672496u},
      {{2040, 2, 6, 6, 28, 15, 0}, 0xFFFFFFFFu},  // the last second the count holds
  };
  for (const DateCase &c : cases) {
    EXPECT_EQ(systime_datetoseconds(&c.date), c.seconds) << c.date.year << "-" << c.date.month;
    // Starting from -1 makes a field that the call leaves unwritten fail its comparison below,
    // including the millisecond, which must come back as 0.
    t_datetime d{-1, -1, -1, -1, -1, -1, -1};
    systime_secondstodate(c.seconds, &d);
    EXPECT_EQ(d.year, c.date.year);
    EXPECT_EQ(d.month, c.date.month);
    EXPECT_EQ(d.day, c.date.day);
    EXPECT_EQ(d.hour, c.date.hour);
    EXPECT_EQ(d.minute, c.date.minute);
    EXPECT_EQ(d.second, c.date.second);
    EXPECT_EQ(d.millisecond, 0);
  }
}

TEST(Calendar, FieldsOutOfRangeCarryAndNullRecordsAreHarmless) {
  const t_datetime month13{1904, 13, 1, 0, 0, 0, 0};
  EXPECT_EQ(systime_datetoseconds(&month13), 366u * 86400u);
  const t_datetime month0{1905, 0, 1, 0, 0, 0, 0};
  EXPECT_EQ(systime_datetoseconds(&month0), 335u * 86400u);  // 1 December 1904
  const t_datetime hours{1904, 1, 1, 25, 0, 0, 0};
  EXPECT_EQ(systime_datetoseconds(&hours), 25u * 3600u);
  const t_datetime ms{1904, 1, 1, 0, 0, 1, 999};
  EXPECT_EQ(systime_datetoseconds(&ms), 1u);  // the millisecond is ignored
  // Each field is taken as 16 bits: a year of 65536 + 1904 is 1904.
  const t_datetime wide{65536 + 1904, 1, 1, 0, 0, 0, 0};
  EXPECT_EQ(systime_datetoseconds(&wide), 0u);
  EXPECT_EQ(systime_datetoseconds(nullptr), 0u);
  systime_secondstodate(5, nullptr);
  systime_datetime(nullptr);
}

TEST(Calendar, NowAgreesWithItself) {
  // A POSIX TZ offset is what must be added to local time to reach UTC, so east is negative.
  setenv("TZ", "XST-5:30", 1);  // five and a half hours east of UTC
  tzset();
  t_datetime d{};
  const t_uint32 before = systime_seconds();
  systime_datetime(&d);
  const t_uint32 after = systime_seconds();
  const t_uint32 s = systime_datetoseconds(&d);
  // The date was taken between two readings of the seconds, so converting it back must land
  // between them, even if a second ticks over.
  EXPECT_GE(s, before);
  EXPECT_LE(s, after);
  EXPECT_EQ(d.millisecond, 0);
  EXPECT_GE(d.year, 2020);
  // Local time: the seconds run 5.5 hours ahead of UTC.
  const int64_t ahead = static_cast<int64_t>(after) - 2082844800 - static_cast<int64_t>(time(nullptr));
  // 5.5 * 3600 is 19800; the slack of 2 covers the clock moving on between the two readings.
  EXPECT_NEAR(static_cast<double>(ahead), 19800.0, 2.0);
  unsetenv("TZ");
  tzset();
}

}  // namespace
