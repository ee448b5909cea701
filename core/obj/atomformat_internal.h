// Atoms from a format string and a va_list, for calls that take the format's arguments themselves.
#ifndef YOL_OBJ_ATOMFORMAT_INTERNAL_H
#define YOL_OBJ_ATOMFORMAT_INTERNAL_H

#include <stdarg.h>

#include "yol/ext_atom.h"

YOL_BEGIN_C

// atom_setformat with the arguments in args (which it does not consume: it works on a copy).
t_yol_err atom_setformat_va(t_atom_long *ac, t_atom **av, const char *fmt, va_list args);

YOL_END_C

#endif
