// The application's preferences folder and its text preference files: message buffers written as
// message text, and files of messages evaluated when read.
#include <sys/stat.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/path_internal.h"
#include "files/sysfile_internal.h"
#include "obj/appflags.h"
#include "shell/preferences_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_filetype.h"
#include "yol/ext_obj.h"
#include "yol/ext_post.h"
#include "yol/ext_preferences.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"

namespace {

// The application's base name: its preferences folder is "yolapp Folder".
constexpr const char *kBaseName = "yolapp";
constexpr int kMaxValues = 32;  // values of one message

// The user's preferences folder: $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
bool user_prefs_folder(std::string &out) {
  const char *xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') {
    out = xdg;
    return true;
  }
  const char *home = std::getenv("HOME");
  if (!home || home[0] != '/') return false;
  out = std::string(home) + "/.config";
  return true;
}

// The folder name inside parent: 0 and its id when it exists; otherwise made when create is set.
t_yol_err find_folder(short parent, const char *name, short create, short *pathout, t_yol_err missing) {
  short id = 0;
  if (path_getpath(parent, name, &id) == 0 && id) {
    if (pathout) *pathout = id;
    return 0;
  }
  if (!create) return missing;
  t_yol_err err = path_createfolder(parent, name, &id);
  if (err) return err;
  if (!id) return SYSFILE_ERR_DIRNOTFOUND;
  if (pathout) *pathout = id;
  return 0;
}

}  // namespace

YOL_BEGIN_C

t_yol_err preferences_path(const char *name, short create, short *pathout) {
  std::string user;
  struct stat st;
  if (!user_prefs_folder(user) || stat(user.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return SYSFILE_ERR_DIRNOTFOUND;
  t_fsref ref;
  if (fsref_fromnative(&ref, user.c_str()) != 0) return SYSFILE_ERR_DIRNOTFOUND;
  const short parent = path_fromfsref(&ref);
  if (!parent) return SYSFILE_ERR_DIRNOTFOUND;
  const std::string folder = std::string(name && *name ? name : kBaseName) + " Folder";
  return find_folder(parent, folder.c_str(), create, pathout, SYSFILE_ERR_DIRNOTFOUND);
}

t_yol_err preferences_subpath(const char *name, short path, short create, short *pathout) {
  if (!name || !*name) return -1;
  return find_folder(path, name, create, pathout, -1);
}

// ---- Buffers ----

t_binbuf *textpreferences_open(void) { return static_cast<t_binbuf *>(binbuf_new()); }

void textpreferences_vadd(t_binbuf *buffer, t_symbol *lead, t_symbol *lead2, const char *format,
                          va_list args) {
  if (!buffer) return;
  t_atom av[kMaxValues + 2];
  t_atom_long n = 0;
  if (lead) atom_setsym(av + n++, lead);
  if (lead2) atom_setsym(av + n++, lead2);
  const t_atom_long last = n + kMaxValues;
  for (const char *p = format ? format : ""; *p && n < last; ++p) {
    switch (*p) {
      case 'l':
        atom_setlong(av + n++, va_arg(args, t_atom_long));
        break;
      case 'f':
        atom_setfloat(av + n++, va_arg(args, double));
        break;
      case 's':
        atom_setsym(av + n++, va_arg(args, t_symbol *));
        break;
      case 'o':
        atom_setobj(av + n++, va_arg(args, void *));
        break;
      default:
        break;  // other letters add nothing and take no value
    }
  }
  if (n) binbuf_insert(buffer, nullptr, n, av);
}

#define YOL_TEXTPREFS_ADD(fn, lead, lead2)                   \
  void fn(t_binbuf *buffer, const char *format, ...) {       \
    va_list args;                                            \
    va_start(args, format);                                  \
    textpreferences_vadd(buffer, lead, lead2, format, args); \
    va_end(args);                                            \
  }
YOL_TEXTPREFS_ADD(textpreferences_add, gensym("yol"), nullptr)
YOL_TEXTPREFS_ADD(textpreferences_addoption, gensym("yol"), gensym("setoption"))
YOL_TEXTPREFS_ADD(textpreferences_addraw, nullptr, nullptr)
#undef YOL_TEXTPREFS_ADD

void textpreferences_addrect(t_binbuf *buffer, const char *name, t_atom_long a, t_atom_long b, t_atom_long c,
                             t_atom_long d) {
  textpreferences_add(buffer, "sllll", gensym(name ? name : ""), a, b, c, d);
}

t_yol_err textpreferences_closetohandle(t_binbuf *buffer, t_handle *handleout, t_atom_long *sizeout) {
  if (handleout) *handleout = nullptr;
  if (sizeout) *sizeout = 0;
  if (!buffer) return SYSFILE_ERR_PARAM;
  t_handle text = sysmem_newhandle(0);
  t_atom_long length = 0;
  const t_atom_long failed = text ? binbuf_totext(buffer, text, &length) : 1;
  freeobject(reinterpret_cast<t_object *>(buffer));
  if (failed) {
    if (text) sysmem_freehandle(text);
    return SYSFILE_ERR_MEMORY;
  }
  if (handleout)
    *handleout = text;
  else
    sysmem_freehandle(text);
  if (sizeout) *sizeout = length;
  return 0;
}

t_yol_err textpreferences_close(t_binbuf *buffer, const char *filename, short path) {
  t_handle text = nullptr;
  t_atom_long length = 0;
  t_yol_err err = textpreferences_closetohandle(buffer, &text, &length);
  if (err) return err;
  err = path_replacefile_with(filename, path, static_cast<t_int32>(YOL_FOURCC('T', 'E', 'X', 'T')),
                              [&](t_filehandle fh) -> t_yol_err {
                                t_atom_long count = length;
                                return count > 0 ? sysfile_write(fh, &count, *text) : 0;
                              });
  sysmem_freehandle(text);
  return err;
}

// ---- Reading ----

t_yol_err textpreferences_read(const char *filename, short path, t_atom_long flags) {
  if (path != 0) return 0;  // only the preferences folder is read from
  short folder = 0;
  if (t_yol_err err = preferences_path("", 1, &folder)) return flags ? textpreferences_default(flags) : err;
  char name[256];
  strncpy_zero(name, filename ? filename : "", sizeof name);
  t_fsref ref;
  struct stat st;
  if (!name[0] || path_tofsref(folder, name, &ref) != 0 || stat(ref.fs_path, &st) != 0 ||
      !S_ISREG(st.st_mode))
    return flags ? textpreferences_default(flags) : -1;
  // The messages run as a loaded text file's do, with the preferences folder as the default folder,
  // and the newer reading rules. What the last message answers is no document: it is not looked at.
  auto *b = static_cast<t_binbuf *>(binbuf_new());
  if (!b) return SYSFILE_ERR_MEMORY;
  t_pathlink *saved = nullptr;
  path_copylist(g_path_pathlist_default, &saved);
  path_setdefault(folder, 0);
  if (binbuf_read(b, name, folder, 0) == 0 && binbuf_chkload(b)) {
    const short lockout = lockout_set(1);
    binbuf_eval(b, 0, nullptr, nullptr);
    lockout_set(lockout);
  }
  freeobject(reinterpret_cast<t_object *>(b));
  path_setdefaultlist(saved);
  path_freelist(&saved);
  return 0;
}

t_yol_err textpreferences_default(t_atom_long) {
  bug("textprefernces_default: not longer supported");
  return -1;
}

YOL_END_C
