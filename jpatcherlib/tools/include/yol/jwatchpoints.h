// The Watchpoints window: a locked patcher (its owner the class "tapcontroller", one) holding one
// data-view box of class "tapviewer", whose rows ("tapdisplay") stand for the watchpoints of patch
// cords. Its menus change a watchpoint's flags, reset its count, turn its history off and on, clear
// it, open it in a text window or remove the watchpoint.
//
//   tapcontroller_show();  // made when needed, and brought up; also bound to "tapcontroller_show"
//
// The program opens the window from nowhere yet: the symbol "tapcontroller_show" carries the call
// as its bound thing, so that any module can open it by name.
#ifndef YOL_JWATCHPOINTS_H
#define YOL_JWATCHPOINTS_H

#include "yol/ext_mess.h"

YOL_BEGIN_C

// Registers "tapviewer" ("box"), "tapdisplay" and "tapcontroller" ("nobox"), defines the
// preference "tapwindow_rect" and joins the watchpoints' rows (the library's start-up).
void tapwindow_initclass(void);
// Makes the window when there is none and brings it up.
void tapcontroller_show(void);

// What "Open History in Text Window" opens the text in: a text editor window ("jed") with the text
// and the title. Tests install their own; null puts the editor back.
typedef void (*t_tapviewer_textwindowfn)(const char *text, const char *title);
void tapviewer_settextwindow(t_tapviewer_textwindowfn fn);

YOL_END_C

#endif
