// Per-patcher defaults, and blocks of bytes stored in dictionaries as text.
//
//   t_atom a;
//   atom_setlong(&a, 12);
//   patcher_setdefault(top, gensym("size"), 1, &a);        // for one patcher (-1: every patcher)
//   t_atom out[8];
//   t_atom_long n;
//   patcher_getdefault(sub, gensym("size"), &n, out);       // the nearest patcher up the chain wins
//
//   binarydata_appendtodictionary(bytes, 3, gensym("blob"), gensym("raw"), d);
//   // d: "blob" -> [3, raw, "gI1X"]
#ifndef YOL_EXT_DEFAULT_H
#define YOL_EXT_DEFAULT_H

#include "yol/ext_atomarray.h"
#include "yol/ext_dictionary.h"

YOL_BEGIN_C

// The patcher key of the value every patcher shares.
#define PATCHER_DEFAULT_GLOBAL ((t_object *)(t_ptr_int)-1)

// Stores a copy of the atoms as the patcher's value of the name (replacing an earlier one). 0.
t_yol_err patcher_setdefault(t_object *patcher, t_symbol *name, t_atom_long count, const t_atom *atoms);
// The value of the nearest patcher up the "parentpatcher" chain that has one, else the global
// value: its count, and its atoms copied into the caller's array (which must hold that many). -1
// when there is none.
t_yol_err patcher_getdefault(t_object *patcher, t_symbol *name, t_atom_long *count, t_atom *atoms);
// Removes and frees the patcher's own value. -1 when there is none.
t_yol_err patcher_removedefault(t_object *patcher, t_symbol *name);

// Appends under the key an atom array of the byte count, the type and a string object holding the
// bytes in the 6-bit text form. 0, or -1 without memory.
t_yol_err binarydata_appendtodictionary(const void *data, t_atom_long count, t_symbol *key, t_symbol *type,
                                        t_dictionary *d);
// Decodes such an atom array into a new block (the caller frees it with sysmem_freeptr), its byte
// count and its type. -1 for a malformed array or text.
t_yol_err atomarray_decodebinarydata(t_atomarray *array, char **data, t_atom_long *count, t_symbol **type);

// The 6-bit text form itself: (count * 8 + 5) / 6 characters written to text (not ended).
void binarydata_encode(const unsigned char *data, t_atom_long count, char *text);
// Decodes len characters into a zeroed block of count bytes. -1 at a character outside the alphabet.
t_yol_err binarydata_decode(const char *text, t_atom_long len, unsigned char *data, t_atom_long count);

YOL_END_C

#endif
