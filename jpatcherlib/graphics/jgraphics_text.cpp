// Fonts: made from family names, older font numbers and box attributes, measured and shown on one
// line at the current point; the font list, the toolkit's default and fallback families, and the
// native text switches as the preferences see them.
#include <cmath>
#include <cstring>

#include "graphics/jgraphics_internal.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_fontinfo.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatcher_api.h"
#include "yol/juce_nativetext.h"
#include "yol/juce_toolkittext.h"

namespace {

// Applied when a size passes through font_size, so a change affects fonts made or resized
// afterwards and leaves existing ones as they are.
double s_fontscale = 1.0;
// Holds UTF-8 with its terminator, so a name is cut to 127 bytes at most.
char s_platform_fontname[128];
bool s_platform_pending = false;  // the record is the platform's family, not looked up yet

juce::String from_utf8(const char *text) { return yol::stringFromUTF8(text); }

// A size the toolkit can hold: not finite counts as 0, which it raises to its least height.
float font_size(double size) {
  // At a scale of 1.5 a size of 12 becomes 18. Negative results become 0 and anything above 10000
  // is held there.
  const double s = size * s_fontscale;
  return std::isfinite(s) ? static_cast<float>(std::clamp(s, 0., 10000.)) : 0.f;
}

// The size is that of the whole buffer, terminator included: with 8, at most 7 bytes are copied
// and the eighth is the zero. The limit counts bytes, not characters.
void copy_name(const juce::String &name, char *buffer, t_atom_long size) {
  if (!buffer || size <= 0) return;
  const char *utf8 = name.toRawUTF8();
  const size_t n = std::min(std::strlen(utf8), static_cast<size_t>(size - 1));
  std::memcpy(buffer, utf8, n);
  buffer[n] = 0;
}

// The leading space makes an ending match only as a separate word, so a family called Semibold is
// not taken for a bold style.
constexpr const char *kStyleEndings[] = {" bold",    " italic",       " bold italic", " bolditalic",
                                         " oblique", " bold oblique", " boldoblique"};

}  // namespace

void jfont_remove_style_variants(juce::StringArray &names) {
  // Going from the end lets an entry be removed without shifting those still to be visited.
  for (int i = names.size(); --i >= 0;) {
    const juce::String name = names[i];
    for (const char *ending : kStyleEndings) {
      if (!name.endsWithIgnoreCase(ending)) continue;
      const juce::String base = name.dropLastCharacters(static_cast<int>(std::strlen(ending))).trimEnd();
      // A style name goes only while its base family, or that family with " plain", is in the
      // list, so no family vanishes altogether. "Foo Bold" goes if "Foo" is there and stays if it
      // is not.
      if (names.contains(base) || names.contains(base + " plain", true)) {
        names.remove(i);
        // Stops at the first ending that led to a removal, as the entry is gone. Without a removal
        // the longer endings still get their turn: "Foo Bold Italic" is tried as "Foo Bold" first
        // and then as "Foo".
        break;
      }
    }
  }
}

// Copies the font and starts with one reference, which the caller releases with jfont_destroy.
t_jfont *jfont_create_from_juce_font(const juce::Font &font) { return new t_jfont{1, font}; }

// The pointer leads into the t_jfont itself, so it is valid only while that lives and must not be
// deleted.
juce::Font *jfont_get_juce_font(t_jfont *font) { return font ? &font->font : nullptr; }

YOL_BEGIN_C

// ---- Fonts ---------------------------------------------------------------------------------------------

t_jfont *jfont_create(const char *family, t_atom_long slant, t_atom_long weight, double size) {
  // makeFont takes bold before italic, the reverse of the slant and weight order here. Any nonzero
  // value switches the style on, and the size goes through the font scale.
  return jfont_create_from_juce_font(
      yol::makeFont(from_utf8(family), weight != 0, slant != 0, font_size(size)));
}

t_jfont *jfont_create_from_yolfont(t_atom_long number, t_atom_long size) {
  t_symbol *name = fontinfo_getname(static_cast<short>(number));
  // A number without a name, or with an empty one, falls back to Courier.
  const char *family = name && name->s_name[0] ? name->s_name : "Courier";
  return jfont_create(family, 0, 0, static_cast<double>(size));
}

void jfont_reference(t_jfont *font) {
  if (font) font->refcount++;
}

void jfont_destroy(t_jfont *font) {
  if (font && --font->refcount <= 0) delete font;
}

void jfont_set_font_size(t_jfont *font, double size) {
  // Replaces the font by a copy with the new height, keeping family and style. The font scale
  // applies here as it does in jfont_create.
  if (font) font->font = font->font.withPointHeight(font_size(size));
}

void jfont_set_underline(t_jfont *font, char underline) {
  if (font) font->font.setUnderline(underline != 0);
}

void jfont_extents(t_jfont *font, t_jgraphics_font_extents *extents) {
  if (!font || !extents) return;
  *extents = {font->font.getAscent(), font->font.getDescent(), font->font.getHeight(), 0., 0.};
}

void jfont_text_measure(t_jfont *font, const char *utf8, double *width, double *height) {
  if (!font) return;
  // The height depends on the font alone, so it is given even without text; the width is then left
  // as the caller had it.
  if (height) *height = font->font.getHeight();
  if (width && utf8) *width = yol::getStringWidthFloat(font->font, from_utf8(utf8), false);
}

void jfont_text_measure_wrapped(t_jfont *font, const char *utf8, double wrapwidth,
                                t_atom_long includewhitespace, double *width, double *height,
                                t_atom_long *numlines) {
  // The wrapping is worked out by a temporary layout, which is set, measured and destroyed here,
  // so that measured and laid out text follow the same rules.
  t_jtextlayout *layout = jtextlayout_withbgcolor(nullptr, nullptr);
  jtextlayout_set(layout, utf8, font, 0., 0., wrapwidth, 100., JGRAPHICS_JUSTIFY_LEFT, 0);
  jtextlayout_measure(layout, 0, -1, includewhitespace, width, height, numlines);
  jtextlayout_destroy(layout);
}

double jfont_get_heighttocharheightratio(t_jfont *font) {
  // Without a font or typeface the ratio is 1. Otherwise it is the full height over the height in
  // points: 20 over 16 gives 1.25. The test on points avoids a division by zero.
  if (!font || !font->font.getTypefacePtr()) return 1.;
  const float points = font->font.getHeightInPoints();
  return points > 0.f ? font->font.getHeight() / points : 1.;
}

t_yol_err jfont_getfontlist(t_atom_long *count, t_symbol ***list) {
  juce::StringArray names = juce::Font::findAllTypefaceNames();
  names.removeEmptyStrings();
  jfont_remove_style_variants(names);
  // The count starts at 0 and gets its real value only once the list is filled, so a failed
  // allocation reports an empty list.
  if (count) *count = 0;
  if (!list) return 0;
  *list = static_cast<t_symbol **>(
      sysmem_newptr(static_cast<t_ptr_size>(std::max(names.size(), 1)) * sizeof(t_symbol *)));
  if (!*list) return 0;
  // The block comes from sysmem_newptr and passes to the caller, with room for at least one entry
  // even when there are no names. The symbols in it are shared and not the caller's to free.
  for (int i = 0; i < names.size(); ++i) (*list)[i] = gensym(names[i].toRawUTF8());
  if (count) *count = names.size();
  return 0;
}

double jgraphics_getfontscale(void) { return s_fontscale; }

void jgraphics_setfontscale(double scale) { s_fontscale = scale; }

void jfont_set_juce_default_fontname(const char *name) { yol::setDefaultSansSerifFamily(from_utf8(name)); }

void jfont_set_juce_fallback_fontname(const char *name) { juce::Font::setFallbackFontName(from_utf8(name)); }

void jfont_copy_juce_default_fontname(char *buffer, t_atom_long size) {
  copy_name(yol::getDefaultSansSerifFamily(), buffer, size);
}

void jfont_copy_juce_fallback_fontname(char *buffer, t_atom_long size) {
  copy_name(juce::Font::getFallbackFontName(), buffer, size);
}

// One function with two uses: a null buffer takes the record, any other reads it. A read before
// any record was taken gives an empty name.
void jfont_copy_juce_platform_fontname(char *buffer, t_atom_long size) {
  if (!buffer) {
    // The default family as it stands now. A family set already is copied at once; the platform's
    // own, which cannot change later, is looked up when the record is first read: finding it reads
    // every installed font file, which start-up need not wait for.
    const juce::String chosen = yol::getChosenSansSerifFamily();
    s_platform_pending = chosen.isEmpty();
    if (!s_platform_pending) copy_name(chosen, s_platform_fontname, sizeof s_platform_fontname);
    return;
  }
  // The first read after such a record does the slow lookup and stores the result; later reads
  // copy the stored name.
  if (s_platform_pending) {
    copy_name(yol::getPlatformSansSerifFamily(), s_platform_fontname, sizeof s_platform_fontname);
    s_platform_pending = false;
  }
  copy_name(from_utf8(s_platform_fontname), buffer, size);
}

t_atom_long jgraphics_fontname_hasglyph(const char *family, t_atom_long) {
  // With native rendering on, the answer is yes for every family, null included. Otherwise only
  // the exact name Arial counts, and the second argument plays no part.
  if (t_atom_long native = jgraphics_getnativetextrendering()) return native;
  return family && std::strcmp(family, "Arial") == 0 ? 1 : 0;
}

// ---- Text in a context ------------------------------------------------------------------------------------

void jgraphics_select_jfont(t_jgraphics *g, t_jfont *font) {
  // Copies the font into the state, so the caller may change or destroy its own afterwards without
  // affecting the context.
  if (g && font) g->state->font.font = font->font;
}

void jgraphics_select_font_face(t_jgraphics *g, const char *family, t_atom_long slant, t_atom_long weight) {
  if (!g) return;
  t_jfont *font = jfont_create(family, slant, weight, g->state->font.font.getHeight());
  jgraphics_select_jfont(g, font);
  // The state has its copy by now, so the temporary font can go.
  jfont_destroy(font);
}

void jgraphics_set_font_size(t_jgraphics *g, double size) {
  // The state's font is a t_jfont held inside the state, so the jfont functions work on it
  // directly, but it must never go to jfont_destroy.
  if (g) jfont_set_font_size(&g->state->font, size);
}

void jgraphics_set_underline(t_jgraphics *g, char underline) {
  if (g) jfont_set_underline(&g->state->font, underline);
}

void jgraphics_font_extents(t_jgraphics *g, t_jgraphics_font_extents *extents) {
  if (g) jfont_extents(&g->state->font, extents);
}

void jgraphics_text_measure(t_jgraphics *g, const char *utf8, double *width, double *height) {
  if (g) jfont_text_measure(&g->state->font, utf8, width, height);
}

void jgraphics_text_measure_wrapped(t_jgraphics *g, const char *utf8, double wrapwidth,
                                    t_atom_long includewhitespace, double *width, double *height,
                                    t_atom_long *numlines) {
  if (g)
    jfont_text_measure_wrapped(&g->state->font, utf8, wrapwidth, includewhitespace, width, height, numlines);
}

void jgraphics_show_text(t_jgraphics *g, const char *utf8) {
  juce::Graphics *gr = jgraphics_get_juce_graphics(g);
  if (!gr || !utf8 || !*utf8) return;
  double x = 0., y = 0.;
  jgraphics_get_current_point(g, &x, &y);
  juce::GlyphArrangement line;
  // The current point is the left end of the baseline, not the top corner of the text.
  line.addLineOfText(g->state->font.font, from_utf8(utf8), static_cast<float>(x), static_cast<float>(y));
  // The source has to be installed before drawing, since the glyphs are painted with the fill then
  // set in the toolkit's context.
  jgraphics_install_source(g->state, *gr, 1.);
  const juce::AffineTransform t = jgraphics_get_user_to_screen_transform(g);
  if (t.isIdentity())
    line.draw(*gr);
  else
    line.draw(*gr, t);
}

// ---- Box fonts
// ---------------------------------------------------------------------------------------------

t_atom_long jbox_fontface_to_weight_slant(t_object *box, t_atom_long *weight, t_atom_long *slant) {
  // Face 1 is bold, 2 italic and 3 both; other values set neither, and a null box counts as 0.
  // Either output may be null, which the two single getters below make use of.
  const t_atom_long face = box ? object_attr_getchar(box, gensym("fontface")) : 0;
  if (weight) *weight = face == 1 || face == 3 ? 1 : 0;
  if (slant) *slant = face == 2 || face == 3 ? 1 : 0;
  return face;
}

t_atom_long jbox_get_font_weight(t_object *box) {
  t_atom_long weight = 0;
  jbox_fontface_to_weight_slant(box, &weight, nullptr);
  return weight;
}

t_atom_long jbox_get_font_slant(t_object *box) {
  t_atom_long slant = 0;
  jbox_fontface_to_weight_slant(box, nullptr, &slant);
  return slant;
}

// The caller owns the font returned and releases it with jfont_destroy; a null box gives null.
t_jfont *jbox_createfont(t_object *box) {
  if (!box) return nullptr;
  t_atom_long weight = 0, slant = 0;
  jbox_fontface_to_weight_slant(box, &weight, &slant);
  t_symbol *name = jbox_get_fontname(box);
  // jfont_create takes slant before weight, while the helper above fills weight before slant; both
  // are plain integers, so a swap would compile unnoticed.
  return jfont_create(name ? name->s_name : nullptr, slant, weight, jbox_get_fontsize(box));
}

// ---- Native text rendering
// ------------------------------------------------------------------------------------

t_atom_long jgraphics_getnativetextrendering(void) { return yol::getNativeTextRendering() ? 1 : 0; }

// Any nonzero value switches it on. The setting also changes what jgraphics_fontname_hasglyph
// answers.
void jgraphics_setnativetextrendering(t_atom_long on) { yol::setNativeTextRendering(on != 0); }

t_atom_long jgraphics_getnativetextrenderingtotransparentimages(void) {
  return yol::getEnableNativeTextRenderingToTransparentImages() ? 1 : 0;
}

void jgraphics_setnativetextrenderingtotransparentimages(t_atom_long on) {
  yol::setEnableNativeTextRenderingToTransparentImages(on != 0);
}

double jgraphics_getmaxcharheightforsubpixelantialiasing(void) {
  return yol::getMaximumCharacterHeightForSubpixelAntialiasing();
}

void jgraphics_setmaxcharheightforsubpixelantialiasing(double height) {
  // The height is narrowed to float, the type the setter takes.
  yol::setMaximumCharacterHeightForSubpixelAntialiasing(static_cast<float>(height));
}

t_atom_long jgraphics_system_canantialiastexttotransparentbg(void) { return 1; }

YOL_END_C
