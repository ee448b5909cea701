// Kernel-private side of binbufs: the record and the float text form.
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

YOL_END_C

// A float as the text form writes it (trailing zeros eaten, display correction when on).
void binbuf_formatfloat(double v, char *out, t_ptr_size size);

#endif
