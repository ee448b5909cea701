// The interface file: one JSON file whose "interface" dictionary defines the commands, menus, the
// menu bar and the toolbars, read once; keys with platform ("_mac") and runtime ("_runtime")
// variants.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "menus/jmenu_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomarray.h"
#include "yol/ext_class.h"
#include "yol/ext_locate.h"
#include "yol/ext_object.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jvalues.h"

namespace {

t_dictionary *s_interface = nullptr;
t_jmenubar *s_menubar = nullptr;

// Calls fn(dictionary) for each element of the array under key that is a dictionary.
template <typename F>
void each_dictionary(t_dictionary *d, const char *key, F &&fn) {
  t_symbol *k = gensym(key);
  if (!dictionary_entryisatomarray(d, k)) return;
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  if (dictionary_getatoms(d, k, &ac, &av) != YOL_ERR_NONE || !av) return;
  for (t_atom_long i = 0; i < ac; ++i)
    if (atomisdictionary(av + i)) fn(reinterpret_cast<t_dictionary *>(av[i].a_w.w_obj));
}

}  // namespace

t_symbol *jmenu_dictionary_getsym(t_dictionary *d, const char *key, t_symbol *fallback, bool emptyifwrong) {
  t_atom a;
  if (!d || dictionary_getatom(d, gensym(key), &a) != YOL_ERR_NONE) return fallback;
  if (atom_gettype(&a) == A_SYM) return atom_getsym(&a);
  // The dictionary reads the texts "," and ";" as the separator atoms: the shortcut "," (of
  // Preferences) is such a text.
  if (atom_gettype(&a) == A_COMMA) return gensym(",");
  if (atom_gettype(&a) == A_SEMI) return gensym(";");
  return emptyifwrong ? jmenu_syms().empty : fallback;
}

t_symbol *jmenu_dictionary_getsym_p(t_dictionary *d, const char *key) {
  if (t_symbol *s = jmenu_dictionary_getsym(d, key, nullptr, false)) return s;
  char mac[256];
  snprintf_zero(mac, sizeof mac, "%s_mac", key);
  return jmenu_dictionary_getsym(d, mac, jmenu_syms().empty, false);
}

t_atom *jmenu_dictionary_getlist(t_dictionary *d, const char *key, bool keepnumbers, t_atom_long *count) {
  *count = 0;
  if (!d) return nullptr;
  char runtime[256], runtime_mac[256], mac[256];
  snprintf_zero(runtime, sizeof runtime, "%s_runtime", key);
  snprintf_zero(runtime_mac, sizeof runtime_mac, "%s_mac", runtime);
  snprintf_zero(mac, sizeof mac, "%s_mac", key);
  for (const char *k : {static_cast<const char *>(runtime), static_cast<const char *>(runtime_mac), key,
                        static_cast<const char *>(mac)}) {
    t_symbol *ks = gensym(k);
    if (!dictionary_entryisatomarray(d, ks)) continue;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, ks, &ac, &av) != YOL_ERR_NONE || !av || ac <= 0) return nullptr;
    auto *out = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(ac) * sizeof(t_atom)));
    if (!out) return nullptr;
    t_atom_long n = 0;
    for (t_atom_long i = 0; i < ac; ++i) {
      const t_atom *a = av + i;
      if (atom_gettype(a) == A_SYM) {
        out[n++] = *a;
      } else if (atom_gettype(a) == A_OBJ && a->a_w.w_obj) {
        // A string object stands for the symbol of its text.
        t_object *o = a->a_w.w_obj;
        if (object_classname(o) != gensym("string")) continue;
        const char *text = static_cast<const char *>(object_method(o, jmenu_syms().getptr));
        if (text) atom_setsym(out + n++, gensym(text));
      } else if (keepnumbers && (atom_gettype(a) == A_LONG || atom_gettype(a) == A_FLOAT)) {
        out[n++] = *a;
      }
    }
    *count = n;
    return out;
  }
  return nullptr;
}

YOL_BEGIN_C

t_yol_err jmenu_interface_fromfile(const char *filename, t_int16 path) {
  if (!filename) return YOL_ERR_GENERIC;
  char name[512];
  strncpy_zero(name, filename, sizeof name);
  t_fileinfo info;
  std::memset(&info, 0, sizeof info);
  if (path_fileinfo(name, path, &info) != 0) return YOL_ERR_GENERIC;
  const t_fourcc type = static_cast<t_fourcc>(info.type);
  if (type != YOL_FOURCC('J', 'S', 'O', 'N') && type != YOL_FOURCC('T', 'E', 'X', 'T'))
    return YOL_ERR_INVALID_PTR;
  return jmenu_interface_fromjsonfile(name, path);
}

t_yol_err jmenu_interface_fromjsonfile(const char *filename, t_int16 path) {
  jmenu_init();
  t_dictionary *file = nullptr;
  t_yol_err err = dictionary_read(filename, path, &file);
  if (err != YOL_ERR_NONE) return err;
  if (!file) return YOL_ERR_GENERIC;
  t_object *interface = nullptr;
  err = dictionary_getdictionary(file, gensym("interface"), &interface);
  if (err != YOL_ERR_NONE || !interface || object_classname(interface) != gensym("dictionary")) {
    object_free(file);
    return err != YOL_ERR_NONE ? err : YOL_ERR_GENERIC;
  }
  auto *d = reinterpret_cast<t_dictionary *>(interface);
  jmenu_interface_fromdictionary(d);
  dictionary_chuckentry(file, gensym("interface"));
  object_free(file);
  if (s_interface) object_free(s_interface);
  s_interface = d;
  return YOL_ERR_NONE;
}

t_yol_err jmenu_interface_fromdictionary(t_dictionary *d) {
  if (!d) return YOL_ERR_GENERIC;
  jmenu_init();
  each_dictionary(d, "commands", [](t_dictionary *e) { jcommand_fromdictionary(e); });
  each_dictionary(d, "menus", [](t_dictionary *e) { jmenu_fromdictionary(e); });
  t_object *bar = nullptr;
  if (dictionary_entryisdictionary(d, gensym("menubar")) &&
      dictionary_getdictionary(d, gensym("menubar"), &bar) == YOL_ERR_NONE && bar) {
    if (s_menubar) object_free(s_menubar);
    s_menubar =
        jmenubar_fromdictionary(reinterpret_cast<t_dictionary *>(bar), nullptr, gensym("menus_runtime"));
  }
  each_dictionary(d, "toolbars", [](t_dictionary *e) { jtoolbar_fromdictionary(e); });
  return YOL_ERR_NONE;
}

t_dictionary *jmenu_interface_getdictionary(void) { return s_interface; }

YOL_END_C
