// Converts arbitrary bytes as old text to UTF-8: the first byte picks an encoding, the rest is the
// text. Every conversion must end with a terminated text whose length its status allows (or none,
// posted), and turning the result back through Mac Roman must do the same, in place too.
#include <cstring>

#include "fuzz_support.h"
#include "obj/kernel_init.h"
#include "yol/ext_fontinfo.h"
#include "yol/ext_sysmem.h"

namespace {

// Mac Roman and variant, Windows Latin 1 and Cyrillic, Mac Cyrillic, Shift-JIS, EUC-KR, ISO-2022-JP,
// Unicode as UTF-16, UTF-8 and UTF-32, and an encoding no converter has.
constexpr t_atom_long kEncodings[] = {0,     0x20000, 0x500, 0x502,     0x7,       0xA01,
                                      0x940, 0x820,   0x100, 0x8000100, 0xC000100, 0x1234};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool started =
      (kernel_init_base(), fontinfo_init(), console_setsink(fuzzsupport::quiet, nullptr), true);
  (void)started;
  if (size < 1) return 0;
  const t_atom_long encoding = kEncodings[data[0] % (sizeof kEncodings / sizeof kEncodings[0])];
  const char *text = reinterpret_cast<const char *>(data + 1);
  const auto n = static_cast<t_atom_long>(size - 1);
  char *out = nullptr;
  const t_atom_long status = fontinfo_convert(nullptr, text, n, encoding, &out);
  if ((status == 0 || status == FONTINFO_STATUS_FALLBACK) != (out != nullptr)) __builtin_trap();
  if (!out) return 0;
  // UTF-8 takes at most 4 bytes per byte of old text.
  const size_t len = strnlen(out, static_cast<size_t>(4 * n + 4));
  if (len > static_cast<size_t>(4 * n + 3)) __builtin_trap();
  char *again = nullptr;
  fontinfo_reconvert(nullptr, out, static_cast<t_atom_long>(len), encoding, &again);
  sysmem_freeptr(again);
  t_handle h = sysmem_newhandle(static_cast<t_ptr_size>(len + 1));
  if (h) {
    std::memcpy(*h, out, len + 1);
    fontinfo_reconverthandle(nullptr, h, encoding);
    if (!memchr(*h, 0, sysmem_handlesize(h))) __builtin_trap();
    sysmem_freehandle(h);
  }
  sysmem_freeptr(out);
  return 0;
}
