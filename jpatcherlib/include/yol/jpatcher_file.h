// The patcher dictionary: the whole persistent form of a patcher, as patcher files hold it (JSON
// text whose one key "patcher" holds it), and as copies, undo records and patchers inside boxes
// carry it or parts of it.
//
// Writing appends a "patcher" dictionary to the given one, key by key in a fixed order ("fileversion",
// "rect", "bgcolor" when it differs from the default, ... "title", "visible", then "metadata",
// "boxes" and "lines"). Boxes are written front-most first, each as {"box": {...}}; cords oldest
// first, each as {"patchline": {...}}, so that building them again in array order restores both the
// stacking order and the order in which every outlet was connected. A subpatcher is written inside
// the object box that holds it; an abstraction (a patcher loaded from a file of its own) is not.
//
//   t_dictionary *d = dictionary_new();
//   jpatcher_appendtodictionary(patcher, d);          // d = {"patcher": {...}}
//   t_atom a; atom_setobj(&a, d);                     // ... and back: a new patcher from it
//   t_object *copy = (t_object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a);
//
// Patchers are never saved to files by this program: the patcher's "write" and "writeas" do nothing.
// Main thread only.
#ifndef YOL_JPATCHER_FILE_H
#define YOL_JPATCHER_FILE_H

#include "yol/ext_dictionary.h"
#include "yol/ext_mess.h"

YOL_BEGIN_C

// Installs the patcher's "appendtodictionary" message and the dictionary reader the patcher's
// constructor calls. Once; safe to call again (after jpatcher_classinit).
void jpatcherfile_classinit(void);

// ---- Writing ---------------------------------------------------------------------------------------

// Appends a new "patcher" dictionary to d and fills it. 0, or -1 for a null patcher or dictionary.
// Also the patcher's message "appendtodictionary".
t_yol_err jpatcher_appendtodictionary(t_object *patcher, t_dictionary *d);
// Writes "boxes" into d with only the given boxes (count object atoms), in the full writer's order
// (front-most first). The boxes' temporary marks are left cleared.
t_yol_err jpatcher_appendboxestodictionary(t_object *patcher, t_dictionary *d, t_atom_long count, t_atom *boxes);
// Writes "lines" into d with only the given cords (count object atoms), in the full writer's order
// (oldest first).
t_yol_err jpatcher_appendlinestodictionary(t_object *patcher, t_dictionary *d, t_atom_long count, t_atom *cords);
// For each moniker (object atoms holding moniker dictionaries) that names a cord of the patcher, a
// new {"patchline": cord entry} dictionary at the same index of a new array of count atoms (a null
// object atom where the moniker names no cord). The caller frees the dictionaries and the array
// (sysmem_freeptr). 0, or -1 when monikers or atoms are missing or memory runs out.
t_yol_err jpatcher_linestodictionaries(t_object *patcher, t_atom_long count, t_atom *monikers, t_atom **atoms);
// The cords both of whose boxes are among the given boxes, as a new array of object atoms, in cord
// list order (newest first); *n = 0 and no array when there is none. 0, or -1 for a missing out
// parameter.
t_yol_err jpatcher_getfullyconnectedlines(t_object *patcher, t_atom_long count, t_atom *boxes, t_atom_long *n,
                                          t_atom **atoms);
// A new read-only dictionary naming the box, the box of the object, or the cord by ids:
// {"type": "jbox", "id": ...[, "isfirstin": 1]} or {"type": "jpatchline", "box1", "outletnum", "box2",
// "inletnum"}; null for anything else or a box without an id. The caller frees it.
t_dictionary *jpatcher_monikerforobject(t_object *patcher, t_object *object);
// The same for a box (of its object with isfirstin) or a cord known to be one of a patcher's, without
// looking for it in the patcher's lists.
t_dictionary *jpatcher_boxmoniker(t_object *box, t_atom_long isfirstin);
t_dictionary *jpatcher_cordmoniker(t_object *cord);

// ---- Reading ---------------------------------------------------------------------------------------

// Reads a patcher dictionary (the value of a file's "patcher" key) into a patcher that has just been
// constructed: its settings, then its boxes and cords. Called by the patcher's constructor.
void jpatcher_fromdictionary(t_object *patcher, t_dictionary *d);

YOL_END_C

#endif
