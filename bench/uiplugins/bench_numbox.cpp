// The number boxes of the numbox plug-in at the rates users reach: an "int" arriving at a number
// connected to one receiver (the value assigned, "modified" told, the display update's queue
// element set and the value sent: no text work, which waits for the main tick), target under
// 100 ns; and a flonum painted as a view paints it on every frame, with text that fits and with
// text that must be fitted to a narrow box (one or two text layouts a paint).
#include <benchmark/benchmark.h>

#include "../patcher_start.h"
#include "uiplugins_bench.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/jbox.h"

namespace {

// A box that keeps the last integer it received, and whose outlet the benchmark sends from.
struct Relay {
  t_jbox b;
  void *out;
  t_atom_long last;
};
t_class *s_relay = nullptr;

void relay_int(Relay *x, t_atom_long n) { x->last = n; }
void *relay_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  auto *x = static_cast<Relay *>(object_alloc(s_relay));
  if (!x) return nullptr;
  if (jbox_new(&x->b, JBOX_DRAWFIRSTIN, argc, argv) != 0) {
    x->b.b_patcher = nullptr;
    object_free(x);
    return nullptr;
  }
  x->b.b_firstin = reinterpret_cast<t_object *>(x);
  x->out = intout(x);
  jbox_ready(&x->b);
  return x;
}
void relay_free(Relay *x) { jbox_free(&x->b); }

t_object *relay() {
  if (!s_relay) {
    s_relay = class_new("nbrelay", yol_method(relay_new), yol_method(relay_free), sizeof(Relay), nullptr,
                        A_GIMME, 0);
    jbox_initclass(s_relay, 0);
    class_addmethod(s_relay, yol_method(relay_int), "int", A_LONG, 0);
    class_register(gensym("box"), s_relay);
  }
  return uibench::make("@yolclass nbrelay @patching_rect 0 0 20 20");
}

void BM_IntIntoNumberWithOneReceiver(benchmark::State &state) {
  t_object *number = uibench::make("@yolclass number @patching_rect 0 40 50 20");
  t_object *source = number ? relay() : nullptr, *receiver = number ? relay() : nullptr;
  if (!source || !receiver) {
    state.SkipWithError("the plug-in did not load");
    return;
  }
  t_object *patcher = uibench::painter().patcher;
  bench_connect(patcher, source, number);
  bench_connect(patcher, number, receiver);
  auto *out = static_cast<t_outlet *>(reinterpret_cast<Relay *>(source)->out);
  t_atom_long n = 0;
  for (auto _ : state) outlet_int(out, ++n & 1023);
  if (reinterpret_cast<Relay *>(receiver)->last != (n & 1023))
    state.SkipWithError("the value did not arrive");
  patcherharness::tick(1, 1.);  // the one display update the messages asked for
  object_free(source);
  object_free(number);
  object_free(receiver);
}
BENCHMARK(BM_IntIntoNumberWithOneReceiver);

void set_value(t_object *box) {
  t_atom a;
  atom_setfloat(&a, 123.456789);
  object_method_typed(box, gensym("set"), 1, &a, nullptr);
}

void BM_PaintFlonumFitted(benchmark::State &state) {
  uibench::paint_box(state, "@yolclass flonum @patching_rect 0 0 40 20", set_value);
}
BENCHMARK(BM_PaintFlonumFitted);

void BM_PaintFlonumFits(benchmark::State &state) {
  uibench::paint_box(state, "@yolclass flonum @patching_rect 0 0 120 20", set_value);
}
BENCHMARK(BM_PaintFlonumFits);

}  // namespace
