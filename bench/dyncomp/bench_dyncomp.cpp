// The compressor's whole chain through the test host: stereo frames per second, one band and two
// bands, vectors of 64 and 1024 samples, with the creation values (ratio 100: full levelling) and
// with ratio 50 (a fractional exponent: one power function per band and sample). The input is
// noise at -6 dBFS, loud enough to keep the gain control, the gates and the limiters at work.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "audiohost.h"
#include "lmqcomp.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_loader.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"

namespace {

void set(t_object *x, const char *selector, t_atom_long v) {
  t_atom a;
  a.a_type = A_LONG;
  a.a_w.w_long = v;
  typedmess(x, gensym(selector), 1, &a);
}

// Args: vector size, dual band, ratio.
void BM_chain(benchmark::State &state) {
  static const bool loaded =
      audiohost_loadplugin(YOL_BENCH_APP_BUNDLE, YOL_BENCH_EXTENSIONS, "lmq.comp~") == YOL_ERR_NONE;
  if (!loaded) {
    state.SkipWithError("the compressor's bundle did not load");
    return;
  }
  const auto n = static_cast<t_atom_long>(state.range(0));
  auto *x = static_cast<t_object *>(newload(gensym("lmq.comp~"), 0, nullptr));
  set(x, "dualBandEnabled", state.range(1));
  set(x, "sidechainFilterEnabled", state.range(1));
  set(x, "ratio", state.range(2));
  t_audiohost *h = audiohost_new(n, 2);
  audiohost_build(h, &x, 1);
  // A second of noise, fed vector by vector.
  std::mt19937 gen(1);
  std::uniform_real_distribution<float> d(-0.5f, 0.5f);
  std::vector<float> noise(48000 + static_cast<size_t>(n));
  for (float &s : noise) s = d(gen);
  size_t at = 0;
  for (auto _ : state) {
    std::memcpy(audiohost_input(h, 0), &noise[at], static_cast<size_t>(n) * sizeof(float));
    std::memcpy(audiohost_input(h, 1), &noise[at + 7],
                static_cast<size_t>(n) * sizeof(float) - 7 * sizeof(float));
    audiohost_tick(h);
    benchmark::DoNotOptimize(audiohost_output(h, 0)[0]);
    at = (at + static_cast<size_t>(n)) % 48000;
  }
  state.SetItemsProcessed(state.iterations() * n);  // stereo frames
  state.counters["x real time"] =
      benchmark::Counter(static_cast<double>(state.iterations() * n) / 48000.0, benchmark::Counter::kIsRate);
  audiohost_free(h);
  object_free(x);
}
BENCHMARK(BM_chain)
    ->ArgNames({"vector", "dual", "ratio"})
    ->Args({64, 0, 100})
    ->Args({1024, 0, 100})
    ->Args({64, 1, 100})
    ->Args({1024, 1, 100})
    ->Args({64, 0, 50})
    ->Args({1024, 0, 50})
    ->Args({64, 1, 50})
    ->Args({1024, 1, 50});

}  // namespace
