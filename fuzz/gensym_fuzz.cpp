// Interns arbitrary texts, with and without local-name rewriting: the same text must always give
// the same symbol, and the stored name is the text (cut to the longest name the table keeps).
#include <cstdlib>
#include <cstring>
#include <string>

#include "obj/kernel_init.h"
#include "yol/ext_symbol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool started = (kernel_init_base(), true);
  (void)started;
  std::string text(reinterpret_cast<const char *>(data), size);
  text.resize(std::strlen(text.c_str()));
  bool rewrite = size > 0 && (data[0] & 1);
  utils_usecontext(rewrite);
  t_symbol *s = gensym(text.c_str());
  if (!s || gensym(text.c_str()) != s) std::abort();
  if (!rewrite && text.compare(0, 32767, s->s_name) != 0) std::abort();
  return 0;
}
