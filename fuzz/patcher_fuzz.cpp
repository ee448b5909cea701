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

namespace {

t_object *build(t_dictionary *pd) {
  t_atom a;
  atom_setobj(&a, pd);
  auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
  loadbang_clearqueue();
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzsupport::start_patchers();
  g_yol_savewatchpoints = 1;  // the cords' watchpoints are written back and read again
  t_jsonreader *r = jsonreader_new();
  t_atom top;
  atom_setobj(&top, nullptr);
  const t_yol_err err =
      jsonreader_parse_len(r, reinterpret_cast<const char *>(data), static_cast<t_atom_long>(size), &top);
  object_free(r);
  if (err != 0) return 0;
  auto *o = static_cast<t_object *>(atom_getobj(&top));
  t_object *pd = nullptr;
  if (o && object_classname(o) == gensym("dictionary") &&
      dictionary_getdictionary(reinterpret_cast<t_dictionary *>(o), gensym("patcher"), &pd) == 0 && pd &&
      object_classname(pd) == gensym("dictionary")) {
    if (t_object *p = build(reinterpret_cast<t_dictionary *>(pd))) {
      yol_tick();
      t_dictionary *written = dictionary_new();
      jpatcher_appendtodictionary(p, written);
      object_free(p);
      t_object *again = nullptr;
      if (dictionary_getdictionary(written, gensym("patcher"), &again) == 0 && again)
        if (t_object *q = build(reinterpret_cast<t_dictionary *>(again))) object_free(q);
      object_free(written);
    }
    // The same text as a file's own text: the loader gives up each entry as soon as it is built
    // (the plain cords before the boxes are made).
    loadbang_suspend();
    if (auto *q = static_cast<t_object *>(
            lowload_jpatcher_frombuffer(reinterpret_cast<const char *>(data), static_cast<t_atom_long>(size))))
      object_free(q);
    loadbang_clearqueue();
    loadbang_resume();
  }
  fuzzsupport::release(o);
  return 0;
}
