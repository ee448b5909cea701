// The load-time queue and the patcher-event objects loadbang, closebang, freebang, active and
// opened.
//
// Patchers finished during a (possibly nested) load are queued; when the outermost load ends the
// queue is drained: every queued patcher, in the order in which it was queued, gets "loadbang" then
// "clean". The queue is a chain threaded through the patchers themselves, which answer
// "setnextloadbang" (the patcher that follows, or null) and "getnextloadbang" (where to write it).
// Main thread only.
#ifndef YOL_EXT_LOADBANG_H
#define YOL_EXT_LOADBANG_H

#include "yol/ext_mess.h"

YOL_BEGIN_C

// Installs the object classes' constructors in the object maker and the queue's calls and
// opened_load in the loader. Once; safe to call again.
void loadbang_init(void);
void opened_init(void);

// Tells every opened object whose type filter is the file's type, or any type, that the file was
// opened: each reports the type, file name and full path name from the main thread's queue
// (opening its own patcher first when it names one). 1 when one listened, else 0.
t_atom_long opened_load(const char *name, short path, t_uint32 type);

// Queues a patcher (each patcher once: the caller guards against queueing twice).
void loadbang_queueobject(t_object *patcher);
// Drains the queue: "loadbang" then "clean" to each patcher in queueing order. Patchers queued
// while it drains are drained too, after those queued before; the call returns when it is empty.
void loadbang_dequeue(void);
// Drops the queue without sending anything; does nothing while a drain runs.
void loadbang_clearqueue(void);
// Takes a patcher out of the queue, also out of a drain in progress (a patcher being freed).
void loadbang_deleteobject(t_object *patcher);
// 1 while a drain runs.
t_atom_long loadbang_isdraining(void);

#if defined(YOL_KERNEL)
// Where loadbang objects learn whether Command and Shift are held and whether the application's
// "noloadbangdisable" setting is on. Null restores the application's own queries (the keyboard's
// state and the setting of "setoption"). For tests and embedding hosts.
typedef t_atom_long (*t_loadbang_queryfn)(void);
void loadbang_setkeyqueries(t_loadbang_queryfn cmdshiftheld, t_loadbang_queryfn noloadbangdisable);
#endif

YOL_END_C

#endif
