// The patcher document: the record of class "jpatcher" ("nobox"), which owns the boxes and patch
// cords of one patch, knows the views that show it, its file identity, flags, default appearance
// and its place in the hierarchy of patchers. It draws nothing itself: views are told of changes
// with "patchernotify".
//
// Made in two forms: from one object atom holding the "patcher" dictionary of a file (built at once
// and finished with jpatcher_pop), or the old form "x y width height locked visible" used while an
// older message-list patcher is read (finished later by the "pop" message).
//
// This program never saves patchers: "locked" always reads 1 and "dirty" 0, and their setters take
// a value and change nothing.
#ifndef YOL_JPATCHER_H
#define YOL_JPATCHER_H

#include "yol/ext_dictionary.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_linklist.h"
#include "yol/ext_mess.h"
#include "yol/ext_object.h"
#include "yol/jgraphics_types.h"

YOL_BEGIN_C

// Font settings of an older-format file.
typedef struct _jpatcher_oldfont {
  t_symbol *name;    // empty when not set
  t_int16 number;    // -1: not set, -100: no number
  double size;       // 0 when not set
  t_atom_long extra; // 0
} t_jpatcher_oldfont;

// What every box of the patcher receives through its drawing parameters.
typedef struct _jpatcher_boxdefaults {
  double inletheight;     // 3
  double inletoffset;     // 0
  double outletheight;    // 3
  double outletoffset;    // 0
  double cornersize;      // 0
  double borderthickness; // 1: applies when the box has an outline
  double unused;          // 0
  t_jrgba bordercolor;    // 146/255, 146/255, 146/255, 1
  t_jrgba fillcolor;      // 1, 1, 1, 0
} t_jpatcher_boxdefaults;

typedef struct _jpatcher {
  t_object p_ob;                    // kernel object header
  t_hashtab *p_obex;                // the object extension table (registration, attributes, clients)
  t_linklist *p_boxes;              // boxes in stacking order, element 0 back-most
  t_linklist *p_lines;              // patch cords, newest first
  t_linklist *p_views;              // patcher views in creation order
  t_object *p_box;                  // the box that holds this patcher, null for a top patcher
  t_atom_long p_loadbangserial;     // serial of the last "loadbang" pass that ran
  struct _jpatcher *p_nextloadbang; // next patcher in the load-time queue
  t_rect p_defrect;                 // window rectangle while no view exists (0, 0, 640, 480)
  t_symbol *p_title;                // attribute "title"
  t_symbol *p_name;                 // file name without its suffix (attribute "name")
  t_symbol *p_filename;             // file name with its suffix (attribute "filename")
  t_atom_long p_path;               // 16-bit path id of the file's folder; 0 without a file
  t_atom_long p_nextobjectid;       // counter of the box ids "obj-%ld" (starts at 1)
  t_jrgba p_bgcolor;                // attribute "bgcolor"
  t_object *p_controller;           // the editing controller ("jpatchercontroller")
  t_object *p_redrawqelem;          // "sysqelem" that redraws the views on the main tick
  t_hashtab *p_boxnames;            // scripting name -> box
  t_dictionary *p_namechangelog;    // old id -> new id while boxes are pasted, or null
  t_linklist *p_newobjlog;          // boxes created while the log is open, or null
  t_object *p_savedpatcher;         // "#P" before this patcher was made
  t_object *p_savedbox;             // "#B" before this patcher was made
  t_object *p_lastbox;              // the box made most recently by a creation message
  t_jpatcher_oldfont *p_oldfont;    // font settings of an older-format file (owned)
  t_object *p_lastline;             // the cord made most recently by "connect"
  t_atom_long p_hidenewboxes;       // nonzero: boxes made by creation messages are hidden
  t_atom_long p_linecount;          // "linecount" of an older-format window message
  t_pt p_pasteoffset;               // added to the position of every pasted box
  t_object *p_vismessages;          // command group of view messages before the first view, or null
  char p_unlinksuppressed;          // 1 while the patcher frees its contents
  char p_locked;                    // attribute "locked" (always 1)
  char p_dirty;                     // attribute "dirty" (always 0)
  char p_noedit;                    // attribute "noedit"
  char p_cansave;                   // attribute "cansave" (1)
  char p_bglocked;                  // attribute "bglocked"
  char p_compiled;                  // "setcompiledflag" / "getcompiledflag"
  char p_freed;                     // 1 once freeing has begun
  t_object *p_assoc;                // owner of a patcher without a box ("setassoc")
  double p_gridsize[2];             // attribute "gridsize" (x, y)
  double p_scale;                   // scale factor of box rectangles
  double p_fontscale;               // font scale factor
  double p_inlettargetwidth;        // attribute "inlettargetwidth" (9)
  double p_inletscaleratio;         // attribute "inletscaleratio" (0.85)
  double p_iocornersize;            // corner rounding of the inlet and outlet marks (3)
  t_jrgba p_locked_iocolor;         // attribute "locked_iocolor"
  t_jrgba p_unlocked_iocolor;       // attribute "unlocked_iocolor"
  t_jpatcher_boxdefaults p_boxdefaults;
  t_atom_long p_boxanimatetime;     // attribute "boxanimatetime" (200 ms)
  t_int8 p_presentation;            // presentation while no view exists: -1 on, 0 off
  char p_freebangsent;              // 1 once "freebang" went to the objects
  char p_windowmsgflags[2];         // set while a "window" message goes to a visible view
  char p_enablehscroll;             // attribute (1)
  char p_enablevscroll;             // attribute (1)
  char p_openinpresentation;        // attribute (0)
  char p_toolbarvisible;            // attribute (1)
  t_atom_long p_toolbarheight;      // attribute (26)
  t_symbol *p_toolbarid;            // attribute (empty)
  t_symbol *p_default_fontname;     // attribute, from the preference "default_fontname"
  double p_default_fontsize;        // attribute, from the preference "default_fontsize"
  t_atom_long p_default_fontface;   // attribute (0)
  t_symbol *p_globalpatchername;    // attribute (empty)
  t_symbol *p_patcherid;            // "pat-%ld", key in the patcher-id table
  t_object *p_collective;           // the collective the patcher came from, or null
  t_linklist *p_pvars;              // the pvar objects of this patcher
  t_symbol *p_defaultfocusbox;      // attribute (empty)
  char p_modsallowed;               // set by "allowmod"
  t_jrgba p_editing_bgcolor;        // attribute
  t_jrgba p_default_plcolor;        // attribute
  char p_gridonopen;                // attribute: 0 default, 1 off, 2 on
  char p_gridsnaponopen;            // attribute: as gridonopen
  char p_imprint;                   // attribute
  char p_importing;                 // attribute: 1 from old-form construction until "pop"
  char p_converted;                 // 1 when made in the old form
  char p_savingdefault;             // attribute: written without metadata, boxes and cords
  char p_visited;                   // mark of patcher traversals
  double p_inletinset;              // attribute (5)
  t_jrgba p_default_sigplcolor;     // attribute
  t_jrgba p_default_matrixplcolor;  // attribute
  t_symbol *p_sourcefilename;       // older-format file a converted patcher was read from
  t_linklist *p_obtrusiveerrors;    // errors shown in the window, or null
  t_object *p_savingview;           // view used by the next dictionary write (null: the first)
  t_jrgba p_edit_framecolor;        // attribute
  t_rect p_openrect;                // attribute "openrect" (0, 0, 0, 0)
  t_linklist *p_boxlisteners;       // objects told of box changes, or null
  t_atom_long p_fileversion;        // attribute (1)
} t_jpatcher;

// ---- The class -------------------------------------------------------------------------------------

// Registers "jpatcher" with its attributes and messages, the patcher-id table and the global
// patcher-name table ("__pattr_marker_tab"), and the stub editing controller class. Once.
void jpatcher_initclass(void);
// The class record (null before jpatcher_initclass).
t_class *jpatcher_class(void);

// The patcher's attribute names in registration order (the class's own table is a hash table and
// has no order). The array belongs to the class: do not free it.
t_atom_long jpatcher_getattrorder(t_symbol ***names);

// Messages whose behaviour lives in other parts of the model are registered here in the class's
// order and reach the function installed for their selector; until one is installed they do
// nothing and answer 0. The installed function is called with exactly the arguments the message
// was sent with (gimme: (patcher, selector, count, atoms); gimme back: the same plus the result
// atom; cant: the caller's words). -1 for a selector this class does not forward.
t_yol_err jpatcher_setmessage(const char *selector, method fn);
method jpatcher_getmessage(t_symbol *selector);

// ---- Construction and identity -------------------------------------------------------------------

void *jpatcher_new(t_symbol *name, t_atom_long argc, t_atom *argv);
// Frees the contents (boxes, cords, views), the controller, the redraw element and the tables.
void jpatcher_free(t_jpatcher *x);
void jpatcher_initdefaults(t_jpatcher *x);
t_symbol *jpatcher_newpatcherid(void);
// The object default of the colour attribute for the patcher's class; the colour is left as it
// was when there is none.
void jpatcher_getdefaultcolor(t_jpatcher *x, t_symbol *attr, t_jrgba *color);
// The patcher registered under a patcher id, or null.
t_jpatcher *jpatcher_getfrompatcherid(t_symbol *id);
// The global patcher-name table ("__pattr_marker_tab").
t_hashtab *jpatcher_getglobalnametable(void);

// While set, patchers made with "visible" do not show themselves (the patcher in a box sets it
// while it loads its file).
void jpatcher_setsuppresssubpatchers(t_atom_long flag);
t_atom_long jpatcher_getsuppresssubpatchers(void);

// ---- Lists ------------------------------------------------------------------------------------------

void jpatcher_linkbox(t_jpatcher *x, t_object *box);   // at the front (the back-most box)
void jpatcher_linkline(t_jpatcher *x, t_object *line); // at the front (the newest cord)
void jpatcher_linkview(t_jpatcher *x, t_object *view); // at the end
void jpatcher_unlinkbox(t_jpatcher *x, t_object *box);
void jpatcher_unlinkline(t_jpatcher *x, t_object *line);
void jpatcher_unlinkview(t_jpatcher *x, t_object *view);

// ---- Queries ----------------------------------------------------------------------------------------

t_atom_long jpatcher_getcount(t_jpatcher *x);
t_atom_long jpatcher_getfgcount(t_jpatcher *x);
t_atom_long jpatcher_getbgcount(t_jpatcher *x);
t_atom_long jpatcher_getnumviews(t_jpatcher *x);
t_atom_long jpatcher_getnumwindowviews(t_jpatcher *x);
t_object *jpatcher_getfirstobject(t_jpatcher *x);
t_object *jpatcher_getlastobject(t_jpatcher *x);
t_object *jpatcher_getnthobject(t_jpatcher *x, t_atom_long n);
t_object *jpatcher_getfirstline(t_jpatcher *x);
t_object *jpatcher_getfirstview(t_jpatcher *x);
t_object *jpatcher_getnthview(t_jpatcher *x, t_atom_long n);
void jpatcher_getname(t_jpatcher *x, t_symbol **name);
t_object *jpatcher_getboxfromid(t_jpatcher *x, t_symbol *id);
t_object *jpatcher_getnamedbox(t_jpatcher *x, t_symbol *name);
t_object *jpatcher_getpatchline(t_jpatcher *x, t_object *srcbox, t_atom_long outlet, t_object *dstbox,
                                t_atom_long inlet);
t_object *jpatcher_linefromobjects(t_jpatcher *x, t_object *srcobj, t_object *dstobj, t_atom_long outlet,
                                   t_atom_long inlet);
t_symbol *jpatcher_getfilename(t_jpatcher *x);
t_symbol *jpatcher_getfilepath(t_jpatcher *x);
// The file path of the patcher, else of its first ancestor (through holding boxes) that has one.
t_symbol *jpatcher_getsavefilepath(t_jpatcher *x);
t_yol_err jpatcher_attrgetsavefilepath(t_jpatcher *x, t_object *attr, t_atom_long *argc, t_atom **argv);
t_symbol *jpatcher_getpathname(t_jpatcher *x);
t_jpatcher *jpatcher_getparentpatcher(t_jpatcher *x);
t_jpatcher *jpatcher_gettoppatcher(t_jpatcher *x);
t_atom_long jpatcher_containedwithin(t_jpatcher *x, t_symbol *classname, t_atom_long onlyfirst);
t_symbol *jpatcher_getyolclass(t_jpatcher *x);
t_symbol *jpatcher_getparentclass(t_jpatcher *x);
t_yol_err jpatcher_getrect(t_jpatcher *x, t_rect *r);
t_yol_err jpatcher_setrect(t_jpatcher *x, double left, double top, double width, double height);
char jpatcher_getpresentation(t_jpatcher *x);
void jpatcher_setpresentation(t_jpatcher *x, char on);
void jpatcher_get_boguscolor(t_jrgba *color);

// ---- Notification and settings -------------------------------------------------------------------

// Sends every view "patchernotify" with the symbol and the patcher.
void jpatcher_patchernotify(t_jpatcher *x, t_symbol *what);
void jpatcher_settitle(t_jpatcher *x, t_symbol *title);
void jpatcher_setbglocked(t_jpatcher *x, t_atom_long value);
void jpatcher_setbgcolor(t_jpatcher *x, t_jrgba *color);
void jpatcher_setgridsize(t_jpatcher *x, double gx, double gy);
void jpatcher_snappointtogrid(t_jpatcher *x, double *px, double *py);
void jpatcher_setdefaultgridsize(double gx, double gy);
void jpatcher_getdefaultgridsize(double *gx, double *gy);
void jpatcher_dirty(t_jpatcher *x);
// Tells the views of every cord "linechanged" (cords drawn in a default colour are redrawn).
void jpatcher_notifylines(t_jpatcher *x);

YOL_END_C

#endif
