// The drawing object: the record, construction and rebuild, the default set-ups, freeing, texture
// binding, coordinate mapping and pixel access.
#include "sketch/sketch.h"
#include "sketch/sketch_stroke.h"
#include "sketchimage/sketchimage.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "obj/obex_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomarray.h"
#include "yol/ext_attr.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_sysmem.h"

#include "sketch/sketch_glapi.h"  // last: GL by its usual names

namespace {

// Draws through a GL context into an offscreen image whose pixels the CPU may also read and write.
// Construction and attribute changes lead to sketch_rebuild, which frees context, texture and
// image, makes new ones and runs a default set-up. Two flags order the two kinds of access:
// glpending says GL may have unfinished drawing, cpudirty says the image holds pixels GL has not
// been given. Drawing therefore enters through sketch_setcontext or sketch_enforcecontext, and a
// direct pixel write goes between sketch_offscreen_willwrite and sketch_offscreen_written.
t_class *s_class = nullptr;
// Filled in by sketch_initclass before s_class is set, so they are ready by the time an object can
// be made.
t_symbol *s_sym_sketch_image, *s_sym_getnative, *s_sym_geneva, *s_sym_left, *s_sym_bottom;

t_atom_long clamp_size(t_atom_long v) {
  return v < SKETCH_MINSIZE ? SKETCH_MINSIZE : (v > SKETCH_MAXSIZE ? SKETCH_MAXSIZE : v);
}

// GL's colour buffer gets the offscreen back, as one pixel rectangle drawn with nothing applied
// to it; the state it changes is put back.
void upload_offscreen(t_sketch *x) {
  const t_sketch_native_image *im = x->offscreen;
  static const GLenum caps[] = {GL_BLEND,      GL_DEPTH_TEST,   GL_TEXTURE_2D,   GL_FOG,
                                GL_ALPHA_TEST, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_COLOR_LOGIC_OP,
                                GL_TEXTURE_1D, GL_COLOR_SUM};
  GLboolean on[sizeof caps / sizeof caps[0]];
  // Each of these states could alter or discard pixels of the rectangle. What was on is
  // remembered, so that the last loop turns back on just those.
  for (size_t i = 0; i < sizeof caps / sizeof caps[0]; ++i) {
    on[i] = glIsEnabled(caps[i]);
    if (on[i]) glDisable(caps[i]);
  }
  // A channel closed in the colour mask would keep its old value in GL's buffer, so all four are
  // opened for the copy.
  GLboolean mask[4];
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // Buffer row 0 is the top row: draw downwards from the top edge.
  glPixelZoom(1.f, -1.f);
  // GL counts this length in pixels and the image counts bytes: a rowstride of 256 is 64 pixels.
  // Setting it allows for rows that are padded beyond the width.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(im->rowstride / 4));
  // The position is given in window pixels and bypasses the matrices, so the user's current
  // transformation cannot move the picture. GL counts y from the bottom, which makes the height
  // the top edge.
  glWindowPos2i(0, static_cast<GLint>(im->height));
  // The bytes A, R, G, B read as one 32-bit word in this order on a little-endian machine.
  glDrawPixels(static_cast<GLsizei>(im->width), static_cast<GLsizei>(im->height), GL_BGRA,
               GL_UNSIGNED_INT_8_8_8_8, im->data);
  // Zero means that rows follow one another without padding; the glTexImage2D call in
  // m_glbindtexture relies on this for its tightly packed buffer.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelZoom(1.f, 1.f);
  glColorMask(mask[0], mask[1], mask[2], mask[3]);
  for (size_t i = 0; i < sizeof caps / sizeof caps[0]; ++i)
    if (on[i]) glEnable(caps[i]);
  x->cpudirty = 0;
}

// The object's context has just been made current for GL drawing.
t_atom_long drawing_ready(t_sketch *x) {
  if (!x->context) return 0;
  // Set even if the caller goes on to change state only; the price is one glFinish before the next
  // CPU write.
  x->glpending = 1;
  // GL does not allow glDrawPixels between glBegin and glEnd. There the upload is put off:
  // cpudirty stays set and a later call catches up.
  if (x->cpudirty && !x->insidebegin && x->offscreen) upload_offscreen(x);
  return 1;
}

// Puts n floats into a new atom array and the array into rv. n must not exceed 4, the size of the
// local array; if no array can be made, rv is left as it was.
void answer_floats(t_atom *rv, const float *v, int n) {
  t_atom a[4];
  for (int i = 0; i < n; ++i) atom_setfloat(a + i, v[i]);
  if (t_atomarray *arr = atomarray_new(n, a)) atom_setobj(rv, arr);
}

float float_arg(t_atom_long argc, t_atom *argv, t_atom_long i, float dflt) {
  return i < argc ? static_cast<float>(atom_getfloat(argv + i)) : dflt;
}
// A coordinate from a message, bounded (NaN as 0) so that it converts to an integer.
float bounded(float v) {
  if (!(v == v)) return 0.f;
  // Doubled for an fsaa object, the limit becomes 2e8, which still fits a 32-bit GLint.
  return v > 1e8f ? 1e8f : (v < -1e8f ? -1e8f : v);
}
t_atom_long long_arg(t_atom_long argc, t_atom *argv, t_atom_long i, t_atom_long dflt) {
  return i < argc ? atom_getlong(argv + i) : dflt;
}

// The viewport and matrices of the object's context, read with that context made current for the
// moment: the context current before comes back when the view goes.
struct View {
  GLint vp[4] = {0, 0, 0, 0};
  GLdouble mv[16] = {}, pr[16] = {};
  // Taken when the View is made, before read() switches contexts, so that the destructor can put
  // it back on every return path.
  t_sketch_context *prev = sketch_getcontext_sys();
  bool visited = false;

  bool read(t_sketch *x) {
    if (!x->context) return false;
    sketch_setcontext_sys(x->context);
    visited = true;
    glGetIntegerv(GL_VIEWPORT, vp);
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    return true;
  }
  View() = default;
  // A copy would restore the context a second time, possibly after some other one had been made
  // current.
  View(const View &) = delete;
  View &operator=(const View &) = delete;
  ~View() {
    if (visited) sketch_setcontext_sys(prev);
  }
};

// ---- The default set-ups ----

void default_setup(t_sketch *x, t_atom_long mode) {
  // Stored before the context is tried, so the choice outlives a missing context and the next
  // rebuild uses it.
  x->defaultmode = mode;
  if (!sketch_setcontext(x)) return;
  const double aspect = static_cast<double>(x->width) / static_cast<double>(x->height);
  const bool threed = mode != 0;
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  sketch_gl_report_error(x, "sketch poly_mode");
  // A doubled buffer has two pixels per unit in each direction, so a line must be 2 pixels wide to
  // look one unit wide.
  const float width = sketch_doubled(x) ? 2.f : 1.f;
  glPointSize(width);
  glLineWidth(width);
  sketch_gl_report_error(x, "pointsize/linewidth");
  if (threed)
    glEnable(GL_DEPTH_TEST);
  else
    glDisable(GL_DEPTH_TEST);
  sketch_gl_report_error(x, "depthtest");
  glDisable(GL_FOG);
  sketch_gl_report_error(x, "fog");
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glDisable(GL_TEXTURE_2D);
  sketch_gl_report_error(x, "texture");
  glColor4fv(x->color);
  glShadeModel(GL_SMOOTH);
  if (threed) {
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    // Scaling in the modelview matrix also changes the length of the normals, and with it the
    // brightness; this brings them back to length 1.
    glEnable(GL_NORMALIZE);
    // With lighting on, GL takes the surface colour from the material and not from glColor4fv, so
    // the colour is given in both places.
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, x->color);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, x->color);
  } else {
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glDisable(GL_NORMALIZE);
  }
  sketch_gl_report_error(x, "lighting/shading");
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The eye is placed at z = 2 below. Half of 53 degrees gives 2 * tan(26.5) = 0.997, so the plane
  // z = 0 shows y from about -1 to 1, the same range as the orthographic modes. At 200 by 100 the
  // aspect is 2 and x runs from about -2 to 2.
  if (mode == 1)
    gluPerspective(53., aspect, 0.1, 100.);
  else
    glOrtho(-aspect, aspect, -1., 1., -1., 100.);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(0., 0., 2., 0., 0., 0., 0., 1., 0.);
  sketch_gl_report_error(x, "camera/view/lookat");
  glClearColor(1.f, 1.f, 1.f, 1.f);
  // Choosing a set-up therefore also wipes the picture to opaque white.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// ---- Attributes ----

t_yol_err attr_size(t_sketch *x, void *, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv) return YOL_ERR_NONE;
  x->width = clamp_size(atom_getlong(argv));
  // A single value sets both sides.
  x->height = clamp_size(argc > 1 ? atom_getlong(argv + 1) : atom_getlong(argv));
  sketch_rebuild(x);
  return YOL_ERR_NONE;
}

t_yol_err attr_fsaa(t_sketch *x, void *, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv) return YOL_ERR_NONE;
  x->fsaa = atom_getlong(argv) != 0;
  // While nofsaa overrides the setting, the buffer size cannot change, so the value is only stored
  // and the drawing survives.
  if (!x->nofsaa) sketch_rebuild(x);
  return YOL_ERR_NONE;
}

t_yol_err attr_getfsaa(t_sketch *x, void *, t_atom_long *argc, t_atom **argv) {
  if (!argc || !argv) return YOL_ERR_GENERIC;
  // An atom supplied by the caller is reused; otherwise one is allocated and handed over through
  // argv.
  if (!*argc || !*argv) {
    *argv = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    if (!*argv) return YOL_ERR_OUT_OF_MEM;
  }
  *argc = 1;
  // Reports the state in effect and not the stored field: with fsaa 1 and nofsaa 1 the answer is
  // 0.
  atom_setlong(*argv, sketch_doubled(x));
  return YOL_ERR_NONE;
}

// The context attributes: store, then rebuild.
template <t_atom_long t_sketch::*Field, bool AsFlag>
t_yol_err attr_rebuilding(t_sketch *x, void *, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv) return YOL_ERR_NONE;
  const t_atom_long v = atom_getlong(argv);
  // As a flag, 5 is stored as 1; for defaultmode it is stored as 5 and left to sketch_rebuild to
  // interpret.
  x->*Field = AsFlag ? (v != 0) : v;
  sketch_rebuild(x);
  return YOL_ERR_NONE;
}

// ---- Messages ----

t_yol_err m_worldtoscreen(t_sketch *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
  float in[3], out[3];
  point_3d_atom_read(in, 0, argc, argv);
  const t_atom_long r = sketch_doworldtoscreen(x, in, out);
  // A failed mapping leaves out at zero, so three numbers are answered either way and only the
  // return value tells the cases apart.
  if (rv) answer_floats(rv, out, 3);
  return static_cast<t_yol_err>(r);
}

t_yol_err m_screentoworld(t_sketch *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
  // Missing coordinates are those of the world origin on the screen.
  const float origin[3] = {0.f, 0.f, 0.f};
  float in[3], out[3];
  sketch_doworldtoscreen(x, origin, in);
  // With x and y alone, in[2] keeps the depth of the world origin, which the unprojection needs as
  // its third coordinate.
  for (t_atom_long i = 0; i < 3 && i < argc; ++i) in[i] = static_cast<float>(atom_getfloat(argv + i));
  const t_atom_long r = sketch_doscreentoworld(x, in, out);
  if (rv) answer_floats(rv, out, 3);
  return static_cast<t_yol_err>(r);
}

t_yol_err m_depthatpixel(t_sketch *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
  float px = bounded(float_arg(argc, argv, 0, 0.f)), py = bounded(float_arg(argc, argv, 1, 0.f));
  View v;
  // Without a context rv is not written.
  if (!v.read(x)) return YOL_ERR_NONE;
  if (sketch_doubled(x)) {
    px *= 2.f;
    py *= 2.f;
  }
  GLfloat depth = 0.f;
  // Screen y runs downwards and GL's upwards. With a viewport 200 high, y = 30 reads row 170; on a
  // doubled object y first becomes 60 and row 140 is read, because the viewport is measured in
  // buffer pixels.
  glReadPixels(static_cast<GLint>(px), static_cast<GLint>(static_cast<float>(v.vp[3]) - py), 1, 1,
               GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  if (rv) atom_setfloat(rv, depth);
  return YOL_ERR_NONE;
}

t_yol_err m_getpixel(t_sketch *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
  const t_atom_long px = sketch_clamp_measure(long_arg(argc, argv, 0, 0)),
                    py = sketch_clamp_measure(long_arg(argc, argv, 1, 0));
  float out[4] = {0.f, 0.f, 0.f, 1.f};
  if (sketch_doubled(x)) {
    float sum[4] = {0.f, 0.f, 0.f, 0.f};
    // One logical pixel is a block of 2 by 2 buffer pixels. For px = 3 and py = 5 the loop visits
    // (6,10), (7,10), (6,11) and (7,11), and the answer is their mean.
    for (int i = 0; i < 4; ++i) {
      float p[4] = {0.f, 0.f, 0.f, 1.f};
      sketch_native_image_getpixelfloat(x->offscreen, 2 * px + (i & 1), 2 * py + (i >> 1), p);
      for (int c = 0; c < 4; ++c) sum[c] += p[c];
    }
    for (int c = 0; c < 4; ++c) out[c] = sum[c] * 0.25f;
  } else {
    sketch_native_image_getpixelfloat(x->offscreen, px, py, out);
  }
  if (rv) answer_floats(rv, out, 4);
  return YOL_ERR_NONE;
}

void m_setpixel(t_sketch *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (!x->offscreen) return;
  const t_atom_long px = sketch_clamp_measure(long_arg(argc, argv, 0, 0)),
                    py = sketch_clamp_measure(long_arg(argc, argv, 1, 0));
  // Missing colour values count as 0 and a missing alpha as 1, so a message with only x and y
  // paints opaque black.
  const float rgba[4] = {float_arg(argc, argv, 2, 0.f), float_arg(argc, argv, 3, 0.f),
                         float_arg(argc, argv, 4, 0.f), float_arg(argc, argv, 5, 1.f)};
  // Must come before the pixel is changed: GL drawing still under way could otherwise land on top
  // of it.
  sketch_offscreen_willwrite(x);
  if (sketch_doubled(x)) {
    // The whole block gets the colour, so that the mean taken by m_getpixel gives it back.
    for (int i = 0; i < 4; ++i)
      sketch_native_image_setpixelfloat(x->offscreen, 2 * px + (i & 1), 2 * py + (i >> 1), rgba);
  } else {
    sketch_native_image_setpixelfloat(x->offscreen, px, py, rgba);
  }
  sketch_offscreen_written(x);
}

void m_glbindtexture(t_sketch *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || atom_gettype(argv) != A_OBJ) return;
  t_object *o = static_cast<t_object *>(atom_getobj(argv));
  if (!o || object_classname(o) != s_sym_sketch_image) return;
  auto *im = static_cast<t_sketch_native_image *>(object_method(o, s_sym_getnative));
  if (!im || !im->data || im->width < 1 || im->height < 1) return;
  // Comes after the checks on the image, so a message that names no usable image leaves the
  // current context alone.
  if (!sketch_enforcecontext(x)) return;
  const t_atom_long tw = larger_power_of_two(im->width), th = larger_power_of_two(im->height);
  glEnable(GL_TEXTURE_2D);
  // One texture name serves all binds until sketch_free; a later image replaces the contents.
  if (!x->texturemade) {
    glGenTextures(1, &x->texturename);
    x->texturemade = 1;
    sketch_gl_report_error(x, "bindtexture: glGenTextures");
  }
  // The buffer is kept between binds and replaced only when the texture size changes. The new size
  // is recorded before the allocation, but a failure leaves texbuffer null, and the next bind
  // tries again.
  if (tw != x->texwidth || th != x->texheight) {
    if (x->texbuffer) sysmem_freeptr(x->texbuffer);
    x->texbuffer = nullptr;
    x->texwidth = tw;
    x->texheight = th;
  }
  if (!x->texbuffer) {
    x->texbuffer = static_cast<unsigned char *>(
        sketch_sys_alloc(static_cast<t_ptr_size>(tw) * static_cast<t_ptr_size>(th) * 4));
    if (!x->texbuffer) {
      error("sketch: could not allocate memory for texture");
      return;
    }
  }
  // Each row runs on with copies of its last pixel; the rows below the image repeat the last one.
  const size_t rowbytes = static_cast<size_t>(4 * tw), imbytes = static_cast<size_t>(4 * im->width);
  for (t_atom_long y = 0; y < th; ++y) {
    unsigned char *row = x->texbuffer + y * rowbytes;
    // The height was checked to be at least 1, so row 0 is copied from the image and the step back
    // to the previous row stays inside the buffer.
    if (y >= im->height) {
      std::memcpy(row, row - rowbytes, rowbytes);
      continue;
    }
    std::memcpy(row, im->data + y * im->rowstride, imbytes);
    // Linear filtering mixes neighbouring pixels, so without these copies leftover bytes of the
    // buffer would show along the right edge.
    for (t_atom_long i = im->width; i < tw; ++i) std::memcpy(row + 4 * i, row + imbytes - 4, 4);
  }
  // Comes before the parameters and the upload, since both apply to the texture bound at that
  // moment.
  glBindTexture(GL_TEXTURE_2D, x->texturename);
  sketch_gl_report_error(x, "bindtexture: glBindTexture");
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  sketch_gl_report_error(x, "bindtexture: glTexParameteri");
  // A, R, G, B bytes are one 8-8-8-8 word of B, G, R, A from its low byte on a little-endian machine.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(tw), static_cast<GLsizei>(th), 0, GL_BGRA,
               GL_UNSIGNED_INT_8_8_8_8, x->texbuffer);
  sketch_gl_report_error(x, "bindtexture: glTexImage2D");
  // The texture matrix shrinks the coordinates so that 0 to 1 covers the image without its
  // padding. A 100 by 60 image in a 128 by 64 texture is scaled by 0.78 and 0.94.
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glScalef(static_cast<float>(im->width) / static_cast<float>(tw),
           static_cast<float>(im->height) / static_cast<float>(th), 1.f);
  // Matrix calls that follow would otherwise change the texture matrix; default_setup leaves the
  // same mode behind.
  glMatrixMode(GL_MODELVIEW);
}

void m_restorecontext(t_sketch *, t_symbol *, t_atom_long, t_atom *) {}

}  // namespace

YOL_BEGIN_C

t_class *sketch_class(void) { return s_class; }

// The one test for the doubled buffer, asked wherever logical units become buffer pixels. Its
// answer must match the size of the existing image, so a change of either flag that alters it has
// to be followed by sketch_rebuild.
t_atom_long sketch_doubled(const t_sketch *x) { return x->fsaa && !x->nofsaa ? 1 : 0; }

t_atom_long sketch_clamp_measure(t_atom_long v) {
  // The limit is 268435456. Doubled plus 1 it is 536870913, still within 32 bits, so the pixel
  // methods can clamp first and double afterwards.
  constexpr t_atom_long kLimit = 1 << 28;
  return v < -kLimit ? -kLimit : (v > kLimit ? kLimit : v);
}

void sketch_gl_post_error(const char *label, unsigned int code) {
  char prefix[256];
  if (label)
    std::snprintf(prefix, sizeof prefix, "sketch - %s:", label);
  else
    std::snprintf(prefix, sizeof prefix, "sketch: ");
  switch (code) {
    case GL_INVALID_ENUM:
      error("%s: GL Error: Invalid enumeration", prefix);
      break;
    case GL_INVALID_VALUE:
      error("%s: GL Error: Invalid value", prefix);
      break;
    case GL_INVALID_OPERATION:
      error("%s: GL Error: Invalid operation", prefix);
      break;
    case GL_STACK_OVERFLOW:
      error("%s: GL Error: Stack overflow", prefix);
      break;
    case GL_STACK_UNDERFLOW:
      error("%s: GL Error: Stack underflow", prefix);
      break;
    case GL_OUT_OF_MEMORY:
      error("%s: GL Error: Out of memory", prefix);
      break;
    default:
      error("%s: GL Error: %d, hex %x", prefix, static_cast<int>(code), code);
      break;
  }
}

// glGetError returns a recorded error and clears it. The label fits only if this is called right
// after the GL calls it names; an error nobody asked about earlier turns up under the next label.
t_atom_long sketch_gl_report_error(t_sketch *, const char *label) {
  const GLenum code = glGetError();
  if (code == GL_NO_ERROR) return 0;
  sketch_gl_post_error(label, code);
  return static_cast<t_atom_long>(code);
}

void sketch_offscreen_willwrite(t_sketch *x) {
  // Without pending drawing there is nothing to wait for, and between glBegin and glEnd GL permits
  // neither the upload nor glFinish.
  if (!x->glpending || !x->context || x->insidebegin) return;
  t_sketch_context *prev = sketch_getcontext_sys();
  sketch_setcontext_sys(x->context);
  // Both flags can be set when drawing_ready had to put off an upload. It is done before glFinish,
  // so that the wait covers it too.
  if (x->cpudirty) upload_offscreen(x);
  glFinish();
  x->glpending = 0;
  sketch_setcontext_sys(prev);
}

void sketch_offscreen_written(t_sketch *x) { x->cpudirty = 1; }

t_atom_long sketch_setcontext(t_sketch *x) {
  sketch_setcontext_sys(x->context);
  return drawing_ready(x);
}

t_atom_long sketch_enforcecontext(t_sketch *x) {
  // Unlike sketch_setcontext, this skips the switch when the context is already current. Both
  // return 0 if the object has no context, and callers then leave GL alone.
  if (sketch_getcontext_sys() != x->context) sketch_setcontext_sys(x->context);
  return drawing_ready(x);
}

void *sketch_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  if (!s_class) return nullptr;
  auto *x = static_cast<t_sketch *>(object_alloc(s_class));
  if (!x) return nullptr;
  // This pointer and the other resource fields below must be cleared before sketch_rebuild, which
  // begins by freeing whatever they hold.
  x->offscreen = nullptr;
  x->context = nullptr;
  x->width = x->height = 32;
  x->defaultmode = 0;
  x->depthbuffer = 1;
  x->fsaa = 1;
  x->nofsaa = 0;
  x->quality = 0;
  const float black[4] = {0.f, 0.f, 0.f, 1.f};
  std::memcpy(x->color, black, sizeof black);
  for (int i = 0; i < 3; ++i) x->pen[i] = x->shapeorient[i] = 0.f;
  for (int i = 0; i < 4; ++i) x->shapeslice[i] = 40;
  x->shapeprim = GL_QUAD_STRIP;
  x->colormaterial = 1;
  x->shapeflag = 1;
  x->insidebegin = 0;
  x->fontname = s_sym_geneva;
  x->fontsize = 9.f;
  x->halign = s_sym_left;
  x->valign = s_sym_bottom;
  x->texturemade = 0;
  x->texturename = 0;
  x->texwidth = x->texheight = 0;
  x->texbuffer = nullptr;
  x->stroke = nullptr;
  x->glpending = x->cpudirty = 0;
  // With one argument the height stays at 32, whereas the size attribute applies a single value to
  // both sides.
  if (argc > 0 && argv) x->width = clamp_size(atom_getlong(argv));
  if (argc > 1 && argv) x->height = clamp_size(atom_getlong(argv + 1));
  sketch_rebuild(x);
  return x;
}

// Serves as the destructor and as the first step of sketch_rebuild. Each resource is therefore
// reset after it is released, so a second call finds nothing to free; size, colours and attributes
// are kept.
void sketch_free(t_sketch *x) {
  if (x->stroke) object_free(x->stroke);
  x->stroke = nullptr;
  if (x->texturemade) {
    t_sketch_context *prev = sketch_getcontext_sys();
    // A texture can be deleted only while its context is current; without a context the name is
    // just forgotten.
    if (x->context) {
      sketch_setcontext_sys(x->context);
      glDeleteTextures(1, &x->texturename);
      sketch_gl_report_error(x, "glDeleteTextures");
    }
    // If the object's own context was the current one, none is made current, because that context
    // is destroyed a few steps later.
    sketch_setcontext_sys(prev == x->context ? nullptr : prev);
  }
  x->texturemade = 0;
  x->texturename = 0;
  x->texwidth = x->texheight = 0;
  if (x->texbuffer) sysmem_freeptr(x->texbuffer);
  x->texbuffer = nullptr;
  // The context was created on the offscreen image, so it goes first and the pixels after it.
  sketch_destroy_context(x->context);
  x->context = nullptr;
  sketch_native_image_free(x->offscreen);
  x->offscreen = nullptr;
}

void sketch_rebuild(t_sketch *x) {
  t_atom_long w = x->width, h = x->height;
  sketch_free(x);
  x->insidebegin = 0;
  x->glpending = x->cpudirty = 0;
  // Only the buffer is doubled; width and height keep the logical size. A 32 by 32 object with
  // fsaa gets a 64 by 64 buffer.
  if (sketch_doubled(x)) {
    w *= 2;
    h *= 2;
  }
  x->offscreen = sketch_native_image_new(w, h);
  if (!x->offscreen) {
    error("sketch: could not create offscreen");
  } else {
    t_sketch_context_request req = {};
    req.flags = (x->depthbuffer ? SKETCH_CONTEXT_DEPTH : 0) | (x->quality ? SKETCH_CONTEXT_QUALITY : 0);
    x->context = sketch_create_context(x->offscreen, &req);
  }
  // Also reached when the image failed, so that case posts both errors. The object lives on
  // without a context, and drawing_ready then refuses GL work.
  if (!x->context) {
    error("sketch: could not create context");
    return;
  }
  switch (x->defaultmode) {
    case 1:
      default_setup(x, 1);
      break;
    case 2:
      default_setup(x, 2);
      break;
    // An unknown mode is drawn flat, and default_setup writes 0 back to the field: a defaultmode
    // of 5 reads as 0 afterwards.
    default:
      default_setup(x, 0);
      break;
  }
}

// Hands out the image with CPU pixels passed to GL and GL drawing finished. The object keeps
// ownership, and the pointer is valid only until the next rebuild or free.
t_sketch_native_image *sketch_getoffscreen(t_sketch *x) {
  if (x->context) {
    t_sketch_context *prev = sketch_getcontext_sys();
    sketch_setcontext(x);
    glFinish();
    // sketch_setcontext has just set this flag, but after glFinish nothing is outstanding.
    x->glpending = 0;
    sketch_setcontext_sys(prev);
  }
  return x->offscreen;
}

void sketch_nofsaa(t_sketch *x, t_atom_long n) {
  const t_atom_long v = n != 0;
  // An unchanged value returns early, since a rebuild would wipe the drawing for nothing.
  if (v == x->nofsaa) return;
  x->nofsaa = v;
  sketch_rebuild(x);
}

void sketch_default2d(t_sketch *x, t_symbol *, t_atom_long, t_atom *) { default_setup(x, 0); }
void sketch_default3d(t_sketch *x, t_symbol *, t_atom_long, t_atom *) { default_setup(x, 1); }
void sketch_ortho3d(t_sketch *x, t_symbol *, t_atom_long, t_atom *) { default_setup(x, 2); }

t_atom_long sketch_doworldtoscreen(t_sketch *x, const float *in, float *out) {
  out[0] = out[1] = out[2] = 0.f;
  View v;
  if (!v.read(x)) return -1;
  GLdouble wx, wy, wz;
  // The limits also protect the conversions to long long below, which are undefined for infinite
  // or too large values.
  if (gluProject(in[0], in[1], in[2], v.mv, v.pr, v.vp, &wx, &wy, &wz) != GL_TRUE || !std::isfinite(wx) ||
      !std::isfinite(wy) || std::fabs(wx) > 1e15 || std::fabs(wy) > 1e15)
    return -1;
  const double h = v.vp[3];
  if (sketch_doubled(x)) {
    // Buffer pixels become logical units: x is cut to a whole unit and y to a half. With h = 200,
    // wx = 101 gives 50 and wy = 59.3 gives 141 * 0.5 = 70.5.
    out[0] = static_cast<float>(static_cast<long long>((wx + 0.5) * 0.5));
    out[1] = static_cast<float>(static_cast<double>(static_cast<long long>(h - wy + 0.5)) * 0.5);
  } else {
    out[0] = static_cast<float>(wx);
    out[1] = static_cast<float>(h - wy);
  }
  out[2] = static_cast<float>(wz);
  return 0;
}

t_atom_long sketch_doscreentoworld(t_sketch *x, const float *in, float *out) {
  out[0] = out[1] = out[2] = 0.f;
  View v;
  if (!v.read(x)) return -1;
  const double h = v.vp[3], k = sketch_doubled(x) ? 2. : 1.;
  GLdouble ox, oy, oz;
  // Goes from logical units to buffer pixels by k and then flips y: on a doubled object with a
  // viewport 200 high, y = 30 becomes 140. in[2] is a window depth, from 0 at the near plane to 1
  // at the far one.
  if (gluUnProject(k * in[0], h - k * in[1], in[2], v.mv, v.pr, v.vp, &ox, &oy, &oz) != GL_TRUE) return -1;
  out[0] = static_cast<float>(ox);
  out[1] = static_cast<float>(oy);
  out[2] = static_cast<float>(oz);
  return 0;
}

void sketch_initclass(void) {
  if (s_class) return;
  sketch_sym_init();
  sketch_sys_init();
  s_sym_sketch_image = gensym("sketch_image");
  s_sym_getnative = gensym("getnative");
  s_sym_geneva = gensym("Geneva");
  s_sym_left = gensym("left");
  s_sym_bottom = gensym("bottom");
  t_class *c = class_new("sketch", yol_method(sketch_new), yol_method(sketch_free), sizeof(t_sketch), nullptr,
                         A_GIMME, 0);
  if (!c) return;
  class_obexoffset_set(c, static_cast<t_atom_long>(offsetof(t_sketch, obex)));
  t_symbol *lng = gensym("long");
  // Two values are described from the offset of width, so height must directly follow width in
  // t_sketch.
  class_addattr(c, attr_offset_array_new("size", lng, 2, 0, nullptr, yol_method(attr_size), 0,
                                         offsetof(t_sketch, width)));
  class_addattr(c, attr_offset_new("fsaa", lng, 0, yol_method(attr_getfsaa), yol_method(attr_fsaa),
                                   offsetof(t_sketch, fsaa)));
  class_addattr(c, attr_offset_new("depthbuffer", lng, 0, nullptr,
                                   yol_method(attr_rebuilding<&t_sketch::depthbuffer, true>),
                                   offsetof(t_sketch, depthbuffer)));
  class_addattr(
      c, attr_offset_new("quality", lng, 0, nullptr, yol_method(attr_rebuilding<&t_sketch::quality, true>),
                         offsetof(t_sketch, quality)));
  class_addattr(c, attr_offset_new("defaultmode", lng, 0, nullptr,
                                   yol_method(attr_rebuilding<&t_sketch::defaultmode, false>),
                                   offsetof(t_sketch, defaultmode)));

  class_addmethod(c, yol_method(sketch_getoffscreen), "getoffscreen", A_CANT, 0);
  class_addmethod(c, yol_method(sketch_getoffscreen), "getnative", A_CANT, 0);
  class_addmethod(c, yol_method(sketch_nofsaa), "nofsaa", A_CANT, 0);
  class_addmethod(c, yol_method(sketch_default2d), "default2d", A_GIMME, 0);
  class_addmethod(c, yol_method(sketch_default3d), "default3d", A_GIMME, 0);
  class_addmethod(c, yol_method(sketch_ortho3d), "ortho3d", A_GIMME, 0);
  class_addmethod(c, yol_method(m_restorecontext), "restorecontext", A_GIMME, 0);
  // The methods registered with A_GIMMEBACK take an extra atom, rv, through which they answer.
  class_addmethod(c, yol_method(m_worldtoscreen), "worldtoscreen", A_GIMMEBACK, 0);
  class_addmethod(c, yol_method(m_screentoworld), "screentoworld", A_GIMMEBACK, 0);
  class_addmethod(c, yol_method(m_depthatpixel), "depthatpixel", A_GIMMEBACK, 0);
  class_addmethod(c, yol_method(m_getpixel), "getpixel", A_GIMMEBACK, 0);
  class_addmethod(c, yol_method(m_setpixel), "setpixel", A_GIMME, 0);
  class_addmethod(c, yol_method(m_glbindtexture), "glbindtexture", A_GIMME, 0);
  sketch_gl_addmethods(c);
  sketch_shapes_addmethods(c);
  sketch_text_addmethods(c);
  class_register(CLASS_NOBOX, c);
  // Set only when the class is complete: from here on sketch_new makes objects and a second call
  // of this function does nothing.
  s_class = c;
  sketch_image_init();
  sketch_stroke_init();
}

// Only hands over the initialiser; the class itself is not made here.
void sketch_install(void) { obex_setsketchinit(sketch_initclass); }

YOL_END_C
