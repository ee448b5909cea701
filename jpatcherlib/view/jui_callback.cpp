// The abort point of the toolkit's callbacks.
#include "yol/jui_callback.h"

#include "sched/abort_internal.h"

t_ptr_int jui_callback_call(void (*fn)(void *arg), void *arg) { return sysexception_call(0, fn, arg); }
