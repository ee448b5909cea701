// The console: the window where every posted line is shown (class "jyolwindow", one, made on the
// first show), its box "yolviewer" and rows "postrow", and the calls that show and inspect the
// object that posted a line.
//
//   jyolwindow_show();                 // the window, made when needed, and brought up
//   object_inspect(1, &obj);           // the object's patcher shown, its view asked to inspect it
//
// Lines reach the console from any thread through the kernel's posting calls: the console is the
// kernel's sink (every line still goes to standard output) and drains its queue on the main thread,
// at most once per 200 ms. Without a display no window is made and lines go only to standard output.
#ifndef YOL_JCONSOLE_H
#define YOL_JCONSOLE_H

#include "yol/ext_mess.h"

YOL_BEGIN_C

// Registers the classes and the preferences, and installs the console as the kernel's sink, its
// names of objects and its show call (the library's start-up).
void jyolwindow_initclass(void);
// Makes the window when there is none and brings it up; nothing without a display.
void jyolwindow_show(void);
// Writes the column widths to "yolwindow.yolpref" and frees the window (the view module's quit task).
void jyolwindow_shutdown(void);

// Reveals the first object's patcher and asks its view to inspect the boxes of the objects.
void object_inspect(t_atom_long count, t_object **objects);
// The console has no position: both coordinates are 0.
void post_getpos(short *x, short *y);

YOL_END_C

#endif
