#include "appflags.h"

#include <atomic>

YOL_BEGIN_C

short g_yol_debug = 0;
t_uint8 g_yol_mirrortoconsole = 0;
t_uint8 g_yol_startupwind = 1;
t_uint8 g_yol_advise_nocancel = 0;
short g_yol_memislow = 0;
t_uint8 g_timer_in_isr = 0;
short inISR = 0;

static std::atomic<short> s_lockout{0};

// A plain load and store, not an exchange: the flag is set and restored around short kernel work
// on hot paths (every heap free-list pop and push), where a locked read-modify-write costs more
// than the work it brackets. Callers on other threads set and restore it as they do any other
// flag of the older interface; nothing orders their updates.
short lockout_set(short val) {
  const short old = s_lockout.load(std::memory_order_relaxed);
  if (old != val) s_lockout.store(val, std::memory_order_relaxed);
  return old;
}

short isr(void) { return g_timer_in_isr || inISR; }

YOL_END_C
