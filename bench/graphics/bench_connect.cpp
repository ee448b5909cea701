// A patch cord being dragged over a view of 500 boxes and 1,000 cords: per mouse event its end is
// moved and the inlet it would connect to is searched among every box of the patcher (the end
// sweeps over the boxes and past them; "with_target" is the share of events that found an inlet). Each event
// must stay well under 100 µs, so that drawing a cord never falls behind the pointer.
#include <benchmark/benchmark.h>

#include <vector>

#include "../patcher_start.h"
#include "patcherview_standin.h"
#include "view/box_testclass.h"
#include "yol/ext_dispatch.h"
#include "yol/jpatcher_api.h"

namespace {

constexpr int kColumns = 25;

struct ConnectingView {
  // Boxes of 60 x 22 in rows of 25, 80 apart and 60 down; each box is joined to the box on its
  // right and the box below, and the first ones also diagonally, 1,000 cords in all.
  explicit ConnectingView(int count, int cordCount) {
    juce::MessageManager::getInstance();
    bench_start_patchers(boxtest::testbox_register);
    patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    for (int i = 0; i < count; ++i)
      boxes.push_back(boxtest::testbox(patcher, 10 + (i % kColumns) * 80, 10 + (i / kColumns) * 60, 60, 22));
    int made = 0;
    for (int step : {1, kColumns, kColumns + 1})
      for (int i = 0; i + step < count && made < cordCount; ++i) {
        if (step != kColumns && (i % kColumns) == kColumns - 1) continue;
        connect(boxes[static_cast<size_t>(i)], boxes[static_cast<size_t>(i + step)]);
        ++made;
      }
    view = yoltest::StandinView::make(patcher, 1440, 900);
    view->setLocked(false);
    // The end's path: across the middle rows and on past the last column, in steps of 3 units,
    // over inlets, between boxes and far from any.
    for (double x = 100; x < 2900; x += 3)
      path.push_back({x, 300.0 + static_cast<double>(static_cast<int>(x) % 60)});
  }
  ~ConnectingView() {
    object_free(view);
    object_free(patcher);
  }
  ConnectingView(const ConnectingView &) = delete;
  ConnectingView &operator=(const ConnectingView &) = delete;
  void connect(t_object *from, t_object *to) { bench_connect(patcher, from, to); }
  t_object *patcher = nullptr;
  yoltest::StandinView *view = nullptr;
  std::vector<t_object *> boxes;
  std::vector<t_pt> path;
};

// The whole mouse event: the end moved ("setmidpoint", the cord's change told to the view) and the
// target searched.
void BM_connect_500_boxes_1000_cords_drag_step(benchmark::State &state) {
  ConnectingView v(500, 1000);
  PatcherComponent &pc = *v.view->component;
  pc.setSegmentedConnection(state.range(0) != 0);
  pc.startConnecting(v.boxes[0], 0, 20, 40);
  size_t i = 0, found = 0;
  for (auto _ : state) {
    const t_pt &p = v.path[i++ % v.path.size()];
    pc.updatePendingLineEndpoint(p.x, p.y);
    found += pc.getMouseNearPlace() == PatcherComponent::HIT_INLET;
  }
  state.counters["with_target"] = benchmark::Counter(static_cast<double>(found) / static_cast<double>(i));
  pc.finishPendingLine(true);
}
BENCHMARK(BM_connect_500_boxes_1000_cords_drag_step)
    ->ArgName("segmented")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

// The target search alone.
void BM_connect_500_boxes_1000_cords_target_search(benchmark::State &state) {
  ConnectingView v(500, 1000);
  PatcherComponent &pc = *v.view->component;
  pc.setSegmentedConnection(false);
  pc.startConnecting(v.boxes[0], 0, 20, 40);
  size_t i = 0;
  for (auto _ : state) {
    const t_pt &p = v.path[i++ % v.path.size()];
    pc.updateHighlightedInlet(p.x, p.y);
  }
  pc.finishPendingLine(true);
}
BENCHMARK(BM_connect_500_boxes_1000_cords_target_search)->Unit(benchmark::kMicrosecond);

}  // namespace
