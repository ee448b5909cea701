// The cords of a large view under a hovering mouse: 500 boxes and 1,000 cords (each box's outlet to
// the next box and to the box below), the cord under the mouse found for each event as a move over
// empty space finds it, every cord tested per event.
#include <benchmark/benchmark.h>

#include <vector>

#include "../patcher_start.h"
#include "patcherview_standin.h"
#include "view/box_testclass.h"
#include "yol/jpatcher_api.h"
#include "yol/ext_dispatch.h"
#include "yol/jpatcher_component.h"

namespace {

struct CordsView {
  CordsView() {
    juce::MessageManager::getInstance();
    bench_start_patchers(boxtest::testbox_register);
    patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    // 25 columns by 20 rows of 40 x 20 boxes, 56 apart across and 44 down: a 1440 x 900 view.
    constexpr int columns = 25, rows = 20;
    std::vector<t_object *> boxes;
    for (int i = 0; i < columns * rows; ++i)
      boxes.push_back(boxtest::testbox(patcher, 10 + (i % columns) * 56, 10 + (i / columns) * 44, 40, 20));
    const auto connect = [&](t_object *from, t_object *to) { bench_connect(patcher, from, to); };
    for (int i = 0; i < columns * rows; ++i) {
      connect(boxes[static_cast<size_t>(i)], boxes[static_cast<size_t>((i + 1) % (columns * rows))]);
      connect(boxes[static_cast<size_t>(i)], boxes[static_cast<size_t>((i + columns) % (columns * rows))]);
    }
    view = yoltest::StandinView::make(patcher, 1440, 900);
    view->setLocked(false);
    PatcherComponent *pc = view->component;
    // Points across the whole view, on cords and between them.
    juce::Component *world = pc->getWorldComponent();
    for (int y = 3; y < 900; y += 13)
      for (int x = 5; x < 1440; x += 17) {
        const juce::Point<float> p = world->getLocalPoint(pc, juce::Point<int>(x, y)).toFloat();
        events.emplace_back(juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys(), 0.0f,
                            0.0f, 0.0f, 0.0f, 0.0f, world, world, juce::Time(), p, juce::Time(), 1, false);
      }
  }
  ~CordsView() {
    object_free(view);
    object_free(patcher);
  }
  CordsView(const CordsView &) = delete;
  CordsView &operator=(const CordsView &) = delete;

  t_object *patcher = nullptr;
  yoltest::StandinView *view = nullptr;
  std::vector<juce::MouseEvent> events;
};

// One mouse event: the cord under it (a selected one first, then every cord).
void BM_cords_1000_hover_hit_test(benchmark::State &state) {
  CordsView v;
  PatcherComponent *pc = v.view->component;
  size_t hits = 0, n = 0;
  for (auto _ : state) {
    const juce::MouseEvent &e = v.events[n++ % v.events.size()];
    int segment = 0;
    if (pc->getPatchLineForMouseEvent(e, &segment)) ++hits;
    benchmark::DoNotOptimize(segment);
  }
  state.counters["cords"] = static_cast<double>(pc->getCordComponents().size());
  state.counters["hit_share"] = n ? static_cast<double>(hits) / static_cast<double>(n) : 0.0;
}
BENCHMARK(BM_cords_1000_hover_hit_test)->Unit(benchmark::kMicrosecond);

}  // namespace
