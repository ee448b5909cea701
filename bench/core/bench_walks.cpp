// The sends and connection changes that keep nothing for the next send: a list passed on through a
// chain of outlets 10, 50 and 200 deep (list sends walk the connections at every hop), an int sent
// through an outlet without connections; connections made and removed with and without a grab in
// progress; a monitored int send on 1, 2 and 4 threads at once, each through its own outlet; and the
// userconnect notices of an outlet fed by an inlet with two sources.
#include <benchmark/benchmark.h>

#include <vector>

#include "send_objects.h"
#include "test_class.h"
#include "obj/outlet_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_inlet.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"

namespace {

using benchsend::per_call;

struct Node {
  t_object ob;
  t_outlet *out;  // null at the end of a chain
  t_atom_long sum;
  benchmark::State *state;  // for the benchmark run inside a grabbed call, connecting partner
  Node *partner;
};

void *node_list(Node *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (x->out) outlet_list(x->out, nullptr, argc, argv);
  else x->sum += argc;
  return nullptr;
}

void *node_int(Node *x, t_atom_long n) {
  x->sum += n;
  return nullptr;
}

void *node_monitor(Node *x, t_symbol *, t_ptr_int argc, t_atom *) {
  x->sum += argc;
  return nullptr;
}

void *node_userconnect(Node *x, t_outlet *) {
  ++x->sum;
  return nullptr;
}

void add_rm_loop(benchmark::State &state, t_outlet *out, Node *r);

// Run inside a grab send: the connection changes of the benchmark find a grab in progress.
void *node_grabbed(Node *x, t_symbol *, t_atom_long, t_atom *) {
  add_rm_loop(*x->state, x->out, x->partner);
  return nullptr;
}

t_class *node_class() {
  static t_class *c = yoltest::nobox_class("bench_walks_node", sizeof(Node),
                                           {{"list", yol_method(node_list), A_GIMME},
                                            {"int", yol_method(node_int), A_LONG},
                                            {"monitor", yol_method(node_monitor), A_CANT},
                                            {"userconnect", yol_method(node_userconnect), A_CANT},
                                            {"grabbed", yol_method(node_grabbed), A_GIMME}});
  return c;
}

Node *new_node() { return static_cast<Node *>(object_alloc(node_class())); }

void BM_outlet_list_depth(benchmark::State &state) {
  const auto depth = static_cast<int>(state.range(0));
  Node *src = new_node();
  t_outlet *first = static_cast<t_outlet *>(listout(src));
  std::vector<Node *> chain(static_cast<std::size_t>(depth));
  for (Node *&n : chain) n = new_node();
  outlet_add(first, &chain[0]->ob);
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    chain[i]->out = static_cast<t_outlet *>(listout(chain[i]));
    outlet_add(chain[i]->out, &chain[i + 1]->ob);
  }
  t_atom av[2];
  atom_setlong(&av[0], 1);
  atom_setlong(&av[1], 2);
  for (auto _ : state) outlet_list(first, nullptr, 2, av);
  benchmark::DoNotOptimize(chain.back()->sum);
  state.counters["ns/hop"] = per_call(depth);
  object_free(src);
  for (Node *n : chain) object_free(n);
}
BENCHMARK(BM_outlet_list_depth)->Arg(10)->Arg(50)->Arg(200);

void BM_outlet_int_unconnected(benchmark::State &state) {
  Node *src = new_node();
  t_outlet *out = static_cast<t_outlet *>(intout(src));
  for (auto _ : state) outlet_int(out, 1);
  object_free(src);
}
BENCHMARK(BM_outlet_int_unconnected);

void add_rm_loop(benchmark::State &state, t_outlet *out, Node *r) {
  for (auto _ : state) {
    outlet_add(out, &r->ob);
    outlet_rm(out, &r->ob);
  }
}

// A connection made and removed on an outlet with one other: Arg 0 with no grab in progress, 1 inside
// a grab send that lends the outlet another outlet's connection.
void BM_outlet_add_rm_grab(benchmark::State &state) {
  Node *owner = new_node();
  Node *other = new_node();
  Node *r = new_node();
  t_outlet *out = static_cast<t_outlet *>(intout(owner));
  outlet_add(out, &other->ob);
  if (state.range(0) == 0) {
    add_rm_loop(state, out, r);
  } else {
    Node *src = new_node();
    t_outlet *send = static_cast<t_outlet *>(outlet_new(src, nullptr));
    t_outlet *sub = static_cast<t_outlet *>(intout(src));
    Node *lent = new_node();
    outlet_add(sub, &lent->ob);
    outlet_add(send, &owner->ob);
    owner->state = &state;
    owner->out = out;
    owner->partner = r;
    outlet_substmess(send, sub, gensym("grabbed"), 0, nullptr);
    outlet_rm(send, &owner->ob);
    outlet_rm(sub, &lent->ob);
    object_free(src);
    object_free(lent);
  }
  outlet_rm(out, &other->ob);
  for (Node *n : {owner, other, r}) object_free(n);
}
BENCHMARK(BM_outlet_add_rm_grab)->ArgName("grab")->Arg(0)->Arg(1);

// Each thread sends through an outlet of its own whose one connection has a monitor.
void BM_outlet_monitored_int(benchmark::State &state) {
  Node *src = new_node();
  Node *r = new_node();
  Node *mon = new_node();
  t_outlet *out = static_cast<t_outlet *>(intout(src));
  outlet_add(out, &r->ob);
  outlet_addmonitor(out, &mon->ob, &r->ob, gensym("monitor"), DLL_FLAG_MONITOR);
  for (auto _ : state) outlet_int(out, 1);
  benchmark::DoNotOptimize(mon->sum);
  outlet_removemonitor(out, &r->ob, gensym("monitor"), DLL_FLAG_MONITOR);
  outlet_rm(out, &r->ob);
  for (Node *n : {src, r, mon}) object_free(n);
}
BENCHMARK(BM_outlet_monitored_int)->Threads(1)->Threads(2)->Threads(3)->UseRealTime();

// outlet_notify of an outlet fed by an inlet that two outlets feed: both owners' userconnect.
void BM_outlet_notify_sources(benchmark::State &state) {
  Node *sub = new_node();
  t_outlet *subout = static_cast<t_outlet *>(outlet_new(sub, nullptr));
  auto *forwarder = static_cast<t_inlet *>(inlet4(sub, subout, nullptr, nullptr));
  inlet_chain(forwarder);
  Node *up[2] = {new_node(), new_node()};
  t_outlet *upout[2];
  for (int i = 0; i < 2; ++i) {
    upout[i] = static_cast<t_outlet *>(outlet_new(up[i], nullptr));
    outlet_add(upout[i], reinterpret_cast<t_object *>(forwarder));
  }
  for (auto _ : state) outlet_notify(subout);
  benchmark::DoNotOptimize(up[0]->sum);
  for (int i = 0; i < 2; ++i) outlet_rm(upout[i], reinterpret_cast<t_object *>(forwarder));
  for (Node *n : {up[0], up[1], sub}) object_free(n);
}
BENCHMARK(BM_outlet_notify_sources);

}  // namespace
