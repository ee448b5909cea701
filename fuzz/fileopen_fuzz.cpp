// Reads arbitrary bytes as a file opened by name, as the command line or the Open menu hands one to
// the loader: the first byte picks the file's suffix, the rest is the file. The loader tells the
// type by suffix and content and loads it as whatever it is: a JSON patcher, older message text, a
// binary patcher of either binary form, or a table; the file's boxes may name the file itself (an
// abstraction of itself). Whatever the file holds, loading must end, touch no memory it does not
// own, and give nothing or an object, which is then freed with what it holds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "yol/ext_loader.h"

namespace {

constexpr const char *kSuffixes[] = {"", ".yolpat", ".yolhelp", ".json", ".pat", ".help", ".ylb", ".txt", ".x"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzsupport::start_patchers();
  static const fuzzsupport::ScratchFolder folder("fileopen");
  if (size == 0) return 0;
  constexpr size_t n = sizeof kSuffixes / sizeof *kSuffixes;
  const std::string name = std::string("fuzzfile") + kSuffixes[data[0] % n];
  const std::string full = folder.write(name, data + 1, size - 1);
  loadbang_suspend();
  short err = 0;
  auto *x = static_cast<t_object *>(fileload_extended(name.c_str(), folder.path, 0, 0, nullptr, &err));
  loadbang_clearqueue();
  loadbang_resume();
  if (x) object_free(x);
  std::remove(full.c_str());
  return 0;
}
