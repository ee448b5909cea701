// Reads arbitrary bytes as a file to be told by its name and content: the first byte picks a
// suffix, the rest is the file's content. Every sniffer and the type decision must read inside the
// file and the buffers they are given, whatever the content and its length.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "yol/ext_filetype.h"
#include "yol/ext_path.h"

namespace {

constexpr const char *kSuffixes[] = {"", ".txt", ".yolpat", ".pat", ".ylb", ".help", ".ylf",
                                     ".ylo", ".aif", ".wav", ".mid", ".jpg", ".json", ".x"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzsupport::start_kernel();
  static const fuzzsupport::ScratchFolder folder("filetype");
  if (size == 0) return 0;
  constexpr size_t n = sizeof kSuffixes / sizeof *kSuffixes;
  const std::string name = std::string("f") + kSuffixes[data[0] % n];
  const std::string full = folder.write(name, data + 1, size - 1);
  t_fourcc type = 0;
  fileformat_filetype(name.c_str(), folder.path, &type, nullptr, 0, 1);
  fileformat_sniff(name.c_str(), folder.path, &type, nullptr, 0);
  const t_fourcc patchers[] = {YOL_FOURCC('J', 'S', 'O', 'N'), YOL_FOURCC('T', 'E', 'X', 'T'),
                               YOL_FOURCC('y', 'o', 'l', 'b')};
  fileformat_filetype(name.c_str(), folder.path, &type, patchers, 3, 1);
  std::remove(full.c_str());
  return 0;
}
