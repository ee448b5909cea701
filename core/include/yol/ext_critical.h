// Critical regions (recursive locks) and the abort points of threads that run the scheduler.
#ifndef YOL_EXT_CRITICAL_H
#define YOL_EXT_CRITICAL_H

#include "yol/ext_systhread.h"

YOL_BEGIN_C

// The handle of a recursive mutex. Two values name the global (timer) region instead of a handle:
// 0 (locked only while overdrive is on) and -1 (locked always).
typedef t_systhread_mutex t_critical;

#define CRITICAL_GLOBAL ((t_critical)0)            // the timer region, only while overdrive is on
#define CRITICAL_GLOBAL_ALWAYS ((t_critical)(-1))  // the timer region, always

void critical_new(t_critical *x);  // a new recursive region; a null pointer does nothing
void critical_enter(t_critical x);
void critical_exit(t_critical x);
short critical_tryenter(t_critical x);  // 0: entered (or nothing to lock); nonzero: busy
void critical_free(t_critical x);       // null does nothing

// Abort points. A thread that runs the scheduler has an exception record (sysexception_set); its
// abort point is set by sysexception_save and reached by sysexception_restore, which abandons every
// call made since. In this kernel the abort points themselves are established by the scheduler's
// own entry points; these calls give the kind and reach them.
void sysexception_set(short level);
t_ptr_int sysexception_save(short kind, method handler);
void sysexception_restore(void *handler);

YOL_END_C

#endif
