// The window-manager atoms made on a display without a window manager. The X library is loaded for
// it as the toolkit loads it, so the program runs where it is not installed.
#include "display_ui.h"

#include <dlfcn.h>

#include <cstdlib>
#include <initializer_list>

#include "yol/jpatcherlib_ui.h"

namespace yolui {

void prepare_display() {
  if (!jpatcherlib_ui_hasdisplay()) return;
  void *x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!x11) return;
  using t_open = void *(*)(const char *);
  using t_intern = unsigned long (*)(void *, const char *, int);
  using t_sync = int (*)(void *, int);
  auto open = reinterpret_cast<t_open>(dlsym(x11, "XOpenDisplay"));
  auto intern = reinterpret_cast<t_intern>(dlsym(x11, "XInternAtom"));
  auto sync = reinterpret_cast<t_sync>(dlsym(x11, "XSync"));
  static void *held = open && intern && sync ? open(std::getenv("DISPLAY")) : nullptr;
  if (!held) return;  // the library stays loaded with the connection
  for (const char *name :
       {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
        "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_STATE",
        "_NET_WM_STATE_HIDDEN", "_MOTIF_WM_HINTS", "_NET_WM_ALLOWED_ACTIONS", "_NET_FRAME_EXTENTS"})
    intern(held, name, 0);
  sync(held, 0);
}

}  // namespace yolui
