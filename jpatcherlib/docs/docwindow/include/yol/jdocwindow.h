// The documentation window ("docwindow", "nobox"): a locked patcher window with a search field
// across the top and a web view box below it, browser commands (back, forward, find, home, related
// documents, the document's example patcher, its on-line version), one window rectangle per
// document style kept in the preferences, and the documentation database searched into a page.
//
//   docwindow_new(gensym("metro.yolref.xml"), gensym("reference"), 0);  // reuses the open window
//
// The application receiver's "showdoc" and "opendoc" make one by name ("docwindow" with the
// document, the style and the new-window flag). The database is the outside class "sqlite": made
// with "@db" "__yol5db__", it answers "execstring_safe" (A_GIMMEBACK: the statement and the bound
// text, an error code, the result object in the return atom); a result answers "numrecords" (a
// long) and "nextrecord" (the next row as an array of column texts, null after the last).
#ifndef YOL_JDOCWINDOW_H
#define YOL_JDOCWINDOW_H

#include "yol/ext_mess.h"

YOL_BEGIN_C

typedef struct _docwindow {
  t_object ob;
  t_object *patcher;  // null once it is being freed
  t_object *view;
  t_object *webbox;
  t_symbol *url;
  t_symbol *style;
  double rect[4];  // x, y, width, height
  t_object *searchbox;
} t_docwindow;

// Registers "docwindow" and "docstyle" and the five rectangle preferences (the application receiver
// object must exist for them). Once. The related documents are read when first asked for.
void docwindow_initclass(void);
// A documentation window on the document (a URL or a file name found on the search path) in the
// style (null or the empty symbol: "document"); without newwindow the open one is reused.
t_docwindow *docwindow_new(t_symbol *url, t_symbol *style, t_atom_long newwindow);
// The window that "showdoc" reuses, or null.
t_docwindow *docwindow_reused(void);

YOL_END_C

#endif
