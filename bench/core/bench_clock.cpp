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

// Firing 10,000 due clocks (in runs of 100 equal times) through the main tick's poll, per clock:
// the clocks are set in each iteration and then all polled off the list.
void BM_ClockFire10000Due(benchmark::State &state) {
  sched_init();
  sched_reset();
  t_atom_long old = 0;
  sched_setpollthrottle(100000, &old);
  std::vector<t_clock *> clocks;
  for (int i = 0; i < 10000; ++i) clocks.push_back(clock_new(nullptr, yol_method(nothing)));
  double t = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 10000; ++i) clock_fset(clocks[static_cast<std::size_t>(i)], t + 1.0 + i / 100);
    t += 200.0;
    state.ResumeTiming();
    sched_settimertime(t);
    sched_poll();
  }
  state.SetItemsProcessed(state.iterations() * 10000);
  state.counters["ns/clock"] =
      benchmark::Counter(10000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  sched_setpollthrottle(old, nullptr);
  for (t_clock *c : clocks) clock_free(c);
}
BENCHMARK(BM_ClockFire10000Due);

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
