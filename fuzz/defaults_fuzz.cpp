// Reads arbitrary bytes as a definition file of the object defaults and as a user defaults file (or
// skin), as the start-up does, then writes the defaults back. Whatever the files hold, reading must
// end, keep only plain values, and never touch memory it does not own. The plain attributes a run
// makes for names without a definition are taken away after it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "obj/console.h"
#include "obj/kernel_init.h"
#include "scratch_config.h"
#include "shell/defaults_internal.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_jpatcherlib.h"
#include "yol/ext_preferences.h"
#include "yol/ext_symbol.h"
#include "yol/jvalues.h"

namespace {

short start() {
  kernel_init_base();
  jpatcherlib_init();  // the patcher's own defaults
  console_setsink(fuzzsupport::quiet, nullptr);
  yoltest::scratch_config_home();
  short folder = 0;
  if (preferences_path("", 1, &folder) != 0) std::abort();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const short folder = start();
  const std::string file = std::string(yoltest::scratch_config_home()) + "/yolapp Folder/fuzz.yoldefaults";
  if (FILE *f = std::fopen(file.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  t_dictionary *d = nullptr;
  if (dictionary_read("fuzz.yoldefaults", folder, &d) == 0 && d) defaults_defineall(d);
  if (d) object_free(d);
  t_object *x = defaults_getinstance();
  t_dictionary *root = nullptr, *sub = nullptr;
  if (preferences_restore(x, "fuzz.yoldefaults", gensym(DEFAULTS_KEY), folder, &root, &sub) == 0) {
    preferences_savefile(x, gensym(DEFAULTS_KEY), "fuzz.yoldefaults", folder,
                         PREFERENCES_SAVE_ALL | PREFERENCES_SAVE_CHANGED);
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys(sub, &n, &keys);
    for (t_atom_long i = 0; i < n; ++i)
      if (object_attr_attr_getlong(x, keys[i], gensym("instanceattr"))) object_deleteattr(x, keys[i]);
    dictionary_freekeys(sub, n, keys);
    object_free(root);
  }
  return 0;
}
