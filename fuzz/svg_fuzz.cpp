// Reads arbitrary bytes as SVG text: the answer is a drawing or null, never a crash or a hang.
// A drawing is measured and rendered into a small surface.
#include <cstdint>
#include <string>

#include "yol/jgraphics_juce.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool started = (jgraphics_set_image_pixel_limit(t_atom_ulong(1) << 22), true);
  (void)started;
  const std::string text(reinterpret_cast<const char *>(data), size);  // the text ends at a zero
  t_jsvg *svg = jsvg_create_from_xmlstring(text.c_str());
  if (!svg) return 0;
  double w = 0, h = 0;
  jsvg_get_size(svg, &w, &h);
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 32, 32);
  t_jgraphics *g = jgraphics_create(s);
  jsvg_render(svg, g);
  jgraphics_destroy(g);
  jgraphics_surface_destroy(s);
  jsvg_destroy(svg);
  return 0;
}
