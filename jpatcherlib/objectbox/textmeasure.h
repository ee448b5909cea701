// Display-free text measuring: widths of text and heights of lines in a named font, read from the
// font files themselves (FreeType, files found through fontconfig). The names boxes use ("Arial",
// "Geneva", "Courier", "Monaco", "Sans Serif" ...) map to the Liberation and DejaVu faces the
// set-up installs, so measured sizes are the same on every machine. Without FreeType or without a
// matching font file, fixed metrics stand in (see textmeasure_backend).
#ifndef YOL_JPATCHER_TEXTMEASURE_H
#define YOL_JPATCHER_TEXTMEASURE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "yol/ext_symbol.h"

namespace textmeasure {

// The next code point of UTF-8 text, p moved past it; a malformed byte counts as one Latin-1
// character. The toolkit's text is decoded the same way, so that both measure alike.
inline std::uint32_t next_codepoint(const unsigned char *&p, const unsigned char *end) {
  std::uint32_t c = *p++;
  if (c < 0x80) return c;
  int extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
  if (!extra || end - p < extra) return c;
  std::uint32_t cp = c & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    if ((p[i] & 0xC0) != 0x80) return c;
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  p += extra;
  return cp;
}

enum Face { FACE_REGULAR = 0, FACE_BOLD = 1, FACE_ITALIC = 2, FACE_BOLDITALIC = 3 };

struct Font {
  t_symbol *name;    // as boxes name it; null or empty: "Arial"
  double size;       // points (one point per unit of patcher coordinates)
  t_atom_long face;  // Face bits
};

// Width of the UTF-8 text (len bytes) set in the font: the advances and the face's pair kerning.
double text_width(const Font &font, const char *text, std::size_t len);
// Distance between two baselines.
double line_height(const Font &font);
// Height of the font's characters (ascender minus descender) divided into the line height: the
// font's height-to-character-height ratio.
double height_to_charheight_ratio(const Font &font);

// The family the name maps to before fontconfig is asked ("Arial" -> "Liberation Sans" ...).
const char *family_for(t_symbol *name);
// The file and metrics of the face a font resolves to (the toolkit's fonts are made from it, so
// that text drawn later measures as boxes were fitted); false when fixed metrics stand in.
struct FaceMetrics {
  std::string file;
  int index;         // the face's index in the file
  double upem;       // font units per em
  double ascender;   // font units above the baseline
  double descender;  // font units below it (negative)
};
bool face_metrics(const Font &font, FaceMetrics *out);
// The font file the font resolves to, or the empty string when fixed metrics stand in.
const char *font_file(const Font &font);
// "freetype" when fonts are measured from their files, "fixed" when fixed metrics stand in.
const char *backend(void);

}  // namespace textmeasure

#endif
