// Kernel-private side of paths: the path table's limits, native-path helpers shared by the file
// layer, the services the path layer borrows from later parts of the file layer (file kinds, the
// fast file-name cache, the file watcher), and set-up calls that tests drive.
#ifndef YOL_PATH_INTERNAL_H
#define YOL_PATH_INTERNAL_H

#include "yol/ext_path.h"

YOL_BEGIN_C

enum {
  PATH_TABLE_INITIAL = 1024,  // slots of the table at set-up
  PATH_TABLE_GROWTH = 512,    // slots added when every slot is taken
  PATH_TABLE_MAXSLOT = 32767  // the highest slot whose id (-slot) fits a path id
};

// ---- The table ---------------------------------------------------------------------------------

// Allocates the table with `size` slots when there is none yet (set-up does this with 1,024);
// with a table, grows it to `size` slots keeping every entry. 0, or -1 (the table is unchanged).
t_yol_err path_allocate(t_atom_long size);
// Enters a copy of the record in the first empty slot (growing the table when full) and writes
// the new id into the record; answers the id, or 0 when no entry could be made (no memory, or no
// slot up to PATH_TABLE_MAXSLOT: posted). No test for an equal folder already in the table.
short path_newfrompathobject(t_pathobject *po);
t_atom_long path_tablesize(void);      // slots, 0 before set-up
t_atom_long path_tablemaxindex(void);  // the highest slot ever filled

// The application folder's record (its id is g_yol_path).
extern t_pathobject g_yol_app_pathobject;

// ---- Native paths ------------------------------------------------------------------------------

// Fills ref from an absolute native path, normalised (".", ".." and doubled '/' resolved
// lexically; no trailing '/'). 0 when the item exists (device and inode filled, symbolic links
// followed); -1 when it does not or the path is not absolute or too long (device and inode 0; the
// path is still filled when it could be normalised).
short fsref_fromnative(t_fsref *ref, const char *native);
// ref for `name` inside the folder `folder` ("" or null name: the folder; a name with '/' in it
// is taken relative to the folder). Same answers.
short fsref_child(t_fsref *ref, const t_fsref *folder, const char *name);
// 1 when ref names an existing folder (links followed), else 0.
short fsref_isfolder(const t_fsref *ref);
// 1 when both name the same existing item.
short fsref_equal(const t_fsref *a, const t_fsref *b);
// The native path of a full name in any of the kernel's forms (style 3, type 3); 0 or -1.
short path_nametonative(const char *name, char *native_out);

// ---- Borrowed services ---------------------------------------------------------------------------

// File kinds: whether a folder is a package (and its four-character type), the suffix of a name,
// the type registered for a suffix, and a file's type. Until file kinds install theirs, no folder
// is a package and a file's type is 0.
typedef struct _path_kindhooks {
  short (*ispackage)(const t_fsref *ref, t_uint32 *type_out);
  t_uint32 (*suffixtype)(const char *name);  // the type registered for the name's suffix, 0 if none
  t_uint32 (*filetype)(const char *name, short path, t_atom_long flags);  // 0 when none found
} t_path_kindhooks;
void path_setkindhooks(const t_path_kindhooks *hooks);  // null: the defaults
void path_getkindhooks(t_path_kindhooks *hooks);

// The fast file-name cache of the search list: folders joining and leaving it, and the whole
// list emptied at once (clear may be null: every folder is then removed in turn). Until the cache
// exists, nothing.
typedef struct _path_cachehooks {
  void (*addfolder)(short path);
  void (*removefolder)(short path);
  void (*clear)(void);
} t_path_cachehooks;
void path_setcachehooks(const t_path_cachehooks *hooks);  // null: none

// ---- Set-up ------------------------------------------------------------------------------------

// The name the Linux root reads as a volume (default "Root"); for tests. Cut at its first
// separator and to 255 characters.
void path_setbootname(const char *name);
// Records the application: `bundle` is the native path of the application bundle (a folder
// "name.app" holding Contents/, or, for a program outside a bundle, the executable itself). Sets
// the application folder, the contents folder and the application's file reference. 0 or -1.
short path_setappbundle(const char *bundle);
// Steps 4 to 8 of path set-up for the recorded application: the default list, the standalone
// flag, the support folder and the search list, the list symbols. Empties the lists first. With
// build_search 0 the search and support lists stay empty (a program outside a bundle).
void path_setuplists(short build_search);
// The path watcher object (receives "filechanged" from the search list's watchers).
t_object *path_watcher(void);
// While set (only during the support folder's scan at set-up), subfolders of this name are passed
// over by path_eachdo.
void path_setskipname(t_symbol *name);

YOL_END_C

#endif
