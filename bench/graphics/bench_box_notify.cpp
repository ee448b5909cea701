// What the patcher's box notifications cost a view of many boxes: opening the view (a component
// for every box, each placed in its layer and stacking order), one box sent to the back and
// brought to the front again (two placements), and a box made and freed (its component made,
// placed, faded and deleted). Opening must stay well under a second at the sizes users reach.
#include <benchmark/benchmark.h>

#include "../patcher_start.h"
#include "patcherview_standin.h"
#include "view/box_testclass.h"
#include "yol/jpatcher_api.h"

namespace {

struct Boxes {
  explicit Boxes(int count) {
    juce::MessageManager::getInstance();
    bench_start_patchers(boxtest::testbox_register);
    patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    for (int i = 0; i < count; ++i) {
      t_object *b = boxtest::testbox(patcher, 10 + (i % 20) * 70, 10 + (i / 20) * 80, 60, 20);
      if (i % 10 == 0) jbox_set_background(b, 1);
      if (i == count / 2) middle = b;
    }
  }
  ~Boxes() { object_free(patcher); }
  Boxes(const Boxes &) = delete;
  Boxes &operator=(const Boxes &) = delete;
  t_object *patcher = nullptr;
  t_object *middle = nullptr;
};

void BM_view_open_boxes(benchmark::State &state) {
  Boxes p(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    yoltest::StandinView *v = yoltest::StandinView::make(p.patcher, 1440, 900);
    state.PauseTiming();
    object_free(v);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_view_open_boxes)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_box_sendtoback_bringtofront(benchmark::State &state) {
  Boxes p(static_cast<int>(state.range(0)));
  yoltest::StandinView *v = yoltest::StandinView::make(p.patcher, 1440, 900);
  auto *box = reinterpret_cast<t_jbox *>(p.middle);
  for (auto _ : state) {
    jbox_sendtoback(box);
    jbox_bringtofront(box);
  }
  object_free(v);
}
BENCHMARK(BM_box_sendtoback_bringtofront)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_box_new_free(benchmark::State &state) {
  Boxes p(static_cast<int>(state.range(0)));
  yoltest::StandinView *v = yoltest::StandinView::make(p.patcher, 1440, 900);
  for (auto _ : state) object_free(boxtest::testbox(p.patcher, 300, 300, 60, 20));
  object_free(v);
}
BENCHMARK(BM_box_new_free)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
