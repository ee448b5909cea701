// Console posting and alerts.
//
// Every posting call formats its arguments once into a 2,048-byte buffer of its own (texts are cut
// at 2,047 characters) and hands the text to the console as one line. Posting is allowed from any
// thread. Alerts run on the main thread; `ouchstring` defers itself from timer or interrupt level.
#ifndef YOL_EXT_POST_H
#define YOL_EXT_POST_H

#include "yol/ext_mess.h"
#include "yol/ext_prefix.h"

YOL_BEGIN_C

// Kinds of console lines.
enum { POST_KIND_POST = 0, POST_KIND_ERROR = 1, POST_KIND_WARNING = 2, POST_KIND_BUG = 3 };

// Flags of a console line (object_poststring): start a new row, add the text to the pending line,
// show the pending line, start a new row only when the object differs. The posting calls pass 7.
enum {
  POST_FLAG_BEGIN = 1,
  POST_FLAG_APPEND = 2,
  POST_FLAG_END = 4,
  POST_FLAG_BEGIN_IF_OTHER = 8,
  POST_LEVEL_LINE = 7
};

// Size of the formatting buffer of every posting call.
enum { POST_BUFFER_SIZE = 2048 };

// Hands one line to the console, from any thread; the text is copied.
void object_poststring(t_object *x, t_atom_long kind, t_atom_long level, const char *text);

void post(const char *fmt, ...) YOL_PRINTF(1, 2);
void error(const char *fmt, ...) YOL_PRINTF(1, 2);
void cpost(const char *fmt, ...) YOL_PRINTF(1, 2);
void object_post(t_object *x, const char *fmt, ...) YOL_PRINTF(2, 3);
void object_error(t_object *x, const char *fmt, ...) YOL_PRINTF(2, 3);
void object_warn(t_object *x, const char *fmt, ...) YOL_PRINTF(2, 3);
void object_bug(t_object *x, const char *fmt, ...) YOL_PRINTF(2, 3);
void poststring(const char *text);
// The atom's text as atoms_totext writes it, with a blank after it, as one line; nothing for an
// atom with no text (a semicolon, a comma, nothing). postatoms posts one line per atom.
void postatom(t_atom *a);
void postatoms(t_atom_long argc, t_atom *argv);
void xsetpost(void);
void post_displayrecent(void);
t_atom_long errorcount_get(void);
void errorcount_set(t_atom_long n);
void readerror(const char *name);
void post_init(void);
void post_shownew(void);
void post_show(void);
void post_mayshow(void);

// Alerts. advise: 1 Yes, 2 No, 3 Cancel. wind_advise: 1 Save, 2 Don't Save, 3 Cancel.
void ouchstring(const char *fmt, ...) YOL_PRINTF(1, 2);
t_atom_long advise(const char *fmt, ...) YOL_PRINTF(1, 2);
t_atom_long wind_advise(t_object *window, const char *fmt, ...) YOL_PRINTF(2, 3);
void wind_nocancel(void);

#if defined(YOL_KERNEL)
// Kernel calls that plug-ins do not reach.
void warn(const char *fmt, ...) YOL_PRINTF(1, 2);
void bug(const char *fmt, ...) YOL_PRINTF(1, 2);
void object_error_obtrusive(t_object *x, const char *fmt, ...) YOL_PRINTF(2, 3);
// The name under which an object posts: the empty symbol for a null pointer or anything that is not
// a live object; else the object's answer to "postname" (asked with a pointer to a symbol that
// starts null), and its class name when it gives none or the empty one.
t_symbol *postrow_refname(t_object *x);
void postlong(t_atom_long n);
void postfloat(double f);

// Note alert: 1 default button, 2 cancel button, 3 other button.
t_atom_long advise_explain(const char *message, const char *explanation, const char *defaulttext,
                           const char *canceltext, const char *othertext);
void stackouch(void);
void memouch(void);
void memloadouch(const char *name);
void memwriteouch(const char *name);
#endif

YOL_END_C

#endif
