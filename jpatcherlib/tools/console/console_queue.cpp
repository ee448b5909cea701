// The console's post queue: every posted line goes to standard output at once and, where a console
// window is or will be, into a ring of 10000 lines that the main thread drains into rows at most
// once per 200 ms of scheduler time (on every following main tick while messages are traced).
// Lines posted before the window exists wait in a list of their own until its first show.
#include <atomic>
#include <cstring>

#include "obj/console.h"
#include "obj/outlet_internal.h"
#include "tools/console/console_internal.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jdataview.h"
#include "yol/jpatcherlib_ui.h"

namespace {

constexpr double kRateLimit = 200.0;  // ms of scheduler time between two drains
constexpr size_t kLineMax = CONSOLE_LINEBUFFER - 1;

// The lines posted before the window exists. At most CONSOLE_CAPACITY of them are kept: the ring
// they move into takes no more, and what it drops is reported as its overflow.
struct Early {
  t_prepost *head = nullptr, *tail = nullptr;
  t_int32 count = 0;
  bool overflow = false;
};
Early s_early;

std::atomic<bool> s_keepwithoutdisplay{false};

// The window, once made: set under the lock (main thread), read under it by posting threads.
std::atomic<t_jyolwindow *> s_window{nullptr};

void free_entry(t_consoleentry &e) {
  sysmem_freeptr(e.text);
  console_weak_release(e.ref);
  e = t_consoleentry{};
}

// Under the lock: fills the entry at the write index, or drops the line when the ring is full (and
// keeps dropping until it has been emptied). False when dropped: the caller frees the text.
bool enqueue_locked(t_jyolwindow *x, const t_consoleref &ref, t_symbol *name, t_atom_long kind,
                    t_atom_long flags, char *text) {
  if (x->overflow || x->count >= x->capacity) {
    x->overflow = 1;
    return false;
  }
  t_consoleentry &e = x->ring[x->writeindex];
  e.ref = ref;
  e.name = name;
  e.text = text;
  e.kind = static_cast<t_int8>(kind >= POST_KIND_POST && kind <= POST_KIND_BUG ? kind : POST_KIND_POST);
  e.flags = static_cast<t_int8>(flags);
  x->writeindex = (x->writeindex + 1) % x->capacity;
  x->count++;
  return true;
}

// Under the lock: asks for a drain, within the rate limit unless messages are traced. Only queue
// elements are set here; the rate clock is armed on the main thread, outside the lock (the clock's
// region is held where the kernel posts, so it is never entered under the console's lock).
void request_drain_locked(t_jyolwindow *x) {
  if (g_outlet_trace.tracing) {
    // The system queue ignores a set made while its element runs: the display element, which
    // takes one, sees to a line posted during that drain.
    sysqelem_set(reinterpret_cast<t_sysqelem *>(x->sysqelem));
    qelem_set(x->displayqelem);
    return;
  }
  const double now = scheduler_gettime_global();
  if (now >= x->nextupdate) {
    qelem_set(x->displayqelem);
    x->nextupdate = now + kRateLimit;
  } else if (!x->clockpending) {
    x->clockpending = 1;
    qelem_set(x->armqelem);
  }
}

// Main thread: the rate clock is armed for the end of the rate limit.
void arm_tick(t_jyolwindow *x) {
  double delay = 0;
  {
    std::lock_guard<std::mutex> guard(console_lock());
    delay = x->nextupdate - scheduler_gettime_global();
  }
  clock_fdelay(x->rateclock, delay > 0 ? delay : 0);
}

void rateclock_tick(t_jyolwindow *x) {
  std::lock_guard<std::mutex> guard(console_lock());
  x->nextupdate = scheduler_gettime_global() + kRateLimit;
  qelem_set(x->displayqelem);
}

void sysqelem_tick(t_jyolwindow *x, t_sysqelem *) { console_drain(x); }

// Takes the entry at the read index: false when the ring is empty. *report is set when this emptied
// a ring that had dropped lines.
bool dequeue(t_jyolwindow *x, t_consoleentry *out, bool *report) {
  std::lock_guard<std::mutex> guard(console_lock());
  *report = false;
  if (x->count <= 0) {
    // Empty: a line posted from now on asks for a drain of its own.
    x->clockpending = 0;
    return false;
  }
  *out = x->ring[x->readindex];
  x->ring[x->readindex] = t_consoleentry{};
  x->readindex = (x->readindex + 1) % x->capacity;
  x->count--;
  if (x->count == 0 && x->overflow) {
    x->overflow = 0;
    *report = true;
  }
  return true;
}

bool has_text(const t_jyolwindow *x) { return x->linebuffer[0] != 0; }

// The open row to append to, unless its data view lost it meanwhile (the table's delete key takes
// rows out without telling the viewer): then the row is closed and the text starts a new one.
t_postrow *open_row(t_jyolwindow *x) {
  t_postrow *row = x->openrow;
  t_yolviewer *v = row ? row->viewer : nullptr;
  if (v) yolviewer_flush(v);
  if (row && (!v || !v->dv || jdataview_row2id(v->dv, row) < 0)) x->openrow = nullptr;
  return x->openrow;
}

void reset_pending(t_jyolwindow *x) {
  console_weak_release(x->pendingref);
  x->pendingref = {nullptr, 0};
  x->pendingkind = 0;
  x->pendingname = gensym("");
}

// Appends the text to the pending line (one blank between), never past its size.
void add_text(t_jyolwindow *x, const char *text) {
  char *buf = x->linebuffer;
  size_t used = std::strlen(buf);
  if (used && used < kLineMax) buf[used++] = ' ';
  const size_t room = kLineMax - used;
  size_t n = std::strlen(text);
  if (n > room) n = room;
  std::memcpy(buf + used, text, n);
  buf[used + n] = 0;
}

// One entry of the drain: the flags say whether it closes the open row, adds its text to the
// pending line and shows the pending line.
void handle(t_jyolwindow *x, const t_consoleentry &e) {
  const t_atom_long flags = e.flags;
  const bool begin = (flags & POST_FLAG_BEGIN) ||
                     ((flags & POST_FLAG_BEGIN_IF_OTHER) && e.ref.object != x->pendingref.object);
  if (begin) {
    if (has_text(x)) {
      if (t_postrow *row = open_row(x))
        postrow_append(row, x->linebuffer);
      else
        postrow_make(x->pendingref, x->pendingname, x->linebuffer, x->pendingkind);
      x->linebuffer[0] = 0;
    }
    x->openrow = nullptr;
    reset_pending(x);
  }
  if (flags & POST_FLAG_APPEND) {
    add_text(x, e.text ? e.text : "");
    if (e.ref.object != x->pendingref.object || e.ref.id != x->pendingref.id) {
      console_weak_release(x->pendingref);
      x->pendingref = console_weak_again(e.ref);
    }
    x->pendingname = e.name ? e.name : gensym("");
    x->pendingkind = e.kind;
  }
  if ((flags & POST_FLAG_END) && has_text(x)) {
    if (t_postrow *row = open_row(x))
      postrow_append(row, x->linebuffer);
    else
      x->openrow = postrow_make(x->pendingref, x->pendingname, x->linebuffer, x->pendingkind);
    x->linebuffer[0] = 0;
  }
}

// Under the lock: the lines posted before the window existed go into its ring, in their order.
bool takeprepost_locked(t_jyolwindow *x, t_prepost **moved) {
  bool any = false;
  *moved = s_early.head;
  for (t_prepost *p = s_early.head; p; p = p->next) {
    char *copy = console_copytext(p->text, std::strlen(p->text));
    if (copy && enqueue_locked(x, p->ref, p->name, p->kind, p->flags, copy)) {
      p->ref = {nullptr, 0};  // the entry holds it now
      any = true;
    } else {
      sysmem_freeptr(copy);
    }
  }
  if (s_early.overflow) x->overflow = 1;
  s_early = Early{};
  if (any) qelem_set(x->displayqelem);
  return any;
}

void free_records(t_prepost *list) {
  while (list) {
    t_prepost *next = list->next;
    console_weak_release(list->ref);
    sysmem_freeptr(list);
    list = next;
  }
}

}  // namespace

std::mutex &console_lock() {
  static std::mutex m;
  return m;
}

bool console_keepslines() {
  return jpatcherlib_ui_hasdisplay() || s_keepwithoutdisplay.load(std::memory_order_relaxed);
}

void console_setkeepwithoutdisplay(bool keep) { s_keepwithoutdisplay.store(keep, std::memory_order_relaxed); }

void console_sink(void *, t_object *x, t_atom_long kind, t_atom_long flags, const char *text) {
  console_stdout_sink(nullptr, x, kind, flags, text);
  console_post(x, kind, flags, text);
}

void console_post(t_object *x, t_atom_long kind, t_atom_long flags, const char *text) {
  if (!console_keepslines()) return;
  if (!text) text = "";
  t_symbol *name = postrow_refname(x);
  const t_consoleref ref = console_weak_hold(x);
  const size_t n = std::strlen(text);
  // The copy is made before the lock, in the form the window's state asks for; only when that
  // changed meanwhile (the window was just made) is the other form made under the lock.
  auto new_record = [n] {
    return static_cast<t_prepost *>(sysmem_newptrclear(static_cast<t_ptr_size>(sizeof(t_prepost) + n)));
  };
  const bool windowed = s_window.load(std::memory_order_acquire) != nullptr;
  char *copy = windowed ? console_copytext(text, n) : nullptr;
  t_prepost *early = windowed ? nullptr : new_record();
  bool kept = false;
  {
    std::lock_guard<std::mutex> guard(console_lock());
    if (t_jyolwindow *w = s_window.load(std::memory_order_relaxed)) {
      if (!copy) copy = console_copytext(text, n);
      if (copy && enqueue_locked(w, ref, name, kind, flags, copy)) {
        kept = true;
        copy = nullptr;  // the entry owns it
        request_drain_locked(w);
      }
    } else if (s_early.overflow || s_early.count >= CONSOLE_CAPACITY) {
      s_early.overflow = true;
    } else {
      if (!early) early = new_record();
      if (early) {
        early->ref = ref;
        early->kind = kind;
        early->flags = flags;
        early->name = name;
        std::memcpy(early->text, text, n);
        if (s_early.tail)
          s_early.tail->next = early;
        else
          s_early.head = early;
        s_early.tail = early;
        s_early.count++;
        kept = true;
        early = nullptr;  // the list owns it
      }
    }
  }
  sysmem_freeptr(copy);
  sysmem_freeptr(early);
  if (!kept) console_weak_release(ref);
}

bool console_queue_new(t_jyolwindow *x) {
  x->capacity = CONSOLE_CAPACITY;
  x->ring = static_cast<t_consoleentry *>(
      sysmem_newptrclear(static_cast<t_ptr_size>(sizeof(t_consoleentry) * CONSOLE_CAPACITY)));
  x->linebuffer = static_cast<char *>(sysmem_newptrclear(CONSOLE_LINEBUFFER));
  x->displayqelem = qelem_new(x, yol_method(console_drain));
  x->armqelem = qelem_new(x, yol_method(arm_tick));
  x->sysqelem = static_cast<t_object *>(
      object_new(CLASS_NOBOX, gensym("sysqelem"), x, yol_method(sysqelem_tick), nullptr, nullptr));
  x->rateclock = clock_new(x, yol_method(rateclock_tick));
  x->readindex = x->writeindex = x->count = 0;
  x->openrow = nullptr;
  x->pendingref = {nullptr, 0};
  x->pendingkind = 0;
  x->pendingname = gensym("");
  x->nextupdate = 0.0;
  x->clockpending = 0;
  x->overflow = 0;
  return x->ring && x->linebuffer && x->displayqelem && x->armqelem && x->sysqelem && x->rateclock;
}

void console_queue_free(t_jyolwindow *x) {
  if (x->rateclock) clock_free(x->rateclock);
  if (x->displayqelem) qelem_free(x->displayqelem);
  if (x->armqelem) qelem_free(x->armqelem);
  x->armqelem = nullptr;
  if (x->sysqelem) object_free(x->sysqelem);
  x->rateclock = nullptr;
  x->displayqelem = nullptr;
  x->sysqelem = nullptr;
  if (x->ring)
    for (t_int32 i = 0; i < x->capacity; ++i) free_entry(x->ring[i]);
  sysmem_freeptr(x->ring);
  sysmem_freeptr(x->linebuffer);
  x->ring = nullptr;
  x->linebuffer = nullptr;
  x->count = 0;
  reset_pending(x);
  x->openrow = nullptr;
}

t_jyolwindow *jyolwindow_get() { return s_window.load(std::memory_order_acquire); }

bool console_setwindow(t_jyolwindow *x) {
  t_prepost *moved = nullptr;
  bool any = false;
  {
    std::lock_guard<std::mutex> guard(console_lock());
    s_window.store(x, std::memory_order_release);
    if (x) any = takeprepost_locked(x, &moved);
  }
  free_records(moved);
  return any;
}

bool console_takeprepost(t_jyolwindow *x) {
  t_prepost *moved = nullptr;
  bool any = false;
  {
    std::lock_guard<std::mutex> guard(console_lock());
    any = takeprepost_locked(x, &moved);
  }
  free_records(moved);
  return any;
}

void console_clearprepost() {
  t_prepost *list = nullptr;
  {
    std::lock_guard<std::mutex> guard(console_lock());
    list = s_early.head;
    s_early = Early{};
  }
  free_records(list);
}

void console_drain(t_jyolwindow *x) {
  t_yolviewer *viewer = yolviewer_get();
  if (viewer) yolviewer_sweep(viewer);
  for (t_int32 n = 0;; ++n) {
    if (n == CONSOLE_CAPACITY) {
      if (viewer) yolviewer_flush(viewer);
      qelem_set(x->displayqelem);
      return;
    }
    t_consoleentry e{};
    bool report = false;
    if (!dequeue(x, &e, &report)) {
      if (viewer) yolviewer_flush(viewer);
      return;
    }
    handle(x, e);
    if (report)
      object_error_obtrusive(console_weak_get(e.ref),
                             "Too many lines (> %d) were posted to the Yol Window at once; output truncated.",
                             static_cast<int>(CONSOLE_CAPACITY));
    free_entry(e);
    viewer = yolviewer_get();
  }
}
