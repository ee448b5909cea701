// Client windows of the font panel: window classes (the console, the inspector, the text editor)
// whose font the panel edits. Their font attributes keep their values themselves, one value per
// client class.
#include "obj/selectorcall.h"
#include "tools/fontpanel/fontpanel_internal.h"
#include "tools/tool_prefs.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

// Gives a window class the attributes and two commands that connect it to the font panel.
// showfontpanel asks the window for its fonttarget, which answers with the window itself, passes
// that to the panel with set and then shows the panel. The font lives in the window's own
// attributes; fontpanel_clientwindow_setfontinfo stores into them and then notifies the panel, and
// fontpanel_clientwindow_getfontinfo reads them back.
constexpr t_atom_long kReadOnly = ATTR_SET_OPAQUE | ATTR_SET_OPAQUE_USER;

t_yol_err fonttarget_get(t_object *x, t_object *, t_atom_long *argc, t_atom **argv) {
  t_atom *a = toolprefs_oneatom(argc, argv);
  if (!a) return YOL_ERR_GENERIC;
  atom_setobj(a, x);
  return YOL_ERR_NONE;
}

t_yol_err isclient_get(t_object *, t_object *, t_atom_long *argc, t_atom **argv) {
  t_atom *a = toolprefs_oneatom(argc, argv);
  if (!a) return YOL_ERR_GENERIC;
  atom_setlong(a, 1);
  return YOL_ERR_NONE;
}

t_atom_long always(t_object *, t_symbol *) { return 1; }

t_ptr_int showfontpanel(t_object *x, t_symbol *, void *, void *, void *) {
  t_object *panel = fontpanel_getinstance();
  if (!panel) return 1;
  // These start as 0 and null, so set is sent an empty list if the getter fills in nothing.
  t_atom_long argc = 0;
  t_atom *argv = nullptr;
  object_attr_getvalueof(x, gensym("fonttarget"), &argc, &argv);
  object_method(panel, gensym("set"), reinterpret_cast<void *>(static_cast<t_ptr_int>(argc)), argv, x);
  // The getter's array belongs to this method, so it is freed only after set has returned.
  sysmem_freeptr(argv);
  object_method(panel, gensym("show"));
  return 1;
}

t_ptr_int hidefontpanel(t_object *, t_symbol *, void *, void *, void *) {
  // The sending window is not looked at: any client window hides the one shared panel.
  if (t_object *panel = fontpanel_getinstance()) object_method(panel, gensym("hide"));
  return 1;
}

}  // namespace

YOL_BEGIN_C

void fontpanel_clientwindow_initclass(t_class *c) {
  if (!c) return;
  class_addattr(
      c, attribute_new("fonttarget", gensym("object"), kReadOnly, yol_method(fonttarget_get), nullptr));
  class_addattr(c, attribute_new("fontname", gensym("symbol"), 0, nullptr, nullptr));
  class_addattr(c, attribute_new("fontface", gensym("char"), 0, nullptr, nullptr));
  class_addattr(c, attribute_new("fontsize", gensym("float64"), 0, nullptr, nullptr));
  class_addattr(c, attribute_new("fontcolor", gensym("float64"), 0, nullptr, nullptr));
  class_addattr(c, attribute_new("fontpanel_isclientwindow", gensym("char"), kReadOnly,
                                 yol_method(isclient_get), nullptr));
  class_addcommand(c, yol_method(showfontpanel), yol_method(always), nullptr, "showfontpanel");
  class_addcommand(c, yol_method(hidefontpanel), yol_method(always), nullptr, "hidefontpanel");
}

void fontpanel_clientwindow_setfontinfo(t_object *window, t_symbol *name, double size, t_atom_long face) {
  if (!window) return;
  // A null name is stored as the empty symbol, so the attribute is handed a symbol either way.
  object_attr_setsym(window, gensym("fontname"), name ? name : gensym(""));
  object_attr_setfloat(window, gensym("fontsize"), size);
  object_attr_setchar(window, gensym("fontface"), static_cast<char>(face));
  // Comes last, so that name, size and face are all stored before the panel is told.
  fontpanel::client_font_changed(window);
}

void fontpanel_clientwindow_getfontinfo(t_object *window, t_symbol **name, double *size, t_atom_long *face) {
  // Each out pointer may be null and is then skipped. Without a window the results are null, 0 and
  // 0.
  if (name) *name = window ? object_attr_getsym(window, gensym("fontname")) : nullptr;
  if (size) *size = window ? object_attr_getfloat(window, gensym("fontsize")) : 0;
  if (face) *face = window ? object_attr_getchar(window, gensym("fontface")) : 0;
}

YOL_END_C
