// Stack limits, abort points and thread-id stacks.
#include "sched/abort_internal.h"

#include "obj/appflags.h"
#include "sched/systhread_internal.h"
#include "yol/ext_linklist.h"
#include "yol/ext_post.h"
#include "yol/ext_sysmem.h"

#include <pthread.h>
#include <unistd.h>

#include <cstring>

namespace yol {

thread_local constinit char *t_stacklimit __attribute__((tls_model("initial-exec"))) = nullptr;

namespace {

// When a thread's stack cannot be read, or reads as implausibly large (the main thread's stack with
// no size limit reads as reaching down to the next mapping), it is taken to be of the usual size.
constexpr t_ptr_size kAssumedStackSize = t_ptr_size{8} << 20;
constexpr t_ptr_size kLargestStackSize = t_ptr_size{1} << 30;

// The lowest address of the calling thread's stack, or null.
char *stack_bottom() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return nullptr;
  void *addr = nullptr;
  size_t sz = 0;
  const bool ok = pthread_attr_getstack(&attr, &addr, &sz) == 0;
  pthread_attr_destroy(&attr);
  if (!ok) return nullptr;
  return static_cast<char *>(addr);
}

}  // namespace

char *stacklimit_setup() {
  char *here = static_cast<char *>(__builtin_frame_address(0));
  char *bottom = systhread_ismainthread() ? systhread_mainstacklimit() : nullptr;
  if (!bottom) bottom = stack_bottom();
  if (!bottom || bottom >= here || static_cast<t_ptr_size>(here - bottom) > kLargestStackSize)
    bottom = here - kAssumedStackSize;
  // The margin, but never more than a quarter of what is left of a small stack.
  t_ptr_size left = static_cast<t_ptr_size>(here - bottom);
  t_ptr_size margin = SYSTHREAD_STACK_MARGIN;
  if (margin > left / 4) margin = left / 4;
  char *limit = bottom + margin;
  t_stacklimit = limit;
  return limit;
}

}  // namespace yol

namespace {

char *s_timer_limit = nullptr;

// The exception records: one kernel list, made by the first sysexception_set, never shrunk. A thread
// finds its own record through a thread-local pointer; when the thread ends its record is marked
// free (no thread) and the next thread that asks for one takes it over, so that a new thread never
// inherits the level or the abort points of an ended thread that had the same identity.
t_linklist *s_records = nullptr;
t_systhread_mutex s_records_lock = nullptr;

struct RecordHolder {
  t_sysexception *record = nullptr;
  ~RecordHolder() {
    if (!record) return;
    record->e_live = 0;
    __atomic_store_n(&record->e_thread, t_ptr_uint{0}, __ATOMIC_RELEASE);
  }
};
thread_local RecordHolder t_holder;

t_atom_long record_is_free(void *record, void *) {
  return __atomic_load_n(&static_cast<t_sysexception *>(record)->e_thread, __ATOMIC_ACQUIRE) == 0;
}

t_ptr_uint self_id() { return static_cast<t_ptr_uint>(pthread_self()); }

inline t_sysexception *find_record() { return t_holder.record; }

}  // namespace

YOL_BEGIN_C

// ---- Stack limits -------------------------------------------------------------------------------

t_atom_long systhread_stackcheck(void) { return yol::stack_nearly_full() ? 1 : 0; }

char *systhread_getstackbase(void) {
  char *limit = yol::t_stacklimit;
  return limit ? limit : yol::stacklimit_setup();
}

void systhread_timerstacksetup(void) {
  if (systhread_istimerthread()) return;
  systhread_settimerthread();
  s_timer_limit = systhread_getstackbase();
}

// ---- Abort points -------------------------------------------------------------------------------

t_sysexception *sysexception_current(void) { return find_record(); }

void sysexception_set(short level) {
  if (find_record()) return;  // an existing record keeps its level
  systhread_mutex_newlock(&s_records_lock, 0);
  if (!s_records) {
    s_records = linklist_new();
    if (s_records) linklist_flags(s_records, CONTAINER_FLAG_MEMORY);
  }
  t_sysexception *r = nullptr;
  if (s_records) {
    void *found = nullptr;
    linklist_findfirst(s_records, &found, record_is_free, nullptr);
    r = static_cast<t_sysexception *>(found);
    if (!r) {
      r = static_cast<t_sysexception *>(sysmem_newptrclear(sizeof(t_sysexception)));
      if (r) linklist_append(s_records, r);
    }
    if (r) {
      r->e_live = 0;
      r->e_level = level;
      r->e_kind = 0;
      __atomic_store_n(&r->e_thread, self_id(), __ATOMIC_RELEASE);
    }
  }
  systhread_mutex_unlock(s_records_lock);
  if (!r) {
    error("sysexception_set: out of memory");
    return;
  }
  t_holder.record = r;
}

t_ptr_int sysexception_save(short kind, method) {
  t_sysexception *r = find_record();
  if (!r) {
    if (g_yol_debug) bug("attempt to save an unset exception");
    return 0;
  }
  if (r->e_level == 1 && kind == 1) return 0;
  r->e_kind = kind;
  return 0;
}

void sysexception_restore(void *handler) {
  t_sysexception *r = find_record();
  if (!r || r->e_live <= 0) {
    // No record, or no abort point in force on this thread: there is nowhere to unwind to.
    bug("no matching exception");
    return;
  }
  throw yol::t_sysabort{handler};
}

void *sysexception_currentthreadbuf(void) {
  t_sysexception *r = find_record();
  if (!r) bug("no matching exception");
  return r;
}

t_ptr_int sysexception_call(short kind, void (*fn)(void *arg), void *arg) {
  if (!fn) return 0;
  return yol::sysexception_try(kind, [fn, arg] { fn(arg); });
}

// ---- Thread-id stacks ---------------------------------------------------------------------------

t_threadstack *threadstack_new(t_atom_long capacity) {
  if (capacity < 0) {
    error("threadstack_new: bad capacity %ld", static_cast<long>(capacity));
    return nullptr;
  }
  const t_ptr_size ids = capacity > 0 ? static_cast<t_ptr_size>(capacity) : 1;
  auto *x = static_cast<t_threadstack *>(
      sysmem_newptrclear(offsetof(t_threadstack, ts_ids) + ids * sizeof(t_int32)));
  if (!x) return nullptr;
  x->ts_capacity = capacity;
  x->ts_depth = 0;
  return x;
}

t_int32 threadstack_selfid(void) {
  // The system call is made once per thread.
  static thread_local t_int32 id = static_cast<t_int32>(gettid());
  return id;
}

t_atom_long threadstack_push(t_threadstack *x) {
  if (!x || x->ts_depth >= x->ts_capacity) return -1;
  x->ts_ids[x->ts_depth++] = threadstack_selfid();
  return 0;
}

void threadstack_pop(t_threadstack *x) {
  if (!x) return;
  const t_int32 id = threadstack_selfid();
  for (t_int32 i = x->ts_depth - 1; i >= 0; --i) {
    if (x->ts_ids[i] == id) {
      std::memmove(&x->ts_ids[i], &x->ts_ids[i + 1],
                   static_cast<size_t>(x->ts_depth - 1 - i) * sizeof(t_int32));
      --x->ts_depth;
      return;
    }
  }
}

t_atom_long threadstack_top(t_threadstack *x, t_int32 *id) {
  if (!x || x->ts_depth <= 0) return 0;
  if (id) *id = x->ts_ids[x->ts_depth - 1];
  return x->ts_depth;
}

t_atom_long threadstack_stack(t_threadstack *x, t_int32 **ids) {
  if (!x || x->ts_depth <= 0) return 0;
  if (ids) *ids = x->ts_ids;
  return x->ts_depth;
}

void threadstack_free(t_threadstack *x) {
  if (x) sysmem_freeptr(x);
}

YOL_END_C

// ---- Abort scopes -------------------------------------------------------------------------------

namespace yol {

AbortScope::AbortScope(short kind) : m_record(nullptr) {
  t_sysexception *r = find_record();
  if (!r) {
    if (g_yol_debug) bug("attempt to save an unset exception");
    return;
  }
  if (r->e_level == 1 && kind == 1) return;  // the outer abort point stays in force
  r->e_kind = kind;
  ++r->e_live;
  m_record = r;
}

AbortScope::~AbortScope() {
  if (m_record) --m_record->e_live;
}

t_ptr_int AbortScope::landed(void *value) {
  // The handler runs outside this abort point: an unwinding from it goes to an outer one.
  t_sysexception *r = m_record;
  --r->e_live;
  m_record = nullptr;
  if (value == reinterpret_cast<void *>(-1)) return -1;
  if (!value) return 1;
  reinterpret_cast<t_sysexception_handler>(value)(r);
  return reinterpret_cast<t_ptr_int>(value);
}

}  // namespace yol
