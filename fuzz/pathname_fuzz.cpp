// Reads arbitrary bytes as a path name, as a command line or a message names a file: every name
// style and type of the conversion, splitting and joining, and the look-ups from a full name (in
// UTF-8 and, as the program's command line hands it on, in UTF-16). Each result must stay inside
// the buffer the interface sizes for it (a full name 2,048 bytes, a file name 512) and end in a zero.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "yol/ext_charset.h"
#include "yol/ext_path.h"
#include "yol/ext_sysmem.h"

namespace {

// A buffer of exactly n bytes on the heap, so that a write past it is caught.
struct Buffer {
  explicit Buffer(size_t n) : size(n), bytes(new char[n]) { std::memset(bytes.get(), 'x', n); }
  char *get() { return bytes.get(); }
  void check(int line = __builtin_LINE()) const {
    if (std::memchr(bytes.get(), 0, size) == nullptr) {
      std::fprintf(stderr, "no terminated result in the buffer checked at line %d\n", line);
      std::abort();
    }
  }
  size_t size;
  std::unique_ptr<char[]> bytes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzsupport::start_kernel();
  if (size > 4096) return 0;
  const std::string name(reinterpret_cast<const char *>(data), strnlen(reinterpret_cast<const char *>(data), size));

  for (t_atom_long style = 0; style <= 4; ++style)
    for (t_atom_long type = 0; type <= 5; ++type) {
      Buffer out(YOL_PATH_CHARS);
      path_nameconform(name.c_str(), out.get(), style, type);
      out.check();
    }
  path_getstyle(name.c_str());
  path_getseparator(name.c_str());
  short kind = 0;
  path_nameisrelative(name.c_str(), &kind);
  {
    Buffer folder(YOL_PATH_CHARS), file(YOL_PATH_CHARS), last(YOL_PATH_CHARS), base(YOL_PATH_CHARS);
    path_splitnames(name.c_str(), folder.get(), file.get());
    folder.check();
    file.check();
    path_lastname(name.c_str(), last.get());
    last.check();
    path_namefrompathname(name.c_str(), base.get());
    base.check();
  }
  for (int exists = 0; exists < 2; ++exists) {
    // A look-up that fails may leave the name alone; one that succeeds must have written it.
    short path = 0;
    Buffer file(YOL_FILENAME_CHARS);
    if ((exists ? path_frompathname(name.c_str(), &path, file.get())
                : path_frompotentialpathname(name.c_str(), &path, file.get())) == 0)
      file.check();
    if (unsigned short *u = charset_utf8tounicode(name.c_str(), nullptr)) {
      Buffer file16(YOL_FILENAME_CHARS);
      if (path_fromunicodepathname(u, &path, file16.get(), static_cast<short>(exists)) == 0) file16.check();
      sysmem_freeptr(u);
    }
  }
  return 0;
}
