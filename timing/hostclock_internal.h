// The timer's private access to the monotonic clock (kept apart from the kernel headers, which map
// the name of the C library's clock reading call to the scheduler's).
#ifndef YOL_HOSTCLOCK_INTERNAL_H
#define YOL_HOSTCLOCK_INTERNAL_H

#include <stdint.h>

namespace yol::hostclock {

// Nanoseconds of the monotonic clock.
int64_t nanos();
// Sleeps until the monotonic clock reads deadline (ns); returns at once for a deadline passed.
void sleep_until(int64_t deadline);
// Takes the host time base when not yet taken (posting the fallback message when the monotonic
// clock cannot be read).
void init_base();

}  // namespace yol::hostclock

#endif
