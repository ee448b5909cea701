// The kernel's keyboard state from the toolkit's: its modifier keys and the keys it saw go down,
// placed at their classic key codes.
#include "keyboard_ui.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

#include "yol/jmenu_app.h"

namespace yolui {

namespace {

// The toolkit's code of a key outside the character keys, from its X key symbol: the symbol's low
// byte with the toolkit's mark of such keys (the mark its own F1 key carries).
int extended(int keysym) { return (keysym & 0xff) | (juce::KeyPress::F1Key & ~0xff); }

// The classic key codes of the character keys, the keypad and the editing and function keys, by
// the toolkit's key codes (0: no key at that code).
std::array<int, 128> make_table() {
  std::array<int, 128> t{};
  const char *const letters = "ASDFHGZXCV\0BQWERYT123465=97-80]OU[IP\0LJ'K;\\,/NM.\0 `";
  for (int k = 0; k <= 50; ++k)
    if (letters[k]) t[static_cast<size_t>(k)] = static_cast<unsigned char>(letters[k]);
  t[36] = juce::KeyPress::returnKey;
  t[48] = juce::KeyPress::tabKey;
  t[49] = juce::KeyPress::spaceKey;
  t[51] = juce::KeyPress::backspaceKey;
  t[53] = juce::KeyPress::escapeKey;
  t[65] = juce::KeyPress::numberPadDecimalPoint;
  t[67] = juce::KeyPress::numberPadMultiply;
  t[69] = juce::KeyPress::numberPadAdd;
  t[75] = juce::KeyPress::numberPadDivide;
  t[78] = juce::KeyPress::numberPadSubtract;
  t[81] = juce::KeyPress::numberPadEquals;
  const int pad[10] = {82, 83, 84, 85, 86, 87, 88, 89, 91, 92};
  for (int d = 0; d < 10; ++d) t[static_cast<size_t>(pad[d])] = juce::KeyPress::numberPad0 + d;
  const int fkeys[12] = {122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111};
  for (int f = 0; f < 12; ++f) t[static_cast<size_t>(fkeys[f])] = juce::KeyPress::F1Key + f;
  t[114] = juce::KeyPress::insertKey;
  t[115] = juce::KeyPress::homeKey;
  t[116] = juce::KeyPress::pageUpKey;
  t[117] = juce::KeyPress::deleteKey;
  t[119] = juce::KeyPress::endKey;
  t[121] = juce::KeyPress::pageDownKey;
  t[123] = juce::KeyPress::leftKey;
  t[124] = juce::KeyPress::rightKey;
  t[125] = juce::KeyPress::downKey;
  t[126] = juce::KeyPress::upKey;
  return t;
}

const std::array<int, 128> &table() {
  static const std::array<int, 128> t = make_table();
  return t;
}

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
      return toolkit_down(table()[static_cast<size_t>(keycode)]) ? 1 : 0;
  }
}

void install_keyboard() {
  keyboard_setstatefn(classic_keydown);
  interface_setfrontwindowfn(front_window);
}

}  // namespace yolui
