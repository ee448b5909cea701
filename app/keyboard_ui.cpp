// The kernel's keyboard state from the toolkit's: its modifier keys and the keys it saw go down,
// placed at their classic key codes.
#include "keyboard_ui.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "yol/jgraphics_utils_juce.h"
#include "yol/jmenu_app.h"

namespace yolui {

namespace {

// The toolkit's code of a key outside the character keys, from its X key symbol: the symbol's low
// byte with the toolkit's mark of such keys (the mark its own F1 key carries).
int extended(int keysym) { return (keysym & 0xff) | (juce::KeyPress::F1Key & ~0xff); }

bool toolkit_down(int code) { return code && juce::KeyPress::isKeyCurrentlyDown(code); }

// The toolkit's windows are the main thread's: elsewhere there is no front window to ask for.
void *front_window() {
  if (!juce::MessageManager::existsAndIsCurrentThread()) return nullptr;
  juce::TopLevelWindow *w = juce::TopLevelWindow::getActiveTopLevelWindow();
  if (!w || !w->isVisible()) return nullptr;
  juce::ComponentPeer *peer = w->getPeer();
  return peer ? peer->getNativeHandle() : nullptr;
}

}  // namespace

t_atom_long classic_keydown(t_int16 keycode) {
  if (keycode < 0 || keycode > 127) return 0;
  const juce::ModifierKeys mods = juce::ModifierKeys::currentModifiers;
  switch (keycode) {
    case KEYCODE_COMMAND:
      return mods.isCommandDown() ? 1 : 0;
    case KEYCODE_SHIFT:
      return mods.isShiftDown() ? 1 : 0;
    case KEYCODE_OPTION:
      return mods.isAltDown() ? 1 : 0;
    case KEYCODE_CAPSLOCK:
      return toolkit_down(extended(0xffe5)) ? 1 : 0;
    case KEYCODE_CONTROL:  // the Super keys, where the toolkit reports them
      return toolkit_down(extended(0xffeb)) || toolkit_down(extended(0xffec)) ? 1 : 0;
    default:
      return toolkit_down(juce_keycode_from_classic_keycode(keycode)) ? 1 : 0;
  }
}

void install_keyboard() {
  keyboard_setstatefn(classic_keydown);
  interface_setfrontwindowfn(front_window);
}

}  // namespace yolui
