// Reads arbitrary bytes as clipboard text: every type is asked for, the boxes counted, the copy text
// taken, the text read as a dictionary and as old patcher text, compressed text expanded, and the
// text pasted into a patcher through its editing controller, then undone and redone. Whatever the
// text says, this must end, touch no memory it does not own and leave nothing behind.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "obj/kernel_init.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_internals.h"
#include "yol/ext_jpatcherlib.h"
#include "yol/ext_loadbang.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatcher_api.h"

namespace {

void start() {
  kernel_init_base();
  internals_init();
  loadbang_init();
  jpatcherlib_init();
  console_setsink(fuzzsupport::quiet, nullptr);
}

void *W(t_atom_long v) { return reinterpret_cast<void *>(static_cast<t_ptr_int>(v)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool started = (start(), true);
  (void)started;
  const std::string text(reinterpret_cast<const char *>(data), size);
  t_object *cb = static_cast<t_object *>(object_new(CLASS_NOBOX, gensym("clipboard")));
  object_method(cb, gensym("setdata"), W(0), W(1), text.c_str());
  for (t_atom_long type : {1, 2, 4, 8, 16}) object_method(cb, gensym("hasdatatype"), W(type));
  object_method(cb, gensym("objectcount"));
  t_handle h = sysmem_newhandle(0);
  object_method(cb, gensym("getcopytext"), h);
  compression_decompressjson(text.data(), static_cast<t_atom_long>(text.size()), h);
  sysmem_freehandle(h);
  t_dictionary *d = nullptr;
  object_method(cb, gensym("todictionary"), &d);
  if (d) object_free(d);
  t_binbuf *b = static_cast<t_binbuf *>(binbuf_new());
  t_int16 wrap = 1;
  object_method(cb, gensym("tobinbuf"), b, &wrap);
  object_free(b);

  auto *p = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 0, nullptr));
  jpatcher_pop(p, 0);
  t_object *c = jpatcher_get_controller(p);
  if (jpatchercontroller_paste(c) == 0) {
    jpatchercontroller_undo(c);
    jpatchercontroller_redo(c);
  }
  loadbang_clearqueue();
  object_free(p);
  object_method(cb, gensym("clear"));
  object_free(cb);
  return 0;
}
