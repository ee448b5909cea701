// The storage's client tree at the sizes users reach: a storage over N clients spread over ten
// subpatchers (test doubles of "pattr"). Measured: a rebuild of the whole tree (every client
// announces itself again and is registered under its long name), the client list, and one client's
// value change reaching the storage.
#include <benchmark/benchmark.h>

#include <string>

#include "bundle_loader.h"
#include "harness/patcher_harness.h"
#include "pattrstorage.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_yolapp.h"
#include "yol/jpatcher_api.h"

namespace {

struct Tree {
  t_object *patcher = nullptr;
  t_pattrstorage *storage = nullptr;
  t_object *client = nullptr;  // one client in the last subpatcher
};

// A top patcher with the storage and ten subpatchers of n / 10 clients each, loaded.
Tree make_tree(int n) {
  static const bool loaded = [] {
    patcherharness::start(false);
    yolapp_receiver_init();
    return yoltest::load_bundle(YOL_BENCH_APP_BUNDLE, YOL_BENCH_TEST_BUNDLES, "pattr") &&
           yoltest::load_bundle(YOL_BENCH_APP_BUNDLE, YOL_BENCH_EXTENSIONS, "presetvault");
  }();
  Tree t;
  if (!loaded) return t;
  t_dictionary *d = dictionary_new();
  t_atom a;
  atom_setobj(&a, d);
  t.patcher = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 1, &a));
  object_free(d);
  t_object *box =
      newobject_sprintf(t.patcher, "@yolclass newobj @text \"pattrstorage pv\" @patching_rect 0 0 80 20");
  t.storage = reinterpret_cast<t_pattrstorage *>(jbox_get_object(box));
  for (int s = 0; s < 10; ++s) {
    const std::string text = "p voice" + std::to_string(s);
    t_object *sub = jbox_get_object(newobject_sprintf(
        t.patcher, "@yolclass newobj @text \"%s\" @varname voice%d @patching_rect 0 40 80 20", text.c_str(),
        s));
    for (int c = 0; c < n / 10; ++c)
      t.client = jbox_get_object(
          newobject_sprintf(sub, "@yolclass newobj @text \"pattr c%d\" @patching_rect 0 0 80 20", c));
  }
  // The main tick runs ten queue elements at a time: one pass per ten clients (their names).
  for (int i = 0; i < 1000 && t.storage->loading; ++i) patcherharness::tick(1, 1.);
  patcherharness::tick(n / 10 + 10, 1.);
  return t;
}

void BM_rebuild(benchmark::State &state) {
  Tree t = make_tree(static_cast<int>(state.range(0)));
  if (!t.storage || t.storage->loading) {
    state.SkipWithError("the storage did not load");
    return;
  }
  t_atom zero;
  atom_setlong(&zero, 0);
  for (auto _ : state) typedmess(reinterpret_cast<t_object *>(t.storage), gensym("greedy"), 1, &zero);
  state.SetItemsProcessed(state.iterations() * state.range(0));  // clients registered
  object_free(t.patcher);
}
BENCHMARK(BM_rebuild)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_clientlist(benchmark::State &state) {
  Tree t = make_tree(static_cast<int>(state.range(0)));
  if (!t.storage || t.storage->loading) {
    state.SkipWithError("the storage did not load");
    return;
  }
  for (auto _ : state)
    typedmess(reinterpret_cast<t_object *>(t.storage), gensym("getclientlist"), 0, nullptr);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  object_free(t.patcher);
}
BENCHMARK(BM_clientlist)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A client's new value: its "modified" reaches the storage, which finds the item and refreshes it.
void BM_change(benchmark::State &state) {
  Tree t = make_tree(static_cast<int>(state.range(0)));
  if (!t.storage || t.storage->loading) {
    state.SkipWithError("the storage did not load");
    return;
  }
  t_atom_long v = 0;
  t_atom a;
  for (auto _ : state) {
    atom_setlong(&a, ++v);
    typedmess(t.client, gensym("int"), 1, &a);
  }
  object_free(t.patcher);
}
BENCHMARK(BM_change)->Arg(100)->Arg(1000);

}  // namespace
