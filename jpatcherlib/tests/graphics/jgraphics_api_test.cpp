// The graphics layer through the API framework, as plug-ins reach it: one function of each group
// that holds its names is bound to the real function and answers as it does.
#include <cstring>

#include "bundle_internal.h"
#include "api_fixture.h"
#include "graphics_fixture.h"
#include "yol/ext_atom.h"
#include "yol/ext_bundle.h"
#include "yol/ext_fontinfo.h"
#include "yol/ext_machoglue.h"
#include "yol/ext_sysmem.h"

namespace {

using graphicstest::api;

TEST(GraphicsApi, CallsThroughTheFrameworkReachTheGraphicsLayer) {
  bundle_setmainpath(YOL_TEST_APP_BUNDLE);
  machoglue_init();
  fontinfo_init();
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
  // The fonts and text layouts of group 24_jgraphics and the font information of 5_patcher.
  t_jfont *f =
      api<t_jfont *(*)(const char *, t_atom_long, t_atom_long, double)>("jfont_create")("Arial", 0, 0, 12);
  ASSERT_NE(f, nullptr);
  double w = 0;
  api<void (*)(t_jfont *, const char *, double *, double *)>("jfont_text_measure")(f, "abc", &w, nullptr);
  EXPECT_GT(w, 10.);
  t_jtextlayout *l = api<t_jtextlayout *(*)(void)>("jtextlayout_create")();
  api<void (*)(t_jtextlayout *, const char *, t_jfont *, double, double, double, double, t_atom_long,
               t_atom_long)>("jtextlayout_set")(l, "abc", f, 0, 0, 100, 20, 1, 0);
  EXPECT_EQ(api<t_atom_long (*)(t_jtextlayout *)>("jtextlayout_getnumchars")(l), 3);
  jtextlayout_destroy(l);
  api<void (*)(t_jfont *)>("jfont_destroy")(f);
  EXPECT_EQ(api<t_atom_long (*)(void)>("jgraphics_system_canantialiastexttotransparentbg")(), 1);
  EXPECT_STREQ(api<t_symbol *(*)(short)>("fontinfo_getname")(12077)->s_name, "Arial Black");
  EXPECT_EQ(api<double (*)(t_atom_long)>("fontinfo_getsize")(12), 12.);
  EXPECT_EQ(console.count(), 0u);  // no "not implemented"
  bundle_setmainpath(nullptr);
}

}  // namespace
