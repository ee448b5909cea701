// The application shell: start-up, the main loop's object, quit and shutdown.
#ifndef YOL_APP_INTERNAL_H
#define YOL_APP_INTERNAL_H

#include "yol/ext_obj.h"

YOL_BEGIN_C

// ---- Start-up ------------------------------------------------------------------------------------

// Builds the whole running system, once, on the main thread, before the main tick exists.
void yol_startup(void);
// Loads every file of the start-up folder of that name, in the folder's own order.
void startup_load(const char *foldername);
// Computes the application's version word from the bundle's metadata.
void get_yolversion(void);
// The native menus meet the windows: pop-ups, the menu bar and its commands (menus_ui.cpp).
void sysmenu_init(void);
// The application's names: the bundle's folder name and its executable name.
void sysinfo_acquire(void);
void sysinfo_copyappname(void);
t_symbol *sysinfo_getappname(void);  // binds "__#appname#__" to the name's text
void sysinfo_shutdown(void);
const char *sysinfo_appfilename(void);
const char *sysinfo_appname(void);

// ---- Quit and shutdown -----------------------------------------------------------------------------

extern t_uint8 g_yol_quit;  // 1 once a quit was accepted

// Tries to quit: asks every window to close; on success ends the main loop.
void wind_quit(void);
t_atom_long wind_allclean(void);
void app_run(void);
void app_quit(t_atom_long force);
t_int16 app_nativeloops(void);
// Runs the shutdown steps and ends the process, with the exit status set last (0 unless set).
void yol_shutdown(void);
void yol_setexitstatus(t_atom_long status);
// Quits from the main tick, after what is queued for it already, and exits with that status.
void app_quitlater(t_atom_long status);
// The shutdown steps without the process's exit (tests).
void yol_shutdown_steps(void);

// ---- The event-loop object ----------------------------------------------------------------------------

typedef struct _yolapplication {
  t_object a_ob;
  t_int32 a_level;  // nested event loops running through "run"
  void *a_timer;    // the installed event-loop timer, or null
} t_yolapplication;

void yolapplication_initclass(void);
t_yolapplication *yolapplication_instance(void);
void yolapplication_setupeventtimer(t_yolapplication *x);
void yolapplication_destroyeventtimer(t_yolapplication *x);
// The period the timer uses: the receiver's "eventinterval", at least 1.
t_atom_long yolapplication_eventinterval(void);

// ---- The command line ---------------------------------------------------------------------------

// The program's exit status without a display, by what became of the command line.
enum {
  YOLAPP_EXIT_OPENED = 0,    // the file opened: the program runs until something quits it
  YOLAPP_EXIT_UNOPENED = 1,  // no such file, or one that cannot be opened as a document
  YOLAPP_EXIT_NOTHING = 2,   // nothing was given
};

// Takes a command line as one file path (enclosing quotes removed) and opens the file when it exists,
// under the main thread's abort point. Answers a YOLAPP_EXIT_ status; a file that does not open posts
// one line saying why, and so does an empty command line with report set.
t_atom_long yolapp_processcommandline(const char *commandline, t_atom_long report);

YOL_END_C

#endif
