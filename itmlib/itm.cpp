// Transports: the registry, the time base, tempo and time signature, seeking, pausing and resuming,
// the unit conversions, the note-value table, the event lists and the plug-in host's sync record.
#include <cmath>
#include <cstddef>
#include <mutex>

#include "itm_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_quickmap.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

t_class *s_itm_class = nullptr;
t_hashtab *s_registry = nullptr;
t_itm *s_global = nullptr;
t_quickmap *s_notevalues = nullptr;
// Ticks per quarter note: sync_refresh divides a tick position by it to get quarters.
double s_resolution = 480.0;

t_symbol *s_masterclock, *s_default, *s_timesigchanged;

template <typename F>
method as_method(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}

// Derives both rates from the tempo, so it has to run after each change of x->tempo. At tempo 120
// and 480 ticks per quarter, ticksperms is 120 * 480 / 60000 = 0.96.
void compute_rates(t_itm *x) {
  x->ticksperms = x->tempo * s_resolution / 60000.0;
  x->mspertick = 60000.0 / (x->tempo * s_resolution);
}

// Lengths count 480 ticks to a quarter: a dotted value is 3/2 of the plain one (4nd = 720) and a
// triplet 2/3 (4nt = 320). Lengths are whole numbers, so 128nd, exactly 22.5, is held as 22. No
// length occurs twice, which keeps the lookup from ticks back to a name unambiguous.
const struct {
  const char *name;
  t_atom_long ticks;
} kNoteValues[] = {
    {"1nd", 2880}, {"1n", 1920},  {"2nd", 1440},  {"1nt", 1280}, {"2n", 960},    {"4nd", 720},  {"2nt", 640},
    {"4n", 480},   {"8nd", 360},  {"4nt", 320},   {"16nd", 180}, {"8nt", 160},   {"16n", 120},  {"32nd", 90},
    {"16nt", 80},  {"32n", 60},   {"64nd", 45},   {"32nt", 40},  {"64n", 30},    {"128nd", 22}, {"128n", 15},
};

// Runs for each new transport, but only the first call fills the map. The tick counts are stored
// directly in the pointer values, so they must never be dereferenced.
void build_notevalues() {
  if (s_notevalues) return;
  s_notevalues = quickmap_new();
  for (const auto &n : kNoteValues)
    quickmap_add(s_notevalues, gensym(n.name), reinterpret_cast<void *>(static_cast<t_ptr_int>(n.ticks)));
  quickmap_readonly(s_notevalues, 1);
}

// Fills the host record from the transport's position at the moment of the call. The divisions by
// beatunit rely on itm_settimesignature never storing a zero there.
void sync_refresh(t_itm_sync *rec, void *) {
  t_itm *x = rec->itm;
  if (!x) return;
  const double ticks = itm_getticks(x);
  rec->refresh1 = 0;
  rec->refresh2 = 0;
  rec->quarters = ticks / s_resolution;
  rec->beatsperbar = x->beatsperbar;
  rec->beatunit = x->beatunit;
  rec->beatfraction = static_cast<float>(4.0 / x->beatunit);
  t_int32 bars = 0, beats = 0;
  double units = 0;
  itm_tickstobarbeatunits(x, ticks, &bars, &beats, &units, 1);
  rec->bar = bars;
  rec->beat = beats;
  const double beat = 4.0 / x->beatunit * s_resolution;
  // The phase is in quarters, not in fractions of a beat. In 6/8 a beat is 240 ticks, so position
  // 600 leaves 120 and gives 0.25, which is half of that beat.
  rec->beatphase = std::fmod(ticks, beat) / s_resolution;
  rec->samplesperquarter = 2646000.0 / x->tempo;
  rec->running = x->running;
  rec->flags = 30;
}

// Needs s_itm_class and s_registry to be set already. It doesn't look for an existing transport of
// the same name; itm_getnamed does that before calling it.
void *itm_new(t_symbol *name) {
  auto *x = static_cast<t_itm *>(object_alloc(s_itm_class));
  if (!x) return nullptr;
  x->name = name;
  x->regular = linklist_new();
  x->permanent = linklist_new();
  linklist_flags(x->regular, CONTAINER_FLAG_REF);
  linklist_flags(x->permanent, CONTAINER_FLAG_REF);
  x->tickclock = clock_new(x, as_method(itm_tickclock_fn));
  x->permclock = clock_new(x, as_method(itm_permclock_fn));
  x->tempo = 120.0;
  x->beatsperbar = 4;
  x->beatunit = 4;
  x->ticklimit = 10;
  x->sr = 44100;
  compute_rates(x);
  x->sync = static_cast<t_itm_sync *>(sysmem_newptrclear(sizeof(t_itm_sync)));
  if (x->sync) {
    x->sync->refresh = sync_refresh;
    x->sync->itm = x;
  }
  x->eventlists = hashtab_new(0);
  hashtab_store(s_registry, name, &x->ob);
  object_register(CLASS_NOBOX, symbol_unique(), x);
  build_notevalues();
  return x;
}

void itm_free(t_itm *x) {
  // The name goes first, so that itm_getnamed can't hand out a transport that is being taken
  // apart.
  if (s_registry) hashtab_chuckkey(s_registry, x->name);
  clock_free(x->tickclock);
  clock_free(x->permclock);
  if (x->eventlists) object_free(x->eventlists);
  if (x->regular) object_free(x->regular);
  if (x->permanent) object_free(x->permanent);
  if (x->sync) sysmem_freeptr(x->sync);
}

// The outside audio engine's processing routine: transports need nothing from it.
t_atom_long itm_dspprocess(void *) { return 0; }

double now_ms() {
  double t = 0;
  clock_getftime(&t);
  return t;
}

// Accepts null because itm_permlist answers null for an event list that doesn't exist when it
// isn't asked to make one.
void time_signature_changed(t_itm *x, t_linklist *list) {
  if (!list) return;
  for (t_atom_long i = 0, n = linklist_getsize(list); i < n; i++) {
    auto *c = static_cast<t_itmclock *>(linklist_getindex(list, i));
    if (c && c->timeobj) time_updatetimesignature(c->timeobj);
  }
}

}  // namespace

YOL_BEGIN_C

void itm_initclass(void) {
  static std::once_flag once;
  std::call_once(once, [] {
    s_masterclock = gensym("__masterclock__");
    s_default = gensym("<default>");
    s_timesigchanged = gensym("timesigchanged");
    t_class *c = class_new("itm", as_method(itm_new), as_method(itm_free), sizeof(t_itm), nullptr, A_CANT, 0);
    class_addattr(c, attr_offset_new("sr", gensym("long"), 0, nullptr, nullptr, offsetof(t_itm, sr)));
    // Setting this attribute goes through itm_attr_settempo, which keeps the position and the
    // cached rates in step with the tempo.
    class_addattr(c, attr_offset_new("tempo", gensym("float64"), 0, nullptr, as_method(itm_attr_settempo),
                                     offsetof(t_itm, tempo)));
    class_register(CLASS_NOBOX, c);
    s_itm_class = c;
    itmclock_initclass();
    time_initclass();
    s_registry = hashtab_new(0);
    hashtab_flags(s_registry, CONTAINER_FLAG_REF);
    s_resolution = 480.0;
    // Made directly, once the class and the registry exist. Going through itm_getglobal or
    // itm_getnamed here would enter call_once again on the same flag while it is still running.
    s_global = static_cast<t_itm *>(itm_new(s_masterclock));
    itm_reference(s_global);
    // What is bound to this symbol is a t_itm_sync, not an object; the cast only satisfies the
    // type of s_thing.
    if (s_global && s_global->sync) gensym("##plugsync_host##")->s_thing = reinterpret_cast<t_object *>(s_global->sync);
  });
}

t_itm *itm_getglobal(void) {
  itm_initclass();
  return s_global;
}

// A null name or "<default>" means the master transport. An unknown name gives null unless create
// is nonzero, in which case a transport is made and registered.
t_itm *itm_getnamed(t_symbol *name, t_atom_long create) {
  itm_initclass();
  if (!name || name == gensym("") || name == s_default) name = s_masterclock;
  t_object *o = nullptr;
  if (hashtab_lookup(s_registry, name, &o) == YOL_ERR_NONE && o) return reinterpret_cast<t_itm *>(o);
  return create ? static_cast<t_itm *>(itm_new(name)) : nullptr;
}

t_itm *itm_getfromarg(t_object *, t_symbol *name) { return itm_getnamed(name, 1); }

void itm_reference(t_itm *x) {
  if (!x) return;
  x->refcount++;
  if (void *fn = gensym("dsp_setpreprocess")->s_thing)
    reinterpret_cast<void (*)(void *)>(fn)(reinterpret_cast<void *>(itm_dspprocess));
}

// Only lowers the count; the transport stays registered.
void itm_dereference(t_itm *x) {
  if (x) x->refcount--;
}

t_symbol *itm_getname(t_itm *x) { return x ? x->name : nullptr; }

// A stopped transport stands at tickbase. A running one returns a nonzero override as it is, else
// it extrapolates from timebase: at tempo 120 with 480 ticks per quarter, 500 ms after a tickbase
// of 0 gives 500 * 57600 / 60000 = 480 ticks.
double itm_getticks(t_itm *x) {
  if (!x) return 0;
  if (!x->running) return x->tickbase;
  if (x->override != 0) return x->override;
  // Multiplying before dividing keeps whole-millisecond positions exact.
  return x->tickbase + (now_ms() - x->timebase) * (x->tempo * s_resolution) / 60000.0;
}

double itm_gettime(t_itm *) { return now_ms(); }

t_atom_long itm_getstate(t_itm *x) { return x ? x->running : 0; }

double itm_gettempo(t_itm *x) { return x ? x->tempo : 0; }

// Moves the reference point to now without moving the position. The ticks must be read first,
// since itm_getticks measures from the old timebase; the other order would lose the time elapsed
// since then.
void itm_sync(t_itm *x) {
  if (!x) return;
  x->tickbase = itm_getticks(x);
  x->timebase = now_ms();
}

// The inverse of the extrapolation in itm_getticks: with tickbase 0 and tempo 120, position 480
// falls 500 ms after timebase. The transport must not be null.
double itm_futuretime(t_itm *x, double position) {
  return x->timebase + (position - x->tickbase) * 60000.0 / (x->tempo * s_resolution);
}

void itm_poke(t_itm *x, t_clock *c, double position) {
  if (c == x->permclock) x->poked = position;
  double delay = itm_futuretime(x, position) - now_ms();
  // A position already passed is scheduled at once.
  if (delay < 0) delay = 0;
  clock_fdelay(c, delay);
}

void itm_seek(t_itm *x, double p) {
  if (!x) return;
  // The old position is read before the bases change, because itm_seekclocks needs both ends of
  // the jump.
  const double c = itm_getticks(x);
  x->timebase = now_ms();
  x->tickbase = p;
  // While an override is set, itm_getticks returns it instead of the bases, so it has to follow
  // the seek too.
  if (x->override != 0) x->override = p;
  itm_updateeventlists(x);
  itm_seekclocks(x, c, p);
  if (x->running) {
    itm_rearm(x);
    x->stop = 1;
  }
}

void itm_pause(t_itm *x) {
  if (!x) return;
  // Must come before running is cleared: a stopped transport reports tickbase, so without this the
  // position would fall back to the last sync.
  itm_sync(x);
  x->running = 0;
  clock_unset(x->tickclock);
  clock_unset(x->permclock);
}

void itm_resume(t_itm *x) {
  if (!x) return;
  // Still stopped here, so tickbase stays and only timebase moves to now. Otherwise the time spent
  // paused would count as played.
  itm_sync(x);
  x->running = 1;
  // A seek to the current position, which rearms the clocks that itm_pause unset.
  itm_seek(x, itm_getticks(x));
}

void itm_gettimesignature(t_itm *x, t_atom_long *num, t_atom_long *denom) {
  if (!x) return;
  if (num) *num = x->beatsperbar;
  if (denom) *denom = x->beatunit;
}

void itm_settimesignature(t_itm *x, t_atom_long num, t_atom_long denom) {
  if (!x) return;
  if (denom == 0) denom = 1;
  // An unchanged signature sends no notification and updates no clocks.
  if (num == x->beatsperbar && denom == x->beatunit) return;
  x->beatsperbar = num;
  x->beatunit = denom;
  object_notify(x, s_timesigchanged, nullptr);
  time_signature_changed(x, x->permanent);
  if (x->eventlists) {
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    hashtab_getkeys(x->eventlists, &n, &keys);
    for (t_atom_long i = 0; i < n; i++) time_signature_changed(x, itm_permlist(x, keys[i], 0));
    // The key array belongs to the caller of hashtab_getkeys.
    if (keys) sysmem_freeptr(keys);
  }
  itm_updateeventlists(x);
}

void itm_setresolution(double res) { s_resolution = res; }
double itm_getresolution(void) { return s_resolution; }

double itm_mstoticks(t_itm *x, double ms) { return x ? x->tempo / 60000.0 * ms * 480.0 : 0; }
double itm_tickstoms(t_itm *x, double ticks) { return x ? 60000.0 / x->tempo * ticks / 480.0 : 0; }
double itm_mstosamps(t_itm *x, double ms) { return x ? x->sr * ms * 0.001 : 0; }
// The rate is checked because sr is a plain attribute that could be 0, and it is the divisor here.
double itm_sampstoms(t_itm *x, double samps) { return x && x->sr ? samps / (x->sr * 0.001) : 0; }

// Goes through milliseconds with the cached rate and truncates toward zero. At tempo 125 and 480
// ticks per quarter, ticksperms is 1, so 500 ticks are 500 ms, or 22050 samples at 44100.
t_atom_long itm_tickstosamps(t_itm *x, double ticks) {
  if (!x || ticks == 0) return 0;
  return static_cast<t_atom_long>(ticks / x->ticksperms / 1000.0 * x->sr);
}

// Symbols are unique per text, so comparing pointers is enough.
t_atom_long itm_isunitfixed(t_symbol *u) {
  return u == gensym("ms") || u == gensym("hz") || u == gensym("hh:mm:ss") || u == gensym("samples");
}

t_atom_long itm_validunit(t_symbol *u) {
  return itm_isunitfixed(u) || u == gensym("ticks") || u == gensym("bbu") || u == gensym("bars.beats.units") ||
         u == gensym("notevalues");
}

// Writes *ticks only on success, so callers must check the result; "4n" gives 480.
t_atom_long itm_notevalue_ticks(t_symbol *s, double *ticks) {
  void *v = nullptr;
  if (!s_notevalues || quickmap_lookup_key1(s_notevalues, s, &v) != YOL_ERR_NONE) return 0;
  *ticks = static_cast<double>(reinterpret_cast<t_ptr_int>(v));
  return 1;
}

// Matches exact lengths only: 480 gives "4n", 481 gives null.
t_symbol *itm_notevalue_name(t_atom_long ticks) {
  void *k = nullptr;
  if (!s_notevalues ||
      quickmap_lookup_key2(s_notevalues, reinterpret_cast<void *>(static_cast<t_ptr_int>(ticks)), &k) != YOL_ERR_NONE)
    return nullptr;
  return static_cast<t_symbol *>(k);
}

// A null name selects the permanent list. With make zero, an unknown name gives null and nothing
// is created.
t_linklist *itm_permlist(t_itm *x, t_symbol *eventlist, t_atom_long make) {
  if (!eventlist) return x->permanent;
  t_object *o = nullptr;
  if (hashtab_lookup(x->eventlists, eventlist, &o) == YOL_ERR_NONE && o) return reinterpret_cast<t_linklist *>(o);
  if (!make) return nullptr;
  t_linklist *l = linklist_new();
  if (!l) return nullptr;
  linklist_flags(l, CONTAINER_FLAG_REF);
  hashtab_store(x->eventlists, eventlist, reinterpret_cast<t_object *>(l));
  return l;
}

// A name without a list leaves no current event list, just as null does; the lookup never creates
// one. The reseek is only flagged here, not carried out.
void itm_switcheventlist(t_itm *x, t_symbol *name) {
  if (!x) return;
  x->eventlist = name ? itm_permlist(x, name, 0) : nullptr;
  if (x->eventlist) x->eventreseek = 1;
}

void itm_eventlistseek(t_itm *x) {
  if (x) x->eventreseek = 1;
}

void itm_deleteeventlist(t_itm *x, t_symbol *name) {
  if (!x || !name) return;
  t_linklist *l = itm_permlist(x, name, 0);
  if (!l) return;
  // The current list and its cursor are let go before the list is deleted, so neither is left
  // pointing into it.
  if (x->eventlist == l) {
    x->eventlist = nullptr;
    x->eventcursor = nullptr;
  }
  // Its clocks are no longer installed anywhere.
  for (t_atom_long i = 0, n = linklist_getsize(l); i < n; i++) {
    auto *c = static_cast<t_itmclock *>(linklist_getindex(l, i));
    if (c) c->itm = nullptr;
  }
  hashtab_delete(x->eventlists, name);
}

void itm_geteventlistnames(t_itm *x, t_atom_long *count, t_symbol ***names) {
  if (!x || !count || !names) return;
  hashtab_getkeys(x->eventlists, count, names);
}

void itm_dump(t_itm *x) {
  if (!x) return;
  // A null list prints nothing, so without a current event list only its heading appears.
  auto dump = [](t_linklist *l) {
    if (!l) return;
    for (t_atom_long i = 0, n = linklist_getsize(l); i < n; i++) {
      auto *c = static_cast<t_itmclock *>(linklist_getindex(l, i));
      if (!c) continue;
      if (c->owner)
        post("%s %.2f", object_classname(c->owner)->s_name, c->position);
      else
        post("<no owner> %.2f", c->position);
    }
  };
  post("regular list:");
  dump(x->regular);
  post("permanent list:");
  dump(x->permanent);
  post("current eventlist:");
  dump(x->eventlist);
}

// A tempo of zero or less is refused because the tempo is a divisor in the time conversions. The
// refusal is posted as an error, yet the return value is still YOL_ERR_NONE.
t_yol_err itm_attr_settempo(t_itm *x, void *, t_atom_long argc, t_atom *argv) {
  if (!x || argc < 1 || !argv) return YOL_ERR_NONE;
  const double v = atom_getfloat(argv);
  if (v <= 0) {
    error("cannot set master clock tempo negative or zero");
    return YOL_ERR_NONE;
  }
  if (v == x->tempo) return YOL_ERR_NONE;
  itm_sync(x);  // at the old rate: the position reached so far stays
  x->tempo = v;
  compute_rates(x);
  // Delays already scheduled were worked out at the old tempo.
  if (x->running) itm_rearm(x);
  return YOL_ERR_NONE;
}

YOL_END_C
