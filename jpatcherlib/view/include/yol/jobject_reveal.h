// Revealing an object: the patcher view that shows the object's box, its window opened when asked,
// and the green tinge laid over boxes to draw the eye to them (the console, the message bar, find
// results and the program's "showtinge" use them). Main thread only.
//
//   t_object *view = object_reveal(obj, 1);         // the view, its window brought up
//   object_show(1, &obj);                           // the same, then the box tinged for a second
//   object_show_ifvisible(n, objs);                 // tinged only where a view already exists
#ifndef YOL_JOBJECT_REVEAL_H
#define YOL_JOBJECT_REVEAL_H

#include "yol/ext_object.h"

YOL_BEGIN_C

// The patcher view that shows the object (or the box given) or null: null for a null object and for
// one that has no patcher, directly or through its box. A patcher inside a "bpatcher" box is shown by
// its first view not held by the box (with more than one view), else by what its association opens,
// else by a new window view. With show the window is opened (the association's, the view's "vis" or
// the patcher's "vis").
t_object *object_reveal(t_object *object, t_atom_long show);
// Reveals the first object's patcher with show, then tinges the objects' boxes in that view.
void object_show(t_atom_long count, t_object **objects);
// Tinges the objects' boxes only in a view that already exists; nothing is opened.
void object_show_ifvisible(t_atom_long count, t_object **objects);
// The view's "tinge" with the objects as object atoms and the flags scroll 1, animate 1, keep 0.
void object_tinge(t_object *view, t_atom_long count, t_object **objects);

YOL_END_C

#endif
