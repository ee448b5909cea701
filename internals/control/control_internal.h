// What the patcher-control objects share (library-private).
#ifndef YOL_CONTROL_INTERNAL_H
#define YOL_CONTROL_INTERNAL_H

#include "yol/ext_mess.h"

YOL_BEGIN_C

// Each adds its object maker constructor (called by control_init).
void thispatcher_init(void);
void pcontrol_init(void);
void pvar_init(void);

// The patcher the next object is made in (the object bound to "#P"), or null.
t_object *control_currentpatcher(void);

YOL_END_C

#endif
