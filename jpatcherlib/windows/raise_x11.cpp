// Raising a top-level window where no window manager would: the toolkit asks the window manager to
// bring a window to front, and without one (a bare X server) nothing raises it, so a click or a
// command never brings a window out from behind another.
#include "windows/raise_x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdint>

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

}  // namespace

void yolwindows_raise(void *nativeHandle) {
  if (!nativeHandle) return;
  Display *d = connection();
  if (!d || has_window_manager(d)) return;
  XRaiseWindow(d, static_cast<Window>(reinterpret_cast<std::uintptr_t>(nativeHandle)));
  XFlush(d);
}
