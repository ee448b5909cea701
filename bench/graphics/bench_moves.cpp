// Moving boxes in a view: one drag step of 100 and 1,000 selected boxes (each rectangle set through
// the editing controller, each box component placed again), and a whole short move of them (start
// rectangles saved for undo, one step, the transaction ended and the span checked against what is
// visible). A step must leave room in a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "patcherview_standin.h"
#include "view/box_testclass.h"
#include "yol/ext_internals.h"
#include "yol/ext_jpatcherlib.h"
#include "yol/ext_sysmem.h"

namespace {

struct MovingView {
  explicit MovingView(int count) {
    juce::MessageManager::getInstance();
    internals_init();
    jpatcherlib_init();
    boxtest::testbox_register();
    patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    std::vector<t_atom> boxes(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
      atom_setobj(&boxes[static_cast<size_t>(i)],
                  boxtest::testbox(patcher, 10 + (i % 20) * 70, 10 + (i / 20) * 80, 60, 20));
    view = yoltest::StandinView::make(patcher, 1440, 900);
    view->setLocked(false);
    view->component->setSelectedBoxes(count, boxes.data());
  }
  ~MovingView() {
    object_free(view);
    object_free(patcher);
  }
  MovingView(const MovingView &) = delete;
  MovingView &operator=(const MovingView &) = delete;
  t_object *patcher = nullptr;
  yoltest::StandinView *view = nullptr;
};

void BM_move_step_selected_boxes(benchmark::State &state) {
  MovingView v(static_cast<int>(state.range(0)));
  PatcherComponent &pc = *v.view->component;
  pc.beginMoveSelectedBoxes();
  double d = 0;
  for (auto _ : state) {
    d = d == 0 ? 10 : 0;
    pc.moveBoxes(d, d);
  }
  pc.endMoveBoxes();
}
BENCHMARK(BM_move_step_selected_boxes)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_move_selected_boxes_begin_step_end(benchmark::State &state) {
  MovingView v(static_cast<int>(state.range(0)));
  PatcherComponent &pc = *v.view->component;
  double d = 0;
  for (auto _ : state) {
    d = d == 0 ? 10 : -10;
    pc.beginMoveSelectedBoxes();
    pc.moveBoxes(d, 0);
    pc.endMoveBoxes();
  }
}
BENCHMARK(BM_move_selected_boxes_begin_step_end)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
