// Time values: time-valued attributes of objects, in any unit, scheduling the owner's callback
// through a transport clock (tempo-relative units) or an ordinary clock (fixed units). The time
// values of one object share an interface record, kept in the object's extension table under
// "time", that names the transport they follow.
#include <cmath>
#include <cstring>
#include <mutex>

#include "obj/selectorcall.h"
#include "itm_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_object.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

// Turns atoms into a stored value in ticks or milliseconds and runs the owner's callback when that
// time comes. Setting a value goes through parse_into, whose fixed-unit flag then decides whether
// scheduling uses the ordinary clock or the transport clock. Either clock calls the owner directly
// or goes through time_tick, which also keeps the rate limiter's state. Transport notifications
// bring the mirrored milliseconds and bar-based values up to date. time_initclass fills the shared
// class and symbol pointers, so it has to run before the rest.
struct t_itm_interface {
  t_object ob;
  t_hashtab *times;  // attribute name -> t_time
  t_itm *itm;
};

t_class *s_time_class = nullptr;
t_class *s_iface_class = nullptr;
t_symbol *s_time_key, *s_timeobj, *s_empty, *s_attr_modified, *s_timesigchanged, *s_tempo, *s_canschedule;

enum { TIME_MAXATOMS = 10, TIME_SETVALUE_MAXATOMS = 65 };

template <typename F>
method as_method(F f) {
  // A method stored this way must be cast back to its real signature before it is called.
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}

// Null means the owner has no record yet. The class name is checked before the cast, since the
// entry under the key could be some other object.
t_itm_interface *iface_get(t_object *owner) {
  if (!owner) return nullptr;
  t_object *o = nullptr;
  if (object_obex_lookup(owner, s_time_key, &o) != YOL_ERR_NONE || !o) return nullptr;
  if (object_classname(o) != gensym("itm_interface")) return nullptr;
  return reinterpret_cast<t_itm_interface *>(o);
}

void *iface_new() {
  auto *x = static_cast<t_itm_interface *>(object_alloc(s_iface_class));
  if (!x) return nullptr;
  x->times = hashtab_new(0);
  // The table holds references, so freeing it leaves the time values alone; time_free removes each
  // one's own entry.
  hashtab_flags(x->times, CONTAINER_FLAG_REF);
  x->itm = itm_getglobal();
  return x;
}
void iface_free(t_itm_interface *x) {
  if (x->times) object_free(x->times);
}

// An existing record is reused, which is how the time values of one owner come to share a
// transport.
t_itm_interface *iface_make(t_object *owner) {
  t_itm_interface *x = iface_get(owner);
  if (x) return x;
  x = static_cast<t_itm_interface *>(iface_new());
  if (x) object_obex_store(owner, s_time_key, &x->ob);
  return x;
}

// Falls back to the default transport, so callers here need no null check; time_getitm instead
// returns null when there is no record.
t_itm *time_itm(t_time *x) {
  t_itm_interface *i = x ? iface_get(x->owner) : nullptr;
  return i && i->itm ? i->itm : itm_getglobal();
}

// Tests the flag that parse_into sets, not the unit itself.
bool fixed(t_time *x) { return (x->flags & TIME_FLAGS_FIXED) != 0; }

// Does nothing until time_listen has named an attribute. The value goes through the owner's
// attribute setter and is narrowed to float on the way.
void mirror_ms(t_time *x) {
  if (x->msattr) object_attr_setfloat(x->owner, x->msattr, static_cast<float>(time_getms(x)));
}

// Common path for the attribute setter, time_setvalue and time signature changes. If parsing
// fails, the unit, the flags and the kept bar fields stay as they were.
void parse_into(t_time *x, t_atom_long argc, t_atom *argv) {
  t_symbol *unit = nullptr;
  char bbusource = 0;
  // The parser works on a copy, so the kept fields change only when the value was given as bars,
  // beats and units. They are kept because ticks alone cannot be recomputed for another time
  // signature.
  t_int32 bbu[3] = {x->bbu[0], x->bbu[1], x->bbu[2]};
  if (itm_parse(time_itm(x), argc, argv, x->flags, &x->ticks, &x->ms, &unit, bbu, &bbusource) != YOL_ERR_NONE)
    return;
  if (unit) x->unit = unit;
  // Uses the stored unit, so atoms that name no unit leave the previous one to decide.
  if (itm_isunitfixed(x->unit))
    x->flags |= TIME_FLAGS_FIXED;
  else
    x->flags &= ~TIME_FLAGS_FIXED;
  if (bbusource) {
    x->flags |= TIME_FLAGS_BBUSOURCE;
    x->bbu[0] = bbu[0];
    x->bbu[1] = bbu[1];
    x->bbu[2] = bbu[2];
  } else {
    x->flags &= ~TIME_FLAGS_BBUSOURCE;
  }
}

// With the check flag set, the owner is asked first, and a zero answer to "canschedule" leaves the
// clocks untouched.
void mayschedule(t_time *x, t_time *q) {
  if (x->flags & TIME_FLAGS_CHECKSCHEDULE) {
    if (!object_method(x->owner, s_canschedule, x->name)) return;
  }
  time_schedule(x, q);
}

void time_qfn(t_time *x) {
  if (x->callback)
    selector_call<void (*)(t_object *, t_atom_long)>(x->callback, x->owner, x->defer);
  // Cleared after the callback, so a time_schedule_limit call made from inside a delayed callback
  // returns at once. time_tick therefore has to read pending before it calls this.
  x->pending = 0;
}

// Cuts the grid to whole ticks; 0 stands for no quantising.
t_int32 quantum_of(t_time *q) { return q ? static_cast<t_int32>(q->ticks) : 0; }

// The custom clock source the name is bound to (a live setclock), or null. The setclock is reached
// through its methods "fdelay" and "unset" (the calls setclock_fdelay and setclock_unset).
t_symbol *sym_fdelay() {
  static t_symbol *const s = gensym("fdelay");
  return s;
}
t_symbol *sym_unset() {
  static t_symbol *const s = gensym("unset");
  return s;
}
// The name is resolved anew at each use, so no pointer to the source is stored. An object without
// a real "fdelay" method, or of another class, counts as no source.
t_object *clocksource_of(t_symbol *name) {
  if (!name || name == s_empty || !name->s_thing) return nullptr;
  static t_symbol *const setclock = gensym("setclock");
  t_object *o = name->s_thing;
  const method m = zgetfn(o, sym_fdelay());
  if (!m || m == reinterpret_cast<method>(nullfn) || object_classname(o) != setclock) return nullptr;
  return o;
}

// A fixed-unit clock: on the custom clock source when one is named, else on the scheduler.
void fixed_delay(t_time *x, double delay) {
  if (t_object *src = clocksource_of(x->clocksource)) {
    using Fdelay = void *(*)(t_object *, t_clock *, double);
    reinterpret_cast<Fdelay>(reinterpret_cast<void (*)(void)>(zgetfn(src, sym_fdelay())))(src, x->clock, delay);
    return;
  }
  clock_fdelay(x->clock, delay);
}

// ---- the class's own parts ----

void time_free(t_time *x) {
  // Needs the owner still alive, since the record is found through it. The key is taken out so
  // that later lookups by name do not return a freed time value.
  if (t_itm_interface *i = iface_get(x->owner)) {
    hashtab_chuckkey(i->times, x->name);
    if (x->listening && i->itm) object_detach_byptr(x, i->itm);
  }
  if (x->clock) clock_free(x->clock);
  if (x->itmclock) object_free(x->itmclock);
}

void *time_make() { return object_alloc(s_time_class); }

// A tempo change alters how long a tick-based value lasts: 480 ticks are 500 ms at tempo 120 and
// 1000 ms at 60, so the mirrored attribute is written again. Changes to other attributes of the
// transport are ignored.
t_ptr_int time_notify(t_time *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (msg == s_attr_modified) {
    auto *attr = static_cast<t_attr *>(data);
    if (attr && attr->name == s_tempo) mirror_ms(x);
  } else if (msg == s_timesigchanged) {
    time_updatetimesignature(x);
  }
  (void)sender;
  return 0;
}

// ---- attribute getters and setters ----

t_yol_err result_room(t_atom_long n, t_atom_long *argc, t_atom **argv) {
  char alloced = 0;
  return atom_alloc_array(n, argc, argv, &alloced);
}

// One getter serves any time attribute, because the attribute's name is the key into the owner's
// table. An owner with no such time value gets zero atoms and no error.
t_yol_err time_attr_get(t_object *owner, t_attr *attr, t_atom_long *argc, t_atom **argv) {
  t_time *x = time_getnamed(owner, attr->name);
  if (!x) {
    *argc = 0;
    return YOL_ERR_NONE;
  }
  itm_format(time_itm(x), x->ms, x->ticks, x->flags, x->unit, argc, argv);
  return YOL_ERR_NONE;
}

t_yol_err time_attr_set(t_object *owner, t_attr *attr, t_atom_long argc, t_atom *argv) {
  t_time *x = time_getnamed(owner, attr->name);
  if (!x) return YOL_ERR_NONE;
  parse_into(x, argc, argv);
  // A permanent clock has to move to the new value at once; other time values wait for the owner
  // to schedule them.
  if (x->flags & TIME_FLAGS_PERMANENT) mayschedule(x, nullptr);
  mirror_ms(x);
  return YOL_ERR_NONE;
}

// The time value an auxiliary attribute (lookahead, defer, transport, eventlist) belongs to.
t_time *aux_time(t_object *owner, t_attr *attr) {
  // add_aux stores the name of the time attribute in "timeobj", which leads from the extra
  // attribute back to its time value.
  t_symbol *name = object_attr_getsym(attr, s_timeobj);
  return name ? time_getnamed(owner, name) : nullptr;
}

t_yol_err lookahead_get(t_object *owner, t_attr *attr, t_atom_long *argc, t_atom **argv) {
  t_time *x = aux_time(owner, attr);
  t_yol_err r = result_room(1, argc, argv);
  if (r == YOL_ERR_NONE) atom_setfloat(*argv, x ? -x->lookahead : 0);
  return r;
}
t_yol_err lookahead_set(t_object *owner, t_attr *attr, t_atom_long argc, t_atom *argv) {
  // Stored negated, and negated again by the getter: setting 10 keeps -10 and reads back 10.
  if (t_time *x = aux_time(owner, attr); x && argc > 0) x->lookahead = -atom_getfloat(argv);
  return YOL_ERR_NONE;
}
t_yol_err defer_get(t_object *owner, t_attr *attr, t_atom_long *argc, t_atom **argv) {
  t_time *x = aux_time(owner, attr);
  t_yol_err r = result_room(1, argc, argv);
  if (r == YOL_ERR_NONE) atom_setfloat(*argv, x ? x->defer : 0);
  return r;
}
t_yol_err defer_set(t_object *owner, t_attr *attr, t_atom_long argc, t_atom *argv) {
  // time_qfn hands this value to the owner's callback as its second argument.
  if (t_time *x = aux_time(owner, attr); x && argc > 0) x->defer = static_cast<t_uint8>(atom_getlong(argv));
  return YOL_ERR_NONE;
}
t_yol_err eventlist_get(t_object *owner, t_attr *attr, t_atom_long *argc, t_atom **argv) {
  t_time *x = aux_time(owner, attr);
  t_yol_err r = result_room(1, argc, argv);
  if (r == YOL_ERR_NONE) atom_setsym(*argv, x && x->eventlist ? x->eventlist : s_empty);
  return r;
}
t_yol_err eventlist_set(t_object *owner, t_attr *attr, t_atom_long argc, t_atom *argv) {
  if (t_time *x = aux_time(owner, attr); x && argc > 0) x->eventlist = atom_getsym(argv);
  return YOL_ERR_NONE;
}
t_yol_err transport_get(t_object *owner, t_attr *, t_atom_long *argc, t_atom **argv) {
  t_itm_interface *i = iface_get(owner);
  t_symbol *name = s_empty;
  // The default transport reads as "<default>", a name that itm_getnamed also accepts, so the
  // result can be set again.
  if (i && i->itm) name = itm_getname(i->itm) == gensym("__masterclock__") ? gensym("<default>") : itm_getname(i->itm);
  t_yol_err r = result_room(1, argc, argv);
  if (r == YOL_ERR_NONE) atom_setsym(*argv, name);
  return r;
}
t_yol_err transport_set(t_object *owner, t_attr *attr, t_atom_long argc, t_atom *argv) {
  // The 1 asks for a transport of that name to be created if none exists.
  t_itm *named = itm_getnamed(argc > 0 ? atom_getsym(argv) : s_empty, 1);
  t_itm_interface *i = iface_get(owner);
  // The attribute can be set before the owner has a time value. The record made here keeps the
  // choice, and time_new later finds it through iface_make.
  if (!i) {
    i = iface_make(owner);
    if (i) i->itm = named;
    return YOL_ERR_NONE;
  }
  t_time *x = aux_time(owner, attr);
  if (i->itm && i->itm != named && x && x->itmclock) {
    // The order matters: the clock leaves the old transport, the record switches, and then the
    // owner is told to reschedule, so that scheduling from that message finds the new transport
    // through time_itm.
    itmclock_unset(x->itmclock);
    i->itm = named;
    object_method(owner, gensym("reschedule"), x);
  }
  i->itm = named;
  return YOL_ERR_NONE;
}

void add_aux(t_class *c, const char *name, const char *type, method get, method set, const char *label,
             const char *timeattr) {
  class_addattr(c, attribute_new(name, gensym(type), 0, get, set));
  class_attr_addattr_parse(c, name, "label", gensym("symbol"), 0, label);
  char quoted[256];
  // The quotes keep the name one symbol when the text is parsed.
  std::snprintf(quoted, sizeof quoted, "\"%s\"", timeattr);
  class_attr_addattr_parse(c, name, "timeobj", gensym("symbol"), 0, quoted);
}

}  // namespace

YOL_BEGIN_C

void time_initclass(void) {
  // gensym returns the same pointer for the same name, so the code above can compare symbols by
  // address.
  s_time_key = gensym("time");
  s_timeobj = gensym("timeobj");
  s_empty = gensym("");
  s_attr_modified = gensym("attr_modified");
  s_timesigchanged = gensym("timesigchanged");
  s_tempo = gensym("tempo");
  s_canschedule = gensym("canschedule");
  t_class *c = class_new("time", as_method(time_make), as_method(time_free), sizeof(t_time), nullptr, A_CANT, 0);
  class_addmethod(c, as_method(time_notify), "notify", A_CANT, 0);
  class_register(CLASS_NOBOX, c);
  s_time_class = c;
  c = class_new("itm_interface", as_method(iface_new), as_method(iface_free), sizeof(t_itm_interface), nullptr,
                A_CANT, 0);
  class_register(CLASS_NOBOX, c);
  s_iface_class = c;
}

// Adds the attribute to the class; the value itself appears per object in time_new, which must be
// given the same name. The type is "atom" because a value may be a number, a symbol or a list.
t_yol_err class_time_addattr(t_class *c, const char *attrname, const char *attrlabel, t_atom_long flags) {
  if (!c || !attrname) return YOL_ERR_GENERIC;
  itm_initclass();
  t_object *attr = attribute_new(attrname, gensym("atom"), 0, as_method(time_attr_get), as_method(time_attr_set));
  if (!attr) return YOL_ERR_GENERIC;
  t_yol_err r = class_addattr(c, attr);
  // The settings below attach to the attribute by name, so they need it to be in the class.
  if (r != YOL_ERR_NONE) return r;
  class_attr_addattr_parse(c, attrname, "style", gensym("symbol"), 0, "time");
  if (attrlabel) {
    char quoted[256];
    std::snprintf(quoted, sizeof quoted, "\"%s\"", attrlabel);
    class_attr_addattr_parse(c, attrname, "label", gensym("symbol"), 0, quoted);
  }
  // If both restricting flags are given, the tick units win.
  const char *unitlist = (flags & TIME_FLAGS_TICKSONLY)   ? "\"ticks bars.beats.units notevalues\""
                         : (flags & TIME_FLAGS_FIXEDONLY) ? "\"ms hh:mm:ss hz samples\""
                                                          : "\"ms hh:mm:ss ticks bars.beats.units notevalues hz samples\"";
  class_attr_addattr_parse(c, attrname, "units", gensym("symbol"), 0, unitlist);
  // The extra attributes have the same names whichever time attribute asks for them; "timeobj"
  // records which one that was.
  if (flags & TIME_FLAGS_LOOKAHEAD) {
    add_aux(c, "lookahead", "float64", as_method(lookahead_get), as_method(lookahead_set), "Lookahead", attrname);
    class_attr_addattr_parse(c, "lookahead", "invisible", gensym("long"), 0, "1");
  }
  if (flags & TIME_FLAGS_USEQELEM) {
    add_aux(c, "defer", "float64", as_method(defer_get), as_method(defer_set), "Defer", attrname);
    class_attr_addattr_parse(c, "defer", "style", gensym("symbol"), 0, "onoff");
  }
  if (flags & TIME_FLAGS_TRANSPORT)
    add_aux(c, "transport", "symbol", as_method(transport_get), as_method(transport_set), "Transport", attrname);
  if (flags & TIME_FLAGS_EVENTLIST)
    add_aux(c, "eventlist", "symbol", as_method(eventlist_get), as_method(eventlist_set), "Event List", attrname);
  return YOL_ERR_NONE;
}

// Returns null without an owner or a name. Without TIME_FLAGS_USECLOCK no clocks exist, and the
// value can be set and read but not scheduled.
t_time *time_new(t_object *owner, t_symbol *attrname, method tick, t_atom_long flags) {
  itm_initclass();
  if (!owner || !attrname) return nullptr;
  auto *x = static_cast<t_time *>(object_alloc(s_time_class));
  if (!x) return nullptr;
  x->unit = gensym("ms");
  x->name = attrname;
  x->flags = static_cast<t_int32>(flags);
  x->owner = owner;
  x->callback = tick;
  x->eventlist = s_empty;
  x->clocksource = s_empty;
  t_itm_interface *i = iface_make(owner);
  // Storing it under the attribute's name is what lets the attribute getter and setter find it.
  if (i) hashtab_store(i->times, attrname, &x->ob);
  if (flags & TIME_FLAGS_USECLOCK) {
    // With its own tick the clocks hand the time value to time_tick; otherwise the owner goes
    // straight to the callback.
    const bool own = (flags & TIME_FLAGS_USEQELEM) != 0;
    method fn = own ? as_method(time_tick) : tick;
    void *arg = own ? static_cast<void *>(x) : static_cast<void *>(owner);
    // Both clocks are made now, because a later value may switch between fixed and tempo-relative
    // units.
    x->clock = clock_new(arg, fn);
    x->itmclock = itmclock_new(static_cast<t_object *>(arg), &x->ob, fn, nullptr,
                               (flags & TIME_FLAGS_PERMANENT) ? 1 : 0);
  }
  return x;
}

t_time *time_getnamed(t_object *owner, t_symbol *attrname) {
  t_itm_interface *i = iface_get(owner);
  if (!i || !attrname) return nullptr;
  t_object *o = nullptr;
  if (hashtab_lookup(i->times, attrname, &o) != YOL_ERR_NONE) return nullptr;
  return reinterpret_cast<t_time *>(o);
}

void time_setvalue(t_time *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (!x) return;
  t_atom list[TIME_SETVALUE_MAXATOMS];
  t_atom_long n = 0;
  // "list" merely announces the arguments; another selector is itself the first atom and takes one
  // of the 65 places.
  if (s && s != gensym("list")) atom_setsym(list + n++, s);
  for (t_atom_long i = 0; i < argc && argv && n < TIME_SETVALUE_MAXATOMS; i++) list[n++] = argv[i];
  t_itm_interface *iface = iface_get(x->owner);
  (void)iface;
  parse_into(x, n, list);
  if (x->flags & TIME_FLAGS_PERMANENT) mayschedule(x, nullptr);
  mirror_ms(x);
}

// A tempo-relative value is converted at each call, so the result follows the present tempo.
double time_getms(t_time *x) {
  if (!x) return 0;
  return fixed(x) ? x->ms : itm_tickstoms(time_itm(x), x->ticks);
}

// Returns the stored ticks and converts nothing, unlike time_getms.
double time_getticks(t_time *x) { return x ? x->ticks : 0; }

t_itm *time_getitm(t_time *x) {
  t_itm_interface *i = x ? iface_get(x->owner) : nullptr;
  return i ? i->itm : nullptr;
}

t_atom_long time_isfixedunit(t_time *x) { return x && fixed(x) ? 1 : 0; }

// A fixed unit runs on the ordinary clock, where quantising and the transport have no effect, so
// both attributes are disabled for it.
void time_enable_attributes(t_time *x) {
  if (!x) return;
  const t_atom_long off = fixed(x) ? 1 : 0;
  object_attr_setdisabled(x->owner, gensym("quantize"), off);
  object_attr_setdisabled(x->owner, gensym("transport"), off);
}

// Returns the delay in ticks that puts the end on a multiple of the grid g. With ticks 480,
// position 1000 and g 480, the target 1480 is 3.08 grids, so n is 3 and the delay 440, ending at
// 1440. From position 1300 the target is 3.71 grids, n becomes 4 and the delay 620, ending at
// 1920.
double time_calcquantize(t_time *x, t_itm *itm, t_time *q) {
  if (!x) return 0;
  const double g = q ? q->ticks : 0;
  // No grid, or a grid of 0, leaves the delay as it is and avoids dividing by zero.
  if (g == 0) return x->ticks;
  const double target = x->ticks + itm_getticks(itm);
  double n = std::trunc(target / g);
  // A value shorter than the grid goes up even from a small remainder. With 0 ticks at position
  // 960 and grid 480, n goes from 2 to 3, so a start exactly on the grid waits for the next line.
  if (target / g - n > 0.49 || g > x->ticks) n += 1;
  const double r = g * n - target;
  const double d = x->ticks + r;
  return d < 0 ? x->ticks - r : d;
}

void time_now(t_time *x, t_time *q) {
  if (!x) return;
  if (fixed(x)) {
    if (x->clock) fixed_delay(x, 0);
    return;
  }
  if (!x->itmclock) return;
  t_itm *itm = time_itm(x);
  if ((x->flags & TIME_FLAGS_PERMANENT) && (x->flags & TIME_FLAGS_POSITION)) {
    itmclock_set(x->itmclock, itm, nullptr, 0);
    return;
  }
  double delay = 0;
  if (q) {
    // With ticks at 0 for the moment, the calculation gives just the distance to the next grid
    // line: 440 from position 1000 with a grid of 480. The real value is put back before the clock
    // is set.
    const double keep = x->ticks;
    x->ticks = 0;
    delay = time_calcquantize(x, itm, q);
    x->ticks = keep;
  }
  itmclock_delay(x->itmclock, itm, nullptr, delay, quantum_of(q));
}

// Fixed units wait x->ms on the ordinary clock and ignore q. A permanent position is set at an
// absolute place on the transport, also without q, and the rest wait a delay from the present
// position.
void time_schedule(t_time *x, t_time *q) {
  if (!x) return;
  if (fixed(x)) {
    if (x->clock) fixed_delay(x, x->ms);
    return;
  }
  if (!x->itmclock) return;
  t_itm *itm = time_itm(x);
  if ((x->flags & TIME_FLAGS_PERMANENT) && (x->flags & TIME_FLAGS_POSITION)) {
    itmclock_set(x->itmclock, itm, nullptr, x->ticks);
    return;
  }
  const double delay = q ? time_calcquantize(x, itm, q) : x->ticks;
  itmclock_delay(x->itmclock, itm, nullptr, delay, quantum_of(q));
}

// Lets the callback run at most once per interval: a call that comes too early arms the clock for
// the remainder, and further calls are dropped while it is pending. With 250 ms, a call at 1000
// runs and sets next to 1250; one at 1100 arms 150 ms. Clearing pending relies on time_tick, so
// the limiter goes with TIME_FLAGS_USEQELEM.
void time_schedule_limit(t_time *x, t_time *q) {
  if (!x || x->pending) return;
  if (fixed(x)) {
    double now = 0;
    clock_getftime(&now);
    if (x->next <= now) {
      x->next = now + x->ms;
      time_qfn(x);
    } else if (x->clock) {
      clock_fdelay(x->clock, x->next - now);
      x->pending = 1;
    }
    return;
  }
  t_itm *itm = time_itm(x);
  const double interval = q ? time_calcquantize(x, itm, q) : x->ticks;
  // Kept for time_tick, so q must stay alive while the clock is pending.
  x->quantize = q;
  const double pos = itm_getticks(itm);
  // After a seek backwards, next may lie far ahead. With next 5000, position 0 and interval 480,
  // -5000 is below -480, so next becomes 0 and the call runs now.
  if (pos - x->next < -interval) x->next = pos;
  if (pos >= x->next) {
    time_qfn(x);
    x->next = pos + interval;
  } else if (x->itmclock) {
    itmclock_delay(x->itmclock, itm, nullptr, x->next - pos, quantum_of(q));
    x->pending = 1;
  }
}

// Unsets the clock that goes with the present unit and leaves the other one alone.
void time_stop(t_time *x) {
  if (!x) return;
  if (fixed(x)) {
    if (x->clock) clock_unset(x->clock);
  } else if (x->itmclock) {
    itmclock_unset(x->itmclock);
  }
}

void time_tick(t_time *x) {
  if (!x) return;
  const bool was_pending = x->pending != 0;
  time_qfn(x);
  // Without a pending call the clock came from time_schedule or time_now, and the limiter's next
  // is left alone.
  if (!was_pending) return;
  if (fixed(x)) {
    double now = 0;
    clock_getftime(&now);
    // The next interval counts from when the callback really ran, not from when it was due.
    x->next = now + x->ms;
  } else {
    t_itm *itm = time_itm(x);
    x->next = itm_getticks(itm) + (x->quantize ? time_calcquantize(x, itm, x->quantize) : x->ticks);
  }
}

// Returns without storing the name when the owner has no record or transport.
void time_listen(t_time *x, t_symbol *attr, t_atom_long flags) {
  if (!x || !attr) return;
  t_itm_interface *i = iface_get(x->owner);
  if (!i || !i->itm) return;
  x->msattr = attr;
  // The listening flag prevents a second attachment and tells time_free to detach. With
  // TIME_FLAGS_LISTENTICKS a fixed unit is not attached, as its milliseconds do not depend on
  // tempo.
  if (!x->listening && !((flags & TIME_FLAGS_LISTENTICKS) && fixed(x))) {
    object_attach_byptr(x, i->itm);
    x->listening = 1;
  }
  mirror_ms(x);
}

// For a fixed unit the phase is 0 and slope is not written. Either pointer may be null.
void time_getphase(t_time *x, double *phase, double *slope) {
  if (!x) return;
  if (fixed(x)) {
    if (phase) *phase = 0;
    return;
  }
  t_itm *itm = time_itm(x);
  if (phase) *phase = x->ticks == 0 ? 0 : std::fmod(itm_getticks(itm), x->ticks) / x->ticks;
  if (slope) {
    // The slope is the phase gained per sample: 480 ticks at tempo 120 are 22050 samples, so
    // 1/22050. It is 0 while the transport is stopped.
    const t_atom_long samps = itm_tickstosamps(itm, x->ticks);
    *slope = (!itm_getstate(itm) || x->ticks == 0 || samps == 0) ? 0 : 1.0 / static_cast<double>(samps);
  }
}

void time_setclock(t_time *x, t_symbol *sc) {
  if (!x) return;
  // The clock leaves the source it may wait on.
  if (t_object *src = clocksource_of(x->clocksource); src && x->clock) {
    using Unset = void *(*)(t_object *, t_clock *);
    if (method m = zgetfn(src, sym_unset()))
      reinterpret_cast<Unset>(reinterpret_cast<void (*)(void)>(m))(src, x->clock);
  }
  // Changed after the unset above, which needs the old name to find the source. Null goes back to
  // the scheduler.
  x->clocksource = sc ? sc : s_empty;
}

// Reads the kept fields again under the new signature: the position 2 1 0 is 1920 ticks in 4/4 and
// 1440 in 3/4. Values given in another form are left alone.
void time_updatetimesignature(t_time *x) {
  if (!x || !(x->flags & TIME_FLAGS_BBUSOURCE)) return;
  t_atom av[3];
  atom_setlong(av + 0, x->bbu[0]);
  atom_setlong(av + 1, x->bbu[1]);
  atom_setlong(av + 2, x->bbu[2]);
  parse_into(x, 3, av);
  // A value held in a fixed unit has new milliseconds to mirror; a permanent tempo-relative one
  // has to move its clock to the new ticks.
  if (fixed(x))
    mirror_ms(x);
  else if (x->flags & TIME_FLAGS_PERMANENT)
    mayschedule(x, nullptr);
}

YOL_END_C
