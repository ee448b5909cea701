// The native glyph arrangement: the mode chosen once, lines built from text, curtailed, wrapped,
// fitted, justified and cut with every character staying where it was measured, glyph queries over
// several lines, and the fallback answering as the toolkit's own arrangement.
#include <cstring>
#include <string>
#include <vector>

#include "text_fixture.h"
#include "yol/juce_glypharrangement.h"

namespace {

using texttest::arial;
using yol::NativeGlyphArrangement;

// The lines' texts, in order.
std::vector<std::string> texts(const NativeGlyphArrangement &a) {
  // Only native lines are read, so a fallback arrangement gives an empty list however many glyphs
  // it has.
  std::vector<std::string> out;
  for (const auto &l : a.lines) out.push_back(l->text.toStdString());
  return out;
}

using V = std::vector<std::string>;

class Native : public ::testing::Test {
 protected:
  // Native rendering has to be on before a test body makes its arrangements, since the mode is
  // fixed at construction; as a fixture member this is in place by then.
  texttest::Switches on{true};
  juce::Font font = arial(12.f);
  // The right edge of character i of a line of the text.
  float edge(const char *text, int i) {
    // The buffer is sized in bytes but filled one entry per character, which comes to the same for
    // ASCII text; i has to be below the text's length.
    std::vector<float> e(std::strlen(text));
    yol::juce_getStringCharacterWidths(font, text, e.data());
    return e[static_cast<size_t>(i)];
  }
};

TEST_F(Native, LinesKeepTheirTextLessTrailingLineBreaks) {
  // Only the run of breaks at the end goes: "abc\r\n" keeps three glyphs, "\n\n" leaves one empty
  // line rather than none, and the break inside "a\nb" counts as a glyph.
  struct Case {
    const char *text;
    V lines;
    int glyphs;
  } const cases[] = {
      {"abc\r\n", {"abc"}, 3}, {"\n\n", {""}, 0}, {"", {""}, 0}, {"a\nb", {"a\nb"}, 3},  // breaks inside stay
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    NativeGlyphArrangement a;
    ASSERT_TRUE(a.isNative());
    a.addLineOfText(font, c.text, 5.f, 20.f);
    EXPECT_EQ(texts(a), c.lines);
    EXPECT_EQ(a.getNumGlyphs(), c.glyphs);
    EXPECT_EQ(a.getNumLinesWithDifferentBaselines(), 1);  // an empty line counts
  }
  NativeGlyphArrangement empty;
  EXPECT_EQ(empty.getNumLinesWithDifferentBaselines(), 0);
  // The values start at 1 so that a call which wrote nothing would show.
  float l = 1, t = 1, r = 1, b = 1;
  empty.getBoundingBox(l, t, r, b);
  EXPECT_EQ(l + t + r + b, 0.f);
}

TEST_F(Native, CurtailedLinesKeepWhatFits) {
  const char *text = "abcdef";
  // Widths halfway between two right edges keep the expected cut clear of rounding and of whether
  // an exact fit counts.
  const float abcd = (edge(text, 3) + edge(text, 4)) / 2;  // holds "abcd", not "abcde"
  const float a = (edge(text, 0) + edge(text, 1)) / 2;     // holds only "a"
  // With the ellipsis, "abcd" fits but d gives way, leaving "abc...". When only a fits it is kept
  // all the same, as a line is never cut down to the dots alone.
  struct Case {
    float width;
    bool ellipsis;
    const char *line;
  } const cases[] = {
      {abcd, false, "abcd"},
      {abcd, true, "abc..."},
      {a, true, "a..."},
      {a, false, "a"},
      {edge(text, 0) / 2, true, "abcdef"},  // not even the first fits: the whole text
      {1000.f, true, "abcdef"},             // all fits
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    NativeGlyphArrangement n;
    n.addCurtailedLineOfText(font, text, 3.f, 12.f, c.width, c.ellipsis);
    EXPECT_EQ(texts(n), V{c.line});
  }
}

TEST_F(Native, WrappedLinesBreakAfterWhitespaceOrBetweenCharacters) {
  const float h = font.getHeight();
  const char *hello = "hello world";
  // Character 5 is the space and 6 the w, so the width falls inside the w and the break comes
  // after the space.
  const float between = (edge(hello, 5) + edge(hello, 6)) / 2;  // the space fits, the w does not
  NativeGlyphArrangement a;
  a.addJustifiedText(font, hello, 4.f, 20.f, between, juce::Justification::left);
  ASSERT_EQ(texts(a), (V{"hello ", "world"}));
  EXPECT_EQ(a.lines[1]->x, 4.f);
  EXPECT_FLOAT_EQ(a.lines[1]->y, 20.f + h);
  EXPECT_EQ(a.getNumLinesWithDifferentBaselines(), 2);

  // Widths that hold no full word force breaks between characters, and one too small for a single
  // character still places one per line, so wrapping always advances. "\r\n" makes one break,
  // while "\n\n" leaves an empty line between its neighbours.
  struct Case {
    const char *text;
    float width;
    V lines;
  } const cases[] = {
      {"abcdefgh", edge("abcdefgh", 1) + 0.01f, {"ab", "cd", "ef", "gh"}},  // a word wider than the width
      {"abc", 0.5f, {"a", "b", "c"}},                                       // a character per line at least
      {"abc ", (edge("abc ", 2) + edge("abc ", 3)) / 2, {"abc ", ""}},      // the space stays, a line follows
      {"a\nb", 1000.f, {"a", "b"}},
      {"a\r\nb", 1000.f, {"a", "b"}},
      {"\nb", 1000.f, {"", "b"}},
      {"a\n\nb", 1000.f, {"a", "", "b"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    NativeGlyphArrangement n;
    n.addJustifiedText(font, c.text, 0.f, 12.f, c.width, juce::Justification::left);
    EXPECT_EQ(texts(n), c.lines);
    // Empty lines take a full step too: the third line of "a\n\nb" has its baseline at 12 + 2h.
    for (size_t i = 0; i < n.lines.size(); ++i)
      EXPECT_FLOAT_EQ(n.lines[i]->y, 12.f + static_cast<float>(i) * h);
  }

  // Right aligned: the space at the end of a wrapped line touches the right margin.
  NativeGlyphArrangement right;
  right.addJustifiedText(font, hello, 4.f, 20.f, between, juce::Justification::right);
  ASSERT_EQ(texts(right), (V{"hello ", "world"}));
  EXPECT_FLOAT_EQ(right.getGlyphRight(5), 4.f + between);
  // The first line holds six characters and the second five, so glyph 5 is the space ending "hello
  // " and glyph 10 the d ending "world".
  EXPECT_FLOAT_EQ(right.getGlyphRight(10), 4.f + between);
  NativeGlyphArrangement centred;
  centred.addJustifiedText(font, "world", 0.f, 20.f, 100.f, juce::Justification::horizontallyCentred);
  EXPECT_FLOAT_EQ(centred.lines[0]->x, (100.f - centred.lines[0]->getWidth()) / 2);
}

TEST_F(Native, FittedAndJustifiedTextMovesAsOneBlock) {
  NativeGlyphArrangement one;
  // Here 30 is a baseline; in the centredTop call below, the same argument ends up as the top of
  // the text block.
  one.addFittedText(font, "a long line that will not fit", 10.f, 30.f, 50.f, 40.f, juce::Justification::left,
                    1, 1.f);
  ASSERT_EQ(one.lines.size(), 1u);
  EXPECT_EQ(one.lines[0]->y, 30.f);  // no vertical flag: the baseline stays at y
  EXPECT_TRUE(one.lines[0]->text.endsWith("..."));

  NativeGlyphArrangement two;
  two.addFittedText(font, "one two three", 10.f, 30.f, 40.f, 100.f, juce::Justification::centredTop, 3, 1.f);
  // More than one line is required, or the check of the box's top would say nothing about a block
  // moving together.
  ASSERT_GT(two.lines.size(), 1u);
  float l, t, r, b;
  two.getBoundingBox(l, t, r, b);
  EXPECT_FLOAT_EQ(t, 30.f);  // moved into the box

  // Right wins over centred; no vertical flag centres vertically.
  NativeGlyphArrangement j;
  j.addJustifiedText(font, "ab cd", 0.f, 12.f, 1000.f, juce::Justification::left);
  // The box spans 10 to 110 across and 20 to 70 down, hence a right edge at 110 and a vertical
  // middle at 45.
  j.justifyGlyphs(10.f, 20.f, 100.f, 50.f, juce::Justification(juce::Justification::right | 4));
  j.getBoundingBox(l, t, r, b);
  EXPECT_FLOAT_EQ(r, 110.f);
  EXPECT_NEAR((t + b) / 2, 45.f, 1e-4);
}

TEST_F(Native, RemovingGlyphsLeavesTheOthersInPlace) {
  NativeGlyphArrangement whole;
  whole.addLineOfText(font, "abcdef", 3.f, 12.f);
  std::vector<float> left;
  // The positions before any removal are the reference. Each case below cuts its own copy, which
  // works only if a copy owns its lines and leaves the source untouched.
  for (int i = 0; i < 6; ++i) left.push_back(whole.getGlyphLeft(i));

  NativeGlyphArrangement head(whole);
  head.removeRangeOfGlyphs(0, 2);
  EXPECT_EQ(texts(head), V{"cdef"});
  // Indexes close up while positions do not: glyph 0 is now c, still where glyph 2 was.
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(head.getGlyphLeft(i), left[static_cast<size_t>(i) + 2]);

  NativeGlyphArrangement tail(whole);
  tail.removeRangeOfGlyphs(2, -1);
  // A cut running to the end of its only line leaves an empty line behind it.
  EXPECT_EQ(texts(tail), (V{"ab", ""}));
  EXPECT_EQ(tail.getNumGlyphs(), 2);

  NativeGlyphArrangement middle(whole);
  middle.removeRangeOfGlyphs(2, 2);
  // Taking out c and d leaves two lines, so glyph 2 is now e, the former glyph 4.
  EXPECT_EQ(texts(middle), (V{"ab", "ef"}));
  EXPECT_FLOAT_EQ(middle.getGlyphLeft(2), left[4]);

  NativeGlyphArrangement all(whole);
  // Removing from the first glyph to the last leaves no line at all, unlike the cut to the end
  // above.
  all.removeRangeOfGlyphs(0, 6);
  EXPECT_TRUE(all.lines.empty());
  NativeGlyphArrangement none(whole);
  none.removeRangeOfGlyphs(9, 3);  // no line holds it
  none.removeRangeOfGlyphs(1, 0);
  EXPECT_EQ(texts(none), V{"abcdef"});

  // Over lines: those between go, the first keeps its head and the last its tail.
  NativeGlyphArrangement lines;
  lines.addJustifiedText(font, "abc\ndef\nghi", 0.f, 12.f, 1000.f, juce::Justification::left);
  // Three glyphs a line make index 7 the h. Removing six glyphs from index 1 takes b to g, after
  // which h has index 1 at its old position.
  const float h_left = lines.getGlyphLeft(7);
  lines.removeRangeOfGlyphs(1, 6);
  EXPECT_EQ(texts(lines), (V{"a", "hi"}));
  EXPECT_FLOAT_EQ(lines.getGlyphLeft(1), h_left);
  NativeGlyphArrangement past;
  past.addJustifiedText(font, "abc\ndef", 0.f, 12.f, 1000.f, juce::Justification::left);
  // A count past the last glyph removes what there is; the second line goes whole and leaves no
  // empty line.
  past.removeRangeOfGlyphs(2, 100);
  EXPECT_EQ(texts(past), V{"ab"});
}

TEST_F(Native, GlyphIndexesRunOverTheLines) {
  NativeGlyphArrangement a;
  a.addJustifiedText(font, "abc\ndef", 7.f, 12.f, 1000.f, juce::Justification::left);
  ASSERT_EQ(a.lines.size(), 2u);
  // The length of the first line is also the index of the first glyph of the second.
  const int n0 = a.lines[0]->numChars;
  EXPECT_EQ(a.getGlyphCharacter(n0), 'd');
  EXPECT_EQ(a.getGlyphLeft(n0), 7.f);
  EXPECT_FLOAT_EQ(a.getGlyphBaselineY(n0), 12.f + font.getHeight());
  // The box's top and bottom come from the font's ascent and descent around the baseline, not from
  // the shape of the glyph.
  EXPECT_FLOAT_EQ(a.getGlyphTop(n0), a.getGlyphBaselineY(n0) - font.getAscent());
  EXPECT_FLOAT_EQ(a.getGlyphBottom(n0), a.getGlyphBaselineY(n0) + font.getDescent());
  int start = -1;
  // The index asked for is the second glyph of the line, yet the start reported is that of the
  // line's first glyph.
  EXPECT_EQ(a.getLineWithGlyphIndex(n0 + 1, start), a.lines[1].get());
  EXPECT_EQ(start, n0);
  EXPECT_EQ(a.getLineWithGlyphIndex(99, start), nullptr);
  EXPECT_EQ(a.getGlyphCharacter(99), 0);  // past the glyphs: nothing read
  EXPECT_EQ(a.getGlyphRight(-1), 0.f);
}

TEST(NativeGlyphArrangement, TheModeIsChosenOnce) {
  juce::Image argb = texttest::canvas(), rgb = texttest::canvas(120, 40, juce::Image::RGB);
  // The contexts exist before any switch is set, so what counts is the switches' state when the
  // arrangement is made, not when its context was.
  juce::Graphics ga(argb), gr(rgb);
  juce::MemoryOutputStream out;
  // A context that is not the software renderer, for which the fallback is expected whatever the
  // switches say.
  juce::LowLevelGraphicsPostScriptRenderer ps(out, "t", 100, 100);
  juce::Graphics gp(ps);
  struct Case {
    bool native, transparent;
    bool plain, forced, over_argb, over_rgb, over_other;
  } const cases[] = {
      {false, true, false, false, false, false, false},  // the default: fallback everywhere
      {true, true, true, false, true, true, false},
      {true, false, true, false, false, true, false},  // images with alpha need the second switch
  };
  for (const Case &c : cases) {
    // Gives 1, 3 and 2 for the three cases, so a failure tells which one it was.
    SCOPED_TRACE(c.native * 2 + c.transparent);
    texttest::Switches s(c.native, c.transparent);
    EXPECT_EQ(NativeGlyphArrangement().isNative(), c.plain);
    EXPECT_EQ(NativeGlyphArrangement(true).isNative(), c.forced);
    EXPECT_EQ(NativeGlyphArrangement(ga).isNative(), c.over_argb);
    EXPECT_EQ(NativeGlyphArrangement(gr).isNative(), c.over_rgb);
    EXPECT_EQ(NativeGlyphArrangement(gp).isNative(), c.over_other);
  }
  // This needs native rendering off again, so it relies on the last round's Switches having undone
  // its setting when it left scope.
  NativeGlyphArrangement made;
  texttest::Switches later(true);
  EXPECT_FALSE(made.isNative());  // the switch changed after it was made
}

TEST(NativeGlyphArrangement, TheFallbackAnswersAsTheToolkit) {
  texttest::Switches off(false);
  const juce::Font f = arial(12.f);
  NativeGlyphArrangement a;
  juce::GlyphArrangement t;
  // Both arrangements get identical arguments, which is why the comparisons below can be exact.
  a.addJustifiedText(f, "hello world\nnext", 2.f, 14.f, 40.f, juce::Justification::left);
  t.addJustifiedText(f, "hello world\nnext", 2.f, 14.f, 40.f, juce::Justification::left);
  ASSERT_EQ(a.getNumGlyphs(), t.getNumGlyphs());
  for (int i = 0; i < t.getNumGlyphs(); ++i) {
    const juce::PositionedGlyph &g = t.getGlyph(i);
    EXPECT_EQ(a.getGlyphCharacter(i), g.getCharacter());
    EXPECT_EQ(a.getGlyphLeft(i), g.getLeft());
    EXPECT_EQ(a.getGlyphRight(i), g.getRight());
    EXPECT_EQ(a.getGlyphBaselineY(i), g.getBaselineY());
  }
  int start = 0;
  // Glyphs exist, but fallback mode has no line objects to hand out.
  EXPECT_EQ(a.getLineWithGlyphIndex(0, start), nullptr);
  EXPECT_TRUE(a.lines.empty());
  // "hello world" wraps at 40 and "next" follows its break, so three baselines are counted
  // although lines is empty.
  EXPECT_EQ(a.getNumLinesWithDifferentBaselines(), 3);
  NativeGlyphArrangement copy(a);
  EXPECT_FALSE(copy.isNative());
  EXPECT_EQ(copy.getNumGlyphs(), a.getNumGlyphs());
  a.removeRangeOfGlyphs(0, 5);
  // The toolkit's arrangement was left uncut and serves as the count before the removal.
  EXPECT_EQ(a.getNumGlyphs(), t.getNumGlyphs() - 5);
}

}  // namespace
