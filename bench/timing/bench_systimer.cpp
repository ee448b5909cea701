// The timer: a host-time read, one firing of the task (overdrive off, as on every millisecond), and
// (only when the environment variable YOL_BENCH_JITTER is set, since it takes 10 s) the jitter of
// the real timer thread under no load, printed as a table of percentiles of the firing periods.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "sched/abort_internal.h"
#include "systimer_internal.h"

namespace {

benchmark::Counter per_call() {
  return benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_systimer_gettime(benchmark::State &state) {
  systimer_init();
  for (auto _ : state) benchmark::DoNotOptimize(systimer_gettime());
  state.counters["ns/call"] = per_call();
}
BENCHMARK(BM_systimer_gettime);

void BM_systime_ms(benchmark::State &state) {
  for (auto _ : state) benchmark::DoNotOptimize(systime_ms());
  state.counters["ns/call"] = per_call();
}
BENCHMARK(BM_systime_ms);

void BM_systimer_fire(benchmark::State &state) {
  systimer_init();
  critical_setoverdrive(0);
  for (auto _ : state) benchmark::DoNotOptimize(systimer_fire(nullptr));
  state.counters["ns/call"] = per_call();
}
BENCHMARK(BM_systimer_fire);

// ---- Jitter of the real thread ----------------------------------------------------------------------

constexpr int kJitterSeconds = 10;
std::vector<int64_t> g_stamps;

void stamp_poll() {
  if (g_stamps.size() < g_stamps.capacity())
    g_stamps.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count());
}

double percentile(const std::vector<double> &sorted, double p) {
  if (sorted.empty()) return 0.0;
  const size_t i = std::min(sorted.size() - 1, static_cast<size_t>(std::ceil(p / 100.0 * sorted.size())) - 1);
  return sorted[i];
}

// The firings are stamped by the overdrive poll, the thread's own work in overdrive. Each period is
// compared with the 1 ms interval; the table gives the percentiles of the deviation's magnitude.
void BM_systimer_jitter(benchmark::State &state) {
  systimer_init();
  for (auto _ : state) {
    g_stamps.clear();
    g_stamps.reserve(static_cast<size_t>(kJitterSeconds) * 1000 + 1000);
    systimer_setinterval(1.0);
    systimer_setpolls(stamp_poll, nullptr);
    critical_setoverdrive(1);
    const t_atom_long resyncs = systimer_resynccount();
    systimer_start();
    std::this_thread::sleep_for(std::chrono::seconds(kJitterSeconds));
    systimer_stop();
    critical_setoverdrive(0);
    systimer_setpolls(nullptr, nullptr);

    std::vector<double> dev;  // |period - 1 ms| in microseconds
    double worst_late = 0.0;
    for (size_t i = 1; i < g_stamps.size(); ++i) {
      const double period = static_cast<double>(g_stamps[i] - g_stamps[i - 1]) / 1000.0;
      dev.push_back(std::fabs(period - 1000.0));
      worst_late = std::max(worst_late, period - 1000.0);
    }
    std::sort(dev.begin(), dev.end());
    std::printf("\ntimer jitter over %d s, interval 1 ms, no load: %zu firings, %ld resynchronisations\n",
                kJitterSeconds, g_stamps.size(), static_cast<long>(systimer_resynccount() - resyncs));
    std::printf("  percentile   |period - 1 ms| (us)\n");
    const double ps[] = {50.0, 90.0, 99.0, 99.9, 99.99, 100.0};
    for (double p : ps) std::printf("  %10.2f   %10.1f\n", p, percentile(dev, p));
    std::printf("  longest period: %.1f us\n\n", 1000.0 + worst_late);
    state.counters["p50_us"] = percentile(dev, 50.0);
    state.counters["p99_us"] = percentile(dev, 99.0);
    state.counters["max_us"] = percentile(dev, 100.0);
    state.counters["firings"] = static_cast<double>(g_stamps.size());
  }
}

// Registered only on request, so that the short smoke run of the benchmarks stays fast.
const bool g_jitter_registered = [] {
  if (!std::getenv("YOL_BENCH_JITTER")) return false;
  benchmark::RegisterBenchmark("BM_systimer_jitter", BM_systimer_jitter)
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
