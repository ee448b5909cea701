// The graphics layer's drawing of the subpatcher inlet and outlet boxes ("inlet", "outlet"): the
// description the boxes give (yol/jsubpatch.h) drawn into a context, the box's rectangle of width
// w and height h at its origin. Start-up installs it as the boxes' painter in the views.
#ifndef YOL_JSUBPATCH_PAINT_H
#define YOL_JSUBPATCH_PAINT_H

#include "yol/jgraphics.h"
#include "yol/jsubpatch.h"

YOL_BEGIN_C

void jsubpatch_paint(t_jgraphics *g, double w, double h, const t_jsubpatch_drawing *d);
// In the view's drawing context (what the boxes' "paint" draws into).
void jsubpatch_paintinview(t_object *view, double w, double h, const t_jsubpatch_drawing *d);

YOL_END_C

#endif
