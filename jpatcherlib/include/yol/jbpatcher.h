// The patcher in a box (class "bpatcher"): a box that holds a whole patcher, read from a patcher
// file ("name", with the arguments "args") or embedded in the box's own entry ("embed" 1, saved as
// the entry's "patcher"). The inner patcher's inlet and outlet boxes are the box's inlets and
// outlets, as for a subpatcher.
//
//   {"box": {"yolclass": "bpatcher", "name": "voice.yolpat", "args": [3, "saw"]}}
//   object_attr_setsym(box, gensym("name"), gensym("other.yolpat"));  // loads the other file
//   object_attr_setsym(box, gensym("name"), gensym("<none>"));        // an empty placeholder box
//
// While no patcher is loaded the box stands for itself and is drawn as a placeholder. The views
// show the inner patcher through components of their own; this is the document side. Main thread.
#ifndef YOL_JBPATCHER_H
#define YOL_JBPATCHER_H

#include "yol/ext_filetype.h"
#include "yol/ext_linklist.h"
#include "yol/jbox.h"

YOL_BEGIN_C

enum { JBPATCHER_MAXARGS = 10 };

typedef struct _jbpatcher {
  t_jbox b_box;                      // the box; its object is the inner patcher, or the box itself
  t_linklist *b_components;          // the view components showing the box (not owned)
  t_int16 b_fromfile;                // 1: loaded from a file and not embedded
  t_int16 b_path;                    // path id of the loaded file (at creation the parent's)
  t_symbol *b_name;                  // "name": the patcher file's name
  t_atom b_args[JBPATCHER_MAXARGS];  // "args"
  t_atom_long b_argc;
  t_atom_long b_border;            // "border"
  t_atom_long b_embed;             // "embed"
  t_atom_long b_lockeddragscroll;  // "lockeddragscroll" (the inverse of "noscroll")
  double b_offset[2];              // "offset": x, y
  t_atom_long b_ready;             // 0 while the constructor applies saved attributes
  double b_dragpoint[2];           // last point of an offset drag
  t_atom_long b_dragging;
  t_atom_long b_clickthrough;    // "clickthrough"
  t_jrgba b_bgcolor;             // "bgcolor"
  char b_enablehscroll;          // "enablehscroll"
  char b_enablevscroll;          // "enablevscroll"
  char b_haspatcher;             // 1 while an inner patcher is loaded
  struct _jbpatcher *b_pending;  // the box bound to "#BP" before this one
  char b_bgmode;                 // "bgmode": 0 transparent, 1 the patcher's colour, 2 bgcolor
  t_jrgba b_patchercolor;        // the inner patcher's own "bgcolor" when it was loaded
  t_fourcc b_filetype;           // type of the loaded file
} t_jbpatcher;

// Registers "bpatcher" in the box namespace. Once; safe to call again. After jbox_classinit and
// jpatcher_classinit.
void jbpatcher_initclass(void);

// The inner patcher, or null while none is loaded.
t_object *jbpatcher_getpatcher(t_jbpatcher *x);
// Loads the named patcher file (the name "<none>" or "" unloads); with record set and a transaction
// of the parent's editing controller open, the old contents are recorded so that undo restores
// them.
void jbpatcher_doreplace(t_jbpatcher *x, t_symbol *name, t_atom_long record);
// "contextmenu": with *count 0 and a patcher loaded, names the box's two items in items[0] and
// items[1] (room for two) and sets *count to 2: "Open Original \"%s\"" (a file box) or "New
// Patcher With Contents of \"%s\"" (an embedded box), then "New View of \"%s\"". With *count 1 or 2
// the item of that number is chosen: the new patcher, the opened file or the new view is answered
// (or null).
t_object *jbpatcher_contextmenu(t_jbpatcher *x, t_atom_long *count, t_symbol **items);

YOL_END_C

#endif
