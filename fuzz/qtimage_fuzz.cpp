// Imports arbitrary bytes as an image file: the first byte chooses the scale mode (0 to 3), the
// rest is the file. The answer is a native image no larger than the pixel limit or an error code,
// never a crash or a hang.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "files/path_internal.h"
#include "fuzz_support.h"
#include "qtimage/imagedecode.h"
#include "qtimage/nativeimage.h"
#include "yol/ext_path.h"
#include "yol/ext_qtimage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const std::string folder = [] {
    fuzzsupport::start_kernel();
    jgraphics_set_image_pixel_limit(t_atom_ulong(1) << 22);
    char tmpl[] = "/tmp/qtimage_fuzz.XXXXXX";
    return std::string(mkdtemp(tmpl) ? tmpl : "/tmp");
  }();
  static const short path = [] {
    t_fsref ref;
    return fsref_fromnative(&ref, folder.c_str()) == 0 ? path_fromfsref(&ref) : short(0);
  }();
  if (size < 1 || !path) return 0;
  FILE *f = std::fopen((folder + "/in.img").c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);

  t_qti_extra *opt = qti_extra_new();
  const t_atom_long mode = data[0] & 3;
  qti_extra_scalemode_set(opt, mode);
  const t_rect16 box = {3, 5, 40, 70};
  qti_extra_rect_set(opt, &box);
  t_qti_matrix m = {};
  m.m[0][0] = 0x8000;   // half as wide
  m.m[1][0] = 0x4000;   // sheared
  m.m[1][1] = 0x18000;  // one and a half as high
  m.m[2][2] = 0x40000000;
  qti_extra_matrix_set(opt, &m);
  t_sketch_native_image *world = mode == QTI_SCALE_WORLD ? sketch_native_image_new(16, 16) : nullptr;
  const t_atom_long err = qtimage_open("in.img", path, &world, opt);
  if (!err) {
    if (!world || world->width < 1 || world->height < 1 ||
        static_cast<t_atom_ulong>(world->width) * static_cast<t_atom_ulong>(world->height) >
            (t_atom_ulong(1) << 22))
      __builtin_trap();
    volatile unsigned char last =
        world->data[(world->height - 1) * world->rowstride + 4 * (world->width - 1)];
    (void)last;
  }
  t_rect16 r;
  qtimage_getrect("in.img", path, &r);
  sketch_native_image_free(world);
  qti_extra_free(opt);
  return 0;
}
