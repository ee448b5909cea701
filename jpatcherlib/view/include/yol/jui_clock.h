// The interface's one millisecond clock: fades, tooltips and other interface timers read it, and
// tests set it.
#ifndef YOL_JUI_CLOCK_H
#define YOL_JUI_CLOCK_H

#include <cstdint>

typedef uint32_t (*t_juiclockfn)();

// Milliseconds of the clock: the toolkit's millisecond counter unless a clock was set.
uint32_t jui_now_ms();
// Replaces the clock; null restores the toolkit's counter.
void jui_setclock(t_juiclockfn fn);

#endif
