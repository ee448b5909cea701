// Library-private side of the cords and of building: what the two parts share.
#ifndef YOL_JPATCHER_PATCHLINE_INTERNAL_H
#define YOL_JPATCHER_PATCHLINE_INTERNAL_H

#include "yol/ext_outlet.h"
#include "yol/jpatchline.h"

YOL_BEGIN_C

// The message type of a kernel outlet as a cord shows it: followed out through outlets fed by
// inlets (subpatcher inlet boxes); null when nothing outer is connected or the chain loops.
t_symbol *jpatchline_outlettype(t_outlet *o);

// The cord's cost of a step of its lineup search: the search's default, doubled for a turn, ten
// times off the canvas, fifty times inside a box and twice beside one.
struct _astar;
struct _astarnode;
t_atom_long jpatchline_movementcost(t_jpatchline *x, struct _astar *search, struct _astarnode *node,
                                    t_atom_long cx, t_atom_long cy, t_atom_long direction);

// A cord of a file's entry from its two ends alone (as jpatchline_new from {"source": [...],
// "destination": [...]}, without the dictionary): boxes named by id, both ends needed.
t_object *jpatchline_newfromends(t_object *patcher, t_atom_long srcc, const t_atom *srcv, t_atom_long dstc,
                                 const t_atom *dstv);

// Installs the patcher messages of building and loading (called by jpatchline_classinit).
void jpatcher_build_init(void);

YOL_END_C

#endif
