// What the Watchpoints window's parts share: the box of the list, its rows and the window.
#ifndef YOL_JPATCHERLIB_TOOLS_WATCHPOINTS_INTERNAL_H
#define YOL_JPATCHERLIB_TOOLS_WATCHPOINTS_INTERNAL_H

#include "yol/ext_dictionary.h"
#include "yol/ext_linklist.h"
#include "yol/jbox.h"
#include "yol/jgraphics_types.h"
#include "yol/jwatchpoints.h"
#include "yol/jwiretap.h"

struct t_tapviewer;

// One row of the list: the data view's row pointer, a client of its watchpoint.
struct t_tapdisplay {
  t_object ob;
  t_wiretap *wiretap;  // null once the watchpoint went away
  t_tapviewer *viewer;
  t_symbol *patchertitle;  // the patcher's title when the row was made
};

// The list's box (class "tapviewer", "box").
struct t_tapviewer {
  t_jbox box;
  t_jrgba rowcolor1;    // "brgba"
  t_jrgba rowcolor2;    // "frgba"
  t_jrgba selectcolor;  // "frgba2"
  t_object *dv;         // the data view
  t_linklist *rows;     // t_tapdisplay, freed with the list
  double rowheight;     // "rowheight"
};

// The window (class "tapcontroller", "nobox").
struct t_tapcontroller {
  t_object ob;
  t_object *viewer;  // the list's box, or null
  t_object *patcher;
  t_dictionary *widths;  // the saved column widths (owned), or null
};

void tapviewer_initclass();
// The last viewer made, while it lives.
t_tapviewer *tapviewer_get();
// A row for the watchpoint in the viewer (null: the last one made); nothing without one.
void tapviewer_addwiretap(t_wiretap *w, t_tapviewer *viewer);

void tapcontroller_initclass();
t_tapcontroller *tapcontroller_get();

#endif
