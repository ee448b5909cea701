// Making and removing connections, as loading a patcher and editing cords do: a connection made and
// removed again on an outlet that has others, with no send or grab in progress; and a grab send,
// whose receiver sends through its outlet while the grab lends it the substitute's connection.
#include <benchmark/benchmark.h>

#include <vector>

#include "obj/outlet_internal.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"

namespace {

// ob comes first, so the pointer object_alloc returns can be used as a Receiver while &r->ob is
// what the connection calls take.
struct Receiver {
  t_object ob;
};

void *receiver_int(Receiver *, t_atom_long) { return nullptr; }

// The class is built and registered inside a static's initialiser, so that happens once however
// many times the benchmarks ask for it.
t_class *receiver_class() {
  static t_class *c = [] {
    t_class *k = class_new("bench_connections_receiver", nullptr, nullptr, sizeof(Receiver), nullptr, 0);
    class_addmethod(k, yol_method(receiver_int), "int", A_LONG, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}

// The argument is the number of connections already on the outlet. Each pass ends with r removed,
// so the next one starts from the same chain; with 0 others the chain goes from empty to one entry
// and back.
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
  // Every remaining connection is taken off before its outlet's owner or its receiver is freed, so
  // no cord is left pointing at a dead object. r needs no removal here, since the loop has already
  // done it.
  for (Receiver *o : others) outlet_rm(out, &o->ob);
  object_free(owner);
  object_free(r);
  for (Receiver *o : others) object_free(o);
}

BENCHMARK(BM_outlet_add_rm)->Arg(0)->Arg(8);

struct Grabbed {
  t_object ob;
  t_outlet *out;
};

void *grabbed_int(Grabbed *x, t_atom_long n) {
  outlet_int(x->out, n);
  return nullptr;
}

// Three cords are set up: send leads to x, sub to lent, and x->out to own. The int 1 sent through
// send reaches grabbed_int, which passes it on through x->out while the grab is in force.
void BM_outlet_substmess(benchmark::State &state) {
  static t_class *c = [] {
    t_class *k = class_new("bench_connections_grabbed", nullptr, nullptr, sizeof(Grabbed), nullptr, 0);
    class_addmethod(k, yol_method(grabbed_int), "int", A_LONG, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  auto *src = static_cast<Receiver *>(object_alloc(receiver_class()));
  t_outlet *send = static_cast<t_outlet *>(outlet_new(src, nullptr));
  t_outlet *sub = static_cast<t_outlet *>(intout(src));
  auto *x = static_cast<Grabbed *>(object_alloc(c));
  // Must be set before the first message arrives, because grabbed_int uses the outlet without
  // checking it.
  x->out = static_cast<t_outlet *>(intout(x));
  auto *own = static_cast<Receiver *>(object_alloc(receiver_class()));
  auto *lent = static_cast<Receiver *>(object_alloc(receiver_class()));
  outlet_add(x->out, &own->ob);
  outlet_add(sub, &lent->ob);
  outlet_add(send, &x->ob);
  t_atom a;
  a.a_type = A_LONG;
  a.a_w.w_long = 1;
  t_symbol *s_int = gensym("int");
  for (auto _ : state) outlet_substmess(send, sub, s_int, 1, &a);
  outlet_rm(send, &x->ob);
  outlet_rm(sub, &lent->ob);
  outlet_rm(x->out, &own->ob);
  for (t_object *o : {&x->ob, &src->ob, &own->ob, &lent->ob}) object_free(o);
}

BENCHMARK(BM_outlet_substmess);

}  // namespace
