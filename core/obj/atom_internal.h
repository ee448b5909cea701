// Kernel-private atom calls: bounded and reentrant forms of the text calls, and the hooks through
// which string objects reach the atom utilities.
//
// Inside the kernel, always use these forms: each takes the capacity of the caller's buffer and
// never writes past it.
#ifndef YOL_ATOM_INTERNAL_H
#define YOL_ATOM_INTERNAL_H

#include "yol/ext_atom.h"
#include "obj/lexer_internal.h"

YOL_BEGIN_C

// atom_string's text of one atom, into buffer (size bytes, cut and terminated; size 0 writes
// nothing). Reentrant. Answers buffer.
const char *atom_string_bounded(const t_atom *a, char *buffer, t_ptr_size size);
// attostr's text, into buffer.
const char *attostr_bounded(t_atom_long type, const union word *value, char *buffer, t_ptr_size size);

// Whether atoms_totext writes a text for the atom (semicolons, commas and empty atoms have none).
inline bool atom_hastext(const t_atom *a) {
  switch (a->a_type) {
    case A_SYM: case A_OBJ: case A_LONG: case A_DOLLAR: case A_FLOAT: case A_DOLLSYM: return true;
    default: return false;
  }
}

// The text of one atom as atoms_totext writes it, without the separating blank ("%f" floats,
// "$%ld" dollar arguments …); "" for a type with no text. Answers the length of the whole text
// (as snprintf); the stored text is cut to size - 1 characters.
t_ptr_size atom_totext_bounded(const t_atom *a, char *buffer, t_ptr_size size);

// atoms_totext into text of size bytes: the result is cut to size - 1 characters and always
// terminated (size 0 writes nothing). Answers the length the whole text has, so that a caller can
// tell a cut (answer >= size) and retry with more room.
t_ptr_size atoms_totext_bounded(char *text, t_ptr_size size, t_atom_long argc, const t_atom *argv);

// atomprint / atomintprint into text of size bytes (cut and terminated).
void atomprint_bounded(const t_atom *a, char *text, t_ptr_size size);
void atomintprint_bounded(const t_atom *a, char *text, t_ptr_size size);

// Reads a NUL-terminated text into at most capacity atoms with the lexer's rules in force; *count
// becomes the number stored. 0 when the whole text was read; -1 when the array filled up before
// the text ended (the atoms stored so far stay) or for a null count, or atoms with capacity > 0.
t_yol_err text_toatoms_bounded(const char *text, t_atom_long *count, t_atom *atoms, t_atom_long capacity);

// Number conversions shared with the lexer and the dispatcher.
// A float truncated toward zero into a long: a NaN gives the most negative long, values beyond the
// range give its nearest end.
t_atom_long atom_float_to_long(double f);

// ---- String objects ---------------------------------------------------------------------------------
// The string class fills these when it is registered; until then string atoms are never
// placeholders and atom_replacearg makes no string objects.
typedef struct _atom_stringcalls {
  const char *(*getptr)(t_object *x);  // the string object's text
  t_object *(*make)(const char *text); // a new string object holding a copy of text
} t_atom_stringcalls;
// Installs the calls (null restores none); answers the previous ones.
t_atom_stringcalls atom_setstringcalls(const t_atom_stringcalls *calls);

YOL_END_C

#endif
