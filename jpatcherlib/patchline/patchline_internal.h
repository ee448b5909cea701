// Library-private side of the cords and of building: what the two parts share.
#ifndef YOL_JPATCHER_PATCHLINE_INTERNAL_H
#define YOL_JPATCHER_PATCHLINE_INTERNAL_H

#include "yol/ext_outlet.h"

YOL_BEGIN_C

// The message type of a kernel outlet as a cord shows it: followed out through outlets fed by
// inlets (subpatcher inlet boxes); null when nothing outer is connected or the chain loops.
t_symbol *jpatchline_outlettype(t_outlet *o);

// Installs the patcher messages of building and loading (called by jpatchline_classinit).
void jpatcher_build_init(void);

YOL_END_C

#endif
