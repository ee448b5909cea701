// The window object "jwind" (in "nobox"): the kernel object behind one top-level document window.
// Its owner (a patcher view, a text window) makes it with itself as the first atom; the window
// object makes the toolkit window at the owner's "windowrect" and shows the owner's component in
// it on "vis". Everything else reaches windows through its messages ("vis", "close", "save",
// "window", ...), its attributes ("rect", "floating", "hastitlebar", ...) and the plain functions
// below, which walk the toolkit's top-level windows.
//
//   t_atom a;
//   atom_setobj(&a, view);
//   t_object *w = (t_object *)object_new_typed(CLASS_NOBOX, gensym("jwind"), 1, &a);
//   object_method(w, gensym("vis"));
//
// Without a display no toolkit window is made: the window pointer stays null and every operation
// that needs it does nothing (or fails with the answer it gives for a missing window).
#ifndef YOL_JWIND_H
#define YOL_JWIND_H

#include "yol/ext_atom.h"
#include "yol/ext_object.h"

#ifdef __cplusplus
class YolTopLevelWindow;
#else
typedef struct YolTopLevelWindow YolTopLevelWindow;
#endif

enum {
  JWIND_MAXPENDING = 20  // window-script flag words queued before "jw_exec"
};

typedef struct t_jwind {
  t_object ob;
  void *obex;
  YolTopLevelWindow *window;  // the top-level window; null without a display
  t_object *owner;            // what the window shows (not owned)
  t_int32 refcount;           // "retain"/"imbed" holds: while above 0 "close" hides
  t_symbol *pendingflags[JWIND_MAXPENDING];
  t_atom pendingrect[4];  // left, top, width, height of "jw_size"
  t_int32 pendingcount;
  char sizepending;
  char hasmenu;
} t_jwind;

YOL_BEGIN_C

// Registers "jwind" in "nobox" (a start-up step of the views).
void jwind_initclass(void);

// The window list: the toolkit's top-level windows, in its order (plug-in interface).
t_atom_long jwind_getcount(void);
// The window object of the top-level window at that index; null when it is not one of ours.
t_object *jwind_getat(t_atom_long index);
// The window object of the active top-level window; null when none or not one of ours.
t_object *jwind_getactive(void);
// The window object whose "getsyswind" is that native window (from the highest index down).
t_object *jwind_fromsyswind(void *syswind);
// The window objects below and above one in the desktop's front-to-back order; null when none.
t_object *jwind_getnext(t_object *window);
t_object *jwind_getprev(t_object *window);
t_object *jwind_getbottomwindow(void);
t_object *jwind_gettopwindow(void);
// The close-button bit (128) of the window's style flags; 0 without a window.
t_atom_long jwind_canclose(t_object *window);
// The next untitled name: Untitled1, Untitled2, ... from one process-wide counter, never reused.
t_symbol *jwind_nextuntitled(void);
// Hides every temporary desktop window (menus, tooltips, bubbles); at shutdown and deactivation.
void jwind_close_temporaries(void);
// For every window object with an owner: a click brings its window forward only while the lock
// is off; the owner gets "invalidatetoolbar".
void jwind_setactivelock(t_atom_long lock);
// The desktop's active-window lock.
void jwind_setlockactivewindow(t_atom_long value);
t_atom_long jwind_getlockactivewindow(void);
// When the "yol" object's "activewindow" is this window object, sets it to null.
void jwind_checkactive(t_object *window);
// "atbclick" x y to the owner, when it has that method (a click on the window's title bar).
void jwind_atbclick(t_object *window, t_atom_long x, t_atom_long y);

YOL_END_C

#endif
