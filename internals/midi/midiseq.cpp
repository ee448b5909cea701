// The sequence that seq and follow share: recording MIDI bytes with their timing, playback at a
// speed or from an external clock, editing of the delays, printing; and the seq object itself.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "midiseq_internal.h"
#include "obj/class_internal.h"
#include "obj/outlet_internal.h"
#include "yol/ext_critical.h"
#include "yol/ext_internals.h"
#include "yol/ext_obj.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

// Bytes of the system messages 0xF0 ... 0xFF, by their low four bits.
constexpr t_uint8 kSystemLength[16] = {0, 2, 3, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

// The length of a message by its status byte.
t_uint8 message_length(t_uint8 status) {
  // The entry for 0xF0 is not used by recording or sending, since both handle system-exclusive
  // data before they ask for a length.
  if (status >= 0xF0) return kSystemLength[status & 15];
  if (status >= 0xC0 && status < 0xE0) return 2;
  return 3;
}

// A delay scaled by the playback rate, in whole ms (64 bits: slow speeds and long delays do not
// wrap).
t_atom_long scaled(t_atom_long delta, t_atom_long rate) {
  // The rate is a fraction of 1024: 1024 leaves a delay as it is, and 2048 turns 500 ms into 1000
  // ms.
  const long long d = (static_cast<long long>(delta) * rate) >> 10;
  return d > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<t_atom_long>(d);
}

double now() {
  double t = 0;
  clock_getftime(&t);
  return t;
}

// Takes the chain after the first block. That one is embedded in the object and must not be passed
// here.
void free_blocks(t_msblock *b) {
  while (b) {
    t_msblock *next = b->b_next;
    sysmem_freeptr(b);
    b = next;
  }
}

t_seqevent *insert_or_report(t_midiseq *x) {
  t_seqevent *e = insevent(x);
  if (!e) object_error(&x->s_ob, "out of memory");
  return e;
}

// Stores one recorded message from the buffer: fillers for the time above 65535 ms, then the event.
void store_message(t_midiseq *x) {
  const double t = now();
  double d = t - x->s_lasttime;
  // A clock reading earlier than the last stored time counts as no delay.
  if (d < 0) d = 0;
  constexpr double kLongest = MIDISEQ_MAXDELTA;
  // A delay of exactly 65535 still fits into the event itself. 150000 ms becomes two fillers of
  // 65535 and an event with 18930.
  while (d > kLongest) {
    t_seqevent *f = insert_or_report(x);
    if (!f) return;
    f->e_delta = MIDISEQ_MAXDELTA;
    f->e_bytes[0] = MIDISEQ_FILLER;
    d -= kLongest;
  }
  t_seqevent *e = insert_or_report(x);
  if (!e) return;
  e->e_delta = static_cast<t_uint16>(d);
  // All four bytes are copied, though a shorter message may leave bytes of an earlier one behind
  // it. send_event therefore goes by the length that the status implies.
  std::memcpy(e->e_bytes, x->s_msg, 4);
  x->s_lasttime = t;
}

// One byte of a system-exclusive message being recorded: four to an event, a new event after a
// full one or for 0xF0. 0xF7 ends the message, and with it the running status.
void record_sysex(t_midiseq *x, t_uint8 b) {
  // The byte joins the event stored last, just before the cursor. The cursor test keeps that slot
  // within the current block. F0 1 2 3 4 F7 is stored as the events F0 1 2 3 and 4 F7 0 0.
  if (b != 0xF0 && x->s_bytecount > 0 && x->s_bytecount < 4 && x->s_cur > x->s_curblock->b_events) {
    x->s_cur[-1].e_bytes[x->s_bytecount++] = b;
  } else {
    std::memset(x->s_msg, 0, 4);
    x->s_msg[0] = b;
    store_message(x);
    x->s_bytecount = 1;
  }
  if (b == 0xF7) {
    x->s_bytecount = 0;
    x->s_expected = 0;
    x->s_insysex = 0;
  }
}

// Sends one event out of the data outlet.
void send_event(t_midiseq *x, const t_seqevent *e) {
  const t_uint8 status = e->e_bytes[0];
  // Fillers only carry time. They are skipped before the system-exclusive test, so one may stand
  // between the parts of such a message.
  if (status == MIDISEQ_FILLER) return;
  // Events that continue a system-exclusive message begin with a plain data byte and can't be
  // recognised by themselves, so the flag carries over from one event to the next.
  if (x->s_insysex || status == 0xF0) {
    x->s_insysex = 1;
    for (int i = 0; i < 4; ++i) {
      const t_uint8 b = e->e_bytes[i];
      outlet_int(x->s_data, b);
      // Stopping here keeps the zero padding after the end byte from being sent.
      if (b == 0xF7) {
        x->s_insysex = 0;
        break;
      }
    }
    return;
  }
  const t_uint8 n = message_length(status);
  for (t_uint8 i = 0; i < n; ++i) outlet_int(x->s_data, e->e_bytes[i]);
}

// The cursor to the slot after the last event, the cursor end after the last block's slots.
void to_end(t_midiseq *x) {
  t_msblock *last = &x->s_first;
  while (last->b_next) last = last->b_next;
  // The cursor end is the block's full capacity here, so that insevent can fill the remaining
  // slots. Playback instead sets it to the number of stored events.
  x->s_curblock = last;
  x->s_cur = last->b_events + x->s_lastcount;
  x->s_curend = last->b_events + MIDISEQ_BLOCKEVENTS;
}

void reset_recording(t_midiseq *x) {
  x->s_recording = 1;
  x->s_lasttime = now();
  x->s_insysex = 0;
  x->s_bytecount = 0;
  x->s_expected = 0;
}

}  // namespace

YOL_BEGIN_C

// ---- Storage --------------------------------------------------------------------------------------

t_atom_long midiseq_blockcount(const t_midiseq *x, const t_msblock *b) {
  // Relies on every block but the last being full. Only the last block's count is kept.
  return b->b_next ? MIDISEQ_BLOCKEVENTS : x->s_lastcount;
}

t_atom_long midiseq_empty(const t_midiseq *x) { return !x->s_first.b_next && x->s_lastcount == 0; }

// Appends a slot and moves the cursor past it. The cursor must stand at the end of the last block,
// as midiseq_clear and to_end leave it; anywhere else the count would be wrong or later blocks
// would be lost. If no block can be allocated, nothing changes. The slot may hold old contents, so
// the caller must fill in what it needs.
t_seqevent *insevent(t_midiseq *x) {
  if (x->s_cur >= x->s_curend) {
    auto *b = static_cast<t_msblock *>(sysmem_newptrclear(sizeof(t_msblock)));
    if (!b) return nullptr;
    x->s_curblock->b_next = b;
    x->s_curblock = b;
    x->s_cur = b->b_events;
    x->s_curend = b->b_events + MIDISEQ_BLOCKEVENTS;
    x->s_lastcount = 0;
  }
  x->s_lastcount++;
  return x->s_cur++;
}

void midiseq_rewind(t_midiseq *x) {
  x->s_curblock = &x->s_first;
  x->s_cur = x->s_first.b_events;
  // Ends at the stored events, so an empty sequence has its cursor at the end at once.
  x->s_curend = x->s_cur + midiseq_blockcount(x, &x->s_first);
}

void midiseq_step(t_midiseq *x) {
  if (x->s_cur < x->s_curend) x->s_cur++;
  // Moving on to the next block right away means that a cursor at its end always marks the end of
  // the whole sequence, which the playback loop tests.
  if (x->s_cur >= x->s_curend && x->s_curblock->b_next) {
    x->s_curblock = x->s_curblock->b_next;
    x->s_cur = x->s_curblock->b_events;
    x->s_curend = x->s_cur + midiseq_blockcount(x, x->s_curblock);
  }
}

void midiseq_clear(t_midiseq *x) {
  // Must come first: stopping an unfinished system-exclusive recording still stores its end byte,
  // which needs the blocks and cursor intact.
  midiseq_stop(x);
  free_blocks(x->s_first.b_next);
  x->s_first.b_next = nullptr;
  x->s_lastcount = 0;
  x->s_curblock = &x->s_first;
  x->s_cur = x->s_first.b_events;
  x->s_curend = x->s_cur + MIDISEQ_BLOCKEVENTS;
}

void midiseq_install(t_midiseq *x, t_midiseq *built) {
  critical_enter(CRITICAL_GLOBAL);
  midiseq_clear(x);
  // The structure copy takes over the first block's events and the link to the others. The link in
  // the source is then cut, so that clearing it can't free blocks which now belong to this
  // sequence.
  x->s_first = built->s_first;
  x->s_lastcount = built->s_lastcount;
  built->s_first.b_next = nullptr;
  built->s_lastcount = 0;
  to_end(x);  // as storing the events leaves it
  critical_exit(CRITICAL_GLOBAL);
  midiseq_clear(built);
}

void midiseq_setup(t_midiseq *x) {
  x->s_clock = clock_new(x, yol_method(midiseq_clk));
  x->s_first.b_next = nullptr;
  x->s_lastcount = 0;
  x->s_position = 0;
  x->s_rate = MIDISEQ_NORMALSPEED;
  x->s_curblock = &x->s_first;
  x->s_cur = x->s_first.b_events;
  x->s_curend = x->s_cur + MIDISEQ_BLOCKEVENTS;
}

void midiseq_free(t_midiseq *x) {
  // Clearing stops the sequence and may send a closing 0xF7, so the data outlet must still exist
  // at this point.
  midiseq_clear(x);
  if (x->s_clock) clock_free(x->s_clock);
  x->s_clock = nullptr;
}

// ---- Recording ------------------------------------------------------------------------------------

void midiseq_int(t_midiseq *x, t_atom_long n) {
  if (!x->s_recording) return;
  const auto b = static_cast<t_uint8>(n & 0xFF);
  // This value marks fillers in storage, so a recorded one would be taken for a pause.
  if (b == MIDISEQ_FILLER) return;
  if (b == 0xF0) x->s_insysex = 1;
  if (x->s_insysex) {
    // Data, a new start or the end byte belong to the system-exclusive message. Any other status
    // closes it with an added 0xF7 and is then recorded as the start of an ordinary message.
    if (!(b & 0x80) || b == 0xF0 || b == 0xF7) {
      record_sysex(x, b);
      return;
    }
    object_post(&x->s_ob, "unterminated sysex");
    record_sysex(x, 0xF7);
  }
  if (b & 0x80) {
    x->s_expected = message_length(b);
    // A count of 1 is just a status waiting for data, the normal state after a complete message.
    // Above 1, data had already arrived and is now given up.
    if (x->s_bytecount > 1) object_post(&x->s_ob, "truncated midi message");
    x->s_msg[0] = b;
    x->s_bytecount = 1;
  } else {
    if (x->s_expected == 0) return;
    x->s_msg[x->s_bytecount++] = b;
  }
  if (x->s_bytecount >= x->s_expected) {
    store_message(x);
    // Keeps the status in the buffer for running status: 144 60 100 62 100 stores two events, both
    // starting with 144.
    x->s_bytecount = 1;
  }
}

void midiseq_record(t_midiseq *x) {
  midiseq_clear(x);
  reset_recording(x);
}

void midiseq_append(t_midiseq *x) {
  // Stopping may still store an end byte at the old cursor and clears the recording flag, so it
  // has to precede the two calls below. The first appended delay counts from this moment, not from
  // the last event.
  midiseq_stop(x);
  to_end(x);
  reset_recording(x);
}

// ---- Playback -------------------------------------------------------------------------------------

void midiseq_start(t_midiseq *x, t_atom_long speed) {
  // The deadline doubles as the clock mode: 0 means the internal clock, anything else external
  // ticks. At -1 no event can be scheduled until midiseq_tick sets a real deadline.
  if (speed < 0) {
    x->s_deadline = -1;
    speed = MIDISEQ_NORMALSPEED;
  } else {
    x->s_deadline = 0;
    if (speed == 0) speed = MIDISEQ_NORMALSPEED;
  }
  midiseq_stop(x);
  midiseq_rewind(x);
  if (x->s_cur < x->s_curend) {
    // The inverse of the speed, in the units of scaled: speed 2048 gives 512 and halves the
    // delays.
    x->s_rate = 1048576 / speed;
    x->s_playing = 1;
    x->s_tickcount = 0;
    // The position is the unscaled score time of the event at the cursor, which midiseq_tick
    // compares with the time its ticks have reached.
    x->s_position = x->s_cur->e_delta;
    if (x->s_deadline == 0) clock_delay(x->s_clock, scaled(x->s_cur->e_delta, x->s_rate));
  }
  x->s_insysex = 0;
}

void midiseq_bang(t_midiseq *x) { midiseq_start(x, MIDISEQ_NORMALSPEED); }

void midiseq_stop(t_midiseq *x) {
  // Changed on every stop, and so on every start, record and clear. Code that calls an outlet
  // compares it afterwards to learn whether the sequence was touched meanwhile.
  x->s_serial++;
  if (x->s_insysex) {
    object_post(&x->s_ob, "incomplete sysex");
    // Closes the message where it is going, into the recording or out of the outlet. This must
    // happen before the flags are cleared, since midiseq_int ignores bytes when not recording.
    if (x->s_recording)
      midiseq_int(x, 0xF7);
    else
      outlet_int(x->s_data, 0xF7);
    x->s_insysex = 0;
  }
  x->s_playing = 0;
  x->s_recording = 0;
  x->s_following = 0;
}

void midiseq_clk(t_midiseq *x) {
  // midiseq_stop doesn't cancel the clock, so a call scheduled earlier may still arrive.
  if (!x->s_playing) return;
  // What the outlets reach may stop, restart or clear this sequence: the run ends then.
  const t_uint32 serial = x->s_serial;
  for (;;) {
    const t_seqevent e = *x->s_cur;  // the block may be freed while the event goes out
    send_event(x, &e);
    if (x->s_serial != serial) return;
    midiseq_step(x);
    if (x->s_cur >= x->s_curend) {
      x->s_playing = 0;
      if (x->s_done) outlet_bang(x->s_done);
      return;
    }
    // Events without a delay go out in the same call, which keeps chords together.
    if (x->s_cur->e_delta != 0) break;
  }
  const t_atom_long d = x->s_cur->e_delta;
  const t_atom_long wait = scaled(d, x->s_rate);
  // Under an external clock, an event due after the deadline isn't scheduled. It waits for a later
  // tick, so playback halts soon after the ticks do.
  if (x->s_deadline == 0 || now() + wait < x->s_deadline) clock_delay(x->s_clock, wait);
  x->s_position += d;
}

void midiseq_tick(t_midiseq *x) {
  const double t = now();
  const t_atom_long previous = x->s_lasttick;
  x->s_lasttick = static_cast<t_atom_long>(t);
  if (!x->s_playing || x->s_deadline == 0) return;
  // The first tick only marks the start. An interval needs two.
  if (++x->s_tickcount < 2) return;
  t_atom_long interval = x->s_lasttick - previous;
  // The limits keep the divisor below from being zero when two ticks fall in the same millisecond,
  // and hold the rate within 17 ... 10666.
  if (interval < 2) interval = 2;
  if (interval > 1200) interval = 1200;
  x->s_rate = 21333 / interval;
  const t_atom_long n = x->s_tickcount - 1;
  // Score time after n intervals, with 48 of them to 1000 ms. For n = 60 this is 1000 + 249 =
  // 1249. Taking whole groups of 48 separately keeps rounding from adding up.
  const t_atom_long reached = 1000 * (n / 48) + ((n % 48) * 21333) / 1024;
  x->s_deadline = t + 40;
  const double wait = static_cast<double>(x->s_position - reached) * x->s_rate / 1024.0;
  if (wait < 40) clock_delay(x->s_clock, static_cast<t_atom_long>(wait));
}

// ---- Editing --------------------------------------------------------------------------------------

void midiseq_delay(t_midiseq *x, t_atom_long delay) {
  if (midiseq_empty(x)) {
    object_warn(&x->s_ob, "empty");
    return;
  }
  if (delay > MIDISEQ_MAXDELTA) {
    object_error(&x->s_ob, "delay limited to 65535");
    return;
  }
  // Only the wait before the first event changes. Too large a value is refused above, while a
  // negative one becomes 0.
  x->s_first.b_events[0].e_delta = static_cast<t_uint16>(delay < 0 ? 0 : delay);
}

void midiseq_hook(t_midiseq *x, double factor) {
  if (!std::isfinite(factor)) factor = 0;
  // Only the whole part of the factor counts, so 2.9 doubles the delays. The limits don't alter
  // the result, as 65536 already takes any nonzero delay to the maximum and -1 takes all to 0, but
  // they keep the conversion and the product in range.
  const long long k = factor >= 65536 ? 65536 : factor <= -1 ? -1 : static_cast<long long>(factor);
  for (t_msblock *b = &x->s_first; b; b = b->b_next) {
    const t_atom_long n = midiseq_blockcount(x, b);
    for (t_atom_long i = 0; i < n; ++i) {
      long long d = b->b_events[i].e_delta * k;
      if (d < 0) d = 0;
      if (d > MIDISEQ_MAXDELTA) d = MIDISEQ_MAXDELTA;
      b->b_events[i].e_delta = static_cast<t_uint16>(d);
    }
  }
}

void midiseq_print(t_midiseq *x) {
  if (midiseq_empty(x)) {
    object_post(&x->s_ob, "no sequence");
    return;
  }
  object_post(&x->s_ob, "midiseq:");
  // Tracks system-exclusive messages as send_event does, but locally, so printing during playback
  // doesn't disturb its state.
  bool open = false;
  const t_atom_long n = midiseq_blockcount(x, &x->s_first);
  for (t_atom_long i = 0; i < n; ++i) {
    const t_seqevent &e = x->s_first.b_events[i];
    const t_uint8 *b = e.e_bytes;
    const long delta = e.e_delta;
    char line[96];
    if (b[0] == MIDISEQ_FILLER) {
      std::snprintf(line, sizeof line, "(%ld)-> ", delta);
    } else if (open || b[0] == 0xF0) {
      int at = std::snprintf(line, sizeof line, open ? "(%ld)-> " : "(%ld) ", delta);
      open = true;
      for (int k = 0; k < 4; ++k) {
        // The longest line, a five-digit delay and four three-digit bytes, is far shorter than the
        // buffer, so the remaining size can't wrap.
        at += std::snprintf(line + at, sizeof line - static_cast<size_t>(at), "%d ", b[k]);
        if (b[k] == 0xF7) {
          open = false;
          break;
        }
      }
    } else if (b[0] >= 0xC0 && b[0] < 0xE0) {
      std::snprintf(line, sizeof line, "(%ld) %d %d", delta, b[0], b[1]);
    } else {
      std::snprintf(line, sizeof line, "(%ld) %d %d %d", delta, b[0], b[1], b[2]);
    }
    object_post(&x->s_ob, "%s", line);
  }
  // Only the first block is listed; the dots stand for the others.
  if (x->s_first.b_next) object_post(&x->s_ob, "...");
}

YOL_END_C

// ---- seq ----------------------------------------------------------------------------------------

namespace {

t_messlist *s_seq_class = nullptr;

void seq_assist(t_midiseq *, void *, t_atom_long kind, t_atom_long index, char *dst) {
  static const char *const ins[] = {" MIDI Data In, Many Other Messages", nullptr};
  static const char *const outs[] = {" MIDI Data Out When Playing", " bang When Sequence Done", nullptr};
  miditools_assist(dst, kind, index, ins, outs);
}

void seq_setup(t_atom_long) {
  // The object is the bare sequence, so the shared functions serve directly as its methods and
  // midiseq_free as its free method.
  c_new(gensym("seq"), yol_method(midiseq_free), static_cast<t_int16>(sizeof(t_midiseq)), 0, 0);
  c_addmess(yol_method(midiseq_int), ps_int, A_LONG, 0);
  c_addmess(yol_method(stdfloat), ps_float, A_FLOAT, 0);
  c_addmess(yol_method(midiseq_bang), ps_bang, 0);
  c_addmess(yol_method(midiseq_start), gensym("start"), A_DEFLONG, 0);
  c_addmess(yol_method(midiseq_stop), gensym("stop"), 0);
  c_addmess(yol_method(midiseq_record), gensym("record"), 0);
  c_addmess(yol_method(midiseq_append), gensym("append"), 0);
  c_addmess(yol_method(midiseq_tick), gensym("tick"), 0);
  c_addmess(yol_method(midiseq_delay), gensym("delay"), A_LONG, 0);
  c_addmess(yol_method(midiseq_hook), gensym("hook"), A_FLOAT, 0);
  c_addmess(yol_method(midiseq_print), gensym("print"), 0);
  c_addmess(yol_method(midiseq_rw), gensym("read"), A_GIMME, 0);
  c_addmess(yol_method(midiseq_rw), gensym("write"), A_GIMME, 0);
  c_addmess(yol_method(midiseq_dump), gensym("dump"), 0);
  c_addmess(yol_method(seq_assist), gensym("assist"), A_CANT, 0);
}

void *seq_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  auto *x = static_cast<t_midiseq *>(box_obj_new(&s_seq_class, seq_setup));
  if (!x) return nullptr;
  // Created first and therefore the right outlet. midiseq_clk tests it for null because follow
  // shares that code without setting it.
  x->s_done = static_cast<t_outlet *>(bangout(x));
  x->s_data = static_cast<t_outlet *>(intout(x));
  midiseq_setup(x);
  if (argc > 0 && argv && argv[0].a_type == A_SYM) {
    x->s_filename = argv[0].a_w.w_sym;
    midiseq_locate(x, x->s_filename);
  }
  return x;
}

}  // namespace

YOL_BEGIN_C

void seq_init(void) { objmaker_addmess(yol_method(seq_new), "seq", A_GIMME, 0); }

YOL_END_C
