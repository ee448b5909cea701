// The simple dictionary: a list of key/atom entries with typed getters and appenders, and a
// growable atom array an entry can hold. No hash index, no key replacement, no notifications.
//
// A simple dictionary is a t_linklist that owns its entries (t_dictentry objects); it is freed as
// that list (object_free / freeobject). A nested dictionary is stored as an object atom holding its
// list, an array as an object atom holding a t_dictarray. Lookups take the first entry with the key.
// The list locks itself; entries and arrays have no lock.
#ifndef YOL_EXT_SIMPLEDICT_H
#define YOL_EXT_SIMPLEDICT_H

#include "yol/ext_mess.h"
#include "yol/ext_linklist.h"

YOL_BEGIN_C

typedef struct _dictentry {
  t_object d_ob;
  t_symbol *d_key;
  t_atom d_value;  // an object value is freed with the entry
} t_dictentry;

typedef struct _dictarray {
  t_object d_ob;
  t_atom *d_atoms;      // kernel memory, owned; objects held are freed with the array
  t_atom_long d_count;
} t_dictarray;

// A new empty dictionary; when out is given it receives an object atom holding the list.
t_linklist *dict_new(t_atom *out);
// Append a new entry holding a copy of the atom (even when the key exists): the new count, -1 on
// failure.
t_atom_long dict_appendatom2(t_linklist *d, t_symbol *key, const t_atom *a);
t_atom_long dict_appendatom(t_linklist *d, const char *key, const t_atom *a);
t_atom_long dict_appendsym(t_linklist *d, const char *key, t_symbol *s);
t_atom_long dict_appendlong(t_linklist *d, const char *key, t_atom_long n);
t_atom_long dict_appendfloat(t_linklist *d, const char *key, double f);

// 0 and a copy of the first entry's value; -1 when none.
t_atom_long dict_getatom2(t_linklist *d, t_symbol *key, t_atom *out);
t_atom_long dict_getatom(t_linklist *d, const char *key, t_atom *out);
// 0; -1 missing; -2 wrong kind (a long getter truncates a float toward zero).
t_atom_long dict_getsym(t_linklist *d, const char *key, t_symbol **out);
t_atom_long dict_getlong(t_linklist *d, const char *key, t_atom_long *out);
t_atom_long dict_getfloat(t_linklist *d, const char *key, double *out);

t_atom_long dict_entryisarray(t_linklist *d, t_symbol *key);  // 1 when it holds a dictarray
t_atom_long dict_entryisdict(t_linklist *d, t_symbol *key);   // 1 when it holds a nested list
t_atom_long dict_getentrycount(t_linklist *d);
// linklist_findfirst test: 1 when the entry's key is the key (a t_symbol *).
t_atom_long dict_find(void *entry, void *key);

// A new array of count atoms (type 0 unless copied from atoms); out receives an object atom
// holding it (it is left untouched when no array could be made). Returns the array or null.
t_dictarray *dictarray_new(t_atom_long count, const t_atom *atoms, t_atom *out);
// Store at index; an index at or beyond the count grows the array to index + 1 atoms (the new
// atoms between are type 0). Nothing when the atom holds no dictarray or the index is negative.
void dictarray_setsym(t_atom *arr, t_atom_long index, t_symbol *s);
void dictarray_setlong(t_atom *arr, t_atom_long index, t_atom_long n);
void dictarray_setatom(t_atom *arr, t_atom_long index, const t_atom *a);
// 0; -1 no dictarray or index outside 0 ... count - 1; -2 wrong kind.
t_atom_long dictarray_getsym(t_atom *arr, t_atom_long index, t_symbol **out);
t_atom_long dictarray_getlong(t_atom *arr, t_atom_long index, t_atom_long *out);
t_atom_long dictarray_getfloat(t_atom *arr, t_atom_long index, double *out);
t_atom_long dictarray_getatom(t_atom *arr, t_atom_long index, t_atom *out);
t_atom_long dictarray_gettype(t_atom *arr, t_atom_long index);  // 0 out of range / no array
t_atom_long dictarray_getlength(t_atom *arr, t_atom_long *count);  // 0, or -1 no array

YOL_END_C

#endif
