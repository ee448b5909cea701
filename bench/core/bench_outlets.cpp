// Outlet sends: an int through typed outlets over a chain of 10 objects (each int method passes the
// value on through its own int outlet, reaching the next object's method cached in the connection),
// reported per hop; the same for bang, int and float chains 10, 50 and 200 deep, whose cost per hop
// should not grow with the depth, also when the objects send through a function of their own or
// the cords go into inlets or proxies (and when each
// object asks proxy_getinlet, as an object with proxies does), and for int through outlets made on
// the heap instead of the outlet pool, straight and into proxies, with sends that cannot overlap for
// straight and proxy chains; and a 2-atom message sent by
// selector with outlet_anything, per delivery.
#include <benchmark/benchmark.h>

#include <vector>

#include "send_objects.h"
#include "obj/outlet_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_inlet.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"

namespace {

using benchsend::Hop;
using benchsend::hop_int;
using benchsend::new_hop;
using benchsend::per_call;

// Objects whose int method asks which inlet the value came in through before passing it on.
void *hop_int_asking(Hop *x, t_atom_long n) { return hop_int(x, n + proxy_getinlet(&x->ob) - 1); }

t_class *hop_asking_class() {
  static t_class *c = [] {
    t_class *k = class_new("benchoutletasking", nullptr, nullptr, sizeof(Hop), nullptr, 0);
    class_addmethod(k, yol_method(hop_int_asking), "int", A_LONG, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}

// Objects whose int method keeps the value and sends it through a function of their own (as an
// object whose int method stores and then calls its bang method), which counts the sends after each
// (so that its call of the send is no jump): three calls a hop instead of two.
[[gnu::noinline]] void *hop_send_kept(Hop *x) {
  if (x->out) {
    outlet_int(x->out, x->sum);
    ++x->in;
  }
  return nullptr;
}
void *hop_int_keeping(Hop *x, t_atom_long n) {
  x->sum = n;
  hop_send_kept(x);
  return nullptr;
}

t_class *hop_keeping_class() {
  static t_class *c = [] {
    t_class *k = class_new("benchoutletkeeping", nullptr, nullptr, sizeof(Hop), nullptr, 0);
    class_addmethod(k, yol_method(hop_int_keeping), "int", A_LONG, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}

constexpr int kChain = 10;

void BM_outlet_int_chain(benchmark::State &state) {
  // A source outlet and ten objects; objects 0 to 8 pass on to the next: 10 hops per send.
  Hop *src = new_hop();
  t_outlet *first = static_cast<t_outlet *>(intout(src));
  Hop *chain[kChain];
  for (Hop *&h : chain) h = new_hop();
  outlet_add(first, &chain[0]->ob);
  for (int i = 0; i + 1 < kChain; ++i) {
    chain[i]->out = static_cast<t_outlet *>(intout(chain[i]));
    outlet_add(chain[i]->out, &chain[i + 1]->ob);
  }
  for (auto _ : state) outlet_int(first, 1);
  benchmark::DoNotOptimize(chain[kChain - 1]->sum);
  state.counters["ns/hop"] = per_call(kChain);
  object_free(src);
  for (Hop *h : chain) object_free(h);
}
BENCHMARK(BM_outlet_int_chain);

// A chain of typed outlets as deep as the argument (one hop per object); Kind 0 bang, 1 int, 2 float;
// Kind 3 int through outlets made on the heap (as when the outlet pool cannot be had or is full),
// whose sends read what each outlet keeps at its record; Kind 4 int where each send starts only once
// the one before has reached the end of the chain (its outlet's address depends on the sum the last
// object keeps), so that consecutive sends cannot overlap: the chain's latency a hop, which a short
// chain hides when the processor begins the next send while the last one returns; Kind 5 int into
// objects that reach their outlet through a function of their own. A processor predicts returns from
// a short stack of the latest calls (32 on the machines measured), kept as a ring: deeper than that
// a chain returns where the ring holds the calls of hops further in, which are the right ones only
// while the calls a hop divide the ring's size, as the two of Kind 1 do and the three of Kind 5 do
// not.
template <int Kind>
void BM_outlet_chain_depth(benchmark::State &state) {
  const auto depth = static_cast<int>(state.range(0));
  const t_atom_long pool_was = Kind == 3 ? outletpool_setenabled(0) : 1;
  auto typed_out = [](Hop *h) {
    return static_cast<t_outlet *>(Kind == 0 ? bangout(h) : Kind == 2 ? floatout(h) : intout(h));
  };
  Hop *src = new_hop();
  t_outlet *first = typed_out(src);
  std::vector<Hop *> chain(static_cast<std::size_t>(depth));
  for (Hop *&h : chain) h = Kind == 5 ? static_cast<Hop *>(object_alloc(hop_keeping_class())) : new_hop();
  outlet_add(first, &chain[0]->ob);
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    chain[i]->out = typed_out(chain[i]);
    outlet_add(chain[i]->out, &chain[i + 1]->ob);
  }
  if constexpr (Kind == 3) outletpool_setenabled(pool_was);
  t_ptr_uint none = 0;  // stays 0, unknown to the compiler
  benchmark::DoNotOptimize(none);
  for (auto _ : state) {
    if constexpr (Kind == 0)
      outlet_bang(first);
    else if constexpr (Kind == 2)
      outlet_float(first, 0.5);
    else if constexpr (Kind == 4)
      outlet_int(reinterpret_cast<t_outlet *>(reinterpret_cast<t_ptr_uint>(first) +
                                              (static_cast<t_ptr_uint>(chain.back()->sum) & none)),
                 1);
    else
      outlet_int(first, 1);
  }
  benchmark::DoNotOptimize(chain.back()->sum);
  state.counters["ns/hop"] = per_call(depth);
  object_free(src);
  for (Hop *h : chain) object_free(h);
}
BENCHMARK(BM_outlet_chain_depth<0>)->Name("BM_outlet_bang_depth")->Arg(10)->Arg(50)->Arg(200);
BENCHMARK(BM_outlet_chain_depth<1>)->Name("BM_outlet_int_depth")->Arg(10)->Arg(50)->Arg(200);
BENCHMARK(BM_outlet_chain_depth<2>)->Name("BM_outlet_float_depth")->Arg(10)->Arg(50)->Arg(200);
BENCHMARK(BM_outlet_chain_depth<3>)->Name("BM_outlet_int_heap_depth")->Arg(10)->Arg(50)->Arg(200);
BENCHMARK(BM_outlet_chain_depth<4>)->Name("BM_outlet_int_depth_serial")->Arg(10)->Arg(50)->Arg(200);
BENCHMARK(BM_outlet_chain_depth<5>)->Name("BM_outlet_int_depth_through_own_call")->Arg(10)->Arg(16)->Arg(50)->Arg(200);

// An int chain as deep as the argument whose cords go into the right inlet of each object: an int
// inlet (Via 0) delivering to the object's "in1" method, or a proxy delivering to its "int" (Via 1),
// which asks proxy_getinlet (Via 2), or a proxy reached through outlets made on the heap (Via 3),
// whose sends keep the proxy by its address and read the proxy record; Via 4 as Via 1 with sends
// that cannot overlap (as BM_outlet_int_depth_serial).
template <int Via>
void BM_outlet_int_inlet_depth(benchmark::State &state) {
  const auto depth = static_cast<int>(state.range(0));
  const t_atom_long pool_was = Via == 3 ? outletpool_setenabled(0) : 1;
  Hop *src = new_hop();
  t_outlet *first = static_cast<t_outlet *>(intout(src));
  std::vector<Hop *> chain(static_cast<std::size_t>(depth));
  for (Hop *&h : chain) {
    h = Via == 2 ? static_cast<Hop *>(object_alloc(hop_asking_class())) : new_hop();
    if constexpr (Via == 0)
      intin(h, 1);
    else
      h->proxy = proxy_new(h, 1, &h->in);
  }
  auto right = [](Hop *h) { return static_cast<t_object *>(inlet_nth(&h->ob, 1)); };
  outlet_add(first, right(chain[0]));
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    chain[i]->out = static_cast<t_outlet *>(intout(chain[i]));
    outlet_add(chain[i]->out, right(chain[i + 1]));
  }
  if constexpr (Via == 3) outletpool_setenabled(pool_was);
  t_ptr_uint none = 0;  // stays 0, unknown to the compiler
  benchmark::DoNotOptimize(none);
  for (auto _ : state) {
    if constexpr (Via == 4)
      outlet_int(reinterpret_cast<t_outlet *>(reinterpret_cast<t_ptr_uint>(first) +
                                              (static_cast<t_ptr_uint>(chain.back()->sum) & none)),
                 1);
    else
      outlet_int(first, 1);
  }
  benchmark::DoNotOptimize(chain.back()->sum);
  state.counters["ns/hop"] = per_call(depth);
  object_free(src);
  for (Hop *h : chain) {
    if (h->proxy) object_free(h->proxy);
    object_free(h);
  }
}
BENCHMARK(BM_outlet_int_inlet_depth<0>)->Name("BM_outlet_int_inlet_depth")->Arg(10)->Arg(50)->Arg(200);
BENCHMARK(BM_outlet_int_inlet_depth<1>)->Name("BM_outlet_int_proxy_depth")->Arg(10)->Arg(50)->Arg(200);
BENCHMARK(BM_outlet_int_inlet_depth<2>)->Name("BM_outlet_int_proxy_getinlet_depth")->Arg(10)->Arg(50)->Arg(200);
BENCHMARK(BM_outlet_int_inlet_depth<3>)->Name("BM_outlet_int_proxy_heap_depth")->Arg(10)->Arg(50)->Arg(200);
BENCHMARK(BM_outlet_int_inlet_depth<4>)->Name("BM_outlet_int_proxy_depth_serial")->Arg(10)->Arg(50)->Arg(200);

void BM_outlet_anything_by_selector(benchmark::State &state) {
  Hop *src = new_hop();
  Hop *r = new_hop();
  t_outlet *out = static_cast<t_outlet *>(outlet_new(src, nullptr));
  outlet_add(out, &r->ob);
  t_symbol *set = gensym("set");
  t_atom av[2];
  atom_setlong(&av[0], 3);
  atom_setfloat(&av[1], 0.5);
  for (auto _ : state) outlet_anything(out, set, 2, av);
  benchmark::DoNotOptimize(r->sum);
  state.counters["ns/delivery"] = per_call(1);
  object_free(src);
  object_free(r);
}
BENCHMARK(BM_outlet_anything_by_selector);

}  // namespace
