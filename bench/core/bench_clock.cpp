// Clocks and the scheduler poll.
#include <benchmark/benchmark.h>

#include <vector>

#include "sched/sched_internal.h"
#include "yol/ext_sched.h"

namespace {

void nothing(void *) {}

// Setting and unsetting one clock while 10,000 others are pending (the one set lands in the
// middle of the list).
void BM_ClockSetUnset10000Pending(benchmark::State &state) {
  sched_init();
  sched_reset();
  std::vector<t_clock *> pending;
  for (int i = 0; i < 10000; ++i) {
    t_clock *c = clock_new(nullptr, yol_method(nothing));
    clock_fset(c, 1000.0 + i);
    pending.push_back(c);
  }
  t_clock *x = clock_new(nullptr, yol_method(nothing));
  for (auto _ : state) {
    clock_fset(x, 6000.5);
    clock_unset(x);
  }
  state.SetItemsProcessed(state.iterations());
  clock_free(x);
  for (t_clock *c : pending) clock_free(c);
}
BENCHMARK(BM_ClockSetUnset10000Pending);

// Setting and unsetting a clock that goes to the head of the list.
void BM_ClockSetUnsetHead(benchmark::State &state) {
  sched_init();
  sched_reset();
  t_clock *x = clock_new(nullptr, yol_method(nothing));
  for (auto _ : state) {
    clock_fdelay(x, 1.0);
    clock_unset(x);
  }
  clock_free(x);
}
BENCHMARK(BM_ClockSetUnsetHead);

// A poll of the main tick with nothing due and no MIDI driver.
void BM_PollNothingDue(benchmark::State &state) {
  sched_init();
  sched_reset();
  t_clock *later = clock_new(nullptr, yol_method(nothing));
  clock_fset(later, 1e12);
  double t = 0;
  for (auto _ : state) {
    sched_settimertime(t += 1.0);
    sched_poll();
  }
  clock_free(later);
}
BENCHMARK(BM_PollNothingDue);

}  // namespace
