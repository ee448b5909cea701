// Queue elements and deferred calls: qelem_set on an element that is already queued (the common
// case of a burst of requests), a set followed by the drain that runs it, and defer on the main
// thread (a direct call). Reported in ns per call.
#include <benchmark/benchmark.h>

#include "sched/qelem_internal.h"
#include "sched/sched_internal.h"
#include "yol/ext_symbol.h"

namespace {

benchmark::Counter per_call(double calls_per_iteration) {
  return benchmark::Counter(calls_per_iteration,
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void nothing(void *) {}
void nothing_defer(t_object *, t_symbol *, t_atom_long, t_atom *) {}

void BM_qelem_set_queued(benchmark::State &state) {
  t_qelem *q = qelem_new(nullptr, yol_method(nothing));
  qelem_set(q);
  for (auto _ : state) qelem_set(q);
  state.counters["ns/call"] = per_call(1);
  qelem_free(q);
}
BENCHMARK(BM_qelem_set_queued);

void BM_qelem_set_and_dequeue(benchmark::State &state) {
  t_qelem *q = qelem_new(nullptr, yol_method(nothing));
  for (auto _ : state) {
    qelem_set(q);
    sched_dequeue();
  }
  state.counters["ns/call"] = per_call(1);
  qelem_free(q);
}
BENCHMARK(BM_qelem_set_and_dequeue);

void BM_defer_main_thread(benchmark::State &state) {
  t_symbol *s = gensym("bang");
  for (auto _ : state) benchmark::DoNotOptimize(defer(nullptr, yol_method(nothing_defer), s, 0, nullptr));
  state.counters["ns/call"] = per_call(1);
}
BENCHMARK(BM_defer_main_thread);

void BM_defer_low_and_dequeue(benchmark::State &state) {
  t_symbol *s = gensym("bang");
  for (auto _ : state) {
    defer_low(nullptr, yol_method(nothing_defer), s, 0, nullptr);
    sched_dequeue();
  }
  state.counters["ns/call"] = per_call(1);
}
BENCHMARK(BM_defer_low_and_dequeue);

}  // namespace
