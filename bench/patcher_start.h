// Starts what a patcher benchmark needs, once a program: the kernel's built-in objects, the load
// queue and the patcher library, then `more` (what the benchmark adds of its own).
#ifndef YOL_BENCH_PATCHER_START_H
#define YOL_BENCH_PATCHER_START_H

#include "yol/ext_internals.h"
#include "yol/ext_jpatcherlib.h"
#include "yol/ext_loadbang.h"

inline void bench_start_patchers(void (*more)() = nullptr) {
  static const bool started = [more] {
    internals_init();
    loadbang_init();
    jpatcherlib_init();
    if (more) more();
    return true;
  }();
  (void)started;
}

#endif
