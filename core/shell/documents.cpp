// Documents from outside: a standalone application's single-file collective, and files opened
// once only.
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_documents.h"
#include "yol/ext_filetype.h"
#include "yol/ext_loader.h"
#include "yol/ext_locate.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"

namespace {

// Works out the collective file that carries the application's own name, tests that it lies in the
// contents folder, and keeps it open in s_single once opened. single_open has to succeed before
// single_checkappforfiles does anything, because the latter never opens the file itself.
// Separately, the onecopy class is registered on first need, and the onecopy loaders go through
// the unique variants of file and string loading.
const t_fourcc kCollective = YOL_FOURCC('y', 'l', '@', 'c');

t_xpcoll *s_single = nullptr;  // open for the life of the process
t_class *s_onecopy = nullptr;

void send_vis(void *x) {
  static t_symbol *const vis = gensym("vis");
  // An object without a vis method is skipped, as is a load that gave null.
  if (x && zgetfn(static_cast<t_object *>(x), vis)) object_method(x, vis);
}

}  // namespace

YOL_BEGIN_C

void single_filename(char *name) {
  if (!name) return;
  t_fileref app;
  fileref_fromapp(&app);
  // The copy and the suffix added below are both bounded by YOL_FILENAME_CHARS, so the caller's
  // buffer must be at least that large.
  strncpy_zero(name, app.fr_name ? app.fr_name->s_name : "", YOL_FILENAME_CHARS);
  const t_fourcc appl = YOL_FOURCC('A', 'P', 'P', 'L');
  fileformat_stripsuffix(name, &appl, 1);
  t_symbol *suffixes[FILEFORMAT_MAXSUFFIXES];
  short count = 0;
  if (fileformat_typetosuffix(kCollective, suffixes, &count) > 0)
    strncat_zero(name, suffixes[0]->s_name, YOL_FILENAME_CHARS);
}

short single_check(void) {
  const short contents = path_contentspath();
  if (!contents) return 0;
  char name[YOL_FILENAME_CHARS];
  single_filename(name);
  return name[0] && path_exists(contents, name) ? 1 : 0;
}

t_xpcoll *single_open(void) {
  if (!single_check()) return nullptr;
  // A failed open leaves s_single null, so the next call tries again.
  if (s_single) return s_single;
  char name[YOL_FILENAME_CHARS];
  single_filename(name);
  s_single = xpcoll_open(name, path_contentspath(), kCollective, 0, 0, nullptr);
  return s_single;
}

void single_checkappforfiles(void) {
  if (s_single && single_check()) xpcoll_load(s_single, 0, nullptr);
}

void collective_load(void) {}

void onecopy_init(void) {
  if (s_onecopy) return;
  t_class *c =
      class_new("onecopy", yol_method(onecopy_new), yol_method(onecopy_free), sizeof(t_object), nullptr, 0);
  if (!c) return;
  class_register(CLASS_BOX, c);
  s_onecopy = c;
}

void *onecopy_new(void) {
  if (!s_onecopy) onecopy_init();
  return s_onecopy ? object_alloc(s_onecopy) : nullptr;
}

void onecopy_free(t_object *) {}

void *onecopy_fileload(const char *name, short path) {
  void *x = fileload_unique(name, path, 0, 1);
  send_vis(x);
  return x;
}

void *onecopy_stringload(const char *name) { return stringload_unique(name, 1); }

YOL_END_C
