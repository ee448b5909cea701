// The drawing object's text: measuring, the pen after left, right and centred text, text over GL
// drawing, the font fallback, and one rendered line compared with its reference.
#include "reference_image.h"
#include "sketch_fixture.h"

namespace {

using yoltest::expect_near;
using yoltest::F;
using yoltest::L;
using yoltest::S;

class SketchText : public yoltest::SketchTest {
 protected:
  // The pen in object pixels.
  static std::vector<float> pen_on_screen(t_sketch *x) {
    float out[3];
    sketch_doworldtoscreen(x, x->pen, out);
    return {out[0], out[1]};
  }
  static t_atom_long text_width(t_sketch *x, const char *text) {
    return static_cast<t_atom_long>(ask(x, "gettextinfo", {S(text)})[0]);
  }
  // Whether any pixel of the offscreen rectangle has the colour (r, g, b within 40).
  static bool has_colour(t_sketch_native_image *im, int x0, int y0, int x1, int y1, int r, int g, int b) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const std::vector<int> p = pixel(im, x, y);
        if (std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40) return true;
      }
    return false;
  }
};

TEST_F(SketchText, MeasuringAtTheFontSize) {
  for (t_atom_long fsaa : {0, 1}) {
    t_sketch *x = make({L(64), L(32)});
    set_attr(x, "fsaa", {L(fsaa)});
    send(x, "fontsize", {F(9.6)});
    const std::vector<float> info = ask(x, "gettextinfo", {S("Hello")});
    ASSERT_EQ(info.size(), 2u);
    EXPECT_EQ(info[1], 9.f) << fsaa;  // the size truncated, doubled or not
    EXPECT_GT(info[0], 10.f) << fsaa;
    EXPECT_LT(info[0], 60.f) << fsaa;
    EXPECT_LT(ask(x, "gettextinfo")[0], info[0]);  // the empty text: its margin only
    send(x, "fontsize", {F(std::nan(""))});
    EXPECT_EQ(ask(x, "gettextinfo", {S("Hello")}), (std::vector<float>{0.f, 0.f}));
  }
}

TEST_F(SketchText, ThePenAfterText) {
  t_sketch *x = make_plain(96, 32);
  send(x, "moveto", {F(-0.9), L(0), L(0)});
  const std::vector<float> start = pen_on_screen(x);
  const t_atom_long w = text_width(x, "Ab");
  send(x, "text", {S("Ab")});
  std::vector<float> after = pen_on_screen(x);
  EXPECT_NEAR(after[0], start[0] + static_cast<float>(w), 1.f);
  EXPECT_NEAR(after[1], start[1], 0.5f);
  // The second left-aligned text starts where the first ended.
  send(x, "text", {S("cd")});
  EXPECT_NEAR(pen_on_screen(x)[0], after[0] + static_cast<float>(text_width(x, "cd")), 1.f);

  for (const char *align : {"right", "center"}) {
    send(x, "textalign", {S(align)});
    after = pen_on_screen(x);
    send(x, "text", {S("xyz")});
    expect_near(pen_on_screen(x), after, 0.6f);
  }
}

TEST_F(SketchText, TextLiesOverGLDrawingAndFallsBackToGeneva) {
  // A near, depth-tested square filling the view, then white text: the text is over it.
  t_sketch *x = make_plain(64, 32);
  send(x, "glenable", {S("depth_test")});
  send(x, "glcolor", {L(0), L(0), L(1)});
  send(x, "moveto", {L(0), L(0), F(0.9)});
  send(x, "plane", {L(2)});
  send(x, "glcolor", {L(1), L(1), L(1)});
  send(x, "moveto", {F(-0.8), F(-0.3), F(-0.5)});
  send(x, "fontsize", {L(14)});
  send(x, "text", {S("WWW")});
  send(x, "glfinish");
  EXPECT_TRUE(has_colour(x->offscreen, 0, 0, 64, 32, 255, 255, 255));
  EXPECT_TRUE(has_colour(x->offscreen, 0, 0, 64, 32, 0, 0, 255));
  // Drawing after the text keeps it.
  send(x, "point", {L(2), L(2), L(0)});
  send(x, "glfinish");
  EXPECT_TRUE(has_colour(x->offscreen, 0, 0, 64, 32, 255, 255, 255));

  // "Sans Serif" is "Geneva": both draw the same pixels.
  std::vector<std::vector<int>> drawn;
  for (const char *font : {"Sans Serif", "Geneva"}) {
    t_sketch *y = make_plain(48, 16);
    send(y, "glclearcolor", {L(1), L(1), L(1), L(1)});
    send(y, "glclear");
    send(y, "font", {S(font)});
    EXPECT_EQ(y->fontname, gensym("Geneva"));
    send(y, "moveto", {F(-0.9), F(-0.5)});
    send(y, "text", {S("Type")});
    std::vector<int> all;
    for (int py = 0; py < 16; ++py)
      for (int px = 0; px < 48; ++px) all.push_back(pixel(y->offscreen, px, py)[0]);
    drawn.push_back(all);
  }
  EXPECT_EQ(drawn[0], drawn[1]);
  EXPECT_NE(std::count(drawn[0].begin(), drawn[0].end(), 255), 48 * 16);  // something was drawn

  // An empty font name draws nothing, and the pen stays.
  t_sketch *z = make_plain(32, 16);
  send(z, "font", {S("")});
  const std::vector<float> before = pen_on_screen(z);
  send(z, "text", {S("x")});
  expect_near(pen_on_screen(z), before, 0.6f);
}

// Left, right and centred lines, top, centre and bottom aligned, on a doubled sketch.
TEST_F(SketchText, RenderedLines) {
  t_sketch *x = make({L(96), L(48)});
  send(x, "glclearcolor", {L(1), L(1), L(1), L(1)});
  send(x, "glclear");
  send(x, "glcolor", {F(0.8), F(0.8), F(0.8)});
  send(x, "linesegment", {L(0), L(-1), L(0), L(0), L(1), L(0)});
  send(x, "fontsize", {L(10)});
  const struct {
    const char *h, *v, *text;
    float y;
    float r, g, b;
  } lines[] = {{"left", "top", "Left", 0.6f, 0.8f, 0.1f, 0.1f},
               {"center", "center", "Centre", 0.f, 0.1f, 0.5f, 0.1f},
               {"right", "bottom", "Right", -0.6f, 0.1f, 0.1f, 0.8f}};
  for (const auto &l : lines) {
    send(x, "textalign", {S(l.h), S(l.v)});
    send(x, "glcolor", {F(l.r), F(l.g), F(l.b)});
    send(x, "moveto", {L(0), F(l.y)});
    send(x, "text", {S(l.text)});
  }
  send(x, "glfinish");
  const juce::Image out = offscreen_image(x->offscreen, false);
  EXPECT_TRUE(yoltest::matches_reference(out, "text.png", 8));
}

}  // namespace
