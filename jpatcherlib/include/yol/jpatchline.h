// Patch cords: the document object for one connection from an outlet of a source box to an inlet
// of a destination box (class "jpatchline", nobox namespace).
//
// A cord owns the kernel connection between the two objects, its shape (midpoints between the
// outlet and the inlet), its look and its entry in the patcher file. The patcher makes cords from
// dictionaries or connect messages, keeps them in its cord list and frees them.
//
//   t_atom av[5];                           // patcher, source box, outlet, destination box, inlet
//   atom_setobj(av, patcher); atom_setobj(av + 1, src); atom_setlong(av + 2, 0);
//   atom_setobj(av + 3, dst); atom_setlong(av + 4, 1);
//   t_jpatchline *l = (t_jpatchline *)object_new_typed(gensym("nobox"), gensym("jpatchline"), 5, av);
#ifndef YOL_JPATCHLINE_H
#define YOL_JPATCHLINE_H

#include "yol/ext_mess.h"
#include "yol/ext_outlet.h"
#include "yol/jgraphics_types.h"

YOL_BEGIN_C

struct _dictionary;

// The midpoint block: count points in use out of capacity, in patcher coordinates.
typedef struct _jpatchline_midpoints {
  t_int32 count;
  t_int32 capacity;
  t_pt points[1];  // capacity points (allocated with the block)
} t_jpatchline_midpoints;

enum {
  JPATCHLINE_MIDPOINTS_INITIAL = 10,  // capacity of a new cord's block
  JPATCHLINE_MIDPOINTS_GROW = 20,     // points added when an insertion finds the block full
  JPATCHLINE_MIDPOINTS_MAXVALUES = 1024,  // values of the "midpoints" attribute
  JPATCHLINE_STRAIGHTTHRESH_DEFAULT = 6,
  JPATCHLINE_DRAWMARGIN = 4  // canvas units around a cord's points that its drawing may reach
};

typedef struct _jpatchline {
  t_object l_ob;                        // kernel object header
  t_object *l_patcher;                  // owning patcher (t_jpatcher)
  t_object *l_box1;                     // source box ("box1")
  t_int32 l_outletnum;                  // 0-based outlet index on the source box ("outletnum")
  t_outlet *l_outlet;                   // kernel outlet plugged into ("outlet"); null while unplugged
  t_object *l_box2;                     // destination box ("box2"); null while pending
  t_object *l_wiretap;                  // watchpoint object ("wiretap"), or null
  t_int32 l_inletnum;                   // 0-based inlet index on the destination box ("inletnum")
  void *l_inlet;                        // kernel inlet or receiving object ("inlet"); null while unplugged
  t_jpatchline_midpoints *l_midpoints;  // midpoint block
  void *l_path;                         // cached drawing path or null; dropped on every change
  t_rect l_bounds;                      // path bounds plus the drawing margin
  void *l_paintmethod;                  // paint-method record for the outlet's message type, or null
  void *l_routing;                      // obstacle lists while a lineup runs, else null
  t_jrgba l_color;                      // the cord's own colour ("color")
  t_uint8 l_plugged;                    // 1 while the kernel connection exists
  t_uint8 l_straightstart;              // the first midpoint is held at the outlet's x
  t_uint8 l_straightend;                // the last midpoint is held at the inlet's x
  t_uint8 l_hidden;                     // "hidden"
  t_uint8 l_pulsating;                  // message-trace highlight on
  t_int8 l_pulsephase;                  // animation step of the highlight
  t_uint8 l_customcolor;                // 1 when the colour differs from the patcher's default
  t_uint8 l_probing;                    // 1 between "startprobe" and "endprobe"
  t_int8 l_straightthresh;              // snapping distance in pixels ("straightthresh")
} t_jpatchline;

// ---- Making, plugging and freeing ----------------------------------------------------------------

// The class's constructor (gimme): (patcher, cord dictionary) or (patcher, source box, outlet,
// destination box, inlet). Null, with the error posted, when the cord cannot be made.
t_jpatchline *jpatchline_new(t_symbol *s, t_atom_long argc, t_atom *argv);
void jpatchline_free(t_jpatchline *x);
// Attaches the destination ("completeconnection"): 0, or -1 (already completed, index out of range,
// connection refused).
t_atom_long jpatchline_completeconnection(t_jpatchline *x, t_object *box, t_atom_long inlet);
// Connects the kernel ends: 0, or -1 (end missing, connection refused); unplug removes them.
t_atom_long jpatchline_plugin(t_jpatchline *x);
void jpatchline_unplug(t_jpatchline *x);
// Re-reads the end indexes after a box's inlets or outlets were reordered.
void jpatchline_updateinletnum(t_jpatchline *x);
void jpatchline_updateoutletnum(t_jpatchline *x);

// ---- Shape ---------------------------------------------------------------------------------------

// Drops the cached path and tells the patcher's views "linechanged".
void jpatchline_notifychanged(t_jpatchline *x);
// The outlet and inlet points in patcher coordinates; the end point is -1 while pending.
void jpatchline_getstartpoint(t_jpatchline *x, double *px, double *py);
t_atom_long jpatchline_getendpoint(t_jpatchline *x, double *px, double *py);
t_atom_long jpatchline_insertsegment(t_jpatchline *x, t_atom_long index, double px, double py);
t_atom_long jpatchline_removesegment(t_jpatchline *x, t_atom_long index);
t_atom_long jpatchline_setmidpoint(t_jpatchline *x, t_atom_long index, double px, double py);
t_atom_long jpatchline_offsetmidpoints(t_jpatchline *x, double dx, double dy);
// Replaces the midpoints by count / 2 points x1 y1 x2 y2 ... (offset by the patcher's paste offset).
t_atom_long jpatchline_setmidpoints(t_jpatchline *x, t_atom_long count, const double *values);
// Holds the first / last midpoint at the start / end x when straight start / end is set.
void jpatchline_dostraighten(t_jpatchline *x, t_atom_long notify);
// Lines the cord up around the boxes of its patcher ("lineup", "cleanup"): the midpoints become the
// corners of a route that leaves the outlet straight down, enters the inlet from above and turns as
// seldom as it can. 0, or -1 (a pending cord, no route found: the midpoints stay).
t_atom_long jpatchline_lineup(t_jpatchline *x);
// The canvas rectangle a cord draws in ("getbounds"): the span of its points (a cord still being
// drawn ends at its last corner) moved by half a unit, as its path runs, and grown on every side by
// JPATCHLINE_DRAWMARGIN, the widest line a cord draws (a pulse's 4 units). 0, or -1 for a null rect.
t_atom_long jpatchline_getbounds(t_jpatchline *x, t_rect *r);
// What "paint" (view, selected) draws with, which the user-interface library installs: the cord
// into the view's current drawing context. Null (a display-free program): "paint" does nothing.
typedef void (*t_jpatchline_paintfn)(t_jpatchline *x, t_object *view, t_atom_long selected);
void jpatchline_setpaintfn(t_jpatchline_paintfn fn);
// The index of the first segment meeting the rectangle, or -1.
t_atom_long jpatchline_hittest_rect(t_jpatchline *x, double rx, double ry, double rw, double rh);

// ---- Look and type -------------------------------------------------------------------------------

// The message-type symbol of the cord's source (followed out through subpatcher inlets), or null.
t_symbol *jpatchline_gettype(t_jpatchline *x);
void jpatchline_sethidden(t_jpatchline *x, t_atom_long hidden);

// ---- File entry ----------------------------------------------------------------------------------

// Writes the cord entry ("source", "destination", "hidden", ...) into the dictionary.
t_atom_long jpatchline_appendtodictionary(t_jpatchline *x, struct _dictionary *d);

YOL_END_C

#endif
