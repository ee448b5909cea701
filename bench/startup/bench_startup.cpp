// The program from start to quit: the real bundle of the build tree run as a child process without a
// display, on a message-text file that opens a patcher with nothing in it and quits. The figure is
// the child's processor time (user + system, from getrusage of the children) and its page faults,
// per run; wall time is the iteration time.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program_env.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;

// A folder of the run's own: the empty patcher, the file that opens it and quits, and the
// preferences and temporary folders the program writes to (never the user's).
struct Fixture {
  fs::path dir;
  std::string script;
  std::vector<std::string> env;

  Fixture() {
    std::string tmpl = (fs::temp_directory_path() / "bench_startup.XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return;
    dir = tmpl;
    std::ofstream(dir / "empty.yolpat")
        << "{\n\t\"patcher\": {\n\t\t\"fileversion\": 1,\n\t\t\"rect\": [100.0, 100.0, 400.0, 300.0],\n"
           "\t\t\"boxes\": [],\n\t\t\"lines\": []\n\t}\n}\n";
    script = (dir / "start.txt").string();
    std::ofstream(script) << "yol openfile empty " << (dir / "empty.yolpat").string() << ";\nyol quit;\n";
    fs::create_directories(dir / "config");
    fs::create_directories(dir / "data");
    env = yoltest::program_environment((dir / "config").string(), (dir / "data").string(), dir.string(), "");
  }
  ~Fixture() {
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }

  // One run of the program, its output discarded: its exit status, or -1 (also when it had to be
  // killed, still running after a minute).
  int run() const {
    return yoltest::run_child(YOL_BENCH_PROGRAM, {script}, env, dir.string(), false, std::chrono::seconds(60)).status;
  }
};

double seconds(const timeval &t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; }

void BM_StartToQuitEmptyPatcher(benchmark::State &state) {
  const Fixture f;
  if (f.dir.empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  // The first run writes the preferences that every later start reads.
  if (f.run() != 0) {
    state.SkipWithError("the program did not quit with status 0");
    return;
  }
  double user = 0, sys = 0, faults = 0;
  for (auto _ : state) {
    rusage before{}, after{};
    getrusage(RUSAGE_CHILDREN, &before);
    const auto t0 = std::chrono::steady_clock::now();
    const int status = f.run();
    const auto t1 = std::chrono::steady_clock::now();
    getrusage(RUSAGE_CHILDREN, &after);
    if (status != 0) {
      state.SkipWithError("the program did not quit with status 0");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    user += seconds(after.ru_utime) - seconds(before.ru_utime);
    sys += seconds(after.ru_stime) - seconds(before.ru_stime);
    faults += static_cast<double>(after.ru_minflt - before.ru_minflt + after.ru_majflt - before.ru_majflt);
  }
  const auto avg = benchmark::Counter::kAvgIterations;
  state.counters["cpu_ms"] = benchmark::Counter((user + sys) * 1e3, avg);
  state.counters["user_ms"] = benchmark::Counter(user * 1e3, avg);
  state.counters["sys_ms"] = benchmark::Counter(sys * 1e3, avg);
  // Page faults of the child: most of its system time is the memory it touches and maps.
  state.counters["faults"] = benchmark::Counter(faults, avg);
}
BENCHMARK(BM_StartToQuitEmptyPatcher)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
