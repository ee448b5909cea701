// Note filters on pitch and velocity pairs: stripnote passes note-ons only; sustain holds back
// note-offs while its pedal is down and sends them when it is released.
#include "midiseq_internal.h"
#include "obj/atom_internal.h"
#include "obj/class_internal.h"
#include "obj/outlet_internal.h"
#include "yol/ext_inlet.h"
#include "yol/ext_obj.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

// ---- stripnote ----------------------------------------------------------------------------------

struct t_stripnote {
  t_object ob;
  t_atom_long velocity;
  t_outlet *velout;
  t_outlet *pitchout;
};

t_messlist *s_stripnote_class = nullptr;

void *stripnote_int(t_stripnote *x, t_atom_long pitch) {
  // Velocity 0 marks a note-off and stops the pair here: velocity 0 then pitch 60 sends nothing,
  // while velocity 100 then pitch 60 sends 100 and then 60.
  if (!x->velocity) return nullptr;
  // Velocity leaves before pitch, so a receiver that acts on the pitch already has the velocity
  // that belongs to it.
  outlet_int(x->velout, x->velocity);
  outlet_int(x->pitchout, pitch);
  return nullptr;
}

void *stripnote_float(t_stripnote *x, double pitch) {
  if (x->velocity) outlet_int(x->pitchout, atom_float_to_long(pitch));
  return nullptr;
}

void *stripnote_in1(t_stripnote *x, t_atom_long velocity) {
  // Only stored: it takes effect with the next pitch, so the velocity has to arrive before its
  // pitch.
  x->velocity = velocity;
  return nullptr;
}

void stripnote_assist(t_stripnote *, void *, t_atom_long kind, t_atom_long index, char *dst) {
  // The closing null is needed, as miditools_assist walks the table until it meets one.
  static const char *const ins[] = {" Pitch (from notein Left Outlet)",
                                    " Velocity (from notein Velocity Outlet)", nullptr};
  static const char *const outs[] = {" Pitch", " Velocity if Note-on Message", nullptr};
  miditools_assist(dst, kind, index, ins, outs);
}

void stripnote_setup(t_atom_long) {
  c_new(gensym("stripnote"), nullptr, sizeof(t_stripnote), 0, 0);
  c_addmess(yol_method(stripnote_int), ps_int, A_LONG, 0);
  c_addmess(yol_method(stripnote_float), ps_float, A_FLOAT, 0);
  c_addmess(yol_method(stripnote_in1), ps_in1, A_LONG, 0);
  c_addmess(yol_method(stdinletinfo), gensym("inletinfo"), A_CANT, 0);
  c_addmess(yol_method(stripnote_assist), gensym("assist"), A_CANT, 0);
}

void *stripnote_new(void) {
  auto *x = static_cast<t_stripnote *>(box_obj_new(&s_stripnote_class, stripnote_setup));
  if (!x) return nullptr;
  intin(x, 1);
  // Outlets are made from right to left: velocity first, then pitch, which so becomes outlet 0 as
  // the assist texts number them.
  x->velout = static_cast<t_outlet *>(intout(x));
  x->pitchout = static_cast<t_outlet *>(intout(x));
  return x;
}

// ---- sustain ------------------------------------------------------------------------------------

// One held note-off, newest first.
struct t_slink {
  t_atom_long pitch;
  t_slink *next;
};

struct t_sustain {
  t_object ob;
  t_atom_long velocity;
  t_atom_long pedal;
  t_outlet *velout;
  t_outlet *pitchout;
  // Note-offs waiting for the pedal, owned by this object. The same pitch released twice has two
  // entries and is sent twice.
  t_slink *held;
};

t_messlist *s_sustain_class = nullptr;

void free_held(t_slink *s) {
  while (s) {
    t_slink *next = s->next;
    sysmem_freeptr(s);
    s = next;
  }
}

void *sustain_int(t_sustain *x, t_atom_long pitch) {
  // Only a note-off with the pedal down is held. Note-ons pass at once whatever the pedal does,
  // and with the pedal up note-offs pass too.
  if (x->velocity == 0 && x->pedal) {
    auto *s = static_cast<t_slink *>(sysmem_newptr(sizeof(t_slink)));
    if (s) {
      s->pitch = pitch;
      s->next = x->held;
      x->held = s;
    }
    return nullptr;
  }
  outlet_int(x->velout, x->velocity);
  outlet_int(x->pitchout, pitch);
  return nullptr;
}

void *sustain_in1(t_sustain *x, t_atom_long velocity) {
  x->velocity = velocity;
  return nullptr;
}

void *sustain_in2(t_sustain *x, t_atom_long pedal) {
  // Stored before the held notes go out, so a note-off that comes back in during the loop passes
  // straight through instead of being held again.
  x->pedal = pedal;
  if (pedal) return nullptr;
  // The held notes leave the object before any is sent: what the outlets reach may hold new ones.
  t_slink *s = x->held;
  x->held = nullptr;
  while (s) {
    // The link and the pitch are copied out first, because the entry is freed before its note is
    // sent.
    t_slink *next = s->next;
    const t_atom_long pitch = s->pitch;
    sysmem_freeptr(s);
    s = next;
    // Velocity is sent as a plain 0 and the stored velocity stays as it was. The newest entry goes
    // first: releases of 60, 64 and 67 come out as 67, 64, 60.
    outlet_int(x->velout, 0);
    outlet_int(x->pitchout, pitch);
  }
  return nullptr;
}

void *sustain_clear(t_sustain *x) {
  // The held note-offs are dropped without being sent, and the pedal keeps its state.
  free_held(x->held);
  x->held = nullptr;
  return nullptr;
}

void *sustain_free(t_sustain *x) { return sustain_clear(x); }

void sustain_assist(t_sustain *, void *, t_atom_long kind, t_atom_long index, char *dst) {
  static const char *const ins[] = {" Pitch", " Velocity", " Sustain On = 1, Off = 0", nullptr};
  static const char *const outs[] = {" Pitch", " Velocity", nullptr};
  miditools_assist(dst, kind, index, ins, outs);
}

void sustain_setup(t_atom_long) {
  // This class needs a free function because the held list is memory of its own; stripnote has
  // none and passes null.
  c_new(gensym("sustain"), yol_method(sustain_free), sizeof(t_sustain), 0, 0);
  c_addmess(yol_method(sustain_int), ps_int, A_LONG, 0);
  c_addmess(yol_method(stdfloat), ps_float, A_FLOAT, 0);
  c_addmess(yol_method(sustain_in1), ps_in1, A_LONG, 0);
  c_addmess(yol_method(sustain_in2), gensym("in2"), A_LONG, 0);
  c_addmess(yol_method(sustain_clear), gensym("clear"), 0);
  c_addmess(yol_method(stdinletinfo), gensym("inletinfo"), A_CANT, 0);
  c_addmess(yol_method(sustain_assist), gensym("assist"), A_CANT, 0);
}

void *sustain_new(t_atom_long velocity, t_atom_long pedal) {
  auto *x = static_cast<t_sustain *>(box_obj_new(&s_sustain_class, sustain_setup));
  if (!x) return nullptr;
  x->velocity = velocity;
  x->pedal = pedal;
  // Inlets are made from right to left like the outlets: the pedal inlet 2 comes before the
  // velocity inlet 1.
  intin(x, 2);
  intin(x, 1);
  x->velout = static_cast<t_outlet *>(intout(x));
  x->pitchout = static_cast<t_outlet *>(intout(x));
  return x;
}

}  // namespace

YOL_BEGIN_C

void notefilters_init(void) {
  objmaker_addmess(yol_method(stripnote_new), "stripnote", 0);
  objmaker_addmess(yol_method(sustain_new), "sustain", A_DEFLONG, A_DEFLONG, 0);
}

YOL_END_C
