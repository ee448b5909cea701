// Drawing contexts: the state a new context draws with, save and restore, what destroying a
// context releases, transforms and matrices, surfaces, groups and device offsets.
#include <cmath>

#include "graphics_fixture.h"

namespace {

using graphicstest::Canvas;

constexpr double kPi = juce::MathConstants<double>::pi;

TEST(Context, NewContextDrawsOpaqueBlackWithTheDefaultLineSettings) {
  Canvas c(20, 20);
  EXPECT_EQ(jgraphics_get_line_width(c.g), 1.);
  EXPECT_EQ(jgraphics_get_fill_rule(c.g), JGRAPHICS_FILL_RULE_WINDING);
  EXPECT_EQ(jgraphics_get_line_cap(c.g), JGRAPHICS_LINE_CAP_BUTT);
  EXPECT_EQ(jgraphics_get_line_join(c.g), JGRAPHICS_LINE_JOIN_MITER);
  EXPECT_EQ(c.g->state->dash_count, 0);
  // The rectangle spans 2 to 12 on both axes, so (5, 5) lies inside it while (15, 15) stays clear
  // for the fast call further down.
  jgraphics_rectangle(c.g, 2, 2, 10, 10);
  jgraphics_fill(c.g);
  EXPECT_EQ(c.at(5, 5), juce::Colours::black);
  // A default colour is fully transparent, which is what the cleared canvas holds wherever nothing
  // was drawn.
  EXPECT_EQ(c.at(15, 15), juce::Colour());
  // The fast calls paint with the state colour, which starts black too.
  jgraphics_rectangle_fill_fast(c.g, 14, 14, 2, 2);
  EXPECT_EQ(c.at(15, 15), juce::Colours::black);
}

TEST(Context, RestoreBringsBackTheWidthTheSourceAndItsColour) {
  Canvas c(20, 10);
  jgraphics_save(c.g);
  jgraphics_set_line_width(c.g, 5);
  jgraphics_set_source_rgba(c.g, 1, 0, 0, 1);
  jgraphics_restore(c.g);
  EXPECT_EQ(jgraphics_get_line_width(c.g), 1.);
  // The two halves probe two paint paths: fill takes the source, the fast call takes the state
  // colour. Red on either side would mean that restore brought back only one of them.
  jgraphics_rectangle(c.g, 0, 0, 10, 10);
  jgraphics_fill(c.g);
  jgraphics_rectangle_fill_fast(c.g, 10, 0, 10, 10);
  EXPECT_EQ(c.at(5, 5), juce::Colours::black);
  EXPECT_EQ(c.at(15, 5), juce::Colours::black);
  // Restore with nothing saved changes nothing.
  jgraphics_set_line_width(c.g, 3);
  jgraphics_restore(c.g);
  EXPECT_EQ(jgraphics_get_line_width(c.g), 3.);
}

TEST(Context, DestroyWithSavesLeftReleasesSurfaceAndSourceAsOftenAsReferenced) {
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 4, 4);
  t_jpattern *p = jgraphics_pattern_create_rgba(0, 1, 0, 1);
  t_jgraphics *g = jgraphics_create(s);
  // The source is set before the saves, so each saved state takes its own reference to the
  // pattern.
  jgraphics_set_source(g, p);
  jgraphics_save(g);
  jgraphics_save(g);
  EXPECT_EQ(s->refcount, 5);  // the caller, the context and three states
  // The caller and three states (the current one and two saved) make four; unlike the surface, the
  // pattern is not referenced by the context itself.
  EXPECT_EQ(p->refcount, 4);
  jgraphics_reference(g);
  jgraphics_destroy(g);  // one holder left: nothing goes
  EXPECT_EQ(s->refcount, 5);
  jgraphics_destroy(g);
  // The last destroy also drops the two states that were never restored: the surface goes from 5
  // to 1 and the pattern from 4 to 1, leaving the caller's own references.
  EXPECT_EQ(s->refcount, 1);
  EXPECT_EQ(p->refcount, 1);
  jgraphics_pattern_destroy(p);
  jgraphics_surface_destroy(s);
}

TEST(Context, ContextOperationsComeBeforeTheUserMatrixAndMatrixOperationsAfter) {
  Canvas c(1, 1);
  jgraphics_translate(c.g, 10, 0);
  jgraphics_scale(c.g, 2, 2);
  double x = 1, y = 1;
  // The point is scaled first and then moved: 1 * 2 + 10 = 12. Both conversions work in place, so
  // the call back to user space starts from the device values.
  jgraphics_user_to_device(c.g, &x, &y);
  EXPECT_EQ(x, 12.);
  EXPECT_EQ(y, 2.);
  jgraphics_device_to_user(c.g, &x, &y);
  EXPECT_EQ(x, 1.);
  EXPECT_EQ(y, 1.);

  t_jmatrix m;
  jgraphics_matrix_init_identity(&m);
  jgraphics_matrix_translate(&m, 10, 0);
  jgraphics_matrix_scale(&m, 2, 2);
  x = 1, y = 1;
  // The same two operations on a matrix apply in the order of the calls: (1 + 10) * 2 = 22.
  jgraphics_matrix_transform_point(&m, &x, &y);
  EXPECT_EQ(x, 22.);
  EXPECT_EQ(y, 2.);

  // The inverse kept by rotate and transform undoes the user matrix.
  jgraphics_rotate(c.g, kPi / 3);
  // A shear with an offset; its determinant is 1 * 1 - 0.5 * 0 = 1, so it can be inverted.
  jgraphics_matrix_init(&m, 1, 0.5, 0, 1, 3, 4);
  jgraphics_transform(c.g, &m);
  x = 7, y = -3;
  jgraphics_user_to_device(c.g, &x, &y);
  jgraphics_device_to_user(c.g, &x, &y);
  EXPECT_NEAR(x, 7., 1e-4);
  EXPECT_NEAR(y, -3., 1e-4);
}

TEST(Context, TransformArithmeticIsSinglePrecision) {
  Canvas c(1, 1);
  jgraphics_translate(c.g, 0.1, 0);
  double x = 0, y = 0;
  jgraphics_user_to_device(c.g, &x, &y);
  // 0.1f widened to double is not equal to 0.1, so this exact comparison tells single precision
  // from double.
  EXPECT_EQ(x, static_cast<double>(0.1f));
  t_jmatrix m;
  jgraphics_matrix_init_translate(&m, 0.1, 0);  // the init calls store the doubles
  EXPECT_EQ(m.x0, 0.1);
  // Turning by zero leaves the geometry alone, so the change in x0 comes from the rounding.
  jgraphics_matrix_rotate(&m, 0);  // the others go through single precision
  EXPECT_EQ(m.x0, static_cast<double>(0.1f));
}

TEST(Context, MatrixInvertMultiplyAndGet) {
  t_jmatrix singular, m, inv, product;
  // The determinant is 1 * 4 - 2 * 2 = 0. There is no inverse, and invert leaves the matrix as it
  // was.
  jgraphics_matrix_init(&singular, 1, 2, 2, 4, 5, 6);
  jgraphics_matrix_invert(&singular);
  EXPECT_EQ(singular.xx, 1.);
  EXPECT_EQ(singular.yy, 4.);
  EXPECT_EQ(singular.x0, 5.);

  // The inverse scales by 0.5 and 0.25 and offsets by -0.5 and -0.25. These are powers of two,
  // which single precision holds exactly, so the product can be compared without a tolerance.
  jgraphics_matrix_init(&m, 2, 0, 0, 4, 1, 1);
  inv = m;
  jgraphics_matrix_invert(&inv);
  jgraphics_matrix_multiply(&product, &m, &inv);  // m, then its inverse
  EXPECT_EQ(product.xx, 1.);
  EXPECT_EQ(product.yy, 1.);
  EXPECT_EQ(product.x0, 0.);
  EXPECT_EQ(product.y0, 0.);

  Canvas c(1, 1);
  jgraphics_set_matrix(c.g, &m);
  t_jmatrix got;
  jgraphics_get_matrix(c.g, &got);
  EXPECT_EQ(got.xx, 2.);
  EXPECT_EQ(got.x0, 1.);
  jgraphics_identity_matrix(c.g);
  double x = 3, y = 3;
  // The inverse must be reset along with the matrix: one left over from m would give (3 - 1) / 2 =
  // 1.
  jgraphics_device_to_user(c.g, &x, &y);
  EXPECT_EQ(x, 3.);
}

TEST(Context, RoundHalvesAccurately) {
  // Halves go up, not away from zero: -2.5 gives -2, where std::round would give -3. The last case
  // sits just below a half and must not be pushed over it.
  const std::pair<double, t_atom_long> cases[] = {{2.5, 3}, {-2.5, -2}, {0.4, 0}, {-0.6, -1}, {1.4999999, 1}};
  for (auto [d, expected] : cases) EXPECT_EQ(jgraphics_round(d), expected) << d;
}

TEST(Surface, SizesAndFormats) {
  struct Case {
    t_jgraphics_format format;
    t_atom_long w, h;
    juce::Image::PixelFormat expected;
    // The size the surface ends up with, which differs from the requested w and h where a side is
    // zero.
    int ew, eh;
  };
  // Each zero side becomes one on its own: 0 x 0 gives 1 x 1, and 3 x 0 gives 3 x 1.
  const Case cases[] = {{JGRAPHICS_FORMAT_ARGB32, 0, 0, juce::Image::ARGB, 1, 1},
                        {JGRAPHICS_FORMAT_RGB24, 3, 0, juce::Image::RGB, 3, 1},
                        {JGRAPHICS_FORMAT_A8, 5, 7, juce::Image::SingleChannel, 5, 7}};
  for (const Case &k : cases) {
    t_jsurface *s = jgraphics_image_surface_create(k.format, k.w, k.h);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->image->getFormat(), k.expected);
    EXPECT_EQ(jgraphics_image_surface_get_width(s), k.ew);
    EXPECT_EQ(jgraphics_image_surface_get_height(s), k.eh);
    jgraphics_surface_destroy(s);
  }
  // Sizes no one can hold make no surface.
  EXPECT_EQ(jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 100000, 100000), nullptr);
  // A negative side is refused, not raised to one as zero is.
  EXPECT_EQ(jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, -4, 4), nullptr);
  EXPECT_EQ(jgraphics_image_surface_get_width(nullptr), 0);
  jgraphics_surface_destroy(nullptr);
}

TEST(Surface, ContextWithoutSurfaceHasItsOwnOnePixelSurface) {
  t_jgraphics *g = jgraphics_create(nullptr);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(jgraphics_image_surface_get_width(g->target), 1);
  // No caller holds this surface, so destroying the context drops both references and the test
  // must not destroy it separately.
  EXPECT_EQ(g->target->refcount, 2);  // the context and its state only
  jgraphics_destroy(g);
}

TEST(Surface, DeviceOffsetMovesTheOrigin) {
  Canvas c(20, 20);
  jgraphics_surface_set_device_offset(c.surface, 10, 5);
  double x = 0, y = 0;
  jgraphics_surface_get_device_offset(c.surface, &x, &y);
  EXPECT_EQ(x, 10.);
  EXPECT_EQ(y, 5.);
  jgraphics_rectangle_fill_fast(c.g, 0, 0, 2, 2);
  EXPECT_TRUE(c.painted(10, 5));
  EXPECT_FALSE(c.painted(0, 0));
  // The new offset replaces the old one. The first rectangle covered x 10 and 11, so paint at 12
  // can come only from the second.
  jgraphics_surface_set_device_offset(c.surface, 12, 5);  // moved by the change only
  jgraphics_rectangle_fill_fast(c.g, 0, 0, 1, 1);
  EXPECT_TRUE(c.painted(12, 5));
  EXPECT_FALSE(c.painted(14, 5));
}

// A red rectangle at user (10, 10, 20, 10) drawn into a group, popped to the source and painted.
void paint_group_back(t_jgraphics *g) {
  jgraphics_push_group(g);
  jgraphics_set_source_rgba(g, 1, 0, 0, 1);
  jgraphics_rectangle(g, 10, 10, 20, 10);
  jgraphics_fill(g);
  // The group becomes the source and paint lays it over the target; whatever was not drawn in the
  // group is transparent and leaves the target unchanged.
  jgraphics_pop_group_to_source(g);
  jgraphics_paint(g);
}

TEST(Group, OverAToolkitContextCoversItsScaledSizeAndPaintsBackInPlace) {
  juce::Image img(juce::Image::ARGB, 200, 100, true);
  juce::Graphics gr(img);
  t_jgraphics *g = jgraphics_create_internal(gr, juce::AffineTransform::scale(2.f, 2.f), 100, 50);
  jgraphics_translate(g, 5, 0);
  jgraphics_push_group(g);
  t_jsurface *group = jgraphics_get_group_target(g);
  EXPECT_EQ(jgraphics_image_surface_get_width(group), 200);
  EXPECT_EQ(jgraphics_image_surface_get_height(group), 100);
  // The popped surface belongs to the caller, who has to destroy it; the pop also ends this group
  // before the helper pushes another.
  jgraphics_surface_destroy(jgraphics_pop_group_surface(g));
  // Drawn at device (15, 10, 20, 10), so on the image (30, 20, 40, 20): there it comes back.
  paint_group_back(g);
  // The rectangle covers x 30 to 69 and y 20 to 39, so the probes sit just inside and just outside
  // two opposite corners.
  EXPECT_EQ(img.getPixelAt(31, 21), juce::Colours::red);
  EXPECT_EQ(img.getPixelAt(68, 38), juce::Colours::red);
  EXPECT_EQ(img.getPixelAt(29, 21).getAlpha(), 0);
  EXPECT_EQ(img.getPixelAt(71, 38).getAlpha(), 0);
  // Were the scale applied twice, the rectangle would span x 60 to 140 and y 40 to 80, and this
  // pixel would be red.
  EXPECT_EQ(img.getPixelAt(100, 70).getAlpha(), 0);
  jgraphics_destroy(g);
}

TEST(Group, OverAnImageSurfaceCoversTheImage) {
  Canvas c(64, 32);
  jgraphics_push_group(c.g);
  EXPECT_EQ(jgraphics_image_surface_get_width(jgraphics_get_group_target(c.g)), 64);
  EXPECT_EQ(jgraphics_image_surface_get_height(jgraphics_get_group_target(c.g)), 32);
  jgraphics_pop_group_to_source(c.g);
  paint_group_back(c.g);
  EXPECT_EQ(c.at(12, 12), juce::Colours::red);
  EXPECT_FALSE(c.painted(5, 5));
}

TEST(Group, PopGroupSurfaceHandsOutTheDrawing) {
  Canvas c(16, 16);
  jgraphics_push_group(c.g);
  jgraphics_rectangle_fill_fast(c.g, 0, 0, 4, 4);
  t_jsurface *s = jgraphics_pop_group_surface(c.g);
  // After the pop, drawing goes to the canvas surface again.
  EXPECT_EQ(jgraphics_get_group_target(c.g), c.surface);
  EXPECT_FALSE(c.painted(1, 1));  // the drawing went to the group only
  t_jrgba px;
  jgraphics_image_surface_get_pixel(s, 1, 1, &px);
  EXPECT_EQ(px.alpha, 1.);
  // The caller's reference is the only one left, so the destroy below releases the surface.
  EXPECT_EQ(s->refcount, 1);
  jgraphics_surface_destroy(s);
}

}  // namespace
