// Transport clocks: callbacks set for a position in ticks. Each transport arms one scheduler
// clock for its next due one-shot clock and one for its permanent and event-list clocks.
#include <cmath>
#include <mutex>

#include "obj/selectorcall.h"
#include "itm_internal.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"

namespace {

t_class *s_class = nullptr;

template <typename F>
method as_method(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}

void *itmclock_make() { return object_alloc(s_class); }
void itmclock_free(t_itmclock *x) { itmclock_unset(x); }

void call(t_itmclock *c) {
  if (c->fn) selector_call<void (*)(void *)>(c->fn, c->owner);
}

// Inserts after every clock at the same or an earlier position.
void insert_sorted(t_linklist *l, t_itmclock *c) {
  for (t_atom_long i = 0, n = linklist_getsize(l); i < n; i++) {
    auto *o = static_cast<t_itmclock *>(linklist_getindex(l, i));
    if (o && o->position > c->position) {
      linklist_insertindex(l, c, i);
      return;
    }
  }
  linklist_append(l, c);
}

// The first clock at or after a position (within the tolerance: the clock that armed the run may
// sit a rounding error before the position the transport reports).
t_itmclock *first_at_or_after(t_linklist *l, double now) {
  if (!l) return nullptr;
  for (t_atom_long i = 0, n = linklist_getsize(l); i < n; i++) {
    auto *c = static_cast<t_itmclock *>(linklist_getindex(l, i));
    if (c && c->position + ITM_TOLERANCE >= now) return c;
  }
  return nullptr;
}

t_itmclock *next_of(t_linklist *l, t_itmclock *c) {
  void *n = nullptr;
  linklist_next(l, c, &n);
  return static_cast<t_itmclock *>(n);
}

// Runs a permanent or event list from its cursor; answers the new cursor.
t_itmclock *run_list(t_itm *x, t_linklist *l, t_itmclock *cursor, double now, double prev) {
  x->stop = 0;
  for (t_itmclock *c = cursor; c;) {
    t_itmclock *following = next_of(l, c);
    if (c->position > now && c->position - now > ITM_TOLERANCE) {
      itm_poke(x, x->permclock, c->position);
      return c;
    }
    const bool passed = c->position < now && now - c->position > ITM_TOLERANCE;
    if (!(passed && c->position - prev <= ITM_TOLERANCE)) {
      x->override = c->position;
      call(c);
      x->override = 0;
      if (x->stop) {
        x->permreseek = 1;
        x->eventreseek = 1;
        return following;
      }
    }
    c = following;
  }
  return nullptr;
}

}  // namespace

YOL_BEGIN_C

void itmclock_initclass(void) {
  t_class *c = class_new("itmclock", as_method(itmclock_make), as_method(itmclock_free), sizeof(t_itmclock),
                         nullptr, A_CANT, 0);
  class_register(CLASS_NOBOX, c);
  s_class = c;
}

t_itmclock *itmclock_new(t_object *owner, t_object *timeobj, method fn, method spare, t_atom_long permanent) {
  itm_initclass();
  auto *x = static_cast<t_itmclock *>(object_alloc(s_class));
  if (!x) return nullptr;
  x->owner = owner;
  x->timeobj = reinterpret_cast<t_time *>(timeobj);
  x->fn = fn;
  x->spare = spare;
  x->permanent = permanent ? 1 : 0;
  return x;
}

void itmclock_set(t_itmclock *c, t_itm *x, t_symbol *eventlist, double position) {
  if (!c || !x) return;
  c->position = position;
  t_linklist *into;
  if (c->permanent) {
    t_itm *was = c->itm ? c->itm : x;
    if (t_linklist *old = itm_permlist(was, c->eventlist, 0)) linklist_chuckobject(old, c);
    into = itm_permlist(x, eventlist, 1);
    if (!into) return;
    insert_sorted(into, c);
    c->eventlist = eventlist;
    x->permreseek = 1;
  } else {
    itmclock_unset(c);
    into = x->regular;
    insert_sorted(into, c);
  }
  c->itm = x;
  auto *first = static_cast<t_itmclock *>(linklist_getindex(into, 0));
  if (!first) return;
  itm_poke(x, first->permanent ? x->permclock : x->tickclock, first->position);
}

void itmclock_delay(t_itmclock *c, t_itm *x, t_symbol *eventlist, double delay, t_atom_long quantize) {
  if (!c || !x) return;
  c->quantum = static_cast<t_int32>(quantize);
  itmclock_set(c, x, eventlist, itm_getticks(x) + delay);
}

void itmclock_unset(t_itmclock *c) {
  if (!c || !c->itm) return;
  t_itm *x = c->itm;
  t_linklist *l = c->permanent ? itm_permlist(x, c->eventlist, 0) : x->regular;
  if (l) linklist_chuckobject(l, c);
  if (x->permcursor == c) x->permcursor = nullptr;
  if (x->eventcursor == c) x->eventcursor = nullptr;
  itm_updateeventlists(x);
  c->itm = nullptr;
}

void itm_updateeventlists(t_itm *x) {
  x->permreseek = 1;
  x->eventreseek = 1;
}

void itm_rearm(t_itm *x) {
  if (auto *first = static_cast<t_itmclock *>(linklist_getindex(x->regular, 0))) itm_poke(x, x->tickclock, first->position);
  const double now = itm_getticks(x);
  t_itmclock *p = first_at_or_after(x->permanent, now);
  if (!p) p = first_at_or_after(x->eventlist, now);
  if (p) itm_poke(x, x->permclock, p->position);
}

void itm_seekclocks(t_itm *x, double c, double p) {
  for (t_atom_long i = 0; i < linklist_getsize(x->regular);) {
    auto *k = static_cast<t_itmclock *>(linklist_getindex(x->regular, i));
    if (k->position - c < 0) {  // already late: it will not run
      linklist_chuckindex(x->regular, i);
      k->itm = nullptr;
      continue;
    }
    if (k->quantum) {
      const double q = k->quantum;
      double at = q * std::trunc(p / q);
      if (p > at) at += q;
      k->position = at;
    } else {
      k->position = p + (k->position - c);
    }
    i++;
  }
}

void itm_tickclock_fn(t_itm *x) {
  if (!x->running) return;
  x->stop = 0;
  const double now = itm_getticks(x);
  for (t_int32 i = 0; i < x->ticklimit; i++) {
    auto *c = static_cast<t_itmclock *>(linklist_getindex(x->regular, 0));
    if (!c) return;
    if (c->position > now && c->position - now > ITM_TOLERANCE) {
      itm_poke(x, x->tickclock, c->position);
      return;
    }
    linklist_chuckindex(x->regular, 0);
    c->itm = nullptr;
    x->override = c->position;
    call(c);
    x->override = 0;
    if (x->stop) return;
  }
  // The limit ended the run: the rest is due, and runs at the next poll (not later in this one).
  if (linklist_getindex(x->regular, 0)) clock_fdelay(x->tickclock, 1e-6);
}

void itm_permclock_fn(t_itm *x) {
  // A stopped transport does not move: running its lists would re-arm at once, forever.
  if (!x->running) return;
  const double now = itm_getticks(x);
  const double prev = x->poked;
  x->poked = 0;
  if (x->permreseek) {
    x->permcursor = first_at_or_after(x->permanent, now);
    x->permreseek = 0;
  }
  x->permcursor = run_list(x, x->permanent, x->permcursor, now, prev);
  if (x->stop || !x->eventlist) return;
  if (x->eventreseek) {
    x->eventcursor = first_at_or_after(x->eventlist, now);
    x->eventreseek = 0;
  }
  x->eventcursor = run_list(x, x->eventlist, x->eventcursor, now, prev);
}

YOL_END_C
