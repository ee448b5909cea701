// Entry of every benchmark program: starts the kernel base on the main thread, then runs.
#include <benchmark/benchmark.h>

#include "obj/kernel_init.h"

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  kernel_init_base();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
