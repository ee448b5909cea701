// The web view box "jweb": a page shown in a patcher, one web component (yol::WebComponent) for
// every patcher view that shows the box. It reads the page named by its "url" attribute or by
// "read" and "readfile", keeps a history with back and forward, reports the page title, the loaded
// URL, resource progress and load errors out of its outlet, and turns links with the schemes
// "yol:" and "yolmessage:" into messages.
//
//   t_object *b = newobject_sprintf(patcher, "@yolclass jweb @url %s", "file:///tmp/a.html");
//   object_method(b, gensym("read"), gensym("file:///tmp/b.html"));
//   yol::web_flushloads();   // pages load on the message loop; tests finish them at once
//
// The pages are read by the program's own page reader (yol::WebPage): local files only, their
// markup shown as text with links; no script of a page ever runs.
#ifndef YOL_JWEB_H
#define YOL_JWEB_H

#include "yol/ext_linklist.h"
#include "yol/jbox.h"

YOL_BEGIN_C

// The page operations, performed on every web component of the box in turn.
enum {
  JWEB_ACTION_NONE = 0,
  JWEB_ACTION_NAVIGATE = 1,
  JWEB_ACTION_BACK = 2,
  JWEB_ACTION_FORWARD = 3,
  JWEB_ACTION_RELOAD = 4,
  JWEB_ACTION_HIDE = 6,
  JWEB_ACTION_FINDNEXT = 7,
  JWEB_ACTION_FINDPREV = 8
};

typedef struct _jweb {
  t_jbox box;
  void *outlet;
  t_symbol *url;
  t_symbol *lastloaded;    // the URL last handed to a shown page by painting, or null
  t_symbol *title;
  t_linklist *components;  // yol::WebComponent, one per view (owned by the views)
  char action;
  char scrollbars;
  char res_report;
  char autosize;
  double rightmargin, bottommargin;
  t_linklist *historylist;   // t_jweb_history, newest first
  t_linklist *historystack;  // URL symbols, index 0 the newest
  t_atom_long stackpos;
  char pushflag;
  t_symbol *prevurl, *prevtitle;
  t_symbol *pendingurl;
  char patcher_title;
  t_symbol *patcher_title_prefix;
  char enablefind;
  t_object *findmaster;
  char *findtext;  // owned
} t_jweb;

// One visited page of the history list.
typedef struct _jweb_history {
  t_object ob;
  t_symbol *url;
  t_symbol *title;
  t_atom_long views;
  t_atom_long last_access;  // seconds of the system clock
} t_jweb_history;

// Registers "jweb" ("box") and the history entry class "jweb_history" ("nobox"). Once.
void jweb_initclass(void);

// Reads the URL (null does nothing): on every web component, or later when the box has none yet.
void jweb_read(t_jweb *x, t_symbol *url);

// ---- Links to messages --------------------------------------------------------------------------
enum { JWEB_LINK_MAXATOMS = 1024, JWEB_LINK_PIECECHARS = 1024 };
// One atom from a piece of link text: the empty symbol for "" (answer 0); a number when the text
// is digits with at most one "." and a "-" only in front (a float with the "."), else a symbol.
t_atom_long jweb_make_atom(t_atom *a, const char *text);
// The atoms of a link text: split at every "/" not preceded by a backslash (never at the first
// character, and none after a final one), each piece percent-decoded. The count (at most max).
t_atom_long jweb_link_atoms(const char *text, t_atom *atoms, t_atom_long max);
// A followed link: kind 1 ("yolmessage:") sends "yolmessage" with the atoms out of the outlet;
// kind 0 ("yol:") sends the first atom as a message to the application receiver object, when that
// message is one the documentation uses (others are refused with an error).
void jweb_yolmessage(t_jweb *x, t_atom_long kind, const char *text);

// ---- History ------------------------------------------------------------------------------------
// Records a visit (a final "/" added to a scheme and host alone); the entry, or null.
t_jweb_history *jweb_history_add(t_jweb *x, const char *url, t_symbol *title);
void jweb_history_pushtostack(t_jweb *x, t_jweb_history *entry);
// The URL a step back or forward shows, or null (the position unchanged).
t_symbol *jweb_history_back(t_jweb *x);
t_symbol *jweb_history_forward(t_jweb *x);
void jweb_history_canback(t_jweb *x, char *out);
void jweb_history_canforward(t_jweb *x, char *out);
// "history" url title views last_access for every entry, then "history" "done" (nothing without
// a list).
void jweb_history_get(t_jweb *x);
// "writehistory": no name asks with the save dialog; "_default" and "_documentation" are the two
// fixed files of the history folder; another name is a file of that folder.
void jweb_history_write(t_jweb *x, t_symbol *s, t_atom_long argc, t_atom *argv);
// The history folder ("Halvane" in the user's application support folder, made when missing), or 0.
short jweb_history_getpath(void);
void jweb_history_init(void);
void jweb_history_free(t_jweb *x);

// The "file://" URL of a file found by name on the search path (or of a full path name): 0, or -1
// when there is no such file or the URL does not fit.
short jweb_path_tourl(const char *name, char *url, t_atom_long size);
// The "file://" URL of a native full path name (bytes outside the unreserved set escaped): 0, or -1.
short jweb_native_tourl(const char *native, char *url, t_atom_long size);

YOL_END_C

#endif
