// Sends through an outlet with several connections, where no single connection is kept for the next
// send and every send walks the connection chain: an int through an int outlet (the typed walk), a
// list and a float through it (the general walk), per delivery, for 2 and 8 connections.
#include <benchmark/benchmark.h>

#include <vector>

#include "obj/outlet_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"

namespace {

struct Sink {
  t_object ob;
  t_atom_long sum;
  double f;
};

void *sink_int(Sink *x, t_atom_long n) {
  x->sum += n;
  return nullptr;
}
void *sink_float(Sink *x, double f) {
  x->f += f;
  return nullptr;
}
void *sink_list(Sink *x, t_symbol *, t_atom_long argc, t_atom *) {
  x->sum += argc;
  return nullptr;
}

t_class *sink_class() {
  static t_class *c = [] {
    t_class *k = class_new("bench_fanout_sink", nullptr, nullptr, sizeof(Sink), nullptr, 0);
    class_addmethod(k, yol_method(sink_int), "int", A_LONG, 0);
    class_addmethod(k, yol_method(sink_float), "float", A_FLOAT, 0);
    class_addmethod(k, yol_method(sink_list), "list", A_GIMME, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}

enum class Send { kInt, kFloat, kList };

template <Send S>
void BM_outlet_fanout(benchmark::State &state) {
  const auto n = static_cast<int>(state.range(0));
  auto *src = static_cast<Sink *>(object_alloc(sink_class()));
  t_outlet *out = static_cast<t_outlet *>(intout(src));
  std::vector<Sink *> sinks;
  for (int i = 0; i < n; ++i) {
    sinks.push_back(static_cast<Sink *>(object_alloc(sink_class())));
    outlet_add(out, &sinks.back()->ob);
  }
  t_atom av[2];
  atom_setlong(&av[0], 1);
  atom_setlong(&av[1], 2);
  for (auto _ : state) {
    if constexpr (S == Send::kInt)
      outlet_int(out, 1);
    else if constexpr (S == Send::kFloat)
      outlet_float(out, 0.5);
    else
      outlet_list(out, nullptr, 2, av);
  }
  benchmark::DoNotOptimize(sinks.front()->sum);
  state.counters["ns/delivery"] =
      benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  while (out->o_dll) outlet_rm(out, static_cast<t_object *>(out->o_dll->d_x));
  object_free(src);
  for (Sink *s : sinks) object_free(s);
}

BENCHMARK(BM_outlet_fanout<Send::kInt>)->Name("BM_outlet_int_fanout")->Arg(2)->Arg(8);
BENCHMARK(BM_outlet_fanout<Send::kFloat>)->Name("BM_outlet_float_fanout")->Arg(2)->Arg(8);
BENCHMARK(BM_outlet_fanout<Send::kList>)->Name("BM_outlet_list_fanout")->Arg(2)->Arg(8);

}  // namespace
