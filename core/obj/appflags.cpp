#include "appflags.h"

#include <atomic>

YOL_BEGIN_C

short g_yol_debug = 0;
t_uint8 g_yol_mirrortoconsole = 0;
t_uint8 g_yol_startupwind = 0;
t_uint8 g_yol_advise_nocancel = 0;
short g_yol_memislow = 0;
t_uint8 g_timer_in_isr = 0;
short inISR = 0;

static std::atomic<short> s_lockout{0};

short lockout_set(short val) { return s_lockout.exchange(val, std::memory_order_relaxed); }

short isr(void) { return g_timer_in_isr || inISR; }

YOL_END_C
