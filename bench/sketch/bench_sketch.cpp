// The drawing object: block copies of a 512 x 512 native image (blended, and from a doubled
// source), rebuilding a doubled 512 x 512 sketch (a new offscreen, context and default set-up), and
// drawing a stroke and a sphere. Times are per call.
#include <benchmark/benchmark.h>

#include "sketch/sketch.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"

namespace {

constexpr t_atom_long kSide = 512;

void fill(t_sketch_native_image *im) {
  for (t_atom_long y = 0; y < im->height; ++y)
    for (t_atom_long x = 0; x < im->width; ++x) {
      const unsigned char c[4] = {static_cast<unsigned char>(x), static_cast<unsigned char>(y), 90,
                                  static_cast<unsigned char>(x + y)};
      sketch_native_image_setpixelchar(im, x, y, c);
    }
}

// flags: 4 blend by the source alpha, 12 blend by a constant alpha, 1 doubled source, 0 plain copy.
void BM_copypixels(benchmark::State &state) {
  const t_atom_long flags = state.range(0);
  const t_atom_long k = (flags & SKETCH_COPY_SRC_DOUBLED) ? 2 : 1;
  t_sketch_native_image *src = sketch_native_image_new(k * kSide, k * kSide);
  t_sketch_native_image *dst = sketch_native_image_new(kSide, kSide);
  fill(src);
  fill(dst);
  for (auto _ : state) {
    sketch_native_image_copypixels(dst, src, flags, 0, 0, 0, 0, 0, 0, 0, 0, 0.75f);
    benchmark::DoNotOptimize(dst->data);
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
  sketch_native_image_free(src);
  sketch_native_image_free(dst);
}
BENCHMARK(BM_copypixels)
    ->ArgName("flags")
    ->Arg(4)
    ->Arg(12)
    ->Arg(1)
    ->Arg(5)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond);

void BM_sketch_rebuild(benchmark::State &state) {
  sketch_initclass();
  t_atom args[2];
  atom_setlong(args, kSide);
  atom_setlong(args + 1, kSide);
  auto *x = static_cast<t_sketch *>(object_new_typed(CLASS_NOBOX, gensym("sketch"), 2, args));
  for (auto _ : state) {
    object_attr_setvalueof(&x->ob, gensym("size"), 2, args);  // the setter rebuilds
    benchmark::DoNotOptimize(x->context);
  }
  object_free(x);
}
BENCHMARK(BM_sketch_rebuild)->Unit(benchmark::kMicrosecond);

// A line stroke of 100 points at 20 segments: the points sent, the curve evaluated and drawn into
// a 256 x 256 sketch and finished.
void BM_stroke(benchmark::State &state) {
  sketch_initclass();
  t_atom args[3];
  atom_setlong(args, 256);
  atom_setlong(args + 1, 256);
  auto *x = static_cast<t_sketch *>(object_new_typed(CLASS_NOBOX, gensym("sketch"), 2, args));
  t_symbol *begin = gensym("beginstroke"), *point = gensym("strokepoint"), *end = gensym("endstroke");
  for (auto _ : state) {
    object_method_typed(x, begin, 0, nullptr, nullptr);
    for (int i = 0; i < 100; ++i) {
      atom_setfloat(args, -1. + 0.02 * i);
      atom_setfloat(args + 1, 0.8 * ((i * 37) % 11) / 11.);
      atom_setfloat(args + 2, 0.);
      object_method_typed(x, point, 3, args, nullptr);
    }
    object_method_typed(x, end, 0, nullptr, nullptr);
    benchmark::DoNotOptimize(x->offscreen->data);
  }
  object_free(x);
}
BENCHMARK(BM_stroke)->Unit(benchmark::kMillisecond);

// A lit sphere at the default 40 x 40 slices (40 rows of 82 vertices) into a 256 x 256 sketch,
// finished.
void BM_sphere(benchmark::State &state) {
  sketch_initclass();
  t_atom args[2];
  atom_setlong(args, 256);
  atom_setlong(args + 1, 256);
  auto *x = static_cast<t_sketch *>(object_new_typed(CLASS_NOBOX, gensym("sketch"), 2, args));
  t_atom light = {};
  atom_setsym(&light, gensym("lighting"));
  object_method_typed(x, gensym("glenable"), 1, &light, nullptr);
  t_symbol *sphere = gensym("sphere"), *finish = gensym("glfinish");
  for (auto _ : state) {
    object_method_typed(x, sphere, 0, nullptr, nullptr);
    object_method_typed(x, finish, 0, nullptr, nullptr);
    benchmark::DoNotOptimize(x->offscreen->data);
  }
  object_free(x);
}
BENCHMARK(BM_sphere)->Unit(benchmark::kMillisecond);

}  // namespace
