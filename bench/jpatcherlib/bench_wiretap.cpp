// Watchpoints: an int sent through a patch cord between two object boxes, without a watchpoint and
// with one watching (the last message reused, the history a ring), per send; a 16-atom list and
// messages that change length every send (the last message's array made anew), per send; the
// History cell's text of a full history and the whole history as text, as the list and "Open
// History in Text Window" ask for them; and a patcher of 1,000 watched cords written to a dictionary
// and built again, the watchpoints keeping their numbers.
#include <benchmark/benchmark.h>

#include <vector>

#include "../patcher_start.h"
#include "yol/ext_object.h"
#include "yol/ext_preferences.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatcher_file.h"
#include "yol/jwiretap.h"

namespace {

struct Patch {
  t_object *patcher = nullptr;
  t_object *from = nullptr;
  t_object *cord = nullptr;

  explicit Patch(t_atom_long flags) {
    bench_start_patchers();
    patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    from = bench_object_box(patcher, "t l", 10, 10, 60, 22);
    t_object *to = bench_object_box(patcher, "t l", 10, 100, 60, 22);
    bench_connect(patcher, from, to);
    cord = jpatcher_get_firstline(patcher);
    if (flags >= 0)
      object_method(cord, gensym("addwiretap"), nullptr,
                    reinterpret_cast<void *>(static_cast<t_ptr_int>(flags)));
  }
  ~Patch() { object_free(patcher); }
  t_wiretap *tap() const { return reinterpret_cast<t_wiretap *>(jpatchline_get_wiretap(cord)); }
  t_object *source() const { return jbox_get_object(from); }
};

// An int through the cord: unwatched (-1), and watched (1).
void BM_SendInt(benchmark::State &state) {
  Patch p(state.range(0));
  t_object *o = p.source();
  t_symbol *s = gensym("int");
  t_atom a;
  t_atom_long n = 0;
  for (auto _ : state) {
    atom_setlong(&a, ++n);
    typedmess(o, s, 1, &a);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendInt)->Arg(-1)->Arg(WIRETAP_WATCH);

// A 16-atom list each send, or lists of 1 to 16 atoms in turn (a new array each send).
void BM_SendList(benchmark::State &state) {
  Patch p(WIRETAP_WATCH);
  t_object *o = p.source();
  t_symbol *s = gensym("list");
  std::vector<t_atom> atoms(16);
  for (size_t i = 0; i < atoms.size(); ++i) atom_setlong(&atoms[i], static_cast<t_atom_long>(i));
  const bool varying = state.range(0) != 0;
  t_atom_long n = 0;
  for (auto _ : state) {
    const t_atom_long count = varying ? 1 + (n++ % 16) : 16;
    typedmess(o, s, count, atoms.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendList)->ArgName("varying")->Arg(0)->Arg(1);

// The History cell (three atoms before the newest) and the whole text, of a full history.
void BM_HistoryText(benchmark::State &state) {
  Patch p(WIRETAP_WATCH);
  t_object *o = p.source();
  t_atom a;
  for (t_atom_long i = 0; i < HISTORY_DEFAULTSIZE + 10; ++i) {
    atom_setlong(&a, i);
    typedmess(o, gensym("int"), 1, &a);
  }
  const bool whole = state.range(0) != 0;
  char cell[256];
  for (auto _ : state) {
    if (whole) {
      t_atom_long length = 0;
      char *text = wiretap_historytext(p.tap(), &length);
      benchmark::DoNotOptimize(text);
      sysmem_freeptr(text);
    } else {
      wiretap_historyrecent(p.tap(), 0, sizeof cell, cell);
      benchmark::DoNotOptimize(cell);
    }
  }
}
BENCHMARK(BM_HistoryText)->ArgName("whole")->Arg(0)->Arg(1);

// 1,000 watched cords (ids 1000 down to 1 asked for) saved and built again, with their watchpoints.
void BM_ReopenWatched(benchmark::State &state) {
  bench_start_patchers();
  const t_uint8 saved = g_yol_savewatchpoints;
  g_yol_savewatchpoints = 1;
  auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  std::vector<t_object *> boxes;
  for (int i = 0; i < 1001; ++i)
    boxes.push_back(bench_object_box(p, "t l", 10 + (i % 40) * 70, 10 + (i / 40) * 40, 60, 22));
  for (int i = 0; i < 1000; ++i) {
    bench_connect(p, boxes[static_cast<size_t>(i)], boxes[static_cast<size_t>(i) + 1]);
    object_method(jpatcher_get_firstline(p), gensym("addwiretap"),
                  reinterpret_cast<void *>(static_cast<t_ptr_int>(1000 - i)),
                  reinterpret_cast<void *>(static_cast<t_ptr_int>(WIRETAP_WATCH)));
  }
  t_dictionary *d = dictionary_new();
  jpatcher_appendtodictionary(p, d);
  object_free(p);
  t_object *pd = nullptr;
  dictionary_getdictionary(d, gensym("patcher"), &pd);
  for (auto _ : state) {
    t_atom a;
    atom_setobj(&a, pd);
    auto *q = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
    state.PauseTiming();
    if (wiretap_count() != 1000) state.SkipWithError("the watchpoints were not all made");
    object_free(q);
    state.ResumeTiming();
  }
  object_free(d);
  g_yol_savewatchpoints = saved;
}
BENCHMARK(BM_ReopenWatched)->Unit(benchmark::kMillisecond);

}  // namespace
