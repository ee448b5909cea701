// Typed dispatch: a 2-atom message sent by selector to a method declared (long, float), to a
// whole-message method, and to a method at the end of a class of 18 methods.
#include <benchmark/benchmark.h>

#include <string>

#include "obj/class_internal.h"
#include "obj/mess_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_symbol.h"

namespace {

// The methods write to n and f, which gives each delivery a visible effect.
struct BenchObj {
  t_object ob;
  t_atom_long n;
  double f;
};

void *bench_set(BenchObj *x, t_atom_long n, double f) {
  x->n += n;
  x->f = f;
  return x;
}

// Reads argv[0] without looking at argc, so it needs at least one atom. With the message run()
// sends, each call adds 2 + 3 = 5 to n.
void *bench_list(BenchObj *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  x->n += argc + argv[0].a_w.w_long;
  return x;
}

// Class and object are made on the first call and kept for the rest of the process. The methods
// are added in the order list, set, 15 fillers, last, which makes 18. "set" and "last" share one
// function and one signature, so their timings differ only by selector.
BenchObj *bench_object() {
  static BenchObj *x = [] {
    t_mclass *c = class_new_least("benchdispatch", nullptr, nullptr, sizeof(BenchObj), nullptr, 0);
    class_addmethod_least(c, yol_method(bench_list), "list", A_GIMME, 0);
    class_addmethod_least(c, yol_method(bench_set), "set", A_LONG, A_FLOAT, 0);
    for (int i = 0; i < 15; ++i)
      class_addmethod_least(c, yol_method(bench_set), ("filler" + std::to_string(i)).c_str(), A_LONG, A_FLOAT, 0);
    class_addmethod_least(c, yol_method(bench_set), "last", A_LONG, A_FLOAT, 0);
    return static_cast<BenchObj *>(object_alloc(c));
  }();
  return x;
}

// The symbol and the atoms are prepared outside the loop, leaving only the dispatch to be timed.
// The long 3 and the float 0.5 match the (long, float) declaration as they are.
void run(benchmark::State &state, const char *selector) {
  BenchObj *x = bench_object();
  t_symbol *s = gensym(selector);
  t_atom av[2];
  atom_setlong(&av[0], 3);
  atom_setfloat(&av[1], 0.5);
  for (auto _ : state) benchmark::DoNotOptimize(typedmess(&x->ob, s, 2, av));
}

void BM_typedmess_long_float(benchmark::State &state) { run(state, "set"); }
BENCHMARK(BM_typedmess_long_float);

void BM_typedmess_gimme(benchmark::State &state) { run(state, "list"); }
BENCHMARK(BM_typedmess_gimme);

void BM_typedmess_last_of_18(benchmark::State &state) { run(state, "last"); }
BENCHMARK(BM_typedmess_last_of_18);

}  // namespace
