// midiparse turns a stream of raw MIDI bytes into channel messages, one outlet per kind;
// midiformat turns the parts of channel messages into raw MIDI bytes.
#include "midiseq_internal.h"
#include "obj/atom_internal.h"
#include "obj/class_internal.h"
#include "obj/outlet_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_inlet.h"
#include "yol/ext_obj.h"
#include "yol/ext_symbol.h"

namespace {

// ---- midiparse ----------------------------------------------------------------------------------

struct t_midiparse {
  t_object ob;
  // Declared in the left-to-right order of the outlets, which is also the order of the strings in
  // midiparse_assist.
  t_outlet *notes;
  t_outlet *poly;
  t_outlet *control;
  t_outlet *program;
  t_outlet *pressure;
  t_outlet *bend;
  t_outlet *channel;
  t_atom_long status;  // running status, -1 none
  t_atom_long first;   // first data byte, -1 none (pitch bend: 1 as a marker)
};

t_messlist *s_midiparse_class = nullptr;

void pair_out(t_outlet *o, t_atom_long a, t_atom_long b) {
  t_atom pair[2];
  atom_setlong(&pair[0], a);
  atom_setlong(&pair[1], b);
  outlet_list(o, ps_list, 2, pair);
}

// Bytes arrive one at a time, so the state between calls is the running status and, for two-byte
// kinds, the first data byte. The status outlives a finished message: 144 60 100 62 100 gives
// channel 1 and the list 60 100, then channel 1 and the list 62 100 without a second 144.
void *midiparse_int(t_midiparse *x, t_atom_long n) {
  if (n > 127) {
    // Reduced to a byte, so 400 counts as 144. A remainder below 128, such as 44 from 300, has
    // none of the kinds handled below, and data after it is ignored.
    x->status = n % 256;
    return nullptr;
  }
  const t_atom_long d = n & 127;
  // Data that comes before any status, or after a bang, has no kind or channel and is dropped.
  if (x->status < 0) return nullptr;
  const t_atom_long kind = x->status & 0xF0;
  // The low four bits count channels from 0 while the outlet counts from 1: status 0x92 is channel
  // 3.
  const t_atom_long c = (x->status & 15) + 1;
  switch (kind) {
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xB0: {
      if (x->first < 0) {
        x->first = d;
        return nullptr;
      }
      const t_atom_long first = x->first;
      // Cleared before anything goes out, so that bytes fed back from an outlet meet a finished
      // message and not a stale first byte.
      x->first = -1;
      // The channel goes out ahead of the data, so a receiver already knows it when the note,
      // controller or other value arrives.
      outlet_int(x->channel, c);
      t_outlet *o = kind == 0xA0 ? x->poly : kind == 0xB0 ? x->control : x->notes;
      // A note-off is reported as velocity 0 whatever its release velocity was, so both kinds of
      // note-off look the same to a receiver: 128 60 64 gives the list 60 0.
      pair_out(o, first, kind == 0x80 ? 0 : d);
      break;
    }
    case 0xC0:
    case 0xD0:
      // These kinds have a single data byte, so each byte completes a message and there is nothing
      // to hold.
      x->first = -1;
      outlet_int(x->channel, c);
      outlet_int(kind == 0xC0 ? x->program : x->pressure, d);
      break;
    case 0xE0:
      if (x->first < 0) {
        // Only the arrival of the low byte is noted, not its value. The outlet gives the high
        // seven bits alone, so 224 0 64 sends 64, the centre position.
        x->first = 1;
        return nullptr;
      }
      x->first = -1;
      outlet_int(x->channel, c);
      outlet_int(x->bend, d);
      break;
    default:
      break;  // system bytes and no kind: ignored
  }
  return nullptr;
}

// Forgets a half-received message and the running status. Data bytes are then ignored until the
// next status byte.
void *midiparse_bang(t_midiparse *x) {
  x->status = -1;
  x->first = -1;
  return nullptr;
}

void midiparse_assist(t_midiparse *, void *, t_atom_long kind, t_atom_long index, char *dst) {
  static const char *const ins[] = {" MIDI Message Input", nullptr};
  static const char *const outs[] = {"Note-on and Note-off (list: Pitch, Velocity)",
                                     "Poly Key Pressure (list: Key, Value)",
                                     "Control Change (list: Controller Number, Value)",
                                     "Program Change",
                                     "Aftertouch",
                                     "Pitch Bend",
                                     "MIDI Channel",
                                     nullptr};
  miditools_assist(dst, kind, index, ins, outs);
}

void midiparse_setup(t_atom_long) {
  // There is no free method because the object allocates nothing of its own besides its outlets.
  c_new(gensym("midiparse"), nullptr, sizeof(t_midiparse), 0, 0);
  c_addmess(yol_method(midiparse_int), ps_int, A_LONG, 0);
  c_addmess(yol_method(stdfloat), ps_float, A_FLOAT, 0);
  c_addmess(yol_method(midiparse_bang), ps_bang, 0);
  c_addmess(yol_method(midiparse_assist), gensym("assist"), A_CANT, 0);
}

void *midiparse_new(void) {
  auto *x = static_cast<t_midiparse *>(box_obj_new(&s_midiparse_class, midiparse_setup));
  if (!x) return nullptr;
  // Outlets are created from right to left, so the last one made here, for notes, is the leftmost.
  // Changing this order would move the outlets in existing patches.
  x->channel = static_cast<t_outlet *>(intout(x));
  x->bend = static_cast<t_outlet *>(intout(x));
  x->pressure = static_cast<t_outlet *>(intout(x));
  x->program = static_cast<t_outlet *>(intout(x));
  x->control = static_cast<t_outlet *>(outlet_new(x, nullptr));
  x->poly = static_cast<t_outlet *>(outlet_new(x, nullptr));
  x->notes = static_cast<t_outlet *>(outlet_new(x, nullptr));
  x->status = -1;
  x->first = -1;
  return x;
}

// ---- midiformat ---------------------------------------------------------------------------------

// The kinds of channel message, in the order of the stored status bytes.
enum { KEY_PRESSURE, NOTE, CONTROL, PROGRAM, PRESSURE, BEND, KINDS };
// The low four bits are zero in each entry, which leaves room for set_channel to add the channel
// offset.
constexpr t_atom_long kKindStatus[KINDS] = {0xA0, 0x90, 0xB0, 0xC0, 0xD0, 0xE0};

struct t_midiformat {
  t_object ob;
  t_outlet *out;
  t_atom_long status[KINDS];  // each kind's status byte with the channel offset
};

t_messlist *s_midiformat_class = nullptr;

// An atom as a byte value: a float truncated toward zero, anything else 0.
t_atom_long atom_value(const t_atom &a) {
  if (a.a_type == A_LONG) return a.a_w.w_long;
  if (a.a_type == A_FLOAT) return atom_float_to_long(a.a_w.w_float);
  return 0;
}

// Sends the status and then two data bytes. A list that is too short sends nothing at all, so no
// incomplete message goes out. Items after the second are ignored, and values are passed on
// without a range check.
void send_three(t_midiformat *x, int kind, t_atom_long argc, t_atom *argv) {
  if (argc < 2 || !argv) return;
  outlet_int(x->out, x->status[kind]);
  outlet_int(x->out, atom_value(argv[0]));
  outlet_int(x->out, atom_value(argv[1]));
}

void send_two(t_midiformat *x, int kind, t_atom_long value) {
  outlet_int(x->out, x->status[kind]);
  outlet_int(x->out, value);
}

// The status stays 0x90 for velocity 0 too, which MIDI reads as a note-off. This matches
// midiparse, which reports every note-off as velocity 0.
void *midiformat_note(t_midiformat *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  send_three(x, NOTE, argc, argv);
  return nullptr;
}
void *midiformat_keypressure(t_midiformat *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  send_three(x, KEY_PRESSURE, argc, argv);
  return nullptr;
}
void *midiformat_control(t_midiformat *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  send_three(x, CONTROL, argc, argv);
  return nullptr;
}
void *midiformat_program(t_midiformat *x, t_atom_long n) {
  send_two(x, PROGRAM, n);
  return nullptr;
}
void *midiformat_pressure(t_midiformat *x, t_atom_long n) {
  send_two(x, PRESSURE, n);
  return nullptr;
}
void *midiformat_bend(t_midiformat *x, t_atom_long v) {
  outlet_int(x->out, x->status[BEND]);
  // The low byte is derived from the high one so that the top of the range comes close to the
  // 14-bit maximum: 127 gives 126, 100 gives 72, and 65 or less gives 0. The low byte is sent
  // first, as MIDI requires.
  outlet_int(x->out, v > 65 ? v * 2 - 128 : 0);
  outlet_int(x->out, v);
  return nullptr;
}

void set_channel(t_midiformat *x, t_atom_long channel) {
  // The remainder in 0 ... 15 also for 0 and negative channels (0 selects channel 16).
  const t_atom_long offset = static_cast<t_atom_long>(((static_cast<long long>(channel) - 1) % 16 + 16) % 16);
  // All status bytes are worked out here, so the send functions only look them up. Channel 3 has
  // offset 2, which makes the note status 146 and the control status 178.
  for (int k = 0; k < KINDS; ++k) x->status[k] = kKindStatus[k] + offset;
}

void *midiformat_channel(t_midiformat *x, t_atom_long n) {
  set_channel(x, n);
  return nullptr;
}

// Only the channel inlet, the seventh, is cold: it stores a value for later messages and sends
// nothing.
void midiformat_inletinfo(t_midiformat *, void *, t_atom_long index, char *cold) {
  *cold = index == 6 ? 1 : 0;
}

void midiformat_assist(t_midiformat *, void *, t_atom_long kind, t_atom_long index, char *dst) {
  static const char *const ins[] = {" Note-on or Note-off (list: Pitch, Velocity)",
                                    " Poly Key Pressure (list: Key, Value)",
                                    " Control Change (list: Controller Number, Value)",
                                    " Program Change",
                                    " After Touch",
                                    " Pitch Bend",
                                    " Set MIDI Channel",
                                    nullptr};
  static const char *const outs[] = {" MIDI Message Output", nullptr};
  miditools_assist(dst, kind, index, ins, outs);
}

void midiformat_setup(t_atom_long) {
  c_new(gensym("midiformat"), nullptr, sizeof(t_midiformat), 0, 1);
  c_addmess(yol_method(midiformat_note), gensym("in1"), A_GIMME, 0);
  c_addmess(yol_method(midiformat_keypressure), gensym("in2"), A_GIMME, 0);
  c_addmess(yol_method(midiformat_control), gensym("in3"), A_GIMME, 0);
  c_addmess(yol_method(midiformat_program), gensym("in4"), A_LONG, 0);
  c_addmess(yol_method(midiformat_pressure), gensym("in5"), A_LONG, 0);
  c_addmess(yol_method(midiformat_bend), gensym("in6"), A_LONG, 0);
  c_addmess(yol_method(midiformat_channel), gensym("in7"), A_LONG, 0);
  c_addmess(yol_method(midiformat_inletinfo), gensym("inletinfo"), A_CANT, 0);
  c_addmess(yol_method(midiformat_assist), gensym("assist"), A_CANT, 0);
}

void *midiformat_new(t_atom_long channel) {
  auto *x = static_cast<t_midiformat *>(box_obj_new(&s_midiformat_class, midiformat_setup));
  if (!x) return nullptr;
  x->out = static_cast<t_outlet *>(intout(x));
  // Inlets are created from right to left, like outlets: the four for single numbers first, then
  // the three whose lists are renamed to in3, in2 and in1. The numbers must agree with the
  // messages bound in midiformat_setup.
  for (short n = 7; n >= 4; --n) intin(x, n);
  inlet4(x, x, "list", "in3");
  inlet4(x, x, "list", "in2");
  inlet4(x, x, "list", "in1");
  // An omitted argument arrives as 0 and means channel 1 here, whereas a 0 sent later to the
  // channel inlet selects channel 16.
  set_channel(x, channel == 0 ? 1 : channel);
  return x;
}

}  // namespace

YOL_BEGIN_C

void midiparse_init(void) {
  objmaker_addmess(yol_method(midiparse_new), "midiparse", 0);
  objmaker_addmess(yol_method(midiformat_new), "midiformat", A_DEFLONG, 0);
}

YOL_END_C
