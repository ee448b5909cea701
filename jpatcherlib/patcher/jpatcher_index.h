// The look-ups a patcher keeps beside its lists of boxes and cords, so that finding a box by its id,
// telling whether a box or cord is the patcher's own and finding the cord between two ends take no
// walk of the lists while a large patcher is built, edited or freed.
//
// The lists stay the truth. The index follows every link and unlink the patcher makes; when a list
// was changed behind its back (its count no longer matches), the index is built again from the list
// before it answers. While a patcher is freed, the index forgets each box and cord as it goes.
#ifndef YOL_JPATCHER_INDEX_H
#define YOL_JPATCHER_INDEX_H

#include <utility>
#include <vector>

#include "yol/jpatcher.h"

// Made by the constructor, dropped once freeing has taken every box and cord out.
void jpatcher_index_new(t_jpatcher *x);
void jpatcher_index_free(t_jpatcher *x);

// Called after the box or cord was linked into (unlinked from) the patcher's list.
void jpatcher_index_linkbox(t_jpatcher *x, t_object *box);
void jpatcher_index_unlinkbox(t_jpatcher *x, t_object *box);
void jpatcher_index_linkline(t_jpatcher *x, t_object *line);
void jpatcher_index_unlinkline(t_jpatcher *x, t_object *line);

// Files a linked cord again under its ends, after they changed (its place in the list stays).
void jpatcher_index_lineends(t_jpatcher *x, t_object *line);

// The patcher's boxes front to back, read in one walk of the list.
std::vector<t_object *> jpatcher_boxes(t_jpatcher *x);
// The cords that start or end at the box, in the list's order.
std::vector<t_object *> jpatcher_linesofbox(t_jpatcher *x, const void *box);
// Frees the cords that start or end at the box. A box's free method calls it before it lets go of
// what its inlets and outlets belong to (its object, an inner patcher): a cord freed later would
// unplug from a freed outlet.
void jpatcher_freelinesofbox(t_jpatcher *x, t_object *box);
// The first box of the list with that id, or null.
t_object *jpatcher_index_boxfromid(t_jpatcher *x, t_symbol *id);
// Whether the box (cord) is in the patcher's list.
bool jpatcher_hasbox(t_jpatcher *x, const void *box);
bool jpatcher_hasline(t_jpatcher *x, const void *line);
// The first cord of the list with these ends, or null.
t_object *jpatcher_index_patchline(t_jpatcher *x, t_object *srcbox, t_atom_long outlet, t_object *dstbox,
                                   t_atom_long inlet);

// The ends of the patcher's plugged cords from srcbox into that outlet: (the inlet or object each
// plugs into, its destination box), in no particular order. False (nothing added) when the patcher
// keeps no index.
bool jpatcher_index_outletends(t_jpatcher *x, const void *srcbox, const void *outlet,
                               std::vector<std::pair<const void *, t_object *>> &ends);

// How often an index was built again from its lists (for tests: the patcher's own edits never need it).
t_atom_long jpatcher_index_rebuilds(void);

#endif
