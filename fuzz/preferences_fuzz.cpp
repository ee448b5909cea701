// Reads arbitrary bytes as the preferences file into the options of the application receiver
// object, as the start-up does, then writes the options back. Whatever the file holds, each value
// goes through its option's setter; reading must end and never touch memory it does not own. The
// placeholders a run makes for names nobody defines are taken away after it, as are the calls the
// font options leave for the main thread.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "obj/console.h"
#include "obj/kernel_init.h"
#include "scratch_config.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_jpatcherlib.h"
#include "yol/ext_preferences.h"
#include "yol/ext_qelem.h"
#include "yol/ext_symbol.h"
#include "yol/ext_yolapp.h"

namespace {

short start() {
  kernel_init_base();
  jpatcherlib_init();
  console_setsink(fuzzsupport::quiet, nullptr);
  yoltest::scratch_config_home();
  yolapp_receiver_init();
  short folder = 0;
  if (preferences_path("", 1, &folder) != 0) std::abort();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const short folder = start();
  const std::string file = std::string(yoltest::scratch_config_home()) + "/yolapp Folder/fuzz.yolpref";
  if (FILE *f = std::fopen(file.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  t_object *x = reinterpret_cast<t_object *>(yolapp_receiver());
  t_dictionary *root = nullptr, *sub = nullptr;
  if (preferences_restore(x, "fuzz.yolpref", gensym("preferences"), folder, &root, &sub) == 0) {
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys(sub, &n, &keys);
    for (t_atom_long i = 0; i < n; ++i)
      if (object_attr_attr_getlong(x, keys[i], gensym("instanceattr"))) object_deleteattr(x, keys[i]);
    dictionary_freekeys(sub, n, keys);
    object_free(root);
  }
  preferences_savefile(x, gensym("preferences"), "fuzz.yolpref", folder, 0);
  for (int i = 0; i < 4; ++i) sched_dequeue();
  return 0;
}
