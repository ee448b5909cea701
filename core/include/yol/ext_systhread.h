// Threads, mutexes, conditions and thread-local keys.
#ifndef YOL_EXT_SYSTHREAD_H
#define YOL_EXT_SYSTHREAD_H

#include "yol/ext_prefix.h"

#include <pthread.h>

YOL_BEGIN_C

typedef pthread_t t_systhread;
typedef struct _systhread_mutex *t_systhread_mutex;  // null: not made yet
typedef struct _systhread_cond *t_systhread_cond;
typedef pthread_key_t t_systhread_key;

// Mutex kinds chosen by the creation flags (2 wins over 1).
enum {
  SYSTHREAD_MUTEX_NORMAL = 0,
  SYSTHREAD_MUTEX_ERRORCHECK = 1,
  // Flags of 3 carry both bits and give a recursive mutex, not an error-checking one.
  SYSTHREAD_MUTEX_RECURSIVE = 2
};

t_atom_long systhread_create(method entryproc, void *arg, t_atom_long stacksize, t_atom_long priority, t_atom_long flags,
                      t_systhread *thread);
t_atom_long systhread_terminate(t_systhread thread);
// The result has the pointer-sized integer type that systhread_exit takes, so a cast pointer fits
// as well as a number.
t_atom_long systhread_join(t_systhread thread, t_ptr_int *retval);
void systhread_sleep(t_atom_long value);
void systhread_exit(t_ptr_int status);
t_systhread systhread_self(void);
short systhread_ismainthread(void);
short systhread_istimerthread(void);

t_atom_long systhread_mutex_new(t_systhread_mutex *pmutex, t_atom_long flags);
// Takes the handle by value, so the caller's variable keeps the old pointer; set it to null before
// it can mean "not made yet" again.
t_atom_long systhread_mutex_free(t_systhread_mutex pmutex);
t_atom_long systhread_mutex_lock(t_systhread_mutex pmutex);
t_atom_long systhread_mutex_unlock(t_systhread_mutex pmutex);
t_atom_long systhread_mutex_trylock(t_systhread_mutex pmutex);
t_atom_long systhread_mutex_newlock(t_systhread_mutex *pmutex, t_atom_long flags);

t_atom_long systhread_cond_new(t_systhread_cond *pcond, t_atom_long flags);
t_atom_long systhread_cond_free(t_systhread_cond pcond);
// Call with pmutex locked, and test the awaited state in a loop, since a condition wait may wake
// without a signal.
t_atom_long systhread_cond_wait(t_systhread_cond pcond, t_systhread_mutex pmutex);
t_atom_long systhread_cond_signal(t_systhread_cond pcond);
t_atom_long systhread_cond_broadcast(t_systhread_cond pcond);

t_atom_long systhread_key_create(t_systhread_key *key, void (*destructor)(void *));
// Deleting a pthread key runs no destructors, so values still stored in threads must be released
// separately.
t_atom_long systhread_key_delete(t_systhread_key key);
void *systhread_getspecific(t_systhread_key key);
t_atom_long systhread_setspecific(t_systhread_key key, const void *value);

YOL_END_C

#endif
