// Drawing contexts and their graphics state: creation and lifetime, save and restore, groups,
// transforms and matrices, the surface core and the colour transform.
#include "graphics/jgraphics_internal.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

using juce::AffineTransform;

namespace {

// The initialiser pairs a scale with an offset for each channel, so a state that starts from it
// leaves solid sources as given: 0.4 * 1 + 0 = 0.4.
constexpr t_jcolortransform kIdentityColorTransform = {1., 0., 1., 0., 1., 0., 1., 0.};

// A new state for the surface: the defaults of a new context, an opaque black source.
t_jgraphics_state *state_new(t_jsurface *s, const AffineTransform &base) {
  // The empty braces zero every pointer, count and offset, and the three unset transforms start as
  // the identity. The dashes are therefore null from the start and state_delete can free them
  // unconditionally.
  auto *st = new t_jgraphics_state{};
  st->surface = s;
  jgraphics_surface_reference(s);
  // An image surface gets its toolkit context when the first state needs one. It belongs to the
  // surface, so a second context over the same surface finds it here and paints through the same
  // toolkit context. The flag makes jgraphics_surface_destroy delete it.
  if (s->image && !s->graphics) {
    s->graphics = new juce::Graphics(*s->image);
    s->owns_graphics = 1;
  }
  st->base = base;
  st->colortransform = kIdentityColorTransform;
  st->line_width = 1.;
  // The state keeps the reference that creation returns; state_delete gives it back.
  st->source = jgraphics_pattern_create_rgba(0., 0., 0., 1.);
  st->colour = juce::Colours::black;
  st->font.refcount = 1;
  return st;
}

// The member-wise copy duplicates raw pointers, so each thing a state owns is then put right: one
// more reference for the surface and the source, and a separate array for the dashes. Otherwise
// two calls of state_delete would release the same holdings twice.
t_jgraphics_state *state_copy(const t_jgraphics_state *from) {
  auto *st = new t_jgraphics_state(*from);
  jgraphics_surface_reference(st->surface);
  if (st->source) jgraphics_pattern_reference(st->source);
  if (from->dashes && from->dash_count > 0) {
    st->dashes = static_cast<float *>(std::malloc(sizeof(float) * static_cast<size_t>(from->dash_count)));
    std::memcpy(st->dashes, from->dashes, sizeof(float) * static_cast<size_t>(from->dash_count));
  } else {
    st->dashes = nullptr;
  }
  return st;
}

void state_delete(t_jgraphics_state *st) {
  std::free(st->dashes);
  if (st->source) jgraphics_pattern_destroy(st->source);
  jgraphics_surface_destroy(st->surface);
  delete st;
}

// The target ends up with two new references, one for the context and one for its state. They are
// separate because a group replaces the state's surface while g->target stays the surface the
// context was made over.
t_jgraphics *context_new(t_jsurface *target, const AffineTransform &base) {
  auto *g = new t_jgraphics{};
  g->refcount = 1;
  g->target = target;
  jgraphics_surface_reference(target);
  g->state = state_new(target, base);
  return g;
}

// A null target gives a context over a private 1 by 1 image, so callers still get something to
// draw into. That surface counts 3 after context_new (creation, context, state) and 2 once the
// creation reference is dropped, so it goes away with the context.
t_jgraphics *create_over(t_jsurface *target, const AffineTransform &base) {
  const bool own = !target;
  if (own) target = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 1, 1);
  if (!target) return nullptr;
  t_jgraphics *g = context_new(target, base);
  if (own) jgraphics_surface_destroy(target);  // the context and its state are its only holders
  return g;
}

}  // namespace

juce::Image::PixelFormat jgraphics_juce_format(t_jgraphics_format format) {
  // The cast to int lets a toolkit value stand as a case beside the enumerators of
  // t_jgraphics_format; a surface's toolkit format number for single-channel images is accepted
  // too.
  switch (static_cast<int>(format)) {
    case JGRAPHICS_FORMAT_ARGB32:
      return juce::Image::ARGB;
    case JGRAPHICS_FORMAT_RGB24:
      return juce::Image::RGB;
    case JGRAPHICS_FORMAT_A8:
      return juce::Image::SingleChannel;
    case juce::Image::SingleChannel:
      return juce::Image::SingleChannel;
    default:
      return juce::Image::UnknownFormat;
  }
}

// Takes over the image and returns the surface with one reference. Width and height stay 0, which
// jgraphics_push_group reads as a sign to take the size from the image.
t_jsurface *jgraphics_surface_new(juce::Image *image) {
  auto *s = new t_jsurface{};
  s->image = image;
  s->refcount = 1;
  return s;
}

// The toolkit's constructor takes the matrix row by row, so x' = xx * x + xy * y + x0 and y' = yx
// * x + yy * y + y0.
juce::AffineTransform jgraphics_jmatrix_to_transform(const t_jmatrix *m) {
  return AffineTransform(static_cast<float>(m->xx), static_cast<float>(m->xy), static_cast<float>(m->x0),
                         static_cast<float>(m->yx), static_cast<float>(m->yy), static_cast<float>(m->y0));
}

void jgraphics_transform_to_jmatrix(const juce::AffineTransform &t, t_jmatrix *m) {
  m->xx = t.mat00;
  m->xy = t.mat01;
  m->x0 = t.mat02;
  m->yx = t.mat10;
  m->yy = t.mat11;
  m->y0 = t.mat12;
}

// The point passes through single precision, so large coordinates lose their last digits: 16777217
// comes back as 16777216 even under the identity.
void jgraphics_map_point(const juce::AffineTransform &t, double *x, double *y) {
  float fx = static_cast<float>(*x), fy = static_cast<float>(*y);
  t.transformPoint(fx, fy);
  *x = fx;
  *y = fy;
}

// The creation reference goes straight to the context, so no further one is taken as in
// context_new; with the state's own the count is 2. owns_graphics stays 0, so the caller's toolkit
// context outlives the surface and must itself outlast the drawing.
t_jgraphics *jgraphics_create_internal(juce::Graphics &gr, const juce::AffineTransform &base, double width,
                                       double height) {
  t_jsurface *s = jgraphics_surface_new(nullptr);
  s->graphics = &gr;
  s->width = width;
  s->height = height;
  auto *g = new t_jgraphics{};
  g->refcount = 1;
  g->target = s;  // the creation reference
  g->state = state_new(s, base);
  return g;
}

t_jsurface *jgraphics_image_surface_create_from_juce_image(juce::Image *image) {
  return image ? jgraphics_surface_new(image) : nullptr;
}

// User space comes first, then base. With a zoom of 2 and a user translation of 10, x = 5 becomes
// 15 and then 30.
juce::AffineTransform jgraphics_get_user_to_screen_transform(t_jgraphics *g) {
  return g->state->user.followedBy(g->state->base);
}

YOL_BEGIN_C

// ---- Contexts ----------------------------------------------------------------------------------------

t_jgraphics *jgraphics_create(t_jsurface *target) { return create_over(target, AffineTransform()); }

// The zoom goes into the base transform, not the user matrix, so jgraphics_get_matrix doesn't
// report it and jgraphics_identity_matrix doesn't undo it.
t_jgraphics *jgraphics_create_zoomed(t_jsurface *target, double zoom) {
  const auto z = static_cast<float>(zoom);
  return create_over(target, AffineTransform::scale(z, z));
}

void jgraphics_reference(t_jgraphics *g) {
  if (g) g->refcount++;
}

void jgraphics_destroy(t_jgraphics *g) {
  if (!g || --g->refcount > 0) return;
  state_delete(g->state);
  for (auto it = g->stack.rbegin(); it != g->stack.rend(); ++it) state_delete(*it);
  jgraphics_surface_destroy(g->target);
  delete g;
}

// The copy goes on the stack and the present state object stays in use. The toolkit context keeps
// its own clip, origin and font, so it is saved in step.
void jgraphics_save(t_jgraphics *g) {
  if (!g) return;
  if (g->stack.size() == g->stack.capacity()) g->stack.reserve(g->stack.size() + 8);
  g->stack.push_back(state_copy(g->state));
  if (juce::Graphics *gr = g->state->surface->graphics) gr->saveState();
}

// With nothing saved this does nothing. The current path belongs to the context and not to the
// state, so it survives a restore.
void jgraphics_restore(t_jgraphics *g) {
  if (!g || g->stack.empty()) return;
  t_jgraphics_state *st = g->stack.back();
  g->stack.pop_back();
  state_delete(g->state);
  g->state = st;
  // The call goes to the surface of the state that came back. After a group that is the surface
  // drawn on before the push, the one whose toolkit state jgraphics_save saved.
  if (juce::Graphics *gr = st->surface->graphics) gr->restoreState();
}

// ---- Groups ------------------------------------------------------------------------------------------

void jgraphics_push_group(t_jgraphics *g) {
  if (!g) return;
  // Must come before the surface is swapped: the saved copy holds its own reference to the present
  // surface, which keeps it alive during the group and brings it back on restore.
  jgraphics_save(g);
  t_jgraphics_state *st = g->state;
  const t_jsurface *target = g->target;
  double w, h;
  if (target->width == 0. && target->height == 0. && target->image) {
    // A context over an image surface records no size: the group covers the image.
    w = target->image->getWidth();
    h = target->image->getHeight();
  } else {
    // The recorded size is mapped as a corner point through the base transform to get toolkit
    // pixels. A 200 by 100 target with a base scale of 1.5 gives 300 by 150; a base translation of
    // 10, 20 on top makes it 310 by 170.
    const AffineTransform &b = st->base;
    w = static_cast<double>(b.mat00) * target->width + static_cast<double>(b.mat01) * target->height +
        b.mat02;
    h = static_cast<double>(b.mat10) * target->width + static_cast<double>(b.mat11) * target->height +
        b.mat12;
  }
  // NaN, infinite and sub-pixel sizes become 1, and fractions are dropped (300.7 gives 300). The
  // later limit of 65535 keeps the conversion to an integer in range.
  w = std::isfinite(w) && w >= 1. ? std::trunc(w) : 1.;
  h = std::isfinite(h) && h >= 1. ? std::trunc(h) : 1.;
  t_jsurface *group =
      jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, static_cast<t_atom_long>(std::min(w, 65535.)),
                                     static_cast<t_atom_long>(std::min(h, 65535.)));
  // The size check may still refuse a large image. The one-pixel group keeps the push and its
  // matching pop balanced, and the lines below need a surface to work on.
  if (!group) group = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 1, 1);
  group->graphics = new juce::Graphics(*group->image);
  group->owns_graphics = 1;
  // A new toolkit context starts with the default font, so the current one is carried over. This
  // reads the old surface and has to precede the swap.
  if (const juce::Graphics *left = st->surface->graphics) group->graphics->setFont(left->getCurrentFont());
  jgraphics_surface_destroy(st->surface);
  st->surface = group;  // the state holds the creation reference
}

t_jpattern *jgraphics_pop_group(t_jgraphics *g) {
  if (!g) return nullptr;
  // The pattern is made while the state still holds the group surface, since the restore deletes
  // that state and drops its reference.
  t_jpattern *p = jgraphics_pattern_create_for_surface(g->state->surface);
  jgraphics_restore(g);
  // The group's pixels are in the toolkit context's space: the pattern matrix takes the base
  // transform too, so that a group made the source is painted back where it was drawn.
  p->matrix = g->state->user.followedBy(g->state->base);
  // The matrix was changed directly, so a fill built for the earlier one must not be reused.
  p->clearBrush();
  return p;
}

void jgraphics_pop_group_to_source(t_jgraphics *g) {
  t_jpattern *p = jgraphics_pop_group(g);
  if (!p) return;
  jgraphics_set_source(g, p);
  // Gives back the reference from jgraphics_pop_group; the state keeps the pattern through its
  // own.
  jgraphics_pattern_destroy(p);
}

// The extra reference is taken before the restore, which could otherwise release the last one. It
// passes to the caller, who must release it with jgraphics_surface_destroy.
t_jsurface *jgraphics_pop_group_surface(t_jgraphics *g) {
  if (!g) return nullptr;
  t_jsurface *s = g->state->surface;
  jgraphics_surface_reference(s);
  jgraphics_restore(g);
  return s;
}

// The result is borrowed: no reference is added, so a caller who keeps it past the end of the
// group must take one.
t_jsurface *jgraphics_get_group_target(t_jgraphics *g) { return g ? g->state->surface : nullptr; }

// ---- Transforms --------------------------------------------------------------------------------------

void jgraphics_translate(t_jgraphics *g, double tx, double ty) {
  if (!g) return;
  t_jgraphics_state *st = g->state;
  const auto x = static_cast<float>(tx), y = static_cast<float>(ty);
  // The new step goes in front of the user matrix and so acts in current user units: after a scale
  // of 2, a translation of 10 moves drawing by 20 device units. The inverse undoes the steps in
  // the opposite order, which is why its step is appended at the end.
  st->user = AffineTransform::translation(x, y).followedBy(st->user);
  st->inverse = st->inverse.followedBy(AffineTransform::translation(-x, -y));
}

void jgraphics_scale(t_jgraphics *g, double sx, double sy) {
  if (!g) return;
  t_jgraphics_state *st = g->state;
  const auto x = static_cast<float>(sx), y = static_cast<float>(sy);
  st->user = AffineTransform::scale(x, y).followedBy(st->user);
  st->inverse = st->inverse.followedBy(AffineTransform::scale(1.f / x, 1.f / y));
}

void jgraphics_rotate(t_jgraphics *g, double angle) {
  if (!g) return;
  t_jgraphics_state *st = g->state;
  const auto a = static_cast<float>(angle);
  st->user = AffineTransform::rotation(a).followedBy(st->user);
  st->inverse = st->inverse.followedBy(AffineTransform::rotation(-a));
}

void jgraphics_transform(t_jgraphics *g, const t_jmatrix *matrix) {
  if (!g || !matrix) return;
  t_jgraphics_state *st = g->state;
  st->user = jgraphics_jmatrix_to_transform(matrix).followedBy(st->user);
  // A general matrix has no ready opposite step to append, so the inverse is worked out anew from
  // the combined matrix.
  st->inverse = st->user.inverted();
}

void jgraphics_set_matrix(t_jgraphics *g, const t_jmatrix *matrix) {
  if (!g || !matrix) return;
  // Replaces the user matrix outright, while the base transform with any zoom stays in force.
  g->state->user = jgraphics_jmatrix_to_transform(matrix);
  g->state->inverse = g->state->user.inverted();
}

void jgraphics_get_matrix(t_jgraphics *g, t_jmatrix *matrix) {
  if (g && matrix) jgraphics_transform_to_jmatrix(g->state->user, matrix);
}

void jgraphics_identity_matrix(t_jgraphics *g) {
  if (!g) return;
  g->state->user = AffineTransform();
  g->state->inverse = AffineTransform();
}

void jgraphics_user_to_device(t_jgraphics *g, double *x, double *y) {
  if (g && x && y) jgraphics_map_point(g->state->user, x, y);
}

void jgraphics_device_to_user(t_jgraphics *g, double *x, double *y) {
  if (g && x && y) jgraphics_map_point(g->state->inverse, x, y);
}

// ---- Matrices ----------------------------------------------------------------------------------------

void jgraphics_matrix_init(t_jmatrix *x, double xx, double yx, double xy, double yy, double x0, double y0) {
  if (!x) return;
  // The arguments come column by column (xx, yx, then xy, yy), whereas the toolkit's constructor
  // takes rows. Swapping yx and xy by mistake would turn a rotation the other way.
  x->xx = xx;
  x->yx = yx;
  x->xy = xy;
  x->yy = yy;
  x->x0 = x0;
  x->y0 = y0;
}

void jgraphics_matrix_init_identity(t_jmatrix *x) { jgraphics_matrix_init(x, 1., 0., 0., 1., 0., 0.); }

void jgraphics_matrix_init_translate(t_jmatrix *x, double tx, double ty) {
  jgraphics_matrix_init(x, 1., 0., 0., 1., tx, ty);
}

void jgraphics_matrix_init_scale(t_jmatrix *x, double sx, double sy) {
  jgraphics_matrix_init(x, sx, 0., 0., sy, 0., 0.);
}

// The angle is in radians and turns the x axis towards the y axis: a quarter turn takes (1, 0) to
// (0, 1).
void jgraphics_matrix_init_rotate(t_jmatrix *x, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  jgraphics_matrix_init(x, c, s, -s, c, 0., 0.);
}

namespace {
// Here the new step is applied after the matrix, the reverse of the context calls. Scaling by 2
// and then translating by 10 takes x = 3 to 16 here, but to 26 through jgraphics_scale and
// jgraphics_translate. The stored doubles are rounded to single precision on the way.
void matrix_follow(t_jmatrix *x, const AffineTransform &t) {
  if (x) jgraphics_transform_to_jmatrix(jgraphics_jmatrix_to_transform(x).followedBy(t), x);
}
}  // namespace

void jgraphics_matrix_translate(t_jmatrix *x, double tx, double ty) {
  matrix_follow(x, AffineTransform::translation(static_cast<float>(tx), static_cast<float>(ty)));
}

void jgraphics_matrix_scale(t_jmatrix *x, double sx, double sy) {
  matrix_follow(x, AffineTransform::scale(static_cast<float>(sx), static_cast<float>(sy)));
}

void jgraphics_matrix_rotate(t_jmatrix *x, double angle) {
  matrix_follow(x, AffineTransform::rotation(static_cast<float>(angle)));
}

void jgraphics_matrix_invert(t_jmatrix *x) {
  if (!x) return;
  const AffineTransform t = jgraphics_jmatrix_to_transform(x);
  // A matrix with a zero determinant, such as a scale by 0, has no inverse and is left as it was;
  // the caller gets no signal.
  if (t.mat00 * t.mat11 - t.mat10 * t.mat01 == 0.f) return;
  jgraphics_transform_to_jmatrix(t.inverted(), x);
}

void jgraphics_matrix_multiply(t_jmatrix *result, const t_jmatrix *a, const t_jmatrix *b) {
  if (!result || !a || !b) return;
  // Applies a first and b second. Both are converted before the result is written, so result may
  // be the same matrix as a or b.
  jgraphics_transform_to_jmatrix(
      jgraphics_jmatrix_to_transform(a).followedBy(jgraphics_jmatrix_to_transform(b)), result);
}

void jgraphics_matrix_transform_point(const t_jmatrix *matrix, double *x, double *y) {
  if (matrix && x && y) jgraphics_map_point(jgraphics_jmatrix_to_transform(matrix), x, y);
}

// ---- Surfaces ----------------------------------------------------------------------------------------

t_jsurface *jgraphics_image_surface_create(t_jgraphics_format format, t_atom_long width, t_atom_long height) {
  // Only an exact zero is raised to 1; other sizes go to the check as they are, and a refusal
  // returns null, which callers must handle.
  if (width == 0) width = 1;
  if (height == 0) height = 1;
  if (!jgraphics_image_size_allowed(width, height)) return nullptr;
  // The last argument has the toolkit clear the pixels, so an ARGB surface, and with it a new
  // group, starts fully transparent.
  return jgraphics_surface_new(new juce::Image(jgraphics_juce_format(format), width, height, true));
}

void jgraphics_surface_reference(t_jsurface *s) {
  if (s) s->refcount++;
}

void jgraphics_surface_destroy(t_jsurface *s) {
  if (!s || --s->refcount > 0) return;
  // Done while the surface is still whole, before its parts are freed.
  if (s->name) jgraphics_forget_shared_surface(s);
  if (s->owns_graphics) delete s->graphics;  // before the image it paints into
  delete s->image;
  delete s;
}

// Only images count here: a surface over a component's toolkit context gives 0 even though it
// records a width.
t_atom_long jgraphics_image_surface_get_width(t_jsurface *s) {
  return s && s->image ? s->image->getWidth() : 0;
}

t_atom_long jgraphics_image_surface_get_height(t_jsurface *s) {
  return s && s->image ? s->image->getHeight() : 0;
}

void jgraphics_surface_set_device_offset(t_jsurface *s, double x, double y) {
  if (!s) return;
  // The toolkit's setOrigin moves relative to the present origin, so only the change is passed on:
  // going from an offset of 10 to 25 moves it by 15. The origin takes whole pixels, hence the
  // truncation.
  const double dx = x - s->device_offset_x, dy = y - s->device_offset_y;
  s->device_offset_x = x;
  s->device_offset_y = y;
  if (s->graphics) s->graphics->setOrigin(jgraphics_trunc(dx), jgraphics_trunc(dy));
}

void jgraphics_surface_get_device_offset(t_jsurface *s, double *x, double *y) {
  if (!s) return;
  if (x) *x = s->device_offset_x;
  if (y) *y = s->device_offset_y;
}

t_atom_long jgraphics_round(double d) { return juce::roundToIntAccurate(d); }

// ---- Colour transform --------------------------------------------------------------------------------

void jgraphics_scale_source_rgba(t_jgraphics *g, double r, double gr, double b, double a) {
  if (!g) return;
  // Scales multiply up over repeated calls and leave the offsets alone, so scaling and translating
  // can be called in either order with the same result. The values are part of the state, so
  // jgraphics_restore brings back the earlier ones.
  t_jcolortransform &c = g->state->colortransform;
  c.red_scale *= r;
  c.green_scale *= gr;
  c.blue_scale *= b;
  c.alpha_scale *= a;
}

void jgraphics_translate_source_rgba(t_jgraphics *g, double r, double gr, double b, double a) {
  if (!g) return;
  t_jcolortransform &c = g->state->colortransform;
  c.red_offset += r;
  c.green_offset += gr;
  c.blue_offset += b;
  c.alpha_offset += a;
}

void jgraphics_apply_color_transform(t_jgraphics *g, double *r, double *gr, double *b, double *a) {
  if (!g) return;
  const t_jcolortransform &c = g->state->colortransform;
  // A scale of 0.5 with an offset of 0.2 turns 0.8 into 0.6. Channels passed as null are skipped,
  // and results may leave 0..1 until they are made into a toolkit colour.
  if (r) *r = std::fma(*r, c.red_scale, c.red_offset);
  if (gr) *gr = std::fma(*gr, c.green_scale, c.green_offset);
  if (b) *b = std::fma(*b, c.blue_scale, c.blue_offset);
  if (a) *a = std::fma(*a, c.alpha_scale, c.alpha_offset);
}

YOL_END_C
