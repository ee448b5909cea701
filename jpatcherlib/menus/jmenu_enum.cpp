// Generated entries: enumerated commands fill their places (or a submenu of their own) from their
// enumerator; folder listings, callback listings and symbol lists; the file table behind listed
// entries; folder watchers that regenerate a command when its folder changes.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "menus/jmenu_internal.h"
#include "yol/ext_class.h"
#include "yol/ext_filedialog.h"
#include "yol/ext_filetype.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysfile.h"

namespace {

// Watches one folder for a command.
struct t_jmenu_pathwatcher {
  t_object ob;
  t_jcommand *command;
  t_int16 path;
  t_int32 value;
  t_filewatcher *watcher;
};

constexpr int kMaxFolderDepth = 16;

void pathwatcher_filechanged(t_jmenu_pathwatcher *x, const char *, short) {
  if (x->command) jmenu_command_invalidate(x->command->message, nullptr, nullptr);
}

std::vector<t_jmenu *> references_of(t_jcommand *c) {
  std::vector<t_jmenu *> menus;
  for (t_atom_long i = 0, n = linklist_getsize(c->references); i < n; ++i)
    menus.push_back(static_cast<t_jmenu *>(linklist_getindex(c->references, i)));
  return menus;
}

// The menus of the command's references that regenerating it fills: not the submenus that its own
// entries show (a folder listing's subfolder menus, which the listing of their parent fills).
std::vector<t_jmenu *> places_of(t_jcommand *c) {
  std::vector<t_jmenu *> menus = references_of(c), shown;
  for (t_jmenu *m : menus)
    for (t_atom_long i = 0, n = jmenu_getitemcount(m); i < n; ++i)
      if (t_jmenuitem *item = jmenu_getitem(m, i); item && item->command == c && item->submenu)
        shown.push_back(item->submenu);
  std::erase_if(menus, [&](t_jmenu *m) { return std::find(shown.begin(), shown.end(), m) != shown.end(); });
  return menus;
}

t_jenum *jenum_new(t_symbol *name, t_int16 path, t_fourcc type, t_ptr_int datum) {
  auto *x = static_cast<t_jenum *>(object_alloc(jmenu_tables().enum_class));
  if (!x) return nullptr;
  x->name = name;
  x->path = path;
  x->type = type;
  x->datum = datum;
  return x;
}

// The folder menus being filled, outermost first: a subfolder whose menu is one of them is not
// listed again, so a folder holding one of its own name, or a link to itself, ends.
struct Listing {
  std::vector<t_jmenu *> open;
};

void list_folder(Listing &ls, t_jmenu *menu, t_jcommand *command, t_int16 path, t_atom_long flags,
                 t_jmenu_filterfn filter, t_atom_long typecategories, t_hashtab *files) {
  t_fourcc types[TYPELIST_MAXTYPES] = {0};
  short ntypes = 0;
  if (typecategories) typelist_make(types, typecategories, &ntypes);
  jmenu_clearcommands(menu, command);
  t_folderstate *folder = path_openfolder(path);
  if (!folder) return;
  ls.open.push_back(menu);
  char name[MAX_FILENAME_CHARS];
  t_int32 type = 0;
  while (path_foldernextfile(folder, &type, name, 0)) {
    if (name[0] == '.') continue;
    const t_fourcc t = static_cast<t_fourcc>(type);
    if (typecategories) {
      bool listed = false;
      for (short i = 0; i < ntypes; ++i) listed = listed || types[i] == t;
      if (!listed) {
        if (t != YOL_FOURCC('f', 'o', 'l', 'd') || !(flags & JMENU_ENUM_SUBFOLDERS)) continue;
        char subname[JMENU_LABELSIZE];
        snprintf_zero(subname, sizeof subname, "enumeratepath_%s", name);
        t_jmenu *sub = jmenu_lookup(gensym(subname));
        bool open = false;
        for (t_jmenu *m : ls.open) open = open || m == sub;
        if (open || static_cast<int>(ls.open.size()) >= kMaxFolderDepth) continue;
        t_int16 subpath = 0;
        if (path_getpath(path, name, &subpath) != 0) continue;
        if (sub)
          jmenu_removeall(sub);
        else
          sub = jmenu_new(gensym(subname), gensym(name), jmenu_syms().empty, nullptr, nullptr, nullptr,
                          nullptr, nullptr, 0, 0, nullptr);
        if (!sub) continue;
        jmenu_addsubmenu(menu, sub, command);
        list_folder(ls, sub, command, subpath, flags, filter, typecategories, files);
        continue;
      }
    }
    if (filter && filter(t, name, path)) continue;
    char label[JMENU_LABELSIZE];
    strncpy_zero(label, name, sizeof label);
    if (flags & JMENU_ENUM_STRIPSUFFIX) fileformat_stripsuffix(label, types, ntypes);
    if (flags & JMENU_ENUM_ELLIPSIS) {
      const size_t n = std::strlen(label);
      if (n + 3 < sizeof label) std::strcat(label, "...");
    }
    const t_uint32 id = jmenu_addenum(menu, command, label);
    if (files && id)
      if (t_jenum *e = jenum_new(gensym(name), path, t, 0)) hashtab_store(files, jmenu_idkey(id), &e->ob);
  }
  ls.open.pop_back();
  path_closefolder(folder);
}

}  // namespace

void jmenu_enum_initclasses() {
  t_jmenu_tables &t = jmenu_tables();
  t_class *c = class_new("jmenu_pathwatcher", nullptr, nullptr, sizeof(t_jmenu_pathwatcher), nullptr, 0);
  class_addmethod(c, yol_method(pathwatcher_filechanged), "filechanged", A_CANT, 0);
  t.watcher_class = c;
  c = class_new("jenum", nullptr, nullptr, sizeof(t_jenum), nullptr, 0);
  class_register(CLASS_NOBOX, c);
  t.enum_class = c;
}

YOL_BEGIN_C

t_uint32 jmenu_addenum2(t_jmenu *menu, t_jcommand *command, const char *text, t_jmenuitem **item) {
  if (!menu || !command) return 0;
  t_jmenuitem *x = jmenuitem_make(JMENUITEM_COMMAND);
  if (!x) return 0;
  x->command = command;
  x->id = ++jmenu_tables().nextid;
  char label[JMENU_LABELSIZE];
  strncpy_zero(label, text ? text : "", sizeof label);
  jmenu_appenditem(menu, x, label);
  if (item) *item = x;
  return x->id;
}

t_uint32 jmenu_addenum(t_jmenu *menu, t_jcommand *command, const char *text) {
  return jmenu_addenum2(menu, command, text, nullptr);
}

void jmenu_clearenums(t_jmenu *menu, t_jcommand *command) {
  if (!command) return;
  if (menu) {
    jmenu_clearcommands(menu, command);
    return;
  }
  for (t_jmenu *m : references_of(command)) jmenu_clearcommands(m, command);
}

void jmenu_enumerate(t_jmenu *menu, t_jcommand *command) {
  if (!menu || !command || (menu->flags & JMENU_GENERATED)) return;
  const t_jmenu_syms &s = jmenu_syms();
  t_object *enumerator = command->enumtarget->s_thing;
  t_jmenu *target = menu;
  if (command->flags & JCOMMAND_SUBMENU) {
    char name[JMENU_LABELSIZE];
    snprintf_zero(name, sizeof name, "%s_submenu", command->message->s_name);
    target = jmenu_lookup(gensym(name));
    if (target)
      jmenu_removeall(target);
    else
      target = jmenu_new(gensym(name), command->label, s.empty, nullptr, nullptr, nullptr, nullptr, nullptr,
                         command->navkey, 0, nullptr);
    if (!target) return;
    target->flags |= JMENU_GENERATED;
  }
  if (enumerator) {
    object_method(enumerator, command->enummsg, target, command);
  } else {
    t_jmenuitem *standin = nullptr;
    jmenu_addenum2(target, command, s.standin->s_name, &standin);
    if (standin) standin->persistent = 1;
  }
  if (!(command->flags & JCOMMAND_SUBMENU)) return;
  t_jmenuitem *holder = nullptr;
  for (t_atom_long i = 0, n = jmenu_getitemcount(menu); i < n && !holder; ++i) {
    t_jmenuitem *item = jmenu_getitem(menu, i);
    if (item->kind != JMENUITEM_SEPARATOR && item->command == command) holder = item;
  }
  if (!holder) {
    holder = jmenu_addsubmenu(menu, target, command);
    if (!holder) return;
    holder->kind = JMENUITEM_COMMAND;
    holder->persistent = 1;
    return;
  }
  if (holder->submenu == target) return;  // the same generated submenu, filled again
  if (holder->submenu) jmenu_removesubmenu(holder);
  holder->submenu = target;
  sysmenu_assignsubmenu(menu->native, holder->index, target->native);
}

void jmenu_command_invalidate(t_symbol *name, t_jmenu *menu, t_object *owner) {
  t_jcommand *c = jcommand_lookup(name);
  const t_jmenu_syms &s = jmenu_syms();
  if (!c || c->enummsg == s.empty) return;
  const bool bind = owner && c->enumtarget == s.owner;
  t_object *previous = s.owner->s_thing;
  if (bind) s.owner->s_thing = owner;
  const std::vector<t_jmenu *> places = menu ? std::vector<t_jmenu *>{menu} : places_of(c);
  jmenu_clearenums(menu, c);
  for (t_jmenu *m : places) jmenu_enumerate(m, c);
  if (bind) s.owner->s_thing = previous;
}

void jmenu_enumerate_path(t_jmenu *menu, t_jcommand *command, t_int16 path, t_atom_long flags,
                          t_jmenu_filterfn filter, t_atom_long typecategories, t_hashtab *files) {
  if (!menu || !command) return;
  Listing ls;
  list_folder(ls, menu, command, path, flags, filter, typecategories, files);
}

void jmenu_enumerate_data(t_jmenu *menu, t_jcommand *command, t_atom_long, t_jmenu_enumfn callback,
                          void *data, t_hashtab *files) {
  if (!menu || !command || !callback) return;
  jmenu_clearcommands(menu, command);
  for (t_atom_long index = 0;; ++index) {
    char label[JMENU_LABELSIZE];
    label[0] = 0;
    t_ptr_int value = 0;
    if (!callback(index, data, label, &value)) break;
    label[sizeof label - 1] = 0;
    const t_uint32 id = jmenu_addenum(menu, command, label);
    if (files && id && value) hashtab_store(files, jmenu_idkey(id), reinterpret_cast<t_object *>(value));
  }
}

void jmenu_enumerate_symbolarray(t_jmenu *menu, t_jcommand *command, t_atom_long count, t_symbol **symbols,
                                 t_uint32 *ids) {
  if (!menu || !command || !symbols) return;
  for (t_atom_long i = 0; i < count; ++i) {
    t_uint32 id = 0;
    if (symbols[i] == jmenu_syms().dash)
      jmenu_addseparator(menu);
    else
      id = jmenu_addenum(menu, command, symbols[i] ? symbols[i]->s_name : "");
    if (ids) ids[i] = id;
  }
}

t_yol_err jmenu_enumerate_getfile(t_hashtab *files, t_uint32 id, t_fourcc *type, char *name, t_int16 *path,
                                  t_ptr_int *datum) {
  t_object *o = nullptr;
  if (!files) return YOL_ERR_GENERIC;
  const t_yol_err err = hashtab_lookup(files, jmenu_idkey(id), &o);
  if (err != YOL_ERR_NONE) return err;
  auto *e = reinterpret_cast<t_jenum *>(o);
  if (!e) return YOL_ERR_GENERIC;
  if (type) *type = e->type;
  if (name) strncpy_zero(name, e->name ? e->name->s_name : "", MAX_FILENAME_CHARS);
  if (path) *path = e->path;
  if (datum) *datum = e->datum;
  return YOL_ERR_NONE;
}

void jcommand_watchpath(t_jcommand *x, t_int16 path, t_atom_long value) {
  if (!x) return;
  jmenu_init();
  auto *w = static_cast<t_jmenu_pathwatcher *>(object_alloc(jmenu_tables().watcher_class));
  if (!w) return;
  w->command = x;
  w->path = path;
  w->value = value;
  w->watcher = filewatcher_new(&w->ob, path, "");
  if (w->watcher) filewatcher_start(w->watcher);
}

YOL_END_C
