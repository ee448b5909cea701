// Kernel memory: a small block made and freed at once (a free-list pop and push), and a mixed
// pattern of sizes held for a while and freed out of order. "ns/call" counts each sysmem_newptr
// and each sysmem_freeptr as one call.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "obj/sysmem_internal.h"

namespace {

void ensure_heaps() {
  if (!g_util_heap_init) utils_init();
}

benchmark::Counter per_call(double calls_per_iteration) {
  return benchmark::Counter(calls_per_iteration,
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_sysmem_newfree_small(benchmark::State &state) {
  ensure_heaps();
  const auto size = static_cast<t_ptr_size>(state.range(0));
  for (auto _ : state) {
    void *p = sysmem_newptr(size);
    benchmark::DoNotOptimize(p);
    sysmem_freeptr(p);
  }
  state.counters["ns/call"] = per_call(2);
}
BENCHMARK(BM_sysmem_newfree_small)->Arg(16)->Arg(64)->Arg(512)->Arg(4096);

// 64 blocks of mixed sizes (mostly small, now and then beyond the heap's classes or above the
// small limit), made in one order and freed in another.
void BM_sysmem_mixed(benchmark::State &state) {
  ensure_heaps();
  constexpr int kBlocks = 64;
  std::vector<t_ptr_size> sizes(kBlocks);
  std::vector<int> order(kBlocks);
  uint32_t x = 12345;
  auto next = [&x] { return x = x * 1664525u + 1013904223u; };
  for (int i = 0; i < kBlocks; ++i) {
    uint32_t r = next() >> 8;
    sizes[i] = i == 17 ? 20000 : i == 41 ? 40000 : 8 + r % 1000;
    order[i] = i;
  }
  for (int i = kBlocks - 1; i > 0; --i) std::swap(order[i], order[(next() >> 8) % (i + 1)]);
  std::vector<void *> blocks(kBlocks);
  for (auto _ : state) {
    for (int i = 0; i < kBlocks; ++i) blocks[i] = sysmem_newptr(sizes[i]);
    benchmark::DoNotOptimize(blocks.data());
    for (int i : order) sysmem_freeptr(blocks[i]);
  }
  state.counters["ns/call"] = per_call(2 * kBlocks);
}
BENCHMARK(BM_sysmem_mixed);

void BM_getbytes16_newfree(benchmark::State &state) {
  ensure_heaps();
  for (auto _ : state) {
    char *p = getbytes16(48);
    benchmark::DoNotOptimize(p);
    freebytes16(p, 48);
  }
  state.counters["ns/call"] = per_call(2);
}
BENCHMARK(BM_getbytes16_newfree);

}  // namespace
