// Encapsulating a large selection in an unlocked view: 200 selected object boxes with 400 cords,
// 21 of which cross the selection's border (20 sources above feeding the top row, one cord from
// the last box to a box below). One command: the crossings found and merged, the inlet and outlet
// boxes made, the boxes copied into the new subpatcher and removed, all as one undo step. Undoing
// it between runs is not timed. One command of a gesture: it should stay well under a second.
#include <benchmark/benchmark.h>

#include <vector>

#include "../patcher_start.h"
#include "patcherview_standin.h"
#include "yol/ext_dictionary.h"
#include "yol/jpatcher_api.h"

namespace {

constexpr int kColumns = 20;
constexpr int kInside = 200;

struct EncapsulatingView {
  EncapsulatingView() {
    juce::MessageManager::getInstance();
    bench_start_patchers();
    patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    std::vector<t_object *> inside, sources;
    for (int i = 0; i < kColumns; ++i) sources.push_back(box(10 + i * 80, 10));
    for (int i = 0; i < kInside; ++i)
      inside.push_back(box(10 + (i % kColumns) * 80, 100 + (i / kColumns) * 60));
    t_object *below = box(10, 100 + (kInside / kColumns) * 60 + 60);
    for (int i = 0; i + 1 < kInside; ++i)
      connect(inside[static_cast<size_t>(i)], inside[static_cast<size_t>(i + 1)], 0);
    for (int i = 0; i + kColumns < kInside; ++i)
      connect(inside[static_cast<size_t>(i)], inside[static_cast<size_t>(i + kColumns)], 1);
    for (int i = 0; i < kColumns; ++i)
      connect(sources[static_cast<size_t>(i)], inside[static_cast<size_t>(i)], 1);
    connect(inside.back(), below, 0);
    controller = jpatcher_get_controller(patcher);
    view = yoltest::StandinView::make(patcher, 1440, 900);
    view->setLocked(false);
  }
  ~EncapsulatingView() {
    object_free(view);
    object_free(patcher);
  }
  EncapsulatingView(const EncapsulatingView &) = delete;
  EncapsulatingView &operator=(const EncapsulatingView &) = delete;

  // An object box "+ 0" of 60 x 22 at x, y.
  t_object *box(int x, int y) {
    t_dictionary *d = dictionary_sprintf("@yolclass newobj @patching_rect %d %d 60 22", x, y);
    dictionary_appendstring(d, gensym("text"), "+ 0");
    t_object *b = newobject_fromdictionary(patcher, d);
    object_free(d);
    return b;
  }
  void connect(t_object *from, t_object *to, t_atom_long inlet) {
    t_atom av[4];
    atom_setobj(av, from);
    atom_setlong(av + 1, 0);
    atom_setobj(av + 2, to);
    atom_setlong(av + 3, inlet);
    typedmess(patcher, gensym("connect"), 4, av);
  }
  // Selects the 200 boxes of the grid (every box between the sources and the box below).
  void selectInside() {
    std::vector<t_atom> av;
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) {
      t_rect r{};
      jbox_get_patching_rect(b, &r);
      if (r.y >= 100 && r.y < 100 + (kInside / kColumns) * 60) {
        av.emplace_back();
        atom_setobj(&av.back(), b);
      }
    }
    view->component->setSelectedBoxes(static_cast<t_atom_long>(av.size()), av.data());
  }

  t_object *patcher = nullptr;
  t_object *controller = nullptr;
  yoltest::StandinView *view = nullptr;
};

void BM_encapsulate_200_boxes_400_cords(benchmark::State &state) {
  EncapsulatingView v;
  PatcherComponent &pc = *v.view->component;
  for (auto _ : state) {
    state.PauseTiming();
    v.selectInside();
    state.ResumeTiming();
    pc.menu_encapsulate();
    state.PauseTiming();
    jpatchercontroller_undo(v.controller);
    state.ResumeTiming();
  }
  state.counters["boxes_after_undo"] = static_cast<double>(jpatcher_get_count(v.patcher));
}
BENCHMARK(BM_encapsulate_200_boxes_400_cords)->Unit(benchmark::kMillisecond);

// The way back: the same subpatcher's contents put back in its place.
void BM_deencapsulate_200_boxes_400_cords(benchmark::State &state) {
  EncapsulatingView v;
  PatcherComponent &pc = *v.view->component;
  v.selectInside();
  pc.menu_encapsulate();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<t_atom> holder(1);
    atom_setobj(holder.data(), jpatcher_get_lastobject(v.patcher));
    pc.setSelectedBoxes(1, holder.data());
    state.ResumeTiming();
    pc.menu_deencapsulate();
    state.PauseTiming();
    jpatchercontroller_undo(v.controller);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_deencapsulate_200_boxes_400_cords)->Unit(benchmark::kMillisecond);

}  // namespace
