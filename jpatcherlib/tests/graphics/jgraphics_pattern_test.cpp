// Colours and source patterns: colour conversion, the colour transform of solid sources,
// gradients and their matrix, opacity per request, surface patterns that repeat, the shared
// checker, and the colour attribute setters.
#include <cstddef>

#include "graphics_fixture.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"

namespace {

using graphicstest::Canvas;
using graphicstest::near_channel;

TEST(Colour, ConversionClampsAndRoundsEachChannel) {
  const juce::Colour c = juce_color_from_doubles(1.2, -0.5, 0.5, 1.0);
  EXPECT_EQ(c.getRed(), 255);
  EXPECT_EQ(c.getGreen(), 0);
  // 0.5 * 255 is 127.5, which rounds up; truncation would give 127.
  EXPECT_EQ(c.getBlue(), 128);
  EXPECT_EQ(c.getAlpha(), 255);
  // NaN fails ordinary comparisons, so a clamp may let it through; the conversion must still give
  // a defined channel, 0.
  EXPECT_EQ(juce_color_from_doubles(NAN, 0, 0, 1).getRed(), 0);
  const t_jrgba back = jrgba_from_juce_color(
      juce::Colour(juce::uint8(255), juce::uint8(0), juce::uint8(51), juce::uint8(255)));
  EXPECT_EQ(back.red, 1.);
  // Exact equality holds because 51 / 255 in double is the double nearest 0.2. A detour through
  // float would miss it.
  EXPECT_EQ(back.blue, 0.2);
  t_jrgba clipped = {1.5, -1, 0.25, 2};
  jgraphics_clip_rgba(&clipped);
  const t_jrgba expected = {1, 0, 0.25, 1};
  EXPECT_EQ(jrgba_compare(&clipped, &expected), 1);
  EXPECT_EQ(jrgba_compare(&clipped, nullptr), 0);
}

TEST(Colour, TheColourTransformMapsSolidSourcesOnly) {
  Canvas c(20, 10);
  jgraphics_scale_source_rgba(c.g, 0.5, 1, 1, 1);
  jgraphics_translate_source_rgba(c.g, 0.25, 0, 0, 0);
  // The transform must already be set when the colour is given. Red becomes 1 * 0.5 + 0.25 = 0.75,
  // and 0.75 * 255 = 191.25 is stored as 191. Adding before scaling would give 0.625, so the value
  // pins the order too.
  jgraphics_set_source_rgba(c.g, 1, 0, 0, 1);
  jgraphics_rectangle(c.g, 0, 0, 10, 10);
  jgraphics_fill(c.g);
  EXPECT_EQ(c.at(5, 5).getRed(), 191);  // 0.75
  // The state keeps the transformed colour, not the one passed in.
  EXPECT_EQ(c.g->state->colour.getRed(), 191);
  // A pattern made the source is not transformed.
  t_jpattern *red = jgraphics_pattern_create_rgba(1, 0, 0, 1);
  jgraphics_set_source(c.g, red);
  // The context holds its own reference, so the caller can let go before the fill uses the
  // pattern.
  jgraphics_pattern_destroy(red);
  jgraphics_rectangle(c.g, 10, 0, 10, 10);
  jgraphics_fill(c.g);
  EXPECT_EQ(c.at(15, 5).getRed(), 255);
}

TEST(Pattern, TypesAndExtends) {
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 2, 2);
  struct Case {
    t_jpattern *p;
    t_atom_long type, extend;
  };
  // Each row gives a pattern, its type number and its extend when new: 0 for solid and surface
  // patterns, 3 for both gradients.
  const Case cases[] = {{jgraphics_pattern_create_rgba(1, 0, 0, 1), 0, 0},
                        {jgraphics_pattern_create_for_surface(s), 1, 0},
                        {jgraphics_pattern_create_linear(0, 0, 1, 1), 2, 3},
                        {jgraphics_pattern_create_radial(0, 0, 1, 0, 0, 5), 3, 3}};
  for (const Case &k : cases) {
    EXPECT_EQ(jgraphics_pattern_get_type(k.p), k.type);
    EXPECT_EQ(jgraphics_pattern_get_extend(k.p), k.extend);
    // 1 differs from the starting extend of each row, so reading it back shows that the setter
    // stored it.
    jgraphics_pattern_set_extend(k.p, 1);
    EXPECT_EQ(jgraphics_pattern_get_extend(k.p), 1);
    jgraphics_pattern_destroy(k.p);
  }
  EXPECT_EQ(s->refcount, 1);  // the surface pattern let its surface go
  jgraphics_surface_destroy(s);
}

TEST(Pattern, LinearGradientAndItsMatrix) {
  for (bool moved : {false, true}) {
    Canvas c(100, 10);
    t_jpattern *p = jgraphics_pattern_create_linear(0, 0, 100, 0);
    jgraphics_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 1);
    jgraphics_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 1);
    if (moved) {
      // The pattern matrix maps user space to pattern space.
      t_jmatrix m;
      jgraphics_matrix_init_translate(&m, 50, 0);
      jgraphics_pattern_set_matrix(p, &m);
      t_jmatrix got;
      jgraphics_pattern_get_matrix(p, &got);
      EXPECT_EQ(got.x0, 50.);
    }
    jgraphics_set_source(c.g, p);
    jgraphics_pattern_destroy(p);
    jgraphics_rectangle(c.g, 0, 0, 100, 10);
    jgraphics_fill(c.g);
    // Unmoved, x 50 is halfway along the 100 unit gradient, hence 128. Moved, user x 50 maps to
    // pattern x 100, the white end. One pixel spans 2.55 levels, so the tolerance of 3 covers
    // where within the pixel the colour is sampled.
    EXPECT_TRUE(near_channel(c.at(50, 5).getRed(), moved ? 255 : 128, 3)) << moved;
  }
}

TEST(Pattern, StopsMayBeAddedInAnyOrder) {
  struct Case {
    double offsets[3];
  } const cases[] = {{{1, 0, 0.5}}, {{0.5, 1, 0}}, {{0, 0.5, 1}}};
  const double greys[3] = {1, 0, 0.5};  // white at 1, black at 0, grey in the middle
  for (const Case &k : cases) {
    // 101 pixels wide, so that column 100, where the gradient ends, exists.
    Canvas c(101, 4);
    t_jpattern *p = jgraphics_pattern_create_linear(0, 0, 100, 0);
    for (int i = 0; i < 3; ++i) {
      // Picks the grey that belongs to the offset, whatever its turn: offsets 0.5, 1, 0 choose
      // indexes 2, 0, 1 and so greys 0.5, 1, 0. The exact comparisons work because the offsets are
      // literals.
      const double offset = k.offsets[i], grey = greys[offset == 1 ? 0 : offset == 0 ? 1 : 2];
      jgraphics_pattern_add_color_stop_rgba(p, offset, grey, grey, grey, 1);
    }
    jgraphics_set_source(c.g, p);
    jgraphics_pattern_destroy(p);
    jgraphics_paint(c.g);
    EXPECT_TRUE(near_channel(c.at(0, 2).getRed(), 0, 3)) << k.offsets[0];
    EXPECT_TRUE(near_channel(c.at(50, 2).getRed(), 128, 3)) << k.offsets[0];
    EXPECT_TRUE(near_channel(c.at(100, 2).getRed(), 255, 3)) << k.offsets[0];
  }
}

TEST(Pattern, GradientsWithFewerThanTwoStops) {
  Canvas c(20, 10);
  t_jpattern *none = jgraphics_pattern_create_radial(10, 5, 0, 20, 5, 10);
  jgraphics_set_source(c.g, none);
  jgraphics_paint(c.g);
  EXPECT_FALSE(c.painted(10, 5));  // nothing to paint with
  // The stop is added while the pattern is already the source. The context shares the pattern
  // instead of copying it, so the next paint sees the stop without another set_source.
  jgraphics_pattern_add_color_stop_rgba(none, 0.5, 0, 1, 0, 1);
  jgraphics_paint(c.g);
  // This pixel is the centre of the start circle, offset 0, yet it takes the colour of the stop at
  // 0.5.
  EXPECT_EQ(c.at(10, 5), juce::Colours::lime);  // one stop: its colour
  jgraphics_pattern_destroy(none);
  // Stops on a solid pattern are ignored.
  t_jpattern *solid = jgraphics_pattern_create_rgba(1, 0, 0, 1);
  jgraphics_pattern_add_color_stop_rgba(solid, 0, 0, 0, 1, 1);
  jgraphics_set_source(c.g, solid);
  jgraphics_paint(c.g);
  EXPECT_EQ(c.at(10, 5), juce::Colours::red);
  jgraphics_pattern_destroy(solid);
}

TEST(Pattern, EachRequestHasItsOwnAlpha) {
  Canvas c(20, 10);
  jgraphics_set_source_rgba(c.g, 1, 0, 0, 1);
  jgraphics_paint_with_alpha(c.g, 0.5);
  EXPECT_TRUE(near_channel(c.at(15, 5).getAlpha(), 128));
  jgraphics_rectangle(c.g, 0, 0, 10, 10);
  jgraphics_fill(c.g);
  // An alpha of 0.5 left over from the paint would make this 0.5 + 0.5 * 0.5 = 0.75 opaque, not
  // full red.
  EXPECT_EQ(c.at(5, 5), juce::Colours::red);
}

// A 4 x 4 surface with one red pixel at its top left.
t_jsurface *dot_surface() {
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 4, 4);
  jgraphics_image_surface_set_pixel(s, 0, 0, t_jrgba{1, 0, 0, 1});
  // The caller owns the surface and must destroy it.
  return s;
}

TEST(Pattern, SurfacePatternsRepeatOverTheArea) {
  t_jsurface *dot = dot_surface();
  {
    Canvas c(16, 16);
    jgraphics_set_source_surface(c.g, dot);
    jgraphics_paint(c.g);
    // The tile is 4 pixels wide and high, so red falls where both coordinates are multiples of 4.
    for (auto [x, y] : {std::pair{0, 0}, {4, 0}, {8, 12}})
      EXPECT_EQ(c.at(x, y), juce::Colours::red) << x << "," << y;
    EXPECT_FALSE(c.painted(1, 0));
  }
  {
    // Under a scale the tile is drawn once at its new size and repeated unscaled; a second fill
    // under the same transform finds the same tiles.
    Canvas c(16, 16);
    jgraphics_scale(c.g, 2, 2);
    jgraphics_set_source_surface(c.g, dot);
    jgraphics_rectangle(c.g, 0, 0, 4, 8);
    jgraphics_fill(c.g);
    jgraphics_rectangle(c.g, 4, 0, 4, 8);
    jgraphics_fill(c.g);
    // The tile is now 8 device pixels a side and its dot 2 x 2, so dots start at multiples of 8.
    // The first fill covers device x 0 to 7, the second x 8 to 15; the last two points check the
    // second.
    for (auto [x, y] : {std::pair{0, 0}, {1, 1}, {8, 0}, {9, 9}})
      EXPECT_EQ(c.at(x, y).getRed(), 255) << x << "," << y;
    EXPECT_FALSE(c.painted(3, 0));
    EXPECT_FALSE(c.painted(0, 3));
  }
  jgraphics_surface_destroy(dot);
}

TEST(Pattern, SharedPatternZeroIsAOnePixelChecker) {
  Canvas c(8, 8);
  jgraphics_set_source_rgba(c.g, 1, 0, 0, 1);
  jgraphics_set_source_shared(c.g, 1);  // no such entry: the source stays
  jgraphics_set_source_shared(c.g, 0);
  jgraphics_paint(c.g);
  // Black where x + y is even, white where it is odd: 7 + 6 = 13 is white.
  EXPECT_EQ(c.at(0, 0), juce::Colours::black);
  EXPECT_EQ(c.at(1, 0), juce::Colours::white);
  EXPECT_EQ(c.at(1, 1), juce::Colours::black);
  EXPECT_EQ(c.at(7, 6), juce::Colours::white);
}

TEST(Pattern, SetSourceHoldsOneReferenceAndNullLeavesNoSource) {
  Canvas c(4, 4);
  t_jpattern *p = jgraphics_pattern_create_rgba(0, 0, 1, 1);
  jgraphics_set_source(c.g, p);
  jgraphics_set_source(c.g, p);  // already the source
  // One reference is the creator's and one the context's; setting the same pattern again adds
  // none.
  EXPECT_EQ(p->refcount, 2);
  jgraphics_set_source(c.g, nullptr);
  EXPECT_EQ(p->refcount, 1);
  jgraphics_pattern_destroy(p);
  jgraphics_rectangle(c.g, 0, 0, 4, 4);
  // The pattern is gone by now, so the fill must not reach for it. Only returning normally is
  // checked.
  jgraphics_fill(c.g);  // with what the toolkit context holds
}

// ---- Colour attributes ----------------------------------------------------------------------------

struct t_swatch {
  // Must stay first: the same pointer serves as the swatch and as its object.
  t_object ob;
  t_jrgba color;
  t_jrgba other;
};

// Built once, on the first call, and shared by later ones.
t_class *swatch_class() {
  static t_class *c = [] {
    t_class *k = class_new("jg_swatch", nullptr, nullptr, sizeof(t_swatch), nullptr, 0);
    class_addattr(k, attr_offset_array_new("color", gensym("float64"), 4, 0, nullptr,
                                           yol_method(jgraphics_attr_setrgba), 0, offsetof(t_swatch, color)));
    class_addattr(k, attr_offset_array_new("other", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                           offsetof(t_swatch, other)));
    // Old rgb attributes: one stored in place, one through its alias.
    class_addattr(
        k, attr_offset_array_new("rgb", gensym("long"), 3, 0, nullptr,
                                 yol_method(jgraphics_attr_setrgb_alias), 0, offsetof(t_swatch, color)));
    class_addattr(
        k, attr_offset_array_new("rgb2", gensym("long"), 3, 0, nullptr,
                                 yol_method(jgraphics_attr_setrgb_alias), 0, offsetof(t_swatch, color)));
    // The setter follows this name, so values land in "other" although the attribute's own offset
    // is that of color.
    class_attr_addattr_format(k, "rgb2", "alias", gensym("symbol"), 0, "s", gensym("other"));
    return k;
  }();
  return c;
}

TEST(ColourAttribute, SettersStoreFourDoubles) {
  auto *x = static_cast<t_swatch *>(object_alloc(swatch_class()));
  ASSERT_NE(x, nullptr);
  t_atom av[4];
  atom_setfloat(av, 0.25);
  atom_setfloat(av + 1, 0.5);
  object_attr_setvalueof(&x->ob, gensym("color"), 2, av);  // missing blue 0, alpha 1
  EXPECT_EQ(x->color.red, 0.25);
  EXPECT_EQ(x->color.green, 0.5);
  EXPECT_EQ(x->color.blue, 0.);
  EXPECT_EQ(x->color.alpha, 1.);

  atom_setlong(av, 255);
  atom_setlong(av + 1, 128);
  atom_setlong(av + 2, 0);
  object_attr_setvalueof(&x->ob, gensym("rgb"), 3, av);
  EXPECT_EQ(x->color.red, 1.);
  // 128 / 255 is about 0.50196.
  EXPECT_NEAR(x->color.green, 0.502, 1e-3);
  EXPECT_EQ(x->color.blue, 0.);
  EXPECT_EQ(x->color.alpha, 1.);

  // av + 1 still holds 128 from the previous call.
  atom_setlong(av, 0);
  atom_setlong(av + 2, 255);
  object_attr_setvalueof(&x->ob, gensym("rgb2"), 3, av);  // through the alias "other"
  EXPECT_EQ(x->other.blue, 1.);
  EXPECT_EQ(x->other.alpha, 1.);
  // Still 0 although 255 was sent, so nothing was written at the attribute's own offset.
  EXPECT_EQ(x->color.blue, 0.);

  t_jrgba got = {};
  EXPECT_EQ(object_attr_getjrgba(x, gensym("other"), &got), 0);
  EXPECT_EQ(got.blue, 1.);
  const t_jrgba set = {0.5, 0.25, 0.125, 0.5};
  EXPECT_EQ(object_attr_setjrgba(x, gensym("other"), &set), 0);
  EXPECT_EQ(x->other.alpha, 0.5);
  // The accessors return 0 on success and 1 for an unknown attribute.
  EXPECT_EQ(object_attr_getjrgba(x, gensym("nosuch"), &got), 1);
  object_free(x);
}

}  // namespace
