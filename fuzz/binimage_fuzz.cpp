// Reads arbitrary bytes as a binary atom image and through the tool file. A binbuf read from the
// image must write an image that reads back to the same atoms; the tool file must read every byte
// once, stay inside the data whatever it is asked, and answer positions within the length.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_obj.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_toolfile.h"

namespace {

t_handle handle_of(const uint8_t *data, size_t size) {
  t_handle h = sysmem_newhandle(static_cast<t_ptr_size>(size));
  if (size) std::memcpy(*h, data, size);
  return h;
}

void tool_file(const uint8_t *data, size_t size) {
  t_handle h = handle_of(data, size);
  t_toolfile *tf = toolfile_fromhandle(h, static_cast<t_atom_long>(size));
  if (!tf) {
    sysmem_freehandle(h);
    return;
  }
  const t_atom_long length = toolfile_length(tf);
  if (length != static_cast<t_atom_long>(size)) std::abort();
  size_t n = 0;
  for (t_atom_long c; (c = toolfile_getc(tf)) >= 0; ++n)
    if (n >= size || c != data[n]) std::abort();
  if (n != size) std::abort();
  // Positions picked by the data itself, then reads of every width from there.
  for (size_t i = 0; i + 1 < size && i < 16; i += 2) {
    toolfile_seek(tf, static_cast<t_atom_long>(data[i]) * 7 - 100);
    const t_atom_long at = toolfile_tell(tf);
    if (at < 0 || at > length) std::abort();
    std::vector<unsigned char> buf(data[i + 1] + 1u);
    const t_atom_long got = toolfile_fread(tf, buf.data(), data[i + 1]);
    if (got < 0 || got > data[i + 1]) std::abort();
    t_int32 longs[4];
    t_int16 shorts[4];
    toolfile_longfrombigendian(tf, longs, 4);
    toolfile_shortfromlittleendian(tf, shorts, 4);
    toolfile_longfromlittleendian(tf, longs, 4);
    toolfile_shortfrombigendian(tf, shorts, 4);
  }
  toolfile_check(tf, size >= 4 ? data[0] : 0);
  freeobject(reinterpret_cast<t_object *>(tf));
  sysmem_freehandle(h);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzsupport::start_kernel();
  auto *b = static_cast<t_binbuf *>(binbuf_new());
  t_handle h = handle_of(data, size);
  if (binbuf_newread(b, "fuzz", h, static_cast<t_atom_long>(size)) == 0) {
    const std::string once = fuzzsupport::text_of(b);
    t_handle image = sysmem_newhandle(0);
    if (binbuf_writetohandle(b, image) == 0) {
      auto *back = static_cast<t_binbuf *>(binbuf_new());
      if (binbuf_newread(back, "fuzz", image, static_cast<t_atom_long>(sysmem_handlesize(image))) != 0) std::abort();
      if (fuzzsupport::text_of(back) != once) std::abort();
      freeobject(reinterpret_cast<t_object *>(back));
    }
    sysmem_freehandle(image);
  }
  sysmem_freehandle(h);
  freeobject(reinterpret_cast<t_object *>(b));
  tool_file(data, size);
  return 0;
}
