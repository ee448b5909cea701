// Clocks: the record, the sorted lists, setting and unsetting, the current-time calls and the
// purge of the clocks of an object being freed.
//
// Every list change happens inside the clock region (g_critical_clock, recursive), on the main
// thread with the lockout flag set. Clocks that have an owner are also linked into one list of
// owned clocks (under the same region), so that freeing the owner finds them wherever they wait: in
// the global list, in a private scheduler's list or held by a custom clock source.
#include <atomic>
#include <cmath>
#include <mutex>

#include "obj/selectorcall.h"
#include "obj/appflags.h"
#include "obj/class_internal.h"
#include "sched/abort_internal.h"
#include "sched/sched_internal.h"
#include "yol/ext_obj.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_systhread.h"

namespace {

t_messlist *s_clock_ident = nullptr;
std::once_flag s_clock_once;

t_clock *s_owned = nullptr;      // clocks that have an owner
t_clock *s_privclocks = nullptr;  // clocks of private schedulers

void (*s_sourceunset)(t_object *, t_clock *) = nullptr;
void (*s_sourcepurge)(t_object *) = nullptr;
t_atom_long (*s_schedulepurge)(t_clock *) = nullptr;

std::atomic<t_scheduler *> s_current{nullptr};

// Holds the clock region for a scope, and on the main thread the lockout flag. The flag is one for
// the whole program: a file watcher or the timer saving and restoring it around its own clock work
// would interleave with the main thread's and could leave it set or cleared behind the main
// thread's back; the clock region already keeps those threads apart.
class ListLock {
 public:
  ListLock() : m_main(systhread_ismainthread() != 0), m_lockout(m_main ? lockout_set(1) : 0) {
    critical_enter(g_critical_clock);
  }
  ~ListLock() {
    critical_exit(g_critical_clock);
    if (m_main) lockout_set(m_lockout);
  }
  ListLock(const ListLock &) = delete;
  ListLock &operator=(const ListLock &) = delete;

 private:
  bool m_main;
  short m_lockout;
};

struct ListRef {
  t_clock **head;
  t_clock **tail;
  t_clock **lanes;
};
inline ListRef list_of(t_clock *x) {
  if (x->c_sched) return {&x->c_sched->s_head, &x->c_sched->s_tail, x->c_sched->s_lanes};
  return {&g_sched_clocks, &g_sched_clocktail, g_sched_clocklanes};
}

// Takes a listed clock out of its list (if it is there) and marks it not set. Region held.
void unlink_listed(t_clock *x) {
  const ListRef list = list_of(x);
  if (x->c_prev || *list.head == x) {  // else it sits in no list (dropped by a stop)
    clocklist_unlink(list.head, list.tail, list.lanes, x);
    return;
  }
  x->c_next = x->c_prev = nullptr;
  x->c_state = CLOCK_STATE_UNSET;
}

// Unsets the clock whatever holds it. Region held.
void unset_locked(t_clock *x) {
  switch (x->c_state) {
    case CLOCK_STATE_UNSET: return;
    case CLOCK_STATE_LISTED: unlink_listed(x); return;
    default:
      if (s_sourceunset && x->c_source) {
        s_sourceunset(x->c_source, x);
        // A source that did not hold it leaves it to the scheduler.
        if (x->c_state == CLOCK_STATE_LISTED) unlink_listed(x);
      } else {
        unlink_listed(x);
      }
      x->c_source = nullptr;
      x->c_state = CLOCK_STATE_UNSET;
      return;
  }
}

// The lanes a newly listed clock stands on: each further lane with a chance of one in four
// (xorshift, under the region).
t_int32 draw_lanes() {
  static t_uint32 state = 0x9e3779b9u;
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  t_int32 n = 0;
  for (t_uint32 r = state; n < CLOCK_LANES && (r & 3u) == 0; r >>= 2) ++n;
  return n;
}

// Whether a clock already listed stays in front of a new one due at `due`: a new clock goes after
// every clock due at the same time or earlier. A time that is not a number goes to the end, and
// clocks whose due time is not a number are passed over, so that such a clock never stands at the
// head in front of clocks that are due.
inline bool stays_before(const t_clock *c, double due, bool due_nan) { return due_nan || c->c_due <= due; }

// Inserts into a sorted list: before the first clock due later. The express lanes find the place
// from the top, each walking a few clocks; the list itself is walked the last few steps.
void insert_sorted(const ListRef &list, t_clock *x, double due) {
  const bool nan = std::isnan(due);
  t_clock *prevs[CLOCK_LANES];
  t_clock *p = nullptr;  // the clock found so far to stand before x (null: x comes first)
  t_clock *last = *list.tail;
  const t_int32 lanes = draw_lanes();
  if (!*list.head || !stays_before(*list.head, due, nan)) {
    // At the head (also of an empty list): first on every lane it stands on.
    for (t_int32 l = 0; l < lanes; ++l) prevs[l] = nullptr;
  } else if (stays_before(last, due, nan)) {
    // At the end, without a search: on each lane after its last clock, found walking back from the
    // list's last clock (a few steps on each lane).
    p = last;
    t_clock *c = last;
    for (t_int32 l = 0; l < lanes; ++l) {
      while (c && c->c_lanes <= l) c = l == 0 ? c->c_prev : c->c_lprev[l - 1];
      prevs[l] = c;
    }
  } else {
    t_int32 top = CLOCK_LANES - 1;
    while (top > 0 && !list.lanes[top]) prevs[top--] = nullptr;
    for (t_int32 l = top; l >= 0; --l) {
      t_clock *n = p ? p->c_lnext[l] : list.lanes[l];
      while (n && stays_before(n, due, nan)) {
        p = n;
        n = p->c_lnext[l];
      }
      prevs[l] = p;
    }
    for (t_clock *n = p ? p->c_next : *list.head; n && stays_before(n, due, nan); n = n->c_next) p = n;
  }
  t_clock *c = p ? p->c_next : *list.head;
  x->c_next = c;
  x->c_prev = p;
  if (c) c->c_prev = x;
  else *list.tail = x;
  if (p)
    p->c_next = x;
  else *list.head = x;
  x->c_lanes = lanes;
  for (t_int32 l = 0; l < lanes; ++l) {
    t_clock *before = prevs[l];
    t_clock *after = before ? before->c_lnext[l] : list.lanes[l];
    x->c_lprev[l] = before;
    x->c_lnext[l] = after;
    if (after) after->c_lprev[l] = x;
    if (before)
      before->c_lnext[l] = x;
    else
      list.lanes[l] = x;
  }
}

void owned_link(t_clock *x) {
  x->c_ownprev = nullptr;
  x->c_ownnext = s_owned;
  if (s_owned) s_owned->c_ownprev = x;
  s_owned = x;
}

void owned_unlink(t_clock *x) {
  if (x->c_ownprev) x->c_ownprev->c_ownnext = x->c_ownnext;
  else if (s_owned == x) s_owned = x->c_ownnext;
  if (x->c_ownnext) x->c_ownnext->c_ownprev = x->c_ownprev;
  x->c_ownprev = x->c_ownnext = nullptr;
}

void priv_link(t_clock *x) {
  x->c_schedprev = nullptr;
  x->c_schednext = s_privclocks;
  if (s_privclocks) s_privclocks->c_schedprev = x;
  s_privclocks = x;
}

void priv_unlink(t_clock *x) {
  if (x->c_schedprev) x->c_schedprev->c_schednext = x->c_schednext;
  else if (s_privclocks == x) s_privclocks = x->c_schednext;
  if (x->c_schednext) x->c_schednext->c_schedprev = x->c_schedprev;
  x->c_schedprev = x->c_schednext = nullptr;
}

// The class free function: unsets the clock and forgets its owner.
void clock_destroy(t_clock *x) {
  ListLock lock;
  unset_locked(x);
  if (x->c_owner) {
    owned_unlink(x);
    x->c_owner = nullptr;
  }
  if (x->c_sched) {
    priv_unlink(x);
    x->c_sched = nullptr;
  }
}

void clock_classinit(t_atom_long) {
  c_new(gensym("clock"), yol_method(clock_destroy), static_cast<t_int16>(sizeof(t_clock)), 1, 1);
}

void build_class() {
  c_setup(nullptr, nullptr, 0, nullptr);
  clock_classinit(0);
  c_install(&s_clock_ident);
  gensym("clock_setowner")->s_thing =
      reinterpret_cast<t_object *>(reinterpret_cast<void *>(&clock_setowner));
}

inline bool is_object(t_object *x) { return x && x->o_magic == OB_MAGIC && x->o_messlist; }

}  // namespace

YOL_BEGIN_C

t_clock *g_sched_clocks = nullptr;
t_clock *g_sched_clocktail = nullptr;
t_clock *g_sched_clocklanes[CLOCK_LANES] = {};

t_clock *clock_new(void *arg, method fn) {
  std::call_once(s_clock_once, build_class);
  if (!s_clock_ident) return nullptr;
  t_clock *x = static_cast<t_clock *>(newobject(s_clock_ident));
  if (!x) return nullptr;
  x->c_next = nullptr;
  x->c_prev = nullptr;
  x->c_arg = arg;
  x->c_fn = fn;
  x->c_state = CLOCK_STATE_UNSET;
  x->c_due = 0;
  x->c_logical = 0;
  x->c_sched = s_current.load(std::memory_order_relaxed);
  x->c_owner = nullptr;
  x->c_source = nullptr;
  x->c_ownprev = x->c_ownnext = nullptr;
  x->c_schedprev = x->c_schednext = nullptr;
  x->c_lanes = 0;
  if (x->c_sched) {
    ListLock lock;
    priv_link(x);
  }
  return x;
}

void clock_unset(t_clock *x) {
  if (!x || x->c_state == CLOCK_STATE_UNSET) return;
  ListLock lock;
  unset_locked(x);
}

void clock_fset2(t_clock *x, double time, double offset) {
  if (!x) return;
  const double due = time + offset;
  ListLock lock;
  unset_locked(x);
  insert_sorted(list_of(x), x, due);
  x->c_state = CLOCK_STATE_LISTED;
  x->c_due = due;
  x->c_logical = time;
}

void clock_set(t_clock *x, t_atom_long time) { clock_fset2(x, static_cast<double>(time), 0.0); }

void clock_fset(t_clock *x, double time) { clock_fset2(x, time, 0.0); }

void clock_fdelay2(t_clock *x, double delay, double offset) {
  if (!x) return;
  const double base = x->c_sched ? x->c_sched->s_time : sched_time();
  clock_fset2(x, base + delay, offset);
}

void clock_fdelay(t_clock *x, double delay) { clock_fdelay2(x, delay, 0.0); }

void clock_delay(t_clock *x, t_atom_long delay) {
  clock_fdelay2(x, static_cast<double>(delay < 0 ? 0 : delay), 0.0);
}

double yol_clock_gettime(void) {
  t_scheduler *s = s_current.load(std::memory_order_relaxed);
  return s ? s->s_time : sched_time();
}

void clock_getftime(double *time) {
  if (time) *time = yol_clock_gettime();
}

void clock_free(t_clock *x) {
  if (x) freeobject(reinterpret_cast<t_object *>(x));
}

void clock_execute(t_clock *x) {
  if (x && x->c_fn) selector_call<void (*)(void *)>(x->c_fn, x->c_arg);
}

void clock_setowner(t_clock *x, t_object *owner) {
  if (!x) return;
  ListLock lock;
  if (x->c_owner) {
    owned_unlink(x);
    x->c_owner = nullptr;
  }
  if (!owner) return;
  if (!is_object(owner)) {
    sched_purge_set(owner);  // posts the error
    return;
  }
  owned_link(x);
  x->c_owner = owner;
  sched_purge_set(owner);
}

void sched_purge_set(t_object *x) {
  if (!x) return;
  if (!is_object(x)) {
    object_error(nullptr, "trying to set purgebit on non object");
    return;
  }
  ob_class(x)->c_flags |= CLASS_FLAG_PURGE;
}

t_atom_long sched_purge_get(t_object *x) {
  if (!is_object(x)) {
    object_error(nullptr, "trying to get purgebit on non object");
    return 0;
  }
  return (ob_class(x)->c_flags & CLASS_FLAG_PURGE) ? 1 : 0;
}

void sched_purgeclocks(t_object *x) {
  if (!x || !is_object(x) || !(ob_class(x)->c_flags & CLASS_FLAG_PURGE)) return;
  ListLock lock;
  t_clock *c = s_owned;
  while (c) {
    t_clock *next = c->c_ownnext;
    if (c->c_owner == x) {
      owned_unlink(c);
      c->c_owner = nullptr;
      unset_locked(c);
      // A scheduled call's record goes with its clock (which may be freed here).
      if (s_schedulepurge) s_schedulepurge(c);
    }
    c = next;
  }
  if (s_sourcepurge) s_sourcepurge(x);
}

void clock_forgetscheduler(t_scheduler *x) {
  if (!x) return;
  ListLock lock;
  while (clocklist_pophead(&x->s_head, &x->s_tail, x->s_lanes)) {
  }
  t_clock *c = s_privclocks;
  while (c) {
    t_clock *next = c->c_schednext;
    if (c->c_sched == x) {
      priv_unlink(c);
      c->c_sched = nullptr;
    }
    c = next;
  }
}

void clocklist_unlink(t_clock **head, t_clock **tail, t_clock **lanes, t_clock *c) {
  if (c->c_prev)
    c->c_prev->c_next = c->c_next;
  else
    *head = c->c_next;
  if (c->c_next)
    c->c_next->c_prev = c->c_prev;
  else
    *tail = c->c_prev;
  c->c_next = c->c_prev = nullptr;
  for (t_int32 l = 0; l < c->c_lanes; ++l) {
    t_clock *before = c->c_lprev[l], *after = c->c_lnext[l];
    if (before)
      before->c_lnext[l] = after;
    else
      lanes[l] = after;
    if (after) after->c_lprev[l] = before;
    c->c_lprev[l] = c->c_lnext[l] = nullptr;
  }
  c->c_lanes = 0;
  c->c_state = CLOCK_STATE_UNSET;
}

void clocklist_drop(t_clock **head, t_clock **tail, t_clock **lanes) {
  t_clock *c = *head;
  *head = *tail = nullptr;
  for (t_int32 l = 0; l < CLOCK_LANES; ++l) lanes[l] = nullptr;
  while (c) {
    t_clock *next = c->c_next;
    c->c_next = c->c_prev = nullptr;
    for (t_int32 l = 0; l < c->c_lanes; ++l) c->c_lprev[l] = c->c_lnext[l] = nullptr;
    c->c_lanes = 0;
    c = next;
  }
}

void sched_setsourceunset(void (*fn)(t_object *source, t_clock *clock)) { s_sourceunset = fn; }
void sched_setsourcepurge(void (*fn)(t_object *owner)) { s_sourcepurge = fn; }
void sched_setschedulepurge(t_atom_long (*fn)(t_clock *clock)) { s_schedulepurge = fn; }

// ---- Private schedulers (the current one) ------------------------------------------------------------

t_scheduler *scheduler_set(t_scheduler *x) { return s_current.exchange(x, std::memory_order_relaxed); }

t_scheduler *scheduler_get(void) { return s_current.load(std::memory_order_relaxed); }

YOL_END_C
