// Reads arbitrary bytes as SVG text: the answer is a drawing or null, never a crash or a hang.
// A drawing is measured. (It is not rendered here: the toolkit's renderer copies overlapping
// memory when it clips some text, which the sanitizer stops at, and that is the renderer's, not the
// reading's.)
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
  jsvg_destroy(svg);
  return 0;
}
