// Strokes: the stroke classes' points and parameters, what a line stroke and a ribbon draw
// (recorded through the immediate-mode calls), the drawing object opening and ending them, and one
// rendered ribbon compared with its reference.
#include <cmath>

#include "reference_image.h"
#include "sketch/sketch_stroke.h"
#include "sketch_fixture.h"

namespace {

using yoltest::F;
using yoltest::L;
using yoltest::S;

struct Call {
  char kind;  // b begin, v vertex, c colour, t texture coordinate
  float a[4];
};
std::vector<Call> s_calls;
void rec_begin(unsigned int mode) { s_calls.push_back({'b', {static_cast<float>(mode), 0, 0, 0}}); }
void rec_end() {}
void rec_normal(float, float, float) {}
void rec_texcoord(float s, float t) { s_calls.push_back({'t', {s, t, 0, 0}}); }
void rec_vertex(float x, float y, float z) { s_calls.push_back({'v', {x, y, z, 0}}); }
void rec_color(float r, float g, float b, float a) { s_calls.push_back({'c', {r, g, b, a}}); }
const t_sketch_glcalls s_recorder = {rec_begin, rec_end, rec_normal, rec_texcoord, rec_vertex, rec_color};

// The blocks of the recorded calls: each its primitive and its calls.
struct Block {
  GLenum prim;
  std::vector<Call> calls;
  size_t count(char kind) const {
    return static_cast<size_t>(
        std::count_if(calls.begin(), calls.end(), [&](const Call &c) { return c.kind == kind; }));
  }
};
std::vector<Block> blocks() {
  std::vector<Block> out;
  for (const Call &c : s_calls) {
    if (c.kind == 'b')
      out.push_back({static_cast<GLenum>(c.a[0]), {}});
    else if (!out.empty())
      out.back().calls.push_back(c);
  }
  return out;
}
size_t colours_before_first_block() {
  size_t n = 0;
  for (const Call &c : s_calls) {
    if (c.kind == 'b') break;
    n += c.kind == 'c';
  }
  return n;
}

class Strokes : public yoltest::RecordingSketchTest<&s_recorder> {
 protected:
  t_sketch_stroke *stroke() const { return reinterpret_cast<t_sketch_stroke *>(x_->stroke); }
  void points(std::initializer_list<std::pair<float, float>> pts) {
    for (const auto &[a, b] : pts) send(x_, "strokepoint", {F(a), F(b)});
  }
  std::vector<Block> end() {
    s_calls.clear();
    send(x_, "endstroke");
    return blocks();
  }
};

TEST_F(Strokes, OpenedForwardedAndEnded) {
  send(x_, "strokepoint", {L(1)});  // no stroke: nothing
  send(x_, "beginstroke");
  ASSERT_NE(x_->stroke, nullptr);
  EXPECT_EQ(object_classname(x_->stroke), gensym("sketch_stroke_line"));
  send(x_, "strokepoint", {L(4), L(5), L(6)});
  EXPECT_EQ(stroke()->pointcount, 1);
  send(x_, "beginstroke", {S("basic2d")});  // the open line stroke is ended first
  EXPECT_EQ(object_classname(x_->stroke), gensym("sketch_stroke_basic2d"));
  EXPECT_EQ(stroke()->pointcount, 0);
  send(x_, "glbegin");
  end();
  EXPECT_EQ(x_->stroke, nullptr);
  EXPECT_EQ(x_->insidebegin, 0);
  send(x_, "beginstroke", {S("anything")});
  EXPECT_EQ(object_classname(x_->stroke), gensym("sketch_stroke_line"));
  // An open stroke goes with the object (the sanitizer build checks that it is freed).
}

TEST_F(Strokes, ParametersOfTheLine) {
  send(x_, "beginstroke");
  const t_atom_long *deg = stroke()->curve->degrees;
  send(x_, "strokeparam", {S("order"), L(100)});
  EXPECT_EQ(deg[0], 64);
  EXPECT_EQ(deg[3], -1);  // a constant dimension stays constant
  send(x_, "strokeparam", {S("order"), L(0)});
  EXPECT_EQ(deg[2], 1);
  send(x_, "strokeparam", {S("order"), L(3)});
  send(x_, "strokeparam", {S("segments"), L(-5)});
  EXPECT_EQ(stroke()->segments, 1);
  send(x_, "strokeparam", {S("slices"), L(20)});
  EXPECT_EQ(stroke()->segments, 20);
  send(x_, "strokeparam", {S("scale"), L(3)});  // the ribbon's: ignored here
  send(x_, "strokeparam", {S("closed")});
  EXPECT_EQ(stroke()->flags, 0);

  // Four points at 20 segments: one strip of 63 vertices, the colour set once.
  send(x_, "strokeparam", {S("color"), L(1), F(0.5)});
  for (int i = 0; i < 4; ++i) send(x_, "strokepoint", {L(i), L(i * i), L(0)});
  std::vector<Block> b = end();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].prim, static_cast<GLenum>(GL_LINE_STRIP));
  EXPECT_EQ(b[0].count('v'), 63u);
  EXPECT_EQ(b[0].count('c'), 0u);
  ASSERT_EQ(colours_before_first_block(), 1u);
  EXPECT_EQ(s_calls[0].a[0], 1.f);
  EXPECT_EQ(s_calls[0].a[1], 0.5f);
  EXPECT_EQ(s_calls[0].a[3], 1.f);  // the alpha the template starts with
  const Call &last = b[0].calls.back();
  EXPECT_NEAR(last.a[0], 3.f, 1e-5f);
  EXPECT_NEAR(last.a[1], 9.f, 1e-5f);

  // A colour given after two points varies along the curve; a point keeps the template's z.
  send(x_, "beginstroke");
  send(x_, "strokepoint", {L(0), L(0), L(2)});
  send(x_, "strokepoint", {L(1)});
  send(x_, "strokeparam", {S("color"), L(1), L(0), L(0)});
  send(x_, "strokepoint", {L(2)});
  b = end();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].count('c'), b[0].count('v'));
  EXPECT_EQ(b[0].calls[0].a[0], 0.f);
  EXPECT_NEAR(b[0].calls[b[0].calls.size() - 2].a[0], 1.f, 1e-5f);
  EXPECT_FLOAT_EQ(b[0].calls.back().a[2], 2.f);

  // One point: nothing to draw.
  send(x_, "beginstroke");
  send(x_, "strokepoint", {L(1), L(1)});
  for (const Block &k : end()) EXPECT_EQ(k.count('v'), 0u);
}

TEST_F(Strokes, RibbonWidthsAndCaps) {
  // The default ribbon is 0.001 wide, "scale" 0.2 makes it 0.2: the distance of each left and
  // right vertex pair, across a straight stroke along x.
  for (float scale : {0.f, 0.2f}) {
    send(x_, "beginstroke", {S("basic2d")});
    if (scale > 0) send(x_, "strokeparam", {S("scale"), F(scale)});
    points({{0, 0}, {1, 0}, {2, 0}});
    const std::vector<Block> b = end();
    ASSERT_GE(b.size(), 1u);
    EXPECT_EQ(b[0].prim, static_cast<GLenum>(GL_TRIANGLE_STRIP));
    std::vector<Call> v;
    for (const Call &c : b[0].calls)
      if (c.kind == 'v') v.push_back(c);
    ASSERT_EQ(v.size(), 2u * 42u);  // two intervals of 21 samples
    const float want = scale > 0 ? scale : 0.001f;
    for (size_t i = 0; i < v.size(); i += 2) {
      EXPECT_NEAR(v[i].a[1] - v[i + 1].a[1], want, 1e-6f);  // left above, right below
      EXPECT_FLOAT_EQ(v[i].a[0], v[i + 1].a[0]);
    }
    // The outline (on by default) is one loop round the strip.
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[1].prim, static_cast<GLenum>(GL_LINE_LOOP));
    EXPECT_EQ(b[1].count('v'), 2u * 42u);
  }

  // A colour that varies takes the per-segment path: a strip per segment, caps at both ends unless
  // the stroke is closed.
  for (bool closed : {false, true}) {
    send(x_, "beginstroke", {S("basic2d")});
    if (closed) send(x_, "strokeparam", {S("closed")});
    send(x_, "strokeparam", {S("segments"), L(2)});
    points({{0, 0}, {1, 0}});
    send(x_, "strokeparam", {S("color"), L(1)});
    points({{1, 1}, {0, 1}});
    const std::vector<Block> b = end();
    size_t strips = 0, caps = 0, sides = 0;
    for (const Block &k : b) {
      if (k.prim == GL_TRIANGLE_STRIP) ++strips;
      if (k.prim == GL_LINES) ++(k.count('v') == 2 ? caps : sides);
    }
    EXPECT_GT(strips, 1u) << closed;
    EXPECT_EQ(sides, strips) << closed;
    EXPECT_EQ(caps, closed ? 0u : 2u) << closed;
  }

  // "outline" 0 draws the strip alone; "texture" gives coordinates only when texturing is on.
  send(x_, "beginstroke", {S("basic2d")});
  send(x_, "strokeparam", {S("outline"), L(0)});
  points({{0, 0}, {1, 0}});
  const std::vector<Block> b = end();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].count('t'), 0u);

  // With texturing on, every edge vertex has (texture, 0) on the left and (texture, 1) on the
  // right, the texture interpolated once changed after a point; an outline then takes the
  // per-segment path.
  send(x_, "glenable", {S("texture")});
  send(x_, "beginstroke", {S("basic2d")});
  send(x_, "strokeparam", {S("segments"), L(1)});
  points({{0, 0}});
  send(x_, "strokeparam", {S("texture"), L(1)});
  points({{1, 0}, {2, 0}});
  const std::vector<Block> t = end();
  send(x_, "gldisable", {S("texture")});
  // Two intervals of two samples: three segments, each a strip and its sides, and the two caps.
  ASSERT_EQ(t.size(), 3u * 2u + 2u);
  std::vector<Call> coords;
  for (const Call &c : t[0].calls)
    if (c.kind == 't') coords.push_back(c);
  ASSERT_EQ(coords.size(), 4u);
  EXPECT_EQ(coords[0].a[1], 0.f);
  EXPECT_EQ(coords[1].a[1], 1.f);
  EXPECT_EQ(coords[0].a[0], 0.f);  // the first point's texture
  EXPECT_GT(coords[2].a[0], 0.f);  // rising towards the later points'
}

// A ribbon that widens and changes colour along a curve, outlined, over a line stroke.
TEST_F(Strokes, RenderedRibbon) {
  sketch_setglcalls(nullptr);
  t_sketch *x = make({L(64), L(48)});
  send(x, "glclearcolor", {L(1), L(1), L(1), L(1)});
  send(x, "glclear");
  send(x, "beginstroke", {S("line")});
  send(x, "strokeparam", {S("color"), L(0), L(0), F(0.6)});
  for (auto [a, b] :
       std::vector<std::pair<float, float>>{{-1.2f, -0.8f}, {-0.4f, 0.8f}, {0.4f, -0.8f}, {1.2f, 0.8f}})
    send(x, "strokepoint", {F(a), F(b), L(0)});
  send(x, "beginstroke", {S("basic2d")});
  send(x, "strokeparam", {S("scale"), F(0.05)});
  send(x, "strokeparam", {S("color"), F(0.9), F(0.2), F(0.1)});
  send(x, "strokeparam", {S("outcolor"), L(0), L(0), L(0)});
  send(x, "strokepoint", {F(-1.1f), F(0.6f)});
  send(x, "strokeparam", {S("scale"), F(0.3)});
  send(x, "strokeparam", {S("color"), F(0.1), F(0.7), F(0.2)});
  send(x, "strokepoint", {F(0.f), F(-0.6f)});
  send(x, "strokepoint", {F(1.1f), F(0.6f)});
  send(x, "endstroke");
  send(x, "glfinish");
  const juce::Image out = offscreen_image(x->offscreen, true);
  EXPECT_TRUE(yoltest::matches_reference(out, "strokes.png", 8));
}

}  // namespace
