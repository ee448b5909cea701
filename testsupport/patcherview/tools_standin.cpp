// Stand-ins for the font panel and the colour popup (see tools_standin.h).
#include "tools_standin.h"

#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/jpatcher_tools.h"

namespace yoltest {

namespace {

// Records what the patcher component asks of the font panel and the colour popup instead of
// opening windows. tools_standin clears the one shared record and installs kTools; its callbacks
// then fill that record, panel through the methods of a single object it hands out, colourpopup
// directly. The record is a function static, so a reference from an earlier call stays valid but
// sees it cleared.
ToolsStandin &state() {
  static ToolsStandin s;
  return s;
}

struct Panel {
  t_object ob;
};

void panel_set(Panel *, t_atom_long count, t_atom *atoms, t_object *view) {
  ToolsStandin &s = state();
  s.fontpanel.push_back("set");
  s.fontpanelset.clear();
  // Null atoms leave the list empty, whatever the count says.
  for (t_atom_long i = 0; atoms && i < count; ++i)
    s.fontpanelset.push_back(static_cast<t_object *>(atom_getobj(atoms + i)));
  s.fontpanelview = view;
}
void panel_show(Panel *) { state().fontpanel.push_back("show"); }
void panel_hide(Panel *) { state().fontpanel.push_back("hide"); }

t_object *panel() {
  static t_object *instance = nullptr;
  if (!instance) {
    // The class is looked up first, so a call after a failed allocation reuses it instead of
    // registering it twice.
    t_class *c = class_findbyname(gensym("nobox"), gensym("fontpanelstandin"));
    if (!c) {
      c = class_new("fontpanelstandin", nullptr, nullptr, sizeof(Panel), nullptr, 0);
      class_addmethod(c, yol_method(panel_set), "set", A_CANT, 0);
      class_addmethod(c, yol_method(panel_show), "show", A_CANT, 0);
      class_addmethod(c, yol_method(panel_hide), "hide", A_CANT, 0);
      class_register(gensym("nobox"), c);
    }
    instance = static_cast<t_object *>(object_alloc(c));
  }
  return instance;
}

void colourpopup(PatcherComponent &, t_atom_long count, t_atom *atoms) {
  ToolsStandin &s = state();
  ++s.colourpopups;
  s.colourpopup.clear();
  for (t_atom_long i = 0; atoms && i < count; ++i)
    s.colourpopup.push_back(static_cast<t_object *>(atom_getobj(atoms + i)));
}

const PatcherTools kTools = {panel, colourpopup};

}  // namespace

ToolsStandin &tools_standin() {
  state() = ToolsStandin{};
  patchertools_set(&kTools);
  return state();
}

void tools_standin_remove() { patchertools_set(nullptr); }

}  // namespace yoltest
