// Subpatcher inlet and outlet boxes: the box classes "inlet" and "outlet" that give a patcher held
// by a box (an object box's subpatcher, a patcher in a box) its inlets and outlets.
//
// Each inlet box makes one kernel inlet on the patcher object; what arrives there leaves through
// the inlet box's one outlet inside. Each outlet box makes one kernel outlet on the patcher object,
// fed by the outlet box's one inlet. The holding box shows the patcher object's inlets and outlets,
// kept ordered left to right by the patching x of the boxes that made them:
//
//   inlet boxes at x 200, 50, 120  ->  the holding box's inlets 3, 1, 2
//   moving the box at 200 to x 10  ->  it becomes inlet 1; cords on the holding box are renumbered
//
// A patcher that is in no box still has working inlet and outlet boxes; they number 0 and show
// "i" or "o". Drawing belongs to the views: "paint" keeps the numbers up to date and describes
// the picture (jsubpatch_drawing), which the graphics layer draws.
//
// Old patcher text gives the comment first through the object maker ("comlet"), then the box
// ("inlet x y size"): the comment waits for the next inlet or outlet box.
#ifndef YOL_JSUBPATCH_H
#define YOL_JSUBPATCH_H

#include "yol/ext_inlet.h"
#include "yol/ext_mess.h"
#include "yol/ext_outlet.h"
#include "yol/ext_string.h"
#include "yol/jbox.h"
#include "yol/jgraphics_types.h"

YOL_BEGIN_C

struct _dictionary;
struct _patcherview;

// ---- Records ---------------------------------------------------------------------------------------

// "inlet": the box is its own object.
typedef struct _jinlet {
  t_jbox j_box;           // box header
  t_inlet *j_inlet;       // attribute "inlet": the kernel inlet made on the patcher object
  t_string *j_comment;    // attribute "comment"; empty when made
  t_object *j_patcher;    // the patcher the box lives in
  t_atom_long j_lastnum;  // the number drawn last (0 when made)
} t_jinlet;

// "outlet": the same, with the kernel outlet made on the patcher object.
typedef struct _joutlet {
  t_jbox j_box;
  t_outlet *j_outlet;  // attribute "outlet"
  t_string *j_comment;
  t_object *j_patcher;
  t_atom_long j_lastnum;
} t_joutlet;

// Creation flags of both classes: no border, inlets drawn last, grows in height.
#define JSUBPATCH_CREATE_FLAGS 38L

// ---- Set-up ----------------------------------------------------------------------------------------

// Registers "inlet" and "outlet" in the box namespace and the object maker's "comlet". Once; safe
// to call again. After jpatcher_classinit and jbox_classinit.
void jsubpatch_classinit(void);
void jinlet_initclass(void);
void joutlet_initclass(void);

// ---- Life ------------------------------------------------------------------------------------------

// Constructors (the atoms carry the box dictionary, which names the patcher under "#P"): the box,
// or null without a dictionary, a patcher, or memory.
void *jinlet_new(t_symbol *s, t_atom_long argc, t_atom *argv);
void *joutlet_new(t_symbol *s, t_atom_long argc, t_atom *argv);
// Free methods: the kernel end is taken off the patcher object (with every cord of the holding
// box's patcher that used it, the holding box's inlets or outlets gathered again), then the box.
void jinlet_free(t_jinlet *x);
void joutlet_free(t_joutlet *x);

// ---- Holding box -----------------------------------------------------------------------------------

// "imbed": adds the kernel end to the holding box in x order (its patcher object must be the box's
// object; nothing otherwise).
void jinlet_imbed(t_jinlet *x, t_object *holder);
void joutlet_imbed(t_joutlet *x, t_object *holder);
// The 1-based number of the box's inlet (outlet) on the holding box; 0 when the patcher is in no
// box or the end is not found there.
t_atom_long jinlet_getindex(t_jinlet *x);
t_atom_long joutlet_getindex(t_joutlet *x);
// Places the kernel end of an inlet or outlet box again after its patching rectangle changed
// (the box's "notify" does it for attribute changes); nothing for other boxes.
void jsubpatch_boxmoved(t_jbox *box);

// ---- Messages --------------------------------------------------------------------------------------

// "assist": the comment in double quotes, else the class's standard text (either io, any index).
void jinlet_assist(t_jinlet *x, void *b, t_atom_long io, t_atom_long index, char *dst);
void joutlet_assist(t_joutlet *x, void *b, t_atom_long io, t_atom_long index, char *dst);
// "stdargs" (box dictionary, class name, x y size): "patching_rect" x y size size, and the pending
// old comment as "comment". A null dictionary still consumes the pending comment.
void *jsubpatch_stdargs(struct _dictionary *d, t_symbol *s, t_atom_long argc, t_atom *argv);
// "comlet" (object maker): keeps the atoms as the pending old comment; makes no object (null).
void *comlet_new(t_symbol *s, t_atom_long argc, t_atom *argv);
// The pending old comment as text (a new block, sysmem_freeptr), or null when there is none. The
// comment stays pending.
char *comlet_pendingtext(void);

// ---- Drawing ---------------------------------------------------------------------------------------

// What one inlet or outlet box shows in a rectangle of width w and height h. The squares and the
// stem are in a unit square (the drawing is scaled by w and h); the label rectangle is in pixels.
typedef struct _jsubpatch_drawing {
  t_rect d_outer;  // (0, 0, 1, 1), radii 0.3
  double d_outerradius;
  t_jrgba d_outercolor;  // grey 164/255
  t_rect d_inner;        // (0.2, 0.2, 0.6, 0.6), radii 0.2
  double d_innerradius;
  t_rect d_stem;          // top to centre (inlet box), centre to bottom (outlet box)
  t_jrgba d_fillcolor;    // inner square and stem
  t_atom_long d_haslabel;        // 1 when w is at least 14
  char d_label[16];       // the number, or "i" / "o" for 0
  t_symbol *d_fontname;   // "Arial", bold, plain slant
  double d_fontsize;      // w * 0.45
  t_rect d_labelrect;     // (w * 0.2, w * 0.2, w * 0.6, w * 0.6)
  t_atom_long d_justification;   // 36: centred across and down
  t_jrgba d_textcolor;    // white
  t_jrgba d_textbgcolor;  // the outer grey (inlet box), the fill colour (outlet box)
} t_jsubpatch_drawing;

// Describes the box (an "inlet" or "outlet" box) for number n in a w by h rectangle. 0, or -1 for
// another box or a null output.
t_yol_err jsubpatch_drawing(t_jbox *box, t_atom_long n, double w, double h, t_jsubpatch_drawing *out);
// What draws a description in a view's drawing context, the box's rectangle of width w and height
// h at its origin; the user-interface library installs it at start-up (without one nothing is drawn).
typedef void (*t_jsubpatch_painter)(t_object *view, double w, double h, const t_jsubpatch_drawing *d);
void jsubpatch_setpainter(t_jsubpatch_painter painter);
// "paint": refreshes the number (the peers are redrawn when it changed) and draws in the view.
void jinlet_paint(t_jinlet *x, struct _patcherview *view);
void joutlet_paint(t_joutlet *x, struct _patcherview *view);

YOL_END_C

#endif
