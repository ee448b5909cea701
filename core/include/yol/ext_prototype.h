// Object prototypes: saved, named configurations of one box of a class, kept as files in the
// "object-prototypes" folder (one sub-folder per class, named by the class name).
//
// A file of type 'JSON', 'yolb' or 'TEXT' in a class folder is one prototype. Its name is the file
// name without a suffix the file-format table registers for one of those types. Files whose name
// contains ".yolproto" are of the current kind: a dictionary whose "boxes" holds the box; the others
// are patchers of the older kinds whose first box is the prototype.
//
//   t_dictionary *d = nullptr;
//   if (prototype_getdictionary(gensym("toggle"), gensym("big"), &d) == 0) { ...; object_free(d); }
//
// The catalogue is built once at start-up (prototype_init5), which also takes the prototypes folder
// out of the search path; a class folder is rescanned with prototype_updatelist. Main thread only.
#ifndef YOL_EXT_PROTOTYPE_H
#define YOL_EXT_PROTOTYPE_H

#include "yol/ext_binbuf.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_filetype.h"

YOL_BEGIN_C

struct _jmenu;
struct _jcommand;

// One prototype (class "protorec" in "nobox").
typedef struct _protorec {
  t_object ob;
  t_symbol *filename;  // suffix included
  t_symbol *name;
  short path;     // the class folder
  t_fourcc type;  // the file's type: 'yolb' files are read as binary atom files
} t_protorec;

// Start-up, once: finds the folder, lists every class folder, binds "#XXX" (which swallows every
// message) and takes the folder and its sub-folders out of the search path.
void prototype_init5(void);
// The number of prototypes of the class (0 without prototypes or folder).
t_atom_long prototype_count(t_symbol *classname);
// 1 when the class has a prototype of that name, else 0.
t_atom_long prototype_contains(t_symbol *classname, t_symbol *name);
// -1 when the class has no folder. Otherwise *path is its folder, then: -1 when it has no
// prototypes; else one symbol atom per name, in the order found, and 0. The atoms go into the
// caller's array when *count and *atoms are both given (-1 and nothing written when it is too
// small; *count becomes the number written), else into a new block the caller frees.
t_yol_err prototype_getlist(t_symbol *classname, short *path, t_atom_long *count, t_atom **atoms);
// 0 and the prototype's file read into a new dictionary (the caller frees it); -1 when there is no
// such prototype, or it is of an older kind (*d null), or the reader's error. A null class name
// finds the first class with a prototype of that name.
t_yol_err prototype_getdictionary(t_symbol *classname, t_symbol *name, t_dictionary **d);
// The prototype's file read as messages (a binary atom file for type 'yolb', else text) into a new
// buffer stored in *b (the caller frees it), and the reader's result; -1 and nothing stored for an
// unknown class or prototype.
t_yol_err prototype_getbinbuf(t_symbol *classname, t_symbol *name, t_binbuf **b);
// Makes sure the class has a folder (creating it) and lists it again.
void prototype_updatelist(t_symbol *classname);
// The class folder; with create set a missing one is made. 0 when there is none.
short prototype_getpath(t_symbol *classname, t_atom_long create);
// With a name: the prototype's file name (YOL_FILENAME_CHARS bytes) and folder, 0, or -1 when the
// class or the name is unknown. With a null name: the class folder, 0, or -1.
t_yol_err prototype_pathlookup(t_symbol *classname, t_symbol *name, char *filename, short *path);
// Fills the command's generated entries with the class's prototype names. 0; -1 when the class has
// no folder.
t_yol_err prototype_enumerate(t_symbol *classname, struct _jmenu *menu, struct _jcommand *command);
// The first box of the patcher's box list selected in its first view, or null.
t_object *patcher_firstselected(t_object *patcher);
// Enumerates the prototypes of the first selected box's class (its "yolclass", under which its
// prototypes are kept) into the command, whose attribute "classname" then names the class; without
// a selected box the command's entries are cleared. 0.
t_yol_err patcher_listprototypes(t_object *patcher, struct _jmenu *menu, struct _jcommand *command);

// Entry points kept for older callers: they do nothing (prototype_menulookup answers 0;
// patcher_prototype posts that it is not done and answers 0).
void prototype_init(void);
void prototype_setmenu(void);
void patcher_protomenu(void);
void prototype_menuitem(void);
void prototype_apply(void);
t_atom_long prototype_menulookup(void);
t_atom_long patcher_prototype(void);

YOL_END_C

#endif
