// Reads arbitrary bytes as AIFF, WAVE and AU headers: every parse must end, read nothing outside
// the bytes, and hand back chunk copies that are whole blocks; the whole read of a file
// (sndfile_info) must fill a consistent record or answer an error with no copies; the 80-bit
// conversion of the first ten bytes must not trap, and a double written as 80 bits must read back
// unchanged.
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "files/path_internal.h"
#include "obj/kernel_init.h"
#include "yol/ext_ieee80.h"
#include "yol/ext_sndfile.h"
#include "yol/ext_sysmem.h"

namespace {

void check_copy(char *block, t_ptr_size minimum) {
  if (!block) return;
  if (sysmem_ptrsize(block) < minimum) __builtin_trap();
  // The copy's size field never claims more than the block holds.
  const auto *b = reinterpret_cast<const unsigned char *>(block);
  const t_uint32 size = (static_cast<t_uint32>(b[4]) << 24) | (static_cast<t_uint32>(b[5]) << 16) |
                        (static_cast<t_uint32>(b[6]) << 8) | b[7];
  if (static_cast<t_ptr_size>(size) + 8 > sysmem_ptrsize(block)) __builtin_trap();
  sysmem_freeptr(block);
}

// A folder of the fuzzer's own for the file that sndfile_info reads.
struct Folder {
  std::string dir;
  short path = 0;
  Folder() {
    char tmpl[] = "/tmp/yolsndfuzz.XXXXXX";
    if (!mkdtemp(tmpl)) return;
    dir = tmpl;
    t_fsref ref;
    if (fsref_fromnative(&ref, dir.c_str()) == 0) path = path_fromfsref(&ref);
  }
  ~Folder() {
    unlink((dir + "/f").c_str());
    rmdir(dir.c_str());
  }
};

void read_as_file(const uint8_t *data, size_t size) {
  static Folder folder;
  if (!folder.path) return;
  FILE *f = std::fopen((folder.dir + "/f").c_str(), "wb");
  if (!f) return;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  const t_fourcc types[] = {0, SF_TYPE_AIFF, SF_TYPE_WAVE, SF_TYPE_ULAW};
  const t_fourcc type = size ? types[data[size - 1] & 3] : 0;
  t_sndfileinfo info;
  if (sndfile_info("f", folder.path, type, &info) == 0) {
    if (info.sfi_samplesize == 0 || info.sfi_channels == 0) __builtin_trap();
    if (std::strcmp(info.sfi_name, "f") != 0) __builtin_trap();
    check_copy(info.sfi_inst, 28);
    check_copy(info.sfi_mark, 272);
  } else if (info.sfi_inst || info.sfi_mark) {
    __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool started = (kernel_init_base(), true);
  (void)started;
  if (size > (1u << 20)) return 0;
  // The readers get a copy of exactly the input, so that the sanitizer sees any read past it.
  char *bytes = static_cast<char *>(sysmem_newptr(size ? size : 1));
  if (size) std::memcpy(bytes, data, size);
  void (*readers[])(t_filehandle, t_sndfileinfo *) = {aiff_getinfo, wave_getinfo, au_getinfo};
  for (auto reader : readers) {
    t_filehandle fh = nullptr;
    if (sysfile_openptrsize(bytes, static_cast<t_atom_long>(size), 0, &fh) != 0) break;
    t_sndfileinfo info;
    std::memset(&info, 0, sizeof info);
    reader(fh, &info);
    sysfile_close(fh);
    check_copy(info.sfi_inst, 28);
    check_copy(info.sfi_mark, 272);
  }
  read_as_file(data, size);
  if (size >= 10) {
    const unsigned char *b = data;
    (void)aiff_extended80ToDouble(b);
    const double v = ieee_80_to_double(b);
    if (std::isfinite(v)) {
      unsigned char again[10];
      double_to_ieee_80(v, again);
      if (ieee_80_to_double(again) != v) __builtin_trap();
    }
  }
  sysmem_freeptr(bytes);
  return 0;
}
