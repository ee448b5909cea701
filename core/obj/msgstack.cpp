// The message stack and the message debugger: per-thread stacks of the sends in progress, the
// outlet hooks that record them, and the trace loop that pauses a delivery.
#include <mutex>

#include "obj/inlet_internal.h"
#include "obj/msgstack_internal.h"
#include "sched/abort_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_object.h"
#include "yol/ext_register.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

// Keeps a linked stack for each thread with one node per recorded outlet send, and can hold a
// delivery in the middle so that it can be inspected. The outlet code drives it through the hooks
// that build_classes installs: one pushes a node, one fills in the receiver for a connection, the
// others pop. The receiver hook may enter msg_stack_traceloop, which sends the application "run"
// and holds the delivery until that returns; the msg_debug functions set flags and send "quit".
// The stack belongs to its thread, but the stepping and ignoring flags and g_outlet_trace are
// shared, and pop_and_settle resets them when a stack empties.
extern "C" void wiretap_redraw(void) __attribute__((weak));

namespace {

t_class *s_stack_class = nullptr;
t_class *s_node_class = nullptr;
t_class *s_stats_class = nullptr;
t_hashtab *s_stacks = nullptr;  // every thread's stack, by thread id
std::mutex s_stacks_mutex;
// Set by the thread's first msg_stack_current; functions that only inspect read it directly, so
// asking creates no stack.
thread_local t_msg_stack *t_current = nullptr;

// While 1, delivery pauses at the next receiver whether or not its connection carries
// DLL_FLAG_BREAK.
t_uint8 s_stepping = 0;
t_uint8 s_ignoring = 0;  // breakpoints ignored until the stack empties
t_uint8 s_waiting = 0;   // a request waits for tracing to come on
t_msgstack_apphooks s_app{};

t_symbol *s_modified, *s_stack_ns, *s_none;

// The step through void (*)(void) avoids compiler warnings about casts between unlike function
// types.
template <typename F>
method as_method(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}

// The watchpoints' look depends on whether tracing is on: the application's hook when it gave one,
// else the watchpoints' own redraw when the patcher library is linked in.
void redraw_watchpoints() {
  if (s_app.redraw_watchpoints)
    s_app.redraw_watchpoints();
  else if (wiretap_redraw)
    wiretap_redraw();
}

// The client count only decides whether to notify; it does not record who the clients are.
void tell_clients(t_msg_stack *x) {
  if (x->clients > 0) object_notify(x, s_modified, nullptr);
}

// ---- the classes ----

void *stack_new() {
  auto *x = static_cast<t_msg_stack *>(object_alloc(s_stack_class));
  if (!x) return nullptr;
  // The id is taken from the running thread, so a stack must be created on the thread it will
  // serve.
  x->thread = systhread_self();
  systhread_mutex_new(&x->mutex, 0);
  return x;
}
// The nodes go before the mutex because msg_stack_pop locks it for each one.
void stack_free(t_msg_stack *x) {
  msg_stack_obliterate(x);
  systhread_mutex_free(x->mutex);
}
t_msg_stack_node *stack_getbase(t_msg_stack *x) { return x->bottom; }
t_msg_stack_node *stack_gettop(t_msg_stack *x) { return msg_stack_top(x); }
void stack_addclient(t_msg_stack *x) { x->clients++; }
void stack_removeclient(t_msg_stack *x) {
  if (x->clients > 0) x->clients--;
}

void node_free(t_msg_stack_node *x) {
  if (x->argv) sysmem_freeptr(x->argv);
  x->argv = nullptr;
}
// Counts from this node upward: the bottom node gives the whole depth, the top node gives 1.
t_atom_long node_getsize(t_msg_stack_node *x) {
  t_atom_long n = 0;
  for (t_msg_stack_node *p = x; p; p = p->above) n++;
  return n;
}
// Index 0 is this node and higher indices lie above it. With two nodes, n = 2 steps off the end
// with n at 0 and answers null; with three, the last test takes n to -1 and the third node is
// answered. A negative index answers this node.
t_msg_stack_node *node_getindex(t_msg_stack_node *x, t_atom_long n) {
  t_msg_stack_node *p = x;
  while (p && n-- > 0) p = p->above;
  return n < 0 ? p : nullptr;
}
t_object *node_getsrc(t_msg_stack_node *x) { return x->src; }
t_object *node_getdst(t_msg_stack_node *x) { return x->dst; }

// Gives the getter's result buffer room for n atoms (the caller's, when big enough).
t_yol_err result_room(t_atom_long n, t_atom_long *argc, t_atom **argv) {
  if (*argc >= n && *argv) {
    *argc = n;
    return YOL_ERR_NONE;
  }
  // Count and pointer are cleared so that the caller's short buffer is not taken as the
  // destination.
  char alloced = 0;
  *argc = 0;
  *argv = nullptr;
  // At least one atom is requested even for an empty result; the count is set back to n
  // afterwards.
  if (atom_alloc_array(n > 0 ? n : 1, argc, argv, &alloced) != YOL_ERR_NONE) return YOL_ERR_OUT_OF_MEM;
  *argc = n;
  return YOL_ERR_NONE;
}
t_yol_err one_symbol(t_symbol *s, t_atom_long *argc, t_atom **argv) {
  t_yol_err r = result_room(1, argc, argv);
  if (r == YOL_ERR_NONE) atom_setsym(*argv, s ? s : s_none);
  return r;
}

t_object *patcher_of(t_object *o) {
  if (!o) return nullptr;
  t_object *p = nullptr;
  // For "#P" the lookup reports success even when the record field is null, hence the separate
  // test of p before falling back to the attribute.
  if (object_obex_lookup(o, gensym("#P"), &p) == YOL_ERR_NONE && p) return p;
  return object_attr_getobj(o, gensym("patcher"));
}

t_yol_err get_classsym(t_msg_stack_node *x, t_object *, t_atom_long *argc, t_atom **argv) {
  return one_symbol(x->dst ? object_classname(x->dst) : s_none, argc, argv);
}
t_yol_err get_senderclasssym(t_msg_stack_node *x, t_object *, t_atom_long *argc, t_atom **argv) {
  return one_symbol(x->src ? object_classname(x->src) : s_none, argc, argv);
}
t_yol_err get_messagesym(t_msg_stack_node *x, t_object *, t_atom_long *argc, t_atom **argv) {
  return one_symbol(x->sel, argc, argv);
}
// Answers a copy, so the result stays usable after the node is popped and its atoms are freed.
t_yol_err get_arguments(t_msg_stack_node *x, t_object *, t_atom_long *argc, t_atom **argv) {
  t_yol_err r = result_room(x->argc, argc, argv);
  if (r == YOL_ERR_NONE && x->argc > 0) sysmem_copyptr(x->argv, *argv, x->argc * static_cast<t_atom_long>(sizeof(t_atom)));
  return r;
}
t_yol_err get_patchersym(t_msg_stack_node *x, t_object *, t_atom_long *argc, t_atom **argv) {
  t_object *p = patcher_of(x->dst);
  t_symbol *name = p ? object_attr_getsym(p, gensym("name")) : nullptr;
  return one_symbol(name && name != gensym("") ? name : s_none, argc, argv);
}
t_yol_err get_breakpoint(t_msg_stack_node *x, t_object *, t_atom_long *argc, t_atom **argv) {
  t_yol_err r = result_room(1, argc, argv);
  if (r != YOL_ERR_NONE) return r;
  // Only the trace loop fills in this number. 0 stands for no watchpoint and is answered as a
  // symbol, which is why the attribute has type atom.
  if (x->watchpoint)
    atom_setlong(*argv, x->watchpoint);
  else
    atom_setsym(*argv, gensym(""));
  return r;
}

void add_readonly(t_class *c, const char *name, t_symbol *type, method getter, const char *label) {
  // Both opaque flags keep the attribute from being set, by code as well as by users; no setter is
  // given.
  class_addattr(c, attribute_new(name, type, ATTR_SET_OPAQUE | ATTR_SET_OPAQUE_USER, getter, nullptr));
  class_attr_addattr_parse(c, name, "label", gensym("symbol"), 0, label);
}

void build_classes() {
  s_modified = gensym("modified");
  s_stack_ns = gensym("stack");
  s_none = gensym("<none>");

  t_class *c = class_new("msg_stack", as_method(stack_new), as_method(stack_free), sizeof(t_msg_stack), nullptr, 0);
  // A_CANT entries are called directly with C arguments and results, so these methods can pass raw
  // node pointers.
  class_addmethod(c, as_method(stack_getbase), "getstackbase", A_CANT, 0);
  class_addmethod(c, as_method(stack_gettop), "getstacktop", A_CANT, 0);
  class_addmethod(c, as_method(stack_addclient), "addclient", A_CANT, 0);
  class_addmethod(c, as_method(stack_removeclient), "removeclient", A_CANT, 0);
  class_register(CLASS_NOBOX, c);
  s_stack_class = c;

  // There is no constructor because msg_stack_push allocates and fills the nodes itself.
  c = class_new("msg_stack_node", nullptr, as_method(node_free), sizeof(t_msg_stack_node), nullptr, 0);
  class_addmethod(c, as_method(node_getsize), "getsize", A_CANT, 0);
  class_addmethod(c, as_method(node_getindex), "getindex", A_CANT, 0);
  class_addmethod(c, as_method(node_getsrc), "getsrc", A_CANT, 0);
  class_addmethod(c, as_method(node_getdst), "getdst", A_CANT, 0);
  add_readonly(c, "classsym", gensym("symbol"), as_method(get_classsym), "\"Target Class\"");
  add_readonly(c, "messagesym", gensym("symbol"), as_method(get_messagesym), "\"Message Name\"");
  add_readonly(c, "arguments", gensym("atom"), as_method(get_arguments), "\"Message Arguments\"");
  add_readonly(c, "patchersym", gensym("symbol"), as_method(get_patchersym), "\"Patcher Name\"");
  add_readonly(c, "breakpoint", gensym("atom"), as_method(get_breakpoint), "\"Watchpoint Number\"");
  add_readonly(c, "senderclasssym", gensym("symbol"), as_method(get_senderclasssym), "\"Sender Class\"");
  class_register(CLASS_NOBOX, c);
  s_node_class = c;

  c = class_new("msg_stack_stats", nullptr, nullptr, sizeof(t_object) + 4 * sizeof(void *), nullptr, 0);
  class_register(CLASS_NOBOX, c);
  s_stats_class = c;

  s_stacks = hashtab_new(0);
  hashtab_flags(s_stacks, CONTAINER_FLAG_REF);
  // This s_thing holds a function pointer, not an object: whoever finds it must cast and call it,
  // never send it a message.
  gensym("__MSG_STACK_CURRENT__")->s_thing = reinterpret_cast<t_object *>(as_method(msg_stack_current));

  // The order must match the fields of t_outlet_debughooks. The lambdas capture nothing, so they
  // convert to plain function pointers.
  const t_outlet_debughooks hooks = {
      [] { return static_cast<void *>(msg_stack_current()); },
      message_debug_push_outlet,
      message_debug_outlet_target,
      message_debug_pop_outlet,
      message_debug_abort_pop_check,
      [](void *stack) { msg_stack_obliterate(static_cast<t_msg_stack *>(stack)); },
  };
  outlet_setdebughooks(&hooks);
}

void ensure_init() {
  // Threads arriving during the first call wait until the classes exist. build_classes must not
  // reach ensure_init itself, or it would wait for its own completion.
  static std::once_flag once;
  std::call_once(once, build_classes);
}

// The position of an outlet among its owner's outlets, from 0 at the left.
t_atom_long outlet_position(t_outlet *x) {
  // 0 is also the answer for a missing outlet or owner, so it does not prove that the outlet is
  // the leftmost.
  if (!x || !x->o_owner) return 0;
  t_atom_long i = 0;
  for (t_outlet *o = reinterpret_cast<t_outlet *>(x->o_owner->o_outlet); o; o = o->o_next, i++)
    if (o == x) return i;
  return 0;
}

t_object *application_object() { return gensym("yolapplication")->s_thing; }

void pop_and_settle(t_msg_stack *x) {
  msg_stack_pop(x);
  tell_clients(x);
  // With three nested sends the first two pops stop here; the third empties the stack and ends
  // stepping, abort and ignoring together.
  if (x->top) return;
  s_stepping = 0;
  g_outlet_trace.abort = 0;
  if (s_ignoring) {
    s_ignoring = 0;
    // Ignoring breakpoints also ends tracing once the stack is empty; this completes a
    // trace_enable(0) made during a pause.
    g_outlet_trace.tracing = 0;
    redraw_watchpoints();
  }
}

}  // namespace

YOL_BEGIN_C

void msg_stack_init(void) { ensure_init(); }

// On a failed allocation t_current stays null, so the next call tries again.
t_msg_stack *msg_stack_current(void) {
  if (t_current) return t_current;
  ensure_init();
  auto *x = static_cast<t_msg_stack *>(stack_new());
  if (!x) return nullptr;
  object_register(s_stack_ns, symbol_unique(), x);
  // The table is keyed by symbols, so the thread id is turned into text first.
  char key[32];
  snprintf_zero(key, sizeof key, "%p", reinterpret_cast<void *>(x->thread));
  {
    std::lock_guard<std::mutex> lock(s_stacks_mutex);
    hashtab_store(s_stacks, gensym(key), &x->ob);
  }
  t_current = x;
  return x;
}

t_msg_stack_node *msg_stack_push(t_msg_stack *x, t_object *receiver, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (!x) return nullptr;
  ensure_init();
  auto *n = static_cast<t_msg_stack_node *>(object_alloc(s_node_class));
  if (!n) return nullptr;
  n->sel = s;
  n->dst = receiver;
  if (argc > MSG_STACK_MAXATOMS) argc = MSG_STACK_MAXATOMS;
  // The atoms are copied because the node may be read after the caller's array has changed. argc
  // is recorded only once the copy exists, so the getters never read atoms that are not there.
  if (argc > 0 && argv) {
    n->argv = static_cast<t_atom *>(sysmem_newptr(argc * static_cast<t_atom_long>(sizeof(t_atom))));
    if (n->argv) {
      sysmem_copyptr(argv, n->argv, argc * static_cast<t_atom_long>(sizeof(t_atom)));
      n->argc = argc;
    }
  }
  // The node gets a unique name only when a client might look it up, which spares untended sends
  // the cost.
  if (x->clients > 0) object_register(s_stack_ns, symbol_unique(), n);
  // Both ends and both links change under the lock. A first node becomes bottom as well as top.
  systhread_mutex_lock(x->mutex);
  n->below = x->top;
  if (x->top)
    x->top->above = n;
  else
    x->bottom = n;
  x->top = n;
  systhread_mutex_unlock(x->mutex);
  return n;
}

void msg_stack_pop(t_msg_stack *x) {
  if (!x) return;
  systhread_mutex_lock(x->mutex);
  t_msg_stack_node *n = x->top;
  if (n) {
    x->top = n->below;
    if (x->top)
      x->top->above = nullptr;
    else
      x->bottom = nullptr;
  }
  systhread_mutex_unlock(x->mutex);
  // Freed after unlocking, so node_free and anything else the free sets off do not run with the
  // mutex held.
  if (n) object_free(n);
}

// Unlike pop_and_settle this tells no clients and leaves the debugger's flags alone.
void msg_stack_obliterate(t_msg_stack *x) {
  if (!x) return;
  while (x->top) msg_stack_pop(x);
}

// The lock covers reading the pointer only; the node is valid until it is popped.
t_msg_stack_node *msg_stack_top(t_msg_stack *x) {
  if (!x) return nullptr;
  systhread_mutex_lock(x->mutex);
  t_msg_stack_node *n = x->top;
  systhread_mutex_unlock(x->mutex);
  return n;
}

t_atom_long msg_stack_objectcount(void) {
  t_msg_stack *x = t_current;
  if (!x) return 0;
  t_atom_long n = 0;
  for (t_msg_stack_node *p = x->bottom; p; p = p->above) n++;
  return n;
}

// Looks at the bottom node's sender and at the receiver of each node in the calling thread's
// stack; senders higher up are not compared.
t_atom_long msg_stack_contains_object(t_object *o) {
  t_msg_stack *x = t_current;
  if (!x || !x->bottom || !o) return 0;
  if (x->bottom->src == o) return 1;
  for (t_msg_stack_node *p = x->bottom; p; p = p->above)
    if (p->dst == o) return 1;
  return 0;
}

// The receiver is still unknown here: one outlet may have several connections, and
// message_debug_outlet_target sets dst for the one at hand.
void message_debug_push_outlet(void *stack, t_outlet *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  t_msg_stack_node *n = msg_stack_push(static_cast<t_msg_stack *>(stack), nullptr, s, argc, argv);
  if (!n) return;
  n->src = x ? x->o_owner : nullptr;
  n->outlet = outlet_position(x);
}

void message_debug_outlet_target(void *stack, t_outlet *, t_dll *connection) {
  auto *x = static_cast<t_msg_stack *>(stack);
  if (!x || !x->top || !connection) return;
  void *to = connection->d_x;
  // A connection may end at an inlet object; the node then shows the object that owns the inlet.
  x->top->dst = inlet_isinlet(to) ? inlet_owner(static_cast<struct inlet *>(to)) : static_cast<t_object *>(to);
  tell_clients(x);
  // Ignoring silences marked connections only; stepping pauses even then.
  if (((connection->d_flags & DLL_FLAG_BREAK) && !s_ignoring) || s_stepping) {
    msg_stack_traceloop(x);
    tell_clients(x);
  }
}

void message_debug_pop_outlet(void *stack, t_outlet *) {
  auto *x = static_cast<t_msg_stack *>(stack);
  if (x && x->top) pop_and_settle(x);
}

void message_debug_abort_pop_check(void *stack, t_outlet *o) {
  auto *x = static_cast<t_msg_stack *>(stack);
  // Pops only when the top entry was sent by this outlet's owner, so another object's entry stays.
  if (x && x->top && o && x->top->src == o->o_owner) pop_and_settle(x);
}

// The delivery is held simply because this function does not return to the hook before "run" does.
void msg_stack_traceloop(t_msg_stack *x) {
  if (t_object *app = gensym("yol")->s_thing) {
    t_atom av[2];
    atom_setlong(av, 0);
    atom_setlong(av + 1, 1);
    object_method_typed(app, gensym("showdebugger"), 2, av, nullptr);
  }
  // Must be set before "run": msg_debug_step does nothing while it is 0. Stepping goes on too, so
  // a plain step pauses again at the next receiver.
  g_outlet_trace.intraceloop = 1;
  s_stepping = 1;
  tell_clients(x);

  t_msg_stack_node *n = x->top;
  t_object *cord = nullptr;
  if (n && n->dst) {
    if (t_object *p = patcher_of(n->dst)) {
      // Finds the line between sender and receiver, to pulsate it during the pause and to read its
      // watchpoint number.
      cord = static_cast<t_object *>(object_method(p, gensym("linefromobjects"), n->src, n->dst,
                                                   reinterpret_cast<void *>(n->words[0]),
                                                   reinterpret_cast<void *>(n->words[1])));
      if (cord) {
        object_method(cord, gensym("pulsate"), reinterpret_cast<void *>(1));
        t_object *tap = object_attr_getobj(cord, gensym("wiretap"));
        n->watchpoint = tap ? object_attr_getlong(tap, gensym("id")) : 0;
      }
    }
  }

  if (t_object *app = application_object()) object_method(app, gensym("run"));

  // If the application began quitting during the pause, the abort flag is raised for the held
  // delivery and the quit is asked for again.
  if (s_app.quitting && s_app.quitting()) {
    s_stepping = 0;
    g_outlet_trace.abort = 1;
    if (s_app.quit) s_app.quit();
  } else if (cord) {
    object_method(cord, gensym("pulsate"), reinterpret_cast<void *>(0));
  }
  g_outlet_trace.intraceloop = 0;
}

void msg_debug_step(void) {
  // Outside a pause "quit" would reach the application itself instead of ending the trace loop.
  if (!g_outlet_trace.intraceloop) return;
  if (t_object *app = application_object()) object_method(app, gensym("quit"));
}

void msg_debug_continue(void) {
  // With stepping off, the next pause needs a connection marked DLL_FLAG_BREAK.
  s_stepping = 0;
  msg_debug_step();
}

void msg_debug_autocontinue(void) {
  // Tested first because msg_debug_canstep reads the flag cleared next.
  if (!msg_debug_canstep()) return;
  s_stepping = 0;
  s_ignoring = 1;
  msg_debug_step();
}

void msg_debug_abort(void) {
  s_stepping = 0;
  // Raised before the loop is ended, so it is already set when the held delivery resumes.
  g_outlet_trace.abort = 1;
  msg_debug_step();
}

void msg_debug_pause(void) {
  if (g_outlet_trace.tracing) s_stepping = 1;
}

t_atom_long msg_debug_canstep(void) { return s_stepping && g_outlet_trace.intraceloop ? 1 : 0; }

t_atom_long msg_debug_canpause(void) { return g_outlet_trace.tracing && msg_stack_objectcount() > 0 ? 1 : 0; }

void trace_enable(t_atom_long on) {
  ensure_init();
  // Reduced to 0 or 1 so that it compares with the tracing flag: 5 becomes 1.
  const t_uint8 want = on ? 1 : 0;
  if (want && critical_overdrive()) critical_setoverdrive(0);
  if (want == g_outlet_trace.tracing) return;
  if (s_app.menucheck) s_app.menucheck(gensym("traceenable"), want);
  if (s_app.menuenable) s_app.menuenable(gensym("overdrive"), !want);
  s_waiting = 0;
  // During a pause tracing is not cleared at once; pop_and_settle does that when the stack has
  // emptied.
  if (!want && g_outlet_trace.intraceloop) {
    msg_debug_autocontinue();
    return;
  }
  g_outlet_trace.tracing = want;
  redraw_watchpoints();
}

void msg_stack_setapphooks(const t_msgstack_apphooks *hooks) { s_app = hooks ? *hooks : t_msgstack_apphooks{}; }

t_atom_long msg_debug_stepping(void) { return s_stepping; }
t_atom_long msg_debug_ignoring(void) { return s_ignoring; }

YOL_END_C
