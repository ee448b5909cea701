// Containers: appending to a linked list (a node made and linked under the list's lock), and
// looking keys up in a hash table of the default size, by symbol and by pointer.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "obj/hashtab_internal.h"
#include "obj/linklist_internal.h"
#include "obj/sysmem_internal.h"
#include "yol/ext_obj.h"
#include "yol/ext_symbol.h"

namespace {

benchmark::Counter per_call(double calls_per_iteration) {
  return benchmark::Counter(calls_per_iteration,
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Appends batches of 1,000 elements; "ns/call" also carries each element's share of the clear
// that empties the list between batches (a node freed per append).
void BM_linklist_append(benchmark::State &state) {
  constexpr int kBatch = 1000;
  t_linklist *x = linklist_new();
  linklist_flags(x, CONTAINER_FLAG_DATA);
  if (state.range(0)) linklist_readonly(x, 1);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i)
      linklist_append(x, reinterpret_cast<void *>(static_cast<t_ptr_int>(i + 1)));
    benchmark::DoNotOptimize(x->count);
    linklist_clear(x);
  }
  state.counters["ns/call"] = per_call(kBatch);
  freeobject(&x->ob);
}
BENCHMARK(BM_linklist_append)->ArgName("readonly")->Arg(0)->Arg(1);

// 1,000 keys in a 59-slot table (about 17 entries per slot), looked up in turn.
void BM_hashtab_lookup(benchmark::State &state) {
  constexpr int kKeys = 1000;
  const bool by_symbol = state.range(0) != 0;
  t_hashtab *x = hashtab_new(0);
  hashtab_flags(x, CONTAINER_FLAG_DATA | CONTAINER_FLAG_SILENT);
  std::vector<t_symbol *> keys;
  std::vector<int> cells(kKeys);
  for (int i = 0; i < kKeys; ++i) {
    keys.push_back(by_symbol ? gensym(("benchkey" + std::to_string(i)).c_str())
                             : reinterpret_cast<t_symbol *>(&cells[static_cast<size_t>(i)]));
    hashtab_store(x, keys.back(), reinterpret_cast<t_object *>(&cells[static_cast<size_t>(i)]));
  }
  size_t i = 0;
  for (auto _ : state) {
    t_object *v;
    hashtab_lookup(x, keys[i], &v);
    benchmark::DoNotOptimize(v);
    if (++i == keys.size()) i = 0;
  }
  state.counters["ns/call"] = per_call(1);
  freeobject(&x->ob);
}
BENCHMARK(BM_hashtab_lookup)->ArgName("symbols")->Arg(1)->Arg(0);

// The same table with 59 keys: about one entry per slot.
void BM_hashtab_lookup_sparse(benchmark::State &state) {
  t_hashtab *x = hashtab_new(0);
  hashtab_flags(x, CONTAINER_FLAG_DATA | CONTAINER_FLAG_SILENT);
  std::vector<t_symbol *> keys;
  for (int i = 0; i < 59; ++i) {
    keys.push_back(gensym(("sparsekey" + std::to_string(i)).c_str()));
    hashtab_store(x, keys.back(), nullptr);
  }
  size_t i = 0;
  for (auto _ : state) {
    t_object *v;
    hashtab_lookup(x, keys[i], &v);
    benchmark::DoNotOptimize(v);
    if (++i == keys.size()) i = 0;
  }
  state.counters["ns/call"] = per_call(1);
  freeobject(&x->ob);
}
BENCHMARK(BM_hashtab_lookup_sparse);

// Tables made, filled and freed as start-up fills its small ones (an object's extension table of 7
// slots with 3 entries, a default table of 59 slots with one entry in every slot): the time per
// entry, and the kernel heap's bytes per entry while the table lives (the table, its row, its
// slot lists and their locks, the entries and their nodes).
void BM_hashtab_fill(benchmark::State &state) {
  const auto slots = static_cast<t_atom_long>(state.range(0));
  const auto entries = static_cast<t_ptr_uint>(state.range(1));
  hashtab_init();
  double bytes = 0;
  for (auto _ : state) {
    const t_ptr_size before = memoryheap_gotten(s_util_heap_yol_mem) - memoryheap_freed(s_util_heap_yol_mem);
    t_hashtab *x = hashtab_new(slots);
    hashtab_flags(x, CONTAINER_FLAG_DATA | CONTAINER_FLAG_SILENT);
    for (t_ptr_uint i = 0; i < entries; ++i)  // keys one slot apart
      hashtab_store(x, reinterpret_cast<t_symbol *>(i + 1), nullptr);
    bytes = static_cast<double>(memoryheap_gotten(s_util_heap_yol_mem) - memoryheap_freed(s_util_heap_yol_mem) -
                                before);
    freeobject(&x->ob);
  }
  state.counters["ns/entry"] = per_call(static_cast<double>(entries));
  state.counters["bytes/entry"] = bytes / static_cast<double>(entries);
}
BENCHMARK(BM_hashtab_fill)->ArgNames({"slots", "entries"})->Args({7, 3})->Args({59, 59});

// Threads working one table of the default size at once, each with keys of its own spread over
// every slot: a store, a look-up and a removal a step. The slot lists of a table share one mutex,
// so the threads take turns even on different slots: "ns/step" per thread shows what that costs.
void BM_hashtab_threads(benchmark::State &state) {
  static t_hashtab *const x = [] {
    t_hashtab *t = hashtab_new(0);
    hashtab_flags(t, CONTAINER_FLAG_DATA | CONTAINER_FLAG_SILENT);
    return t;
  }();
  const auto base = static_cast<t_ptr_uint>(state.thread_index()) * 64 + 1;
  t_ptr_uint i = 0;
  for (auto _ : state) {
    auto *key = reinterpret_cast<t_symbol *>(base + (i++ & 63) * 1024);
    hashtab_store(x, key, nullptr);
    t_object *v = nullptr;
    benchmark::DoNotOptimize(hashtab_lookup(x, key, &v));
    hashtab_chuckkey(x, key);
  }
  state.counters["ns/step"] = per_call(1);
}
BENCHMARK(BM_hashtab_threads)->Threads(1)->Threads(2)->Threads(4)->UseRealTime();

}  // namespace
