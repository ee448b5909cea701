// The desktop services and the interface's clock.
#include "yol/jdesktop.h"
#include "yol/jui_clock.h"

namespace {
// While set, toFront raises a window without activating it and grabKeyboardFocus does nothing.
bool g_locked = false;
t_juiclockfn g_clock = nullptr;
}  // namespace

// Uses the toolkit's millisecond counter until a clock is set, and again after
// jui_setclock(nullptr).
uint32_t jui_now_ms() { return g_clock ? g_clock() : juce::Time::getMillisecondCounter(); }
void jui_setclock(t_juiclockfn fn) { g_clock = fn; }

void DesktopServices::removeTemporaryWindows() {
  juce::Desktop &desktop = juce::Desktop::getInstance();
  // Counts down, so a window that leaves the list while being hidden does not make the loop skip
  // another.
  for (int i = desktop.getNumComponents(); --i >= 0;) {
    juce::Component *c = desktop.getComponent(i);
    if (c == nullptr) continue;
    if (juce::ComponentPeer *peer = c->getPeer();
        peer != nullptr && (peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) != 0)
      c->setVisible(false);
  }
}

void DesktopServices::setActiveWindowLocked(bool locked) { g_locked = locked; }
bool DesktopServices::getActiveWindowLocked() { return g_locked; }

void DesktopServices::toFront(juce::Component &window, bool activate) {
  window.toFront(activate && !g_locked);
}

void DesktopServices::grabKeyboardFocus(juce::Component &component) {
  if (!g_locked) component.grabKeyboardFocus();
}
