// Kernel-private side of outlets: the outlet and connection records, the connection check, the
// grab sends, the nesting depth of sends and the hooks through which the stack check, the abort
// handler and the message debugger join the sends.
#ifndef YOL_OUTLET_INTERNAL_H
#define YOL_OUTLET_INTERNAL_H

#include "yol/ext_outlet.h"

YOL_BEGIN_C

struct dll;

// An outlet: an object of the kernel class "outlet" (short header). Its methods "bang", "int",
// "float", "list" and "anything" are the sends, so an outlet can also receive and pass messages on.
struct outlet {
  t_messlist *o_messlist;   // short header
  t_ptr_uint o_magic;
  struct dll *o_dll;        // first (newest) connection
  t_object *o_owner;
  t_symbol *o_sym;          // message type; null for an untyped outlet
  struct inlet *o_srcinlet; // the inlet that forwards into this outlet (inlet_chain), or null
  struct outlet *o_next;    // the owner's next outlet (to the right)
  t_ptr_int o_flags;
  t_ptr_int o_cache[2];     // cleared whenever a connection is made or removed or its monitor changes;
                            // kept by substmess; the sends keep a single connection here (outlet.cpp),
                            // an outlet of the pool in its dense words too (the sends read those)
};

// A connection node: an object of the kernel class "dll" (full header), registered in no namespace.
// Outlets keep their connections in a chain of these from o_dll; inlets keep records of their
// sources in the same kind of chain (the outlet's connection node in d_x, the outlet in d_fn).
typedef struct dll {
  t_object d_ob;
  struct dll *d_next;
  struct dll *d_prev;
  void *d_x;          // receiver: an object or an inlet
  method d_fn;        // the receiver's method for the outlet's type; null for an untyped outlet
  t_ptr_int d_flags;  // DLL_FLAG_*
} t_dll;

enum {
  DLL_FLAG_MONITOR = 1,  // the object stored under "monitor" is notified of each delivery
  DLL_FLAG_BREAK = 2,    // the message debugger pauses at this connection
  DLL_FLAG_GONE = 4      // removed while a send may hold it: passed over, freed later (outlet_rm)
};

// ---- Classes ---------------------------------------------------------------------------------------

// Builds the outlet and connection classes (once; safe to call again). Every outlet call builds them
// on first use too, but start-up should call this on the main thread before other threads run.
void outlet_init(void);
t_mclass *outlet_getclass(void);
t_mclass *dll_getclass(void);
// 1 when x is a live outlet.
t_atom_long outlet_isoutlet(const void *x);

// ---- The outlet pool -----------------------------------------------------------------------------------
//
// Outlets are made in a stretch of address space of their own (outlet_pool.cpp): records
// kOutletPoolRecord bytes apart from g_outletpool.base, and in front of them a dense part with
// kOutletPoolWords bytes for each record, which holds a copy of the outlet's kept connection
// (o_cache), the words the common send reads, and after it a part of the same shape, the proxy
// words, which a kept delivery through a proxy reads (outlet.cpp). The dense words of the record at
// x lie at kOutletPoolBias + (x >> kOutletPoolShift), its proxy words kOutletPoolWordSpan bytes
// after them. Outlets made while the stretch cannot be had, once it is full, or while the pool is
// off (the default in sanitizer builds, whose leak checker would otherwise take every live record
// as a root) are heap blocks.

enum : t_ptr_size {
  kOutletPoolRecord = 128,
  kOutletPoolWords = 2 * sizeof(t_ptr_int),
  kOutletPoolSlots = t_ptr_size{1} << 20,
  kOutletPoolRecordSpan = kOutletPoolSlots * kOutletPoolRecord,
  kOutletPoolWordSpan = kOutletPoolSlots * kOutletPoolWords,
  kOutletPoolShift = 3,  // log2 of kOutletPoolRecord / kOutletPoolWords
  // Where the stretch is reserved (dense words first, then the proxy words, then the records):
  // low in the address space, where nothing is put unasked, so that a send finds an outlet's dense
  // words at a constant displacement from x >> kOutletPoolShift. Without that place there is no pool.
  kOutletPoolAddress = t_ptr_size{0x20000000},
  kOutletPoolBase = kOutletPoolAddress + 2 * kOutletPoolWordSpan,  // the first record
  kOutletPoolBias = kOutletPoolAddress - (kOutletPoolBase >> kOutletPoolShift)
};
static_assert(kOutletPoolRecord >> kOutletPoolShift == kOutletPoolWords, "the dense words' shift");
static_assert(kOutletPoolBias + kOutletPoolWordSpan < (t_ptr_size{1} << 31),
              "displacements the processor takes as they are");
// Set once, before any outlet is made. Until then no address lies within kOutletPoolRecordSpan
// bytes from base.
typedef struct _outletpool_map {
  t_ptr_uint base;  // the first record: kOutletPoolBase once the stretch is reserved
  t_ptr_uint bias;  // the first record's dense words less (base >> kOutletPoolShift): kOutletPoolBias
} t_outletpool_map;
extern t_outletpool_map g_outletpool;

// Reserves the stretch (once; outlet_init calls it).
void outletpool_init(void);
// A zeroed record of sizeof(t_outlet) bytes with its dense words zeroed; null when there is none or
// the pool is off.
void *outletpool_new(void);
// Gives a record back: 1 when x is one of the pool's, else 0 (nothing done).
t_atom_long outletpool_release(void *x);
// Bytes of the records in use with their dense words.
t_ptr_size outletpool_inuse(void);
// Switches making outlets in the pool on or off (for tests); records made meanwhile stay the pool's
// and go back to it when freed. Returns whether it was on.
t_atom_long outletpool_setenabled(t_atom_long on);

// ---- Making outlets and connection nodes -------------------------------------------------------------

// A new outlet typed s (null: untyped) at the head of the owner's outlets; with no owner it is linked
// nowhere. Null for an owner with a short header or without memory.
t_outlet *c_outlet_new(t_object *owner, t_symbol *s);
// The class's free function (run by freeobject): removes every connection, then unlinks the outlet
// from its owner ("outlet: %s: didn't find it" when it is not there).
void outlet_free(t_outlet *x);

// A new node linked in after `after` (when not null), with receiver and method; null without memory.
t_dll *dll_new(t_dll *after, void *receiver, method fn);
// A new node at the head of the chain *head.
t_dll *dll_push(t_dll **head, void *receiver, method fn);
// Unlinks the node from *head (moving the head on when it was first) and frees it.
void dll_remove(t_dll **head, t_dll *node);
// The class's free function: unlinks the node from its neighbours.
void dll_free(t_dll *x);

// ---- Connections removed during sends ----------------------------------------------------------------
//
// A walk of an outlet's connections holds the node it delivers through and the next one. A connection
// removed (outlet_rm) while the removing thread is inside a send, or on a thread other than the main
// one (the main thread's sends hold no region), or while another thread holds the timer region (the
// timer thread's poll, an outside engine's run and a private scheduler's run off the main thread
// send inside it), is unlinked at once and marked DLL_FLAG_GONE, keeping its next node, so that a
// walk holding it passes it over and goes on; it is freed later on the main thread outside every
// send with the timer region held, when no walk of any thread holds a node: at the next removal
// made there, or at the main tick (outlet_reclaim).

// Frees the connections removed meanwhile when the calling thread is the main thread outside every
// send and the timer region is free; else leaves them for the next time. On the main thread it also
// frees the monitors kept by outlet_freemonitor whose notices in progress then have all ended, and runs
// the relinks waiting for walks to end (outlet_relinklater) whose outlets no walk holds any more.
void outlet_reclaim(void);
// Connections removed and not freed yet, counted along their chain on the main thread, which alone
// frees them; on another thread 0, reported as a bug.
t_atom_long outlet_retiredcount(void);

// Frees a monitor object that is no longer attached to any connection (outlet_removemonitor, or its
// connections removed): at once when no thread is inside a monitor's notice, else at a main tick
// (outlet_reclaim) once the notices in progress then have ended, whatever notices began since. Another
// thread's send may have begun the monitor's notice before it was taken off; freeing it at once would
// free it under that notice.
void outlet_freemonitor(t_object *monitor);
// Monitors kept for the main tick.
t_atom_long outlet_keptmonitors(void);

// ---- Relinking a chain -------------------------------------------------------------------------------
//
// A walk goes on from the node it holds to that node's next one, so an outlet's chain may be put in
// another order (jbox_sort_outlet) only while no walk of it is open: relinked under a walk, the walk
// would skip receivers, reach some twice or reach one connected during the send.

// 1 when a send (or outlet_msg) of the calling thread is walking x's connections and may go on from
// a node it holds: a walk of a chain that had a second node when the walk began. A walk of a single
// connection goes on from none, so relinking under it (while it delivers) is sound.
t_atom_long outlet_walking(const t_outlet *x);
// Calls fn(arg, x) on the main thread once no walk of the main thread is open on x (at the main tick,
// outlet_reclaim); a later request for x replaces the earlier one, and freeing x drops it. fn
// relinks the chain under the timer region, as connecting does.
typedef void (*t_outlet_relinkfn)(void *arg, t_outlet *x);
void outlet_relinklater(t_outlet *x, t_outlet_relinkfn fn, void *arg);
// Drops the relinks waiting with that argument (what they would act on is going).
void outlet_relinkcancel(const void *arg);

// ---- Inspection ------------------------------------------------------------------------------------

t_atom_long outlet_ordinal(t_outlet *x);             // position among the owner's outlets; 0 without owner
void *outlet_get(t_outlet *x);                       // receiver of the first connection, or null
t_atom_long outlet_connected(t_outlet *x, t_object *o);  // 1 when a connection goes to o or one of its inlets

// The connection check: 0 accepted, 1 refused; report: post refusals (outlet_add) or stay silent.
t_atom_long outlet_docheck(t_outlet *x, t_object *receiver, t_atom_long report);

// ---- Further sends ----------------------------------------------------------------------------------

// Clears what the sends keep of the outlet's single connection: for a change of something the
// delivery reaches besides the connection itself (the target of the inlet it goes into).
void outlet_dropcache(t_outlet *x);

// outlet_anything without the receivers' "anything" methods.
void *outlet_anything_exact(t_outlet *x, t_symbol *s, t_atom_long argc, t_atom *argv);
// Grab sends: each receiving object (an inlet's owner) gets the message with its outlets standing in
// for the substitute outlets from first on (substmess).
void *outlet_substmess(t_outlet *x, t_outlet *first, t_symbol *s, t_atom_long argc, t_atom *argv);
void *outlet_fanmess(t_outlet *x, t_outlet *first, t_symbol *s, t_atom_long argc, t_atom *argv);
// Sends the message to x (typedmess) with x's outlets, from its first on, temporarily given the types
// and connections of the substitutes first, first->o_next ... (up to the sending outlet `from`, and
// at most OUTLET_SUBST_MAX outlets); restores them afterwards, also when the send is abandoned.
void *substmess(t_object *x, t_outlet *from, t_outlet *first, t_symbol *s, t_atom_long argc, t_atom *argv);
enum { OUTLET_SUBST_MAX = 60 };

// A "float" method that calls the object's "int" method with the value truncated toward zero
// (nothing when it has none).
void *stdfloat(t_object *x, double f);

// Reports a message the receiver has no method for: "doesn't understand \"%s\"" against it, "bad
// message" when there is no selector, "bad receiver" when x is no live object.
void nomess(t_object *x, t_symbol *s);

// ---- Nesting depth and stack overflow -------------------------------------------------------------
//
// Every send counts one level of nesting on the calling thread while it runs. When the depth is
// OUTLET_STACKCHECK_DEPTH or more and a multiple of OUTLET_STACKCHECK_PERIOD, the send asks the stack
// check whether the thread's stack is nearly used up; if so the depth goes back to 0, the outlet's
// owner is remembered (g_yol_overflow_owner) and the whole chain of sends is abandoned back to the
// thread's abort point, where the abort handler runs.

enum { OUTLET_STACKCHECK_DEPTH = 24, OUTLET_STACKCHECK_PERIOD = 4 };

t_atom_long outlet_depth(void);  // sends in progress on the calling thread

// The stack check the sends call (nonzero: nearly used up). Null restores the thread layer's own.
typedef t_atom_long (*t_outlet_stackcheckfn)(void);
void outlet_setstackcheck(t_outlet_stackcheckfn fn);
// The handler handed to the abort point after an overflow (the scheduler installs its own). Null
// restores the default, which clears the lockout flag and reports the overflow (stackouch).
struct _sysexception;
typedef void (*t_outlet_aborthandler)(struct _sysexception *record);
void outlet_setaborthandler(t_outlet_aborthandler fn);
void outlet_defaultabort(struct _sysexception *record);

// ---- Message debugger hooks --------------------------------------------------------------------------
//
// While g_outlet_trace.tracing is set, every send records itself on the calling thread's message
// stack through these hooks. The state bytes are written by the debugger and read without locks.

typedef struct _outlet_tracestate {
  t_uint8 tracing;      // tracing is on
  t_uint8 abort;        // an abort is requested: sends return early until the outermost one ends
  t_uint8 intraceloop;  // the debugger is paused inside a delivery: further sends are dropped
} t_outlet_tracestate;
extern t_outlet_tracestate g_outlet_trace;

typedef struct _outlet_debughooks {
  void *(*current)(void);  // the calling thread's message stack
  void (*push)(void *stack, t_outlet *x, t_symbol *s, t_atom_long argc, t_atom *argv);
  void (*target)(void *stack, t_outlet *x, t_dll *connection);  // before each delivery
  void (*pop)(void *stack, t_outlet *x);
  void (*abort_pop_check)(void *stack, t_outlet *x);
  void (*obliterate)(void *stack);  // empties the stack (after an overflow)
} t_outlet_debughooks;
// Installs the hooks (copied; null: none). Every hook may be null. Install before sends run.
void outlet_setdebughooks(const t_outlet_debughooks *hooks);

YOL_END_C

#endif
