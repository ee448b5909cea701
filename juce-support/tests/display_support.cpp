// The toolkit writes window-manager properties under atoms it only looks up, and a display without
// a window manager (the test command's) has never made them: they are made here, on a connection
// held for the program's life (a server with no client left resets and forgets them).
#include "display_support.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <initializer_list>

namespace texttest {

namespace {

Display *held_display() {
  static Display *held = [] {
    const char *d = std::getenv("DISPLAY");
    Display *display = d && *d ? XOpenDisplay(d) : nullptr;
    if (display) {
      for (const char *name :
           {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
            "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO",
            "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_MOTIF_WM_HINTS", "_NET_WM_ALLOWED_ACTIONS",
            "_NET_FRAME_EXTENTS"})
        XInternAtom(display, name, False);
      XSync(display, False);
    }
    return display;
  }();
  return held;
}

int ignore(Display *, XErrorEvent *) { return 0; }

}  // namespace

bool prepare_display() { return held_display() != nullptr; }

void ignore_x_errors() { XSetErrorHandler(ignore); }

void screen_size(int *width, int *height) {
  Display *d = held_display();
  *width = d ? DisplayWidth(d, DefaultScreen(d)) : 0;
  *height = d ? DisplayHeight(d, DefaultScreen(d)) : 0;
}

}  // namespace texttest
