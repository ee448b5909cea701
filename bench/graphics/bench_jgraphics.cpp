// The graphics layer's drawing calls that boxes make many times a pass: a save and restore, the
// fast rectangle against a path fill of the same rectangle, stroking a path with and without
// dashes, and fills with a surface pattern under a transform that stays the same.
#include <benchmark/benchmark.h>

#include <cmath>

#include "yol/jgraphics_juce.h"

namespace {

struct Canvas {
  Canvas() : s(jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 256, 256)), g(jgraphics_create(s)) {}
  ~Canvas() {
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
  }
  t_jsurface *s;
  t_jgraphics *g;
};

void BM_save_restore(benchmark::State &state) {
  Canvas c;
  double dashes[] = {4, 2};
  jgraphics_set_dash(c.g, dashes, 2, 0);
  for (auto _ : state) {
    jgraphics_save(c.g);
    jgraphics_restore(c.g);
  }
}
BENCHMARK(BM_save_restore);

void BM_rectangle_fill_fast(benchmark::State &state) {
  Canvas c;
  jgraphics_set_source_rgba(c.g, 1, 0, 0, 1);
  for (auto _ : state) jgraphics_rectangle_fill_fast(c.g, 10, 10, 40, 20);
}
BENCHMARK(BM_rectangle_fill_fast);

void BM_rectangle_path_fill(benchmark::State &state) {
  Canvas c;
  jgraphics_set_source_rgba(c.g, 1, 0, 0, 1);
  for (auto _ : state) {
    jgraphics_rectangle(c.g, 10, 10, 40, 20);
    jgraphics_fill(c.g);
  }
}
BENCHMARK(BM_rectangle_path_fill);

// A 50-segment zigzag across the surface, stroked 2 wide (argument 1: dashed 6, 3).
void BM_stroke_50_segments(benchmark::State &state) {
  Canvas c;
  jgraphics_set_line_width(c.g, 2);
  if (state.range(0)) {
    double dashes[] = {6, 3};
    jgraphics_set_dash(c.g, dashes, 2, 0);
  }
  for (auto _ : state) {
    jgraphics_move_to(c.g, 3, 128);
    for (int i = 1; i <= 50; i++) jgraphics_line_to(c.g, 3 + i * 5, i % 2 ? 28 : 228);
    jgraphics_stroke(c.g);
  }
}
BENCHMARK(BM_stroke_50_segments)->Arg(0)->Arg(1);

// Two fills of 64 x 64 with a 16 x 16 surface pattern under rotation and scale (argument 1: the
// transform stays, so the second fill and every later one reuse the tile made for the first;
// argument 0: it changes before each pair, so the first fill of each pair makes the tile again).
void BM_surface_pattern_two_fills(benchmark::State &state) {
  Canvas c;
  t_jsurface *tile = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 16, 16);
  for (t_atom_long y = 0; y < 16; y++)
    for (t_atom_long x = 0; x < 16; x++)
      jgraphics_image_surface_set_pixel(tile, x, y, t_jrgba{x / 15., y / 15., 0.5, 1});
  jgraphics_scale(c.g, 1.5, 1.5);
  jgraphics_rotate(c.g, 0.3);
  jgraphics_set_source_surface(c.g, tile);
  const bool steady = state.range(0) != 0;
  double turn = 1e-3;  // back and forth, so the drawing stays in place
  for (auto _ : state) {
    if (!steady) {
      jgraphics_rotate(c.g, turn);
      turn = -turn;
      jgraphics_set_source_surface(c.g, tile);
    }
    for (int i = 0; i < 2; i++) {
      jgraphics_rectangle(c.g, 20 + i * 70, 20, 64, 64);
      jgraphics_fill(c.g);
    }
  }
  jgraphics_surface_destroy(tile);
}
BENCHMARK(BM_surface_pattern_two_fills)->Arg(1)->Arg(0);

}  // namespace
