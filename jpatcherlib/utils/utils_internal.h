// What the drawing utilities and the pop-up menus share.
#ifndef YOL_UTILS_UTILS_INTERNAL_H
#define YOL_UTILS_UTILS_INTERNAL_H

#include "yol/ext_mess.h"

// The screen position of a canvas point of the view, through the view's "canvastoscreen"; false
// (and the origin) for a null view.
bool jgraphics_canvas_to_screen(t_object *view, double cx, double cy, t_atom_long *sx, t_atom_long *sy);

#endif
