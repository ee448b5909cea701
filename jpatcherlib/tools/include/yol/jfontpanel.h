// The font panel: one object for the program (class "fontpanel", "nobox", made on first use) that
// follows the front window, tells the font panel window the font of its targets (the selected boxes
// of a patcher view, or a client window such as the console), and applies the user's choices to
// them: to boxes as one undoable step "Change Font" of their patcher's editing controller, to a
// client window directly. It also keeps the recently used and the favourite font names that the
// data views' font menus offer ("recentfonts.yolfonts" and "favoritefonts.yolfonts" in the
// preferences folder).
//
//   t_object *panel = fontpanel_getinstance();
//   t_atom a[2]; atom_setobj(a, box1); atom_setobj(a + 1, box2);
//   object_method(panel, gensym("set"), 2, a, view);   // the targets and the view they belong to
//   object_method(panel, gensym("show"));              // the window shows their font
//
// The window reports a choice by setting "fontpanelfontname", "fontpanelfontsize",
// "fontpanelfontface" (bits: 1 bold, 2 italic) or "fontpanelfontcolor" on the application receiver
// object ("yol"), which the panel object listens to. Without a display the window never shows.
// Main thread only.
#ifndef YOL_JFONTPANEL_H
#define YOL_JFONTPANEL_H

#include "yol/ext_boxcolor.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_mess.h"

YOL_BEGIN_C

typedef struct _fontpanel {
  t_object f_ob;
  t_object **f_targets;  // the objects whose font is edited (the array is owned)
  t_atom_long f_targetcount;
  t_object *f_view;           // the patcher view or client window they belong to, or null
  t_atom_long f_dragging;     // 1 between the view's "startdrag" and "enddrag"
  t_dictionary *f_recent;     // recently used font names (keys; values the empty symbol), in order
  t_dictionary *f_favorites;  // favourite font names, the same form
} t_fontpanel;

// The panel object; registers the class and reads both lists on the first call.
t_object *fontpanel_getinstance(void);
// Writes the lists that changed since they were read (the application's shutdown calls it).
void fontpanel_shutdown(void);
// Whether the font panel window is showing.
t_atom_long fontpanel_isvisible(void);
// The two lists, or null while there is no panel object.
t_dictionary *fontpanel_getrecent(void);
t_dictionary *fontpanel_getfavorites(void);
// Add a font name when it is not in the list yet; the empty symbol, null and a missing panel
// object are ignored. The lists never shrink.
void fontpanel_addrecent(t_symbol *name);
void fontpanel_addfavorite(t_symbol *name);

// Makes a window class a client of the panel: the attributes "fonttarget" (the window itself),
// "fontname", "fontface", "fontsize", "fontcolor" and "fontpanel_isclientwindow" (1), and the
// commands "showfontpanel" and "hidefontpanel".
void fontpanel_clientwindow_initclass(t_class *c);
// Sets the window's font; when the panel's only target is the window, the panel shows it.
void fontpanel_clientwindow_setfontinfo(t_object *window, t_symbol *name, double size, t_atom_long face);
// Reads it back (any output may be null).
void fontpanel_clientwindow_getfontinfo(t_object *window, t_symbol **name, double *size, t_atom_long *face);

// The text colour of a font panel event of the platform. There are no such events here: nothing is
// read and the answer is an error (-1).
t_yol_err GetFontColorEventParameter(void *event, RGBColor *colour);

YOL_END_C

#endif
