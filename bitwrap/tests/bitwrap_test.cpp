// Image resampling: where source pixels land, the filters' weights, refused buffers, clamping, small
// sources and wide kernels, the kernel tables and describing a native image.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "bitwrap_internal.h"

namespace {

// A 4-plane image held in memory of exactly its size, so that a read past it is caught.
struct Image {
  t_atom_long w, h, rowbytes;
  std::vector<unsigned char> px;
  Image(t_atom_long width, t_atom_long height, t_atom_long pad = 0)
      : w(width), h(height), rowbytes(4 * width + pad), px(static_cast<size_t>(rowbytes * height), 0) {}
  unsigned char *at(t_atom_long x, t_atom_long y) { return px.data() + y * rowbytes + 4 * x; }
  void set(t_atom_long x, t_atom_long y, std::vector<int> v) {
    for (int i = 0; i < 4; ++i) at(x, y)[i] = static_cast<unsigned char>(v[static_cast<size_t>(i)]);
  }
  std::vector<int> get(t_atom_long x, t_atom_long y) {
    return {at(x, y)[0], at(x, y)[1], at(x, y)[2], at(x, y)[3]};
  }
  t_bitwrap wrap(t_atom_long planes = 4, t_atom_long depth = 8) {
    t_bitwrap b;
    bitwrap_set(&b, px.data(), w, h, rowbytes, planes, depth);
    return b;
  }
};

t_atom_long interp(Image &src, Image &dst, t_bitwrap_filter f, double support = 0) {
  t_bitwrap s = src.wrap(), d = dst.wrap();
  return bitwrap_interp(&s, &d, f, support);
}

TEST(Resampling, TriangleKeepsTheCornersAndAveragesBetweenThem) {
  Image src(2, 2), dst(3, 3);
  src.set(0, 0, {0, 10, 20, 30});
  src.set(1, 0, {100, 110, 120, 130});
  src.set(0, 1, {200, 210, 220, 230});
  src.set(1, 1, {40, 50, 60, 70});
  ASSERT_EQ(interp(src, dst, bitwrap_triangle_filter), 0);
  EXPECT_EQ(dst.get(0, 0), src.get(0, 0));
  EXPECT_EQ(dst.get(2, 0), src.get(1, 0));
  EXPECT_EQ(dst.get(0, 2), src.get(0, 1));
  EXPECT_EQ(dst.get(2, 2), src.get(1, 1));
  EXPECT_EQ(dst.get(1, 1), (std::vector<int>{85, 95, 105, 115}));  // the mean of the four
  EXPECT_EQ(dst.get(1, 0), (std::vector<int>{50, 60, 70, 80}));
}

TEST(Resampling, BoxTakesTheLeftPixelAtAHalfWayCentre) {
  // Three columns over two: the middle one is centred on 0.5, where -0.5 < t <= 0.5 holds only
  // for the pixel on the left (and the row above for the middle row).
  Image src(2, 2), dst(3, 3);
  src.set(0, 0, {1, 2, 3, 4});
  src.set(1, 0, {5, 6, 7, 8});
  src.set(0, 1, {9, 10, 11, 12});
  src.set(1, 1, {13, 14, 15, 16});
  ASSERT_EQ(interp(src, dst, bitwrap_box_filter), 0);
  EXPECT_EQ(dst.get(1, 0), src.get(0, 0));
  EXPECT_EQ(dst.get(1, 1), src.get(0, 0));
  EXPECT_EQ(dst.get(2, 1), src.get(1, 0));
  EXPECT_EQ(dst.get(1, 2), src.get(0, 1));
}

TEST(Resampling, MinifyingWidensTheFilter) {
  // Five columns into three: the middle one at source 2 takes 1/4, 1/2, 1/4 of its neighbours.
  Image src(5, 2), dst(3, 2);
  for (t_atom_long x = 0; x < 5; ++x)
    for (t_atom_long y = 0; y < 2; ++y) src.set(x, y, {static_cast<int>(40 * x), 0, 0, 200});
  ASSERT_EQ(interp(src, dst, bitwrap_triangle_filter), 0);
  EXPECT_EQ(dst.get(1, 0), (std::vector<int>{80, 0, 0, 200}));
  EXPECT_EQ(dst.get(1, 1), (std::vector<int>{80, 0, 0, 200}));
}

TEST(Resampling, FiltersReachingPastAnEdgeReadTheReflectedPixel) {
  // B-spline weights 1/6, 2/3, 1/6 at the edge columns of three doubled to five. On the left,
  // index -1 reflects to 1; on the right, index 3 to 2 (the edge pixel itself).
  Image src(3, 2), dst(5, 2);
  for (t_atom_long y = 0; y < 2; ++y) src.set(1, y, {90, 90, 90, 90});
  ASSERT_EQ(interp(src, dst, bitwrap_bspline_filter), 0);
  EXPECT_EQ(dst.get(0, 0)[0], 30);
  EXPECT_EQ(dst.get(4, 0)[0], 15);
}

TEST(Resampling, RefusedBuffersLeaveTheDestinationUntouched) {
  struct Case {
    const char *what;
    t_atom_long src_planes, dst_planes, src_depth, dst_depth;
    t_bitwrap_filter filter;
    double support;
  };
  auto custom = [](double t) { return t == 0 ? 1.0 : 0.0; };
  const Case cases[] = {
      {"plane counts differ", 4, 3, 8, 8, bitwrap_triangle_filter, 0},
      {"three planes", 3, 3, 8, 8, bitwrap_triangle_filter, 0},
      {"bit depths differ", 4, 4, 8, 16, bitwrap_triangle_filter, 0},
      {"no filter", 4, 4, 8, 8, nullptr, 1},
      {"another filter without a support", 4, 4, 8, 8, custom, 0},
      {"another filter with a support that is not a number", 4, 4, 8, 8, custom, std::nan("")},
  };
  for (const Case &c : cases) {
    Image src(4, 4), dst(3, 3);
    std::memset(src.px.data(), 7, src.px.size());
    std::memset(dst.px.data(), 99, dst.px.size());
    t_bitwrap s = src.wrap(c.src_planes, c.src_depth), d = dst.wrap(c.dst_planes, c.dst_depth);
    EXPECT_EQ(bitwrap_interp(&s, &d, c.filter, c.support), -1) << c.what;
    EXPECT_EQ(dst.px, std::vector<unsigned char>(dst.px.size(), 99)) << c.what;
  }
  // Missing buffers and rows shorter than the width.
  Image src(4, 4), dst(3, 3);
  t_bitwrap s = src.wrap(), d = dst.wrap();
  EXPECT_EQ(bitwrap_interp(nullptr, &d, bitwrap_box_filter, 0), -1);
  t_bitwrap nodata = s;
  nodata.data = nullptr;
  EXPECT_EQ(bitwrap_interp(&nodata, &d, bitwrap_box_filter, 0), -1);
  t_bitwrap shortrows = s;
  shortrows.rowbytes = 15;
  EXPECT_EQ(bitwrap_interp(&shortrows, &d, bitwrap_box_filter, 0), -1);
  // Another filter works with the support it is given.
  EXPECT_EQ(bitwrap_interp(&s, &d, custom, 1.0), 0);
}

TEST(Resampling, NegativeLobesClampToTheByteRange) {
  // A step from 255 to 0, doubled: between the two bright pixels the sum overshoots 255, between
  // the two dark ones it falls below 0.
  for (t_bitwrap_filter f : {bitwrap_lanczos3_filter, bitwrap_mitchell_filter}) {
    const double over = 255 * (2 * f(0.5) + f(1.5)), under = 255 * (f(2.5) + f(1.5));
    ASSERT_GT(over, 255.5);
    ASSERT_LT(under, -0.5);
    Image src(4, 2), dst(7, 2);
    for (t_atom_long y = 0; y < 2; ++y) {
      src.set(0, y, {255, 255, 255, 255});
      src.set(1, y, {255, 255, 255, 255});
    }
    ASSERT_EQ(interp(src, dst, f), 0);
    EXPECT_EQ(dst.get(1, 0), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_EQ(dst.get(5, 1), (std::vector<int>{0, 0, 0, 0}));
  }
}

TEST(Resampling, SmallSourcesAndWideKernelsStayInsideTheSource) {
  // Uniform sources come out uniform whatever the filter reaches; every read stays inside the
  // exactly sized source (the sanitizer build checks).
  struct Case {
    t_atom_long sw, sh, dw, dh;
  };
  const t_bitwrap_filter filters[] = {
      bitwrap_box_filter,      bitwrap_triangle_filter, bitwrap_bell_filter,  bitwrap_bspline_filter,
      bitwrap_mitchell_filter, bitwrap_lanczos3_filter, bitwrap_filter_filter};
  for (const Case &c : {Case{1, 1, 5, 3}, Case{3, 1, 2, 4}, Case{1, 7, 1, 1}, Case{2, 2, 9, 9},
                        Case{2, 3, 1, 1}, Case{5, 5, 1, 2}})
    for (t_bitwrap_filter f : filters) {
      Image src(c.sw, c.sh), dst(c.dw, c.dh);
      for (t_atom_long y = 0; y < c.sh; ++y)
        for (t_atom_long x = 0; x < c.sw; ++x) src.set(x, y, {100, 100, 100, 100});
      ASSERT_EQ(interp(src, dst, f), 0);
      for (t_atom_long y = 0; y < c.dh; ++y)
        for (t_atom_long x = 0; x < c.dw; ++x)
          for (int v : dst.get(x, y))
            ASSERT_NEAR(v, 100, 4) << c.sw << "x" << c.sh << " to " << x << "," << y;
    }
}

TEST(Resampling, FilterShapes) {
  struct Case {
    t_bitwrap_filter f;
    double t, value;
  };
  const Case cases[] = {{bitwrap_box_filter, 0.5, 1},
                        {bitwrap_box_filter, -0.5, 0},
                        {bitwrap_triangle_filter, -0.25, 0.75},
                        {bitwrap_bell_filter, 0.5, 0.5},
                        {bitwrap_bell_filter, 1.5, 0},
                        {bitwrap_bspline_filter, 0, 2.0 / 3},
                        {bitwrap_bspline_filter, 1, 1.0 / 6},
                        {bitwrap_mitchell_filter, 0, 16.0 / 18},
                        {bitwrap_mitchell_filter, -1, 1.0 / 18},
                        {bitwrap_mitchell_filter, 2, 0},
                        {bitwrap_lanczos3_filter, 0, 1},
                        {bitwrap_lanczos3_filter, 2, 0},
                        {bitwrap_filter_filter, 0.5, 0.5},
                        {bitwrap_filter_filter, 1, 0}};
  for (const Case &c : cases) EXPECT_NEAR(c.f(c.t), c.value, 1e-12) << c.t;
  EXPECT_NEAR(bitwrap_sinc(0.5), 2 / 3.141592653589793, 1e-12);
  EXPECT_EQ(bitwrap_filter_default(), bitwrap_mitchell_filter);
}

TEST(Resampling, StartUpMakesTheSevenTablesInOrder) {
  const t_bitwrap_filter order[] = {bitwrap_lanczos3_filter, bitwrap_mitchell_filter, bitwrap_bspline_filter,
                                    bitwrap_bell_filter,     bitwrap_triangle_filter, bitwrap_box_filter,
                                    bitwrap_filter_filter};
  const double supports[] = {3, 2, 2, 1.5, 1, 0.5, 1};
  const double *table = nullptr;
  double support = 0;
  EXPECT_EQ(bitwrap_filter_support(bitwrap_bell_filter, &support, &table), 1);
  EXPECT_EQ(table, nullptr);  // not made yet
  bitwrap_init();
  for (t_atom_long i = 0; i < BITWRAP_TABLE_COUNT; ++i) {
    const t_bitwrap_table *t = bitwrap_table_at(i);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->filter, order[i]) << i;
    EXPECT_EQ(t->support, supports[i]);
    EXPECT_EQ(t->n, static_cast<t_atom_long>(supports[i] * 16384));
    ASSERT_NE(t->values, nullptr);
    EXPECT_EQ(t->values[0], order[i](0));
    EXPECT_EQ(t->values[t->n / 2], order[i](supports[i] * (t->n / 2) / t->n));
    EXPECT_EQ(t->values[t->n], order[i](supports[i]));
    EXPECT_EQ(bitwrap_filter_support(order[i], &support, &table), 1);
    EXPECT_EQ(support, supports[i]);
    EXPECT_EQ(table, t->values);
  }
  EXPECT_EQ(bitwrap_table_at(7), nullptr);
  support = 4.5;
  EXPECT_EQ(bitwrap_filter_support(bitwrap_sinc, &support, &table), 0);
  EXPECT_EQ(support, 4.5);
  bitwrap_quit();
  EXPECT_EQ(bitwrap_table_at(0)->values, nullptr);
}

TEST(Resampling, DescribingANativeImage) {
  // A doubled 2048-wide sketch: 4096 pixels a row, a stride of 16,384 bytes, taken whole.
  std::vector<unsigned char> px(16384 * 3);
  t_sketch_native_image im = {4096, 3, 16384, px.data()};
  t_bitwrap b;
  t_rect16 r = {1, 10, 3, 4096};
  ASSERT_EQ(bitwrap_wrap_gworld(&b, &im, &r), 0);
  EXPECT_EQ(b.rowbytes, 16384);
  EXPECT_EQ(b.width, 4086);
  EXPECT_EQ(b.height, 2);
  EXPECT_EQ(b.planecount, 4);
  EXPECT_EQ(b.bitdepth, 8);
  EXPECT_EQ(b.data, px.data() + 16384 + 40);
  // Missing arguments, no pixels, and rectangles that are empty or leave the image.
  EXPECT_EQ(bitwrap_wrap_gworld(nullptr, &im, &r), 1);
  EXPECT_EQ(bitwrap_wrap_gworld(&b, nullptr, &r), 1);
  EXPECT_EQ(bitwrap_wrap_gworld(&b, &im, nullptr), 1);
  t_sketch_native_image empty = {4, 4, 16, nullptr};
  EXPECT_EQ(bitwrap_wrap_gworld(&b, &empty, &r), 1);
  for (t_rect16 bad :
       {t_rect16{-1, 0, 2, 2}, t_rect16{0, 0, 4, 2}, t_rect16{0, 5, 2, 5}, t_rect16{0, 0, 1, 4097}})
    EXPECT_EQ(bitwrap_wrap_gworld(&b, &im, &bad), 1) << bad.top << " " << bad.left;
  // The descriptor's fields.
  EXPECT_EQ(bitwrap_set(nullptr, nullptr, 1, 1, 4, 4, 8), 1);
  EXPECT_EQ(bitwrap_width_set(nullptr, 3), 1);
  EXPECT_EQ(bitwrap_width_get(nullptr), 0);
  EXPECT_EQ(bitwrap_data_get(nullptr), nullptr);
  EXPECT_EQ(bitwrap_rowbytes_set(&b, 64), 0);
  EXPECT_EQ(bitwrap_rowbytes_get(&b), 64);
}

}  // namespace
