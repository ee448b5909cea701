// What the window object asks of its top-level window and of the toolkit's desktop. Every
// operation on a null window does nothing, or answers as for a missing window.
#include "jwind_internal.h"
#include "yol/jdesktop.h"
#include "yol/jpatcherlib_ui.h"

namespace jwindwin {

YolTopLevelWindow *make(t_jwind *, t_object *) { return nullptr; }
void destroy(YolTopLevelWindow *) {}

bool getrect(YolTopLevelWindow *, t_rect *) { return false; }
void setrect(YolTopLevelWindow *, const t_rect &) {}
void setsize(YolTopLevelWindow *, double, double) {}
t_atom_long styleflags(YolTopLevelWindow *) { return 0; }
void setresizable(YolTopLevelWindow *, bool) {}
void setplainborder(YolTopLevelWindow *, bool) {}
void setfloating(YolTopLevelWindow *, bool) {}
bool getbutton(YolTopLevelWindow *, Button) { return false; }
void setbutton(YolTopLevelWindow *, Button, bool) {}
bool isfullscreen(YolTopLevelWindow *) { return false; }
bool ismaximized(YolTopLevelWindow *) { return false; }
void setfullscreen(YolTopLevelWindow *, bool) {}
void setmaximized(YolTopLevelWindow *, bool) {}
void togglemaximized(YolTopLevelWindow *) {}
bool isminimized(YolTopLevelWindow *) { return false; }
void setminimized(YolTopLevelWindow *, bool) {}
void settopmost(YolTopLevelWindow *, bool) {}
void setrecreatedisabled(YolTopLevelWindow *, bool) {}
bool getlimits(YolTopLevelWindow *, t_atom_long[4]) { return false; }
void setlimits(YolTopLevelWindow *, const t_atom_long[4]) {}

void makevisible(YolTopLevelWindow *) {}
void makeinvisible(YolTopLevelWindow *) {}
bool isvisible(YolTopLevelWindow *) { return false; }
void updatedirty(YolTopLevelWindow *) {}
void updatetitle(YolTopLevelWindow *) {}
void tofront(YolTopLevelWindow *) {}
void toback(YolTopLevelWindow *) {}
void tobehind(YolTopLevelWindow *, YolTopLevelWindow *) {}
void refresh(YolTopLevelWindow *) {}
void repaint(YolTopLevelWindow *) {}
void setbringtofrontonclick(YolTopLevelWindow *, bool) {}
void *syswind(YolTopLevelWindow *) { return nullptr; }
void screentocanvas(YolTopLevelWindow *, t_atom_long, t_atom_long, double *, double *) {}
void canvastoscreen(YolTopLevelWindow *, double, double, t_atom_long *, t_atom_long *) {}
void moveifoffdisplay(YolTopLevelWindow *) {}
void movetomainscreen(YolTopLevelWindow *) {}
bool modalblocks(YolTopLevelWindow *) { return false; }

t_atom_long count() { return juce::TopLevelWindow::getNumTopLevelWindows(); }
t_jwind *at(t_atom_long) { return nullptr; }
t_jwind *active() { return nullptr; }
t_jwind *behind(YolTopLevelWindow *) { return nullptr; }
t_jwind *infront(YolTopLevelWindow *) { return nullptr; }

void closetemporaries() {
  if (jpatcherlib_ui_hasdisplay()) DesktopServices::removeTemporaryWindows();
}
void setactivelock(bool on) { DesktopServices::setActiveWindowLocked(on); }
bool getactivelock() { return DesktopServices::getActiveWindowLocked(); }

}  // namespace jwindwin
