// "livewind": shows the view of an object (its toolkit component, which the object gives when
// asked "getcomponent") inside a window of another application. The host hands over its window
// ("windowhandle", an X window id) and where the device view goes ("devicerects"); "vis" floats the
// view there as a child window of the host, so it moves, stacks and hides with it.
#ifndef YOL_JLIVEWIND_H
#define YOL_JLIVEWIND_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "yol/ext_object.h"

struct t_livewind;

// Registers the class in "nobox" (a start-up step of the views).
void livewind_initclass();
// The native window of the livewind's component (an X window id), or null.
void *livewind_getsyswind(t_livewind *x);
// The livewind's component, for tests and for whoever inspects it.
juce::Component *livewind_getcomponent(t_livewind *x);

#endif
