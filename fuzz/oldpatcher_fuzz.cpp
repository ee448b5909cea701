// Reads arbitrary bytes as an older-format patcher file, as the loader does: the text with the
// older lexer rules into a binbuf and, when it begins like a loadable file, evaluated with
// binbuf_loadeval. Whatever the messages say, loading must end, never touch memory it does not
// own, and give either nothing or a real object, which is then freed with what it holds.
#include <cstdint>
#include <cstring>

#include "fuzz_support.h"
#include "obj/lexer_internal.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_class.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzsupport::start_patchers();
  auto *b = static_cast<t_binbuf *>(binbuf_new());
  t_handle h = sysmem_newhandle(static_cast<t_ptr_size>(size));
  if (size) std::memcpy(*h, data, size);
  const t_atom_long prev = cmdlex_setoldreadatom(1);
  binbuf_text(b, h, static_cast<t_atom_long>(size));
  cmdlex_setoldreadatom(prev);
  sysmem_freehandle(h);
  if (binbuf_chkload(b)) {
    const short oldlock = lockout_set(1);
    auto *x = static_cast<t_object *>(binbuf_loadeval(b, 0, nullptr, nullptr));
    lockout_set(oldlock);
    loadbang_clearqueue();
    if (x && object_classname(x)) freeobject(x);
  }
  freeobject(reinterpret_cast<t_object *>(b));
  return 0;
}
