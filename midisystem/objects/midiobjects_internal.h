// The MIDI objects' three bases (library-private): the raw input base of midiin, sysexin and rtin,
// the channel input base of notein ... bendin and the channel output base of noteout ... bendout;
// the reader of their creation arguments; the listener chains that the scheduler's packet decoder
// walks.
//
// An input object is linked into the chain of its class from its set-up until it is freed; linking
// and unlinking hold the timer region, because in overdrive the timer thread walks the chains.
#ifndef YOL_MIDIOBJECTS_INTERNAL_H
#define YOL_MIDIOBJECTS_INTERNAL_H

#include "sched/sched_internal.h"
#include "yol/ext_sysmidi.h"

YOL_BEGIN_C

typedef struct outlet t_outlet;

// ---- Creation arguments -----------------------------------------------------------------------------

// Builds the object once the arguments are read: the port id (meaningful when found is 1), the first
// and second number (0 when absent), the count of atoms after the port, the port's abbreviation.
typedef void *(*t_midibuilder)(t_atom_long portid, t_atom_long n1, t_atom_long n2, t_atom_long count,
                               t_atom_long abbrev, t_atom_long found);

// An optional port (a name or a letter; an unreplaced "#1" marker stands for port id 1 when more
// than two atoms were given, else it counts as the number 1) and up to two integers. Anything else
// posts "<class>: bad argument" and answers null; otherwise the builder's answer.
void *getmidiargs(t_midibuilder builder, t_atom_long input, t_symbol *classname, t_atom_long argc,
                  t_atom *argv);

// ---- Listener chains --------------------------------------------------------------------------------

// One chain per input class, indexed by the scheduler's MIDICLASS_ numbers; the newest object first.
typedef struct _midiin t_midiin;
typedef struct _stdin t_stdin;

// The chain of a class name, or -1 for a class that has none.
t_atom_long midichain_of(t_symbol *classname);
// Walk one chain, calling each object's "input1" ("input2") as the decoder hands a packet on. An
// object freed by what its outlets reach is skipped safely.
void midiin_iterate(t_midiin *head, t_midiportinfo *port, const t_uint8 *bytes, t_atom_long length);
void stdin_iterate1(t_stdin *head, t_midiportinfo *port, t_atom_long value, t_atom_long channel);
void stdin_iterate2(t_stdin *head, t_midiportinfo *port, t_atom_long v1, t_atom_long v2, t_atom_long channel);
// The chains' part of the scheduler's MIDI hooks (iterate, iterate1, iterate2, haslisteners).
void midiobjects_fillhooks(t_sched_midihooks *hooks);

// ---- The raw input base -----------------------------------------------------------------------------

struct _midiin {
  t_object m_ob;
  t_outlet *m_out;  // integers
  t_uint8 m_enable;
  t_midiportinfo *m_port;  // null: none (or, with m_anyport, every port)
  t_midiin *m_next;        // in the chain
  t_uint8 m_abbrev;        // 0 none, 1 to 26 the letters a to z
  t_uint8 m_anyport;       // made before the MIDI system: every port until one is chosen
  t_int8 m_chain;          // its chain
};

// The port (by id when found, else the input port at channel offset 16 * n1), enable, the outlet,
// the abbreviation; links the object into the chain of its class.
void midiin_setup(t_midiin *x, t_atom_long portid, t_atom_long n1, t_atom_long abbrev, t_atom_long found);
void midiin_addmess(void);  // the base's messages, for the class being set up
void midiin_free(t_midiin *x);

// ---- The channel input base -------------------------------------------------------------------------

struct _stdin {
  t_object s_ob;
  t_midiportinfo *s_port;  // null: every port
  t_int32 s_channel;       // global channel from 1 to the input channel count; anything else: every one
  t_outlet *s_value;
  t_outlet *s_middle;  // may be null
  t_outlet *s_chan;    // only when listening to every channel
  t_stdin *s_next;
  t_uint8 s_enable;
  t_uint8 s_abbrev;
  t_uint8 s_swap;   // first data byte to the middle outlet, second to the value outlet
  t_int32 s_match;  // -1 every number; else the only first data byte passed
  t_int8 s_chain;
  t_uint8 s_addone;  // the value is sent plus 1 (programs 1 to 128)
};

void stdin_new(t_stdin *x, t_atom_long portid, t_atom_long channel, t_atom_long abbrev, t_atom_long found,
               t_atom_long middle);
void stdin_setmatch(t_stdin *x, t_atom_long n);
void stdin_addmess(t_atom_long input2);
void stdin_free(t_stdin *x);

// ---- The channel output base ------------------------------------------------------------------------

typedef struct _stdout {
  t_object o_ob;
  t_int16 o_status;        // the status base plus the channel within its port, minus 1
  t_int16 o_data;          // the kept data byte, 0 to 127
  t_midiportinfo *o_port;  // null until one is chosen
  t_int16 o_fixed;         // the port was named or picked: the channel does not choose it
  t_int16 o_channel;       // global channel from 1 to the output channel count
  t_uint8 o_enable;
  t_uint8 o_base;   // 0x90 for notes ...
  t_uint8 o_order;  // the kept data byte goes before the incoming value
  t_uint8 o_bytes;  // 2 or 3
  t_uint8 o_abbrev;
} t_stdout;

void stdout_setup(t_stdout *x, t_atom_long portid, t_atom_long channel, t_atom_long abbrev, t_atom_long found,
                  t_atom_long base, t_atom_long order, t_atom_long bytes, t_atom_long extra);
void stdout_addmess(t_atom_long datainlet);
void *stdout_int(t_stdout *x, t_atom_long value);
void *stdout_data(t_stdout *x, t_atom_long value);
void *stdout_chan(t_stdout *x, t_atom_long channel);

// ---- What the bases share ---------------------------------------------------------------------------

// The port a name chooses (sysmidi_parseport), its abbreviation into *abbrev; null, and *abbrev
// unchanged, when the name finds none.
t_midiportinfo *midiport_named(t_symbol *name, t_atom_long input, t_uint8 *abbrev);
// The port that replaces a deleted one: the port of the direction with the abbreviation (when not
// 0), else the first port of the direction, else null.
t_midiportinfo *midiport_replacement(t_atom_long abbrev, t_atom_long input);
// A value clipped as data bytes are: above 127 gives 127, below 0 gives 0.
static inline t_atom_long midi_clip(t_atom_long v) { return v > 127 ? 127 : v < 0 ? 0 : v; }
// The assistance text into dst (ASSIST_STRING_MAX bytes).
void midi_assist(char *dst, const char *text);

// The class sets (midiobjects_raw.cpp, midiobjects_channel.cpp), called by midiobjects_init.
void midiobjects_raw_init(void);
void midiobjects_channel_init(void);

YOL_END_C

#ifdef __cplusplus
#include "obj/class_internal.h"
#include "yol/ext_symbol.h"

// The messages every MIDI class shares, for the class being set up, over its record T and the
// record's fields (member pointers): "enable" into the flag, "port NAME" and any other selector as a
// port name (Choose), and the replacement of its port when that is deleted ("inportdeleted" or
// "outportdeleted" as Input says).
template <class T, auto Enable, auto Port, auto Abbrev, void (*Choose)(T *, t_symbol *), int Input>
void midimess_add() {
  struct M {
    static void *enable(T *x, t_atom_long n) {
      x->*Enable = n ? 1 : 0;
      return nullptr;
    }
    static void *port(T *x, t_symbol *name) {
      Choose(x, name);
      return nullptr;
    }
    static void *anything(T *x, t_symbol *s, t_atom_long, t_atom *) {
      Choose(x, s);
      return nullptr;
    }
    static void *deleted(T *x, t_midiportinfo *gone) {
      if (gone && gone == x->*Port) x->*Port = midiport_replacement(x->*Abbrev, Input);
      return nullptr;
    }
  };
  c_addmess(yol_method(M::enable), gensym("enable"), A_LONG, 0);
  c_addmess(yol_method(M::port), gensym("port"), A_SYM, 0);
  c_addmess(yol_method(M::anything), gensym("anything"), A_GIMME, 0);
  c_addmess(yol_method(M::deleted), gensym(Input ? "inportdeleted" : "outportdeleted"), A_CANT, 0);
}
#endif

#endif
