// Making and removing connections, as loading a patcher and editing cords do: a connection made and
// removed again on an outlet that has others, with no send or grab in progress.
#include <benchmark/benchmark.h>

#include <vector>

#include "obj/outlet_internal.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"

namespace {

struct Receiver {
  t_object ob;
};

void *receiver_int(Receiver *, t_atom_long) { return nullptr; }

t_class *receiver_class() {
  static t_class *c = [] {
    t_class *k = class_new("bench_connections_receiver", nullptr, nullptr, sizeof(Receiver), nullptr, 0);
    class_addmethod(k, yol_method(receiver_int), "int", A_LONG, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}

void BM_outlet_add_rm(benchmark::State &state) {
  auto *owner = static_cast<Receiver *>(object_alloc(receiver_class()));
  t_outlet *out = static_cast<t_outlet *>(intout(owner));
  std::vector<Receiver *> others;
  for (int i = 0; i < state.range(0); ++i) {
    others.push_back(static_cast<Receiver *>(object_alloc(receiver_class())));
    outlet_add(out, &others.back()->ob);
  }
  auto *r = static_cast<Receiver *>(object_alloc(receiver_class()));
  for (auto _ : state) {
    outlet_add(out, &r->ob);
    outlet_rm(out, &r->ob);
  }
  for (Receiver *o : others) outlet_rm(out, &o->ob);
  object_free(owner);
  object_free(r);
  for (Receiver *o : others) object_free(o);
}

BENCHMARK(BM_outlet_add_rm)->Arg(0)->Arg(8);

}  // namespace
