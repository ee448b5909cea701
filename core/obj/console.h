// Kernel-private side of the console: where posted lines go, and the services that posting and
// alerts borrow from parts of the program that sit above the kernel (the console window, the
// scheduler, deferred calls, error subscribers, the alert windows). Each of those parts installs
// its function here when it starts; until then a display-free default stands in.
#ifndef YOL_CONSOLE_H
#define YOL_CONSOLE_H

#include "yol/ext_post.h"

YOL_BEGIN_C

// ---- Console sink -------------------------------------------------------------------------------

// Receives every line handed to object_poststring, on the posting thread. The text is valid only
// during the call. A sink may post (the line is handed to the same sink) but must not change the
// sink.
typedef void (*t_console_sink)(void *ctx, t_object *x, t_atom_long kind, t_atom_long level,
                               const char *text);

// Installs a sink; a null function restores the default (standard output). Waits until calls
// already inside the previous sink have returned.
void console_setsink(t_console_sink fn, void *ctx);
void console_getsink(t_console_sink *fn, void **ctx);

// The default sink: writes the line to standard output, whole, with one write: the object's
// console name, ": " and the text, or the text alone for a line without an object (or whose
// object has no name), then a line feed.
void console_stdout_sink(void *ctx, t_object *x, t_atom_long kind, t_atom_long level, const char *text);

// The console name of an object; until classes install theirs, every object is nameless.
typedef t_symbol *(*t_console_refnamefn)(t_object *x);
void console_setrefname(t_console_refnamefn fn);  // null: no names
// The name as text: "" for none (null object, no name function, or an empty name).
const char *console_objectname(t_object *x);

// Writes bytes to standard output whole, never interleaved with another thread's writes
// made through the console.
void console_write(const char *data, t_ptr_size len);

// Makes sure everything written so far has reached standard output.
void console_flush(void);

// ---- Services posting and alerts borrow ---------------------------------------------------------

// Runs fn(arg) later on the main thread. Default: calls it at once on the calling thread.
typedef void (*t_post_deferfn)(void (*fn)(void *), void *arg);
void post_setdefer(t_post_deferfn fn);

// Offers an error to the error subscribers. Default: nothing.
typedef void (*t_post_errordispatchfn)(t_object *x, const char *text);
void post_seterrordispatch(t_post_errordispatchfn fn);

// Stops the scheduler (after a stack overflow). Default: nothing.
void post_setschedstop(void (*fn)(void));

// Suspends (1) or restores the scheduler's Command-period check around a modal alert; answers the
// previous setting. Default: answers 0.
void post_setignorecancel(t_atom_long (*fn)(t_atom_long flag));

// The cursor call made before a modal caution alert. Default: nothing.
void post_setnocursor(void (*fn)(void));

// Creates the console window when needed and brings it forward. Default: nothing.
void post_setshowconsole(void (*fn)(void));

// Answers a window object's system window (for a sheet), or null. Default: null.
void post_setgetsyswind(void *(*fn)(t_object *window));

// ---- Alerts -------------------------------------------------------------------------------------

enum {
  ALERT_NOTE = 0,     // note alert (ouchstring, advise_explain, stackouch)
  ALERT_CAUTION = 1,  // modal caution alert with three buttons (advise, wind_advise)
  ALERT_SHEET = 2     // sheet attached to a window (wind_advise with a system window)
};

// One alert to show. buttons[i] is answered by i + 1; a null button is not shown. advise and
// wind_advise give Yes/Save, No/Don't Save, Cancel; advise_explain gives default, cancel, other.
typedef struct _alert_request {
  t_atom_long kind;
  const char *message;      // never null
  const char *explanation;  // never null; "" for none
  const char *buttons[3];
  t_atom_long defaultresult;  // the answer of the default button
  void *syswind;              // the window a sheet is attached to
} t_alert_request;

// Shows an alert and answers the chosen button's number. Runs on the main thread. Default
// (post_defaultalert): no window is shown; the message (and the explanation, when there is one)
// is posted and the default answer is taken.
typedef t_atom_long (*t_post_alertfn)(void *ctx, const t_alert_request *req);
void post_setalert(t_post_alertfn fn, void *ctx);  // null: the default
t_atom_long post_defaultalert(void *ctx, const t_alert_request *req);

// The object involved in the last message stack overflow; set by the outlet code, reported and
// cleared by stackouch.
extern t_object *g_yol_overflow_owner;

YOL_END_C

#endif
