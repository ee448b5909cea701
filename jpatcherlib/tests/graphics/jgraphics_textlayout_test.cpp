// Text layouts: one line cut to a rectangle or wrapped text, placed by the justification, measured,
// asked for each character, and drawn in their colour under the context's transforms; a painted
// layout compared with its reference image; a text shrunk to fit a box.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "graphics_fixture.h"
#include "yol/ext_symbol.h"
#include "yol/juce_glypharrangement.h"
#include "yol/juce_nativetext.h"

namespace {

using graphicstest::Canvas;

class Layout : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { yol::installTypefaces(); }
  void SetUp() override {
    font = jfont_create("Arial", 0, 0, 12);
    layout = jtextlayout_create();
  }
  void TearDown() override {
    jtextlayout_destroy(layout);
    jfont_destroy(font);
    jgraphics_setnativetextrendering(0);
  }
  t_rect box(t_atom_long i) const {
    t_rect r{};
    EXPECT_EQ(jtextlayout_getcharbox(layout, i, &r), 0);
    return r;
  }
  std::string text() const {
    std::string s;
    for (t_atom_long i = 0; i < jtextlayout_getnumchars(layout); ++i) {
      t_atom_long c = 0;
      jtextlayout_getchar(layout, i, &c);
      s += static_cast<char>(c);
    }
    return s;
  }
  // The left of the first character and the right of the last.
  std::pair<double, double> extent() const {
    const t_rect first = box(0), last = box(jtextlayout_getnumchars(layout) - 1);
    return {first.x, last.x + last.width};
  }
  double ascent() const { return jfont_get_juce_font(font)->getAscent(); }
  double line_height() const { return jfont_get_juce_font(font)->getHeight(); }

  t_jfont *font = nullptr;
  t_jtextlayout *layout = nullptr;
};

TEST_F(Layout, OneLineIsCutToTheRectangleAndPlacedInIt) {
  jtextlayout_set(layout, "centre", font, 10, 10, 100, 40, JGRAPHICS_JUSTIFY_HCENTRED,
                  JGRAPHICS_TEXTLAYOUT_ONELINE);
  EXPECT_EQ(text(), "centre");
  const auto [left, right] = extent();
  EXPECT_NEAR((left + right) / 2, 60., 0.01);
  const t_rect c = box(0);
  EXPECT_NEAR(c.y + c.height / 2, 30., 0.01);  // no vertical flag: centred that way too

  const char *wide = "a text far wider than one hundred units";
  jtextlayout_set(layout, wide, font, 10, 10, 100, 40, JGRAPHICS_JUSTIFY_LEFT,
                  JGRAPHICS_TEXTLAYOUT_ONELINE | 2);
  const std::string cut = text();
  ASSERT_GT(cut.size(), 3u);
  EXPECT_EQ(cut.substr(cut.size() - 3), "...");
  EXPECT_EQ(box(0).x, 10.);
  jtextlayout_set(layout, wide, font, 10, 10, 100, 40, JGRAPHICS_JUSTIFY_LEFT, JGRAPHICS_TEXTLAYOUT_ONELINE);
  EXPECT_EQ(text(), std::string(wide).substr(0, text().size()));  // cut, no ellipsis
  EXPECT_LE(extent().second, 110.);
}

TEST_F(Layout, WrappedTextStartsAtTheFirstBaselineOrIsPlacedAsABlock) {
  const char *words = "wrap these words in a narrow box";
  jtextlayout_set(layout, words, font, 10.4, 20.3, 60, 100, JGRAPHICS_JUSTIFY_LEFT, 0);
  t_atom_long lines = 0;
  double w = 0, h = 0;
  jtextlayout_measure(layout, 0, -1, 0, &w, &h, &lines);
  EXPECT_GT(lines, 2);
  EXPECT_GT(w, 30.);
  const t_rect first = box(0);
  EXPECT_EQ(first.x, 10.);                                             // x rounded
  EXPECT_NEAR(first.y, std::round(20.3 + ascent()) - ascent(), 1e-4);  // baseline at y + ascent, rounded
  EXPECT_EQ(text(), words);                                            // nothing lost in wrapping

  jtextlayout_set(layout, words, font, 10, 20, 60, 100, JGRAPHICS_JUSTIFY_CENTRED, 0);
  double w2 = 0, h2 = 0;
  jtextlayout_measure(layout, 0, -1, 0, &w2, &h2, nullptr);
  EXPECT_NEAR(box(0).y, 20. + (100. - h2) / 2, 1e-3);  // centred both ways as a block
  EXPECT_NEAR(h2, h, 1e-4);

  // The ellipsis is for one line only.
  jtextlayout_set(layout, words, font, 10, 20, 60, 100, JGRAPHICS_JUSTIFY_LEFT,
                  JGRAPHICS_TEXTLAYOUT_ELLIPSIS);
  EXPECT_EQ(text(), words);
  t_atom_long again = 0;
  jtextlayout_measure(layout, 0, 0, 0, nullptr, nullptr, &again);
  EXPECT_EQ(again, lines);
  EXPECT_NEAR(h, lines * line_height(), 1e-3);
}

TEST_F(Layout, QueriesAnswerMinusOneWithoutALayoutOrOutput) {
  t_rect r{};
  t_atom_long c = 0;
  EXPECT_EQ(jtextlayout_getcharbox(nullptr, 0, &r), -1);
  EXPECT_EQ(jtextlayout_getcharbox(layout, 0, nullptr), -1);
  EXPECT_EQ(jtextlayout_getchar(nullptr, 0, &c), -1);
  EXPECT_EQ(jtextlayout_getchar(layout, 0, nullptr), -1);
  EXPECT_EQ(jtextlayout_getnumchars(nullptr), 0);
  // Indexes past the text: an answer, not a read outside it.
  jtextlayout_set(layout, "ab", font, 0, 0, 50, 20, JGRAPHICS_JUSTIFY_LEFT, 0);
  EXPECT_EQ(jtextlayout_getchar(layout, 7, &c), 0);
  EXPECT_EQ(jtextlayout_getcharbox(layout, -3, &r), 0);
  jtextlayout_set(nullptr, "x", font, 0, 0, 1, 1, 1, 0);
  jtextlayout_set(layout, nullptr, nullptr, 0, 0, 1, 1, 1, 0);  // no text, no font: empty
  EXPECT_EQ(jtextlayout_getnumchars(layout), 0);
  jtextlayout_destroy(nullptr);
}

// Bytes that are not UTF-8 are read one character each, as the box measurer reads them, in both
// modes (the toolkit's own reading of them runs past the text's end).
TEST_F(Layout, MalformedTextIsReadAsBoxesReadIt) {
  const char bad[] = "ab\xff\xe2\x82 \xc3";
  for (t_atom_long native : {0, 1}) {
    jgraphics_setnativetextrendering(native);
    t_jtextlayout *l = jtextlayout_create();
    jtextlayout_set(l, bad, font, 0, 0, 20, 40, JGRAPHICS_JUSTIFY_LEFT, 0);
    EXPECT_EQ(jtextlayout_getnumchars(l), 7) << native;
    t_atom_long c = 0;
    jtextlayout_getchar(l, 2, &c);
    EXPECT_EQ(c, 0xFF);
    jtextlayout_destroy(l);
  }
}

TEST_F(Layout, TheModeIsTheSwitchsWhenTheLayoutIsMade) {
  EXPECT_FALSE(layout->arrangement->isNative());
  jgraphics_setnativetextrendering(1);
  t_jtextlayout *native = jtextlayout_withbgcolor(nullptr, nullptr);
  EXPECT_TRUE(native->arrangement->isNative());
  // Both lay the same text out alike.
  jtextlayout_set(native, "wrap these words", font, 0, 0, 50, 40, JGRAPHICS_JUSTIFY_LEFT, 0);
  jtextlayout_set(layout, "wrap these words", font, 0, 0, 50, 40, JGRAPHICS_JUSTIFY_LEFT, 0);
  t_atom_long a = 0, b = 0;
  jtextlayout_measure(native, 0, -1, 0, nullptr, nullptr, &a);
  jtextlayout_measure(layout, 0, -1, 0, nullptr, nullptr, &b);
  EXPECT_EQ(a, b);
  jtextlayout_destroy(native);
}

// The layout's colour goes through the context's colour transform; the context's transforms move
// it; the painting matches the reference image a person has looked at.
TEST_F(Layout, DrawsInItsColourUnderTheContextsTransforms) {
  Canvas c(120, 60);
  jtextlayout_set(layout, "Type To wrap, Ava", font, 0, 0, 60, 40, JGRAPHICS_JUSTIFY_CENTRED, 0);
  t_jrgba blue{0, 0, 1, 1};
  jtextlayout_settextcolor(layout, &blue);
  jgraphics_scale_source_rgba(c.g, 1, 1, 0.5, 1);
  jgraphics_translate(c.g, 50, 10);
  jtextlayout_draw(layout, c.g);
  int inked = 0, left = 120;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 120; ++x)
      if (c.painted(x, y)) {
        ++inked;
        left = std::min(left, x);
        EXPECT_LT(c.at(x, y).getBlue(), 140);  // half blue
      }
  EXPECT_GT(inked, 30);
  EXPECT_GE(left, 50);
  // The context's state comes back.
  EXPECT_EQ(c.g->state->colour, juce::Colours::black);
  jtextlayout_draw(layout, nullptr);

  Canvas ref(100, 50);
  jgraphics_set_source_rgba(ref.g, 1, 1, 1, 1);
  jgraphics_paint(ref.g);
  t_jfont *bold = jfont_create("Geneva", 0, 1, 13);
  jtextlayout_set(layout, "Native text, wrapped and centred", bold, 4, 4, 92, 42, JGRAPHICS_JUSTIFY_CENTRED,
                  0);
  jfont_destroy(bold);
  t_jrgba dark{0.1, 0.1, 0.3, 1};
  jtextlayout_settextcolor(layout, &dark);
  jtextlayout_draw(layout, ref.g);
  EXPECT_TRUE(graphicstest::matches_reference(*ref.surface->image, "graphics/textlayout.png", 2));
}

// A text fitted to a box: drawn on one line at the largest size between the limits that fits inside
// the inset, from the inset corner; too small a box, or limits above every fitting size, draw nothing.
TEST_F(Layout, ATextBoxDrawsTheLargestSizeThatFitsOrNothing) {
  const char *text = "(fancyslider)";
  t_symbol *arial = gensym("Arial");
  t_jrgba red{1, 0, 0, 1};
  struct Case {
    t_rect rect;
    double minsize, maxsize;
    bool drawn;
  } cases[] = {
      {{10, 5, 400, 100}, 24, 24, true},   // room for the largest size
      {{10, 5, 120, 40}, 10, 24, true},    // shrunk until it fits
      {{10, 5, 120, 40}, 23, 24, false},   // no size within the limits fits
      {{10, 5, 20, 10}, 10, 24, false},    // too small at the smallest size
      {{10, 5, 400, 100}, 30, 20, false},  // empty range
      {{10, 5, 400, 100}, 10, HUGE_VAL, true},  // no largest size: the search still ends
      {{10, 5, 400, 100}, 10, 1e12, true},
      {{10, 5, 400, 100}, 10, NAN, false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.rect.width);
    SCOPED_TRACE(k.minsize);
    Canvas c(420, 110);
    t_rect r = k.rect;
    jgraphics_textbox(c.g, text, &r, &red, 9, arial, 0, 1, 0.1, k.minsize, k.maxsize);
    int inked = 0, red_ink = 0, left = 420, right = -1, top = 110, bottom = -1;
    for (int y = 0; y < 110; ++y)
      for (int x = 0; x < 420; ++x)
        if (c.painted(x, y)) {
          ++inked;
          red_ink += c.at(x, y).getRed() > 200 && c.at(x, y).getGreen() < 60;
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    if (!k.drawn) {
      EXPECT_EQ(inked, 0);
      continue;
    }
    // Inside the inset box, starting at its left, in the colour given.
    EXPECT_GE(left, r.x + 0.1 * r.width - 1);
    EXPECT_LE(left, r.x + 0.1 * r.width + 3);
    EXPECT_LE(right, r.x + r.width);
    EXPECT_GE(top, r.y + 0.1 * r.height - 1);
    EXPECT_LE(bottom, r.y + r.height);
    EXPECT_GT(red_ink, 20);
  }
  // The size drawn is the largest that fits: the same pixels as that one size alone, and the next
  // size up alone draws nothing.
  {
    t_rect r{10, 5, 120, 40};
    const auto draw = [&](double lo, double hi) {
      auto c = std::make_unique<Canvas>(140, 50);
      jgraphics_textbox(c->g, text, &r, &red, 9, arial, 0, 1, 0.1, lo, hi);
      return c;
    };
    const auto same = [](const Canvas &a, const Canvas &b) {
      for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 140; ++x)
          if (a.at(x, y) != b.at(x, y)) return false;
      return true;
    };
    const auto inked = [](const Canvas &c) {
      for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 140; ++x)
          if (c.painted(x, y)) return true;
      return false;
    };
    double fitted = 0;
    for (double size = 24; size >= 10 && !fitted; size -= 1)
      if (inked(*draw(size, size))) fitted = size;
    ASSERT_GT(fitted, 10);
    ASSERT_LT(fitted, 24);
    EXPECT_TRUE(same(*draw(10, 24), *draw(fitted, fitted)));
    EXPECT_FALSE(inked(*draw(fitted + 1, fitted + 1)));
  }
  // What a person looked at: the largest size in a wide box, a shrunk one, a centred one.
  Canvas ref(200, 60);
  jgraphics_set_source_rgba(ref.g, 1, 1, 1, 1);
  jgraphics_paint(ref.g);
  t_jrgba grey{0.6, 0.6, 0.6, 1};
  t_rect wide{0, 0, 200, 34}, narrow{0, 34, 90, 26}, centred{90, 34, 110, 26};
  jgraphics_textbox(ref.g, text, &wide, &grey, 9, arial, 0, 1, 0.1, 10, 24);
  jgraphics_textbox(ref.g, text, &narrow, &grey, 9, arial, 0, 1, 0.1, 10, 24);
  jgraphics_textbox(ref.g, "Ab", &centred, &red, JGRAPHICS_JUSTIFY_CENTRED, arial, 0, 0, 0.1, 10, 24);
  EXPECT_TRUE(graphicstest::matches_reference(*ref.surface->image, "graphics/textbox.png", 2));
  // Nothing to draw with or into.
  jgraphics_textbox(nullptr, text, &wide, &grey, 9, arial, 0, 1, 0.1, 10, 24);
  jgraphics_textbox(ref.g, nullptr, &wide, &grey, 9, arial, 0, 1, 0.1, 10, 24);
  jgraphics_textbox(ref.g, text, nullptr, &grey, 9, arial, 0, 1, 0.1, 10, 24);
}

}  // namespace
