// The drawing object's GL commands, checked by reading GL's state back: keywords, index numbers
// and defaults of the enumeration groups, blocks, colour and material, supersampled measures,
// texturing commands, pixel copies between objects, text settings, strokes and the shared
// routines.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "sketch_fixture.h"

namespace {

using yoltest::expect_near;
using yoltest::F;
using yoltest::L;
using yoltest::O;
using yoltest::S;
using Atoms = std::vector<t_atom>;

// Fixture for messages sent from tables and for geometry checked without reading pixels. Sketches
// come from the base fixture, which frees those still alive at the end of a test; the context that
// is current when GL is queried decides whose state is read.
class SketchGL : public yoltest::SketchTest {
 protected:
  // Sends the messages in table order to one sketch, so a later row entry can override an earlier
  // one. Each argument list is copied because the table is const and the call is handed a
  // non-const pointer.
  void send_all(t_sketch *x, const std::vector<std::pair<const char *, Atoms>> &msgs) {
    for (const auto &m : msgs) {
      Atoms a = m.second;
      object_method_typed(x, gensym(m.first), static_cast<t_atom_long>(a.size()), a.data(), nullptr);
    }
  }
  // The primitives GL's feedback mode reports while the messages run (lines, polygons, points).
  std::vector<GLenum> feedback(t_sketch *x, const std::function<void()> &draw) {
    // Feedback buffer and render mode belong to the current context, so the sketch's own context
    // has to be current before either is set.
    send(x, "setcontext");
    std::vector<GLfloat> buf(4096);
    // GL refuses to enter feedback mode without a buffer, so this call must precede the switch.
    // With GL_2D each vertex is recorded as two floats, x and y, which the steps of the loop below
    // rely on.
    glFeedbackBuffer(static_cast<GLsizei>(buf.size()), GL_2D, buf.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode returns how many floats were written. If the buffer overflowed the
    // count is negative, the loop does not run and the caller gets an empty list.
    const GLint n = glRenderMode(GL_RENDER);
    std::vector<GLenum> kinds;
    // The buffer is a run of records of different lengths: a token, then its data. The index has
    // to move by exactly the length of each record, or vertex data would be taken for tokens.
    for (GLint i = 0; i < n;) {
      const auto token = static_cast<GLenum>(buf[static_cast<size_t>(i++)]);
      // GL reports a line that restarts the stipple pattern with a token of its own. Both kinds
      // are stored as a plain line so that tests can count them together; the 4 floats skipped are
      // two x, y ends.
      if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
        kinds.push_back(GL_LINE_TOKEN);
        i += 4;
      } else if (token == GL_POLYGON_TOKEN) {
        kinds.push_back(GL_POLYGON_TOKEN);
        // A polygon record holds its vertex count and then the vertices: for a triangle the step
        // is 1 + 2 * 3 = 7 floats.
        i += 1 + 2 * static_cast<GLint>(buf[static_cast<size_t>(i)]);
      } else {
        kinds.push_back(token);
        // A pass-through token carries one value. The remaining tokens, such as points, carry one
        // vertex of two floats.
        i += token == GL_PASS_THROUGH_TOKEN ? 1 : 2;
      }
    }
    return kinds;
  }
  // Lays the points out in pairs, row by row: four of them are (0, 0), (0.1, 0), (0, 0.1) and
  // (0.1, 0.1). The two-digit steps keep them close to the origin. It opens no block, so the
  // caller sends "glbegin" and "glend" around it.
  void vertices(t_sketch *x, int n) {
    for (int i = 0; i < n; ++i) send(x, "glvertex", {F(0.1 * (i % 2)), F(0.1 * (i / 2)), F(0)});
  }
};

// One message (or a few), then a GL state read back as floats.
struct StateCase {
  // Label for the failure trace. An empty one marks a row that goes on with the subject of the row
  // above, usually the second value set by the same command.
  const char *what;
  std::vector<std::pair<const char *, Atoms>> msgs;
  GLenum pname;
  // Its length also decides how many of the floats read back are compared, so a state with one
  // value needs one entry and a matrix needs sixteen.
  std::vector<float> expected;
  // True for a sketch left at its default supersampling, where sizes in pixels reach GL multiplied
  // by two: a line width of 2 reads back as 4.
  bool doubled = false;
  // Reader for the state. Rows whose state glGetFloatv cannot reach name another function with the
  // same signature.
  void (*read)(GLenum, GLfloat *) = glGetFloatv;
};
// Fits glGetTexEnvfv, which wants a target as well, to the two-argument reader of StateCase.
void texenv(GLenum pname, GLfloat *v) { glGetTexEnvfv(GL_TEXTURE_ENV, pname, v); }

// Every row runs on a sketch of its own, so no state carries over between rows. Rows that check a
// default often set another value first: "cull default" sends 2 (front) and then no argument, so
// reading back GL_BACK shows that the empty message really set it. Words match exactly; in the
// blend rows an unknown word or an index out of range gives GL_ZERO.
TEST_F(SketchGL, CommandsSetTheStateTheirArgumentsName) {
  // Matrices are listed column by column, as GL returns them, so a translation sits in entries 12
  // to 14. A new sketch's model-view matrix already moves z by -2, which is why "look at" from z =
  // 5 expects -5 - 2 = -7. For "perspective" with angle 90, aspect 2, near 1 and far 3, the
  // entries are 1 / 2 = 0.5, (3 + 1) / (1 - 3) = -2 and 2 * 3 * 1 / (1 - 3) = -3. Arguments left
  // out of "glscale" count as 0, while "glloadmatrix" fills the missing elements from the
  // identity.
  const StateCase cases[] = {
      {"blend func defaults", {{"glblendfunc", {}}}, GL_BLEND_SRC, {GL_SRC_ALPHA}},
      {"", {{"glblendfunc", {}}}, GL_BLEND_DST, {GL_ONE_MINUS_SRC_ALPHA}},
      {"blend func by index",
       {{"glblendfunc", {L(1), L(2)}}, {"glblendfunc", {L(6), L(7)}}},
       GL_BLEND_SRC,
       {GL_SRC_ALPHA}},
      {"", {{"glblendfunc", {L(6), L(7)}}}, GL_BLEND_DST, {GL_ONE_MINUS_SRC_ALPHA}},
      {"one alone", {{"glblendfunc", {S("one")}}}, GL_BLEND_SRC, {GL_ONE}},
      {"", {{"glblendfunc", {S("one")}}}, GL_BLEND_DST, {GL_ONE_MINUS_SRC_ALPHA}},
      {"unknown word and number", {{"glblendfunc", {S("SRC_ALPHA"), L(11)}}}, GL_BLEND_SRC, {GL_ZERO}},
      {"", {{"glblendfunc", {S("SRC_ALPHA"), L(11)}}}, GL_BLEND_DST, {GL_ZERO}},
      {"", {{"glblendfunc", {S("dst_color"), L(9)}}}, GL_BLEND_DST, {GL_ONE_MINUS_DST_ALPHA}},
      {"cull 0", {{"glcullface", {L(0)}}}, GL_CULL_FACE_MODE, {GL_BACK}},
      {"cull 1", {{"glcullface", {L(2)}}, {"glcullface", {L(1)}}}, GL_CULL_FACE_MODE, {GL_BACK}},
      {"cull 2", {{"glcullface", {L(2)}}}, GL_CULL_FACE_MODE, {GL_FRONT}},
      {"cull 3", {{"glcullface", {L(3)}}}, GL_CULL_FACE_MODE, {GL_FRONT_AND_BACK}},
      {"cull front", {{"glcullface", {S("front")}}}, GL_CULL_FACE_MODE, {GL_FRONT}},
      {"cull default", {{"glcullface", {L(2)}}, {"glcullface", {}}}, GL_CULL_FACE_MODE, {GL_BACK}},
      {"matrix 1", {{"glmatrixmode", {L(1)}}}, GL_MATRIX_MODE, {GL_PROJECTION}},
      {"matrix texture", {{"glmatrixmode", {S("texture")}}}, GL_MATRIX_MODE, {GL_TEXTURE}},
      {"matrix 9", {{"glmatrixmode", {L(1)}}, {"glmatrixmode", {L(9)}}}, GL_MATRIX_MODE, {GL_MODELVIEW}},
      {"polygon mode face and mode",
       {{"glpolygonmode", {S("back"), S("line")}}},
       GL_POLYGON_MODE,
       {GL_FILL, GL_LINE}},
      {"polygon mode by index", {{"glpolygonmode", {L(2), L(2)}}}, GL_POLYGON_MODE, {GL_POINT, GL_FILL}},
      {"the mode needs two arguments",
       {{"glpolygonmode", {S("front_and_back"), L(1)}}, {"glpolygonmode", {L(1)}}},
       GL_POLYGON_MODE,
       {GL_LINE, GL_FILL}},
      {"shade smooth", {{"glshademodel", {S("smooth")}}}, GL_SHADE_MODEL, {GL_SMOOTH}},
      {"shade flat", {{"glshademodel", {S("flat")}}}, GL_SHADE_MODEL, {GL_FLAT}},
      {"shade 0", {{"glshademodel", {L(0)}}}, GL_SHADE_MODEL, {GL_FLAT}},
      {"shade 5", {{"glshademodel", {L(5)}}}, GL_SHADE_MODEL, {GL_SMOOTH}},
      {"shade default", {{"glshademodel", {}}}, GL_SHADE_MODEL, {GL_FLAT}},
      {"logic op", {{"gllogicop", {S("xor")}}}, GL_LOGIC_OP_MODE, {GL_XOR}},
      {"logic op and_inverse", {{"gllogicop", {S("and_inverse")}}}, GL_LOGIC_OP_MODE, {GL_AND_REVERSE}},
      {"logic op default", {{"gllogicop", {S("xor")}}, {"gllogicop", {}}}, GL_LOGIC_OP_MODE, {GL_COPY}},
      {"hint", {{"glhint", {S("fog"), S("nicest")}}}, GL_FOG_HINT, {GL_NICEST}},
      {"hint mode default", {{"glhint", {S("line_smooth")}}}, GL_LINE_SMOOTH_HINT, {GL_FASTEST}},
      {"fog mode", {{"glfog", {S("exp"), F(0.5)}}}, GL_FOG_MODE, {GL_EXP}},
      {"fog density", {{"glfog", {S("exp2"), F(0.5)}}}, GL_FOG_DENSITY, {0.5f}},
      {"fog default", {{"glfog", {S("exp")}}, {"glfog", {}}}, GL_FOG_MODE, {GL_LINEAR}},
      {"colour mask of three", {{"glcolormask", {L(1), L(1), L(1)}}}, GL_COLOR_WRITEMASK, {1, 1, 1, 0}},
      {"depth mask low byte", {{"gldepthmask", {L(256)}}}, GL_DEPTH_WRITEMASK, {0}},
      {"depth mask", {{"gldepthmask", {L(0)}}, {"gldepthmask", {L(1)}}}, GL_DEPTH_WRITEMASK, {1}},
      {"edge flag", {{"gledgeflag", {L(0)}}}, GL_EDGE_FLAG, {0}},
      {"stipple defaults", {{"gllinestipple", {}}}, GL_LINE_STIPPLE_PATTERN, {240}},
      {"", {{"gllinestipple", {}}}, GL_LINE_STIPPLE_REPEAT, {1}},
      {"stipple low 16 bits", {{"gllinestipple", {L(3), L(0x1FFFF)}}}, GL_LINE_STIPPLE_PATTERN, {65535}},
      {"line width doubled", {{"gllinewidth", {L(2)}}}, GL_LINE_WIDTH, {4}, true},
      {"line width", {{"gllinewidth", {F(2.5)}}}, GL_LINE_WIDTH, {2.5f}},
      {"point size doubled", {{"glpointsize", {L(3)}}}, GL_POINT_SIZE, {6}, true},
      {"viewport doubled", {{"glviewport", {L(0), L(0), L(32), L(32)}}}, GL_VIEWPORT, {0, 0, 64, 64}, true},
      {"viewport", {{"glviewport", {L(1), L(2), L(3), L(4)}}}, GL_VIEWPORT, {1, 2, 3, 4}},
      {"scissor doubled", {{"glscissor", {L(1), L(2), L(3), L(4)}}}, GL_SCISSOR_BOX, {2, 4, 6, 8}, true},
      {"depth range", {{"gldepthrange", {F(0.25), F(0.75)}}}, GL_DEPTH_RANGE, {0.25f, 0.75f}},
      {"clear depth", {{"glcleardepth", {F(0.5)}}}, GL_DEPTH_CLEAR_VALUE, {0.5f}},
      {"clear colour",
       {{"glclearcolor", {F(0.5), F(0.25), L(1)}}},
       GL_COLOR_CLEAR_VALUE,
       {0.5f, 0.25f, 1, 0}},
      {"polygon offset", {{"glpolygonoffset", {F(1.5), L(2)}}}, GL_POLYGON_OFFSET_FACTOR, {1.5f}},
      {"", {{"glpolygonoffset", {F(1.5), L(2)}}}, GL_POLYGON_OFFSET_UNITS, {2}},
      {"light model",
       {{"gllightmodel", {S("ambient"), F(0.25), F(0.5), F(0.75), L(1)}}},
       GL_LIGHT_MODEL_AMBIENT,
       {0.25f, 0.5f, 0.75f, 1}},
      {"light model two side", {{"gllightmodel", {S("two_side"), L(1)}}}, GL_LIGHT_MODEL_TWO_SIDE, {1}},
      {"colour material",
       {{"glcolormaterial", {S("back"), S("diffuse")}}},
       GL_COLOR_MATERIAL_FACE,
       {GL_BACK}},
      {"", {{"glcolormaterial", {S("back"), S("diffuse")}}}, GL_COLOR_MATERIAL_PARAMETER, {GL_DIFFUSE}},
      {"colour material defaults",
       {{"glcolormaterial", {L(1), S("diffuse")}}, {"glcolormaterial", {}}},
       GL_COLOR_MATERIAL_PARAMETER,
       {GL_AMBIENT_AND_DIFFUSE}},
      {"texture env",
       {{"gltexenv", {S("mode"), S("replace")}}},
       GL_TEXTURE_ENV_MODE,
       {GL_REPLACE},
       false,
       texenv},
      {"texture env default",
       {{"gltexenv", {S("mode"), S("decal")}}, {"gltexenv", {}}},
       GL_TEXTURE_ENV_MODE,
       {GL_MODULATE},
       false,
       texenv},
      {"texture env colour",
       {{"gltexenv", {S("color"), F(0.25), F(0.5), F(0.75), L(1)}}},
       GL_TEXTURE_ENV_COLOR,
       {0.25f, 0.5f, 0.75f, 1},
       false,
       texenv},
      {"enable by keyword", {{"glenable", {S("cull_face")}}}, GL_CULL_FACE, {1}},
      {"keywords are exact",
       {{"gldisable", {S("blend")}}, {"glenable", {S("BLEND")}}, {"glenable", {L(3042)}}},
       GL_BLEND,
       {0}},
      {"disable", {{"glenable", {S("light3")}}, {"gldisable", {S("light3")}}}, GL_LIGHT3, {0}},
      {"scale by one value",
       {{"glloadidentity", {}}, {"glscale", {L(2)}}},
       GL_MODELVIEW_MATRIX,
       {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"load one element",
       {{"glloadmatrix", {L(2)}}},
       GL_MODELVIEW_MATRIX,
       {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"multiply",
       {{"glloadidentity", {}}, {"gltranslate", {L(1), L(2), L(3)}}, {"glmultmatrix", {L(3)}}},
       GL_MODELVIEW_MATRIX,
       {3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}},
      {"push and pop",
       {{"glpushmatrix", {}}, {"glloadmatrix", {L(5)}}, {"glpopmatrix", {}}},
       GL_MODELVIEW_MATRIX,
       {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -2, 1}},
      {"rotate",
       {{"glloadidentity", {}}, {"glrotate", {L(90), L(0), L(0), L(1)}}},
       GL_MODELVIEW_MATRIX,
       {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"look at",
       {{"glulookat", {L(0), L(0), L(5), L(0), L(0), L(0), L(0), L(1), L(0)}}},
       GL_MODELVIEW_MATRIX,
       {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -7, 1}},
      {"ortho 2d",
       {{"glmatrixmode", {S("projection")}},
        {"glloadidentity", {}},
        {"gluortho2d", {L(0), L(4), L(0), L(2)}}},
       GL_PROJECTION_MATRIX,
       {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1}},
      {"ortho",
       {{"glmatrixmode", {L(1)}}, {"glloadidentity", {}}, {"glortho", {L(0), L(4), L(0), L(2), L(0), L(2)}}},
       GL_PROJECTION_MATRIX,
       {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, -1, -1, -1, 1}},
      {"frustum",
       {{"glmatrixmode", {L(1)}},
        {"glloadidentity", {}},
        {"glfrustum", {L(-1), L(1), L(-1), L(1), L(1), L(3)}}},
       GL_PROJECTION_MATRIX,
       {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, -1, 0, 0, -3, 0}},
      {"perspective",
       {{"glmatrixmode", {L(1)}}, {"glloadidentity", {}}, {"gluperspective", {L(90), L(2), L(1), L(3)}}},
       GL_PROJECTION_MATRIX,
       {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, -1, 0, 0, -3, 0}},
      {"attributes pushed and popped",
       {{"glpushattrib", {}}, {"glshademodel", {}}, {"glpopattrib", {}}},
       GL_SHADE_MODEL,
       {GL_SMOOTH}},
  };
  for (const StateCase &c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + c.msgs.front().first);
    t_sketch *x = c.doubled ? make() : make_plain(32, 32);
    send_all(x, c.msgs);
    // The queries below read whichever context is current, so the sketch under test is selected
    // explicitly.
    send(x, "setcontext");
    // Sixteen floats hold the largest state in the table, a 4 x 4 matrix. The reader fills what
    // the state needs, and the rest is cut off before comparing.
    std::vector<float> got(16, 0.f);
    c.read(c.pname, got.data());
    got.resize(c.expected.size());
    expect_near(got, c.expected, 1e-5f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Freed in each round, since otherwise the sketches and their contexts would pile up until the
    // end of the test.
    destroy(x);
  }
}

// Components left out take the value 0, except alpha, which takes 1: no argument gives opaque
// black and a single 0.5 gives a dark red.
TEST_F(SketchGL, ColourSetsTheMaterialToo) {
  struct Case {
    Atoms args;
    std::vector<float> colour;
  };
  for (const Case &c :
       {Case{{L(1), L(0), L(0)}, {1, 0, 0, 1}}, Case{{L(1), L(0), L(0), F(0.5)}, {1, 0, 0, 0.5f}},
        Case{{}, {0, 0, 0, 1}}, Case{{F(0.5)}, {0.5f, 0, 0, 1}}}) {
    t_sketch *x = make_plain(8, 8);
    send(x, "default3d");
    Atoms a = c.args;
    object_method_typed(x, gensym("glcolor"), static_cast<t_atom_long>(a.size()), a.data(), nullptr);
    expect_near(gl_floats(GL_CURRENT_COLOR, 4), c.colour);
    // The object keeps its own copy of the colour next to GL's, and the two must agree because the
    // set-up messages load GL from that copy.
    expect_near({x->color[0], x->color[1], x->color[2], x->color[3]}, c.colour);
    for (GLenum face : {GL_FRONT, GL_BACK})
      for (GLenum which : {GL_DIFFUSE, GL_AMBIENT}) {
        std::vector<float> m(4);
        glGetMaterialfv(face, which, m.data());
        expect_near(m, c.colour);
      }
    // The set-up loads the remembered colour again.
    send(x, "default2d");
    expect_near(gl_floats(GL_CURRENT_COLOR, 4), c.colour);
    destroy(x);
  }
}

TEST_F(SketchGL, LightsMaterialsAndClipPlanes) {
  t_sketch *x = make_plain(8, 8);
  send(x, "default2d");  // the model-view matrix moves the eye to z = 2
  // GL transforms a clip plane by the inverse of the model-view matrix at the time it is set. With
  // the identity loaded, the equations read back are the numbers sent.
  send(x, "glloadidentity");
  send(x, "gllight", {S("light1"), S("diffuse"), F(0.5), F(0.25), L(0), L(1)});
  // Lights can be given by number, here 3 for GL_LIGHT3. The unknown parameter word falls back to
  // ambient, as the read-back below shows.
  send(x, "gllight", {L(3), S("nothing"), F(0.125), L(0), L(0), L(1)});
  send(x, "glmaterial", {S("front"), S("specular"), L(1), L(0), L(0), L(1)});
  // Face number 1 is the back face: its shininess becomes 5 while the front face keeps GL's
  // initial 0.
  send(x, "glmaterial", {L(1), S("shininess"), L(5)});
  send(x, "glclipplane", {S("clip_plane2"), L(1), L(0), L(0), F(0.5)});
  send(x, "glclipplane", {L(9), L(0), L(1)});  // any other number: plane 0
  std::vector<float> v(4);
  glGetLightfv(GL_LIGHT1, GL_DIFFUSE, v.data());
  expect_near(v, {0.5f, 0.25f, 0, 1});
  glGetLightfv(GL_LIGHT3, GL_AMBIENT, v.data());
  expect_near(v, {0.125f, 0, 0, 1});
  glGetMaterialfv(GL_FRONT, GL_SPECULAR, v.data());
  expect_near(v, {1, 0, 0, 1});
  glGetMaterialfv(GL_BACK, GL_SHININESS, v.data());
  // Shininess is a single value, so only the first float is written; the other three still hold
  // the specular colour read before.
  EXPECT_FLOAT_EQ(v[0], 5.f);
  glGetMaterialfv(GL_FRONT, GL_SHININESS, v.data());
  EXPECT_FLOAT_EQ(v[0], 0.f);
  GLdouble eq[4];
  glGetClipPlane(GL_CLIP_PLANE2, eq);
  expect_near({static_cast<float>(eq[0]), static_cast<float>(eq[3])}, {1, 0.5f});
  glGetClipPlane(GL_CLIP_PLANE0, eq);
  expect_near({static_cast<float>(eq[0]), static_cast<float>(eq[1])}, {0, 1});
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SketchGL, TextureCoordinateGenerationAndParameters) {
  t_sketch *x = make_plain(8, 8);
  send(x, "setcontext");
  // GL holds an error until it is read. Any error left from the set-up has to be drained here, or
  // the checks for a particular error below could pick up the wrong one.
  clear_gl_errors();
  GLint mode = 0;
  // A coordinate alone sets the mode 0, which GL refuses.
  send(x, "gltexgen", {S("s")});
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_ENUM));
  // Any other number is the coordinate 0, passed on.
  send(x, "gltexgen", {L(7), S("texture_gen_mode"), S("sphere_map")});
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_ENUM));
  glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &mode);
  EXPECT_EQ(mode, GL_EYE_LINEAR);  // GL's own default, untouched
  send(x, "gltexgen", {S("t"), S("texture_gen_mode"), S("sphere_map")});
  glGetTexGeniv(GL_T, GL_TEXTURE_GEN_MODE, &mode);
  EXPECT_EQ(mode, GL_SPHERE_MAP);
  // The coordinate given as a number: 3 stands for q.
  send(x, "gltexgen", {L(3), L(0), L(3)});
  glGetTexGeniv(GL_Q, GL_TEXTURE_GEN_MODE, &mode);
  EXPECT_EQ(mode, GL_EYE_LINEAR);
  send(x, "gltexgen", {S("r"), S("object_plane"), L(1), L(2), L(3), L(4)});
  std::vector<float> v(4);
  glGetTexGenfv(GL_R, GL_OBJECT_PLANE, v.data());
  expect_near(v, {1, 2, 3, 4});

  // A parameter alone calls nothing.
  send(x, "gltexparameter", {S("wrap_s")});
  // An error stays pending until glGetError returns it, so this check also covers the accepted
  // "gltexgen" messages sent since the last read.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // No texture is bound, so the parameters below are set on, and read from, GL's default 2D
  // texture.
  EXPECT_EQ(gl_int(GL_TEXTURE_BINDING_2D), 0u);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &mode);
  EXPECT_EQ(mode, GL_REPEAT);
  send(x, "gltexparameter", {S("border_color"), L(1), L(0), L(0)});
  glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, v.data());
  // Only three colour values were sent; the missing alpha becomes 0 here, unlike in "glcolor",
  // where it becomes 1.
  expect_near(v, {1, 0, 0, 0});
  send(x, "gltexparameter", {S("min_filter"), S("nearest")});
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &mode);
  EXPECT_EQ(mode, GL_NEAREST);
  send(x, "gltexparameter", {S("wrap_t"), S("clamp")});
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &mode);
  EXPECT_EQ(mode, GL_CLAMP);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SketchGL, BlocksOpenTheNamedPrimitiveAndCloseBeforeTheNext) {
  t_sketch *x = make_plain(16, 16);
  struct Case {
    const char *what;
    Atoms prim;
    int n;
    std::vector<GLenum> reported;
  };
  // The vertex counts tell the primitives apart: four vertices as separate lines give two
  // segments, and three as a strip also give two. A number is not taken as an index here, in
  // contrast to the enumeration commands above.
  const Case cases[] = {{"no word: lines", {}, 4, {GL_LINE_TOKEN, GL_LINE_TOKEN}},
                        {"an unknown word: lines", {S("zork")}, 2, {GL_LINE_TOKEN}},
                        {"words match exactly", {S("Points")}, 2, {GL_LINE_TOKEN}},
                        {"points", {S("points")}, 2, {GL_POINT_TOKEN, GL_POINT_TOKEN}},
                        {"a number counts as no word", {L(4)}, 2, {GL_LINE_TOKEN}},
                        {"line_strip", {S("line_strip")}, 3, {GL_LINE_TOKEN, GL_LINE_TOKEN}}};
  for (const Case &c : cases) {
    // The whole block, including "glend", runs inside feedback mode, so that its geometry is
    // reported before the mode is left.
    std::vector<GLenum> got = feedback(x, [&] {
      Atoms a = c.prim;
      object_method_typed(x, gensym("glbegin"), static_cast<t_atom_long>(a.size()), a.data(), nullptr);
      vertices(x, c.n);
      send(x, "glend");
    });
    EXPECT_EQ(got, c.reported) << c.what;
    EXPECT_EQ(x->insidebegin, 0);
  }
  // A second "glbegin" closes the first block: its lines are lines, the quad after it a polygon.
  std::vector<GLenum> got = feedback(x, [&] {
    send(x, "glbegin");
    vertices(x, 2);
    send(x, "glbegin", {S("quads")});
    // Still 1 after the second "glbegin": the old block has been closed and the new one is already
    // open.
    EXPECT_EQ(x->insidebegin, 1);
    vertices(x, 4);
    send(x, "glbegin", {S("quads")});
    vertices(x, 4);
    send(x, "glend");
  });
  // Guards the call to front() below, which is undefined on an empty list, as after an overflow of
  // the feedback buffer.
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front(), static_cast<GLenum>(GL_LINE_TOKEN));
  EXPECT_EQ(std::count(got.begin(), got.end(), static_cast<GLenum>(GL_LINE_TOKEN)), 1);
  // Two quads were sent, but GL may report a quad in pieces, so the count is a lower bound.
  EXPECT_GE(std::count(got.begin(), got.end(), static_cast<GLenum>(GL_POLYGON_TOKEN)), 2);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // A vertex becomes the pen position.
  send(x, "glbegin");
  // The z left out is taken as 0, so the pen ends at (1, 0.5, 0).
  send(x, "glvertex", {L(1), F(0.5)});
  send(x, "glend");
  expect_near({x->pen[0], x->pen[1], x->pen[2]}, {1, 0.5f, 0});
}

TEST_F(SketchGL, ClearAndFinish) {
  struct Case {
    Atoms args;
    bool colour, depth;
  };
  // No word and an unknown word both clear colour and depth; a known word clears only the buffer
  // it names.
  for (const Case &c : {Case{{}, true, true}, Case{{S("zork")}, true, true}, Case{{S("depth")}, false, true},
                        Case{{S("color")}, true, false}}) {
    t_sketch *x = make_plain(4, 4);
    send(x, "default3d");
    send(x, "glclearcolor", {L(1), L(0), L(0), L(1)});
    send(x, "glcleardepth", {F(0.25)});
    Atoms a = c.args;
    object_method_typed(x, gensym("glclear"), static_cast<t_atom_long>(a.size()), a.data(), nullptr);
    // "glend" without a block still finishes: the offscreen holds the clear.
    send(x, "glend");
    // Red shows that the colour was cleared. When only depth is cleared, the white the sketch
    // started with must remain.
    EXPECT_EQ(pixel(x->offscreen, 2, 2),
              c.colour ? (std::vector<int>{255, 0, 0, 255}) : (std::vector<int>{255, 255, 255, 255}));
    // The same for depth: 0.25 is the clear value set above, and 1 is what an untouched depth
    // buffer holds.
    expect_near(ask(x, "depthatpixel", {L(1), L(1)}), {c.depth ? 0.25f : 1.f}, 1e-4f);
    destroy(x);
  }
}

TEST_F(SketchGL, PixelCopiesBetweenObjects) {
  // Fills an offscreen with pixels that tell where they came from: red is the column, green the
  // row, blue a fixed 7. After a copy, the value found at a place therefore names its source
  // pixel. Even a doubled 8 x 8 sketch has only 16 columns and rows, so the numbers fit in a byte.
  auto numbered = [&](t_sketch *s) {
    send(s, "glfinish");
    t_sketch_native_image *im = s->offscreen;
    for (t_atom_long y = 0; y < im->height; ++y)
      for (t_atom_long i = 0; i < im->width; ++i) {
        const unsigned char c[4] = {static_cast<unsigned char>(i), static_cast<unsigned char>(y), 7, 255};
        sketch_native_image_setpixelchar(im, i, y, c);
      }
  };
  // A doubled source into a plain sketch: each pixel the mean of a 2 x 2 block (flags 1).
  t_sketch *src = make({L(8), L(8)});
  numbered(src);
  t_sketch *dst = make_plain(8, 8);
  send(dst, "gldisable", {S("blend")});
  send(dst, "glfinish");
  // The arguments are the source object, destination x and y, source x and y, width and height.
  // Source point (2, 3) is columns 4..5 and rows 6..7 of the doubled image; their means 4.5 and
  // 6.5 are cut to 4 and 6.
  send(dst, "copypixels", {O(src), L(1), L(0), L(2), L(3), L(2), L(2)});
  EXPECT_EQ(pixel(dst->offscreen, 1, 0), (std::vector<int>{4, 6, 7, 255}));  // block (4..5, 6..7)
  EXPECT_EQ(pixel(dst->offscreen, 2, 1), (std::vector<int>{6, 8, 7, 255}));
  // This and the next check lie just outside the 2 x 2 target, which covers columns 1..2 and rows
  // 0..1.
  EXPECT_EQ(pixel(dst->offscreen, 3, 0), (std::vector<int>{255, 255, 255, 255}));
  EXPECT_EQ(pixel(dst->offscreen, 1, 2), (std::vector<int>{255, 255, 255, 255}));

  // With blending on, the current colour's alpha blends it (flags 13).
  send(dst, "glenable", {S("blend")});
  send(dst, "glcolor", {L(0), L(0), L(0), F(0.5)});
  // The source block averages to (0, 0, 7) and is mixed half and half with white: (0 + 255) / 2
  // rounds to 128 and (7 + 255) / 2 is 131. The colour's black plays no part, otherwise blue would
  // be 128 too.
  send(dst, "copypixels", {O(src), L(0), L(0), L(0), L(0), L(1), L(1)});
  EXPECT_EQ(pixel(dst->offscreen, 0, 0), (std::vector<int>{128, 128, 131, 255}));

  // Between two doubled sketches the numbers are doubled and the copy is one to one.
  t_sketch *big = make({L(8), L(8)});
  send(big, "gldisable", {S("blend")});
  send(big, "glfinish");
  // In doubled pixels the target starts at (2, 4), the source at (6, 8), and the size is 10 x 12.
  // The source has only 16 rows, so 8 of the 12 are copied, and the last pixel written is (11,
  // 11), taken from (15, 15). The three white checks after it lie one pixel outside the left, top
  // and right edges.
  send(big, "copypixels", {O(src), L(1), L(2), L(3), L(4), L(5), L(6)});
  EXPECT_EQ(pixel(big->offscreen, 2, 4), (std::vector<int>{6, 8, 7, 255}));
  EXPECT_EQ(pixel(big->offscreen, 11, 11), (std::vector<int>{15, 15, 7, 255}));
  EXPECT_EQ(pixel(big->offscreen, 1, 4), (std::vector<int>{255, 255, 255, 255}));
  EXPECT_EQ(pixel(big->offscreen, 2, 3), (std::vector<int>{255, 255, 255, 255}));
  EXPECT_EQ(pixel(big->offscreen, 12, 4), (std::vector<int>{255, 255, 255, 255}));

  // A plain source into a doubled sketch spreads each pixel over a block (flags 2).
  t_sketch *plain = make_plain(8, 8);
  numbered(plain);
  // One source pixel, (3, 2), is asked for, and it has to fill the whole 2 x 2 block at the
  // origin.
  send(big, "copypixels", {O(plain), L(0), L(0), L(3), L(2), L(1), L(1)});
  // Bit 0 of i is the column and bit 1 the row, which visits the four pixels of the block.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(pixel(big->offscreen, i & 1, i >> 1), (std::vector<int>{3, 2, 7, 255}));

  // Nothing without a usable source; the copy restores the context that was current.
  send(plain, "setcontext");
  // A number where the source object belongs, and then no arguments at all: the block written
  // above must survive both.
  send(big, "copypixels", {L(3), L(0), L(0)});
  send(big, "copypixels");
  EXPECT_EQ(pixel(big->offscreen, 0, 0), (std::vector<int>{3, 2, 7, 255}));
  send(big, "copypixels", {O(plain)});
  // The copy was sent to another sketch, yet the context selected before it must still be current
  // afterwards.
  EXPECT_EQ(sketch_getcontext_sys(), plain->context);
  // Numbers far outside both images copy nothing.
  const t_atom_long most = 2147483647, least = -most - 1;
  // Uses the row stride rather than the width, so the comparison covers the complete buffer with
  // any padding at the row ends.
  const size_t bytes = static_cast<size_t>(big->offscreen->rowstride * big->offscreen->height);
  const std::vector<unsigned char> before(big->offscreen->data, big->offscreen->data + bytes);
  // Both sketches are doubled, so these limits of a 32-bit integer leave that range once
  // multiplied by two or added together. The copy must clip them without wrapping round into the
  // image.
  send(big, "copypixels", {O(src), L(most), L(least), L(most), L(least), L(most), L(most)});
  send(big, "copypixels", {O(src), L(least), L(least), L(least), L(least), L(least), L(least)});
  send(big, "glviewport", {L(most), L(least), L(most), L(most)});
  EXPECT_EQ(std::vector<unsigned char>(big->offscreen->data, big->offscreen->data + bytes), before);
}

TEST_F(SketchGL, TextSettings) {
  t_sketch *x = make_plain(8, 8);
  EXPECT_EQ(x->fontname, gensym("Geneva"));
  EXPECT_FLOAT_EQ(x->fontsize, 9.f);
  struct Case {
    Atoms args;
    const char *stored;
  };
  // The cases share one sketch, so their order matters: the empty message follows Arial and the
  // unaccepted name follows Courier, which shows that each really goes back to Geneva instead of
  // leaving the font alone.
  for (const Case &c : {Case{{S("Arial")}, "Arial"}, Case{{}, "Geneva"}, Case{{S("Courier")}, "Courier"},
                        Case{{S("Sans Serif")}, "Geneva"}}) {
    Atoms a = c.args;
    object_method_typed(x, gensym("font"), static_cast<t_atom_long>(a.size()), a.data(), nullptr);
    EXPECT_EQ(x->fontname, gensym(c.stored));
  }
  send(x, "fontsize", {L(12)});
  EXPECT_FLOAT_EQ(x->fontsize, 12.f);
  send(x, "fontsize");
  EXPECT_FLOAT_EQ(x->fontsize, 9.f);
  EXPECT_EQ(x->halign, gensym("left"));
  EXPECT_EQ(x->valign, gensym("bottom"));
  send(x, "textalign", {S("center")});
  // A single word sets the horizontal alignment, and the vertical one is still "bottom".
  EXPECT_EQ(x->halign, gensym("center"));
  EXPECT_EQ(x->valign, gensym("bottom"));
  send(x, "textalign", {S("right"), L(3)});
  EXPECT_EQ(x->halign, gensym("right"));
  // A number in place of the vertical word is not ignored: it replaces the stored "bottom".
  EXPECT_EQ(x->valign, gensym(""));
}

TEST(SketchRoutines, PowersNormalsAndPointReaders) {
  // The result is the smallest power of two not below the number, and at least 4. Exact powers
  // stay as they are (1024), 600 goes up to 1024, and zero or negative input gives 4.
  for (auto [n, p] : std::vector<std::pair<t_atom_long, t_atom_long>>{
           {0, 4}, {1, 4}, {4, 4}, {5, 8}, {9, 16}, {600, 1024}, {1024, 1024}, {-3, 4}})
    EXPECT_EQ(larger_power_of_two(n), p) << n;

  float n[3];
  const float a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0};
  // The edges from the first point, (1, 0, 0) and (0, 1, 0), have the cross product (0, 0, 1), so
  // the order of the points decides the side the normal faces.
  point_3d_calc_normal(n, a, b, c);
  expect_near({n[0], n[1], n[2]}, {0, 0, 1});
  // Three equal points span no area. The result has to be zero, not the NaN that dividing by a
  // zero length would give.
  point_3d_calc_normal(n, b, b, b);
  expect_near({n[0], n[1], n[2]}, {0, 0, 0});
  float v[3] = {3, 0, 4};
  // The length is 5, so the vector becomes (3 / 5, 0, 4 / 5).
  vector_3d_normalize(v);
  expect_near({v[0], v[1], v[2]}, {0.6f, 0, 0.8f});

  t_atom atoms[3] = {F(1), L(2), S("2.5")};
  // Filled with nines so that a component the reader fails to write shows up in the comparison.
  float p[4] = {9, 9, 9, 9};
  // Reading starts at atom 1 of 3: the integer 2, then the symbol "2.5", whose text is read as a
  // number. The two components without an atom are set to 0.
  point_4d_atom_read(p, 1, 3, atoms);
  expect_near({p[0], p[1], p[2], p[3]}, {2, 2.5f, 0, 0});
  // The start lies past the last atom, so both components become 0.
  point_2d_atom_read(p, 5, 3, atoms);
  expect_near({p[0], p[1]}, {0, 0});
}

}  // namespace
