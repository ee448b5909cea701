// The portable thread layer: thin wrappers over POSIX threads.
//
// Normal mutexes are biased to the first thread that takes them: while no other thread has asked
// for it, that thread takes and gives it back with plain stores, so a mutex one thread uses costs
// nothing measurable. The first other thread that wants it ends the bias for good: it raises a flag,
// makes every thread of the process pass a memory barrier (membarrier), waits until the owning
// thread is out of its critical section, and from then on every thread takes the POSIX mutex.
// Where the system has no expedited membarrier, mutexes are never biased.
#include "obj/selectorcall.h"
#include "systhread_internal.h"

#include "yol/ext_post.h"
#include "yol/ext_sysmem.h"

#include <linux/membarrier.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <mutex>
#include <new>

struct _systhread_mutex {
  pthread_mutex_t m;
  std::atomic<const void *> owner;  // null: not taken yet; a thread's token: biased to it; kShared
  std::atomic<int> held;            // 1 while the owner holds it by its bias
  std::atomic<int> revoking;        // 1 once another thread asked for the bias to end
  bool biasable;                    // a normal mutex
};

struct _systhread_cond {
  pthread_cond_t c;
};

namespace {

struct StartRecord {
  method fn;
  void *arg;
};

pthread_t s_mainthread;
std::atomic<bool> s_mainthread_set{false};
std::atomic<pthread_t> s_timerthread{};
std::atomic<bool> s_timerthread_set{false};
char *s_mainstack_limit = nullptr;

void *thread_start(void *p) {
  auto *rec = static_cast<StartRecord *>(p);
  method fn = rec->fn;
  void *arg = rec->arg;
  sysmem_freeptr(rec);
  return selector_call<void *(*)(void *)>(fn, arg);
}

char *current_stack_limit() {
  pthread_attr_t attr;
  void *addr = nullptr;
  size_t size = 0;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return nullptr;
  pthread_attr_getstack(&attr, &addr, &size);
  pthread_attr_destroy(&attr);
  return static_cast<char *>(addr);
}

// ---- Biased normal mutexes ----

const void *const kShared = reinterpret_cast<const void *>(1);  // every thread takes the POSIX mutex

thread_local char t_token __attribute__((tls_model("initial-exec")));
inline const void *self_token() { return &t_token; }

// Whether the process may bias mutexes: the expedited private membarrier, registered once.
bool bias_possible() {
  static const bool ok = [] {
    const long cmds = syscall(SYS_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
    if (cmds < 0 || !(cmds & MEMBARRIER_CMD_PRIVATE_EXPEDITED)) return false;
    return syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
  }();
  return ok;
}

std::mutex s_revoke;  // one bias ended at a time

// Ends the bias of m (if it has one): afterwards every thread takes the POSIX mutex.
void end_bias(_systhread_mutex *m) {
  std::lock_guard<std::mutex> g(s_revoke);
  if (m->owner.load(std::memory_order_acquire) == kShared) return;
  m->revoking.store(1, std::memory_order_relaxed);
  // The owner's earlier stores (held) are seen from here on, or its later loads see revoking.
  syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
  while (m->held.load(std::memory_order_acquire)) sched_yield();
  m->owner.store(kShared, std::memory_order_release);
}

// The owner's take by its bias: false when the bias is ending (the caller takes the POSIX mutex).
inline bool take_biased(_systhread_mutex *m) {
  m->held.store(1, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (!m->revoking.load(std::memory_order_acquire)) return true;
  m->held.store(0, std::memory_order_release);
  return false;
}

// Takes m for the calling thread: by its bias (true), or leaves m in shared use (false).
bool lock_biased(_systhread_mutex *m) {
  const void *self = self_token();
  const void *o = m->owner.load(std::memory_order_acquire);
  if (!o && bias_possible() && m->owner.compare_exchange_strong(o, self, std::memory_order_acq_rel)) o = self;
  if (o == self && take_biased(m)) return true;
  if (o != kShared) end_bias(m);
  return false;
}

// True when the calling thread holds m by its bias.
inline bool held_biased(_systhread_mutex *m) {
  return m->held.load(std::memory_order_relaxed) && m->owner.load(std::memory_order_relaxed) == self_token();
}

}  // namespace

YOL_BEGIN_C

void systhread_init(void) {
  s_mainthread = pthread_self();
  s_mainthread_set.store(true, std::memory_order_release);
  s_mainstack_limit = current_stack_limit();
}

void systhread_settimerthread(void) {
  s_timerthread.store(pthread_self(), std::memory_order_relaxed);
  s_timerthread_set.store(true, std::memory_order_release);
}

char *systhread_mainstacklimit(void) { return s_mainstack_limit; }

t_atom_long systhread_create(method entryproc, void *arg, t_atom_long, t_atom_long, t_atom_long,
                             t_systhread *thread) {
  auto *rec = static_cast<StartRecord *>(sysmem_newptr(sizeof(StartRecord)));
  if (!rec) return -1;
  rec->fn = entryproc;
  rec->arg = arg;
  pthread_t t;
  int err = pthread_create(&t, nullptr, thread_start, rec);
  if (err != 0) {
    sysmem_freeptr(rec);
    return err;
  }
  if (thread) *thread = t;
  return 0;
}

t_atom_long systhread_terminate(t_systhread) { return 0; }

t_atom_long systhread_join(t_systhread thread, t_ptr_int *retval) {
  if (!thread) return -1;
  void *result = nullptr;
  int err = pthread_join(thread, &result);
  if (err == 0 && retval) *retval = reinterpret_cast<t_ptr_int>(result);
  return err;
}

void systhread_sleep(t_atom_long value) {
  if (value == 0) return;
  long long ns = value > 0 ? static_cast<long long>(value) * 1000000LL
                           : -static_cast<long long>(value) * 1000LL;
  struct timespec ts;
  ts.tv_sec = static_cast<time_t>(ns / 1000000000LL);
  ts.tv_nsec = static_cast<long>(ns % 1000000000LL);
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

void systhread_exit(t_ptr_int status) { pthread_exit(reinterpret_cast<void *>(status)); }

t_systhread systhread_self(void) { return pthread_self(); }

short systhread_ismainthread(void) {
  return s_mainthread_set.load(std::memory_order_acquire) && pthread_equal(pthread_self(), s_mainthread);
}

short systhread_istimerthread(void) {
  return s_timerthread_set.load(std::memory_order_acquire) &&
         pthread_equal(pthread_self(), s_timerthread.load(std::memory_order_relaxed));
}

t_atom_long systhread_mutex_new(t_systhread_mutex *pmutex, t_atom_long flags) {
  if (!pmutex) return -1;
  auto *m = static_cast<_systhread_mutex *>(sysmem_newptr(sizeof(_systhread_mutex)));
  if (!m) return YOL_ERR_OUT_OF_MEM;
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  if (flags & SYSTHREAD_MUTEX_RECURSIVE)
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  else if (flags & SYSTHREAD_MUTEX_ERRORCHECK)
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ERRORCHECK);
  int err = pthread_mutex_init(&m->m, &attr);
  pthread_mutexattr_destroy(&attr);
  if (err != 0) {
    sysmem_freeptr(m);
    return err;
  }
  new (&m->owner) std::atomic<const void *>(nullptr);
  new (&m->held) std::atomic<int>(0);
  new (&m->revoking) std::atomic<int>(0);
  m->biasable = !(flags & (SYSTHREAD_MUTEX_RECURSIVE | SYSTHREAD_MUTEX_ERRORCHECK));
  *pmutex = m;
  return 0;
}

t_atom_long systhread_mutex_free(t_systhread_mutex pmutex) {
  if (!pmutex) return -1;
  pthread_mutex_destroy(&pmutex->m);
  pmutex->owner.~atomic();
  pmutex->held.~atomic();
  pmutex->revoking.~atomic();
  sysmem_freeptr(pmutex);
  return 0;
}

t_atom_long systhread_mutex_lock(t_systhread_mutex pmutex) {
  if (!pmutex) return -1;
  if (pmutex->biasable && lock_biased(pmutex)) return 0;
  return pthread_mutex_lock(&pmutex->m);
}

t_atom_long systhread_mutex_unlock(t_systhread_mutex pmutex) {
  if (!pmutex) return -1;
  if (pmutex->biasable && held_biased(pmutex)) {
    pmutex->held.store(0, std::memory_order_release);
    return 0;
  }
  return pthread_mutex_unlock(&pmutex->m);
}

t_atom_long systhread_mutex_trylock(t_systhread_mutex pmutex) {
  if (!pmutex) return -1;
  if (pmutex->biasable) {
    const void *o = pmutex->owner.load(std::memory_order_acquire);
    if (o == self_token() || !o) {
      if (o && pmutex->held.load(std::memory_order_relaxed)) return EBUSY;  // held already
      if (lock_biased(pmutex)) return 0;
    } else if (o != kShared) {
      if (pmutex->held.load(std::memory_order_acquire)) return EBUSY;  // its owner holds it
      end_bias(pmutex);
    }
  }
  return pthread_mutex_trylock(&pmutex->m);
}

t_atom_long systhread_mutex_newlock(t_systhread_mutex *pmutex, t_atom_long flags) {
  if (!pmutex) return -1;
  t_systhread_mutex m = __atomic_load_n(pmutex, __ATOMIC_ACQUIRE);
  if (!m) {
    // The first callers race to create it; one wins and the others drop theirs.
    t_systhread_mutex made = nullptr;
    t_atom_long err = systhread_mutex_new(&made, flags);
    if (err != 0) return err;
    t_systhread_mutex expected = nullptr;
    if (__atomic_compare_exchange_n(pmutex, &expected, made, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
      m = made;
    } else {
      systhread_mutex_free(made);
      m = expected;
    }
  }
  return systhread_mutex_lock(m);
}

t_atom_long systhread_cond_new(t_systhread_cond *pcond, t_atom_long) {
  if (!pcond) return -1;
  auto *c = static_cast<_systhread_cond *>(sysmem_newptr(sizeof(_systhread_cond)));
  if (!c) return YOL_ERR_OUT_OF_MEM;
  int err = pthread_cond_init(&c->c, nullptr);
  if (err != 0) {
    sysmem_freeptr(c);
    return err;
  }
  *pcond = c;
  return 0;
}

t_atom_long systhread_cond_free(t_systhread_cond pcond) {
  if (!pcond) return -1;
  pthread_cond_destroy(&pcond->c);
  sysmem_freeptr(pcond);
  return 0;
}

t_atom_long systhread_cond_wait(t_systhread_cond pcond, t_systhread_mutex pmutex) {
  if (!pcond || !pmutex) return -1;
  if (pmutex->biasable && held_biased(pmutex)) {
    // Held by its bias: the POSIX mutex is free (every other thread waits for the bias to end), so
    // the owner takes it, ends the bias itself and waits with it as any thread would.
    // (A thread ending the bias meanwhile waits for held and then finds it ended.)
    pthread_mutex_lock(&pmutex->m);
    pmutex->revoking.store(1, std::memory_order_relaxed);
    pmutex->owner.store(kShared, std::memory_order_release);
    pmutex->held.store(0, std::memory_order_release);
  }
  return pthread_cond_wait(&pcond->c, &pmutex->m);
}

t_atom_long systhread_cond_signal(t_systhread_cond pcond) {
  return pcond ? pthread_cond_signal(&pcond->c) : -1;
}

t_atom_long systhread_cond_broadcast(t_systhread_cond pcond) {
  return pcond ? pthread_cond_broadcast(&pcond->c) : -1;
}

t_atom_long systhread_key_create(t_systhread_key *key, void (*destructor)(void *)) {
  if (destructor) {
    error("systhread_key_create: destructor must be NULL!");
    return -1;
  }
  if (!key) return -1;
  return pthread_key_create(key, nullptr);
}

t_atom_long systhread_key_delete(t_systhread_key key) { return pthread_key_delete(key); }

void *systhread_getspecific(t_systhread_key key) { return pthread_getspecific(key); }

t_atom_long systhread_setspecific(t_systhread_key key, const void *value) {
  return pthread_setspecific(key, value);
}

YOL_END_C
