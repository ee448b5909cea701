// Reads arbitrary bytes as the preferences file into the options of the application receiver
// object, as the start-up does, then writes the options back. Whatever the file holds, each value
// goes through its option's setter; reading must end and never touch memory it does not own. The
// placeholders a run makes for names nobody defines are taken away after it, as are the calls the
// font options leave for the main thread.
#include "preferences_support.h"
#include "yol/ext_qelem.h"
#include "yol/ext_yolapp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const short folder = fuzzsupport::start_preferences([] { yolapp_receiver_init(); });
  fuzzsupport::write_preferences_file("fuzz.yolpref", data, size);
  t_object *x = reinterpret_cast<t_object *>(yolapp_receiver());
  t_dictionary *root = nullptr, *sub = nullptr;
  if (preferences_restore(x, "fuzz.yolpref", gensym("preferences"), folder, &root, &sub) == 0) {
    fuzzsupport::drop_placeholders(x, sub);
    object_free(root);
  }
  preferences_savefile(x, gensym("preferences"), "fuzz.yolpref", folder, 0);
  for (int i = 0; i < 4; ++i) sched_dequeue();
  return 0;
}
