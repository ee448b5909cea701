// Queue elements and the low-priority queue.
//
// The queue is a FIFO list threaded through the elements: a stub element whose next is the first
// queued element, and a last pointer that names the last one (the stub when the queue is empty). It
// is changed only under the queue lock, a plain (non-recursive) mutex. The drain releases the lock
// around every call, so functions may queue elements, their own included.
//
// An element's queued mark is read and written atomically, so that setting an element that is
// already queued (the common case of a burst of requests) returns without taking the lock. A set
// that sees the mark knows the element's function has not started yet: the drain clears the mark
// before it makes the call.
#include <mutex>

#include "obj/selectorcall.h"
#include "obj/appflags.h"
#include "obj/class_internal.h"
#include "sched/qelem_internal.h"
#include "sched/sched_internal.h"
#include "yol/ext_obj.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_systhread.h"

namespace {

t_qelem s_stub{};
t_qelem *s_last = &s_stub;
t_systhread_mutex s_lock = nullptr;
std::once_flag s_init_once;

inline t_int16 queued(const t_qelem *q) { return __atomic_load_n(&q->q_queued, __ATOMIC_ACQUIRE); }
inline void mark(t_qelem *q, t_int16 v) { __atomic_store_n(&q->q_queued, v, __ATOMIC_RELEASE); }

// Makes the lock on its first use, and takes it.
void lock_queue() { systhread_mutex_newlock(&s_lock, 0); }
void unlock_queue() { systhread_mutex_unlock(s_lock); }

// The queue lock held for a scope, and on the main thread the lockout flag set. The flag is one
// for the whole program: another thread (a file watcher, the timer) saving and restoring it around
// its own queue work would interleave with the main thread's and could leave it set or cleared
// behind the main thread's back; the queue's own lock already keeps those threads apart.
class QueueLock {
 public:
  QueueLock() : m_main(systhread_ismainthread() != 0), m_lockout(m_main ? lockout_set(1) : 0) { lock_queue(); }
  ~QueueLock() {
    unlock_queue();
    if (m_main) lockout_set(m_lockout);
  }
  QueueLock(const QueueLock &) = delete;
  QueueLock &operator=(const QueueLock &) = delete;

 private:
  bool m_main;
  short m_lockout;
};

// Lock held for all of these.
void append_locked(t_qelem *q) {
  mark(q, 1);
  q->q_next = nullptr;
  s_last->q_next = q;
  s_last = q;
}

void unset_locked(t_qelem *q) {
  if (!queued(q)) return;
  mark(q, 0);
  for (t_qelem *p = &s_stub; p->q_next; p = p->q_next) {
    if (p->q_next != q) continue;
    p->q_next = q->q_next;
    if (s_last == q) s_last = p;
    break;
  }
  q->q_next = nullptr;
}

void front_locked(t_qelem *q) {
  unset_locked(q);
  mark(q, 1);
  q->q_next = s_stub.q_next;
  s_stub.q_next = q;
  if (s_last == &s_stub) s_last = q;
}

// Takes the first element out; null when the queue is empty.
t_qelem *take_first_locked() {
  t_qelem *q = s_stub.q_next;
  if (!q) return nullptr;
  mark(q, 0);
  s_stub.q_next = q->q_next;
  if (s_last == q) s_last = &s_stub;
  q->q_next = nullptr;
  return q;
}

void init_queue() {
  s_stub.q_next = nullptr;
  s_last = &s_stub;
  gensym("qelem_setowner")->s_thing = reinterpret_cast<t_object *>(reinterpret_cast<void *>(&qelem_setowner));
}

// The free path: the clocks' purge (already installed), then the queue's, then the weak references.
void (*s_prev_purge)(t_object *) = nullptr;
void free_purge(t_object *x) {
  if (s_prev_purge) s_prev_purge(x);
  sched_purgeqelems(x);
  weakref_purge(x);
}

}  // namespace

YOL_BEGIN_C

t_qelem *qelem_new(void *arg, method fn) {
  std::call_once(s_init_once, init_queue);
  t_qelem *q = static_cast<t_qelem *>(sysmem_newptrclear(sizeof(t_qelem)));
  if (!q) return nullptr;
  q->q_arg = arg;
  q->q_fn = fn;
  return q;
}

void qelem_set(t_qelem *q) {
  if (!q || queued(q)) return;
  QueueLock lock;
  if (!queued(q)) append_locked(q);
}

void qelem_front(t_qelem *q) {
  if (!q) return;
  QueueLock lock;
  front_locked(q);
}

void qelem_unset(t_qelem *q) {
  if (!q || !queued(q)) return;
  QueueLock lock;
  unset_locked(q);
}

void qelem_unset_nolock(t_qelem *q) {
  if (q) unset_locked(q);
}

void qelem_free(t_qelem *q) {
  if (!q) return;
  // An element taken out by the purge or the drain is not queued: the lock is not touched (the
  // purge may hold it).
  if (queued(q)) qelem_unset(q);
  sysmem_freeptr(q);
}

void qelem_setowner(t_qelem *q, t_object *owner) {
  if (!q) return;
  q->q_owner = owner;
  if (owner) sched_purge_set(owner);
}

void qelem_idleset(t_qelem *q) { qelem_set(q); }
void qelem_idlefront(t_qelem *q) { qelem_front(q); }
void qelem_idleunset(t_qelem *q) { qelem_unset(q); }
void qelem_idleunset_nolock(t_qelem *q) { qelem_unset_nolock(q); }
void qelem_idlefree(t_qelem *q) { qelem_free(q); }

void qelem_critical_enter(void) { lock_queue(); }
void qelem_critical_exit(void) { unlock_queue(); }

void sched_dequeue(void) {
  const t_atom_long wasinqueue = sched_setinqueue(1);
  const t_int16 throttle = static_cast<t_int16>(sched_queuethrottle());
  evnum_incr();
  const short lockout = lockout_set(1);
  // Put back on every way out, a call abandoned by a stack overflow included (the lock is never
  // held during a call).
  struct Restore {
    short lockout;
    t_atom_long inqueue;
    ~Restore() {
      lockout_set(lockout);
      sched_setinqueue(inqueue);
    }
  } restore{lockout, wasinqueue};

  lock_queue();
  t_atom_long n = 0;
  if (throttle >= 1)
    for (t_qelem *p = s_stub.q_next; p && n < throttle; p = p->q_next) ++n;
  while (n-- > 0) {
    t_qelem *q = take_first_locked();
    if (!q) break;
    void *arg = q->q_arg;
    method fn = q->q_fn;
    unlock_queue();
    lockout_set(lockout);
    // The element is not touched after the call: its function may free it.
    if (fn) selector_call<void (*)(void *)>(fn, arg);
    lockout_set(1);
    lock_queue();
  }
  unlock_queue();
}

void sched_purgeqelems(t_object *x) {
  if (!x || x->o_magic != OB_MAGIC || !x->o_messlist || !(ob_class(x)->c_flags & CLASS_FLAG_PURGE))
    return;
  // Deferred-call records of removed elements are freed after the lock is released (their free
  // path posts nothing and takes no queue lock, but it may take other locks).
  t_defer *records = nullptr;
  {
    QueueLock lock;
    t_qelem *p = &s_stub;
    while (p->q_next) {
      t_qelem *q = p->q_next;
      if (q->q_owner != x) {
        p = q;
        continue;
      }
      p->q_next = q->q_next;
      if (s_last == q) s_last = p;
      q->q_next = nullptr;
      mark(q, 0);
      if (q->q_fn == yol_method(&defer_execute)) {
        // Chained through the element's next field, which is unused now.
        q->q_next = reinterpret_cast<t_qelem *>(records);
        records = static_cast<t_defer *>(q->q_arg);
      }
    }
  }
  while (records) {
    t_qelem *q = static_cast<t_qelem *>(records->d_element);
    t_defer *next = reinterpret_cast<t_defer *>(q->q_next);
    q->q_next = nullptr;
    // Releases the atoms and the element without calling anything.
    records->d_fn = nullptr;
    defer_execute(records);
    records = next;
  }
}

t_atom_long qelem_queuelength(void) {
  QueueLock lock;
  t_atom_long n = 0;
  for (t_qelem *p = s_stub.q_next; p; p = p->q_next) ++n;
  return n;
}

void qelem_clearqueue(void) {
  QueueLock lock;
  while (take_first_locked()) {
  }
}

void qelem_installhooks(void) {
  static std::once_flag once;
  std::call_once(once, [] {
    std::call_once(s_init_once, init_queue);
    t_freeobject_hooks fh;
    freeobject_gethooks(&fh);
    s_prev_purge = fh.purge;
    fh.purge = free_purge;
    freeobject_sethooks(&fh);
    tick_setqueues(sched_dequeue, sysqelem_dequeue);
  });
}

YOL_END_C
