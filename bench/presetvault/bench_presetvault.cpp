// The storage's client tree at the sizes users reach: a storage over N clients spread over ten
// subpatchers (test doubles of "pattr"). Measured: a rebuild of the whole tree (every client
// announces itself again and is registered under its long name), the client list, and one client's
// value change reaching the storage; and the recalls: a whole slot, a point between two slots and a
// weighted mix of three, each sending every client its value; the storage file of ten slots
// written and read, a file of many named slots read, and the gaps between slots closed; and the
// windows: the client window's rows made again, the tree rebuilt while the client window is open,
// and the storage window's slot columns made again.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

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
  std::vector<t_object *> clients;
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
    for (int c = 0; c < n / 10; ++c) {
      t.client = jbox_get_object(
          newobject_sprintf(sub, "@yolclass newobj @text \"pattr c%d\" @patching_rect 0 0 80 20", c));
      t.clients.push_back(t.client);
    }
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

// Sends the object a message of numbers.
void send_numbers(void *o, const char *selector, std::initializer_list<double> numbers) {
  std::vector<t_atom> av;
  for (double v : numbers) {
    t_atom a;
    if (v == static_cast<double>(static_cast<t_atom_long>(v)))
      atom_setlong(&a, static_cast<t_atom_long>(v));
    else
      atom_setfloat(&a, v);
    av.push_back(a);
  }
  typedmess(static_cast<t_object *>(o), gensym(selector), static_cast<short>(av.size()), av.data());
}

// The tree with slots 1 to 3 stored, every client holding a number of its own in each.
Tree make_slots(int n) {
  Tree t = make_tree(n);
  if (!t.storage || t.storage->loading) return t;
  for (int slot = 1; slot <= 3; ++slot) {
    for (size_t i = 0; i < t.clients.size(); ++i)
      send_numbers(t.clients[i], "int", {static_cast<double>(static_cast<int>(i) * slot)});
    send_numbers(t.storage, "store", {static_cast<double>(slot)});
  }
  return t;
}

// Runs the two messages in turn, so that every recall changes every client.
void bench_recall(benchmark::State &state, const char *selector, std::initializer_list<double> one,
                  std::initializer_list<double> other) {
  Tree t = make_slots(static_cast<int>(state.range(0)));
  if (!t.storage || t.storage->loading) {
    state.SkipWithError("the storage did not load");
    return;
  }
  bool flip = false;
  for (auto _ : state) {
    send_numbers(t.storage, selector, (flip = !flip) ? one : other);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));  // clients sent a value
  object_free(t.patcher);
}

void BM_recall_whole(benchmark::State &state) { bench_recall(state, "recall", {1}, {2}); }
BENCHMARK(BM_recall_whole)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_recall_fraction(benchmark::State &state) {
  bench_recall(state, "recall", {1, 2, 0.25}, {1, 2, 0.75});
}
BENCHMARK(BM_recall_fraction)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_recallmulti(benchmark::State &state) {
  bench_recall(state, "recallmulti", {1, 2.5, 3}, {1.5, 2, 3.25});
}
BENCHMARK(BM_recallmulti)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The storage file of ten slots of every client: written (text built, new file, rename) and read
// back (parsed into fresh slots that then replace the storage's).
void bench_file(benchmark::State &state, const char *selector) {
  Tree t = make_tree(static_cast<int>(state.range(0)));
  if (!t.storage || t.storage->loading) {
    state.SkipWithError("the storage did not load");
    return;
  }
  for (int slot = 1; slot <= 10; ++slot) {
    for (size_t i = 0; i < t.clients.size(); ++i)
      send_numbers(t.clients[i], "float", {static_cast<double>(i) * slot + 0.5});
    send_numbers(t.storage, "store", {static_cast<double>(slot)});
  }
  t_atom file;
  const std::string name = "/tmp/bench_presetvault_" + std::to_string(getpid()) + ".xml";
  atom_setsym(&file, gensym(name.c_str()));
  typedmess(reinterpret_cast<t_object *>(t.storage), gensym("write"), 1, &file);
  for (auto _ : state) typedmess(reinterpret_cast<t_object *>(t.storage), gensym(selector), 1, &file);
  state.SetItemsProcessed(state.iterations() * state.range(0) * 10);  // stored values
  t.storage->filedirty = 0;
  object_free(t.patcher);
  std::remove(name.c_str());
}

void BM_file_write(benchmark::State &state) { bench_file(state, "write"); }
BENCHMARK(BM_file_write)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_file_read(benchmark::State &state) { bench_file(state, "read"); }
BENCHMARK(BM_file_read)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A storage file of N named slots over 10 clients, read back: each slot's name is looked up as it
// is set, so the read should grow with N, not faster.
void BM_file_read_named(benchmark::State &state) {
  Tree t = make_tree(10);
  if (!t.storage || t.storage->loading) {
    state.SkipWithError("the storage did not load");
    return;
  }
  const int slots = static_cast<int>(state.range(0));
  for (int slot = 1; slot <= slots; ++slot) {
    send_numbers(t.storage, "store", {static_cast<double>(slot)});
    t_atom av[2];
    atom_setlong(av, slot);
    std::string slotname = "s";
    slotname += std::to_string(slot);
    atom_setsym(av + 1, gensym(slotname.c_str()));
    typedmess(reinterpret_cast<t_object *>(t.storage), gensym("slotname"), 2, av);
  }
  t_atom file;
  std::string name = "/tmp/bench_presetvault_named_";
  name += std::to_string(getpid());
  name += ".xml";
  atom_setsym(&file, gensym(name.c_str()));
  typedmess(reinterpret_cast<t_object *>(t.storage), gensym("write"), 1, &file);
  for (auto _ : state) typedmess(reinterpret_cast<t_object *>(t.storage), gensym("read"), 1, &file);
  state.SetItemsProcessed(state.iterations() * slots);
  t.storage->filedirty = 0;
  object_free(t.patcher);
  std::remove(name.c_str());
}
BENCHMARK(BM_file_read_named)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// "renumber" of a storage of 10 clients whose slots are 1 and N (N - 2 gaps to close), stored again
// before each pass: the time should not grow with the gaps' number squared.
void BM_renumber(benchmark::State &state) {
  Tree t = make_tree(10);
  if (!t.storage || t.storage->loading) {
    state.SkipWithError("the storage did not load");
    return;
  }
  const double top = static_cast<double>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    send_numbers(t.storage, "clear", {});
    send_numbers(t.storage, "store", {1});
    send_numbers(t.storage, "store", {top});
    state.ResumeTiming();
    typedmess(reinterpret_cast<t_object *>(t.storage), gensym("renumber"), 0, nullptr);
  }
  t.storage->filedirty = 0;
  object_free(t.patcher);
}
BENCHMARK(BM_renumber)->Arg(1000)->Arg(100000)->Arg(16777216)->Unit(benchmark::kMillisecond);

// The client window's rows made again for a mode: every item gathered (sorted by priority at each
// level) and handed to the data view in one call.
void BM_window_rows(benchmark::State &state) {
  Tree t = make_tree(static_cast<int>(state.range(0)));
  if (!t.storage || t.storage->loading) {
    state.SkipWithError("the storage did not load");
    return;
  }
  typedmess(reinterpret_cast<t_object *>(t.storage), gensym("clientwindow"), 0, nullptr);
  bool flat = false;
  for (auto _ : state) send_numbers(t.storage, "flat", {(flat = !flat) ? 1. : 0.});
  state.SetItemsProcessed(state.iterations() * state.range(0));  // rows
  object_free(t.patcher);
}
BENCHMARK(BM_window_rows)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The tree rebuilt (as BM_rebuild) while the client window is open: every registration tells the
// window.
void BM_window_harvest(benchmark::State &state) {
  Tree t = make_tree(static_cast<int>(state.range(0)));
  if (!t.storage || t.storage->loading) {
    state.SkipWithError("the storage did not load");
    return;
  }
  typedmess(reinterpret_cast<t_object *>(t.storage), gensym("clientwindow"), 0, nullptr);
  for (auto _ : state) send_numbers(t.storage, "greedy", {0});
  state.SetItemsProcessed(state.iterations() * state.range(0));  // clients registered
  object_free(t.patcher);
}
BENCHMARK(BM_window_harvest)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The storage window's slot columns made again from 100 used slots ("renumber" of a table without
// gaps changes no slot).
void BM_window_slots(benchmark::State &state) {
  Tree t = make_tree(static_cast<int>(state.range(0)));
  if (!t.storage || t.storage->loading) {
    state.SkipWithError("the storage did not load");
    return;
  }
  for (int slot = 1; slot <= 100; ++slot) send_numbers(t.storage, "store", {static_cast<double>(slot)});
  typedmess(reinterpret_cast<t_object *>(t.storage), gensym("storagewindow"), 0, nullptr);
  for (auto _ : state) typedmess(reinterpret_cast<t_object *>(t.storage), gensym("renumber"), 0, nullptr);
  state.SetItemsProcessed(state.iterations() * 100);  // columns
  t.storage->filedirty = 0;
  object_free(t.patcher);
}
BENCHMARK(BM_window_slots)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
