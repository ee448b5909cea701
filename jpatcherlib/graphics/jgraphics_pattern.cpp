// Colours and source patterns: solid colours, linear and radial gradients, surface patterns and
// the toolkit fills they hand out; making a source; the shared checker; colours of attributes.
#include "graphics/jgraphics_internal.h"

#include <cmath>
#include <utility>
#include <vector>

#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"

using juce::AffineTransform;

namespace {

// An alpha of 1 or more leaves the fill alone. A smaller one multiplies the opacity the fill
// already has, so a half opaque colour asked for at 0.5 ends near a quarter. The fill must be
// freshly set each time, or repeated calls would fade it further.
void scale_opacity(juce::FillType &f, double alpha) {
  if (alpha < 1.) f.setOpacity(static_cast<float>(f.getOpacity() * static_cast<float>(alpha)));
}

struct SolidPattern final : _jpattern {
  explicit SolidPattern(const t_jrgba &c) : _jpattern(JGRAPHICS_EXTEND_NONE), colour(c) {}
  t_atom_long getType() const override { return JGRAPHICS_PATTERN_TYPE_SOLID; }
  // The transform is ignored, since one colour looks the same wherever it is placed. The fill is
  // set again from colour on each call, and the pointer handed out stays owned by the pattern.
  const juce::FillType *getBrush(const AffineTransform &, double alpha) override {
    if (!brush) brush = std::make_unique<juce::FillType>();
    *brush = juce::FillType(juce_color_from_jrgba(&colour));
    scale_opacity(*brush, alpha);
    return brush.get();
  }
  t_jrgba colour;
};

struct GradientPattern final : _jpattern {
  // For a radial gradient point1 is the centre and the distance to point2 gives the radius. The
  // gradient starts without stops; they come from jgraphics_pattern_add_color_stop_rgba.
  GradientPattern(bool radial, double x0, double y0, double x1, double y1) : _jpattern(JGRAPHICS_EXTEND_PAD) {
    gradient.point1 = {static_cast<float>(x0), static_cast<float>(y0)};
    gradient.point2 = {static_cast<float>(x1), static_cast<float>(y1)};
    gradient.isRadial = radial;
  }
  t_atom_long getType() const override {
    return gradient.isRadial ? JGRAPHICS_PATTERN_TYPE_RADIAL : JGRAPHICS_PATTERN_TYPE_LINEAR;
  }
  const juce::FillType *getBrush(const AffineTransform &t, double alpha) override {
    // A new fill is made on each call, so a pointer returned by an earlier call must not be kept
    // across this one.
    clearBrush();
    // The toolkit needs two stops: without any the gradient paints nothing, with one its colour.
    const int n = gradient.getNumColours();
    if (n == 0)
      brush = std::make_unique<juce::FillType>(juce::Colours::transparentBlack);
    else if (n == 1)
      brush = std::make_unique<juce::FillType>(gradient.getColour(0));
    else
      brush = std::make_unique<juce::FillType>(gradient);
    // The pattern matrix leads from user space to pattern space, so its inverse comes first and
    // the requested transform after it. With a matrix that scales by 2, a gradient from x 0 to 100
    // spans 0 to 50 before t is applied.
    brush->transform = matrix.inverted().followedBy(t);
    scale_opacity(*brush, alpha);
    return brush.get();
  }
  juce::ColourGradient gradient;
  double radius0 = 0., radius1 = 0.;  // kept, not drawn: the toolkit's radial gradient ends at point2
};

struct SurfacePattern final : _jpattern {
  // The surface must not be null, which jgraphics_pattern_create_for_surface checks. The reference
  // taken here keeps the surface alive for as long as the pattern borrows its image pointer.
  explicit SurfacePattern(t_jsurface *s) : _jpattern(JGRAPHICS_EXTEND_NONE), surface(s), image(s->image) {
    jgraphics_surface_reference(s);
  }
  ~SurfacePattern() override { jgraphics_surface_destroy(surface); }
  t_atom_long getType() const override { return JGRAPHICS_PATTERN_TYPE_SURFACE; }
  const juce::FillType *getBrush(const AffineTransform &request, double alpha) override;

  t_jsurface *surface;
  juce::Image *image;  // the surface's, not owned
  // Holds the tile drawn under prerender_transform; the two are only meaningful together, and an
  // empty pointer means that no tile is kept.
  std::unique_ptr<juce::Image> prerendered;
  AffineTransform prerender_transform;
  // Used only when the combined transform is the identity, and cut to whole pixels there.
  double origin_x = 0., origin_y = 0.;
  // The whole pixel position at which the kept tile is laid down.
  int anchor_x = 0, anchor_y = 0;
};

// The image drawn once under the transform, with its four neighbours at the edges, so that the
// toolkit tiles it unscaled; kept until the transform changes.
const juce::FillType *SurfacePattern::getBrush(const AffineTransform &request, double alpha) {
  // Without a usable image there is no fill at all, so callers must be ready for null.
  if (!image || !image->isValid()) return nullptr;
  // The pattern matrix is part of t, so a change of either the matrix or the request makes the
  // comparison with prerender_transform fail and the tile is drawn anew.
  const AffineTransform t = matrix.inverted().followedBy(request);
  if (!brush) brush = std::make_unique<juce::FillType>();
  // Nothing needs resampling here, so the surface's own image is the tile and no prerendered copy
  // is made.
  if (t.isIdentity()) {
    *brush =
        juce::FillType(*image, AffineTransform::translation(static_cast<float>(static_cast<int>(origin_x)),
                                                            static_cast<float>(static_cast<int>(origin_y))));
  } else if (prerendered && t == prerender_transform) {
    *brush = juce::FillType(*prerendered, AffineTransform::translation(static_cast<float>(anchor_x),
                                                                       static_cast<float>(anchor_y)));
  } else {
    const int w = image->getWidth(), h = image->getHeight();
    // The box is the upright rectangle around the transformed image. An 8 by 8 image scaled by 2
    // and moved by (10.5, 20) gives a box at (10.5, 20) of 16 by 16, hence a 16 by 16 tile
    // anchored at (10, 20).
    const juce::Rectangle<float> box =
        juce::Rectangle<float>(0.f, 0.f, static_cast<float>(w), static_cast<float>(h)).transformedBy(t);
    // An image shrunk below one pixel still needs a tile of at least one by one. A NaN size passes
    // through std::max unchanged in this argument order, so the test below still sees it.
    const float bw = std::max(box.getWidth(), 1.f), bh = std::max(box.getHeight(), 1.f);
    // The finite tests come first because converting a NaN or infinite float to an integer is
    // undefined. The cap at 1e6 keeps the conversion in range: a width of 3e9 is put to the size
    // check as 1000000.
    if (!std::isfinite(bw) || !std::isfinite(bh) || !std::isfinite(box.getX()) ||
        !std::isfinite(box.getY()) ||
        !jgraphics_image_size_allowed(static_cast<t_atom_long>(std::min(bw, 1e6f)),
                                      static_cast<t_atom_long>(std::min(bh, 1e6f)))) {
      // A tile too large to keep: the toolkit transforms the image itself.
      prerendered.reset();
      *brush = juce::FillType(*image, t);
    } else {
      // Recorded together with the tile made below, since the reuse branch above relies on the two
      // matching.
      prerender_transform = t;
      // An ARGB image is shared here, as juce::Image is a counted handle to its pixels; other
      // formats are converted into a separate image.
      const juce::Image source =
          image->getFormat() == juce::Image::ARGB ? *image : image->convertedToFormat(juce::Image::ARGB);
      // Moves the box's corner to (0, 0), so that the drawing fills the tile from its top left;
      // the anchor puts the offset back in whole pixels.
      const AffineTransform t2 = t.followedBy(AffineTransform::translation(-box.getX(), -box.getY()));
      prerendered =
          std::make_unique<juce::Image>(juce::Image::ARGB, static_cast<int>(bw), static_cast<int>(bh), true);
      {
        // The inner block ends the graphics context before the tile is used as a fill.
        juce::Graphics g(*prerendered);
        const auto fw = static_cast<float>(w), fh = static_cast<float>(h);
        g.drawImageTransformed(source, t2);
        // The offsets are in the image's own units and apply before t2, so the copies stay edge to
        // edge under rotation too. For a square turned by 45 degrees they fill the four corners of
        // the box that the image itself leaves empty.
        for (const juce::Point<float> d : {juce::Point<float>(fw, 0.f), juce::Point<float>(-fw, 0.f),
                                           juce::Point<float>(0.f, fh), juce::Point<float>(0.f, -fh)})
          g.drawImageTransformed(source, AffineTransform::translation(d).followedBy(t2));
      }
      // The cast drops the fraction, so the tile lands on whole pixels and is not resampled a
      // second time.
      anchor_x = static_cast<int>(box.getX());
      anchor_y = static_cast<int>(box.getY());
      *brush = juce::FillType(*prerendered, AffineTransform::translation(static_cast<float>(anchor_x),
                                                                         static_cast<float>(anchor_y)));
    }
  }
  // Opacity goes on the fill and not into the tile, so one kept tile serves requests with
  // different alphas.
  scale_opacity(*brush, alpha);
  return brush.get();
}

// The slot is null until make_shared_patterns fills it, and then holds one reference of its own.
t_jpattern *g_shared_patterns[1];

// The shared patterns go when the toolkit shuts down, with its other objects (a context still
// drawing with one holds its own reference); asked for after that, they are made again.
struct SharedPatternsDropper final : juce::DeletedAtShutdown {
  // Clearing the slot matters as much as releasing the pattern: make_shared_patterns takes a
  // filled slot as a sign that the work is done.
  ~SharedPatternsDropper() override {
    for (t_jpattern *&p : g_shared_patterns) {
      jgraphics_pattern_destroy(p);
      p = nullptr;
    }
    s_dropper = nullptr;
  }
  static inline SharedPatternsDropper *s_dropper = nullptr;  // while the patterns are kept
};

void make_shared_patterns() {
  if (g_shared_patterns[0]) return;
  // The base class registers the object with the toolkit, which deletes it at shutdown, so it has
  // no delete here.
  SharedPatternsDropper::s_dropper = new SharedPatternsDropper;
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_RGB24, 8, 8);
  const t_jrgba white = {1., 1., 1., 1.};
  // Pixels whose coordinates add up to an odd number turn white and the others keep what the new
  // surface holds: (0, 0) is left, (1, 0) and (0, 1) are set. Eight is even, so the checks also
  // continue across tile borders.
  for (t_atom_long y = 0; y < 8; y++)
    for (t_atom_long x = 0; x < 8; x++)
      if ((x + y) & 1) jgraphics_image_surface_set_pixel(s, x, y, white);
  g_shared_patterns[0] = jgraphics_pattern_create_for_surface(s);
  jgraphics_surface_destroy(s);  // the pattern holds it
}

// Maps 0 to 1 onto 0 to 255 with clamping before the conversion: 0.2 gives 51, 1.5 gives 255 and
// -3 gives 0.
juce::uint8 channel_to_byte(double c) {
  if (!(c > 0.)) return 0;  // NaN too
  if (c > 1.) c = 1.;
  return static_cast<juce::uint8>(jgraphics_round(c * 255.) & 0xff);
}

// Both comparisons are false for NaN, which therefore becomes 0.
double clip01(double c) { return c > 1. ? 1. : (c > 0. ? c : 0.); }

}  // namespace

juce::Colour juce_color_from_doubles(double r, double g, double b, double a) {
  return juce::Colour(channel_to_byte(r), channel_to_byte(g), channel_to_byte(b), channel_to_byte(a));
}

// A null colour gives the toolkit's default one, transparent black.
juce::Colour juce_color_from_jrgba(const t_jrgba *c) {
  return c ? juce_color_from_doubles(c->red, c->green, c->blue, c->alpha) : juce::Colour();
}

// Colours come back in steps of 1/255, so a trip through juce::Colour is not exact: 0.201 becomes
// 51 and returns as 0.2.
t_jrgba jrgba_from_juce_color(juce::Colour c) {
  return {c.getRed() / 255., c.getGreen() / 255., c.getBlue() / 255., c.getAlpha() / 255.};
}

YOL_BEGIN_C

// ---- Patterns ----------------------------------------------------------------------------------------

t_jpattern *jgraphics_pattern_create_rgba(double r, double g, double b, double a) {
  // The caller owns the one reference a new pattern starts with. The channels are stored as given
  // and clamped only when the fill is made.
  return new SolidPattern(t_jrgba{r, g, b, a});
}

t_jpattern *jgraphics_pattern_create_for_surface(t_jsurface *s) {
  return s ? new SurfacePattern(s) : nullptr;
}

t_jpattern *jgraphics_pattern_create_linear(double x0, double y0, double x1, double y1) {
  return new GradientPattern(false, x0, y0, x1, y1);
}

t_jpattern *jgraphics_pattern_create_radial(double cx0, double cy0, double radius0, double cx1, double cy1,
                                            double radius1) {
  auto *p = new GradientPattern(true, cx0, cy0, cx1, cy1);
  p->radius0 = radius0;
  p->radius1 = radius1;
  return p;
}

void jgraphics_pattern_add_color_stop_rgba(t_jpattern *p, double offset, double r, double g, double b,
                                           double a) {
  // Solid and surface patterns have no stops, so for them, as for null, the call does nothing.
  auto *gp = dynamic_cast<GradientPattern *>(p);
  if (!gp) return;
  // An offset of 1.7 counts as 1 and a negative one as 0; NaN and infinities also become 0.
  const double at = std::isfinite(offset) ? juce::jlimit(0., 1., offset) : 0.;
  const juce::Colour colour = juce_color_from_doubles(r, g, b, a);
  juce::ColourGradient &gradient = gp->gradient;
  // The toolkit puts a stop at 0 in the place of the first stop, whatever its offset: one added
  // after a later stop goes in front of the others instead, so stops may come in any order.
  if (at <= 0. && gradient.getNumColours() > 0 && gradient.getColourPosition(0) > 0.) {
    // The existing stops are copied out because the list has to be emptied before the new one can
    // go first. With a stop at 0.5 already there, adding one at 0 clears the list, adds 0 and then
    // puts 0.5 back.
    std::vector<std::pair<double, juce::Colour>> later;
    for (int i = 0; i < gradient.getNumColours(); ++i)
      later.emplace_back(gradient.getColourPosition(i), gradient.getColour(i));
    gradient.clearColours();
    gradient.addColour(0., colour);
    for (const auto &[position, c] : later) gradient.addColour(position, c);
  } else {
    gradient.addColour(at, colour);
  }
  gp->clearBrush();
}

void jgraphics_pattern_reference(t_jpattern *p) {
  if (p) p->refcount++;
}

void jgraphics_pattern_destroy(t_jpattern *p) {
  // Gives up one reference; the last one deletes the pattern, and through its destructor a surface
  // pattern then releases its surface.
  if (p && --p->refcount <= 0) delete p;
}

t_atom_long jgraphics_pattern_get_type(t_jpattern *p) { return p ? p->getType() : 0; }

void jgraphics_pattern_set_extend(t_jpattern *p, t_atom_long extend) {
  if (p) p->extend = extend;
}

t_atom_long jgraphics_pattern_get_extend(t_jpattern *p) { return p ? p->extend : 0; }

void jgraphics_pattern_set_matrix(t_jpattern *p, const t_jmatrix *matrix) {
  if (!p || !matrix) return;
  p->matrix = jgraphics_jmatrix_to_transform(matrix);
  p->clearBrush();
}

void jgraphics_pattern_get_matrix(t_jpattern *p, t_jmatrix *matrix) {
  if (p && matrix) jgraphics_transform_to_jmatrix(p->matrix, matrix);
}

// ---- Sources -----------------------------------------------------------------------------------------

void jgraphics_set_source(t_jgraphics *g, t_jpattern *source) {
  if (!g) return;
  t_jgraphics_state *st = g->state;
  // Setting the current pattern again changes nothing: the reference count and source_matrix both
  // stay as they are.
  if (source == st->source) return;
  // The context takes a reference of its own, so the caller keeps its reference and still has to
  // release it.
  if (source) jgraphics_pattern_reference(source);
  if (st->source) jgraphics_pattern_destroy(st->source);
  st->source = source;
  // Records the user transform in force when the pattern was set, apart from later changes to
  // st->user.
  if (source) st->source_matrix = st->user;
}

void jgraphics_set_source_rgba(t_jgraphics *g, double r, double gr, double b, double a) {
  if (!g) return;
  t_jgraphics_state *st = g->state;
  // Changes the four local values in place, so it has to run before the pattern and st->colour are
  // made from them.
  jgraphics_apply_color_transform(g, &r, &gr, &b, &a);
  if (st->source) jgraphics_pattern_destroy(st->source);
  // The new pattern's first reference passes straight to the state, so none is added here.
  st->source = jgraphics_pattern_create_rgba(r, gr, b, a);
  st->colour = juce_color_from_doubles(r, gr, b, a);
}

void jgraphics_set_source_jrgba(t_jgraphics *g, t_jrgba *rgba) {
  if (g && rgba) jgraphics_set_source_rgba(g, rgba->red, rgba->green, rgba->blue, rgba->alpha);
}

void jgraphics_set_source_rgb(t_jgraphics *g, double r, double gr, double b) {
  jgraphics_set_source_rgba(g, r, gr, b, 1.);
}

void jgraphics_set_source_surface(t_jgraphics *g, t_jsurface *s) {
  // A null surface gives no pattern, and the current source then stays.
  t_jpattern *p = jgraphics_pattern_create_for_surface(s);
  if (!p) return;
  jgraphics_set_source(g, p);
  // Drops the reference from creation, leaving the context's own. With a null context nothing else
  // holds the pattern, and this deletes it.
  jgraphics_pattern_destroy(p);
}

void jgraphics_set_source_shared(t_jgraphics *g, t_atom_long index) {
  // Index 0, the checker, is the only shared pattern; other values leave the source as it is.
  if (index != 0) return;
  make_shared_patterns();
  jgraphics_set_source(g, g_shared_patterns[0]);
}

// Makes the shared patterns ahead of their first use; calling it again finds the slot filled and
// returns.
void jgraphics_init(void) { make_shared_patterns(); }

// ---- Colours -----------------------------------------------------------------------------------------

void jrgba_set(t_jrgba *c, double r, double g, double b, double a) {
  if (c) *c = {r, g, b, a};
}

void jrgba_copy(t_jrgba *dest, const t_jrgba *src) {
  if (dest && src) *dest = *src;
}

// Returns 1 for equal colours, unlike strcmp. The match is exact, without tolerance; a null on
// either side gives 0, even when both are null.
t_atom_long jrgba_compare(const t_jrgba *a, const t_jrgba *b) {
  return a && b && a->red == b->red && a->green == b->green && a->blue == b->blue && a->alpha == b->alpha;
}

void jgraphics_clip_rgba(t_jrgba *c) {
  if (c) *c = {clip01(c->red), clip01(c->green), clip01(c->blue), clip01(c->alpha)};
}

t_yol_err object_attr_getjrgba(void *x, t_symbol *s, t_jrgba *c) {
  if (!c) return 1;
  // Starting from the caller's colour means that a channel the attribute does not supply keeps its
  // value. The exception is alpha with exactly three values: 0.2 0.4 0.6 reads as opaque.
  double v[4] = {c->red, c->green, c->blue, c->alpha};
  const t_atom_long n = object_attr_getdouble_array(x, s, 4, v);
  // On failure the caller's colour is left untouched.
  if (n <= 0) return 1;
  *c = {v[0], v[1], v[2], n == 3 ? 1. : v[3]};
  return 0;
}

t_yol_err object_attr_setjrgba(void *x, t_symbol *s, const t_jrgba *c) {
  if (!c) return YOL_ERR_GENERIC;
  const double v[4] = {c->red, c->green, c->blue, c->alpha};
  return object_attr_setdouble_array(x, s, 4, v);
}

t_yol_err jgraphics_attr_setrgba(t_object *x, t_object *attr, t_atom_long argc, t_atom *argv) {
  if (!x || !attr) return 0;
  // The attribute tells where its field lies inside the object. That field must be four doubles in
  // a row: red, green, blue, alpha.
  const auto offset = reinterpret_cast<t_ptr_int>(object_method(attr, gensym("getoffset")));
  // An offset of 0 counts as no field, and nothing is written.
  if (!offset) return 0;
  auto *v = reinterpret_cast<double *>(reinterpret_cast<char *>(x) + offset);
  if (!argv) argc = 0;
  // Missing colour channels become 0 and a missing alpha 1, so the single argument 0.5 gives 0.5 0
  // 0 1 and an empty list gives opaque black. Values are not clipped here.
  for (int i = 0; i < 3; i++) v[i] = argc > i ? atom_getfloat(argv + i) : 0.;
  v[3] = argc > 3 ? atom_getfloat(argv + 3) : 1.;
  return 0;
}

t_yol_err jgraphics_attr_setrgb_alias(t_object *x, t_object *attr, t_atom_long argc, t_atom *argv) {
  if (!argv) argc = 0;
  t_atom rgba[4];
  // The arguments run from 0 to 255 and are brought to 0 to 1 with clipping: 51 gives 0.2, 300
  // gives 1. Alpha is fixed at 1, so a fourth argument has no effect.
  for (int i = 0; i < 3; i++) atom_setfloat(rgba + i, clip01(argc > i ? atom_getfloat(argv + i) / 255. : 0.));
  atom_setfloat(rgba + 3, 1.);
  t_symbol *alias = attr ? object_attr_getsym(attr, gensym("alias")) : nullptr;
  // Symbols from gensym are unique, so comparing pointers compares names. With an alias the colour
  // is set on that attribute of x by name; otherwise it goes into attr's own field.
  if (alias && alias != gensym("attrname") && alias != gensym(""))
    return object_attr_setvalueof(x, alias, 4, rgba);
  return jgraphics_attr_setrgba(x, attr, 4, rgba);
}

YOL_END_C
