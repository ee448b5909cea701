// A chain typed through the object maker, int -> 10 x "+ 1" -> int, driven by an int outlet: ns per
// hop (12 deliveries per message), next to a chain of bare objects that pass an int through a typed
// int outlet; and chains of "+ 1" boxes 10, 50 and 200 deep, whose cost per hop should not grow with
// the depth (the deep sends pass the stack check's depths).
#include <benchmark/benchmark.h>

#include <vector>

#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_internals.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_symbol.h"

#include "maker_internal.h"
#include "obj/atom_internal.h"

namespace {

constexpr int kHops = 12;  // driver -> int, int -> + 1, 9 x + 1 -> + 1, + 1 -> int

struct t_relay {
  t_object ob;
  t_outlet *out;
};

t_class *s_relay_class = nullptr;

void *relay_int(t_relay *x, t_atom_long n) {
  outlet_int(x->out, n);
  return nullptr;
}

t_relay *relay_new() {
  if (!s_relay_class) {
    s_relay_class = class_new("bench_relay", nullptr, nullptr, sizeof(t_relay), nullptr, 0, 0);
    class_addmethod(s_relay_class, reinterpret_cast<method>(relay_int), "int", A_LONG, 0);
    class_register(gensym("nobox"), s_relay_class);
  }
  auto *x = static_cast<t_relay *>(object_alloc(s_relay_class));
  x->out = static_cast<t_outlet *>(intout(x));
  return x;
}

t_object *make(const char *text) {
  t_atom av[8];
  t_atom_long ac = 0;
  if (text_toatoms_bounded(text, &ac, av, 8) != 0 || ac < 1) return nullptr;
  return static_cast<t_object *>(typedmess(gensym("#N")->s_thing, atom_getsym(&av[0]), ac - 1, av + 1));
}

void start_internals() {
  objmaker_table_init();
  operators_init();
  numbers_init();
  internals_init();
}

void per_hop(benchmark::State &state) {
  // Time per delivery, shown in seconds with an SI prefix (e.g. "8ns").
  state.counters["per_hop"] = benchmark::Counter(
      kHops, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_maker_chain_int(benchmark::State &state) {
  start_internals();
  t_relay *driver = relay_new();
  std::vector<t_object *> objs;
  objs.push_back(make("int"));
  for (int i = 0; i < 10; ++i) objs.push_back(make("+ 1"));
  objs.push_back(make("int"));
  for (t_object *o : objs)
    if (!o) {
      state.SkipWithError("the maker made no object");
      return;
    }
  outlet_add(driver->out, objs[0]);
  for (std::size_t i = 0; i + 1 < objs.size(); ++i)
    outlet_add(static_cast<t_outlet *>(outlet_nth(objs[i], 0)), objs[i + 1]);
  t_atom_long n = 0;
  for (auto _ : state) outlet_int(driver->out, ++n);
  per_hop(state);
  for (t_object *o : objs) object_free(o);
  object_free(driver);
}
BENCHMARK(BM_maker_chain_int);

// "+ 1" boxes as deep as the argument, driven by an int outlet: one hop per box.
void BM_plus_chain_depth(benchmark::State &state) {
  start_internals();
  const auto depth = static_cast<int>(state.range(0));
  t_relay *driver = relay_new();
  std::vector<t_object *> objs;
  for (int i = 0; i < depth; ++i) {
    t_object *o = make("+ 1");
    if (!o) {
      state.SkipWithError("the maker made no object");
      return;
    }
    objs.push_back(o);
  }
  outlet_add(driver->out, objs[0]);
  for (std::size_t i = 0; i + 1 < objs.size(); ++i)
    outlet_add(static_cast<t_outlet *>(outlet_nth(objs[i], 0)), objs[i + 1]);
  t_atom_long n = 0;
  for (auto _ : state) outlet_int(driver->out, ++n);
  state.counters["per_hop"] =
      benchmark::Counter(depth, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  for (t_object *o : objs) object_free(o);
  object_free(driver);
}
BENCHMARK(BM_plus_chain_depth)->Arg(10)->Arg(50)->Arg(200);

void BM_raw_chain_int(benchmark::State &state) {
  std::vector<t_relay *> objs;
  for (int i = 0; i < kHops; ++i) objs.push_back(relay_new());
  for (std::size_t i = 0; i + 1 < objs.size(); ++i)
    outlet_add(objs[i]->out, &objs[i + 1]->ob);
  t_atom_long n = 0;
  for (auto _ : state) relay_int(objs[0], ++n);
  per_hop(state);
  for (t_relay *o : objs) object_free(o);
}
BENCHMARK(BM_raw_chain_int);

}  // namespace
