// Giving the keys back to a window where no window manager would (declared in raise_x11.h): the
// toolkit's part, kept apart from the X server's names.
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "windows/raise_x11.h"

void yolwindows_givefocusback() {
  juce::MessageManager::callAsync([] {
    std::vector<void *> shown, hidden;
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i) {
      juce::ComponentPeer *peer = juce::ComponentPeer::getPeer(i);
      if (!peer) continue;
      if (!peer->getComponent().isShowing())
        hidden.push_back(peer->getNativeHandle());
      else if ((peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) == 0)  // menus, tips
        shown.push_back(peer->getNativeHandle());
    }
    if (!yolwindows_focuslost(hidden.data(), static_cast<int>(hidden.size()))) return;
    void *top = yolwindows_topmost(shown.data(), static_cast<int>(shown.size()));
    // The focus alone, as a window manager gives it: the window is on top already, and being
    // brought forward again would tell it of the pointer anew.
    if (top) yolwindows_focus(top);
  });
}
