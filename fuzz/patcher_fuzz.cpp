// Reads arbitrary bytes as a patcher file: when the JSON text parses and holds a "patcher"
// dictionary, a patcher is built from it, its queued work runs (parameter registrations, the preset
// boxes' links), it is written back to a dictionary (the cords' watchpoints with it), built again
// from what was written, and both are freed. Whatever the boxes, cords and settings say, building
// must end, never touch memory it does not own, and leave nothing behind. The text is also loaded
// as a file's own text, whose entries the loader gives up as it builds.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "obj/console.h"
#include "fuzz_support.h"
#include "obj/kernel_init.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomarray.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_internals.h"
#include "yol/ext_jpatcherlib.h"
#include "yol/ext_json.h"
#include "yol/ext_loadbang.h"
#include "yol/ext_loader.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_preferences.h"
#include "yol/ext_sched.h"
#include "yol/ext_symbol.h"
#include "yol/jpatcher_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzsupport::start_patchers();
  g_yol_savewatchpoints = 1;  // the cords' watchpoints are written back and read again
  if (fuzzsupport::with_patcher_file(data, size, [](t_object *) {})) {
    // The same text as a file's own text: the loader gives up each entry as soon as it is built
    // (the plain cords before the boxes are made).
    loadbang_suspend();
    if (auto *q = static_cast<t_object *>(
            lowload_jpatcher_frombuffer(reinterpret_cast<const char *>(data), static_cast<t_atom_long>(size))))
      object_free(q);
    loadbang_clearqueue();
    loadbang_resume();
  }
  return 0;
}
