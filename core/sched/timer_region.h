// Kernel-private scope guard of the timer region (critical region 0, held only while overdrive is
// on): entered for the guard's life.
#ifndef YOL_TIMER_REGION_H
#define YOL_TIMER_REGION_H

#include "yol/ext_critical.h"

#ifdef __cplusplus
class TimerRegion {
 public:
  TimerRegion() { critical_enter(CRITICAL_GLOBAL); }
  ~TimerRegion() { critical_exit(CRITICAL_GLOBAL); }
  TimerRegion(const TimerRegion &) = delete;
  TimerRegion &operator=(const TimerRegion &) = delete;
};
#endif

#endif
