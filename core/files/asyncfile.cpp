// Asynchronous file access: a ring of 4,096 requests served in order by one file thread.
//
// The file thread sleeps on a condition while the ring is empty, and callers that wait for their
// request sleep on a second condition until the thread has completed it, so nothing polls. Each
// queued request gets a ticket in queue order; since the thread serves the ring strictly in order,
// a waiting caller's request is done once the count of completed requests reaches its ticket. The
// ring's slot of a request the thread has taken may be reused by a later request at once: the
// thread keeps the record it took.
#include <pthread.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "files/asyncfile_internal.h"
#include "files/sysfile_internal.h"
#include "yol/ext_obj.h"
#include "yol/ext_post.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_systhread.h"

namespace {

struct RingSlot {
  int state = 0;  // 0 free or done, 1 queued, 2 taken by the file thread
  t_asyncfile_params *params = nullptr;
};

struct Queue {
  std::mutex lock;                // guards everything below
  std::condition_variable work;   // the file thread waits for requests
  std::condition_variable done;   // waiting callers wait for completions
  RingSlot ring[ASYNCFILE_QUEUE_SIZE];
  t_atom_long head = 0;
  t_atom_long count = 0;
  uint64_t queued = 0;      // tickets handed out
  uint64_t taken = 0;       // tickets taken by the file thread
  uint64_t completed = 0;   // tickets completed
  bool init = false;
  bool running = false;     // the file thread was started and has not ended
  bool exiting = false;     // shutdown has begun: only the quit request is accepted
  t_systhread thread{};
};

Queue &queue() {
  static Queue *q = new Queue;  // never destroyed: the file thread may outlive static destruction
  return *q;
}

thread_local bool tl_file_thread = false;

void serve(t_asyncfile_params *p) {
  t_asyncfile *af = p->file;
  t_filehandle fh = af ? af->file : nullptr;
  switch (p->code) {
    case ASYNCFILE_QUIT:
      p->result = 0;
      return;
    case ASYNCFILE_READ:
    case ASYNCFILE_WRITE: {
      if (!fh || p->count < 0 || (p->count > 0 && !p->buffer)) {
        p->count = 0;
        p->done = 0;
        p->result = -1;
        return;
      }
      t_yol_err err = sysfile_setpos(fh, SYSFILE_FROMSTART, p->position);
      t_atom_long n = p->count;
      if (err == 0) {
        err = p->code == ASYNCFILE_READ ? sysfile_readnocache(fh, &n, p->buffer)
                                        : sysfile_writenocache(fh, &n, p->buffer);
      } else {
        n = 0;
      }
      p->count = n;
      p->done = n;
      p->result = err;
      return;
    }
    case ASYNCFILE_CLOSE:
      if (!fh) {
        p->result = -1;
        return;
      }
      p->result = sysfile_close(fh);
      if (p->result == 0) af->file = nullptr;
      return;
    case ASYNCFILE_GETEOF: {
      if (!fh) {
        p->result = -1;
        return;
      }
      t_atom_long len = 0;
      p->result = sysfile_geteof(fh, &len);
      p->position = len;
      return;
    }
    case ASYNCFILE_SETEOF:
      p->result = fh ? sysfile_seteof(fh, p->position) : -1;
      return;
    default:
      p->result = -1;
      return;
  }
}

void *file_thread(void *) {
  tl_file_thread = true;
  Queue &q = queue();
  for (;;) {
    t_asyncfile_params *p;
    t_atom_long slot;
    uint64_t ticket;
    {
      std::unique_lock<std::mutex> lk(q.lock);
      q.work.wait(lk, [&q] { return q.count > 0; });
      slot = q.head;
      q.ring[slot].state = 2;
      p = q.ring[slot].params;
      q.head = (q.head + 1) % ASYNCFILE_QUEUE_SIZE;
      --q.count;
      ticket = ++q.taken;
    }
    bool quit = p->code == ASYNCFILE_QUIT;
    serve(p);
    if (p->callback) p->callback(p);
    {
      std::lock_guard<std::mutex> lk(q.lock);
      if (q.ring[slot].state == 2 && q.ring[slot].params == p) q.ring[slot].state = 0;
      q.completed = ticket;
      if (quit) q.running = false;
    }
    q.done.notify_all();
    if (quit) return nullptr;
  }
}

void quit_task(void *) { asyncfile_shutdown(); }

void start() {
  Queue &q = queue();
  std::lock_guard<std::mutex> lk(q.lock);
  if (q.init) return;
  q.init = true;
  q.head = 0;
  q.count = 0;
  t_atom_long err = systhread_create(yol_method(file_thread), nullptr, 0, 0, 0, &q.thread);
  if (err != 0) {
    error("asyncfile thread could not be created: %d", static_cast<int>(err));
  } else {
    q.running = true;
  }
  quittask_install(yol_method(quit_task), nullptr);
}

// room: when the ring is full, wait for a free slot instead of refusing (closing must not be lost).
t_yol_err makerequest(t_asyncfile_params *p, bool room = false) {
  if (!p) return -1;
  Queue &q = queue();
  bool wait = (p->flags & ASYNCFILE_WAIT) != 0;
  // The file thread cannot wait for a request that only it can serve.
  if (wait && tl_file_thread && p->code != ASYNCFILE_QUIT) return -1;
  std::unique_lock<std::mutex> lk(q.lock);
  if (q.exiting && p->code != ASYNCFILE_QUIT) return -1;
  if (!q.running) return -1;  // no file thread: the request would never be served
  if (room && !tl_file_thread)
    q.done.wait(lk, [&q] { return q.count < ASYNCFILE_QUEUE_SIZE || q.exiting || !q.running; });
  if (q.exiting && p->code != ASYNCFILE_QUIT) return -1;
  if (!q.running) return -1;
  if (q.count >= ASYNCFILE_QUEUE_SIZE) return -1;
  t_atom_long slot = (q.head + q.count) % ASYNCFILE_QUEUE_SIZE;
  q.ring[slot].state = 1;
  q.ring[slot].params = p;
  ++q.count;
  uint64_t ticket = ++q.queued;
  q.work.notify_one();
  if (wait) q.done.wait(lk, [&q, ticket] { return q.completed >= ticket; });
  return 0;
}

t_yol_err waiting_request(t_asyncfile *af, t_atom_long code, t_atom_long position, t_asyncfile_params *out,
                          bool room = false) {
  asyncfile_params_default(out);
  out->file = af;
  out->code = code;
  out->flags = ASYNCFILE_WAIT;
  out->position = position;
  return makerequest(out, room);
}

}  // namespace

YOL_BEGIN_C

void asyncfile_shutdown(void) {
  Queue &q = queue();
  bool join;
  {
    std::lock_guard<std::mutex> lk(q.lock);
    if (!q.init || q.exiting) return;
    q.exiting = true;
    join = q.running;
  }
  if (!join) return;
  t_asyncfile_params p;
  asyncfile_params_default(&p);
  p.code = ASYNCFILE_QUIT;
  p.flags = ASYNCFILE_WAIT;
  if (makerequest(&p, true) == 0) systhread_join(q.thread, nullptr);
}

t_atom_long asyncfile_queuecount(void) {
  Queue &q = queue();
  std::lock_guard<std::mutex> lk(q.lock);
  return q.count;
}

t_yol_err asyncfile_create(const char *name, short path, t_atom_long perm, t_int32 type, t_asyncfile **af_out,
                           t_atom_long flags) {
  if (!af_out) return -1;
  *af_out = nullptr;
  start();
  auto *af = static_cast<t_asyncfile *>(sysmem_newptrclear(sizeof(t_asyncfile)));
  if (!af) return -1;
  af->flags = flags;
  af->perm = perm;
  t_filehandle fh = nullptr;
  t_yol_err err;
  if (perm == SYSFILE_WRITE_PERM || perm == SYSFILE_RW_PERM)
    err = path_createsysfile(name, path, type, &fh);
  else
    err = path_opensysfile(name, path, &fh, static_cast<short>(perm));
  af->file = err == 0 ? fh : nullptr;
  *af_out = af;
  return err;
}

t_yol_err asyncfile_close(t_asyncfile *af) {
  if (!af) return 0;
  if (af->file) {
    t_asyncfile_params p;
    // Refused only when no file thread serves requests any more (after shutdown), or when called
    // from the file thread itself: in both cases nothing else uses the file, and it is closed here.
    if (waiting_request(af, ASYNCFILE_CLOSE, 0, &p, true) != 0 && af->file) {
      sysfile_close(af->file);
      af->file = nullptr;
    }
  }
  sysmem_freeptr(af);
  return 0;
}

t_yol_err asyncfile_read(t_asyncfile_params *params) {
  if (!params) return -1;
  params->code = ASYNCFILE_READ;
  return makerequest(params);
}

t_yol_err asyncfile_write(t_asyncfile_params *params) {
  if (!params) return -1;
  params->code = ASYNCFILE_WRITE;
  return makerequest(params);
}

t_yol_err asyncfile_seteof(t_asyncfile *af, t_atom_long length) {
  t_asyncfile_params p;
  t_yol_err err = waiting_request(af, ASYNCFILE_SETEOF, length, &p);
  return err != 0 ? err : p.result;
}

t_yol_err asyncfile_geteof(t_asyncfile *af, t_atom_long *length_out) {
  t_asyncfile_params p;
  t_yol_err err = waiting_request(af, ASYNCFILE_GETEOF, 0, &p);
  if (err != 0) return err;
  if (length_out) *length_out = p.position;
  return p.result;
}

t_asyncfile_params *asyncfile_params_new(void) {
  return static_cast<t_asyncfile_params *>(sysmem_newptrclear(sizeof(t_asyncfile_params)));
}

void asyncfile_params_default(t_asyncfile_params *params) {
  if (!params) return;
  *params = t_asyncfile_params{};
}

void asyncfile_params_free(t_asyncfile_params *params) {
  if (params) sysmem_freeptr(params);
}

void asyncfile_callback_new(void) {}
void asyncfile_callback_free(void) {}

YOL_END_C
