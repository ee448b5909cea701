// The text field of a box (class "textfield", nobox namespace): the editable text that object,
// message and comment boxes show, its layout and its look. Made by the box header with the box as
// its one argument; owned and freed by the box.
//
//   t_atom a; atom_setobj(&a, box);
//   t_textfield *tf = (t_textfield *)object_new_typed(gensym("nobox"), gensym("textfield"), 1, &a);
//   object_method(tf, gensym("settext"), "+ 5");
//   double w = 200., h = 20., mw, mh;  // in: the layout width and height; out: the laid-out size
//   long lines;
//   object_method(tf, gensym("getlayoutinfo"), 1, &w, &h, &lines, &mw, &mh);
//
// Layout is display-free: the text is measured with the box's font (name, size, face) through the
// font-measuring layer of jtextmeasure.h, so sizes are the same on every machine that has the fonts
// the set-up installs.
#ifndef YOL_JTEXTFIELD_H
#define YOL_JTEXTFIELD_H

#include "yol/ext_mess.h"
#include "yol/jgraphics_types.h"

YOL_BEGIN_C

typedef struct _textfield {
  t_object tf_ob;          // kernel object header
  t_object *tf_owner;      // the box the field belongs to (a t_jbox), not owned
  char *tf_text;           // the text, NUL-terminated; null while empty (owned)
  t_atom_long tf_textlen;         // bytes of tf_text before the NUL
  t_jrgba tf_textcolor;    // "textcolor"
  t_jrgba tf_bgcolor;      // "bgcolor"
  double tf_margins[4];    // "textmargins": left, top, right, bottom
  char tf_ready;           // "ready": the box is finished
  char tf_dontsave;        // "dontsave": the box entry writes no text or line counts
  char tf_wordwrap;        // "wordwrap": wrap at the layout width (default 1)
  char tf_autofixwidth;    // "autofixwidth"
  char tf_editonclick;     // "editonclick"
  char tf_wantsreturn;     // "wantsreturn"
  char tf_readonly;        // "readonly"
  char tf_centered;        // "centerjust" (kept, read by the views)
} t_textfield;

// The text margins of a new field (left, top, right, bottom).
#define TEXTFIELD_MARGIN_LEFT 4.
#define TEXTFIELD_MARGIN_TOP 2.
#define TEXTFIELD_MARGIN_RIGHT 4.
#define TEXTFIELD_MARGIN_BOTTOM 2.

// Registers the class "textfield" (once; called by jobjectbox_classinit).
void textfield_initclass(void);

// Messages (also reachable through object_method):
// "settext" (const char *text): replaces the text (null: empties it).
void textfield_settext(t_textfield *x, const char *text);
// "gettextptr" (char **text, t_atom_long *size): the current text (null when empty) and its length.
t_yol_err textfield_gettextptr(t_textfield *x, char **text, t_atom_long *size);
// "getptr": the text, or null when empty.
const char *textfield_getptr(t_textfield *x);
// "getlayoutinfo" (1, &width, &height, &lines, &minwidth, &minheight): *width and *height hold the
// size to lay the text out in; the text is laid out at that width (no wrapping when word wrap is
// off) with the owner box's font, and the call answers the laid-out width and height with the
// margins (rounded up), the line count (0 for an empty text), and the size of one "M" plus the
// margins (rounded up). The first argument is ignored. 0, or -1 for a null field or address.
t_yol_err textfield_getlayoutinfo(t_textfield *x, t_atom_long unused, double *width, double *height, t_atom_long *lines,
                                  double *minwidth, double *minheight);

// The font the field lays its text out with: the owner box's name, size and face, or the
// defaults (Arial 12 regular) without an owner.
void textfield_getfont(t_textfield *x, t_symbol **name, double *size, t_atom_long *face);

YOL_END_C

#endif
