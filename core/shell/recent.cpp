// The recent-files list: reported files are handed to a recorder that keeps none, so the list the
// recent-files submenu is generated from stays empty.
#include "files/loader_internal.h"
#include "shell/yolapp_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_filetype.h"
#include "yol/ext_linklist.h"
#include "yol/ext_path.h"
#include "yol/ext_preferences.h"
#include "yol/ext_recent.h"
#include "yol/ext_systime.h"

// The menu model's generated items, present when the menus are linked in.
extern "C" {
void jmenu_clearenums(struct _jmenu *menu, struct _jcommand *command) __attribute__((weak));
t_uint32 jmenu_addenum(struct _jmenu *menu, struct _jcommand *command, const char *text)
    __attribute__((weak));
}

namespace {

t_linklist *s_list = nullptr;
bool s_made = false;

// Where a reported file would be kept: nothing is.
void record(const char *, short, t_fourcc, t_uint32) {}

// The list, made on the first listing, when "recentitems.txt" is read too.
void make_list() {
  if (s_made) return;
  s_list = linklist_new();
  short folder = 0;
  if (preferences_path("", 1, &folder) == 0) textpreferences_read("recentitems.txt", 0, 0);
  s_made = true;
}

}  // namespace

YOL_BEGIN_C

t_atom_long recent_add(const char *filename, short path, t_fourcc filetype, t_atom_long) {
  record(filename, path, filetype, systime_seconds());
  return 0;
}

void recent_enumerate(struct _jmenu *menu, struct _jcommand *command) {
  make_list();
  if (jmenu_clearenums) jmenu_clearenums(menu, command);
  if (!s_list || !jmenu_addenum) return;
  for (t_atom_long i = 0, n = linklist_getsize(s_list); i < n; ++i)
    if (auto *e = static_cast<t_recententry *>(linklist_getindex(s_list, i)))
      e->re_itemid = jmenu_addenum(menu, command, e->re_name->s_name);
}

t_recententry *recent_fromcmd(t_atom_long id) {
  if (!s_list) return nullptr;
  for (t_atom_long i = 0, n = linklist_getsize(s_list); i < n; ++i) {
    auto *e = static_cast<t_recententry *>(linklist_getindex(s_list, i));
    if (e && e->re_itemid == id) return e;
  }
  return nullptr;
}

void recent_save(void) {}

void recent_init(void) {
  t_loader_hooks h;
  loader_gethooks(&h);
  h.recent_add = recent_add;
  loader_sethooks(&h);
}

// ---- Messages of the application receiver object ----

void *yol_recentfile(t_yolobject *, t_symbol *filetype, t_symbol *pathname, t_atom_long time) {
  t_fourcc type = 0;
  fileformat_symtofiletype(filetype, &type);
  short path = 0;
  char name[MAX_FILENAME_CHARS];
  if (!pathname || path_frompathname(pathname->s_name, &path, name) != 0) return nullptr;
  record(name, path, type, time ? static_cast<t_uint32>(time) : systime_seconds());
  return nullptr;
}

void *yol_listrecent(t_yolobject *, struct _jmenu *menu, struct _jcommand *command) {
  recent_enumerate(menu, command);
  return nullptr;
}

void *yol_openrecent(t_yolobject *, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc < 2 || !argv) return nullptr;
  recent_fromcmd(atom_getlong(argv + 1));  // what opening one would do is left open
  return nullptr;
}

YOL_END_C
