// Dictionaries: a hash table for lookups and a linked list for entry order, both holding the same
// entries. The dictionary frees what its entries own; the containers themselves hold plain data.
#include <cstdio>
#include <cstring>
#include <mutex>

#include "yol/ext_atomarray.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_linklist.h"
#include "yol/ext_string.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

struct _dictionary_entry {
  t_symbol *key;
  t_atom value;
  t_int32 flags;
};

struct _dictionary {
  t_object ob;
  t_hashtab *table;
  t_linklist *order;
};

namespace {

template <typename F>
method as_method(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}

t_class *g_dictionary_class = nullptr;
t_atom_long g_dictionary_instances = 0;

bool owns(const t_dictionary_entry *e) { return (e->flags & 3) == 0 && e->value.a_type == A_OBJ; }

void free_value(t_dictionary_entry *e) {
  if (!owns(e) || !e->value.a_w.w_obj) return;
  t_object *o = e->value.a_w.w_obj;
  if (atomisatomarray(&e->value)) {
    t_atom_long n = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(o), &n, &av);
    for (t_atom_long i = 0; i < n; ++i)
      if (av[i].a_type == A_OBJ && av[i].a_w.w_obj) object_free(av[i].a_w.w_obj);
  }
  object_free(o);
}

bool make_containers(t_dictionary *d) {
  d->table = hashtab_new(0);
  d->order = linklist_new();
  if (!d->table || !d->order) return false;
  hashtab_flags(d->table, CONTAINER_FLAG_DATA | CONTAINER_FLAG_SILENT);
  linklist_flags(d->order, CONTAINER_FLAG_DATA);
  return true;
}

void drop_containers(t_dictionary *d) {
  if (d->order) {
    t_atom_long n = linklist_getsize(d->order);
    for (t_atom_long i = 0; i < n; ++i) {
      auto *e = static_cast<t_dictionary_entry *>(linklist_getindex(d->order, i));
      if (!e) continue;
      free_value(e);
      sysmem_freeptr(e);
    }
    object_free(d->order);
  }
  if (d->table) object_free(d->table);
  d->table = nullptr;
  d->order = nullptr;
}

t_dictionary_entry *find(t_dictionary *d, t_symbol *key) {
  if (!d || !key || !d->table) return nullptr;
  t_object *v = nullptr;
  if (hashtab_lookup(d->table, key, &v) != YOL_ERR_NONE) return nullptr;
  return reinterpret_cast<t_dictionary_entry *>(v);
}

// Removes the entry from both containers; the caller decides about its value.
void unlink_entry(t_dictionary *d, t_dictionary_entry *e) {
  hashtab_chuckkey(d->table, e->key);
  linklist_chuckobject(d->order, e);
}

// A string value is replaced in place by the atom its text stands for.
void convert_string(t_atom *a) {
  if (!atomisstring(a)) return;
  t_object *s = a->a_w.w_obj;
  const char *text = string_getptr(reinterpret_cast<t_string *>(s));
  if (!text) text = "";
  if (!std::strcmp(text, ";")) {
    a->a_type = A_SEMI;
    a->a_w.w_long = 0;
  } else if (!std::strcmp(text, ",")) {
    a->a_type = A_COMMA;
    a->a_w.w_long = 0;
  } else if (text[0] == '$' && text[1] >= '0' && text[1] <= '9' && text[2] == 0) {
    a->a_type = A_DOLLAR;
    a->a_w.w_long = text[1] - '0';
  } else {
    atom_setsym(a, gensym(text));
  }
  object_free(s);
}

void dictionary_makeclass() {
  t_class *c = class_new("dictionary", as_method(dictionary_new),
                         as_method(dictionary_free), sizeof(t_dictionary), nullptr, A_CANT, 0);
  if (!c) return;
  if (class_register(CLASS_NOBOX, c) != YOL_ERR_NONE) return;
  g_dictionary_class = c;
}

}  // namespace

YOL_BEGIN_C

void dictionary_initclass(void) {
  static std::once_flag once;
  std::call_once(once, dictionary_makeclass);
}

t_dictionary *dictionary_new(void) {
  dictionary_initclass();
  if (!g_dictionary_class) return nullptr;
  auto *d = static_cast<t_dictionary *>(object_alloc(g_dictionary_class));
  if (!d) return nullptr;
  d->table = nullptr;
  d->order = nullptr;
  ++g_dictionary_instances;
  if (!make_containers(d)) {
    object_free(d);
    return nullptr;
  }
  return d;
}

void dictionary_free(t_dictionary *d) {
  if (!d) return;
  drop_containers(d);
  --g_dictionary_instances;
}

t_yol_err dictionary_clear(t_dictionary *d) {
  if (!d) return YOL_ERR_GENERIC;
  drop_containers(d);
  return make_containers(d) ? YOL_ERR_NONE : YOL_ERR_GENERIC;
}

t_yol_err dictionary_appendatom_flags(t_dictionary *d, t_symbol *key, const t_atom *value, t_atom_long flags) {
  if (!d || !key || !value || !d->table) return YOL_ERR_GENERIC;
  auto *e = static_cast<t_dictionary_entry *>(sysmem_newptr(sizeof(t_dictionary_entry)));
  if (!e) return YOL_ERR_GENERIC;
  e->key = key;
  e->value = *value;
  e->flags = static_cast<t_int32>(flags);
  t_dictionary_entry *old = find(d, key);
  // Store first, so that a failure leaves the old entry in place.
  if (old) {
    if (linklist_append(d->order, e) <= 0) {
      sysmem_freeptr(e);
      return YOL_ERR_GENERIC;
    }
    if (hashtab_store(d->table, key, reinterpret_cast<t_object *>(e)) != YOL_ERR_NONE) {
      linklist_chuckobject(d->order, e);
      sysmem_freeptr(e);
      return YOL_ERR_GENERIC;
    }
    linklist_chuckobject(d->order, old);
    bool same = old->value.a_type == A_OBJ && value->a_type == A_OBJ && old->value.a_w.w_obj == value->a_w.w_obj;
    if (!same) free_value(old);
    sysmem_freeptr(old);
    return YOL_ERR_NONE;
  }
  if (hashtab_store(d->table, key, reinterpret_cast<t_object *>(e)) != YOL_ERR_NONE) {
    sysmem_freeptr(e);
    return YOL_ERR_GENERIC;
  }
  if (linklist_append(d->order, e) <= 0) {
    hashtab_chuckkey(d->table, key);
    sysmem_freeptr(e);
    return YOL_ERR_GENERIC;
  }
  return YOL_ERR_NONE;
}

t_yol_err dictionary_appendatom(t_dictionary *d, t_symbol *key, const t_atom *value) {
  return dictionary_appendatom_flags(d, key, value, 0);
}
t_yol_err dictionary_appendlong(t_dictionary *d, t_symbol *key, t_atom_long value) {
  t_atom a;
  atom_setlong(&a, value);
  return dictionary_appendatom(d, key, &a);
}
t_yol_err dictionary_appendfloat(t_dictionary *d, t_symbol *key, double value) {
  t_atom a;
  atom_setfloat(&a, value);
  return dictionary_appendatom(d, key, &a);
}
t_yol_err dictionary_appendsym(t_dictionary *d, t_symbol *key, t_symbol *value) {
  t_atom a;
  atom_setsym(&a, value);
  return dictionary_appendatom(d, key, &a);
}
t_yol_err dictionary_appendobject_flags(t_dictionary *d, t_symbol *key, t_object *value, t_atom_long flags) {
  t_atom a;
  atom_setobj(&a, value);
  return dictionary_appendatom_flags(d, key, &a, flags);
}
t_yol_err dictionary_appendobject(t_dictionary *d, t_symbol *key, t_object *value) {
  return dictionary_appendobject_flags(d, key, value, 0);
}
t_yol_err dictionary_appendatomarray(t_dictionary *d, t_symbol *key, t_object *value) {
  t_atom a;
  atom_setobj(&a, value);
  if (!atomisatomarray(&a)) return YOL_ERR_GENERIC;
  return dictionary_appendatom(d, key, &a);
}
t_yol_err dictionary_appenddictionary(t_dictionary *d, t_symbol *key, t_object *value) {
  t_atom a;
  atom_setobj(&a, value);
  if (!atomisdictionary(&a)) return YOL_ERR_GENERIC;
  return dictionary_appendatom(d, key, &a);
}
t_yol_err dictionary_appendatoms(t_dictionary *d, t_symbol *key, t_atom_long argc, const t_atom *argv) {
  t_atomarray *aa = atomarray_new(argc, argv);
  if (!aa) return YOL_ERR_GENERIC;
  t_yol_err err = dictionary_appendobject(d, key, reinterpret_cast<t_object *>(aa));
  if (err != YOL_ERR_NONE) object_free(aa);
  return err;
}
t_yol_err dictionary_appendstring(t_dictionary *d, t_symbol *key, const char *value) {
  t_string *s = string_new(value ? value : "");
  if (!s) return YOL_ERR_GENERIC;
  t_yol_err err = dictionary_appendobject(d, key, reinterpret_cast<t_object *>(s));
  if (err != YOL_ERR_NONE) object_free(s);
  return err;
}

t_yol_err dictionary_getatom(t_dictionary *d, t_symbol *key, t_atom *value) {
  t_dictionary_entry *e = find(d, key);
  if (!e || !value) return YOL_ERR_GENERIC;
  if (owns(e)) convert_string(&e->value);
  *value = e->value;
  return YOL_ERR_NONE;
}
t_yol_err dictionary_getlong(t_dictionary *d, t_symbol *key, t_atom_long *value) {
  t_atom a;
  if (!value || dictionary_getatom(d, key, &a) != YOL_ERR_NONE) return YOL_ERR_GENERIC;
  *value = atom_getlong(&a);
  return YOL_ERR_NONE;
}
t_yol_err dictionary_getfloat(t_dictionary *d, t_symbol *key, double *value) {
  t_atom a;
  if (!value || dictionary_getatom(d, key, &a) != YOL_ERR_NONE) return YOL_ERR_GENERIC;
  *value = atom_getfloat(&a);
  return YOL_ERR_NONE;
}
t_yol_err dictionary_getsym(t_dictionary *d, t_symbol *key, t_symbol **value) {
  t_atom a;
  if (!value) return YOL_ERR_GENERIC;
  if (dictionary_getatom(d, key, &a) != YOL_ERR_NONE || a.a_type != A_SYM) {
    *value = gensym("");
    return YOL_ERR_GENERIC;
  }
  *value = a.a_w.w_sym;
  return YOL_ERR_NONE;
}
t_yol_err dictionary_getobject(t_dictionary *d, t_symbol *key, t_object **value) {
  t_atom a;
  if (!value) return YOL_ERR_GENERIC;
  if (dictionary_getatom(d, key, &a) != YOL_ERR_NONE || a.a_type != A_OBJ) {
    *value = nullptr;
    return YOL_ERR_GENERIC;
  }
  *value = a.a_w.w_obj;
  return YOL_ERR_NONE;
}
t_yol_err dictionary_getatomarray(t_dictionary *d, t_symbol *key, t_object **value) {
  t_atom a;
  if (!value) return YOL_ERR_GENERIC;
  if (dictionary_getatom(d, key, &a) != YOL_ERR_NONE || !atomisatomarray(&a)) {
    *value = nullptr;
    return YOL_ERR_GENERIC;
  }
  *value = a.a_w.w_obj;
  return YOL_ERR_NONE;
}
t_yol_err dictionary_getdictionary(t_dictionary *d, t_symbol *key, t_object **value) {
  t_atom a;
  if (!value) return YOL_ERR_GENERIC;
  if (dictionary_getatom(d, key, &a) != YOL_ERR_NONE || !atomisdictionary(&a)) {
    *value = nullptr;
    return YOL_ERR_GENERIC;
  }
  *value = a.a_w.w_obj;
  return YOL_ERR_NONE;
}

t_yol_err dictionary_getstring(t_dictionary *d, t_symbol *key, const char **value) {
  t_dictionary_entry *e = find(d, key);
  if (!e || !value) return YOL_ERR_GENERIC;
  const t_atom *a = &e->value;
  *value = "";
  if (atomisstring(a)) {
    const char *t = string_getptr(reinterpret_cast<t_string *>(a->a_w.w_obj));
    *value = t ? t : "";
  } else if (a->a_type == A_SYM) {
    *value = a->a_w.w_sym->s_name;
  } else if (a->a_type == A_SEMI) {
    *value = ";";
  } else if (a->a_type == A_COMMA) {
    *value = ",";
  } else if (a->a_type == A_DOLLAR) {
    // Any argument number gets its own text; interned so that it stays valid.
    char buf[32];
    std::snprintf(buf, sizeof buf, "$%ld", static_cast<long>(a->a_w.w_long));
    *value = gensym(buf)->s_name;
  } else if (a->a_type == A_DOLLSYM) {
    char buf[4096];
    std::snprintf(buf, sizeof buf, "$%s", a->a_w.w_sym ? a->a_w.w_sym->s_name : "");
    *value = gensym(buf)->s_name;
  }
  return YOL_ERR_NONE;
}

t_yol_err dictionary_getatoms(t_dictionary *d, t_symbol *key, t_atom_long *argc, t_atom **argv) {
  if (!argc || !argv) return YOL_ERR_GENERIC;
  t_dictionary_entry *e = find(d, key);
  if (!e) return YOL_ERR_GENERIC;
  if (atomisatomarray(&e->value)) {
    t_atom_long n = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(e->value.a_w.w_obj), &n, &av);
    if (owns(e))
      for (t_atom_long i = 0; i < n; ++i) convert_string(&av[i]);
    *argc = n;
    *argv = av;
  } else {
    if (owns(e)) convert_string(&e->value);
    *argc = 1;
    *argv = &e->value;
  }
  return YOL_ERR_NONE;
}

t_yol_err dictionary_getdeflong(t_dictionary *d, t_symbol *key, t_atom_long *value, t_atom_long def) {
  t_yol_err err = dictionary_getlong(d, key, value);
  if (err != YOL_ERR_NONE && value) *value = def;
  return err;
}
t_yol_err dictionary_getdeffloat(t_dictionary *d, t_symbol *key, double *value, double def) {
  t_yol_err err = dictionary_getfloat(d, key, value);
  if (err != YOL_ERR_NONE && value) *value = def;
  return err;
}
t_yol_err dictionary_getdefsym(t_dictionary *d, t_symbol *key, t_symbol **value, t_symbol *def) {
  t_yol_err err = dictionary_getsym(d, key, value);
  if (err != YOL_ERR_NONE && value) *value = def;
  return err;
}
t_yol_err dictionary_getdefstring(t_dictionary *d, t_symbol *key, const char **value, const char *def) {
  t_yol_err err = dictionary_getstring(d, key, value);
  if (err != YOL_ERR_NONE && value) *value = def;
  return err;
}
t_yol_err dictionary_getdefatom(t_dictionary *d, t_symbol *key, t_atom *value, const t_atom *def) {
  t_yol_err err = dictionary_getatom(d, key, value);
  if (err != YOL_ERR_NONE && value && def) *value = *def;
  return err;
}
t_yol_err dictionary_getdefatoms(t_dictionary *d, t_symbol *key, t_atom_long *argc, t_atom **argv, t_atom *def) {
  t_yol_err err = dictionary_getatoms(d, key, argc, argv);
  if (err != YOL_ERR_NONE && argv) *argv = def;
  return err;
}
t_yol_err dictionary_copydefatoms(t_dictionary *d, t_symbol *key, t_atom_long *argc, t_atom **argv, t_atom *def) {
  return dictionary_getdefatoms(d, key, argc, argv, def);
}

t_atom_long dictionary_hasentry(t_dictionary *d, t_symbol *key) {
  t_atom a;
  return dictionary_getatom(d, key, &a) == YOL_ERR_NONE ? 1 : 0;
}
t_atom_long dictionary_entryisstring(t_dictionary *d, t_symbol *key) {
  t_dictionary_entry *e = find(d, key);
  return e && atomisstring(&e->value) ? 1 : 0;
}
t_atom_long dictionary_entryisatomarray(t_dictionary *d, t_symbol *key) {
  t_atom a;
  return dictionary_getatom(d, key, &a) == YOL_ERR_NONE && atomisatomarray(&a) ? 1 : 0;
}
t_atom_long dictionary_entryisdictionary(t_dictionary *d, t_symbol *key) {
  t_atom a;
  return dictionary_getatom(d, key, &a) == YOL_ERR_NONE && atomisdictionary(&a) ? 1 : 0;
}
t_atom_long dictionary_getentrycount(t_dictionary *d) {
  return d && d->order ? linklist_getsize(d->order) : 0;
}

t_yol_err dictionary_getkeys(t_dictionary *d, t_atom_long *numkeys, t_symbol ***keys) {
  if (!d || !numkeys || !keys) return YOL_ERR_GENERIC;
  *numkeys = 0;
  *keys = nullptr;
  return hashtab_getkeys(d->table, numkeys, keys);
}
void dictionary_freekeys(t_dictionary *, t_atom_long, t_symbol **keys) {
  if (keys) sysmem_freeptr(keys);
}
t_symbol *dictionary_keyatindex(t_dictionary *d, t_atom_long index) {
  if (!d || !d->order) return nullptr;
  auto *e = static_cast<t_dictionary_entry *>(linklist_getindex(d->order, index));
  return e ? e->key : nullptr;
}

t_yol_err dictionary_deleteentry(t_dictionary *d, t_symbol *key) {
  t_dictionary_entry *e = find(d, key);
  if (!e) return YOL_ERR_GENERIC;
  unlink_entry(d, e);
  free_value(e);
  sysmem_freeptr(e);
  return YOL_ERR_NONE;
}
t_yol_err dictionary_chuckentry(t_dictionary *d, t_symbol *key) {
  t_dictionary_entry *e = find(d, key);
  if (!e) return YOL_ERR_GENERIC;
  unlink_entry(d, e);
  sysmem_freeptr(e);
  return YOL_ERR_NONE;
}

YOL_END_C
