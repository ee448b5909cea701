// Reads arbitrary bytes as a definition file of the object defaults and as a user defaults file (or
// skin), as the start-up does, then writes the defaults back. Whatever the files hold, reading must
// end, keep only plain values, and never touch memory it does not own. The plain attributes a run
// makes for names without a definition are taken away after it.
#include "preferences_support.h"
#include "shell/defaults_internal.h"
#include "yol/jvalues.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const short folder = fuzzsupport::start_preferences();  // the patcher's own defaults with it
  fuzzsupport::write_preferences_file("fuzz.yoldefaults", data, size);
  t_dictionary *d = nullptr;
  if (dictionary_read("fuzz.yoldefaults", folder, &d) == 0 && d) defaults_defineall(d);
  if (d) object_free(d);
  t_object *x = defaults_getinstance();
  t_dictionary *root = nullptr, *sub = nullptr;
  if (preferences_restore(x, "fuzz.yoldefaults", gensym(DEFAULTS_KEY), folder, &root, &sub) == 0) {
    preferences_savefile(x, gensym(DEFAULTS_KEY), "fuzz.yoldefaults", folder,
                         PREFERENCES_SAVE_ALL | PREFERENCES_SAVE_CHANGED);
    fuzzsupport::drop_placeholders(x, sub);
    object_free(root);
  }
  return 0;
}
