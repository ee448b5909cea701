// The clue table of the palette tests: read from a clue file's text (emptied again with
// cluetable_fromdictionary(nullptr, ...)).
#ifndef YOL_JPATCHER_TESTS_WINDOWS_PALETTE_CLUES_H
#define YOL_JPATCHER_TESTS_WINDOWS_PALETTE_CLUES_H

#include "clue/cluetable.h"
#include "yol/ext_atom.h"
#include "yol/ext_json.h"
#include "yol/ext_obj.h"

namespace palettetest {

inline bool load_clues(const char *text) {
  t_jsonreader *reader = jsonreader_new();
  t_atom result;
  atom_setobj(&result, nullptr);
  const bool parsed = jsonreader_parse(reader, text, &result) == 0;
  object_free(reader);
  auto *d = static_cast<t_dictionary *>(atom_getobj(&result));
  const bool read = parsed && d && cluetable_fromdictionary(d, "test.json");
  if (d) object_free(d);
  return read;
}

}  // namespace palettetest

#endif
