// The box components of a view: repainting 200 boxes when nothing changed (every layer only copied)
// against the same after every layer was invalidated (every background and frame drawn again), each
// box painted at its place in the view's image; and the whole view with its background and grid,
// without boxes and with them.
#include <benchmark/benchmark.h>

#include <vector>

#include "../patcher_start.h"
#include "patcherview_standin.h"
#include "view/box_testclass.h"
#include "yol/jbox_component.h"

namespace {

struct BoxesView {
  explicit BoxesView(int count) {
    juce::MessageManager::getInstance();
    bench_start_patchers(boxtest::testbox_register);
    patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    // 200 boxes of 60 x 20 in a 1440 x 900 view, drawn through their layers (the toolkit's own
    // image of each component is off, or a repaint would not reach the boxes at all).
    for (int i = 0; i < count; ++i) {
      t_object *b = boxtest::testbox(patcher, 10 + (i % 20) * 70, 10 + (i / 20) * 80, 60, 20);
      reinterpret_cast<t_jbox *>(b)->b_useimagebuffer = 0;
    }
    view = yoltest::StandinView::make(patcher, 1440, 900);
    view->setLocked(false);
    target = juce::Image(juce::Image::ARGB, 1440, 900, true, juce::SoftwareImageType());
    paint();
  }
  ~BoxesView() {
    object_free(view);
    object_free(patcher);
  }
  BoxesView(const BoxesView &) = delete;
  BoxesView &operator=(const BoxesView &) = delete;
  void paint() {
    juce::Graphics g(target);
    view->component->paintEntireComponent(g, true);
  }
  // Not inlined, so that a profiler can count one pass.
  [[gnu::noinline]] void paintBoxes() {
    juce::Graphics g(target);
    PatcherComponent *pc = view->component;
    for (BoxComponent *c : pc->getBoxComponents()) {
      juce::Graphics::ScopedSaveState keep(g);
      g.setOrigin(pc->getLocalPoint(c, juce::Point<int>()));
      c->paintEntireComponent(g, true);
    }
  }
  t_object *patcher = nullptr;
  yoltest::StandinView *view = nullptr;
  juce::Image target;
};

void BM_boxes_200_repaint_unchanged(benchmark::State &state) {
  BoxesView v(200);
  for (auto _ : state) v.paintBoxes();
}
BENCHMARK(BM_boxes_200_repaint_unchanged)->Unit(benchmark::kMillisecond);

void BM_boxes_200_repaint_after_invalidate(benchmark::State &state) {
  BoxesView v(200);
  for (auto _ : state) {
    v.view->component->invalidateAllBoxLayers();
    v.paintBoxes();
  }
}
BENCHMARK(BM_boxes_200_repaint_after_invalidate)->Unit(benchmark::kMillisecond);

void BM_boxes_view_repaint(benchmark::State &state) {
  BoxesView v(static_cast<int>(state.range(0)));
  for (auto _ : state) v.paint();
}
BENCHMARK(BM_boxes_view_repaint)->Arg(0)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
