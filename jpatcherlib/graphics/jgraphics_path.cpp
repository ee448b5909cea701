// Paths, filling and stroking: building the current path in device space, testing points against
// it, filling and stroking it with the source, the fast integer rectangles and lines, hatching.
#include "graphics/jgraphics_internal.h"

#include <cmath>
#include <cstdlib>

using juce::AffineTransform;

namespace {

constexpr double kTwoPi = juce::MathConstants<double>::twoPi;
// The toolkit measures arc angles from the top, the callers from the positive x axis; this quarter
// turn is the difference.
constexpr float kHalfPi = juce::MathConstants<float>::halfPi;

// More dashes than this along one stroke are drawn as a solid line.
constexpr double kMaxDashesPerStroke = 1e6;
// More hatching lines than this are not drawn.
constexpr int kMaxHatchLines = 100000;

// The path holds device points: the user matrix is applied as each point is added, so changing the
// matrix later does not move what is already in the path.
juce::Point<float> device_point(t_jgraphics *g, double x, double y) {
  jgraphics_map_point(g->state->user, &x, &y);
  return {static_cast<float>(x), static_cast<float>(y)};
}

// The same for a given transform; the fast drawing calls use it with the user to screen transform
// and leave the path alone.
juce::Point<float> map(const AffineTransform &t, double x, double y) {
  jgraphics_map_point(t, &x, &y);
  return {static_cast<float>(x), static_cast<float>(y)};
}

// False as soon as one value is NaN or infinite.
bool finite(std::initializer_list<double> v) {
  for (double d : v)
    if (!std::isfinite(d)) return false;
  return true;
}

// The distance the transform gives a unit step along the diagonal (1 for the identity).
float stroke_scale(const AffineTransform &t) {
  if (t.isIdentity()) return 1.f;
  float x0 = 0.f, y0 = 0.f, x1 = 0.70710677f, y1 = 0.70710677f;
  t.transformPoints(x0, y0, x1, y1);
  // The difference of the two mapped points drops the translation. A scale of 2 gives 2; a scale
  // of 3 by 1 gives the square root of (9 + 1) / 2, about 2.24, since a stroke has a single width
  // for all directions.
  const float dx = x1 - x0, dy = y1 - y0;
  return static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}

// An unknown join becomes a bevel and an unknown cap a square one, so any stored setting can be
// drawn. The scale brings the width from user units to the space in which the outline is made.
juce::PathStrokeType stroke_type(const t_jgraphics_state *st, float scale) {
  const auto join = st->line_join == JGRAPHICS_LINE_JOIN_MITER   ? juce::PathStrokeType::mitered
                    : st->line_join == JGRAPHICS_LINE_JOIN_ROUND ? juce::PathStrokeType::curved
                                                                 : juce::PathStrokeType::beveled;
  const auto cap = st->line_cap == JGRAPHICS_LINE_CAP_BUTT    ? juce::PathStrokeType::butt
                   : st->line_cap == JGRAPHICS_LINE_CAP_ROUND ? juce::PathStrokeType::rounded
                                                              : juce::PathStrokeType::square;
  return juce::PathStrokeType(static_cast<float>(st->line_width) * scale, join, cap);
}

// An arc from a1 over the signed sweep. The path goes back to user space around it, so that the
// user matrix maps the arc as a whole.
void add_arc(t_jgraphics *g, double xc, double yc, double rx, double ry, double a1, double a2,
             bool negative) {
  if (!g || !finite({xc, yc, rx, ry, a1, a2})) return;
  double sweep = a2 - a1;
  // Whole turns are added until the sweep runs in the wanted direction. From 3π/2 to 0 it is
  // -3π/2, and one turn makes it π/2; the negative arc from 0 to π/2 becomes -3π/2. A sweep
  // already in that direction is kept.
  if (!negative && sweep < 0.) sweep += kTwoPi * std::ceil(-sweep / kTwoPi);
  if (negative && sweep > 0.) sweep -= kTwoPi * std::ceil(sweep / kTwoPi);
  // One turn reaches every point of the arc; angles are taken modulo a turn, since the toolkit
  // steps through the angles of an arc in single precision.
  sweep = juce::jlimit(-kTwoPi, kTwoPi, sweep);
  // The start comes into the range from -π to π. The end is computed from it and the sweep, so the
  // arc keeps its length.
  a1 = std::remainder(a1, kTwoPi);
  t_jgraphics_state *st = g->state;
  // Only a path with no elements starts a new sub-path with the arc; otherwise a line joins the
  // current point to the start of the arc.
  const bool empty = !juce::Path::Iterator(g->path).next();  // a lone move counts: the arc joins it
  const bool transformed = !st->user.isIdentity();
  // Points already in the path make the trip to user space and back. With the identity it is
  // skipped, which leaves them exactly as they were.
  if (transformed) g->path.applyTransform(st->inverse);
  // The toolkit takes the box around the ellipse, so centre and radii become a corner and twice
  // the radii.
  g->path.addArc(static_cast<float>(xc - rx), static_cast<float>(yc - ry), static_cast<float>(2. * rx),
                 static_cast<float>(2. * ry), static_cast<float>(a1) + kHalfPi,
                 static_cast<float>(a1 + sweep) + kHalfPi, empty);
  if (transformed) g->path.applyTransform(st->user);
}

// The size is rounded from the difference of the corners, not from their rounded positions, so it
// does not depend on how the origin was rounded.
juce::Rectangle<int> fast_rect(const juce::Point<float> &p1, const juce::Point<float> &p2) {
  return {jgraphics_round(p1.x), jgraphics_round(p1.y), jgraphics_round(p2.x - p1.x),
          jgraphics_round(p2.y - p1.y)};
}

// What a fill covers: every sub-path closed. The toolkit closes a sub-path only where the path says
// so; one left open is joined to the next sub-path, or left unbalanced at the end, and the fill
// covers the wrong side of it. The path itself when every sub-path is closed, else its closed copy
// in `closed`.
const juce::Path &shape_to_fill(const juce::Path &path, juce::Path &closed) {
  using It = juce::Path::Iterator;
  bool open = false;  // the current sub-path has segments and no close
  bool any = false;
  // The first pass only looks. A new sub-path that begins while the one before is open sets any
  // and ends the loop; the last sub-path has no successor and shows in open after the loop.
  for (It it(path); it.next() && !any;) {
    if (it.elementType == It::startNewSubPath) {
      any = open;
      open = false;
    } else {
      open = it.elementType != It::closePath;
    }
  }
  // Usually no copy is needed. As the result may refer to either argument, both must outlive its
  // use.
  if (!any && !open) return path;
  // The copy must fill by the same rule, so a caller sets the winding on the path before calling.
  closed.setUsingNonZeroWinding(path.isUsingNonZeroWinding());
  open = false;
  for (It it(path); it.next();) {
    switch (it.elementType) {
      case It::startNewSubPath:
        // The close has to come before the move, which would otherwise end the sub-path while
        // still open. Two triangles, the first without a close, come out as two closed ones.
        if (open) closed.closeSubPath();
        closed.startNewSubPath(it.x1, it.y1);
        // A move alone has no segments, so nothing needs closing until a line or curve follows.
        open = false;
        break;
      case It::lineTo:
        closed.lineTo(it.x1, it.y1);
        open = true;
        break;
      case It::quadraticTo:
        closed.quadraticTo(it.x1, it.y1, it.x2, it.y2);
        open = true;
        break;
      case It::cubicTo:
        closed.cubicTo(it.x1, it.y1, it.x2, it.y2, it.x3, it.y3);
        open = true;
        break;
      case It::closePath:
        closed.closeSubPath();
        open = false;
        break;
    }
  }
  // The last sub-path has no following move to trigger its close.
  if (open) closed.closeSubPath();
  return closed;
}

}  // namespace

void jgraphics_install_source(t_jgraphics_state *st, juce::Graphics &gr, double alpha) {
  if (!st->source) return;
  // The source matrix acts first, then the base transform, which matches the base given to the
  // fill calls. A source without a brush leaves the context's fill as it is.
  if (const juce::FillType *f = st->source->getBrush(st->source_matrix.followedBy(st->base), alpha))
    gr.setFillType(*f);
}

YOL_BEGIN_C

// ---- Building the path -------------------------------------------------------------------------------

void jgraphics_new_path(t_jgraphics *g) {
  if (g) g->path.clear();
}

void jgraphics_close_path(t_jgraphics *g) {
  if (g) g->path.closeSubPath();
}

void jgraphics_move_to(t_jgraphics *g, double x, double y) {
  if (g) g->path.startNewSubPath(device_point(g, x, y));
}

void jgraphics_line_to(t_jgraphics *g, double x, double y) {
  if (g) g->path.lineTo(device_point(g, x, y));
}

void jgraphics_curve_to(t_jgraphics *g, double x1, double y1, double x2, double y2, double x3, double y3) {
  if (g) g->path.cubicTo(device_point(g, x1, y1), device_point(g, x2, y2), device_point(g, x3, y3));
}

// Maps the stored device point back with the present inverse matrix, so the answer is in present
// user coordinates even if the matrix changed since the point was added. Without a graphics object
// x and y are left alone, which is why the relative calls start from zero.
void jgraphics_get_current_point(t_jgraphics *g, double *x, double *y) {
  if (!g) return;
  const juce::Point<float> p = g->path.getCurrentPosition();
  double px = p.x, py = p.y;
  jgraphics_map_point(g->state->inverse, &px, &py);
  if (x) *x = px;
  if (y) *y = py;
}

// The offset is added in user space. With a scale of 2 and the device point at 20, 20, the current
// point is 10, 10; an offset of 5, 0 gives 15, 10 and so 30, 20 on the device.
void jgraphics_rel_move_to(t_jgraphics *g, double x, double y) {
  double cx = 0., cy = 0.;
  jgraphics_get_current_point(g, &cx, &cy);
  jgraphics_move_to(g, cx + x, cy + y);
}

void jgraphics_rel_line_to(t_jgraphics *g, double x, double y) {
  double cx = 0., cy = 0.;
  jgraphics_get_current_point(g, &cx, &cy);
  jgraphics_line_to(g, cx + x, cy + y);
}

void jgraphics_rel_curve_to(t_jgraphics *g, double x1, double y1, double x2, double y2, double x3,
                            double y3) {
  // All three points are relative to the point where the curve starts, not to each other.
  double cx = 0., cy = 0.;
  jgraphics_get_current_point(g, &cx, &cy);
  jgraphics_curve_to(g, cx + x1, cy + y1, cx + x2, cy + y2, cx + x3, cy + y3);
}

// Built in user space and then mapped as a whole, so a rotation turns the corners instead of
// giving an upright box.
void jgraphics_rectangle(t_jgraphics *g, double x, double y, double width, double height) {
  if (!g) return;
  juce::Path r;
  r.addRectangle(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                 static_cast<float>(height));
  g->path.addPath(r, g->state->user);
}

void jgraphics_ellipse(t_jgraphics *g, double x, double y, double width, double height) {
  if (!g) return;
  juce::Path e;
  // The arguments are the box around the ellipse, not its centre and radii.
  e.addEllipse(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
               static_cast<float>(height));
  g->path.addPath(e, g->state->user);
}

void jgraphics_oval(t_jgraphics *g, double x, double y, double width, double height) {
  if (!g) return;
  const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
  const auto fw = static_cast<float>(width), fh = static_cast<float>(height);
  g->path.startNewSubPath(fx + fw * 0.5f, fy);
  g->path.addArc(fx, fy, fw, fh, 0.f, juce::MathConstants<float>::twoPi, true);
  g->path.closeSubPath();
}

void jgraphics_rectangle_rounded(t_jgraphics *g, double x, double y, double width, double height,
                                 double ovalwidth, double ovalheight) {
  if (!g) return;
  const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
  const auto fw = static_cast<float>(width), fh = static_cast<float>(height);
  // The oval sizes are the full width and height of the corner ellipse, limited to the rectangle.
  // With a width of 100 and an oval width of 20 the top edge runs straight from 10 to 90.
  float ow = std::max(std::min(static_cast<float>(ovalwidth), fw), 0.f);
  float oh = std::max(std::min(static_cast<float>(ovalheight), fh), 0.f);
  const bool corners = ow > 0.f && oh > 0.f;
  if (!corners) ow = oh = 0.f;  // no corner of either size: a plain rectangle
  constexpr float pi = juce::MathConstants<float>::pi;
  juce::Path r;
  // Starts on the left edge just below the top left corner and goes round clockwise.
  r.startNewSubPath(fx, fy + oh / 2.f);
  // In the toolkit's angles, counted clockwise from the top, 3π/2 is the left side and 2π the top;
  // each later corner takes the next quarter.
  if (corners) r.addArc(fx, fy, ow, oh, 3.f * pi / 2.f, 2.f * pi, false);
  // When the corners take up the whole width no straight part is left, and a line of no length is
  // not added.
  if (fw - ow > 0.f) r.lineTo(fx + fw - ow / 2.f, fy);
  if (corners) r.addArc(fx + fw - ow, fy, ow, oh, 0.f, pi / 2.f, false);
  if (fh - oh > 0.f) r.lineTo(fx + fw, fy + fh - oh / 2.f);
  if (corners) r.addArc(fx + fw - ow, fy + fh - oh, ow, oh, pi / 2.f, pi, false);
  if (fw - ow > 0.f) r.lineTo(fx + ow / 2.f, fy + fh);
  if (corners) r.addArc(fx, fy + fh - oh, ow, oh, pi, 3.f * pi / 2.f, false);
  r.closeSubPath();
  g->path.addPath(r, g->state->user);
}

// Angles grow from angle1 to angle2, which looks clockwise on a device whose y axis points down.
void jgraphics_arc(t_jgraphics *g, double xc, double yc, double radius, double angle1, double angle2) {
  add_arc(g, xc, yc, radius, radius, angle1, angle2, false);
}

// The angles fall from angle1 to angle2, so the same two angles give the other part of the circle.
void jgraphics_arc_negative(t_jgraphics *g, double xc, double yc, double radius, double angle1,
                            double angle2) {
  add_arc(g, xc, yc, radius, radius, angle1, angle2, true);
}

void jgraphics_ovalarc(t_jgraphics *g, double xc, double yc, double radiusx, double radiusy, double angle1,
                       double angle2) {
  add_arc(g, xc, yc, radiusx, radiusy, angle1, angle2, false);
}

// The radius is in device units, because the stored points have already been through the user
// matrix.
void jgraphics_path_roundcorners(t_jgraphics *g, double radius) {
  if (g) g->path = g->path.createPathWithRoundedCorners(static_cast<float>(radius));
}

// The copy holds the points as stored, in device space. It is the caller's, to be freed with
// jgraphics_path_destroy.
t_jpath *jgraphics_copy_path(t_jgraphics *g) { return g ? new t_jpath{g->path} : nullptr; }

// The given path is read as user coordinates, so the user matrix is applied on the way in. The
// path stays the caller's.
void jgraphics_append_path(t_jgraphics *g, t_jpath *path) {
  if (g && path) g->path.addPath(path->path, g->state->user);
}

void jgraphics_path_destroy(t_jpath *path) { delete path; }

// ---- Tests and extents -------------------------------------------------------------------------------

t_atom_long jgraphics_in_fill(t_jgraphics *g, double x, double y) {
  if (!g) return 0;
  // Declared here because shape_to_fill may return a reference to it. Open sub-paths are closed as
  // they are for filling, so the test agrees with the area painted.
  juce::Path closed;
  return shape_to_fill(g->path, closed).contains(device_point(g, x, y)) ? 1 : 0;
}

// Tests the outline as it stands, without closing open sub-paths: a line that lies wholly inside a
// shape does not cross it.
t_atom_long jgraphics_path_intersects_line(t_jgraphics *g, double x1, double y1, double x2, double y2) {
  return g && g->path.intersectsLine(juce::Line<float>(device_point(g, x1, y1), device_point(g, x2, y2))) ? 1
                                                                                                          : 0;
}

void jgraphics_fill_extents(t_jgraphics *g, double *x1, double *y1, double *x2, double *y2) {
  if (!g) return;
  // The bounds are those of the path alone, without the line width. Two opposite corners go back
  // to user space, so under a matrix that mirrors an axis x1 can be greater than x2.
  const juce::Rectangle<float> b = g->path.getBounds();
  double l = b.getX(), t = b.getY(), r = b.getRight(), bt = b.getBottom();
  jgraphics_device_to_user(g, &l, &t);
  jgraphics_device_to_user(g, &r, &bt);
  if (x1) *x1 = l;
  if (y1) *y1 = t;
  if (x2) *x2 = r;
  if (y2) *y2 = bt;
}

t_atom_long jgraphics_ptinrect(t_pt pt, t_rect r) {
  // The left and top edges belong to the rectangle, the right and bottom do not: from 0 with width
  // 10, 0 is inside and 10 is outside. Adjoining rectangles thus share no point, and an empty one
  // contains none.
  return r.x <= pt.x && pt.x < r.x + r.width && r.y <= pt.y && pt.y < r.y + r.height;
}

t_atom_long jgraphics_ptinroundedrect(t_pt pt, t_rect r, double ovalwidth, double ovalheight) {
  if (!jgraphics_ptinrect(pt, r)) return 0;
  // The upright band between the corners, which needs no path: with width 100 and oval width 10 it
  // starts at 10 and is 80 wide. The condition keeps the band from having a negative width.
  if (2. * ovalwidth <= r.width &&
      jgraphics_ptinrect(pt, t_rect{r.x + ovalwidth, r.y, r.width - 2. * ovalwidth, r.height}))
    return 1;
  if (2. * ovalheight <= r.height &&
      jgraphics_ptinrect(pt, t_rect{r.x, r.y + ovalheight, r.width, r.height - 2. * ovalheight}))
    return 1;
  // What is left are points near the corners, or corners too large for the bands; these need the
  // exact outline.
  juce::Path p;
  p.addRoundedRectangle(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width),
                        static_cast<float>(r.height), static_cast<float>(ovalwidth),
                        static_cast<float>(ovalheight));
  return p.contains(static_cast<float>(pt.x), static_cast<float>(pt.y)) ? 1 : 0;
}

// ---- Line settings -------------------------------------------------------------------------------------

void jgraphics_set_line_width(t_jgraphics *g, double width) {
  // Kept in user units; the scale is applied when stroking, so the matrix in force at that time
  // counts.
  if (g) g->state->line_width = width;
}

double jgraphics_get_line_width(t_jgraphics *g) { return g ? g->state->line_width : 0.; }

void jgraphics_set_line_cap(t_jgraphics *g, t_atom_long cap) {
  if (g) g->state->line_cap = cap;
}

t_atom_long jgraphics_get_line_cap(t_jgraphics *g) { return g ? g->state->line_cap : 0; }

void jgraphics_set_line_join(t_jgraphics *g, t_atom_long join) {
  if (g) g->state->line_join = join;
}

t_atom_long jgraphics_get_line_join(t_jgraphics *g) { return g ? g->state->line_join : 0; }

void jgraphics_set_fill_rule(t_jgraphics *g, t_atom_long rule) {
  // Only stored here; the painting calls hand it to the path, so the rule at the time of painting
  // counts.
  if (g) g->state->fill_rule = rule;
}

t_atom_long jgraphics_get_fill_rule(t_jgraphics *g) { return g ? g->state->fill_rule : 0; }

void jgraphics_set_dash(t_jgraphics *g, double *dashes, t_atom_long count, double offset) {
  if (!g) return;
  t_jgraphics_state *st = g->state;
  // The old pattern goes first and the fields are cleared, so a count of zero or a null array
  // simply turns dashing off.
  std::free(st->dashes);
  st->dashes = nullptr;
  st->dash_count = 0;
  if (count > 0 && dashes) {
    // A copy in single precision, so the caller's array need not live on. It must come from
    // malloc, as it is released with free.
    st->dashes = static_cast<float *>(std::malloc(sizeof(float) * static_cast<size_t>(count)));
    for (t_atom_long i = 0; i < count; i++) st->dashes[i] = static_cast<float>(dashes[i]);
    st->dash_count = count;
  }
  st->dash_offset = offset;
}

// ---- Painting ------------------------------------------------------------------------------------------

void jgraphics_fill_preserve(t_jgraphics *g) {
  juce::Graphics *gr = jgraphics_get_juce_graphics(g);
  if (!gr) return;
  t_jgraphics_state *st = g->state;
  // Before shape_to_fill, which carries this flag over to its closed copy.
  g->path.setUsingNonZeroWinding(st->fill_rule == JGRAPHICS_FILL_RULE_WINDING);
  jgraphics_install_source(st, *gr, 1.);
  juce::Path closed;
  // The points already include the user matrix, so only the base transform is still to be applied.
  gr->fillPath(shape_to_fill(g->path, closed), st->base);
}

void jgraphics_fill(t_jgraphics *g) {
  // The path is emptied even when there is no context to paint in, so the next shape starts afresh
  // either way.
  jgraphics_fill_preserve(g);
  jgraphics_new_path(g);
}

void jgraphics_stroke_preserve(t_jgraphics *g) {
  juce::Graphics *gr = jgraphics_get_juce_graphics(g);
  if (!gr) return;
  t_jgraphics_state *st = g->state;
  if (st->dash_count > 0 && st->dashes) {
    // Dashes in device space, scaled as the line: the toolkit makes the dashed outline, which is
    // filled. The dash offset is kept but does not move the dashes.
    const float s = stroke_scale(st->user);
    // Scaled by the user matrix alone, because filling the outline below applies the base. With a
    // base scale of 2 and a width of 1 the outline is made 1 wide and drawn 2 wide; the solid
    // stroke gets the 2 directly.
    const juce::PathStrokeType type = stroke_type(st, s);
    // A scratch copy, since the stored pattern stays in user units; both ways out of this block
    // free it.
    auto *lengths = static_cast<float *>(std::malloc(sizeof(float) * static_cast<size_t>(st->dash_count)));
    double total = 0.;
    for (t_int32 i = 0; i < st->dash_count; i++) {
      lengths[i] = st->dashes[i] * s;
      // Entries that are zero, negative or NaN add nothing, so they cannot hide a pattern that
      // makes no progress.
      if (lengths[i] > 0.f) total += lengths[i];
    }
    // A pattern with no length, or so fine that the stroke would take millions of dashes, is drawn
    // as a solid line (the toolkit would never finish it).
    const double length = g->path.getLength();
    // The quotient is the number of times the pattern repeats: a path 1000 long with a pattern of
    // 0.0005 would need two million and is drawn solid. The tests for finite values send damaged
    // numbers the same way.
    if (std::isfinite(total) && total > 0. && std::isfinite(length) &&
        length / total <= kMaxDashesPerStroke) {
      juce::Path outline;
      type.createDashedStroke(outline, g->path, lengths, st->dash_count, AffineTransform(), 1.f);
      std::free(lengths);
      jgraphics_install_source(st, *gr, 1.);
      gr->fillPath(outline, st->base);
      return;
    }
    std::free(lengths);
  }
  // The toolkit applies the base to the path before it makes this outline and does not scale the
  // width, so the base is included here.
  const juce::PathStrokeType type = stroke_type(st, stroke_scale(st->user.followedBy(st->base)));
  g->path.setUsingNonZeroWinding(st->fill_rule == JGRAPHICS_FILL_RULE_WINDING);
  jgraphics_install_source(st, *gr, 1.);
  gr->strokePath(g->path, type, st->base);
}

void jgraphics_stroke(t_jgraphics *g) {
  jgraphics_stroke_preserve(g);
  jgraphics_new_path(g);
}

void jgraphics_paint_with_alpha(t_jgraphics *g, double alpha) {
  juce::Graphics *gr = jgraphics_get_juce_graphics(g);
  if (!gr) return;
  jgraphics_install_source(g->state, *gr, alpha);
  // Covers the whole clip region; the current path is neither used nor changed.
  gr->fillAll();
}

void jgraphics_paint(t_jgraphics *g) { jgraphics_paint_with_alpha(g, 1.); }

// Uses the state's colour directly, not the source, and does not touch the path. Only two opposite
// corners are mapped, so the rectangle stays upright under a rotation.
void jgraphics_rectangle_fill_fast(t_jgraphics *g, double x, double y, double width, double height) {
  juce::Graphics *gr = jgraphics_get_juce_graphics(g);
  if (!gr) return;
  const AffineTransform t = jgraphics_get_user_to_screen_transform(g);
  gr->setColour(g->state->colour);
  gr->fillRect(fast_rect(map(t, x, y), map(t, x + width, y + height)));
}

void jgraphics_rectangle_draw_fast(t_jgraphics *g, double x, double y, double width, double height,
                                   double border) {
  juce::Graphics *gr = jgraphics_get_juce_graphics(g);
  if (!gr) return;
  const AffineTransform t = jgraphics_get_user_to_screen_transform(g);
  // The border is measured by mapping a point that far from the corner and taking the horizontal
  // distance: with a scale of 2 a border of 1 becomes 2.
  const juce::Point<float> p1 = map(t, x, y), p3 = map(t, x + border, y + border);
  gr->setColour(g->state->colour);
  gr->drawRect(fast_rect(p1, map(t, x + width, y + height)), jgraphics_round(p3.x - p1.x));
}

void jgraphics_line_draw_fast(t_jgraphics *g, double x1, double y1, double x2, double y2, double linewidth) {
  juce::Graphics *gr = jgraphics_get_juce_graphics(g);
  if (!gr) return;
  const AffineTransform t = jgraphics_get_user_to_screen_transform(g);
  const juce::Point<float> p1 = map(t, x1, y1), p2 = map(t, x2, y2),
                           p3 = map(t, x1 + linewidth, y1 + linewidth);
  gr->setColour(g->state->colour);
  // The ends are not rounded, unlike the rectangles above. The thickness is again the mapped
  // horizontal distance: 1.5 at a scale of 2 gives 3.
  gr->drawLine(p1.x, p1.y, p2.x, p2.y, p3.x - p1.x);
}

void jgraphics_diagonal_line_fill(t_jgraphics *g, double spacing, double x, double y, double width,
                                  double height) {
  (void)x;
  if (!g) return;
  // Measured in units of the width, to suit the scale set below. Spacing 4, width 100 and height
  // 50 give a step of 0.1 and a limit of 4, the greater of 1 and 4, so about 40 lines.
  const double step = 2.5 * spacing / width;
  const double limit = std::max(2. * height / width, 2. * width / height);
  // Written as a negated comparison so that NaN fails too. A step of zero or less would keep the
  // loop from ever reaching its limit.
  if (!(step > 0.) || !std::isfinite(step) || !std::isfinite(limit) || limit / step > kMaxHatchLines) return;
  // Saved so that the scale and line width set here do not reach the caller.
  jgraphics_save(g);
  jgraphics_scale(g, width, width);
  // Divided by the width because the scale multiplies it again: the lines are as thick as spacing
  // in the caller's units.
  jgraphics_set_line_width(g, spacing / width);
  for (double t = 0.; t < limit; t += step) {
    jgraphics_move_to(g, t, y);
    // Equal amounts left and down, each one height once scaled, make a line at 45 degrees.
    jgraphics_rel_line_to(g, -height / width, height / width);
    // Stroking also empties the path, so the lines do not pile up from one round to the next.
    jgraphics_stroke(g);
  }
  jgraphics_restore(g);
}

YOL_END_C
