// The MIDI channel objects: notein, ctlin, polyin, pgmin, touchin and bendin turn channel messages
// into numbers; noteout, ctlout, polyout, pgmout, touchout and bendout send them. Each family is
// one table over its base.
#include <climits>

#include "midiobjects_internal.h"
#include "obj/class_internal.h"
#include "yol/ext_critical.h"
#include "yol/ext_obj.h"
#include "yol/ext_symbol.h"

namespace {

const char *const kChannelText = " MIDI Channel";

// ---- Channel input ----------------------------------------------------------------------------------

enum { IN_NOTE, IN_CTL, IN_POLY, IN_PGM, IN_TOUCH, IN_BEND, IN_COUNT };

struct InClass {
  const char *name;
  bool input2;    // two data bytes
  bool numbered;  // the first number picks one controller (key), the second is the channel
  bool middle;    // a middle outlet always (else only when every number passes)
  bool swap;      // first data byte to the middle outlet
  bool addone;    // the value is sent plus 1
  const char *value_text;
  const char *middle_text;
};

const InClass kIn[IN_COUNT] = {
    {"notein", true, false, true, false, false, " Pitch", " Velocity"},
    {"ctlin", true, true, false, true, false, " Controller Value", " Controller Number"},
    {"polyin", true, true, false, true, false, " Key Pressure", " Key Number"},
    {"pgmin", false, false, false, false, true, " Program Change", nullptr},
    {"touchin", false, false, false, false, false, " After Touch", nullptr},
    {"bendin", false, false, false, false, false, " Pitch Bend Amount", nullptr},
};

t_messlist *s_in_class[IN_COUNT];

const InClass &in_class_of(t_stdin *x) {
  t_symbol *name = object_classname(x);
  for (const InClass &c : kIn)
    if (name == gensym(c.name)) return c;
  return kIn[IN_NOTE];
}

void *in_assist(t_stdin *x, void *, t_atom_long kind, t_atom_long index, char *dst) {
  static const char *const input = " port Message Sets MIDI Input Port/Device";
  const InClass &c = in_class_of(x);
  const char *t = kChannelText;
  if (kind == 1)
    t = input;
  else if (index == 0)
    t = c.value_text;
  // Outlet 1 is the channel outlet when a single controller (key) left no middle outlet.
  else if (index == 1 && c.middle_text && !(x->s_chan && !x->s_middle))
    t = c.middle_text;
  midi_assist(dst, t);
  return nullptr;
}

// "set": the controller filter (-1 every controller); the outlets stay as they were made.
void *ctlin_set(t_stdin *x, t_atom_long n) {
  stdin_setmatch(x, n);
  return nullptr;
}

template <int K>
void in_classsetup(t_atom_long) {
  c_new(gensym(kIn[K].name), yol_method(stdin_free), sizeof(t_stdin), 0, 0);
  stdin_addmess(kIn[K].input2);
  c_addmess(yol_method(in_assist), gensym("assist"), A_CANT, 0);
  if (K == IN_CTL) c_addmess(yol_method(ctlin_set), gensym("set"), A_LONG, 0);
}

// The number filter of ctlin and polyin from the first number and the count of numbers.
t_atom_long number_filter(t_atom_long n1, t_atom_long count) {
  if (n1 == 128) return 0;
  if (count == 0) return -1;
  return n1 >= 0 && n1 <= 127 ? n1 : -1;
}

template <int K>
void *in_build(t_atom_long portid, t_atom_long n1, t_atom_long n2, t_atom_long count, t_atom_long abbrev,
               t_atom_long found) {
  const InClass &c = kIn[K];
  // The object is whole before the timer thread can reach it through its chain.
  critical_enter(CRITICAL_GLOBAL);
  auto *x = static_cast<t_stdin *>(box_obj_new(&s_in_class[K], in_classsetup<K>));
  if (x) {
    const t_atom_long match = c.numbered ? number_filter(n1, count) : -1;
    stdin_new(x, portid, c.numbered ? n2 : n1, abbrev, found, c.middle || (c.numbered && match == -1));
    stdin_setmatch(x, match);
    x->s_swap = c.swap ? 1 : 0;
    x->s_addone = c.addone ? 1 : 0;
  }
  critical_exit(CRITICAL_GLOBAL);
  return x;
}

// ---- Channel output ---------------------------------------------------------------------------------

enum { OUT_NOTE, OUT_CTL, OUT_POLY, OUT_PGM, OUT_TOUCH, OUT_BEND, OUT_COUNT };

struct OutClass {
  const char *name;
  t_uint8 status;  // on channel 1
  bool order;      // the kept data byte before the value
  t_uint8 bytes;
  t_uint8 extra;  // inlets besides the left one
  bool numbered;  // the first number is the kept data byte, the second the channel
  const char *inlets[3];
};

const OutClass kOut[OUT_COUNT] = {
    {"noteout", 0x90, false, 3, 2, false, {" Pitch", " Velocity (0 for Note-off)", kChannelText}},
    {"ctlout", 0xB0, true, 3, 2, true, {" Controller Value", " Controller Number", kChannelText}},
    {"polyout", 0xA0, true, 3, 2, true, {" Key Pressure", " Key Number", kChannelText}},
    {"pgmout", 0xC0, false, 2, 1, false, {" Program Change", kChannelText, nullptr}},
    {"touchout", 0xD0, false, 2, 1, false, {" After Touch", kChannelText, nullptr}},
    {"bendout", 0xE0, true, 3, 1, false, {" Pitch Bend Amount", kChannelText, nullptr}},
};

t_messlist *s_out_class[OUT_COUNT];

template <int K>
void *out_assist(t_stdout *, void *, t_atom_long kind, t_atom_long index, char *dst) {
  midi_assist(dst, kind == 1 && index >= 0 && index <= kOut[K].extra ? kOut[K].inlets[index] : nullptr);
  return nullptr;
}

// Programs 1 to 128 go out as 0 to 127.
void *pgmout_int(t_stdout *x, t_atom_long n) { return stdout_int(x, n == INT_MIN ? n : n - 1); }

template <int K>
void out_classsetup(t_atom_long) {
  c_new(gensym(kOut[K].name), nullptr, sizeof(t_stdout), 0, 0);
  c_addmess(K == OUT_PGM ? yol_method(pgmout_int) : yol_method(stdout_int), gensym("int"), A_LONG, 0);
  stdout_addmess(kOut[K].extra == 2);
  c_addmess(yol_method(out_assist<K>), gensym("assist"), A_CANT, 0);
}

template <int K>
void *out_build(t_atom_long portid, t_atom_long n1, t_atom_long n2, t_atom_long count, t_atom_long abbrev,
                t_atom_long found) {
  const OutClass &c = kOut[K];
  auto *x = static_cast<t_stdout *>(box_obj_new(&s_out_class[K], out_classsetup<K>));
  if (!x) return nullptr;
  stdout_setup(x, portid, c.numbered ? n2 : n1, abbrev, found, c.status, c.order, c.bytes, c.extra);
  // ctlout sends controller 1 when no number was given at all.
  if (K == OUT_CTL) stdout_data(x, count == 0 ? 1 : n1);
  if (K == OUT_POLY) stdout_data(x, n1);
  return x;
}

// ---- Builders and constructors, by class ------------------------------------------------------------

#define MIDI_CHANNEL_CLASS(name, build, input)                                               \
  void *x##name##_new(t_atom_long portid, t_atom_long n1, t_atom_long n2, t_atom_long count, \
                      t_atom_long abbrev, t_atom_long found) {                               \
    return build(portid, n1, n2, count, abbrev, found);                                      \
  }                                                                                          \
  void *name##_new(t_symbol *, t_atom_long argc, t_atom *argv) {                             \
    return getmidiargs(x##name##_new, input, gensym(#name), argc, argv);                     \
  }

MIDI_CHANNEL_CLASS(notein, in_build<IN_NOTE>, 1)
MIDI_CHANNEL_CLASS(ctlin, in_build<IN_CTL>, 1)
MIDI_CHANNEL_CLASS(polyin, in_build<IN_POLY>, 1)
MIDI_CHANNEL_CLASS(pgmin, in_build<IN_PGM>, 1)
MIDI_CHANNEL_CLASS(touchin, in_build<IN_TOUCH>, 1)
MIDI_CHANNEL_CLASS(bendin, in_build<IN_BEND>, 1)
MIDI_CHANNEL_CLASS(noteout, out_build<OUT_NOTE>, 0)
MIDI_CHANNEL_CLASS(ctlout, out_build<OUT_CTL>, 0)
MIDI_CHANNEL_CLASS(polyout, out_build<OUT_POLY>, 0)
MIDI_CHANNEL_CLASS(pgmout, out_build<OUT_PGM>, 0)
MIDI_CHANNEL_CLASS(touchout, out_build<OUT_TOUCH>, 0)
MIDI_CHANNEL_CLASS(bendout, out_build<OUT_BEND>, 0)

#undef MIDI_CHANNEL_CLASS

}  // namespace

YOL_BEGIN_C

void midiobjects_channel_init(void) {
  const struct {
    method fn;
    const char *name;
  } names[] = {
      {yol_method(notein_new), "notein"},     {yol_method(ctlin_new), "ctlin"},
      {yol_method(polyin_new), "polyin"},     {yol_method(pgmin_new), "pgmin"},
      {yol_method(touchin_new), "touchin"},   {yol_method(bendin_new), "bendin"},
      {yol_method(noteout_new), "noteout"},   {yol_method(ctlout_new), "ctlout"},
      {yol_method(polyout_new), "polyout"},   {yol_method(pgmout_new), "pgmout"},
      {yol_method(touchout_new), "touchout"}, {yol_method(bendout_new), "bendout"},
  };
  for (const auto &n : names) objmaker_addmess(n.fn, n.name, A_GIMME, 0);
}

YOL_END_C
