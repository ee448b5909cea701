// Native text: the switches, line measuring from the toolkit's glyph positions, and line drawing
// through the software renderer.
#include "yol/juce_nativetext.h"

#include <atomic>
#include <cstring>
#include <string>

#include "objectbox/textmeasure.h"

namespace yol {
namespace {

// Each switch is a separate atomic with relaxed ordering: a reader sees a whole value, but nothing
// orders a change of one switch against a change of another.
std::atomic<bool> s_native{false};
std::atomic<bool> s_native_transparent{true};
std::atomic<float> s_max_subpixel_height{16.f};

using SoftwareState = juce::RenderingHelpers::SoftwareRendererSavedState;
using SoftwareBase = juce::RenderingHelpers::StackBasedLowLevelGraphicsContext<SoftwareState>;

// The renderer's state stack is protected: a pointer to it, formed through a derived class,
// reads it on any renderer.
struct StackAccess : SoftwareBase {
  // Naming the member through the derived class passes the access check, yet the pointer's type
  // belongs to the base that declares it, so it applies to a renderer that is no StackAccess.
  static auto stack_member() { return &StackAccess::stack; }
};

bool is_whitespace(juce::juce_wchar c) {
  // The two code points are tested first, so they count as whitespace whatever the toolkit's own
  // classification says of them.
  return c == 0xA0 || c == 0x2007 || juce::CharacterFunctions::isWhitespace(c);
}

}  // namespace

bool getNativeTextRendering() { return s_native.load(std::memory_order_relaxed); }
// Arrangements already made keep the mode they were built with; only later ones see the change.
void setNativeTextRendering(bool on) { s_native.store(on, std::memory_order_relaxed); }
bool getEnableNativeTextRenderingToTransparentImages() {
  return s_native_transparent.load(std::memory_order_relaxed);
}
void setEnableNativeTextRenderingToTransparentImages(bool on) {
  s_native_transparent.store(on, std::memory_order_relaxed);
}
float getMaximumCharacterHeightForSubpixelAntialiasing() {
  return s_max_subpixel_height.load(std::memory_order_relaxed);
}
void setMaximumCharacterHeightForSubpixelAntialiasing(float height) {
  s_max_subpixel_height.store(height, std::memory_order_relaxed);
}

float getCharacterHeight(const juce::Font &font) {
  const float points = font.getHeightInPoints();  // the font height times its typeface's ratio
  // Without a positive point height the font height stands in.
  return points > 0.f ? points : font.getHeight();
}

int getAntialiasingTypeForFont(const juce::Font &font) {
  // The limit itself is included: with 16, a height of 16 gives 2 and 16.5 gives 1.
  return getCharacterHeight(font) <= getMaximumCharacterHeightForSubpixelAntialiasing() ? 2 : 1;
}

bool shouldSmoothFonts(juce::Colour colour, const juce::Font &font) {
  // The three channels are summed, not averaged, and alpha is ignored: a grey of 0.15 each gives
  // 0.45 and counts as dark, while pure blue gives 1 and counts as light.
  if (colour.getFloatRed() + colour.getFloatGreen() + colour.getFloatBlue() > 0.5f) return false;
  return getCharacterHeight(font) <= getMaximumCharacterHeightForSubpixelAntialiasing();
}

juce::String stringFromUTF8(const char *text) {
  if (!text) return {};
  const auto *p = reinterpret_cast<const unsigned char *>(text);
  const auto *end = p + std::strlen(text);
  bool plain = true;
  // The scan stops at the first byte outside ASCII; text without one goes straight to the toolkit
  // and skips the decoding.
  for (const unsigned char *q = p; q < end && plain; ++q) plain = *q < 0x80;
  if (plain) return juce::String(text);
  std::u32string decoded;
  decoded.reserve(static_cast<size_t>(end - p));
  while (p < end) {
    // next_codepoint has to move p forward itself, as nothing else in the loop does; a zero result
    // ends the text early.
    const std::uint32_t c = textmeasure::next_codepoint(p, end);
    if (!c) break;
    decoded.push_back(static_cast<char32_t>(c));
  }
  // c_str() supplies the terminating zero at which the string's constructor stops reading.
  return juce::String(juce::CharPointer_UTF32(reinterpret_cast<const juce::juce_wchar *>(decoded.c_str())));
}

void juce_getStringCharacterWidths(const juce::Font &font, const juce::String &text, float *rightEdges) {
  const int n = text.length();
  if (n <= 0 || !rightEdges) return;
  juce::Array<int> glyphs;
  juce::Array<float> offsets;
  // For "To" the layout is that of "Tox": offsets 1 and 2, where o and x start, become the right
  // edges of T and o.
  font.getGlyphPositions(text + "x", glyphs, offsets);
  // One glyph per character: the right edge of character i is the start of glyph i + 1. What the
  // layout does not give stays 0.
  for (int i = 0; i < n; ++i) rightEdges[i] = i + 1 < offsets.size() ? offsets.getUnchecked(i + 1) : 0.f;
}

float juce_getStringWidth(const juce::Font &font, const juce::String &text) {
  const int n = text.length();
  if (n <= 0) return 0.f;
  juce::Array<int> glyphs;
  juce::Array<float> offsets;
  font.getGlyphPositions(text + "x", glyphs, offsets);
  // The same offset that juce_getStringCharacterWidths stores for the last character, so the width
  // and the last right edge agree.
  return n < offsets.size() ? offsets.getUnchecked(n) : 0.f;  // where the appended letter starts
}

const juce::Image *getRendererImage(const juce::Graphics &g) {
  auto *renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer *>(&g.getInternalContext());
  if (!renderer) return nullptr;
  // The stack's arrow operator reaches the renderer's current state, and the pointer returned
  // points into it: use it before the context's state is restored or a layer ends.
  const auto &stack = static_cast<SoftwareBase &>(*renderer).*StackAccess::stack_member();
  const juce::Image &image = stack->image;
  return image.isValid() ? &image : nullptr;
}

void juce_drawLineOfTextTransformed(juce::Graphics &g, const juce::Font &font,
                                    const juce::AffineTransform &transform, const juce::String &text, float x,
                                    float y) {
  // The image is not used here; asking for it only tests that the context is a software renderer
  // with a valid image.
  if (text.isEmpty() || !getRendererImage(g) || g.isClipEmpty()) return;
  juce::Array<int> glyphs;
  juce::Array<float> offsets;
  font.getGlyphPositions(text, glyphs, offsets);
  juce::GlyphArrangement line;
  auto t = text.getCharPointer();
  // Glyphs and characters are walked in step, one for one, and the loop ends with whichever runs
  // out first.
  for (int i = 0; i < glyphs.size() && !t.isEmpty(); ++i) {
    const juce::juce_wchar c = t.getAndAdvance();
    // A glyph's width is the distance to the next offset: with x at 10 and offsets 0, 7 and 13,
    // the glyphs start at 10 and 17 and are 7 and 6 wide.
    const float left = offsets[i];
    line.addGlyph(juce::PositionedGlyph(font, c, glyphs.getUnchecked(i), x + left, y, offsets[i + 1] - left,
                                        is_whitespace(c)));
  }
  if (transform.isIdentity())
    line.draw(g);
  else
    line.draw(g, transform);
}

void juce_drawLineOfText(juce::Graphics &g, const juce::Font &font, const juce::String &text, float x,
                         float y) {
  juce_drawLineOfTextTransformed(g, font, juce::AffineTransform(), text, x, y);
}

}  // namespace yol
