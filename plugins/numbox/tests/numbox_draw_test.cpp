// How the number boxes show their value: the text of every display format and of a flonum's
// decimals, the flonum's text fitted to a narrow box, the triangle and the text margin, the box's
// drawing parameters and the size rule. Text is measured and drawn with the box's font, which the
// set-up installs.
#include "numbox_fixture.h"

namespace uiboxtest {
namespace {

class NumboxDraw : public NumboxFixture {
 protected:
  static double width(t_object *b, const char *text) {
    t_jfont *f = jbox_createfont(b);
    double w = 0, h = 0;
    jfont_text_measure(f, text, &w, &h);
    jfont_destroy(f);
    return w;
  }
  static double height(t_object *b) {
    t_jfont *f = jbox_createfont(b);
    double w = 0, h = 0;
    jfont_text_measure(f, "M", &w, &h);
    jfont_destroy(f);
    return h;
  }
  // The text laid out as the flonum lays its fitted text out, in a canvas of the box's size.
  static std::unique_ptr<graphicstest::Canvas> drawn(t_object *b, const char *text, int w, int h) {
    auto c = std::make_unique<graphicstest::Canvas>(w, h);
    double l = 0, t = 0, r = 0, bm = 0;
    textfield_get_textmargins(jbox_get_textfield(b), &l, &t, &r, &bm);
    t_jfont *f = jbox_createfont(b);
    t_jtextlayout *layout = jtextlayout_withbgcolor(c->g, nullptr);
    jtextlayout_set(layout, text, f, l, t, w - l - r, h - t - bm, JGRAPHICS_JUSTIFY_LEFT,
                    JGRAPHICS_TEXTLAYOUT_ONELINE | JGRAPHICS_TEXTLAYOUT_ELLIPSIS);
    jtextlayout_draw(layout, c->g);
    jtextlayout_destroy(layout);
    jfont_destroy(f);
    return c;
  }
  static bool same(const graphicstest::Canvas &a, const graphicstest::Canvas &b, int w, int h) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (a.at(x, y) != b.at(x, y)) return false;
    return true;
  }
  static int painted_columns(const graphicstest::Canvas &c, int w, int h, int &first) {
    int n = 0;
    first = -1;
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y)
        if (c.at(x, y).getAlpha() > 0) {
          if (first < 0) first = x;
          ++n;
          break;
        }
    return n;
  }
};

// Every display format of a number, and a flonum's decimals: without a number of places set, the
// trailing zeros go and the point stays; with one, the value is rounded to it.
TEST_F(NumboxDraw, EveryFormatShowsItsText) {
  t_object *n = number();
  struct Case {
    t_atom_long format, value;
    const char *text;
  } cases[] = {{0, -5, "-5"}, {1, 255, "FF"}, {1, -1, "FFFFFFFF"},
               {2, 0, "11"},  {2, 7, "18"},   {2, 8, "21"},
               {2, 63, "88"}, {2, 64, "91"},  {3, 0, "0"},
               {3, 6, "110"}, {3, 5, "101"},  {3, -1, "11111111111111111111111111111111"},
               {4, 60, "C3"}, {4, 61, "C#3"}, {4, -1, "-"},
               {4, 128, "+"}, {4, 0, "C-2"},  {4, 127, "G8"},
               {5, 60, "C4"}, {5, 0, "C-1"},  {5, 127, "G9"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << " " << c.value);
    setattr(n, "format", {L(c.format)});
    send(n, "set", {L(c.value)});
    EXPECT_EQ(text(n), c.text);
  }
  // A caller's smaller buffer takes what fits of the text.
  setattr(n, "format", {L(3)});
  send(n, "set", {L(-1)});
  for (t_atom_long size : {1, 4}) {
    std::vector<char> small(static_cast<size_t>(size), 'x');
    object_method(n, gensym("tostring"), small.data(),
                  reinterpret_cast<void *>(static_cast<t_ptr_int>(size)));
    EXPECT_EQ(std::string(small.data()), std::string("11111111111111111111111111111111").substr(0, size - 1));
  }
  // A new format rewrites the text of the same value.
  send(n, "set", {L(255)});
  setattr(n, "format", {L(0)});
  tick();
  EXPECT_EQ(fieldtext(n), "255");
  setattr(n, "format", {L(1)});
  tick();
  EXPECT_EQ(fieldtext(n), "FF");

  t_object *f = flonum();
  struct FloatCase {
    t_atom_long places;
    double value;
    const char *text;
  } floats[] = {{0, 3, "3."},         {0, 2.25, "2.25"},  {0, 0.1, "0.1"},    {0, -0.5, "-0.5"},
                {2, 3.14159, "3.14"}, {2, 0.999, "1.00"}, {1, -2.25, "-2.2"}, {0, 1e10, "10000000000."}};
  for (const FloatCase &c : floats) {
    SCOPED_TRACE(testing::Message() << c.places << " " << c.value);
    setattr(f, "numdecimalplaces", {L(c.places)});
    send(f, "set", {F(c.value)});
    EXPECT_EQ(text(f), c.text);
  }
}

// A flonum lays its text out itself (its text field is not drawn): too narrow for the integer part
// it shows what fits of it and an ellipsis, too narrow for all the decimals it shows fewer,
// rounded; a number of places set caps the decimals.
TEST_F(NumboxDraw, AFlonumFitsItsTextToTheBox) {
  t_object *f = flonum("@triangle 0");
  EXPECT_EQ(object_attr_getchar(jbox_get_textfield(f), gensym("visible")), 0);
  const int h = static_cast<int>(getfloats(f, "patching_rect")[3]);
  auto check = [&](double value, const char *room, const char *shown, const char *name) {
    SCOPED_TRACE(name);
    // Room for the characters given, and less than one more.
    const int w = static_cast<int>(4 + 4 + width(f, room) + 2);
    setattr(f, "patching_rect", {F(10), F(10), F(w), F(h)});
    send(f, "set", {F(value)});
    auto painted = paint(f, w, h);
    save(*painted->surface->image, std::string("flonum_") + name);
    EXPECT_TRUE(same(*painted, *drawn(f, shown, w, h), w, h));
  };
  check(2.71828, "2.71", "2.72", "decimals");
  check(123456792., "1234", "123...", "integer");
  check(-0.5, "-0.5", "-0.5", "fits");
  setattr(f, "numdecimalplaces", {L(1)});
  check(2.71828, "2.7182", "2.7", "places");
}

// With "triscale" 2 the triangle is 24 high and 12 wide, 4 from the left edge and centred, and the
// text starts 18 from the left edge; without a triangle, 4. The focused box draws it in
// "htricolor".
TEST_F(NumboxDraw, TheTriangleAndTheTextMargin) {
  t_object *n = number("@fontsize 30 @triscale 2 @tricolor 1 0 0 1 @htricolor 0 0 1 1");
  const int h = static_cast<int>(getfloats(n, "patching_rect")[3]);
  ASSERT_GT(h, 30);
  auto c = paint(n, 60, h);
  save(*c->surface->image, "number_triangle");
  int first = 0;
  EXPECT_EQ(painted_columns(*c, 60, h, first), 12);
  EXPECT_EQ(first, 4);
  int top = -1, rows = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < 60; ++x)
      if (c->at(x, y).getAlpha() > 0) {
        if (top < 0) top = y;
        ++rows;
        break;
      }
  EXPECT_NEAR(rows, 24, 1);
  EXPECT_NEAR(top, (h - 24) / 2.0, 1);
  EXPECT_EQ(c->at(5, h / 2).getRed(), 255);
  double l = 0, t = 0, r = 0, b = 0;
  textfield_get_textmargins(jbox_get_textfield(n), &l, &t, &r, &b);
  EXPECT_EQ(std::vector<double>({l, t, r, b}), (std::vector<double>{18, 3, 4, 3}));
  call<void (*)(t_object *, t_object *)>(n, "focusgained", paintview());
  EXPECT_EQ(paint(n, 60, h)->at(5, h / 2).getBlue(), 255);
  setattr(n, "triangle", {L(0)});
  textfield_get_textmargins(jbox_get_textfield(n), &l, &t, &r, &b);
  EXPECT_EQ(l, 4);
  c = paint(n, 60, h);
  EXPECT_EQ(painted_columns(*c, 60, h, first), 0);

  // A flonum's own text starts at the margin too.
  t_object *f = flonum("@fontsize 30 @triscale 2 @tricolor 1 1 1 0", 120);
  send(f, "set", {F(7)});
  c = paint(f, 120, h);
  save(*c->surface->image, "flonum_margin");
  painted_columns(*c, 120, h, first);
  EXPECT_GE(first, 18);
  EXPECT_LE(first, 21);
}

// The box layer fills the box with "bgcolor" ("hbgcolor" while dragged) and frames it in
// "bordercolor" with corners of 6; a border whose alpha is 0 is not drawn at all.
TEST_F(NumboxDraw, TheViewFillsAndFramesTheBox) {
  t_object *n = number("@bgcolor 1 1 0.5 1 @hbgcolor 0 0 0.5 1 @bordercolor 0 0.5 0 1");
  t_jboxdrawparams p = {};
  object_method(n, gensym("getdrawparams"), paintview(), &p);
  EXPECT_EQ(p.d_borderthickness, 2.f);
  EXPECT_EQ(p.d_cornersize, 6.f);
  EXPECT_EQ(p.d_bordercolor.green, 0.5);
  EXPECT_EQ(p.d_boxfillcolor.blue, 0.5);
  EXPECT_EQ(p.d_boxfillcolor.red, 1);
  rec(n)->dragging = 1;
  object_method(n, gensym("getdrawparams"), paintview(), &p);
  EXPECT_EQ(p.d_boxfillcolor.red, 0);
  rec(n)->dragging = 0;
  rec(n)->bordercolor.alpha = NAN;
  object_method(n, gensym("getdrawparams"), paintview(), &p);
  EXPECT_EQ(p.d_borderthickness, 2.f);

  setattr(n, "bordercolor", {F(0), F(0.5), F(0), F(1)});
  yoltest::StandinView *v = view();
  const t_rect r = {10, 10, getfloats(n, "patching_rect")[2], getfloats(n, "patching_rect")[3]};
  auto at = [&](const juce::Image &image, int x, int y) {
    const juce::Point<int> q = v->at(r.x + x, r.y + y);
    return image.getPixelAt(q.x, q.y);
  };
  juce::Image image = v->render();
  save(image, "number_framed");
  const juce::Colour border = juce::Colour::fromFloatRGBA(0, 0.5f, 0, 1);
  const int mid = static_cast<int>(r.height / 2);
  EXPECT_EQ(at(image, 0, mid), border);
  EXPECT_EQ(at(image, static_cast<int>(r.width) - 1, mid), border);
  EXPECT_EQ(at(image, 30, 2), juce::Colour::fromFloatRGBA(1, 1, 0.5f, 1));

  setattr(n, "bordercolor", {F(0), F(0.5), F(0), F(0)});
  object_method(n, gensym("getdrawparams"), paintview(), &p);
  EXPECT_EQ(p.d_borderthickness, 0.f);
  tick();  // the redraw the change asked for
  image = v->render();
  save(image, "number_unframed");
  EXPECT_EQ(at(image, 0, mid), juce::Colour::fromFloatRGBA(1, 1, 0.5f, 1));
  EXPECT_EQ(at(image, static_cast<int>(r.width) - 1, mid), juce::Colour::fromFloatRGBA(1, 1, 0.5f, 1));
}

// Whatever height is asked for, a box is as high as its font's text plus 6; too narrow a box grows
// to room for the margins and one "M".
TEST_F(NumboxDraw, TheSizeRule) {
  for (const char *cls : {"number", "flonum"}) {
    SCOPED_TRACE(cls);
    t_object *b = box(cls, "@fontsize 15");
    const double fh = std::ceil(height(b) - 0.0001) + 6;
    EXPECT_EQ(getfloats(b, "patching_rect")[3], fh);
    setattr(b, "patching_rect", {F(10), F(10), F(70), F(50)});
    EXPECT_EQ(getfloats(b, "patching_rect"), (std::vector<double>{10, 10, 70, fh}));
    setattr(b, "patching_rect", {F(10), F(10), F(5), F(5)});
    const double least = 6 + 4 + 2 + width(b, "M") + 4;
    EXPECT_NEAR(getfloats(b, "patching_rect")[2], least, 1e-4);
    EXPECT_EQ(getfloats(b, "patching_rect")[3], fh);
  }
}

}  // namespace
}  // namespace uiboxtest
