// Building boxes and cords inside a patcher from descriptions (box and cord dictionaries, older
// message-list text, replacement descriptions), the patcher-wide state that building needs (paste
// offset, name-change and new-object logs, box ids and unique names), closing an older-format
// patcher ("pop") and the loading passes "loadbang" and "closebang".
//
// jpatchline_classinit installs the patcher messages served here with jpatcher_setmessage:
// "getnextloadbang", "setnextloadbang", "loadbang", "closebang", "newobject", "newpatchline",
// "replace", the old-format box messages "button" ... "preset", "objectname", "pop",
// "getlinecount", "background", "origin" and "noclick".
#ifndef YOL_JPATCHER_BUILD_H
#define YOL_JPATCHER_BUILD_H

#include "yol/ext_binbuf.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_mess.h"

YOL_BEGIN_C

// ---- Creation of single items ------------------------------------------------------------------

// "newobject": a box from a dictionary ({"box": {...}} or the box dictionary itself) or from a
// patcher message named by the first symbol. 0 or -1 (or the dictionary's error); the box (or
// null) in *result when given.
t_atom_long jpatcher_newobject(t_object *patcher, t_symbol *s, t_atom_long argc, t_atom *argv, t_atom *result);
// A placeholder box for a class that could not be made ("%s: no such object" reported); or null.
t_object *jpatcher_makejuibogus(t_object *patcher, t_symbol *classname, t_dictionary *d);
// "newpatchline": a cord from {"patchline": {...}}; 0; the cord (or null) in *result when given.
t_atom_long jpatcher_newpatchline(t_object *patcher, t_symbol *s, t_atom_long argc, t_atom *argv, t_atom *result);
// The old-format box messages ("button", "toggle", ... "preset"): the box, or null.
t_object *jpatcher_newinstance(t_object *patcher, t_symbol *s, t_atom_long argc, t_atom *argv);

// ---- Whole descriptions ------------------------------------------------------------------------

// Creates every box and cord of a patcher dictionary ("boxes", "lines"; under "patcher" or at the
// top). Ids are mapped through the name-change log, so a paste of copied boxes connects the copies.
t_atom_long jpatcher_pastefromdictionary(t_object *patcher, t_dictionary *d);
// Evaluates older message-list text into the patcher; preventwindow: the text's own patcher header
// reuses this patcher.
t_atom_long jpatcher_pastefrombinbuf(t_object *patcher, t_binbuf *b, t_atom_long preventwindow);
// "replace" dictionary [keep attributes] box...: replaces each box by the described one.
t_atom_long jpatcher_replace(t_object *patcher, t_symbol *s, t_atom_long argc, t_atom *argv);
// The cord entries ({"patchline": ...}, dictionary atoms the caller frees with the array) of every
// cord that touches the box; and their re-creation.
t_atom_long jpatcher_baglines(t_object *patcher, t_object *box, t_atom_long *count, t_atom **atoms);
t_atom_long jpatcher_restorelines(t_object *patcher, t_atom_long count, t_atom *atoms);

// ---- Ids and names -----------------------------------------------------------------------------

t_symbol *jpatcher_newobjid(t_object *patcher);
t_symbol *jpatcher_uniqueboxname(t_object *patcher, t_symbol *name);

// ---- Paste state -------------------------------------------------------------------------------

void jpatcher_setoffset(t_object *patcher, const double *point);  // two doubles x, y
void jpatcher_getoffset(t_object *patcher, double *point);
t_atom_long jpatcher_beginlognamechanges(t_object *patcher);
t_atom_long jpatcher_endlognamechanges(t_object *patcher);
t_atom_long jpatcher_appendnamechange(t_object *patcher, t_symbol *oldname, t_symbol *newname);
t_symbol *jpatcher_getnamechange(t_object *patcher, t_symbol *oldname);
void jpatcher_appendnewobject(t_object *patcher, t_object *box);
t_atom_long jpatcher_getnewobjectssize(t_object *patcher);

// ---- Older-format support ----------------------------------------------------------------------

void jpatcher_objectname(t_object *patcher, t_symbol *s, t_atom_long argc, t_atom *argv);
void jpatcher_background(t_object *patcher);
void jpatcher_noclick(t_object *patcher);
void jpatcher_origin(t_object *patcher, t_atom_long x, t_atom_long y);
t_atom_long jpatcher_getlinecount(t_object *patcher);
void jpatcher_clearlinecount(t_object *patcher);
void jpatcher_clearsetfont(t_object *patcher);
t_atom_long jpatcher_getboxfont(t_object *patcher, t_atom_long fontnumber, t_atom_long *size, t_symbol **name);
// Closes an older-format patcher: bindings restored, queued for "loadbang", shown when asked.
// Answers the patcher: the "pop" ending a patcher file is the last message the loader evaluates,
// and its result is the loaded patcher.
void *jpatcher_pop(t_object *patcher, t_atom_long show);

// ---- Loading passes ----------------------------------------------------------------------------

// Once per main tick: preset boxes first, then every other box, in box-list order.
void jpatcher_loadbang(t_object *patcher);
// "bang" to every closebang object of the patcher (not in subpatchers).
void jpatcher_closebang(t_object *patcher);
// The load-time queue's links ("getnextloadbang" writes the next patcher through the pointer).
void jpatcher_getnextloadbang(t_object *patcher, t_object **next);
void jpatcher_setnextloadbang(t_object *patcher, t_object *next);

YOL_END_C

#endif
