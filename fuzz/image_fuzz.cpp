// Decodes arbitrary bytes as an image file (PNG, JPEG or GIF): the answer is a surface or null,
// never a crash, a hang or an image larger than its limit. A surface is drawn and written.
#include <cstdint>
#include <cstring>

#include "yol/jgraphics_juce.h"
#include "yol/ext_sysmem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // 4 million pixels keep each run small; the limit itself is what is fuzzed.
  static bool started = (jgraphics_set_image_pixel_limit(t_atom_ulong(1) << 22), true);
  (void)started;
  t_jsurface *s = jgraphics_image_surface_create_from_filedata(data, size);
  if (!s) return 0;
  const t_atom_long w = jgraphics_image_surface_get_width(s), h = jgraphics_image_surface_get_height(s);
  if (w < 1 || h < 1 || static_cast<t_atom_ulong>(w) * static_cast<t_atom_ulong>(h) > (t_atom_ulong(1) << 22))
    __builtin_trap();
  t_jrgba c;
  jgraphics_image_surface_get_pixel(s, w - 1, h - 1, &c);
  t_jsurface *target = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 16, 16);
  t_jgraphics *g = jgraphics_create(target);
  jgraphics_image_surface_draw(g, s, t_rect{0, 0, static_cast<double>(w), static_cast<double>(h)},
                               t_rect{0, 0, 16, 16});
  jgraphics_destroy(g);
  jgraphics_surface_destroy(target);
  if (w * h <= 4096) {
    void *png = nullptr;
    t_atom_long n = 0;
    jgraphics_write_image_surface_to_filedata(s, 0, &png, &n);
    sysmem_freeptr(png);
  }
  jgraphics_surface_destroy(s);
  return 0;
}
