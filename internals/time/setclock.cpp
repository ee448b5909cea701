// The setclock object: a named time base that clocks can be scheduled on.
//
// A clock held by a setclock is in the setclock's own pending list (linked through the clock's next
// field, by due time) with the scheduler's state "held" and the setclock as its source; the
// scheduler's unset hands such a clock back here. Every list change happens inside the clock
// region with the lockout flag set, as the scheduler's own lists do; clock functions run outside it.
//
// The first setclock made with a name owns it (the time, the tick and the pending list); later ones
// of the same name are shadows that forward their input to the owner. All setclocks are kept in
// one kernel-wide list, in the order they were made, so that freeing an owner finds its shadows and
// the setclocks it drives.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "obj/class_internal.h"
#include "sched/abort_internal.h"
#include "sched/sched_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_inlet.h"
#include "yol/ext_obj.h"
#include "yol/ext_outlet.h"
#include "yol/ext_post.h"
#include "yol/ext_setclock.h"
#include "yol/ext_symbol.h"

YOL_BEGIN_C

double g_oms_externaltime = 0.0;
double g_oms_extsmptetime = 0.0;

YOL_END_C

namespace {

constexpr double kDefaultInterval = 5.0;
constexpr double kMinInterval = 0.001;
constexpr double kMaxInterval = 50000.0;
constexpr double kJump = 500.0;  // ext and smpte: a larger jump makes every pending clock due

t_messlist *s_class = nullptr;
t_setclock *s_all = nullptr;  // every setclock, in the order made

t_object *ob(t_setclock *x) { return &x->s_ob; }
t_object *box_being_made() { return static_cast<t_object *>(gensym("#B")->s_thing); }

bool is_setclock(const void *o) {
  const t_object *x = static_cast<const t_object *>(o);
  return x && s_class && x->o_messlist == s_class + 1 && x->o_magic == OB_MAGIC;
}

// The setclock that holds the time: the owner of a shadow's name, else the setclock itself.
t_setclock *owner_of(t_setclock *x) { return x->s_owner ? x->s_owner : x; }

bool ticking(t_int32 mode) {
  return mode == SETCLOCK_MODE_EXT || mode == SETCLOCK_MODE_INTERP || mode == SETCLOCK_MODE_MUL ||
         mode == SETCLOCK_MODE_SMPTE;
}

// The lockout flag and the clock region for a scope (the region is recursive).
class ClockRegion {
 public:
  ClockRegion() : m_lockout(lockout_set(1)) { critical_enter(g_critical_clock); }
  ~ClockRegion() {
    critical_exit(g_critical_clock);
    lockout_set(m_lockout);
  }
  ClockRegion(const ClockRegion &) = delete;
  ClockRegion &operator=(const ClockRegion &) = delete;

 private:
  short m_lockout;
};

// ---- Pending lists (region held) ----------------------------------------------------------------

// After every clock due at the same time or earlier; a clock whose due time is not a number ends the
// walk, so such clocks stay behind the ones that can come due.
void list_insert(t_clock **head, t_clock *c) {
  t_clock **at = head;
  while (*at && (*at)->c_due <= c->c_due) at = &(*at)->c_next;
  c->c_next = *at;
  *at = c;
}

bool list_remove(t_clock **head, t_clock *c) {
  for (t_clock **at = head; *at; at = &(*at)->c_next) {
    if (*at == c) {
      *at = c->c_next;
      c->c_next = nullptr;
      return true;
    }
  }
  return false;
}

void mark_unset(t_clock *c) {
  c->c_next = c->c_prev = nullptr;
  c->c_state = CLOCK_STATE_UNSET;
  c->c_source = nullptr;
}

// Every clock of the list is dropped: not pending any more, in no list.
void list_drop(t_clock **head) {
  t_clock *c = *head;
  *head = nullptr;
  while (c) {
    t_clock *next = c->c_next;
    mark_unset(c);
    c = next;
  }
}

// ---- Time arithmetic ------------------------------------------------------------------------------

// The tick period: the interval, but never less than a millisecond, so that a tick never comes due
// again at the logical time it ran at. The steps are computed with it too, so that the own time
// keeps its rate (interval / factor per interval of scheduler time).
double period(const t_setclock *x) { return x->s_interval < 1.0 ? 1.0 : x->s_interval; }
double tick_delay(const t_setclock *x) { return std::trunc(period(x)); }

// The divisor of the mul step: the factor in thousandths, never 0.
std::int64_t mul_divisor(const t_setclock *x) {
  double b = std::trunc(x->s_factor * 1000.0);
  if (!(b == b) || b == 0) return 1;
  if (b > 1e15) b = 1e15;
  if (b < -1e15) b = -1e15;
  return static_cast<std::int64_t>(b);
}

void mul_step(t_setclock *x) {
  const std::int64_t a = static_cast<std::int64_t>(std::trunc(period(x) * 1000.0));
  const std::int64_t b = mul_divisor(x);
  x->s_step = static_cast<double>(a / b);
  x->s_remainder = static_cast<double>(a - (a / b) * b);
  x->s_accum = 0;
}

void tick(t_setclock *x);

void schedule_tick(t_setclock *x, double delay) {
  if (x->s_tick) setclock_fdelay(x->s_driver, x->s_tick, delay);
}

// A run of due clocks in progress on this thread. A clock function may free the setclock, or send
// it new time input that starts a newer run; the run in progress then stops at once (and a newer
// run's time stands).
struct RunFrame {
  t_setclock *x;
  bool stop;
  RunFrame *outer;
};
thread_local RunFrame *t_runs = nullptr;

void runs_stop(const t_setclock *x) {
  for (RunFrame *f = t_runs; f; f = f->outer)
    if (f->x == x) f->stop = true;
}

// Runs the clocks due by the limit, each at its own due time; the time is left truncated toward
// zero. Clocks set again without moving on wait for the next tick. Answers false when the setclock
// was freed by one of its clocks.
bool run_due(t_setclock *x, double limit) {
  const double keep = std::trunc(limit);
  runs_stop(x);
  RunFrame frame{x, false, t_runs};
  t_runs = &frame;
  struct Pop {
    RunFrame *f;
    ~Pop() { t_runs = f->outer; }
  } pop{&frame};
  ++x->s_running;
  for (;;) {
    t_clock *c = nullptr;
    {
      ClockRegion region;
      c = x->s_pending;
      if (!c || !(std::trunc(c->c_due) <= limit)) break;
      x->s_pending = c->c_next;
      x->s_time = c->c_due;
      mark_unset(c);
    }
    clock_execute(c);
    if (frame.stop) break;
  }
  if (!frame.x) return false;  // freed
  if (!frame.stop) x->s_time = keep;
  if (--x->s_running == 0 && x->s_later) {
    ClockRegion region;
    t_clock *c = x->s_later;
    x->s_later = nullptr;
    while (c) {
      t_clock *next = c->c_next;
      list_insert(&x->s_pending, c);
      c = next;
    }
  }
  return true;
}

void tick(t_setclock *x) {
  const double t = setclock_fgettime(x);
  switch (x->s_mode) {
    case SETCLOCK_MODE_PASS: x->s_time = t; break;
    case SETCLOCK_MODE_EXT:
    case SETCLOCK_MODE_SMPTE: {
      const double d = t - x->s_time;
      if (d < -kJump || d > kJump) {
        ClockRegion region;
        for (t_clock *c = x->s_pending; c; c = c->c_next) c->c_due = d;
        for (t_clock *c = x->s_later; c; c = c->c_next) c->c_due = d;
      }
      x->s_time = t;
      break;
    }
    case SETCLOCK_MODE_INTERP: {
      x->s_accum += x->s_step;
      const double cap = x->s_base + x->s_laststep - 1.0;
      const double now = x->s_accum / 1024.0;
      x->s_time = now < cap ? now : cap;
      break;
    }
    case SETCLOCK_MODE_MUL: {
      const std::int64_t b = mul_divisor(x);
      const double threshold = static_cast<double>(b < 0 ? -b : b);
      double extra = 0;
      x->s_accum += x->s_remainder;
      if (x->s_accum >= threshold) {
        x->s_accum -= threshold;
        extra = b < 0 ? -1.0 : 1.0;
      }
      x->s_time += x->s_step + extra;
      x->s_reftime = t;
      break;
    }
    default: break;
  }
  if (!run_due(x, x->s_time)) return;
  if (ticking(x->s_mode)) schedule_tick(x, tick_delay(x));
}

// ---- Set-up ---------------------------------------------------------------------------------------

t_int32 decode_mode(t_setclock *x, t_symbol *m) {
  static t_symbol *const pass = gensym("pass"), *const add = gensym("add"), *const ext = gensym("ext"),
                         *const interp = gensym("interp"), *const mul = gensym("mul"),
                         *const smpte = gensym("smpte");
  if (!m || m == ps_ || m == pass) return SETCLOCK_MODE_PASS;
  if (m == add) return SETCLOCK_MODE_ADD;
  if (m == ext) return SETCLOCK_MODE_EXT;
  if (m == interp) return SETCLOCK_MODE_INTERP;
  if (m == mul) return SETCLOCK_MODE_MUL;
  if (m == smpte) return SETCLOCK_MODE_SMPTE;
  object_error(ob(x), "setclock: no mode %s", m->s_name);
  return SETCLOCK_MODE_NONE;
}

// Makes x the owner of its name: its tick clock, the name, the mode and the mode's start.
void setup(t_setclock *x) {
  const t_int32 mode = decode_mode(x, x->s_modesym);
  ClockRegion region;
  x->s_owner = nullptr;
  x->s_tick = clock_new(x, yol_method(tick));
  x->s_name->s_thing = ob(x);
  x->s_mode = mode;
  switch (mode) {
    case SETCLOCK_MODE_MUL:
      x->s_time = x->s_reftime = clock_gettime();
      mul_step(x);
      break;
    case SETCLOCK_MODE_EXT:
    case SETCLOCK_MODE_SMPTE: x->s_time = x->s_reftime = 0; break;
    default: break;
  }
  if (mode == SETCLOCK_MODE_MUL || mode == SETCLOCK_MODE_EXT || mode == SETCLOCK_MODE_SMPTE)
    clock_fdelay(x->s_tick, 0);
}

void list_append(t_setclock *x) {
  t_setclock **at = &s_all;
  while (*at) at = &(*at)->s_next;
  x->s_next = nullptr;
  *at = x;
}

void list_leave(t_setclock *x) {
  for (t_setclock **at = &s_all; *at; at = &(*at)->s_next) {
    if (*at == x) {
      *at = x->s_next;
      break;
    }
  }
  x->s_next = nullptr;
}

// ---- Messages -------------------------------------------------------------------------------------

void interp_step(t_setclock *x, double v) {
  x->s_time = x->s_base + x->s_laststep - 1.0;
  if (!run_due(x, x->s_time)) return;
  x->s_time += 1.0;
  x->s_laststep = v;
  const double now = clock_gettime();
  double elapsed = now - x->s_reftime;
  if (!(elapsed > 0)) elapsed = 1.0;
  x->s_step = v * period(x) * 1024.0 / elapsed;
  x->s_reftime = now;
  x->s_accum = x->s_time * 1024.0;
  x->s_base = x->s_time;
  schedule_tick(x, 0);
}

void *sc_float(t_setclock *x, double v) {
  x = owner_of(x);
  switch (x->s_mode) {
    case SETCLOCK_MODE_PASS:
      x->s_time = v;
      tick(x);
      break;
    case SETCLOCK_MODE_ADD:
      x->s_time += v;
      tick(x);
      break;
    case SETCLOCK_MODE_MUL:
      if (v != 0 && std::isfinite(v)) {
        x->s_factor = v;
        mul_step(x);
        schedule_tick(x, 0);
      }
      break;
    case SETCLOCK_MODE_INTERP: interp_step(x, v); break;
    default: break;
  }
  return nullptr;
}

void *sc_int(t_setclock *x, t_atom_long n) { return sc_float(x, static_cast<double>(n)); }

void *sc_ft1(t_setclock *x, double v) {
  x = owner_of(x);
  if (!(v >= kMinInterval)) v = kMinInterval;  // also for a value that is not a number
  if (v > kMaxInterval) v = kMaxInterval;
  x->s_interval = v;
  if (x->s_mode == SETCLOCK_MODE_MUL) mul_step(x);
  return nullptr;
}

void *sc_set(t_setclock *x, double v) {
  x = owner_of(x);
  if (x->s_mode == SETCLOCK_MODE_PASS || x->s_mode == SETCLOCK_MODE_ADD) x->s_time = v;
  else x->s_time += v;
  tick(x);
  return nullptr;
}

void *sc_bang(t_setclock *x) {
  const t_setclock *o = owner_of(x);
  if (o->s_mode != SETCLOCK_MODE_NONE) outlet_float(x->s_out, o->s_time);
  return nullptr;
}

// Interp: start again at the time v, as a new setclock would at 0: the interpolation stops until
// the next step, which then goes on from v.
void *sc_reset(t_setclock *x, double v) {
  x = owner_of(x);
  if (x->s_mode != SETCLOCK_MODE_INTERP) return nullptr;
  if (x->s_tick) clock_unset(x->s_tick);
  x->s_time = x->s_base = v;
  x->s_accum = v * 1024.0;
  x->s_reftime = clock_gettime();
  x->s_laststep = 0;
  x->s_step = 0;
  return nullptr;
}

// Nonzero when d is x or is driven, through its chain of drivers, by x.
bool drives_into(const t_setclock *d, const t_setclock *x) {
  for (int guard = 0; d && guard < 100000; d = d->s_driver, ++guard)
    if (d == x) return true;
  return false;
}

void *sc_clock(t_setclock *x, t_symbol *name) {
  if (x->s_mode == SETCLOCK_MODE_NONE || x->s_owner) return nullptr;
  t_setclock *d = nullptr;
  if (name && name != ps_) {
    if (!is_setclock(name->s_thing)) {
      object_error(ob(x), "%s not a setclock", name->s_name);
      return nullptr;
    }
    d = reinterpret_cast<t_setclock *>(name->s_thing);
    // A setclock that drives itself, directly or round a chain, would stop its own time.
    if (drives_into(d, x)) {
      object_error(ob(x), "setclock: %s would drive %s", x->s_name->s_name, name->s_name);
      return nullptr;
    }
  }
  x->s_driver = d;
  // The tick moves to the new driver; with none it goes on on the scheduler.
  if (ticking(x->s_mode) && x->s_tick) {
    clock_unset(x->s_tick);
    schedule_tick(x, 0);
  }
  return nullptr;
}

void *sc_dblclick(t_setclock *x) {
  x = owner_of(x);
  post("setclock %s at %.4f:", x->s_name->s_name, x->s_time);
  ClockRegion region;
  long i = 0;
  for (t_clock **list : {&x->s_pending, &x->s_later}) {
    for (t_clock *c = *list; c; c = c->c_next, ++i) {
      t_object *o = static_cast<t_object *>(c->c_arg);
      const bool live = o && o->o_magic == OB_MAGIC && o->o_messlist;
      post(" %ld time %.4f fun %lx owner %s", i, c->c_due,
           static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(reinterpret_cast<void *>(c->c_fn))),
           live ? object_classname(o)->s_name : "system clock");
    }
  }
  return nullptr;
}

void *sc_fdelay(t_setclock *x, t_clock *c, double delay) {
  setclock_fdelay(x, c, delay);
  return nullptr;
}
void *sc_delay(t_setclock *x, t_clock *c, t_atom_long delay) {
  setclock_delay(x, c, delay);
  return nullptr;
}
void *sc_unset(t_setclock *x, t_clock *c) { return setclock_unset(x, c); }

void set_assist(char *dst, const char *text) {
  std::strncpy(dst, text, ASSIST_STRING_MAX - 1);
  dst[ASSIST_STRING_MAX - 1] = '\0';
}

void *sc_assist(t_setclock *, void *, t_atom_long msg, t_atom_long arg, char *dst) {
  if (msg == 1) set_assist(dst, arg == 0 ? " Time Values or Adjustments" : " Time Update Interval");
  else set_assist(dst, " Current Time of Clock (bang Message)");
  return nullptr;
}

// ---- Freeing --------------------------------------------------------------------------------------

void sc_free(t_setclock *x) {
  // A run of its clocks in progress (this object freed by one of them) ends at once.
  for (RunFrame *f = t_runs; f; f = f->outer)
    if (f->x == x) {
      f->x = nullptr;
      f->stop = true;
    }
  // The setclocks x drives go back to the scheduler; a tick that waited on x goes on there.
  for (t_setclock *s = s_all; s; s = s->s_next) {
    if (s == x || s->s_driver != x) continue;
    bool waiting = false;
    {
      ClockRegion region;
      s->s_driver = nullptr;
      if (s->s_tick && s->s_tick->c_state == CLOCK_STATE_HELD && s->s_tick->c_source == ob(x)) {
        if (!list_remove(&x->s_pending, s->s_tick)) list_remove(&x->s_later, s->s_tick);
        mark_unset(s->s_tick);
        waiting = true;
      }
    }
    if (waiting && ticking(s->s_mode)) schedule_tick(s, 0);
  }
  {
    ClockRegion region;
    list_drop(&x->s_pending);
    list_drop(&x->s_later);
  }
  if (x->s_tick) {
    clock_free(x->s_tick);  // off its driver or the scheduler first
    x->s_tick = nullptr;
  }
  if (!x->s_owner) {
    // The first shadow takes the name over; the others become its shadows.
    t_setclock *heir = nullptr;
    for (t_setclock *s = s_all; s; s = s->s_next) {
      if (s->s_owner != x) continue;
      if (!heir) heir = s;
      else s->s_owner = heir;
    }
    if (x->s_name && x->s_name->s_thing == ob(x)) x->s_name->s_thing = nullptr;
    if (heir) setup(heir);
  }
  list_leave(x);
}

void setclock_class(t_atom_long) {
  c_new(gensym("setclock"), yol_method(sc_free), static_cast<t_int16>(sizeof(t_setclock)), 0, 0);
  c_addmess(yol_method(sc_int), ps_int, A_LONG, 0);
  c_addmess(yol_method(sc_float), ps_float, A_FLOAT, 0);
  c_addmess(yol_method(sc_ft1), ps_ft1, A_FLOAT, 0);
  c_addmess(yol_method(sc_set), ps_set, A_FLOAT, 0);
  c_addmess(yol_method(sc_bang), ps_bang, 0);
  c_addmess(yol_method(sc_clock), gensym("clock"), A_DEFSYM, 0);
  c_addmess(yol_method(sc_reset), gensym("reset"), A_DEFFLOAT, 0);
  c_addmess(yol_method(sc_delay), gensym("delay"), A_CANT, 0);
  c_addmess(yol_method(sc_fdelay), gensym("fdelay"), A_CANT, 0);
  c_addmess(yol_method(sc_unset), gensym("unset"), A_CANT, 0);
  c_addmess(yol_method(sc_dblclick), ps_dblclick, A_CANT, 0);
  c_addmess(yol_method(sc_assist), ps_assist, A_CANT, 0);
}

// The scheduler's unset of a clock held by a setclock.
void source_unset(t_object *source, t_clock *c) {
  setclock_unset(reinterpret_cast<t_setclock *>(source), c);
}

void install_handoff() {
  static std::once_flag once;
  std::call_once(once, [] { sched_setsourceunset(source_unset); });
}

// setclock name [mode [factor]]
void *setclock_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv || argv[0].a_type != A_SYM) {
    object_error(box_being_made(), "setclock: bad arguments");
    return nullptr;
  }
  install_handoff();
  t_symbol *name = argv[0].a_w.w_sym;
  t_symbol *modesym = argc > 1 && argv[1].a_type == A_SYM ? argv[1].a_w.w_sym : ps_;
  double factor = argc > 2 && argv[2].a_type == A_FLOAT ? static_cast<double>(argv[2].a_w.w_float) : 1.0;
  if (factor == 0) factor = 1.0;
  t_setclock *x = static_cast<t_setclock *>(box_obj_new(&s_class, setclock_class));
  if (!x) return nullptr;
  floatin(x, 1);
  x->s_out = static_cast<t_outlet *>(floatout(x));
  x->s_tick = nullptr;
  x->s_pending = nullptr;
  x->s_name = name;
  x->s_mode = SETCLOCK_MODE_NONE;
  x->s_time = x->s_reftime = 0;
  x->s_factor = factor;
  x->s_interval = kDefaultInterval;
  x->s_step = x->s_remainder = x->s_accum = x->s_laststep = x->s_base = 0;
  x->s_driver = nullptr;
  x->s_next = nullptr;
  x->s_owner = nullptr;
  x->s_modesym = modesym;
  x->s_later = nullptr;
  x->s_running = 0;
  if (t_object *bound = name->s_thing) {
    if (!is_setclock(bound)) {
      object_error(ob(x), "%s in use", name->s_name);
      return x;
    }
    x->s_owner = reinterpret_cast<t_setclock *>(bound);
  } else {
    setup(x);
  }
  list_append(x);
  return x;
}

}  // namespace

YOL_BEGIN_C

void setclock_fdelay(t_setclock *x, t_clock *c, double delay) {
  if (!c) return;
  if (!x) {
    clock_fdelay(c, delay);
    return;
  }
  x = owner_of(x);
  install_handoff();
  ClockRegion region;
  clock_unset(c);  // off the scheduler or the setclock it waits on
  const double due = x->s_time + delay;
  c->c_due = c->c_logical = due;
  c->c_prev = nullptr;
  c->c_state = CLOCK_STATE_HELD;
  c->c_source = ob(x);
  // Set again during the run of due clocks without moving on: it waits for the next tick.
  list_insert(x->s_running && due <= x->s_time ? &x->s_later : &x->s_pending, c);
}

void setclock_delay(t_setclock *x, t_clock *c, t_atom_long delay) {
  setclock_fdelay(x, c, static_cast<double>(delay));
}

void *setclock_unset(t_setclock *x, t_clock *c) {
  if (!c) return x;
  t_setclock *o = x ? owner_of(x) : nullptr;
  ClockRegion region;
  if (o && c->c_state == CLOCK_STATE_HELD && c->c_source == ob(o)) {
    if (!list_remove(&o->s_pending, c)) list_remove(&o->s_later, c);
    mark_unset(c);
  } else if (c->c_state == CLOCK_STATE_LISTED) {
    clock_unset(c);
  }
  return x;
}

double setclock_fgettime(t_setclock *x) {
  if (!x) return clock_gettime();
  x = owner_of(x);
  switch (x->s_mode) {
    case SETCLOCK_MODE_PASS:
    case SETCLOCK_MODE_ADD:
    case SETCLOCK_MODE_MUL: return x->s_time;
    case SETCLOCK_MODE_EXT: return g_oms_externaltime;
    case SETCLOCK_MODE_SMPTE: return g_oms_extsmptetime;
    default: return clock_gettime();
  }
}

t_atom_long setclock_getftime(t_setclock *x, double *time) {
  if (time) *time = setclock_fgettime(x);
  return 0;
}

t_atom_long setclock_gettime(t_setclock *x) {
  const double t = std::trunc(setclock_fgettime(x));
  if (!(t == t)) return 0;
  if (t >= 2147483647.0) return 2147483647;
  if (t <= -2147483648.0) return static_cast<t_atom_long>(-2147483647 - 1);
  return static_cast<t_atom_long>(t);
}

void setclock_init(void) {
  static std::once_flag once;
  std::call_once(once, [] {
    install_handoff();
    objmaker_addmess(yol_method(setclock_new), "setclock", A_GIMME, 0);
  });
}

YOL_END_C
