// The graphics demonstration box ("jgraphics_tester" in "box"): paints one chosen drawing of the
// graphics layer under a transform set by messages, over an optional solid or gradient background,
// shows a picture or SVG file read from disk, and sets its cursor on mouse entry.
#include "yol/jgraphics_tester.h"

#include <cctype>
#include <cstddef>
#include <cstring>

#include "graphicstester/tester_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_filedialog.h"
#include "yol/ext_locate.h"
#include "yol/ext_object.h"
#include "yol/ext_qelem.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jgraphics_utils.h"
#include "yol/jpatcher_api.h"

namespace {

// Messages store settings in the box object, and m_paint reads them when a view is painted: the
// matrix first, then the background pattern, then the chosen snippet on top. A gradient is kept as
// points and a list of colour stops, from which rebuild_gradient makes the pattern, so points and
// stops may arrive in either order. File reading is deferred and ends by swapping in the new
// picture or drawing together with the snippet that shows it. The class must be registered before
// a box is made, since the constructor allocates from s_tester_class.
t_class *s_tester_class = nullptr;

constexpr t_atom_long kCreationFlags = 329;
// Cursor choices from 0 up are passed on as cursor types; this one selects the circle drawn in
// m_mouseenter, and other negative values leave the cursor alone.
constexpr t_atom_long kCircleCursor = -2;
constexpr double kDegrees = 3.14159265358979323846 / 180;

t_object *obj(t_jgraphics_tester *x) { return reinterpret_cast<t_object *>(x); }
void redraw(t_jgraphics_tester *x) { jbox_redraw(&x->b); }

// The numbers of a message from index i, missing ones the defaults.
double arg(t_atom_long argc, t_atom *argv, t_atom_long i, double def) {
  return i < argc ? atom_getfloat(argv + i) : def;
}

// Clearing the pointer matters as much as the destroy: m_paint takes a non-null pattern as a
// background to draw, and the free function destroys whatever is still stored.
void destroy_pattern(t_jgraphics_tester *x) {
  jgraphics_pattern_destroy(x->pattern);
  x->pattern = nullptr;
}

// The gradient from the stored points and stops: none with fewer than two stops.
void rebuild_gradient(t_jgraphics_tester *x) {
  // The old pattern goes before the stop count is checked, so dropping below two stops also
  // removes the gradient on show. The stored points stay, ready for when enough stops exist.
  destroy_pattern(x);
  if (x->stopcount < 2) return;
  // Kind 0 is linear and uses just the two points; the other kind is radial and also takes a
  // radius for each point.
  x->pattern = x->gradientkind == 0
                   ? jgraphics_pattern_create_linear(x->x0, x->y0, x->x1, x->y1)
                   : jgraphics_pattern_create_radial(x->x0, x->y0, x->r0, x->x1, x->y1, x->r1);
  for (t_atom_long i = 0; i < x->stopcount; ++i) {
    const t_jgraphics_tester_stop &s = x->stops[i];
    jgraphics_pattern_add_color_stop_rgba(x->pattern, s.offset, s.red, s.green, s.blue, s.alpha);
  }
  redraw(x);
}

// Stored only; the cursor changes at the next mouse entry.
void m_setmouse(t_jgraphics_tester *x, t_atom_long choice) { x->cursor = choice; }

void m_mouseenter(t_jgraphics_tester *x, t_object *view, t_pt, t_atom_long) {
  if (x->cursor >= 0) {
    jmouse_setcursor(view, obj(x), static_cast<t_jmouse_cursortype>(x->cursor));
  } else if (x->cursor == kCircleCursor) {
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 32, 32);
    t_jgraphics *g = jgraphics_create(s);
    // Radius 15 about the centre of a 32 x 32 surface spans 1 to 31, and the outline of width 1
    // adds half a unit, reaching 0.5 to 31.5, so it is not cut off at the edges.
    jgraphics_arc(g, 16, 16, 15, 0, 2 * 3.14159265358979323846);
    jgraphics_set_source_rgba(g, 0.8, 0.1, 0.1, 0.5);
    // The path is kept after filling because the stroke below outlines the same circle.
    jgraphics_fill_preserve(g);
    jgraphics_set_source_rgba(g, 0, 0, 0, 1);
    jgraphics_set_line_width(g, 1);
    jgraphics_stroke(g);
    // The hot spot 16, 16 is the centre of the circle.
    jmouse_setcursor_surface(view, obj(x), s, 16, 16);
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
  }
}

bool ends_with_svg(const char *name) {
  const size_t n = std::strlen(name);
  // Something must stand before the extension: ".svg" alone has length 4 and is refused, while
  // "a.SVG" has length 5 and passes, as case is ignored.
  if (n <= 4) return false;
  const char *end = name + n - 4;
  // The cast keeps bytes above 127 from reaching tolower as negative values, for which its
  // behaviour is undefined.
  return end[0] == '.' && std::tolower(static_cast<unsigned char>(end[1])) == 's' &&
         std::tolower(static_cast<unsigned char>(end[2])) == 'v' &&
         std::tolower(static_cast<unsigned char>(end[3])) == 'g';
}

// The deferred read: the file by name in the search path, or the one the open dialog gives.
void read_deferred(t_jgraphics_tester *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  char name[YOL_PATH_CHARS] = {0};
  short path = 0;
  t_fourcc type = 0;
  bool found;
  if (argc > 0 && atom_gettype(argv) == A_SYM) {
    // Copies at most one byte less than the buffer, which starts zeroed, so a longer name is cut
    // but still terminated.
    std::strncpy(name, atom_getsym(argv)->s_name, sizeof name - 1);
    found = locatefile_extended(name, &path, &type, nullptr, 0) == 0;
  } else {
    found = open_dialog(name, &path, &type, nullptr, 0) == 0;
  }
  if (!found) return;
  if (ends_with_svg(name)) {
    // The old drawing is released only once the new one exists, so a file that fails to load
    // leaves the previous drawing and snippet in place. The picture branch below follows the same
    // rule.
    if (t_jsvg *svg = jsvg_create_from_file(name, path)) {
      jsvg_destroy(x->svg);
      x->svg = svg;
      x->snippet = jgraphics_tester_svg;
    }
  } else if (t_jsurface *picture = jgraphics_image_surface_create_from_file(name, path)) {
    jgraphics_surface_destroy(x->picture);
    x->picture = picture;
    x->snippet = jgraphics_tester_picture;
  }
  redraw(x);
}

void m_read(t_jgraphics_tester *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  // The deferred read looks at the first atom alone, so at most one is passed on; this also keeps
  // the count within a short, whatever the length of the message.
  defer_low(x, yol_method(read_deferred), s, static_cast<short>(argc > 1 ? 1 : argc), argv);
}

void m_paint(t_jgraphics_tester *x, t_object *view) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  if (!g) return;
  t_rect r = {};
  jbox_get_rect_for_view(obj(x), view, &r);
  t_jmatrix m = x->transform;
  // With autoscale on, the box size goes into the matrix and the snippet is told that its area is
  // 1 x 1. In a 128 x 128 box with an identity transform, a snippet's point 0.5, 0.5 lands at 64,
  // 64. With it off, the snippet gets the real width and height and does its own sizing.
  if (x->autoscale) {
    t_jmatrix scale;
    jgraphics_matrix_init_scale(&scale, r.width, r.height);
    jgraphics_matrix_multiply(&m, &scale, &x->transform);
  }
  jgraphics_set_matrix(g, &m);
  if (x->pattern) {
    // Set at each paint, so the pattern messages need only change patterntransform and redraw,
    // without making the pattern again.
    jgraphics_pattern_set_matrix(x->pattern, &x->patterntransform);
    jgraphics_set_source(g, x->pattern);
    jgraphics_paint(g);
  }
  if (x->snippet) {
    jgraphics_set_source_rgb(g, 0, 0, 0);
    // A snippet receives just the context and a size, so it reaches the box's own data through
    // this global. The earlier value is put back afterwards, so a paint that happens inside
    // another does not leave the outer one with the wrong box.
    t_jgraphics_tester *outer = g_jgraphics_tester_current;
    g_jgraphics_tester_current = x;
    if (x->autoscale)
      x->snippet(g, 1, 1);
    else
      x->snippet(g, r.width, r.height);
    g_jgraphics_tester_current = outer;
  }
}

// ---- Transforms -----------------------------------------------------------------------------------------

void rotate_about(t_jmatrix *m, double degrees, double cx, double cy) {
  jgraphics_matrix_translate(m, -cx, -cy);
  jgraphics_matrix_rotate(m, degrees * kDegrees);
  jgraphics_matrix_translate(m, cx, cy);
}

void m_identity(t_jgraphics_tester *x) {
  jgraphics_matrix_init_identity(&x->transform);
  redraw(x);
}
// Changes build up on the stored matrix instead of replacing it: from identity, two messages of 10
// 0 move the drawing by 20. The identity message starts afresh. Rotation, scaling and the
// pattern's own matrix work the same way.
void m_translate(t_jgraphics_tester *x, double tx, double ty) {
  jgraphics_matrix_translate(&x->transform, tx, ty);
  redraw(x);
}
void m_rotate(t_jgraphics_tester *x, double degrees, double cx, double cy) {
  rotate_about(&x->transform, degrees, cx, cy);
  redraw(x);
}
void m_scale(t_jgraphics_tester *x, double sx, double sy) {
  jgraphics_matrix_scale(&x->transform, sx, sy);
  redraw(x);
}
void m_patternidentity(t_jgraphics_tester *x) {
  jgraphics_matrix_init_identity(&x->patterntransform);
  redraw(x);
}
void m_patterntranslate(t_jgraphics_tester *x, double tx, double ty) {
  jgraphics_matrix_translate(&x->patterntransform, tx, ty);
  redraw(x);
}
void m_patternrotate(t_jgraphics_tester *x, double degrees) {
  rotate_about(&x->patterntransform, degrees, 0, 0);
  redraw(x);
}
void m_patternscale(t_jgraphics_tester *x, double sx, double sy) {
  jgraphics_matrix_scale(&x->patterntransform, sx, sy);
  redraw(x);
}

// ---- Background -----------------------------------------------------------------------------------------

void m_setpattern(t_jgraphics_tester *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  // An empty message keeps the current background; with at least one atom the old pattern is
  // dropped before the new one is chosen.
  if (argc < 1) return;
  destroy_pattern(x);
  if (atom_gettype(argv) == A_FLOAT) {
    // Missing colour parts are 0 and a missing alpha is 1, so 0.5 0.2 gives red 0.5, green 0.2,
    // blue 0, opaque.
    x->pattern = jgraphics_pattern_create_rgba(arg(argc, argv, 0, 0), arg(argc, argv, 1, 0),
                                               arg(argc, argv, 2, 0), arg(argc, argv, 3, 1));
  } else if (atom_gettype(argv) == A_SYM && atom_getsym(argv) == gensym("linear")) {
    // The points are stored even if there are too few stops to show a gradient yet; a later
    // addcolorstop then uses them.
    x->x0 = arg(argc, argv, 1, 0), x->y0 = arg(argc, argv, 2, 0);
    x->x1 = arg(argc, argv, 3, 0), x->y1 = arg(argc, argv, 4, 0);
    x->gradientkind = 0;
    rebuild_gradient(x);
  } else if (atom_gettype(argv) == A_SYM && atom_getsym(argv) == gensym("radial")) {
    // Each centre is followed by its radius: radial 64 64 0 64 64 50 runs from radius 0 to radius
    // 50 about 64, 64. A missing radius is 1, a missing coordinate 0.
    x->x0 = arg(argc, argv, 1, 0), x->y0 = arg(argc, argv, 2, 0), x->r0 = arg(argc, argv, 3, 1);
    x->x1 = arg(argc, argv, 4, 0), x->y1 = arg(argc, argv, 5, 0), x->r1 = arg(argc, argv, 6, 1);
    x->gradientkind = 1;
    rebuild_gradient(x);
  }
  redraw(x);
}

void m_addcolorstop(t_jgraphics_tester *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  // The block grows by one stop per message, so its size always matches the count. The stored
  // pointer and the count change only after the allocation has succeeded.
  const auto bytes =
      static_cast<t_ptr_size>(sizeof(t_jgraphics_tester_stop) * static_cast<size_t>(x->stopcount + 1));
  auto *stops = static_cast<t_jgraphics_tester_stop *>(x->stops ? sysmem_resizeptr(x->stops, bytes)
                                                                : sysmem_newptr(bytes));
  if (!stops) return;
  x->stops = stops;
  x->stops[x->stopcount++] = {arg(argc, argv, 0, 0), arg(argc, argv, 1, 0), arg(argc, argv, 2, 0),
                              arg(argc, argv, 3, 0), arg(argc, argv, 4, 1)};
  // This replaces whatever pattern is in place, a solid colour included, by the gradient of the
  // stored points, or by none while there is a single stop.
  rebuild_gradient(x);
}

void free_stops(t_jgraphics_tester *x) {
  if (x->stops) sysmem_freeptr(x->stops);
  x->stops = nullptr;
  x->stopcount = 0;
}

void m_clearcolorstops(t_jgraphics_tester *x) {
  free_stops(x);
  const t_atom_long type = x->pattern ? jgraphics_pattern_get_type(x->pattern) : -1;
  // With the count now 0, rebuilding just removes the gradient. A solid colour does not depend on
  // the stops and is left as it is.
  if (type == JGRAPHICS_PATTERN_TYPE_LINEAR || type == JGRAPHICS_PATTERN_TYPE_RADIAL) rebuild_gradient(x);
}

// ---- Settings -------------------------------------------------------------------------------------------

void m_autoscale(t_jgraphics_tester *x, t_atom_long on) {
  x->autoscale = on;
  redraw(x);
}

void m_size(t_jgraphics_tester *x, t_atom_long w, t_atom_long h) {
  const t_size size = {static_cast<double>(w), static_cast<double>(h)};
  jbox_set_size(obj(x), &size);
}

// One instance per parameter message, because the method is handed the value but not the name of
// the message that sent it.
template <int N>
void m_param(t_jgraphics_tester *x, double v) {
  x->param[N] = v;
  redraw(x);
}

void m_int(t_jgraphics_tester *x, t_atom_long n) {
  // A number outside the table keeps the current snippet.
  if (n >= 0 && n < JGRAPHICS_TESTER_SNIPPETS) x->snippet = g_jgraphics_tester_snippets[n];
  redraw(x);
}

void m_paintmeth(t_jgraphics_tester *x, t_symbol *s) {
  // Any name but "rectangle" clears the snippet, and the box then paints its background alone.
  x->snippet = s == gensym("rectangle") ? g_jgraphics_tester_snippets[0] : nullptr;
  redraw(x);
}

// ---- Life -------------------------------------------------------------------------------------------------

void *jgraphics_tester_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  auto *x = static_cast<t_jgraphics_tester *>(object_alloc(s_tester_class));
  if (!x) return nullptr;
  if (jbox_new(&x->b, kCreationFlags, argc, argv) != 0) {
    object_free(x);
    return nullptr;
  }
  x->b.b_firstin = obj(x);
  // Neither a cursor type nor the circle, so mouse entry changes nothing until a setmouse message
  // arrives.
  x->cursor = -1;
  // Both matrices need a real starting value, as the messages modify them in place and painting
  // applies them directly. Fields not set here keep what object_alloc left, and the methods read a
  // null pattern, snippet or stop list as absent.
  jgraphics_matrix_init_identity(&x->transform);
  jgraphics_matrix_init_identity(&x->patterntransform);
  jbox_ready(&x->b);
  return x;
}

void jgraphics_tester_free(t_jgraphics_tester *x) {
  jbox_free(&x->b);
  jgraphics_pattern_destroy(x->pattern);
  jgraphics_surface_destroy(x->picture);
  jsvg_destroy(x->svg);
  // Frees the list directly instead of going through m_clearcolorstops, which may rebuild a
  // pattern that has just been destroyed.
  free_stops(x);
}

}  // namespace

YOL_BEGIN_C

void jgraphics_tester_initclass(void) {
  // A second call returns here, so the class is registered once.
  if (s_tester_class) return;
  t_class *c = class_new("jgraphics_tester", yol_method(jgraphics_tester_new),
                         yol_method(jgraphics_tester_free), sizeof(t_jgraphics_tester), nullptr, A_GIMME, 0);
  jbox_initclass(c, 0);
  class_addmethod(c, yol_method(m_setmouse), "setmouse", A_LONG, 0);
  class_addmethod(c, yol_method(m_mouseenter), "mouseenter", A_CANT, 0);
  class_addmethod(c, yol_method(m_read), "read", A_GIMME, 0);
  class_addmethod(c, yol_method(m_paint), "paint", A_CANT, 0);
  class_addmethod(c, yol_method(m_identity), "identity", 0);
  class_addmethod(c, yol_method(m_translate), "translate", A_DEFFLOAT, A_DEFFLOAT, 0);
  class_addmethod(c, yol_method(m_rotate), "rotate", A_DEFFLOAT, A_DEFFLOAT, A_DEFFLOAT, 0);
  class_addmethod(c, yol_method(m_scale), "scale", A_DEFFLOAT, A_DEFFLOAT, 0);
  class_addmethod(c, yol_method(m_patternidentity), "patternidentity", 0);
  class_addmethod(c, yol_method(m_patterntranslate), "patterntranslate", A_DEFFLOAT, A_DEFFLOAT, 0);
  class_addmethod(c, yol_method(m_patternrotate), "patternrotate", A_DEFFLOAT, 0);
  class_addmethod(c, yol_method(m_patternscale), "patternscale", A_DEFFLOAT, A_DEFFLOAT, 0);
  class_addmethod(c, yol_method(m_setpattern), "setpattern", A_GIMME, 0);
  class_addmethod(c, yol_method(m_addcolorstop), "addcolorstop", A_GIMME, 0);
  class_addmethod(c, yol_method(m_clearcolorstops), "clearcolorstops", 0);
  class_addmethod(c, yol_method(m_autoscale), "autoscale", A_LONG, 0);
  class_addmethod(c, yol_method(m_size), "size", A_LONG, A_LONG, 0);
  // Message names count from 1 and the array from 0: param1 writes param[0], param4 writes
  // param[3].
  class_addmethod(c, yol_method(m_param<0>), "param1", A_FLOAT, 0);
  class_addmethod(c, yol_method(m_param<1>), "param2", A_FLOAT, 0);
  class_addmethod(c, yol_method(m_param<2>), "param3", A_FLOAT, 0);
  class_addmethod(c, yol_method(m_param<3>), "param4", A_FLOAT, 0);
  class_addmethod(c, yol_method(m_int), "int", A_LONG, 0);
  class_addmethod(c, yol_method(m_paintmeth), "paintmeth", A_SYM, 0);
  class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 128. 128.");
  class_register(CLASS_BOX, c);
  s_tester_class = c;
}

YOL_END_C
