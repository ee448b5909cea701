// The find bar's search in a patcher window: an unlocked view of a patcher of 2,000 object boxes
// (1,000 of its own and 50 in each of 20 subpatchers) searches the bar's text on the next
// main-thread turn and writes both result labels. One text matches every box, one none. The target
// is a few milliseconds, so that the counts follow typing without a visible wait.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "../patcher_start.h"
#include "yol/ext_qelem.h"
#include "yol/jbox.h"
#include "yol/jfindbar.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_frame.h"
#include "yol/jpatcherview.h"

namespace {

void fill(t_object *patcher, int boxes, int first) {
  char text[32];
  for (int i = 0; i < boxes; ++i) {
    std::snprintf(text, sizeof text, "+ %d", first + i);
    bench_object_box(patcher, text, 10 + (i % 25) * 70, 40 + (i / 25) * 30, 60, 22);
  }
}

struct Window {
  Window() {
    juce::MessageManager::getInstance();
    bench_start_patchers();
    patcherview_initclass();
    jpatcher_setsuppresssubpatchers(1);  // a new subpatcher would open its window
    patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    fill(patcher, 1000, 0);
    char text[32];
    for (int s = 0; s < 20; ++s) {
      std::snprintf(text, sizeof text, "p sub%d", s);
      t_object *box = bench_object_box(patcher, text, 10 + s * 70, 10, 60, 22);
      if (t_object *sub = box ? jbox_get_object(box) : nullptr) fill(sub, 50, 1000 + 50 * s);
    }
    jpatcher_setsuppresssubpatchers(0);
    patcherview_setunlockedatcreation(1);
    t_atom a;
    atom_setobj(&a, patcher);
    view = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &a));
    patcherview_setunlockedatcreation(0);
    auto *frame = dynamic_cast<PatcherFrameComponent *>(
        static_cast<juce::Component *>(object_method(view, gensym("getcomponent"))));
    bar = frame ? frame->getFindComponent() : nullptr;
  }
  ~Window() { object_free(patcher); }  // the view goes with it
  Window(const Window &) = delete;
  Window &operator=(const Window &) = delete;

  t_object *patcher = nullptr, *view = nullptr;
  FindComponent *bar = nullptr;
};

void search(benchmark::State &state, const char *text) {
  Window w;
  if (!w.bar) {
    state.SkipWithError("no find bar");
    return;
  }
  w.bar->setFindText(text);
  for (auto _ : state) {
    object_method(w.view, gensym("findtextchanged"));
    sched_dequeue();
  }
  state.SetLabel((w.bar->getResults1().getText() + " " + w.bar->getResults2().getText()).toStdString());
}

void BM_find_2000_boxes_every_box_matches(benchmark::State &state) { search(state, "+"); }
void BM_find_2000_boxes_none_matches(benchmark::State &state) { search(state, "zzz"); }
BENCHMARK(BM_find_2000_boxes_every_box_matches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_find_2000_boxes_none_matches)->Unit(benchmark::kMillisecond);

}  // namespace
