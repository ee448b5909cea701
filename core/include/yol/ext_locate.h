// Locating files by name, the facts of one file, and the fast file-name cache of the search path.
//
// A name that is itself a path name ("Disk:/a/b/x.yolpat", or one relative to the application
// folder) is taken as one; otherwise open collectives are asked first, then the default folder,
// then the search path (through the fast file-name cache when it exists). A file may be asked for
// by a list of acceptable four-character types; a name given without its suffix is then tried with
// every suffix that may stand in for one of those types.
//
//   char name[YOL_PATH_CHARS] = "foo";
//   short path = 0;
//   t_fourcc type = 0;
//   const t_fourcc json[] = {YOL_FOURCC('J', 'S', 'O', 'N')};
//   if (locatefile_extended(name, &path, &type, json, 1) == 0) ...  // name is now "foo.yolpat"
//
// Locate calls answer 0 when the file is found and 1 when it is not; the facts calls 0 or -1.
// Searches run on the main thread.
#ifndef YOL_EXT_LOCATE_H
#define YOL_EXT_LOCATE_H

#include "yol/ext_filetype.h"
#include "yol/ext_path.h"
#include "yol/ext_sysfile.h"

YOL_BEGIN_C

// Flags of t_fileinfo (ext_sysfile.h).
enum {
  PATH_FILEINFO_ALIAS = 1,   // the item is an alias (here: a symbolic link)
  PATH_FILEINFO_FOLDER = 2,  // the item is a folder
  PATH_FILEINFO_PACKAGE = 4  // the item has the bundle bit (here: a package folder)
};

// When set (the application option "searchformissingfiles" sets it to the opposite of the
// option's value), files are looked for only in collectives (and, by locatefile_extended, in the
// support list), never in the default or search lists.
extern t_uint8 g_collective_exclusive;
// Whether path_buildcache builds the fast file-name cache (the application setting
// "enablepathcache"); initially 1.
extern t_uint8 g_yol_enablepathcache;

// ---- Locating (exported) -------------------------------------------------------------------------

// The full search. `name` is a buffer of at least YOL_PATH_CHARS bytes; on success it holds the
// name as found (the last component of a path name, or the name with a substituted suffix); when
// the file is not found it is left as the caller gave it. A type count below 1 accepts any type.
short locatefile_extended(char *name, short *path_out, t_fourcc *type_out, const t_fourcc *typelist,
                          short numtypes);
// A patcher file ('yolb' or 'TEXT'): collectives, the default list, the search list (links not
// followed). is_binary_out is 1 for 'yolb'.
short locatefile(char *name, short *path_out, short *is_binary_out);
// One type (0: any) and creator (0: any): collectives, the default list, the search list.
short locatefiletype(char *name, short *path_out, t_fourcc type, t_fourcc creator);
// The default list, then the search list only (no path names, no collectives, links not followed).
short locatefilelist(char *name, short *path_out, t_fourcc *type_out, const t_fourcc *typelist,
                     short numtypes);
// A path name, then collectives, then the given list (links followed).
short locatefile_pathlist(t_pathlink *list, char *name, short *path_out, t_fourcc *type_out,
                          const t_fourcc *typelist, short numtypes);

// ---- File facts (exported) -----------------------------------------------------------------------

// Follows links from `name` in `path` (path 0: `name` as a full path name). A folder that is no
// package gives its own id and an empty name; a file or package the id of its folder and its own
// name (written to `name`, YOL_PATH_CHARS bytes). 0, or -1 when the item does not exist.
short path_resolvefile(char *name, short path, short *path_out);
// The facts of `name` in `path` (an empty name: the folder itself). 0 or -1.
short path_fileinfo(const char *name, short path, t_fileinfo *info_out);
// As path_fileinfo; a file type that is 0 or not in the list is settled by the file-type service
// (by suffix, and by content when flags is 1).
short path_extendedfileinfo(const char *name, short path, t_fileinfo *info_out, const t_fourcc *typelist,
                            short numtypes, short flags);
// For a collective (id >= 0) the collective layer's answer about the entry's source; else 0.
short path_fileisresource(const char *name, short path);

// ---- Locating (kernel) ---------------------------------------------------------------------------

short path_getyolfiletype(const char *name, short path, t_fourcc *type_out);
// 'yolb' gives 1 and 'TEXT' 0 in is_binary_out (answer 0); another type answers -1.
short isyolfile(const char *name, short path, short *is_binary_out);
// 0 and the file's type when one was found.
short getfiletype(const char *name, short path, t_fourcc *type_out);
// 1 when the item exists: `name` in folder `path` (an empty name: the folder), or with path 0,
// `name` as a full path name.
short path_exists(short path, const char *name);
short path_searchpathname(char *name, short *path_out, t_fourcc *type_out, const t_fourcc *typelist,
                          t_fourcc creator, short numtypes);
short path_findfile(char *name, short path, short *resolved_out, t_fourcc *type_out, const t_fourcc *typelist,
                    t_fourcc creator, short numtypes, short resolve);
short path_searchfilelist(t_pathlink *list, char *name, short *path_out, t_fourcc *type_out,
                          const t_fourcc *typelist, t_fourcc creator, short numtypes, short resolve);
short path_searchanyfile(t_pathlink *list, char *name, short *path_out);
short path_searchyolfile(t_pathlink *list, char *name, short *path_out, short *is_binary_out);

// ---- The fast file-name cache --------------------------------------------------------------------

typedef struct _pathcache_fast t_pathcache_fast;

// Builds the cache of the search list when g_yol_enablepathcache is set (start-up, once).
void path_buildcache(void);
t_pathcache_fast *path_getcache(void);  // or null
t_pathcache_fast *pathcache_fast_new(void);
t_yol_err pathcache_fast_addfolder(t_pathcache_fast *x, short path);
t_yol_err pathcache_fast_addfile(t_pathcache_fast *x, const char *name, short path, t_fourcc type);
void pathcache_fast_removefolder(t_pathcache_fast *x, short path);
// 0 when found (name, path_out, type_out filled), else -1.
short pathcache_fast_locatefile(t_pathcache_fast *x, char *name, short *path_out, t_fourcc *type_out,
                                const t_fourcc *typelist, short numtypes);
t_atom_long pathcache_fast_getsize(t_pathcache_fast *x);
void pathcache_fast_clear(t_pathcache_fast *x);

// The file database interface: present, doing nothing.
t_atom_long pathcache_addfolder(void);
t_atom_long pathcache_addfile(void);
t_atom_long pathcache_update(void);
t_atom_long pathcache_reset(void);
t_atom_long pathcache_flushorphans(void);
t_atom_long pathcache_db_log(void);
t_atom_long pathcache_db_filter(void);
t_atom_long pathcache_addmetadata(void);
t_atom_long pathcache_addobjectmetadata(void);
t_atom_long pathcache_exportmetadata(void);
t_atom_long pathcache_importmetadata(void);
t_atom_long pathcache_object_create(void);
t_atom_long pathcache_object_typed(void);
t_atom_long pathcache_object_instantiation(void);
t_atom_long pathcache_object_addinternal(void);
t_atom_long pathcache_role_define(void);
t_atom_long pathcache_getfilepath(void);
t_atom_long pathcache_gettypekey(void);
t_atom_long pathcache_sql(void);
void pathcache_removefolder(void);
void pathcache_role_add(void);
void pathcache_getfiltered_kinds(void);
void pathcache_queuefn(void);
void pathcache_queuefn_qelem(void);

YOL_END_C

#endif
