// The sequencer and the score follower at the sizes users reach: recording and playing a sequence
// (per event), MIDI files and the text form written and read (10,000 and 100,000 events), and
// following a score note by note; the text "dump" makes of a MIDI file of 1 and 3 MB.
#include <benchmark/benchmark.h>

#include "midi/midiseq_internal.h"
#include "obj/console.h"
#include "yol/ext_atom.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_internals.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

void quiet(void *, t_object *, t_atom_long, t_atom_long, const char *) {}

t_midiseq *make(const char *name) {
  internals_init();
  console_setsink(quiet, nullptr);  // reading posts a line each time
  return static_cast<t_midiseq *>(newinstance(gensym(name), 0, nullptr));
}

// A sequence of note-ons and note-offs, 10 ms apart, on pitches that walk up and down.
void fill(t_midiseq *x, t_atom_long n) {
  midiseq_clear(x);
  for (t_atom_long i = 0; i < n; ++i) {
    t_seqevent *e = insevent(x);
    e->e_delta = 10;
    e->e_bytes[0] = 0x90;
    e->e_bytes[1] = static_cast<t_uint8>(40 + (i / 2) % 48);
    e->e_bytes[2] = i % 2 ? 0 : 100;
    e->e_bytes[3] = 0;
  }
}

void per_event(benchmark::State &state, t_atom_long events) {
  state.counters["per_event"] =
      benchmark::Counter(static_cast<double>(events),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Recording: one three-byte message per event, a block of 16 events made every 16 events.
void BM_seq_record(benchmark::State &state) {
  t_midiseq *x = make("seq");
  const t_atom_long n = 1024;
  for (auto _ : state) {
    midiseq_record(x);
    for (t_atom_long i = 0; i < n; ++i) {
      midiseq_int(x, 0x90);
      midiseq_int(x, 60);
      midiseq_int(x, i & 127);
    }
    midiseq_stop(x);
  }
  per_event(state, n);
  freeobject(&x->s_ob);
}
BENCHMARK(BM_seq_record);

// Playback: the clock's run over simultaneous events, three bytes out of the data outlet each.
void BM_seq_play(benchmark::State &state) {
  t_midiseq *x = make("seq");
  const t_atom_long n = 1024;
  fill(x, n);
  for (t_msblock *b = &x->s_first; b; b = b->b_next)
    for (t_seqevent &e : b->b_events) e.e_delta = 0;
  for (auto _ : state) {
    midiseq_start(x, 0);
    midiseq_clk(x);
  }
  per_event(state, n);
  freeobject(&x->s_ob);
}
BENCHMARK(BM_seq_play);

void BM_midifile_write(benchmark::State &state) {
  t_midiseq *x = make("seq");
  fill(x, state.range(0));
  t_handle h = sysmem_newhandle(0);
  for (auto _ : state) {
    t_toolfile *f = toolfile_tohandle(h);
    midiseq_writemidi(x, f);
    freeobject(reinterpret_cast<t_object *>(f));
  }
  per_event(state, state.range(0));
  sysmem_freehandle(h);
  freeobject(&x->s_ob);
}
BENCHMARK(BM_midifile_write)->Arg(10000)->Arg(100000);

void BM_midifile_read(benchmark::State &state) {
  t_midiseq *x = make("seq");
  fill(x, state.range(0));
  t_handle h = sysmem_newhandle(0);
  t_toolfile *w = toolfile_tohandle(h);
  midiseq_writemidi(x, w);
  freeobject(reinterpret_cast<t_object *>(w));
  const auto size = static_cast<t_atom_long>(sysmem_handlesize(h));
  for (auto _ : state) {
    t_toolfile *f = toolfile_fromhandle(h, size);
    midiseq_readmidi(x, f, MIDISEQ_TYPE_MIDI, "bench");
    freeobject(reinterpret_cast<t_object *>(f));
  }
  per_event(state, state.range(0));
  sysmem_freehandle(h);
  freeobject(&x->s_ob);
}
BENCHMARK(BM_midifile_read)->Arg(10000)->Arg(100000);

void BM_text_write_read(benchmark::State &state) {
  t_midiseq *x = make("seq");
  fill(x, state.range(0));
  for (auto _ : state) {
    t_binbuf *b = static_cast<t_binbuf *>(binbuf_new());
    midiseq_writetext(x, b);
    midiseq_readtext(x, b, "bench");
    freeobject(reinterpret_cast<t_object *>(b));
  }
  per_event(state, state.range(0));
  freeobject(&x->s_ob);
}
BENCHMARK(BM_text_write_read)->Arg(10000)->Arg(100000);

// A MIDI file of about the bytes asked for (note events written as a file), in a new handle.
t_handle midi_file_of(t_atom_long bytes, t_atom_long *size) {
  t_midiseq *x = make("seq");
  fill(x, bytes / 3);  // about three bytes an event with running status
  t_handle h = sysmem_newhandle(0);
  t_toolfile *w = toolfile_tohandle(h);
  midiseq_writemidi(x, w);
  freeobject(reinterpret_cast<t_object *>(w));
  freeobject(&x->s_ob);
  *size = static_cast<t_atom_long>(sysmem_handlesize(h));
  return h;
}

// The text "dump" shows for a MIDI file of 1 and 3 MB (bytes: the file's).
void BM_seq_dumptext(benchmark::State &state) {
  t_atom_long size = 0;
  t_handle h = midi_file_of(state.range(0), &size);
  for (auto _ : state) {
    t_toolfile *f = toolfile_fromhandle(h, size);
    benchmark::DoNotOptimize(midiseq_dumptext(f));
    freeobject(reinterpret_cast<t_object *>(f));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
  sysmem_freehandle(h);
}
BENCHMARK(BM_seq_dumptext)->Arg(1 << 20)->Arg(3 << 20)->Unit(benchmark::kMillisecond);

struct t_sink {
  t_object ob;
};
void *sink_int(t_sink *, t_atom_long) { return nullptr; }

// Following: every note played as expected, over a score of 10,000 notes.
void BM_follow_match(benchmark::State &state) {
  t_midiseq *x = make("follow");
  const t_atom_long n = 20000;  // note-ons and note-offs
  fill(x, n);
  t_class *c = class_new("bench_midisink", nullptr, nullptr, sizeof(t_sink), nullptr, 0);
  class_addmethod(c, reinterpret_cast<method>(sink_int), "int", A_LONG, 0);
  class_register(gensym("nobox"), c);
  auto *sink = static_cast<t_sink *>(object_alloc(c));
  outlet_add(static_cast<t_outlet *>(outlet_nth(&x->s_ob, 0)), &sink->ob);
  t_symbol *follow = gensym("follow");
  for (auto _ : state) {
    t_atom zero;
    atom_setlong(&zero, 0);
    typedmess(&x->s_ob, follow, 1, &zero);
    for (t_atom_long i = 0; i < n; i += 2) {
      t_atom p;
      atom_setlong(&p, 40 + (i / 2) % 48);
      typedmess(&x->s_ob, ps_int, 1, &p);
    }
  }
  per_event(state, n / 2);
  outlet_rm(static_cast<t_outlet *>(outlet_nth(&x->s_ob, 0)), &sink->ob);
  freeobject(&sink->ob);
  freeobject(&x->s_ob);
}
BENCHMARK(BM_follow_match);

}  // namespace
