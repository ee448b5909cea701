// The messages of the class "sysmidi": port settings, port creation and deletion by request,
// forwarding to the drivers, port information, and the direct calls of the application receiver.
#include <strings.h>

#include "sysmidi_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_qelem.h"
#include "yol/ext_symbol.h"

namespace {

using S = t_symbol;
using L = t_atom_long;

// Works only while the object header is the first member of t_mididriver, since p_driver holds the
// driver as a plain object. A null driver stays null, which portinfo relies on.
t_mididriver *driver_of(t_midiportinfo *p) { return reinterpret_cast<t_mididriver *>(p->p_driver); }

// The settings do nothing without a driver or a port.
t_midiportinfo *settable(t_sysmidi *x, t_midiportinfo *p) { return sysmidi_hasdriver() ? p : nullptr; }
// Indexes count from 0 in list order. A negative index finds no port, and the setters below then
// do nothing and report nothing.
t_midiportinfo *by_index(t_sysmidi *x, L index, L input) { return settable(x, sysmidi_indextoport(index, input)); }
t_midiportinfo *by_name(t_sysmidi *x, S *name, L input) { return settable(x, sysmidi_nametoport(x, name, input)); }
// Symbols are unique, so comparing pointers is enough. Whatever symbol is not "innum" selects the
// output ports, misspellings included.
L is_input(S *which) { return which == gensym("innum") ? 1 : 0; }

// Stores the new state before telling the driver and sends the previous one along, so the driver's
// method can read both: the new value from the port, the old one from the argument. The value is
// cut to 8 bits, so 256 is stored as 0. A port without a driver just keeps the setting.
void set_enable(t_midiportinfo *p, L value) {
  if (!p) return;
  const t_uint8 previous = p->p_enable;
  p->p_enable = static_cast<t_uint8>(value);
  t_object *d = p->p_driver;
  if (!d) return;
  if (zgetfn(d, gensym("portenable")))
    object_method(d, gensym("portenable"), p, reinterpret_cast<void *>(static_cast<t_ptr_int>(previous)));
  else
    getfn(d, gensym("portenable"));  // reports what is missing
}

// Numbers the ports by their place in the list, inputs and then outputs, each direction counting
// from 0 again. The third port of a direction gets offset 32 (16 * 2) and abbreviation 3, the
// letter c. Earlier settings are overwritten, for disabled ports too.
void m_autosetup(t_sysmidi *x) {
  for (L input = 1; input >= 0; --input) {
    L n = 0;
    // The callback is a plain function pointer, so the lambda cannot capture; the running count
    // travels through the argument instead.
    sysmidi_iterate(
        [](t_midiportinfo *p, void *arg) {
          L &i = *static_cast<L *>(arg);
          p->p_offset = static_cast<t_int16>(16 * i);
          p->p_abbrev = static_cast<t_int16>(i + 1);
          ++i;
        },
        &n, input);
  }
  midisetup_invalidate();
}

void m_revert(t_sysmidi *) { post("sysmidi: revert"); }

// Asks each driver for its own dialog. Drivers that lack the message are passed over silently.
void m_systemsetup(t_sysmidi *x) {
  for (L i = 0, n = linklist_getsize(x->s_drivers); i < n; ++i) {
    auto *d = static_cast<t_object *>(linklist_getindex(x->s_drivers, i));
    if (d && zgetfn(d, gensym("setupdialog"))) object_method(d, gensym("setupdialog"));
  }
}

void open_later(t_sysmidi *, S *, L, t_atom *) { sysmidi_setup(); }
// The message may arrive on the scheduler's thread, while the window has to be opened on the main
// one; defer_low queues the call there.
void m_open(t_sysmidi *x) { defer_low(x, yol_method(open_later), nullptr, 0, nullptr); }

// The value is a letter's number: 1 is a, 2 is b, and 0 means no letter. Nothing here keeps two
// ports from sharing one; a look-up by abbreviation then finds the one earlier in the list.
void m_abbrev(t_sysmidi *x, S *which, L index, L value) {
  if (t_midiportinfo *p = by_index(x, index, is_input(which))) p->p_abbrev = static_cast<t_int16>(value);
}
void m_offset(t_sysmidi *x, S *which, L index, L value) {
  if (t_midiportinfo *p = by_index(x, index, is_input(which))) p->p_offset = static_cast<t_int16>(value);
}
void m_portabbrev(t_sysmidi *x, S *which, S *name, L value) {
  if (t_midiportinfo *p = by_name(x, name, is_input(which))) p->p_abbrev = static_cast<t_int16>(value);
}
void m_portoffset(t_sysmidi *x, S *which, S *name, L value) {
  if (t_midiportinfo *p = by_name(x, name, is_input(which))) p->p_offset = static_cast<t_int16>(value);
}
// The last argument is optional and 0 when left out, which means an input port. Its sense is the
// reverse of the input flag used elsewhere, hence the swap.
void m_portenable(t_sysmidi *x, S *name, L value, L output) { set_enable(by_name(x, name, output ? 0 : 1), value); }
void m_enable(t_sysmidi *x, L index, L value) { set_enable(by_index(x, index, 1), value); }
void m_outenable(t_sysmidi *x, L index, L value) { set_enable(by_index(x, index, 0), value); }
void m_driverselect(t_sysmidi *, S *) {}

// The port name of a request, or null after the error.
S *request_name(S *s, L argc, t_atom *argv) {
  if (argc < 1 || !argv) {
    error("sysmidi: %s: missing arguments", s->s_name);
    return nullptr;
  }
  if (atom_gettype(argv) != A_SYM) {
    error("sysmidi: %s: bad arguments", s->s_name);
    return nullptr;
  }
  return atom_getsym(argv);
}

// Serves both creation messages. The selector gives the direction and is also the message the
// driver must understand, so it has to reach the driver unchanged.
void m_createport(t_sysmidi *x, S *s, L argc, t_atom *argv) {
  const L input = s == gensym("createinport") ? 1 : 0;
  S *name = request_name(s, argc, argv);
  if (!name) return;
  // Names must be unique within one direction only; an input and an output may share a name.
  if (sysmidi_nametoport(x, name, input)) {
    error("sysmidi: %s: port %s already exists", s->s_name, name->s_name);
    return;
  }
  // A second argument that is not a symbol counts as left out and selects the default driver.
  S *drivername = argc > 1 && atom_gettype(argv + 1) == A_SYM ? atom_getsym(argv + 1) : gensym(SYSMIDI_DEFAULT_DRIVER);
  t_mididriver *driver = nullptr;
  // Stops at the first driver whose name matches, ignoring case. Drivers without a name can't be
  // chosen.
  for (L i = 0, n = linklist_getsize(x->s_drivers); i < n && !driver; ++i) {
    auto *d = static_cast<t_mididriver *>(linklist_getindex(x->s_drivers, i));
    if (d && d->d_name && strcasecmp(d->d_name->s_name, drivername->s_name) == 0) driver = d;
  }
  if (!driver) {
    error("sysmidi: %s: no driver %s", s->s_name, drivername->s_name);
    return;
  }
  if (!zgetfn(&driver->d_ob, s)) {
    error("sysmidi: %s: %s does not support dynamic port creation", s->s_name, driver->d_name->s_name);
    return;
  }
  // The driver gets the whole argument list, port name and driver name included. Nothing is added
  // to the port list here; that is left to the driver's method.
  object_method_typed(&driver->d_ob, s, argc, argv, nullptr);
}

// Deletion needs the driver's consent: the port is marked and removed only after the driver has
// set a nonzero answer.
void m_deleteport(t_sysmidi *x, S *s, L argc, t_atom *argv) {
  const L input = s == gensym("deleteinport") ? 1 : 0;
  S *name = request_name(s, argc, argv);
  if (!name) return;
  t_midiportinfo *p = sysmidi_nametoport(x, name, input);
  if (!p) {
    error("sysmidi: %s: no port %s", s->s_name, name->s_name);
    return;
  }
  if (!p->p_driver || !zgetfn(p->p_driver, s)) {
    error("sysmidi: %s: driver doesn't delete ports", s->s_name);
    return;
  }
  // Starting from 0 makes a driver that never writes an answer count as refusing. The driver
  // writes through the pointer, so its type must stay 16 bits wide.
  t_int16 answer = 0;
  object_method(p->p_driver, s, p, reinterpret_cast<void *>(static_cast<t_ptr_int>(input)), &answer);
  if (!answer) {
    error("sysmidi: %s: port %s cannot be deleted", s->s_name, name->s_name);
    return;
  }
  // The sweep frees every marked port of this direction, so p must not be touched after it.
  p->p_deletemark = 1;
  sysmidi_deletemarked(input);
}

void forward_to_driver(t_object *d, S *s, L argc, t_atom *argv) { object_method_typed(d, s, argc, argv, nullptr); }

// The first symbol is the selector and the rest are its arguments: "driver foo 1 2" sends foo with
// 1 and 2 to each driver that has a method foo. The others are skipped without an error.
void m_driver(t_sysmidi *x, S *, L argc, t_atom *argv) {
  if (argc < 1 || !argv) return;
  if (atom_gettype(argv) != A_SYM) {
    error("sysmidi_driver: bad message");
    return;
  }
  S *sel = atom_getsym(argv);
  // Ports are opened before anything is forwarded. Once they have been opened, this call returns
  // at once.
  sysmidi_openports();
  for (L i = 0, n = linklist_getsize(x->s_drivers); i < n; ++i) {
    auto *d = static_cast<t_object *>(linklist_getindex(x->s_drivers, i));
    if (d && zgetfn(d, sel)) defer(d, yol_method(forward_to_driver), sel, static_cast<short>(argc - 1), argv + 1);
  }
}

// Answers by message rather than by return value: the object bound to the receiver symbol gets
// "infolist" with seven atoms in a fixed order. An unknown port is reported, whereas a receiver
// with nothing bound to it ends the request silently.
void portinfo(t_sysmidi *x, S *name, S *receiver, L input) {
  t_midiportinfo *p = sysmidi_nametoport(x, name, input);
  if (!p) {
    error(input ? "sysmidi: inportinfo: no port %s" : "sysmidi: outportinfo: no port %s", name->s_name);
    return;
  }
  t_object *to = receiver ? receiver->s_thing : nullptr;
  if (!to) return;
  t_mididriver *d = driver_of(p);
  t_atom av[7];
  atom_setsym(av, p->p_name);
  // The driver's name falls back to an empty symbol, so the later atoms keep their positions.
  atom_setsym(av + 1, d && d->d_name ? d->d_name : gensym(""));
  atom_setlong(av + 2, p->p_id);
  atom_setlong(av + 3, p->p_abbrev);
  atom_setlong(av + 4, p->p_offset);
  atom_setlong(av + 5, p->p_enable);
  atom_setlong(av + 6, p->p_byrequest);
  typedmess(to, gensym("infolist"), 7, av);
}
void m_inportinfo(t_sysmidi *x, S *name, S *receiver) { portinfo(x, name, receiver, 1); }
void m_outportinfo(t_sysmidi *x, S *name, S *receiver) { portinfo(x, name, receiver, 0); }

// Hands out the system's own list, not a copy, so a caller must neither free nor change it.
t_linklist *m_getinports(t_sysmidi *x) { return x->s_inports; }
t_linklist *m_getoutports(t_sysmidi *x) { return x->s_outports; }

// The application receiver reaches these by selector.
void m_listinfo(t_sysmidi *) { sysmidi_listinfo(); }
void m_setup(t_sysmidi *) { sysmidi_setup(); }

// Every message answers null: a message-text file (a preference file) ends with the answer of its
// last message, which its reader takes for what the file made.
template <auto F>
struct Null;
// Deduces the parameter list from F, so the wrapper has exactly the arguments the dispatcher
// passes. Only functions returning void match; wrapping one that returns a value fails to compile,
// as the general template has no body.
template <class... A, void (*F)(A...)>
struct Null<F> {
  static void *call(A... a) {
    F(a...);
    return nullptr;
  }
};
template <auto F>
method answering_null() {
  return yol_method(&Null<F>::call);
}

}  // namespace

YOL_BEGIN_C

void sysmidi_addmessages(t_class *c) {
  // The types listed for each message must agree with the method's parameters after the object,
  // and a 0 ends the list.
  class_addmethod(c, answering_null<m_autosetup>(), "autosetup", 0);
  class_addmethod(c, answering_null<m_revert>(), "revert", 0);
  class_addmethod(c, answering_null<m_systemsetup>(), "systemsetup", 0);
  class_addmethod(c, answering_null<m_open>(), "open", 0);
  class_addmethod(c, answering_null<m_abbrev>(), "abbrev", A_SYM, A_LONG, A_LONG, 0);
  class_addmethod(c, answering_null<m_offset>(), "offset", A_SYM, A_LONG, A_LONG, 0);
  class_addmethod(c, answering_null<m_portabbrev>(), "portabbrev", A_SYM, A_SYM, A_LONG, 0);
  class_addmethod(c, answering_null<m_portoffset>(), "portoffset", A_SYM, A_SYM, A_LONG, 0);
  class_addmethod(c, answering_null<m_portenable>(), "portenable", A_SYM, A_LONG, A_DEFLONG, 0);
  class_addmethod(c, answering_null<m_enable>(), "enable", A_LONG, A_LONG, 0);
  class_addmethod(c, answering_null<m_outenable>(), "outenable", A_LONG, A_LONG, 0);
  class_addmethod(c, answering_null<m_driverselect>(), "driverselect", A_DEFSYM, 0);
  class_addmethod(c, answering_null<m_createport>(), "createinport", A_GIMME, 0);
  class_addmethod(c, answering_null<m_createport>(), "createoutport", A_GIMME, 0);
  class_addmethod(c, answering_null<m_deleteport>(), "deleteinport", A_GIMME, 0);
  class_addmethod(c, answering_null<m_deleteport>(), "deleteoutport", A_GIMME, 0);
  class_addmethod(c, answering_null<m_driver>(), "driver", A_GIMME, 0);
  class_addmethod(c, answering_null<m_inportinfo>(), "inportinfo", A_SYM, A_SYM, 0);
  class_addmethod(c, answering_null<m_outportinfo>(), "outportinfo", A_SYM, A_SYM, 0);
  // These two are registered without the wrapper because their answer, the list, is what the
  // caller wants. A_CANT keeps them out of reach of patcher messages; they are called from C only.
  class_addmethod(c, yol_method(m_getinports), "getinports", A_CANT, 0);
  class_addmethod(c, yol_method(m_getoutports), "getoutports", A_CANT, 0);
  class_addmethod(c, answering_null<m_listinfo>(), "listinfo", A_CANT, 0);
  class_addmethod(c, answering_null<m_setup>(), "setup", A_CANT, 0);
}

YOL_END_C
