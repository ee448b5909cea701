// What happens to a patcher after it is built: showing it and its views, naming it (file name, help
// name, window title, global patcher name), errors shown in its window, editing rights, the
// collective it came from, its pvar objects and freeing it; and the patcher's window, search and
// housekeeping messages ("window", "front", "find", "listfiles", the inspector's questions ...).
//
// Views are made by the view layer's class "patcherview" (nobox). While that class is not
// registered no view is made: "vis" keeps the view messages that wait for the first view (the
// command group "vismessages") and every step that needs a view does nothing. A view counts as
// visible when its attribute "visible" is non-zero, and as held by a window when it answers
// "getholder" with an object of class "jwind".
//
// jpatcher_lifecycle_init installs the messages below with jpatcher_setmessage and makes
// jpatcher_lifecycle_free the patcher class's free function (it hands the release of the
// contents on to jpatcher_free).
//
//   object_method(p, gensym("filename"), "synth.yolpat", (t_ptr_int)path);
//   t_atom a; atom_setsym(&a, gensym("synth"));
//   object_attr_setvalueof(p, gensym("globalpatchername"), 1, &a);   // "synth", or "synth[1]" ...
//   jpatcher_error_obtrusive(p, obj, "bad argument");                 // once per text
#ifndef YOL_JPATCHER_LIFECYCLE_H
#define YOL_JPATCHER_LIFECYCLE_H

#include "yol/ext_mess.h"
#include "yol/jgraphics_types.h"
#include "yol/jpatcher.h"

YOL_BEGIN_C

// Installs the patcher messages declared here and the class's free function. After jpatcher_classinit
// (and after the other parts' set-ups, which install their own messages). Once; safe to repeat.
void jpatcher_lifecycle_init(void);

// ---- Showing and views ---------------------------------------------------------------------------

// "vis" (also "mousedoubleclick", "dblclick"): jpatcher_vis_imp(x, 1).
t_object *jpatcher_vis(t_jpatcher *x);
// Makes the first view when there is none, replays the waiting view messages once a view exists,
// asks every view "moveifoffdisplay" when moveonscreen is set and tells the views "vis". The first
// view, or null (no view class).
t_object *jpatcher_vis_imp(t_jpatcher *x, t_atom_long moveonscreen);
// "makeview": a new "patcherview" with the patcher as its argument (it links itself into the view
// list), or null while the view class is missing (then nothing is made and nothing is posted).
t_object *jpatcher_makeview(t_jpatcher *x);
// "ownervis": the first view (made when there is none) gets the attribute "owner", then the
// patcher is shown.
void jpatcher_ownervis(t_jpatcher *x, t_object *owner);
// "wclose": "wclose" to every view.
void jpatcher_wclose(t_jpatcher *x);
// The first view passing the flags' tests: 1 visible, 2 held by a window, 4 look in the parent
// patchers when none of this patcher passes. Null when none.
t_object *jpatcher_getview(t_jpatcher *x, t_atom_long flags);
// "selectbox" box reference: text editing of the box in the first view; before the first view the
// box's moniker is kept as the waiting view message "selectbox".
void jpatcher_selectbox(t_jpatcher *x, t_symbol *s, t_atom_long argc, t_atom *argv);

// ---- Names ---------------------------------------------------------------------------------------

// "filename" (file name, path id): the file identity (name, filename or source file name, path);
// the views are told "filepath" and "title".
void jpatcher_filename(t_jpatcher *x, const char *filename, t_atom_long path);
// "helpname" (buffer of at least 513 bytes): the base name of the patcher's help file.
void jpatcher_helpname(t_jpatcher *x, char *buffer);
// The title when set and not empty (*istitle 1), else the name or the empty symbol (*istitle 0).
t_symbol *jpatcher_get_windowtitle(t_jpatcher *x, t_atom_long *istitle);
// Setter of the attribute "globalpatchername": -1 after quit (no table), else 0.
t_yol_err jpatcher_attrsetglobalpatchername(t_jpatcher *x, t_object *attr, t_atom_long argc, t_atom *argv);
// The name, or "name[1]", "name[2]" ..., whichever is free in the global table or already this
// patcher's.
t_symbol *jpatcher_uniqueglobalpatchername(t_jpatcher *x, t_symbol *name);
// "openoriginal": loads the patcher's file again (by filename, else the source file name) from its
// path and shows what was loaded. 0, or -1 without a file name.
t_atom_long jpatcher_openoriginal(t_jpatcher *x);

// ---- Errors and editing rights -------------------------------------------------------------------

// Shows the error in the nearest visible window of the patcher or its ancestors, once per text;
// without such a window it is posted as an error of the object.
void jpatcher_error_obtrusive(t_jpatcher *x, t_object *object, const char *text);
// "allowmod": editing allowed again from the first patcher (upwards) that has a file.
void jpatcher_allowmod(t_jpatcher *x);
// "noedit", "setclass": noedit = 1 in the patcher and every patcher below it.
void jpatcher_lifecycle_noedit(t_jpatcher *x);

// ---- Collective, updates and pvars ---------------------------------------------------------------

// "frontcoll" (collective, show): keeps a reference to the collective, shows the patcher (without
// a close box when show is set) and forbids editing.
void jpatcher_frontcoll(t_jpatcher *x, t_object *collective, t_atom_long show);
void jpatcher_freecoll(t_jpatcher *x);
// "pupdate" (object): "pupdate" (object, patcher) to the object with the patcher's path as the
// default path.
void jpatcher_pupdate(t_jpatcher *x, t_object *object);
// "addpvar", "deletepvar" (pvar object).
void jpatcher_addpvar(t_jpatcher *x, t_object *pvar);
void jpatcher_deletepvar(t_jpatcher *x, t_object *pvar);
// pvar_connectsym / pvar_disconnectsym with the name on every pvar of the patcher.
void jpatcher_connectpvars(t_jpatcher *x, t_symbol *name);
void jpatcher_disconnectpvars(t_jpatcher *x, t_symbol *name);

// ---- End of life ---------------------------------------------------------------------------------

// The class free function: "freebang" to the tree (once), out of the load-time queue, the assoc's
// "pclose", the views told "free" and forgotten (not freed), the collective released, the contents
// freed back-most box first (jpatcher_free), the global name and id given up.
void jpatcher_lifecycle_free(t_jpatcher *x);
// At quit: frees the global patcher-name table (not its patchers).
void jpatcher_quittask(void);

// ---- Window and holder messages ------------------------------------------------------------------

void jpatcher_front(t_jpatcher *x);        // "front": "vis" later (low-priority queue)
void jpatcher_frontnocheck(t_jpatcher *x); // "frontnocheck": showing with flag 0, later
void jpatcher_write(t_jpatcher *x);        // "write", "writeas": patchers are not saved
void jpatcher_dispose(t_jpatcher *x);      // "dispose": frees the holder box, else the patcher, later
// "patcher", "p" (atoms): the name becomes the atoms' text; the views are told "title".
void jpatcher_setname_atoms(t_jpatcher *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void jpatcher_fullscreen(t_jpatcher *x, t_atom_long on);
void jpatcher_topmost(t_jpatcher *x, t_atom_long on);
void jpatcher_savewindow(t_jpatcher *x, void *a, void *b);
// "path": the patcher's folder to the right outlet of the thispatcher at work ("g_thispatcher_out2").
void jpatcher_path(t_jpatcher *x);
// "imbed" (box): the box becomes the holder. "patcher: already in a box" when the patcher has
// another holder and modifications are not allowed.
void jpatcher_imbed(t_jpatcher *x, t_object *box);
void jpatcher_offset(t_jpatcher *x, t_atom_long dx, t_atom_long dy);
void jpatcher_border(t_jpatcher *x, t_atom_long border);
// "lcolor" n: colours the cord made last by "connect" (1 grey, < 1 the default cord colour,
// 2 and up a box colour).
void jpatcher_lcolor(t_jpatcher *x, t_atom_long n);
// "setrock" (value, deep): "enable" value to every object, with deep also in subpatchers.
void jpatcher_setrock(t_jpatcher *x, t_atom_long value, t_atom_long deep);
// "window" (atoms): the older format's window settings.
void jpatcher_window(t_jpatcher *x, t_symbol *s, t_atom_long argc, t_atom *argv);
// "contextmenu" (&chosen, &label): with *chosen set opens the original and answers its result;
// else offers "Open Original "name"" for an uneditable patcher in a box (*chosen becomes 1).
t_atom_long jpatcher_contextmenu(t_jpatcher *x, t_atom_long *chosen, t_symbol **label);
void jpatcher_listfiles(t_jpatcher *x);
// "extension" (buffer, size): ".yolpat" (empty for fewer than 8 bytes).
void jpatcher_extension(t_jpatcher *x, char *buffer, t_atom_long size);

// ---- Inspector answers ---------------------------------------------------------------------------

void jpatcher_inspector_rect(t_jpatcher *x, t_rect *r);
void jpatcher_inspector_color(t_jpatcher *x, t_jrgba *c);
t_symbol *jpatcher_inspector_title(t_jpatcher *x);
void jpatcher_inspector_customize(t_jpatcher *x, t_object *inspector);
void jpatcher_inspector_fontattr(t_jpatcher *x, t_symbol **fontname, t_symbol **fontsize, t_symbol **fontface);

// ---- Finding boxes -------------------------------------------------------------------------------

enum {
  JPATCHER_FIND_CLASS = 1,
  JPATCHER_FIND_TEXT = 2,
  JPATCHER_FIND_VARNAME = 4,
  JPATCHER_FIND_CASE = 65536,
  JPATCHER_FIND_WHOLE = 131072
};
// "find": the ids (symbols) of matching boxes of the patcher, and pairs (subpatcher id, matches)
// for the subpatchers, as new arrays (sysmem_freeptr). -1 for a null argument, else 0.
t_atom_long jpatcher_find(t_jpatcher *x, const char *text, t_atom_long flags, t_atom_long *boxcount,
                          t_atom **boxids, t_atom_long *patchercount, t_atom **patchercounts);

// ---- Files, identity, message-bar errors ---------------------------------------------------------

t_atom_long jpatcher_save_disabled(t_jpatcher *x);
void jpatcher_getdescription(t_jpatcher *x, char *buffer, t_atom_long size);
// Non-zero (and the error shown) when objects of the patcher are on the message debugger's stack.
t_atom_long jpatcher_forbidclose(t_jpatcher *x);
t_jpatcher *jpatcher_frompatcherid(t_symbol *id);
// The entry at the index: its object while it is still an object of the patcher's tree, and its
// text. -1 without patcher, list or entry.
t_atom_long jpatcher_get_obtrusiveerror(t_jpatcher *x, t_atom_long index, t_object **object, const char **message);
t_atom_long jpatcher_clear_obtrusiveerror(t_jpatcher *x, t_atom_long index);
t_atom_long jpatcher_count_obtrusiveerrors(t_jpatcher *x);
// A new untitled patcher, shown. Null when it could not be made.
t_jpatcher *jpatcher_newdefault(void);
// The next untitled name ("Untitled%d", one counter with the windows' when they exist).
t_symbol *jpatcher_nextuntitled(void);

YOL_END_C

#endif
