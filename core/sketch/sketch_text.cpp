// The drawing object's text: measured and drawn with the toolkit's fonts straight into the
// offscreen at the pen, after GL's drawing is finished there, so that text lies over whatever GL
// drew before it. Text is upright and unscaled in offscreen pixels, in the GL colour without alpha.

#include <juce_graphics/juce_graphics.h>

#include <cmath>

#include "sketch/sketch.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomarray.h"
#include "yol/ext_class.h"
#include "yol/ext_symbol.h"
#include "yol/juce_nativetext.h"

#include "sketch/sketch_glapi.h"  // last: GL by its usual names

namespace {

t_symbol *s_sym_right, *s_sym_center, *s_sym_top;

// The font at the pixel size: the font size, doubled with the offscreen, truncated. None (and
// nothing drawn or measured) for an empty name or a size below one pixel.
bool font_for(t_sketch *x, juce::Font &out) {
  if (!x->fontname || !x->fontname->s_name[0]) return false;
  const float size = x->fontsize * (sketch_doubled(x) ? 2.f : 1.f);
  if (!(size >= 1.f)) return false;
  const float pixels = std::trunc(size < 4096.f ? size : 4096.f);
  yol::installTypefaces();
  out = yol::makeFont(juce::String::fromUTF8(x->fontname->s_name), false, false, pixels);
  return true;
}

// The measured width of the text in offscreen pixels: its advance, and 2 more (4 when doubled).
int text_width(t_sketch *x, const juce::Font &font, const juce::String &text) {
  const float w = std::fabs(yol::juce_getStringWidth(font, text));
  return static_cast<int>(std::ceil(w)) + 2 + (sketch_doubled(x) ? 2 : 0);
}

t_symbol *text_arg(t_atom_long argc, t_atom *argv) {
  return argc > 0 && argv ? atom_getsym(argv) : gensym("");
}

// Draws the line with its baseline starting at (x0, y0) into the offscreen, over what it holds.
void draw_into(t_sketch_native_image *im, const juce::Font &font, const juce::String &text, int x0, int y0,
               int width, juce::Colour colour) {
  const int ascent = static_cast<int>(std::ceil(font.getAscent())) + 2;
  const int descent = static_cast<int>(std::ceil(font.getDescent())) + 2;
  const long long left = std::max<long long>(0, static_cast<long long>(x0) - 2);
  const long long top = std::max<long long>(0, static_cast<long long>(y0) - ascent);
  const long long right = std::min<long long>(im->width, static_cast<long long>(x0) + width + 2);
  const long long bottom = std::min<long long>(im->height, static_cast<long long>(y0) + descent);
  if (right <= left || bottom <= top) return;
  const int w = static_cast<int>(right - left), h = static_cast<int>(bottom - top);
  juce::Image region(juce::Image::ARGB, w, h, false, juce::SoftwareImageType());
  {
    juce::Image::BitmapData bits(region, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y) {
      const unsigned char *p = im->data + (top + y) * im->rowstride + 4 * left;
      for (int i = 0; i < w; ++i, p += 4) {
        auto *q = reinterpret_cast<juce::PixelARGB *>(bits.getPixelPointer(i, y));
        q->setARGB(p[0], p[1], p[2], p[3]);
        q->premultiply();
      }
    }
  }
  {
    juce::Graphics g(region);
    g.setColour(colour);
    yol::juce_drawLineOfText(g, font, text, static_cast<float>(x0 - left), static_cast<float>(y0 - top));
  }
  const juce::Image::BitmapData bits(region, juce::Image::BitmapData::readOnly);
  for (int y = 0; y < h; ++y) {
    unsigned char *p = im->data + (top + y) * im->rowstride + 4 * left;
    for (int i = 0; i < w; ++i, p += 4) {
      juce::PixelARGB q = *reinterpret_cast<const juce::PixelARGB *>(bits.getPixelPointer(i, y));
      q.unpremultiply();
      p[0] = q.getAlpha();
      p[1] = q.getRed();
      p[2] = q.getGreen();
      p[3] = q.getBlue();
    }
  }
}

void m_text(t_sketch *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  const juce::String text = yol::stringFromUTF8(text_arg(argc, argv)->s_name);
  sketch_glend(x);
  if (!sketch_enforcecontext(x) || !x->offscreen) return;
  const bool dbl = sketch_doubled(x) != 0;
  float pt[3];
  sketch_doworldtoscreen(x, x->pen, pt);
  if (dbl) {
    pt[0] *= 2.f;
    pt[1] *= 2.f;
  }
  GLfloat c[4] = {0.f, 0.f, 0.f, 1.f};
  glGetFloatv(GL_CURRENT_COLOR, c);
  auto byte = [](float v) { return static_cast<juce::uint8>((v > 1.f ? 1.f : (v > 0.f ? v : 0.f)) * 255.f); };
  juce::Font font;
  if (font_for(x, font)) {
    const int w = text_width(x, font, text);
    int v = 0;
    if (x->valign == s_sym_top)
      v = static_cast<int>(font.getAscent());
    else if (x->valign == s_sym_center)
      v = static_cast<int>((font.getAscent() + font.getDescent()) * 0.5f - font.getDescent());
    int x0 = static_cast<int>(pt[0]);
    if (x->halign == s_sym_right)
      x0 -= w;
    else if (x->halign == s_sym_center)
      x0 -= static_cast<int>((w + 0.5) * 0.5);
    else
      pt[0] += static_cast<float>(w);
    const int y0 = static_cast<int>(pt[1]) + v;
    sketch_offscreen_willwrite(x);
    draw_into(x->offscreen, font, text, x0, y0, w, juce::Colour(byte(c[0]), byte(c[1]), byte(c[2])));
    sketch_offscreen_written(x);
  }
  if (dbl) {
    pt[0] *= 0.5f;
    pt[1] *= 0.5f;
  }
  sketch_doscreentoworld(x, pt, x->pen);
}

t_yol_err m_gettextinfo(t_sketch *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
  t_atom_long w = 0;
  juce::Font font;
  if (font_for(x, font)) {
    w = text_width(x, font, yol::stringFromUTF8(text_arg(argc, argv)->s_name));
    if (sketch_doubled(x)) w = static_cast<t_atom_long>((static_cast<double>(w) + 0.5) * 0.5);
  }
  t_atom a[2];
  atom_setlong(a, w);
  const float fs = x->fontsize;  // truncated; a size no integer holds (or NaN) counts as 0
  atom_setlong(a + 1, fs > -1e9f && fs < 1e9f ? static_cast<t_atom_long>(fs) : 0);
  if (rv)
    if (t_atomarray *arr = atomarray_new(2, a)) atom_setobj(rv, arr);
  return YOL_ERR_NONE;
}

}  // namespace

YOL_BEGIN_C

void sketch_text_addmethods(t_class *c) {
  s_sym_right = gensym("right");
  s_sym_center = gensym("center");
  s_sym_top = gensym("top");
  class_addmethod(c, yol_method(m_text), "text", A_GIMME, 0);
  class_addmethod(c, yol_method(m_gettextinfo), "gettextinfo", A_GIMMEBACK, 0);
}

YOL_END_C
