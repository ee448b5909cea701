// The system's text layout object: text laid out in lines, the position of each character, and
// drawing. Positions are in the caller's coordinates, y growing downwards; a line's y is its
// baseline. A glyph index counts characters over all lines in order.
//
// Two modes, chosen once when the arrangement is made:
// - native: each line is kept whole, with its font, position and the measured right edge of every
//   character (juce_nativetext.h), and drawn as native text;
// - fallback: every call goes to a toolkit GlyphArrangement, glyph by glyph.
// The plain constructor is native when native text rendering is on (and not forced off); the one
// over a graphics context is native only for the software renderer drawing into an image, with
// native rendering on and, for an image with alpha, native rendering to transparent images on.
//
//   yol::NativeGlyphArrangement a;
//   a.addJustifiedText(font, "hello world", 0.f, 12.f, 40.f, juce::Justification::left);
//   a.getNumLinesWithDifferentBaselines();   // 2 when "hello world" does not fit in 40
//   a.draw(g);
#ifndef YOL_JUCE_GLYPHARRANGEMENT_H
#define YOL_JUCE_GLYPHARRANGEMENT_H

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

namespace yol {

// One laid-out line of native mode.
class NativeGlyphArrangementLine {
 public:
  // Copies the text less any run of carriage returns and line feeds at its end, and measures it.
  NativeGlyphArrangementLine(const juce::Font &font, const juce::String &text, float x, float y);
  NativeGlyphArrangementLine(const NativeGlyphArrangementLine &other);
  NativeGlyphArrangementLine &operator=(const NativeGlyphArrangementLine &) = delete;

  // Splits after character k (-1: before the first): this line keeps characters 0 to k, the new
  // line (the caller's) the rest, each where it was, nothing measured again; the new line is
  // empty when k is the last character. Null, and nothing split, when k >= numChars.
  NativeGlyphArrangementLine *splitLine(int k);
  // The distance from x to the right edge of character i; 0 for i < 0.
  float getRightEdge(int i) const { return i >= 0 && i < numChars ? charRightEdges[i] : 0.f; }
  float getWidth() const { return getRightEdge(numChars - 1); }
  // Removes the run of carriage returns and line feeds at the end.
  void trimLineEnds();

  juce::String text;
  int numChars = 0;
  juce::Font font;
  float x = 0.f;
  float y = 0.f;                            // baseline
  std::unique_ptr<float[]> charRightEdges;  // numChars entries, null when there are none

 private:
  NativeGlyphArrangementLine(const juce::Font &font, float y);
};

class NativeGlyphArrangement {
 public:
  explicit NativeGlyphArrangement(bool forceFallback = false);
  explicit NativeGlyphArrangement(juce::Graphics &g);
  NativeGlyphArrangement(const NativeGlyphArrangement &other);
  NativeGlyphArrangement &operator=(const NativeGlyphArrangement &) = delete;
  ~NativeGlyphArrangement();

  bool isNative() const { return !fallback; }

  void clear();
  // One line at (x, y); line breaks inside the text stay in the line.
  void addLineOfText(const juce::Font &font, const juce::String &text, float x, float y);
  // One line cut to the characters that fit in maximumWidth; with the ellipsis, one character more
  // gives way to "..." (which may then reach past the width). When not even the first character
  // fits, the whole text stays.
  void addCurtailedLineOfText(const juce::Font &font, const juce::String &text, float x, float y,
                              float maximumWidth, bool useEllipsis);
  // Lines wrapped at maximumLineWidth (after the last whitespace that fits, else between
  // characters) and at line breaks, each one font height below the last, aligned horizontally.
  void addJustifiedText(const juce::Font &font, const juce::String &text, float x, float y,
                        float maximumLineWidth, juce::Justification justification);
  // One curtailed line with an ellipsis when maximumLines is 1, else justified text; moved into
  // the box only when the justification has a vertical flag. The horizontal scale is not used.
  void addFittedText(const juce::Font &font, const juce::String &text, float x, float y, float width,
                     float height, juce::Justification justification, int maximumLines,
                     float minimumHorizontalScale);
  // Moves all lines together into the box.
  void justifyGlyphs(float x, float y, float width, float height, juce::Justification justification);

  void getBoundingBox(float &left, float &top, float &right, float &bottom) const;
  int getNumGlyphs() const;
  juce::juce_wchar getGlyphCharacter(int index) const;
  void getGlyphBox(int index, float &left, float &top, float &right, float &bottom) const;
  float getGlyphLeft(int index) const;
  float getGlyphRight(int index) const;
  float getGlyphTop(int index) const;
  float getGlyphBottom(int index) const;
  float getGlyphBaselineY(int index) const;
  // The line holding the glyph and the index of its first glyph; null in fallback mode and for an
  // index no line holds.
  NativeGlyphArrangementLine *getLineWithGlyphIndex(int index, int &lineStartIndex) const;
  int getNumLinesWithDifferentBaselines() const;
  // Removes the glyphs (count < 0: to the end); the others stay where they were.
  void removeRangeOfGlyphs(int start, int count);

  void draw(juce::Graphics &g) const;
  void draw(juce::Graphics &g, const juce::AffineTransform &transform) const;

  std::unique_ptr<juce::GlyphArrangement> fallback;  // non-null exactly in fallback mode
  std::vector<std::unique_ptr<NativeGlyphArrangementLine>> lines;

 private:
  void appendLine(NativeGlyphArrangementLine *line);
};

}  // namespace yol

#endif
