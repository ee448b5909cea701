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
// Reads as readatom_bounded does, up to capacity atoms into atoms; answers how many (fewer only where
// readatom_bounded would answer 0), with *position past the last. The buffer holds the last token's text.
t_atom_long readatoms_bounded(char *buffer, t_ptr_size size, const char *text, t_ptr_size *position,
                              t_ptr_size length, t_atom *atoms, t_atom_long capacity);

// The float of a plain decimal text ("-"?, digits, "."?, digits; len bytes) when its digits, without
// the zeros that end the fraction, make a number below 2^24 with at most ten of them after the
// point: then float division of two exact floats gives the correctly rounded value, the one strtof
// gives. 0 for any other text.
inline t_atom_long float_fromdecimal(const char *t, t_ptr_size len, float *out) {
  static const float kTens[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  constexpr t_uint32 kLimit = 1u << 24;
  t_ptr_size i = (len && t[0] == '-') ? 1 : 0;
  const bool minus = i == 1;
  t_uint32 n = 0;
  unsigned c;
  for (; i < len && (c = static_cast<unsigned char>(t[i]) - '0') <= 9; ++i)
    if ((n = n * 10 + c) >= kLimit) return 0;
  t_ptr_size digits = i - (minus ? 1 : 0), fraction = 0;
  if (i < len) {
    if (t[i] != '.') return 0;
    // The zeros that end the fraction change nothing.
    t_ptr_size end = len;
    while (end > i + 1 && t[end - 1] == '0') --end;
    digits += len - end;
    for (++i; i < end; ++i) {
      if ((c = static_cast<unsigned char>(t[i]) - '0') > 9) return 0;
      if ((n = n * 10 + c) >= kLimit) return 0;
      ++fraction;
    }
    digits += fraction;
  }
  if (!digits || fraction > 10) return 0;
  const float f = static_cast<float>(n) / kTens[fraction];
  *out = minus ? -f : f;
  return 1;
}

// Reads a NUL-terminated text into atoms (the exported form without a capacity: see
// text_toatoms, which it equals).
void strtoatoms(const char *text, short *count, t_atom *atoms);
// Bounded form: as text_toatoms_bounded.
t_yol_err strtoatoms_bounded(const char *text, t_atom_long *count, t_atom *atoms, t_atom_long capacity);

YOL_END_C

#endif
