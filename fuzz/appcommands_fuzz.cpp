// Reads arbitrary bytes as message text for the application's commands: each line goes to a fresh
// menubar object when it is one of its script messages, else to the application receiver object
// when it is one of its command messages ("definecommand", "lookupcommand", "shortcut"); then the menubar is
// switched on and off and writes its script back. Whatever the lines say, nothing may touch memory it does
// not own, and the bar comes back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "yol/ext_appcommands.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_qelem.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmenu.h"
#include "yol/ext_yolapp.h"
#include "yol/jmenu.h"

namespace {

void start() {
  fuzzsupport::start_patchers();
  yolapp_receiver_init();
  menubar_initclass();
  jmenu_init();
  short folder = 0;
  char name[MAX_FILENAME_CHARS];
  if (path_frompathname(YOL_INTERFACE_DIR "/yolinterface.json", &folder, name) == 0)
    jmenu_interface_fromfile(name, folder);
}

const std::set<std::string> &script_messages() {
  static const std::set<std::string> s = {"about",     "apple",    "open",       "newitem",   "saveas",
                                          "closeitem", "file",     "edit",       "menutitle", "item",
                                          "checkitem", "markitem", "enableitem", "end"};
  return s;
}

const std::set<std::string> &yol_messages() {
  static const std::set<std::string> s = {"definecommand", "lookupcommand", "shortcut"};
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool started = (start(), true);
  (void)started;
  if (size == 0) return 0;
  t_atom count;
  atom_setlong(&count, data[0] % 80);
  auto *x = static_cast<t_object *>(object_new_typed(CLASS_BOX, gensym("menubar"), 1, &count));
  if (!x) return 0;
  std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
  auto *b = static_cast<t_binbuf *>(binbuf_new());
  char *t = text.data();
  binbuf_text(b, &t, static_cast<t_atom_long>(text.size()));
  t_atom_long index = 0, offset = 0;
  std::vector<t_atom> line;
  t_atom a;
  t_object *yol = gensym("yol")->s_thing;
  for (;;) {
    const bool more = binbuf_getatom(b, &index, &offset, &a) == 0;
    if (more && a.a_type != A_SEMI && a.a_type != A_COMMA) {
      line.push_back(a);
      continue;
    }
    if (!line.empty() && line[0].a_type == A_SYM) {
      t_symbol *sel = atom_getsym(&line[0]);
      const auto argc = static_cast<t_atom_long>(line.size() - 1);
      t_atom result;
      if (script_messages().count(sel->s_name))
        typedmess(x, sel, argc, line.data() + 1);
      else if (yol_messages().count(sel->s_name))
        object_method_typed(yol, sel, argc, line.data() + 1, &result);
    }
    line.clear();
    if (!more) break;
  }
  freeobject(reinterpret_cast<t_object *>(b));
  const t_atom_long before = sysmenu_barcount();
  t_atom n;
  atom_setlong(&n, 1);
  typedmess(x, gensym("int"), 1, &n);
  sched_dequeue();
  auto *saved = static_cast<t_binbuf *>(binbuf_new());
  object_method(x, gensym("save"), saved);
  freeobject(reinterpret_cast<t_object *>(saved));
  object_free(x);  // switches off first
  if (sysmenu_barcount() != before) std::abort();
  return 0;
}
