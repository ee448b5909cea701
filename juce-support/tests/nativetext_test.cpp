// Native text: the switches, measuring a line from the toolkit's glyph positions with the letter x
// appended, drawing it through the software renderer with the context's clip, origin, colour and
// transform, the smoothing choice, and fonts made from the box measurer's files.
#include <cstring>
#include <string>

#include "objectbox/textmeasure.h"
#include "text_fixture.h"
#include "yol/ext_symbol.h"

namespace {

using texttest::arial;
using texttest::canvas;
using texttest::ink;

TEST(NativeText, SwitchesStartAtTheirDefaults) {
  EXPECT_FALSE(yol::getNativeTextRendering());
  EXPECT_TRUE(yol::getEnableNativeTextRenderingToTransparentImages());
  EXPECT_FLOAT_EQ(yol::getMaximumCharacterHeightForSubpixelAntialiasing(), 16.f);
  texttest::Switches on(true, false);
  EXPECT_TRUE(yol::getNativeTextRendering());
  EXPECT_FALSE(yol::getEnableNativeTextRenderingToTransparentImages());
  yol::setMaximumCharacterHeightForSubpixelAntialiasing(-3.f);  // stored as given
  EXPECT_FLOAT_EQ(yol::getMaximumCharacterHeightForSubpixelAntialiasing(), -3.f);
}

TEST(NativeText, SmoothingFollowsColourAndCharacterHeight) {
  texttest::Switches defaults(false);
  struct Case {
    juce::Colour colour;
    float height, limit;
    bool smooth;
    int type;
  } const cases[] = {
      {juce::Colours::white, 12.f, 16.f, false, 2},
      {juce::Colours::black, 16.f, 16.f, true, 2},
      {juce::Colours::black, 17.f, 16.f, false, 1},
      {juce::Colours::black, 16.f, 20.f, true, 2},
      {juce::Colours::black, 17.f, 20.f, true, 2},
      {juce::Colours::white, 17.f, 20.f, false, 2},
      {juce::Colour::fromFloatRGBA(0.2f, 0.2f, 0.2f, 1.f), 12.f, 16.f, false, 2},  // 0.6: light enough
      {juce::Colour::fromFloatRGBA(0.1f, 0.1f, 0.1f, 1.f), 12.f, 16.f, true, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.height);
    yol::setMaximumCharacterHeightForSubpixelAntialiasing(c.limit);
    const juce::Font f = arial(c.height);
    EXPECT_NEAR(yol::getCharacterHeight(f), c.height, 1e-3);
    EXPECT_EQ(yol::shouldSmoothFonts(c.colour, f), c.smooth);
    EXPECT_EQ(yol::getAntialiasingTypeForFont(f), c.type);
  }
}

TEST(NativeText, RightEdgesCountKerningAndTrailingSpaces) {
  texttest::Switches defaults(false);
  const juce::Font f = arial(24.f);
  EXPECT_EQ(yol::juce_getStringWidth(f, ""), 0.f);
  EXPECT_GT(yol::juce_getStringWidth(f, "a "), yol::juce_getStringWidth(f, "a"));
  EXPECT_GT(yol::juce_getStringWidth(f, "a  "), yol::juce_getStringWidth(f, "a "));
  float edges[4] = {};
  yol::juce_getStringCharacterWidths(f, "To a", edges);
  for (int i = 1; i < 4; ++i) EXPECT_GT(edges[i], edges[i - 1]) << i;
  EXPECT_FLOAT_EQ(edges[3], yol::juce_getStringWidth(f, "To a"));
  // The pair T, o is kerned: "To" is narrower than its letters apart.
  EXPECT_LT(edges[1], yol::juce_getStringWidth(f, "T") + yol::juce_getStringWidth(f, "o") - 1.f);
}

TEST(NativeText, FontsComeFromTheBoxMeasurersFiles) {
  texttest::Switches defaults(false);
  const juce::Font bold = yol::makeFont("Arial", true, false, 12.f);
  EXPECT_EQ(bold.getTypefaceName(), "Arial");  // the name stays as the system gives it
  EXPECT_TRUE(bold.isBold());
  EXPECT_FALSE(bold.isItalic());
  EXPECT_NEAR(bold.getHeightInPoints(), 12.f, 1e-4);
  // The character height is the em, as the box measurer counts sizes; both apply pair kerning.
  for (const char *name : {"Arial", "Geneva", "Courier"}) {
    SCOPED_TRACE(name);
    const juce::Font f = yol::makeFont(name, false, false, 12.f);
    const textmeasure::Font m{gensym(name), 12., 0};
    for (const char *text : {"To", "AVAWAY", "Tooltip Yo!", "x"})
      EXPECT_NEAR(f.getStringWidthFloat(text), textmeasure::text_width(m, text, std::strlen(text)), 0.01)
          << text;
  }
  // A family no file has is set in Arial's face.
  const juce::Font missing = yol::makeFont("No Such Family", false, false, 12.f);
  EXPECT_EQ(missing.getTypefaceName(), "No Such Family");
  EXPECT_FLOAT_EQ(yol::juce_getStringWidth(missing, "Hamburg"), yol::juce_getStringWidth(arial(), "Hamburg"));
  // The toolkit's own look-up reaches the same typefaces.
  EXPECT_EQ(juce::Font("Arial", "Bold", 12.f).getTypefacePtr(), bold.getTypefacePtr());
  EXPECT_TRUE(yol::makeFont("Geneva", true, true, 12.f).isItalic());
}

// Draws "H" in black through native text into an ARGB image; the caller prepares the context.
template <typename Prepare>
juce::Image drawn(Prepare prepare, juce::Colour colour = juce::Colours::black, float x = 0.f,
                  float y = 12.f) {
  juce::Image img = canvas(60, 60);
  juce::Graphics g(img);
  prepare(g);
  g.setColour(colour);
  yol::juce_drawLineOfText(g, arial(12.f), "H", x, y);
  return img;
}

TEST(NativeText, DrawsWithTheRenderersClipOriginAndColour) {
  texttest::Switches defaults(false);
  auto nothing = [](juce::Graphics &) {};
  // The baseline at y: "H" has no descent, so its last row of ink is just above it.
  const juce::Rectangle<int> plain = ink(drawn(nothing));
  ASSERT_FALSE(plain.isEmpty());
  EXPECT_EQ(plain.getBottom(), 12);
  // The renderer's origin moves it: drawn at (0, 12) from origin (10, 20), the baseline is row 32.
  const juce::Rectangle<int> moved = ink(drawn([](juce::Graphics &g) { g.setOrigin(10, 20); }));
  EXPECT_EQ(moved.getBottom(), 32);
  EXPECT_EQ(moved.getX(), plain.getX() + 10);
  // A clip away from the text leaves the image as it was.
  EXPECT_EQ(texttest::max_alpha(drawn([](juce::Graphics &g) { g.reduceClipRegion(40, 40, 10, 10); })), 0);
  // The colour's alpha: half transparent.
  EXPECT_NEAR(texttest::max_alpha(drawn(nothing, juce::Colours::black.withAlpha(0.5f))), 128, 2);
  // An empty text draws nothing.
  juce::Image img = canvas();
  juce::Graphics g(img);
  yol::juce_drawLineOfText(g, arial(), "", 0.f, 12.f);
  EXPECT_EQ(texttest::max_alpha(img), 0);
}

TEST(NativeText, ATransformedLineLandsWhereTheToolkitDrawsIt) {
  texttest::Switches defaults(false);
  const auto t = juce::AffineTransform::scale(2.f, 1.5f).translated(7.f, 3.f);
  const juce::Font f = arial(14.f);
  juce::Image native = canvas(200, 60), toolkit = canvas(200, 60);
  {
    juce::Graphics g(native);
    yol::juce_drawLineOfTextTransformed(g, f, t, "Type To", 2.f, 14.f);
  }
  {
    juce::Graphics g(toolkit);
    juce::GlyphArrangement a;
    a.addLineOfText(f, "Type To", 2.f, 14.f);
    a.draw(g, t);
  }
  EXPECT_FALSE(ink(native).isEmpty());
  EXPECT_EQ(texttest::differing(native, toolkit, 0, "nativetext-transformed"), 0);
}

TEST(NativeText, AMissingFamilyIsDrawnAsArial) {
  texttest::Switches defaults(false);
  juce::Image missing = canvas(), real = canvas();
  {
    juce::Graphics g(missing);
    yol::juce_drawLineOfText(g, yol::makeFont("No Such Family", false, false, 12.f), "Hamburg", 2.f, 20.f);
  }
  {
    juce::Graphics g(real);
    yol::juce_drawLineOfText(g, arial(), "Hamburg", 2.f, 20.f);
  }
  EXPECT_FALSE(ink(real).isEmpty());
  EXPECT_EQ(texttest::differing(missing, real), 0);
}

TEST(NativeText, OnlyTheSoftwareRendererHasAnImage) {
  juce::Image img = canvas();
  juce::Graphics g(img);
  ASSERT_NE(yol::getRendererImage(g), nullptr);
  EXPECT_EQ(yol::getRendererImage(g)->getFormat(), juce::Image::ARGB);
  juce::MemoryOutputStream out;
  juce::LowLevelGraphicsPostScriptRenderer ps(out, "t", 100, 100);
  juce::Graphics other(ps);
  EXPECT_EQ(yol::getRendererImage(other), nullptr);
}

}  // namespace
