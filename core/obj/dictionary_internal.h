// Kernel-private side of dictionaries: class set-up, the live-instance count, and the values the
// JSON reader stores without making objects for them.
#ifndef YOL_DICTIONARY_INTERNAL_H
#define YOL_DICTIONARY_INTERNAL_H

#include <string.h>

#include "yol/ext_dictionary.h"

YOL_BEGIN_C

// Makes the classes "dictionary" and "dictionary_entry" once (registered in "nobox") and installs
// the dictionary services of the object extensions (class defaults, prototypes). Later calls do
// nothing. The object-extension start-up calls it; dictionary_new does too.
void dictionary_initclass(void);

// The number of live dictionaries.
t_atom_long dictionary_instancecount(void);

// Whether the key has an entry, leaving its value as stored (dictionary_hasentry turns a stored
// string into the atom it stands for).
t_atom_long dictionary_contains(t_dictionary *d, t_symbol *key);
// The same for n keys at once: has[i] for keys[i] (null keys have none).
void dictionary_containseach(t_dictionary *d, t_symbol *const *keys, t_atom_long n, bool *has);

// A string object's atom becomes, in place, the plain atom its text stands for: ";" and "," their
// atoms, "$0" to "$9" dollar arguments, anything else the symbol of the text (an empty text the
// empty symbol). The string is freed (its holder owned it). Any other atom stays as it is.
void dictionary_string_toatom(t_atom *a);

// Frees what an owned value holds: the object (for an atom array, the objects it holds too, down
// through every array and dictionary inside), or a kept value below. Takes the same stack at any
// depth. Other atoms are left alone.
void dictionary_freeowned(t_atom *value);

// ---- Kept values ------------------------------------------------------------------------------------
//
// What the JSON reader reads as a string object or an atom array is kept in a lighter form while
// it sits in a dictionary (or in such an array) and nobody has asked for the object: a string as
// its text, an array as its block of atoms. These atom types never leave the kernel's dictionary,
// JSON reader and JSON writer: every call that hands out a value first turns it into what it
// stands for (dictionary_settle), so callers see the objects, or the atoms a typed read converts
// them to, exactly as if the reader had made them.
enum {
  A_KEPT_TEXT = 0x7D01,     // a_w.w_obj: the text, a kernel memory block owned by the holder
  A_KEPT_SYMTEXT = 0x7D02,  // a_w.w_sym: a symbol whose name is the text (nothing owned)
  A_KEPT_ATOMS = 0x7D03     // a_w.w_obj: a kernel memory block of count atoms (null for none), owned
};

// An atom of a kept type. Copies of one must go through dictionary_keptcopy (the count of an array
// lives where a plain atom copy may not carry it).
inline bool dictionary_iskept(const t_atom *a) {
  return a->a_type == A_KEPT_TEXT || a->a_type == A_KEPT_SYMTEXT || a->a_type == A_KEPT_ATOMS;
}
inline void dictionary_keptcopy(t_atom *to, const t_atom *from) { memcpy(to, from, sizeof(t_atom)); }
// The text a kept string holds, or null for any other atom.
const char *dictionary_kepttext(const t_atom *a);
// A kept array: 1 with its count and atoms (null for none), else 0.
t_atom_long dictionary_keptatoms(const t_atom *a, t_atom_long *count, t_atom **atoms);
// Makes a kept string of text[0, length): the text of an existing symbol when there is one, else a
// copy. 0, or -4 without memory.
t_yol_err dictionary_keepstring(t_atom *a, const char *text, t_ptr_size length);
// Makes a kept array of the block (count atoms, taken over) .
void dictionary_keepatoms(t_atom *a, t_atom *block, t_atom_long count);
// A kept value becomes in place what it stands for: a string object, or an atom array holding what
// its atoms stand for. Anything else stays. 0, or -4 without memory (the value is then a null
// object atom and what it held is freed).
t_yol_err dictionary_settle(t_atom *a);

// A new dictionary holding the pairs (key symbol atom, value atom; count pairs) appended in order,
// readonly when asked. The values are taken over, kept ones included; on failure (null) they are
// freed.
t_dictionary *dictionary_newfrom(t_atom_long count, t_atom *pairs, t_atom_long readonly);

// The value an entry stores as it is stored, which may be kept (see above); null for an entry
// that only refers to its value. The value must not be changed.
const t_atom *dictionary_entry_stored(t_dictionary_entry *x);

// Walks the entries in entry order as dictionary_funall does, handing fn the key and the stored
// value, which may be kept (see above). The value must not be changed.
typedef t_ptr_int (*t_dictionary_rawfn)(t_symbol *key, const t_atom *value, void *arg);
void dictionary_funall_raw(t_dictionary *d, t_dictionary_rawfn fn, void *arg);

// Walks the entries in entry order as dictionary_funall does, without making the entry objects
// funall hands out: fn gets an entry that stands for the slot only during the call, for
// dictionary_entry_getkey, dictionary_entry_getvalue and dictionary_entry_stored. It is no object:
// it must not be kept, passed on or sent messages.
void dictionary_funall_transient(t_dictionary *d, t_dictionary_funfn fn, void *arg);

// A copy of an object value (null when it has none): a dictionary or an atom array with the
// dictionaries and atom arrays it holds, copied at any depth on the same stack; any other object
// through its "object_clone" method.
t_object *dictionary_clonevalue(t_object *o);

extern t_class *g_dictionary_class;
extern t_class *g_dictionary_entry_class;

YOL_END_C

#endif
