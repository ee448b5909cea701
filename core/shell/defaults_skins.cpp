// Skins (named sets of every default, in the "default-settings" folder), putting every default back
// to its definition, and writing a class's definitions as a definition file.
#include <cstring>
#include <string>
#include <vector>

#include "shell/defaults_internal.h"
#include "shell/preferences_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomarray.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

YOL_BEGIN_C
// The modal text dialog of the tool windows; without it (and without a display) it answers cancel.
t_int32 jdialog_showtext(const char *prompt, const char *text, t_atom_long reserved, char **result)
    __attribute__((weak));
// The menus' generated entries, which the program links in.
struct _jmenu;
void jmenu_command_invalidate(t_symbol *name, struct _jmenu *menu, t_object *owner) __attribute__((weak));
YOL_END_C

namespace {

short s_defaultsettings_path = 0;
t_uint8 s_defaultsettings_inited = 0;

short skin_folder() {
  if (!s_defaultsettings_inited) {
    short p = 0;
    s_defaultsettings_path = path_sysnameinpath("default-settings", &p) == 0 ? p : 0;
    s_defaultsettings_inited = 1;
  }
  return s_defaultsettings_path;
}

std::string skin_file(const char *name) { return std::string(name) + ".yoldefaults"; }

// The own attribute of an attribute as atoms (the caller frees them); 0 atoms when it has none.
t_atom_long own_atoms(t_object *attr, t_symbol *name, t_atom **av) {
  t_atom_long n = 0;
  *av = nullptr;
  if (object_attr_get(attr, name)) object_attr_getvalueof(attr, name, &n, av);
  return *av ? n : 0;
}

// The definition dictionary of one class attribute, or null when it has no "defaultname" value.
t_dictionary *definition_of(t_symbol *classname, t_symbol *attrname, t_object *attr) {
  t_atom *av = nullptr;
  const t_atom_long n = own_atoms(attr, gensym("defaultname"), &av);
  if (n <= 0) {
    if (av) sysmem_freeptr(av);
    return nullptr;
  }
  t_dictionary *d = dictionary_new();
  if (n == 1)
    dictionary_appendatom(d, gensym("default"), av);
  else
    dictionary_appendatoms(d, gensym("default"), n, av);
  sysmem_freeptr(av);
  dictionary_appendsym(d, gensym("class"), classname);
  dictionary_appendsym(d, gensym("attr"), attrname);
  for (const char *key : {"label", "style"}) {
    t_symbol *k = gensym(key);
    if (object_attr_get(attr, k)) dictionary_appendsym(d, k, object_attr_getsym(attr, k));
  }
  t_atom *ev = nullptr;
  const t_atom_long en = own_atoms(attr, gensym("enumvals"), &ev);
  if (en > 0) dictionary_appendatoms(d, gensym("enumvals"), en, ev);
  if (ev) sysmem_freeptr(ev);
  return d;
}

}  // namespace

YOL_BEGIN_C

void defaults_listskinfiles(void) {}

void *defaults_saveskin(t_object *x, t_symbol *, t_atom_long, t_atom *) {
  const short folder = skin_folder();
  if (!folder) return nullptr;
  char *name = nullptr;
  if (!jdialog_showtext || jdialog_showtext("Settings Filename", "untitled", 0, &name) != 1 || !name)
    return nullptr;
  if (std::strchr(name, '/')) {  // a name, not a path: a skin stays in the skins folder
    object_error(x, "a settings file name cannot contain \"/\": %s", name);
    return nullptr;
  }
  preferences_savefile(x, gensym(DEFAULTS_KEY), skin_file(name).c_str(), folder, PREFERENCES_SAVE_ALL);
  if (jmenu_command_invalidate) jmenu_command_invalidate(gensym("loadskin"), nullptr, x);
  return nullptr;
}

void *defaults_loadskin(t_object *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  t_symbol *name = argc > 0 && argv && atom_gettype(argv) == A_SYM ? atom_getsym(argv) : gensym("");
  const short folder = skin_folder();
  if (!folder) return nullptr;
  t_dictionary *root = nullptr, *sub = nullptr;
  preferences_restore(x, skin_file(name->s_name).c_str(), gensym(DEFAULTS_KEY), folder, &root, &sub);
  if (root) object_free(root);
  return nullptr;
}

void *defaults_defaultdefaults(t_object *x, t_symbol *, t_atom_long, t_atom *) {
  t_dictionary *proto = dictionary_prototypefromclass(defaults_class());
  t_atom_long n = 0;
  t_symbol **names = nullptr;
  if (!proto || object_attr_getnames(x, &n, &names) != YOL_ERR_NONE) return nullptr;
  for (t_atom_long i = 0; i < n; ++i) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(proto, names[i], &ac, &av) != YOL_ERR_NONE) continue;
    // A copy: the setter hands the atoms to the patchers before it stores them.
    std::vector<t_atom> value(av, av + ac);
    object_attr_setvalueof(x, names[i], ac, value.data());
  }
  if (names) sysmem_freeptr(names);
  return nullptr;
}

void defaults_dumpclass(t_object *, t_symbol *classname, t_symbol *name_space) {
  if (!classname) return;
  if (!name_space || !name_space->s_name[0]) name_space = gensym("box");
  t_class *c = class_findbyname(name_space, classname);
  if (!c) {
    object_error(nullptr, "defaults dump: unknown class %s", classname->s_name);
    return;
  }
  const short folder = defaults_definitionspath();
  if (!folder) {
    object_error(nullptr, "defaults dump: no default-definitions folder");
    return;
  }
  t_atom_long n = 0;
  t_symbol **keys = nullptr;
  std::vector<t_atom> entries;
  if (c->c_attributes) hashtab_getkeys(c->c_attributes, &n, &keys);
  for (t_atom_long i = 0; i < n; ++i) {
    t_object *attr = nullptr;
    if (hashtab_lookup(c->c_attributes, keys[i], &attr) != YOL_ERR_NONE || !attr) continue;
    if (t_dictionary *d = definition_of(classname, keys[i], attr)) {
      t_atom a;
      atom_setobj(&a, d);
      entries.push_back(a);
    }
  }
  if (keys) sysmem_freeptr(keys);
  if (entries.empty()) return;
  t_dictionary *root = dictionary_new();
  t_atomarray *list = atomarray_new(static_cast<t_atom_long>(entries.size()), entries.data());
  dictionary_appendatomarray(root, gensym("definitions"), reinterpret_cast<t_object *>(list));
  const t_symbol *file = c->c_filename ? c->c_filename : class_nameget(c);
  preferences_writejson(root, (std::string(file->s_name) + ".yoldefines").c_str(), folder);
  object_free(root);
}

YOL_END_C
