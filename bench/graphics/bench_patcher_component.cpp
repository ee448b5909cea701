// The patcher component over a patcher of 1,000 boxes in one view: the scrollable area computed
// again (doUpdateBounds: the span of every box, the view's minimum span and what is visible).
// Milliseconds per pass.
#include <benchmark/benchmark.h>

#include "../patcher_start.h"
#include "patcherview_standin.h"
#include "yol/ext_internals.h"
#include "yol/ext_jpatcherlib.h"
#include "yol/ext_loadbang.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/jpatcher_api.h"

namespace {

void start() {
  bench_start_patchers([] { juce::MessageManager::getInstance(); });
}

void BM_doUpdateBounds_1000_boxes(benchmark::State &state) {
  start();
  auto *patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  yoltest::StandinView *view = yoltest::StandinView::make(patcher, 1440, 900);
  view->setLocked(false);
  for (int i = 0; i < 1000; ++i)
    newobject_sprintf(patcher, "@yolclass newobj @text \"t b\" @patching_rect %d %d 60 22", (i % 40) * 70,
                      (i / 40) * 30);
  PatcherComponent *c = view->component;
  c->doUpdateBounds();
  for (auto _ : state) c->doUpdateBounds();
  state.counters["content_width"] = c->getPatcherContentComponent()->getWidth();
  object_free(view);
  object_free(patcher);
}
BENCHMARK(BM_doUpdateBounds_1000_boxes)->Unit(benchmark::kMillisecond);

}  // namespace
