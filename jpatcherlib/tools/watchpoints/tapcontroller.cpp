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
  t_symbol *free, *owner, *vis, *rect, *enablehscroll, *enablevscroll;
};
const Names &names() {
  static const Names n{gensym("free"), gensym("owner"),         gensym("vis"),
                       gensym("rect"), gensym("enablehscroll"), gensym("enablevscroll")};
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
void keep_rect(t_object *view) {
  double r[4];
  if (view && object_attr_getdouble_array(view, names().rect, 4, r) == 4)
    s_rect = t_rect{r[0], r[1], r[2], r[3]};
}

void make_patcher(t_tapcontroller *x) {
  t_dictionary *d = dictionary_sprintf(
      "@defrect %.6f %.6f %.6f %.6f @title Watchpoints @bgcolor %.6f %.6f %.6f %.6f @presentation 0 "
      "@toolbarid \"\"",
      s_rect.x, s_rect.y, s_rect.width, s_rect.height, 1., 1., 1., 1.);
  if (!d) return;
  t_atom a;
  atom_setobj(&a, d);
  x->patcher = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 1, &a));
  object_free(d);
  if (!x->patcher) return;
  jpatcher_set_locked(x->patcher, 1);
  object_attr_setchar(x->patcher, names().enablehscroll, 0);
  object_attr_setchar(x->patcher, names().enablevscroll, 0);
  object_attach_byptr_register(x, x->patcher, CLASS_NOBOX);
  t_symbol *font = preferences_getsym("system_fontname");
  if (!font || !font->s_name[0]) font = gensym("Arial");
  x->viewer =
      newobject_sprintf(x->patcher,
                        "@yolclass tapviewer @patching_rect %.6f %.6f %.6f %.6f @fontname \"%s\" "
                        "\t\t@fontsize 14. @rowheight 21. @frgba .97 .97 .89 1.0 @brgba 1.0 1.0 1.0 1.0",
                        0., 0., s_rect.width, s_rect.height, font->s_name);
  if (!x->viewer) {
    error("could not make tapviewer");
    return;
  }
  object_attach_byptr_register(x, x->viewer, CLASS_NOBOX);
}

void tapcontroller_free(t_tapcontroller *x) {
  if (s_controller == x) s_controller = nullptr;
  if (t_object *p = x->patcher) {
    toolwindow_disownviews(x->patcher, obj(x));
    if (x->viewer) object_detach_byptr(x, x->viewer);
    x->patcher = x->viewer = nullptr;
    object_detach_byptr(x, p);
    object_free(p);
  }
  if (x->widths) object_free(x->widths);
  x->widths = nullptr;
}

// The box or the patcher goes away: with the patcher the window ends, keeping its place.
void tapcontroller_notify(t_tapcontroller *x, t_symbol *, t_symbol *msg, void *sender, void *) {
  if (msg != names().free || !sender) return;
  if (sender == x->viewer) {
    object_detach_byptr(x, x->viewer);
    x->viewer = nullptr;
  } else if (sender == x->patcher) {
    keep_rect(firstview(x));
    if (x->viewer) object_detach_byptr(x, x->viewer);
    object_detach_byptr(x, x->patcher);
    x->patcher = x->viewer = nullptr;
    object_free(x);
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
void *tapcontroller_updatecommand(t_tapcontroller *, t_symbol *, t_atom_long *handled) {
  if (handled) *handled = 1;
  return reinterpret_cast<void *>(static_cast<t_ptr_int>(1));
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
  double v[4];
  if (t_object *view = s_controller ? firstview(s_controller) : nullptr;
      view && object_attr_getdouble_array(view, names().rect, 4, v) == 4)
    r = t_rect{v[0], v[1], v[2], v[3]};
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
  class_addmethod(c, yol_method(tapcontroller_notify), "notify", A_CANT, 0);
  class_addmethod(c, yol_method(tapcontroller_patcherview_invis), "patcherview_invis", A_CANT, 0);
  class_addmethod(c, yol_method(tapcontroller_updatecommand), "updatecommand", A_CANT, 0);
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
