// What the fuzz targets of the preferences folder's JSON files share: the kernel started with a
// scratch preferences folder, the input written there as a file, and the placeholders a restore
// made for names nobody defines taken away again.
#ifndef YOL_FUZZ_PREFERENCES_SUPPORT_H
#define YOL_FUZZ_PREFERENCES_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "scratch_config.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_preferences.h"
#include "yol/ext_symbol.h"

namespace fuzzsupport {

// The kernel base and the patcher model, console lines dropped, then more (when given), then the
// scratch preferences folder: its path id.
inline short start_preferences(void (*more)() = nullptr) {
  kernel_init_base();
  jpatcherlib_init();
  console_setsink(quiet, nullptr);
  yoltest::scratch_config_home();
  if (more) more();
  short folder = 0;
  if (preferences_path("", 1, &folder) != 0) std::abort();
  return folder;
}

// Writes the bytes as the file of that name in the scratch preferences folder.
inline void write_preferences_file(const char *name, const uint8_t *data, size_t size) {
  const std::string file = std::string(yoltest::scratch_config_home()) + "/yolapp Folder/" + name;
  if (FILE *f = std::fopen(file.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

// Deletes the plain attributes a restore made on x for the names of sub that x did not define.
inline void drop_placeholders(t_object *x, t_dictionary *sub) {
  t_atom_long n = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys(sub, &n, &keys);
  for (t_atom_long i = 0; i < n; ++i)
    if (object_attr_attr_getlong(x, keys[i], gensym("instanceattr"))) object_deleteattr(x, keys[i]);
  dictionary_freekeys(sub, n, keys);
}

}  // namespace fuzzsupport

#endif
