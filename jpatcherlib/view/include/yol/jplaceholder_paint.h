// The graphics layer's drawing of placeholder boxes ("juibogus", a box whose class is missing): a
// grey frame, the patcher's placeholder-colour hatching and "(name)" fitted in grey, the box's
// rectangle of width w and height h at the context's origin. Start-up installs it as the boxes'
// painter in the views.
#ifndef YOL_JPLACEHOLDER_PAINT_H
#define YOL_JPLACEHOLDER_PAINT_H

#include "yol/jbox.h"
#include "yol/jgraphics.h"

YOL_BEGIN_C

void juibogus_paintin(t_jgraphics *g, t_jbox *box, double w, double h, const char *text);
// In the view's drawing context (what the boxes' "paint" draws into).
void juibogus_paintinview(t_object *view, t_jbox *box, double w, double h, const char *text);

YOL_END_C

#endif
