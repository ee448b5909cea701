// The string object: a kernel object (class "string" in "nobox") owning one NUL-terminated text in
// kernel memory. Atoms holding string objects read their text (atom_getsym, placeholders ...).
// The text pointer is valid until the next set call or the free. No call locks.
#ifndef YOL_EXT_STRING_H
#define YOL_EXT_STRING_H

#include "yol/ext_mess.h"

YOL_BEGIN_C

typedef struct _string {
  t_object ob;
  char *text;  // kernel memory owned by the object, or null
} t_string;

// A new string object holding a copy of text (null text for a null argument or when the copy
// cannot be had); null when the object cannot be made.
t_string *string_new(const char *text);
// The free method: frees the text.
void string_free(t_string *x);

// The text (owned by the object; may be null). Null for a null object.
const char *string_getptr(t_string *x);
// Frees the old text and takes ownership of the block (kernel memory, NUL-terminated, or null).
void string_setptr(t_string *x, char *text);
// Frees the old text and stores a copy (null stores none). 0; -1 for a null object or when the
// copy cannot be had (the text is then null).
t_yol_err string_setvaluetext(t_string *x, const char *text);
// With *size > 0 and *text non-null: copies at most *size - 1 bytes of the text into the buffer
// and terminates it. Otherwise *text becomes a new block of strlen + 1 bytes (sysmem_freeptr) and
// *size that length. 0; -1 for a null argument or when memory runs out.
t_yol_err string_getvaluetext(t_string *x, t_atom_long *size, char **text);
// The text read into atoms, by the atom-producing convention (see atom_setparse).
t_yol_err string_getvalueof(t_string *x, t_atom_long *count, t_atom **atoms);
// The text becomes the atoms' text form (atom_gettext, flags 0). 0; -1 when it cannot be had.
t_yol_err string_setvalueof(t_string *x, t_atom_long count, t_atom *atoms);
// A generic clone of the object with its own copy of the text; null for null.
t_string *string_clone(t_string *x);

YOL_END_C

#endif
