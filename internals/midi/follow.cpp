// follow: a score follower. Played pitches are matched against a stored score of note-ons (a
// sequence as seq keeps it), tolerating wrong, skipped and late notes; the left outlet tells how
// far the performance has come. The score can be played and stepped through; both send its
// pitches out of the right outlet.

#include "midiseq_internal.h"
#include "obj/class_internal.h"
#include "obj/inlet_internal.h"
#include "obj/outlet_internal.h"
#include "yol/ext_inlet.h"
#include "yol/ext_obj.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"

namespace {

enum { PENDING = 16 };

struct t_pendingnote {
  t_int32 time;   // score time, whole ms
  t_int16 pitch;  // 0: empty
};

struct t_follow {
  t_midiseq seq;
  t_outlet *indexout;
  t_atom_long skiplimit;
  t_atom_long window;
  t_atom_long noteindex;
  double scoretime;
  double lastmatch;
  t_inlet *internal;  // receives the bytes of the score being played
  t_outlet *pitchout;
  t_pendingnote pending[PENDING];  // score notes passed over by the last successful search
  t_atom_long parsepitch;
  t_uint8 octave;
  t_uint8 parsestate;  // 0 none, 1 after a note-on status, 2 after its pitch
};

t_messlist *s_follow_class = nullptr;

bool is_note(const t_seqevent *e) { return (e->e_bytes[0] & 0xF0) == 0x90 && e->e_bytes[2] != 0; }

bool at_end(const t_follow *x) { return x->seq.s_cur >= x->seq.s_curend; }

bool matches(const t_follow *x, t_atom_long note, t_atom_long played) {
  return note == played || (x->octave && (note == played + 12 || note == played - 12));
}

void clear_pending(t_follow *x) {
  for (t_pendingnote &p : x->pending) p = {0, 0};
}

// Moves the cursor to the next score note, adding the delays on the way to the score time; from
// the first event on when `first` (the cursor then stands before the first event).
bool advance(t_follow *x, bool first = false) {
  t_midiseq *s = &x->seq;
  if (at_end(x)) {
    object_post(&s->s_ob, "still end of score");
    return false;
  }
  x->noteindex++;
  if (!first) midiseq_step(s);
  while (!at_end(x)) {
    x->scoretime += s->s_cur->e_delta;
    if (is_note(s->s_cur)) break;
    midiseq_step(s);
  }
  return true;
}

void *follow_follow(t_follow *x, t_atom_long n) {
  if (n < 0) n = 0;
  midiseq_stop(&x->seq);
  clear_pending(x);
  midiseq_rewind(&x->seq);
  x->seq.s_following = 1;
  x->noteindex = -1;
  x->scoretime = 0;
  x->lastmatch = 0;
  // Once at the end every further advance would fail the same way: one report is enough.
  if (advance(x, true))
    for (t_atom_long i = 0; i < n; ++i)
      if (!advance(x)) break;
  outlet_int(x->indexout, x->noteindex);
  return nullptr;
}

// A played pitch while following: a late note in the pending table, or the search of the score.
void match(t_follow *x, t_atom_long p) {
  t_midiseq *s = &x->seq;
  for (t_pendingnote &e : x->pending)
    if (e.pitch && x->lastmatch - e.time >= x->window) e = {0, 0};
  for (t_pendingnote &e : x->pending)
    if (e.pitch && matches(x, e.pitch, p)) {
      e = {0, 0};
      return;
    }
  t_msblock *const block = s->s_curblock;
  t_seqevent *const end = s->s_curend;
  t_seqevent *const cur = s->s_cur;
  const t_atom_long index = x->noteindex;
  const double time = x->scoretime;
  t_pendingnote ring[PENDING];
  t_atom_long passed = 0, skipped = 0;
  bool limited = false;
  double limit = 0;
  for (;;) {
    if (at_end(x) || (limited && x->scoretime > limit)) {
      s->s_curblock = block;
      s->s_curend = end;
      s->s_cur = cur;
      x->noteindex = index;
      x->scoretime = time;
      return;
    }
    if (!is_note(s->s_cur)) object_bug(&s->s_ob, "follow_check");
    const t_atom_long pitch = s->s_cur->e_bytes[1];
    if (matches(x, pitch, p)) break;
    if (!limited && ++skipped > x->skiplimit) {
      limited = true;
      limit = x->scoretime + x->window;
    }
    ring[passed % PENDING] = {static_cast<t_int32>(x->scoretime), static_cast<t_int16>(pitch)};
    passed++;
    advance(x);
  }
  x->lastmatch = x->scoretime;
  t_pendingnote table[PENDING];
  int n = 0;
  for (t_atom_long i = 0; i < passed % PENDING; ++i) table[n++] = ring[i];
  if (passed < PENDING)
    for (const t_pendingnote &e : x->pending)
      if (e.pitch && n < PENDING) table[n++] = e;
  for (; n < PENDING; ++n) table[n] = {0, 0};
  for (int i = 0; i < PENDING; ++i) x->pending[i] = table[i];
  advance(x);
  const t_atom_long reached = x->noteindex;
  for (t_atom_long i = index + 1; i <= reached; ++i) outlet_int(x->indexout, i);
}

void *follow_int(t_follow *x, t_atom_long p) {
  t_midiseq *s = &x->seq;
  if (s->s_recording) {
    midiseq_int(s, 0x90);
    midiseq_int(s, p & 127);
    midiseq_int(s, 60);
  } else if (s->s_following) {
    match(x, p);
  }
  return nullptr;
}

void *follow_next(t_follow *x) {
  t_midiseq *s = &x->seq;
  clear_pending(x);
  if (!s->s_following) {
    object_error(&s->s_ob, "next: need to turn on follow");
    return nullptr;
  }
  if (at_end(x)) {
    object_post(&s->s_ob, "end of score");
  } else {
    if (!is_note(s->s_cur)) object_bug(&s->s_ob, "follow_next");
    const t_seqevent e = *s->s_cur;
    const t_uint32 serial = s->s_serial;
    for (int i = 0; i < 3; ++i) outlet_int(s->s_data, e.e_bytes[i]);
    // The pitch outlet may have stopped or changed the score.
    if (s->s_serial != serial) return nullptr;
    advance(x);
  }
  x->lastmatch = 0;
  outlet_int(x->indexout, x->noteindex);
  return nullptr;
}

// The bytes of the score being played, through the internal connection: every note-on gives its
// pitch when its velocity byte arrives.
void *follow_in1(t_follow *x, t_atom_long b) {
  if (b & 0x80) {
    x->parsestate = (b & 0xF0) == 0x90 ? 1 : 0;
  } else if (x->parsestate == 1) {
    x->parsepitch = b;
    x->parsestate = 2;
  } else if (x->parsestate == 2) {
    x->parsestate = 1;
    outlet_int(x->pitchout, x->parsepitch & 127);
  }
  return nullptr;
}

void follow_assist(t_follow *, void *, t_atom_long kind, t_atom_long index, char *dst) {
  static const char *const ins[] = {" MIDI Pitch Input, Many Other Messages", nullptr};
  static const char *const outs[] = {" Number of Note In Score", " MIDI Pitch Output", nullptr};
  miditools_assist(dst, kind, index, ins, outs);
}

void *follow_free(t_follow *x) {
  t_outlet *internal = x->seq.s_data;
  if (internal && x->internal) outlet_rm(internal, reinterpret_cast<t_object *>(x->internal));
  if (x->internal) freeobject(reinterpret_cast<t_object *>(x->internal));
  x->internal = nullptr;
  midiseq_free(&x->seq);
  if (internal) freeobject(reinterpret_cast<t_object *>(internal));
  x->seq.s_data = nullptr;
  return nullptr;
}

void follow_setup(t_atom_long) {
  c_new(gensym("follow"), yol_method(follow_free), static_cast<t_int16>(sizeof(t_follow)), 0, 0);
  c_addmess(yol_method(follow_int), ps_int, A_LONG, 0);
  c_addmess(yol_method(stdfloat), ps_float, A_FLOAT, 0);
  c_addmess(yol_method(follow_follow), gensym("follow"), A_DEFLONG, 0);
  c_addmess(yol_method(follow_next), gensym("next"), 0);
  c_addmess(yol_method(midiseq_bang), ps_bang, 0);
  c_addmess(yol_method(midiseq_start), gensym("start"), A_DEFLONG, 0);
  c_addmess(yol_method(midiseq_stop), gensym("stop"), 0);
  c_addmess(yol_method(midiseq_record), gensym("record"), 0);
  c_addmess(yol_method(midiseq_append), gensym("append"), 0);
  c_addmess(yol_method(midiseq_delay), gensym("delay"), A_LONG, 0);
  c_addmess(yol_method(midiseq_print), gensym("print"), 0);
  c_addmess(yol_method(midiseq_rw), gensym("read"), A_GIMME, 0);
  c_addmess(yol_method(midiseq_rw), gensym("write"), A_GIMME, 0);
  c_addmess(yol_method(midiseq_dump), gensym("dump"), 0);
  c_addmess(yol_method(follow_in1), ps_in1, A_LONG, 0);
  c_addmess(yol_method(follow_assist), gensym("assist"), A_CANT, 0);
}

// Creation arguments: ["-o"] [file [skip limit [window]]].
void read_arguments(t_follow *x, t_atom_long argc, t_atom *argv) {
  t_object *ob = &x->seq.s_ob;
  if (argc > 0 && argv[0].a_type == A_SYM && argv[0].a_w.w_sym == gensym("-o")) {
    x->octave = 1;
    argc--;
    argv++;
  }
  if (argc <= 0) return;
  if (argv[0].a_type == A_SYM) {
    x->seq.s_filename = argv[0].a_w.w_sym;
    if (midiseq_locate(&x->seq, x->seq.s_filename) != 0)
      object_error(ob, "couldn't read %s", x->seq.s_filename->s_name);
  } else {
    object_error(ob, "bad filename");
  }
  if (argc > 1) {
    if (argv[1].a_type == A_LONG)
      x->skiplimit = argv[1].a_w.w_long < 0 ? 0 : argv[1].a_w.w_long;
    else
      object_error(ob, "third arg needs an integer");
  }
  if (argc > 2) {
    if (argv[2].a_type == A_LONG)
      x->window = argv[2].a_w.w_long;
    else
      object_error(ob, "fourth arg needs an integer");
  }
}

void *follow_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  auto *x = static_cast<t_follow *>(box_obj_new(&s_follow_class, follow_setup));
  if (!x) return nullptr;
  t_midiseq *s = &x->seq;
  s->s_data = c_outlet_new(nullptr, ps_int);
  midiseq_setup(s);
  x->skiplimit = 2;
  x->window = 150;
  if (argc > 0 && argv) read_arguments(x, argc, argv);
  x->pitchout = static_cast<t_outlet *>(intout(x));
  x->indexout = static_cast<t_outlet *>(intout(x));
  clear_pending(x);
  x->internal = c_inlet_new(nullptr, x, ps_int, ps_in1);
  if (s->s_data && x->internal) outlet_add(s->s_data, reinterpret_cast<t_object *>(x->internal));
  return x;
}

}  // namespace

YOL_BEGIN_C

void follow_init(void) { objmaker_addmess(yol_method(follow_new), "follow", A_GIMME, 0); }

YOL_END_C
