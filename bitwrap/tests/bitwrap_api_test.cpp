// Resampling through the API framework, as plug-ins reach it: the group's names are bound to the
// real functions.
#include <gtest/gtest.h>

#include <cstring>

#include "bundle_internal.h"
#include "console_capture.h"
#include "yol/ext_bitwrap.h"
#include "yol/ext_bundle.h"
#include "yol/ext_machoglue.h"

namespace {

// EXPECT_NE records a missing name without ending the function, because the ASSERT forms cannot be
// used where a value is returned.
template <typename F>
F api(const char *name) {
  void *p = bundle_getfunctionpointer(machoglue_framework(), name);
  EXPECT_NE(p, nullptr) << name;
  // The bits are copied since a static_cast from an object pointer to a function pointer does not
  // compile.
  F f = nullptr;
  std::memcpy(&f, &p, sizeof f);
  return f;
}

TEST(BitwrapApi, TheGroupIsBound) {
  bundle_setmainpath(YOL_TEST_APP_BUNDLE);
  machoglue_init();
  ASSERT_NE(machoglue_framework(), nullptr);
  yoltest::ConsoleCapture console;
  EXPECT_EQ(api<t_bitwrap_filter (*)(void)>("bitwrap_filter_default")(), bitwrap_mitchell_filter);
  EXPECT_EQ(api<double (*)(double)>("bitwrap_triangle_filter")(0.25), 0.75);
  EXPECT_EQ(api<double (*)(double)>("bitwrap_lanczos3_filter")(0), 1.0);
  unsigned char a[16] = {0, 0, 0, 0, 200, 200, 200, 200}, b[12] = {};
  t_bitwrap s, d;
  bitwrap_set(&s, a, 2, 1, 8, 4, 8);
  bitwrap_set(&d, b, 3, 1, 12, 4, 8);
  EXPECT_EQ(api<t_atom_long (*)(t_bitwrap *, t_bitwrap *, t_bitwrap_filter, double)>("bitwrap_interp")(
                &s, &d, bitwrap_triangle_filter, 0),
            0);
  // Byte 4 starts the middle of three pixels. Its centre lies at source 0.5, so the triangle
  // weighs both pixels by half: 0.5 x 0 + 0.5 x 200 = 100.
  EXPECT_EQ(b[4], 100);
  t_sketch_native_image im = {2, 1, 16, a};
  // Ordered top, left, bottom, right: one pixel, starting at column 1, hence 4 bytes past the
  // first pixel.
  t_rect16 r = {0, 1, 1, 2};
  EXPECT_EQ(api<t_atom_long (*)(t_bitwrap *, t_sketch_native_image *, const t_rect16 *)>(
                "bitwrap_wrap_gworld")(&d, &im, &r),
            0);
  EXPECT_EQ(d.data, a + 4);
  EXPECT_EQ(console.count(), 0u);  // no "not implemented"
  bundle_setmainpath(nullptr);
}

}  // namespace
