// Kernel-private side of the message text lexer.
//
// One token at a time becomes an atom: a long, a float, a symbol, a semicolon, a comma, a dollar
// argument or a dollar symbol. Two sets of rules exist: the current ones (the default) and the
// older ones, which the loader switches on while it reads old text patchers.
#ifndef YOL_LEXER_INTERNAL_H
#define YOL_LEXER_INTERNAL_H

#include "yol/ext_atom.h"

YOL_BEGIN_C

enum { LEXER_TOKEN_MAX = ATOM_TOKEN_SIZE - 1 };  // longest token, in characters

// The rules flag: 0 current rules (at start), non-zero old rules. Process-wide; switched on the
// main thread around a whole read. Answers the previous value.
t_atom_long cmdlex_setoldreadatom(t_atom_long flag);
t_atom_long cmdlex_getoldreadatom(void);

// readatom with the caller's token buffer of size bytes (at least 1): a token holds at most
// min(size - 1, LEXER_TOKEN_MAX) characters; a longer word is read on as the next token. text
// holds length bytes. Answers 1 with the atom and *position past the token, or 0 at the end.
t_atom_long readatom_bounded(char *buffer, t_ptr_size size, const char *text, t_ptr_size *position,
                             t_ptr_size length, t_atom *atom);

// Reads a NUL-terminated text into atoms (the exported form without a capacity: see
// text_toatoms, which it equals).
void strtoatoms(const char *text, short *count, t_atom *atoms);
// Bounded form: as text_toatoms_bounded.
t_yol_err strtoatoms_bounded(const char *text, t_atom_long *count, t_atom *atoms, t_atom_long capacity);

YOL_END_C

#endif
