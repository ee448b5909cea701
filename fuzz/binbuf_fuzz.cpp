// Reads arbitrary bytes as message text into a binbuf (the first byte picks the older lexer
// rules) and writes it back as text. Read with the current rules, the written text must read back
// to the same atoms, so writing it again gives the same text (text read with the older rules may
// hold what only those rules read, such as raw bytes of the older character set: it is only
// written); the binary image of the atoms must read back the same in both cases.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "obj/lexer_internal.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_obj.h"
#include "yol/ext_sysmem.h"

namespace {

void read_text(t_binbuf *b, const std::string &text) {
  t_handle h = sysmem_newhandle(static_cast<t_ptr_size>(text.size()));
  if (!text.empty()) std::memcpy(*h, text.data(), text.size());
  binbuf_text(b, h, static_cast<t_atom_long>(text.size()));
  sysmem_freehandle(h);
}

// Stops with both texts shown.
void differ(const char *what, const std::string &a, const std::string &b) {
  std::fprintf(stderr, "%s:\n[%s]\n[%s]\n", what, a.c_str(), b.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzsupport::start_kernel();
  if (size == 0) return 0;
  const bool old = data[0] & 1;
  const t_atom_long prev = cmdlex_setoldreadatom(old);
  auto *b = static_cast<t_binbuf *>(binbuf_new());
  read_text(b, std::string(reinterpret_cast<const char *>(data + 1), size - 1));
  const std::string once = fuzzsupport::text_of(b);
  cmdlex_setoldreadatom(0);

  auto *again = static_cast<t_binbuf *>(binbuf_new());
  read_text(again, once);
  if (!old && fuzzsupport::text_of(again) != once) differ("text read back", once, fuzzsupport::text_of(again));

  t_handle image = sysmem_newhandle(0);
  if (binbuf_writetohandle(b, image) == 0) {
    auto *back = static_cast<t_binbuf *>(binbuf_new());
    if (binbuf_newread(back, "fuzz", image, static_cast<t_atom_long>(sysmem_handlesize(image))) != 0) std::abort();
    if (fuzzsupport::text_of(back) != once) differ("binary image read back", once, fuzzsupport::text_of(back));
    freeobject(reinterpret_cast<t_object *>(back));
  }
  sysmem_freehandle(image);
  freeobject(reinterpret_cast<t_object *>(again));
  freeobject(reinterpret_cast<t_object *>(b));
  cmdlex_setoldreadatom(prev);
  return 0;
}
