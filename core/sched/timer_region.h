// Kernel-private scope guards of the timer region (critical region 0 locks it only while overdrive is
// on, region -1 always): entered for the guard's life, left for it, or entered when it can be had at
// once.
#ifndef YOL_TIMER_REGION_H
#define YOL_TIMER_REGION_H

#include "yol/ext_critical.h"

#ifdef __cplusplus
class TimerRegion {
 public:
  explicit TimerRegion(t_critical which = CRITICAL_GLOBAL) : which_(which) { critical_enter(which_); }
  ~TimerRegion() { critical_exit(which_); }
  TimerRegion(const TimerRegion &) = delete;
  TimerRegion &operator=(const TimerRegion &) = delete;

 private:
  t_critical which_;
};

// Leaves region 0, entered around the guard, for the guard's life.
class TimerRegionLeft {
 public:
  TimerRegionLeft() { critical_exit(CRITICAL_GLOBAL); }
  ~TimerRegionLeft() { critical_enter(CRITICAL_GLOBAL); }
  TimerRegionLeft(const TimerRegionLeft &) = delete;
  TimerRegionLeft &operator=(const TimerRegionLeft &) = delete;
};

// Holds the timer region whatever overdrive is, when it can be had at once (held() tells); then no
// other thread is inside it.
class TimerRegionTry {
 public:
  TimerRegionTry() : held_(critical_tryenter(CRITICAL_GLOBAL_ALWAYS) == 0) {}
  ~TimerRegionTry() {
    if (held_) critical_exit(CRITICAL_GLOBAL_ALWAYS);
  }
  bool held() const { return held_; }
  TimerRegionTry(const TimerRegionTry &) = delete;
  TimerRegionTry &operator=(const TimerRegionTry &) = delete;

 private:
  bool held_;
};
#endif

#endif
