// The user-interface library of the patcher library: what draws and shows.
#ifndef YOL_JPATCHERLIB_UI_H
#define YOL_JPATCHERLIB_UI_H

#include "yol/ext_prefix.h"

YOL_BEGIN_C

// Fills the start-up steps of the patcher library that belong to this library (the graphics layer
// and the classes that draw), so that start-up sets them up in their places. The program calls it
// once, before yol_startup; nothing here runs from static constructors.
void jpatcherlib_ui_install(void);

YOL_END_C

#endif
