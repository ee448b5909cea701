// Reading an SVG drawing of many shapes side by side (a grid of small squares), by their number:
// the time should grow with the number, as a drawing exported from a map or a plot holds tens of
// thousands.
#include <benchmark/benchmark.h>

#include <string>

#include "yol/jgraphics_juce.h"

namespace {

void BM_svg_many_shapes(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  std::string text = "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='200'>";
  for (int i = 0; i < n; i++)
    text += "<rect x='" + std::to_string(i % 200) + "' y='" + std::to_string(i / 200 % 200) +
            "' width='1' height='1' fill='#ff0000'/>";
  text += "</svg>";
  for (auto _ : state) {
    t_jsvg *svg = jsvg_create_from_xmlstring(text.c_str());
    benchmark::DoNotOptimize(svg);
    jsvg_destroy(svg);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_svg_many_shapes)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
