// The MIDI input ring and the loopback driver: a 3-byte packet written with sysmidi_enqbigpacket
// and taken with sysmidi_rcvpacket (one thread; then one or four writer threads against one
// reader), and a note sent with sysmidi_sendbytes through the loopback driver's bundle to the
// decoder in the hand-cranked poll. Reported in ns per packet or message.
#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "midibench.h"
#include "sched/sched_internal.h"
#include "sysmidi_internal.h"
#include "yol/ext_symbol.h"

namespace {

const t_uint8 kNote[3] = {0x90, 60, 100};

void BM_ring_packet_in_and_out(benchmark::State &state) {
  midiring_clear();
  t_midiportinfo port{};
  t_midiportinfo *p;
  const t_uint8 *bytes;
  double t;
  t_atom_long n;
  for (auto _ : state) {
    sysmidi_enqbigpacket(&port, kNote, 0, 3, 1);
    benchmark::DoNotOptimize(sysmidi_rcvpacket(&p, &bytes, &t, &n));
  }
  state.counters["ns/packet"] = per_call(1);
}
BENCHMARK(BM_ring_packet_in_and_out);

// Each iteration: every writer thread writes a batch while the reader takes them all (a batch of
// all writers fits the ring, so nothing is dropped however the threads are scheduled).
void BM_ring_writer_threads(benchmark::State &state) {
  const int writers = static_cast<int>(state.range(0));
  const int batch = 8000 / writers;
  midiring_clear();
  std::vector<t_midiportinfo> ports(static_cast<size_t>(writers));
  std::atomic<long> round{0};
  std::atomic<int> finished{0};
  std::atomic<bool> quit{false};
  std::vector<std::thread> threads;
  for (int w = 0; w < writers; ++w) {
    threads.emplace_back([&, w] {
      long seen = 0;
      for (;;) {
        while (round.load() == seen && !quit.load()) std::this_thread::yield();
        if (quit.load()) return;
        seen = round.load();
        for (int i = 0; i < batch; ++i) sysmidi_enqbigpacket(&ports[static_cast<size_t>(w)], kNote, 0, 3, 1);
        ++finished;
      }
    });
  }
  t_midiportinfo *p;
  const t_uint8 *bytes;
  double t;
  t_atom_long n;
  for (auto _ : state) {
    finished = 0;
    ++round;
    int taken = 0;
    while (taken < writers * batch)
      if (sysmidi_rcvpacket(&p, &bytes, &t, &n) == 0) ++taken;
    while (finished.load() < writers) std::this_thread::yield();
  }
  quit = true;
  for (std::thread &th : threads) th.join();
  if (midiring_takedropped() != 0) state.SkipWithError("packets were dropped");
  state.counters["ns/packet"] = per_call(writers * batch);
}
BENCHMARK(BM_ring_writer_threads)->Arg(1)->Arg(4)->UseRealTime();

// A note through the loopback's bundle, taken by the poll and decoded; the listener does nothing.
void BM_loopback_note_to_decoder(benchmark::State &state) {
  const bool ready = midibench_loopback();
  t_sched_midihooks h;
  sched_getmidihooks(&h);
  const t_sched_midihooks saved = h;
  h.iterate2 = [](t_atom_long, t_midiportinfo *, t_atom_long v1, t_atom_long, t_atom_long) {
    benchmark::DoNotOptimize(v1);
  };
  sched_setmidihooks(&h);
  t_midiportinfo *out = sysmidi_nametoport(sysmidi_getinstance(), gensym("loopback"), 0);
  if (!ready || !out) {
    sched_setmidihooks(&saved);
    state.SkipWithError("no loopback driver");
    return;
  }
  for (auto _ : state) {
    sysmidi_sendbytes(out, 3, 0x90, 60, 100);
    sched_poll();
  }
  sched_setmidihooks(&saved);
  state.counters["ns/message"] = per_call(1);
}
BENCHMARK(BM_loopback_note_to_decoder);

}  // namespace
