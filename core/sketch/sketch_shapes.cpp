// The drawing object's shapes: the pen and its points and lines, triangles and quadrilaterals with
// their normals, circles and ellipses, and the tessellated plane, rounded plane, cube, sphere,
// cylinder and torus with normals and texture coordinates, drawn at once in immediate mode.

#include <cmath>

#include "sketch/sketch.h"
#include "yol/commonsyms.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"

#include "sketch/sketch_glapi.h"  // last: GL by its usual names

namespace {

constexpr double kPi = 3.141592653589793;

// Thin wrappers give the table plain C++ function pointers, so the GL entry points' own calling
// convention never has to match the table's types.
void gl_begin(unsigned int mode) { glBegin(mode); }
void gl_end(void) { glEnd(); }
void gl_normal(float x, float y, float z) { glNormal3f(x, y, z); }
void gl_texcoord(float s, float t) { glTexCoord2f(s, t); }
void gl_vertex(float x, float y, float z) { glVertex3f(x, y, z); }
void gl_color(float r, float g, float b, float a) { glColor4f(r, g, b, a); }

// The initialisers are positional: begin, end, normal, texcoord, vertex, colour must stay in the
// order of the table's fields. Normal, texcoord and vertex share one signature style, so a swap of
// normal and vertex would still compile.
const t_sketch_glcalls s_gl = {gl_begin, gl_end, gl_normal, gl_texcoord, gl_vertex, gl_color};
// The table in force. Vertices, normals and colours go through this pointer, while the matrix
// calls of PlacedFrame go straight to GL, so a replacement table receives coordinates in the
// shape's local frame, before pen and orientation are applied.
const t_sketch_glcalls *s_calls = &s_gl;

// Filled by sketch_shapes_addmethods. A handler shared by a solid and a frame message compares the
// message name it was sent with these by pointer.
t_symbol *s_sym_framecircle, *s_sym_frameellipse, *s_sym_frametri, *s_sym_framequad;

// The words of "shapeprim" (the kernel's common symbols, taken at class set-up); anything else is a
// quad strip.
struct t_shapeprim {
  t_symbol *sym;
  GLenum prim;
};
// Filled once at class set-up; its size of 12 is repeated in the array and the copy loop there,
// and the three must change together.
t_shapeprim s_shapeprims[12];

// Degrees to radians: 90 gives 2 * 90 * pi / 360 = pi / 2.
inline double rad(double deg) { return 2. * deg * kPi / 360.; }

// One vertex with its normal and texture coordinate.
inline void emit(double nx, double ny, double nz, double s, double t, double x, double y, double z) {
  // The vertex call must come last: GL attaches the current normal and texture coordinate at the
  // moment a vertex is issued, so attributes set after it would land on the next vertex.
  s_calls->normal(static_cast<float>(nx), static_cast<float>(ny), static_cast<float>(nz));
  s_calls->texcoord(static_cast<float>(s), static_cast<float>(t));
  s_calls->vertex(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

// A dimension: the atom at position i as a double, or the default.
double dim(t_atom_long argc, t_atom *argv, t_atom_long i, double dflt) {
  // The by-value parameter doubles as the output slot: it holds the default going in, and whatever
  // it holds after the call is the answer. Callers chain defaults by passing an earlier dimension
  // here.
  atom_arg_getdouble(&dflt, i, argc, argv);
  return dflt;
}

// The end-of-block step, then whether there is a context to draw in.
bool drawing(t_sketch *x) {
  // This has a side effect, so its place in a condition matters. The tessellated shapes test their
  // slice counts first, and with a count below 1 they return without ending the open block.
  sketch_glend(x);
  return sketch_enforcecontext(x) != 0;
}

// The local frame of the placed shapes: at the pen, turned by the orientation.
struct PlacedFrame {
  // GL applies the last transform first: a vertex is turned about z, then y, then x, and then
  // moved to the pen. Angles are in degrees. The matrix mode stays at modelview afterwards.
  // Construct it after drawing() has succeeded, since these calls need a context, and as a named
  // local, because a temporary would pop the matrix before the first vertex.
  explicit PlacedFrame(const t_sketch *x) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glTranslatef(x->pen[0], x->pen[1], x->pen[2]);
    glRotatef(x->shapeorient[0], 1.f, 0.f, 0.f);
    glRotatef(x->shapeorient[1], 0.f, 1.f, 0.f);
    glRotatef(x->shapeorient[2], 0.f, 0.f, 1.f);
  }
  ~PlacedFrame() { glPopMatrix(); }
  // A copy would pop the matrix a second time for a single push.
  PlacedFrame(const PlacedFrame &) = delete;
  PlacedFrame &operator=(const PlacedFrame &) = delete;
};

// Row strips: one block of the primitive per row, each column giving the vertex on the row's
// upper edge (v = i / rows) and then the one on its lower edge. point(u, v, row, col, edge) emits
// one vertex; angles that the shape sweeps are its own.
template <typename F>
void row_strips(GLenum prim, t_atom_long rows, t_atom_long cols, F &&point) {
  // Both counts must be at least 1, as they are divisors; the callers check this. A block holds 2
  // * (cols + 1) vertices: 2 rows of 4 columns give two blocks of 10, with v going 0 to 0.5 and
  // then 0.5 to 1. Vertices alternate upper, lower, which is the order strip primitives expect.
  for (t_atom_long i = 0; i < rows; ++i) {
    s_calls->begin(prim);
    for (t_atom_long j = 0; j <= cols; ++j) {
      const double u = static_cast<double>(j) / static_cast<double>(cols);
      point(u, static_cast<double>(i) / static_cast<double>(rows), i, j, 0);
      point(u, static_cast<double>(i + 1) / static_cast<double>(rows), i, j, 1);
    }
    s_calls->end();
  }
}

#define SHAPE(name) void name(t_sketch *x, t_symbol *s, t_atom_long argc, t_atom *argv)

// ---- The pen, points and lines ----

void line(const float *a, const float *b) {
  // The end points are used as given, without PlacedFrame: the pen messages work in the object's
  // own coordinates and ignore the orientation.
  s_calls->begin(GL_LINES);
  s_calls->vertex(a[0], a[1], a[2]);
  s_calls->vertex(b[0], b[1], b[2]);
  s_calls->end();
}

// Relative move: the values are added to the pen and nothing is drawn, so no context is needed.
SHAPE(c_move) {
  (void)s;
  float d[3];
  point_3d_atom_read(d, 0, argc, argv);
  for (int i = 0; i < 3; ++i) x->pen[i] += d[i];
}

SHAPE(c_moveto) {
  (void)s;
  // Absolute move: the values are read straight into the pen.
  point_3d_atom_read(x->pen, 0, argc, argv);
}

SHAPE(c_point) {
  (void)s;
  float p[3];
  point_3d_atom_read(p, 0, argc, argv);
  if (drawing(x)) {
    s_calls->begin(GL_POINTS);
    s_calls->vertex(p[0], p[1], p[2]);
    s_calls->end();
  }
  // The pen moves even when there was no context to draw in, so later relative messages start from
  // the same place either way. The line messages below keep the same rule.
  for (int i = 0; i < 3; ++i) x->pen[i] = p[i];
}

SHAPE(c_line) {
  (void)s;
  float d[3], end[3];
  point_3d_atom_read(d, 0, argc, argv);
  // The end is worked out before the pen changes, since the pen is still needed as the line's
  // start. With the pen at (1, 0, 0), the values 0 2 0 draw to (1, 2, 0) and leave the pen there.
  for (int i = 0; i < 3; ++i) end[i] = x->pen[i] + d[i];
  if (drawing(x)) line(x->pen, end);
  for (int i = 0; i < 3; ++i) x->pen[i] = end[i];
}

SHAPE(c_lineto) {
  (void)s;
  float p[3];
  point_3d_atom_read(p, 0, argc, argv);
  if (drawing(x)) line(x->pen, p);
  for (int i = 0; i < 3; ++i) x->pen[i] = p[i];
}

SHAPE(c_linesegment) {
  (void)s;
  // Two absolute points, atoms 0 to 2 and 3 to 5. The pen's old position plays no part; it ends on
  // the second point.
  float p[6];
  point_3d_atom_read(p, 0, argc, argv);
  point_3d_atom_read(p + 3, 3, argc, argv);
  if (drawing(x)) line(p, p + 3);
  for (int i = 0; i < 3; ++i) x->pen[i] = p[3 + i];
}

// ---- Triangles and quadrilaterals ----

// The corners in order, each after its normal (when the shape flag is set).
void polygon(const t_sketch *x, GLenum prim, const float (*p)[3], const float (*n)[3], int count) {
  // With the shape flag clear, the normals are not read and GL's current normal stays in force for
  // these vertices.
  s_calls->begin(prim);
  for (int i = 0; i < count; ++i) {
    if (x->shapeflag) s_calls->normal(n[i][0], n[i][1], n[i][2]);
    s_calls->vertex(p[i][0], p[i][1], p[i][2]);
  }
  s_calls->end();
}

SHAPE(c_tri) {
  float p[3][3], n[3][3];
  for (int i = 0; i < 3; ++i) point_3d_atom_read(p[i], 3 * i, argc, argv);
  // A triangle is flat, so one normal, taken at corner 0 between its neighbours 2 and 1, is copied
  // to the other two corners.
  point_3d_calc_normal(n[0], p[2], p[0], p[1]);
  for (int i = 1; i < 3; ++i)
    for (int k = 0; k < 3; ++k) n[i][k] = n[0][k];
  // Both messages share this handler; the name it was sent under picks outline or fill. The pen
  // then ends on the last corner, drawn or not.
  if (drawing(x)) polygon(x, s == s_sym_frametri ? GL_LINE_LOOP : GL_TRIANGLES, p, n, 3);
  for (int i = 0; i < 3; ++i) x->pen[i] = p[2][i];
}

SHAPE(c_quad) {
  float p[4][3], n[4][3];
  for (int i = 0; i < 4; ++i) point_3d_atom_read(p[i], 3 * i, argc, argv);
  // Each corner gets its own normal from the corner before it, itself and the one after, wrapping
  // round: corner 0 uses 3, 0, 1 and corner 3 uses 2, 3, 0. The four points need not lie in one
  // plane, so the normals can differ.
  for (int i = 0; i < 4; ++i) point_3d_calc_normal(n[i], p[(i + 3) % 4], p[i], p[(i + 1) % 4]);
  if (drawing(x)) polygon(x, s == s_sym_framequad ? GL_LINE_LOOP : GL_QUADS, p, n, 4);
  for (int i = 0; i < 3; ++i) x->pen[i] = p[3][i];
}

// ---- Circles and ellipses ----

void ellipse(t_sketch *x, bool frame, double rx, double ry, double start, double end) {
  // The first slice count is the number of arc steps. Below 1 nothing is drawn, which also keeps
  // it from dividing by zero.
  const t_atom_long n = x->shapeslice[0];
  if (n < 1 || !drawing(x)) return;
  const PlacedFrame frame_(x);
  // The angle advances by a fixed signed step: 20 slices over 0 to 360 degrees give 18 degrees
  // each, and an end below the start sweeps the other way.
  const double step = (rad(end) - rad(start)) / static_cast<double>(n);
  // The outline is a strip, not a loop, so a partial arc is left open rather than closed by a
  // chord. A full turn closes because its last point falls back on the first.
  s_calls->begin(frame ? GL_LINE_STRIP : GL_TRIANGLE_FAN);
  if (!frame) {
    if (x->shapeflag) s_calls->normal(0.f, 0.f, 1.f);
    s_calls->vertex(0.f, 0.f, 0.f);
  }
  double a = rad(start);
  // The bound is inclusive: n steps need n + 1 rim points, or the last slice would be missing.
  for (t_atom_long i = 0; i <= n; ++i, a += step) {
    if (x->shapeflag) s_calls->normal(0.f, 0.f, 1.f);
    s_calls->vertex(static_cast<float>(rx * std::cos(a)), static_cast<float>(ry * std::sin(a)), 0.f);
  }
  s_calls->end();
}

SHAPE(c_circle) {
  // Radius, start and end angle in degrees; the ellipse takes a second radius, defaulting to the
  // first, so its angles sit one place later.
  const double r = dim(argc, argv, 0, 1.);
  ellipse(x, s == s_sym_framecircle, r, r, dim(argc, argv, 1, 0.), dim(argc, argv, 2, 360.));
}

SHAPE(c_ellipse) {
  const double rx = dim(argc, argv, 0, 1.), ry = dim(argc, argv, 1, rx);
  ellipse(x, s == s_sym_frameellipse, rx, ry, dim(argc, argv, 2, 0.), dim(argc, argv, 3, 360.));
}

// ---- Tessellated shapes ----

SHAPE(c_plane) {
  (void)s;
  // Half extents: a0 is half the top width, a1 half the left height, a2 half the bottom width and
  // a3 half the right height. One value of 1 gives a square from -1 to 1; a different a2 gives a
  // trapezium.
  const double a0 = dim(argc, argv, 0, 1.), a1 = dim(argc, argv, 1, a0);
  const double a2 = dim(argc, argv, 2, a0), a3 = dim(argc, argv, 3, a1);
  const t_atom_long cols = x->shapeslice[0], rows = x->shapeslice[1];
  if (cols < 1 || rows < 1 || !drawing(x)) return;
  const PlacedFrame frame(x);
  // Corners top-left, top-right, bottom-left, bottom-right.
  const double tl[2] = {-a0, a1}, tr[2] = {a0, a3}, bl[2] = {-a2, -a1}, br[2] = {a2, -a3};
  row_strips(static_cast<GLenum>(x->shapeprim), rows, cols,
             [&](double u, double v, t_atom_long, t_atom_long, int) {
               // Bilinear weights of the four corners, summing to 1: at u = v = 0.5 each is 0.25,
               // and at u = v = 0 only the top-left counts. v grows downwards from the top edge.
               const double w[4] = {(1 - u) * (1 - v), u * (1 - v), (1 - u) * v, u * v};
               emit(0, 0, 1, u, v, w[0] * tl[0] + w[1] * tr[0] + w[2] * bl[0] + w[3] * br[0],
                    w[0] * tl[1] + w[1] * tr[1] + w[2] * bl[1] + w[3] * br[1], 0);
             });
}

SHAPE(c_roundedplane) {
  (void)s;
  double r = dim(argc, argv, 0, 0.1);
  const double a = dim(argc, argv, 1, 1.), b = dim(argc, argv, 2, a);
  // The radius is held between 0 and the smaller half extent, so corners cannot overlap: a = 1, b
  // = 0.5 and r = 2 give r = 0.5. A negative extent takes no part in this limit.
  if (r < 0) r = 0;
  if (a >= 0 && r > a) r = a;
  if (b >= 0 && r > b) r = b;
  const t_atom_long n = x->shapeslice[0], m = x->shapeslice[1];
  if (n < 1 || m < 1 || !drawing(x)) return;
  const PlacedFrame frame(x);
  // Texture coordinates are laid out from 0 to 1 + 2r, the middle taking 1 and each border r, then
  // scaled by k into 0 to 1. With r = 0.1, k is about 0.833 and the middle spans about 0.083 to
  // 0.917.
  const double k = 1. / (1. + 2. * r);
  const GLenum prim = static_cast<GLenum>(x->shapeprim);
  const double fm = static_cast<double>(m);

  // A quarter circle about (cx, cy) from angle(0) to angle(2m), its centre's texture coordinate
  // (cs, ct) offsetting the rim's by r cos and -r sin.
  auto corner = [&](double cx, double cy, double cs, double ct, auto angle) {
    s_calls->begin(GL_TRIANGLE_FAN);
    emit(0, 0, 1, k * cs, k * ct, cx, cy, 0);
    // The fraction handed to angle runs from 0 to 0.5 in 2m steps, so the angle functions that
    // multiply it by pi cover a quarter turn. Sine is subtracted for the texture because t grows
    // downwards while y grows upwards.
    for (t_atom_long i = 0; i <= 2 * m; ++i) {
      const double t = angle(static_cast<double>(i) / (4. * fm)), c = std::cos(t), sn = std::sin(t);
      emit(0, 0, 1, k * (cs + r * c), k * (ct - r * sn), cx + r * c, cy + r * sn, 0);
    }
    s_calls->end();
  };
  // An edge strip of count steps: point(f) emits the inner and the outer vertex at fraction f.
  auto edge = [&](t_atom_long count, auto point) {
    s_calls->begin(prim);
    for (t_atom_long j = 0; j <= count; ++j) point(static_cast<double>(j) / static_cast<double>(count));
    s_calls->end();
  };

  // The border is drawn clockwise from the top left, corner then edge. This corner sweeps from pi
  // to pi / 2, from (-a, b - r) to (r - a, b), where the top edge strip begins.
  corner(r - a, b - r, r, r, [](double f) { return kPi * (1 - f); });
  edge(n, [&](double u) {
    const double px = (r - a) + 2 * (a - r) * u;
    emit(0, 0, 1, k * (u + r), k * r, px, b - r, 0);
    emit(0, 0, 1, k * (u + r), 0, px, b, 0);
  });
  corner(a - r, b - r, 1 + r, r, [](double f) { return kPi * (0.5 - f); });
  // The side edges take m steps and the top and bottom take n, the same counts as the middle's
  // rows and columns, so their inner vertices fall on the grid's boundary vertices. Changing one
  // count alone would leave seams.
  edge(m, [&](double v) {
    const double py = (b - r) - 2 * (b - r) * v;
    emit(0, 0, 1, k * (1 + r), k * (v + r), a - r, py, 0);
    emit(0, 0, 1, 1, k * (v + r), a, py, 0);
  });
  corner(a - r, r - b, 1 + r, 1 + r, [](double f) { return -kPi * f; });
  edge(n, [&](double u) {
    const double px = (a - r) - 2 * (a - r) * u;
    emit(0, 0, 1, k * (1 - u + r), k * (1 + r), px, r - b, 0);
    emit(0, 0, 1, k * (1 - u + r), 1, px, -b, 0);
  });
  corner(r - a, r - b, r, 1 + r, [](double f) { return -kPi * (f + 0.5); });
  edge(m, [&](double v) {
    const double py = (r - b) + 2 * (b - r) * v;
    emit(0, 0, 1, k * r, k * (1 - v + r), r - a, py, 0);
    emit(0, 0, 1, 0, k * (1 - v + r), -a, py, 0);
  });
  // The middle is the rectangle inside the border, from r - a to a - r across. When r equals a
  // half extent it has no area in that direction, and the corners meet.
  row_strips(prim, m, n, [&](double u, double v, t_atom_long, t_atom_long, int) {
    emit(0, 0, 1, k * (u + r), k * (v + r), (r - a) + 2 * (a - r) * u, (b - r) - 2 * (b - r) * v, 0);
  });
}

SHAPE(c_cube) {
  (void)s;
  const double sx = dim(argc, argv, 0, 1.), sy = dim(argc, argv, 1, sx), sz = dim(argc, argv, 2, sx);
  // One count serves both directions of all faces, and it is half the first slice count, rounded
  // down: 20 gives 10 by 10 cells per face, while 1 gives 0 and nothing is drawn.
  const t_atom_long k = x->shapeslice[0] / 2;
  if (k < 1 || !drawing(x)) return;
  const PlacedFrame frame(x);
  const GLenum prim = static_cast<GLenum>(x->shapeprim);
  for (int face = 0; face < 6; ++face) {
    row_strips(prim, k, k, [&](double u, double v, t_atom_long, t_atom_long, int) {
      // All three run over -1 to 1, p backwards, so the sizes are half extents. Opposite faces use
      // p and q in turn to mirror the column direction; with positive sizes that keeps strips
      // counter-clockwise seen from outside on all six. Swapping p and q in one case would turn
      // that face inside out for culling.
      const double p = 1 - 2 * u, q = 2 * u - 1, w = 2 * v - 1;
      switch (face) {
        case 0:
          emit(0, 0, 1, u, v, sx * p, sy * w, sz);
          break;
        case 1:
          emit(0, 0, -1, u, v, sx * q, sy * w, -sz);
          break;
        case 2:
          emit(0, -1, 0, u, v, sx * p, -sy, sz * w);
          break;
        case 3:
          emit(0, 1, 0, u, v, sx * q, sy, sz * w);
          break;
        case 4:
          emit(-1, 0, 0, u, v, -sx, sy * q, sz * w);
          break;
        default:
          emit(1, 0, 0, u, v, sx, sy * p, sz * w);
          break;
      }
    });
  }
}

// Row strips whose rows sweep one angle (row edges a0 and a1 = a0 + step, carried from row to
// row) and whose columns sweep another (from its start again on every row), both as running sums.
// point(col angle, row angle, u, v) emits one vertex.
template <typename F>
void swept_strips(GLenum prim, t_atom_long rows, t_atom_long cols, double row0, double rowstep, double col0,
                  double colstep, F &&point) {
  // A row's lower edge value is reused unchanged as the next row's upper edge. Since the columns
  // also repeat the same additions from col0, neighbouring rows meet at identical coordinates and
  // no cracks show between them. Counts must be at least 1.
  double a0 = row0;
  for (t_atom_long i = 0; i < rows; ++i) {
    const double a1 = a0 + rowstep;
    const double v0 = static_cast<double>(i) / static_cast<double>(rows);
    const double v1 = static_cast<double>(i + 1) / static_cast<double>(rows);
    s_calls->begin(prim);
    double t = col0;
    for (t_atom_long j = 0; j <= cols; ++j, t += colstep) {
      const double u = static_cast<double>(j) / static_cast<double>(cols);
      point(t, a0, u, v0);
      point(t, a1, u, v1);
    }
    s_calls->end();
    a0 = a1;
  }
}

SHAPE(c_sphere) {
  (void)s;
  // Radius, then start and end in degrees round the z axis, then start and end measured down from
  // the +z pole, where 0 is the top, 90 the equator and 180 the bottom.
  const double r = dim(argc, argv, 0, 1.);
  const double lon0 = rad(dim(argc, argv, 1, 0.)), lon1 = rad(dim(argc, argv, 2, 360.));
  const double lat0 = dim(argc, argv, 3, 0.) * kPi / 180., lat1 = dim(argc, argv, 4, 180.) * kPi / 180.;
  const t_atom_long n = x->shapeslice[0], m = x->shapeslice[1];
  if (n < 1 || m < 1 || !drawing(x)) return;
  const PlacedFrame frame(x);
  swept_strips(static_cast<GLenum>(x->shapeprim), m, n, lat0, (lat1 - lat0) / static_cast<double>(m), lon0,
               (lon1 - lon0) / static_cast<double>(n), [&](double theta, double phi, double u, double v) {
                 // The unit direction serves as the normal, and the vertex is that direction times
                 // the radius: theta 0 and phi 90 degrees give the normal (1, 0, 0) and the vertex
                 // (r, 0, 0).
                 const double nx = std::sin(phi) * std::cos(theta), ny = std::sin(phi) * std::sin(theta),
                              nz = std::cos(phi);
                 emit(nx, ny, nz, u, v, r * nx, r * ny, r * nz);
               });
}

SHAPE(c_cylinder) {
  (void)s;
  // Top radius, bottom radius, half height, then the start and end angle. The height's sign is
  // dropped, so the top stays at +h; a height of 1 spans z from -1 to 1. Just the side is drawn,
  // without end discs.
  const double top = dim(argc, argv, 0, 1.), bottom = dim(argc, argv, 1, top);
  const double h = std::fabs(dim(argc, argv, 2, 1.));
  const double t0 = rad(dim(argc, argv, 3, 0.)), t1 = rad(dim(argc, argv, 4, 360.));
  const t_atom_long n = x->shapeslice[0], m = x->shapeslice[1];
  if (n < 1 || m < 1 || !drawing(x)) return;
  const PlacedFrame frame(x);
  const double nz = top > bottom ? 1 - bottom / top : (top < bottom ? top / bottom - 1 : 0);
  // The rows' z run from +h down by 2h / m each; the row angle carries z.
  swept_strips(static_cast<GLenum>(x->shapeprim), m, n, h, -2 * h / static_cast<double>(m), t0,
               (t1 - t0) / static_cast<double>(n), [&](double theta, double z, double u, double v) {
                 // The radius goes linearly from top at v = 0 to bottom at v = 1: a top of 1 and a
                 // bottom of 0 give 0.5 halfway down and a point at the lower end.
                 const double c = std::cos(theta), sn = std::sin(theta), radius = (1 - v) * top + v * bottom;
                 emit(c, sn, nz, u, v, radius * c, radius * sn, z);
               });
}

SHAPE(c_torus) {
  (void)s;
  // ring is the distance from the centre to the middle of the tube, tube the tube's own radius.
  // The first angle pair sweeps round the tube, the second round the ring.
  const double ring = dim(argc, argv, 0, 1.), tube = dim(argc, argv, 1, 0.25);
  const double t0 = rad(dim(argc, argv, 2, 0.)), t1 = rad(dim(argc, argv, 3, 360.));
  const double p0 = rad(dim(argc, argv, 4, 0.)), p1 = rad(dim(argc, argv, 5, 360.));
  const t_atom_long n = x->shapeslice[0], m = x->shapeslice[1];
  if (n < 1 || m < 1 || !drawing(x)) return;
  const PlacedFrame frame(x);
  swept_strips(
      static_cast<GLenum>(x->shapeprim), m, n, p0, (p1 - p0) / static_cast<double>(m), t0,
      (t1 - t0) / static_cast<double>(n), [&](double theta, double phi, double u, double v) {
        // theta goes round the tube and phi round the z axis. With the defaults, theta 0 lies on
        // the outer rim at 1 + 0.25 and theta 180 degrees on the inner one at 0.75. The normal
        // leaves out the ring radius, as it points away from the middle of the tube.
        const double ct = std::cos(theta), st = std::sin(theta), cp = std::cos(phi), sp = std::sin(phi);
        emit(cp * ct, sp * ct, st, u, v, cp * (ring + tube * ct), sp * (ring + tube * ct), tube * st);
      });
}

// ---- Settings ----

SHAPE(c_shapeorient) {
  (void)s;
  // Degrees about x, y and z, used by the next PlacedFrame; shapes already drawn are unaffected.
  point_3d_atom_read(x->shapeorient, 0, argc, argv);
}

// A count past the largest would tessellate for minutes (a sphere's vertices grow with the square of
// its counts): it is held at the largest, with a word in the console.
constexpr t_atom_long kMaxShapeSlice = 1024;

SHAPE(c_shapeslice) {
  (void)s;
  // Only the upper end is held here. Zero and negative counts are stored as they come, and the
  // shapes refuse to draw with them.
  auto count = [x](t_atom_long n) {
    if (n <= kMaxShapeSlice) return n;
    object_error(reinterpret_cast<t_object *>(x), "shapeslice: %ld is past the largest count, %ld",
                 static_cast<long>(n), static_cast<long>(kMaxShapeSlice));
    return kMaxShapeSlice;
  };
  // Slots without a value repeat the first count: "30 10" stores 30, 10, 30, 30, and no values at
  // all store zeros. The first is already limited when it is repeated, so a single count of 2000
  // stores 1024 four times and posts one message.
  const t_atom_long first = count(argc > 0 && argv ? atom_getlong(argv) : 0);
  x->shapeslice[0] = first;
  for (t_atom_long i = 1; i < 4; ++i)
    x->shapeslice[i] = i < argc && argv ? count(atom_getlong(argv + i)) : first;
}

SHAPE(c_shapeprim) {
  (void)s;
  t_symbol *word = argc > 0 && argv ? atom_getsym(argv) : nullptr;
  // Set first and then overwritten on a match, so a missing or unknown word resets the primitive
  // to the quad strip instead of keeping the previous one. Symbols are unique per name, which is
  // why comparing pointers is enough.
  x->shapeprim = GL_QUAD_STRIP;
  for (const t_shapeprim &p : s_shapeprims)
    if (word && word == p.sym) x->shapeprim = static_cast<t_atom_long>(p.prim);
}

#undef SHAPE

// One row per message: the name it is registered under and its handler, all sharing the SHAPE
// signature.
struct t_shapecmd {
  const char *name;
  void (*fn)(t_sketch *, t_symbol *, t_atom_long, t_atom *);
};
// A frame message and its solid form list the same handler. A new pair of this kind also needs its
// symbol set in sketch_shapes_addmethods, or the handler cannot tell the two apart.
const t_shapecmd s_shapecmds[] = {{"move", c_move},
                                  {"moveto", c_moveto},
                                  {"point", c_point},
                                  {"line", c_line},
                                  {"lineto", c_lineto},
                                  {"linesegment", c_linesegment},
                                  {"tri", c_tri},
                                  {"frametri", c_tri},
                                  {"quad", c_quad},
                                  {"framequad", c_quad},
                                  {"circle", c_circle},
                                  {"framecircle", c_circle},
                                  {"ellipse", c_ellipse},
                                  {"frameellipse", c_ellipse},
                                  {"plane", c_plane},
                                  {"roundedplane", c_roundedplane},
                                  {"cube", c_cube},
                                  {"sphere", c_sphere},
                                  {"cylinder", c_cylinder},
                                  {"torus", c_torus},
                                  {"shapeorient", c_shapeorient},
                                  {"shapeslice", c_shapeslice},
                                  {"shapeprim", c_shapeprim}};

}  // namespace

YOL_BEGIN_C

const t_sketch_glcalls *sketch_glcalls(void) { return s_calls; }

// Null restores the GL table. The pointer itself is kept, so the caller's table must live until
// another is set. Swapping between a begin and its end would split the block over two tables.
void sketch_setglcalls(const t_sketch_glcalls *calls) { s_calls = calls ? calls : &s_gl; }

// Must run before any shape message arrives, because the symbols and the primitive table the
// handlers compare against are filled here.
void sketch_shapes_addmethods(t_class *c) {
  s_sym_framecircle = gensym("framecircle");
  s_sym_frameellipse = gensym("frameellipse");
  s_sym_frametri = gensym("frametri");
  s_sym_framequad = gensym("framequad");
  // Built at run time because the common symbols are variables that have no usable value during
  // static initialisation. The grid words map to the same primitives as the strip words.
  const t_shapeprim prims[12] = {{_sym_points, GL_POINTS},
                                 {_sym_lines, GL_LINES},
                                 {_sym_line_strip, GL_LINE_STRIP},
                                 {_sym_line_loop, GL_LINE_LOOP},
                                 {_sym_triangles, GL_TRIANGLES},
                                 {_sym_tri_strip, GL_TRIANGLE_STRIP},
                                 {_sym_tri_grid, GL_TRIANGLE_STRIP},
                                 {_sym_tri_fan, GL_TRIANGLE_FAN},
                                 {_sym_quads, GL_QUADS},
                                 {_sym_quad_strip, GL_QUAD_STRIP},
                                 {_sym_quad_grid, GL_QUAD_STRIP},
                                 {_sym_polygon, GL_POLYGON}};
  for (int i = 0; i < 12; ++i) s_shapeprims[i] = prims[i];
  for (const t_shapecmd &cmd : s_shapecmds) class_addmethod(c, yol_method(cmd.fn), cmd.name, A_GIMME, 0);
}

YOL_END_C
