// Path ids, folder records and file references; path names and name styles; path lists and the
// search path.
//
// Every file call names a file by a path id and a file name. A path id is a 16-bit signed number:
// -i names slot i of the path table (a folder), 0 the current default folder (the first folder of
// the default list), and ids from 1 up name open collectives. A folder keeps its id for the life
// of the process.
//
// The kernel's own form of a full name is "Volume:/folder/file". On Linux the root of the file
// system is one volume, named by path_getbootname() ("Root" unless set otherwise): the native
// path /home/x/a reads "Root:/home/x/a", and another volume "Disk:/a" reads natively
// /Volumes/Disk/a.
#ifndef YOL_EXT_PATH_H
#define YOL_EXT_PATH_H

#include "yol/ext_mess.h"
#include "yol/ext_sysmem.h"

YOL_BEGIN_C

enum {
  YOL_PATH_CHARS = 2048,     // size of every full-name buffer (2,047 characters and a zero)
  YOL_FILENAME_CHARS = 512   // size of a file-name buffer
};
// Transitional spellings of the two sizes; code should use the names above.
#define MAX_PATH_CHARS YOL_PATH_CHARS
#define MAX_FILENAME_CHARS YOL_FILENAME_CHARS

// Name styles: the separator convention of path_nameconform's output. Values other than 2 and 4
// (0 and 1 included) write slashes.
enum {
  YOL_NAMESTYLE_KERNEL = 0,    // the kernel's own form "Volume:/a/b"
  YOL_NAMESTYLE_NATIVE = 1,
  YOL_NAMESTYLE_COLON = 2,     // "Volume:a:b"
  YOL_NAMESTYLE_SLASH = 3,     // "Volume:/a/b"
  YOL_NAMESTYLE_BACKSLASH = 4  // "Volume:\a\b"
};

// Name types: what path_nameconform makes of a name. Other values act as 0.
enum {
  YOL_NAMETYPE_SEPARATORS = 0,   // the separators converted only
  YOL_NAMETYPE_ABSOLUTE = 1,     // "Volume:/a/b"
  YOL_NAMETYPE_APPRELATIVE = 2,  // relative to the application folder: "./a/b"
  YOL_NAMETYPE_BOOT = 3,         // from the boot volume's root: the native path in the slash style
  YOL_NAMETYPE_SUPPORT = 4,      // relative to the support folder: "Hv9:/a/b"
  YOL_NAMETYPE_NATIVE = 5        // as 3
};

// The platform's reference to a file or folder: its absolute native path (normalised: no "."
// or ".." components, no doubled or trailing '/') and the device and inode that identify it.
// Two references name the same item when device and inode agree and both paths still name it.
typedef struct _yol_fsref {
  char fs_path[YOL_PATH_CHARS];  // native absolute path, "/" for the root; "" when empty
  uint64_t fs_dev;
  uint64_t fs_ino;
} t_fsref;

// A folder record: a path id (0 while the folder has none yet) and the folder's reference.
typedef struct _pathobject {
  short po_path;
  t_fsref po_ref;
} t_pathobject;

// File reference flags.
enum {
  FILEREF_FLAG_FOLDER = 1,        // the item is a folder
  FILEREF_FLAG_FORCEPACKAGE = 2,  // the folder counts as a package
  FILEREF_FLAG_TYPESET = 4        // fr_type holds the computed file type
};

// Package states of a file reference.
enum {
  FILEREF_PACKAGE_UNKNOWN = 0,  // a folder not yet known to be a package
  FILEREF_PACKAGE_YES = 1,
  FILEREF_PACKAGE_FILE = 2      // a plain file
};

// One file or folder with the facts the file layer caches about it. A plain value owned by its
// caller.
typedef struct _fileref {
  t_uint32 fr_flags;
  short fr_parent;     // path id of the folder holding the item; 0 until known
  t_fsref fr_ref;
  t_symbol *fr_name;   // the item's own name; null until known
  t_uint32 fr_type;    // 'fold' for a folder, else the file's type
  t_uint32 fr_creator; // 0 for a folder
  t_uint32 fr_pkgstate;
} t_fileref;

// One entry of a path list.
typedef struct _pathlink {
  short pl_path;        // the folder
  short pl_root;        // the folder that was added and whose scan brought this one in
  short pl_mark;        // scratch flag of a rescan
  struct _pathlink *pl_next;
  short pl_parent;      // the folder whose scan found this one; 0 for an added folder
  short pl_subfolders;  // 1 when the folder's subfolders are (or were) added too
  t_object *pl_watcher; // file watcher of a search-list folder, else null
} t_pathlink;

// The path lists.
extern t_pathlink *g_path_pathlist_search;
extern t_pathlink *g_path_pathlist_default;
extern t_pathlink *g_path_pathlist_startup;
extern t_pathlink *g_path_pathlist_help;
extern t_pathlink *g_path_pathlist_support;
extern t_pathlink *g_path_pathlist_action;

// List numbers for the calls that take one.
enum { PATH_LIST_STARTUP = 0, PATH_LIST_SEARCH = 1, PATH_LIST_STARTUP2 = 2, PATH_LIST_HELP = 3 };

// Kinds of the preference strings.
enum { PATH_PREF_STARTUP = 0, PATH_PREF_SEARCH = 1, PATH_PREF_HELP = 3 };

extern short g_yol_path;          // path id of the application folder
extern short g_yol_singleplay;    // 1 in a standalone application

// ---- Path ids (exported) -----------------------------------------------------------------------

short path_fromfsref(const t_fsref *ref);                           // 0 unless ref names a folder
short path_tofsref(short path, const char *name, t_fsref *ref);     // 0, or -1
short path_getpath(short path, const char *name, short *path_out);  // 0, or -1
short path_getname(short path, char *name_out, short *parent_out);  // 0, or -1
short path_getapppath(void);
short path_getsupportpath(void);

// ---- Path ids (kernel) -------------------------------------------------------------------------

// The table's own record of an id (copy it; never keep it), or null.
t_pathobject *path_indexlookup(short path);
short pathobject_frompath(t_pathobject *po, short path);
t_pathobject *pathobject_newfrompath(short path);        // free with sysmem_freeptr
t_pathobject *pathobject_newfromstring(const char *name);
short pathobject_fromfsref(t_pathobject *po, const t_fsref *ref);
short pathobject_tofsref(const t_pathobject *po, t_fsref *ref);
short fileref_tofsref(const t_fileref *fr, t_fsref *ref);
short pathobject_equal(const t_pathobject *a, const t_pathobject *b);
short pathobject_genpath(t_pathobject *po);              // 0 when the entry could not be made
short pathobject_getparent(const t_pathobject *po, t_pathobject *parent_out);
short pathobject_getparent_inplace(t_pathobject *po);
short pathobject_subfolder(const t_pathobject *po, const char *name, t_pathobject *out);
short pathobject_subfolder_inplace(t_pathobject *po, const char *name);
short pathobject_isroot(const t_pathobject *po);         // -1 for a root (or unreadable), else 0
short path_isroot(short path);
short pathobject_getname(const t_pathobject *po, char *name_out);
short pathobject_getfileref_name(const t_pathobject *po, t_fileref *fr, const char *name);
short pathobject_tofileref(const t_pathobject *po, t_fileref *fr);
short fileref_fromfsref(t_fileref *fr, const t_fsref *ref);
short fileref_getparent(const t_fileref *fr, t_pathobject *po);
short fileref_getparentpath(t_fileref *fr);
short fileref_getname(t_fileref *fr, char *name_out);
short fileref_isfolder(const t_fileref *fr);
void fileref_forcepackage(t_fileref *fr, short on);
short fileref_ispackage(t_fileref *fr);
t_uint32 fileref_getfiletype(t_fileref *fr, t_atom_long flags);
short fileref_resolvealias(t_fileref *fr, short chains, short *is_folder_out, short *was_alias_out);
void fileref_fromapp(t_fileref *fr);
short path_contentspath(void);
short path_getappresourcespath(short *path_out);
short path_tempfolder(void);

// ---- Path names (exported) ---------------------------------------------------------------------

short path_nameconform(const char *src, char *dst, t_atom_long style, t_atom_long type);
short path_topathname(short path, const char *name, char *out);
short path_topotentialname(short path, const char *name, char *out, short check);
short path_frompathname(const char *name, short *path_out, char *filename_out);
short path_frompotentialpathname(const char *name, short *path_out, char *filename_out);
short pathname_fromfsref(short *path_out, char *filename_out, const t_fsref *ref);
short path_nameisrelative(const char *name, short *kind_out);
short path_getstyle(const char *name);
char path_getseparator(const char *name);
void path_splitnames(const char *name, char *folder_out, char *file_out);

// ---- Path names (kernel) -----------------------------------------------------------------------

void path_lastname(const char *name, char *out);
void path_namefrompathname(const char *name, char *out);
short path_namehasseparators(const char *name, char *flag_out);
void path_finalseparator(char *name, t_atom_long style);
void path_concat(char *dst, const char *folder, const char *file, char sep);
short pathobject_tostring(const t_pathobject *po, char *out);
short fileref_tostring(const t_fileref *fr, char *out);
short pathobject_topotentialname(const t_pathobject *po, const char *name, char *out, short check);
short pathobject_fromstring(t_pathobject *po, const char *name);
short fileref_fromstring(t_fileref *fr, const char *name);
short fileref_frompath(t_fileref *fr, short path, const char *name);
short pathobject_parse(const char *name, t_pathobject *po, char *filename_out, t_atom_long flags);
short path_fsreftopath(const t_fsref *ref, char *filename_out, short *path_out);
short path_fromunicodepathname(const unsigned short *name16, short *path_out, char *filename_out, short exists);
short path_topotentialunicodename(short path, const char *name, unsigned short **name16_out,
                                  t_atom_long *length_out);
short FSRefMakePathFormC(const t_fsref *ref, char *out, t_atom_long size);
void path_getboot(void);
const char *path_getbootname(void);

// ---- Path lists and the search path (exported) -------------------------------------------------

short path_addsearchpath(short path, short flags);
void path_addpath(short path, short subfolders, t_atom_long slot);
void path_addnamed(t_atom_long list, const char *name, short subfolders, short spare);
void path_removepath(short root);
short path_getnext(t_pathlink *list, short *path_inout);
short path_getdefault(void);
void path_setdefault(short path, short subfolders);
t_atom_long path_listcount(t_pathlink *list);
void path_makefromsymbol(t_atom_long list, t_symbol *name, short subfolders);
void path_setprefstring(t_atom_long kind, t_atom_long slot, t_symbol *path, t_atom_long flags, t_symbol *label,
                        t_atom_long spare);
short path_getprefstring(t_atom_long kind, t_atom_long slot, t_symbol **sym_out);
short path_nameinpath(const char *name, short root, short *path_out);
short nameinpath(const char *name, short *path_out);
short path_sysnameinpath(const char *name, short *path_out);

// ---- Path lists (kernel) -----------------------------------------------------------------------

void path_build(t_pathlink **list, short path, short subfolders);
t_pathlink *pathlink_new(short path, short root, short parent, short subfolders);
short pathlink_append(t_pathlink **list, t_pathlink *link, t_pathlink **found_out);
short pathlink_add(t_pathlink **list, t_pathobject *po, short root, short parent);
void pathlink_free(t_pathlink *link);
void path_copylist(t_pathlink *list, t_pathlink **list_out);
void path_freelist(t_pathlink **list);
void path_setdefaultlist(t_pathlink *list);
short path_inlist(t_pathlink *list, short path);
short path_getnextlink(t_pathlink *list, t_pathlink **link_inout);
void path_remove(t_pathlink **list, short path, short children);
void path_restoredefault(short path);
void path_removenamed(t_atom_long kind, const char *name);
// Calls fn(arg, subfolder record, root, scanned folder's id) for every subfolder (not beginning
// with '.'); descends into a subfolder when fn answers nonzero.
typedef short (*t_path_eachfn)(void *arg, t_pathobject *po, short root, short parent);
void path_eachdo(short path, t_path_eachfn fn, void *arg, short root);
void path_printlist(t_pathlink *list);
void path_printnamed(const char *name);
t_handle path_tobuffer(t_pathlink *list);  // free with sysmem_freehandle
void path_sendapppath(t_object *x, t_symbol *target);
void path_setsearchpath(t_object *x, t_symbol *selector, t_atom_long argc, t_atom *argv);
void path_sethelppath(t_object *x, t_symbol *name);
void path_watch_filechanged(t_object *x, const char *name, short path);
// Path set-up: the table, the well-known folders and the search path.
void path_init(void);

YOL_END_C

#endif
