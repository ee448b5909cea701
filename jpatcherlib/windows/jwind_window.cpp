// What the window object asks of its top-level window and of the toolkit's desktop. Every
// operation on a null window does nothing, or answers as for a missing window.
#include <algorithm>
#include <cmath>

#include "jwind_internal.h"
#include "yol/jdesktop.h"
#include "yol/jmodal_editor.h"
#include "yol/jpatcherlib_ui.h"
#include "yol/jtoplevel_window.h"

namespace jwindwin {

// The display test comes before the constructor because a toolkit window cannot be built without a
// desktop. The result belongs to the caller, who gives it back through destroy().
YolTopLevelWindow *make(t_jwind *x, t_object *owner) {
  if (!jpatcherlib_ui_hasdisplay()) return nullptr;
  return new YolTopLevelWindow(x, owner);
}
// Deleting null is harmless, so no test is needed. The pointer is dead afterwards and must not
// reach the other operations, which test only for null.
void destroy(YolTopLevelWindow *w) { delete w; }

// On false the rectangle is left as it was, so a caller must look at the answer before using it.
bool getrect(YolTopLevelWindow *w, t_rect *r) {
  if (!w || !r) return false;
  const juce::Rectangle<int> b = w->getBounds();
  *r = t_rect{static_cast<double>(b.getX()), static_cast<double>(b.getY()), static_cast<double>(b.getWidth()),
              static_cast<double>(b.getHeight())};
  return true;
}
// Rectangles come from files and messages: a place is kept within the display server's coordinates
// and a side within what a window can be painted at, so no number makes a window the toolkit cannot
// draw (or an integer the conversion cannot hold). Not a number counts as 0.
namespace {
// The test for not a number has to come first: clamp would hand such a value through unchanged,
// and casting it to int is undefined. Infinities are caught by the clamp. The cast drops the
// fraction towards zero, so 20000.7 becomes 16384 and -3.7 becomes -3.
int place(double v) { return std::isnan(v) ? 0 : static_cast<int>(std::clamp(v, -16384., 16384.)); }
// A negative side becomes 0 rather than an inverted rectangle: -5 gives 0, 300.9 gives 300 and
// 9000 gives 8192.
int side(double v) { return std::isnan(v) ? 0 : static_cast<int>(std::clamp(v, 0., 8192.)); }
}  // namespace

// Place and size go in one call, so the window never passes through a state with the new place and
// the old size.
void setrect(YolTopLevelWindow *w, const t_rect &r) {
  if (w) w->setBounds(place(r.x), place(r.y), side(r.width), side(r.height));
}
void setsize(YolTopLevelWindow *w, double width, double height) {
  if (w) w->setSize(side(width), side(height));
}
t_atom_long styleflags(YolTopLevelWindow *w) { return w ? w->getDesktopWindowStyleFlags() : 0; }
void setresizable(YolTopLevelWindow *w, bool on) {
  if (w) w->setHasGrow(on);
}
void setplainborder(YolTopLevelWindow *w, bool on) {
  if (w) w->setPlainBorder(on);
}
void setfloating(YolTopLevelWindow *w, bool on) {
  if (w) w->setFloating(on);
}
// The return after the switch answers for a value outside the enumeration; the three named buttons
// return from their cases.
bool getbutton(YolTopLevelWindow *w, Button b) {
  if (!w) return false;
  switch (b) {
    case kZoom:
      return w->getHasZoomButton();
    case kClose:
      return w->getHasCloseButton();
    case kMinimize:
      return w->getHasMinimizeButton();
  }
  return false;
}
void setbutton(YolTopLevelWindow *w, Button b, bool on) {
  if (!w) return;
  switch (b) {
    case kZoom:
      w->setHasZoomButton(on);
      break;
    case kClose:
      w->setHasCloseButton(on);
      break;
    case kMinimize:
      w->setHasMinimizeButton(on);
      break;
  }
  // This has to follow the switch above: the toolkit takes the style flags when it makes the
  // desktop window, so a button changed afterwards would not show until the next recreation. The
  // native handle may change here.
  w->recreateDesktopWindow();
}
bool isfullscreen(YolTopLevelWindow *w) { return w && w->getFullScreenFlag(); }
void setfullscreen(YolTopLevelWindow *w, bool on) {
  if (w) w->setFullScreen(on);
}
// The toolkit's isFullScreen() stands for the maximised state, while isfullscreen() reads the
// window's own flag. The two can differ, so one must not be used for the other.
bool ismaximized(YolTopLevelWindow *w) { return w && w->isFullScreen(); }
void setmaximized(YolTopLevelWindow *w, bool on) {
  if (w) w->setMaximize(on);
}
void togglemaximized(YolTopLevelWindow *w) {
  if (w) w->zoomWindow();
}
bool isminimized(YolTopLevelWindow *w) { return w && w->isMinimised(); }
void setminimized(YolTopLevelWindow *w, bool on) {
  if (w) w->setMinimised(on);
}
void settopmost(YolTopLevelWindow *w, bool on) {
  if (w) w->setTopmost(on);
}
void setrecreatedisabled(YolTopLevelWindow *w, bool on) {
  if (w) w->setRecreateDisabled(on);
}
// A window has no constrainer until limits are given to it, which is the false case; the array is
// then untouched. The order of the four values matches setlimits(), so what is read here can be
// passed straight back.
bool getlimits(YolTopLevelWindow *w, t_atom_long out[4]) {
  juce::ComponentBoundsConstrainer *c = w ? w->getConstrainer() : nullptr;
  if (!c) return false;
  out[0] = c->getMinimumWidth();
  out[1] = c->getMinimumHeight();
  out[2] = c->getMaximumWidth();
  out[3] = c->getMaximumHeight();
  return true;
}
// The four values are narrowed to int, so they must fit one.
void setlimits(YolTopLevelWindow *w, const t_atom_long limits[4]) {
  if (w)
    w->setResizeLimits(static_cast<int>(limits[0]), static_cast<int>(limits[1]), static_cast<int>(limits[2]),
                       static_cast<int>(limits[3]));
}

void makevisible(YolTopLevelWindow *w) {
  if (w) w->makeVisible();
}
void makeinvisible(YolTopLevelWindow *w) {
  if (w) w->makeInvisible();
}
// This is the component's own visible flag, not whether it can be seen: a minimised or covered
// window still answers true.
bool isvisible(YolTopLevelWindow *w) { return w && w->isVisible(); }
void updatedirty(YolTopLevelWindow *w) {
  if (w) w->updateDirty();
}
void updatetitle(YolTopLevelWindow *w) {
  if (w) w->updateTitle();
}
void tofront(YolTopLevelWindow *w) {
  if (w) w->bringToFront();
}
void toback(YolTopLevelWindow *w) {
  if (w) w->sendToBack();
}
// Both windows must exist and differ, since a window cannot be placed behind itself; otherwise the
// order stays as it is.
void tobehind(YolTopLevelWindow *w, YolTopLevelWindow *other) {
  if (w && other && w != other) w->sendBehind(*other);
}
// Reaches further than repaint(): the child components are also told to take up their look again,
// where repaint() only marks the window's area for drawing.
void refresh(YolTopLevelWindow *w) {
  if (w) w->sendLookAndFeelChange();
}
void repaint(YolTopLevelWindow *w) {
  if (w) w->repaint();
}
void setbringtofrontonclick(YolTopLevelWindow *w, bool on) {
  if (w) w->setBroughtToFrontOnMouseClick(on);
}
// A peer exists only while the window is on the desktop, so a live window can still answer null.
// Ask again after setbutton() instead of keeping the handle.
void *syswind(YolTopLevelWindow *w) {
  juce::ComponentPeer *peer = w ? w->getPeer() : nullptr;
  return peer ? peer->getNativeHandle() : nullptr;
}
// A null source component tells getLocalPoint that the point is in screen coordinates. Either
// output may be null, and with no window neither is written.
void screentocanvas(YolTopLevelWindow *w, t_atom_long sx, t_atom_long sy, double *cx, double *cy) {
  if (!w) return;
  const juce::Point<int> p =
      w->getLocalPoint(nullptr, juce::Point<int>(static_cast<int>(sx), static_cast<int>(sy)));
  if (cx) *cx = p.x;
  if (cy) *cy = p.y;
}
// The fractions are dropped before the conversion, so a round trip can lose them: with the canvas
// origin at screen x 100, 10.9 goes to 110 and comes back as 10.
void canvastoscreen(YolTopLevelWindow *w, double cx, double cy, t_atom_long *sx, t_atom_long *sy) {
  if (!w) return;
  const juce::Point<int> p =
      w->localPointToGlobal(juce::Point<int>(static_cast<int>(cx), static_cast<int>(cy)));
  if (sx) *sx = p.x;
  if (sy) *sy = p.y;
}
void moveifoffdisplay(YolTopLevelWindow *w) {
  if (w) w->moveIfOffDisplay();
}
// Only the position changes. The user area leaves out system bars, so an area starting at (0, 25)
// puts the corner at (100, 125). The empty test guards the reference to the first display.
void movetomainscreen(YolTopLevelWindow *w) {
  if (!w) return;
  const juce::Displays &displays = juce::Desktop::getInstance().getDisplays();
  if (displays.displays.isEmpty()) return;
  const juce::Rectangle<int> area = displays.displays.getReference(0).userArea;
  w->setTopLeftPosition(area.getX() + 100, area.getY() + 100);
}
// The answer is settled before the modal component is told, so it is true even if that component
// closes in response.
bool modalblocks(YolTopLevelWindow *w) {
  if (!w || !w->isCurrentlyBlockedByAnotherModalComponent()) return false;
  // A modal text editor stays open as it is; anything else modal hears of the attempt (a colour
  // picker closes on it).
  juce::Component *modal = juce::Component::getCurrentlyModalComponent();
  if (modal && !dynamic_cast<ModalEditorWindow *>(modal)) modal->inputAttemptWhenModal();
  return true;
}

t_atom_long count() { return juce::TopLevelWindow::getNumTopLevelWindows(); }
// An index out of range gives null, just as a foreign window does. count() includes foreign
// windows, so a loop over the list must skip nulls and not stop at the first.
t_jwind *at(t_atom_long index) {
  auto *w =
      dynamic_cast<YolTopLevelWindow *>(juce::TopLevelWindow::getTopLevelWindow(static_cast<int>(index)));
  return w ? w->getJWind() : nullptr;
}
// Null also when the active top-level window belongs to the toolkit alone, so it does not prove
// that no window is active.
t_jwind *active() {
  auto *w = dynamic_cast<YolTopLevelWindow *>(juce::TopLevelWindow::getActiveTopLevelWindow());
  return w ? w->getJWind() : nullptr;
}
t_jwind *behind(YolTopLevelWindow *w) {
  YolTopLevelWindow *b = w ? w->windowBehind() : nullptr;
  return b ? b->getJWind() : nullptr;
}
t_jwind *infront(YolTopLevelWindow *w) {
  YolTopLevelWindow *f = w ? w->windowInFront() : nullptr;
  return f ? f->getJWind() : nullptr;
}

// Without a display the desktop is not touched at all.
void closetemporaries() {
  if (jpatcherlib_ui_hasdisplay()) DesktopServices::removeTemporaryWindows();
}
// The lock is one setting for the whole application, not one for each window.
void setactivelock(bool on) { DesktopServices::setActiveWindowLocked(on); }
bool getactivelock() { return DesktopServices::getActiveWindowLocked(); }

}  // namespace jwindwin
