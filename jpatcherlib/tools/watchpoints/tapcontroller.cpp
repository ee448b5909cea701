// The Watchpoints window (class "tapcontroller", one): a locked patcher holding one "tapviewer" box,
// the owner of its view, its place (the preference "tapwindow_rect") and its column widths (kept in
// "tapwindow.yolpref").
#include "tools/tool_prefs.h"
#include "tools/tool_window.h"
#include "tools/watchpoints/watchpoints_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_preferences.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/jdataview.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_api.h"

namespace {

t_class *s_class = nullptr;
t_tapcontroller *s_controller = nullptr;

// The window's place, kept between windows and in the preferences.
t_rect s_rect{300, 100, 380, 400};

constexpr const char *kPrefFile = "tapwindow.yolpref";

struct Names {
  t_symbol *owner, *vis;
};
const Names &names() {
  static const Names n{gensym("owner"), gensym("vis")};
  return n;
}

t_object *obj(t_tapcontroller *x) { return &x->ob; }

// The data view of the window's own viewer, while both live.
t_object *dataview(t_tapcontroller *x) {
  t_tapviewer *v = tapviewer_get();
  return v && x->viewer && reinterpret_cast<t_object *>(v) == x->viewer ? v->dv : nullptr;
}

t_object *firstview(t_tapcontroller *x) { return x->patcher ? jpatcher_get_firstview(x->patcher) : nullptr; }

// The view's rectangle becomes the window's.
void keep_rect(t_object *view) { toolwindow_viewplace(view, &s_rect); }

void make_patcher(t_tapcontroller *x) {
  x->patcher = toolwindow_newpatcher(obj(x), s_rect, {"Watchpoints", {1., 1., 1., 1.}, "\"\"", nullptr});
  if (!x->patcher) return;
  t_symbol *font = preferences_getsym("system_fontname");
  if (!font || !font->s_name[0]) font = gensym("Arial");
  x->viewer = toolwindow_newbox(obj(x), x->patcher, "tapviewer",
                                "@patching_rect %.6f %.6f %.6f %.6f @fontname \"%s\" \t\t@fontsize 14. "
                                "@rowheight 21. @frgba .97 .97 .89 1.0 @brgba 1.0 1.0 1.0 1.0",
                                0., 0., s_rect.width, s_rect.height, font->s_name);
}

void tapcontroller_free(t_tapcontroller *x) {
  if (s_controller == x) s_controller = nullptr;
  toolwindow_free(obj(x), &x->patcher, {&x->viewer});
  if (x->widths) object_free(x->widths);
  x->widths = nullptr;
}

// The box or the patcher goes away: with the patcher the window ends, keeping its place.
void tapcontroller_notify(t_tapcontroller *x, t_symbol *, t_symbol *msg, void *sender, void *) {
  switch (toolwindow_freeing(msg, sender, x->patcher, x->viewer)) {
    case t_toolwindow_part::box:
      toolwindow_letgo(obj(x), {&x->viewer});
      break;
    case t_toolwindow_part::patcher:
      keep_rect(firstview(x));
      toolwindow_patchergone(obj(x), &x->patcher, {&x->viewer});
      object_free(x);
      break;
    case t_toolwindow_part::other:
      break;
  }
}

// The view is being hidden: the column widths are kept, in the preferences folder too.
void tapcontroller_patcherview_invis(t_tapcontroller *x, t_object *view) {
  keep_rect(view);
  t_object *dv = dataview(x);
  if (!dv) return;
  if (x->widths) object_free(x->widths);
  x->widths = nullptr;
  jdataview_savecolumnwidths(dv, &x->widths);
  if (x->widths) preferences_writedictionary(x->widths, kPrefFile);
}

// Every command asked of the window is enabled.
void *tapcontroller_updatecommand(t_tapcontroller *x, t_symbol *s, t_atom_long *handled) {
  if (handled) *handled = 1;
  return toolwindow_always(obj(x), s);
}

// The widths of the preferences folder's file; a file that is no dictionary is reported.
t_dictionary *read_widths() {
  return toolprefs_readdictionary(kPrefFile, "the Watchpoints window's columns keep their widths");
}

t_tapcontroller *tapcontroller_new() {
  auto *x = static_cast<t_tapcontroller *>(object_alloc(s_class));
  if (!x) return nullptr;
  make_patcher(x);
  x->widths = read_widths();
  return x;
}

// ---- The preference ----

t_yol_err get_rect(t_object *, t_object *, t_atom_long *argc, t_atom **argv) {
  t_rect r = s_rect;
  toolwindow_viewplace(s_controller ? firstview(s_controller) : nullptr, &r);
  return toolprefs_putrect(r, argc, argv);
}
t_yol_err set_rect(t_object *, t_object *, t_atom_long argc, t_atom *argv) {
  return toolprefs_takeplace(&s_rect, argc, argv);
}

// The rows of every watchpoint made from now on, and the whole list redrawn when tracing changes.
void redraw_list() {
  t_tapcontroller *x = s_controller;
  if (x && firstview(x))
    if (t_object *dv = dataview(x)) jdataview_redrawrow(dv, nullptr);
}

}  // namespace

t_tapcontroller *tapcontroller_get() { return s_controller; }

void tapcontroller_initclass() {
  if (s_class) return;
  t_class *c = class_new("tapcontroller", nullptr, yol_method(tapcontroller_free), sizeof(t_tapcontroller),
                         nullptr, 0);
  toolwindow_addmethods(c, {
                               {"notify", yol_method(tapcontroller_notify)},
                               {"patcherview_invis", yol_method(tapcontroller_patcherview_invis)},
                               {"updatecommand", yol_method(tapcontroller_updatecommand)},
                           });
  class_register(CLASS_NOBOX, c);
  s_class = c;
  preferences_define("tapwindow_rect", "atom", "Wiretap Window Location", "rect", "Windows", 0,
                     yol_method(get_rect), yol_method(set_rect), PREFERENCES_INVISIBLE);
}

YOL_BEGIN_C

void tapwindow_initclass(void) {
  tapviewer_initclass();
  tapcontroller_initclass();
  const t_wiretap_uihooks hooks{[](t_wiretap *w) { tapviewer_addwiretap(w, nullptr); }, redraw_list};
  wiretap_setuihooks(&hooks);
  gensym("tapcontroller_show")->s_thing =
      reinterpret_cast<t_object *>(reinterpret_cast<void *>(tapcontroller_show));
}

void tapcontroller_show(void) {
  if (!s_class) return;
  if (!s_controller) s_controller = tapcontroller_new();
  t_tapcontroller *x = s_controller;
  if (!x || !x->patcher) return;
  if (!firstview(x) && x->widths)
    if (t_object *dv = dataview(x)) jdataview_restorecolumnwidths(dv, x->widths);
  object_method(x->patcher, names().vis);
  if (t_object *view = firstview(x)) object_attr_setobj(view, names().owner, obj(x));
}

YOL_END_C
