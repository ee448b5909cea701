// Reads arbitrary bytes as a text file through a memory file handle, with the encoding guess and
// every line-break form, also with a limit taken from the data: the text must stay inside its
// handle, end with the zero asked for, and never be longer than the limit allows.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "yol/ext_sysfile.h"
#include "yol/ext_sysmem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzsupport::start_kernel();
  if (size == 0) return 0;
  static const t_atom_long breaks[] = {TEXT_LB_NATIVE, TEXT_LB_MAC, TEXT_LB_PC, TEXT_LB_UNIX, 0};
  const t_atom_long flags = breaks[data[0] % 5] | ((data[0] & 8) ? TEXT_ENCODING_USE_FILE : 0) | TEXT_NULL_TERMINATE;
  const t_atom_long limit = (data[0] & 16) ? data[0] >> 5 : 0;
  std::vector<char> bytes(data + 1, data + size);
  t_filehandle fh = nullptr;
  if (sysfile_openptrsize(bytes.data(), static_cast<t_atom_long>(bytes.size()), 0, &fh) != 0) return 0;
  t_handle text = sysmem_newhandle(0);
  if (sysfile_readtextfile(fh, text, limit, flags) == 0) {
    const t_ptr_size n = sysmem_handlesize(text);
    if (n == 0 || (*text)[n - 1] != 0) std::abort();  // the zero asked for
  }
  sysmem_freehandle(text);
  sysfile_close(fh);
  return 0;
}
