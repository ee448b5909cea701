// The editing controller of a patcher (class "jpatchercontroller", "nobox"): every user edit runs
// through it as a named transaction that records its inverse in the patcher's undo stack.
//
//   t_object *c = jpatcher_get_controller(patcher);
//   jpatchercontroller_begintransaction(c, "Drag");            // optional: group several edits
//   t_atom box; atom_setobj(&box, b);
//   jpatchercontroller_moveboxes(c, 1, &box, gensym("patching_rect"), 10, 0);
//   jpatchercontroller_moveboxes(c, 1, &box, gensym("patching_rect"), 10, 0);
//   jpatchercontroller_endtransaction(c);                      // one undo step, named "Drag"
//   jpatchercontroller_undo(c);                                // both moves taken back
//
// Each edit is also a message of the controller, which takes its arguments as atoms ("moveboxes"
// rectname dx dy boxes...): that is how the undo stack replays what it recorded. Boxes are named by
// box references: an object atom holding a box or a moniker dictionary, or a symbol holding a box id;
// cords by an object atom holding a cord or its moniker. What is recorded always names boxes and
// cords by ids and monikers, never by pointers, so that it stays valid after they were freed and
// made again.
//
// Edits answer the patcher's answer (0 on success), or -1 for bad arguments (nothing is changed,
// recorded or left open). Main thread only.
#ifndef YOL_JPATCHERCONTROLLER_H
#define YOL_JPATCHERCONTROLLER_H

#include "yol/ext_binbuf.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_linklist.h"
#include "yol/ext_mess.h"
#include "yol/jgraphics_types.h"
#include "yol/jundo.h"

YOL_BEGIN_C

typedef struct _jpatchercontroller {
  t_object c_ob;
  void *c_obex;
  t_object *c_patcher;               // the patcher edited (set once)
  t_jundo *c_undo;                   // its undo and redo stacks
  t_linklist *c_transactions;        // open transactions (command groups), innermost at index 0
  t_jundo_commandgroup *c_savebox;   // typing's inverse for when the box is made again
  t_jundo_commandgroup *c_savetext;  // typing's inverse for when it is kept
  t_object *c_view;                  // the view the current edit runs for, or null
  double c_cascadex, c_cascadey;     // paste cascade: +15 per paste, 0 after a copy
  t_int32 c_disableoffset;           // non-zero: pastes leave the patcher's paste offset alone
  t_int32 c_autoeditnextbox;         // the next single new text box opens for typing
  t_int32 c_keepnewobjects;          // "newobjects" leaves the patcher's new-box log open
  t_symbol *c_protoname;             // prototype name for the next new boxes (flag 128)
  double c_positionx, c_positiony;   // position for the next new boxes (flag 256)
} t_jpatchercontroller;

// Placement flags of the calls that make boxes.
enum {
  JPATCHERCONTROLLER_TOFRONT = 1,      // bring them to front (not while an undo or redo runs)
  JPATCHERCONTROLLER_SCROLL = 2,       // scroll the view to them (always while replaying)
  JPATCHERCONTROLLER_ATOFFSET = 4,     // their bounding rectangle starts at the patcher's paste offset
  JPATCHERCONTROLLER_FIXWIDTH = 8,     // fit each one's width to its text
  JPATCHERCONTROLLER_SELECT = 16,      // select them in the view
  JPATCHERCONTROLLER_CLEAR = 32,       // move them right until they overlap no other box
  JPATCHERCONTROLLER_INVIEW = 64,      // move them into the visible canvas when they lie outside it
  JPATCHERCONTROLLER_PROTONAME = 128,  // give them the pending prototype name
  JPATCHERCONTROLLER_POSITION = 256    // put them at the pending position
};

void jpatchercontroller_initclass(void);

// ---- Transactions: 0, or -1 (none open, or no memory) ------------------------------------------
t_yol_err jpatchercontroller_begintransaction(t_object *c, const char *name);
// Closes the innermost: an empty one vanishes, a nested one merges into the one around it, the
// outermost becomes one undo step.
t_yol_err jpatchercontroller_endtransaction(t_object *c);
// Takes back what the innermost did so far and drops it.
t_yol_err jpatchercontroller_canceltransaction(t_object *c);
t_jundo_commandgroup *jpatchercontroller_toptransaction(t_object *c);

// ---- The undo stack ----------------------------------------------------------------------------
t_yol_err jpatchercontroller_undo(t_object *c);
t_yol_err jpatchercontroller_redo(t_object *c);
t_atom_long jpatchercontroller_canundo(t_object *c);
t_atom_long jpatchercontroller_canredo(t_object *c);
const char *jpatchercontroller_topundoname(t_object *c);  // null when empty
const char *jpatchercontroller_topredoname(t_object *c);
// Puts the undo state's dictionary on the clipboard.
t_yol_err jpatchercontroller_copyjundo(t_object *c);

// ---- State -------------------------------------------------------------------------------------
void jpatchercontroller_setpatcherview(t_object *c, t_object *view);
void jpatchercontroller_setautoeditnextbox(t_object *c);
void jpatchercontroller_setkeepnewobjects(t_object *c, t_atom_long flag);
void jpatchercontroller_setprotoname(t_object *c, t_symbol *name);
void jpatchercontroller_setposition(t_object *c, t_pt point);
t_atom_long jpatchercontroller_disableoffset(t_object *c, t_atom_long flag);  // the old value
t_object *jpatchercontroller_boxfromatom(t_object *c, t_atom *a);
t_object *jpatchercontroller_objectformoniker(t_object *c, t_object *moniker);
t_dictionary *jpatchercontroller_monikerforobject(t_object *c, t_object *object);

// ---- Recording inverses into a group (each at the front, so it runs first) ----------------------
// The boxes with every cord touching them ("newlines", then "newobjects" 1 with front-to-back box
// dictionaries carrying "orderbefore" / "orderfront").
t_yol_err jpatchercontroller_saveboxes(t_object *c, t_jundo_commandgroup *group, t_atom_long count,
                                       t_atom *boxes);
t_yol_err jpatchercontroller_savelines(t_object *c, t_jundo_commandgroup *group, t_atom_long count,
                                       t_atom *cords);
t_yol_err jpatchercontroller_savezorders(t_object *c, t_jundo_commandgroup *group, t_atom_long count,
                                         t_atom *boxes);
t_yol_err jpatchercontroller_saveattr(t_object *c, t_jundo_commandgroup *group, t_atom_long count,
                                      t_atom *boxes, t_symbol *attrname);
t_yol_err jpatchercontroller_savepatcherattr(t_object *c, t_jundo_commandgroup *group, t_symbol *attrname);
t_yol_err jpatchercontroller_dosaveboxrects(t_object *c, t_jundo_commandgroup *group, t_symbol *rectname,
                                            t_atom_long count, t_atom *boxes);
// The lead atom names the rectangle: a view (the one it shows) or a rectangle name.
t_yol_err jpatchercontroller_saveboxrect(t_object *c, t_jundo_commandgroup *group, t_atom_long count,
                                         t_atom *atoms);
t_yol_err jpatchercontroller_savebothboxrects(t_object *c, t_jundo_commandgroup *group, t_atom_long count,
                                              t_atom *boxes);
t_yol_err jpatchercontroller_savetext(t_object *c, t_jundo_commandgroup *group, t_atom *box);
// Records the rectangles in a transaction of its own, "Save Box Rects".
t_yol_err jpatchercontroller_saveboxrects(t_object *c, t_symbol *rectname, t_atom_long count, t_atom *boxes);

// ---- Edits (undo names in quotes) --------------------------------------------------------------
t_atom_long jpatchercontroller_moveboxes(t_object *c, t_atom_long count, t_atom *boxes, t_symbol *rectname,
                                         double dx,
                                         double dy);  // "Move"
t_atom_long jpatchercontroller_setboxrect(t_object *c, t_atom_long save, t_atom *box, t_symbol *rectname,
                                          const t_rect *rect);  // "Set Box Rect"
t_atom_long jpatchercontroller_fixwidth(t_object *c, t_object *view, t_atom_long count,
                                        t_atom *boxes);  // "Fix Width"
t_atom_long jpatchercontroller_alignboxes(t_object *c, t_symbol *rectname, t_atom_long ignored,
                                          t_atom_long count,
                                          t_atom *boxes);  // "Align"
t_atom_long jpatchercontroller_alignconnections(t_object *c, t_atom_long count,
                                                t_atom *boxes);  // "Align Connections"
t_atom_long jpatchercontroller_setzorder(t_object *c, t_atom_long count, t_atom *pairs);  // "Change Z-Order"
t_atom_long jpatchercontroller_bringtofront(t_object *c, t_atom_long count, t_atom *boxes);
t_atom_long jpatchercontroller_sendtoback(t_object *c, t_atom_long count, t_atom *boxes);
t_atom_long jpatchercontroller_bringforward(t_object *c, t_atom_long count, t_atom *boxes);
t_atom_long jpatchercontroller_sendbackward(t_object *c, t_atom_long count, t_atom *boxes);
t_atom_long jpatchercontroller_includebg(t_object *c, t_atom_long count, t_atom *boxes);
t_atom_long jpatchercontroller_excludebg(t_object *c, t_atom_long count, t_atom *boxes);
t_atom_long jpatchercontroller_setattr(t_object *c, t_atom_long count, t_atom *boxes, t_symbol *attrname,
                                       t_atom_long n, t_atom *values);  // "setattr"
t_atom_long jpatchercontroller_hide(t_object *c, t_atom_long count, t_atom *boxes);
t_atom_long jpatchercontroller_show(t_object *c, t_atom_long count, t_atom *boxes);
t_atom_long jpatchercontroller_ignoreclick(t_object *c, t_atom_long count, t_atom *boxes);
t_atom_long jpatchercontroller_respondtoclick(t_object *c, t_atom_long count, t_atom *boxes);
t_atom_long jpatchercontroller_addtopresentation(t_object *c, t_atom_long count, t_atom *boxes);
t_atom_long jpatchercontroller_removefrompresentation(t_object *c, t_atom_long count, t_atom *boxes);
t_atom_long jpatchercontroller_setdefaults(t_object *c, t_atom_long count,
                                           t_atom *boxes);  // "Set to Default Values"
t_atom_long jpatchercontroller_setpatcherattr(t_object *c, t_symbol *attrname, t_atom_long n,
                                              t_atom *values);  // "Patcher Attribute Change"
// Typing: the view calls beginentertext when editing starts (else the first entertext does).
t_atom_long jpatchercontroller_beginentertext(t_object *c, t_atom *box);
t_atom_long jpatchercontroller_entertext(t_object *c, t_atom *box, t_atom_long fixwidth,
                                         const char *text);  // "Typing"
t_atom_long jpatchercontroller_newobjects(t_object *c, t_atom_long flags, t_atom_long count,
                                          t_atom *dictionaries);  // "Insert Object(s)"
t_atom_long jpatchercontroller_removeobjects(t_object *c, t_atom_long count,
                                             t_atom *boxes);                        // "Remove Object(s)"
t_atom_long jpatchercontroller_cut(t_object *c, t_atom_long count, t_atom *boxes);  // "Cut"
t_atom_long jpatchercontroller_replaceboxes(t_object *c, t_dictionary *replacement, t_atom_long count,
                                            t_atom *boxes,
                                            t_atom_long flags);  // "Replace"
t_atom_long jpatchercontroller_removelines(t_object *c, t_atom_long count,
                                           t_atom *cords);  // "Remove Line(s)"
t_atom_long jpatchercontroller_completeconnection(t_object *c, t_object *cord, t_object *destination,
                                                  t_atom_long inlet);  // "Connect"
t_atom_long jpatchercontroller_movesegment(t_object *c, t_atom *cord, t_atom_long index, double dx,
                                           double dy);  // "Move Segment"
t_atom_long jpatchercontroller_movelines(t_object *c, t_atom_long count, t_atom *cords, double dx,
                                         double dy);                                       // "Move Lines"
t_atom_long jpatchercontroller_alignlines(t_object *c, t_atom_long count, t_atom *cords);  // "Align"
t_atom_long jpatchercontroller_removesegment(t_object *c, t_object *cord,
                                             t_atom_long segment);  // "Remove Segment"
// Tells the box to fit its width ("bfixwidth") for the view, or for both its rectangles without one.
void jpatchercontroller_dofixwidth(t_object *box, t_object *view);

// ---- Copy, paste and placement -----------------------------------------------------------------
t_atom_long jpatchercontroller_copyboxes(t_object *c, t_atom_long count, t_atom *boxes,
                                         t_atom_long compressed);
// A new dictionary of the boxes and the cords between them (the caller frees it); -1 for no boxes.
t_yol_err jpatchercontroller_copytodictionary(t_object *c, t_atom_long count, t_atom *boxes,
                                              t_dictionary **d);
t_atom_long jpatchercontroller_paste(t_object *c);                        // "Paste", flags 83
t_atom_long jpatchercontroller_pasteat(t_object *c, double x, double y);  // flags 23
t_atom_long jpatchercontroller_pastefromdictionary(t_object *c, t_dictionary *d, t_atom_long flags);
t_atom_long jpatchercontroller_pastefrombinbuf(t_object *c, t_binbuf *b, t_atom_long preventwindow,
                                               t_atom_long flags);
t_atom_long jpatchercontroller_duplicateboxes(t_object *c, t_atom_long count,
                                              t_atom *boxes);  // "Duplicate", 17
t_atom_long jpatchercontroller_pastereplaceboxes(t_object *c, t_atom_long count, t_atom *boxes);  // 18
t_atom_long jpatchercontroller_pastefileat(t_object *c, const char *filename, double x, double y);
t_atom_long jpatchercontroller_pastefileintoobject(t_object *c, t_object *object, const char *filename);
// The new box, or null ("Insert Object"). The box dictionary is taken over and freed.
t_object *jpatchercontroller_createobject(t_object *c, t_dictionary *box, t_atom_long flags);
t_atom_long jpatchercontroller_connectobjects(t_object *c, t_object *source, t_atom_long outlet,
                                              t_object *destination, t_atom_long inlet);
t_atom_long jpatchercontroller_applyboxprototype(t_object *c, t_object *box, t_symbol *prototypename,
                                                 t_atom_long flags);
// Places the boxes of the patcher's new-box log (the step every edit that makes boxes ends with)
// and records their removal into the group. -1 when the log is empty or no group is given.
t_atom_long jpatchercontroller_processnewobjects(t_object *c, t_jundo_commandgroup *group, t_object *view,
                                                 t_atom_long flags);

YOL_END_C

#endif
