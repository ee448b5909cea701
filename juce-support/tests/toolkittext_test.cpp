// The toolkit's text calls through the native glyph arrangement: with native text off each draws
// what the toolkit's own call draws; with it on, the conditions for drawing anything, a text given
// no width, and string widths that count trailing spaces.
#include <functional>

#include "text_fixture.h"
#include "yol/juce_toolkittext.h"

namespace {

using texttest::canvas;
using texttest::ink;

// The image that one drawing call makes, in Arial 13 and dark blue.
juce::Image paint(const std::function<void(juce::Graphics &)> &draw, int w = 160, int h = 60) {
  juce::Image img = canvas(w, h);
  juce::Graphics g(img);
  g.setFont(texttest::arial(13.f));
  g.setColour(juce::Colours::darkblue);
  draw(g);
  return img;
}

TEST(ToolkitText, WithNativeTextOffEachCallDrawsAsTheToolkits) {
  texttest::Switches off(false);
  const juce::String text = "Wrap this text, Tom.";
  const auto t = juce::AffineTransform::rotation(0.2f).translated(10.f, 20.f);
  struct Case {
    const char *name;
    std::function<void(juce::Graphics &)> ours, toolkit;
    int tolerance;
  } const cases[] = {
      {"single", [&](juce::Graphics &g) { yol::drawSingleLineText(g, text, 4, 20); },
       [&](juce::Graphics &g) { g.drawSingleLineText(text, 4, 20); }, 0},
      {"multi", [&](juce::Graphics &g) { yol::drawMultiLineText(g, text, 4, 14, 70); },
       [&](juce::Graphics &g) { g.drawMultiLineText(text, 4, 14, 70); }, 0},
      {"text",
       [&](juce::Graphics &g) { yol::drawText(g, text, 5, 5, 90, 30, juce::Justification::centred, true); },
       [&](juce::Graphics &g) { g.drawText(text, 5, 5, 90, 30, juce::Justification::centred, true); }, 0},
      {"fitted",
       [&](juce::Graphics &g) {
         yol::drawFittedText(g, text, 5, 5, 80, 50, juce::Justification::centred, 3, 1.f);
       },
       [&](juce::Graphics &g) { g.drawFittedText(text, 5, 5, 80, 50, juce::Justification::centred, 3, 1.f); },
       0},
      // The text's outline filled under the transform (the toolkit has no call of its own for it);
      // glyphs drawn under the transform differ from the filled outline by antialiasing only.
      {"path", [&](juce::Graphics &g) { yol::drawTextAsPath(g, text, t); },
       [&](juce::Graphics &g) {
         juce::GlyphArrangement a;
         a.addLineOfText(g.getCurrentFont(), text, 0.f, 0.f);
         juce::Path p;
         a.createPath(p);
         g.fillPath(p, t);
       },
       40},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const juce::Image ours = paint(c.ours), toolkit = paint(c.toolkit);
    EXPECT_FALSE(ink(toolkit).isEmpty());
    EXPECT_EQ(texttest::differing(ours, toolkit, c.tolerance, c.name), 0);
  }
}

TEST(ToolkitText, WithNativeTextOnTheCallsDrawWhereTheyShould) {
  texttest::Switches on(true);
  // A line drawn natively looks as the toolkit draws it.
  const juce::Image native = paint([](juce::Graphics &g) { yol::drawSingleLineText(g, "Tom, To a", 4, 20); });
  const juce::Image toolkit = paint([](juce::Graphics &g) { g.drawSingleLineText("Tom, To a", 4, 20); });
  EXPECT_EQ(texttest::differing(native, toolkit, 0, "toolkittext-native"), 0);
  // Nothing for an empty text or a start at or beyond the clip's right edge.
  auto clipped = [](int x) {
    return [x](juce::Graphics &g) {
      g.reduceClipRegion(0, 0, 50, 60);
      yol::drawSingleLineText(g, "abc", x, 20);
    };
  };
  EXPECT_TRUE(ink(paint(clipped(50))).isEmpty());
  EXPECT_TRUE(ink(paint(clipped(70))).isEmpty());
  EXPECT_FALSE(ink(paint(clipped(40))).isEmpty());
  EXPECT_TRUE(ink(paint([](juce::Graphics &g) { yol::drawSingleLineText(g, "", 4, 20); })).isEmpty());
  EXPECT_TRUE(ink(paint([](juce::Graphics &g) { yol::drawMultiLineText(g, "abc", 200, 20, 50); })).isEmpty());
  // A box of no width: nothing fits, so nothing is cut and the whole line is drawn.
  const juce::Image whole = paint([](juce::Graphics &g) {
    yol::drawText(g, "abcdef", 10, 10, 0, 20, juce::Justification::topLeft, true);
  });
  const juce::Image line = paint([](juce::Graphics &g) { yol::drawSingleLineText(g, "abcdef", 10, 30); });
  EXPECT_GT(ink(whole).getWidth(), 30);
  EXPECT_EQ(ink(whole).getWidth(), ink(line).getWidth());
  // A box of no height draws no fitted text; nor does a box outside the clip.
  EXPECT_TRUE(ink(paint([](juce::Graphics &g) {
                yol::drawFittedText(g, "abc", 10, 10, 80, 0, juce::Justification::centred, 1);
              })).isEmpty());
  EXPECT_TRUE(ink(paint([](juce::Graphics &g) {
                yol::drawText(g, "abc", 500, 10, 80, 20, juce::Justification::centred, true);
              })).isEmpty());
  EXPECT_FALSE(ink(paint([](juce::Graphics &g) {
                 yol::drawFittedText(g, "abc def", 10, 10, 80, 40, juce::Justification::centred, 2);
               })).isEmpty());
}

TEST(ToolkitText, StringWidthsCountTrailingSpaces) {
  const juce::Font f = texttest::arial(12.f);
  for (bool native : {true, false}) {
    SCOPED_TRACE(native);
    texttest::Switches s(native);
    EXPECT_GT(yol::getStringWidthFloat(f, "a "), yol::getStringWidthFloat(f, "a"));
    EXPECT_GT(yol::getStringWidth(f, "a   "), yol::getStringWidth(f, "a"));
    EXPECT_EQ(yol::getStringWidthFloat(f, ""), 0.f);
    EXPECT_EQ(yol::getStringWidth(f, "abc"), juce::roundToInt(yol::getStringWidthFloat(f, "abc")));
  }
  // Native widths end where a following letter starts: the pair o, x is part of "To"'s width.
  texttest::Switches on(true);
  EXPECT_EQ(yol::getStringWidthFloat(f, "To"), yol::juce_getStringWidth(f, "To"));
  EXPECT_EQ(yol::getStringWidthFloat(f, "To", true), f.getStringWidthFloat("To"));
}

}  // namespace
