// The number boxes of the numbox plug-in at the rates users reach: an "int" arriving at a number
// connected to one receiver (the value assigned, "modified" told, the display update's queue
// element set and the value sent: no text work, which waits for the main tick), target under
// 100 ns; and a flonum painted as a view paints it on every frame, with text that fits and with
// text that must be fitted to a narrow box (one or two text layouts a paint).
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "bundle_loader.h"
#include "harness/patcher_harness.h"
#include "ui_support/view_standin.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/jbox.h"
#include "yol/jgraphics.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcherlib_ui.h"

namespace {

// A box that sends what it is told to out of its outlet and keeps the last integer it received.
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

struct World {
  t_object *patcher = nullptr;
  uitest::t_standinview *view = nullptr;
  t_jsurface *surface = nullptr;
  t_jgraphics *g = nullptr;
};

World &world() {
  static World w = [] {
    World q;
    jpatcherlib_ui_install();
    patcherharness::start(false);
    static juce::ScopedJuceInitialiser_GUI gui;
    if (!yoltest::load_bundle(YOL_BENCH_APP_BUNDLE, YOL_BENCH_EXTENSIONS, "numbox")) return q;
    s_relay = class_new("nbrelay", yol_method(relay_new), yol_method(relay_free), sizeof(Relay), nullptr, A_GIMME, 0);
    jbox_initclass(s_relay, 0);
    class_addmethod(s_relay, yol_method(relay_int), "int", A_LONG, 0);
    class_register(gensym("box"), s_relay);
    q.patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    q.view = uitest::standin_view();
    q.surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 200, 40);
    q.g = jgraphics_create(q.surface);
    object_attr_setobj(uitest::as_object(q.view), gensym("jgraphics"), reinterpret_cast<t_object *>(q.g));
    return q;
  }();
  return w;
}

void connect(t_object *patcher, t_object *from, t_object *to) {
  t_atom av[4];
  atom_setobj(av, from);
  atom_setlong(av + 1, 0);
  atom_setobj(av + 2, to);
  atom_setlong(av + 3, 0);
  typedmess(patcher, gensym("connect"), 4, av);
}

void BM_IntIntoNumberWithOneReceiver(benchmark::State &state) {
  World &w = world();
  t_object *source = w.patcher ? newobject_sprintf(w.patcher, "@yolclass nbrelay @patching_rect 0 0 20 20") : nullptr;
  t_object *number = w.patcher ? newobject_sprintf(w.patcher, "@yolclass number @patching_rect 0 40 50 20") : nullptr;
  t_object *receiver = w.patcher ? newobject_sprintf(w.patcher, "@yolclass nbrelay @patching_rect 0 80 20 20") : nullptr;
  if (!source || !number || !receiver) {
    state.SkipWithError("the plug-in did not load");
    return;
  }
  connect(w.patcher, source, number);
  connect(w.patcher, number, receiver);
  auto *out = static_cast<t_outlet *>(reinterpret_cast<Relay *>(source)->out);
  t_atom_long n = 0;
  for (auto _ : state) outlet_int(out, ++n & 1023);
  if (reinterpret_cast<Relay *>(receiver)->last != (n & 1023)) state.SkipWithError("the value did not arrive");
  patcherharness::tick(1, 1.);  // the one display update the messages asked for
  object_free(source);
  object_free(number);
  object_free(receiver);
}
BENCHMARK(BM_IntIntoNumberWithOneReceiver);

void paint_flonum(benchmark::State &state, const char *attributes, double value) {
  World &w = world();
  t_object *box = w.patcher ? newobject_sprintf(w.patcher, "%s", attributes) : nullptr;
  if (!box) {
    state.SkipWithError("the plug-in did not load");
    return;
  }
  t_atom a;
  atom_setfloat(&a, value);
  object_method_typed(box, gensym("set"), 1, &a, nullptr);
  t_symbol *paint = gensym("paint");
  t_object *view = uitest::as_object(w.view);
  for (auto _ : state) object_method(box, paint, view);
  object_free(box);
}

void BM_PaintFlonumFitted(benchmark::State &state) {
  paint_flonum(state, "@yolclass flonum @patching_rect 0 0 40 20", 123.456789);
}
BENCHMARK(BM_PaintFlonumFitted);

void BM_PaintFlonumFits(benchmark::State &state) {
  paint_flonum(state, "@yolclass flonum @patching_rect 0 0 120 20", 123.5);
}
BENCHMARK(BM_PaintFlonumFits);

}  // namespace
