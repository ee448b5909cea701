#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "yol/ext_dictionary.h"
#include "yol/ext_symbol.h"

namespace {

std::vector<t_symbol *> make_keys() {
  std::vector<t_symbol *> keys;
  char buf[32];
  for (int i = 0; i < 1000; ++i) {
    std::snprintf(buf, sizeof buf, "key%d", i);
    keys.push_back(gensym(buf));
  }
  return keys;
}

void BM_DictionaryAppend1000(benchmark::State &state) {
  static const std::vector<t_symbol *> keys = make_keys();
  for (auto _ : state) {
    t_dictionary *d = dictionary_new();
    for (t_symbol *k : keys) dictionary_appendlong(d, k, 1);
    object_free(d);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_DictionaryAppend1000);

void BM_DictionaryLookup1000(benchmark::State &state) {
  static const std::vector<t_symbol *> keys = make_keys();
  t_dictionary *d = dictionary_new();
  for (t_symbol *k : keys) dictionary_appendlong(d, k, 1);
  t_atom_long v = 0;
  for (auto _ : state) {
    for (t_symbol *k : keys) dictionary_getlong(d, k, &v);
    benchmark::DoNotOptimize(v);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  object_free(d);
}
BENCHMARK(BM_DictionaryLookup1000);

}  // namespace
