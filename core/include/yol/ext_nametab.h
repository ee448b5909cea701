// The object-name table: which file provides an object name, the name of its help file, and which
// object names a file provides. One plug-in file may install its class under several names; the
// "objectfile" lines of the start-up text files record them:
//
//   nametab_add(gensym("foo"), gensym("bar"), gensym(""));   // "yol objectfile foo bar"
//   char file[YOL_PATH_CHARS];
//   nametab_filename(file, gensym("foo"));                     // 1, "bar"
//   for (t_atom_long i = 0; i < nametab_objectcount("bar.ylo"); ++i)
//     nametab_objectname_index("bar.ylo", i, &name);           // foo, then bar itself
//
// The first recording gives the table to the loader and the class installer. Nothing is ever
// removed. Main thread only.
#ifndef YOL_EXT_NAMETAB_H
#define YOL_EXT_NAMETAB_H

#include "yol/ext_mess.h"

YOL_BEGIN_C

// Records one object name for a file (without suffix); an empty help name means the file name.
// A name recorded again maps to the newest file, while every file keeps listing it. 0.
t_atom_long nametab_add(t_symbol *objectname, t_symbol *filename, t_symbol *helpname);
// Copies the recorded file (help) name into buf, at most YOL_PATH_CHARS bytes, always terminated,
// and answers 1. An unrecorded name: its own text (the empty text for the help name) and 0. A null
// buffer or name: 0 and nothing copied.
t_atom_long nametab_filename(char *buf, t_symbol *objectname);
t_atom_long nametab_helpname(char *buf, t_symbol *objectname);
// The file's base name is the name without a plug-in or patcher suffix. objectname: the first
// object name recorded for it and 1, else the base name and 0. objectcount: the recorded names
// plus one (the base name). objectname_index: the index-th recorded name and 1; past them the base
// name, with 1 only at the index just past the last recorded name.
t_atom_long nametab_objectname(const char *filename, t_symbol **objectname_out);
t_atom_long nametab_objectcount(const char *filename);
t_atom_long nametab_objectname_index(const char *filename, t_atom_long index, t_symbol **objectname_out);
// Makes each object name recorded for the file (as given, no suffix removed) an alias of the class
// being installed, unless a box class of that name is loaded (case and suffix ignored). 0.
t_atom_long nametab_makealiases(t_symbol *filename);

YOL_END_C

#endif
