// The application's commands on the menu model: the start-up of the interface definition, the
// dispatch of a chosen command id, the menu-state protocol of the application receiver object
// ("yol"), the window menu and its window list, and the folder menus (extras, templates,
// preference editors, clippings).
//
//   interface_init();                      // once at start-up: the program's interface file
//   interface_process(id, window);         // a chosen command: 0 when one ran, -1 when none took it
//
// The handlers named yol_ are messages of "yol" (its class registers them). Main thread only.
#ifndef YOL_JMENU_APP_H
#define YOL_JMENU_APP_H

#include "yol/ext_yolapp.h"
#include "yol/jmenu.h"

YOL_BEGIN_C

// ---- Start-up and dispatch -----------------------------------------------------------------------

// Publishes the snap flag under "g_yol_snaptogrid", interns the command names, finds the
// "interfaces" folder and reads "yolinterface.json" from it, then gives "quit", "about" and
// "preferences" the ids 'quit', 'abou' and 'pref'. Without the folder it writes "no interfaces
// folder, you are in serious trouble!" to standard output and builds nothing.
void interface_init(void);
void interface_linkfunctions(void);
// Runs the command of the id for the window: 0, or -1 when no command has the id or it has no
// receiver.
t_atom_long interface_process(t_uint32 id, t_object *window);
// A command event of the platform: the command of the id when one takes it, else the platform's
// own handling of it (none until the windows install one).
void SendCommandProcessEvent(t_uint32 id);
typedef void (*t_interface_platformcommandfn)(t_uint32 id);
void interface_setplatformcommand(t_interface_platformcommandfn fn);

// ---- Messages of "yol" ---------------------------------------------------------------------------

// The menu-state answer for one of the receiver's commands: > 0 enable, 0 disable, -1 leave.
void *yol_updatecommand(t_yolobject *x, t_symbol *message, t_atom_long *state);
void *yol_updatemenu(t_yolobject *x, t_sysmenu *menu);
void *yol_listcolors(t_yolobject *x, t_jmenu *menu, t_jcommand *command);
void *yol_listtemplates(t_yolobject *x, t_jmenu *menu, t_jcommand *command);
void *yol_listeditors(t_yolobject *x, t_jmenu *menu, t_jcommand *command);
void *yol_listextras(t_yolobject *x, t_jmenu *menu, t_jcommand *command);
void *yol_listclippings(t_yolobject *x, t_jmenu *menu, t_jcommand *command);
void *yol_listwindows(t_yolobject *x, t_jmenu *menu, t_jcommand *command);
// "editor", "extra", "window" text id: the item behind a generated item's id; fewer than two atoms
// do nothing.
void *yol_editor(t_yolobject *x, t_symbol *s, t_atom_long argc, t_atom *argv);
t_yol_err yol_extra(t_yolobject *x, t_symbol *s, t_atom_long argc, t_atom *argv, t_atom *rv);
t_yol_err yol_window(t_yolobject *x, t_symbol *s, t_atom_long argc, t_atom *argv, t_atom *rv);
void *yol_minimizeall(t_yolobject *x, t_symbol *s, t_atom_long argc, t_atom *argv);  // 'mina'
void *yol_hidesubs(t_yolobject *x, t_symbol *s, t_atom_long argc, t_atom *argv);

// ---- The window menu -----------------------------------------------------------------------------

// The window object of the front visible document window, or null.
t_object *interface_gettopwindow(void);
// The platform's front visible document window (its native handle), for "withnativehandle"; the
// windows install it.
typedef void *(*t_interface_frontwindowfn)(void);
void interface_setfrontwindowfn(t_interface_frontwindowfn fn);
// The update before a native menu opens, for the window (or the window a command now targets).
void interface_setmenus_forwindow(t_object *window, t_sysmenu *menu);
void interface_setmenus_default(void);  // every "owner" and "window" command disabled
void interface_listwindows(t_jmenu *menu, t_jcommand *command);
t_atom_long interface_addwindow(t_object *assoc, void *arg, void *window);
void interface_selectwindow_fromcmd(t_uint32 id);
// Visits the windows (last first) with fn(associated object, arg, window) until one answers
// non-zero: that answer, or 0.
t_atom_long windowlist_traverse(t_atom_long (*fn)(t_object *assoc, void *arg, void *window), void *arg);
void windowlist_hidesubwindows(void);  // every subpatcher window hidden (windowlist_hideifsubwindow)
t_atom_long windowlist_hideifsubwindow(t_object *assoc);

// A window item (class "windowitem"): the associated object of a listed window and one word.
typedef struct _windowitem {
  t_object ob;
  t_object *window;
  t_ptr_int data;
} t_windowitem;

void windowitem_initclass(void);
t_windowitem *windowitem_new(t_object *window, t_ptr_int data);
void windowitem_setdata(t_windowitem *x, t_ptr_int data);
// The title (512 bytes at most, terminated): the object's "title", else "<untitled>".
char *windowitem_makemenutitle(t_windowitem *x, char *buffer);
t_atom_long windowitem_comparetitles(t_windowitem *a, t_windowitem *b);  // 1 when a's is not after b's
t_atom_long windowitem_matchdata(t_windowitem *x, t_ptr_int data);

// ---- Folder menus --------------------------------------------------------------------------------

void extras_enumerate(t_jmenu *menu, t_jcommand *command);
void extras_fromcmd(t_uint32 id);
void templates_enumerate(t_jmenu *menu, t_jcommand *command);
t_yol_err templates_fromcmd(t_uint32 id);  // 0 when the item has a file
t_atom_long templates_load(void);          // nothing, 0
void prefeditors_enumerate(t_jmenu *menu, t_jcommand *command);
t_atom_long prefeditors_filter(t_fourcc type, const char *name, t_int16 path);  // non-zero leaves it out
void *prefeditors_fromcmd(t_uint32 id);
// The clippings' files by item id, also bound to "__clippings_hashtab__" (null before a listing).
t_hashtab *clippings_table(void);

YOL_END_C

#endif
