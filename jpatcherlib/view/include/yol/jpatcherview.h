// The patcher view ("patcherview", "nobox"): the object that shows one patcher in one place on the
// screen, in a window of its own (its holder, by default a window object "jwind", with the window
// frame around the patcher component) or inside a box of another patcher (a holder class of the
// box's). A patcher can have several views; each has its own lock, presentation, zoom, scroll and
// selection, and all of them hear every change of the patcher.
//
//   t_atom a;
//   atom_setobj(&a, patcher);
//   t_object *v = (t_object *)object_new_typed(CLASS_NOBOX, gensym("patcherview"), 1, &a);
//   object_method(v, gensym("vis"));     // the window shows the patcher, in front
//   object_method(v, gensym("close"));   // the view goes (and the patcher, when nothing holds it)
//
// Views are locked for life: a view takes the patcher's lock at creation (patchers are made locked)
// and the lock setters change nothing. Tests reach the unlocked behaviour through
// patcherview_setunlockedatcreation. Everything here runs on the main thread.
#ifndef YOL_JPATCHERVIEW_H
#define YOL_JPATCHERVIEW_H

#include "yol/ext_object.h"
#include "yol/jgraphics_types.h"

YOL_BEGIN_C

// Starts the toolkit layer the views need and registers the class (a start-up step of the views;
// a second call does nothing).
void patcherview_initclass(void);
// The toolkit layer: the look-and-feels, the shared tooltip window, the quit task. The quit task
// undoes it.
void patcherview_initjuce(void);
void patcherview_uninitjuce(void);
void patcherview_quittask(void);

// Showing: front 1 gives the view keyboard focus ("vis", "makefrontmost"), 0 leaves it
// ("makevisible"). Hiding does nothing while the view is hidden.
void patcherview_dovisible(t_object *view, t_atom_long front);
void patcherview_invis(t_object *view);
// Hides the view and frees it, or its patcher when nothing else holds the patcher.
void patcherview_close(t_object *view);

// The content rectangle (without the toolbar) and the window's rectangle (with it), in screen
// pixels: x, y, width, height. The owner's hooks answer first.
void patcherview_getrect(t_object *view, t_rect *rect);
void patcherview_setrect(t_object *view, const t_rect *rect);
void patcherview_getwindowrect(t_object *view, t_rect *rect);
void patcherview_setwindowrect(t_object *view, const t_rect *rect);
// In canvas coordinates: the area scrolling can reach, and the part shown now.
void patcherview_getviewspan(t_object *view, t_rect *rect);
void patcherview_getvisiblecanvasrect(t_object *view, t_rect *rect);
// Zooms and scrolls so that the canvas rectangle fills the view.
void patcherview_setvisiblecanvasrect(t_object *view, const t_rect *rect);
void patcherview_setenablescrollbars(t_object *view, t_atom_long horizontal, t_atom_long vertical);
void patcherview_setpresentation(t_object *view, t_atom_long value);
// Tells the view's clients (the window, the patcher) that its "title" changed.
void patcherview_updatetitle(t_object *view);

// Opens the view's find bar (its window frame's): an unlocked view searches its patcher itself; a
// locked one hands the bar to its "findmaster" when the master, asked "showfind" with a pointer to
// a long that starts at 0, leaves it non-zero (the bar's messages then go to the master). 1 when the
// bar opened, 0 otherwise (no view, no frame, a locked view without a master that wants it).
t_atom_long patcherview_find(t_object *view);

// The view of the patcher component under a screen point, or null.
t_object *patcherview_findpatcherview(int x, int y);

// The shared tooltip window, for the box components; each does nothing (or answers 0) without it.
void patcherview_start_tooltip_tracking(void);
void patcherview_set_tooltip_tracking(t_atom_long on);
t_atom_long patcherview_get_tooltip_tracking(void);
void patcherview_stop_tooltip_tracking(void);
void patcherview_track_tooltip_for_component(void *component);

// The live views.
t_atom_long patcherview_instances(void);

// For tests only (the program never sets it): views made while it is on start unlocked.
void patcherview_setunlockedatcreation(t_atom_long on);

YOL_END_C

#endif
