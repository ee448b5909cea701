// The drawing of a box's text field (the user-interface library's half of the "textfield" class):
// its "newtextlayout", "createfont" and "paint", installed into the class by the library's start-up
// step for the text field (textfield_drawing_install).
//
//   t_jtextlayout *layout = nullptr;  // while a view's context is set (patcherview_set_jgraphics)
//   if (textfield_newtextlayout(tf, view, &layout) == 0) jtextlayout_draw(layout, g);
//   if (layout) jtextlayout_destroy(layout);
#ifndef YOL_JTEXTFIELD_DRAWING_H
#define YOL_JTEXTFIELD_DRAWING_H

#include "yol/jgraphics.h"
#include "yol/jtextfield.h"

YOL_BEGIN_C

// The owner box's font, underlined when the field's "underline" is set (the caller destroys it).
t_jfont *textfield_createfont(t_textfield *x);
// Lays the text to show in the view (its empty text while the text is empty) out for the view's
// current context at (0, 0), in the box's rectangle for the view less the text margins, left and
// top aligned: on one line cut with an ellipsis when "useellipsis" is set (also with "wordwrap"), on
// one line when "wordwrap" is off, wrapped otherwise. 0, or -1 without a layout pointer, a layout
// or a font (the layout, when made, is handed out all the same: the caller destroys it).
t_yol_err textfield_newtextlayout(t_textfield *x, t_object *view, t_jtextlayout **layout);
// Draws the text into the view's current context: in "textcolor", or grey 0.5 0.5 0.5 1 while the
// empty text is shown. Nothing in the view that edits the text or in a view without a context.
void textfield_paint(t_textfield *x, t_object *view);
// Makes the three the field's own (textfield_setdrawing).
void textfield_drawing_install(void);

YOL_END_C

#endif
