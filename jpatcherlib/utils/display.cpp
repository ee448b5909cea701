// Whether the program has a display: decided once, before anything touches the toolkit's desktop
// (the toolkit opens ":0.0" when DISPLAY is unset, and its menus and alerts crash without a server).
#include <dlfcn.h>

#include <cstdlib>

#include "yol/jpatcherlib_ui.h"

namespace {

t_int8 s_hasdisplay = -1;  // -1 until decided

// True when the X server that DISPLAY names accepts a connection. The X library is loaded only for
// the question, as the toolkit loads it, so the program runs where it is not installed.
bool x_server_answers(const char *display) {
  void *x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
  if (!x11) return false;
  using t_open = void *(*)(const char *);
  using t_close = int (*)(void *);
  auto open = reinterpret_cast<t_open>(dlsym(x11, "XOpenDisplay"));
  auto close = reinterpret_cast<t_close>(dlsym(x11, "XCloseDisplay"));
  void *connection = open && close ? open(display) : nullptr;
  if (connection) close(connection);
  dlclose(x11);
  return connection != nullptr;
}

}  // namespace

YOL_BEGIN_C

t_atom_long jpatcherlib_ui_decidedisplay(void) {
  if (s_hasdisplay < 0) {
    const char *display = std::getenv("DISPLAY");
    s_hasdisplay = display && *display && x_server_answers(display) ? 1 : 0;
  }
  return s_hasdisplay;
}

t_atom_long jpatcherlib_ui_hasdisplay(void) { return s_hasdisplay > 0 ? 1 : 0; }

YOL_END_C
