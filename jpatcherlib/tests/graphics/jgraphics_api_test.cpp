// The graphics layer through the API framework, as plug-ins reach it: one function of each group
// that holds its names is bound to the real function and answers as it does.
#include <cstring>

#include "bundle_internal.h"
#include "graphics_fixture.h"
#include "yol/ext_atom.h"
#include "yol/ext_bundle.h"
#include "yol/ext_machoglue.h"
#include "yol/ext_sysmem.h"

namespace {

template <typename F>
F api(const char *name) {
  void *p = bundle_getfunctionpointer(machoglue_framework(), name);
  EXPECT_NE(p, nullptr) << name;
  F f = nullptr;
  std::memcpy(&f, &p, sizeof f);
  return f;
}

TEST(GraphicsApi, CallsThroughTheFrameworkReachTheGraphicsLayer) {
  bundle_setmainpath(YOL_TEST_APP_BUNDLE);
  machoglue_init();
  ASSERT_NE(machoglue_framework(), nullptr);
  yoltest::ConsoleCapture console;

  // Group 24_jgraphics.
  EXPECT_EQ(api<t_atom_long (*)(double)>("jgraphics_round")(2.5), 3);
  // Group 25_jpatcherlib_misc1: an rgb attribute setter writes through the attribute's offset;
  // without an object it does nothing.
  t_atom av[3];
  for (int i = 0; i < 3; i++) atom_setlong(av + i, 255);
  EXPECT_EQ(api<t_yol_err (*)(t_object *, t_object *, t_atom_long, t_atom *)>("jgraphics_attr_setrgb_alias")(
                nullptr, nullptr, 3, av),
            0);
  // Group 26_jdataview: a surface written as PNG bytes.
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 3, 2);
  void *data = nullptr;
  t_atom_long size = 0;
  api<void (*)(t_jsurface *, t_atom_long, void **, t_atom_long *)>(
      "jgraphics_write_image_surface_to_filedata")(s, 0, &data, &size);
  ASSERT_GT(size, 8);
  EXPECT_EQ(std::memcmp(data, "\x89PNG", 4), 0);
  sysmem_freeptr(data);
  jgraphics_surface_destroy(s);
  EXPECT_EQ(console.count(), 0u);  // no "not implemented"
  bundle_setmainpath(nullptr);
}

}  // namespace
