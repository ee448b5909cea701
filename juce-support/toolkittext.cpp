// The graphics context's text calls and the string widths, through the native glyph arrangement.
#include <juce_gui_basics/juce_gui_basics.h>

#include "yol/juce_glypharrangement.h"
#include "yol/juce_nativetext.h"
#include "yol/juce_toolkittext.h"

namespace yol {
namespace {

// Whether the clip meets the box. A box of no width or height counts as the line it is, so that a
// text given no width is still drawn where it starts.
bool clip_meets(juce::Graphics &g, int x, int y, int width, int height) {
  // A box with area is tested against the clip region itself; only a box lacking width or height
  // falls through to the plain bounds test below.
  if (width > 0 && height > 0) return g.clipRegionIntersects({x, y, width, height});
  const juce::Rectangle<int> c = g.getClipBounds();
  // Negative sizes count as 0. With a clip from 0 to 100 across, a box at x 10 of width 0 passes
  // (0 < 10 and 10 < 100), while one at x 100 fails.
  return !c.isEmpty() && c.getX() < x + std::max(width, 0) && c.getY() < y + std::max(height, 0) &&
         x < c.getRight() && y < c.getBottom();
}

}  // namespace

void drawSingleLineText(juce::Graphics &g, const juce::String &text, int startX, int baselineY) {
  // Only the right edge can rule the text out here: it runs rightwards from startX, and its width
  // isn't known before layout.
  if (text.isEmpty() || startX >= g.getClipBounds().getRight()) return;
  NativeGlyphArrangement a(g);
  a.addLineOfText(g.getCurrentFont(), text, static_cast<float>(startX), static_cast<float>(baselineY));
  a.draw(g);
}

void drawMultiLineText(juce::Graphics &g, const juce::String &text, int startX, int baselineY,
                       int maximumLineWidth) {
  if (text.isEmpty() || startX >= g.getClipBounds().getRight()) return;
  NativeGlyphArrangement a(g);
  a.addJustifiedText(g.getCurrentFont(), text, static_cast<float>(startX), static_cast<float>(baselineY),
                     static_cast<float>(maximumLineWidth), juce::Justification::left);
  a.draw(g);
}

// The line is laid out at the origin, so the transform alone decides where it lands; for that
// reason no clip test is made on untransformed coordinates.
void drawTextAsPath(juce::Graphics &g, const juce::String &text, const juce::AffineTransform &transform) {
  if (text.isEmpty()) return;
  NativeGlyphArrangement a(g);
  a.addLineOfText(g.getCurrentFont(), text, 0.f, 0.f);
  a.draw(g, transform);
}

void drawText(juce::Graphics &g, const juce::String &text, int x, int y, int width, int height,
              juce::Justification justification, bool useEllipsesIfTooBig) {
  if (text.isEmpty() || !clip_meets(g, x, y, width, height)) return;
  NativeGlyphArrangement a(g);
  // Curtailed to the width at the origin first; justifyGlyphs then moves what is left into the
  // box, so the order matters.
  a.addCurtailedLineOfText(g.getCurrentFont(), text, 0.f, 0.f, static_cast<float>(width),
                           useEllipsesIfTooBig);
  a.justifyGlyphs(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                  static_cast<float>(height), justification);
  a.draw(g);
}

void drawFittedText(juce::Graphics &g, const juce::String &text, int x, int y, int width, int height,
                    juce::Justification justification, int maximumNumberOfLines,
                    float minimumHorizontalScale) {
  // Unlike drawText, a box without width or height draws nothing, as there is no area to fit the
  // text into.
  if (text.isEmpty() || width <= 0 || height <= 0 || !clip_meets(g, x, y, width, height)) return;
  NativeGlyphArrangement a(g);
  a.addFittedText(g.getCurrentFont(), text, static_cast<float>(x), static_cast<float>(y),
                  static_cast<float>(width), static_cast<float>(height), justification, maximumNumberOfLines,
                  minimumHorizontalScale);
  a.draw(g);
}

float getStringWidthFloat(const juce::Font &font, const juce::String &text, bool useToolkitMeasurement) {
  if (text.isEmpty()) return 0.f;
  // Both conditions must hold for the native width; otherwise the font measures the text itself.
  if (!useToolkitMeasurement && getNativeTextRendering()) return juce_getStringWidth(font, text);
  return font.getStringWidthFloat(text);
}

int getStringWidth(const juce::Font &font, const juce::String &text, bool useToolkitMeasurement) {
  // Rounds to nearest, not up: a width of 10.4 gives 10, slightly less than the text takes.
  return juce::roundToInt(getStringWidthFloat(font, text, useToolkitMeasurement));
}

}  // namespace yol
