// The toolkit's modifier keys as the kernel's keyboard reads them: Ctrl is the command key, Shift
// is itself, Alt is option.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "keyboard_ui.h"

namespace {

TEST(KeyboardUi, TheToolkitsModifiersReadAsTheClassicKeys) {
  struct Case {
    int toolkit;
    t_atom_long word;
  };
  keyboard_setstatefn(yolui::classic_keydown);
  for (const Case &c :
       {Case{0, 0}, Case{juce::ModifierKeys::ctrlModifier, 256}, Case{juce::ModifierKeys::shiftModifier, 512},
        Case{juce::ModifierKeys::altModifier, 2048},
        Case{juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 768},
        Case{juce::ModifierKeys::leftButtonModifier, 0}}) {
    SCOPED_TRACE(c.toolkit);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(c.toolkit);
    EXPECT_EQ(CmdKeyDown() + ShiftKeyDown() + OptionKeyDown(), c.word);
  }
  juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
  keyboard_setstatefn(nullptr);
  EXPECT_EQ(yolui::classic_keydown(-1), 0);
  EXPECT_EQ(yolui::classic_keydown(128), 0);
}

}  // namespace
