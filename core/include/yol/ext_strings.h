// String, sort, bit and random utilities: the calls plug-ins may use.
//
// The bounded calls always terminate their result within the given size and are reentrant.
#ifndef YOL_EXT_STRINGS_H
#define YOL_EXT_STRINGS_H

#include "yol/ext_prefix.h"

#include <stdarg.h>

YOL_BEGIN_C

// Copies at most size - 1 characters (padding shorter sources with zeros) and always stores a 0
// at dst[size - 1]. Size 0: nothing. Returns dst.
char *strncpy_zero(char *dst, const char *src, t_ptr_size size);
// Appends at most size - strlen(dst) - 1 characters of src and always stores a 0 at
// dst[size - 1]. Size 0: nothing. Returns dst.
char *strncat_zero(char *dst, const char *src, t_ptr_size size);
// Bounded formatting that always terminates; size 0 writes nothing and answers 0, otherwise the
// answer is the C library formatter's (the length the whole text would have had).
int snprintf_zero(char *buffer, t_ptr_size count, const char *format, ...) YOL_PRINTF(3, 4);
int vsnprintf_zero(char *buffer, t_ptr_size count, const char *format, va_list args) YOL_PRINTF(3, 0);

// Formats a text (cut to 255 characters) for the developer: written to standard error as one line.
void debug_printf(const char *format, ...) YOL_PRINTF(1, 2);

// The next number (1 ... 2,147,483,646) of the kernel's random generator. A call that arrives while
// another is inside the generator (from timer level) is served by a second generator instead.
t_atom_long rerand(void);

YOL_END_C

#endif
