// Kernel-private side of binbufs: the record, and the one text writer for atoms that binbufs and
// box text (atom buffers) share, so that both format atoms the same way.
#ifndef YOL_BINBUF_INTERNAL_H
#define YOL_BINBUF_INTERNAL_H

#include "yol/ext_binbuf.h"

YOL_BEGIN_C

// Compact object header, then the compiled store (layout: obj/mess_internal.h).
struct binbuf {
  t_messlist *b_messlist;
  t_ptr_uint b_magic;
  t_handle b_store;
  t_atom_long b_valueoffset;  // byte offset of the value area
  t_atom_long b_count;        // atoms
  t_atom_long b_end;          // bytes of the store in use
};

// A new saved box line (sysmem_freeptr) with room for n more atoms after its head: "#P", then
// "hidden" and "user" when those are set, the class name (the empty symbol for null) and the four
// numbers. *head is the atoms of the head. Null when memory runs out.
t_atom *binbuf_newboxline(t_atom_long n, t_symbol *cls, t_atom_long a, t_atom_long b, t_atom_long c,
                          t_atom_long d, t_atom_long hidden, t_atom_long user, t_atom_long *head);

// Runs run(context), the evaluation of a patcher file's messages in either form (binbuf_loadeval,
// the binary file's fast load), and answers the object they loaded: the newest object when the
// evaluation ends ("#P pop" closing a patcher makes it so, and answers it), else null (whatever the
// last message's method left behind when it answers nothing is no object). A patcher the messages
// opened and never closed is freed with what was built in it, posted, and the answer is null.
void *binbuf_loadresult(void *(*run)(void *context), void *context);

YOL_END_C

// A float as the text form writes it: "%f", trailing zeros eaten (the dot stays), then the display
// correction when g_yol_floatcorrect is on. out is always terminated (size >= 1).
void binbuf_formatfloat(double v, char *out, t_ptr_size size);

// The text of one atom as the text form writes it, without the separator in front: symbols escaped
// and quoted, dollar symbols "$" and the escaped text, semicolons ";" and a carriage return …
// Stores at most size bytes (no terminating NUL) and answers the length of the whole text, so a
// caller whose buffer was too small can retry with the length.
t_ptr_size binbuf_atomtext(const t_atom *a, char *out, t_ptr_size size);

// Whether the text form puts a blank before an atom of type cur that follows an atom of type prev
// (prev 0: the first atom): never before a semicolon or comma, nor after a semicolon.
inline bool binbuf_blankbefore(short prev, short cur) {
  return prev != 0 && prev != A_SEMI && cur != A_SEMI && cur != A_COMMA;
}

// One atom converted for saving in a box line: symbols escaped (a new symbol only when escaping
// changed the text), semicolons and commas the symbols ";" and ",", dollar arguments the symbol
// "$<n>", dollar symbols the symbol "$" plus the escaped text. Longs and floats are copied. Answers
// false (out untouched) for any other type.
bool binbuf_saveatom(const t_atom *in, t_atom *out);

#endif
