// How a text button of the labelbutton plug-in draws (the button rectangle, the colours of each
// look, the label fitted or wrapped, the dot of mode 2, the underline, the bounded label buffer)
// and follows the mouse messages of the box layer: pressing, dragging off and back, releasing,
// hovering, entering and leaving; a button saved millions of pixels wide. Text is measured with
// the box's font, which the set-up installs.
#include <cstring>

#include "jtextbutton.h"
#include "uibox_fixture.h"
#include "yol/ext_charset.h"

namespace uiboxtest {
namespace {

class TextButtonDraw : public UiBoxFixture {
 protected:
  static void SetUpTestSuite() { load("labelbutton"); }

  t_object *button(double w, double h, const std::string &attributes = "") {
    char rect[96];
    std::snprintf(rect, sizeof rect, "@patching_rect 10 10 %g %g ", w, h);
    t_object *b = make("@yolclass textbutton " + std::string(rect) + attributes);
    if (b) {
      connect(b, 0, recorder("left"));
      connect(b, 1, recorder("mid"));
      connect(b, 2, recorder("right"));
    }
    return b;
  }
  static t_jtextbutton *rec(t_object *b) { return reinterpret_cast<t_jtextbutton *>(b); }
  static std::string shown(t_object *b) { return rec(b)->textbuffer; }
  // The width of a text in the button's font.
  static double width(t_object *b, const std::string &text) {
    t_jfont *f = jfont_create(jbox_get_fontname(b)->s_name, jbox_get_font_slant(b), jbox_get_font_weight(b),
                              jbox_get_fontsize(b));
    double w = 0, h = 0;
    jfont_text_measure(f, text.c_str(), &w, &h);
    jfont_destroy(f);
    return w;
  }
  // Distinct colours for every look, so that a pixel tells which was used.
  static void paint_looks(t_object *b) {
    const char *names[] = {"bgcolor",     "textcolor",    "bgovercolor",   "textovercolor",
                           "bgoncolor",   "textoncolor",  "bgoveroncolor", "textoveroncolor",
                           "bordercolor", "borderoncolor"};
    for (int i = 0; i < 10; ++i) setattr(b, names[i], look(i));
  }
  static std::vector<t_atom> look(int i) {
    return {F(i / 10.0), F(1 - i / 10.0), F(i % 2 ? 0.2 : 0.9), F(1)};
  }
  static juce::Colour colour(int i) {
    return juce::Colour::fromFloatRGBA(static_cast<float>(i / 10.0), static_cast<float>(1 - i / 10.0),
                                       i % 2 ? 0.2f : 0.9f, 1.f);
  }
  static bool near(juce::Colour a, juce::Colour b) {
    return std::abs(a.getRed() - b.getRed()) <= 2 && std::abs(a.getGreen() - b.getGreen()) <= 2 &&
           std::abs(a.getBlue() - b.getBlue()) <= 2;
  }
  // How many pixels of the canvas are (near) the colour.
  static int count(const graphicstest::Canvas &c, int w, int h, juce::Colour want) {
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += c.at(x, y).getAlpha() == 255 && near(c.at(x, y), want);
    return n;
  }
};

// The button lies inside the border the box layer draws: a 100 x 20 box with border 2 has the
// rectangle 1, 1, 98, 18. The drawing parameters give the border and its colour by the state.
TEST_F(TextButtonDraw, TheButtonLiesInsideTheBorder) {
  t_object *b = button(100, 20);
  paint(b, 100, 20);
  const t_rect &r = rec(b)->buttonrect;
  EXPECT_EQ(std::vector<double>({r.x, r.y, r.width, r.height}), (std::vector<double>{1, 1, 98, 18}));
  setattr(b, "border", {L(5)});
  paint(b, 100, 20);
  EXPECT_EQ(std::vector<double>({r.x, r.y, r.width, r.height}), (std::vector<double>{2.5, 2.5, 95, 15}));

  setattr(b, "rounded", {F(6)});
  setattr(b, "mode", {L(1)});
  t_jboxdrawparams p = {};
  object_method(b, gensym("getdrawparams"), paintview(), &p);
  EXPECT_EQ(p.d_cornersize, 6.f);
  EXPECT_EQ(p.d_borderthickness, 5.f);
  EXPECT_FLOAT_EQ(static_cast<float>(p.d_bordercolor.red), 0.6f);
  EXPECT_EQ(p.d_boxfillcolor.alpha, 1.);
  send(b, "int", {L(1)});
  object_method(b, gensym("getdrawparams"), paintview(), &p);
  EXPECT_FLOAT_EQ(static_cast<float>(p.d_bordercolor.red), 0.4f);
}

// A label too wide for the button is cut: from the right, its first characters and "...", from the
// middle, its beginning, "..." and its end; each time as long as fits. Labels cut to three
// characters or fewer take no "...".
TEST_F(TextButtonDraw, ALabelTooWideIsCutToFit) {
  const std::string label = "A rather long label for a button";
  t_object *b = button(90, 20, "@text \"" + label + "\"");
  const double room = 90 - 2 - 4;  // the button's width less the horizontal spacing

  paint(b, 90, 20);
  std::string s = shown(b);
  ASSERT_GT(s.size(), 3u);
  const std::string head = s.substr(0, s.size() - 3);
  EXPECT_EQ(s.substr(s.size() - 3), "...");
  EXPECT_EQ(label.compare(0, head.size(), head), 0);
  EXPECT_LT(width(b, s), room);
  EXPECT_GE(width(b, label.substr(0, head.size() + 1) + "..."), room);  // one more would not fit

  setattr(b, "truncate", {L(2)});
  paint(b, 90, 20);
  s = shown(b);
  const size_t dots = s.find("...");
  ASSERT_NE(dots, std::string::npos);
  const std::string begin = s.substr(0, dots), end = s.substr(dots + 3);
  EXPECT_EQ(label.compare(0, begin.size(), begin), 0);
  EXPECT_EQ(label.compare(label.size() - end.size(), end.size(), end), 0);
  EXPECT_TRUE(begin.size() + 1 == end.size()) << s;  // m - 1 and m characters
  EXPECT_LT(width(b, s), room);

  // In a very narrow box only the first characters stay, without "...".
  for (t_atom_long t : {1, 2}) {
    setattr(b, "truncate", {L(t)});
    t_object *narrow = button(14, 20, "@text Button @truncate " + std::to_string(t));
    paint(narrow, 14, 20);
    EXPECT_EQ(shown(narrow), "Bu") << t;
    t_object *three = button(14, 20, "@text abc @truncate " + std::to_string(t));
    paint(three, 14, 20);
    EXPECT_EQ(shown(three), "ab") << t;
  }
  // A label that fits is shown whole.
  t_object *fits = button(100, 20);
  paint(fits, 100, 20);
  EXPECT_EQ(shown(fits), "Button");
}

// Without truncation a long label wraps over several lines inside the box inset by 4; cut, it stays
// on one line.
TEST_F(TextButtonDraw, WithoutTruncationALongLabelWraps) {
  t_object *b = button(80, 80, "@text \"one two three four five six\" @truncate 0 @rounded 0");
  paint_looks(b);
  auto c = paint(b, 80, 80);
  save(c->surface->image->createCopy(), "textbutton_wrapped");
  EXPECT_EQ(shown(b), "one two three four five six");
  std::vector<int> rows;
  for (int y = 0; y < 80; ++y) {
    bool text = false;
    for (int x = 0; x < 80; ++x) {
      const bool ink = !near(c->at(x, y), colour(0));               // anything but the background
      if (ink && (x < 2 || y < 2 || x >= 78 || y >= 78)) continue;  // the button's own edge
      if (ink) {
        EXPECT_TRUE(x >= 4 && x < 76) << x << " " << y;
      }
      text = text || ink;
    }
    if (text && (rows.empty() || rows.back() != y - 1)) rows.push_back(y);
    if (text && !rows.empty() && rows.back() == y - 1) rows.back() = y;
  }
  EXPECT_GE(rows.size(), 2u);  // more than one line of text
  setattr(b, "truncate", {L(1)});
  paint(b, 80, 80);
  EXPECT_NE(shown(b).find("..."), std::string::npos);
}

// The colours of every look: the background of the button and its label.
TEST_F(TextButtonDraw, EachLookHasItsColours) {
  t_object *b = button(100, 30, "@mode 1 @text MMMM @texton WWWW");
  paint_looks(b);
  struct Look {
    t_atom_long state, pressed, hover;
    int background, text;
  } looks[] = {{1, 1, 0, 0, 1}, {1, 0, 1, 6, 7}, {1, 0, 0, 4, 5},
               {0, 1, 0, 4, 5}, {0, 0, 1, 2, 3}, {0, 0, 0, 0, 1}};
  for (const Look &l : looks) {
    SCOPED_TRACE(testing::Message() << "state " << l.state << " pressed " << l.pressed << " hover "
                                    << l.hover);
    rec(b)->state = l.state;
    rec(b)->pressed = l.pressed;
    rec(b)->hover = l.hover;
    auto c = paint(b, 100, 30);
    EXPECT_TRUE(near(c->at(10, 15), colour(l.background)));
    EXPECT_GT(count(*c, 100, 30, colour(l.text)), 5);
    // While pressed a toggle shows the label of the state it will take.
    EXPECT_EQ(shown(b), (l.state == 1) != (l.pressed == 1) ? "WWWW" : "MMMM");
  }
}

// A toggle acting on mouse up: a press on the off button shows the on look until the release,
// which turns it on over the button and leaves it off and unpressed elsewhere; dragging off and
// back on shows it pressed again.
TEST_F(TextButtonDraw, APressShowsTheNextLookUntilTheRelease) {
  t_object *b = button(100, 20, "@mode 1");
  watch(b, false);
  paint(b, 100, 20);
  take();
  mouse(b, "mousedown", 50, 10);
  EXPECT_EQ(rec(b)->pressed, 1);
  paint(b, 100, 20);
  EXPECT_EQ(shown(b), "Button On");
  EXPECT_EQ(take(), Lines{"mousedown"});
  mouse(b, "mousedrag", 50, 25);  // below the box
  EXPECT_EQ(rec(b)->pressed, 0);
  mouse(b, "mousedrag", 120, 10);
  EXPECT_EQ(rec(b)->pressed, 0);
  mouse(b, "mousedrag", 98, 10);  // the button's edge is on it
  EXPECT_EQ(rec(b)->pressed, 1);
  EXPECT_TRUE(redraw_asked(b));
  mouse(b, "mouseup", 60, 12);
  EXPECT_EQ(rec(b)->state, 1);
  EXPECT_EQ(rec(b)->pressed, 0);
  EXPECT_EQ(rec(b)->hover, 1);
  EXPECT_EQ(take(), (Lines{"mousedrag", "mousedrag", "mousedrag", "mouseup", "mid: Button On", "left: int 1",
                           "modified"}));

  // Released elsewhere, with or without a drag on the way.
  for (bool dragged : {true, false}) {
    mouse(b, "mousedown", 50, 10);
    if (dragged) mouse(b, "mousedrag", 150, 10);
    mouse(b, "mouseup", 150, 10);
    EXPECT_EQ(rec(b)->state, 1) << dragged;
    EXPECT_EQ(rec(b)->pressed, 0) << dragged;
  }
  // A press off the button never shows pressed, even dragged onto it.
  mouse(b, "mousedown", 150, 10);
  mouse(b, "mousedrag", 50, 10);
  EXPECT_EQ(rec(b)->pressed, 0);
  mouse(b, "mouseup", 50, 10);
  EXPECT_EQ(rec(b)->state, 1);
  EXPECT_EQ(take(), (Lines{"mousedown", "mousedrag", "mouseup", "mousedown", "mouseup", "mousedown",
                           "mousedrag", "mouseup"}));
}

// Acting on mouse down, a press outputs at once and shows nothing pressed; the release does
// nothing. A double click is only told to the listeners.
TEST_F(TextButtonDraw, ActingOnMouseDownThePressOutputs) {
  t_object *b = button(100, 20, "@outputmode 0");
  watch(b, false);
  paint(b, 100, 20);
  take();
  mouse(b, "mousedown", 50, 10);
  EXPECT_EQ(take(), (Lines{"mousedown", "mid: Button", "left: bang", "modified"}));
  mouse(b, "mousedrag", 40, 10);
  EXPECT_EQ(rec(b)->pressed, 0);
  mouse(b, "mouseup", 40, 10);
  mouse(b, "mousedoubleclick", 40, 10);
  EXPECT_EQ(take(), (Lines{"mousedrag", "mousedoubleclick"}));

  // After a mouse-up press began on the button, a mouse-down press dragged over it shows nothing.
  setattr(b, "outputmode", {L(1)});
  mouse(b, "mousedown", 50, 10);
  mouse(b, "mouseup", 50, 10);
  setattr(b, "outputmode", {L(0)});
  mouse(b, "mousedown", 50, 10);
  mouse(b, "mousedrag", 55, 10);
  EXPECT_EQ(rec(b)->pressed, 0);
}

// Hovering follows the pointer over the button, asking for a redraw only when it changes; entering
// and leaving the box go out of the right outlet, and leaving ends the hover and the press.
TEST_F(TextButtonDraw, HoverEnterAndLeave) {
  t_object *b = button(100, 20);
  paint(b, 100, 20);
  redraw_asked(b);
  mouse(b, "mouseenter", 0, 0);
  EXPECT_EQ(take(), Lines{"right: int 1"});
  mouse(b, "mousemove", 50, 10);
  EXPECT_EQ(rec(b)->hover, 1);
  EXPECT_TRUE(redraw_asked(b));
  mouse(b, "mousemove", 60, 10);
  EXPECT_FALSE(redraw_asked(b));
  mouse(b, "mousemove", 0.5, 10);  // the border, outside the button
  EXPECT_EQ(rec(b)->hover, 0);
  mouse(b, "mousemove", 60, 10);
  mouse(b, "mouseleave", 120, 10);
  EXPECT_EQ(rec(b)->hover, 0);
  EXPECT_TRUE(redraw_asked(b));
  EXPECT_EQ(take(), Lines{"right: int 0"});
  mouse(b, "mouseleave", 120, 10);
  EXPECT_FALSE(redraw_asked(b));
  EXPECT_EQ(take(), Lines{"right: int 0"});
}

// Mode 2 draws a 4 x 4 dot in "textcolor" at the centre of the button instead of its label.
TEST_F(TextButtonDraw, ModeTwoDrawsADot) {
  t_object *b = button(100, 20, "@mode 2");
  paint_looks(b);
  auto c = paint(b, 100, 20);
  save(c->surface->image->createCopy(), "textbutton_dot");
  EXPECT_TRUE(near(c->at(49, 9), colour(1)));
  EXPECT_TRUE(near(c->at(50, 10), colour(1)));
  EXPECT_TRUE(near(c->at(44, 10), colour(0)));
  EXPECT_TRUE(near(c->at(55, 10), colour(0)));
  EXPECT_LE(count(*c, 100, 20, colour(1)), 16);
  EXPECT_GE(count(*c, 100, 20, colour(1)), 4);
}

// "underline" draws a line under the label, as wide as the label.
TEST_F(TextButtonDraw, TheLabelCanBeUnderlined) {
  t_object *b = button(100, 30, "@text Underlined");
  paint_looks(b);
  auto plain = paint(b, 100, 30);
  setattr(b, "underline", {L(1)});
  auto under = paint(b, 100, 30);
  save(under->surface->image->createCopy(), "textbutton_underline");
  int longest = 0;
  for (int y = 0; y < 30; ++y) {
    int run = 0, best = 0;
    for (int x = 0; x < 100; ++x) {
      run = !near(under->at(x, y), colour(0)) && near(plain->at(x, y), colour(0)) ? run + 1 : 0;
      best = std::max(best, run);
    }
    longest = std::max(longest, best);
  }
  EXPECT_GT(longest, static_cast<int>(width(b, "Underlined")) - 6);
}

// The shown label never overruns its 511 bytes: a longer one is cut at a character boundary, when
// shown whole and when cut with "..." in the middle.
TEST_F(TextButtonDraw, TheShownLabelStaysWithinItsBuffer) {
  std::string two, three;
  for (int i = 0; i < 300; ++i) two += "\xc3\xa9";        // é: 600 bytes
  for (int i = 0; i < 200; ++i) three += "\xe2\x82\xac";  // €: 600 bytes
  struct Case {
    const std::string &label;
    double w;
    t_atom_long truncate;
    size_t bytes;
  } cases[] = {{two, 100, 0, 510}, {three, 100, 0, 510}, {three, 5000, 1, 510}};
  for (const Case &c : cases) {
    t_object *b = button(c.w, 20, "@truncate " + std::to_string(c.truncate));
    setattr(b, "text", {S(c.label.c_str())});
    paint(b, static_cast<int>(std::min(c.w, 200.)), 20);
    EXPECT_EQ(std::strlen(rec(b)->textbuffer), c.bytes);
    EXPECT_EQ(charset_isvalidutf8(rec(b)->textbuffer, 0, nullptr), 1);
  }
  // Cut in the middle from a label of twice the buffer, in a box that takes a third of it: the
  // fitting passes through labels longer than the buffer on its way.
  std::string long_two;
  for (int i = 0; i < 600; ++i) long_two += "\xc3\xa9";
  t_object *b = button(100, 20, "@truncate 2");
  setattr(b, "text", {S(long_two.c_str())});
  const double w = width(b, long_two) / 3;
  setattr(b, "patching_rect", {F(10), F(10), F(w), F(20)});
  paint(b, 10, 20);
  const std::string s = shown(b);
  EXPECT_LE(s.size(), 511u);
  EXPECT_NE(s.find("\xc3\xa9...\xc3\xa9"), std::string::npos);
  EXPECT_EQ(charset_isvalidutf8(s.c_str(), 0, nullptr), 1);
  EXPECT_LT(width(b, s), w - 2 - 4);

  // Cut in the middle where the label's last half alone overruns the buffer (500 "a", 199 "€" and
  // "z", in a box as wide as 400 "a"): head and tail share the buffer, and the label's last
  // character is shown.
  std::string ends(500, 'a');
  for (int i = 0; i < 199; ++i) ends += "\xe2\x82\xac";
  ends += "z";
  t_object *wide = button(100, 20, "@truncate 2");
  setattr(wide, "text", {S(ends.c_str())});
  setattr(wide, "patching_rect", {F(10), F(10), F(width(wide, std::string(400, 'a'))), F(20)});
  paint(wide, 10, 20);
  const std::string cut = shown(wide);
  EXPECT_LE(cut.size(), 511u);
  EXPECT_EQ(cut.front(), 'a');
  EXPECT_NE(cut.find("a...\xe2\x82\xac"), std::string::npos) << cut;
  EXPECT_EQ(cut.back(), 'z');
  EXPECT_EQ(charset_isvalidutf8(cut.c_str(), 0, nullptr), 1);
}

// The whole box as its view paints it: the border of the box layer around the button.
TEST_F(TextButtonDraw, TheViewPaintsTheBorderAroundTheButton) {
  t_object *b = button(100, 24, "@mode 1 @text Play @texton Stop");
  yoltest::StandinView *v = view(140, 60);
  const juce::Image off = v->render();
  save(off, "textbutton_off");
  send(b, "int", {L(1)});
  jbox_redrawpass(reinterpret_cast<t_jpatcher *>(patcher));  // as the main tick does
  const juce::Image on = v->render();
  save(on, "textbutton_on");
  auto at = [&](const juce::Image &im, int x, int y) {
    const juce::Point<int> p = v->at(10 + x, 10 + y);
    return im.getPixelAt(p.x, p.y);
  };
  EXPECT_TRUE(near(at(off, 50, 0), juce::Colour::fromFloatRGBA(.6f, .6f, .6f, 1)));
  EXPECT_TRUE(near(at(on, 50, 0), juce::Colour::fromFloatRGBA(.4f, .4f, .4f, 1)));
  EXPECT_TRUE(near(at(off, 20, 12), juce::Colour::fromFloatRGBA(.75f, .75f, .75f, 1)));
  EXPECT_TRUE(near(at(on, 20, 12), juce::Colour::fromFloatRGBA(.55f, .55f, .55f, 1)));
}

// A button saved millions of pixels wide (a file's rectangle) paints its label where it shows: laid
// out across the whole width, it lies far outside the canvas unless it starts at the left. Glyphs
// that far off overflowed the renderer's coordinates and painted outside the image.
TEST_F(TextButtonDraw, AButtonSavedMillionsOfPixelsWidePaintsThePartThatShows) {
  for (double w : {2147483648., 1e9, 3e7}) {
    SCOPED_TRACE(w);
    t_object *centred = button(w, 20, "@text Play");
    setattr(centred, "textcolor", look(1));
    auto c = paint(centred, 100, 20);
    EXPECT_EQ(count(*c, 100, 20, colour(1)), 0);
    t_object *left = button(w, 20, "@text Play @align 0");
    setattr(left, "textcolor", look(1));
    auto l = paint(left, 100, 20);
    EXPECT_GT(count(*l, 100, 20, colour(1)), 0);
  }
}

}  // namespace
}  // namespace uiboxtest
