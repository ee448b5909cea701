// The folder menus: the patchers of the "extras", "templates", "preference-editors" and
// "clippings" folders as generated items of the application's commands, and what choosing one
// does.
#include <cstring>

#include "menus/jmenu_app_internal.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_documents.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_object.h"
#include "yol/ext_patchercalls.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysfile.h"

namespace {

// One folder menu: its folder, looked for once, and the files behind the items of its last
// listing by item id.
struct FolderMenu {
  const char *folder;
  t_atom_long flags;
  t_jmenu_filterfn filter;
  bool watched;  // a change in the folder rebuilds the items
  bool looked = false;
  t_int16 path = 0;
  t_hashtab *files = nullptr;
};

constexpr t_atom_long kSubfolders = JMENU_ENUM_SUBFOLDERS | JMENU_ENUM_STRIPSUFFIX;
constexpr t_atom_long kEditors = JMENU_ENUM_STRIPSUFFIX | JMENU_ENUM_ELLIPSIS;
constexpr t_atom_long kPatcherTypes = 1;

FolderMenu s_extras{"extras", kSubfolders, nullptr, false};
FolderMenu s_templates{"templates", kSubfolders, nullptr, true};
FolderMenu s_editors{"preference-editors", kEditors, prefeditors_filter, false};
FolderMenu s_clippings{"clippings", kSubfolders, nullptr, true};

t_symbol *s_clippings_binding = nullptr;

// The extras live in "extras" inside "patches", else in any "extras" folder found.
t_int16 find_extras() {
  short patches = 0, extras = 0;
  if (path_sysnameinpath("patches", &patches) == 0 && patches &&
      path_getpath(patches, "extras", &extras) == 0)
    return extras;
  if (path_sysnameinpath("extras", &extras) == 0) return extras;
  return 0;
}

void list(FolderMenu &f, t_jmenu *menu, t_jcommand *command) {
  if (!f.looked) {
    f.looked = true;
    short found = 0;
    if (&f == &s_extras)
      found = find_extras();
    else if (path_sysnameinpath(f.folder, &found) != 0)
      found = 0;
    f.path = found;
    if (f.watched && f.path) jcommand_watchpath(command, f.path, 0);
  }
  if (!f.path) return;
  if (f.files) object_free(f.files);
  f.files = hashtab_new(0);  // the file records are the table's
  jmenu_enumerate_path(menu, command, f.path, f.flags, f.filter, kPatcherTypes, f.files);
}

// The file behind an item of the menu's last listing: 0 when there is one.
t_yol_err file_of(const FolderMenu &f, t_uint32 id, char *name, t_int16 *path) {
  return jmenu_enumerate_getfile(f.files, id, nullptr, name, path, nullptr);
}

}  // namespace

void foldermenus_linkfunctions() { s_clippings_binding = gensym("__clippings_hashtab__"); }

YOL_BEGIN_C

// ---- Extras ----

void extras_enumerate(t_jmenu *menu, t_jcommand *command) { list(s_extras, menu, command); }

void extras_fromcmd(t_uint32 id) {
  char name[MAX_FILENAME_CHARS];
  t_int16 path = 0;
  if (file_of(s_extras, id, name, &path) != YOL_ERR_NONE) return;
  auto *result = static_cast<t_object *>(onecopy_fileload(name, path));
  // Extras windows never show in the window menu.
  if (result && ispatcher(result))
    if (t_object *view = object_attr_getobj(result, gensym("firstview")))
      object_attr_setlong(view, gensym("listwindow"), 0);
}

// ---- Templates ----

void templates_enumerate(t_jmenu *menu, t_jcommand *command) { list(s_templates, menu, command); }

t_yol_err templates_fromcmd(t_uint32 id) {
  char name[MAX_FILENAME_CHARS];
  t_int16 path = 0;
  return file_of(s_templates, id, name, &path);
}

t_atom_long templates_load(void) { return 0; }

// ---- Preference editors ----

void prefeditors_enumerate(t_jmenu *menu, t_jcommand *command) { list(s_editors, menu, command); }

t_atom_long prefeditors_filter(t_fourcc, const char *name, t_int16) {
  return name && std::strstr(name, "DSP Status") ? 1 : 0;
}

void *prefeditors_fromcmd(t_uint32 id) {
  post("prefeditors_fromcmd cmd %lx", static_cast<unsigned long>(id));
  char name[MAX_FILENAME_CHARS];
  t_int16 path = 0;
  if (file_of(s_editors, id, name, &path) != YOL_ERR_NONE) return nullptr;
  return onecopy_fileload(name, path);
}

// ---- Clippings ----

t_hashtab *clippings_table(void) { return s_clippings.files; }

// ---- Messages of "yol" ----

void *yol_listtemplates(t_yolobject *, t_jmenu *menu, t_jcommand *command) {
  templates_enumerate(menu, command);
  return nullptr;
}

void *yol_listeditors(t_yolobject *, t_jmenu *menu, t_jcommand *command) {
  prefeditors_enumerate(menu, command);
  return nullptr;
}

void *yol_listextras(t_yolobject *, t_jmenu *menu, t_jcommand *command) {
  extras_enumerate(menu, command);
  return nullptr;
}

void *yol_listclippings(t_yolobject *, t_jmenu *menu, t_jcommand *command) {
  list(s_clippings, menu, command);
  foldermenus_linkfunctions();
  s_clippings_binding->s_thing = reinterpret_cast<t_object *>(s_clippings.files);
  return nullptr;
}

void *yol_editor(t_yolobject *, t_symbol *, t_atom_long argc, t_atom *argv) {
  t_uint32 id = 0;
  if (jmenu_app_itemid(argc, argv, &id)) prefeditors_fromcmd(id);
  return nullptr;
}

t_yol_err yol_extra(t_yolobject *, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *) {
  t_uint32 id = 0;
  if (jmenu_app_itemid(argc, argv, &id)) extras_fromcmd(id);
  return 0;
}

YOL_END_C
