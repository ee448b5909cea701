// Parallel tasks: the cost of one execute of a task whose workers do nothing (the fork and join
// itself: one signal per pool worker and one wait), for 1, 2 and 4 workers.
#include <benchmark/benchmark.h>

#include "yol/ext_object.h"
#include "yol/ext_parallel.h"

namespace {

void idle_worker(t_sysparallel_worker *) {}

void BM_ParallelExecute(benchmark::State &state) {
  t_sysparallel_task *t =
      sysparallel_task_new(nullptr, yol_method(idle_worker), static_cast<t_atom_long>(state.range(0)));
  for (auto _ : state) sysparallel_task_execute(t);
  object_free(t);
}
BENCHMARK(BM_ParallelExecute)->Arg(1)->Arg(2)->Arg(4)->UseRealTime();

}  // namespace
