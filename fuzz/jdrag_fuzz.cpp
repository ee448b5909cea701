// Reads arbitrary text as the toolkit's description of a drag, as every drop target does with
// whatever a drag source carries: the text names one of the live drags, exactly as that drag wrote
// it, or nothing. A drag that is gone is never named again.
#include <cstring>
#include <string>

#include "obj/kernel_init.h"
#include "yol/ext_object.h"
#include "yol/jdrag.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static t_jdrag *live[3] = {};
  static std::string gone;
  static bool ready = [] {
    kernel_init_base();
    jdrag_initclass();
    for (t_jdrag *&d : live) d = jdrag_new();
    t_jdrag *freed = jdrag_new();
    gone = jdrag_tostring(freed);
    object_free(freed);
    return true;
  }();
  (void)ready;
  const std::string text(reinterpret_cast<const char *>(data), size);
  t_jdrag *found = jdrag_fromstring(text.c_str());
  if (!found) return 0;
  // Read as the C string it is (up to its first zero byte), as the toolkit's text is.
  if (std::strcmp(text.c_str(), gone.c_str()) == 0) __builtin_trap();
  bool known = false;
  for (t_jdrag *d : live) known = known || d == found;
  if (!known || std::strcmp(text.c_str(), jdrag_tostring(found)) != 0) __builtin_trap();
  return 0;
}
