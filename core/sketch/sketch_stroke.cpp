// The stroke classes of the drawing object: "sketch_stroke_line", a 3D line through a spline
// curve, and "sketch_stroke_basic2d", a 2D ribbon of variable width, colour and texture with an
// optional outline. Points and parameters gather until "endstroke" evaluates the curve and draws
// it into the current context.

#include <cmath>
#include <cstddef>

#include "sketch/sketch.h"
#include "sketch/sketch_stroke.h"
#include "spline_curve/spline_curve.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

#include "sketch/sketch_glapi.h"  // last: GL by its usual names

namespace {

// Null until sketch_stroke_init has run; the line class also serves as the mark that set-up is
// done.
t_class *s_line_class = nullptr, *s_ribbon_class = nullptr;
t_symbol *s_sym_segments, *s_sym_slices, *s_sym_order, *s_sym_color, *s_sym_alpha, *s_sym_outcolor,
    *s_sym_scale, *s_sym_closed, *s_sym_outline, *s_sym_texture;

// ---- Construction ----

t_sketch_stroke *stroke_make(t_class *c, bool ribbon) {
  auto *x = static_cast<t_sketch_stroke *>(object_alloc(c));
  if (!x) return nullptr;
  const t_atom_long dims = ribbon ? t_atom_long{STROKE_RIB_DIMS} : t_atom_long{STROKE_LINE_DIMS};
  // Ribbons start with their outline on.
  x->flags = ribbon ? STROKE_OUTLINE : 0;
  x->pointcount = 0;
  x->segments = 20;
  x->ribbon = ribbon;
  x->curve = spline_curve_new(dims, 3);
  x->tmpl = spline_point_new(dims, nullptr);
  // Both pointers are assigned before this check because object_free runs stroke_free, which reads
  // both fields whichever allocation failed.
  if (!x->curve || !x->tmpl) {
    object_free(x);
    return nullptr;
  }
  // Position interpolated; colour, width and texture constant until changed after a point.
  const t_atom_long positions = ribbon ? 2 : 3;
  // A degree of -1 marks a dimension as constant, and the rest of the code tests for a degree
  // above 0 to see whether it varies along the curve.
  for (t_atom_long d = positions; d < dims; ++d) x->curve->degrees[d] = -1;
  if (ribbon) {
    x->tmpl->values[STROKE_RIB_ALPHA] = 1.;
    x->tmpl->values[STROKE_RIB_OUTALPHA] = 1.;
    x->tmpl->values[STROKE_RIB_WIDTH] = 0.001;
  } else {
    // Red plus 3 is alpha: red, green, blue and alpha lie in consecutive dimensions, which the
    // colour code below relies on as well.
    x->tmpl->values[STROKE_LINE_RED + 3] = 1.;
  }
  return x;
}

void *line_new() { return stroke_make(s_line_class, false); }
void *ribbon_new() { return stroke_make(s_ribbon_class, true); }

void stroke_free(t_sketch_stroke *x) {
  spline_curve_free(x->curve);
  spline_point_free(x->tmpl);
  x->curve = nullptr;
  x->tmpl = nullptr;
}

// ---- Points and parameters ----

void stroke_point(t_sketch_stroke *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  // Coordinates that are not given keep the template's last values, so a 3D point sent with x and
  // y alone reuses the previous z. The colour, width and texture set so far go into the curve with
  // the point.
  const t_atom_long n = x->ribbon ? 2 : 3;
  for (t_atom_long i = 0; i < n && i < argc; ++i) x->tmpl->values[i] = atom_getfloat(argv + i);
  // The count rises only on success, since interpolate takes it as proof that the curve holds a
  // point.
  if (spline_curve_append(x->curve, x->tmpl) == 0) ++x->pointcount;
}

// Template dimensions first.. take the values given; answers how many were.
t_atom_long take_values(t_sketch_stroke *x, t_atom_long first, t_atom_long count, t_atom_long argc,
                        t_atom *argv) {
  t_atom_long given = 0;
  // Atom 0 is the parameter's name, so values start at atom 1. Fewer than count leave the
  // remaining dimensions alone: a colour of three numbers keeps its alpha.
  for (t_atom_long i = 0; i < count && 1 + i < argc; ++i, ++given)
    x->tmpl->values[first + i] = atom_getfloat(argv + 1 + i);
  return given;
}

// Once a point exists, changed dimensions are interpolated through the points that follow.
void interpolate(t_sketch_stroke *x, t_atom_long first, t_atom_long count) {
  // Before the first point a change just sets the constant value. After it, the dimensions take
  // the degree of x, so a colour sent between two points becomes a gradient instead of recolouring
  // the whole stroke.
  if (x->pointcount <= 0) return;
  for (t_atom_long d = first; d < first + count; ++d) x->curve->degrees[d] = x->curve->degrees[0];
}

void stroke_param(t_sketch_stroke *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv) return;
  t_symbol *name = atom_getsym(argv);
  const bool has = argc > 1;
  const t_atom_long colour = x->ribbon ? t_atom_long{STROKE_RIB_RED} : t_atom_long{STROKE_LINE_RED};
  if (name == s_sym_segments || name == s_sym_slices) {
    if (has) x->segments = atom_getlong(argv + 1);
    // Runs even when no value came; at least one segment is kept for the evaluation.
    if (x->segments < 1) x->segments = 1;
  } else if (name == s_sym_order) {
    // Held between 1 and 64. Constant dimensions keep their -1, and any that start varying later
    // copy the degree of x, so they pick up the new order too.
    t_atom_long k = has ? atom_getlong(argv + 1) : x->curve->degrees[0];
    k = k < 1 ? 1 : (k > 64 ? 64 : k);
    for (t_atom_long d = 0; d < x->curve->dimcount; ++d)
      if (x->curve->degrees[d] > 0) x->curve->degrees[d] = k;
  } else if (name == s_sym_color) {
    if (take_values(x, colour, 4, argc, argv)) interpolate(x, colour, 4);
    // Until an outline colour is given, the outline's values follow the fill's. An "outcolor" with
    // a single number therefore changes red and keeps the fill's green, blue and alpha.
    if (x->ribbon && !(x->flags & STROKE_OUTCOLOR))
      for (int i = 0; i < 4; ++i)
        x->tmpl->values[STROKE_RIB_OUTRED + i] = x->tmpl->values[STROKE_RIB_RED + i];
  } else if (name == s_sym_alpha) {
    if (has) x->tmpl->values[colour + 3] = atom_getfloat(argv + 1);
    // All four colour dimensions start varying together, though just alpha changed: the drawing
    // code looks at red's degree alone to decide for the whole colour.
    interpolate(x, colour, 4);
  } else if (!x->ribbon) {
    return;  // the rest are the ribbon's
  } else if (name == s_sym_outcolor) {
    x->flags |= STROKE_OUTCOLOR;
    if (take_values(x, STROKE_RIB_OUTRED, 4, argc, argv)) interpolate(x, STROKE_RIB_OUTRED, 4);
  } else if (name == s_sym_scale) {
    if (has) x->tmpl->values[STROKE_RIB_WIDTH] = atom_getfloat(argv + 1);
    interpolate(x, STROKE_RIB_WIDTH, 1);
  } else if (name == s_sym_closed) {
    // Two flags for two readers: the first makes the segment-wise outline skip its end lines, the
    // second tells the curve evaluation.
    x->flags |= STROKE_CLOSED;
    x->curve->flags |= SPLINE_CURVE_CLOSED;
  } else if (name == s_sym_outline) {
    // Without a value the outline setting is left as it is.
    if (has) {
      if (atom_getfloat(argv + 1) != 0)
        x->flags |= STROKE_OUTLINE;
      else
        x->flags &= ~static_cast<t_atom_long>(STROKE_OUTLINE);
    }
  } else if (name == s_sym_texture) {
    if (has) x->tmpl->values[STROKE_RIB_TEXTURE] = atom_getfloat(argv + 1);
    interpolate(x, STROKE_RIB_TEXTURE, 1);
  }
}

// ---- Drawing ----

// Sample i of a dimension: its own when interpolated, else its only one.
inline double at(const t_spline_samples &s, t_atom_long i) {
  // A constant dimension may come back with a single sample, so indexing it by i would read past
  // its end.
  return s.count > 1 ? s.samples[i] : s.samples[0];
}

void colour_of(const t_spline_samples *rgba, t_atom_long i) {
  sketch_glcalls()->color(static_cast<float>(at(rgba[0], i)), static_cast<float>(at(rgba[1], i)),
                          static_cast<float>(at(rgba[2], i)), static_cast<float>(at(rgba[3], i)));
}

void line_end(t_sketch_stroke *x) {
  // The result belongs to this function and is freed at the end; without one, nothing is drawn.
  // The points are not cleared here.
  t_spline_result *r = spline_curve_evaluate(x->curve, x->segments);
  if (!r) return;
  const t_sketch_glcalls *gl = sketch_glcalls();
  const t_spline_samples *p = r->dims, *rgba = r->dims + STROKE_LINE_RED;
  // Red stands for all four channels, which holds because "color" and "alpha" switch them to
  // varying as a group.
  const bool varying = x->curve->degrees[STROKE_LINE_RED] > 0;
  colour_of(rgba, 0);
  gl->begin(GL_LINE_STRIP);
  for (t_atom_long i = 0; i < p[0].count; ++i) {
    if (varying) colour_of(rgba, i);
    gl->vertex(static_cast<float>(p[0].samples[i]), static_cast<float>(p[1].samples[i]),
               static_cast<float>(p[2].samples[i]));
  }
  gl->end();
  spline_result_free(r);
}

// Borrows all its pointers: the samples belong to the spline result and the offsets to
// ribbon_end's buffer, so it must not be used after either is freed.
struct Ribbon {
  const t_sketch_glcalls *gl;
  const double *x, *y, *ox, *oy;
  const t_spline_samples *tex;
  bool textured;

  // The left (side -1) or right (side 1) edge point of sample i with the offset (dx, dy).
  void edge(t_atom_long i, int side, double dx, double dy) const {
    if (textured) gl->texcoord(static_cast<float>(at(*tex, i)), side < 0 ? 0.f : 1.f);
    // For a segment heading along +x with half width 0.5, the offset is (0, 0.5): side -1 lands at
    // y + 0.5, the left, and side 1 at y - 0.5, the right.
    gl->vertex(static_cast<float>(x[i] + side * dx), static_cast<float>(y[i] - side * dy), 0.f);
  }
};

void ribbon_end(t_sketch_stroke *x, t_sketch *) {
  t_spline_result *r = spline_curve_evaluate(x->curve, x->segments);
  if (!r) return;
  const t_atom_long n = r->dims[STROKE_RIB_X].count;
  // One block holds both offset arrays, ox in the first n doubles and oy in the next n, so a
  // single free releases them. Fewer than two samples make no segment, and the n - 2 index below
  // would be negative.
  double *ox = n >= 2 ? static_cast<double *>(sysmem_newptr(static_cast<t_ptr_size>(2 * n) * sizeof(double)))
                      : nullptr;
  if (!ox) {
    spline_result_free(r);
    return;
  }
  double *oy = ox + n;
  const t_atom_long *deg = x->curve->degrees;
  const double *px = r->dims[STROKE_RIB_X].samples, *py = r->dims[STROKE_RIB_Y].samples;
  const t_spline_samples &width = r->dims[STROKE_RIB_WIDTH];
  const t_spline_samples *fill = r->dims + STROKE_RIB_RED;
  const bool separate = (x->flags & STROKE_OUTCOLOR) != 0;
  // Without its own colour the outline reads the fill's samples, and its varying test follows the
  // fill's as well.
  const t_spline_samples *out = separate ? r->dims + STROKE_RIB_OUTRED : fill;
  const bool fill_varies = deg[STROKE_RIB_RED] > 0, width_varies = deg[STROKE_RIB_WIDTH] > 0;
  const bool out_varies = separate ? deg[STROKE_RIB_OUTRED] > 0 : fill_varies;
  const bool outline = (x->flags & STROKE_OUTLINE) != 0, closed = (x->flags & STROKE_CLOSED) != 0;

  // The offsets of the edges from the centre line, segment by segment.
  double ux = 1, uy = 0;
  for (t_atom_long i = 0; i + 1 < n; ++i) {
    const double dx = px[i + 1] - px[i], dy = py[i + 1] - py[i], len = std::sqrt(dx * dx + dy * dy);
    // A segment of zero length, from repeated points, has no direction of its own and keeps the
    // previous one; +x serves if it is the first.
    if (len != 0) {
      ux = dx / len;
      uy = dy / len;
    }
    const double h = (width_varies ? width.samples[i] : width.samples[0]) * 0.5;
    ox[i] = uy * h;
    oy[i] = ux * h;
  }
  // The last sample starts no segment, so it borrows the direction of the one before.
  ox[n - 1] = ox[n - 2];
  oy[n - 1] = oy[n - 2];
  if (width_varies) {
    const double w0 = width.samples[n - 2];
    // The borrowed offset was scaled with the previous sample's width, so it is rescaled by the
    // ratio: widths 0.2 then 0.1 turn an offset of 0.1 into 0.05. A previous width of 0 would
    // divide by zero, so the factor is 0 there.
    const double f = w0 != 0 ? width.samples[n - 1] / w0 : 0;
    ox[n - 1] *= f;
    oy[n - 1] *= f;
  }

  // The texture state is asked for once, here, because GL does not allow glIsEnabled between begin
  // and end.
  const Ribbon rib = {
      sketch_glcalls(), px, py, ox, oy, r->dims + STROKE_RIB_TEXTURE, glIsEnabled(GL_TEXTURE_2D) == GL_TRUE};
  const t_sketch_glcalls *gl = rib.gl;
  // A single strip works when the fill has one colour and any outline can share it without texture
  // or a colour of its own. Otherwise the ribbon is drawn segment by segment.
  if (!fill_varies && !(outline && (rib.textured || separate))) {
    // One strip over the samples, each between its two segments.
    auto mean = [&](t_atom_long i, const double *o) {
      // At an inner sample the offsets of the two adjoining segments are averaged, so the strip
      // bends smoothly: (0, 0.5) and (0.5, 0) at a right-angled turn give (0.25, 0.25). The end
      // samples use their own.
      return i > 0 && i < n - 1 ? (o[i - 1] + o[i]) * 0.5 : o[i];
    };
    colour_of(fill, 0);
    gl->begin(GL_TRIANGLE_STRIP);
    for (t_atom_long i = 0; i < n; ++i) {
      rib.edge(i, -1, mean(i, ox), mean(i, oy));
      rib.edge(i, 1, mean(i, ox), mean(i, oy));
    }
    gl->end();
    if (outline) {
      // Along the right edge and back along the left, so one loop traces the whole ribbon, with
      // both ends crossed.
      gl->begin(GL_LINE_LOOP);
      for (t_atom_long i = 0; i < n; ++i) rib.edge(i, 1, mean(i, ox), mean(i, oy));
      for (t_atom_long i = n - 1; i >= 0; --i) rib.edge(i, -1, mean(i, ox), mean(i, oy));
      gl->end();
    }
  } else {
    for (t_atom_long i = 0; i + 1 < n; ++i) {
      // Set again for every segment even when constant, because the outline drawn for the previous
      // segment may have left its own colour current.
      colour_of(fill, fill_varies ? i : 0);
      gl->begin(GL_TRIANGLE_STRIP);
      rib.edge(i, -1, ox[i], oy[i]);
      rib.edge(i, 1, ox[i], oy[i]);
      if (fill_varies) colour_of(fill, i + 1);
      // The far end uses sample i + 1's offsets, the same ones the next segment starts from, so
      // neighbouring quads share an edge without averaging.
      rib.edge(i + 1, -1, ox[i + 1], oy[i + 1]);
      rib.edge(i + 1, 1, ox[i + 1], oy[i + 1]);
      gl->end();
      if (!outline) continue;
      colour_of(out, out_varies ? i : 0);
      // The line across the start is drawn once, with the first segment, and left out on a closed
      // stroke; its counterpart across the end follows after the loop.
      if (i == 0 && !closed) {
        gl->begin(GL_LINES);
        rib.edge(0, -1, ox[0], oy[0]);
        rib.edge(0, 1, ox[0], oy[0]);
        gl->end();
      }
      gl->begin(GL_LINES);
      for (int side = -1; side <= 1; side += 2) {
        // The colour goes back to sample i for the second side, since the first side left it at i
        // + 1.
        if (out_varies) colour_of(out, i);
        rib.edge(i, side, ox[i], oy[i]);
        if (out_varies) colour_of(out, i + 1);
        rib.edge(i + 1, side, ox[i + 1], oy[i + 1]);
      }
      gl->end();
    }
    if (outline && !closed) {
      colour_of(out, out_varies ? n - 1 : 0);
      gl->begin(GL_LINES);
      rib.edge(n - 1, -1, ox[n - 1], oy[n - 1]);
      rib.edge(n - 1, 1, ox[n - 1], oy[n - 1]);
      gl->end();
      const GLenum err = glGetError();
      if (err != GL_NO_ERROR) sketch_gl_post_error("YOWSER2", err);
    }
  }
  // Releases oy as well, which points into the same block.
  sysmem_freeptr(ox);
  spline_result_free(r);
}

void stroke_end(t_sketch_stroke *x) {
  if (x->ribbon)
    ribbon_end(x, nullptr);
  else
    line_end(x);
}

t_class *stroke_class(const char *name, void *(*make)()) {
  t_class *c =
      class_new(name, yol_method(make), yol_method(stroke_free), sizeof(t_sketch_stroke), nullptr, 0);
  if (!c) return nullptr;
  // Tells the class where the obex field sits in the structure, so it must be set before any
  // instance is made.
  class_obexoffset_set(c, static_cast<t_atom_long>(offsetof(t_sketch_stroke, obex)));
  class_addmethod(c, yol_method(stroke_point), "strokepoint", A_GIMME, 0);
  class_addmethod(c, yol_method(stroke_param), "strokeparam", A_GIMME, 0);
  class_addmethod(c, yol_method(stroke_end), "endstroke", A_CANT, 0);
  class_register(CLASS_NOBOX, c);
  return c;
}

}  // namespace

YOL_BEGIN_C

void sketch_stroke_init(void) {
  // Later calls do nothing. If the line class could not be made, its pointer is still null and the
  // next call tries again.
  if (s_line_class) return;
  s_sym_segments = gensym("segments");
  s_sym_slices = gensym("slices");
  s_sym_order = gensym("order");
  s_sym_color = gensym("color");
  s_sym_alpha = gensym("alpha");
  s_sym_outcolor = gensym("outcolor");
  s_sym_scale = gensym("scale");
  s_sym_closed = gensym("closed");
  s_sym_outline = gensym("outline");
  s_sym_texture = gensym("texture");
  s_line_class = stroke_class("sketch_stroke_line", line_new);
  s_ribbon_class = stroke_class("sketch_stroke_basic2d", ribbon_new);
}

YOL_END_C
