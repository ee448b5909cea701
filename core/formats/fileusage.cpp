// File usage records: messages to "#CX" appended to the caller's binbuf.
#include "yol/ext_fileusage.h"
#include "yol/ext_symbol.h"

namespace {

// Appends one message per call to a binbuf that the caller passes as an untyped pointer. Each
// public function supplies a verb and its arguments, and a shared helper puts "#CX" in front.
t_symbol *name_of(const char *name) { return gensym(name ? name : ""); }

// fmt needs one letter per atom, counting "#CX" and the verb; a null list records nothing.
void record(void *list, const char *fmt, const char *what, auto... args) {
  if (list) binbuf_vinsert(static_cast<t_binbuf *>(list), fmt, gensym("#CX"), gensym(what), args...);
}

}  // namespace

YOL_BEGIN_C

void fileusage_addfile(void *list, t_atom_long flags, const char *name, short path) {
  // Widened because the last "l" stands for a t_atom_long.
  record(list, "sslsl", "addfile", flags, name_of(name), static_cast<t_atom_long>(path));
}

void fileusage_addfilename(void *list, t_atom_long flags, const char *name) {
  record(list, "ssls", "addfilename", flags, name_of(name));
}

void fileusage_addpathname(void *list, t_atom_long flags, const char *name) {
  record(list, "ssls", "addpathname", flags, name_of(name));
}

void fileusage_copyfolder(void *list, const char *name, t_atom_long flags) {
  // Here the name precedes the flags.
  record(list, "sssl", "copyfolder", name_of(name), flags);
}

void fileusage_makefolder(void *list, const char *name) { record(list, "sss", "makefolder", name_of(name)); }

YOL_END_C
