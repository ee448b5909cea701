// The MIDI objects' bases: creation arguments, the listener chains and their walks, the raw input
// base, the channel input base and the channel output base.
#include <cstdio>

#include "midiobjects_internal.h"
#include "obj/class_internal.h"
#include "obj/outlet_internal.h"
#include "obj/mess_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_critical.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_inlet.h"
#include "yol/ext_obj.h"
#include "yol/ext_outlet.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"

namespace {

// ---- Chains -----------------------------------------------------------------------------------------

// The heads, by chain: the raw chains (midiin, sysexin, rtin) hold raw input objects, the others
// channel input objects. Changed only inside the timer region.
t_midiin *s_raw[MIDICLASS_COUNT];
t_stdin *s_std[MIDICLASS_COUNT];

t_symbol *s_input1 = nullptr;
t_symbol *s_input2 = nullptr;

const char *const kChainNames[MIDICLASS_COUNT] = {"midiin",  "notein", "polyin",  "ctlin", "pgmin",
                                                  "touchin", "bendin", "sysexin", "rtin"};

void symbols_init() {
  if (s_input1) return;
  s_input1 = gensym("input1");
  s_input2 = gensym("input2");
}

// A walk in progress keeps the object it goes to next, so that an object unlinked by what the
// outlets reach (a box deleted by a script, say) is stepped over rather than visited after it was
// freed. Walks and unlinking never run on two threads at once: both hold the timer region when
// overdrive is on, and both run on the main thread when it is off.
struct Walk {
  void *next;
  Walk *outer;
};
Walk *s_walks = nullptr;

class WalkScope {
 public:
  WalkScope() : m_walk{nullptr, s_walks} { s_walks = &m_walk; }
  ~WalkScope() { s_walks = m_walk.outer; }
  WalkScope(const WalkScope &) = delete;
  WalkScope &operator=(const WalkScope &) = delete;
  Walk &walk() { return m_walk; }

 private:
  Walk m_walk;
};

// Puts x at the head of its chain.
template <class T, T *T::*Next>
void chain_link(T **head, T *x) {
  critical_enter(CRITICAL_GLOBAL);
  x->*Next = *head;
  *head = x;
  critical_exit(CRITICAL_GLOBAL);
}

// Takes x out of its chain; a walk that was to visit it next visits its successor instead.
template <class T, T *T::*Next>
void chain_unlink(T **head, T *x) {
  critical_enter(CRITICAL_GLOBAL);
  for (T **at = head; *at; at = &((*at)->*Next)) {
    if (*at != x) continue;
    *at = x->*Next;
    for (Walk *w = s_walks; w; w = w->outer)
      if (w->next == x) w->next = x->*Next;
    break;
  }
  x->*Next = nullptr;
  critical_exit(CRITICAL_GLOBAL);
}

// Calls the selector's method, looked up once on the first object (the objects of a chain share
// their class), with (object, args...) for every object of the chain, newest first.
template <class T, T *T::*Next, class... Args>
void chain_walk(T *head, t_symbol *selector, Args... args) {
  if (!head) return;
  method m = zgetfn(reinterpret_cast<t_object *>(head), selector);
  if (!m) return;
  auto fn = reinterpret_cast<void *(*)(T *, Args...)>(m);
  WalkScope scope;
  Walk &w = scope.walk();
  for (T *x = head; x; x = static_cast<T *>(w.next)) {
    w.next = x->*Next;
    fn(x, args...);
  }
}

// ---- Hooks of the scheduler's decoder ---------------------------------------------------------------

bool chain_ok(t_atom_long c) { return c >= 0 && c < MIDICLASS_COUNT; }

void hook_iterate(t_atom_long c, t_midiportinfo *port, const t_uint8 *bytes, t_atom_long n) {
  if (chain_ok(c)) midiin_iterate(s_raw[c], port, bytes, n);
}
void hook_iterate1(t_atom_long c, t_midiportinfo *port, t_atom_long v, t_atom_long channel) {
  if (chain_ok(c)) stdin_iterate1(s_std[c], port, v, channel);
}
void hook_iterate2(t_atom_long c, t_midiportinfo *port, t_atom_long v1, t_atom_long v2, t_atom_long channel) {
  if (chain_ok(c)) stdin_iterate2(s_std[c], port, v1, v2, channel);
}
t_atom_long hook_haslisteners(t_atom_long c) {
  if (!chain_ok(c)) return 0;
  return (s_raw[c] || s_std[c]) ? 1 : 0;
}

// ---- The raw input base -----------------------------------------------------------------------------

void midiin_port(t_midiin *x, t_symbol *name) {
  if (t_midiportinfo *p = midiport_named(name, 1, &x->m_abbrev)) {
    x->m_port = p;
    x->m_anyport = 0;
  }
}

void *midiin_dblclick(t_midiin *x) {
  t_midiportinfo *p = x->m_port;
  if (sysmidi_inputdialog(object_classname(x), 1, &p) && p) {
    x->m_port = p;
    x->m_anyport = 0;
  }
  return nullptr;
}

void *midiin_input1(t_midiin *x, t_midiportinfo *port, const t_uint8 *bytes, t_atom_long length) {
  if (!x->m_enable) return nullptr;
  if (port != x->m_port && !x->m_anyport) return nullptr;
  for (t_atom_long i = 0; i < length; ++i) outlet_int(x->m_out, bytes[i]);
  return nullptr;
}

// ---- The channel input base -------------------------------------------------------------------------

void stdin_port(t_stdin *x, t_symbol *name) {
  if (t_midiportinfo *p = midiport_named(name, 1, &x->s_abbrev)) x->s_port = p;
}

void *stdin_dblclick(t_stdin *x) {
  t_midiportinfo *p = x->s_port;
  if (sysmidi_inputdialog(object_classname(x), 0, &p)) x->s_port = p;  // null: every port
  return nullptr;
}

// The channel filter: true when the message passes. An object with a channel outlet passes every
// channel and sends it first (relative to its port when it has one, else global).
inline bool stdin_channel(t_stdin *x, t_midiportinfo *port, t_atom_long channel) {
  if (x->s_port) channel -= port->p_offset;
  if (x->s_chan) {
    outlet_int(x->s_chan, channel);
    return true;
  }
  if (x->s_port) return channel - 1 == (x->s_channel - 1) % 16;
  return channel == x->s_channel;
}

void *stdin_input1(t_stdin *x, t_midiportinfo *port, t_atom_long value, t_atom_long channel) {
  if (!x->s_enable) return nullptr;
  if (x->s_port && port != x->s_port) return nullptr;
  if (!stdin_channel(x, port, channel)) return nullptr;
  outlet_int(x->s_value, x->s_addone ? value + 1 : value);
  return nullptr;
}

void *stdin_input2(t_stdin *x, t_midiportinfo *port, t_atom_long v1, t_atom_long v2, t_atom_long channel) {
  if (!x->s_enable) return nullptr;
  if (x->s_port && port != x->s_port) return nullptr;
  if (x->s_match != -1) {
    if (v1 != x->s_match) return nullptr;
    if (!stdin_channel(x, port, channel)) return nullptr;
    outlet_int(x->s_value, v2);
    return nullptr;
  }
  if (!stdin_channel(x, port, channel)) return nullptr;
  const t_atom_long middle = x->s_swap ? v1 : v2;
  const t_atom_long value = x->s_swap ? v2 : v1;
  if (x->s_middle) outlet_int(x->s_middle, middle);
  outlet_int(x->s_value, value);
  return nullptr;
}

// ---- The channel output base ------------------------------------------------------------------------

// The output port that a channel chooses: the one whose offset is the channel's block of 16.
t_midiportinfo *stdout_portofchannel(t_atom_long channel) {
  return sysmidi_offsettoport(16 * ((channel - 1) / 16), 0);
}

void stdout_port(t_stdout *x, t_symbol *name) {
  if (t_midiportinfo *p = midiport_named(name, 0, &x->o_abbrev)) {
    x->o_port = p;
    x->o_fixed = 1;
  }
}

void *stdout_dblclick(t_stdout *x) {
  t_midiportinfo *p = x->o_port;
  if (!sysmidi_outputdialog(object_classname(x), 0, &p)) return nullptr;
  x->o_port = p;
  x->o_fixed = p ? 1 : 0;  // "All Devices by Channel": the channel chooses again
  return nullptr;
}

}  // namespace

YOL_BEGIN_C

// ---- Creation arguments -----------------------------------------------------------------------------

void *getmidiargs(t_midibuilder builder, t_atom_long input, t_symbol *classname, t_atom_long argc,
                  t_atom *argv) {
  t_atom_long portid = 0, n[2] = {0, 0};
  t_int16 abbrev = 0, found = 0;
  if (argc <= 0 || !argv) return builder(0, 0, 0, 0, 0, 0);
  t_atom_long at = 0;
  if (argv[0].a_type == A_SYM) {
    if (ispound(argv)) {
      if (argc > 2) {
        at = 1;
        portid = 1;
      }
    } else {
      portid = sysmidi_parseport(argv[0].a_w.w_sym, input, &abbrev, &found);
      at = 1;
    }
  }
  const t_atom_long count = argc - at;
  for (t_atom_long i = 0; i < 2 && i < count; ++i) {
    const t_atom &a = argv[at + i];
    if (ispound(&a))
      n[i] = 1;
    else if (a.a_type == A_LONG)
      n[i] = a.a_w.w_long;
    else {
      error("%s: bad argument", classname ? classname->s_name : "");
      return nullptr;
    }
  }
  return builder(portid, n[0], n[1], count, abbrev, found);
}

// ---- Chains -----------------------------------------------------------------------------------------

t_atom_long midichain_of(t_symbol *classname) {
  if (!classname) return -1;
  for (t_atom_long c = 0; c < MIDICLASS_COUNT; ++c)
    if (classname == gensym(kChainNames[c])) return c;
  return -1;
}

void midiin_iterate(t_midiin *head, t_midiportinfo *port, const t_uint8 *bytes, t_atom_long length) {
  chain_walk<t_midiin, &t_midiin::m_next>(head, s_input1, port, bytes, length);
}

void stdin_iterate1(t_stdin *head, t_midiportinfo *port, t_atom_long value, t_atom_long channel) {
  chain_walk<t_stdin, &t_stdin::s_next>(head, s_input1, port, value, channel);
}

void stdin_iterate2(t_stdin *head, t_midiportinfo *port, t_atom_long v1, t_atom_long v2,
                    t_atom_long channel) {
  chain_walk<t_stdin, &t_stdin::s_next>(head, s_input2, port, v1, v2, channel);
}

void midiobjects_fillhooks(t_sched_midihooks *hooks) {
  symbols_init();
  hooks->iterate = hook_iterate;
  hooks->iterate1 = hook_iterate1;
  hooks->iterate2 = hook_iterate2;
  hooks->haslisteners = hook_haslisteners;
}

// ---- What the bases share ---------------------------------------------------------------------------

t_midiportinfo *midiport_named(t_symbol *name, t_atom_long input, t_uint8 *abbrev) {
  t_int16 a = 0, found = 0;
  const t_atom_long id = sysmidi_parseport(name, input, &a, &found);
  if (!found) return nullptr;
  t_midiportinfo *p = sysmidi_idtoport(id, input);
  if (p) *abbrev = static_cast<t_uint8>(a);
  return p;
}

t_midiportinfo *midiport_replacement(t_atom_long abbrev, t_atom_long input) {
  t_midiportinfo *p = abbrev ? sysmidi_abbrevtoport(abbrev, input) : nullptr;
  return p ? p : sysmidi_indextoport(0, input);
}

void midi_assist(char *dst, const char *text) {
  std::snprintf(dst, ASSIST_STRING_MAX, "%s", text ? text : "");
}

void midiobjects_init(void) {
  static bool done = false;
  if (done) return;
  done = true;
  symbols_init();
  midiobjects_raw_init();
  midiobjects_channel_init();
}

// ---- The raw input base -----------------------------------------------------------------------------

void midiin_setup(t_midiin *x, t_atom_long portid, t_atom_long n1, t_atom_long abbrev, t_atom_long found) {
  symbols_init();
  sysmidi_openports();
  // Before the MIDI system is up no port can be found: such an object listens to every port.
  x->m_anyport = sysmidi_getinstance() ? 0 : 1;
  x->m_port = found ? sysmidi_idtoport(portid, 1) : sysmidi_offsettoport(16 * n1, 1);
  x->m_enable = 1;
  x->m_out = static_cast<t_outlet *>(intout(x));
  x->m_abbrev = static_cast<t_uint8>(abbrev);
  x->m_next = nullptr;
  const t_atom_long c = midichain_of(object_classname(x));
  x->m_chain = static_cast<t_int8>(c);
  if (c >= 0) chain_link<t_midiin, &t_midiin::m_next>(&s_raw[c], x);
}

void midiin_addmess(void) {
  midimess_add<t_midiin, &t_midiin::m_enable, &t_midiin::m_port, &t_midiin::m_abbrev, midiin_port, 1>();
  c_addmess(yol_method(midiin_dblclick), gensym("dblclick"), A_CANT, 0);
  c_addmess(yol_method(midiin_input1), gensym("input1"), A_CANT, 0);
}

void midiin_free(t_midiin *x) {
  if (x->m_chain >= 0 && x->m_chain < MIDICLASS_COUNT)
    chain_unlink<t_midiin, &t_midiin::m_next>(&s_raw[x->m_chain], x);
}

// ---- The channel input base -------------------------------------------------------------------------

void stdin_new(t_stdin *x, t_atom_long portid, t_atom_long channel, t_atom_long abbrev, t_atom_long found,
               t_atom_long middle) {
  symbols_init();
  sysmidi_openports();
  critical_enter(CRITICAL_GLOBAL);
  const t_atom_long inchans = sysmidi_inchans();
  x->s_port = found ? sysmidi_idtoport(portid, 1) : nullptr;
  if (x->s_port) {
    x->s_channel = channel >= 1 && channel <= inchans
                       ? static_cast<t_int32>((channel - 1) % 16 + x->s_port->p_offset + 1)
                       : 0;
  } else {
    x->s_channel = static_cast<t_int32>(channel);
  }
  x->s_enable = 1;
  x->s_match = -1;
  x->s_swap = 0;
  x->s_addone = 0;
  x->s_abbrev = static_cast<t_uint8>(abbrev);
  x->s_chan = x->s_channel < 1 || x->s_channel > inchans ? static_cast<t_outlet *>(intout(x)) : nullptr;
  x->s_middle = middle ? static_cast<t_outlet *>(intout(x)) : nullptr;
  x->s_value = static_cast<t_outlet *>(intout(x));
  x->s_next = nullptr;
  const t_atom_long c = midichain_of(object_classname(x));
  x->s_chain = static_cast<t_int8>(c);
  if (c >= 0) chain_link<t_stdin, &t_stdin::s_next>(&s_std[c], x);
  critical_exit(CRITICAL_GLOBAL);
}

void stdin_setmatch(t_stdin *x, t_atom_long n) { x->s_match = static_cast<t_int32>(n); }

void stdin_addmess(t_atom_long input2) {
  midimess_add<t_stdin, &t_stdin::s_enable, &t_stdin::s_port, &t_stdin::s_abbrev, stdin_port, 1>();
  c_addmess(yol_method(stdin_dblclick), gensym("dblclick"), A_CANT, 0);
  c_addmess(yol_method(stdin_input1), gensym("input1"), A_CANT, 0);
  if (input2) c_addmess(yol_method(stdin_input2), gensym("input2"), A_CANT, 0);
  c_addmess(yol_method(stdinletinfo), gensym("inletinfo"), A_CANT, 0);
}

void stdin_free(t_stdin *x) {
  if (x->s_chain >= 0 && x->s_chain < MIDICLASS_COUNT)
    chain_unlink<t_stdin, &t_stdin::s_next>(&s_std[x->s_chain], x);
}

// ---- The channel output base ------------------------------------------------------------------------

void stdout_setup(t_stdout *x, t_atom_long portid, t_atom_long channel, t_atom_long abbrev, t_atom_long found,
                  t_atom_long base, t_atom_long order, t_atom_long bytes, t_atom_long extra) {
  sysmidi_openports();
  x->o_fixed = found ? 1 : 0;
  x->o_port = found ? sysmidi_idtoport(portid, 0) : nullptr;
  x->o_order = order ? 1 : 0;
  x->o_base = static_cast<t_uint8>(base);
  x->o_bytes = static_cast<t_uint8>(bytes);
  x->o_enable = 1;
  x->o_data = 0;
  for (t_atom_long i = extra; i >= 1; --i) intin(x, static_cast<short>(i));
  stdout_chan(x, channel);
  x->o_abbrev = static_cast<t_uint8>(abbrev);
}

void stdout_addmess(t_atom_long datainlet) {
  if (datainlet) {
    c_addmess(yol_method(stdout_chan), gensym("in2"), A_LONG, 0);
    c_addmess(yol_method(stdout_data), gensym("in1"), A_LONG, 0);
  } else {
    c_addmess(yol_method(stdout_chan), gensym("in1"), A_LONG, 0);
  }
  c_addmess(yol_method(stdfloat), gensym("float"), A_FLOAT, 0);
  midimess_add<t_stdout, &t_stdout::o_enable, &t_stdout::o_port, &t_stdout::o_abbrev, stdout_port, 0>();
  c_addmess(yol_method(stdout_dblclick), gensym("dblclick"), A_CANT, 0);
  c_addmess(yol_method(stdinletinfo), gensym("inletinfo"), A_CANT, 0);
}

void *stdout_int(t_stdout *x, t_atom_long value) {
  if (!x->o_enable) return nullptr;
  value = midi_clip(value);
  if (!x->o_port) x->o_port = stdout_portofchannel(x->o_channel);
  if (!x->o_port) return nullptr;
  t_atom_long b[3] = {x->o_status, 0, 0};
  b[1] = x->o_order ? x->o_data : value;
  b[2] = x->o_order ? value : x->o_data;
  if (x->o_bytes < 3) b[2] = 0;
  sysmidi_sendbytes(x->o_port, x->o_bytes, b[0], b[1], b[2]);
  return nullptr;
}

void *stdout_data(t_stdout *x, t_atom_long value) {
  x->o_data = static_cast<t_int16>(midi_clip(value));
  return nullptr;
}

void *stdout_chan(t_stdout *x, t_atom_long channel) {
  // With no output port at all there is no last channel to clip to (clipping to 0 would give a
  // status byte below the status base).
  const t_atom_long outchans = sysmidi_outchans();
  if (channel <= 1) channel = 1;
  if (outchans >= 1 && channel >= outchans) channel = outchans;
  x->o_channel = static_cast<t_int16>(channel);
  x->o_status = static_cast<t_int16>(x->o_base + (channel - 1) % 16);
  if (!x->o_fixed) x->o_port = stdout_portofchannel(channel);
  return nullptr;
}

YOL_END_C
