// The user-interface library of the patcher library: what draws and shows.
#ifndef YOL_JPATCHERLIB_UI_H
#define YOL_JPATCHERLIB_UI_H

#include "yol/ext_prefix.h"

YOL_BEGIN_C

// Fills the start-up steps of the patcher library that belong to this library (the graphics layer
// and the classes that draw), so that start-up sets them up in their places. The program calls it
// once, before yol_startup; nothing here runs from static constructors.
void jpatcherlib_ui_install(void);

// Makes the data views' table components (jdataview_patchervis) the user-interface library's
// DataViewComponent: the data view's start-up step.
void dataviewcomponent_install(void);

// Whether the program can show windows: DISPLAY is set and its X server accepts a connection.
// Decided once, by the first call of jpatcherlib_ui_decidedisplay, which the program makes at
// start-up before anything touches the toolkit's desktop; 1 or 0 from then on. Until it is decided
// there is no display. Without one nothing shows: menus answer as dismissed, the pointer stays.
t_atom_long jpatcherlib_ui_decidedisplay(void);
t_atom_long jpatcherlib_ui_hasdisplay(void);

YOL_END_C

#endif
