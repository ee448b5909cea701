// The raw MIDI objects: midiin (every byte of its input port), rtin (real-time bytes), sysexin
// (system-exclusive messages), midiout (numbers to its output port as bytes), and the name tcin,
// which makes no object.
#include "midiobjects_internal.h"
#include "obj/class_internal.h"
#include "obj/outlet_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_critical.h"
#include "yol/ext_obj.h"
#include "yol/ext_symbol.h"

namespace {

const char *const kInputPortText = " port Message Sets MIDI Input Port/Device";

// ---- midiin, rtin and sysexin -----------------------------------------------------------------------

t_messlist *s_midiin_class = nullptr;
t_messlist *s_rtin_class = nullptr;
t_messlist *s_sysexin_class = nullptr;

// The set-up that the three input classes share; they differ only in name and assist method. c_new
// must come first, because the messages added after it belong to the class being set up.
// midiin_free is the class's free method, which keeps the rule that an input object leaves its
// listener chain before its memory goes.
void raw_setup(const char *name, method assist) {
  c_new(gensym(name), yol_method(midiin_free), sizeof(t_midiin), 0, 0);
  midiin_addmess();
  c_addmess(assist, gensym("assist"), A_CANT, 0);
}

// Kind 1 asks about the inlet, which has the same text in the three classes; any other kind gets
// the text of the class's single outlet.
void raw_assist(char *dst, t_atom_long kind, const char *outlet) {
  midi_assist(dst, kind == 1 ? kInputPortText : outlet);
}
void *midiin_assist(t_midiin *, void *, t_atom_long kind, t_atom_long, char *dst) {
  raw_assist(dst, kind, " Raw MIDI Messages");
  return nullptr;
}
void *rtin_assist(t_midiin *, void *, t_atom_long kind, t_atom_long, char *dst) {
  raw_assist(dst, kind, " Incoming MIDI Clock Messages");
  return nullptr;
}
void *sysexin_assist(t_midiin *, void *, t_atom_long kind, t_atom_long, char *dst) {
  raw_assist(dst, kind, " System-Exclusive Messages");
  return nullptr;
}

void midiin_classsetup(t_atom_long) { raw_setup("midiin", yol_method(midiin_assist)); }
void rtin_classsetup(t_atom_long) { raw_setup("rtin", yol_method(rtin_assist)); }
void sysexin_classsetup(t_atom_long) { raw_setup("sysexin", yol_method(sysexin_assist)); }

// Makes the box from its class slot and set-up function, then lets midiin_setup choose the port
// and link the object into its chain. When no box could be made the set-up is skipped, so a null
// is never linked, and the null goes back through the builder.
void *raw_new(t_messlist **ident, void (*setup)(t_atom_long), t_atom_long portid, t_atom_long n1,
              t_atom_long abbrev, t_atom_long found) {
  auto *x = static_cast<t_midiin *>(box_obj_new(ident, setup));
  if (x) midiin_setup(x, portid, n1, abbrev, found);
  return x;
}

// ---- midiout ----------------------------------------------------------------------------------------

struct t_midiout {
  // Must stay the first field, because the box that box_obj_new returns is cast to this record.
  t_object ob;
  t_midiportinfo *port;  // null: none
  t_int16 enable;
  // 0 for none, else the letter's number; when the port is deleted, the replacement is looked for
  // by this letter first.
  t_int16 abbrev;
  t_int16 named;  // made with a port, or given one: never looked up again by offset
};

t_messlist *s_midiout_class = nullptr;

// The port that an object made without one sends to: looked up again while there is none, so that
// an object made before the MIDI system finds the port at channel offset 0 once it is up.
t_midiportinfo *midiout_target(t_midiout *x) {
  // An object with named set and no port stays silent until a port is chosen for it. Without
  // named, each number or list sent while port is null tries the lookup again, and the first port
  // found is kept.
  if (!x->port && !x->named) x->port = sysmidi_offsettoport(0, 0);
  return x->port;
}

// Sends the low eight bits of the number as one byte, without clipping: 300 goes out as 44 and -1
// as 255.
void *midiout_int(t_midiout *x, t_atom_long n) {
  if (!x->enable) return nullptr;
  if (t_midiportinfo *p = midiout_target(x)) sysmidi_sendbytes(p, 1, n & 0xFF, 0, 0);
  return nullptr;
}

// Sends the integers of the list in order, one byte per call, and skips atoms of other types: 144
// 60 1.5 100 sends 144, 60 and 100. The port is looked up once for the whole list.
void *midiout_list(t_midiout *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (!x->enable) return nullptr;
  t_midiportinfo *p = midiout_target(x);
  if (!p) return nullptr;
  for (t_atom_long i = 0; i < argc; ++i)
    if (argv[i].a_type == A_LONG) sysmidi_sendbytes(p, 1, argv[i].a_w.w_long & 0xFF, 0, 0);
  return nullptr;
}

// Reached by "port" and by any selector without a method of its own. A name that finds no port
// leaves port, abbrev and named as they were, so a stray word does not redirect the output.
void midiout_port(t_midiout *x, t_symbol *name) {
  t_uint8 abbrev = 0;
  if (t_midiportinfo *p = midiport_named(name, 0, &abbrev)) {
    x->port = p;
    x->abbrev = abbrev;
    x->named = 1;
  }
}

void *midiout_dblclick(t_midiout *x) {
  // The dialog works on a copy, so cancelling it or ending without a port leaves the current port
  // in place.
  t_midiportinfo *p = x->port;
  if (sysmidi_outputdialog(object_classname(x), 1, &p) && p) {
    x->port = p;
    x->named = 1;
  }
  return nullptr;
}

void *midiout_info(t_midiout *) {
  if (sysmidi_hasdriver()) sysmidi_listinfo();
  return nullptr;
}

void *midiout_assist(t_midiout *, void *, t_atom_long, t_atom_long, char *dst) {
  midi_assist(dst, " Raw MIDI Messages");
  return nullptr;
}

// There is no free method: the object is in no listener chain and its port belongs to the MIDI
// system. The final 0 of midimess_add selects the output direction, hence "outportdeleted" and a
// replacement among the output ports.
void midiout_classsetup(t_atom_long) {
  c_new(gensym("midiout"), nullptr, sizeof(t_midiout), 0, 0);
  c_addmess(yol_method(midiout_int), gensym("int"), A_LONG, 0);
  c_addmess(yol_method(stdfloat), gensym("float"), A_FLOAT, 0);
  c_addmess(yol_method(midiout_list), gensym("list"), A_GIMME, 0);
  midimess_add<t_midiout, &t_midiout::enable, &t_midiout::port, &t_midiout::abbrev, midiout_port, 0>();
  c_addmess(yol_method(midiout_dblclick), gensym("dblclick"), A_CANT, 0);
  c_addmess(yol_method(midiout_info), gensym("info"), 0);
  c_addmess(yol_method(midiout_assist), gensym("assist"), A_CANT, 0);
}

// ---- Builders and constructors ----------------------------------------------------------------------

void *xmidiin_new(t_atom_long portid, t_atom_long n1, t_atom_long, t_atom_long, t_atom_long abbrev,
                  t_atom_long found) {
  // The timer thread may walk the chain as soon as the object is linked, so making and linking
  // happen inside one global region. The region is left on the same path whether or not a box was
  // made.
  critical_enter(CRITICAL_GLOBAL);
  void *x = raw_new(&s_midiin_class, midiin_classsetup, portid, n1, abbrev, found);
  critical_exit(CRITICAL_GLOBAL);
  return x;
}

void *xrtin_new(t_atom_long portid, t_atom_long n1, t_atom_long, t_atom_long, t_atom_long abbrev,
                t_atom_long found) {
  return raw_new(&s_rtin_class, rtin_classsetup, portid, n1, abbrev, found);
}

void *xsysexin_new(t_atom_long portid, t_atom_long n1, t_atom_long, t_atom_long, t_atom_long abbrev,
                   t_atom_long found) {
  return raw_new(&s_sysexin_class, sysexin_classsetup, portid, n1, abbrev, found);
}

// "tcin" is a known name that makes nothing.
void *xtcin_new(t_atom_long, t_atom_long, t_atom_long, t_atom_long, t_atom_long, t_atom_long) {
  // getmidiargs has read the arguments by now, so a bad one still posts its message under the name
  // "tcin".
  return nullptr;
}

// Only the port arguments count here; the numbers and their count are ignored.
void *xmidiout_new(t_atom_long portid, t_atom_long, t_atom_long, t_atom_long, t_atom_long abbrev,
                   t_atom_long found) {
  auto *x = static_cast<t_midiout *>(box_obj_new(&s_midiout_class, midiout_classsetup));
  if (!x) return nullptr;
  // The ports are opened before one is looked up below.
  sysmidi_openports();
  x->named = found ? 1 : 0;
  x->port = found ? sysmidi_idtoport(portid, 0) : sysmidi_offsettoport(0, 0);
  x->enable = 1;
  x->abbrev = static_cast<t_int16>(abbrev);
  return x;
}

// These constructors hand their atoms to getmidiargs, which calls the builder with the port and
// numbers it has read. The second argument is the direction in which a port name is looked up, 1
// for input and 0 for output; the symbol names the class in error messages.
void *midiin_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  return getmidiargs(xmidiin_new, 1, gensym("midiin"), argc, argv);
}
void *rtin_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  return getmidiargs(xrtin_new, 1, gensym("rtin"), argc, argv);
}
void *sysexin_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  return getmidiargs(xsysexin_new, 1, gensym("sysexin"), argc, argv);
}
void *tcin_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  return getmidiargs(xtcin_new, 1, gensym("tcin"), argc, argv);
}
void *midiout_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  return getmidiargs(xmidiout_new, 0, gensym("midiout"), argc, argv);
}

}  // namespace

YOL_BEGIN_C

void midiobjects_raw_init(void) {
  // A_GIMME passes the typed arguments on unconverted, which getmidiargs needs to tell port names
  // from numbers.
  objmaker_addmess(yol_method(midiin_new), "midiin", A_GIMME, 0);
  objmaker_addmess(yol_method(midiout_new), "midiout", A_GIMME, 0);
  objmaker_addmess(yol_method(rtin_new), "rtin", A_GIMME, 0);
  objmaker_addmess(yol_method(sysexin_new), "sysexin", A_GIMME, 0);
  objmaker_addmess(yol_method(tcin_new), "tcin", A_GIMME, 0);
}

YOL_END_C
