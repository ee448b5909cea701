// Expression evaluation: "$i1 * 3 + $f2 / 2." compiled once, then evaluated a million times through
// expr_eval (slots filled from two atoms, result written as an atom) and through the node walk alone.
#include <benchmark/benchmark.h>

#include "obj/atom_internal.h"
#include "obj/class_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_expr.h"
#include "yol/ext_internals.h"
#include "yol/ext_obj.h"

namespace {

t_expr *compile(const char *text) {
  objmaker_init();
  internals_init();
  expr_init();
  t_atom av[16], types[9];
  t_atom_long ac = 0;
  text_toatoms_bounded(text, &ac, av, 16);
  return static_cast<t_expr *>(expr_new(ac, av, types));
}

// ns per evaluation through the exported call.
void BM_ExprEval(benchmark::State &state) {
  t_expr *x = compile("$i1 * 3 + $f2 / 2.");
  if (!x) {
    state.SkipWithError("no expression");
    return;
  }
  t_atom in[2], out;
  atom_setfloat(in + 1, 1.5);
  t_atom_long i = 0;
  for (auto _ : state) {
    atom_setlong(in, i++ & 1023);
    benchmark::DoNotOptimize(expr_eval(x, 2, in, &out));
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
  freeobject(&x->exp_ob);
}
BENCHMARK(BM_ExprEval)->Iterations(1000000);

// ns per walk of the node array with the slots already set.
void BM_ExprWalk(benchmark::State &state) {
  t_expr *x = compile("$i1 * 3 + $f2 / 2.");
  if (!x) {
    state.SkipWithError("no expression");
    return;
  }
  x->exp_var[1].ex_cont.v_flt = 1.5f;
  ex_ex r;
  t_atom_long i = 0;
  for (auto _ : state) {
    x->exp_var[0].ex_cont.v_int = i++ & 1023;
    benchmark::DoNotOptimize(ex_eval(x, x->exp_stack, &r));
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
  freeobject(&x->exp_ob);
}
BENCHMARK(BM_ExprWalk)->Iterations(1000000);

}  // namespace
