// Giving the keys back to a window where no window manager would (declared in raise_x11.h): the
// toolkit's part, kept apart from the X server's names.
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "windows/raise_x11.h"
#include "yol/jtoplevel_window.h"

namespace {

// A window that floats above the documents (the clue window, the palettes): it takes the keys only
// when no document window is shown, as a window manager leaves them with the documents.
bool floats(juce::Component &c) {
  if (auto *w = dynamic_cast<YolTopLevelWindow *>(&c); w && w->isFloating()) return true;
  return c.isAlwaysOnTop();
}

}  // namespace

void yolwindows_givefocusback() {
  juce::MessageManager::callAsync([] {
    std::vector<void *> documents, floating, hidden;
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i) {
      juce::ComponentPeer *peer = juce::ComponentPeer::getPeer(i);
      if (!peer) continue;
      if (!peer->getComponent().isShowing())
        hidden.push_back(peer->getNativeHandle());
      else if ((peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) == 0)  // menus, tips
        (floats(peer->getComponent()) ? floating : documents).push_back(peer->getNativeHandle());
    }
    if (!yolwindows_focuslost(hidden.data(), static_cast<int>(hidden.size()))) return;
    const std::vector<void *> &shown = documents.empty() ? floating : documents;
    void *top = yolwindows_topmost(shown.data(), static_cast<int>(shown.size()));
    // The focus alone, as a window manager gives it: the window is on top already, and being
    // brought forward again would tell it of the pointer anew.
    if (top) yolwindows_focus(top);
  });
}
