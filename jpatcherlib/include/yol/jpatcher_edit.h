// Editing a patcher: cords from messages, box and cord notifications, moving, sizing, scaling and
// restacking boxes, box names, the log of new boxes, sending to boxes, redraws, and the order in
// which an outlet feeds the inlets it is connected to.
//
// Most of these are the patcher's own messages ("connect", "moveboxes", "bringtofront" ...), whose
// methods are declared here; the rest are direct calls used by scripting, the editing controller
// and the views.
//
//   t_atom av[4];
//   atom_setlong(av, 0); atom_setlong(av + 1, 0); atom_setlong(av + 2, 1); atom_setlong(av + 3, 0);
//   object_method_typed(patcher, gensym("connect"), 4, av, NULL);   // box 0 outlet 0 -> box 1 inlet 0
//
// Boxes are named in messages by box references: a symbol is a box id ("obj-3"); an object atom is
// the box itself or a moniker dictionary ({"type": "jbox", "id": ...} or {"type": "jpatchline",
// "box1", "box2", "outletnum", "inletnum"}).
//
// An outlet's connections are kept sorted by where the receiving inlets sit: right to left, and at
// one horizontal place bottom to top, so a send reaches the rightmost receiver first.
#ifndef YOL_JPATCHER_EDIT_H
#define YOL_JPATCHER_EDIT_H

#include "yol/ext_mess.h"
#include "yol/ext_inlet.h"
#include "yol/ext_outlet.h"

YOL_BEGIN_C

// ---- Transactions ----------------------------------------------------------------------------------
// Every edit below that changes the document runs between these two calls, named after the edit. The
// editing controller fills them in; until then they do nothing.
void jpatcher_edit_begin(t_object *p, t_symbol *name);
void jpatcher_edit_end(t_object *p, t_symbol *name);

// ---- Box references and marks ----------------------------------------------------------------------

// The box a reference names (see above), or null. A "jbox" moniker with a non-zero "isfirstin" gives
// the box's object; a "jpatchline" moniker gives the cord.
t_object *jpatcher_resolveboxref(t_object *p, const t_atom *a);
// The cord a "jpatchline" moniker names, or null.
t_object *jpatcher_resolvelineref(t_object *p, const t_atom *a);
void jpatcher_box_marktemp(t_object *p, t_atom_long argc, t_atom *argv);
void jpatcher_patchline_marktemp(t_object *p, t_atom_long argc, t_atom *argv);
void jpatcher_box_cleartemp(t_object *p);

// ---- Cords -----------------------------------------------------------------------------------------

// "connect" source outlet destination inlet [colour]: source and destination are box-list positions
// or boxes. A negative colour makes a hidden cord. 0, or -1 (bad arguments, posted; an existing or
// refused cord).
t_atom_long jpatcher_connect(t_object *p, t_symbol *s, t_atom_long argc, t_atom *argv);
// Makes the cord; colour c (non-zero) is box colour c - 2 (else white). 0, or -1 when the cord exists
// already or cannot be made.
t_atom_long jpatcher_connectobj(t_object *p, t_object *src, t_atom_long outlet, t_object *dst, t_atom_long inlet,
                                t_atom_long ignored, t_atom_long color, t_atom_long hidden);
// "fasten" source outlet destination inlet x1 y1 ...: a visible uncoloured cord with midpoints.
t_atom_long jpatcher_fasten(t_object *p, t_symbol *s, t_atom_long argc, t_atom *argv);
// "disconnect" source outlet destination inlet (boxes). -1 while the message debugger is paused.
t_atom_long jpatcher_disconnect(t_object *p, t_symbol *s, t_atom_long argc, t_atom *argv);
// The cord made most recently by "connect", or null.
t_object *jpatcher_get_lastconnected(t_object *p);

// ---- Notifications ---------------------------------------------------------------------------------

// Tells the views (and the name table, the new-box log and the cords) that something happened to
// the box: "free", "varname_set", "varname_unset", "patching_rect", ...
void jpatcher_boxnotify(t_object *p, t_object *box, t_symbol *msg);
void jpatcher_linenotify(t_object *p, t_object *line, t_symbol *msg);
void jpatcher_viewnotify(t_object *p, t_object *view, t_symbol *msg);  // does nothing
// "deleteobj": notifies "free", then frees the box.
void jpatcher_deleteobj(t_object *p, t_object *box);
// "remove" box references...: frees each box. -1 without atoms or while the debugger is paused.
t_atom_long jpatcher_remove(t_object *p, t_symbol *s, t_atom_long argc, t_atom *argv);
t_atom_long jpatcher_grabfocus(t_object *p, t_symbol *s, t_atom_long argc, t_atom *argv);
// The patcher's "notify" method: defaults, inspector changes and the views' selection tinge.
// "defaultvaluechanged" from the defaults object carries a t_defaultchange (yol/ext_defaults.h): the
// patcher and its boxes of that class still holding the old default take the new one.
t_yol_err jpatcher_notify(t_object *p, t_symbol *s, t_symbol *msg, void *sender, void *data);

// ---- Moving, sizing, scaling -----------------------------------------------------------------------

// Offsets the x and y (movebox) or width and height (sizebox) of the named rectangle attribute.
t_yol_err jpatcher_movebox(t_object *p, t_object *box, t_symbol *attr, double dx, double dy);
t_yol_err jpatcher_sizebox(t_object *p, t_object *box, t_symbol *attr, double dx, double dy);
// "moveboxes" / "sizeboxes" attribute dx dy box references...; -1 with fewer than 4 atoms. Cords
// between moved boxes keep their shape.
t_atom_long jpatcher_moveboxes(t_object *p, t_symbol *s, t_atom_long argc, t_atom *argv);
t_atom_long jpatcher_sizeboxes(t_object *p, t_symbol *s, t_atom_long argc, t_atom *argv);
// Scales every box's rectangles (or font sizes) to the factor, clamped to 1 ... 10, relative to
// the current scale.
void jpatcher_scale(t_object *p, double factor);
void jpatcher_scalefonts(t_object *p, double factor);

// ---- Stacking order and background -------------------------------------------------------------------
// Each takes box references; the moved boxes keep their order among themselves.

t_atom_long jpatcher_bringtofront(t_object *p, t_symbol *s, t_atom_long argc, t_atom *argv);
t_atom_long jpatcher_bringforward(t_object *p, t_symbol *s, t_atom_long argc, t_atom *argv);
t_atom_long jpatcher_sendtoback(t_object *p, t_symbol *s, t_atom_long argc, t_atom *argv);
t_atom_long jpatcher_sendbackward(t_object *p, t_symbol *s, t_atom_long argc, t_atom *argv);
t_atom_long jpatcher_includebg(t_object *p, t_symbol *s, t_atom_long argc, t_atom *argv);
t_atom_long jpatcher_excludebg(t_object *p, t_symbol *s, t_atom_long argc, t_atom *argv);

// ---- Box names and the new-box log -----------------------------------------------------------------

void jpatcher_deleteboxname(t_object *p, t_object *box);
// Gives the box the name, taking it from another box that has it.
void jpatcher_forceboxname(t_object *p, t_object *box, t_symbol *name);
void jpatcher_beginlognewobjects(t_object *p);
// A new array of the logged boxes (the caller frees it). -1 for a null argument or an empty log.
t_yol_err jpatcher_getnewobjects(t_object *p, t_atom_long *argc, t_atom **argv);
void jpatcher_endlognewobjects(t_object *p);

// ---- Lookups and sending ---------------------------------------------------------------------------

// Every cord that starts or ends at one of the boxes (box atoms), as a new array of object atoms
// in cord-list order. 0, or -1 for a null output.
t_yol_err jpatcher_getsemiconnectedlines(t_object *p, t_atom_long argc, t_atom *argv, t_atom_long *linec,
                                         t_atom **linev);
// The box holding the object (its "#B"), or null.
t_object *jpatcher_getjboxfromobj(t_object *p, t_object *obj);
// Sends the atoms to the box (sendbox) or to its object (sendobj): a long or float alone as "int"
// or "float", a number and more as "list", a symbol as the selector.
void jpatcher_sendbox(t_object *p, t_object *box, t_atom_long argc, t_atom *argv);
void jpatcher_sendobj(t_object *p, t_object *box, t_atom_long argc, t_atom *argv);
void jpatcher_addboxlistener(t_object *p, t_object *listener);
void jpatcher_removeboxlistener(t_object *p, t_object *listener);

// ---- Redraw, background and hidden creation --------------------------------------------------------

void jpatcher_redraw(t_object *p);      // the views are told "redraw" (deferred)
void jpatcher_redrawqfn(t_object *p);   // the redraw element: each box with a redraw pending
t_atom_long jpatcher_brgba(t_object *p, t_symbol *s, t_atom_long argc, t_atom *argv);
t_atom_long jpatcher_brgb(t_object *p, t_symbol *s, t_atom_long argc, t_atom *argv);
typedef void (*t_jpatcher_linefn)(t_object *line, void *a, void *b, void *c);
void jpatcher_applytolines(t_object *p, t_jpatcher_linefn fn, void *a, void *b, void *c);
// "hidden" message...: sends the patcher the message with new boxes and cords made hidden.
t_atom_long jpatcher_hidden(t_object *p, t_symbol *s, t_atom_long argc, t_atom *argv);

// ---- Connection order and connectability -----------------------------------------------------------

// Sorts the outlet's connections by their receivers' places in the box's patcher.
void jbox_sort_outlet(t_object *box, t_outlet *outlet);
// -1 when outlet `outlet` of source may be connected to inlet `inlet` of destination (any inlet
// when negative), else 0. A box never connects to itself.
t_atom_long jbox_outletcanconnecttoinlet(t_object *destination, t_object *source, t_atom_long outlet,
                                         t_atom_long inlet);
t_atom_long jbox_outletcanconnect(t_object *destination, t_object *source, t_atom_long outlet);
// A subpatcher's new proxy inlet or outlet: refresh the box's chains and place the record in order.
void jbox_inlet(t_object *box, t_inlet *inlet);
void jbox_outlet(t_object *box, t_outlet *outlet);
// Relinks the record in its object's chain by the places of the inlet (outlet) boxes inside the
// subpatcher, renumbers the cords at the box and redraws it.
void jbox_moveinlet(t_object *box, t_inlet *inlet);
void jbox_moveoutlet(t_object *box, t_outlet *outlet);
// Per-cord functions for jpatcher_applytolines; `a` is the object atom's object (an inlet, an
// outlet or a box).
void jpatchline_freeifinlet(t_object *line, void *inlet, void *, void *);
void jpatchline_freeifoutlet(t_object *line, void *outlet, void *, void *);
void jpatchline_renumberinletifbox(t_object *line, void *box, void *, void *);
void jpatchline_renumberoutletifbox(t_object *line, void *box, void *, void *);

// ---- Settings mirrored from the application ----------------------------------------------------------

// The "autocompletion" preference ("Object Box Autocompletion", on at first), which the model reads.
void jpatcher_api_setautocompletion(t_atom_long on);
t_atom_long jpatcher_api_getautocompletion(void);

YOL_END_C

#endif
