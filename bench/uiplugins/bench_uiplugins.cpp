// Painting the user-interface plug-ins' boxes into an image, as a view paints them on every frame:
// a toggle that is on (its X), and text buttons whose label is cut to fit (the font is made and
// the label measured on every paint, once per character it loses) or fits. Targets: a toggle under
// 20 us and a text button under 100 us, so that a patcher of 200 such boxes repaints in a frame.
#include <benchmark/benchmark.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "bundle_loader.h"
#include "harness/patcher_harness.h"
#include "ui_support/view_standin.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/jgraphics.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcherlib_ui.h"

namespace {

struct Painter {
  t_object *patcher = nullptr;
  uitest::t_standinview *view = nullptr;
  t_jsurface *surface = nullptr;
  t_jgraphics *g = nullptr;
};

Painter &painter() {
  static Painter p = [] {
    Painter q;
    jpatcherlib_ui_install();
    patcherharness::start(false);
    static juce::ScopedJuceInitialiser_GUI gui;
    if (!yoltest::load_bundle(YOL_BENCH_APP_BUNDLE, YOL_BENCH_EXTENSIONS, "togglebox") ||
        !yoltest::load_bundle(YOL_BENCH_APP_BUNDLE, YOL_BENCH_EXTENSIONS, "labelbutton"))
      return q;
    q.patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    q.view = uitest::standin_view();
    q.surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 200, 40);
    q.g = jgraphics_create(q.surface);
    object_attr_setobj(uitest::as_object(q.view), gensym("jgraphics"), reinterpret_cast<t_object *>(q.g));
    return q;
  }();
  return p;
}

void paint_box(benchmark::State &state, const char *attributes) {
  Painter &p = painter();
  t_object *box = p.patcher ? newobject_sprintf(p.patcher, "%s", attributes) : nullptr;
  if (!box) {
    state.SkipWithError("the plug-ins did not load");
    return;
  }
  t_symbol *paint = gensym("paint");
  t_object *view = uitest::as_object(p.view);
  for (auto _ : state) object_method(box, paint, view);
  object_free(box);
}

void BM_PaintToggle(benchmark::State &state) {
  paint_box(state, "@yolclass toggle @patching_rect 0 0 20 20 @state 1");
}
BENCHMARK(BM_PaintToggle);

void BM_PaintTextButtonCut(benchmark::State &state) {
  paint_box(state,
            "@yolclass textbutton @patching_rect 0 0 100 20 @text \"A label much too long for its button\"");
}
BENCHMARK(BM_PaintTextButtonCut);

void BM_PaintTextButtonCutInTheMiddle(benchmark::State &state) {
  paint_box(state,
            "@yolclass textbutton @patching_rect 0 0 100 20 @truncate 2 @text \"A label much too long for "
            "its button\"");
}
BENCHMARK(BM_PaintTextButtonCutInTheMiddle);

void BM_PaintTextButtonFits(benchmark::State &state) {
  paint_box(state, "@yolclass textbutton @patching_rect 0 0 100 20 @text Play");
}
BENCHMARK(BM_PaintTextButtonFits);

}  // namespace
