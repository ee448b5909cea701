/*
 * Times a dictionary of 1,000 symbol keys in three ways: filling a new one, replacing every value
 * in a full one, and reading every value back. The key symbols are made once, on first use, and
 * shared by the three benchmarks. Each pass covers the whole key set, and a common helper turns
 * passes into a time per key.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "yol/ext_dictionary.h"
#include "yol/ext_symbol.h"

namespace {

constexpr int kKeys = 1000;

const std::vector<t_symbol *> &keys() {
  static const std::vector<t_symbol *> k = [] {
    std::vector<t_symbol *> v;
    char buf[32];
    for (int i = 0; i < kKeys; ++i) {
      std::snprintf(buf, sizeof buf, "key%d", i);
      v.push_back(gensym(buf));
    }
    return v;
  }();
  return k;
}

// Call it after the timed loop, when iterations() holds the final count. For example, 10 passes
// are 10,000 keys; if they took 1.2 ms, the inverted rate shows 120n.
void per_key(benchmark::State &state) {
  state.SetItemsProcessed(state.iterations() * kKeys);
  // Seconds per key, printed with its unit prefix ("120n" is 120 ns).
  state.counters["per_key"] = benchmark::Counter(static_cast<double>(state.iterations()) * kKeys,
                                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A new dictionary, 1,000 new keys, then its free.
void BM_DictionaryAppend1000(benchmark::State &state) {
  for (auto _ : state) {
    t_dictionary *d = dictionary_new();
    for (t_symbol *k : keys()) dictionary_appendlong(d, k, 1);
    object_free(d);
  }
  per_key(state);
}
BENCHMARK(BM_DictionaryAppend1000);

// 1,000 appends that each replace an existing key (the entry moves last).
void BM_DictionaryReappend1000(benchmark::State &state) {
  t_dictionary *d = dictionary_new();
  for (t_symbol *k : keys()) dictionary_appendlong(d, k, 1);
  for (auto _ : state)
    for (t_symbol *k : keys()) dictionary_appendlong(d, k, 2);
  per_key(state);
  object_free(d);
}
BENCHMARK(BM_DictionaryReappend1000);

// The dictionary is filled before timing starts, so every look-up finds its key and leaves 1 in v.
void BM_DictionaryLookup1000(benchmark::State &state) {
  t_dictionary *d = dictionary_new();
  for (t_symbol *k : keys()) dictionary_appendlong(d, k, 1);
  t_atom_long v = 0;
  for (auto _ : state) {
    for (t_symbol *k : keys()) dictionary_getlong(d, k, &v);
    benchmark::DoNotOptimize(v);
  }
  per_key(state);
  object_free(d);
}
BENCHMARK(BM_DictionaryLookup1000);

}  // namespace
