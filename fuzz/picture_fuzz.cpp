// Reads arbitrary bytes as the "#K" lines of an older-format patcher's picture: message text whose
// messages ("replace" count, "set" offset words..., anything else) go to one picture object. Word
// counts and offsets must never write outside the block, and freeing releases it.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_picture.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzsupport::start_kernel();
  picture_initclass();
  const std::string text(reinterpret_cast<const char *>(data), size);
  t_atom_long argc = 0;
  t_atom *argv = nullptr;
  if (atom_setparse(&argc, &argv, text.c_str()) != 0) return 0;
  auto *x = static_cast<t_object *>(object_new(CLASS_NOBOX, gensym("picture")));
  for (t_atom_long start = 0; x && start < argc;) {
    t_atom_long end = start;
    while (end < argc && atom_gettype(argv + end) != A_SEMI) ++end;
    if (end > start && atom_gettype(argv + start) == A_SYM)
      typedmess(x, atom_getsym(argv + start), fuzzsupport::message_count(static_cast<size_t>(end - start - 1)),
                argv + start + 1);
    start = end + 1;
  }
  if (x) freeobject(x);
  sysmem_freeptr(argv);
  return 0;
}
