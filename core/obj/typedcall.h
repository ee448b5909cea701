// Typed calls: one wrapper function per list of argument kinds a method can declare, so that every
// method is called with exactly the parameter types it was written with. The wrappers and their
// tables are generated (tools/gen_typedcalls.py) into the build tree.
//
// Argument kinds, by the C type that reaches the method:
//   TYPEDCALL_LONG   t_atom_long   (A_LONG, A_DEFLONG)
//   TYPEDCALL_FLOAT  double        (A_FLOAT, A_DEFFLOAT)
//   TYPEDCALL_PTR    a pointer     (A_SYM, A_DEFSYM: t_symbol *; A_OBJ: t_object *). Symbols and
//                                  objects share one kind: every data pointer has one representation
//                                  and one way of being passed, like the object argument in front.
// A list of n kinds k[0] ... k[n-1] has the index
//   typedcall_base(n) + k[0] + 3 k[1] + 9 k[2] + ... + 3^(n-1) k[n-1],  typedcall_base(n) = (3^n - 1) / 2,
// in both tables. Lists whose arguments take TYPEDCALL_MAXWORDS or more 32-bit words (a float takes
// two) are never called and have a null entry.
#ifndef YOL_TYPEDCALL_H
#define YOL_TYPEDCALL_H

#include "yol/ext_mess.h"

YOL_BEGIN_C

enum {
  TYPEDCALL_LONG = 0,
  TYPEDCALL_FLOAT = 1,
  TYPEDCALL_PTR = 2,
  TYPEDCALL_KINDS = 3,
  TYPEDCALL_MAXARGS = 8,    // codes of a method entry
  TYPEDCALL_MAXWORDS = 14,  // arguments of this many 32-bit words are too long
  TYPEDCALL_COUNT = 9841    // lists of 0 to 8 kinds: (3^9 - 1) / 2
};

// One converted argument.
typedef union _typedcall_word {
  t_atom_long w_long;
  double w_float;
  void *w_ptr;
} t_typedcall_word;

// A wrapper: calls f with the object (unless the table is the object maker's) and the arguments,
// each with the C type of its kind, and answers f's result.
typedef void *(*t_typedcall_fn)(method f, void *x, const t_typedcall_word *args);

// Wrappers that put the object in front, and wrappers for the object maker's constructors, which
// take no object. Indexed as above; null for lists that are too long.
extern const t_typedcall_fn g_typedcall_object[TYPEDCALL_COUNT];
extern const t_typedcall_fn g_typedcall_maker[TYPEDCALL_COUNT];

static inline t_ptr_size typedcall_base(t_ptr_size n) {
  t_ptr_size p = 1;
  for (t_ptr_size i = 0; i < n; ++i) p *= TYPEDCALL_KINDS;
  return (p - 1) / 2;
}

YOL_END_C

#endif
