/*
 * Decodes percent escapes and shortens UTF-8 text, both byte by byte and without checking that the
 * input is valid UTF-8.
 */
#include "docs/webview/web_text.h"

namespace yol::web {

namespace {
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::string percentDecode(std::string_view text, bool keepSlash) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        const char c = static_cast<char>(hi * 16 + lo);
        if (keepSlash && c == '/') {
          out.append(text.substr(i, 3));
        } else {
          out.push_back(c);
        }
        // Skips the two digits, so a decoded byte is not read again: "%2541" becomes "%41".
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string utf8Cut(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  // text[n] is the first byte left out: cutting the bytes 61 C3 A9 to two finds A9 there, backs
  // off to C3 and keeps only 61.
  size_t n = maxBytes;
  // Back off continuation bytes so that the cut falls before a sequence's lead byte.
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return std::string(text.substr(0, n));
}

}  // namespace yol::web
