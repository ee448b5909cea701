// The drawing object's shapes: the geometry each message emits (recorded through the
// immediate-mode calls), the pen and the shape settings, and one rendered scene compared with its
// reference image.
#include <cmath>

#include "console_capture.h"
#include "reference_image.h"
#include "sketch_fixture.h"

namespace {

using yoltest::expect_near;
using yoltest::F;
using yoltest::L;
using yoltest::S;

// One recorded vertex, with the normal and texture coordinate that were current when it was
// emitted, as immediate-mode GL would pair them.
struct Vertex {
  float n[3];
  float t[2];
  float v[3];
  // True when a normal call came since the previous vertex. The stored normal alone can't tell
  // this, as an old value stays current.
  bool has_normal;
};
// One begin call with the vertices that followed it, in emission order.
struct Block {
  GLenum prim;
  std::vector<Vertex> vertices;
  std::vector<float> modelview;  // at the block's start
};

// What the shapes emit, block by block.
std::vector<Block> s_blocks;
// These stay current across vertices, blocks and messages, and draw() does not reset them. A shape
// that sends no normal therefore records whichever one came last.
float s_normal[3], s_tex[2];
bool s_normal_set;

void rec_begin(unsigned int mode) {
  // A 4 by 4 matrix needs all 16 floats allocated before glGetFloatv writes through the pointer.
  // It is read at the start of the block because vertices are recorded in the shape's own
  // coordinates, and the matrix alone shows where the shape is placed.
  Block b{mode, {}, std::vector<float>(16)};
  glGetFloatv(GL_MODELVIEW_MATRIX, b.modelview.data());
  s_blocks.push_back(b);
}
void rec_end() {}
void rec_normal(float x, float y, float z) {
  s_normal[0] = x;
  s_normal[1] = y;
  s_normal[2] = z;
  s_normal_set = true;
}
void rec_texcoord(float s, float t) {
  s_tex[0] = s;
  s_tex[1] = t;
}
void rec_vertex(float x, float y, float z) {
  Vertex v{{s_normal[0], s_normal[1], s_normal[2]}, {s_tex[0], s_tex[1]}, {x, y, z}, s_normal_set};
  // Consumed by this vertex: the next one counts as having a normal only after another rec_normal.
  s_normal_set = false;
  // Needs an earlier rec_begin, since back() on an empty list is undefined.
  s_blocks.back().vertices.push_back(v);
}
// Entries are positional: begin, end, normal, texture coordinate, vertex, colour. These tests
// record no colours, so the last is null.
const t_sketch_glcalls s_recorder = {rec_begin, rec_end, rec_normal, rec_texcoord, rec_vertex, nullptr};

std::vector<float> pos(const Vertex &v) { return {v.v[0], v.v[1], v.v[2]}; }
std::vector<float> nrm(const Vertex &v) { return {v.n[0], v.n[1], v.n[2]}; }
std::vector<float> tex(const Vertex &v) { return {v.t[0], v.t[1]}; }

class Shapes : public yoltest::RecordingSketchTest<&s_recorder> {
 protected:
  // The blocks one message emits.
  std::vector<Block> draw(const char *msg, std::initializer_list<t_atom> args = {}) {
    // Drops the blocks of earlier messages, so indices in the result count from this message's
    // first block. The result is a copy and survives later draws.
    s_blocks.clear();
    send(x_, msg, args);
    return s_blocks;
  }
  std::vector<float> pen() const { return {x_->pen[0], x_->pen[1], x_->pen[2]}; }
  // The extent of every vertex of the blocks: min x, max x, min y, max y, min z, max z.
  static std::vector<float> extent(const std::vector<Block> &blocks) {
    // The limits start inverted, so the first vertex replaces them all. With no vertices they stay
    // at 1e9 and -1e9, which fails a comparison with a real extent.
    std::vector<float> e = {1e9f, -1e9f, 1e9f, -1e9f, 1e9f, -1e9f};
    for (const Block &b : blocks)
      for (const Vertex &v : b.vertices)
        for (int k = 0; k < 3; ++k) {
          // Axis k fills slots 2k and 2k + 1: y, with k = 1, goes to slots 2 and 3.
          e[2 * k] = std::min(e[2 * k], v.v[k]);
          e[2 * k + 1] = std::max(e[2 * k + 1], v.v[k]);
        }
    return e;
  }
};

TEST_F(Shapes, PenPointsAndLines) {
  send(x_, "moveto", {L(1), L(2), L(3)});
  EXPECT_TRUE(draw("move").empty());
  expect_near(pen(), {1, 2, 3});
  // "line" is relative to the pen: (1, 2, 3) plus (1, 0, 0) ends at (2, 2, 3), and the pen follows
  // to the end.
  std::vector<Block> b = draw("line", {L(1), L(0), L(0)});
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].prim, static_cast<GLenum>(GL_LINES));
  ASSERT_EQ(b[0].vertices.size(), 2u);
  expect_near(pos(b[0].vertices[0]), {1, 2, 3});
  expect_near(pos(b[0].vertices[1]), {2, 2, 3});
  EXPECT_FALSE(b[0].vertices[0].has_normal);
  expect_near(pen(), {2, 2, 3});

  // A missing offset counts as 0: (2, 2, 3) moves by (0.5, -1, 0) to (2.5, 1, 3).
  send(x_, "move", {F(0.5), L(-1)});
  expect_near(pen(), {2.5f, 1, 3});
  // "lineto" takes an absolute end point, unlike "line", but still starts at the pen.
  b = draw("lineto", {L(0), L(0), L(0)});
  expect_near(pos(b[0].vertices[0]), {2.5f, 1, 3});
  expect_near(pen(), {0, 0, 0});
  // "linesegment" brings both ends, so the old pen position plays no part. The pen is left at the
  // second end.
  b = draw("linesegment", {L(1), L(1), L(1), L(4), L(5), L(6)});
  expect_near(pos(b[0].vertices[0]), {1, 1, 1});
  expect_near(pen(), {4, 5, 6});
  // Coordinates left out are 0 and not the pen's old values, so the pen goes from (4, 5, 6) to (7,
  // 0, 0).
  b = draw("point", {L(7)});
  EXPECT_EQ(b[0].prim, static_cast<GLenum>(GL_POINTS));
  ASSERT_EQ(b[0].vertices.size(), 1u);
  expect_near(pen(), {7, 0, 0});
}

TEST_F(Shapes, TrianglesAndQuadsCarryTheirNormals) {
  const float kHalf = std::sqrt(0.5f);
  struct Case {
    const char *msg;
    std::vector<float> coords;
    GLenum prim;
    std::vector<std::vector<float>> normals;
  };
  // Normals follow the winding: "frametri" lists its corners clockwise and gets -z. The triangle
  // with three equal corners expects a zero normal, not a NaN. In the folded quad, corner 0 has
  // the edges (1, 0, 0) to the next corner and (1, 1, 1) to the previous one; their cross product
  // (0, -1, 1) normalizes to (0, -kHalf, kHalf).
  const Case cases[] = {
      {"tri", {0, 0, 0, 1, 0, 0, 0, 1, 0}, GL_TRIANGLES, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}},
      {"frametri", {0, 0, 0, 0, 1, 0, 1, 0, 0}, GL_LINE_LOOP, {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}}},
      {"tri", {1, 1, 1, 1, 1, 1, 1, 1, 1}, GL_TRIANGLES, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
      // Each corner's normal from its own two edges: a folded quad has another at each corner.
      {"quad", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, GL_QUADS, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}},
      {"framequad",
       {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1},
       GL_LINE_LOOP,
       {{0, -1, 0}, {0, -1, 0}, {0, -1, 0}, {0, -1, 0}}},
      {"quad",
       {0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 1},
       GL_QUADS,
       {{0, -kHalf, kHalf}, {0, 0, 1}, {1, 0, 0}, {kHalf, -kHalf, 0}}},
  };
  for (const Case &c : cases) {
    std::vector<t_atom> args;
    for (float f : c.coords) args.push_back(F(f));
    s_blocks.clear();
    // The argument count varies by case, so the atoms are built at run time and passed as an array
    // with its length.
    object_method_typed(x_, gensym(c.msg), static_cast<t_atom_long>(args.size()), args.data(), nullptr);
    ASSERT_EQ(s_blocks.size(), 1u) << c.msg;
    EXPECT_EQ(s_blocks[0].prim, c.prim) << c.msg;
    ASSERT_EQ(s_blocks[0].vertices.size(), c.normals.size()) << c.msg;
    for (size_t i = 0; i < c.normals.size(); ++i) {
      SCOPED_TRACE(std::string(c.msg) + " corner " + std::to_string(i));
      expect_near(nrm(s_blocks[0].vertices[i]), c.normals[i]);
      expect_near(pos(s_blocks[0].vertices[i]), {c.coords[3 * i], c.coords[3 * i + 1], c.coords[3 * i + 2]});
    }
    // Index of the last corner's x: four corners give 3 * 3 = 9, so coords 9 to 11 are where the
    // pen must end.
    const size_t last = 3 * (c.normals.size() - 1);
    expect_near(pen(), {c.coords[last], c.coords[last + 1], c.coords[last + 2]});
  }
}

TEST_F(Shapes, CirclesAndEllipses) {
  send(x_, "moveto", {L(1), L(2), L(0)});
  std::vector<Block> b = draw("circle");
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].prim, static_cast<GLenum>(GL_TRIANGLE_FAN));
  // The 40 slices are 9 degrees apart. Vertex 1 is at 0 degrees, vertex 11 at 10 * 9 = 90, and
  // vertex 41 repeats vertex 1 to close the rim.
  ASSERT_EQ(b[0].vertices.size(), 42u);  // the centre and 41 rim vertices
  expect_near(pos(b[0].vertices[0]), {0, 0, 0});
  expect_near(pos(b[0].vertices[1]), {1, 0, 0});
  expect_near(pos(b[0].vertices[41]), {1, 0, 0});
  expect_near(pos(b[0].vertices[11]), {0, 1, 0});
  for (const Vertex &v : b[0].vertices) expect_near(nrm(v), {0, 0, 1});
  // Placed at the pen, which stays where it was.
  EXPECT_FLOAT_EQ(b[0].modelview[12], 1.f);
  // GL stores matrices by column, so elements 12 and 13 are the x and y of the translation.
  EXPECT_FLOAT_EQ(b[0].modelview[13], 2.f);
  expect_near(pen(), {1, 2, 0});

  // Radius, start angle, end angle. The arc is still cut into 40 slices, now over 90 degrees, and
  // the outline has no centre vertex.
  b = draw("framecircle", {L(1), L(0), L(90)});
  EXPECT_EQ(b[0].prim, static_cast<GLenum>(GL_LINE_STRIP));
  ASSERT_EQ(b[0].vertices.size(), 41u);
  expect_near(pos(b[0].vertices.front()), {1, 0, 0});
  expect_near(pos(b[0].vertices.back()), {0, 1, 0});

  // A single radius serves both axes; the next call gives the second one separately.
  expect_near(extent(draw("ellipse", {L(2)})), {-2, 2, -2, 2, 0, 0});
  expect_near(extent(draw("frameellipse", {L(2), L(1)})), {-2, 2, -1, 1, 0, 0});
  // From 0 to 90 degrees the sector stays in the +x, +y quadrant, so both minima are 0.
  expect_near(extent(draw("ellipse", {L(2), L(1), L(0), L(90)})), {0, 2, 0, 1, 0, 0});
}

TEST_F(Shapes, PlanesAndRoundedPlanes) {
  send(x_, "shapeslice", {L(4), L(2)});
  std::vector<Block> b = draw("plane", {L(1), F(0.5)});
  ASSERT_EQ(b.size(), 2u);  // two rows of four columns
  EXPECT_EQ(b[0].prim, static_cast<GLenum>(GL_QUAD_STRIP));
  // Four columns have five column edges with two vertices each, hence 10.
  ASSERT_EQ(b[0].vertices.size(), 10u);
  expect_near(extent(b), {-1, 1, -0.5f, 0.5f, 0, 0});
  expect_near(pos(b[0].vertices[0]), {-1, 0.5f, 0});  // top-left first, then below it
  expect_near(tex(b[0].vertices[0]), {0, 0});
  expect_near(pos(b[0].vertices[1]), {-1, 0, 0});
  expect_near(tex(b[0].vertices[1]), {0, 0.5f});
  expect_near(tex(b[1].vertices.back()), {1, 1});
  expect_near(pos(b[1].vertices.back()), {1, -0.5f, 0});
  // Four corners: a trapezoid.
  expect_near(pos(draw("plane", {L(1), L(1), L(2), L(1)})[1].vertices.back()), {2, -1, 0});

  // The corner radius is clamped to the half width, then to the half height.
  send(x_, "shapeslice", {L(40)});
  // Radius, half width, half height. The radius goes from 5 to 1 at the half width, and the half
  // height of 2 leaves it there. The top-left corner's centre is then (-1 + 1, 2 - 1) = (0, 1),
  // and its rim runs from the left side to the top.
  b = draw("roundedplane", {L(5), L(1), L(2)});
  ASSERT_EQ(b.size(), 8u + 40u);  // four corners, four edges, the middle's rows
  EXPECT_EQ(b[0].prim, static_cast<GLenum>(GL_TRIANGLE_FAN));
  ASSERT_EQ(b[0].vertices.size(), 82u);  // the centre and 81 rim vertices
  expect_near(pos(b[0].vertices[0]), {0, 1, 0});
  expect_near(pos(b[0].vertices[1]), {-1, 1, 0});
  expect_near(pos(b[0].vertices.back()), {0, 2, 0});
  for (const Vertex &v : b[1].vertices) EXPECT_NEAR(v.v[0], 0.f, 1e-6f);  // the top edge has no length
  expect_near(extent(b), {-1, 1, -2, 2, 0, 0});
  // Texture coordinates span the whole shape, 0 at the top left.
  expect_near(tex(b[1].vertices[1]), {1.f / 3.f, 0});
  expect_near(tex(b[3].vertices[1]), {1, 1.f / 3.f});

  // A negative radius gives square corners: each fan is its centre only.
  b = draw("roundedplane", {L(-1)});
  // Corners and edges alternate in the first eight blocks, so the even ones are the corner fans.
  for (int c = 0; c < 8; c += 2)
    for (const Vertex &v : b[static_cast<size_t>(c)].vertices) {
      EXPECT_NEAR(std::fabs(v.v[0]), 1.f, 1e-6f);
      EXPECT_NEAR(std::fabs(v.v[1]), 1.f, 1e-6f);
    }
  expect_near(extent(b), {-1, 1, -1, 1, 0, 0});
}

TEST_F(Shapes, CubeFaces) {
  // The cells along a face come to half the slice count, rounded down: 3 gives 1, 40 gives 20, and
  // 1 gives 0, so nothing is drawn.
  send(x_, "shapeslice", {L(3)});
  std::vector<Block> b = draw("cube");
  ASSERT_EQ(b.size(), 6u);  // one cell a face
  // In the order the faces are emitted; block f is checked against entry f.
  const std::vector<std::vector<float>> normals = {{0, 0, 1}, {0, 0, -1}, {0, -1, 0},
                                                   {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
  for (size_t f = 0; f < 6; ++f) {
    ASSERT_EQ(b[f].vertices.size(), 4u);
    for (const Vertex &v : b[f].vertices) {
      expect_near(nrm(v), normals[f]);
      // Every vertex lies on its face's plane.
      const float on = v.v[0] * normals[f][0] + v.v[1] * normals[f][1] + v.v[2] * normals[f][2];
      EXPECT_NEAR(on, 1.f, 1e-6f) << "face " << f;
    }
  }
  expect_near(extent(b), {-1, 1, -1, 1, -1, 1});
  // The depth left out follows the first size, 2, and not the height, 3.
  expect_near(extent(draw("cube", {L(2), L(3)})), {-2, 2, -3, 3, -2, 2});
  send(x_, "shapeslice", {L(1)});
  EXPECT_TRUE(draw("cube").empty());
  send(x_, "shapeslice", {L(40)});
  EXPECT_EQ(draw("cube").size(), 6u * 20u);
}

TEST_F(Shapes, SpheresCylindersAndTori) {
  // Radius, start angle, end angle. The default 40 slices give rows of 2 * 41 = 82 vertices.
  std::vector<Block> b = draw("sphere", {L(1), L(0), L(180)});
  ASSERT_EQ(b.size(), 40u);
  for (const Block &row : b) {
    ASSERT_EQ(row.vertices.size(), 82u);
    for (const Vertex &v : row.vertices) {
      EXPECT_GE(v.v[1], -1e-6f);  // the +y half
      EXPECT_NEAR(std::hypot(v.v[0], v.v[1], v.v[2]), 1.f, 1e-5f);
    }
  }
  expect_near(pos(b[0].vertices[0]), {0, 0, 1});  // latitude 0 is the +z pole

  send(x_, "shapeslice", {L(8), L(4)});
  // First radius, second radius, half height. The negative height puts the first ring, of radius
  // 1, at z = +2 and the last, of radius 0.5, at z = -2.
  b = draw("cylinder", {L(1), F(0.5), L(-2)});
  ASSERT_EQ(b.size(), 4u);
  EXPECT_FLOAT_EQ(b[0].vertices[0].v[2], 2.f);
  EXPECT_FLOAT_EQ(b[3].vertices.back().v[2], -2.f);
  expect_near(pos(b[0].vertices[0]), {1, 0, 2});
  expect_near(pos(b[3].vertices.back()), {0.5f, 0, -2});
  // The normal's z is the first radius less the second: 1 - 0.5 = 0.5 here, and 0.5 - 1 = -0.5 for
  // the cylinder that widens.
  for (const Block &row : b)
    for (const Vertex &v : row.vertices) EXPECT_FLOAT_EQ(v.n[2], 0.5f);
  expect_near(tex(b[3].vertices.back()), {1, 1});
  b = draw("cylinder", {F(0.5), L(1)});
  EXPECT_FLOAT_EQ(b[0].vertices[0].n[2], -0.5f);

  b = draw("torus", {L(1), F(0.25)});
  ASSERT_EQ(b.size(), 4u);
  for (const Block &row : b)
    for (const Vertex &v : row.vertices) {
      // Distance from the z axis. Less the ring radius 1 and combined with z, it gives the
      // distance to the tube's centre line: the outermost point (1.25, 0, 0) gives 0.25.
      const float ring = std::hypot(v.v[0], v.v[1]);
      EXPECT_NEAR(std::hypot(ring - 1.f, v.v[2]), 0.25f, 1e-5f);
      EXPECT_NEAR(std::hypot(v.n[0], v.n[1], v.n[2]), 1.f, 1e-5f);
    }
}

TEST_F(Shapes, SettingsAndTheirLimits) {
  // "shapeslice" alone: every count 0, and no tessellated shape draws.
  send(x_, "shapeslice");
  for (t_atom_long v : x_->shapeslice) EXPECT_EQ(v, 0);
  for (const char *msg :
       {"circle", "framecircle", "ellipse", "plane", "roundedplane", "cube", "sphere", "cylinder", "torus"})
    EXPECT_TRUE(draw(msg).empty()) << msg;
  // The third and fourth counts follow the first when left out, not the second.
  send(x_, "shapeslice", {L(5), L(6)});
  EXPECT_EQ((std::vector<t_atom_long>(x_->shapeslice, x_->shapeslice + 4)),
            (std::vector<t_atom_long>{5, 6, 5, 5}));
  send(x_, "shapeslice", {L(-3)});
  EXPECT_TRUE(draw("sphere").empty());
  {
    // A count past 1024 is held there and said: 100,000 would tessellate a sphere for minutes.
    yoltest::ConsoleCapture cap;
    // The limit applies before the first count is copied to the third and fourth, so these are
    // 1024 too, while the 7 is kept.
    send(x_, "shapeslice", {L(100000), L(7)});
    EXPECT_EQ((std::vector<t_atom_long>(x_->shapeslice, x_->shapeslice + 4)),
              (std::vector<t_atom_long>{1024, 7, 1024, 1024}));
    EXPECT_TRUE(cap.contains("shapeslice: 100000 is past the largest count, 1024")) << cap.last();
    // The centre and 1024 + 1 rim vertices.
    EXPECT_EQ(draw("circle")[0].vertices.size(), 1026u);
  }

  // The shape primitive has words of its own: the "triangle_" spellings are a quad strip.
  struct Case {
    // An atom rather than a string, because the last case sends a number, which selects the quad
    // strip just as an unknown word does.
    t_atom word;
    GLenum prim;
  };
  const Case cases[] = {{S("tri_fan"), GL_TRIANGLE_FAN},    {S("triangle_fan"), GL_QUAD_STRIP},
                        {S("tri_grid"), GL_TRIANGLE_STRIP}, {S("triangle_strip"), GL_QUAD_STRIP},
                        {S("points"), GL_POINTS},           {L(4), GL_QUAD_STRIP}};
  send(x_, "shapeslice", {L(2)});
  for (const Case &c : cases) {
    send(x_, "shapeprim", {c.word});
    EXPECT_EQ(static_cast<GLenum>(x_->shapeprim), c.prim);
    EXPECT_EQ(draw("plane")[0].prim, c.prim);
  }
  send(x_, "shapeprim");
  EXPECT_EQ(x_->shapeprim, GL_QUAD_STRIP);

  // The orientation turns the placed shapes: 90 degrees about z.
  send(x_, "shapeorient", {L(0), L(0), L(90)});
  // Elements 0 and 1 are where the x axis goes, 4 and 5 where the y axis goes: x turns to (0, 1)
  // and y to (-1, 0).
  const std::vector<float> m = draw("circle")[0].modelview;
  expect_near({m[0], m[1], m[4], m[5]}, {0, 1, -1, 0});
}

TEST_F(Shapes, EveryDrawingMessageClosesAnOpenBlock) {
  for (const char *msg : {"point", "line", "tri", "quad", "circle", "plane", "cube", "sphere", "torus"}) {
    // GL keeps an error until it is read, so one left from earlier would be blamed on this
    // message.
    clear_gl_errors();
    send(x_, "glbegin", {S("lines")});
    EXPECT_EQ(x_->insidebegin, 1);
    draw(msg);
    EXPECT_EQ(x_->insidebegin, 0) << msg;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << msg;  // no matrix call inside a block
  }
  // The pen commands draw nothing and leave the block open.
  send(x_, "glbegin", {S("lines")});
  send(x_, "moveto", {L(1)});
  EXPECT_EQ(x_->insidebegin, 1);
  // Closes the block that "moveto" left open.
  send(x_, "glend");
}

// A lit scene of every kind of shape, rendered and compared with its reference.
TEST_F(Shapes, RenderedScene) {
  // Takes the recorder out, so that the shapes reach GL and appear in the image.
  sketch_setglcalls(nullptr);
  t_sketch *x = make({L(96), L(64)});
  send(x, "glclearcolor", {L(1), L(1), L(1), L(1)});
  send(x, "glclear");
  send(x, "glenable", {S("depth_test")});
  send(x, "glenable", {S("lighting")});
  send(x, "glenable", {S("light0")});
  // The fourth coordinate, 0, makes this a directional light shining from (1, 1, 2).
  send(x, "gllight", {S("light0"), S("position"), L(1), L(1), L(2), L(0)});
  send(x, "shapeslice", {L(24)});
  send(x, "glcolor", {F(0.9f), F(0.2f), F(0.2f)});
  send(x, "moveto", {F(-0.9f), F(0.3f), L(0)});
  send(x, "sphere", {F(0.3f)});
  send(x, "glcolor", {F(0.2f), F(0.6f), F(0.9f)});
  send(x, "moveto", {L(0), F(0.3f), L(0)});
  send(x, "shapeorient", {L(30), L(40), L(0)});
  send(x, "cube", {F(0.25f)});
  send(x, "moveto", {F(0.9f), F(0.3f), L(0)});
  send(x, "glcolor", {F(0.3f), F(0.8f), F(0.3f)});
  send(x, "torus", {F(0.25f), F(0.1f)});
  // The orientation holds until changed: it turned the cube and the torus, and would tilt the flat
  // shapes below as well.
  send(x, "shapeorient", {L(0), L(0), L(0)});
  send(x, "gldisable", {S("lighting")});
  send(x, "glcolor", {L(0), L(0), L(0)});
  send(x, "moveto", {F(-0.9f), F(-0.5f), L(0)});
  send(x, "framecircle", {F(0.3f)});
  send(x, "moveto", {L(0), F(-0.5f), L(0)});
  send(x, "glcolor", {F(0.9f), F(0.6f), F(0.1f)});
  send(x, "roundedplane", {F(0.1f), F(0.3f), F(0.2f)});
  send(x, "glcolor", {L(0), L(0), L(0)});
  // "tri" takes its corners from its arguments, so no "moveto" comes before it.
  send(x, "tri", {F(0.6f), F(-0.8f), L(0), F(1.2f), F(-0.8f), L(0), F(0.9f), F(-0.2f), L(0)});
  // Must come before the image is read, so that the drawing has been completed.
  send(x, "glfinish");
  const juce::Image out = offscreen_image(x->offscreen, true);
  EXPECT_TRUE(yoltest::matches_reference(out, "shapes.png", 8));
}

}  // namespace
