// The inspector on the boxes a user selects: making the inspector box of 1, 20 and 200 object boxes
// (the rows of the objects' attributes and of the boxes' own, each list sorted by category, order
// and label, the objects listened to), and choosing a category and "All" again in it (rows taken
// out of and put back into the data view, then sorted). Both run when the selection or a tab
// changes and must stay well under a frame at the sizes users reach.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "../patcher_start.h"
#include "tools/inspector/inspector_internal.h"
#include "yol/jinspector.h"

namespace {

struct Selection {
  explicit Selection(int count) {
    bench_start_patchers(jinspector_initclass);
    patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    window = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    for (int i = 0; i < count; ++i)
      boxes.push_back(bench_object_box(patcher, "t b", 10 + (i % 20) * 70, 10 + (i / 20) * 30, 60, 20));
  }
  ~Selection() {
    object_free(window);
    object_free(patcher);
  }
  Selection(const Selection &) = delete;
  Selection &operator=(const Selection &) = delete;

  // The inspector box; anything else made in its place (a "no such object" box, when the class is
  // missing) stops the program: the benchmarks read the box as an inspector.
  t_object *inspect() const {
    t_object *made = inspector_makeinspector(nullptr, window, static_cast<t_atom_long>(boxes.size()),
                                             boxes.data(), t_jrgba{0.94, 0.94, 0.94, 1}, 22, 1);
    if (!is_inspector(made)) {
      std::fprintf(stderr, "bench_inspector: no inspector box was made\n");
      std::abort();
    }
    return made;
  }

  t_object *patcher = nullptr, *window = nullptr;
  std::vector<t_object *> boxes;
};

void BM_inspector_make(benchmark::State &state) {
  Selection s(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    t_object *box = s.inspect();
    benchmark::DoNotOptimize(box);
    state.PauseTiming();
    jpatcher_deleteobj(s.window, box);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_inspector_make)->Arg(1)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_inspector_category(benchmark::State &state) {
  Selection s(static_cast<int>(state.range(0)));
  auto *x = reinterpret_cast<t_jinspector *>(s.inspect());
  for (auto _ : state) {
    inspector_selectcategory(x, gensym("Appearance"));
    inspector_selectcategory(x, gensym("All"));
  }
  state.counters["rows"] = static_cast<double>(jdataview_getnumrows(x->dv));
}
BENCHMARK(BM_inspector_category)->Arg(1)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
