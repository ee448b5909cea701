// Interning: a name made at run time, a predefined name, a name never seen before, and names
// interned before looked up again among 20,000 of their kind.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "obj/symtab_internal.h"

namespace {

void BM_gensym_existing(benchmark::State &state) {
  const char *text = "bench_symbols.existing_name";
  gensym(text);
  for (auto _ : state) benchmark::DoNotOptimize(gensym(text));
}
BENCHMARK(BM_gensym_existing);

void BM_gensym_predefined(benchmark::State &state) {
  for (auto _ : state) benchmark::DoNotOptimize(gensym("dblclick"));
}
BENCHMARK(BM_gensym_predefined);

void BM_gensym_new(benchmark::State &state) {
  // The names are prepared before the timed loop; each run takes names no run has used.
  static unsigned long long serial = 0;
  std::vector<std::string> names(static_cast<std::size_t>(state.max_iterations));
  for (std::string &n : names) n = std::to_string(serial++) + ".bench_symbols.new";
  std::size_t next = 0;
  for (auto _ : state) benchmark::DoNotOptimize(gensym(names[next++].c_str()));
}
// A fixed count keeps the table at a size a running program reaches (tens of thousands of
// symbols); the chains, and so the cost of a miss, grow with the number of symbols.
BENCHMARK(BM_gensym_new)->Iterations(20000);

// Names interned before, looked up in turn (each from its own buffer, so the per-thread memory of
// recent texts does not answer): short names (8 bytes at most), longer names whose start differs,
// and box ids sharing their first 8 bytes ("obj-12345"), which share one chain of the first-8-byte
// hash ten at a time (a hundred at a time past 100,000). The second argument is the number of names.
void BM_gensym_lookup(benchmark::State &state) {
  const int kind = static_cast<int>(state.range(0));
  const int count = static_cast<int>(state.range(1));
  std::vector<std::string> names(static_cast<std::size_t>(count));
  const int first = count >= 100000 ? 100000 : 10000;  // ids of one length
  for (int i = 0; i < count; i++) {
    const std::string n = std::to_string(i);
    std::string &name = names[static_cast<std::size_t>(i)];
    name = kind == 0 ? "s" + n : kind == 1 ? n + ".bench_symbols.lookup" : "obj-" + std::to_string(first + i);
    gensym(name.c_str());
  }
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(gensym(names[next].c_str()));
    if (++next == names.size()) next = 0;
  }
}
BENCHMARK(BM_gensym_lookup)
    ->ArgNames({"short_long_sharedstart", "names"})
    ->Args({0, 20000})
    ->Args({1, 20000})
    ->Args({2, 20000})
    ->Args({2, 200000});

}  // namespace
