// Text layouts: UTF-8 text laid out in a rectangle with a justification and flags by a native glyph
// arrangement (native when native text rendering is on as the layout is made), measured, asked for
// the box of each character and drawn in its colour; a text shrunk to fit a box.
#include "graphics/jgraphics_internal.h"
#include "yol/ext_symbol.h"
#include "yol/juce_glypharrangement.h"
#include "yol/juce_nativetext.h"

namespace {

// Keeps positioned glyphs between calls: jtextlayout_set replaces the whole content, and
// measuring, the character queries and drawing read whatever it left, so it has to run before they
// can report any text. The colour is stored apart from the glyphs and applied at drawing time, so
// changing it needs no new layout. jgraphics_textbox runs the whole chain on a temporary font and
// layout once it has found a size that fits.
constexpr t_atom_long kJustificationBits = 0x7F;
// Flags that place the text as a block within the height or spread it across the width. They need
// the finished glyphs, so jtextlayout_set runs justifyGlyphs after laying out the text.
constexpr t_atom_long kBoxPlacement =
    JGRAPHICS_JUSTIFY_BOTTOM | JGRAPHICS_JUSTIFY_VCENTRED | JGRAPHICS_JUSTIFY_HJUSTIFIED;

// NaN and infinity become 0 and the rest is held within plus or minus 1e9, which a 32-bit integer
// can still hold when the result is rounded: 1e12 gives 1e9.
float coordinate(double v) { return std::isfinite(v) ? static_cast<float>(std::clamp(v, -1e9, 1e9)) : 0.f; }

}  // namespace

YOL_BEGIN_C

t_jtextlayout *jtextlayout_create(void) { return jtextlayout_withbgcolor(nullptr, nullptr); }

t_jtextlayout *jtextlayout_withbgcolor(t_jgraphics *, t_jrgba *) {
  // Text can be antialiased onto any background here, so every layout is a plain arrangement.
  return new t_jtextlayout{new yol::NativeGlyphArrangement(false), {0., 0., 0., 1.}};
}

void jtextlayout_destroy(t_jtextlayout *layout) {
  if (!layout) return;
  // The layout owns its arrangement through a plain pointer, so it must be deleted before the
  // layout that holds it.
  delete layout->arrangement;
  delete layout;
}

void jtextlayout_set(t_jtextlayout *layout, const char *utf8, t_jfont *font, double x, double y, double width,
                     double height, t_atom_long justification, t_atom_long flags) {
  if (!layout) return;
  yol::NativeGlyphArrangement &a = *layout->arrangement;
  const juce::Font f = font ? font->font : juce::Font();
  const t_atom_long j = justification & kJustificationBits;
  const bool box = (j & kBoxPlacement) != 0;
  const auto rx = static_cast<float>(jgraphics_round(coordinate(x)));
  const auto ry = static_cast<float>(jgraphics_round(coordinate(y)));
  // With a block placement the starting height is arbitrary, since justifyGlyphs moves the text
  // afterwards. Otherwise y is the top of the text and the baseline lies one ascent lower: y 10
  // with ascent 11.6 gives 21.6 before rounding.
  const auto baseline = static_cast<float>(jgraphics_round(box ? 0. : coordinate(y) + f.getAscent()));
  const float w = coordinate(width), h = coordinate(height);
  const juce::Justification just(static_cast<int>(j));
  a.clear();
  const juce::String text = yol::stringFromUTF8(utf8);
  bool place = box;
  if (flags & JGRAPHICS_TEXTLAYOUT_ONELINE) {
    a.addCurtailedLineOfText(f, text, rx, baseline, w, (flags & JGRAPHICS_TEXTLAYOUT_ELLIPSIS) != 0);
    // The curtailed line is added without a justification, so it starts at rx. That already suits
    // 0 and 1 (left); a larger value such as 2 (right) needs the extra placing step. The justified
    // branch has passed its justification on already.
    place = j > 1 || box;
  } else {
    a.addJustifiedText(f, text, rx, baseline, w, just);
  }
  if (place) a.justifyGlyphs(rx, ry, w, h, just);
}

void jtextlayout_settextcolor(t_jtextlayout *layout, t_jrgba *color) {
  if (layout && color) layout->color = *color;
}

void jtextlayout_measure(t_jtextlayout *layout, t_atom_long, t_atom_long, t_atom_long, double *width,
                         double *height, t_atom_long *numlines) {
  if (!layout) return;
  float left, top, right, bottom;
  layout->arrangement->getBoundingBox(left, top, right, bottom);
  if (width) *width = right - left;
  if (height) *height = bottom - top;
  if (numlines) *numlines = layout->arrangement->getNumLinesWithDifferentBaselines();
}

void jtextlayout_draw(t_jtextlayout *layout, t_jgraphics *g) {
  juce::Graphics *gr = jgraphics_get_juce_graphics(g);
  if (!layout || !gr) return;
  const juce::AffineTransform t = jgraphics_get_user_to_screen_transform(g);
  // Saved and restored so that the layout's colour does not stay behind as the caller's source.
  jgraphics_save(g);
  jgraphics_set_source_rgba(g, layout->color.red, layout->color.green, layout->color.blue,
                            layout->color.alpha);
  gr->setColour(g->state->colour);
  if (t.isIdentity())
    layout->arrangement->draw(*gr);
  else
    layout->arrangement->draw(*gr, t);
  jgraphics_restore(g);
}

t_atom_long jtextlayout_getnumchars(t_jtextlayout *layout) {
  return layout ? layout->arrangement->getNumGlyphs() : 0;
}

t_yol_err jtextlayout_getcharbox(t_jtextlayout *layout, t_atom_long index, t_rect *rect) {
  if (!layout || !rect) return -1;
  float left, top, right, bottom;
  // The arrangement reports edges while t_rect holds an origin and a size: left 10 and right 18
  // become x 10, width 8.
  layout->arrangement->getGlyphBox(static_cast<int>(index), left, top, right, bottom);
  *rect = {left, top, right - left, bottom - top};
  return 0;
}

t_yol_err jtextlayout_getchar(t_jtextlayout *layout, t_atom_long index, t_atom_long *character) {
  if (!layout || !character) return -1;
  *character = static_cast<t_atom_long>(layout->arrangement->getGlyphCharacter(static_cast<int>(index)));
  return 0;
}

void jgraphics_textbox(t_jgraphics *g, const char *text, t_rect *rect, t_jrgba *color, t_atom_long justification,
                       t_symbol *fontname, t_atom_long slant, t_atom_long weight, double inset, double minsize,
                       double maxsize) {
  if (!g || !text || !rect || !fontname) return;
  const double w = (1. - inset) * rect->width, h = (1. - inset) * rect->height;
  jgraphics_select_font_face(g, fontname->s_name, slant, weight);
  double size = maxsize;
  // Tries sizes downwards in whole steps and stops at the first whose measured text is strictly
  // smaller than the box both ways. With maxsize 12 and minsize 9.5 it tries 12, 11 and 10.
  for (; size >= minsize && size > 0.; size -= 1.) {
    jgraphics_set_font_size(g, size);
    double tw = 0., th = 0.;
    jgraphics_text_measure(g, text, &tw, &th);
    if (tw < w && th < h) break;
  }
  // Repeats the loop's condition to tell a fit from running out of sizes, in which case nothing is
  // drawn. The negated form also returns when a size is NaN.
  if (!(size >= minsize && size > 0.)) return;
  t_jfont *font = jfont_create(fontname->s_name, slant, weight, size);
  t_jtextlayout *layout = jtextlayout_create();
  jtextlayout_set(layout, text, font, rect->x + inset * rect->width, rect->y + inset * rect->height, w, h,
                  justification, JGRAPHICS_TEXTLAYOUT_ONELINE | JGRAPHICS_TEXTLAYOUT_ELLIPSIS);
  // Without a colour the text keeps the opaque black a new layout starts with.
  if (color) jtextlayout_settextcolor(layout, color);
  jtextlayout_draw(layout, g);
  jtextlayout_destroy(layout);
  jfont_destroy(font);
}

YOL_END_C
