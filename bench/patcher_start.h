// Starts what a patcher benchmark needs, once a program: the kernel's built-in objects, the load
// queue and the patcher library, then `more` (what the benchmark adds of its own).
#ifndef YOL_BENCH_PATCHER_START_H
#define YOL_BENCH_PATCHER_START_H

#include "yol/ext_internals.h"
#include "yol/ext_jpatcherlib.h"
#include "yol/ext_loadbang.h"
#include "yol/ext_atom.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_symbol.h"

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

// Joins outlet 0 of `from` to inlet 0 of `to`, as a patcher file's cord would.
inline void bench_connect(t_object *patcher, t_object *from, t_object *to) {
  t_atom av[4];
  atom_setobj(av, from);
  atom_setlong(av + 1, 0);
  atom_setobj(av + 2, to);
  atom_setlong(av + 3, 0);
  typedmess(patcher, gensym("connect"), 4, av);
}

#endif
