// What the user-interface plug-ins' benchmarks share: the bundles loaded from the program bundle
// as the program loads them, once; a patcher to make boxes in; a stand-in view whose drawing context
// is an image surface, which a box's "paint" draws into.
#ifndef YOL_BENCH_UIPLUGINS_BENCH_H
#define YOL_BENCH_UIPLUGINS_BENCH_H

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

namespace uibench {

struct Painter {
  t_object *patcher = nullptr;  // null when a bundle did not load
  uitest::t_standinview *view = nullptr;
  t_jsurface *surface = nullptr;
  t_jgraphics *g = nullptr;
};

inline Painter &painter() {
  static Painter p = [] {
    Painter q;
    jpatcherlib_ui_install();
    patcherharness::start(false);
    // Made once and kept to the end: the toolkit's list of objects it deletes at shutdown is a
    // static made when its first such object is, which may come after this, so a static initialiser
    // here would be destroyed after that list and shut the toolkit down through it.
    static juce::ScopedJuceInitialiser_GUI *gui = new juce::ScopedJuceInitialiser_GUI;
    (void)gui;
    for (const char *bundle : {"togglebox", "labelbutton", "numbox"})
      if (!yoltest::load_bundle(YOL_BENCH_APP_BUNDLE, YOL_BENCH_EXTENSIONS, bundle)) return q;
    q.patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    q.view = uitest::standin_view();
    q.surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 200, 40);
    q.g = jgraphics_create(q.surface);
    object_attr_setobj(uitest::as_object(q.view), gensym("jgraphics"), reinterpret_cast<t_object *>(q.g));
    return q;
  }();
  return p;
}

// A box of the painter's patcher from attribute text, or null.
inline t_object *make(const char *attributes) {
  Painter &p = painter();
  return p.patcher ? newobject_sprintf(p.patcher, "%s", attributes) : nullptr;
}

// Paints a box made from the attribute text, prepared first when asked, as its view would.
inline void paint_box(benchmark::State &state, const char *attributes,
                      void (*prepare)(t_object *) = nullptr) {
  Painter &p = painter();
  t_object *box = make(attributes);
  if (!box) {
    state.SkipWithError("the plug-ins did not load");
    return;
  }
  if (prepare) prepare(box);
  t_symbol *paint = gensym("paint");
  t_object *view = uitest::as_object(p.view);
  for (auto _ : state) object_method(box, paint, view);
  object_free(box);
}

}  // namespace uibench

#endif
