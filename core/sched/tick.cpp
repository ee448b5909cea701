// The scheduler's part of the application's main tick.
#include "obj/outlet_internal.h"
#include "obj/sysmem_internal.h"
#include "sched/abort_internal.h"
#include "sched/sched_internal.h"

namespace {

void (*s_dequeue)(void) = nullptr;
void (*s_sysdequeue)(void) = nullptr;
bool s_in_tick = false;  // a tick reached from inside a tick does nothing

// Each step has the main thread's abort point: a stack overflow inside one abandons that step and
// the tick goes on with the next.
template <class F>
void step(F &&f) {
  yol::sysexception_try(0, f);
}

}  // namespace

YOL_BEGIN_C

t_uint32 g_yol_serialno = 1;

t_uint32 yol_serialno(void) { return g_yol_serialno; }

void tick_setqueues(void (*dequeue)(void), void (*sysdequeue)(void)) {
  s_dequeue = dequeue;
  s_sysdequeue = sysdequeue;
}

void yol_tick(void) {
  if (s_in_tick) return;
  struct Guard {
    Guard() { s_in_tick = true; }
    ~Guard() { s_in_tick = false; }
  } guard;
  ++g_yol_serialno;
  // While the message debugger is paused inside a delivery, time stands still and neither the
  // low-priority queue nor the poll runs.
  const bool paused = g_outlet_trace.intraceloop != 0;
  if (!paused) sched_settime();
  if (!paused && s_dequeue) step(s_dequeue);
  if (s_sysdequeue) step(s_sysdequeue);
  step(utils_poll);
  if (!paused && !critical_overdrive()) step(sched_poll);
  outlet_reclaim();  // connections removed while sends held them
}

YOL_END_C
