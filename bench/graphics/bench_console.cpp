// The console's post queue: a line queued from four threads at once (ns per post; the posting threads
// only copy under the lock, and one of them drains the ring now and then, as the main thread does,
// into a window without rows), and one drain of 10,000 queued lines into rows of the viewer's data
// view (ms).
#include <benchmark/benchmark.h>

#include "../patcher_start.h"
#include "tools/console/console_internal.h"
#include "yol/jconsole.h"
#include "yol/jdataview.h"

namespace {

const char *const kLine = "metro: a line as long as a typical console message, with a number 1234";

// The console, its window made; lines are kept without a display while a benchmark runs.
t_jyolwindow *window() {
  static t_jyolwindow *w = [] {
    bench_start_patchers();
    jyolwindow_initclass();
    console_setkeepwithoutdisplay(true);
    t_jyolwindow *x = jyolwindow_make();
    console_setkeepwithoutdisplay(false);
    return x;
  }();
  return w;
}

struct Kept {
  Kept() { console_setkeepwithoutdisplay(true); }
  ~Kept() { console_setkeepwithoutdisplay(false); }
};

void BM_console_post_4threads(benchmark::State &state) {
  static t_jyolwindow *x = nullptr;
  static Kept *kept = nullptr;
  if (state.thread_index() == 0) {
    x = window();
    kept = new Kept;
    // Without the viewer the drain makes no rows: the ring is only emptied.
    if (x->patcher) object_free(x->patcher);
  }
  t_atom_long n = 0;
  for (auto _ : state) {  // every thread starts once the first has made the window
    console_post(reinterpret_cast<t_object *>(x), 0, 7, kLine);
    if (state.thread_index() == 0 && (++n & 255) == 0) console_drain(x);
  }
  if (state.thread_index() == 0) {
    console_drain(x);
    delete kept;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_console_post_4threads)->Threads(4)->UseRealTime();

void BM_console_drain_10000(benchmark::State &state) {
  t_jyolwindow *x = window();
  Kept kept;
  if (!x->patcher) jyolwindow_show();  // the window patcher and viewer again, when a run freed them
  if (!x->patcher) {
    state.SkipWithError("no console window");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < CONSOLE_CAPACITY; ++i) console_post(nullptr, 0, 7, kLine);
    state.ResumeTiming();
    console_drain(x);
    state.PauseTiming();
    t_atom rv;
    object_method_typed(&x->ob, gensym("yolclearall"), 0, nullptr, &rv);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * CONSOLE_CAPACITY);
}
BENCHMARK(BM_console_drain_10000)->Unit(benchmark::kMillisecond);

}  // namespace
