// Inlets and proxy inlets: making inlets and linking them into their owner's list, the inlet
// messages, the connection check inlets answer, the records of the connections that reach an
// inlet, and proxies with the per-thread record of which proxy a thread is delivering through.
//
// Delivery through an inlet or a proxy takes no lock, allocates nothing and does no string work: an
// inlet that accepts the message's selector calls the method it looked up when it was made, and one
// that passes everything on looks the selector up in its target's method list (pointer comparisons).
// A proxy records each delivery in progress on the delivering thread itself (a record on the
// thread's stack, linked into one of the thread's lists), so that no thread waits for another and
// nothing is shared between threads but the owner's location, which is read and written whole.
//
// Deliveries are exception-neutral: a stack overflow unwinds through them to the thread's abort
// point, and what a proxy changes for the duration of a call (the location, the thread's record) is
// put back by a destructor.
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "obj/selectorcall.h"
#include "obj/atom_internal.h"
#include "obj/class_internal.h"
#include "obj/inlet_internal.h"
#include "obj/obex_internal.h"
#include "obj/outlet_internal.h"
#include "sched/abort_internal.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"

namespace yol {
thread_local constinit ProxyVisit *t_proxyvisits[1u << kProxyVisitListBits] __attribute__((tls_model(
    "local-exec"))) = {};
}  // namespace yol

namespace {

using BangFn = void *(*)(void *);
using IntFn = void *(*)(void *, t_atom_long);
using FloatFn = void *(*)(void *, double);
using FixfixFn = void *(*)(void *, t_atom_long, t_atom_long);
using GimmeFn = void *(*)(void *, t_symbol *, t_atom_long, t_atom *);

// ---- classes ----

t_messlist *s_inlet_ident = nullptr;
t_messlist *s_proxy_ident = nullptr;
std::atomic<t_mclass *> s_inlet_class{nullptr};
std::atomic<t_mclass *> s_proxy_class{nullptr};
std::once_flag s_classes_once;

t_symbol *s_sym_in[10];  // "in1" ... "in9" from index 1
t_symbol *s_sym_ft[10];  // "ft1" ... "ft9"

// The outlets connected to an inlet forget what they kept of the delivery through it (its target
// changed).
void forget_sources(t_inlet *x) {
  for (t_dll *rec = x->i_sources; rec; rec = rec->d_next)
    outlet_dropcache(reinterpret_cast<t_outlet *>(rec->d_fn));
}

void inlet_classinit(t_atom_long) {
  c_new(gensym("inlet"), yol_method(inlet_free), static_cast<t_int16>(sizeof(t_inlet)), 1, 0);
  addbang(yol_method(inlet_bang));
  addint(yol_method(inlet_int));
  addfloat(yol_method(inlet_float));
  addmess(yol_method(inlet_fixfix), "fixfix", A_LONG, A_LONG, 0);
  addlist(yol_method(inlet_list));
  addanything(yol_method(inlet_anything));
  addmess(yol_method(inlet_checkin), "checkin", A_CANT, 0);
}

void proxy_free(t_proxy *x);
void *proxy_bang(t_proxy *x);
void *proxy_int(t_proxy *x, t_atom_long n);
void *proxy_float(t_proxy *x, double f);
void *proxy_list(t_proxy *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *proxy_anything(t_proxy *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *proxy_anythingmap(t_proxy *x, t_symbol *s);

void proxy_classinit(t_atom_long) {
  c_new(gensym("proxy"), yol_method(proxy_free), static_cast<t_int16>(sizeof(t_proxy)), 0, 0);
  addbang(yol_method(proxy_bang));
  addint(yol_method(proxy_int));
  addfloat(yol_method(proxy_float));
  addlist(yol_method(proxy_list));
  addanything(yol_method(proxy_anything));
  addmess(yol_method(proxy_anythingmap), "anythingmap", A_CANT, 0);
}

t_mclass *install(t_messlist **ident, void (*init)(t_atom_long)) {
  c_setup(nullptr, nullptr, 0, nullptr);
  init(0);
  c_install(ident);
  return *ident ? reinterpret_cast<t_mclass *>((*ident)[0].m_sym) : nullptr;
}

void build_classes() {
  for (int n = 1; n <= 9; ++n) {
    char sel[4];
    std::snprintf(sel, sizeof(sel), "in%d", n);
    s_sym_in[n] = gensym(sel);
    std::snprintf(sel, sizeof(sel), "ft%d", n);
    s_sym_ft[n] = gensym(sel);
  }
  s_inlet_class.store(install(&s_inlet_ident, inlet_classinit), std::memory_order_release);
  s_proxy_class.store(install(&s_proxy_ident, proxy_classinit), std::memory_order_release);
  // Code that knows only names finds proxy_getinlet through the symbol's bound-object field.
  gensym("__proxy_getinlet__")->s_thing = reinterpret_cast<t_object *>(&proxy_getinlet);
}

inline void classes() { std::call_once(s_classes_once, build_classes); }

inline bool is_live(const void *x) { return ob_islive(static_cast<const t_object *>(x)); }

inline bool of_class(const void *x, const std::atomic<t_mclass *> &c) {
  return ob_isof(static_cast<const t_object *>(x), c.load(std::memory_order_acquire));
}

inline bool is_inlet(const void *x) { return of_class(x, s_inlet_class); }
inline bool is_proxy(const void *x) { return of_class(x, s_proxy_class); }

inline const char *classname(void *x) { return object_classname(x)->s_name; }

// An owner that can hold inlets: a live object whose class has the full header.
bool owner_ok(t_object *owner, const char *caller) {
  if (!is_live(owner)) {
    bug("%s: bad owner", caller);
    return false;
  }
  if (ob_class(owner)->c_tiny) {
    error("%s: %s: objects of this class have no inlets", caller, classname(owner));
    return false;
  }
  return true;
}

// The first real inlet of an object, or null (no inlets, a short header, or a placeholder first).
inline t_inlet *first_inlet(t_object *x) {
  if (!is_live(x) || ob_class(x)->c_tiny) return nullptr;
  t_inlet *in = x->o_inlet;
  return is_inlet(in) ? in : nullptr;
}

// Inlets delivering to a proxy that the proxy's free would not find among its owner's inlets: those
// of other objects or of none, and any inlet pointed at a proxy that parted from its owner. The proxy
// clears their targets when it is freed, as it clears its owner's, so that no inlet is left
// delivering to a freed proxy. Only making, pointing and freeing inlets and proxies use the table,
// never a delivery. Never destroyed: inlets may be freed during the program's exit.
struct StrayTargets {
  std::mutex lock;
  std::unordered_multimap<const t_proxy *, t_inlet *> inlets;
};
StrayTargets &stray_targets() {
  static StrayTargets *t = new StrayTargets;
  return *t;
}

// Whether the inlet, delivering to a live proxy, is one the proxy's free finds by its owner.
bool owners_own(const t_inlet *in) {
  const t_object *owner = static_cast<const t_proxy *>(in->i_dest)->p_owner;
  return owner && owner == in->i_owner;
}

// Whether the inlet delivers to a proxy that is not its own owner's: the table keeps such inlets.
bool stray(const t_inlet *in) { return (in->i_flags & INLET_FLAG_PROXY) && in->i_dest && !owners_own(in); }

// The inlet now delivers to its target (set): the table learns of it when it must.
void note_target(t_inlet *in) {
  if (!stray(in)) return;
  StrayTargets &t = stray_targets();
  std::lock_guard<std::mutex> hold(t.lock);
  t.inlets.emplace(static_cast<const t_proxy *>(in->i_dest), in);
}

// The inlet is about to deliver elsewhere or to be freed. A proxy that parted from its owner never
// gets it back, so an inlet that was its owner's own when noted still is.
void drop_target(t_inlet *in) {
  if (!stray(in)) return;
  StrayTargets &t = stray_targets();
  std::lock_guard<std::mutex> hold(t.lock);
  auto [from, to] = t.inlets.equal_range(static_cast<const t_proxy *>(in->i_dest));
  for (auto it = from; it != to; ++it) {
    if (it->second != in) continue;
    t.inlets.erase(it);
    return;
  }
}

t_inlet *new_inlet(t_object *owner, void *target, t_symbol *accepted, t_symbol *mapped) {
  if (!s_inlet_ident) return nullptr;
  t_inlet *x = static_cast<t_inlet *>(c_newrecord(s_inlet_ident));
  if (!x) return nullptr;
  x->i_dest = target;
  x->i_owner = owner;
  x->i_sym = accepted;
  x->i_fn = (mapped && target) ? getfn(static_cast<t_object *>(target), mapped) : method(nullfn);
  x->i_next = nullptr;
  x->i_sources = nullptr;
  x->i_flags = is_proxy(target) ? INLET_FLAG_PROXY : 0;
  x->i_obex = nullptr;
  note_target(x);
  return x;
}

// Takes a placeholder standing first out of the owner's list and frees it; answers the extension
// table it held (now the caller's to place).
struct hashtab *drop_placeholder(t_object *owner) {
  t_inlet *first = owner->o_inlet;
  if (!first || !obex_container_is(first)) return nullptr;
  struct hashtab *h = first->i_obex;
  first->i_obex = nullptr;
  owner->o_inlet = first->i_next;
  first->i_next = nullptr;
  first->i_owner = nullptr;  // unlinked already
  object_free(first);
  return h;
}

// ---- proxies ----

using yol::ProxyEntry;
using yol::ProxyVisit;
using yol::proxy_location_get;
using yol::proxy_visitlist;

inline void proxy_missing(t_proxy *x, t_symbol *s) {
  object_error(x->p_owner, "%s doesn't understand \"%s\"", classname(x->p_owner), s->s_name);
}

// A proxy and its inlet forget each other when either goes first: a proxy freed while its owner
// lives leaves an inlet that delivers nowhere; an inlet freed with its owner leaves a proxy without
// owner, which delivers nothing.
// A proxy parting from its owner (freed, or its inlet freed) while the calling thread is delivering
// through it: the thread's records of those deliveries no longer name it, so that a proxy made later
// in its place is not taken for one the thread is inside.
void forget_visits(const t_proxy *x, const t_object *owner) {
  for (ProxyVisit *v = proxy_visitlist(owner); v; v = v->outer)
    if (yol::proxy_who_proxy(v->who) == x) v->who = 0;
}

// A proxy that no inlet of its owner delivers to any longer (its inlet pointed elsewhere or freed,
// `gone` when given) parts from the owner: it delivers nothing from then on, and freeing it later,
// also after the owner, reads nothing of the owner. An inlet of another object pointed at it does
// not keep it.
void part_if_unreached(t_proxy *x, const t_inlet *gone = nullptr) {
  t_object *owner = x->p_owner;
  if (!owner) return;
  for (t_inlet *in = first_inlet(owner); in; in = in->i_next)
    if (in != gone && in->i_dest == x) return;
  forget_visits(x, owner);
  x->p_owner = nullptr;
}

// An inlet whose proxy target is freed delivers nowhere; what its sources kept of the delivery goes.
void lose_target(t_inlet *in) {
  in->i_dest = nullptr;
  in->i_flags &= ~static_cast<t_ptr_int>(INLET_FLAG_PROXY);
  forget_sources(in);
}

void proxy_free(t_proxy *x) {
  if (t_object *owner = x->p_owner) {
    forget_visits(x, owner);
    for (t_inlet *in = first_inlet(owner); in; in = in->i_next)
      if (in->i_dest == x) lose_target(in);
  }
  StrayTargets &t = stray_targets();
  std::lock_guard<std::mutex> hold(t.lock);
  auto [from, to] = t.inlets.equal_range(x);
  for (auto it = from; it != to; ++it) lose_target(it->second);
  t.inlets.erase(from, to);
}

void *proxy_bang(t_proxy *x) {
  if (!x->p_owner) return nullptr;
  ProxyVisit visit;
  const ProxyEntry entry(visit, x, x->p_owner);
  if (!x->p_bang) {
    proxy_missing(x, ps_bang);
    return nullptr;
  }
  return selector_call<BangFn>(x->p_bang, x->p_owner);
}

void *proxy_int(t_proxy *x, t_atom_long n) {
  if (!x->p_owner) return nullptr;
  ProxyVisit visit;
  const ProxyEntry entry(visit, x, x->p_owner);
  if (!x->p_int) {
    proxy_missing(x, ps_int);
    return nullptr;
  }
  return selector_call<IntFn>(x->p_int, x->p_owner, n);
}

void *proxy_float(t_proxy *x, double f) {
  if (!x->p_owner) return nullptr;
  ProxyVisit visit;
  const ProxyEntry entry(visit, x, x->p_owner);
  if (!x->p_float) {
    proxy_missing(x, ps_float);
    return nullptr;
  }
  return selector_call<FloatFn>(x->p_float, x->p_owner, f);
}

void *proxy_list(t_proxy *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (!x->p_owner) return nullptr;
  ProxyVisit visit;
  const ProxyEntry entry(visit, x, x->p_owner);
  if (x->p_list) return selector_call<GimmeFn>(x->p_list, x->p_owner, s, argc, argv);
  return typedmess(x->p_owner, s, argc, argv);
}

void *proxy_anything(t_proxy *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (!x->p_owner) return nullptr;
  ProxyVisit visit;
  const ProxyEntry entry(visit, x, x->p_owner);
  if (x->p_anythingmap) return object_method(x->p_owner, x->p_anythingmap, s, argc, argv);
  return typedmess(x->p_owner, s, argc, argv);
}

void *proxy_anythingmap(t_proxy *x, t_symbol *s) {
  x->p_anythingmap = s;
  return nullptr;
}

}  // namespace

YOL_BEGIN_C

// ---- classes ----

void inlet_init(void) { classes(); }

t_mclass *inlet_getclass(void) {
  if (t_mclass *c = s_inlet_class.load(std::memory_order_acquire)) return c;
  classes();
  return s_inlet_class.load(std::memory_order_acquire);
}

t_mclass *proxy_getclass(void) {
  if (t_mclass *c = s_proxy_class.load(std::memory_order_acquire)) return c;
  classes();
  return s_proxy_class.load(std::memory_order_acquire);
}

t_atom_long inlet_isinlet(const void *x) { return is_inlet(x) ? 1 : 0; }
t_atom_long proxy_isproxy(const void *x) { return is_proxy(x) ? 1 : 0; }

// ---- making inlets ----

t_inlet *c_inlet_new(t_object *owner, void *target, t_symbol *accepted, t_symbol *mapped) {
  classes();
  if (owner && !owner_ok(owner, "inlet_new")) return nullptr;
  t_inlet *x = new_inlet(owner, target, accepted, mapped);
  if (!x || !owner) return x;
  // The extension table stays with the first element of the list.
  if (t_inlet *first = owner->o_inlet) {
    x->i_obex = first->i_obex;
    first->i_obex = nullptr;
    drop_placeholder(owner);
  }
  x->i_next = owner->o_inlet;
  owner->o_inlet = x;
  return x;
}

void *inlet_append(t_object *owner, void *target, t_symbol *accepted, t_symbol *mapped) {
  classes();
  if (owner && !owner_ok(owner, "inlet_append")) return nullptr;
  t_inlet *x = new_inlet(owner, target, accepted, mapped);
  if (!x || !owner) return x;
  t_inlet *first = owner->o_inlet;
  if (first && obex_container_is(first)) {
    if (first->i_next)
      error("%s: inlet obex_container should be only inlet, but is not", classname(owner));
    struct hashtab *h = drop_placeholder(owner);
    // The table goes to whatever now stands first: the new inlet, or an element that followed the
    // placeholder.
    if (!owner->o_inlet) {
      x->i_obex = h;
    } else if (!owner->o_inlet->i_obex) {
      owner->o_inlet->i_obex = h;
    } else if (h) {
      bug("inlet_append: %s: two extension tables", classname(owner));
    }
  }
  t_inlet **tail = &owner->o_inlet;
  while (*tail) tail = &(*tail)->i_next;
  *tail = x;
  return x;
}

void *inlet_new(void *owner, const char *selector) {
  t_symbol *s = selector ? gensym(selector) : nullptr;
  return c_inlet_new(static_cast<t_object *>(owner), owner, s, s);
}

void *inlet4(void *owner, void *target, const char *accepted, const char *mapped) {
  return c_inlet_new(static_cast<t_object *>(owner), target, accepted ? gensym(accepted) : nullptr,
                     mapped ? gensym(mapped) : nullptr);
}

void *intin(void *owner, short n) {
  if (n < 1 || n > 9) {
    exterror("inlet %ld out of range", static_cast<long>(n));
    return nullptr;
  }
  classes();
  return c_inlet_new(static_cast<t_object *>(owner), owner, ps_int, s_sym_in[n]);
}

void *floatin(void *owner, short n) {
  if (n < 1 || n > 9) {
    exterror("inlet %ld out of range", static_cast<long>(n));
    return nullptr;
  }
  classes();
  return c_inlet_new(static_cast<t_object *>(owner), owner, ps_float, s_sym_ft[n]);
}

void inlet_to(t_inlet *x, void *target) {
  if (!is_inlet(x)) {
    bug("inlet_to: not an inlet");
    return;
  }
  // A proxy target is live while the flag stands (freeing it clears the inlet's target).
  t_proxy *was = (x->i_flags & INLET_FLAG_PROXY) ? static_cast<t_proxy *>(x->i_dest) : nullptr;
  drop_target(x);
  x->i_dest = target;
  if (is_proxy(target)) x->i_flags |= INLET_FLAG_PROXY;
  else x->i_flags &= ~static_cast<t_ptr_int>(INLET_FLAG_PROXY);
  note_target(x);
  forget_sources(x);
  if (was && was != target) part_if_unreached(was);
}

void inlet_chain(t_inlet *x) {
  if (!is_inlet(x)) {
    bug("inlet_chain: not an inlet");
    return;
  }
  if (!outlet_isoutlet(x->i_dest)) {
    bug("inlet_chain: the inlet does not deliver to an outlet");
    return;
  }
  static_cast<t_outlet *>(x->i_dest)->o_srcinlet = x;
}

t_atom_long inlet_count(t_object *x) {
  if (!is_live(x)) return 0;
  t_mclass *c = ob_class(x);
  t_atom_long n = c->c_noinlet ? 0 : 1;
  for (t_inlet *in = first_inlet(x); in; in = in->i_next) ++n;
  return n;
}

void *inlet_nth(t_object *x, t_atom_long n) {
  if (!is_live(x) || n < 0) return nullptr;
  if (n == 0) return x;
  t_inlet *in = first_inlet(x);
  while (in && --n > 0) in = in->i_next;
  return in;
}

// ---- freeing ----

void inlet_free(t_inlet *x) {
  t_object *owner = x->i_owner;
  bool linked = owner && is_live(owner) && !ob_class(owner)->c_tiny;

  // An extension table still held here: the next inlet keeps it for the owner, else it goes.
  if (struct hashtab *h = x->i_obex) {
    x->i_obex = nullptr;
    if (linked && owner->o_inlet == x && x->i_next && !x->i_next->i_obex) x->i_next->i_obex = h;
    else obex_free(h);
  }

  // The target is not looked at otherwise: it may be gone already (an outlet of the owner).
  if ((x->i_flags & INLET_FLAG_PROXY) && x->i_dest) {
    drop_target(x);
    part_if_unreached(static_cast<t_proxy *>(x->i_dest), x);
  }

  // Connections still reaching the inlet would be left pointing at freed memory.
  while (t_dll *rec = x->i_sources) {
    t_outlet *src = reinterpret_cast<t_outlet *>(rec->d_fn);
    if (outlet_isoutlet(src)) outlet_rm(src, reinterpret_cast<t_object *>(x));
    if (x->i_sources == rec) dll_remove(&x->i_sources, rec);
  }

  if (!owner) return;
  if (!linked) {
    bug("inlet: bad owner");
    return;
  }
  for (t_inlet **p = &owner->o_inlet; *p; p = &(*p)->i_next) {
    if (*p == x) {
      *p = x->i_next;
      x->i_next = nullptr;
      return;
    }
  }
  bug("inlet: %s: didn't find it", classname(owner));
}

// ---- sources ----

void inlet_notify(t_inlet *x, t_outlet *source, t_dll *connection, t_atom_long connect) {
  if (!x) return;
  if (connect) {
    if (!outlet_isoutlet(source)) {
      error("inlet: can only be connected to outlets");
      return;
    }
    for (t_dll *rec = x->i_sources; rec; rec = rec->d_next) {
      if (reinterpret_cast<t_outlet *>(rec->d_fn) == source) {
        bug("inlet_notify: already in table");
        break;
      }
    }
    if (!dll_push(&x->i_sources, connection, reinterpret_cast<method>(source)))
      error("inlet_notify: out of memory");
    return;
  }
  // The record of that very connection, else any record of the outlet.
  t_dll *found = nullptr;
  for (t_dll *rec = x->i_sources; rec; rec = rec->d_next) {
    if (reinterpret_cast<t_outlet *>(rec->d_fn) != source) continue;
    if (rec->d_x == connection) {
      found = rec;
      break;
    }
    if (!found) found = rec;
  }
  if (found) {
    dll_remove(&x->i_sources, found);
    return;
  }
  bug("disconnect: not in inlet");
  char line[POST_BUFFER_SIZE];
  strncpy_zero(line, "inlet:", sizeof(line));
  for (t_dll *rec = x->i_sources; rec; rec = rec->d_next) {
    t_outlet *src = reinterpret_cast<t_outlet *>(rec->d_fn);
    const char *name = outlet_isoutlet(src) ? classname(src->o_owner) : "";
    t_ptr_size used = std::strlen(line);
    if (used + 1 >= sizeof(line)) break;
    snprintf_zero(line + used, sizeof(line) - used, " %s", name);
  }
  post("%s", line);
}

// ---- the inlet messages ----

void *inlet_bang(t_inlet *x) {
  t_symbol *s = x->i_sym;
  if (!s) {
    void *d = x->i_dest;
    return d ? selector_call<BangFn>(getfn(static_cast<t_object *>(d), ps_bang), d) : nullptr;
  }
  if (s == ps_bang) return selector_call<BangFn>(x->i_fn, x->i_dest);
  object_error(x->i_owner, "inlet: bang: wrong message %s", s->s_name);
  return nullptr;
}

void *inlet_int(t_inlet *x, t_atom_long n) {
  t_symbol *s = x->i_sym;
  if (!s) {
    void *d = x->i_dest;
    return d ? selector_call<IntFn>(getfn(static_cast<t_object *>(d), ps_int), d, n) : nullptr;
  }
  if (s == ps_int) return selector_call<IntFn>(x->i_fn, x->i_dest, n);
  if (s == ps_float) return selector_call<FloatFn>(x->i_fn, x->i_dest, static_cast<double>(n));
  object_error(x->i_owner, "inlet: int: wrong message or type %s", s->s_name);
  return nullptr;
}

void *inlet_float(t_inlet *x, double f) {
  t_symbol *s = x->i_sym;
  if (!s) {
    void *d = x->i_dest;
    return d ? selector_call<FloatFn>(getfn(static_cast<t_object *>(d), ps_float), d, f) : nullptr;
  }
  if (s == ps_float) return selector_call<FloatFn>(x->i_fn, x->i_dest, f);
  if (s == ps_int) return selector_call<IntFn>(x->i_fn, x->i_dest, atom_float_to_long(f));
  object_error(x->i_owner, "inlet: float: wrong message or type %s", s->s_name);
  return nullptr;
}

void *inlet_fixfix(t_inlet *x, t_atom_long a, t_atom_long b) {
  static t_symbol *const s_fixfix = gensym("fixfix");
  t_symbol *s = x->i_sym;
  if (!s) {
    void *d = x->i_dest;
    return d ? selector_call<FixfixFn>(getfn(static_cast<t_object *>(d), s_fixfix), d, a, b) : nullptr;
  }
  if (s == s_fixfix) return selector_call<FixfixFn>(x->i_fn, x->i_dest, a, b);
  object_error(x->i_owner, "inlet: fixfix: wrong message or type %s", s->s_name);
  return nullptr;
}

void *inlet_list(t_inlet *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  t_symbol *acc = x->i_sym;
  if (!acc) {
    void *d = x->i_dest;
    return d ? typedmess(static_cast<t_object *>(d), s, argc, argv) : nullptr;
  }
  if (acc == ps_list) return selector_call<GimmeFn>(x->i_fn, x->i_dest, ps_list, argc, argv);
  object_error(x->i_owner, "inlet: list: wrong message or type");
  return nullptr;
}

void *inlet_anything(t_inlet *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  t_symbol *acc = x->i_sym;
  if (!acc) {
    void *d = x->i_dest;
    return d ? typedmess(static_cast<t_object *>(d), s, argc, argv) : nullptr;
  }
  if (acc == s) return selector_call<GimmeFn>(x->i_fn, x->i_dest, s, argc, argv);
  object_error(x->i_owner, "inlet: wrong message or type");
  return nullptr;
}

t_atom_long inlet_checkin(t_inlet *x, t_symbol *type) {
  t_symbol *acc = x->i_sym;
  if (!acc || acc == type) return 0;
  if (acc == ps_float && type == ps_int) return 0;
  if (acc == ps_int && type == ps_float) return 0;
  if ((acc == ps_int || acc == ps_float) && type == ps_list) return 0;
  return 1;
}

// ---- proxies ----

void *proxy_new(void *owner, t_atom_long inletnum, t_atom_long *where) {
  classes();
  t_object *o = static_cast<t_object *>(owner);
  if (!owner_ok(o, "proxy_new") || !s_proxy_ident) return nullptr;
  t_proxy *x = static_cast<t_proxy *>(c_newrecord(s_proxy_ident));
  if (!x) return nullptr;
  if ((reinterpret_cast<t_ptr_uint>(x) | reinterpret_cast<t_ptr_uint>(where)) >> yol::kProxyAddressBits) {
    // A delivery names its proxy and its location in 48 bits each (yol::proxy_who,
    // yol::proxy_wherelist), as every address of user space fits.
    object_free(x);
    bug("proxy_new: an address takes more than 48 bits");
    return nullptr;
  }
  x->p_where = where;
  x->p_owner = o;
  x->p_inletnum = inletnum;
  x->p_int = zgetfn(o, ps_int);
  x->p_bang = zgetfn(o, ps_bang);
  x->p_float = zgetfn(o, ps_float);
  x->p_list = zgetfn(o, ps_list);
  x->p_anythingmap = nullptr;
  x->p_threads = nullptr;
  if (!c_inlet_new(o, x, nullptr, nullptr)) {
    object_free(x);
    return nullptr;
  }
  if (where) *where = 0;
  return x;
}

// The calling thread's deliveries into the owner, taken proxy by proxy in the order of the owner's
// inlets: each makes the result that proxy's number, or, after an earlier one, the number stored at
// its location. So a thread inside one proxy gets that proxy's number, and a thread inside several
// (nested deliveries) the number stored last at their shared location. An inlet delivers to one of
// the proxies of the thread's deliveries when its target is that proxy (a delivery names only a
// proxy, and a proxy freed during it is no longer named): neither the inlet's flags nor anything of
// the proxy but its location (after an earlier one) is read.
t_atom_long proxy_getinlet(t_object *owner) {
  const ProxyVisit *visits = proxy_visitlist(owner);
  if (!visits) return 0;
  t_atom_long result = 0;
  bool found = false;
  for (t_inlet *in = first_inlet(owner); in; in = in->i_next) {
    const void *dest = in->i_dest;
    if (!dest) continue;
    for (const ProxyVisit *v = visits; v; v = v->outer) {
      const t_proxy *p = yol::proxy_who_proxy(v->who);
      if (p != dest) continue;
      result = (found && p->p_where) ? proxy_location_get(p->p_where) : yol::proxy_who_number(v->who);
      found = true;
    }
  }
  return result;
}

YOL_END_C
