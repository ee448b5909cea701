// A data view's table in a patcher view: 40 rows of 3 columns, all visible, painted into an image
// as the view paints it (every row's background and every cell's text asked of the client).
#include <benchmark/benchmark.h>

#include "../patcher_start.h"
#include "patcherview_standin.h"
#include "view/dataview_support.h"

namespace {

struct ShownTable {
  ShownTable() {
    juce::MessageManager::getInstance();
    bench_start_patchers();
    dvtest::dataview_setup();
    dvtest::client().text = [](const std::string &column, t_ptr_int row) {
      return column + " cell of row " + std::to_string(row);
    };
    patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    // 40 rows of 18 pixels under a 22-pixel header, 3 columns of 100.
    box = dvtest::dvbox(patcher, {"one", "two", "three"}, 40, 10, 10, 320, 22 + 40 * 18 + 8);
    t_object *dv = dvtest::dataview(box);
    for (const char *name : {"one", "two", "three"}) {
      t_object *col = jdataview_getnamedcolumn(dv, gensym(name));
      jcolumn_setmaxwidth(col, 200);
      jcolumn_setwidth(col, 100);
    }
    view = yoltest::StandinView::make(patcher, 360, 800);
    dvtest::attach(view);
    table = dvtest::shown(view, box);
  }
  ~ShownTable() {
    object_free(view);
    object_free(patcher);
  }
  ShownTable(const ShownTable &) = delete;
  ShownTable &operator=(const ShownTable &) = delete;

  t_object *patcher = nullptr, *box = nullptr;
  yoltest::StandinView *view = nullptr;
  DataViewComponent *table = nullptr;
};

void BM_dataview_paint_40x3(benchmark::State &state) {
  ShownTable t;
  if (!t.table) {
    state.SkipWithError("no table component");
    return;
  }
  juce::Image image(juce::Image::ARGB, t.table->getWidth(), t.table->getHeight(), true, juce::SoftwareImageType());
  const int before = dvtest::client().textQueries;
  for (auto _ : state) {
    juce::Graphics g(image);
    t.table->paintEntireComponent(g, false);
  }
  state.counters["cells"] = 120;
  state.counters["text queries"] =
      benchmark::Counter(dvtest::client().textQueries - before, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_dataview_paint_40x3)->Unit(benchmark::kMillisecond);

}  // namespace
