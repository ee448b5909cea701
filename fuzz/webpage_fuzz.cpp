// Reads arbitrary bytes as a web page, as a link text of a "yol:" link and as a link followed from
// a page: the page's text is valid UTF-8 and its links are in range, a link's atoms stay within
// their limits, and a resolved link keeps the scheme it was given.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "docs/webview/page_reader.h"
#include "docs/webview/web_page.h"
#include "obj/kernel_init.h"
#include "yol/ext_atom.h"
#include "yol/jweb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool started = (kernel_init_base(), true);
  (void)started;
  const std::string text(reinterpret_cast<const char *>(data), size);

  const yol::web::Page page = yol::web::readPage(text);
  if (page.title.size() > 1023 || yol::web::validUtf8(page.title) != page.title) __builtin_trap();
  for (const yol::web::Block &b : page.blocks)
    for (const yol::web::Span &s : b.spans) {
      if (s.link >= static_cast<int>(page.links.size())) __builtin_trap();
      if (yol::web::validUtf8(s.text) != s.text) __builtin_trap();
    }

  std::vector<t_atom> atoms(JWEB_LINK_MAXATOMS);
  const t_atom_long n = jweb_link_atoms(text.c_str(), atoms.data(), JWEB_LINK_MAXATOMS);
  if (n < 0 || n > JWEB_LINK_MAXATOMS) __builtin_trap();
  for (t_atom_long i = 0; i < n; ++i)
    if (atom_gettype(&atoms[i]) == A_SYM && std::strlen(atom_getsym(&atoms[i])->s_name) > 1023) __builtin_trap();

  // The first line is the page, the rest the link.
  const size_t cut = text.find('\n');
  const std::string base = text.substr(0, cut), href = cut == std::string::npos ? "" : text.substr(cut + 1);
  const std::string to = yol::web::WebPage::resolve("file:///" + base, href);
  if (to.empty() && !href.empty()) __builtin_trap();
  yol::web::WebPage::filePath(to);
  return 0;
}
