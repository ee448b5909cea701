// Kernel memory: a small block made and freed at once (a free-list pop and push), the same for a
// kernel record (found by its place among the records' chunks when freed), a mixed pattern
// of sizes held for a while and freed out of order, and blocks spread over many of the heap's
// chunks freed out of order. "ns/call" counts each sysmem_newptr and each sysmem_freeptr as one
// call.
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

// Record 1: the block is a kernel record (sysmem_newrecord), carved among records.
template <bool kRecord>
void BM_sysmem_newfree_small(benchmark::State &state) {
  ensure_heaps();
  const auto size = static_cast<t_ptr_size>(state.range(0));
  for (auto _ : state) {
    void *p = kRecord ? sysmem_newrecord(size) : sysmem_newptr(size);
    benchmark::DoNotOptimize(p);
    sysmem_freeptr(p);
  }
  state.counters["ns/call"] = per_call(2);
}
BENCHMARK(BM_sysmem_newfree_small<false>)->Name("BM_sysmem_newfree_small")->Arg(16)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_sysmem_newfree_small<true>)->Name("BM_sysmem_newfree_record")->Arg(16)->Arg(80);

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

// Blocks filling that many 256-kB chunks of the general heap (64 chunks: 16 MB, 1,024: 256 MB),
// freed in a shuffled order and made again: finding a freed block's chunk should cost the same at
// any number of chunks.
void BM_sysmem_free_across_chunks(benchmark::State &state) {
  ensure_heaps();
  constexpr t_ptr_size kSize = 1000;
  const auto chunks = static_cast<t_ptr_size>(state.range(0));
  const t_ptr_size n = chunks * (262144 / (kSize + 16));
  std::vector<void *> blocks(n);
  for (void *&p : blocks) p = sysmem_newptr(kSize);
  uint32_t x = 777;
  for (t_ptr_size i = n - 1; i > 0; --i) {
    x = x * 1664525u + 1013904223u;
    std::swap(blocks[i], blocks[(x >> 8) % (i + 1)]);
  }
  for (auto _ : state) {
    for (void *p : blocks) sysmem_freeptr(p);
    for (void *&p : blocks) p = sysmem_newptr(kSize);
    benchmark::DoNotOptimize(blocks.data());
  }
  for (void *p : blocks) sysmem_freeptr(p);
  state.counters["ns/call"] = per_call(2.0 * static_cast<double>(n));
}
BENCHMARK(BM_sysmem_free_across_chunks)->Arg(64)->Arg(1024)->Unit(benchmark::kMillisecond);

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
