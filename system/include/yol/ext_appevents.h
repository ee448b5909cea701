// Documents handed over by the desktop: the walk over a list of files to open or print, and its
// reply helpers.
//
// The desktop opens a document by starting the program with it (the command line); files dropped
// on the program's windows come as a list of native paths and go through the same walk:
//
//   const char *paths[] = {"/home/u/a.yolpat", "/home/u/b.yolpat"};
//   t_sysiac_event ev = {2, paths};
//   ae_docopen(&ev, nullptr, 0);   // opens each in turn; the first refused stops the rest
//
// There is no sender to reply to: an error meant for the reply is posted. Main thread only.
#ifndef YOL_EXT_APPEVENTS_H
#define YOL_EXT_APPEVENTS_H

#include "yol/ext_mess.h"

YOL_BEGIN_C

// A list of files: each a native path (the platform's file reference).
typedef struct _sysiac_event {
  t_atom_long count;
  const char *const *paths;
} t_sysiac_event;

// What the walk does with one file: 1 to go on with the next, 0 to stop.
typedef t_atom_long (*t_sysiac_action)(const char *fileref);

// Installs the desktop's document handlers: there are none to install here. 0.
short ae_init(void);
// The last start-up step of the kernel: the handlers, then a standalone's collective loaded.
void kernel_init(void);

// The handlers: start-up (nothing, 0), open documents and print documents (the walk's answer).
t_atom_long ae_appopen(const t_sysiac_event *event, void *reply, t_atom_long refcon);
t_atom_long ae_docopen(const t_sysiac_event *event, void *reply, t_atom_long refcon);
t_atom_long ae_docprint(const t_sysiac_event *event, void *reply, t_atom_long refcon);
// One file of an open request: handed to the loader's drop (patchers and text files, collectives,
// plug-ins). 1 when the loader dealt with it, even when its load failed (the loader reports
// that); 0 when the path names no file, or after "%s: error opening file" when the loader does
// not take the file's type.
t_atom_long ae_openfile(const char *fileref);
// One file of a print request: a bug line, since printing documents is not done. 1.
t_atom_long ae_printfile(const char *fileref);

// Walks the list: 0 when every file was handled, -1 as soon as the action answers 0 (later files
// are left alone), -2 for a missing list or path.
t_atom_long sysiac_iterate(const t_sysiac_event *event, void *reply, t_atom_long refcon,
                           t_sysiac_action action);
// The error of the request being handled: posted as an error line. 1.
t_atom_long sysiac_returnerror(t_atom_long errornumber, const char *text);

YOL_END_C

#endif
