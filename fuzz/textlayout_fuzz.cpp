// Lays arbitrary text out as boxes and plug-ins do: the first bytes pick native or toolkit
// arrangement, the justification, the flags and the rectangle, the rest is the text (UTF-8 or
// not). The layout is measured, every character asked for, cut by glyph ranges and drawn; nothing
// may read outside the lines or leave a range it was asked to remove.
#include <cstring>

#include "obj/kernel_init.h"
#include "yol/jgraphics_juce.h"
#include "yol/juce_glypharrangement.h"
#include "yol/juce_nativetext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static t_jsurface *surface = [] {
    kernel_init_base();
    yol::installTypefaces();
    return jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 64, 64);
  }();
  if (size < 6) return 0;
  jgraphics_setnativetextrendering(data[0] & 1);
  const t_atom_long justification = data[1], flags = data[2] & 3;
  const double width = data[3] * 0.75, height = data[4] * 0.5;
  const int cut = data[5];
  const std::string text(reinterpret_cast<const char *>(data + 6), size - 6);

  t_jfont *font = jfont_create("Arial", data[0] & 2, data[0] & 4, 6 + (data[0] >> 4));
  t_jtextlayout *layout = jtextlayout_create();
  jtextlayout_set(layout, text.c_str(), font, 1, 2, width, height, justification, flags);
  const t_atom_long n = jtextlayout_getnumchars(layout);
  t_atom_long lines = 0;
  jtextlayout_measure(layout, 0, -1, 0, nullptr, nullptr, &lines);
  if (n > 0 && lines < 1) __builtin_trap();
  for (t_atom_long i = -1; i <= n; ++i) {
    t_rect r;
    t_atom_long c;
    jtextlayout_getcharbox(layout, i, &r);
    jtextlayout_getchar(layout, i, &c);
  }
  yol::NativeGlyphArrangement copy(*layout->arrangement);
  const int start = cut % (static_cast<int>(n) + 2), count = (cut >> 3) - 8;
  copy.removeRangeOfGlyphs(start, count);
  const int left = copy.getNumGlyphs();
  if (count >= 0 && start >= 0 && start < n && left < n - count) __builtin_trap();
  t_jgraphics *g = jgraphics_create(surface);
  jtextlayout_draw(layout, g);
  juce::Graphics *gr = jgraphics_get_juce_graphics(g);
  copy.draw(*gr);
  jgraphics_destroy(g);
  jtextlayout_destroy(layout);
  jfont_destroy(font);
  return 0;
}
