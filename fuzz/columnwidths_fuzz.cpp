// Reads arbitrary bytes as the column layout a window keeps in its preferences file: when the JSON
// text parses, the dictionary is applied to a data view with a few columns. Whatever the file
// says, restoring must end, never touch memory it does not own, and leave every width within
// what a window can show.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/jdataview.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzsupport::start_patchers();
  fuzzsupport::with_json_dictionary(data, size, [](t_dictionary *d) {
    t_object *dv = jdataview_new();
    for (const char *name : {"name", "size", "kind", ""}) jdataview_addcolumn(dv, gensym(name), nullptr, 1);
    jdataview_restorecolumnwidths(dv, d);
    for (const char *name : {"name", "size", "kind", ""}) {
      const t_atom_long w = jcolumn_getwidth(jdataview_getnamedcolumn(dv, gensym(name)));
      if (w < 0 || w > 65535) __builtin_trap();
    }
    t_dictionary *saved = nullptr;
    jdataview_savecolumnwidths(dv, &saved);  // no view: an empty dictionary
    if (!saved || dictionary_getentrycount(saved) != 0) __builtin_trap();
    object_free(saved);
    object_free(dv);
  });
  return 0;
}
