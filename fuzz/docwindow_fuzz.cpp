// Reads arbitrary bytes as what the documentation window takes from outside: the head of a document
// (a title or action key's value), and a document's content from the documentation database with a
// search text (its excerpt and highlighting). The highlighted excerpt holds no markup but its own.
#include <cstdint>
#include <string>

#include "docs/docwindow/docwindow_internal.h"
#include "obj/kernel_init.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool started = (kernel_init_base(), true);
  (void)started;
  const std::string bytes(reinterpret_cast<const char *>(data), size);
  for (const char *key : {"chapter", "openfile", "vignette", "hv9object"}) yol::docs::headValue(bytes, key);
  // The first line is the search text, the rest the content.
  const size_t cut = bytes.find('\n');
  const std::string text = bytes.substr(0, cut), content = cut == std::string::npos ? "" : bytes.substr(cut + 1);
  const std::string ex = yol::docs::excerpt(content, text);
  std::string lit = yol::docs::highlight(ex, text);
  for (const char *tag : {"<strong>", "</strong>"})
    for (size_t at = lit.find(tag); at != std::string::npos; at = lit.find(tag)) lit.erase(at, std::string(tag).size());
  if (lit.find('<') != std::string::npos || lit.find('>') != std::string::npos) __builtin_trap();
  yol::docs::relatedKey(bytes);
  yol::docs::onlineFor(bytes, "https://h");
  return 0;
}
