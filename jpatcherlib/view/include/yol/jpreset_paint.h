// The graphics layer's drawing of the preset box: its bubbles in the colours of their states (the
// gradients of clicked, current and stored slots, the empty colour), the ring round the bubble
// under the mouse and, with "showtrack", its number; the box's rectangle of width w and height h at
// the context's origin. Start-up installs it as the box's painter in the views.
#ifndef YOL_JPRESET_PAINT_H
#define YOL_JPRESET_PAINT_H

#include "yol/jgraphics.h"
#include "yol/jpreset.h"

YOL_BEGIN_C

void jpreset_paintin(t_jgraphics *g, t_jpreset *x, double w, double h);
// In the view's drawing context (what the box's "paint" draws into).
void jpreset_paintinview(t_object *view, t_jpreset *x, double w, double h);

YOL_END_C

#endif
