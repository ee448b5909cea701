// Object defaults: the defaults object "defs", one instance attribute per default-able class
// attribute ("%s_%s" of class and attribute name), made from the class at registration or from the
// definition files at start-up, announced to patchers before each change, and kept in the user
// defaults file of the preferences folder when it differs from its definition.
//
// A definition attribute's own attribute "value" holds the default: one atom, or an object atom of
// an atom array the defaults object owns (freed when the definition is replaced). The prototype
// dictionary of the class "defaults" keeps each definition's own value.
#include <cstring>
#include <string>
#include <vector>

#include "obj/attr_internal.h"
#include "shell/defaults_internal.h"
#include "shell/preferences_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomarray.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_filetype.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_locate.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysfile.h"
#include "yol/ext_strings.h"
#include "yol/ext_sysmem.h"

// The patcher model's dictionary files, which the program always links in.
extern "C" t_yol_err dictionary_read(const char *filename, t_int16 path, t_dictionary **d)
    __attribute__((weak));

namespace {

typedef struct _defaults {
  t_object ob;
  void *obex;  // the instance attributes: the defaults
} t_defaults;

struct Syms {
  t_symbol *value, *label, *style, *atomarray, *attrname, *classname, *defaultvaluechanged, *cls, *attr,
      *dflt, *defaultname, *category, *category_first, *enumvals, *patcher, *newex, *newobj, *nodefaultname,
      *jpatcher, *empty, *atom, *symbol, *lng, *attributes, *getname, *defs, *definitions;
};
const Syms &syms() {
  static const Syms s{gensym("value"),
                      gensym("label"),
                      gensym("style"),
                      gensym("atomarray"),
                      gensym("attrname"),
                      gensym("classname"),
                      gensym("defaultvaluechanged"),
                      gensym("class"),
                      gensym("attr"),
                      gensym("default"),
                      gensym("defaultname"),
                      gensym("category"),
                      gensym("category_first"),
                      gensym("enumvals"),
                      gensym("Patcher"),
                      gensym("newex"),
                      gensym("newobj"),
                      gensym("nodefaultname"),
                      gensym("jpatcher"),
                      gensym(""),
                      gensym("atom"),
                      gensym("symbol"),
                      gensym("long"),
                      gensym("attributes"),
                      gensym("getname"),
                      gensym("defs"),
                      gensym("definitions")};
  return s;
}

const t_fourcc kJSON = YOL_FOURCC('J', 'S', 'O', 'N');

t_class *s_defaults_class = nullptr;
t_object *s_defaults_instance = nullptr;
t_hashtab *s_table = nullptr;  // the object's instance attributes
t_uint8 s_defaults_dirty = 0;
t_dictionary *s_defaults_rd = nullptr;  // the user defaults file read at start-up
t_dictionary *s_defaults_pd = nullptr;  // its "defaults" entry
short s_defaultdefinitions_path = 0;

t_yol_err defaults_attr_get(t_object *owner, t_object *attr, t_atom_long *argc, t_atom **argv);
t_yol_err defaults_attr_set(t_object *owner, t_object *attr, t_atom_long argc, t_atom *argv);

// ---- Reading a definition --------------------------------------------------------------------------

bool is_definition(t_object *a) {
  return a && attr_isattribute(a) && reinterpret_cast<t_attr *>(a)->get == yol_method(defaults_attr_get);
}

// The atoms the definition's "value" holds (none when empty).
t_atom *stored(t_object *def, t_atom_long *n) {
  *n = 0;
  auto *v = reinterpret_cast<t_attribute *>(object_attr_get(def, syms().value));
  if (!v || !attr_isattribute(&v->a.ob) || v->size <= 0 || !v->data) return nullptr;
  *n = v->size;
  return reinterpret_cast<t_atom *>(v->data);
}

t_atomarray *array_of(const t_atom *a) {
  if (!a || atom_gettype(a) != A_OBJ || !a->a_w.w_obj) return nullptr;
  t_object *o = a->a_w.w_obj;
  return object_classname(o) == syms().atomarray ? reinterpret_cast<t_atomarray *>(o) : nullptr;
}

// The definition's array, or null for a one-atom (or empty) default.
t_atomarray *array_default(t_object *def) {
  t_atom_long n = 0;
  t_atom *v = stored(def, &n);
  return n > 0 ? array_of(v) : nullptr;
}

void set_value(t_object *def, const t_atom *a) {
  object_attr_setvalueof(def, syms().value, 1, const_cast<t_atom *>(a));
}

bool plain(t_atom_long n, const t_atom *av) {
  for (t_atom_long i = 0; i < n; ++i)
    if (atom_gettype(av + i) == A_OBJ) return false;
  return true;
}

// "%s_%s" of the two names. Each thread remembers the pairs it asked for lately (a box that is
// made asks for each attribute of its class), keeping only names whose symbol has that very text;
// local names ("---" first) depend on the context and are never kept.
t_symbol *defaults_sym(t_symbol *classname, t_symbol *attrname) {
  struct Known {
    t_symbol *classname, *attrname, *name;
  };
  static thread_local Known known[64];
  const auto key = reinterpret_cast<t_ptr_uint>(classname) * 31 + reinterpret_cast<t_ptr_uint>(attrname);
  Known &k = known[(key >> 4) & 63];
  if (k.classname == classname && k.attrname == attrname && k.name) return k.name;
  const size_t a = std::strlen(classname->s_name), b = std::strlen(attrname->s_name);
  char small[256];
  std::string big;
  char *buf = small;
  if (a + b + 2 > sizeof small) {
    big.resize(a + b + 2);
    buf = big.data();
  }
  std::memcpy(buf, classname->s_name, a);
  buf[a] = '_';
  std::memcpy(buf + a + 1, attrname->s_name, b + 1);
  t_symbol *name = gensym(buf);
  if (name && std::strncmp(buf, "---", 3) != 0 && std::strcmp(name->s_name, buf) == 0)
    k = Known{classname, attrname, name};
  return name;
}

t_object *lookup(t_symbol *name) {
  t_object *a = nullptr;
  if (!s_table || hashtab_lookup(s_table, name, &a) != YOL_ERR_NONE) return nullptr;
  return a;
}

t_object *definition(t_symbol *classname, t_symbol *attrname) {
  if (!classname || !attrname || !s_table) return nullptr;
  t_object *a = lookup(defaults_sym(classname, attrname));
  return is_definition(a) ? a : nullptr;
}

t_symbol *label_of(t_symbol *label, t_symbol *classname) {
  std::string s = std::string(label->s_name) + " (" + classname->s_name + ")";
  return gensym(s.c_str());
}

// A class attribute's own symbol attribute, or null when it has none.
t_symbol *own_sym(t_object *classattr, t_symbol *name) {
  return object_attr_get(classattr, name) ? object_attr_getsym(classattr, name) : nullptr;
}

// ---- Making definitions ------------------------------------------------------------------------------

t_symbol *defaults_category(t_symbol *classname) {
  if (classname == syms().jpatcher) return syms().patcher;
  char name[YOL_PATH_CHARS];
  snprintf_zero(name, sizeof name, "%s.svg", classname->s_name);
  short path = 0;
  t_fourcc type = 0;
  if (locatefile_extended(name, &path, &type, nullptr, 0) == 0) return gensym(name);
  return classname;
}

// While the start-up sequence has not built the search path's file-name cache, a category's
// look-up of "<class>.svg" would walk every folder of the search path with a failed file query per
// folder, again for every attribute of the class. Start-up therefore asks that the look-ups wait:
// the definitions made meanwhile are remembered by name and take their categories when
// defaults_startup runs (right after the cache is built), one look-up per class.
bool s_categories_wait = false;
std::vector<t_symbol *> s_waiting;  // names of definitions whose category is to be looked up

// The category a definition of the class gets now: the look-up's answer, or, while look-ups wait,
// the class name, the definition's name being remembered.
t_symbol *category_of(t_symbol *classname, t_symbol *defname) {
  if (!s_categories_wait || classname == syms().jpatcher) return defaults_category(classname);
  s_waiting.push_back(defname);
  return classname;
}

// Looks the waiting categories up, each class once, and ends the waiting.
void resolve_categories() {
  s_categories_wait = false;
  std::vector<t_symbol *> names;
  names.swap(s_waiting);
  std::vector<std::pair<t_symbol *, t_symbol *>> found;  // class name -> category
  const Syms &k = syms();
  for (t_symbol *name : names) {
    t_object *def = lookup(name);
    if (!is_definition(def)) continue;  // replaced or gone meanwhile
    t_symbol *classname = own_sym(def, k.classname);
    if (!classname) continue;
    t_symbol *category = nullptr;
    for (const auto &f : found)
      if (f.first == classname) category = f.second;
    if (!category) {
      category = defaults_category(classname);
      found.emplace_back(classname, category);
    }
    object_attr_setsym(def, k.category, category);
  }
}

// A copy of a value the defaults object then owns: an array is duplicated, other atoms are taken
// as they are.
t_atom owned_copy(const t_atom *a) {
  t_atom out = *a;
  if (t_atomarray *aa = array_of(a)) atom_setobj(&out, atomarray_duplicate(aa));
  return out;
}

void add_symbol(t_object *attr, const char *name, t_symbol *value) {
  t_atom a;
  atom_setsym(&a, value);
  object_addattr_atoms(attr, name, syms().symbol, 0, value ? 1 : 0, value ? &a : nullptr);
}

// A new definition attribute (not yet on the defaults object) holding value, which it then owns.
t_object *defaults_define(t_symbol *classname, t_symbol *attrname, t_symbol *label, t_symbol *style,
                          t_symbol *category, t_atom_long enumc, t_atom *enumv, const t_atom *value) {
  const Syms &k = syms();
  t_symbol *name = defaults_sym(classname, attrname);
  t_object *attr =
      attribute_new(name->s_name, k.atom, 0, yol_method(defaults_attr_get), yol_method(defaults_attr_set));
  if (!attr) return nullptr;
  object_addattr_atoms(attr, "value", k.atom, 0, 1, const_cast<t_atom *>(value));
  add_symbol(attr, "label", label ? label_of(label, classname) : k.empty);
  add_symbol(attr, "style", style);
  add_symbol(attr, "classname", classname);
  add_symbol(attr, "attrname", attrname);
  if (enumc > 0 && enumv) object_addattr_atoms(attr, "enumvals", k.atom, 0, enumc, enumv);
  if (!category || category == k.empty) category = category_of(classname, name);
  add_symbol(attr, "category", category);
  if (category == k.patcher) {
    t_atom one;
    atom_setlong(&one, 1);
    object_addattr_atoms(attr, "category_first", k.atom, 0, 1, &one);
  }
  if (t_dictionary *proto = dictionary_prototypefromclass(s_defaults_class)) {
    t_atom copy = *value;
    if (atom_gettype(value) == A_OBJ && value->a_w.w_obj) atom_setobj(&copy, object_clone(value->a_w.w_obj));
    dictionary_appendatom(proto, name, &copy);
  }
  return attr;
}

// Puts the definition on the defaults object, in place of one of the same name (whose array goes).
void add_definition(t_object *attr) {
  if (!attr || !s_defaults_instance) return;
  t_symbol *name = static_cast<t_symbol *>(object_method(attr, syms().getname));
  t_object *old = lookup(name);
  t_atomarray *oldarray = is_definition(old) ? array_default(old) : nullptr;
  if (object_addattr(s_defaults_instance, attr) != YOL_ERR_NONE) {
    if (t_atomarray *mine = array_default(attr)) object_free(mine);
    object_free(attr);
    return;
  }
  if (!s_table) {
    t_object *t = nullptr;
    if (object_obex_lookup(s_defaults_instance, syms().attributes, &t) == YOL_ERR_NONE)
      s_table = reinterpret_cast<t_hashtab *>(t);
  }
  if (oldarray) object_free(oldarray);
}

t_object *defaults_fromclass(t_class *c, t_symbol *attrname) {
  const Syms &k = syms();
  t_symbol *classname = class_nameget(c);
  t_atom value;
  atom_setlong(&value, 0);
  t_object *classattr = class_attr_get(c, attrname);
  if (!classattr) return defaults_define(classname, attrname, k.empty, k.empty, k.empty, 0, nullptr, &value);
  if (object_attr_get(classattr, k.nodefaultname) && object_attr_getlong(classattr, k.nodefaultname) != 0)
    return nullptr;
  t_atom_long enumc = 0;
  t_atom *enumv = nullptr;
  if (object_attr_get(classattr, k.enumvals)) object_attr_getvalueof(classattr, k.enumvals, &enumc, &enumv);
  t_dictionary *proto = dictionary_prototypefromclass(c);
  t_atom entry;
  if (proto && dictionary_getatom(proto, attrname, &entry) == YOL_ERR_NONE) value = owned_copy(&entry);
  t_object *attr =
      defaults_define(classname, attrname, own_sym(classattr, k.label), own_sym(classattr, k.style), nullptr,
                      enumc, enumv, &value);
  if (!attr)
    if (t_atomarray *aa = array_of(&value)) object_free(aa);
  if (enumv) sysmem_freeptr(enumv);
  return attr;
}

t_atom_long count_of(const t_atom *a) {
  if (t_atomarray *aa = array_of(a)) return atomarray_getsize(aa);
  return 1;
}

void defaults_update(t_object *def, t_symbol *attrname, t_class *c) {
  const Syms &k = syms();
  t_object *classattr = class_attr_get(c, attrname);
  if (!classattr || !is_definition(def)) return;  // a plain attribute read from a file stays one
  t_symbol *classname = class_nameget(c);
  t_symbol *label = own_sym(classattr, k.label);
  if (object_attr_getsym(def, k.label) == k.empty && label)
    object_attr_setsym(def, k.label, label_of(label, classname));
  if (t_symbol *style = own_sym(classattr, k.style)) object_attr_setsym(def, k.style, style);
  object_attr_setsym(def, k.category,
                     category_of(classname, defaults_sym(classname, attrname)));
  t_dictionary *proto = dictionary_prototypefromclass(c);
  t_atom entry;
  if (!proto || dictionary_getatom(proto, attrname, &entry) != YOL_ERR_NONE) return;
  t_atom_long n = 0;
  t_atom *v = stored(def, &n);
  const t_atom_long have = n > 0 ? count_of(v) : 0;
  if (have == count_of(&entry)) return;
  t_atomarray *old = n > 0 ? array_of(v) : nullptr;
  const t_atom copy = owned_copy(&entry);
  set_value(def, &copy);
  if (old) object_free(old);
}

// One definition of a definition file: passed over without "class" or "attr", or with a value
// holding objects (a nested dictionary or array).
void defaults_fromdictionary(t_dictionary *d) {
  const Syms &k = syms();
  t_atom ca, aa;
  if (dictionary_getatom(d, k.cls, &ca) != YOL_ERR_NONE || atom_gettype(&ca) != A_SYM ||
      dictionary_getatom(d, k.attr, &aa) != YOL_ERR_NONE || atom_gettype(&aa) != A_SYM)
    return;
  t_symbol *classname = atom_getsym(&ca), *attrname = atom_getsym(&aa);
  t_symbol *style = k.empty, *label = k.empty;
  t_atom a;
  if (dictionary_getatom(d, k.style, &a) == YOL_ERR_NONE && atom_gettype(&a) == A_SYM)
    style = atom_getsym(&a);
  if (dictionary_getatom(d, k.label, &a) == YOL_ERR_NONE && atom_gettype(&a) == A_SYM)
    label = atom_getsym(&a);
  t_atom value;
  atom_setlong(&value, 0);
  if (dictionary_getatom(d, k.dflt, &a) == YOL_ERR_NONE) {
    t_atomarray *arr = array_of(&a);
    if (atom_gettype(&a) == A_OBJ && (!arr || !plain(arr->count, arr->atoms))) return;
    value = owned_copy(&a);
  }
  t_atom_long enumc = 0;
  t_atom *enumv = nullptr;
  if (dictionary_hasentry(d, k.enumvals)) dictionary_getatoms(d, k.enumvals, &enumc, &enumv);
  if (!plain(enumc, enumv)) enumc = 0;
  t_object *attr =
      defaults_define(classname, attrname, label, style, nullptr, enumc, enumv, &value);
  if (attr)
    add_definition(attr);
  else if (t_atomarray *arr = array_of(&value))
    object_free(arr);
}

// ---- The definition attribute's getter and setter --------------------------------------------------

t_yol_err defaults_attr_get(t_object *, t_object *attr, t_atom_long *argc, t_atom **argv) {
  if (!argc || !argv) return YOL_ERR_INVALID_PTR;
  t_atom_long n = 0;
  t_atom *v = stored(attr, &n);
  if (n <= 0) return YOL_ERR_GENERIC;
  if (t_atomarray *aa = array_of(v)) return atomarray_copyatoms(aa, argc, argv);
  char alloc = 0;
  if (atom_alloc(argc, argv, &alloc) != YOL_ERR_NONE) return YOL_ERR_OUT_OF_MEM;
  **argv = *v;
  return YOL_ERR_NONE;
}

t_yol_err defaults_attr_set(t_object *owner, t_object *attr, t_atom_long argc, t_atom *argv) {
  const Syms &k = syms();
  t_atom_long n = 0;
  t_atom *v = stored(attr, &n);
  if (n <= 0) return YOL_ERR_NONE;
  // No atoms, or atoms holding objects, are no value: the default stays.
  if (argc <= 0 || !argv || !plain(argc, argv)) return YOL_ERR_NONE;
  t_atomarray *aa = array_of(v);
  t_defaultchange change{};
  change.defaults = owner;
  if (aa) {
    atomarray_getatoms(aa, &change.oldcount, &change.oldatoms);
  } else {
    change.oldcount = 1;
    change.oldatoms = v;
  }
  change.attrname = object_attr_getsym(attr, k.attrname);
  change.classname = object_attr_getsym(attr, k.classname);
  change.newcount = argc;
  change.newatoms = argv;
  t_atom single = *v;  // the old atom stays readable while the receivers compare
  if (!aa) change.oldatoms = &single;
  object_notify(owner, k.defaultvaluechanged, &change);
  if (aa) {
    // The new atoms may be the array's own (handed out by defaults_attr_getvalueof).
    const std::vector<t_atom> copy(argv, argv + argc);
    atomarray_setatoms(aa, argc, copy.data());
  } else if (argc == 1) {
    set_value(attr, argv);
  } else {
    // Several atoms for a one-atom default: it holds them as an array from now on.
    t_atomarray *made = atomarray_new(argc, argv);
    if (!made) return YOL_ERR_OUT_OF_MEM;
    t_atom a;
    atom_setobj(&a, made);
    set_value(attr, &a);
  }
  s_defaults_dirty = 1;
  return YOL_ERR_NONE;
}

// ---- The class "defaults" ------------------------------------------------------------------------------

void *defaults_new(void) { return object_alloc(s_defaults_class); }

t_ptr_int defaults_inspector_title(t_object *, t_symbol **title) {
  if (title) *title = gensym("Object Defaults");
  return 0;
}
t_ptr_int defaults_inspector_color(t_object *, double *r, double *g, double *b, double *a) {
  if (r) *r = 0.9;
  if (g) *g = 0.9;
  if (b) *b = 0.9;
  if (a) *a = 1.0;
  return 0;
}
t_ptr_int defaults_inspector_rect(t_object *, double *, double *, double *width, double *height) {
  if (width) *width = 500;
  if (height) *height = 400;
  return 0;
}
t_ptr_int defaults_inspector_clueclass(t_object *, t_symbol **name) {
  if (name) *name = gensym("defaults");
  return 0;
}
t_ptr_int defaults_inspector_tabheight(t_object *, double *height) {
  if (height) *height = 30;
  return 0;
}
t_ptr_int defaults_inspector_toolbarid(t_object *, t_symbol **id) {
  if (id) *id = gensym("defaultswindow");
  return 0;
}
t_ptr_int defaults_inspector_customize(t_object *, t_object *inspector) {
  if (inspector) object_attr_setlong(inspector, gensym("name_width"), 240);
  return 0;
}
t_ptr_int defaults_command_enable(t_object *, t_symbol *) { return 1; }
t_ptr_int defaults_notify(t_object *, t_symbol *, t_symbol *, void *, void *) { return 0; }

void make_class() {
  t_class *c = class_new("defaults", yol_method(defaults_new), nullptr, sizeof(t_defaults), nullptr, 0);
  if (!c) return;
  class_obexoffset_set(c, static_cast<t_atom_long>(offsetof(t_defaults, obex)));
  struct {
    method fn;
    const char *name;
  } const direct[] = {
      {yol_method(defaults_inspector_title), "inspector_title"},
      {yol_method(defaults_inspector_color), "inspector_color"},
      {yol_method(defaults_inspector_rect), "inspector_rect"},
      {yol_method(defaults_inspector_clueclass), "inspector_clueclass"},
      {yol_method(defaults_inspector_tabheight), "inspector_tabheight"},
      {yol_method(defaults_inspector_toolbarid), "inspector_toolbarid"},
      {yol_method(defaults_inspector_customize), "inspector_customize"},
      {yol_method(defaults_command_enable), "command_enable"},
      {yol_method(defaults_notify), "notify"},
  };
  for (const auto &m : direct) class_addmethod(c, m.fn, m.name, A_CANT, 0);
  class_addmethod(c, yol_method(defaults_loadskin), "loadskin", A_GIMME, 0);
  class_addmethod(c, yol_method(defaults_saveskin), "saveskin", A_GIMME, 0);
  class_addmethod(c, yol_method(defaults_defaultdefaults), "defaultdefaults", A_GIMME, 0);
  class_addmethod(c, yol_method(defaults_dumpclass), "dumpclass", A_SYM, A_DEFSYM, 0);
  if (class_register(CLASS_NOBOX, c) != YOL_ERR_NONE) return;
  syms();
  s_defaults_class = c;
}

}  // namespace

YOL_BEGIN_C

t_object *defaults_getinstance(void) {
  if (s_defaults_instance) return s_defaults_instance;
  if (!s_defaults_class) make_class();
  if (!s_defaults_class) return nullptr;
  auto *x = static_cast<t_object *>(object_new(CLASS_NOBOX, gensym("defaults")));
  if (!x) return nullptr;
  object_register(CLASS_NOBOX, symbol_unique(), x);
  object_attach_byptr(x, x);
  syms().defs->s_thing = x;
  s_defaults_instance = x;
  return x;
}

t_class *defaults_class(void) { return s_defaults_class; }

void defaults_register(t_class *c, t_object *attr) {
  if (!c || !attr) return;
  auto *attrname = static_cast<t_symbol *>(object_method(attr, syms().getname));
  if (!attrname || !defaults_getinstance()) return;
  if (t_object *existing = lookup(defaults_sym(class_nameget(c), attrname)))
    defaults_update(existing, attrname, c);
  else if (t_object *def = defaults_fromclass(c, attrname))
    add_definition(def);
}

t_atom_long defaults_getatom(t_symbol *classname, t_symbol *attrname, t_atom *a) {
  if (classname == syms().newex) classname = syms().newobj;
  t_object *def = definition(classname, attrname);
  t_atom_long n = 0;
  t_atom *v = def ? stored(def, &n) : nullptr;
  if (n <= 0 || !a) return -1;
  *a = *v;
  return 0;
}

t_yol_err defaults_attr_getvalueof(t_object *x, t_symbol *attrname, t_atom_long *argc, t_atom **argv,
                                   char *alloc) {
  if (alloc) *alloc = 0;
  if (!x || !argc || !argv) return -1;
  t_object *def = definition(object_classname(x), attrname);
  t_atom_long n = 0;
  t_atom *v = def ? stored(def, &n) : nullptr;
  if (n <= 0) return -1;
  if (t_atomarray *aa = array_of(v)) return atomarray_getatoms(aa, argc, argv) == YOL_ERR_NONE ? 0 : -1;
  char mine = 0;
  if (atom_alloc(argc, argv, &mine) != YOL_ERR_NONE) return -1;
  if (alloc) *alloc = mine;
  **argv = *v;
  return 0;
}

void defaults_setdefaultvalue(t_object *x, t_defaultchange *change) {
  if (!x || !change || !change->attrname) return;
  t_atom_long n = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof(x, change->attrname, &n, &av);
  bool same = av && n > 0 && n == change->oldcount;
  for (t_atom_long i = 0; same && i < n; ++i) same = atom_equal(av + i, change->oldatoms + i) != 0;
  if (av) sysmem_freeptr(av);
  if (same) object_attr_setvalueof(x, change->attrname, change->newcount, change->newatoms);
}

t_atom_long defaults_comparevalue(t_object *x, t_symbol *attrname) {
  t_atom_long dn = 0;
  t_atom *dv = nullptr;
  char alloc = 0;
  if (defaults_attr_getvalueof(x, attrname, &dn, &dv, &alloc) != 0) return 0;
  t_atom_long result = 0;
  if (dn > 0) {
    // The object's value into room for one atom more than the default: a longer value shows as
    // longer without a block of its own.
    constexpr t_atom_long kRoom = 32;
    t_atom room[kRoom];
    t_atom *mine =
        dn + 1 <= kRoom
            ? room
            : static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * static_cast<t_ptr_size>(dn + 1)));
    t_atom_long n = dn + 1;
    t_atom *av = mine;
    if (mine && object_attr_getvalueof(x, attrname, &n, &av) == YOL_ERR_NONE && av && n == dn) {
      result = 1;
      for (t_atom_long i = 0; result && i < n; ++i) result = atom_equal(av + i, dv + i) != 0;
    }
    if (av && av != mine) sysmem_freeptr(av);
    if (mine && mine != room) sysmem_freeptr(mine);
  }
  if (alloc && dv) sysmem_freeptr(dv);
  return result;
}

t_atom_long defaults_comparecolor(t_object *x, t_symbol *attrname, const struct _jrgba *color) {
  if (!color) return 0;
  t_atom_long n = 0;
  t_atom *av = nullptr;
  char alloc = 0;
  if (defaults_attr_getvalueof(x, attrname, &n, &av, &alloc) != 0) return 0;
  t_atom_long result = 0;
  if (n == 4) {
    double c[4];  // red, green, blue, alpha: the colour record is four doubles
    std::memcpy(c, color, sizeof c);
    result = 1;
    for (int i = 0; i < 4 && result; ++i) result = c[i] == atom_getfloat(av + i);
  }
  if (alloc && av) sysmem_freeptr(av);
  return result;
}

short defaults_definitionspath(void) {
  if (!s_defaultdefinitions_path) {
    short p = 0;
    if (path_sysnameinpath("default-definitions", &p) == 0) s_defaultdefinitions_path = p;
  }
  return s_defaultdefinitions_path;
}

void defaults_defineall(t_dictionary *d) {
  t_object *o = nullptr;
  if (!d || dictionary_getatomarray(d, syms().definitions, &o) != YOL_ERR_NONE || !o ||
      object_classname(o) != syms().atomarray)
    return;
  auto *list = reinterpret_cast<t_atomarray *>(o);
  for (t_atom_long i = 0; i < list->count; ++i) {
    const t_atom *e = list->atoms + i;
    if (atom_gettype(e) == A_OBJ && e->a_w.w_obj && object_classname(e->a_w.w_obj) == gensym("dictionary"))
      defaults_fromdictionary(reinterpret_cast<t_dictionary *>(e->a_w.w_obj));
  }
}

void defaults_getdefinitions(void) {
  if (!defaults_getinstance() || !dictionary_read) return;
  // The suffix of the files "dumpclass" writes (type 'JSON' on systems that keep file types).
  fileformat_add(gensym(".yoldefines"), gensym("JSON"), 1, gensym(""), nullptr);
  const short folder = defaults_definitionspath();
  if (!folder) return;
  t_folderstate *state = path_openfolder(folder);
  if (!state) return;
  char name[MAX_FILENAME_CHARS];
  t_int32 type = 0;
  while (path_foldernextfile(state, &type, name, 0)) {
    if (static_cast<t_fourcc>(type) != kJSON) continue;
    t_dictionary *d = nullptr;
    if (dictionary_read(name, folder, &d) == YOL_ERR_NONE && d) defaults_defineall(d);
    if (d) object_free(d);
  }
  path_closefolder(state);
}

t_atom_long defaults_isdirty(void) { return s_defaults_dirty; }
void defaults_setdirty(t_atom_long dirty) { s_defaults_dirty = dirty ? 1 : 0; }

void defaults_waitforcategories(void) { s_categories_wait = true; }

void defaults_startup(void) {
  t_object *x = defaults_getinstance();
  if (!x) return;
  resolve_categories();
  defaults_getdefinitions();
  if (s_table) hashtab_readonly(s_table, 1);
  short folder = 0;
  if (preferences_path("", 1, &folder) != 0) return;
  if (s_defaults_rd) object_free(s_defaults_rd);
  s_defaults_rd = s_defaults_pd = nullptr;
  preferences_restore(x, DEFAULTS_FILE, gensym(DEFAULTS_KEY), folder, &s_defaults_rd, &s_defaults_pd);
}

void defaults_shutdown(void) {
  short folder = 0;
  if (s_defaults_instance && s_defaults_dirty && preferences_path("", 1, &folder) == 0)
    preferences_savefile(s_defaults_instance, gensym(DEFAULTS_KEY), DEFAULTS_FILE, folder,
                         PREFERENCES_SAVE_ALL | PREFERENCES_SAVE_CHANGED);
  if (s_defaults_rd) object_free(s_defaults_rd);
  s_defaults_rd = s_defaults_pd = nullptr;
}

YOL_END_C
