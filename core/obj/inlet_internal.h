// Kernel-private side of inlets: the inlet and proxy records, the inlet messages that outlets call
// directly, the source records that connections leave in an inlet, chaining an inlet into an
// outlet, and the start-up of the inlet classes.
#ifndef YOL_INLET_INTERNAL_H
#define YOL_INLET_INTERNAL_H

#include "yol/ext_inlet.h"

YOL_BEGIN_C

struct dll;
struct outlet;
struct hashtab;
struct _threadstack;

// An inlet: an object of the kernel class "inlet" (short header, in "nobox"). The extension
// placeholder "obex_container" is laid out the same way, so that the holder field is found at the
// same place in whichever of the two stands first in an owner's list.
struct inlet {
  t_messlist *i_messlist;    // short header
  t_ptr_uint i_magic;
  void *i_dest;              // the object it delivers to (usually the owner; an outlet when chained)
  t_object *i_owner;         // null for an inlet linked nowhere
  t_symbol *i_sym;           // the selector it accepts; null: every message passed on unchanged
  method i_fn;               // i_dest's method for the mapped selector, or nullfn
  struct inlet *i_next;      // the owner's next inlet (to the right)
  struct dll *i_sources;     // records of the connections that reach it (newest first)
  t_ptr_int i_flags;         // INLET_FLAG_*
  struct hashtab *i_obex;    // the owner's extension table, when this inlet stands first (else null)
};

enum {
  INLET_FLAG_PROXY = 1  // i_dest is a proxy (set when the target is given)
};

// A source record is a connection node (outlet_internal.h) in i_sources whose d_x is the outlet's
// own connection node and whose d_fn is the source outlet.

// A proxy: an object of the kernel class "proxy" (full header, in "nobox").
typedef struct proxy {
  t_object p_ob;
  t_atom_long *p_where;        // where the current inlet number is stored (into the owner), or null
  t_object *p_owner;
  t_atom_long p_inletnum;
  method p_int;                // the owner's methods, looked up once when the proxy is made
  method p_bang;
  method p_float;
  method p_list;
  struct _threadstack *p_threads;  // null: the threads delivering through it record that themselves
  t_symbol *p_anythingmap;     // selector every other message is mapped to; null for none
} t_proxy;

// ---- Classes and start-up -------------------------------------------------------------------------

// Builds the inlet and proxy classes and binds "__proxy_getinlet__" to proxy_getinlet (once; safe
// to call again). Every inlet call builds the classes on first use too, but start-up should call
// this on the main thread before other threads run.
void inlet_init(void);
t_mclass *proxy_getclass(void);   // the proxy class
t_atom_long inlet_isinlet(const void *x);  // 1 when x is a live inlet
t_atom_long proxy_isproxy(const void *x);  // 1 when x is a live proxy

// ---- Making and freeing -----------------------------------------------------------------------------

// c_inlet_new (yol/ext_inlet.h): an extension table held by the owner's first inlet moves to the new
// one, and a placeholder standing first is freed. Null for an owner with a short header or without
// memory.
// The class's free function (run by freeobject): frees an extension table it still holds,
// disconnects the outlets still connected to it, and unlinks it from its owner ("inlet: %s: didn't
// find it" when it is not there).
void inlet_free(t_inlet *x);

// inlet_chain (yol/ext_inlet.h) reports an inlet that does not deliver to an outlet.

// ---- Accessors the outlets use -----------------------------------------------------------------------

static inline t_object *inlet_owner(t_inlet *x) { return x->i_owner; }
static inline t_inlet *inlet_next(t_inlet *x) { return x->i_next; }
static inline struct dll *inlet_sources(t_inlet *x) { return x->i_sources; }
static inline void *inlet_target(t_inlet *x) { return x->i_dest; }

// The connection operations tell the inlet that an outlet's connection node `connection` now
// reaches it (connect 1) or no longer does (connect 0); the inlet keeps its source records by it.
void inlet_notify(t_inlet *x, struct outlet *source, struct dll *connection, t_atom_long connect);

// ---- The inlet messages (the inlet class's methods) ----------------------------------------------------

void *inlet_bang(t_inlet *x);
void *inlet_int(t_inlet *x, t_atom_long n);
void *inlet_float(t_inlet *x, double f);
void *inlet_fixfix(t_inlet *x, t_atom_long a, t_atom_long b);
void *inlet_list(t_inlet *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *inlet_anything(t_inlet *x, t_symbol *s, t_atom_long argc, t_atom *argv);
// The answer to the connection check: 0 accepts an outlet of that type, 1 refuses.
t_atom_long inlet_checkin(t_inlet *x, t_symbol *type);

YOL_END_C

#ifdef __cplusplus
#include <atomic>
#include <cstdint>

namespace yol {

// A delivery through a proxy in progress, on the delivering thread's stack. A thread's deliveries
// are linked innermost first in one of 256 lists, chosen by the owner's address, so that
// proxy_getinlet reads only the deliveries into owners of that list (usually none or one) however
// deeply deliveries are nested, and no thread reads or writes another's. The proxy and its inlet
// number share one word (proxy_who), so that a delivery writes two words and proxy_getinlet reads
// nothing of the proxy to answer it.
struct ProxyVisit {
  ProxyVisit *outer;  // the thread's next older delivery in the same list
  t_ptr_uint who;     // (proxy << 16 | number); 0 names no proxy (one freed during the delivery)
};

// The proxy's word of a delivery: its address (which proxy_new makes sure takes at most 48 bits) and
// its inlet number (fixed when it is made), or kProxyOwnNumber for a number that does not fit, which
// is then read from the proxy.
inline constexpr int kProxyWhoShift = 16;
inline constexpr t_ptr_uint kProxyOwnNumber = (t_ptr_uint{1} << kProxyWhoShift) - 1;
inline constexpr int kProxyAddressBits = 64 - kProxyWhoShift;
inline t_ptr_uint proxy_who(const t_proxy *x) {
  const auto num = static_cast<t_ptr_uint>(x->p_inletnum);  // a negative number does not fit either
  return (reinterpret_cast<t_ptr_uint>(x) << kProxyWhoShift) | (num < kProxyOwnNumber ? num : kProxyOwnNumber);
}
inline const t_proxy *proxy_who_proxy(t_ptr_uint who) { return reinterpret_cast<const t_proxy *>(who >> kProxyWhoShift); }
// The number of a word whose proxy is live.
inline t_atom_long proxy_who_number(t_ptr_uint who) {
  const t_ptr_uint num = who & kProxyOwnNumber;
  return num == kProxyOwnNumber ? proxy_who_proxy(who)->p_inletnum : static_cast<t_atom_long>(num);
}

inline constexpr unsigned kProxyVisitListBits = 8;
// The kernel is linked into programs only, never into a shared library, so the lists lie at an
// offset from the thread pointer fixed when the program is linked: a delivery through a proxy reaches
// its list without loading the offset into a register first. Linking the kernel into a shared
// library fails at this declaration.
extern thread_local constinit ProxyVisit *t_proxyvisits[1u << kProxyVisitListBits]
    __attribute__((tls_model("local-exec")));

// The number of the list of the deliveries into owner.
inline unsigned proxy_visitindex(const t_object *owner) {
  const auto a = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(owner));
  return static_cast<unsigned>((a * 0x9E3779B97F4A7C15ull) >> (64 - kProxyVisitListBits));
}
inline ProxyVisit *&proxy_visitlist(const t_object *owner) { return t_proxyvisits[proxy_visitindex(owner)]; }

// The owner's location is written by every thread delivering through one of its proxies and read by
// the owner and proxy_getinlet: each access is whole (relaxed; a plain load or store).
inline t_atom_long proxy_location_get(t_atom_long *where) {
  return std::atomic_ref<t_atom_long>(*where).load(std::memory_order_relaxed);
}
inline void proxy_location_set(t_atom_long *where, t_atom_long v) {
  std::atomic_ref<t_atom_long>(*where).store(v, std::memory_order_relaxed);
}

// The second word of a delivery through x into owner: its location (into the owner, which proxy_new
// makes sure takes at most 48 bits, or null) and the number of the owner's list of deliveries.
inline t_ptr_uint proxy_wherelist(const t_proxy *x, const t_object *owner) {
  return (reinterpret_cast<t_ptr_uint>(x->p_where) << kProxyWhoShift) | proxy_visitindex(owner);
}

// A delivery through a proxy into its owner for its scope, from its two words (proxy_who and
// proxy_wherelist) and the number to store at the location: the thread's record of the delivery
// (visit, in the caller's frame) linked into the owner's list, and the number at the location; both
// put back when the scope ends, also when it is unwound. Nothing of the proxy is read, and the way
// back reads nothing the owner's method may have freed. Only the record lies in memory: the second
// word and the location's old value stay in registers across the call.
class ProxyEntry {
 public:
  [[gnu::always_inline]] ProxyEntry(ProxyVisit &visit, t_ptr_uint who, t_ptr_uint wl, t_atom_long num)
      : visit_(visit), wl_(wl) {
    ProxyVisit *&list = t_proxyvisits[wl & kProxyOwnNumber];
    // Word by word (the compiler would otherwise pack the two through a vector register).
    std::atomic_ref<ProxyVisit *>(visit.outer).store(list, std::memory_order_relaxed);
    std::atomic_ref<t_ptr_uint>(visit.who).store(who, std::memory_order_relaxed);
    list = &visit;
    if (t_atom_long *where = location(wl)) {
      saved_ = proxy_location_get(where);
      proxy_location_set(where, num);
    }
  }
  // The same from the proxy record.
  [[gnu::always_inline]] ProxyEntry(ProxyVisit &visit, const t_proxy *x, const t_object *owner)
      : ProxyEntry(visit, proxy_who(x), proxy_wherelist(x, owner), x->p_inletnum) {}
  [[gnu::always_inline]] ~ProxyEntry() {
    // The word as one value across the call, which the list and the location are found from again:
    // the frame then keeps one register for both.
    t_ptr_uint wl = wl_;
    asm("" : "+r"(wl));
    t_proxyvisits[wl & kProxyOwnNumber] = visit_.outer;
    if (t_atom_long *where = location(wl)) proxy_location_set(where, saved_);
  }
  ProxyEntry(const ProxyEntry &) = delete;
  ProxyEntry &operator=(const ProxyEntry &) = delete;

 private:
  static t_atom_long *location(t_ptr_uint wl) { return reinterpret_cast<t_atom_long *>(wl >> kProxyWhoShift); }

  ProxyVisit &visit_;
  const t_ptr_uint wl_;
  t_atom_long saved_ = 0;  // read only with a location
};

}  // namespace yol
#endif

#endif
