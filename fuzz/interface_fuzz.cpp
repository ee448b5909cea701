// Reads arbitrary bytes as an interface file: when the JSON text parses and holds an "interface"
// dictionary, its commands, menus, menu bar and toolbars are built, the menus are updated and every
// entry is chosen once. Whatever the file says, building must end and never touch memory it does
// not own.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "obj/console.h"
#include "obj/kernel_init.h"
#include "yol/ext_atomarray.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_internals.h"
#include "yol/ext_jpatcherlib.h"
#include "yol/ext_json.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/jmenu.h"

namespace {

void start() {
  kernel_init_base();
  internals_init();
  jpatcherlib_init();
  jmenu_init();
  console_setsink(fuzzsupport::quiet, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool started = (start(), true);
  (void)started;
  const std::string text(reinterpret_cast<const char *>(data), size);
  t_jsonreader *reader = jsonreader_new();
  t_atom result;
  if (jsonreader_parse(reader, text.c_str(), &result) == 0) {
    auto *o = static_cast<t_object *>(atom_getobj(&result));
    t_object *interface = nullptr;
    if (o && object_classname(o) == gensym("dictionary") &&
        dictionary_getdictionary(reinterpret_cast<t_dictionary *>(o), gensym("interface"), &interface) == 0 &&
        interface && object_classname(interface) == gensym("dictionary")) {
      jmenu_interface_fromdictionary(reinterpret_cast<t_dictionary *>(interface));
      for (t_uint32 id = 1; id < 64; ++id) {
        if (t_jmenuitem *item = jmenuitem_fromid(id)) jmenu_update(item->menu, nullptr);
        jmenu_process(id, nullptr);
      }
    }
    fuzzsupport::release(o);
  }
  object_free(reader);
  return 0;
}
