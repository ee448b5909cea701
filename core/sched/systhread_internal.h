// Kernel-private parts of the thread layer.
#ifndef YOL_SYSTHREAD_INTERNAL_H
#define YOL_SYSTHREAD_INTERNAL_H

#include "yol/ext_systhread.h"

YOL_BEGIN_C

// Records the calling thread as the main thread and its stack limit; first thing at start-up.
void systhread_init(void);

// Records the calling thread as the timer thread (the scheduler poll does this in overdrive).
void systhread_settimerthread(void);

// Lowest usable address of the main thread's stack, as recorded by systhread_init (0 before).
char *systhread_mainstacklimit(void);

YOL_END_C

#endif
