// The kernel's own preference folder and text preference files, used by the remembered dialog
// folders until the application shell installs its services (which behave the same way).
#include <sys/stat.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/dialog_internal.h"
#include "files/path_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_loader.h"
#include "yol/ext_obj.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysfile.h"

namespace {

constexpr const char *kBaseName = "yolapp";
constexpr int kMaxValues = 32;  // values of one message after the receiver's name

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

}  // namespace

YOL_BEGIN_C

t_yol_err dialogprefs_preferences_path(const char *name, short create, short *path_out) {
  std::string user;
  struct stat st;
  if (!user_prefs_folder(user) || stat(user.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return SYSFILE_ERR_DIRNOTFOUND;
  t_fsref ref;
  if (fsref_fromnative(&ref, user.c_str()) != 0) return SYSFILE_ERR_DIRNOTFOUND;
  short parent = path_fromfsref(&ref);
  if (!parent) return SYSFILE_ERR_DIRNOTFOUND;
  std::string folder = std::string(name && *name ? name : kBaseName) + " Folder";
  short id = 0;
  if (path_getpath(parent, folder.c_str(), &id) == 0 && id) {
    if (path_out) *path_out = id;
    return 0;
  }
  if (!create) return SYSFILE_ERR_DIRNOTFOUND;
  t_yol_err err = path_createfolder(parent, folder.c_str(), &id);
  if (err) return err;
  if (!id) return SYSFILE_ERR_DIRNOTFOUND;
  if (path_out) *path_out = id;
  return 0;
}

void *dialogprefs_open(void) { return binbuf_new(); }

void dialogprefs_add(void *buffer, const char *format, ...) {
  if (!buffer || !format) return;
  t_atom av[kMaxValues + 1];
  t_atom_long n = 0;
  atom_setsym(av + n++, gensym("yol"));
  va_list ap;
  va_start(ap, format);
  for (const char *p = format; *p && n <= kMaxValues; ++p) {
    switch (*p) {
      case 'l': atom_setlong(av + n++, va_arg(ap, t_atom_long)); break;
      case 'f': atom_setfloat(av + n++, va_arg(ap, double)); break;
      case 's': atom_setsym(av + n++, va_arg(ap, t_symbol *)); break;
      case 'o': atom_setobj(av + n++, va_arg(ap, void *)); break;
      default: break;  // other letters add nothing and take no value
    }
  }
  va_end(ap);
  binbuf_insert(static_cast<t_binbuf *>(buffer), nullptr, n, av);
}

t_yol_err dialogprefs_close(void *buffer, const char *filename, short path) {
  if (!buffer) return SYSFILE_ERR_PARAM;
  auto *b = static_cast<t_binbuf *>(buffer);
  t_handle text = sysmem_newhandle(0);
  t_atom_long length = 0;
  t_atom_long failed = text ? binbuf_totext(b, text, &length) : 1;
  freeobject(reinterpret_cast<t_object *>(b));
  if (failed) {
    if (text) sysmem_freehandle(text);
    return SYSFILE_ERR_MEMORY;
  }
  t_filehandle fh = nullptr;
  t_yol_err err = path_createsysfile(filename, path, static_cast<t_int32>(YOL_FOURCC('T', 'E', 'X', 'T')), &fh);
  if (!err) {
    err = sysfile_seteof(fh, 0);
    t_atom_long count = length;
    if (!err && count > 0) err = sysfile_write(fh, &count, *text);
    t_yol_err closed = sysfile_close(fh);
    if (!err) err = closed;
  }
  sysmem_freehandle(text);
  return err;
}

t_yol_err dialogprefs_read(const char *filename, short path, t_atom_long flags) {
  if (path != 0) return 0;
  short folder = 0;
  t_yol_err err = dialogprefs_preferences_path("", 1, &folder);
  if (err) return flags ? -1 : err;
  char name[256];
  std::strncpy(name, filename ? filename : "", sizeof name - 1);
  name[sizeof name - 1] = 0;
  t_fsref ref;
  struct stat st;
  if (!name[0] || path_tofsref(folder, name, &ref) != 0 || stat(ref.fs_path, &st) != 0 || !S_ISREG(st.st_mode))
    return -1;
  t_pathlink *saved = nullptr;
  path_copylist(g_path_pathlist_default, &saved);
  t_atom_long previous = loader_setdisablesetoldreadatom(1);
  primload(name, folder);
  loader_setdisablesetoldreadatom(previous);
  path_setdefaultlist(saved);
  path_freelist(&saved);
  return 0;
}

YOL_END_C
