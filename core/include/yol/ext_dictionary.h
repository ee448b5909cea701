// The dictionary: symbol keys with one atom value each, kept in the order they were added.
// A dictionary is a kernel object of class "dictionary" and owns the objects stored in it unless
// an entry's flags hold bit 1 or 2 (a reference it does not own).
//
// Each single call is atomic against the others on the same dictionary (no locking once readonly).
// Copies, dumps and dictionary_funall walk the entries without the lock, and pointers handed out
// (atoms, objects, texts) stay valid only until the entry changes: a dictionary shared between
// threads needs its users to serialise writers.
#ifndef YOL_EXT_DICTIONARY_H
#define YOL_EXT_DICTIONARY_H

#include <stdarg.h>

#include "yol/ext_atom.h"
#include "yol/ext_object.h"

YOL_BEGIN_C

typedef struct _dictionary_entry t_dictionary_entry;

// Entry flag bits: the value is a reference the dictionary does not own.
enum { DICTIONARY_ENTRY_REF = 1, DICTIONARY_ENTRY_REF2 = 2 };

t_dictionary *dictionary_new(void);
void dictionary_free(t_dictionary *d);
t_yol_err dictionary_clear(t_dictionary *d);
// No locking in table and order when set (single-thread use). 0.
t_yol_err dictionary_readonly(t_dictionary *d, t_atom_long readonly);

// Copies: owned object values are cloned (object_clone; a null object atom and a posted line when
// the object cannot be cloned), reference values are shared with their flags, other atoms copied.
t_dictionary *dictionary_clone(t_dictionary *d);
// Appends to dst a copy of every entry of src whose key dst lacks. 0.
t_yol_err dictionary_copyunique(t_dictionary *dst, t_dictionary *src);
// Appends to dst a copy of every entry of src whose key is in the null-terminated array. 0.
t_yol_err dictionary_copyentries(t_dictionary *src, t_dictionary *dst, t_symbol **keys);
// The class's prototype (class extra "prototype"), made readonly and stored on first use; null for
// a null class.
t_dictionary *dictionary_prototypefromclass(t_class *c);
// Appends for each prototype key that dst lacks the user default of the class (defaults_getatom
// when installed) or else the prototype's value; object values are always cloned. 0.
t_yol_err dictionary_copyunique_defaults(t_dictionary *dst, t_class *c);

// Every append replaces an existing key: the entry takes the new value and moves last in the order,
// and the old value is freed when the dictionary owned it (an object stored again under its own key
// stays alive). 0; -1 for a null argument or when memory runs out (the dictionary is then unchanged).
t_yol_err dictionary_appendatom_flags(t_dictionary *d, t_symbol *key, const t_atom *value, t_atom_long flags);
t_yol_err dictionary_appendatom(t_dictionary *d, t_symbol *key, const t_atom *value);
t_yol_err dictionary_appendlong(t_dictionary *d, t_symbol *key, t_atom_long value);
t_yol_err dictionary_appendfloat(t_dictionary *d, t_symbol *key, double value);
t_yol_err dictionary_appendsym(t_dictionary *d, t_symbol *key, t_symbol *value);
t_yol_err dictionary_appendobject(t_dictionary *d, t_symbol *key, t_object *value);
t_yol_err dictionary_appendobject_flags(t_dictionary *d, t_symbol *key, t_object *value, t_atom_long flags);
t_yol_err dictionary_appendatomarray(t_dictionary *d, t_symbol *key, t_object *value);
t_yol_err dictionary_appenddictionary(t_dictionary *d, t_symbol *key, t_object *value);
t_yol_err dictionary_appendatoms(t_dictionary *d, t_symbol *key, t_atom_long argc, const t_atom *argv);
t_yol_err dictionary_appendstring(t_dictionary *d, t_symbol *key, const char *value);
// A new atom array of all atoms of the binbuf (a t_binbuf *); -1 when it holds none.
t_yol_err dictionary_appendbinbuf(t_dictionary *d, t_symbol *key, void *binbuf);
// The attribute's current value: one atom as itself (unless an array attribute), else an atom
// array. -1 when the object has no such attribute, or the getter's error.
t_yol_err dictionary_appendattribute(t_dictionary *d, t_symbol *key, t_symbol *attrname, t_object *obj);
t_yol_err dictionary_appendattribute_frozen(t_dictionary *d, t_symbol *key, t_symbol *attrname,
                                            t_atom_long frozen, t_object *obj);

// Readers: 0, or -1 for a missing key (see each for a wrong value kind).
t_yol_err dictionary_getatom(t_dictionary *d, t_symbol *key, t_atom *value);
t_yol_err dictionary_getlong(t_dictionary *d, t_symbol *key, t_atom_long *value);
t_yol_err dictionary_getfloat(t_dictionary *d, t_symbol *key, double *value);
t_yol_err dictionary_getsym(t_dictionary *d, t_symbol *key, t_symbol **value);
t_yol_err dictionary_getobject(t_dictionary *d, t_symbol *key, t_object **value);
t_yol_err dictionary_getatomarray(t_dictionary *d, t_symbol *key, t_object **value);
t_yol_err dictionary_getdictionary(t_dictionary *d, t_symbol *key, t_object **value);
t_yol_err dictionary_getstring(t_dictionary *d, t_symbol *key, const char **value);
// Atoms in place (no copy): an atom array's atoms, else the one value atom.
t_yol_err dictionary_getatoms(t_dictionary *d, t_symbol *key, t_atom_long *argc, t_atom **argv);
// The same atoms copied with copyatoms (into the caller's array when *argc and *argv are given).
t_yol_err dictionary_copyatoms(t_dictionary *d, t_symbol *key, t_atom_long *argc, t_atom **argv);
// Sets the object's attribute from the value under key (the class prototype's value when d is null
// or lacks the key). The setter's result; -1 when neither has the key or obj is null.
t_yol_err dictionary_getattribute(t_dictionary *d, t_symbol *key, t_symbol *attrname, t_object *obj);

t_yol_err dictionary_getdeflong(t_dictionary *d, t_symbol *key, t_atom_long *value, t_atom_long def);
t_yol_err dictionary_getdeffloat(t_dictionary *d, t_symbol *key, double *value, double def);
t_yol_err dictionary_getdefsym(t_dictionary *d, t_symbol *key, t_symbol **value, t_symbol *def);
t_yol_err dictionary_getdefstring(t_dictionary *d, t_symbol *key, const char **value, const char *def);
t_yol_err dictionary_getdefatom(t_dictionary *d, t_symbol *key, t_atom *value, const t_atom *def);
t_yol_err dictionary_getdefatoms(t_dictionary *d, t_symbol *key, t_atom_long *argc, t_atom **argv, t_atom *def);
t_yol_err dictionary_copydefatoms(t_dictionary *d, t_symbol *key, t_atom_long *argc, t_atom **argv, t_atom *def);

t_atom_long dictionary_hasentry(t_dictionary *d, t_symbol *key);
t_atom_long dictionary_entryisstring(t_dictionary *d, t_symbol *key);
t_atom_long dictionary_entryisatomarray(t_dictionary *d, t_symbol *key);
t_atom_long dictionary_entryisdictionary(t_dictionary *d, t_symbol *key);
t_atom_long dictionary_getentrycount(t_dictionary *d);
// Keys in table order into a new array (free with dictionary_freekeys); count 0 gives null.
t_yol_err dictionary_getkeys(t_dictionary *d, t_atom_long *numkeys, t_symbol ***keys);
void dictionary_freekeys(t_dictionary *d, t_atom_long numkeys, t_symbol **keys);
// Keys in entry order (kernel convenience for tests and writers): key i, or null when out of range.
t_symbol *dictionary_keyatindex(t_dictionary *d, t_atom_long index);

t_yol_err dictionary_deleteentry(t_dictionary *d, t_symbol *key);  // frees what the entry owns
t_yol_err dictionary_chuckentry(t_dictionary *d, t_symbol *key);   // hands the value back

// fn(entry, arg) for every entry in entry order (the list's iteration rules: fn may remove entries).
typedef t_ptr_int (*t_dictionary_funfn)(t_dictionary_entry *entry, void *arg);
void dictionary_funall(t_dictionary *d, t_dictionary_funfn fn, void *arg);
t_symbol *dictionary_entry_getkey(t_dictionary_entry *x);
void dictionary_entry_getvalue(t_dictionary_entry *x, t_atom *value);  // a copy, no conversion

// Text: "@name values ..." groups become entries (one atom as itself, several as an atom array).
t_dictionary *dictionary_fromtext(const char *text);
t_dictionary *dictionary_sprintf(const char *fmt, ...) YOL_PRINTF(1, 2);
t_dictionary *dictionary_vsprintf(const char *fmt, va_list args) YOL_PRINTF(1, 0);
// A box dictionary: yolclass newobj and the whole text under "text" (or the text's own
// attributes when it begins with "newobj").
t_dictionary *dictionary_fromboxtext(const char *boxtext);
// Boxes made in a patcher through its "newobject" method; null on failure.
t_object *newobject_fromdictionary(t_object *patcher, t_dictionary *d);
t_object *newobject_sprintf(t_object *patcher, const char *fmt, ...) YOL_PRINTF(2, 3);
t_object *newobject_fromboxtext(t_object *patcher, const char *text);

// Sets the attribute from the entry of that name, else from the first entry whose atoms fit the
// attribute's current value. The setter's result; -1 when nothing fits.
t_yol_err dictionary_applyattributes(t_dictionary *d, t_object *obj, t_symbol *attrname);
// Replaces placeholders (prefix character) in the value under key with the arguments; with both out
// pointers, *outc/*outv become a new copy of the value as it was. 1 when something was replaced.
t_atom_long dictionary_replaceargs(t_dictionary *d, t_symbol *key, t_atom_long argc, t_atom *argv, char prefix,
                                   t_atom_long keep, t_atom_long *outc, t_atom **outv);
// Posts every entry ("key: %s, type %ld, value %s"); recurse into dictionaries and atom arrays;
// through cpost with console set. 0.
t_yol_err dictionary_dump(t_dictionary *d, t_atom_long recurse, t_atom_long console);

YOL_END_C

#endif
