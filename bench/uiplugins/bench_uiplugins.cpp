// Painting the user-interface plug-ins' boxes into an image, as a view paints them on every frame:
// a toggle that is on (its X), and text buttons whose label is cut to fit (the font is made and
// the label measured on every paint, once per character it loses) or fits. Targets: a toggle under
// 20 us and a text button under 100 us, so that a patcher of 200 such boxes repaints in a frame.
#include <benchmark/benchmark.h>

#include "uiplugins_bench.h"

namespace {

using uibench::paint_box;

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
