// The toolkit's typefaces, made from the font files the box text measurer resolves families to.
//
// Each typeface is the toolkit's own FreeType typeface of the file (its outlines, advances and
// pair kerning), seen through a thin typeface that carries the family name as the system gives it
// and makes a point the font's em, as the measurer counts sizes: a font of character height 12
// then sets and measures text as a box of font size 12 was fitted.
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "objectbox/textmeasure.h"
#include "yol/ext_symbol.h"
#include "yol/juce_nativetext.h"

namespace juce {
// The toolkit's typeface look-up hook (its look-and-feel sets it too).
extern Typeface::Ptr (*juce_getTypefaceForFont)(const Font &);
}  // namespace juce

namespace yol {
namespace {

// A typeface answering as another, under the family name and style asked for, with its own
// ratio of points to font height.
class NamedTypeface final : public juce::Typeface {
 public:
  NamedTypeface(const juce::String &family, const juce::String &styleName, juce::Typeface::Ptr inner,
                float points)
      : Typeface(family, styleName), inner_(std::move(inner)), points_(points) {}

  float getAscent() const override { return inner_->getAscent(); }
  float getDescent() const override { return inner_->getDescent(); }
  float getHeightToPointsFactor() const override { return points_; }
  float getStringWidth(const juce::String &text) override { return inner_->getStringWidth(text); }
  void getGlyphPositions(const juce::String &text, juce::Array<int> &glyphs,
                         juce::Array<float> &xOffsets) override {
    inner_->getGlyphPositions(text, glyphs, xOffsets);
  }
  bool getOutlineForGlyph(int glyph, juce::Path &path) override {
    return inner_->getOutlineForGlyph(glyph, path);
  }
  juce::EdgeTable *getEdgeTableForGlyph(int glyph, const juce::AffineTransform &t, float height) override {
    return inner_->getEdgeTableForGlyph(glyph, t, height);
  }
  bool isHinted() const override { return inner_->isHinted(); }

 private:
  juce::Typeface::Ptr inner_;
  float points_;
};

using Named = std::map<std::pair<juce::String, int>, juce::Typeface::Ptr>;  // (family as asked, face bits)
using Files = std::map<std::string, juce::Typeface::Ptr>;                    // "file|index" -> the toolkit's

class Dropper;

struct Typefaces {
  std::mutex lock;
  Named named;
  Files files;
  juce::String default_sans;  // empty: the platform's
  juce::String platform_sans;
  bool platform_known = false;
  Dropper *dropper = nullptr;  // while typefaces are kept
};

Typefaces &typefaces() {
  static auto *t = new Typefaces;  // kept for the run; the typefaces only until the toolkit shuts down
  return *t;
}

// Lets the typefaces go when the toolkit shuts down, with its other objects (fonts still held keep
// theirs: the typefaces are counted); a font asked for after that makes them again. The names and
// families chosen stay.
class Dropper final : public juce::DeletedAtShutdown {
 public:
  ~Dropper() override {
    Typefaces &t = typefaces();
    Named named;
    Files files;
    {
      std::lock_guard<std::mutex> g(t.lock);
      named.swap(t.named);
      files.swap(t.files);
      t.dropper = nullptr;
    }
  }  // the typefaces go here, outside the lock
};

int face_bits(const juce::String &style) {
  int face = 0;
  if (style.containsIgnoreCase("bold")) face |= textmeasure::FACE_BOLD;
  if (style.containsIgnoreCase("italic") || style.containsIgnoreCase("oblique"))
    face |= textmeasure::FACE_ITALIC;
  return face;
}

const char *style_name(int face) {
  switch (face & 3) {
    case textmeasure::FACE_BOLD:
      return "Bold";
    case textmeasure::FACE_ITALIC:
      return "Italic";
    case textmeasure::FACE_BOLDITALIC:
      return "Bold Italic";
    default:
      return "Regular";
  }
}

juce::String platform_sans(Typefaces &t) {
  if (!t.platform_known) {
    t.platform_known = true;
    // The toolkit's own choice among the installed families, asked past the hook.
    juce::Font plain(juce::Font::getDefaultSansSerifFontName(), 12.f, juce::Font::plain);
    if (auto face = juce::Font::getDefaultTypefaceForFont(plain)) t.platform_sans = face->getName();
    if (t.platform_sans.isEmpty()) t.platform_sans = "Arial";
  }
  return t.platform_sans;
}

// The family a name of the toolkit stands for.
juce::String real_family(Typefaces &t, const juce::String &name) {
  if (name.isEmpty() || name == juce::Font::getDefaultSansSerifFontName())
    return t.default_sans.isNotEmpty() ? t.default_sans : platform_sans(t);
  if (name == juce::Font::getDefaultSerifFontName()) return "Times";
  if (name == juce::Font::getDefaultMonospacedFontName()) return "Courier";
  return name;
}

juce::Typeface::Ptr make_typeface(Typefaces &t, const juce::String &family, const juce::String &asked,
                                  int face) {
  const juce::String style = style_name(face);
  textmeasure::FaceMetrics m{};
  const textmeasure::Font f{gensym(family.toRawUTF8()), 12., face};
  if (!textmeasure::face_metrics(f, &m) || m.ascender - m.descender <= 0) {
    // No file to read: the toolkit's own choice.
    juce::Font plain(family, style, 12.f);
    return juce::Font::getDefaultTypefaceForFont(plain);
  }
  const std::string key = m.file + "|" + std::to_string(m.index);
  juce::Typeface::Ptr &inner = t.files[key];
  if (!inner) {
    juce::MemoryBlock data;
    if (m.index == 0 && juce::File(m.file).loadFileAsData(data) && data.getSize() > 0)
      inner = juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
    if (!inner) inner = juce::Font::getDefaultTypefaceForFont(juce::Font(family, style, 12.f));
  }
  const auto points = static_cast<float>(m.upem / (m.ascender - m.descender));
  return new NamedTypeface(asked, style, inner, points);
}

}  // namespace

juce::Typeface::Ptr typefaceForFont(const juce::Font &font) {
  Typefaces &t = typefaces();
  const juce::String asked = font.getTypefaceName();
  const int face = face_bits(font.getTypefaceStyle());
  std::lock_guard<std::mutex> g(t.lock);
  juce::Typeface::Ptr &found = t.named[{asked, face}];
  if (!found) found = make_typeface(t, real_family(t, asked), asked, face);
  if (!t.dropper) t.dropper = new Dropper;
  return found;
}

juce::Font makeFont(const juce::String &family, bool bold, bool italic, float characterHeight) {
  const int face = (bold ? textmeasure::FACE_BOLD : 0) | (italic ? textmeasure::FACE_ITALIC : 0);
  juce::Font font(family.isEmpty() ? juce::String("Arial") : family, style_name(face), 12.f);
  juce::Font made(typefaceForFont(font));
  return made.withPointHeight(characterHeight);
}

void installTypefaces() { juce::juce_getTypefaceForFont = typefaceForFont; }

void setDefaultSansSerifFamily(const juce::String &family) {
  Typefaces &t = typefaces();
  std::lock_guard<std::mutex> g(t.lock);
  if (t.default_sans == family) return;
  t.default_sans = family;
  // Typefaces made for the placeholder stood for the old family.
  for (auto it = t.named.begin(); it != t.named.end();)
    it = it->first.first.isEmpty() || it->first.first == juce::Font::getDefaultSansSerifFontName()
             ? t.named.erase(it)
             : std::next(it);
  juce::Typeface::clearTypefaceCache();
}

juce::String getDefaultSansSerifFamily() {
  Typefaces &t = typefaces();
  std::lock_guard<std::mutex> g(t.lock);
  return real_family(t, {});
}

juce::String getPlatformSansSerifFamily() {
  Typefaces &t = typefaces();
  std::lock_guard<std::mutex> g(t.lock);
  return platform_sans(t);
}

juce::String getChosenSansSerifFamily() {
  Typefaces &t = typefaces();
  std::lock_guard<std::mutex> g(t.lock);
  return t.default_sans;
}

}  // namespace yol
