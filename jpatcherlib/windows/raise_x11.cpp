// Raising a top-level window where no window manager would: the toolkit asks the window manager to
// bring a window to front, and without one (a bare X server) nothing raises it, so a click or a
// command never brings a window out from behind another.
#include "windows/raise_x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

namespace {

Display *connection() {
  static Display *d = XOpenDisplay(nullptr);  // kept for the program's life
  return d;
}

// A window manager that follows the common conventions marks the root window.
bool has_window_manager(Display *d) {
  Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == 0) return false;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char *data = nullptr;
  const int status = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format,
                                        &count, &after, &data);
  const bool found = status == Success && data && count > 0;
  if (data) XFree(data);
  return found;
}

// A window (another program's, or one of ours as it goes) may vanish between two requests: while a
// trap lives, an error of the server's about it is noted here instead of reaching the process's
// handler (Xlib's own ends the program; the toolkit's reports it). The requests are waited for
// before the trap goes. Main thread only, as the toolkit's own requests.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display *d) : d_(d) {
    XSync(d_, False);
    old_ = XSetErrorHandler(note);
  }
  ~ErrorTrap() {
    XSync(d_, False);
    XSetErrorHandler(old_);
  }
  ErrorTrap(const ErrorTrap &) = delete;
  ErrorTrap &operator=(const ErrorTrap &) = delete;

 private:
  static int note(Display *, XErrorEvent *) { return 0; }
  Display *d_;
  XErrorHandler old_;
};

// Whether a shown window above this one in the stacking covers any part of it.
bool covered(Display *d, Window w) {
  XWindowAttributes mine{};
  if (!XGetWindowAttributes(d, w, &mine)) return true;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return true;
  bool above = false, found = false;
  for (unsigned int i = 0; i < n && !found; ++i) {  // bottom first
    if (children[i] == w) {
      above = true;
      continue;
    }
    XWindowAttributes a{};
    if (!above || !XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
    found = a.x < mine.x + mine.width && mine.x < a.x + a.width && a.y < mine.y + mine.height &&
            mine.y < a.y + a.height;
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

// Only a window that another covers is raised: a raise tells the window of a new place in the
// stacking, which the toolkit takes for a move of its title bar and closes the menus then shown,
// so the first press on a window's menu bar (raising the window as it opens the menu) opened
// nothing. A window nothing covers looks the same raised or not.
void yolwindows_raise(void *nativeHandle) {
  if (!nativeHandle) return;
  Display *d = connection();
  if (!d || has_window_manager(d)) return;
  const Window w = static_cast<Window>(reinterpret_cast<std::uintptr_t>(nativeHandle));
  const ErrorTrap trap(d);
  if (!covered(d, w)) return;
  XRaiseWindow(d, w);
  XFlush(d);
}

bool yolwindows_focuslost(void *const *goingHandles, int count) {
  Display *d = connection();
  if (!d || has_window_manager(d)) return false;
  const ErrorTrap trap(d);
  Window focus = None;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  if (focus == None || focus == PointerRoot || focus == DefaultRootWindow(d)) return true;
  // The server may not have taken a window off the screen yet when the toolkit has.
  for (int i = 0; goingHandles && i < count; ++i)
    if (focus == static_cast<Window>(reinterpret_cast<std::uintptr_t>(goingHandles[i]))) return true;
  XWindowAttributes a{};
  return !XGetWindowAttributes(d, focus, &a) || a.map_state != IsViewable;
}

void *yolwindows_topmost(void *const *nativeHandles, int count) {
  Display *d = connection();
  if (!d || !nativeHandles || count <= 0) return nullptr;
  std::vector<Window> ours;
  for (int i = 0; i < count; ++i) ours.push_back(static_cast<Window>(reinterpret_cast<std::uintptr_t>(nativeHandles[i])));
  const ErrorTrap trap(d);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int n = 0;
  void *found = nullptr;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) {
    for (unsigned int i = n; i-- > 0 && !found;) {  // the children come bottom first
      bool mine = false;
      for (Window w : ours) mine = mine || w == children[i];
      XWindowAttributes a{};
      if (mine && XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable)
        found = reinterpret_cast<void *>(static_cast<std::uintptr_t>(children[i]));
    }
  }
  if (children) XFree(children);
  return found;
}

void yolwindows_focus(void *nativeHandle) {
  Display *d = connection();
  if (!d || !nativeHandle) return;
  const ErrorTrap trap(d);  // the window may have gone meanwhile
  XSetInputFocus(d, static_cast<Window>(reinterpret_cast<std::uintptr_t>(nativeHandle)), RevertToParent, CurrentTime);
  XFlush(d);
}
