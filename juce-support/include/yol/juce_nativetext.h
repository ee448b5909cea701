// Native text: the line measuring and drawing that the system's text layout uses when native text
// rendering is on, the three process-wide switches that decide it, and the toolkit's fonts.
//
// Measuring lays a line out with the toolkit's glyph positions, the letter x appended, so that the
// right edge of character i is where glyph i + 1 starts and spaces at the end count. Drawing
// draws the line's glyphs at those positions through the graphics context, which applies the
// renderer's clip and origin; it draws only into the toolkit's software renderer.
//
// Fonts: a family is named as the system names it ("Arial", "Geneva", "Courier") and resolves to
// the installed file that the box text measurer uses for it, so that text drawn later measures as
// boxes were fitted. A font's character height is its point height: the size of its em.
//
//   yol::installTypefaces();                           // once, before fonts are made (start-up)
//   juce::Font f = yol::makeFont("Arial", false, false, 12.f);
//   float edges[2];
//   yol::juce_getStringCharacterWidths(f, "To", edges);   // the right edges of T and o
//   yol::juce_drawLineOfText(g, f, "To", 10.f, 20.f);     // baseline at y 20
#ifndef YOL_JUCE_NATIVETEXT_H
#define YOL_JUCE_NATIVETEXT_H

#include <juce_graphics/juce_graphics.h>

namespace yol {

// ---- The switches ------------------------------------------------------------------------------------
// Native text rendering (off by default): text layouts built without a forced mode, the toolkit
// text calls and string widths go through native text.
bool getNativeTextRendering();
void setNativeTextRendering(bool on);
// Native text into images that have an alpha channel too (on by default).
bool getEnableNativeTextRenderingToTransparentImages();
void setEnableNativeTextRenderingToTransparentImages(bool on);
// Dark text whose character height is at most this (16 by default) asks for subpixel smoothing.
float getMaximumCharacterHeightForSubpixelAntialiasing();
void setMaximumCharacterHeightForSubpixelAntialiasing(float height);
// 2 (subpixel) when the font's character height is within the limit, else 1 (greyscale).
int getAntialiasingTypeForFont(const juce::Font &font);
// The smoothing choice of native drawing: never for light text (red + green + blue above 0.5),
// else for character heights within the limit. The software renderer has no subpixel smoothing,
// so text is drawn with greyscale antialiasing either way.
bool shouldSmoothFonts(juce::Colour colour, const juce::Font &font);
// The font height divided by its typeface's ratio of font height to character height.
float getCharacterHeight(const juce::Font &font);

// ---- Text from outside ------------------------------------------------------------------------------------
// The toolkit's string of zero-terminated UTF-8 text (null: empty). A malformed byte becomes one
// Latin-1 character, as the box measurer reads it; the toolkit's own reading of such text runs
// past its end.
juce::String stringFromUTF8(const char *text);

// ---- Measuring and drawing ------------------------------------------------------------------------------
// rightEdges gets one entry per character of the text: the distance from the start of the line to
// the character's right edge.
void juce_getStringCharacterWidths(const juce::Font &font, const juce::String &text, float *rightEdges);
// The advance of the whole line, spaces at its end included; 0 for an empty text.
float juce_getStringWidth(const juce::Font &font, const juce::String &text);
// Draws the line with its baseline starting at (x, y), in the context's current colour. Nothing
// is drawn into a context that is not the software renderer, or whose clip is empty.
void juce_drawLineOfText(juce::Graphics &g, const juce::Font &font, const juce::String &text, float x,
                         float y);
void juce_drawLineOfTextTransformed(juce::Graphics &g, const juce::Font &font,
                                    const juce::AffineTransform &transform, const juce::String &text, float x,
                                    float y);
// The image the context's software renderer draws into (its current layer), or null when the
// context is not the software renderer.
const juce::Image *getRendererImage(const juce::Graphics &g);

// ---- Fonts ---------------------------------------------------------------------------------------------
// The typeface of the font's family and style, made from the file the box measurer finds for them
// (kept until the toolkit shuts down, then made again when asked for). The toolkit's own
// placeholder families map to the default sans-serif family, "Times" and "Courier".
juce::Typeface::Ptr typefaceForFont(const juce::Font &font);
// A font of the family with the character height.
juce::Font makeFont(const juce::String &family, bool bold, bool italic, float characterHeight);
// Routes the toolkit's typeface look-up through typefaceForFont (idempotent). A look-and-feel that
// answers typefaces itself should call typefaceForFont too.
void installTypefaces();
// The family the toolkit's default sans-serif font stands for; the platform's is the one the
// toolkit picks among the installed families, until this is set.
void setDefaultSansSerifFamily(const juce::String &family);
juce::String getDefaultSansSerifFamily();
// The platform's: found once, the first time it is asked for (the toolkit reads every installed
// font file to choose it).
juce::String getPlatformSansSerifFamily();
// The family set with setDefaultSansSerifFamily, empty while the platform's stands; never looks for
// the platform's.
juce::String getChosenSansSerifFamily();

}  // namespace yol

#endif
