// Greedy line breaking: words are added to a line while the line stays within the width; spaces
// at a break belong to neither line.
#include "textlayout.h"

#include <algorithm>

namespace textlayout {

Result layout(const textmeasure::Font &font, const char *text, std::size_t len, double width, bool wrap) {
  Result r{0., textmeasure::line_height(font), 0};
  if (!text || !len) return r;
  double widest = 0;
  t_atom_long lines = 0;
  std::size_t i = 0;
  while (i <= len) {
    // One paragraph: up to the next hard break.
    std::size_t end = i;
    while (end < len && text[end] != '\n' && text[end] != '\r') ++end;
    std::size_t linestart = i;
    std::size_t lineend = i;  // end of the last word that fits
    std::size_t p = i;
    bool any = false;
    while (p < end) {
      std::size_t ws = p;
      while (ws < end && text[ws] == ' ') ++ws;
      if (ws >= end) break;
      std::size_t we = ws;
      while (we < end && text[we] != ' ') ++we;
      if (wrap && any && textmeasure::text_width(font, text + linestart, we - linestart) > width) {
        widest = std::max(widest, textmeasure::text_width(font, text + linestart, lineend - linestart));
        ++lines;
        linestart = ws;
      }
      lineend = we;
      any = true;
      p = we;
    }
    if (any) widest = std::max(widest, textmeasure::text_width(font, text + linestart, lineend - linestart));
    ++lines;
    if (end >= len) break;
    // A carriage return and line feed pair is one break.
    i = (text[end] == '\r' && end + 1 < len && text[end + 1] == '\n') ? end + 2 : end + 1;
    if (i == len) break;  // a break at the very end starts no further line
  }
  r.width = widest;
  r.lines = lines;
  r.height = lines * textmeasure::line_height(font);
  return r;
}

}  // namespace textlayout
