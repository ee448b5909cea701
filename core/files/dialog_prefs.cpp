// The older names of the application's preference-folder and text-preference calls, which some of
// the kernel's own code still uses.
#include <cstdarg>

#include "files/dialog_internal.h"
#include "shell/preferences_internal.h"
#include "yol/ext_symbol.h"

YOL_BEGIN_C

t_yol_err dialogprefs_preferences_path(const char *name, short create, short *path_out) {
  return preferences_path(name, create, path_out);
}

void *dialogprefs_open(void) { return textpreferences_open(); }

void dialogprefs_add(void *buffer, const char *format, ...) {
  va_list args;
  va_start(args, format);
  textpreferences_vadd(static_cast<t_binbuf *>(buffer), gensym("yol"), nullptr, format, args);
  va_end(args);
}

t_yol_err dialogprefs_close(void *buffer, const char *filename, short path) {
  return textpreferences_close(static_cast<t_binbuf *>(buffer), filename, path);
}

t_yol_err dialogprefs_read(const char *filename, short path, t_atom_long flags) {
  return textpreferences_read(filename, path, flags);
}

YOL_END_C
