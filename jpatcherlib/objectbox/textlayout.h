// Line breaking of box text: hard breaks at line feeds and carriage returns, and, with wrapping,
// breaks between words at the available width (a word wider than the width keeps its own line).
#ifndef YOL_JPATCHER_TEXTLAYOUT_H
#define YOL_JPATCHER_TEXTLAYOUT_H

#include <cstddef>

#include "textmeasure.h"

namespace textlayout {

struct Result {
  double width;   // the widest line
  double height;  // lines times the line height (one line height for an empty text)
  t_atom_long lines;     // 0 for an empty text
};

Result layout(const textmeasure::Font &font, const char *text, std::size_t len, double width, bool wrap);

}  // namespace textlayout

#endif
