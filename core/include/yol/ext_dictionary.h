// The dictionary: symbol keys with one atom value each, kept in the order they were added.
// A dictionary is a kernel object of class "dictionary" and owns the objects stored in it unless
// an entry's flags hold bit 1 or 2 (a reference it does not own).
#ifndef YOL_EXT_DICTIONARY_H
#define YOL_EXT_DICTIONARY_H

#include "yol/ext_atom.h"
#include "yol/ext_object.h"

YOL_BEGIN_C

typedef struct _dictionary_entry t_dictionary_entry;

t_dictionary *dictionary_new(void);
void dictionary_free(t_dictionary *d);
t_yol_err dictionary_clear(t_dictionary *d);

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

YOL_END_C

#endif
