// The text the sequencer's "dump" shows for arbitrary bytes: every byte in decimal and a blank, a
// line break after every eighth. It must read nothing past the bytes and have exactly that shape.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "midi/midiseq_internal.h"
#include "obj/kernel_init.h"
#include "yol/ext_internals.h"
#include "yol/ext_obj.h"
#include "yol/ext_sysmem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool started = [] {
    kernel_init_base();
    internals_init();
    return true;
  }();
  if (!started || size > (1u << 20)) return 0;
  // A handle of exactly the input, so that the sanitizer sees any read past it.
  t_handle h = sysmem_newhandle(static_cast<t_ptr_size>(size));
  if (!h) return 0;
  if (size) std::memcpy(*h, data, size);
  t_toolfile *f = toolfile_fromhandle(h, static_cast<t_atom_long>(size));
  if (!f) {
    sysmem_freehandle(h);
    return 0;
  }
  const std::string text = midiseq_dumptext(f);
  freeobject(reinterpret_cast<t_object *>(f));
  sysmem_freehandle(h);
  size_t at = 0;
  for (size_t i = 0; i < size; ++i) {
    const std::string expected = std::to_string(data[i]) + ' ';
    if (text.compare(at, expected.size(), expected) != 0) __builtin_trap();
    at += expected.size();
    if ((i + 1) % 8 == 0) {
      if (at >= text.size() || text[at] != '\n') __builtin_trap();
      ++at;
    }
  }
  if (at != text.size()) __builtin_trap();
  return 0;
}
