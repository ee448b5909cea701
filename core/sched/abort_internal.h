// Kernel-private side of critical regions, stack limits, abort points and thread-id stacks.
//
// Stack limits. Every thread's limit is the lowest address of its stack plus SYSTHREAD_STACK_MARGIN;
// the limit is kept per thread (recorded on the thread's first check) so that the check is one
// comparison of the current frame address with a thread-local word.
//
// Abort points. Unwinding to an abort point is a C++ exception of the kernel-private type
// yol::t_sysabort, thrown by sysexception_restore and caught by the abort point in force on the
// thread (sysexception_try / sysexception_call below). Code between an abort point and a send must be
// exception-neutral: clean up with destructors, never catch (...) without rethrowing, and never run
// sends inside noexcept functions or C callbacks that cannot be unwound.
#ifndef YOL_ABORT_INTERNAL_H
#define YOL_ABORT_INTERNAL_H

#include "yol/ext_critical.h"

YOL_BEGIN_C

// ---- Overdrive and the kernel's regions ---------------------------------------------------------

// The overdrive flag: nonzero while the timer thread runs the scheduler. The application's overdrive
// switch writes it (critical_setoverdrive); the regions, the scheduler and the timer read it.
extern t_uint8 g_yol_overdrive;
void critical_setoverdrive(t_uint8 on);
t_uint8 critical_overdrive(void);  // the flag, read atomically

// The global region, which is also the timer region (regions 0 and -1 name it), and the clock region.
// Start-up makes them, in this order: critical_new(&g_critical_timer); critical_new(&g_critical_clock).
extern t_critical g_critical_timer;
extern t_critical g_critical_clock;

// Debugging counters of region entries and exits, kept apart for the scheduler on the timer thread
// ("i") and for everything else ("e"); critical_printcounts posts them.
void critical_countenter(void);
void critical_countexit(void);
void critical_printcounts(void);

// ---- Stack limits -------------------------------------------------------------------------------

enum { SYSTHREAD_STACK_MARGIN = 256 * 1024 };

// Nonzero when the calling thread's stack is nearly used up (below its limit).
t_atom_long systhread_stackcheck(void);
// The calling thread's limit (recorded on first use): the lowest address of its stack plus the margin,
// or less on a stack smaller than four margins.
char *systhread_getstackbase(void);
// Records the calling thread as the timer thread, with its limit, unless it already is.
void systhread_timerstacksetup(void);

// ---- Abort points -------------------------------------------------------------------------------

// One per thread that has an abort point (sysexception_set), kept in one kernel list that never
// shrinks; when its thread ends the record is free for the next thread that asks for one.
typedef struct _sysexception {
  t_ptr_uint e_thread;  // the thread's identity (pthread_self)
  t_int32 e_live;       // abort points in force on the thread just now
  t_int16 e_level;
  t_int16 e_kind;  // kind of the last save
} t_sysexception;

// The handler a restore brings back: run at the abort point with the thread's record.
typedef void (*t_sysexception_handler)(t_sysexception *record);

// The calling thread's record, or null (silently).
t_sysexception *sysexception_current(void);
// The calling thread's saved context (its record), or null after posting "no matching exception".
void *sysexception_currentthreadbuf(void);

// Runs fn(arg) with an abort point of the given kind on the calling thread. Returns 0 when fn
// returned normally; when a restore unwound to this point: -1 for the value -1, else the handler,
// which has been run first (1 for a null value). When the save does not set an abort point (no
// record, or kind 1 on a level-1 record) fn runs without one, and an unwinding goes on outward.
t_ptr_int sysexception_call(short kind, void (*fn)(void *arg), void *arg);

// ---- Thread-id stacks ---------------------------------------------------------------------------

typedef struct _threadstack {
  t_int32 ts_capacity;
  t_int32 ts_depth;
  t_int32 ts_ids[1];  // ts_capacity entries
} t_threadstack;

t_threadstack *threadstack_new(t_atom_long capacity);
// Pushes the calling thread's id: 0, or -1 when the stack is full (nothing pushed; do not pop).
t_int32 threadstack_selfid(void);  // the identity the stacks record for the calling thread
t_atom_long threadstack_push(t_threadstack *x);
void threadstack_pop(t_threadstack *x);  // the calling thread's most recent entry; nothing if none
t_atom_long threadstack_top(t_threadstack *x, t_int32 *id);
t_atom_long threadstack_stack(t_threadstack *x, t_int32 **ids);
void threadstack_free(t_threadstack *x);

YOL_END_C

#ifdef __cplusplus
namespace yol {

// What a restore throws. Deliberately not derived from std::exception.
struct t_sysabort {
  void *value;
};

// The calling thread's stack limit; null until the thread's first check.
extern thread_local constinit char *t_stacklimit __attribute__((tls_model("initial-exec")));
char *stacklimit_setup();  // records and returns the calling thread's limit

// The stack check of the send path: nonzero when the stack is nearly used up.
inline bool stack_nearly_full() {
  char *limit = t_stacklimit;
  if (__builtin_expect(limit == nullptr, 0)) limit = stacklimit_setup();
  return static_cast<char *>(__builtin_frame_address(0)) < limit;
}

// An abort point held for a scope: sets it (the save) and gives it up on leaving.
class AbortScope {
 public:
  explicit AbortScope(short kind);
  ~AbortScope();
  AbortScope(const AbortScope &) = delete;
  AbortScope &operator=(const AbortScope &) = delete;
  bool active() const { return m_record != nullptr; }
  // After unwinding to this point: runs the handler and answers the save's result.
  t_ptr_int landed(void *value);

 private:
  t_sysexception *m_record;
};

// Runs body() with an abort point of the given kind; the result as for sysexception_call.
template <class F>
t_ptr_int sysexception_try(short kind, F &&body) {
  AbortScope scope(kind);
  if (!scope.active()) {
    body();
    return 0;
  }
  void *value;
  try {
    body();
    return 0;
  } catch (const t_sysabort &a) {
    value = a.value;
  }
  return scope.landed(value);
}

}  // namespace yol
#endif

#endif
