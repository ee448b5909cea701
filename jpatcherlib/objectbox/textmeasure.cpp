// Text measuring from font files: fontconfig finds the file of a family and style, FreeType reads
// its advances, pair kerning and vertical metrics in font units, scaled linearly to the size (no
// hinting), so that a text measures the same whatever the machine's rendering settings. A family
// that no installed file has is measured in Arial's face.
#include "textmeasure.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#if __has_include(<ft2build.h>) && __has_include(<fontconfig/fontconfig.h>)
#define YOL_TEXTMEASURE_FREETYPE 1
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#else
#define YOL_TEXTMEASURE_FREETYPE 0
#endif

namespace textmeasure {
namespace {

// Fixed metrics: every character 0.6 of the size wide, lines 1.15 of the size apart, characters as
// high as the size.
constexpr double kFixedAdvance = 0.6;
constexpr double kFixedLine = 1.15;
constexpr double kFixedChar = 1.0;

struct Mapping {
  const char *name;
  const char *family;
};
// Lower-case names as boxes use them, and the installed family they stand for.
constexpr Mapping kMappings[] = {
    {"arial", "Liberation Sans"},        {"helvetica", "Liberation Sans"},
    {"sans serif", "Liberation Sans"},   {"lucida grande", "Liberation Sans"},
    {"arial black", "Liberation Sans"},  {"geneva", "DejaVu Sans"},
    {"verdana", "DejaVu Sans"},          {"courier", "Liberation Mono"},
    {"courier new", "Liberation Mono"},  {"monaco", "DejaVu Sans Mono"},
    {"times", "Liberation Serif"},       {"times new roman", "Liberation Serif"},
    {"serif", "Liberation Serif"},       {"monospace", "Liberation Mono"},
};

#if YOL_TEXTMEASURE_FREETYPE
struct FaceEntry {
  FT_Face face = nullptr;
  std::string file;
  double upem = 0;
  double height = 0;      // line distance in font units
  double charheight = 0;  // ascender - descender in font units
  int index = 0;          // the face's index in its file
  bool kerning = false;   // the face has a kerning table
  struct Glyph {
    FT_UInt index;
    double advance;  // font units
  };
  std::map<std::uint32_t, Glyph> glyphs;  // code point -> glyph
  Glyph ascii[128] = {};                  // the glyphs of the first 128 code points
  bool ascii_read[128] = {};              // which of them were read
  struct Kerning {
    FT_UInt left, right;  // 0: none read into this place yet
    double units;
  };
  Kerning kernings[256] = {};  // the kerning of glyph pairs read lately, by a hash of the pair
};

struct Library {
  std::mutex lock;
  bool tried = false;
  FT_Library ft = nullptr;
  std::map<std::string, FaceEntry> faces;       // "file|index" -> face
  std::map<std::string, FaceEntry *> families;  // "family|face" -> its face, or null (no file)
  // The face of each font name (as boxes give it) and face bits asked for, found or not (null).
  std::map<std::pair<t_symbol *, t_atom_long>, FaceEntry *> byname;
};

Library &library() {
  static auto *lib = new Library;  // kept for the whole run: faces are read by every box
  return *lib;
}

// Gives the faces, FreeType and fontconfig's caches back when the program ends.
struct Release {
  bool fc = false;
  ~Release() {
    Library &lib = library();
    std::lock_guard<std::mutex> g(lib.lock);
    for (auto &entry : lib.faces)
      if (entry.second.face) FT_Done_Face(entry.second.face);
    lib.faces.clear();
    lib.families.clear();
    lib.byname.clear();
    if (lib.ft) FT_Done_FreeType(lib.ft);
    lib.ft = nullptr;
    if (fc) FcFini();
  }
};

bool library_ready(Library &lib) {
  if (!lib.tried) {
    lib.tried = true;
    static Release release;
    release.fc = FcInit() != 0;
    if (!release.fc || FT_Init_FreeType(&lib.ft) != 0) lib.ft = nullptr;
  }
  return lib.ft != nullptr;
}

// Whether fontconfig's match is the family asked for (by any of its names, letter case ignored).
bool is_family(FcPattern *match, const char *family) {
  FcChar8 *name = nullptr;
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
    if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8 *>(family)) == 0) return true;
  return false;
}

// The font file of the family and face, through fontconfig; empty when none matches. With exact,
// fontconfig's substitute for a family it does not have does not count.
std::string find_file(const char *family, t_atom_long face, int *index, bool exact) {
  std::string out;
  FcPattern *pat = FcPatternCreate();
  if (!pat) return out;
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family));
  FcPatternAddInteger(pat, FC_WEIGHT, (face & FACE_BOLD) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, (face & FACE_ITALIC) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res = FcResultNoMatch;
  FcPattern *match = FcFontMatch(nullptr, pat, &res);
  if (match && exact && !is_family(match, family)) {
    FcPatternDestroy(match);
    match = nullptr;
  }
  if (match) {
    FcChar8 *file = nullptr;
    int idx = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      FcPatternGetInteger(match, FC_INDEX, 0, &idx);
      out = reinterpret_cast<const char *>(file);
      *index = idx;
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  return out;
}

FaceEntry *find_face(Library &lib, const Font &font) {
  const char *family = family_for(font.name);
  t_atom_long faceid = font.face & 3;
  const std::string key = std::string(family) + "|" + std::to_string(faceid);
  auto it = lib.families.find(key);
  if (it != lib.families.end()) return it->second;
  FaceEntry *&found = lib.families[key];
  int index = 0;
  std::string file = find_file(family, faceid, &index, true);
  // A family no installed file has is set in Arial's face (fontconfig's choice for Arial when even
  // that is missing).
  if (file.empty()) file = find_file(family_for(nullptr), faceid, &index, false);
  if (file.empty()) return nullptr;
  // Families that resolve to one file share its face.
  FaceEntry &e = lib.faces[file + "|" + std::to_string(index)];
  if (e.face) return found = &e;
  FT_Face f = nullptr;
  if (FT_New_Face(lib.ft, file.c_str(), index, &f) != 0 || !f || !FT_IS_SCALABLE(f) || f->units_per_EM == 0) {
    if (f) FT_Done_Face(f);
    return nullptr;
  }
  e.face = f;
  e.file = file;
  e.index = index;
  e.kerning = FT_HAS_KERNING(f);
  e.upem = f->units_per_EM;
  e.height = f->height > 0 ? f->height : f->ascender - f->descender;
  e.charheight = f->ascender - f->descender;
  return found = &e;
}

// The face of the font; remembered by the name's symbol, so that the name is mapped and the font
// files matched once per name and face.
FaceEntry *face_for(Library &lib, const Font &font) {
  if (!library_ready(lib)) return nullptr;
  const auto key = std::make_pair(font.name, font.face & 3);
  auto it = lib.byname.find(key);
  if (it != lib.byname.end()) return it->second;
  FaceEntry *e = find_face(lib, font);
  lib.byname.emplace(key, e);
  return e;
}

const FaceEntry::Glyph &glyph_of(FaceEntry &e, std::uint32_t cp) {
  if (cp < 128 && e.ascii_read[cp]) return e.ascii[cp];
  auto it = e.glyphs.find(cp);
  if (it != e.glyphs.end()) return it->second;
  FT_UInt gi = FT_Get_Char_Index(e.face, cp);
  FT_Fixed adv = 0;
  if (FT_Get_Advance(e.face, gi, FT_LOAD_NO_SCALE, &adv) != 0) adv = 0;
  const FaceEntry::Glyph g{gi, static_cast<double>(adv)};
  if (cp < 128) {
    e.ascii_read[cp] = true;
    return e.ascii[cp] = g;
  }
  return e.glyphs.emplace(cp, g).first->second;
}

// The kerning of a pair of glyphs in font units (0 without a kerning table).
double kerning_units(FaceEntry &e, FT_UInt left, FT_UInt right) {
  if (!e.kerning || !left || !right) return 0;
  FaceEntry::Kerning &known = e.kernings[(left * 31u + right) & 255u];
  if (known.left == left && known.right == right) return known.units;
  FT_Vector k{0, 0};
  const double units =
      FT_Get_Kerning(e.face, left, right, FT_KERNING_UNSCALED, &k) != 0 ? 0 : static_cast<double>(k.x);
  known = FaceEntry::Kerning{left, right, units};
  return units;
}
#endif

double clean_size(double size) { return std::isfinite(size) && size > 0 ? size : 12.; }

}  // namespace

const char *family_for(t_symbol *name) {
  static thread_local std::string held;
  const char *n = name && name->s_name[0] ? name->s_name : "Arial";
  std::string lower;
  for (const char *p = n; *p; ++p) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  for (const Mapping &m : kMappings)
    if (lower == m.name) return m.family;
  held = n;
  return held.c_str();
}

double text_width(const Font &font, const char *text, std::size_t len) {
  double size = clean_size(font.size);
  if (!text || !len) return 0;
  const auto *p = reinterpret_cast<const unsigned char *>(text);
  const auto *end = p + len;
#if YOL_TEXTMEASURE_FREETYPE
  Library &lib = library();
  std::lock_guard<std::mutex> g(lib.lock);
  if (FaceEntry *e = face_for(lib, font)) {
    double units = 0;
    FT_UInt previous = 0;
    while (p < end) {
      const FaceEntry::Glyph &glyph = glyph_of(*e, next_codepoint(p, end));
      units += glyph.advance + kerning_units(*e, previous, glyph.index);
      previous = glyph.index;
    }
    return units * size / e->upem;
  }
#endif
  double n = 0;
  while (p < end) {
    next_codepoint(p, end);
    n += 1;
  }
  return n * kFixedAdvance * size;
}

double line_height(const Font &font) {
  double size = clean_size(font.size);
#if YOL_TEXTMEASURE_FREETYPE
  Library &lib = library();
  std::lock_guard<std::mutex> g(lib.lock);
  if (FaceEntry *e = face_for(lib, font)) return e->height * size / e->upem;
#endif
  return kFixedLine * size;
}

double height_to_charheight_ratio(const Font &font) {
#if YOL_TEXTMEASURE_FREETYPE
  {
    Library &lib = library();
    std::lock_guard<std::mutex> g(lib.lock);
    if (FaceEntry *e = face_for(lib, font)) return e->charheight > 0 ? e->height / e->charheight : 1.;
  }
#endif
  (void)font;
  return kFixedLine / kFixedChar;
}

bool face_metrics(const Font &font, FaceMetrics *out) {
#if YOL_TEXTMEASURE_FREETYPE
  Library &lib = library();
  std::lock_guard<std::mutex> g(lib.lock);
  if (FaceEntry *e = face_for(lib, font)) {
    if (out) {
      out->file = e->file;
      out->index = e->index;
      out->upem = e->upem;
      out->ascender = e->face->ascender;
      out->descender = e->face->descender;
    }
    return true;
  }
#endif
  (void)font;
  (void)out;
  return false;
}

const char *font_file(const Font &font) {
#if YOL_TEXTMEASURE_FREETYPE
  static thread_local std::string held;
  Library &lib = library();
  std::lock_guard<std::mutex> g(lib.lock);
  if (FaceEntry *e = face_for(lib, font)) {
    held = e->file;
    return held.c_str();
  }
#endif
  (void)font;
  return "";
}

const char *backend(void) {
#if YOL_TEXTMEASURE_FREETYPE
  Library &lib = library();
  std::lock_guard<std::mutex> g(lib.lock);
  Font f{nullptr, 12., 0};
  if (face_for(lib, f)) return "freetype";
#endif
  return "fixed";
}

}  // namespace textmeasure
