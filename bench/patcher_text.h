// What the benchmarks of the patcher model share: a patcher built from the JSON text of its
// "patcher" dictionary, out of the load-time queue. Free it with object_free.
#ifndef YOL_BENCH_PATCHER_TEXT_H
#define YOL_BENCH_PATCHER_TEXT_H

#include <string>

#include "yol/ext_atom.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_json.h"
#include "yol/ext_loadbang.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"

namespace benchsupport {

inline t_object *patcher_from_text(const std::string &text) {
  t_jsonreader *r = jsonreader_new();
  t_atom top;
  atom_setobj(&top, nullptr);
  jsonreader_parse(r, text.c_str(), &top);
  object_free(r);
  auto *d = static_cast<t_dictionary *>(atom_getobj(&top));
  if (!d) return nullptr;
  t_atom a;
  atom_setobj(&a, d);
  auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
  object_free(d);
  loadbang_clearqueue();
  return p;
}

}  // namespace benchsupport

#endif
