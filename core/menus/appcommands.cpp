// The application receiver object's commands: the patcher key commands, the shortcut list, the
// commands that open or arrange windows, and the registration of every command message, those of
// the menu model included.
#include <cstring>
#include <vector>

#include "obj/atom_internal.h"
#include "obj/class_internal.h"
#include "obj/selectorcall.h"
#include "yol/ext_appcommands.h"
#include "yol/ext_atom.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_filedialog.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_keyboard.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jmenu_app.h"

// The menu model's commands: present when the menu model is linked in (the program has it).
#pragma weak yol_updatecommand
#pragma weak yol_updatemenu
#pragma weak yol_listcolors
#pragma weak yol_listtemplates
#pragma weak yol_listeditors
#pragma weak yol_listextras
#pragma weak yol_listclippings
#pragma weak yol_listwindows
#pragma weak yol_editor
#pragma weak yol_extra
#pragma weak yol_window
#pragma weak yol_minimizeall
#pragma weak yol_hidesubs

// The windows' and the tool windows' calls, when they are linked in.
extern "C" void sysabout_show(t_atom_long show) __attribute__((weak));
extern "C" t_symbol *jwind_nextuntitled(void) __attribute__((weak));
extern "C" void jed_open(void) __attribute__((weak));
extern "C" t_atom_long jwind_getcount(void) __attribute__((weak));
extern "C" t_object *jwind_getat(t_atom_long index) __attribute__((weak));

namespace {

// ---- Patcher key commands ----

t_hashtab *s_commands = nullptr;  // context -> (key -> record)

t_symbol *symbol_or_empty(const t_atom *a) { return atom_gettype(a) == A_SYM ? atom_getsym(a) : gensym(""); }

t_hashtab *context_table(t_symbol *context, bool make) {
  if (!s_commands) {
    if (!make) return nullptr;
    s_commands = hashtab_new(0);
    if (!s_commands) return nullptr;
  }
  t_object *inner = nullptr;
  if (hashtab_lookup(s_commands, context, &inner) == YOL_ERR_NONE && inner)
    return reinterpret_cast<t_hashtab *>(inner);
  if (!make) return nullptr;
  t_hashtab *t = hashtab_new(0);
  if (!t) return nullptr;
  hashtab_readonly(t, 1);
  hashtab_flags(t, CONTAINER_FLAG_DATA);  // records are never freed
  hashtab_store(s_commands, context, &t->ob);
  return t;
}

// ---- The shortcut list ----

std::vector<t_shortcut_entry> *s_shortcuts = nullptr;
constexpr size_t kShortcutText = 1024;

// ---- Windows ----

t_mclass *loaded_class(const char *name) { return class_getifloaded(CLASS_NOBOX, gensym(name)); }

// "newtext", "runtime_newtext": an empty text editor window titled with the next untitled name.
void *yol_newtext(void *, t_symbol *, t_atom_long, t_atom *) {
  if (!loaded_class("jed")) return nullptr;
  void *editor = object_new(CLASS_NOBOX, gensym("jed"), nullptr, 0);
  if (editor && jwind_nextuntitled) object_attr_setsym(editor, gensym("title"), jwind_nextuntitled());
  return nullptr;
}

// "openastext": the open dialog, then the chosen file as text in a text editor window.
void *yol_openastext(void *, t_symbol *, t_atom_long, t_atom *) {
  if (loaded_class("jed") && jed_open) jed_open();
  return nullptr;
}

void *yol_about(void *, t_symbol *, t_atom_long, t_atom *) {
  if (sysabout_show) sysabout_show(1);
  return nullptr;
}

// "preferences": the inspector on the receiver itself, whose attributes are the options.
void *yol_preferences(void *x, t_symbol *, t_atom_long, t_atom *) {
  if (loaded_class("singleinspector")) object_new(CLASS_NOBOX, gensym("singleinspector"), x);
  return nullptr;
}

void *yol_closeall(void *, t_symbol *, t_atom_long, t_atom *) {
  t_mclass *c = loaded_class("jwind");
  method closeall = c ? class_method(c, gensym("closeall")) : nullptr;
  if (closeall) selector_call<t_atom_long (*)(void *, void *)>(closeall, nullptr, nullptr);
  return nullptr;
}

// "bringalltofront": every window to the front, the first of the list last, so that it ends on top.
void *yol_bringalltofront(void *, t_symbol *, t_atom_long, t_atom *) {
  if (!jwind_getcount || !jwind_getat) return nullptr;
  for (t_atom_long i = jwind_getcount() - 1; i >= 0; --i)
    if (t_object *w = jwind_getat(i)) object_method(w, gensym("bringtofront"));
  return nullptr;
}

void *yol_setoption(void *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  menu_setoption(x, s, argc, argv);
  return nullptr;
}

// What stands in for a command of the menu model when it is not linked in.
void *no_menus(void *) { return nullptr; }
t_yol_err no_menus_result(void *, t_symbol *, t_atom_long, t_atom *, t_atom *) { return 0; }

template <typename F>
method either(F *real, method fallback) {
  return real ? yol_method(real) : fallback;
}

}  // namespace

YOL_BEGIN_C

t_uint8 g_yol_enableoverdrive = 1;
t_uint8 g_yol_enableresume = 1;

// ---- Patcher key commands ----

void *yol_definecommand(void *, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc < 3 || !argv) return nullptr;
  t_symbol *key = symbol_or_empty(argv);
  t_symbol *context = symbol_or_empty(argv + 1);
  auto *record = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(argc) * sizeof(t_atom)));
  if (!record) return nullptr;
  atom_setlong(record, argc - 3);
  atom_setlong(record + 1, 0);
  std::memcpy(record + 2, argv + 2, static_cast<size_t>(argc - 2) * sizeof(t_atom));
  t_hashtab *t = context_table(context, true);
  if (!t) {
    sysmem_freeptr(record);
    return nullptr;
  }
  // A record replaced by a later definition is kept: a caller may still hold it.
  hashtab_store(t, key, reinterpret_cast<t_object *>(record));
  return nullptr;
}

t_yol_err yol_lookupcommand(void *, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *result) {
  if (!result) return 0;
  atom_setsym(result, gensym(""));
  if (!s_commands || argc < 2 || !argv) return 0;
  t_hashtab *t = context_table(symbol_or_empty(argv), false);
  t_object *record = nullptr;
  if (t && hashtab_lookup(t, symbol_or_empty(argv + 1), &record) == YOL_ERR_NONE && record)
    atom_setobj(result, record);
  return 0;
}

// ---- The shortcut list ----

void shortcut_init(void) {
  if (!s_shortcuts) s_shortcuts = new std::vector<t_shortcut_entry>();  // never freed
}

void shortcut_addentry(const t_atom *key, t_atom_long count, t_atom *atoms) {
  if (!key) return;
  shortcut_init();
  char text[kShortcutText] = "";
  if (count > 0 && atoms) atoms_totext_bounded(text, sizeof text, count, atoms);
  s_shortcuts->push_back({*key, gensym(text)});
}

t_atom_long shortcut_findbymatch(const t_shortcut_entry *entry, const t_atom *atom) {
  return entry && atom && atom_equal(&entry->key, atom) ? 1 : 0;
}

t_atom_long shortcut_interrogate(const char *text, t_symbol **result) {
  if (!s_shortcuts || !text) return 0;
  t_atom first;
  short count = 1;  // only the first atom is used
  text_toatoms(text, &count, &first);
  if (count < 1) return 0;
  for (const t_shortcut_entry &e : *s_shortcuts) {
    if (!shortcut_findbymatch(&e, &first)) continue;
    if (result) *result = e.message;
    return 1;
  }
  return 0;
}

void *yol_shortcut(void *, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc >= 2 && argv) shortcut_addentry(argv, argc - 1, argv + 1);
  return nullptr;
}

// ---- Registration ----

#define M(fn, sel, ...) class_addmethod(c, yol_method(fn), sel __VA_OPT__(, ) __VA_ARGS__, 0)
#define MENUS(fn, sel, type) class_addmethod(c, either(fn, yol_method(no_menus)), sel, type, 0)

void yolapp_addcommands(t_class *c) {
  M(yol_newtext, "newtext", A_GIMME);
  M(yol_newtext, "runtime_newtext", A_GIMME);
  M(yol_about, "about", A_GIMME);
  M(yol_openastext, "openastext", A_GIMME);
  M(yol_preferences, "preferences", A_GIMME);
  M(yol_closeall, "closeall", A_GIMME);
  M(yol_bringalltofront, "bringalltofront", A_GIMME);
  M(yol_shortcut, "shortcut", A_GIMME);
  M(yol_definecommand, "definecommand", A_GIMME);
  M(yol_lookupcommand, "lookupcommand", A_GIMMEBACK);
  M(yol_setoption, "setoption", A_GIMME);
  MENUS(yol_hidesubs, "hidesubs", A_GIMME);
  MENUS(yol_minimizeall, "minimizeall", A_GIMME);
  MENUS(yol_editor, "editor", A_GIMME);
  class_addmethod(c, either(yol_extra, yol_method(no_menus_result)), "extra", A_GIMMEBACK, 0);
  class_addmethod(c, either(yol_window, yol_method(no_menus_result)), "window", A_GIMMEBACK, 0);
  MENUS(yol_updatecommand, "updatecommand", A_CANT);
  MENUS(yol_updatemenu, "updatemenu", A_CANT);
  MENUS(yol_listtemplates, "listtemplates", A_CANT);
  MENUS(yol_listcolors, "listcolors", A_CANT);
  MENUS(yol_listeditors, "listeditors", A_CANT);
  MENUS(yol_listextras, "listextras", A_CANT);
  MENUS(yol_listclippings, "listclippings", A_CANT);
  MENUS(yol_listwindows, "listwindows", A_CANT);
}

#undef M
#undef MENUS

YOL_END_C
