// Interning: a name made at run time, a predefined name, and a name never seen before.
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

}  // namespace
