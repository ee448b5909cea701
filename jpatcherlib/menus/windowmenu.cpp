// The window menu: the update of a native menu for the front window before it opens, the list of
// open windows as generated items sorted by title, and bringing the window of a chosen item to
// front.
#include <algorithm>
#include <cstring>
#include <vector>

#include "menus/jmenu_app_internal.h"
#include "obj/selectorcall.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_keyboard.h"
#include "yol/ext_object.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"

// The window objects' queries, when the windows are linked in.
extern "C" t_atom_long jwind_canclose(t_object *window) __attribute__((weak));
extern "C" t_object *jwind_getactive(void) __attribute__((weak));

namespace {

constexpr t_fourcc kJmenTag = YOL_FOURCC('j', 'm', 'e', 'n');
constexpr size_t kTitleSize = 512;

struct Names {
  t_symbol *window, *owner, *close, *selectwindow, *windowmenu, *windowsubmenu, *getassoc, *getwind, *title,
      *listwindow, *visible, *movetomainscreen, *bringtofront, *patcher, *parentpatcher, *invis, *update,
      *jwind, *iterate, *withnativehandle;
};
Names s_names;
bool s_linked = false;

t_class *s_itemclass = nullptr;
std::vector<t_windowitem *> s_list;  // the window list built last, with its items
method s_withnativehandle = nullptr;
t_interface_frontwindowfn s_frontwindow = nullptr;

const Names &names() {
  windowmenu_linkfunctions();
  return s_names;
}

t_object *assoc_of(t_object *window) {
  method fn = zgetfn(window, names().getassoc);
  return fn ? static_cast<t_object *>(selector_call<void *(*)(t_object *)>(fn, window)) : nullptr;
}

method jwind_classmethod(t_symbol *name) {
  t_class *c = class_findbyname(CLASS_NOBOX, names().jwind);
  return c ? class_method(c, name) : nullptr;
}

void free_list() {
  for (t_windowitem *item : s_list) object_free(item);
  s_list.clear();
}

}  // namespace

void windowmenu_linkfunctions() {
  if (s_linked) return;
  s_linked = true;
  Names &n = s_names;
  n.window = gensym("window");
  n.owner = gensym("owner");
  n.close = gensym("close");
  n.selectwindow = gensym("selectwindow");
  n.windowmenu = gensym("windowmenu");
  n.windowsubmenu = gensym("windowsubmenu");
  n.getassoc = gensym("getassoc");
  n.getwind = gensym("getwind");
  n.title = gensym("title");
  n.listwindow = gensym("listwindow");
  n.visible = gensym("visible");
  n.movetomainscreen = gensym("movetomainscreen");
  n.bringtofront = gensym("bringtofront");
  n.patcher = gensym("patcher");
  n.parentpatcher = gensym("parentpatcher");
  n.invis = gensym("invis");
  n.update = gensym("update");
  n.jwind = gensym("jwind");
  n.iterate = gensym("iterate");
  n.withnativehandle = gensym("withnativehandle");
}

YOL_BEGIN_C

// ---- Window items ----

void windowitem_initclass(void) {
  if (s_itemclass) return;
  t_class *c = class_new("windowitem", nullptr, nullptr, sizeof(t_windowitem), nullptr, 0);
  class_register(CLASS_NOBOX, c);
  s_itemclass = c;
}

t_windowitem *windowitem_new(t_object *window, t_ptr_int data) {
  windowitem_initclass();
  auto *x = static_cast<t_windowitem *>(object_alloc(s_itemclass));
  if (!x) return nullptr;
  x->window = window;
  x->data = data;
  return x;
}

void windowitem_setdata(t_windowitem *x, t_ptr_int data) {
  if (x) x->data = data;
}

char *windowitem_makemenutitle(t_windowitem *x, char *buffer) {
  t_symbol *title = x && x->window ? object_attr_getsym(x->window, names().title) : nullptr;
  strncpy_zero(buffer, title && title->s_name[0] ? title->s_name : "<untitled>", kTitleSize);
  return buffer;
}

t_atom_long windowitem_comparetitles(t_windowitem *a, t_windowitem *b) {
  char ta[kTitleSize], tb[kTitleSize];
  return std::strcmp(windowitem_makemenutitle(a, ta), windowitem_makemenutitle(b, tb)) <= 0 ? 1 : 0;
}

t_atom_long windowitem_matchdata(t_windowitem *x, t_ptr_int data) { return x && x->data == data ? 1 : 0; }

// ---- Windows ----

void interface_setfrontwindowfn(t_interface_frontwindowfn fn) { s_frontwindow = fn; }

t_object *interface_gettopwindow(void) {
  void *native = s_frontwindow ? s_frontwindow() : nullptr;
  if (!native) return nullptr;
  if (!s_withnativehandle) s_withnativehandle = jwind_classmethod(names().withnativehandle);
  if (!s_withnativehandle) return nullptr;  // looked up again next time
  return static_cast<t_object *>(selector_call<void *(*)(void *)>(s_withnativehandle, native));
}

t_atom_long windowlist_traverse(t_atom_long (*fn)(t_object *, void *, void *), void *arg) {
  method iterate = jwind_classmethod(names().iterate);
  if (!iterate || !fn) return 0;
  return selector_call<t_atom_long (*)(void *, void *, void *)>(iterate, nullptr,
                                                                reinterpret_cast<void *>(fn), arg);
}

// Every window's object first, then each hidden that shows a subpatcher: hiding changes no list
// being walked.
void windowlist_hidesubwindows(void) {
  std::vector<t_object *> shown;
  windowlist_traverse(
      [](t_object *assoc, void *list, void *) -> t_atom_long {
        static_cast<std::vector<t_object *> *>(list)->push_back(assoc);
        return 0;
      },
      &shown);
  for (t_object *assoc : shown) windowlist_hideifsubwindow(assoc);
}

t_atom_long windowlist_hideifsubwindow(t_object *assoc) {
  if (!assoc) return 0;
  t_object *patcher = object_attr_getobj(assoc, names().patcher);
  if (patcher && object_attr_getobj(patcher, names().parentpatcher)) object_method(assoc, names().invis);
  return 0;
}

// ---- The update before a menu opens ----

void interface_setmenus_default(void) {
  jmenu_command_enableall_fortarget(names().owner, 0);
  jmenu_command_enableall_fortarget(names().window, 0);
}

void interface_setmenus_forwindow(t_object *window, t_sysmenu *menu) {
  const Names &n = names();
  t_object *target = jmenu_gettargetwind();
  if (!target) target = window;
  t_jmenu *def = nullptr;
  method update = nullptr;
  if (menu) {
    def = reinterpret_cast<t_jmenu *>(sysmenu_getreference(menu, kJmenTag));
    if (!def) return;
    update = zgetfn(&def->ob, n.update);
  }
  t_object *assoc = nullptr;
  if (target) {
    jmenu_command_enableall_fortarget(n.window, 1);
    assoc = assoc_of(target);
    jmenu_command_enable(n.close, jwind_canclose ? (jwind_canclose(target) != 0) : 1);
    jmenu_command_enable(n.selectwindow, !jwind_getactive || jwind_getactive() != target);
  } else {
    interface_setmenus_default();
  }
  if (update) selector_call<void *(*)(t_jmenu *, t_object *)>(update, def, assoc);
  if (def && (def->name == n.windowmenu || def->name == n.windowsubmenu))
    jmenu_command_invalidate(n.window, nullptr, nullptr);
}

void *yol_updatemenu(t_yolobject *, t_sysmenu *menu) {
  interface_setmenus_forwindow(interface_gettopwindow(), menu);
  return nullptr;
}

// ---- The window list ----

t_atom_long interface_addwindow(t_object *assoc, void *, void *) {
  const Names &n = names();
  if (assoc && object_attr_getlong(assoc, n.listwindow) && object_attr_getlong(assoc, n.visible))
    if (t_windowitem *item = windowitem_new(assoc, 0)) s_list.push_back(item);
  return 0;
}

void interface_listwindows(t_jmenu *menu, t_jcommand *command) {
  free_list();
  jmenu_clearenums(menu, command);
  windowlist_traverse(interface_addwindow, nullptr);
  // Ascending by title; windows of one title keep the order they were visited in.
  std::stable_sort(s_list.begin(), s_list.end(), [](t_windowitem *a, t_windowitem *b) {
    return windowitem_comparetitles(b, a) == 0;  // b's title comes after a's: a first
  });
  for (t_windowitem *w : s_list) {
    char title[kTitleSize];
    t_jmenuitem *item = nullptr;
    jmenu_addenum2(menu, command, windowitem_makemenutitle(w, title), &item);
    if (item) item->datum = reinterpret_cast<t_ptr_int>(w->window);
  }
}

void *yol_listwindows(t_yolobject *, t_jmenu *menu, t_jcommand *command) {
  interface_listwindows(menu, command);
  return nullptr;
}

void interface_selectwindow_fromcmd(t_uint32 id) {
  const Names &n = names();
  t_jmenuitem *item = jmenuitem_fromid(id);
  if (!item || !item->datum) return;
  auto *assoc = reinterpret_cast<t_object *>(item->datum);
  t_object *window = nullptr;
  // A window's owner either stores the window through the pointer or answers it (the patcher view).
  if (method getwind = zgetfn(assoc, n.getwind)) {
    void *answer = selector_call<void *(*)(t_object *, t_object **)>(getwind, assoc, &window);
    if (!window) window = static_cast<t_object *>(answer);
  }
  if (!window) return;
  if (OptionKeyDown()) object_method(window, n.movetomainscreen);
  object_method(window, n.bringtofront);
}

t_yol_err yol_window(t_yolobject *, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *) {
  t_uint32 id = 0;
  if (jmenu_app_itemid(argc, argv, &id)) interface_selectwindow_fromcmd(id);
  return 0;
}

void *yol_hidesubs(t_yolobject *, t_symbol *, t_atom_long, t_atom *) {
  windowlist_hidesubwindows();
  return nullptr;
}

YOL_END_C
