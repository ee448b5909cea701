// The graphics demonstration box "jgraphics_tester" (a user-interface box, 128 x 128 by default): it
// paints the drawing its "int" message chooses (0 to 28), under "translate", "rotate" and "scale",
// over a "setpattern" background, or a picture or SVG file its "read" message loads.
#ifndef YOL_JGRAPHICS_TESTER_H
#define YOL_JGRAPHICS_TESTER_H

#include "yol/ext_prefix.h"

YOL_BEGIN_C

void jgraphics_tester_initclass(void);  // once, at start-up, among the box classes

YOL_END_C

#endif
