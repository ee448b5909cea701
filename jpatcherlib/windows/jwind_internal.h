// What the window object's files share: the operations on its top-level window (each does nothing,
// or answers its failure, for a null window), the window list, and the rules of the window script
// that tests check on their own.
#ifndef YOL_JWIND_INTERNAL_H
#define YOL_JWIND_INTERNAL_H

#include "yol/jpatcher_api.h"
#include "yol/jwind.h"

namespace jwindwin {

// Title-bar buttons of the window's switches.
enum Button { kZoom, kClose, kMinimize };

// A new top-level window for the window object and its owner, placed on a cascade slot; null
// without a display (or when the toolkit window cannot be made).
YolTopLevelWindow *make(t_jwind *x, t_object *owner);
void destroy(YolTopLevelWindow *w);

bool getrect(YolTopLevelWindow *w, t_rect *r);
void setrect(YolTopLevelWindow *w, const t_rect &r);
void setsize(YolTopLevelWindow *w, double width, double height);
// The style flags (16 resizable, 32 minimise, 64 zoom, 128 close, 1024 floating, 2048 plain border).
t_atom_long styleflags(YolTopLevelWindow *w);
void setresizable(YolTopLevelWindow *w, bool on);
void setplainborder(YolTopLevelWindow *w, bool on);
void setfloating(YolTopLevelWindow *w, bool on);
bool getbutton(YolTopLevelWindow *w, Button b);
// Stores the switch, then recreates the desktop window.
void setbutton(YolTopLevelWindow *w, Button b, bool on);
// Full screen as asked for ("fullscreen"), and the toolkit's maximised state ("zoomed").
bool isfullscreen(YolTopLevelWindow *w);
bool ismaximized(YolTopLevelWindow *w);
void setfullscreen(YolTopLevelWindow *w, bool on);
void setmaximized(YolTopLevelWindow *w, bool on);
void togglemaximized(YolTopLevelWindow *w);
bool isminimized(YolTopLevelWindow *w);
void setminimized(YolTopLevelWindow *w, bool on);
void settopmost(YolTopLevelWindow *w, bool on);
void setrecreatedisabled(YolTopLevelWindow *w, bool on);
// The resize limits (minimum width, height, maximum width, height); false when there are none.
bool getlimits(YolTopLevelWindow *w, t_atom_long out[4]);
void setlimits(YolTopLevelWindow *w, const t_atom_long limits[4]);

void makevisible(YolTopLevelWindow *w);
void makeinvisible(YolTopLevelWindow *w);
bool isvisible(YolTopLevelWindow *w);
void updatedirty(YolTopLevelWindow *w);
void updatetitle(YolTopLevelWindow *w);
// Brings the window to the front as the active window.
void tofront(YolTopLevelWindow *w);
// Puts the window behind every window object's window, or directly behind another.
void toback(YolTopLevelWindow *w);
void tobehind(YolTopLevelWindow *w, YolTopLevelWindow *other);
void refresh(YolTopLevelWindow *w);
void repaint(YolTopLevelWindow *w);
// A click brings the window forward only while the active-window lock is off.
void setbringtofrontonclick(YolTopLevelWindow *w, bool on);
void *syswind(YolTopLevelWindow *w);
void screentocanvas(YolTopLevelWindow *w, t_atom_long sx, t_atom_long sy, double *cx, double *cy);
void canvastoscreen(YolTopLevelWindow *w, double cx, double cy, t_atom_long *sx, t_atom_long *sy);
void moveifoffdisplay(YolTopLevelWindow *w);
void movetomainscreen(YolTopLevelWindow *w);
// Whether another modal component blocks the window; when it is not the modal text window, it is
// told that input was attempted.
bool modalblocks(YolTopLevelWindow *w);

// The toolkit's top-level windows: how many, and the window object at an index (null when that
// window is not one of ours).
t_atom_long count();
t_jwind *at(t_atom_long index);
t_jwind *active();
// The window objects directly behind and in front of one in the desktop's front-to-back order;
// null when none.
t_jwind *behind(YolTopLevelWindow *w);
t_jwind *infront(YolTopLevelWindow *w);

void closetemporaries();
void setactivelock(bool on);
bool getactivelock();

}  // namespace jwindwin

namespace jwindtest {

// Replaces the window list that jwind_getcount and jwind_getat walk (tests without windows); null
// functions put the toolkit's list back.
void setwindowlist(t_atom_long (*count)(), t_jwind *(*at)(t_atom_long));

// The resize limits "jw_constrain" sets for its arguments (minimum width, height, maximum width,
// height).
void constrainlimits(t_atom_long argc, const t_atom *argv, t_atom_long out[4]);

}  // namespace jwindtest

#endif
