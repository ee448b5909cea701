// Patchers made while another is current (as subpatchers are), popped and freed, 100 to 10,000 of
// them saving one: each saves the current patcher when made, and freeing one hands what it saved
// to every patcher that saved it (found by what they saved). Milliseconds for all of them.
#include <benchmark/benchmark.h>

#include <vector>

#include "../patcher_start.h"
#include "yol/ext_loadbang.h"
#include "yol/jpatcher_build.h"
#include "yol/jpatcher_lifecycle.h"

namespace {

void BM_patchers_saving_one_make_free(benchmark::State &state) {
  bench_start_patchers();
  const auto n = static_cast<size_t>(state.range(0));
  std::vector<t_jpatcher *> made(n);
  for (auto _ : state) {
    t_jpatcher *top = jpatcher_newdefault();
    for (t_jpatcher *&p : made) {
      p = jpatcher_newdefault();
      jpatcher_pop(&p->p_ob, 0);
    }
    loadbang_clearqueue();  // as at the end of a load: the popped patchers were queued for loadbang
    for (t_jpatcher *p : made) object_free(p);
    jpatcher_pop(&top->p_ob, 0);
    object_free(top);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}
BENCHMARK(BM_patchers_saving_one_make_free)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
