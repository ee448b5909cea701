// A data view's table whose cells show components: 40 rows of 3 columns, the rows cycling through
// check boxes, labels, sliders, colour swatches and menus (every other menu showing its value as the
// index of an item, so that its paint reads the client's menu); painted into an image as the view paints
// it, and refreshed as a client's "cellschanged" refreshes it (every shown cell reads its value
// again).
#include <benchmark/benchmark.h>

#include "../patcher_start.h"
#include "patcherview_standin.h"
#include "view/dataview_support.h"

namespace {

constexpr int kRows = 40;

struct ShownCells {
  ShownCells() {
    juce::MessageManager::getInstance();
    bench_start_patchers();
    dvtest::dataview_setup();
    dvtest::Client &client = dvtest::client();
    for (int n = 1; n <= kRows; ++n) {
      client.kinds[n] = 1 + (n - 1) % 5;
      if (client.kinds[n] == 5 && n % 2) client.options[n] = 0x1;
      t_atom rgb[3];
      atom_setfloat(rgb, 0.5);
      atom_setfloat(rgb + 1, 0.25);
      atom_setfloat(rgb + 2, 0.75);
      client.values[n] = {rgb[0], rgb[1], rgb[2]};
    }
    patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    box = dvtest::dvbox(patcher, {"one", "two", "three"}, kRows, 10, 10, 320, 22 + kRows * 18 + 8);
    t_object *dv = dvtest::dataview(box);
    for (const char *name : {"one", "two", "three"}) {
      t_object *col = jdataview_getnamedcolumn(dv, gensym(name));
      jcolumn_setmaxwidth(col, 200);
      jcolumn_setwidth(col, 100);
      jcolumn_setrowcomponentmsg(col, gensym("rowcomp"));
    }
    view = yoltest::StandinView::make(patcher, 360, 800);
    dvtest::attach(view);
    table = dvtest::shown(view, box);
    if (table) table->updateContent();
  }
  ~ShownCells() {
    object_free(view);
    object_free(patcher);
  }
  ShownCells(const ShownCells &) = delete;
  ShownCells &operator=(const ShownCells &) = delete;

  t_object *patcher = nullptr, *box = nullptr;
  yoltest::StandinView *view = nullptr;
  DataViewComponent *table = nullptr;
};

void BM_dataview_cells_paint_40x3(benchmark::State &state) {
  ShownCells t;
  if (!t.table) {
    state.SkipWithError("no table component");
    return;
  }
  juce::Image image(juce::Image::ARGB, t.table->getWidth(), t.table->getHeight(), true, juce::SoftwareImageType());
  for (auto _ : state) {
    juce::Graphics g(image);
    t.table->paintEntireComponent(g, false);
  }
  state.counters["cells"] = kRows * 3;
}
BENCHMARK(BM_dataview_cells_paint_40x3)->Unit(benchmark::kMillisecond);

void BM_dataview_cells_refresh_40x3(benchmark::State &state) {
  ShownCells t;
  if (!t.table) {
    state.SkipWithError("no table component");
    return;
  }
  for (auto _ : state) t.table->updateContent();
  state.counters["cells"] = kRows * 3;
}
BENCHMARK(BM_dataview_cells_refresh_40x3)->Unit(benchmark::kMillisecond);

}  // namespace
