// The pointer of the program's windows, as the kernel's "hidecursor", "showcursor" and movecursor
// reach it.
#ifndef YOL_APP_POINTER_UI_H
#define YOL_APP_POINTER_UI_H

namespace yolui {

// Every top-level window shows no pointer / its own pointer again. Main thread.
void pointer_hide();
void pointer_show();
// Installs them, and moving the pointer to a global screen point, as the kernel's pointer hooks.
// Only with a display: without one only the kernel's visible flag changes and nothing moves.
void install_pointer();

}  // namespace yolui

#endif
