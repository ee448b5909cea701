// Process-wide flags of the kernel that the application shell sets and the kernel reads.
#ifndef YOL_APPFLAGS_H
#define YOL_APPFLAGS_H

#include "yol/ext_prefix.h"

YOL_BEGIN_C

extern short g_yol_debug;               // kernel debug flag ("debug" message)
extern t_uint8 g_yol_mirrortoconsole;   // post and error also write to standard output
extern t_uint8 g_yol_startupwind;       // open the console window at start-up
extern t_uint8 g_yol_advise_nocancel;   // next three-button alert has no Cancel
extern short g_yol_memislow;            // a kernel heap ran low
extern t_uint8 g_timer_in_isr;          // running at timer level
extern short inISR;                     // running at interrupt level

// The global lockout flag of the older interface; returns the previous value.
short lockout_set(short val);
short isr(void);  // nonzero at timer or interrupt level

YOL_END_C

#endif
