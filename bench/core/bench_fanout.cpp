// Sends through an outlet with several connections, where no single connection is kept for the next
// send and every send walks the connection chain: an int through an int outlet (the typed walk), a
// list and a float through it (the general walk), per delivery, for 2 and 8 connections.
#include <benchmark/benchmark.h>

#include <vector>

#include "send_objects.h"
#include "obj/outlet_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"

namespace {

using benchsend::Hop;
using benchsend::new_hop;
using benchsend::per_call;

enum class Send { kInt, kFloat, kList };

template <Send S>
void BM_outlet_fanout(benchmark::State &state) {
  const auto n = static_cast<int>(state.range(0));
  Hop *src = new_hop();
  t_outlet *out = static_cast<t_outlet *>(intout(src));
  std::vector<Hop *> sinks;
  for (int i = 0; i < n; ++i) {
    sinks.push_back(new_hop());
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
  state.counters["ns/delivery"] = per_call(n);
  while (out->o_dll) outlet_rm(out, static_cast<t_object *>(out->o_dll->d_x));
  object_free(src);
  for (Hop *s : sinks) object_free(s);
}

BENCHMARK(BM_outlet_fanout<Send::kInt>)->Name("BM_outlet_int_fanout")->Arg(2)->Arg(8);
BENCHMARK(BM_outlet_fanout<Send::kFloat>)->Name("BM_outlet_float_fanout")->Arg(2)->Arg(8);
BENCHMARK(BM_outlet_fanout<Send::kList>)->Name("BM_outlet_list_fanout")->Arg(2)->Arg(8);

}  // namespace
