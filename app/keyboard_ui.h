// The keyboard state the kernel reads, taken from the toolkit: the classic key map of held keys
// and the front window the menus address.
#ifndef YOL_APP_KEYBOARD_UI_H
#define YOL_APP_KEYBOARD_UI_H

#include "yol/ext_keyboard.h"

namespace yolui {

// Whether the key of a classic key code is down in the toolkit's state: Ctrl is the command key,
// Alt is option, Shift and Caps Lock are themselves, Super stands for control; the other keys by
// their place on the keyboard. Any thread.
t_atom_long classic_keydown(t_int16 keycode);
// Installs it as the kernel's keyboard state, and the toolkit's active window as the front window
// of the menus. Only with a display: without one every key reads as up.
void install_keyboard();

}  // namespace yolui

#endif
