// Inlet deliveries: an int into a proxy inlet (the inlet's int method, as an outlet connected to it
// calls it, passing through the proxy to the owner's int method, which asks proxy_getinlet), a
// 2-atom message by selector into a proxy inlet, an int through an int outlet connected to a proxy
// inlet, and an int into an inlet made by intin, each per delivery.
#include <benchmark/benchmark.h>

#include "obj/inlet_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_symbol.h"

namespace {

struct Sink {
  t_object ob;
  t_atom_long where;
  t_atom_long sum;
};

void *sink_int(Sink *x, t_atom_long n) {
  x->sum += n + proxy_getinlet(&x->ob);
  return nullptr;
}

void *sink_in1(Sink *x, t_atom_long n) {
  x->sum += n;
  return nullptr;
}

void *sink_set(Sink *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  x->sum += argc + x->where + argv[0].a_w.w_long;
  return nullptr;
}

t_class *sink_class() {
  static t_class *c = [] {
    t_class *k = class_new("benchinlet", nullptr, nullptr, sizeof(Sink), nullptr, 0);
    class_addmethod(k, yol_method(sink_int), "int", A_LONG, 0);
    class_addmethod(k, yol_method(sink_in1), "in1", A_LONG, 0);
    class_addmethod(k, yol_method(sink_set), "set", A_GIMME, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}

struct Owner {
  Sink *x;
  t_object *proxy;
  t_inlet *inlet;
  Owner() {
    x = static_cast<Sink *>(object_alloc(sink_class()));
    proxy = static_cast<t_object *>(proxy_new(x, 1, &x->where));
    inlet = static_cast<t_inlet *>(inlet_nth(&x->ob, 1));
  }
  ~Owner() {
    object_free(proxy);
    object_free(x);
  }
  Owner(const Owner &) = delete;
  Owner &operator=(const Owner &) = delete;
};

void BM_proxy_inlet_int(benchmark::State &state) {
  Owner o;
  t_atom_long n = 0;
  for (auto _ : state) inlet_int(o.inlet, ++n);
  benchmark::DoNotOptimize(o.x->sum);
}
BENCHMARK(BM_proxy_inlet_int);

void BM_proxy_inlet_anything(benchmark::State &state) {
  Owner o;
  t_atom av[2];
  atom_setlong(&av[0], 1);
  atom_setfloat(&av[1], 2.5);
  t_symbol *set = gensym("set");
  for (auto _ : state) typedmess(reinterpret_cast<t_object *>(o.inlet), set, 2, av);
  benchmark::DoNotOptimize(o.x->sum);
}
BENCHMARK(BM_proxy_inlet_anything);

void BM_outlet_into_proxy_inlet(benchmark::State &state) {
  Owner o;
  Sink *src = static_cast<Sink *>(object_alloc(sink_class()));
  t_outlet *out = static_cast<t_outlet *>(intout(src));
  outlet_add(out, reinterpret_cast<t_object *>(o.inlet));
  t_atom_long n = 0;
  for (auto _ : state) outlet_int(out, ++n);
  benchmark::DoNotOptimize(o.x->sum);
  object_free(src);
}
BENCHMARK(BM_outlet_into_proxy_inlet);

void BM_intin_inlet_int(benchmark::State &state) {
  Sink *x = static_cast<Sink *>(object_alloc(sink_class()));
  t_inlet *in = static_cast<t_inlet *>(intin(x, 1));
  t_atom_long n = 0;
  for (auto _ : state) inlet_int(in, ++n);
  benchmark::DoNotOptimize(x->sum);
  object_free(x);
}
BENCHMARK(BM_intin_inlet_int);

}  // namespace
