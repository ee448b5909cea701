// Conversions between atoms and plain values, text, binbufs and object or attribute values, the
// text form of atoms, and wrappers that build atoms and make one typed call.
//
// Calls that produce atoms share one convention: the caller passes the address of a count and of
// an atom pointer. When the count is non-zero and the pointer non-null, the caller's array is used
// and the count is its capacity; otherwise the call allocates the array (free it with
// sysmem_freeptr). On return the count holds the number of atoms written.
//
//     t_atom_long ac = 0;
//     t_atom *av = nullptr;
//     atom_setformat(&ac, &av, "lsf", 1, gensym("foo"), 2.5);   // three new atoms
//     ...
//     sysmem_freeptr(av);
//
// All calls are reentrant and post nothing; they report through their results.
#ifndef YOL_EXT_ATOMCONV_H
#define YOL_EXT_ATOMCONV_H

#include "yol/ext_mess.h"

YOL_BEGIN_C

// ---- Plain arrays to atoms and back ----------------------------------------------------------------
// The shorter of the atom count and the value count is processed. Setters answer -1 when the value
// count exceeds the atom count, getters when it is below it; otherwise 0. Nothing is written when
// either count is below 1 or either pointer is null (the result is the same comparison).

t_yol_err atom_setchar_array(t_atom_long ac, t_atom *av, t_atom_long count, const unsigned char *vals);
t_yol_err atom_setlong_array(t_atom_long ac, t_atom *av, t_atom_long count, const t_atom_long *vals);
t_yol_err atom_setfloat_array(t_atom_long ac, t_atom *av, t_atom_long count, const float *vals);
t_yol_err atom_setdouble_array(t_atom_long ac, t_atom *av, t_atom_long count, const double *vals);
t_yol_err atom_setsym_array(t_atom_long ac, t_atom *av, t_atom_long count, t_symbol *const *vals);
t_yol_err atom_setobj_array(t_atom_long ac, t_atom *av, t_atom_long count, t_object *const *vals);
t_yol_err atom_setatom_array(t_atom_long ac, t_atom *av, t_atom_long count, const t_atom *vals);

// Each atom read with atom_getlong (chars keep the low 8 bits), atom_getfloat, atom_getsym,
// atom_getobj, or copied.
t_yol_err atom_getchar_array(t_atom_long ac, const t_atom *av, t_atom_long count, unsigned char *vals);
t_yol_err atom_getlong_array(t_atom_long ac, const t_atom *av, t_atom_long count, t_atom_long *vals);
t_yol_err atom_getfloat_array(t_atom_long ac, const t_atom *av, t_atom_long count, float *vals);
t_yol_err atom_getdouble_array(t_atom_long ac, const t_atom *av, t_atom_long count, double *vals);
t_yol_err atom_getsym_array(t_atom_long ac, const t_atom *av, t_atom_long count, t_symbol **vals);
t_yol_err atom_getobj_array(t_atom_long ac, const t_atom *av, t_atom_long count, t_object **vals);
t_yol_err atom_getatom_array(t_atom_long ac, const t_atom *av, t_atom_long count, t_atom *vals);

// ---- Building atoms (the convention above) ----------------------------------------------------------

enum { ATOM_SETPARSE_MAXATOMS = 1048576 };  // most atoms atom_setparse allocates

// The text read with the message-text lexer. Null or empty text: count 0. 0; -4 without memory.
t_yol_err atom_setparse(t_atom_long *ac, t_atom **av, const char *parsestr);
// Every atom of the binbuf in order (at most the caller's capacity); a null or empty binbuf gives
// count 0. 0; -1 when no array could be had.
t_yol_err atom_setbinbuf(t_atom_long *ac, t_atom **av, void *buf);
// The attribute's value (object_attr_getvalueof) / the object's value (object_getvalueof); their
// results.
t_yol_err atom_setattrval(t_atom_long *ac, t_atom **av, t_symbol *attrname, t_object *obj);
t_yol_err atom_setobjval(t_atom_long *ac, t_atom **av, t_object *obj);

// Atoms from a format string; each letter takes its arguments and appends atoms, any other
// character is skipped and takes nothing:
//   c l      integer                  one long
//   d f      double                   one float
//   s        t_symbol *               one symbol
//   o        t_object *               one object
//   a        t_atom *                 a copy (null: the long 0)
//   z        const char *             the symbol of the text (null: "<NULL>")
//   p        const char *             the atoms of the text (atom_setparse)
//   b        binbuf                   the binbuf's atoms
//   v        t_object *               the object's value
//   @        t_symbol *, t_object *   the attribute's value
//   C L F D  count, array of unsigned char / t_atom_long / float / double   one number per element
//   S O      count, array of t_symbol * / t_object *                         one atom per element
//   Z        count, array of const char *   one symbol per text ("<NULL>" for a null text or array)
//   A        count, array of t_atom         copies
// Without a caller's array at most 2048 atoms are made; p, b, v and @ each give at most 2048.
// 0; -4 (and a null array) when the final array cannot be allocated.
t_yol_err atom_setformat(t_atom_long *ac, t_atom **av, const char *fmt, ...);

// Reads atoms into variables: c (unsigned char *), l (t_atom_long *), f (float *), d (double *),
// s (t_symbol **), z (const char **: the symbol's text), o (t_object **), a (t_atom *) read the next
// atom (a null address skips the store); C L F D S Z O A take a count and an array and read that
// many atoms, cut to those left. Stops at the format's end or when the atoms are used up. 0.
t_yol_err atom_getformat(t_atom_long ac, const t_atom *av, const char *fmt, ...);

// ---- Text of atoms -------------------------------------------------------------------------------

enum {
  ATOM_GETTEXT_SYM_NO_QUOTE = 2,     // symbols written raw (unless ATOM_GETTEXT_SYM_FORCE_QUOTE)
  ATOM_GETTEXT_SYM_FORCE_QUOTE = 4,  // quote and escape symbols even with ATOM_GETTEXT_SYM_NO_QUOTE
  ATOM_GETTEXT_COMMA_DELIM = 8,      // atoms separated by ", "
  ATOM_GETTEXT_FORCE_ZEROS = 16,     // floats keep their trailing zeros
  ATOM_GETTEXT_NUM_HI_RES = 32,      // floats with ten decimals
  ATOM_GETTEXT_NUM_LO_RES = 64       // floats with two decimals
};

// The atoms' text. With a non-zero *textsize and a non-null *text, at most *textsize - 1 bytes are
// written and the text terminated; otherwise *text becomes a new buffer (sysmem_freeptr) and
// *textsize its size (length + 1; 0 for no atoms). 0; -1 for a negative count, null atoms or
// addresses, or when the working buffer cannot be had.
t_yol_err atom_gettext(t_atom_long ac, const t_atom *av, t_ptr_size *textsize, char **text, t_atom_long flags);

// ---- Typed-call wrappers --------------------------------------------------------------------------
// Each builds its atoms, makes one call and answers the call's result. The array kinds answer -4
// without calling when more than 2048 atoms are needed and memory runs out.

// Calls fn(x, s, ac, av, rv) as a typed method; -2 for a null function.
t_yol_err call_method_typed(method fn, t_object *x, t_symbol *s, t_atom_long ac, t_atom *av, t_atom *rv);

t_yol_err object_method_char(t_object *x, t_symbol *s, unsigned char v, t_atom *rv);
t_yol_err object_method_long(t_object *x, t_symbol *s, t_atom_long v, t_atom *rv);
t_yol_err object_method_float(t_object *x, t_symbol *s, float v, t_atom *rv);
t_yol_err object_method_double(t_object *x, t_symbol *s, double v, t_atom *rv);
t_yol_err object_method_sym(t_object *x, t_symbol *s, t_symbol *v, t_atom *rv);
t_yol_err object_method_obj(t_object *x, t_symbol *s, t_object *v, t_atom *rv);
t_yol_err object_method_char_array(t_object *x, t_symbol *s, t_atom_long ac, const unsigned char *av, t_atom *rv);
t_yol_err object_method_long_array(t_object *x, t_symbol *s, t_atom_long ac, const t_atom_long *av, t_atom *rv);
t_yol_err object_method_float_array(t_object *x, t_symbol *s, t_atom_long ac, const float *av, t_atom *rv);
t_yol_err object_method_double_array(t_object *x, t_symbol *s, t_atom_long ac, const double *av, t_atom *rv);
t_yol_err object_method_sym_array(t_object *x, t_symbol *s, t_atom_long ac, t_symbol *const *av, t_atom *rv);
t_yol_err object_method_obj_array(t_object *x, t_symbol *s, t_atom_long ac, t_object *const *av, t_atom *rv);
t_yol_err object_method_parse(t_object *x, t_symbol *s, const char *parsestr, t_atom *rv);
t_yol_err object_method_binbuf(t_object *x, t_symbol *s, void *buf, t_atom *rv);
t_yol_err object_method_attrval(t_object *x, t_symbol *s, t_symbol *attrname, t_object *obj, t_atom *rv);
t_yol_err object_method_objval(t_object *x, t_symbol *s, t_object *obj, t_atom *rv);
t_yol_err object_method_format(t_object *x, t_symbol *s, t_atom *rv, const char *fmt, ...);

t_yol_err call_method_char(method fn, t_object *x, t_symbol *s, unsigned char v, t_atom *rv);
t_yol_err call_method_long(method fn, t_object *x, t_symbol *s, t_atom_long v, t_atom *rv);
t_yol_err call_method_float(method fn, t_object *x, t_symbol *s, float v, t_atom *rv);
t_yol_err call_method_double(method fn, t_object *x, t_symbol *s, double v, t_atom *rv);
t_yol_err call_method_sym(method fn, t_object *x, t_symbol *s, t_symbol *v, t_atom *rv);
t_yol_err call_method_obj(method fn, t_object *x, t_symbol *s, t_object *v, t_atom *rv);
t_yol_err call_method_char_array(method fn, t_object *x, t_symbol *s, t_atom_long ac, const unsigned char *av,
                                 t_atom *rv);
t_yol_err call_method_long_array(method fn, t_object *x, t_symbol *s, t_atom_long ac, const t_atom_long *av,
                                 t_atom *rv);
t_yol_err call_method_float_array(method fn, t_object *x, t_symbol *s, t_atom_long ac, const float *av, t_atom *rv);
t_yol_err call_method_double_array(method fn, t_object *x, t_symbol *s, t_atom_long ac, const double *av,
                                   t_atom *rv);
t_yol_err call_method_sym_array(method fn, t_object *x, t_symbol *s, t_atom_long ac, t_symbol *const *av,
                                t_atom *rv);
t_yol_err call_method_obj_array(method fn, t_object *x, t_symbol *s, t_atom_long ac, t_object *const *av,
                                t_atom *rv);
t_yol_err call_method_parse(method fn, t_object *x, t_symbol *s, const char *parsestr, t_atom *rv);
t_yol_err call_method_binbuf(method fn, t_object *x, t_symbol *s, void *buf, t_atom *rv);
t_yol_err call_method_attrval(method fn, t_object *x, t_symbol *s, t_symbol *attrname, t_object *obj, t_atom *rv);
t_yol_err call_method_objval(method fn, t_object *x, t_symbol *s, t_object *obj, t_atom *rv);
t_yol_err call_method_format(method fn, t_object *x, t_symbol *s, t_atom *rv, const char *fmt, ...);

// object_attr_setvalueof with the atoms built.
t_yol_err object_attr_setparse(t_object *x, t_symbol *attrname, const char *parsestr);
t_yol_err object_attr_setbinbuf(t_object *x, t_symbol *attrname, void *buf);
t_yol_err object_attr_setattrval(t_object *x, t_symbol *attrname, t_symbol *srcattrname, t_object *obj);
t_yol_err object_attr_setobjval(t_object *x, t_symbol *attrname, t_object *obj);
t_yol_err object_attr_setformat(t_object *x, t_symbol *attrname, const char *fmt, ...);

// object_new_typed with the atoms built.
void *object_new_parse(t_symbol *name_space, t_symbol *classname, const char *parsestr);
void *object_new_binbuf(t_symbol *name_space, t_symbol *classname, void *buf);
void *object_new_attrval(t_symbol *name_space, t_symbol *classname, t_symbol *attrname, t_object *obj);
void *object_new_objval(t_symbol *name_space, t_symbol *classname, t_object *obj);
void *object_new_format(t_symbol *name_space, t_symbol *classname, const char *fmt, ...);

YOL_END_C

#endif
