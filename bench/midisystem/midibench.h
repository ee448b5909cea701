// What the MIDI benchmarks share: per-call counters, and the MIDI system started once with the
// drivers of the build tree's bundle folder (the loopback among them), its preferences neither read
// nor written.
#ifndef YOL_BENCH_MIDIBENCH_H
#define YOL_BENCH_MIDIBENCH_H

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bundle_internal.h"
#include "files/path_internal.h"
#include "sched/sched_internal.h"
#include "yol/ext_machoglue.h"
#include "yol/ext_sysmidi.h"

inline benchmark::Counter per_call(double calls_per_iteration) {
  return benchmark::Counter(calls_per_iteration,
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Start-up's MIDI step, once; false when it could not run.
inline bool midibench_loopback() {
  static const bool ready = [] {
    bundle_setmainpath(YOL_BENCH_APP_BUNDLE);
    machoglue_init();
    path_setappbundle(YOL_BENCH_APP_BUNDLE);
    path_setuplists(1);
    setenv("XDG_CONFIG_HOME", "/nonexistent", 1);
    sysmidi_installhooks();
    sched_midiinit(1);
    return sysmidi_getinstance() != nullptr;
  }();
  return ready;
}

#endif
