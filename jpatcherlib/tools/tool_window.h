// What the tool windows of the user-interface library share beyond toolwindow/toolwindow.h: their
// list boxes' colour attributes go through the graphics layer's colour setter.
#ifndef YOL_JPATCHERLIB_TOOLS_TOOL_WINDOW_H
#define YOL_JPATCHERLIB_TOOLS_TOOL_WINDOW_H

#include <cstddef>

#include "toolwindow/toolwindow.h"
#include "yol/jgraphics.h"

// A colour attribute of four floats at the offset, set through the graphics layer's colour setter,
// repainting the box, with its default.
inline void toolwindow_addrgba(t_class *c, const char *name, const char *def, size_t offset) {
  toolwindow_addrgba(c, name, def, offset, yol_method(jgraphics_attr_setrgba));
}

#endif
