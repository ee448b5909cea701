// Parallel tasks: fork-join pools of threads, one pool per priority.
//
// Each pool has 64 slots, each with a thread started on first use that waits on its slot's
// condition for a worker to run. An execute hands workers 0 .. n-2 to slots 0 .. n-2, runs the last
// worker on the calling thread and waits on the pool's condition until the pool's busy count is
// back to 0. The slots and the busy count belong to one execute at a time: a second execute on a
// busy pool from another thread is reported and waits for the pool; an execute from inside a worker
// of the same pool (where waiting would never end) runs its workers in turn on the calling thread.
#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "sched/parallel_internal.h"
#include "yol/ext_attr.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_systhread.h"
#include "yol/ext_systime.h"

namespace {

struct Pool;

// The mutex guards started, worker and state. Where both are held, this mutex is taken before the
// pool's m, in the pool thread as in dispatch; the opposite order could deadlock the two.
struct Slot {
  bool started = false;
  t_systhread thread{};
  std::mutex m;
  std::condition_variable cv;
  t_sysparallel_worker *worker = nullptr;
  // The pool thread waits for exactly 1, so 0 and 2 both leave it asleep, and a slot in either
  // state can be given a new worker.
  int state = 0;  // 0 idle, 1 run requested, 2 done
  Pool *pool = nullptr;
};

struct Pool {
  Slot slots[SYSPARALLEL_MAX_WORKERS];
  // Guarded by m. It counts workers handed to slots, not the one run by the calling thread: a task
  // of 4 workers raises it to 3 at most.
  t_atom_long busy = 0;
  std::mutex m;
  std::condition_variable cv;
  std::mutex exec;  // held by the execute that owns the pool
  // Atomic so that the count can be read without a lock. It only grows, as pool threads loop
  // forever once started.
  std::atomic<t_atom_long> threads{0};
  bool high = false;
};

// Never destroyed: the pool threads wait on these conditions until the process ends.
Pool *const s_pools = new Pool[3];
t_class *s_task_class = nullptr;
t_class *s_worker_class = nullptr;

// The high pool copies the scheduling of the thread that first executes a high-priority task.
struct Policy {
  // Set on the first attempt, even a failed one, so the scheduling is read once per process.
  bool read = false;
  int policy = SCHED_OTHER;
  sched_param param{};
} s_policy;
std::mutex s_policy_lock;

// Execute compares this with its target pool to recognise a nested call. It is per thread, so a
// worker on one thread does not affect executes made from another.
thread_local Pool *tl_pool = nullptr;  // the pool whose worker this thread is running, if any

double host_ms() { return systimer_gettime(); }

// Both pool threads and calling threads run workers through here. The previous value is put back
// afterwards because a worker of one pool may execute a task on another, and must still count as
// inside its own pool when that returns.
void run_worker(Pool *p, t_sysparallel_worker *w) {
  Pool *outer = tl_pool;
  tl_pool = p;
  sysparallel_worker_execute(w);
  tl_pool = outer;
}

void *pool_thread(Slot *slot) {
  Pool *p = slot->pool;
  // Applied once, when the thread starts. Execute calls read_policy before it dispatches to the
  // high pool, so the values are already in place. A failure is reported and the thread carries on
  // with the scheduling it has.
  if (p->high) {
    int policy;
    sched_param param{};
    {
      std::lock_guard<std::mutex> g(s_policy_lock);
      policy = s_policy.policy;
      param = s_policy.param;
    }
    int err = pthread_setschedparam(pthread_self(), policy, &param);
    if (err != 0) error("set_threadpolicy() time constraint failed. %d", err);
  }
  std::unique_lock<std::mutex> lk(slot->m);
  for (;;) {
    // The state is tested under the lock before sleeping, so a request made before the thread gets
    // here is not missed, and a spurious wakeup goes back to waiting.
    slot->cv.wait(lk, [slot] { return slot->state == 1; });
    t_sysparallel_worker *w = slot->worker;
    // The worker runs with the slot unlocked. It may take arbitrarily long, and may itself execute
    // other tasks.
    lk.unlock();
    run_worker(p, w);
    lk.lock();
    // Stored before the busy count drops. Once that count reaches 0 another execute may reuse the
    // slot, and the slot lock, held until the next wait, keeps its new request from being
    // overwritten by this 2.
    slot->state = 2;
    {
      std::lock_guard<std::mutex> g(p->m);
      --p->busy;
    }
    // Sent after every worker; the waiting execute checks the count itself and sleeps again until
    // it is 0.
    p->cv.notify_all();
  }
}

void *pool_thread_entry(void *arg) { return pool_thread(static_cast<Slot *>(arg)); }

void read_policy() {
  std::lock_guard<std::mutex> g(s_policy_lock);
  if (s_policy.read) return;
  s_policy.read = true;
  int err = pthread_getschedparam(pthread_self(), &s_policy.policy, &s_policy.param);
  if (err != 0) {
    error("get_threadpolicy() time constraint failed. %d", err);
    // The failed call's results are replaced by defaults, so the pool threads still get defined
    // values to apply.
    s_policy.policy = SCHED_OTHER;
    s_policy.param = sched_param{};
  }
}

// Hands a worker to a slot of the pool; false when its thread cannot be started.
bool dispatch(Pool *p, Slot *slot, t_sysparallel_worker *w) {
  {
    std::lock_guard<std::mutex> g(p->m);
    // Counted before the request is visible. If the worker could finish first, its decrement would
    // come before this increment and the count would pass below 0.
    ++p->busy;
  }
  {
    std::lock_guard<std::mutex> g(slot->m);
    if (!slot->started) {
      // Created with the slot lock held, so the new thread blocks on that lock until the worker
      // and state below are set.
      t_atom_long err = systhread_create(yol_method(pool_thread_entry), slot, 0, 0, 0, &slot->thread);
      if (err != 0) {
        error("sysparallel: a pool thread could not be started: %d", static_cast<int>(err));
        std::lock_guard<std::mutex> g2(p->m);
        // Takes back the increment made above; otherwise execute would wait forever for a worker
        // that no thread runs. started stays false, so the next dispatch to this slot tries again.
        --p->busy;
        return false;
      }
      slot->started = true;
      p->threads.fetch_add(1);
    }
    slot->worker = w;
    slot->state = 1;
  }
  slot->cv.notify_one();
  return true;
}

// Runs once, from the first task_new. A class that cannot be made leaves its pointer null, and
// since there is no second attempt, every later task_new returns null.
void register_classes() {
  t_class *c = class_new("sysparallel_task", yol_method(sysparallel_task_new), yol_method(sysparallel_task_free),
                         sizeof(t_sysparallel_task), nullptr, A_CANT, 0);
  if (c) {
    class_obexoffset_set(c, static_cast<t_atom_long>(offsetof(t_sysparallel_task, obex)));
    class_addmethod(c, yol_method(sysparallel_task_execute), "execute", A_CANT, 0);
    class_addmethod(c, yol_method(sysparallel_task_cancel), "cancel", A_CANT, 0);
    class_addmethod(c, yol_method(sysparallel_task_workerproc), "workerproc", A_CANT, 0);
    class_addmethod(c, yol_method(sysparallel_task_data), "data", A_CANT, 0);
    class_addattr(c, attr_offset_new("priority", gensym("char"), 0, nullptr, nullptr,
                                     offsetof(t_sysparallel_task, priority)));
    class_addattr(c, attr_offset_new("benchmark", gensym("char"), 0, nullptr, nullptr,
                                     offsetof(t_sysparallel_task, benchmark)));
    class_addattr(c, attr_offset_new("iteration", gensym("long"), 0, nullptr, nullptr,
                                     offsetof(t_sysparallel_task, iteration)));
    class_addattr(c, attr_offset_new("begintime", gensym("float64"), 0, nullptr, nullptr,
                                     offsetof(t_sysparallel_task, begintime)));
    class_addattr(c, attr_offset_new("endtime", gensym("float64"), 0, nullptr, nullptr,
                                     offsetof(t_sysparallel_task, endtime)));
    class_register(CLASS_NOBOX, c);
    s_task_class = c;
  }
  c = class_new("sysparallel_worker", yol_method(sysparallel_worker_new), yol_method(sysparallel_worker_free),
                sizeof(t_sysparallel_worker), nullptr, A_CANT, 0);
  if (c) {
    class_obexoffset_set(c, static_cast<t_atom_long>(offsetof(t_sysparallel_worker, obex)));
    class_addmethod(c, yol_method(sysparallel_worker_execute), "execute", A_CANT, 0);
    class_addattr(c, attr_offset_new("id", gensym("long"), 0, nullptr, nullptr, offsetof(t_sysparallel_worker, id)));
    class_addattr(c, attr_offset_new("begintime", gensym("float64"), 0, nullptr, nullptr,
                                     offsetof(t_sysparallel_worker, begintime)));
    class_addattr(c, attr_offset_new("endtime", gensym("float64"), 0, nullptr, nullptr,
                                     offsetof(t_sysparallel_worker, endtime)));
    class_register(CLASS_NOBOX, c);
    s_worker_class = c;
  }
  for (int i = 0; i < 3; ++i) {
    s_pools[i].high = (i == 2);
    // Pool threads read this pointer as they start, so it must be set before any dispatch. That
    // holds because an execute needs a task, and task_new runs this first.
    for (Slot &s : s_pools[i].slots) s.pool = &s_pools[i];
  }
}

std::once_flag s_once;

}  // namespace

YOL_BEGIN_C

t_atom_long sysparallel_processorcount(void) {
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf gives -1 when it fails; the result is then 1, so callers can use it as a worker count.
  return n < 1 ? 1 : static_cast<t_atom_long>(n);
}

// Any priority other than medium and high, unknown values included, selects the low pool.
t_atom_long sysparallel_poolindex(t_atom_long priority) {
  if (priority == SYSPARALLEL_PRIORITY_MEDIUM) return 1;
  if (priority == SYSPARALLEL_PRIORITY_HIGH) return 2;
  return 0;
}

t_atom_long sysparallel_pool_threadcount(t_atom_long pool) {
  if (pool < 0 || pool > 2) return -1;
  return s_pools[pool].threads.load();
}

t_atom_long sysparallel_pool_busycount(t_atom_long pool) {
  if (pool < 0 || pool > 2) return -1;
  std::lock_guard<std::mutex> g(s_pools[pool].m);
  return s_pools[pool].busy;
}

t_sysparallel_task *sysparallel_task_new(void *data, method workerproc, t_atom_long workercount) {
  std::call_once(s_once, register_classes);
  if (!workerproc || !s_task_class || !s_worker_class) return nullptr;
  // A count below 1 means one worker per online processor: 0 on an 8-processor machine gives 8.
  // Larger requests are cut to the slot limit, which is also the length of the worker array.
  if (workercount < 1) workercount = sysparallel_processorcount();
  if (workercount > SYSPARALLEL_MAX_WORKERS) workercount = SYSPARALLEL_MAX_WORKERS;
  auto *x = static_cast<t_sysparallel_task *>(object_alloc(s_task_class));
  if (!x) return nullptr;
  x->data = data;
  x->workerproc = workerproc;
  x->workers = static_cast<t_sysparallel_worker **>(
      sysmem_newptrclear(sizeof(t_sysparallel_worker *) * SYSPARALLEL_MAX_WORKERS));
  if (!x->workers) {
    object_free(x);
    return nullptr;
  }
  for (t_atom_long i = 0; i < workercount; ++i) {
    t_sysparallel_worker *w = sysparallel_worker_new(data, workerproc, x);
    if (!w) {
      object_free(x);
      return nullptr;
    }
    w->id = i;
    x->workers[i] = w;
    // Raised with each worker, so the count covers only entries that are filled, even if a later
    // allocation fails.
    x->workercount = i + 1;
  }
  return x;
}

void sysparallel_task_free(t_sysparallel_task *x) {
  if (!x || !x->workers) return;
  // Goes over the whole array, not just workercount. The array starts cleared, so unused entries
  // are null and a partly built task, such as one that failed at its fourth worker, frees just the
  // three it has.
  for (int i = 0; i < SYSPARALLEL_MAX_WORKERS; ++i)
    if (x->workers[i]) object_free(x->workers[i]);
  sysmem_freeptr(x->workers);
  x->workers = nullptr;
  x->workercount = 0;
}

// Blocks until every worker has returned. A task without workers returns at once with no error.
t_yol_err sysparallel_task_execute(t_sysparallel_task *x) {
  if (!x || !x->workers || x->workercount < 1) return YOL_ERR_NONE;
  t_atom_long index = sysparallel_poolindex(x->priority);
  Pool *p = &s_pools[index];
  if (index == 2) read_policy();
  x->begintime = x->benchmark ? host_ms() : 0.0;
  t_atom_long n = x->workercount;

  if (tl_pool == p) {
    // Called from a worker of this very pool: its slots are taken, so the workers run here in turn.
    for (t_atom_long i = 0; i < n; ++i)
      if (x->workers[i]) run_worker(p, x->workers[i]);
  } else {
    // Held to the end of this branch, the final wait included, so no other execute can use the
    // slots while these workers are running.
    std::unique_lock<std::mutex> own(p->exec, std::try_to_lock);
    if (!own.owns_lock()) {
      t_atom_long busy;
      {
        std::lock_guard<std::mutex> g(p->m);
        busy = p->busy;
      }
      error("our pool count isn't zero (%d), must be calling from the wrong thread...living dangerously",
            static_cast<int>(busy));
      own.lock();  // the other execute's workers keep their count; this one waits for the pool
    }
    // With 4 workers, 0 to 2 go to slots and 3 runs here; with 1 worker the loop does nothing and
    // no thread is started.
    for (t_atom_long i = 0; i + 1 < n; ++i) {
      t_sysparallel_worker *w = x->workers[i];
      if (!w) continue;
      // A worker whose thread cannot start runs here at once, so it is still executed; the workers
      // after it are handed out when it returns.
      if (!dispatch(p, &p->slots[i], w)) run_worker(p, w);
    }
    if (x->workers[n - 1]) run_worker(p, x->workers[n - 1]);
    std::unique_lock<std::mutex> lk(p->m);
    p->cv.wait(lk, [p] { return p->busy == 0; });
  }
  x->endtime = x->benchmark ? host_ms() : 0.0;
  return YOL_ERR_NONE;
}

// Only raises the flag and returns without waiting. Execute neither tests nor clears it, so
// stopping early is up to the worker functions.
t_yol_err sysparallel_task_cancel(t_sysparallel_task *x) {
  if (x) x->cancel = 1;
  return YOL_ERR_NONE;
}

// Each worker keeps its own copy of the pointer, so the task and its workers are updated together.
// No lock is taken, so call it between executes.
void sysparallel_task_data(t_sysparallel_task *x, void *data) {
  if (!x) return;
  x->data = data;
  if (!x->workers) return;
  for (t_atom_long i = 0; i < x->workercount; ++i)
    if (x->workers[i]) x->workers[i]->data = data;
}

// Null is accepted here, unlike in task_new: the workers are then still dispatched and timed but
// call nothing.
void sysparallel_task_workerproc(t_sysparallel_task *x, method workerproc) {
  if (!x) return;
  x->workerproc = workerproc;
  if (!x->workers) return;
  for (t_atom_long i = 0; i < x->workercount; ++i)
    if (x->workers[i]) x->workers[i]->workerproc = workerproc;
}

// The times are those of the last execute and are 0 unless benchmark was set. Worker times of 10,
// 20 and 30 give an average of 20, while the task time also covers dispatch and waiting.
void sysparallel_task_benchprint(t_sysparallel_task *x) {
  if (!x) return;
  post("SYSPARALLEL BENCH");
  post("PROCESSOR COUNT: %d", static_cast<int>(sysparallel_processorcount()));
  post("WORKER COUNT: %d", static_cast<int>(x->workercount));
  post("TOTAL TASK TIME:  %f", x->endtime - x->begintime);
  double sum = 0.0;
  for (t_atom_long i = 0; i < x->workercount; ++i) {
    t_sysparallel_worker *w = x->workers ? x->workers[i] : nullptr;
    if (!w) {
      post("error trying to print worker[%d]", static_cast<int>(i));
      continue;
    }
    double t = w->endtime - w->begintime;
    sum += t;
    post("WORKER[%d] TIME:  %f", static_cast<int>(i), t);
  }
  post("AVERAGE WORKER TIME: %f", x->workercount > 0 ? sum / static_cast<double>(x->workercount) : 0.0);
}

// Returns null until the first task_new has registered the classes. The id is left for the caller
// to set, as task_new does.
t_sysparallel_worker *sysparallel_worker_new(void *data, method workerproc, t_sysparallel_task *task) {
  if (!workerproc || !task || !s_worker_class) return nullptr;
  auto *w = static_cast<t_sysparallel_worker *>(object_alloc(s_worker_class));
  if (!w) return nullptr;
  w->data = data;
  w->workerproc = workerproc;
  w->task = task;
  w->begintime = 0.0;
  w->endtime = 0.0;
  return w;
}

t_yol_err sysparallel_worker_execute(t_sysparallel_worker *x) {
  if (!x) return YOL_ERR_NONE;
  bool bench = x->task && x->task->benchmark;
  x->begintime = bench ? host_ms() : 0.0;
  // The function is called with the worker as its only argument and reaches its data, id and task
  // through it. It must have exactly this signature, since the cast removes any type check.
  if (x->workerproc) reinterpret_cast<void (*)(t_sysparallel_worker *)>(reinterpret_cast<void (*)(void)>(x->workerproc))(x);
  x->endtime = bench ? host_ms() : 0.0;
  return YOL_ERR_NONE;
}

// Nothing to release: data and task are borrowed, and the task frees its workers, not the reverse.
void sysparallel_worker_free(t_sysparallel_worker *) {}

YOL_END_C
