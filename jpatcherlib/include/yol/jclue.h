// The Clue window and its clue table: the hints that the program writes while the pointer moves
// (a bold headline and a text), the texts it looks up by class name and element id in the clue
// file "yolclues.json" of the "interfaces" folder, and the small floating window that shows them.
//
//   const char *head = nullptr, *text = nullptr;
//   jclue_getmessage("jpatcher", "growbox", &head, &text);  // both unchanged when there is no clue
//   jclue_writemessage("jpatcher", "growbox");              // shown when it has a head and a text
//   jclue_writetext(1, "gain", "sets the level");           // 1: a box's annotation, 0: a hint
//   jclue_clear();                                          // empty texts, the same background
//
// The hint is kept while no window is open; a window opened later (jclue_show) starts with it.
// The window lives in the user-interface library and the clue table in the patcher library (read
// when the window's class registers). The display-free parts of the program (the patcher model,
// the menus, the application receiver) reach them weakly, so each is null until the part that
// defines it is linked in: test it before calling.
#ifndef YOL_JCLUE_H
#define YOL_JCLUE_H

#include "yol/ext_mess.h"

YOL_BEGIN_C

// Registers the window class "jclue" ("nobox"), reads the clue table and defines the "Clue"
// preferences (the application receiver object must exist). Once per program.
void jclue_initclass(void) __attribute__((weak));
// Shows a headline and a text. Kind 1 marks a user text (a box's annotation, on the annotation
// background), 0 a program hint, and a negative kind keeps the kind of the text shown before.
// Null texts count as empty ones.
void jclue_writetext(t_atom_long kind, const char *head, const char *text) __attribute__((weak));
// An empty headline and text, keeping the kind: jclue_writetext(-1, "", "").
void jclue_clear(void) __attribute__((weak));
// The clue of the element id of a class: writes its head and text into the outputs (texts that
// live as long as the program; empty where the file gives none) and leaves them unchanged when
// the table has no such class or element.
void jclue_getmessage(const char *classname, const char *id, const char **head, const char **text)
    __attribute__((weak));
// Shows the clue of the element as a program hint when it has both a head and a text; further
// arguments are ignored.
void jclue_writemessage(const char *classname, const char *id, ...) __attribute__((weak));
// Opens the window (or brings it up) behind the window the user works in.
void jclue_show(void) __attribute__((weak));

// The option "cluewindow_startup": 1 once the window was shown, 0 again when the user closes it;
// start-up opens the window when it is set.
extern char g_clue_startupwind;

YOL_END_C

#endif
