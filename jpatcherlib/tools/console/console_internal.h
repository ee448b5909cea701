// What the console's files share: the window object with its ring of posted lines, the rows, the
// viewer box that shows them through its data view, and the weak hold that queued lines and rows
// keep on the objects that posted them.
#ifndef YOL_JPATCHERLIB_TOOLS_CONSOLE_INTERNAL_H
#define YOL_JPATCHERLIB_TOOLS_CONSOLE_INTERNAL_H

#include <cstdint>
#include <mutex>

#include "yol/ext_dictionary.h"
#include "yol/ext_mess.h"
#include "yol/ext_qelem.h"
#include "yol/ext_sched.h"
#include "yol/jbox.h"
#include "yol/jgraphics_types.h"

struct t_yolviewer;

enum {
  CONSOLE_CAPACITY = 10000,   // entries of the ring, and lines kept before the window exists
  CONSOLE_LINEBUFFER = 2050,  // the pending line, terminated
  CONSOLE_PENDINGROWS = 128   // rows handed to the data view in one call
};

// A weak hold on a posting object: the object and the number of the hold record taken for it. The
// object is reached only while that record lives (console_weak_get); it goes when the object is freed.
struct t_consoleref {
  t_object *object;
  uint64_t id;  // 0: none
};

// One queued line.
struct t_consoleentry {
  t_consoleref ref;
  t_symbol *name;  // the shown name, taken when posted
  char *text;      // a copy owned by the entry
  t_int8 kind;
  t_int8 flags;
};

// A line posted before the window existed.
struct t_prepost {
  t_consoleref ref;
  t_atom_long kind;
  t_atom_long flags;
  t_prepost *next;
  t_symbol *name;
  char text[1];  // the text, terminated, allocated with the record
};

// One row of the console (class "postrow", "nobox"); the row is its own row reference.
struct t_postrow {
  t_object ob;
  t_yolviewer *viewer;
  t_object *object;  // the posting object; cleared when it is freed
  t_symbol *name;    // the shown name ("jpatcher" shown as "patcher")
  char *text;        // owned
  t_atom_long kind;
  t_atom_long order;
  t_postrow *next;  // the viewer's list of rows, in order made
  t_postrow *prev;
};

// The console's box (class "yolviewer", "box"): the client of its data view.
struct t_yolviewer {
  t_jbox box;
  t_jrgba rowcolor1;    // "brgba"
  t_jrgba rowcolor2;    // "frgba"
  t_jrgba errorcolor;   // "frgba3"
  t_jrgba warncolor;    // "frgba4"
  t_jrgba bugcolor;     // "frgba5"
  t_jrgba selectcolor;  // "frgba2"
  double darken;        // odd rows of errors, warnings and bugs are divided by 1 plus this
  t_object *dv;
  t_postrow *first, *last;
  t_atom_long nrows;  // rows in the list
  double rowheight;
  t_postrow *pending[CONSOLE_PENDINGROWS];
  t_atom_long npending;
};

// The console window (class "jyolwindow", "nobox"): one, made on the first show.
struct t_jyolwindow {
  t_object ob;
  t_object *box;
  t_object *patcher;
  t_consoleentry *ring;
  t_int32 capacity;
  t_int32 readindex;
  t_int32 writeindex;
  t_int32 count;
  t_postrow *openrow;
  char *linebuffer;
  t_consoleref pendingref;
  t_atom_long pendingkind;
  t_symbol *pendingname;
  t_qelem *displayqelem;
  t_qelem *armqelem;  // arms the rate clock on the main thread
  t_dictionary *widths;
  char announced;
  t_object *sysqelem;
  t_clock *rateclock;
  double nextupdate;
  t_int32 clockpending;
  char overflow;
};

// A new terminated copy of n bytes of text (null when out of memory); free it with sysmem_freeptr.
char *console_copytext(const char *text, size_t n);

// ---- The post queue (console_queue.cpp) ----------------------------------------------------------
//
// One lock guards the lines posted before the window exists, the window's ring with its indices,
// count and overflow flag, and the rate-limit state (next update, clock pending), so that the test
// for a window, the append and the show's move of early lines are one step for every thread.
std::mutex &console_lock();
// The console's sink: every line to standard output, then into the queue.
void console_sink(void *ctx, t_object *x, t_atom_long kind, t_atom_long flags, const char *text);
// Queues one line (any thread).
void console_post(t_object *x, t_atom_long kind, t_atom_long flags, const char *text);
// Whether lines are kept for a window: with a display, or when a test asks for it without one.
bool console_keepslines();
void console_setkeepwithoutdisplay(bool keep);
// The window's queue: made and freed with the window.
bool console_queue_new(t_jyolwindow *x);
void console_queue_free(t_jyolwindow *x);
// Makes the window the one lines go to (null: none), and moves the lines posted before it into its
// ring in the same step; the move again (the show's). Each answers whether lines were moved.
bool console_setwindow(t_jyolwindow *x);
bool console_takeprepost(t_jyolwindow *x);
// The drain (the display and system queue elements' function), main thread.
void console_drain(t_jyolwindow *x);
// Frees the lines kept before a window existed (tests).
void console_clearprepost();

// ---- Weak holds (console_weak.cpp) ---------------------------------------------------------------

// Any thread: a new hold on a live object (none for null), another hold on the same record, and its
// end. The object is reached through console_weak_get, null once it was freed.
t_consoleref console_weak_hold(t_object *x);
t_consoleref console_weak_again(const t_consoleref &r);
void console_weak_release(const t_consoleref &r);
t_object *console_weak_get(const t_consoleref &r);
// Rows: the row's object field is cleared when its object is freed. Main thread.
void console_weak_addrow(t_postrow *row, const t_consoleref &r);
void console_weak_droprow(t_postrow *row);
t_object *console_weak_rowobject(t_postrow *row);  // the row's object, or null once freed
// Installs the free hook (start-up).
void console_weak_install();

// ---- Rows and the viewer (console_rows.cpp, yolviewer.cpp) ---------------------------------------

void postrow_initclass();
void yolviewer_initclass();
t_yolviewer *yolviewer_get();
// A new row from the pending line, in the viewer (null without one; the row then is dropped).
t_postrow *postrow_make(const t_consoleref &ref, t_symbol *name, const char *text, t_atom_long kind);
// Appends " text" to the row, after the pending rows have reached the data view.
void postrow_append(t_postrow *row, const char *text);
void postrow_free(t_postrow *row);  // takes it out of its viewer's list first
// Hands the viewer's pending rows to its data view and scrolls to the last.
void yolviewer_flush(t_yolviewer *x);
// Frees the rows that the data view no longer holds (its delete key takes them out unseen).
void yolviewer_sweep(t_yolviewer *x);
// Deletes rows from the data view and frees them.
void yolviewer_deleterows(t_yolviewer *x, void **rows);

// ---- The window (jyolwindow.cpp) ----------------------------------------------------------------

t_jyolwindow *jyolwindow_get();
// Makes the window (its patcher and box) when there is none, whether there is a display or not.
t_jyolwindow *jyolwindow_make();
// The viewer is going: the open row goes with it.
void jyolwindow_viewergone(t_yolviewer *viewer);
// The row height for a font: the font's height, then 1.33 times that, each cut to an integer.
t_atom_long console_rowheight(t_symbol *fontname, double fontsize);
t_atom_long console_rowheight_for(double fontheight);

#endif
