// Atoms: setting, reading, comparing, copying, printing and substituting the elements of messages,
// and reading message text into atoms.
//
// An atom never owns its symbol (symbols live for ever) nor the object it points to. The calls hold
// no locks and work on the caller's atoms from any thread, except atom_string and attostr, which
// answer texts in static buffers and are for the main thread.
//
// Buffers: the text calls that take no capacity write at most the sizes given below. Kernel code
// uses the bounded forms of obj/atom_internal.h, which take the caller's capacity.
#ifndef YOL_EXT_ATOM_H
#define YOL_EXT_ATOM_H

#include "yol/ext_mess.h"

YOL_BEGIN_C

enum {
  ATOM_STRING_SIZE = 32768,  // bytes of atom_string's and attostr's static buffers
  ATOM_TEXT_MAX = 32768,     // largest text (terminator included) atoms_totext and atomprint write
  ATOM_TOKEN_SIZE = 32768,   // token buffer readatom needs: a token holds at most 32,767 characters
  ATOM_TEXT_MAXATOMS = 32767 // most atoms text_toatoms and strtoatoms store (a 16-bit count)
};

// ---- Setters and getters -------------------------------------------------------------------------
// Setters answer 0, or -2 for a null atom. Getters of a null atom answer 0, 0.0, the empty symbol
// or null.

t_yol_err atom_setlong(t_atom *a, t_atom_long value);
t_yol_err atom_setfloat(t_atom *a, double value);  // stored as the nearest 32-bit float
t_yol_err atom_setsym(t_atom *a, t_symbol *value);
t_yol_err atom_setobj(t_atom *a, void *value);

// A long: a float is truncated toward zero (a NaN gives the most negative long); a symbol's text is
// read as a decimal integer ("12abc" gives 12; without a number: the warning "<text>: bad number"
// and 0); other types 0.
t_atom_long atom_getlong(const t_atom *a);
// A double holding a 32-bit float: a long is converted to the nearest float; a symbol's text is
// read as a float (without a number: the warning "<text>: bad number" and 0); other types 0.
double atom_getfloat(const t_atom *a);
t_symbol *atom_getsym(const t_atom *a);  // the symbol, otherwise the empty symbol
void *atom_getobj(const t_atom *a);      // the object, otherwise null
// A byte value: a long clamped to 0..255; a float times 255, truncated and clamped; otherwise 0.
t_atom_long atom_getcharfix(const t_atom *a);
t_atom_long atom_gettype(const t_atom *a);  // the type code; 0 for a null atom
// Numbers only (other types 0): atom_toint truncates a float toward zero; atom_tofloat converts a
// long exactly.
t_atom_long atom_toint(const t_atom *a);
double atom_tofloat(const t_atom *a);

// argv[index] read by atom_getlong / atom_getfloat / atom_getsym into *result. -1 (result left
// untouched) for a null result or argv, argc 0, or an index outside 0 ... argc - 1; otherwise 0.
t_yol_err atom_arg_getlong(t_atom_long *result, t_atom_long index, t_atom_long argc, const t_atom *argv);
t_yol_err atom_arg_getfloat(float *result, t_atom_long index, t_atom_long argc, const t_atom *argv);
t_yol_err atom_arg_getdouble(double *result, t_atom_long index, t_atom_long argc, const t_atom *argv);
t_yol_err atom_arg_getsym(t_symbol **result, t_atom_long index, t_atom_long argc, const t_atom *argv);

// 1 when the atom holds a live object of the class "string" / "atomarray" / "dictionary"; else 0.
t_atom_long atomisstring(const t_atom *a);
t_atom_long atomisatomarray(const t_atom *a);
t_atom_long atomisdictionary(const t_atom *a);

// ---- Comparison and copying ----------------------------------------------------------------------

// 1 for the same symbol, equal longs, equal floats (a NaN equals nothing), or a long and a float
// (either order) where the long as the nearest 32-bit float equals the float; otherwise 0 (object
// atoms included).
t_atom_long atom_equal(const t_atom *a, const t_atom *b);

// With a caller's buffer (*argc and *argv both non-zero): copies min(count, *argc) atoms into it and
// sets *argc to that number. Otherwise *argv becomes a new array of count atoms (free it with
// sysmem_freeptr) holding the copies, and *argc = count. 0; -1 for a null argc or argv, or when
// memory runs out (*argc then 0).
t_yol_err copyatoms(t_atom_long count, const t_atom *src, t_atom_long *argc, t_atom **argv);

// Room for an attribute getter's result. With a caller's buffer (*argc and *argv non-zero):
// *alloced = 0. Otherwise one new atom: *argc = 1, *alloced = 1. 0; -4 (argc left 0) when memory
// runs out; -2 for a null argument.
t_yol_err atom_alloc(t_atom_long *argc, t_atom **argv, char *alloced);
// The same for count atoms: with a caller's buffer, -1 when count exceeds *argc, else *argc = count;
// otherwise count new atoms (-4 on failure).
t_yol_err atom_alloc_array(t_atom_long count, t_atom_long *argc, t_atom **argv, char *alloced);

// The static array when needed <= static_count (or needed <= 0), else a new array of needed atoms
// (sysmem_newptr; null when memory runs out). Release with atom_dynamic_end.
t_atom *atom_dynamic_start(t_atom *static_array, t_atom_long static_count, t_atom_long needed);
// Frees used when it is neither null nor the static array.
void atom_dynamic_end(t_atom *static_array, t_atom *used);

// ---- Text ----------------------------------------------------------------------------------------

// The text of one atom in a static buffer of ATOM_STRING_SIZE bytes, overwritten by the next call
// (main thread): ";", ",", the symbol's text, the object's class name ("NULL" for a null object),
// "%ld", "%.2f", "$%ld", "$" and the dollar symbol's text, "(end)" for type 0, "?" otherwise.
const char *atom_string(const t_atom *a);
// The same texts from a type and its value, in a second static buffer; a float gives "?".
const char *attostr(t_atom_long type, const union word *value);

// The atoms' texts separated by one blank: symbols and dollar symbols ("$%s"), objects' class
// names, longs and dollar arguments ("$%ld"), floats "%f"; semicolons, commas and other types add
// nothing. «1 2.5 x» gives "1 2.500000 x", no atoms "". Writes at most ATOM_TEXT_MAX bytes (a
// longer result is cut, always terminated); kernel code uses atoms_totext_bounded.
void atoms_totext(char *text, t_atom_long argc, const t_atom *argv);
// Type 0 "None", 1 "%ld", 2 "%f", 3 the symbol's text; other types leave text untouched. Writes at
// most ATOM_TEXT_MAX bytes.
void atomprint(const t_atom *a, char *text);
// Type 0 "None", 1 "%ld", 2 the float truncated toward zero as "%ld"; others untouched (at most 12
// bytes).
void atomintprint(const t_atom *a, char *text);

// Reads a NUL-terminated text into atoms, one per token, with the lexer's rules in force; *count
// becomes the number stored. Set *count to the room of the array before the call: a count of 1 or
// more is taken as the array's capacity and reading stops when it is full; a count of 0 or less
// gives no capacity, and then at most ATOM_TEXT_MAXATOMS atoms are stored.
void text_toatoms(const char *text, short *count, t_atom *atoms);
void textToAtoms(const char *text, short *count, t_atom *atoms);

// A dollar argument becomes the symbol "#<n>", a dollar symbol the symbol "#<text>"; others stay.
void atom_dedollar(t_atom *a);

// Replaces an argument placeholder (the prefix character and a digit n, "#1" taking argv[1]) in a
// symbol or string atom, or (prefix '$') a dollar argument or dollar symbol. A missing argument
// gives the symbol "#<n>" with keep set, else the long 0 (or "0" inside a longer text). A changed
// string object is freed unless nofree is set. 1 when the atom changed, else 0.
t_atom_long atom_replacearg(t_atom *a, t_atom_long argc, const t_atom *argv, char prefix,
                            t_atom_long keep, t_atom_long nofree);

// Clamps value between the bounds; a bound applies only when its atom's type is not 0. aconstrain
// reads the bounds as longs, fconstrain as 32-bit floats.
t_atom_long aconstrain(t_atom_long value, const t_atom *lower, const t_atom *upper);
double fconstrain(double value, const t_atom *lower, const t_atom *upper);

// ---- Message text ---------------------------------------------------------------------------------

// Reads the next token of the text (*text, length bytes, not necessarily NUL-terminated) from
// *position into atom, with the rules in force (see cmdlex_setoldreadatom). buffer must hold
// ATOM_TOKEN_SIZE bytes; it receives the token's text. Answers 1 and advances *position past what
// it read, or 0 when nothing but white space remains (*position then at the end).
t_atom_long readatom(char *buffer, char **text, t_atom_long *position, t_atom_long length, t_atom *atom);

YOL_END_C

#endif
