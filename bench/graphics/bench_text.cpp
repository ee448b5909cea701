// Text of the graphics layer: one native measurement of a 40-character line (each call lays the
// line out afresh), a 200-character text laid out wrapped at 150 units and drawn (argument 1:
// native text rendering on), and one word shown at the current point.
#include <benchmark/benchmark.h>

#include "yol/jgraphics_juce.h"
#include "yol/juce_nativetext.h"

namespace {

struct Canvas {
  Canvas() : s(jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 256, 256)), g(jgraphics_create(s)) {
    yol::installTypefaces();
  }
  ~Canvas() {
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
  }
  t_jsurface *s;
  t_jgraphics *g;
};

void BM_native_measure_40(benchmark::State &state) {
  yol::installTypefaces();
  const juce::Font font = yol::makeFont("Arial", false, false, 12.f);
  const juce::String line = "The quick brown fox jumps over lazy dogs";  // 40 characters
  float edges[40];
  for (auto _ : state) {
    yol::juce_getStringCharacterWidths(font, line, edges);
    benchmark::DoNotOptimize(edges[39]);
  }
}
BENCHMARK(BM_native_measure_40);

void BM_textlayout_set_draw_200(benchmark::State &state) {
  Canvas c;
  jgraphics_setnativetextrendering(state.range(0));
  t_jfont *font = jfont_create("Arial", 0, 0, 12);
  t_jtextlayout *layout = jtextlayout_create();
  std::string text;
  while (text.size() < 200) text += "wrapped text of a comment box, ";
  text.resize(200);
  for (auto _ : state) {
    jtextlayout_set(layout, text.c_str(), font, 4, 4, 150, 200, JGRAPHICS_JUSTIFY_LEFT, 0);
    jtextlayout_draw(layout, c.g);
  }
  jtextlayout_destroy(layout);
  jfont_destroy(font);
  jgraphics_setnativetextrendering(0);
}
BENCHMARK(BM_textlayout_set_draw_200)->Arg(0)->Arg(1);

void BM_show_text_word(benchmark::State &state) {
  Canvas c;
  jgraphics_select_font_face(c.g, "Arial", 0, 0);
  jgraphics_set_font_size(c.g, 12);
  for (auto _ : state) {
    jgraphics_move_to(c.g, 10, 20);
    jgraphics_show_text(c.g, "patcher");
    jgraphics_new_path(c.g);
  }
}
BENCHMARK(BM_show_text_word);

}  // namespace
