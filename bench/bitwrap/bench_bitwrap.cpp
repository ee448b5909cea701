// Image resampling: a 512 x 512 image scaled to 1024 x 768 with the default filter. Time per call.
#include <benchmark/benchmark.h>

#include <vector>

#include "yol/ext_bitwrap.h"

namespace {

void BM_interp_default(benchmark::State &state) {
  const t_atom_long sw = 512, sh = 512, dw = 1024, dh = 768;
  std::vector<unsigned char> src(static_cast<size_t>(4 * sw * sh)), dst(static_cast<size_t>(4 * dw * dh));
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<unsigned char>(i * 7 + i / 2048);
  t_bitwrap s, d;
  bitwrap_set(&s, src.data(), sw, sh, 4 * sw, 4, 8);
  bitwrap_set(&d, dst.data(), dw, dh, 4 * dw, 4, 8);
  for (auto _ : state) {
    benchmark::DoNotOptimize(bitwrap_interp(&s, &d, bitwrap_filter_default(), 0));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_interp_default)->Unit(benchmark::kMillisecond);

}  // namespace
