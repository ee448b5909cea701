/*
 * Maps canvas points to window pixels and reads them back over a separate X connection, opened and
 * closed within each call.
 */
#include "uibox_display.h"

// After the toolkit's headers, whose names its macros would take.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace uiboxtest {

void settle(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

juce::Point<int> in_window(PatcherComponent *c, double x, double y) {
  int sx = 0, sy = 0;
  c->canvasToScreen(x, y, sx, sy);
  // The component must already be in a window, since getPeer() is null until then.
  return c->getPeer()->globalToLocal(juce::Point<int>(sx, sy));
}

juce::Colour window_pixel(juce::ComponentPeer *peer, juce::Point<int> p) {
  Display *d = XOpenDisplay(nullptr);
  if (!d) return {};
  const auto w = static_cast<Window>(reinterpret_cast<uintptr_t>(peer->getNativeHandle()));
  juce::Colour c;
  if (XImage *xi = XGetImage(d, w, p.x, p.y, 1, 1, AllPlanes, ZPixmap)) {
    // Alpha is forced opaque, so 0x123456 becomes 0xff123456; without an image c stays transparent
    // black.
    c = juce::Colour(static_cast<juce::uint32>(XGetPixel(xi, 0, 0) & 0xffffff) | 0xff000000u);
    XDestroyImage(xi);
  }
  XCloseDisplay(d);
  return c;
}

}  // namespace uiboxtest
