// Questions asked of a patcher about its boxes: listing them, filtering an array of boxes by a test,
// ordering by depth, finding the box or inlet nearest a point, and the rectangle a set of boxes (and
// the cords between them) covers. They change nothing but the boxes' working marks.
//
// Box arrays are object atoms with a count. Filters work in place: the boxes that pass move to the
// front of the array, in their order, and the count drops; null atoms are dropped.
//
//   t_atom_long n = 0; t_atom *boxes = NULL;
//   jpatcher_getboxes(p, &n, &boxes);                          // every box, back to front
//   t_atom zero; atom_setlong(&zero, 0);
//   jpatcher_queryattr(p, gensym("hidden"), 0, 0, 1, &zero, &n, boxes);  // the visible ones
//   sysmem_freeptr(boxes);
//
// Filters answer 0, or -1 for a null patcher, array, count or required test data.
#ifndef YOL_JPATCHER_QUERY_H
#define YOL_JPATCHER_QUERY_H

#include "yol/ext_dictionary.h"
#include "yol/ext_mess.h"
#include "yol/jgraphics_types.h"

YOL_BEGIN_C

// Every box in box-list order (back to front), as a new array the caller frees; count 0 and no
// array for an empty patcher. -1 when an output is null.
t_yol_err jpatcher_getboxes(t_object *patcher, t_atom_long *count, t_atom **atoms);
// The scripting names in use (a new array the caller frees). Also the patcher's "getboxnames".
t_yol_err jpatcher_getboxnames(t_object *patcher, t_atom_long *count, t_symbol ***names);
// On a saved patcher dictionary ({"patcher": {"boxes": [...]}}): the boxes whose dictionary or
// "instance_attributes" hold every key of the null-terminated list, each as a new dictionary of the
// keys found (then of the extra keys, which may be null); a new array of them the caller frees with
// the dictionaries. -1 without "patcher" or "boxes".
t_yol_err jpatcher_dictionary_query(t_dictionary *d, void *ignored, t_symbol **keys, t_symbol **extrakeys,
                                    t_atom_long *count, t_atom **atoms);

// ---- Filters -----------------------------------------------------------------------------------
// Boxes that may take a cord from the source's outlet.
t_yol_err jpatcher_outletcanconnect(t_object *patcher, t_object *source, t_atom_long outlet,
                                    t_atom_long *count, t_atom *atoms);
// Boxes whose rectangle of that name ("patching_rect", "presentation_rect") meets the rectangle, or
// holds the point.
t_yol_err jpatcher_rectintersectsboxrect(t_object *patcher, const t_rect *rect, t_symbol *rectname,
                                         t_atom_long *count, t_atom *atoms);
t_yol_err jpatcher_ptintersectsboxrect(t_object *patcher, const t_pt *pt, t_symbol *rectname,
                                       t_atom_long *count, t_atom *atoms);
// Boxes whose attribute compares with the values: operation 0 equal (atom by atom), -1 less than,
// 1 not less than (one long or float value); kept when the comparison differs from invert.
t_yol_err jpatcher_queryattr(t_object *patcher, t_symbol *attrname, t_atom_long operation, t_atom_long invert,
                             t_atom_long n, t_atom *values, t_atom_long *count, t_atom *atoms);
// Boxes other than the excluded ones (box references), which stay marked.
t_yol_err jpatcher_excludeboxes(t_object *patcher, t_atom_long excount, t_atom *excluded, t_atom_long *count,
                                t_atom *atoms);

// ---- Order and hit testing ---------------------------------------------------------------------
// Rewrites the array back to front (front to back with reverse); the boxes stay marked.
t_yol_err jpatcher_sortboxes_byzorder(t_object *patcher, t_atom_long reverse, t_atom_long count,
                                      t_atom *atoms);
// The front-most box holding the point, else the nearest one; none when all are 1e10 or more away
// (squared). The rectangle is the view's kind (presentation in a presentation view).
t_yol_err jpatcher_nearestbox(t_object *patcher, t_object *view, double x, double y, t_atom_long count,
                              t_atom *atoms, t_object **box);
// The nearest visible box (not a background box while "bglocked" is on) and what part of it the
// point hits (JBOX_HIT_*, with the inlet or outlet number). -1 for a null patcher or view.
t_yol_err jpatcher_hittest(t_object *patcher, t_object *view, double x, double y, t_atom_long *result,
                           t_object **box, t_atom_long *index);
// The inlet whose centre is nearest the point, among the inlets the source's outlet may connect to
// (any inlet without a source), on boxes other than the source.
t_yol_err jpatcher_nearestconnectableinlet(t_object *patcher, t_object *view, double x, double y,
                                           t_object *source, t_atom_long outlet, t_atom_long count,
                                           t_atom *atoms, t_object **box, t_atom_long *inlet);
t_yol_err jpatcher_nearestinlet(t_object *patcher, t_object *view, double x, double y, t_atom_long count,
                                t_atom *atoms, t_object **box, t_atom_long *inlet);

// ---- Span --------------------------------------------------------------------------------------
// The rectangle the boxes cover (all boxes for count 0) in the view's kind, without the boxes the
// view hides; outside presentation widened by the cords between them (hidden cords only in an
// unlocked view or without one). 0, 0, 0, 0 when nothing counts. -1 for a null patcher or output.
t_yol_err jpatcher_boxspan(t_object *patcher, t_object *view, t_atom_long count, t_atom *atoms, t_rect *rect);

// Installs the patcher's "getboxnames".
void jpatcherquery_classinit(void);

YOL_END_C

#endif
