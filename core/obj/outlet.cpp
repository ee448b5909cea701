// Outlets and their connections: making outlets, the connection check, the sends for each kind of
// message, the list spread over a receiver's inlets, the grab sends, the nesting depth with its
// stack check, and the points where monitors and the message debugger observe deliveries.
//
// The send path allocates nothing, takes no lock and does no string work: a send through an outlet
// typed with its own selector is a walk of the connection chain calling each cached method, and
// with a single connection a call of the method the outlet keeps for it. Rare work (tracing,
// monitors, the stack check) sits behind one predictable branch each.
//
// Sends are exception-neutral: a stack overflow unwinds through them to the thread's abort point as
// a C++ exception, and everything a send changes for the duration of a call (the nesting depth, the
// outlets a grab send substitutes) is put back by destructors.
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "obj/selectorcall.h"
#include "obj/atom_internal.h"
#include "obj/appflags.h"
#include "obj/class_internal.h"
#include "obj/console.h"
#include "obj/inlet_internal.h"
#include "obj/mess_internal.h"
#include "obj/outlet_internal.h"
#include "sched/abort_internal.h"
#include "sched/timer_region.h"
#include "yol/ext_atom.h"
#include "yol/ext_critical.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_systhread.h"

namespace {

// The call types of the methods a connection caches for the typed sends, and of the others the
// sends call directly.
using BangFn = void *(*)(void *);
using IntFn = void *(*)(void *, t_atom_long);
using FloatFn = void *(*)(void *, double);
using GimmeFn = void *(*)(void *, t_symbol *, t_atom_long, t_atom *);
using CheckinFn = t_atom_long (*)(void *, t_symbol *);
using UserconnectFn = void *(*)(void *, t_outlet *);

void *const kRan = reinterpret_cast<void *>(1);

// ---- classes ----

t_messlist *s_outlet_ident = nullptr;
t_mclass *s_outlet_class = nullptr;
t_mclass *s_dll_class = nullptr;
std::once_flag s_classes_once;

t_symbol *s_sym_checkin = nullptr;
t_symbol *s_sym_userconnect = nullptr;
t_symbol *s_sym_monitor = nullptr;

void outlet_classinit(t_atom_long) {
  c_new(gensym("outlet"), yol_method(outlet_free), static_cast<t_int16>(sizeof(t_outlet)), 1, 0);
  addbang(yol_method(outlet_bang));
  addint(yol_method(outlet_int));
  addfloat(yol_method(outlet_float));
  addlist(yol_method(outlet_list));
  addanything(yol_method(outlet_anything));
}

void build_classes() {
  s_sym_checkin = gensym("checkin");
  s_sym_userconnect = gensym("userconnect");
  s_sym_monitor = gensym("monitor");
  outletpool_init();

  c_setup(nullptr, nullptr, 0, nullptr);
  outlet_classinit(0);
  c_install(&s_outlet_ident);
  if (s_outlet_ident) s_outlet_class = reinterpret_cast<t_mclass *>(s_outlet_ident[0].m_sym);

  // Connection nodes are made with the newer class calls and registered nowhere.
  s_dll_class = class_new("dll", nullptr, yol_method(dll_free), sizeof(t_dll), nullptr, 0);
}

inline void classes() { std::call_once(s_classes_once, build_classes); }

inline bool is_live(const void *x) {
  return x && static_cast<const t_object *>(x)->o_magic == OB_MAGIC && static_cast<const t_object *>(x)->o_messlist;
}

inline bool is_inlet(const void *x) {
  return is_live(x) && ob_class(static_cast<t_object *>(const_cast<void *>(x))) == inlet_getclass();
}

inline bool is_outlet(const void *x) {
  return is_live(x) && s_outlet_class && ob_class(static_cast<t_object *>(const_cast<void *>(x))) == s_outlet_class;
}

// The object a connection reaches: the receiver itself, or the owner of an inlet.
inline t_object *receiving_object(void *r) {
  if (is_inlet(r)) return inlet_owner(static_cast<t_inlet *>(r));
  return static_cast<t_object *>(r);
}

inline const char *classname(void *x) { return object_classname(x)->s_name; }

// ---- nesting depth ----

thread_local t_atom_long t_depth __attribute__((tls_model("initial-exec"))) = 0;

t_atom_long stackcheck_default() { return yol::stack_nearly_full() ? 1 : 0; }
t_outlet_stackcheckfn s_stackcheck = stackcheck_default;
t_outlet_aborthandler s_aborthandler = outlet_defaultabort;
t_outlet_debughooks s_debug{};

// One level of nesting for the duration of a send; the level is given back when the send returns
// or is abandoned, so that after an overflow the depth is again what it was at the abort point the
// chain unwinds to (0 at the scheduler's and the main tick's). The depth also tells that a walk of
// connections may be in progress on the thread (outlet_rm), so it never drops below the level of
// the sends still running.
class Nest {
 public:
  Nest() { ++t_depth; }
  ~Nest() { --t_depth; }  // nothing but the Nests changes it, so it is at least 1 here
  Nest(const Nest &) = delete;
  Nest &operator=(const Nest &) = delete;
};

// The walks of connection chains open on the calling thread that go on from a node they hold,
// innermost first, each marked in its own frame: relinking an outlet's chain (sorting its
// connections) asks whether one of them holds nodes of it (outlet_walking). A walk reads each node's
// next one before it delivers through the node, so a walk of a chain of one node holds nothing it
// would go on from: only a walk of a chain with a second node marks itself, and a send through an
// outlet with one connection or none (most of them) costs nothing here.
class WalkMark;
thread_local const WalkMark *t_innerwalk __attribute__((tls_model("initial-exec"))) = nullptr;

class WalkMark {
 public:
  explicit WalkMark(const t_outlet *x) : outlet_(x), outer_(t_innerwalk) { t_innerwalk = this; }
  ~WalkMark() { t_innerwalk = outer_; }
  const t_outlet *outlet() const { return outlet_; }
  const WalkMark *outer() const { return outer_; }
  WalkMark(const WalkMark &) = delete;
  WalkMark &operator=(const WalkMark &) = delete;

 private:
  const t_outlet *outlet_;
  const WalkMark *outer_;
};

// The stack check at a checking depth: abandons the whole chain of sends when the stack is nearly
// used up. Returns only when the stack is fine (true) or there is no abort point to unwind to (false:
// the send then delivers nothing, and the sends around it go on).
inline bool overflow_check(t_outlet *x) {
  if (s_stackcheck == stackcheck_default ? !yol::stack_nearly_full() : !s_stackcheck()) return true;
  if (g_outlet_trace.tracing && s_debug.obliterate && s_debug.current) s_debug.obliterate(s_debug.current());
  g_yol_overflow_owner = x->o_owner;
  sysexception_restore(reinterpret_cast<void *>(s_aborthandler));
  return false;
}

// A depth at which the send asks the stack check: OUTLET_STACKCHECK_DEPTH or more and a multiple of
// OUTLET_STACKCHECK_PERIOD. One test: below the first checking depth d - OUTLET_STACKCHECK_DEPTH has
// its sign bit set, and from there on its low bits are those of d.
inline bool checking_depth(t_atom_long d) {
  static_assert((OUTLET_STACKCHECK_PERIOD & (OUTLET_STACKCHECK_PERIOD - 1)) == 0, "period: a power of two");
  static_assert(OUTLET_STACKCHECK_DEPTH % OUTLET_STACKCHECK_PERIOD == 0, "first checking depth: a multiple");
  constexpr t_uint32 kMask = 0x80000000u | (OUTLET_STACKCHECK_PERIOD - 1);
  return ((static_cast<t_uint32>(d) - OUTLET_STACKCHECK_DEPTH) & kMask) == 0;
}

// The stack check at a checking depth, out of line: true when the send may go on (false only when
// the stack was nearly used up and there was no abort point to unwind to).
[[gnu::noinline]] bool deep_send_ok(t_outlet *x) { return overflow_check(x); }

// The calling thread's stack pointer. Read directly, it needs no frame pointer in the inlined send;
// the stack check's margin is far larger than the distance to the frame.
inline const char *stack_here() {
#if defined(__x86_64__)
  const char *sp;
  asm("mov %%rsp, %0" : "=r"(sp));
  return sp;
#elif defined(__aarch64__)
  const char *sp;
  asm("mov %0, sp" : "=r"(sp));
  return sp;
#else
  return static_cast<const char *>(__builtin_frame_address(0));
#endif
}

// The thread layer's own check made inline: true when it is the check installed and finds the
// stack fine. False sends the caller to the check out of line (another check installed, the
// thread's limit not yet known, or the stack nearly used up).
inline bool stack_fine_inline() {
  const char *limit = yol::t_stacklimit;
  return s_stackcheck == stackcheck_default && limit && stack_here() >= limit;
}

// True when a send at depth d needs nothing of the stack check out of line: d is no checking depth,
// or the thread layer's own check, made inline, finds the stack fine.
inline bool stack_settled(t_atom_long d) { return !checking_depth(d) || stack_fine_inline(); }

// True when the send may go on. At a checking depth the thread layer's own check is made inline,
// and only a stack nearly used up (or another check installed) leaves the inlined code.
[[gnu::always_inline]] inline bool stack_ok(t_outlet *x) {
  if (!stack_settled(t_depth)) [[unlikely]]
    return deep_send_ok(x);
  return true;
}

// ---- message debugger ----

// The tracing side of one send: null stack when the send is not traced.
struct Trace {
  bool on = false;
  void *stack = nullptr;
};

// At the start of a traced send: false when the send must return 0 (dropped or aborted).
// The send's own level is given back when it returns.
[[gnu::noinline]] bool trace_enter(Trace &tr, t_outlet *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (g_outlet_trace.abort || g_outlet_trace.intraceloop) {
    if (!g_outlet_trace.abort) return false;  // paused in the trace loop: dropped
    if (t_depth <= 1) g_outlet_trace.abort = 0;  // the outermost send
    if (s_debug.abort_pop_check && s_debug.current) s_debug.abort_pop_check(s_debug.current(), x);
    return false;
  }
  tr.on = true;
  tr.stack = s_debug.current ? s_debug.current() : nullptr;
  if (s_debug.push) s_debug.push(tr.stack, x, s, argc, argv);
  return true;
}

[[gnu::noinline]] void trace_leave(const Trace &tr, t_outlet *x) {
  if (s_debug.pop) s_debug.pop(tr.stack, x);
}

// ---- monitors ----

// Monitor notices in progress on every thread. A monitor taken off its connections may still be
// inside a notice another thread began before: its owner frees it through outlet_freemonitor, which
// frees it only while no notice is in progress, else keeps it for the main tick. Each thread counts
// its notices in a stripe of its own cache line (threads past the number of stripes share them), so
// that threads sending through monitored connections at once do not pass one line between them.
constexpr unsigned kNoticeStripes = 16;
struct alignas(64) NoticeStripe {
  std::atomic<t_atom_long> n{0};
};
NoticeStripe s_notices[kNoticeStripes];
std::atomic<unsigned> s_next_stripe{0};
thread_local NoticeStripe *t_notices __attribute__((tls_model("initial-exec"))) = nullptr;

// The stripes with notices in progress, one bit each. A stripe seen idle after a moment has no notice
// left that was in progress on it then.
using StripeSet = t_uint32;
static_assert(kNoticeStripes <= 32, "a bit a stripe");
StripeSet busy_stripes() {
  StripeSet busy = 0;
  for (unsigned i = 0; i < kNoticeStripes; ++i)
    if (s_notices[i].n.load(std::memory_order_seq_cst)) busy |= StripeSet{1} << i;
  return busy;
}

class Notice {
 public:
  Notice() : stripe_(t_notices ? *t_notices : first_notice()) { stripe_.n.fetch_add(1, std::memory_order_seq_cst); }
  ~Notice() { stripe_.n.fetch_sub(1, std::memory_order_release); }
  Notice(const Notice &) = delete;
  Notice &operator=(const Notice &) = delete;

 private:
  // The calling thread's first notice: its stripe.
  static NoticeStripe &first_notice() {
    t_notices = &s_notices[s_next_stripe.fetch_add(1, std::memory_order_relaxed) % kNoticeStripes];
    return *t_notices;
  }
  NoticeStripe &stripe_;
};

[[gnu::noinline]] void notify_monitor(t_dll *d, t_symbol *s, t_atom_long argc, t_atom *argv) {
  Notice notice;
  // Counted first, then the connection read again: a monitor taken off (or a connection removed)
  // before the count is not called, and one taken off after it waits for this notice to end.
  const t_ptr_int flags = __atomic_load_n(&d->d_flags, __ATOMIC_SEQ_CST);
  if (!(flags & DLL_FLAG_MONITOR) || (flags & DLL_FLAG_GONE)) return;
  t_object *monitor = nullptr;
  if (object_obex_lookup(d, s_sym_monitor, &monitor) != YOL_ERR_NONE || !monitor) return;
  object_method(monitor, s_sym_monitor, s, static_cast<t_ptr_int>(argc), argv);
}

// What follows the steps before one delivery.
enum class Seen {
  kDeliver,  // deliver through the connection
  kSkip,     // the connection was removed meanwhile: go on with the next one
  kStop      // the debugger asked for an abort: delivering stops
};

// The steps before one delivery when the connection is monitored or the send is traced. The monitor
// or the paused debugger may remove the connection: the walk found it not gone, and it is tested again
// after each of those steps.
[[gnu::noinline]] Seen observe(const Trace &tr, t_outlet *x, t_dll *d, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (d->d_flags & DLL_FLAG_MONITOR) {
    notify_monitor(d, s, argc, argv);
    if (d->d_flags & DLL_FLAG_GONE) return Seen::kSkip;
  }
  if (tr.on) {
    if (s_debug.target) s_debug.target(tr.stack, x, d);
    if (g_outlet_trace.abort) return Seen::kStop;
    if (d->d_flags & DLL_FLAG_GONE) return Seen::kSkip;
  }
  return Seen::kDeliver;
}

inline bool observed(const Trace &tr, const t_dll *d) { return tr.on || (d->d_flags & DLL_FLAG_MONITOR); }

[[gnu::noinline, gnu::cold]] void *bad_outlet(const char *call) {
  bug("%s: bad outlet", call);
  return nullptr;
}

inline bool valid_outlet(const t_outlet *x) { return x && x->o_magic == OB_MAGIC; }

// The method of the receiver's own method list for the selector (the lookup of sends through an
// outlet of another type); null after reporting.
method listed_method(void *r, t_symbol *s) {
  t_object *o = static_cast<t_object *>(r);
  if (!is_live(o)) {
    nomess(o, s);
    return nullptr;
  }
  t_messlist *m = getml(o, s);
  if (!m || !m->m_fun) {
    nomess(o, s);
    return nullptr;
  }
  return m->m_fun;
}

// ---- one send with its prologue and epilogue ----
//
// body(trace) walks the connections; for each delivery it is about to make it runs observe() first
// when the connection is monitored or the send is traced.

template <class Body>
inline void *run_send(t_outlet *x, t_symbol *s, t_atom_long argc, t_atom *argv, Body body) {
  Nest nest;
  Trace tr;
  if (g_outlet_trace.tracing) [[unlikely]] {
    if (!trace_enter(tr, x, s, argc, argv)) return nullptr;
  }
  if (!stack_ok(x)) return nullptr;
  body(tr);
  if (tr.on) trace_leave(tr, x);
  return kRan;
}

// The walk of the connection chain: step(d) for each connection that is not gone, until it returns
// false. The next node is read before each delivery, so a receiver may remove the connection it is
// reached through. A connection removed before the walk reached it is still there for the walk,
// marked gone (outlet_rm), and passed over. A single connection is delivered through without a walk
// (and so without a mark).
template <class Step>
inline void each_connection(t_outlet *x, Step step) {
  t_dll *d = x->o_dll;
  if (!d) return;
  if (!d->d_next) {
    if (!(d->d_flags & DLL_FLAG_GONE)) [[likely]]
      step(d);
    return;
  }
  WalkMark mark(x);
  do {
    t_dll *next = d->d_next;
    if (!(d->d_flags & DLL_FLAG_GONE)) [[likely]] {
      if (!step(d)) break;
    }
    d = next;
  } while (d);
}

// stdlist, made inline in the list send (whose one connection and walk both deliver by it).
[[gnu::always_inline]] inline void list_to(t_object *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (!argv || argc <= 0) return;
  if (!is_live(x)) {
    nomess(x, ps_list);
    return;
  }
  t_mclass *c = ob_class(x);
  if (c->c_tiny) {
    selector_call<GimmeFn>(getfn(x, ps_list), x, s, argc, argv);
    return;
  }
  if (method f = zgetfn(x, ps_list)) {
    selector_call<GimmeFn>(f, x, s, argc, argv);
    return;
  }
  // Spread: the second atom to the first inlet of the list, and so on; then the first atom to the
  // object's own input.
  t_inlet *in = x->o_inlet;
  if (in && !is_inlet(in)) in = nullptr;  // a list led by the extension placeholder has no inlets
  for (t_atom_long i = 1; i < argc && in; ++i, in = inlet_next(in)) {
    const t_atom &a = argv[i];
    if (a.a_type == A_LONG) inlet_int(in, a.a_w.w_long);
    else if (a.a_type == A_FLOAT) inlet_float(in, a.a_w.w_float);
  }
  const t_atom &first = argv[0];
  if (first.a_type == A_LONG) selector_call<IntFn>(getfn(x, ps_int), x, first.a_w.w_long);
  else if (first.a_type == A_FLOAT) selector_call<FloatFn>(getfn(x, ps_float), x, first.a_w.w_float);
}

enum class Kind { kBang, kInt, kFloat };

// One atom standing for a bang, int or float, for monitors and the debugger.
template <Kind K>
inline t_atom number_atom(t_atom_long n, double f) {
  t_atom a;
  if constexpr (K == Kind::kInt) {
    a.a_type = A_LONG;
    a.a_w.w_long = n;
  } else if constexpr (K == Kind::kFloat) {
    a.a_type = A_FLOAT;
    a.a_w.w_float = static_cast<t_atom_float>(f);
  } else {
    a.a_type = A_SYM;
    a.a_w.w_sym = ps_bang;
  }
  return a;
}

// The monitor of a connection told of a bang, int or float, out of line so that the inlined send
// keeps no atom of its own. False when the connection is gone (removed before the walk reached it,
// or by the monitor): nothing is delivered through it.
template <Kind K>
[[gnu::noinline]] bool notify_number(t_dll *d, t_atom_long n, double f) {
  if (d->d_flags & DLL_FLAG_GONE) return false;
  t_atom a = number_atom<K>(n, f);
  notify_monitor(d, K == Kind::kBang ? ps_bang : K == Kind::kInt ? ps_int : ps_float, 1, &a);
  return !(d->d_flags & DLL_FLAG_GONE);
}

// bang, int and float share one shape: the cached method when the outlet has the send's own type,
// else the receiver's listed method.
template <Kind K, class Fn, class... Args>
inline void *typed_send(t_outlet *x, t_symbol *sel, t_atom_long n, double f, Args... args) {
  t_atom a = number_atom<K>(n, f);
  // The debugger sees "bang" without atoms, numbers as one atom.
  constexpr t_atom_long pushc = K == Kind::kBang ? 0 : 1;
  return run_send(x, sel, pushc, &a, [&](const Trace &tr) {
    if (x->o_sym == sel) {
      each_connection(x, [&](t_dll *d) {
        if (observed(tr, d)) [[unlikely]] {
          const Seen seen = observe(tr, x, d, sel, 1, &a);
          if (seen != Seen::kDeliver) return seen == Seen::kSkip;
        }
        selector_call<Fn>(d->d_fn, d->d_x, args...);
        return true;
      });
    } else {
      each_connection(x, [&](t_dll *d) {
        method m = listed_method(d->d_x, sel);
        if (!m) return true;
        if (observed(tr, d)) [[unlikely]] {
          const Seen seen = observe(tr, x, d, sel, 1, &a);
          if (seen != Seen::kDeliver) return seen == Seen::kSkip;
        }
        selector_call<Fn>(m, d->d_x, args...);
        return true;
      });
    }
  });
}

// The outlet's two further words, which every change of its connections clears, keep a single
// connection without a monitor for the sends of the outlet's own type: the receiver, and the
// method tagged in its top byte with the kind of send (no method's address reaches that byte; one
// that did would not be kept). The common send then reads only these words and neither the
// connection node nor the outlet's other fields, and the receiver it passes on is the word as
// read. Both words are written before the delivery they stand for, which may change the
// connections and so clear them again. A tag is set only after the outlet was found live and of
// the send's own type; everything that changes its type, its connections or their monitors clears
// the words (substmess puts back the words together with the type and connections they belong
// to), and a freed outlet has none left.
static_assert(sizeof(t_ptr_uint) == 8, "the tag takes the method word's top byte");
constexpr int kTagShift = 56;
template <Kind K>
constexpr t_ptr_uint kTag = K == Kind::kBang  ? 1
                            : K == Kind::kInt ? 2
                                              : 3;

// An outlet of the pool has a copy of the two words in the pool's dense part, found from its
// address by a shift and an addition: the dense words of four outlets share a cache line, where
// each outlet's own words take a line of their own. Every write of the words goes to the record and
// to the dense copy alike.
inline bool pooled(const t_outlet *x) {
  return reinterpret_cast<t_ptr_uint>(x) - g_outletpool.base < kOutletPoolRecordSpan;
}
inline t_ptr_int *dense_words(const t_outlet *x) {
  const t_ptr_uint at = reinterpret_cast<t_ptr_uint>(x);
  return reinterpret_cast<t_ptr_int *>(kOutletPoolBias + (at >> kOutletPoolShift));
}
inline t_ptr_int *proxy_words(const t_outlet *x) {
  const t_ptr_uint at = reinterpret_cast<t_ptr_uint>(x);
  return reinterpret_cast<t_ptr_int *>(kOutletPoolBias + kOutletPoolWordSpan + (at >> kOutletPoolShift));
}

// A send on another thread may read the words while they change (a clock function on the timer
// thread changing connections the main thread sends through, or sends of both threads filling
// them): it reads the method word first (acquire), then the receiver, and uses them only when the
// method word is tagged. So the receiver is written before the method word (release), and clearing
// writes the method word only: a tagged method word is never read with a receiver other than the
// one written before it.
inline void store_words(t_ptr_int *w, t_ptr_int receiver, t_ptr_int fn) {
  __atomic_store_n(&w[0], receiver, __ATOMIC_RELAXED);
  __atomic_store_n(&w[1], fn, __ATOMIC_RELEASE);
}

inline void set_cache(t_outlet *x, t_ptr_int receiver, t_ptr_int fn) {
  store_words(x->o_cache, receiver, fn);
  if (pooled(x)) store_words(dense_words(x), receiver, fn);
}

inline void clear_cache(t_outlet *x) {
  __atomic_store_n(&x->o_cache[1], t_ptr_int{0}, __ATOMIC_RELEASE);
  if (pooled(x)) __atomic_store_n(&dense_words(x)[1], t_ptr_int{0}, __ATOMIC_RELEASE);
}

// The words as a send reads them (see store_words).
inline void load_words(const t_ptr_int *from, t_ptr_int (&w)[2]) {
  w[1] = __atomic_load_n(&from[1], __ATOMIC_ACQUIRE);
  w[0] = __atomic_load_n(&from[0], __ATOMIC_RELAXED);
}

template <Kind K>
inline t_symbol *kind_selector() {
  return K == Kind::kBang ? ps_bang : K == Kind::kInt ? ps_int : ps_float;
}

// The inlet class's own method for sends of kind K.
template <Kind K>
inline method inlet_method() {
  if constexpr (K == Kind::kBang)
    return yol_method(inlet_bang);
  else if constexpr (K == Kind::kInt)
    return yol_method(inlet_int);
  else
    return yol_method(inlet_float);
}

// The owner's method a proxy calls for sends of kind K (looked up when the proxy was made).
template <Kind K>
inline method proxy_ownermethod(const t_proxy *p) {
  if constexpr (K == Kind::kBang)
    return p->p_bang;
  else if constexpr (K == Kind::kInt)
    return p->p_int;
  else
    return p->p_float;
}

// A delivery into an inlet comes down to one call, which the outlet keeps in place of the inlet's
// method: an inlet accepting the send's own selector calls the method it looked up in its target,
// and one passing everything on to an outlet calls the outlet class's method for the selector. One
// passing everything on to a proxy with an owner that has a method for the send keeps the owner as
// the receiver and the proxy in place of the method (via), so that the send does the proxy's part
// itself and calls the owner's method directly; without such a method the proxy's own method is
// kept, which reports it. An inlet's selector and method never change; a change of its target, and
// a proxy losing its owner, clear what its sources keep (inlet.cpp).
template <Kind K>
inline void through_inlet(void *&r, method &m, const t_proxy *&via) {
  if (m != inlet_method<K>() || !is_inlet(r)) return;
  t_inlet *in = static_cast<t_inlet *>(r);
  if (in->i_sym == kind_selector<K>()) {
    r = in->i_dest;
    m = in->i_fn;
    return;
  }
  if (in->i_sym) return;
  if (proxy_isproxy(in->i_dest)) {
    const t_proxy *p = static_cast<const t_proxy *>(in->i_dest);
    // Only an inlet of the proxy's owner keeps the owner's method: the proxy parts from its owner
    // once none of those delivers to it, and only their sources are told. Another object's inlet
    // pointed at the proxy keeps the proxy's own method, which asks the proxy for its owner.
    if (p->p_owner && in->i_owner == p->p_owner && proxy_ownermethod<K>(p)) {
      r = p->p_owner;
      via = p;
      return;
    }
  } else if (!is_outlet(in->i_dest)) {
    return;
  }
  r = in->i_dest;  // the proxy's or the outlet's own method
  m = getfn(static_cast<t_object *>(r), kind_selector<K>());
}

// The tag of the kept method word: the kind of send, plus kProxyTag when the word is the proxy the
// delivery goes through, or kProxyKeptTag when it is the proxy owner's method and the outlet's
// proxy words (an outlet of the pool) hold the rest of the proxy's part: the proxy with its inlet
// number, and its location with the number of its owner's list of deliveries.
constexpr t_ptr_uint kProxyTag = 4;
constexpr t_ptr_uint kProxyKeptTag = 8;

// The proxy words, and what a kept delivery through a proxy passes on: (proxy << 16 | inlet number,
// location << 16 | list number), as the thread's record of the delivery takes them (yol::proxy_who,
// yol::proxy_wherelist). A proxy whose number does not fit is not kept as a proxy delivery (its own
// method is kept instead).
constexpr int kPackShift = yol::kProxyWhoShift;
constexpr t_ptr_uint kPackLow = (t_ptr_uint{1} << kPackShift) - 1;
static_assert(yol::kProxyVisitListBits <= kPackShift, "a list number fits the proxy word");

// Another thread may remove the connection meanwhile (outlet_rm marks it gone, then clears the
// words): the words written here are taken back when the connection is found gone after writing them.
// For a delivery through a proxy kept in an outlet's proxy words, fn is the word the outlet's
// record keeps (the proxy), the dense copy gets kept_fn (the owner's method) and the proxy words pw:
// they are written before the dense method word, which a send reads first. The record's words
// stand by themselves, so that what substmess puts back of them needs no proxy words.
[[gnu::noinline]] void fill_cache_checked(t_outlet *x, const t_dll *d, t_ptr_int receiver, t_ptr_int fn,
                                          t_ptr_int kept_fn = 0, const t_ptr_uint *pw = nullptr) {
  if (pw) {
    t_ptr_int *to = proxy_words(x);
    __atomic_store_n(&to[0], static_cast<t_ptr_int>(pw[0]), __ATOMIC_RELAXED);
    __atomic_store_n(&to[1], static_cast<t_ptr_int>(pw[1]), __ATOMIC_RELAXED);
    store_words(x->o_cache, receiver, fn);
    store_words(dense_words(x), receiver, kept_fn);
  } else {
    set_cache(x, receiver, fn);
  }
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (__atomic_load_n(&d->d_flags, __ATOMIC_RELAXED) & DLL_FLAG_GONE) clear_cache(x);
}

// The two words of a delivery through p into its owner (see kPackShift); false when they cannot hold
// it.
inline bool pack_proxy(const t_proxy *p, const void *owner, t_ptr_uint (&pw)[2]) {
  if (static_cast<t_ptr_uint>(p->p_inletnum) > kPackLow) return false;  // a negative number too
  pw[0] = yol::proxy_who(p);
  pw[1] = yol::proxy_wherelist(p, static_cast<const t_object *>(owner));
  return true;
}

// A delivery through the proxy p into its owner r, by the owner's method for the send: kept in the
// proxy words when x is of the pool, else by the proxy's address (a send then reads the proxy). A
// proxy that the words cannot hold keeps its own method, which does the proxy's part itself.
template <Kind K>
void fill_proxy(t_outlet *x, const t_dll *d, void *r, const t_proxy *p) {
  const t_ptr_uint via = reinterpret_cast<t_ptr_uint>(p);
  const t_ptr_uint m = reinterpret_cast<t_ptr_uint>(proxy_ownermethod<K>(p));
  t_ptr_uint pw[2];
  if (!pack_proxy(p, r, pw) || (m >> kTagShift)) {
    const t_ptr_uint own = reinterpret_cast<t_ptr_uint>(getfn(reinterpret_cast<t_object *>(const_cast<t_proxy *>(p)),
                                                                kind_selector<K>()));
    if (own && !(own >> kTagShift))
      fill_cache_checked(x, d, static_cast<t_ptr_int>(via), static_cast<t_ptr_int>(own | (kTag<K> << kTagShift)));
    return;
  }
  const t_ptr_int rec = static_cast<t_ptr_int>(via | ((kTag<K> | kProxyTag) << kTagShift));
  if (!pooled(x)) {
    fill_cache_checked(x, d, reinterpret_cast<t_ptr_int>(r), rec);
    return;
  }
  fill_cache_checked(x, d, reinterpret_cast<t_ptr_int>(r), rec,
                     static_cast<t_ptr_int>(m | ((kTag<K> | kProxyKeptTag) << kTagShift)), pw);
}

template <Kind K>
inline void fill_cache(t_outlet *x, const t_dll *d) {
  if (d->d_next || (d->d_flags & (DLL_FLAG_MONITOR | DLL_FLAG_GONE)) || !d->d_fn) return;
  void *r = d->d_x;
  method m = d->d_fn;
  const t_proxy *via = nullptr;
  through_inlet<K>(r, m, via);
  if (via) {
    fill_proxy<K>(x, d, r, via);
    return;
  }
  const t_ptr_uint fn = reinterpret_cast<t_ptr_uint>(m);
  if (!fn || (fn >> kTagShift)) return;
  fill_cache_checked(x, d, reinterpret_cast<t_ptr_int>(r), static_cast<t_ptr_int>(fn | (kTag<K> << kTagShift)));
}

// Whether the dense words w hold a connection for sends of kind K; then its receiver and method.
template <Kind K>
inline bool cached(const t_ptr_int *w) {
  return (static_cast<t_ptr_uint>(w[1]) >> kTagShift) == kTag<K>;
}
// The same for a delivery through a proxy: the proxy's owner, and the proxy.
template <Kind K>
inline bool cached_proxy(const t_ptr_int *w) {
  return (static_cast<t_ptr_uint>(w[1]) >> kTagShift) == (kTag<K> | kProxyTag);
}
// The kept method word without its tag.
template <Kind K>
inline t_ptr_int kept_method(const t_ptr_int *w) {
  return static_cast<t_ptr_int>(static_cast<t_ptr_uint>(w[1]) ^ (kTag<K> << kTagShift));
}
// The same for a delivery through a proxy kept in the proxy words: the owner, and its method.
template <Kind K>
inline bool cached_proxy_kept(const t_ptr_int *w) {
  return (static_cast<t_ptr_uint>(w[1]) >> kTagShift) == (kTag<K> | kProxyKeptTag);
}
template <Kind K>
inline t_proxy *cached_via(const t_ptr_int *w) {
  return reinterpret_cast<t_proxy *>(static_cast<t_ptr_uint>(w[1]) ^ ((kTag<K> | kProxyTag) << kTagShift));
}

// A typed send through a live outlet of the send's own type, nothing traced: walks the connections,
// keeping a single one in the outlet's further words for the next send.
template <Kind K, class Fn, class... Args>
[[gnu::noinline]] void *typed_walk(t_outlet *x, t_atom_long n, double f, Args... args) {
  Nest nest;
  if (!stack_ok(x)) [[unlikely]] return nullptr;
  t_dll *d = x->o_dll;
  if (!d) return kRan;
  fill_cache<K>(x, d);
  auto deliver = [&](t_dll *c) {
    if (c->d_flags & (DLL_FLAG_MONITOR | DLL_FLAG_GONE)) [[unlikely]] {
      if (!notify_number<K>(c, n, f)) return;
    }
    selector_call<Fn>(c->d_fn, c->d_x, args...);
  };
  if (!d->d_next) {
    deliver(d);
    return kRan;
  }
  WalkMark mark(x);
  do {
    t_dll *next = d->d_next;
    deliver(d);
    d = next;
  } while (d);
  return kRan;
}

// The common case of a typed send, inlined into the send: a connection kept for the send's kind and
// nothing traced. For an outlet of the pool the kept words are read from its dense copy (a shift and
// an addition from the outlet's address), at every depth: a chain of sends then touches a quarter of
// a line for each outlet instead of a line of its own, so that a deep chain's lines (the receivers',
// the dense words' and the stack's) fit the data cache better. Other outlets are read at
// their record. The words are read into registers on either branch and the delivery is one call
// site for both, so that the returns of a chain deeper than the processor's return predictor still
// go where it expects them. The depth costs one predictable branch: only at a checking depth where
// the inlined stack check does not settle it does the send leave the inlined code.

enum class Cached {
  kNo,         // the other paths decide
  kKept,       // a kept connection, for deliver_kept with the words read
  kProxy,      // a delivery through a proxy, for proxy_send with the words read
  kProxyKept,  // a delivery through a proxy with its part in the proxy words, for proxy_send_kept
};

template <Kind K>
[[gnu::always_inline]] inline Cached typed_cached(t_outlet *x, t_ptr_int (&w)[2]) {
  if (g_outlet_trace.tracing) [[unlikely]]
    return Cached::kNo;
  const t_atom_long depth = t_depth;
  if (pooled(x)) [[likely]] {
    load_words(dense_words(x), w);
  } else {
    if (!x) [[unlikely]]
      return Cached::kNo;
    load_words(x->o_cache, w);
  }
  if (!stack_settled(depth + 1)) [[unlikely]]
    return Cached::kNo;
  if (cached<K>(w)) [[likely]]
    return Cached::kKept;
  if (cached_proxy_kept<K>(w)) return Cached::kProxyKept;
  return cached_proxy<K>(w) ? Cached::kProxy : Cached::kNo;
}

// The delivery through a kept connection, reached from the send by a jump. It starts a cache line
// of its own, so that the way back from the call to the return always lies within that line: a deep
// chain returns through every send's, and one that crossed a line cost 0.3 to 0.4 ns a hop (whether
// it did followed from the compiler's layout of the send). No value is kept across the call, so the
// frame is a return address and one saved word. The send's own arguments follow the receiver, where
// its method takes them, and the kept delivery through a proxy takes them the same way, so that the
// send keeps them in place on either branch.
template <class Fn, class... Args>
[[gnu::noinline, gnu::aligned(64)]] void *deliver_kept(t_ptr_int receiver, Args... args, t_ptr_int fn) {
  Nest nest;
  selector_call<Fn>(reinterpret_cast<method>(fn), reinterpret_cast<void *>(receiver), args...);
  return kRan;
}

// A kept delivery through a proxy into its owner, by the owner's method m; who and wl are the
// delivery's two words. The send's own arguments follow the owner, where its method takes them (as
// for deliver_kept), so that nothing is moved between registers on the way. The receiver is the owner as kept, so that the
// next send depends on no load from the proxy (the proxy losing its owner clears the words). Both
// kinds of outlet deliver through this one body; each has its own copy of it (a jump from the heap
// outlets' send into the pool's cost 0.3 ns a hop).
template <class Fn, class... Args>
[[gnu::always_inline]] inline void *proxy_deliver(t_ptr_int owner, Args... args, t_ptr_uint who, t_ptr_uint wl,
                                                  t_ptr_int m) {
  const Nest nest;
  yol::ProxyVisit visit;
  const yol::ProxyEntry entry(visit, who, wl, static_cast<t_atom_long>(who & kPackLow));
  selector_call<Fn>(reinterpret_cast<method>(m), reinterpret_cast<void *>(owner), args...);
  return kRan;
}

// The delivery for an outlet of the pool, reached from the send by a jump (so that a chain of sends
// through proxies nests no deeper than one through inlets). It starts a cache line of its own, as
// deliver_kept does.
template <class Fn, class... Args>
[[gnu::noinline, gnu::aligned(64)]] void *proxy_send_kept(t_ptr_int owner, Args... args, t_ptr_uint who, t_ptr_uint wl,
                                                          t_ptr_int m) {
  return proxy_deliver<Fn, Args...>(owner, args..., who, wl, m);
}

// A send through an outlet of the pool: the owner's method from the kept method word, the two words
// from the outlet's proxy words (read after the method word).
template <Kind K, class Fn, class... Args>
[[gnu::always_inline]] inline void *proxy_send_pooled(const t_ptr_int (&w)[2], const t_outlet *x, Args... args) {
  const t_ptr_int *pw = proxy_words(x);
  const auto who = static_cast<t_ptr_uint>(__atomic_load_n(&pw[0], __ATOMIC_RELAXED));
  const auto wl = static_cast<t_ptr_uint>(__atomic_load_n(&pw[1], __ATOMIC_RELAXED));
  const auto m = static_cast<t_ptr_int>(static_cast<t_ptr_uint>(w[1]) ^ ((kTag<K> | kProxyKeptTag) << kTagShift));
  return proxy_send_kept<Fn, Args...>(w[0], args..., who, wl, m);
}

// A send through an outlet that keeps the proxy by its address (made on the heap, or a grab's
// put-back): the owner's method and the two words from the proxy record.
template <Kind K, class Fn, class... Args>
[[gnu::noinline]] void *proxy_send(t_ptr_int owner, t_ptr_int fn, Args... args) {
  const t_ptr_int w[2] = {owner, fn};
  const t_proxy *p = cached_via<K>(w);
  // Kept only for a number the word holds (fill_proxy), and nothing of it changes after proxy_new.
  return proxy_deliver<Fn, Args...>(owner, args..., yol::proxy_who(p),
                                    yol::proxy_wherelist(p, reinterpret_cast<const t_object *>(owner)),
                                    reinterpret_cast<t_ptr_int>(proxy_ownermethod<K>(p)));
}

// True when a typed send through x can take the walk without tracing.
inline bool fast_ok(const t_outlet *x, const t_symbol *sel) { return x->o_sym == sel && !g_outlet_trace.tracing; }

template <Kind K, class Fn, class... Args>
[[gnu::noinline]] void *typed_general(t_outlet *x, t_symbol *sel, t_atom_long n, double f, Args... args) {
  return typed_send<K, Fn>(x, sel, n, f, args...);
}

template <bool kExact>
void *anything_send(t_outlet *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (!argv || argc < 0) argc = 0;
  return run_send(x, s, argc, argv, [&](const Trace &tr) {
    each_connection(x, [&](t_dll *d) {
      t_object *r = static_cast<t_object *>(d->d_x);
      t_messlist *m = typedmess_lookup(r, s, kExact ? 1 : 0);
      if (!m) return true;
      if (observed(tr, d)) [[unlikely]] {
        const Seen seen = observe(tr, x, d, s, argc, argv);
        if (seen != Seen::kDeliver) return seen == Seen::kSkip;
      }
      typedmess_fun(r, m, s, argc, argv);
      return true;
    });
  });
}

// ---- connections removed while a send may hold them ----

// Walks outside the sends (outlet_msg) in progress on the calling thread: like a send, each holds
// nodes, though it counts no nesting depth (each marks itself as the sends' walks do).
thread_local t_atom_long t_walks = 0;

class MsgWalk {
 public:
  MsgWalk() { ++t_walks; }
  ~MsgWalk() { --t_walks; }
  MsgWalk(const MsgWalk &) = delete;
  MsgWalk &operator=(const MsgWalk &) = delete;
};

bool walking(const t_outlet *x) {
  for (const WalkMark *w = t_innerwalk; w; w = w->outer())
    if (w->outlet() == x) return true;
  return false;
}

// Relinks waiting for the walks of their outlets to end (outlet_relinklater).
struct Relink {
  t_outlet *outlet;
  t_outlet_relinkfn fn;
  void *arg;
};
// Made on first use and never destroyed, like the lists below: outlets freed while other files'
// statics are destroyed at exit still find them.
std::mutex s_relinks_lock;
std::vector<Relink> &relinks() {
  static auto *list = new std::vector<Relink>;
  return *list;
}
std::atomic<bool> s_any_relinks{false};

void run_relinks() {
  std::vector<Relink> due;
  {
    std::lock_guard<std::mutex> lock(s_relinks_lock);
    std::vector<Relink> &list = relinks();
    for (auto it = list.begin(); it != list.end();) {
      if (walking(it->outlet)) {
        ++it;
        continue;
      }
      due.push_back(*it);
      it = list.erase(it);
    }
    s_any_relinks.store(!list.empty(), std::memory_order_relaxed);
  }
  for (const Relink &r : due) r.fn(r.arg, r.outlet);
}

template <class Which>
void drop_relinks(Which which) {
  if (!s_any_relinks.load(std::memory_order_acquire)) [[likely]]
    return;
  std::lock_guard<std::mutex> lock(s_relinks_lock);
  std::erase_if(relinks(), which);
  s_any_relinks.store(!relinks().empty(), std::memory_order_relaxed);
}

// The removed connections not freed yet, chained through d_prev; pushed on any thread, taken whole.
std::atomic<t_dll *> s_retired{nullptr};

// True when no walk of any thread can hold a node: the calling thread is the main thread, inside no
// send or walk, and holds the timer region whatever overdrive is (r), which every send off the main
// thread runs inside (the timer thread's poll, an outside engine's run, a private scheduler's run).
inline bool no_walks(const TimerRegionTry &r) {
  return r.held() && t_depth == 0 && t_walks == 0 && systhread_ismainthread();
}

// Unlinks d from the chain at *head and keeps it, marked gone, with its next node, for the walks
// that may hold it.
void retire(t_dll **head, t_dll *d) {
  if (*head == d) *head = d->d_next;
  if (d->d_prev) d->d_prev->d_next = d->d_next;
  if (d->d_next) d->d_next->d_prev = d->d_prev;
  __atomic_fetch_or(&d->d_flags, static_cast<t_ptr_int>(DLL_FLAG_GONE), __ATOMIC_RELEASE);
  t_dll *top = s_retired.load(std::memory_order_relaxed);
  do {
    d->d_prev = top;
  } while (!s_retired.compare_exchange_weak(top, d, std::memory_order_acq_rel, std::memory_order_relaxed));
}

void free_retired();

// Monitors taken off their connections while notices were in progress, each with the stripes that
// were busy then: freed at the main tick once each of those has been seen idle since (not only at a
// tick that sees no notice at all, which a stream of notices on other threads could put off for ever).
struct KeptMonitor {
  t_object *monitor;
  StripeSet waits;
};
std::mutex s_kept_lock;
std::vector<KeptMonitor> &kept_monitors() {
  static auto *list = new std::vector<KeptMonitor>;
  return *list;
}
std::atomic<bool> s_any_kept{false};

void free_kept_monitors() {
  const StripeSet busy = busy_stripes();
  std::vector<t_object *> due;
  {
    std::lock_guard<std::mutex> lock(s_kept_lock);
    std::erase_if(kept_monitors(), [&](KeptMonitor &k) {
      k.waits &= busy;
      if (k.waits) return false;
      due.push_back(k.monitor);
      return true;
    });
    s_any_kept.store(!kept_monitors().empty(), std::memory_order_relaxed);
  }
  for (t_object *m : due) object_free(m);
}

// Takes the connection d out of x's chain at *head: freed at once when no walk can hold it (then
// those removed meanwhile go too), else retired. A send on another thread may be keeping d in x's
// further words just now (fill_cache): they are cleared once d is marked gone.
void drop_connection(t_outlet *x, t_dll **head, t_dll *d) {
  TimerRegionTry now;
  if (no_walks(now)) {
    dll_remove(head, d);
    free_retired();
    return;
  }
  retire(head, d);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  clear_cache(x);
}

// Frees every retired connection (only where no walk can hold one).
void free_retired() {
  t_dll *d = s_retired.exchange(nullptr, std::memory_order_acq_rel);
  while (d) {
    t_dll *next = d->d_prev;
    d->d_prev = nullptr;  // unlinked already: its free function has nothing to unlink
    d->d_next = nullptr;
    object_free(d);
    d = next;
  }
}

// ---- the "two further words" and substitution ----

// What substmess changes on an outlet, to be put back.
struct SavedOutlet {
  t_outlet *outlet;  // null once the outlet went during the grab
  t_dll *dll;
  t_symbol *sym;
  t_ptr_int cache[2];
};

bool in_chain(const t_dll *chain, const t_dll *d) {
  for (; chain; chain = chain->d_next)
    if (chain == d) return true;
  return false;
}

// The grabs in progress on every thread, newest first, and the lock that guards them, the outlets
// they replace and what they keep: a connection of a replaced outlet may be made or removed on
// another thread than the grab's (a clock function on the timer thread). Recursive, as what runs
// under it may post (a removal not found) and so reach other code. Made on first use and never
// destroyed, so that connections made while other files' statics are built, or removed while they
// are destroyed at exit, find it.
std::recursive_mutex &grabs_lock() {
  static std::recursive_mutex *lock = new std::recursive_mutex;
  return *lock;
}
class GrabsLock {
 public:
  GrabsLock() : lock_(grabs_lock()) {}

 private:
  std::lock_guard<std::recursive_mutex> lock_;
};

// Restores the replaced outlets when the grabbed send ends, also when it is abandoned. The grabs in
// progress are chained, newest first (on each thread, innermost first), so that an outlet freed
// during one (its owner freeing itself in the grabbed call, or the substitute's owner going) leaves
// nothing behind that the restore would write into or put back. Every static member is called with
// the grabs' lock held (GrabsLock).
class Substitution {
 public:
  // Gives x's outlets, from its first on, the types and connections of the substitutes from first
  // on, up to the sending outlet from (at most OUTLET_SUBST_MAX), under one take of the lock.
  Substitution(t_object *x, const t_outlet *from, const t_outlet *first) {
    GrabsLock lock;
    outer_ = s_newest;
    s_newest = this;
    if (ob_class(x)->c_tiny) return;
    t_outlet *mine = x->o_outlet;
    for (const t_outlet *sub = first; sub && sub != from && mine && n_ < OUTLET_SUBST_MAX;
         sub = sub->o_next, mine = mine->o_next)
      replace(mine, sub);
  }
  ~Substitution() {
    GrabsLock lock;
    for (Substitution **p = &s_newest; *p; p = &(*p)->outer_)
      if (*p == this) {
        *p = outer_;
        break;
      }
    for (t_ptr_size i = 0; i < n_; ++i)
      if (saved_[i].outlet) put_back(saved_[i]);
  }
  // Before x is freed: x gets its own type and connections back (the innermost grab's saved state
  // first, the outermost, which is x's own, last) and no grab touches it again; an outlet lent x's
  // connections, or about to get them back, gets none instead.
  static void outlet_going(t_outlet *x) {
    if (!s_newest) [[likely]]
      return;
    for (Substitution *t = s_newest; t; t = t->outer_)
      for (t_ptr_size i = 0; i < t->n_; ++i)
        if (t->saved_[i].outlet == x) {
          put_back(t->saved_[i]);
          t->saved_[i].outlet = nullptr;
        }
    if (!x->o_dll) return;
    for (Substitution *t = s_newest; t; t = t->outer_)
      for (t_ptr_size i = 0; i < t->n_; ++i) {
        SavedOutlet &s = t->saved_[i];
        if (!s.outlet) continue;
        if (in_chain(x->o_dll, s.outlet->o_dll)) {
          s.outlet->o_dll = nullptr;
          clear_cache(s.outlet);
        }
        if (in_chain(x->o_dll, s.dll)) s = SavedOutlet{s.outlet, nullptr, s.sym, {0, 0}};
      }
  }
  // Where x's own connections are kept while a grab lends it others: the outermost such grab's
  // saved state of x; null when no grab lent x anything.
  static SavedOutlet *own_saved(const t_outlet *x) {
    SavedOutlet *own = nullptr;
    if (!s_newest) [[likely]]
      return own;
    for (Substitution *t = s_newest; t; t = t->outer_)
      for (t_ptr_size i = 0; i < t->n_; ++i)
        if (t->saved_[i].outlet == x) own = &t->saved_[i];
    return own;
  }
  // Before the connection d is removed: no grab keeps d as the first of the
  // connections an outlet holds for the grab or gets back afterwards, and an outlet that holds or
  // gets back connections with d among them keeps no connection for its next send.
  static void connection_going(const t_dll *d) {
    if (!s_newest) [[likely]]
      return;
    for (Substitution *t = s_newest; t; t = t->outer_)
      for (t_ptr_size i = 0; i < t->n_; ++i) {
        SavedOutlet &s = t->saved_[i];
        if (!s.outlet) continue;
        if (in_chain(s.outlet->o_dll, d)) {
          if (s.outlet->o_dll == d) s.outlet->o_dll = d->d_next;
          clear_cache(s.outlet);
        }
        if (in_chain(s.dll, d)) {
          if (s.dll == d) s.dll = d->d_next;
          s.cache[0] = s.cache[1] = 0;
        }
      }
  }
  Substitution(const Substitution &) = delete;
  Substitution &operator=(const Substitution &) = delete;

 private:
  static void put_back(const SavedOutlet &s) {
    s.outlet->o_dll = s.dll;
    s.outlet->o_sym = s.sym;
    set_cache(s.outlet, s.cache[0], s.cache[1]);
  }

  void replace(t_outlet *o, const t_outlet *sub) {
    SavedOutlet &s = saved_[n_++];
    s = SavedOutlet{o, o->o_dll, o->o_sym, {o->o_cache[0], o->o_cache[1]}};
    o->o_dll = sub->o_dll;
    o->o_sym = sub->o_sym;
    clear_cache(o);
  }

  static Substitution *s_newest;
  Substitution *outer_ = nullptr;
  SavedOutlet saved_[OUTLET_SUBST_MAX];
  t_ptr_size n_ = 0;
};
Substitution *Substitution::s_newest = nullptr;

// A grab delivery to one connection's receiver.
void grab_one(t_outlet *x, void *r, t_outlet *first, t_symbol *s, t_atom_long argc, t_atom *argv) {
  t_object *o = static_cast<t_object *>(r);
  if (is_inlet(r)) {
    o = inlet_owner(static_cast<t_inlet *>(r));
    if (!is_live(o)) {
      error("grab: can only connect to leftmost inlet");
      return;
    }
  }
  substmess(o, x, first, s, argc, argv);
}

// The userconnect calls of outlet_notify for the sources of an inlet, walked through chained inlets.
// A chain that loops back on itself is walked to a bounded depth.
constexpr int kNotifyDepthMax = 64;

void call_userconnect(t_outlet *o) {
  if (!is_live(o->o_owner)) return;
  if (method f = zgetfn(o->o_owner, s_sym_userconnect)) selector_call<UserconnectFn>(f, o->o_owner, o);
}

bool is_source(t_inlet *in, const t_outlet *src) {
  for (t_dll *rec = inlet_sources(in); rec; rec = rec->d_next)
    if (reinterpret_cast<const t_outlet *>(rec->d_fn) == src) return true;
  return false;
}

// A userconnect may change the connections into the inlet (and so free source records): the
// sources are taken as they were, each when its turn comes only while it still is one.
void notify_sources(t_inlet *in, int depth) {
  if (depth >= kNotifyDepthMax) return;
  constexpr std::size_t kFew = 8;  // kept on the stack (the common case), more in a vector
  t_outlet *few[kFew];
  std::vector<t_outlet *> many;
  std::size_t n = 0;
  for (t_dll *rec = inlet_sources(in); rec; rec = rec->d_next) ++n;
  t_outlet **sources = few;
  if (n > kFew) {
    many.resize(n);
    sources = many.data();
  }
  n = 0;
  for (t_dll *rec = inlet_sources(in); rec; rec = rec->d_next) sources[n++] = reinterpret_cast<t_outlet *>(rec->d_fn);
  for (std::size_t i = 0; i < n; ++i) {
    t_outlet *src = sources[i];
    if (!is_source(in, src) || !is_outlet(src)) continue;
    if (src->o_srcinlet) notify_sources(src->o_srcinlet, depth + 1);
    else call_userconnect(src);
  }
}

// ---- the connection check ----

// x's own connections and type, under the grabs' lock: during a grab that lends x others and their
// type, those that x gets back afterwards.
class Own {
 public:
  explicit Own(t_outlet *x) : x_(x), saved_(Substitution::own_saved(x)) {}
  t_dll **head() const { return saved_ ? &saved_->dll : &x_->o_dll; }
  t_symbol *type() const { return saved_ ? saved_->sym : x_->o_sym; }
  bool has(const t_object *r) const {
    for (const t_dll *d = *head(); d; d = d->d_next)
      if (d->d_x == r) return true;
    return false;
  }
  // What x's own connections keep for the next send is stale (put back after the grab).
  void drop_kept() const {
    if (saved_) saved_->cache[0] = saved_->cache[1] = 0;
  }

 private:
  t_outlet *x_;
  SavedOutlet *saved_;
};

}  // namespace

YOL_BEGIN_C

t_outlet_tracestate g_outlet_trace = {0, 0, 0};

// ---- classes ----

void outlet_init(void) { classes(); }

t_mclass *outlet_getclass(void) {
  classes();
  return s_outlet_class;
}

t_mclass *dll_getclass(void) {
  classes();
  return s_dll_class;
}

t_atom_long outlet_isoutlet(const void *x) { return is_outlet(x) ? 1 : 0; }

void outlet_dropcache(t_outlet *x) {
  if (valid_outlet(x)) clear_cache(x);
}

// ---- connection nodes ----

t_dll *dll_new(t_dll *after, void *receiver, method fn) {
  classes();
  t_dll *d = static_cast<t_dll *>(object_alloc_record(s_dll_class));
  if (!d) return nullptr;
  d->d_x = receiver;
  d->d_fn = fn;
  d->d_flags = 0;
  d->d_prev = after;
  d->d_next = after ? after->d_next : nullptr;
  if (after) {
    if (after->d_next) after->d_next->d_prev = d;
    after->d_next = d;
  }
  return d;
}

// On a cache line of its own, like zgetfn: making a connection cost 3 to 5 % more when unrelated code
// moved it to an unlucky place.
__attribute__((aligned(64))) t_dll *dll_push(t_dll **head, void *receiver, method fn) {
  t_dll *d = dll_new(nullptr, receiver, fn);
  if (!d) return nullptr;
  d->d_next = *head;
  if (*head) (*head)->d_prev = d;
  *head = d;
  return d;
}

void dll_free(t_dll *x) {
  if (x->d_prev) x->d_prev->d_next = x->d_next;
  if (x->d_next) x->d_next->d_prev = x->d_prev;
  x->d_prev = nullptr;
  x->d_next = nullptr;
}

void dll_remove(t_dll **head, t_dll *node) {
  if (!node) return;
  if (*head == node) *head = node->d_next;
  object_free(node);
}

// ---- making and freeing outlets ----

t_outlet *c_outlet_new(t_object *owner, t_symbol *s) {
  classes();
  if (owner) {
    if (!is_live(owner)) {
      bug("outlet_new: bad owner");
      return nullptr;
    }
    if (ob_class(owner)->c_tiny) {
      error("outlet_new: %s: objects of this class have no outlets", classname(owner));
      return nullptr;
    }
  }
  if (!s_outlet_ident) return nullptr;
  // In the pool when it has room, else on the heap.
  void *mem = outletpool_new();
  t_outlet *x = static_cast<t_outlet *>(object_alloc_in(s_outlet_class, mem));
  if (!x && mem) outletpool_release(mem);
  if (!x) x = static_cast<t_outlet *>(c_newrecord(s_outlet_ident));
  if (!x) return nullptr;
  x->o_dll = nullptr;
  x->o_owner = owner;
  x->o_sym = s;
  x->o_srcinlet = nullptr;
  x->o_next = nullptr;
  x->o_flags = 0;
  set_cache(x, 0, 0);
  if (owner) {
    x->o_next = owner->o_outlet;
    owner->o_outlet = x;
  }
  return x;
}

void *outlet_new(void *owner, const char *type) {
  return c_outlet_new(static_cast<t_object *>(owner), type ? gensym(type) : nullptr);
}

void *bangout(void *owner) { return c_outlet_new(static_cast<t_object *>(owner), ps_bang); }
void *intout(void *owner) { return c_outlet_new(static_cast<t_object *>(owner), ps_int); }
void *floatout(void *owner) { return c_outlet_new(static_cast<t_object *>(owner), ps_float); }
void *listout(void *owner) { return c_outlet_new(static_cast<t_object *>(owner), ps_list); }

void *outlet_append(t_object *owner, t_symbol *, t_symbol *type) {
  t_outlet *x = c_outlet_new(nullptr, type);
  if (!x || !owner) return x;
  if (!is_live(owner) || ob_class(owner)->c_tiny) {
    error("outlet_append: %s: objects of this class have no outlets", classname(owner));
    freeobject(reinterpret_cast<t_object *>(x));
    return nullptr;
  }
  x->o_owner = owner;
  t_outlet **p = &owner->o_outlet;
  while (*p) p = &(*p)->o_next;
  *p = x;
  return x;
}

void outlet_free(t_outlet *x) {
  drop_relinks([x](const Relink &r) { return r.outlet == x; });
  {
    GrabsLock lock;
    Substitution::outlet_going(x);
  }
  while (x->o_dll) {
    t_dll *first = x->o_dll;
    outlet_rm(x, static_cast<t_object *>(first->d_x));
    if (x->o_dll == first) drop_connection(x, &x->o_dll, first);  // not found by receiver: drop it anyway
  }
  t_object *owner = x->o_owner;
  if (!owner) return;
  for (t_outlet **p = &owner->o_outlet; *p; p = &(*p)->o_next) {
    if (*p == x) {
      *p = x->o_next;
      x->o_next = nullptr;
      return;
    }
  }
  bug("outlet: %s: didn't find it", classname(owner));
}

// ---- inspection ----

t_atom_long outlet_count(t_object *x) {
  if (!is_live(x) || ob_class(x)->c_tiny) return 0;
  t_atom_long n = 0;
  for (t_outlet *o = x->o_outlet; o; o = o->o_next) ++n;
  return n;
}

void *outlet_nth(t_object *x, t_atom_long n) {
  if (!is_live(x) || ob_class(x)->c_tiny || n < 0) return nullptr;
  t_outlet *o = x->o_outlet;
  while (o && n-- > 0) o = o->o_next;
  return o;
}

t_atom_long outlet_ordinal(t_outlet *x) {
  if (!x || !is_live(x->o_owner)) return 0;
  t_atom_long n = 0;
  for (t_outlet *o = x->o_owner->o_outlet; o; o = o->o_next, ++n) {
    if (o == x) return n;
  }
  return 0;
}

void *outlet_get(t_outlet *x) { return (x && x->o_dll) ? x->o_dll->d_x : nullptr; }

t_atom_long outlet_connected(t_outlet *x, t_object *o) {
  if (!x || !o) return 0;
  for (t_dll *d = x->o_dll; d; d = d->d_next) {
    if (d->d_x == o) return 1;
    if (is_inlet(d->d_x) && inlet_owner(static_cast<t_inlet *>(d->d_x)) == o) return 1;
  }
  return 0;
}

// ---- connections ----

t_atom_long outlet_docheck(t_outlet *x, t_object *r, t_atom_long report) {
  if (!is_outlet(x)) {
    bug("chainapply");
    return 1;
  }
  if (!r) return 1;
  if (!is_live(r)) {
    if (report) bug("outlet_add: bad receiver");
    return 1;
  }
  // During a grab that lends x other connections and their type, x's own are checked. The lock is
  // not held past the look-up: the receiver's "checkin" is a method of its class.
  bool already = false;
  t_symbol *type = nullptr;
  {
    GrabsLock lock;
    const Own own(x);
    already = own.has(r);
    type = own.type();
  }
  if (already) {
    if (!report) return 1;
    object_warn(r, "outlet_add: already in table");
  }
  if (!type) return 0;

  if (method checkin = zgetfn(r, s_sym_checkin)) {
    if (selector_call<CheckinFn>(checkin, r, type) == 0) return 0;
    if (report) {
      object_error(x->o_owner, "can't connect (%s) to (%s)", classname(x->o_owner), classname(receiving_object(r)));
      post("(doesn't match \"%s\")", type->s_name);
    }
    return 1;
  }
  if (zgetfn(r, type) || zgetfn(r, ps_anything)) return 0;
  if ((type == ps_list || type == ps_float || type == ps_int) && (zgetfn(r, ps_int) || zgetfn(r, ps_float))) return 0;
  return 1;
}

t_atom_long outlet_canadd(t_outlet *x, t_object *receiver) {
  classes();
  return outlet_docheck(x, receiver, 0) == 0 ? 1 : 0;
}

t_atom_long outlet_add(t_outlet *x, t_object *receiver) {
  classes();
  TimerRegion region;
  if (outlet_docheck(x, receiver, 1)) return 1;
  // During a grab that lends x other connections, the new one joins x's own, which it gets back,
  // with the method for x's own type (which a grab leaves as it was, so the check holds for it).
  GrabsLock lock;
  const Own own(x);
  t_symbol *type = own.type();
  method fn = type ? egetfn(receiver, type) : nullptr;
  t_dll *d = dll_push(own.head(), receiver, fn);
  if (!d) {
    error("outlet_add: out of memory");
    return 1;
  }
  clear_cache(x);
  own.drop_kept();
  if (is_inlet(receiver)) inlet_notify(reinterpret_cast<t_inlet *>(receiver), x, d, 1);
  return 0;
}

void outlet_rm(t_outlet *x, t_object *receiver) {
  if (!valid_outlet(x)) {
    bad_outlet("outlet_rm");
    return;
  }
  TimerRegion region;
  clear_cache(x);
  // During a grab that lends x other connections, the connection goes from x's own, which it gets
  // back; every grab in progress lets go of it.
  GrabsLock lock;
  t_dll **head = Own(x).head();
  t_dll *d = *head;
  while (d && d->d_x != receiver) d = d->d_next;
  if (!d) {
    bug("outlet_rm: wasn't in table");
    return;
  }
  if (is_inlet(receiver)) inlet_notify(reinterpret_cast<t_inlet *>(receiver), x, d, 0);
  Substitution::connection_going(d);
  drop_connection(x, head, d);
}

void outlet_reclaim(void) {
  if (s_any_kept.load(std::memory_order_acquire) && systhread_ismainthread()) free_kept_monitors();
  if (s_any_relinks.load(std::memory_order_acquire) && systhread_ismainthread()) run_relinks();
  if (!s_retired.load(std::memory_order_acquire)) [[likely]]
    return;
  TimerRegionTry now;
  if (no_walks(now)) free_retired();
}

void outlet_freemonitor(t_object *monitor) {
  if (!monitor) return;
  std::atomic_thread_fence(std::memory_order_seq_cst);
  const StripeSet busy = busy_stripes();
  if (!busy) {
    object_free(monitor);
    return;
  }
  std::lock_guard<std::mutex> lock(s_kept_lock);
  kept_monitors().push_back(KeptMonitor{monitor, busy});
  s_any_kept.store(true, std::memory_order_release);
}

t_atom_long outlet_walking(const t_outlet *x) { return walking(x) ? 1 : 0; }

void outlet_relinklater(t_outlet *x, t_outlet_relinkfn fn, void *arg) {
  if (!valid_outlet(x) || !fn) return;
  std::lock_guard<std::mutex> lock(s_relinks_lock);
  for (Relink &r : relinks())
    if (r.outlet == x) {
      r = Relink{x, fn, arg};
      return;
    }
  relinks().push_back(Relink{x, fn, arg});
  s_any_relinks.store(true, std::memory_order_release);
}

void outlet_relinkcancel(const void *arg) {
  drop_relinks([arg](const Relink &r) { return r.arg == arg; });
}

t_atom_long outlet_keptmonitors(void) {
  std::lock_guard<std::mutex> lock(s_kept_lock);
  return static_cast<t_atom_long>(kept_monitors().size());
}

t_atom_long outlet_retiredcount(void) {
  if (!systhread_ismainthread()) {
    bug("outlet_retiredcount: main thread only");
    return 0;
  }
  t_atom_long n = 0;
  for (const t_dll *d = s_retired.load(std::memory_order_acquire); d; d = d->d_prev) ++n;
  return n;
}

void outlet_notify(t_outlet *x) {
  if (!valid_outlet(x)) return;
  classes();
  if (x->o_srcinlet) notify_sources(x->o_srcinlet, 0);
  else call_userconnect(x);
}

// The flag bits a monitor's caller sets and clears; the others are the connection's own.
constexpr t_atom_long kMonitorFlags = DLL_FLAG_MONITOR | DLL_FLAG_BREAK;

// The connection from x to the receiver a monitor is attached to or taken off: during a grab that
// lends x other connections, x's own (whose kept words, put back afterwards, are then dropped).
// Called with the grabs' lock held.
static t_dll *monitored_connection(t_outlet *x, const t_object *receiver) {
  const Own own(x);
  t_dll *d = *own.head();
  while (d && d->d_x != receiver) d = d->d_next;
  if (d) own.drop_kept();
  return d;
}

void outlet_addmonitor(t_outlet *x, t_object *monitor, t_object *receiver, t_symbol *key, t_atom_long flags) {
  if (!valid_outlet(x) || !key) return;
  classes();
  GrabsLock lock;
  t_dll *d = monitored_connection(x, receiver);
  if (!d) return;
  // The monitor belongs to whoever attached it: the connection only refers to it.
  if (object_obex_storeflags(d, key, monitor, CONTAINER_FLAG_REF) != YOL_ERR_NONE) {
    error("outlet_addmonitor: could not attach the monitor");
    return;
  }
  // Only the monitor bits change: a removal on another thread may be marking the connection gone.
  t_ptr_int was = __atomic_load_n(&d->d_flags, __ATOMIC_RELAXED);
  while (!__atomic_compare_exchange_n(&d->d_flags, &was, (was & ~kMonitorFlags) | (flags & kMonitorFlags), true,
                                      __ATOMIC_SEQ_CST, __ATOMIC_RELAXED)) {
  }
  clear_cache(x);
}

void outlet_removemonitor(t_outlet *x, t_object *receiver, t_symbol *key, t_atom_long flags) {
  if (!valid_outlet(x)) return;
  GrabsLock lock;
  t_dll *d = monitored_connection(x, receiver);
  if (!d) return;
  __atomic_fetch_and(&d->d_flags, ~static_cast<t_ptr_int>(flags & kMonitorFlags), __ATOMIC_SEQ_CST);
  clear_cache(x);
  if (key) object_obex_chuck(d, key);
}

// ---- sends ----
//
// The three typed sends start on a cache line of their own: their common path then always takes the
// same lines and fetch windows, whatever code comes before them (it moved the chains' figures
// by up to a fifth from one build to another).
#define YOL_SEND_ALIGNED __attribute__((aligned(64)))

YOL_SEND_ALIGNED void *outlet_bang(t_outlet *x) {
  t_ptr_int w[2];
  const Cached c = typed_cached<Kind::kBang>(x, w);
  if (c == Cached::kKept) [[likely]]
    return deliver_kept<BangFn>(w[0], kept_method<Kind::kBang>(w));
  if (c == Cached::kProxyKept) return proxy_send_pooled<Kind::kBang, BangFn>(w, x);
  if (c == Cached::kProxy) return proxy_send<Kind::kBang, BangFn>(w[0], w[1]);
  if (!valid_outlet(x)) [[unlikely]] return bad_outlet("outlet_bang");
  if (fast_ok(x, ps_bang)) return typed_walk<Kind::kBang, BangFn>(x, 0, 0.0);
  return typed_general<Kind::kBang, BangFn>(x, ps_bang, 0, 0.0);
}

YOL_SEND_ALIGNED void *outlet_int(t_outlet *x, t_atom_long n) {
  t_ptr_int w[2];
  const Cached c = typed_cached<Kind::kInt>(x, w);
  if (c == Cached::kKept) [[likely]]
    return deliver_kept<IntFn, t_atom_long>(w[0], n, kept_method<Kind::kInt>(w));
  if (c == Cached::kProxyKept) return proxy_send_pooled<Kind::kInt, IntFn>(w, x, n);
  if (c == Cached::kProxy) return proxy_send<Kind::kInt, IntFn>(w[0], w[1], n);
  if (!valid_outlet(x)) [[unlikely]] return bad_outlet("outlet_int");
  if (fast_ok(x, ps_int)) return typed_walk<Kind::kInt, IntFn>(x, n, 0.0, n);
  return typed_general<Kind::kInt, IntFn>(x, ps_int, n, 0.0, n);
}

YOL_SEND_ALIGNED void *outlet_float(t_outlet *x, double f) {
  t_ptr_int w[2];
  const Cached c = typed_cached<Kind::kFloat>(x, w);
  if (c == Cached::kKept) [[likely]]
    return deliver_kept<FloatFn, double>(w[0], f, kept_method<Kind::kFloat>(w));
  if (c == Cached::kProxyKept) return proxy_send_pooled<Kind::kFloat, FloatFn>(w, x, f);
  if (c == Cached::kProxy) return proxy_send<Kind::kFloat, FloatFn>(w[0], w[1], f);
  if (!valid_outlet(x)) [[unlikely]] return bad_outlet("outlet_float");
  if (fast_ok(x, ps_float)) return typed_walk<Kind::kFloat, FloatFn>(x, 0, f, f);
  return typed_general<Kind::kFloat, FloatFn>(x, ps_float, 0, f, f);
}

// The list send starts a line of its own too, for the same reason (its fan-out's figures moved by a
// tenth with the place of the code before it).
YOL_SEND_ALIGNED void *outlet_list(t_outlet *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (!valid_outlet(x)) [[unlikely]] return bad_outlet("outlet_list");
  if (!argv || argc < 0) argc = 0;
  t_symbol *s = ps_list;
  return run_send(x, s, argc, argv, [&](const Trace &tr) {
    each_connection(x, [&](t_dll *d) {
      if (observed(tr, d)) [[unlikely]] {
        const Seen seen = observe(tr, x, d, s, argc, argv);
        if (seen != Seen::kDeliver) return seen == Seen::kSkip;
      }
      list_to(static_cast<t_object *>(d->d_x), s, argc, argv);
      return true;
    });
  });
}

void *outlet_anything(t_outlet *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (!valid_outlet(x)) [[unlikely]] return bad_outlet("outlet_anything");
  return anything_send<false>(x, s, argc, argv);
}

void *outlet_anything_exact(t_outlet *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (!valid_outlet(x)) [[unlikely]] return bad_outlet("outlet_anything_exact");
  return anything_send<true>(x, s, argc, argv);
}

void *outlet_atoms(t_outlet *x, t_atom_long argc, t_atom *argv) {
  if (!argv || argc <= 0) return nullptr;
  const t_atom &a = argv[0];
  if (argc == 1) {
    switch (a.a_type) {
      case A_LONG: return outlet_int(x, a.a_w.w_long);
      case A_FLOAT: return outlet_float(x, a.a_w.w_float);
      case A_SYM: return a.a_w.w_sym ? outlet_anything(x, a.a_w.w_sym, 0, nullptr) : nullptr;
      default: return nullptr;
    }
  }
  if (a.a_type == A_LONG || a.a_type == A_FLOAT) return outlet_list(x, ps_list, argc, argv);
  if (a.a_type == A_SYM && a.a_w.w_sym) return outlet_anything(x, a.a_w.w_sym, argc - 1, argv + 1);
  return nullptr;
}

void *outlet_msg(t_outlet *x, t_symbol *cname, t_symbol *s, void *a, void *b) {
  if (!valid_outlet(x) || !s) return nullptr;
  MsgWalk walk;
  each_connection(x, [&](t_dll *d) {
    if (!is_inlet(d->d_x)) return true;
    t_object *owner = inlet_owner(static_cast<t_inlet *>(d->d_x));
    if (is_live(owner) && object_classname(owner) == cname) object_method(owner, s, a, b);
    return true;
  });
  return kRan;
}

void stdlist(t_object *x, t_symbol *s, t_atom_long argc, t_atom *argv) { list_to(x, s, argc, argv); }

void *stdfloat(t_object *x, double f) {
  return selector_call<IntFn>(egetfn(x, ps_int), x, atom_float_to_long(f));
}

void nomess(t_object *x, t_symbol *s) {
  if (!is_live(x)) error("bad receiver");
  else if (!s) object_error(x, "bad message");
  else object_error(x, "doesn't understand \"%s\"", s->s_name);
}

// ---- grab sends ----

void *substmess(t_object *x, t_outlet *from, t_outlet *first, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (!is_live(x)) {
    nomess(x, s);
    return nullptr;
  }
  Substitution subst(x, from, first);
  return typedmess(x, s, argc, argv);
}

void *outlet_substmess(t_outlet *x, t_outlet *first, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (!valid_outlet(x)) [[unlikely]] return bad_outlet("outlet_substmess");
  return run_send(x, s, argc, argv, [&](const Trace &) {
    each_connection(x, [&](t_dll *d) {
      grab_one(x, d->d_x, first, s, argc, argv);
      return true;
    });
  });
}

void *outlet_fanmess(t_outlet *x, t_outlet *first, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (!valid_outlet(x)) [[unlikely]] return bad_outlet("outlet_fanmess");
  return run_send(x, s, argc, argv, [&](const Trace &) {
    each_connection(x, [&](t_dll *d) {
      // A receiver that is an outlet (or an inlet passing everything to one) fans the grab out over
      // its own connections; any other receiver is grabbed directly.
      void *r = d->d_x;
      if (is_inlet(r) && is_outlet(inlet_target(static_cast<t_inlet *>(r)))) r = inlet_target(static_cast<t_inlet *>(r));
      if (is_outlet(r)) outlet_substmess(static_cast<t_outlet *>(r), first, s, argc, argv);
      else grab_one(x, r, first, s, argc, argv);
      return true;
    });
  });
}

// ---- depth, stack check and hooks ----

t_atom_long outlet_depth(void) { return t_depth; }

void outlet_setstackcheck(t_outlet_stackcheckfn fn) { s_stackcheck = fn ? fn : stackcheck_default; }

void outlet_setaborthandler(t_outlet_aborthandler fn) { s_aborthandler = fn ? fn : outlet_defaultabort; }

void outlet_defaultabort(t_sysexception *) {
  lockout_set(0);
  stackouch();
}

void outlet_setdebughooks(const t_outlet_debughooks *hooks) {
  s_debug = hooks ? *hooks : t_outlet_debughooks{};
}

YOL_END_C
