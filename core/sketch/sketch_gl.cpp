// The drawing object's GL commands: one message per GL or GLU call, with the keyword and index
// tables through which messages name GL enumerations, and the small routines the shapes, text and
// strokes share.

#include <cmath>
#include <cstddef>

#include "sketch/sketch.h"
#include "yol/commonsyms.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"

#include "sketch/sketch_glapi.h"  // last: GL by its usual names

namespace {

// ---- Keyword and index tables ----

struct t_keyword {
  const char *name;
  GLenum value;
  t_symbol *sym;  // interned once at class set-up; arguments are matched by identity
};

// One family of GL names a message argument can select from. The keyword pointer is not const
// because sketch_sym_init writes the interned symbols into the rows at class set-up; everything
// else stays fixed.
struct t_enumgroup {
  t_keyword *keywords;
  size_t nkeywords;
  GLenum keyword_default;  // for a symbol not in the table
  const GLenum *by_index;  // index numbers 0 .. nindex-1; null when the group takes none
  size_t nindex;
  GLenum number_default;  // for any other number
};

// Takes the row count from the array type at compile time, so a table can grow without a separate
// number to update. A plain pointer does not match the parameter and fails to compile.
template <size_t N>
constexpr size_t count_of(const t_keyword (&)[N]) {
  return N;
}

// The order of these rows is tied to the array of common symbols in sketch_sym_init, which is
// matched to them by position. The long and short spellings of strip and fan are aliases, and the
// grid words open the same GL primitive as the strips.
t_keyword kw_primitive[] = {{"points", GL_POINTS, nullptr},
                            {"lines", GL_LINES, nullptr},
                            {"line_strip", GL_LINE_STRIP, nullptr},
                            {"line_loop", GL_LINE_LOOP, nullptr},
                            {"triangles", GL_TRIANGLES, nullptr},
                            {"tri_strip", GL_TRIANGLE_STRIP, nullptr},
                            {"triangle_strip", GL_TRIANGLE_STRIP, nullptr},
                            {"tri_grid", GL_TRIANGLE_STRIP, nullptr},
                            {"tri_fan", GL_TRIANGLE_FAN, nullptr},
                            {"triangle_fan", GL_TRIANGLE_FAN, nullptr},
                            {"quads", GL_QUADS, nullptr},
                            {"quad_strip", GL_QUAD_STRIP, nullptr},
                            {"quad_grid", GL_QUAD_STRIP, nullptr},
                            {"polygon", GL_POLYGON, nullptr}};

// The "texture" word stands for two-dimensional texturing only. This group takes no index numbers,
// so capabilities are reached by word alone.
t_keyword kw_capability[] = {{"fog", GL_FOG, nullptr},
                             {"lighting", GL_LIGHTING, nullptr},
                             {"texture", GL_TEXTURE_2D, nullptr},
                             {"line_stipple", GL_LINE_STIPPLE, nullptr},
                             {"polygon_stipple", GL_POLYGON_STIPPLE, nullptr},
                             {"cull_face", GL_CULL_FACE, nullptr},
                             {"alpha_test", GL_ALPHA_TEST, nullptr},
                             {"blend", GL_BLEND, nullptr},
                             {"index_logic_op", GL_INDEX_LOGIC_OP, nullptr},
                             {"color_logic_op", GL_COLOR_LOGIC_OP, nullptr},
                             {"dither", GL_DITHER, nullptr},
                             {"stencil_test", GL_STENCIL_TEST, nullptr},
                             {"depth_test", GL_DEPTH_TEST, nullptr},
                             {"clip_plane0", GL_CLIP_PLANE0, nullptr},
                             {"clip_plane1", GL_CLIP_PLANE1, nullptr},
                             {"clip_plane2", GL_CLIP_PLANE2, nullptr},
                             {"clip_plane3", GL_CLIP_PLANE3, nullptr},
                             {"clip_plane4", GL_CLIP_PLANE4, nullptr},
                             {"clip_plane5", GL_CLIP_PLANE5, nullptr},
                             {"light0", GL_LIGHT0, nullptr},
                             {"light1", GL_LIGHT1, nullptr},
                             {"light2", GL_LIGHT2, nullptr},
                             {"light3", GL_LIGHT3, nullptr},
                             {"light4", GL_LIGHT4, nullptr},
                             {"light5", GL_LIGHT5, nullptr},
                             {"light6", GL_LIGHT6, nullptr},
                             {"light7", GL_LIGHT7, nullptr},
                             {"texture_gen_s", GL_TEXTURE_GEN_S, nullptr},
                             {"texture_gen_t", GL_TEXTURE_GEN_T, nullptr},
                             {"texture_gen_r", GL_TEXTURE_GEN_R, nullptr},
                             {"texture_gen_q", GL_TEXTURE_GEN_Q, nullptr},
                             {"point_smooth", GL_POINT_SMOOTH, nullptr},
                             {"line_smooth", GL_LINE_SMOOTH, nullptr},
                             {"polygon_smooth", GL_POLYGON_SMOOTH, nullptr},
                             {"scissor_test", GL_SCISSOR_TEST, nullptr},
                             {"color_material", GL_COLOR_MATERIAL, nullptr},
                             {"normalize", GL_NORMALIZE, nullptr},
                             {"auto_normal", GL_AUTO_NORMAL, nullptr},
                             {"polygon_offset_point", GL_POLYGON_OFFSET_POINT, nullptr},
                             {"polygon_offset_line", GL_POLYGON_OFFSET_LINE, nullptr},
                             {"polygon_offset_fill", GL_POLYGON_OFFSET_FILL, nullptr}};

t_keyword kw_blend[] = {{"zero", GL_ZERO, nullptr},
                        {"one", GL_ONE, nullptr},
                        {"dst_color", GL_DST_COLOR, nullptr},
                        {"src_color", GL_SRC_COLOR, nullptr},
                        {"one_minus_dst_color", GL_ONE_MINUS_DST_COLOR, nullptr},
                        {"one_minus_src_color", GL_ONE_MINUS_SRC_COLOR, nullptr},
                        {"src_alpha", GL_SRC_ALPHA, nullptr},
                        {"one_minus_src_alpha", GL_ONE_MINUS_SRC_ALPHA, nullptr},
                        {"dst_alpha", GL_DST_ALPHA, nullptr},
                        {"one_minus_dst_alpha", GL_ONE_MINUS_DST_ALPHA, nullptr},
                        {"src_alpha_saturate", GL_SRC_ALPHA_SATURATE, nullptr}};
// Same order as the keyword rows above, so a number selects the word at that position:
// "glblendfunc 6 7" equals "glblendfunc src_alpha one_minus_src_alpha". Keep the two in step when
// adding a factor.
const GLenum ix_blend[] = {GL_ZERO,
                           GL_ONE,
                           GL_DST_COLOR,
                           GL_SRC_COLOR,
                           GL_ONE_MINUS_DST_COLOR,
                           GL_ONE_MINUS_SRC_COLOR,
                           GL_SRC_ALPHA,
                           GL_ONE_MINUS_SRC_ALPHA,
                           GL_DST_ALPHA,
                           GL_ONE_MINUS_DST_ALPHA,
                           GL_SRC_ALPHA_SATURATE};

// The values are mask bits, but glclear reads one argument only, so a message names a single
// buffer. Both colour and depth together come only from the group's default.
t_keyword kw_buffer[] = {{"color", GL_COLOR_BUFFER_BIT, nullptr},
                         {"depth", GL_DEPTH_BUFFER_BIT, nullptr},
                         {"stencil", GL_STENCIL_BUFFER_BIT, nullptr},
                         {"accum", GL_ACCUM_BUFFER_BIT, nullptr}};

t_keyword kw_clipplane[] = {
    {"clip_plane0", GL_CLIP_PLANE0, nullptr}, {"clip_plane1", GL_CLIP_PLANE1, nullptr},
    {"clip_plane2", GL_CLIP_PLANE2, nullptr}, {"clip_plane3", GL_CLIP_PLANE3, nullptr},
    {"clip_plane4", GL_CLIP_PLANE4, nullptr}, {"clip_plane5", GL_CLIP_PLANE5, nullptr}};
const GLenum ix_clipplane[] = {GL_CLIP_PLANE0, GL_CLIP_PLANE1, GL_CLIP_PLANE2,
                               GL_CLIP_PLANE3, GL_CLIP_PLANE4, GL_CLIP_PLANE5};

t_keyword kw_cullface[] = {
    {"front", GL_FRONT, nullptr}, {"back", GL_BACK, nullptr}, {"front_and_back", GL_FRONT_AND_BACK, nullptr}};
// Numbered differently from ix_face below: here 0 and 1 both give the back, 2 the front and 3 both
// faces. These numbers are what messages send, so reordering the entries changes the meaning of
// existing messages.
const GLenum ix_cullface[] = {GL_BACK, GL_BACK, GL_FRONT, GL_FRONT_AND_BACK};

t_keyword kw_face[] = {
    {"front", GL_FRONT, nullptr}, {"back", GL_BACK, nullptr}, {"front_and_back", GL_FRONT_AND_BACK, nullptr}};
// Here 0 means both faces, 1 the back and 2 the front. Polygon mode, material and colour material
// all read their face argument through this table.
const GLenum ix_face[] = {GL_FRONT_AND_BACK, GL_BACK, GL_FRONT};

t_keyword kw_material[] = {
    {"ambient", GL_AMBIENT, nullptr},     {"diffuse", GL_DIFFUSE, nullptr},
    {"specular", GL_SPECULAR, nullptr},   {"emission", GL_EMISSION, nullptr},
    {"shininess", GL_SHININESS, nullptr}, {"ambient_and_diffuse", GL_AMBIENT_AND_DIFFUSE, nullptr}};

t_keyword kw_light[] = {{"light0", GL_LIGHT0, nullptr}, {"light1", GL_LIGHT1, nullptr},
                        {"light2", GL_LIGHT2, nullptr}, {"light3", GL_LIGHT3, nullptr},
                        {"light4", GL_LIGHT4, nullptr}, {"light5", GL_LIGHT5, nullptr},
                        {"light6", GL_LIGHT6, nullptr}, {"light7", GL_LIGHT7, nullptr}};
const GLenum ix_light[] = {GL_LIGHT0, GL_LIGHT1, GL_LIGHT2, GL_LIGHT3,
                           GL_LIGHT4, GL_LIGHT5, GL_LIGHT6, GL_LIGHT7};

t_keyword kw_lightparam[] = {{"ambient", GL_AMBIENT, nullptr},
                             {"diffuse", GL_DIFFUSE, nullptr},
                             {"specular", GL_SPECULAR, nullptr},
                             {"position", GL_POSITION, nullptr},
                             {"spot_direction", GL_SPOT_DIRECTION, nullptr},
                             {"spot_exponent", GL_SPOT_EXPONENT, nullptr},
                             {"spot_cutoff", GL_SPOT_CUTOFF, nullptr},
                             {"constant_attenuation", GL_CONSTANT_ATTENUATION, nullptr},
                             {"linear_attenuation", GL_LINEAR_ATTENUATION, nullptr},
                             {"quadratic_attenuation", GL_QUADRATIC_ATTENUATION, nullptr}};

t_keyword kw_lightmodel[] = {{"ambient", GL_LIGHT_MODEL_AMBIENT, nullptr},
                             {"local_viewer", GL_LIGHT_MODEL_LOCAL_VIEWER, nullptr},
                             {"two_side", GL_LIGHT_MODEL_TWO_SIDE, nullptr}};

t_keyword kw_hinttarget[] = {{"perspective_correction", GL_PERSPECTIVE_CORRECTION_HINT, nullptr},
                             {"point_smooth", GL_POINT_SMOOTH_HINT, nullptr},
                             {"line_smooth", GL_LINE_SMOOTH_HINT, nullptr},
                             {"polygon_smooth", GL_POLYGON_SMOOTH_HINT, nullptr},
                             {"fog", GL_FOG_HINT, nullptr}};

t_keyword kw_hintmode[] = {
    {"dont_care", GL_DONT_CARE, nullptr}, {"nicest", GL_NICEST, nullptr}, {"fastest", GL_FASTEST, nullptr}};

// GL_LINEAR is both a fog equation and a texture filter, which is why the word "linear" appears
// here and again among the texture values.
t_keyword kw_fog[] = {{"linear", GL_LINEAR, nullptr}, {"exp", GL_EXP, nullptr}, {"exp2", GL_EXP2, nullptr}};

t_keyword kw_logicop[] = {{"clear", GL_CLEAR, nullptr},
                          {"and", GL_AND, nullptr},
                          {"and_inverse", GL_AND_REVERSE, nullptr},
                          {"copy", GL_COPY, nullptr},
                          {"noop", GL_NOOP, nullptr},
                          {"xor", GL_XOR, nullptr},
                          {"or", GL_OR, nullptr},
                          {"nor", GL_NOR, nullptr},
                          {"equiv", GL_EQUIV, nullptr},
                          {"invert", GL_INVERT, nullptr},
                          {"or_reverse", GL_OR_REVERSE, nullptr},
                          {"copy_inverted", GL_COPY_INVERTED, nullptr},
                          {"or_inverted", GL_OR_INVERTED, nullptr},
                          {"nand", GL_NAND, nullptr},
                          {"set", GL_SET, nullptr}};

t_keyword kw_matrixmode[] = {{"modelview", GL_MODELVIEW, nullptr},
                             {"projection", GL_PROJECTION, nullptr},
                             {"texture", GL_TEXTURE, nullptr}};
const GLenum ix_matrixmode[] = {GL_MODELVIEW, GL_PROJECTION, GL_TEXTURE};

t_keyword kw_polygonmode[] = {
    {"fill", GL_FILL, nullptr}, {"line", GL_LINE, nullptr}, {"point", GL_POINT, nullptr}};
const GLenum ix_polygonmode[] = {GL_FILL, GL_LINE, GL_POINT};

// Only "smooth" needs a row, because the group's keyword default is GL_FLAT: "flat", like any
// other word, falls through to it.
t_keyword kw_shademodel[] = {{"smooth", GL_SMOOTH, nullptr}};
// Numbers work the other way round from words: 0 gives flat by this entry, and any other number
// takes the group's number default, GL_SMOOTH.
const GLenum ix_shademodel[] = {GL_FLAT};

t_keyword kw_texenvparam[] = {{"mode", GL_TEXTURE_ENV_MODE, nullptr},
                              {"color", GL_TEXTURE_ENV_COLOR, nullptr}};

t_keyword kw_texenvmode[] = {{"modulate", GL_MODULATE, nullptr},
                             {"decal", GL_DECAL, nullptr},
                             {"blend", GL_BLEND, nullptr},
                             {"replace", GL_REPLACE, nullptr}};

t_keyword kw_texcoord[] = {
    {"s", GL_S, nullptr}, {"t", GL_T, nullptr}, {"r", GL_R, nullptr}, {"q", GL_Q, nullptr}};
const GLenum ix_texcoord[] = {GL_S, GL_T, GL_R, GL_Q};

t_keyword kw_texgenparam[] = {{"texture_gen_mode", GL_TEXTURE_GEN_MODE, nullptr},
                              {"object_plane", GL_OBJECT_PLANE, nullptr},
                              {"eye_plane", GL_EYE_PLANE, nullptr}};
const GLenum ix_texgenparam[] = {GL_TEXTURE_GEN_MODE, GL_OBJECT_PLANE, GL_EYE_PLANE};

t_keyword kw_texgenmode[] = {{"object_linear", GL_OBJECT_LINEAR, nullptr},
                             {"sphere_map", GL_SPHERE_MAP, nullptr},
                             {"eye_linear", GL_EYE_LINEAR, nullptr}};
// The numbers 0 and 1 both select object-linear generation, so sphere mapping is 2 and eye-linear
// is 3, one more than the positions in the keyword table.
const GLenum ix_texgenmode[] = {GL_OBJECT_LINEAR, GL_OBJECT_LINEAR, GL_SPHERE_MAP, GL_EYE_LINEAR};

t_keyword kw_texparam[] = {{"mag_filter", GL_TEXTURE_MAG_FILTER, nullptr},
                           {"min_filter", GL_TEXTURE_MIN_FILTER, nullptr},
                           {"wrap_s", GL_TEXTURE_WRAP_S, nullptr},
                           {"wrap_t", GL_TEXTURE_WRAP_T, nullptr},
                           {"border_color", GL_TEXTURE_BORDER_COLOR, nullptr}};

t_keyword kw_texvalue[] = {{"nearest", GL_NEAREST, nullptr},
                           {"linear", GL_LINEAR, nullptr},
                           {"clamp", GL_CLAMP, nullptr},
                           {"repeat", GL_REPEAT, nullptr}};

// A group without index numbers. The null by_index is what makes read_enum treat every argument as
// a symbol.
#define GROUP(kw, dflt) \
  { kw, count_of(kw), dflt, nullptr, 0, dflt }
// A group that also takes index numbers. It has separate defaults for an unknown word and an
// out-of-range number, since they can differ, as they do for the shade model.
#define INDEXED(kw, dflt, ix, ndflt) \
  { kw, count_of(kw), dflt, ix, sizeof(ix) / sizeof(ix[0]), ndflt }

const t_enumgroup g_primitive = GROUP(kw_primitive, GL_LINES);
// The default of 0 marks an unknown word. glenable and gldisable test for it and then make no GL
// call, so a misspelt capability changes nothing and raises no GL error.
const t_enumgroup g_capability = GROUP(kw_capability, 0);
const t_enumgroup g_blend = INDEXED(kw_blend, GL_ZERO, ix_blend, GL_ZERO);
// An unknown word clears colour and depth together. c_glclear passes this same value as its
// missing default, so "glclear" without arguments does the same.
const t_enumgroup g_buffer = GROUP(kw_buffer, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
const t_enumgroup g_clipplane = INDEXED(kw_clipplane, GL_CLIP_PLANE0, ix_clipplane, GL_CLIP_PLANE0);
const t_enumgroup g_cullface = INDEXED(kw_cullface, GL_BACK, ix_cullface, GL_BACK);
const t_enumgroup g_face = INDEXED(kw_face, GL_FRONT_AND_BACK, ix_face, GL_FRONT_AND_BACK);
const t_enumgroup g_material = GROUP(kw_material, GL_AMBIENT_AND_DIFFUSE);
const t_enumgroup g_light = INDEXED(kw_light, GL_LIGHT0, ix_light, GL_LIGHT0);
const t_enumgroup g_lightparam = GROUP(kw_lightparam, GL_AMBIENT);
const t_enumgroup g_lightmodel = GROUP(kw_lightmodel, GL_LIGHT_MODEL_AMBIENT);
const t_enumgroup g_hinttarget = GROUP(kw_hinttarget, 0);
const t_enumgroup g_hintmode = GROUP(kw_hintmode, GL_FASTEST);
const t_enumgroup g_fog = GROUP(kw_fog, GL_LINEAR);
const t_enumgroup g_logicop = GROUP(kw_logicop, GL_COPY);
const t_enumgroup g_matrixmode = INDEXED(kw_matrixmode, GL_MODELVIEW, ix_matrixmode, GL_MODELVIEW);
const t_enumgroup g_polygonmode = INDEXED(kw_polygonmode, GL_FILL, ix_polygonmode, GL_FILL);
const t_enumgroup g_shademodel = INDEXED(kw_shademodel, GL_FLAT, ix_shademodel, GL_SMOOTH);
const t_enumgroup g_texenvparam = GROUP(kw_texenvparam, GL_TEXTURE_ENV_MODE);
const t_enumgroup g_texenvmode = GROUP(kw_texenvmode, GL_MODULATE);
const t_enumgroup g_texcoord = INDEXED(kw_texcoord, GL_S, ix_texcoord, 0);
const t_enumgroup g_texgenparam =
    INDEXED(kw_texgenparam, GL_TEXTURE_GEN_MODE, ix_texgenparam, GL_TEXTURE_GEN_MODE);
const t_enumgroup g_texgenmode = INDEXED(kw_texgenmode, GL_OBJECT_LINEAR, ix_texgenmode, GL_OBJECT_LINEAR);
const t_enumgroup g_texparam = GROUP(kw_texparam, 0);
const t_enumgroup g_texvalue = GROUP(kw_texvalue, 0);

#undef GROUP
#undef INDEXED

// The list sketch_sym_init walks to intern the keywords. A new group must be added here too:
// otherwise its sym fields stay null, no word matches, and every keyword quietly gives the
// default.
const t_enumgroup *const s_groups[] = {
    &g_primitive,   &g_capability, &g_blend,       &g_buffer,     &g_clipplane,   &g_cullface,   &g_face,
    &g_material,    &g_light,      &g_lightparam,  &g_lightmodel, &g_hinttarget,  &g_hintmode,   &g_fog,
    &g_logicop,     &g_matrixmode, &g_polygonmode, &g_shademodel, &g_texenvparam, &g_texenvmode, &g_texcoord,
    &g_texgenparam, &g_texgenmode, &g_texparam,    &g_texvalue};

// Compares pointers, not text, which works because gensym returns the same symbol for the same
// name. It depends on sketch_sym_init having run: before that every sym is null, and a null
// argument would match the first row instead of reaching the default.
GLenum from_sym(const t_enumgroup &g, t_symbol *s) {
  for (size_t i = 0; i < g.nkeywords; ++i)
    if (g.keywords[i].sym == s) return g.keywords[i].value;
  return g.keyword_default;
}

// The sign is tested before the cast, since a negative number would otherwise turn into a huge
// unsigned one. For the face group, 1 gives GL_BACK, while -1 and 7 both give GL_FRONT_AND_BACK.
GLenum from_index(const t_enumgroup &g, t_atom_long n) {
  if (n >= 0 && static_cast<size_t>(n) < g.nindex) return g.by_index[n];
  return g.number_default;
}

// The atom at position i: the missing default, a keyword, or (for groups that take them) an index.
GLenum read_enum(const t_enumgroup &g, t_atom_long argc, t_atom *argv, t_atom_long i, GLenum missing) {
  // A missing argument and an unrecognised one are different cases: the first gives the caller's
  // value, the second the group's. For example "glblendfunc" alone blends by source alpha, but an
  // unknown word as its first argument gives GL_ZERO.
  if (i >= argc || !argv) return missing;
  // In a group with an index table only a symbol goes to the keyword search; any other atom is
  // read as an integer below, so "glcullface front" and "glcullface 2" have the same effect.
  if (!g.by_index || atom_gettype(argv + i) == A_SYM) return from_sym(g, atom_getsym(argv + i));
  return from_index(g, atom_getlong(argv + i));
}

// ---- Argument readers ----

void floats_read(float *out, int n, t_atom_long offset, t_atom_long argc, t_atom *argv) {
  for (int i = 0; i < n; ++i) {
    const t_atom_long at = offset + i;
    out[i] = at < argc && argv ? static_cast<float>(atom_getfloat(argv + at)) : 0.f;
  }
}

t_atom_long long_at(t_atom_long argc, t_atom *argv, t_atom_long i, t_atom_long dflt) {
  return i < argc && argv ? atom_getlong(argv + i) : dflt;
}

// The matrix of "glloadmatrix" and "glmultmatrix": the identity with the given numbers in GL's
// column-major order from element 0.
void matrix_read(GLdouble *m, t_atom_long argc, t_atom *argv) {
  // In a 4 by 4 matrix stored as 16 numbers the diagonal lies at 0, 5, 10 and 15, the multiples of
  // 5.
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1. : 0.;
  // A short list replaces only the leading elements and leaves the identity in the rest; numbers
  // after the sixteenth are ignored.
  for (t_atom_long i = 0; i < argc && i < 16; ++i) m[i] = atom_getfloat(argv + i);
}

// Filled in by sketch_sym_init and null until then. The commands compare arguments and class names
// against them by pointer.
t_symbol *s_sym_sans_serif, *s_sym_geneva, *s_sym_basic2d, *s_sym_stroke_line, *s_sym_stroke_basic2d,
    *s_sym_endstroke, *s_sym_sketch, *s_sym_sketch_image, *s_sym_getnative;

using t_sketchcmd = void (*)(t_sketch *, t_symbol *, t_atom_long, t_atom *);
// Gives every handler the one signature that s_commands stores: the object, the message's own
// name, and the argument count and atoms.
#define CMD(name) void name(t_sketch *x, t_symbol *s, t_atom_long argc, t_atom *argv)
// Only silences unused-parameter warnings. A handler that begins with this can still read its
// arguments, and most do.
#define UNUSED_ARGS \
  (void)s;          \
  (void)argc;       \
  (void)argv

// ---- Blocks, vertices and colour ----

CMD(c_glbegin) {
  UNUSED_ARGS;
  // The starting value is always replaced: glprim_atom_read stores a primitive even for an empty
  // message, where the group's default is GL_LINES as well.
  GLenum prim = GL_LINES;
  glprim_atom_read(&prim, argc, argv);
  if (!sketch_enforcecontext(x)) return;
  // GL does not allow one block inside another, so a second "glbegin" first closes the block still
  // open. The flag records what GL was told, and sketch_glend relies on it to issue exactly one
  // glEnd.
  if (x->insidebegin) glEnd();
  x->insidebegin = 1;
  glBegin(prim);
}

CMD(c_glend) {
  UNUSED_ARGS;
  sketch_glend(x);
}

CMD(c_glfinish) {
  UNUSED_ARGS;
  // Closes any open block first, because GL rejects glFinish between glBegin and glEnd.
  sketch_glend(x);
  if (!x->context) return;
  glFinish();
  x->glpending = 0;
}

CMD(c_glflush) {
  UNUSED_ARGS;
  sketch_glend(x);
  if (!x->context) return;
  glFlush();
  // The flush also makes Mesa copy its buffer into the offscreen, so nothing is left for a later
  // finish to bring over and the mark can be cleared, as after glFinish.
  x->glpending = 0;
}

CMD(c_glvertex) {
  UNUSED_ARGS;
  float v[3];
  point_3d_atom_read(v, 0, argc, argv);
  // Does not select a context itself: the vertex goes to whichever context is current, so the
  // object's own must already have been made current, as "glbegin" does.
  glVertex3fv(v);
  // The pen follows the last vertex, in the coordinates given and before any matrix is applied.
  // Missing numbers have already become 0, so "glvertex 1 2" leaves the pen at 1, 2, 0.
  for (int i = 0; i < 3; ++i) x->pen[i] = v[i];
}

CMD(c_glnormal) {
  UNUSED_ARGS;
  (void)x;
  float v[3];
  point_3d_atom_read(v, 0, argc, argv);
  glNormal3fv(v);
}

CMD(c_gltexcoord) {
  UNUSED_ARGS;
  (void)x;
  float v[2];
  point_2d_atom_read(v, 0, argc, argv);
  glTexCoord2fv(v);
}

CMD(c_glcolor) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  float c[4];
  point_4d_atom_read(c, 0, argc, argv);
  // With fewer than four numbers the colour is opaque. The reader would have left alpha at 0, so
  // glColor3fv is used, which sets GL's alpha to 1, and the local copy is corrected to match.
  // "glcolor 1 0.5" gives 1, 0.5, 0, 1.
  if (argc >= 4) {
    glColor4fv(c);
  } else {
    glColor3fv(c);
    c[3] = 1.f;
  }
  // The object keeps its own copy, including the corrected alpha, so that it agrees with GL's
  // current colour.
  for (int i = 0; i < 4; ++i) x->color[i] = c[i];
  // With lighting on, GL takes surface colour from the material rather than the current colour, so
  // the diffuse and ambient terms are set here as well. The other material terms are left alone.
  if (x->colormaterial) {
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, c);
  }
}

// ---- Buffers and masks ----

CMD(c_glclearcolor) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  float c[4];
  // Unlike "glcolor", a missing fourth number stays 0 here, so three numbers give a fully
  // transparent clear colour.
  point_4d_atom_read(c, 0, argc, argv);
  glClearColor(c[0], c[1], c[2], c[3]);
}

CMD(c_glclear) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  glClear(read_enum(g_buffer, argc, argv, 0, g_buffer.keyword_default));
}

CMD(c_glcleardepth) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  float d;
  // Without an argument the clear depth becomes 0, the near end of the depth range, not GL's
  // initial 1.
  floats_read(&d, 1, 0, argc, argv);
  glClearDepth(d);
}

CMD(c_glcolormask) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  float m[4];
  point_4d_atom_read(m, 0, argc, argv);
  // Any non-zero number opens a channel and a missing one closes it: "glcolormask 1 1 1" stops
  // writes to alpha.
  glColorMask(m[0] != 0.f, m[1] != 0.f, m[2] != 0.f, m[3] != 0.f);
}

CMD(c_gldepthmask) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  // Only the low byte of the number is kept, which is what fits a GLboolean. Without an argument
  // the flag is 0 and depth writes are switched off.
  glDepthMask(static_cast<GLboolean>(long_at(argc, argv, 0, 0) & 0xFF));
}

CMD(c_gldepthrange) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  float r[2];
  point_2d_atom_read(r, 0, argc, argv);
  glDepthRange(r[0], r[1]);
}

CMD(c_gledgeflag) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  glEdgeFlag(static_cast<GLboolean>(long_at(argc, argv, 0, 0) & 0xFF));
}

// ---- Capabilities and modes ----

CMD(c_glenable) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  // An empty message and an unknown word both give 0 here, and then GL is not called.
  if (const GLenum cap = argc > 0 ? sketch_enable_sym(atom_getsym(argv)) : 0) glEnable(cap);
}

CMD(c_gldisable) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  if (const GLenum cap = argc > 0 ? sketch_enable_sym(atom_getsym(argv)) : 0) glDisable(cap);
}

CMD(c_glblendfunc) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  glBlendFunc(read_enum(g_blend, argc, argv, 0, GL_SRC_ALPHA),
              read_enum(g_blend, argc, argv, 1, GL_ONE_MINUS_SRC_ALPHA));
}

CMD(c_glcullface) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  glCullFace(read_enum(g_cullface, argc, argv, 0, GL_BACK));
}

CMD(c_glpolygonmode) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  const GLenum face = read_enum(g_face, argc, argv, 0, GL_FRONT_AND_BACK);
  glPolygonMode(face, argc >= 2 ? read_enum(g_polygonmode, argc, argv, 1, GL_FILL) : GL_FILL);
}

CMD(c_glpolygonoffset) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  float v[2];
  point_2d_atom_read(v, 0, argc, argv);
  glPolygonOffset(v[0], v[1]);
}

CMD(c_glshademodel) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  glShadeModel(read_enum(g_shademodel, argc, argv, 0, GL_FLAT));
}

CMD(c_gllogicop) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  glLogicOp(read_enum(g_logicop, argc, argv, 0, GL_COPY));
}

CMD(c_glhint) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  glHint(read_enum(g_hinttarget, argc, argv, 0, 0), read_enum(g_hintmode, argc, argv, 1, GL_FASTEST));
}

// The keyword sets the fog mode; a number after it sets the density of the exponential modes.
CMD(c_glfog) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  // The mode is set on every message, so changing only the density still means repeating the mode
  // word first: "glfog exp2 0.3".
  glFogi(GL_FOG_MODE, static_cast<GLint>(read_enum(g_fog, argc, argv, 0, GL_LINEAR)));
  if (argc >= 2) glFogf(GL_FOG_DENSITY, static_cast<float>(atom_getfloat(argv + 1)));
}

CMD(c_gllinestipple) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  // The repeat factor defaults to 1 and the pattern to 0x00F0. The pattern is cut to its low 16
  // bits, the width GL uses for it.
  glLineStipple(static_cast<GLint>(long_at(argc, argv, 0, 1)),
                static_cast<GLushort>(long_at(argc, argv, 1, 0x00F0) & 0xFFFF));
}

CMD(c_gllinewidth) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  float w;
  floats_read(&w, 1, 0, argc, argv);
  // The width is given in the object's own pixels. On a doubled offscreen a width of 1.5 is sent
  // as 3, so the line looks the same once the image is shown at normal size.
  glLineWidth(sketch_doubled(x) ? w + w : w);
}

CMD(c_glpointsize) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  float w;
  floats_read(&w, 1, 0, argc, argv);
  glPointSize(sketch_doubled(x) ? w + w : w);
}

CMD(c_glclipplane) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  float v[4];
  // The equation begins after the plane's name, hence offset 1. GL takes it in doubles, so the
  // floats are widened in the next line. It is transformed by the modelview matrix in force now;
  // later matrix changes do not move the plane.
  point_4d_atom_read(v, 1, argc, argv);
  const GLdouble eq[4] = {v[0], v[1], v[2], v[3]};
  glClipPlane(read_enum(g_clipplane, argc, argv, 0, GL_CLIP_PLANE0), eq);
}

// ---- Lights and materials ----

CMD(c_gllightmodel) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  float v[4];
  // Four numbers are always read, though GL uses only as many as the parameter needs: all four for
  // the ambient colour, just the first for the two switches.
  point_4d_atom_read(v, 1, argc, argv);
  glLightModelfv(read_enum(g_lightmodel, argc, argv, 0, GL_LIGHT_MODEL_AMBIENT), v);
}

CMD(c_gllight) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  float v[4];
  // The numbers follow the light and the parameter name, hence offset 2. For "position" the fourth
  // number matters: left out it is 0, and GL then treats the light as directional. "gllight light0
  // position 0 0 1 1" places it at a point instead.
  point_4d_atom_read(v, 2, argc, argv);
  glLightfv(read_enum(g_light, argc, argv, 0, GL_LIGHT0), read_enum(g_lightparam, argc, argv, 1, GL_AMBIENT),
            v);
}

CMD(c_glmaterial) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  float v[4];
  // All four values are supplied whatever the parameter; for "shininess" GL reads only the first.
  point_4d_atom_read(v, 2, argc, argv);
  glMaterialfv(read_enum(g_face, argc, argv, 0, GL_FRONT_AND_BACK),
               read_enum(g_material, argc, argv, 1, GL_AMBIENT_AND_DIFFUSE), v);
}

CMD(c_glcolormaterial) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  // Chooses which material terms follow the current colour, but GL acts on that only while the
  // "color_material" capability is enabled. This is separate from the object's colormaterial
  // field, which makes "glcolor" set the material itself.
  glColorMaterial(read_enum(g_face, argc, argv, 0, GL_FRONT_AND_BACK),
                  read_enum(g_material, argc, argv, 1, GL_AMBIENT_AND_DIFFUSE));
}

// ---- Matrices ----

CMD(c_glmatrixmode) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  glMatrixMode(read_enum(g_matrixmode, argc, argv, 0, GL_MODELVIEW));
}

CMD(c_glloadidentity) {
  UNUSED_ARGS;
  if (sketch_enforcecontext(x)) glLoadIdentity();
}

CMD(c_glloadmatrix) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  GLdouble m[16];
  // Elements not given come from the identity, so an empty message loads the identity here, and in
  // "glmultmatrix" leaves the current matrix unchanged.
  matrix_read(m, argc, argv);
  glLoadMatrixd(m);
}

CMD(c_glmultmatrix) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  GLdouble m[16];
  matrix_read(m, argc, argv);
  glMultMatrixd(m);
}

CMD(c_glpushmatrix) {
  UNUSED_ARGS;
  if (sketch_enforcecontext(x)) glPushMatrix();
}

CMD(c_glpopmatrix) {
  UNUSED_ARGS;
  if (sketch_enforcecontext(x)) glPopMatrix();
}

CMD(c_glpushattrib) {
  UNUSED_ARGS;
  // Saves every attribute group, so the matching "glpopattrib" restores all of them. The pen,
  // colour and font fields kept in the object are not part of GL's stack and are not restored with
  // it.
  if (sketch_enforcecontext(x)) glPushAttrib(GL_ALL_ATTRIB_BITS);
}

CMD(c_glpopattrib) {
  UNUSED_ARGS;
  if (sketch_enforcecontext(x)) glPopAttrib();
}

CMD(c_glrotate) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  float v[4];
  // The angle in degrees comes first, then the axis.
  point_4d_atom_read(v, 0, argc, argv);
  glRotatef(v[0], v[1], v[2], v[3]);
}

CMD(c_glscale) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  float v[3];
  // Missing factors become 0, not 1, so a uniform scale needs all three numbers: "glscale 2 2 2".
  point_3d_atom_read(v, 0, argc, argv);
  glScalef(v[0], v[1], v[2]);
}

CMD(c_gltranslate) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  float v[3];
  point_3d_atom_read(v, 0, argc, argv);
  glTranslatef(v[0], v[1], v[2]);
}

CMD(c_glrect) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  float v[4];
  // The numbers are two opposite corners, not a corner and a size.
  point_4d_atom_read(v, 0, argc, argv);
  glRectf(v[0], v[1], v[2], v[3]);
}

CMD(c_glfrustum) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  float v[6];
  floats_read(v, 6, 0, argc, argv);
  glFrustum(v[0], v[1], v[2], v[3], v[4], v[5]);
}

CMD(c_glortho) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  float v[6];
  floats_read(v, 6, 0, argc, argv);
  glOrtho(v[0], v[1], v[2], v[3], v[4], v[5]);
}

CMD(c_gluortho2d) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  float v[4];
  point_4d_atom_read(v, 0, argc, argv);
  gluOrtho2D(v[0], v[1], v[2], v[3]);
}

CMD(c_gluperspective) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  float v[4];
  point_4d_atom_read(v, 0, argc, argv);
  gluPerspective(v[0], v[1], v[2], v[3]);
}

CMD(c_glulookat) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  float v[9];
  // Three points or vectors in a row: the eye, the point looked at and the up direction.
  floats_read(v, 9, 0, argc, argv);
  gluLookAt(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
}

// Pixel rectangles in the object's own pixels: doubled for a doubled offscreen.
template <void (*Fn)(GLint, GLint, GLsizei, GLsizei)>
void pixel_rect(t_sketch *x, t_atom_long argc, t_atom *argv) {
  if (!sketch_enforcecontext(x)) return;
  GLint v[4];
  const GLint k = sketch_doubled(x) ? 2 : 1;
  // The clamp comes before the doubling: at most 2^28 in size, each value reaches at most 2^29 and
  // still fits a GLint. On a doubled offscreen "glviewport 10 20 100 50" becomes 20, 40, 200, 100.
  for (int i = 0; i < 4; ++i) v[i] = k * static_cast<GLint>(sketch_clamp_measure(long_at(argc, argv, i, 0)));
  Fn(v[0], v[1], v[2], v[3]);
}
// Wrappers with exactly the type the template parameter asks for. GL's own entry points may carry
// a platform calling convention, as on Windows, and then could not be passed as Fn directly.
void viewport_call(GLint a, GLint b, GLsizei c, GLsizei d) { glViewport(a, b, c, d); }
void scissor_call(GLint a, GLint b, GLsizei c, GLsizei d) { glScissor(a, b, c, d); }

CMD(c_glviewport) {
  UNUSED_ARGS;
  pixel_rect<viewport_call>(x, argc, argv);
}

CMD(c_glscissor) {
  UNUSED_ARGS;
  pixel_rect<scissor_call>(x, argc, argv);
}

// ---- Texturing ----

CMD(c_gltexenv) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  const GLenum param = read_enum(g_texenvparam, argc, argv, 0, GL_TEXTURE_ENV_MODE);
  // The float form of the call serves both parameters. A mode travels as its enum value in the
  // first element, which a float holds exactly; a colour fills all four.
  float v[4] = {0.f, 0.f, 0.f, 0.f};
  if (param == GL_TEXTURE_ENV_MODE)
    v[0] = static_cast<float>(argc >= 2 ? read_enum(g_texenvmode, argc, argv, 1, GL_MODULATE) : GL_MODULATE);
  else
    point_4d_atom_read(v, 1, argc, argv);
  glTexEnvfv(GL_TEXTURE_ENV, param, v);
}

CMD(c_gltexgen) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  const GLenum param =
      argc >= 2 ? read_enum(g_texgenparam, argc, argv, 1, GL_TEXTURE_GEN_MODE) : GL_TEXTURE_GEN_MODE;
  float v[4] = {0.f, 0.f, 0.f, 0.f};
  if (param == GL_TEXTURE_GEN_MODE && argc >= 3)
    v[0] = static_cast<float>(read_enum(g_texgenmode, argc, argv, 2, GL_OBJECT_LINEAR));
  else
    point_4d_atom_read(v, 2, argc, argv);
  glTexGenfv(read_enum(g_texcoord, argc, argv, 0, GL_S), param, v);
}

CMD(c_gltexparameter) {
  UNUSED_ARGS;
  if (!sketch_enforcecontext(x)) return;
  // The border colour is the one parameter that takes four numbers; the others take a word from
  // the texture value table. A parameter name without a value makes no GL call.
  const GLenum param = read_enum(g_texparam, argc, argv, 0, 0);
  if (param == GL_TEXTURE_BORDER_COLOR) {
    float v[4];
    point_4d_atom_read(v, 1, argc, argv);
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, v);
  } else if (argc >= 2) {
    glTexParameteri(GL_TEXTURE_2D, param, static_cast<GLint>(read_enum(g_texvalue, argc, argv, 1, 0)));
  }
}

// ---- Pixel copies between objects ----

CMD(c_copypixels) {
  UNUSED_ARGS;
  // The first argument must be the source object; the six numbers after it are optional and count
  // as 0 when missing.
  if (argc < 1 || !argv) return;
  t_sketch_native_image *src = nullptr;
  t_sketch *from = nullptr;
  if (atom_gettype(argv) == A_OBJ) {
    auto *o = static_cast<t_object *>(atom_getobj(argv));
    t_symbol *cls = o ? object_classname(o) : nullptr;
    // Two kinds of source are accepted. An image object is asked for its native image, with the
    // whole argument list passed along, while another drawing object's offscreen is taken directly
    // from its struct. Any other class leaves src null and the copy is dropped.
    if (cls == s_sym_sketch_image) {
      src = static_cast<t_sketch_native_image *>(
          object_method(o, s_sym_getnative, reinterpret_cast<void *>(static_cast<t_ptr_int>(argc)), argv));
    } else if (cls == s_sym_sketch) {
      from = reinterpret_cast<t_sketch *>(o);
      src = from->offscreen;
    }
  }
  t_atom_long n[6];
  for (int i = 0; i < 6; ++i) n[i] = sketch_clamp_measure(long_at(argc, argv, i + 1, 0));
  // Tested before any context is switched, so leaving here has nothing to restore.
  if (!src || !x->offscreen) return;

  // Remembered because the queries below need this object's context current, while the caller may
  // be in the middle of drawing in another one. Both later ways out put it back.
  t_sketch_context *prev = sketch_getcontext_sys();
  if (!sketch_setcontext(x)) {
    sketch_setcontext_sys(prev);
    return;
  }
  GLint blend = 0;
  GLfloat colour[4] = {0.f, 0.f, 0.f, 1.f};
  // The copy is not a GL drawing call, so GL's blend switch and current alpha are read here and
  // handed over by hand. Both belong to the context made current just above.
  glGetIntegerv(GL_BLEND, &blend);
  glGetFloatv(GL_CURRENT_COLOR, colour);
  const bool here = sketch_doubled(x) != 0;
  t_atom_long flags = 0;
  if (from) {
    const bool there = sketch_doubled(from) != 0;
    // When both offscreens are doubled, the numbers are doubled and no scaling flag is needed: 10
    // becomes 20 on either side. When only one is, the numbers stay in object pixels and the flag
    // names the doubled side.
    if (here && there) {
      for (t_atom_long &v : n) v *= 2;
    } else if (there) {
      flags = SKETCH_COPY_SRC_DOUBLED;
    } else if (here) {
      flags = SKETCH_COPY_DST_DOUBLED;
    }
    // Between two drawing objects, blending also asks for the constant alpha, the one taken from
    // the current colour. The branch for an image source sets the blend flag alone.
    if (blend) flags |= SKETCH_COPY_BLEND | SKETCH_COPY_CONSTALPHA;
  } else {
    if (here) flags = SKETCH_COPY_DST_DOUBLED;
    if (blend) flags |= SKETCH_COPY_BLEND;
  }
  // The order matters: GL's finished drawing must be in the offscreen before the copy lands on it,
  // and the mark set after the copy makes GL load the result back. Without the first step a later
  // finish would wipe the copied pixels; without the second the next GL drawing would.
  sketch_offscreen_willwrite(x);
  // The last two numbers are passed with each of the two leading pairs, so both rectangles have
  // the same size in object pixels.
  sketch_native_image_copypixels(x->offscreen, src, flags, n[0], n[1], n[4], n[5], n[2], n[3], n[4], n[5],
                                 colour[3]);
  sketch_offscreen_written(x);
  sketch_setcontext_sys(prev);
}

CMD(c_setcontext) {
  UNUSED_ARGS;
  // Selects the context unconditionally and leaves it current, unlike the copy above, which
  // restores the previous one.
  sketch_setcontext(x);
}

// ---- Text settings ----

CMD(c_font) {
  UNUSED_ARGS;
  t_symbol *name = argc > 0 && argv ? atom_getsym(argv) : s_sym_sans_serif;
  // The generic name is replaced by a concrete font before it is stored, so "font" without
  // arguments and "font" with "Sans Serif" both leave Geneva in the field.
  x->fontname = name == s_sym_sans_serif ? s_sym_geneva : name;
}

CMD(c_fontsize) {
  UNUSED_ARGS;
  x->fontsize = argc > 0 && argv ? static_cast<float>(atom_getfloat(argv)) : 9.f;
}

CMD(c_textalign) {
  UNUSED_ARGS;
  // Each alignment changes only when its argument is present: one word sets the horizontal and
  // keeps the vertical as it was.
  if (argc > 0 && argv) x->halign = atom_getsym(argv);
  if (argc > 1 && argv) x->valign = atom_getsym(argv + 1);
}

// ---- Strokes ----

void end_stroke(t_sketch *x) {
  if (!x->stroke) return;
  // Closes any open block and finishes GL before the stroke object handles its end message, since
  // a stroke that emits its own geometry could not open a block inside another.
  sketch_glend(x);
  if (x->context) object_method(x->stroke, s_sym_endstroke);  // without a context it has no target
  object_free(x->stroke);
  // The sketch owns the stroke object. Clearing the field after freeing it makes a second
  // "endstroke" do nothing and keeps later stroke messages from reaching freed memory.
  x->stroke = nullptr;
}

CMD(c_beginstroke) {
  UNUSED_ARGS;
  // A stroke still in progress is completed and freed first, so at most one exists and none is
  // leaked.
  end_stroke(x);
  t_symbol *kind = argc > 0 && argv ? atom_getsym(argv) : nullptr;
  // Only "basic2d" selects the other class; a missing or unknown kind gives a line stroke.
  t_symbol *cls = kind == s_sym_basic2d ? s_sym_stroke_basic2d : s_sym_stroke_line;
  x->stroke = static_cast<t_object *>(object_new(CLASS_NOBOX, cls));
}

CMD(c_endstroke) {
  UNUSED_ARGS;
  end_stroke(x);
}

CMD(c_strokeforward) {
  UNUSED_ARGS;
  // The name appears twice: first to select the stroke object's method, then as that method's own
  // first argument, as for any method taking a whole message. The count is widened to pointer size
  // because it goes through an untyped argument list. Without a stroke in progress the message is
  // ignored.
  if (x->stroke) object_method(x->stroke, s, s, reinterpret_cast<void *>(static_cast<t_ptr_int>(argc)), argv);
}

#undef CMD
#undef UNUSED_ARGS

struct t_command {
  const char *name;
  t_sketchcmd fn;
};

// Maps message names to handlers; sketch_gl_addmethods registers every row, so a new command needs
// only a handler and a row here. The two stroke messages share one handler, which passes the
// received name on so that the stroke object can tell them apart.
const t_command s_commands[] = {
    {"glbegin", c_glbegin},
    {"glblendfunc", c_glblendfunc},
    {"glclear", c_glclear},
    {"glclearcolor", c_glclearcolor},
    {"glcleardepth", c_glcleardepth},
    {"glclipplane", c_glclipplane},
    {"glcolor", c_glcolor},
    {"glcolormask", c_glcolormask},
    {"glcolormaterial", c_glcolormaterial},
    {"glcullface", c_glcullface},
    {"gldepthmask", c_gldepthmask},
    {"gldepthrange", c_gldepthrange},
    {"gldisable", c_gldisable},
    {"gledgeflag", c_gledgeflag},
    {"glenable", c_glenable},
    {"glend", c_glend},
    {"glfinish", c_glfinish},
    {"glflush", c_glflush},
    {"glfog", c_glfog},
    {"glfrustum", c_glfrustum},
    {"glhint", c_glhint},
    {"gllightmodel", c_gllightmodel},
    {"gllight", c_gllight},
    {"gllinestipple", c_gllinestipple},
    {"gllinewidth", c_gllinewidth},
    {"glloadidentity", c_glloadidentity},
    {"glloadmatrix", c_glloadmatrix},
    {"gllogicop", c_gllogicop},
    {"glmaterial", c_glmaterial},
    {"glmatrixmode", c_glmatrixmode},
    {"glmultmatrix", c_glmultmatrix},
    {"glnormal", c_glnormal},
    {"glortho", c_glortho},
    {"glpointsize", c_glpointsize},
    {"glpolygonmode", c_glpolygonmode},
    {"glpolygonoffset", c_glpolygonoffset},
    {"glpopattrib", c_glpopattrib},
    {"glpopmatrix", c_glpopmatrix},
    {"glpushattrib", c_glpushattrib},
    {"glpushmatrix", c_glpushmatrix},
    {"glrect", c_glrect},
    {"glrotate", c_glrotate},
    {"glscale", c_glscale},
    {"glscissor", c_glscissor},
    {"glshademodel", c_glshademodel},
    {"gltexcoord", c_gltexcoord},
    {"gltexenv", c_gltexenv},
    {"gltexgen", c_gltexgen},
    {"gltexparameter", c_gltexparameter},
    {"gltranslate", c_gltranslate},
    {"glvertex", c_glvertex},
    {"glviewport", c_glviewport},
    {"glulookat", c_glulookat},
    {"gluortho2d", c_gluortho2d},
    {"gluperspective", c_gluperspective},
    {"setcontext", c_setcontext},
    {"copypixels", c_copypixels},
    {"font", c_font},
    {"fontsize", c_fontsize},
    {"textalign", c_textalign},
    {"beginstroke", c_beginstroke},
    {"endstroke", c_endstroke},
    {"strokepoint", c_strokeforward},
    {"strokeparam", c_strokeforward},
};

}  // namespace

YOL_BEGIN_C

void sketch_sym_init(void) {
  // The symbol tested is the last one assigned below, so once it is set all the others are too,
  // and further calls return at once. Keep that assignment at the end.
  if (s_sym_geneva) return;
  for (const t_enumgroup *g : s_groups)
    for (size_t i = 0; i < g->nkeywords; ++i) g->keywords[i].sym = gensym(g->keywords[i].name);
  // The primitive words are the kernel's common symbols.
  t_symbol *const common[] = {_sym_points,    _sym_lines,     _sym_line_strip, _sym_line_loop,
                              _sym_triangles, _sym_tri_strip, nullptr,         _sym_tri_grid,
                              _sym_tri_fan,   nullptr,        _sym_quads,      _sym_quad_strip,
                              _sym_quad_grid, _sym_polygon};
  // The common symbols are matched to the keyword rows by position, so both arrays must keep the
  // same length and order. A null entry marks a spelling without a common symbol, "triangle_strip"
  // or "triangle_fan", which keeps the one interned above.
  for (size_t i = 0; i < count_of(kw_primitive); ++i)
    if (common[i]) kw_primitive[i].sym = common[i];
  s_sym_sans_serif = gensym("Sans Serif");
  s_sym_basic2d = gensym("basic2d");
  s_sym_stroke_line = gensym("sketch_stroke_line");
  s_sym_stroke_basic2d = gensym("sketch_stroke_basic2d");
  s_sym_endstroke = gensym("endstroke");
  s_sym_sketch = gensym("sketch");
  s_sym_sketch_image = gensym("sketch_image");
  s_sym_getnative = gensym("getnative");
  s_sym_geneva = gensym("Geneva");
}

void sketch_gl_addmethods(t_class *c) {
  // Every command is registered to take its raw argument list, so checking counts and filling in
  // defaults is left to the handlers.
  for (const t_command &cmd : s_commands) class_addmethod(c, yol_method(cmd.fn), cmd.name, A_GIMME, 0);
}

void point_2d_atom_read(float *out, t_atom_long offset, t_atom_long argc, t_atom *argv) {
  floats_read(out, 2, offset, argc, argv);
}
void point_3d_atom_read(float *out, t_atom_long offset, t_atom_long argc, t_atom *argv) {
  floats_read(out, 3, offset, argc, argv);
}
void point_4d_atom_read(float *out, t_atom_long offset, t_atom_long argc, t_atom *argv) {
  floats_read(out, 4, offset, argc, argv);
}

// Scales in place to length 1: 3, 0, 4 has length 5 and becomes 0.6, 0, 0.8. A zero vector stays
// zero instead of being divided by 0, and so does one so small that its squares underflow to 0.
void vector_3d_normalize(float *v) {
  const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (len != 0.f) {
    const float k = 1.f / len;
    for (int i = 0; i < 3; ++i) v[i] *= k;
  } else {
    v[0] = v[1] = v[2] = 0.f;
  }
}

// Cross product of the edges a to b and b to c, scaled to length 1. The points 0 0 0, 1 0 0 and 1
// 1 0 give 0 0 1, so the normal points at a viewer who sees them counter-clockwise; swapping two
// points reverses it. Points on one line give a zero vector. The edges are computed before out is
// written, so out may be one of the inputs.
void point_3d_calc_normal(float *out, const float *a, const float *b, const float *c) {
  const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const float w[3] = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
  out[0] = u[1] * w[2] - u[2] * w[1];
  out[1] = u[2] * w[0] - u[0] * w[2];
  out[2] = u[0] * w[1] - u[1] * w[0];
  vector_3d_normalize(out);
}

void sketch_glend(t_sketch *x) {
  if (!sketch_enforcecontext(x)) {
    // Without a context there is no block left to end, but the flag must still be cleared, or a
    // later context would get a glEnd without its glBegin.
    x->insidebegin = 0;
    return;
  }
  if (x->insidebegin) glEnd();
  // Finishing here brings the completed block into the offscreen, so the pending mark is cleared
  // with it. This happens even when no block was open, which is why other steps can call this
  // routine simply to settle GL's drawing.
  glFinish();
  x->glpending = 0;
  x->insidebegin = 0;
}

unsigned int glprim_from_sym(t_symbol *s) { return from_sym(g_primitive, s); }

unsigned int glprim_atom_read(unsigned int *prim, t_atom_long argc, t_atom *argv) {
  // An empty message passes a null symbol, which matches no row once the table is interned and so
  // gives GL_LINES. The result is both returned and, when prim is not null, stored there.
  const GLenum p = glprim_from_sym(argc > 0 && argv ? atom_getsym(argv) : nullptr);
  if (prim) *prim = p;
  return p;
}

unsigned int sketch_enable_sym(t_symbol *s) { return from_sym(g_capability, s); }

// The smallest power of two that is at least n, never below 4 and never above 2^30. So 100 gives
// 128, 128 stays 128, and 0 or a negative number gives 4. The upper bound stops the shift from
// overflowing, so for a larger n the result is smaller than n.
t_atom_long larger_power_of_two(t_atom_long n) {
  t_atom_long p = 4;
  while (p < n && p < (static_cast<t_atom_long>(1) << 30)) p <<= 1;
  return p;
}

YOL_END_C
