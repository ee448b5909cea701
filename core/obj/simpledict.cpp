// The simple dictionary: entries in an owning list, and the growable atom array.
#include "yol/ext_simpledict.h"

#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "obj/class_internal.h"

namespace {

t_messlist *s_dictentry_class = nullptr;
t_messlist *s_dictarray_class = nullptr;

void dictentry_free(t_dictentry *x) {
  if (x->d_value.a_type == A_OBJ && x->d_value.a_w.w_obj) freeobject(x->d_value.a_w.w_obj);
  x->d_value.a_type = A_NOTHING;
}

void dictarray_free(t_dictarray *x) {
  if (x->d_atoms) {
    for (t_atom_long i = 0; i < x->d_count; i++) {
      t_atom *a = x->d_atoms + i;
      if (a->a_type == A_OBJ && a->a_w.w_obj) freeobject(a->a_w.w_obj);
    }
    sysmem_freeptr(x->d_atoms);
  }
  x->d_atoms = nullptr;
  x->d_count = 0;
}

void dictentry_classinit(t_atom_long) {
  c_new(gensym("dictentry"), reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(dictentry_free)),
        static_cast<t_int16>(sizeof(t_dictentry)), 0, 1);
}

void dictarray_classinit(t_atom_long) {
  c_new(gensym("dictarray"), reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(dictarray_free)),
        static_cast<t_int16>(sizeof(t_dictarray)), 0, 1);
}

void atom_clear(t_atom *a) {
  a->a_type = A_NOTHING;
  a->a_w.w_long = 0;
}

// The dictarray an atom holds, or null.
t_dictarray *held_array(const t_atom *a) {
  if (!a || a->a_type != A_OBJ || !a->a_w.w_obj || !s_dictarray_class) return nullptr;
  t_object *o = a->a_w.w_obj;
  if (!o->o_messlist || ob_class(o) != reinterpret_cast<t_mclass *>(s_dictarray_class->m_sym)) return nullptr;
  return reinterpret_cast<t_dictarray *>(o);
}

const t_dictentry *find_entry(t_linklist *d, t_symbol *key) {
  if (!d) return nullptr;
  void *found = nullptr;
  linklist_findfirst(d, &found, dict_find, key);
  return static_cast<const t_dictentry *>(found);
}

t_atom_long value_getlong(const t_atom *a, t_atom_long *out) {
  if (a->a_type == A_LONG || a->a_type == A_FLOAT) {
    if (out) *out = atom_getlong(a);
    return 0;
  }
  return -2;
}

t_atom_long value_getfloat(const t_atom *a, double *out) {
  if (a->a_type == A_LONG || a->a_type == A_FLOAT) {
    if (out) *out = atom_getfloat(a);
    return 0;
  }
  return -2;
}

t_atom_long value_getsym(const t_atom *a, t_symbol **out) {
  if (a->a_type != A_SYM) return -2;
  if (out) *out = a->a_w.w_sym;
  return 0;
}

// The array grown so that index is inside it; the atoms added are cleared. False when the index
// is negative or memory ran out (the array is then unchanged).
bool array_reserve(t_dictarray *x, t_atom_long index) {
  if (index < 0) return false;
  if (index < x->d_count) return true;
  t_atom_long newcount = index + 1;
  if (newcount <= 0) return false;
  void *p = x->d_atoms ? sysmem_resizeptr(x->d_atoms, static_cast<t_ptr_size>(newcount) * sizeof(t_atom))
                       : sysmem_newptr(static_cast<t_ptr_size>(newcount) * sizeof(t_atom));
  if (!p) return false;
  x->d_atoms = static_cast<t_atom *>(p);
  for (t_atom_long i = x->d_count; i < newcount; i++) atom_clear(x->d_atoms + i);
  x->d_count = newcount;
  return true;
}

t_atom *array_slot(t_atom *arr, t_atom_long index) {
  t_dictarray *x = held_array(arr);
  if (!x || index < 0 || index >= x->d_count) return nullptr;
  return x->d_atoms + index;
}

}  // namespace

YOL_BEGIN_C

t_linklist *dict_new(t_atom *out) {
  t_linklist *d = linklist_new();
  if (d && out) atom_setobj(out, d);
  return d;
}

t_atom_long dict_appendatom2(t_linklist *d, t_symbol *key, const t_atom *a) {
  if (!d || !a) return -1;
  t_dictentry *e = static_cast<t_dictentry *>(obj_new(&s_dictentry_class, dictentry_classinit));
  if (!e) return -1;
  e->d_key = key;
  e->d_value = *a;
  t_atom_long n = linklist_append(d, e);
  if (n < 0) {
    e->d_value.a_type = A_NOTHING;  // the caller keeps its object
    freeobject(&e->d_ob);
  }
  return n;
}

t_atom_long dict_appendatom(t_linklist *d, const char *key, const t_atom *a) {
  return dict_appendatom2(d, gensym(key ? key : ""), a);
}

t_atom_long dict_appendsym(t_linklist *d, const char *key, t_symbol *s) {
  t_atom a;
  atom_setsym(&a, s);
  return dict_appendatom(d, key, &a);
}

t_atom_long dict_appendlong(t_linklist *d, const char *key, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  return dict_appendatom(d, key, &a);
}

t_atom_long dict_appendfloat(t_linklist *d, const char *key, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  return dict_appendatom(d, key, &a);
}

t_atom_long dict_getatom2(t_linklist *d, t_symbol *key, t_atom *out) {
  const t_dictentry *e = find_entry(d, key);
  if (!e) return -1;
  if (out) *out = e->d_value;
  return 0;
}

t_atom_long dict_getatom(t_linklist *d, const char *key, t_atom *out) {
  return dict_getatom2(d, gensym(key ? key : ""), out);
}

t_atom_long dict_getsym(t_linklist *d, const char *key, t_symbol **out) {
  const t_dictentry *e = find_entry(d, gensym(key ? key : ""));
  return e ? value_getsym(&e->d_value, out) : -1;
}

t_atom_long dict_getlong(t_linklist *d, const char *key, t_atom_long *out) {
  const t_dictentry *e = find_entry(d, gensym(key ? key : ""));
  return e ? value_getlong(&e->d_value, out) : -1;
}

t_atom_long dict_getfloat(t_linklist *d, const char *key, double *out) {
  const t_dictentry *e = find_entry(d, gensym(key ? key : ""));
  return e ? value_getfloat(&e->d_value, out) : -1;
}

t_atom_long dict_entryisarray(t_linklist *d, t_symbol *key) {
  const t_dictentry *e = find_entry(d, key);
  return (e && held_array(&e->d_value)) ? 1 : 0;
}

t_atom_long dict_entryisdict(t_linklist *d, t_symbol *key) {
  const t_dictentry *e = find_entry(d, key);
  if (!e || e->d_value.a_type != A_OBJ || !e->d_value.a_w.w_obj) return 0;
  return object_classname(e->d_value.a_w.w_obj) == gensym("linklist") ? 1 : 0;
}

t_atom_long dict_getentrycount(t_linklist *d) { return d ? linklist_getsize(d) : 0; }

t_atom_long dict_find(void *entry, void *key) {
  return (entry && static_cast<t_dictentry *>(entry)->d_key == static_cast<t_symbol *>(key)) ? 1 : 0;
}

t_dictarray *dictarray_new(t_atom_long count, const t_atom *atoms, t_atom *out) {
  if (count < 0) count = 0;
  t_dictarray *x = static_cast<t_dictarray *>(obj_new(&s_dictarray_class, dictarray_classinit));
  if (!x) return nullptr;
  x->d_atoms = nullptr;
  x->d_count = 0;
  if (count > 0) {
    if (!array_reserve(x, count - 1)) {
      freeobject(&x->d_ob);
      return nullptr;
    }
    if (atoms)
      for (t_atom_long i = 0; i < count; i++) x->d_atoms[i] = atoms[i];
  }
  if (out) atom_setobj(out, x);
  return x;
}

void dictarray_setatom(t_atom *arr, t_atom_long index, const t_atom *a) {
  t_dictarray *x = held_array(arr);
  if (!x || !a || !array_reserve(x, index)) return;
  x->d_atoms[index] = *a;
}

void dictarray_setsym(t_atom *arr, t_atom_long index, t_symbol *s) {
  t_atom a;
  atom_setsym(&a, s);
  dictarray_setatom(arr, index, &a);
}

void dictarray_setlong(t_atom *arr, t_atom_long index, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  dictarray_setatom(arr, index, &a);
}

t_atom_long dictarray_getsym(t_atom *arr, t_atom_long index, t_symbol **out) {
  t_atom *a = array_slot(arr, index);
  return a ? value_getsym(a, out) : -1;
}

t_atom_long dictarray_getlong(t_atom *arr, t_atom_long index, t_atom_long *out) {
  t_atom *a = array_slot(arr, index);
  return a ? value_getlong(a, out) : -1;
}

t_atom_long dictarray_getfloat(t_atom *arr, t_atom_long index, double *out) {
  t_atom *a = array_slot(arr, index);
  return a ? value_getfloat(a, out) : -1;
}

t_atom_long dictarray_getatom(t_atom *arr, t_atom_long index, t_atom *out) {
  t_atom *a = array_slot(arr, index);
  if (!a) return -1;
  if (out) *out = *a;
  return 0;
}

t_atom_long dictarray_gettype(t_atom *arr, t_atom_long index) {
  t_atom *a = array_slot(arr, index);
  return a ? a->a_type : 0;
}

t_atom_long dictarray_getlength(t_atom *arr, t_atom_long *count) {
  t_dictarray *x = held_array(arr);
  if (!x) return -1;
  if (count) *count = x->d_count;
  return 0;
}

YOL_END_C
