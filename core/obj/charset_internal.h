// Kernel-private side of the text encodings.
#ifndef YOL_CHARSET_INTERNAL_H
#define YOL_CHARSET_INTERNAL_H

#include "yol/ext_prefix.h"

YOL_BEGIN_C

// 1 when the length bytes are UTF-8 in its strict form: each character in its shortest form, none
// past U+10FFFF and no surrogates (charset_isvalidutf8 looks at the byte pattern only); else 0.
// For what shows a text and writes back the bytes it shows, such as the text editor.
t_atom_long charset_isstrictutf8(const char *text, t_atom_long length);

YOL_END_C

#endif
