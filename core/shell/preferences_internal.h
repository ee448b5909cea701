// Kernel-private side of the preferences: the va_list form of the text preference calls and the
// JSON file writer.
#ifndef YOL_SHELL_PREFERENCES_INTERNAL_H
#define YOL_SHELL_PREFERENCES_INTERNAL_H

#include <stdarg.h>

#include "yol/ext_preferences.h"

YOL_BEGIN_C

// Appends one message: lead and lead2 (each left out when null), then the values of the format.
void textpreferences_vadd(t_binbuf *buffer, t_symbol *lead, t_symbol *lead2, const char *format,
                          va_list args);

// Writes the dictionary as a JSON file (type "JSON", line feeds) in path, in place of an older file
// only once complete. 0, or the error (posted "error %d writing %s").
t_yol_err preferences_writejson(t_dictionary *d, const char *filename, short path);

YOL_END_C

#endif
