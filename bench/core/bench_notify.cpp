// Notifications: object_notify from a registered object to 10 attached clients.
#include <benchmark/benchmark.h>

#include "obj/register_internal.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"

namespace {

struct Listener {
  t_object ob;
  t_atom_long heard;
};

t_ptr_int listener_notify(Listener *x, t_symbol *, t_symbol *, void *, void *) {
  ++x->heard;
  return 0;
}

t_class *listener_class() {
  static t_class *c = [] {
    t_class *k = class_new("bench_listener", nullptr, nullptr, sizeof(Listener), nullptr, 0);
    class_addmethod(k, yol_method(listener_notify), "notify", A_CANT, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}

// Clients with an extension record (as every box object has) keep their notify method cached there;
// clients without one have it looked up at every notification.
void run(benchmark::State &state, bool records) {
  register_init();
  t_class *c = listener_class();
  t_object *sender = static_cast<t_object *>(object_alloc(c));
  object_register(gensym("nobox"), gensym("bench_notify_sender"), sender);
  Listener *clients[10];
  for (Listener *&l : clients) {
    l = static_cast<Listener *>(object_alloc(c));
    if (records) object_obex_enforce(l);
    object_attach_byptr(l, sender);
  }
  t_symbol *msg = gensym("modified");
  for (auto _ : state) benchmark::DoNotOptimize(object_notify(sender, msg, nullptr));
  for (Listener *l : clients) {
    object_detach_byptr(l, sender);
    object_free(l);
  }
  object_free(sender);
}

void BM_object_notify_10_clients(benchmark::State &state) { run(state, true); }
BENCHMARK(BM_object_notify_10_clients);

void BM_object_notify_10_clients_without_records(benchmark::State &state) { run(state, false); }
BENCHMARK(BM_object_notify_10_clients_without_records);

}  // namespace
