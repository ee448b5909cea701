// The box header: the record that begins every box of a patcher (object boxes, message boxes,
// user-interface objects, placeholders ...), directly after the kernel object header, and the box
// functions every box class shares: construction from the box dictionary, readiness and freeing,
// the link between a box and the object it stands for, the box text, redraw marking, stacking
// order, the common attributes and the saved box entry, geometry, hit testing, inlets and outlets.
//
// A user-interface class registers with jbox_initclass and builds its boxes like this:
//
//   void *mybox_new(t_symbol *s, t_atom_long argc, t_atom *argv) {  // (patcher [, box dictionary])
//     t_mybox *x = (t_mybox *)object_alloc(s_mybox_class);
//     jbox_new(&x->b, JBOX_DRAWFIRSTIN | JBOX_GROWY, argc, argv);
//     x->b.b_firstin = (t_object *)x;  // the box stands for itself
//     outlet_new(x, nullptr);
//     jbox_ready(&x->b);
//     return x;
//   }
//   void mybox_free(t_mybox *x) { jbox_free(&x->b); }
//
// Drawing belongs to the views; everything here runs without a display.
#ifndef YOL_JBOX_H
#define YOL_JBOX_H

#include "yol/ext_atombuf.h"
#include "yol/ext_mess.h"
#include "yol/jgraphics_types.h"

YOL_BEGIN_C

struct _dictionary;
struct _textfield;
struct _patcherview;
struct _jpatcher;
struct hashtab;

// ---- The record -------------------------------------------------------------------------------------

typedef struct _jbox {
  t_object b_ob;                     // kernel header; its inlet and outlet words are the visible ones
  struct hashtab *b_obex;            // object-extension table (every box class's extension offset)
  struct _jpatcher *b_patcher;       // owning patcher; never changes
  t_rect b_patching_rect;            // "patching_rect"
  t_rect b_presentation_rect;        // "presentation_rect"; 0 0 0 0 outside the presentation layout
  t_symbol *b_name;                  // "varname": scripting name, unique within the patcher
  t_symbol *b_id;                    // "id": box id "obj-N", unique within the patcher
  t_object *b_firstin;               // the object the box stands for (the box itself for a UI box)
  struct _textfield *b_textfield;    // the editable text (creation flag 11); owned
  t_symbol *b_fontname;              // "fontname"
  double b_fontsize;                 // "fontsize"
  char *b_hint;                      // hint text, owned, or null
  t_jrgba b_color;                   // "color"
  t_atombuf *b_binbuf;               // the box text as atoms (creation flag 14), owned, or null
  t_atom_long b_mark;                       // working mark of one patcher-wide operation
  t_int8 b_redrawpending;            // 0 nothing pending, 2 full redraw pending
  t_uint8 b_hidden;                  // "hidden": hide on lock
  t_uint8 b_canhilite;
  t_uint8 b_background;              // in the background section of the stacking order
  t_uint8 b_ignoreclick;
  t_uint8 b_bogus;                   // a placeholder
  t_uint8 b_drawfirstin;             // the object's own leftmost inlet exists and is shown
  t_uint8 b_outline;                 // the border is drawn
  t_uint8 b_growy;
  t_uint8 b_growboth;
  t_uint8 b_nogrow;
  t_uint8 b_drawinlast;
  t_uint8 b_reserved;                // creation flag 10, stored only
  t_uint8 b_mousedragdelta;
  t_uint8 b_presentation;            // in the presentation layout
  t_uint8 b_drawiolocked;            // inlets and outlets drawn in locked views too
  t_uint8 b_draghover;               // a drag is over the box
  t_uint8 b_drawbackground;          // fill with the drawing parameters' fill colour first
  t_uint8 b_hinttrack;
  t_uint8 b_fontface;                // 0 regular, 1 bold, 2 italic, 3 bold italic
  char *b_annotation;                // owned, or null
  t_uint8 b_opaque;
  t_uint8 b_useimagebuffer;
  t_uint8 b_inspectbox;              // the inspector shows the box itself, not its object
  t_uint8 b_editactive;
  t_symbol *b_prototypename;         // "prototypename"
  struct _patcherview *b_dropview;   // view of a drop in progress onto the box, or null
} t_jbox;

// Creation flags of jbox_new (bit numbers shared with the class flags of jbox_initclass).
enum {
  JBOX_DRAWFIRSTIN = 1 << 0,     // the object's own leftmost inlet is shown
  JBOX_NOOUTLINE = 1 << 1,       // no border
  JBOX_DRAWINLAST = 1 << 2,
  JBOX_UNUSED3 = 1 << 3,         // no effect in jbox_new
  JBOX_NOGROW = 1 << 4,
  JBOX_GROWY = 1 << 5,
  JBOX_GROWBOTH = 1 << 6,
  JBOX_IGNORECLICK = 1 << 7,     // class flag: "ignoreclick" read-only, default 1
  JBOX_CANHILITE = 1 << 8,
  JBOX_BACKGROUND = 1 << 9,
  JBOX_RESERVED = 1 << 10,       // stored only
  JBOX_TEXTFIELD = 1 << 11,      // a text field; class flag: font attributes and text methods
  JBOX_MOUSEDRAGDELTA = 1 << 12,
  JBOX_COLOR = 1 << 13,          // class flag: the "color" attribute
  JBOX_TEXTBUFFER = 1 << 14,     // an empty text buffer
  JBOX_DRAWIOLOCKED = 1 << 15,   // inlets and outlets drawn in locked views too
  JBOX_FILLBACKGROUND = 1 << 16,
  JBOX_INSPECTBOX = 1 << 17,     // the inspector shows the box itself
  JBOX_FONTATTR = 1 << 18,       // class flag: font attributes without a text field
  JBOX_FIXWIDTH = 1 << 19        // class flag: the "bfixwidth" message
};

// The flag word bit 28 of an attribute: the kernel's generic dictionary pass skips it.
#define JBOX_ATTR_FLAG_BOXATTR 0x10000000L

// Drawing parameters of one box in one view.
typedef struct _jboxdrawparams {
  float d_inletheight;
  float d_inletoffset;
  float d_outletheight;
  float d_outletoffset;
  float d_fifth;          // left as the caller passed it; a class's "getdrawparams" may set it
  float d_cornersize;
  float d_borderthickness;
  t_jrgba d_bordercolor;
  t_jrgba d_boxfillcolor;
} t_jboxdrawparams;

// Hit-test results of jbox_hittest.
enum { JBOX_HIT_NONE = 0, JBOX_HIT_BODY = 1, JBOX_HIT_INLET = 2, JBOX_HIT_OUTLET = 3 };

// The last box that became ready (jbox_ready).
extern t_jbox *g_yol_newest_box;

// ---- Class set-up and life ----------------------------------------------------------------------------

// Gives a box class the common attributes and methods (call once while registering the class).
void jbox_initclass(t_class *c, t_atom_long flags);
// Called once by a box class's constructor right after allocation: (patcher [, box dictionary]),
// or for a dictionary-constructed class one object atom holding the box dictionary (patcher under
// "#P"). 0, or -1 (nothing of the patcher touched) when no patcher is given.
t_yol_err jbox_new(t_jbox *box, t_atom_long flags, t_atom_long argc, t_atom *argv);
// At the end of the constructor: frozen attributes, inlets and outlets, size rules, "newobject".
t_yol_err jbox_ready(t_jbox *box);
// Called by the class's free method before it frees its own parts.
void jbox_free(t_jbox *box);
// A box class's "notify" hands on here: a change of a "paint" attribute of the box redraws it.
t_yol_err jbox_notify(t_jbox *box, t_symbol *s, t_symbol *msg, void *sender, void *data);

// ---- Object, text, redraw ---------------------------------------------------------------------------

// The object box's object (null unbinds).
void jbox_setinlet(t_jbox *box, t_object *object);
void jbox_iosetup(t_jbox *box, t_object *object);
void jbox_settext(t_jbox *box, const char *text);
void jbox_updatetextfield(t_jbox *box);
// lock nonzero: the text buffer is read inside the global critical region.
void jbox_updatetextfield_safe(t_jbox *box, t_atom_long lock);
void jbox_redraw(t_jbox *box);
// Redraws every other box of the patcher with the same class.
void jbox_redrawpeers(t_jbox *box);
// The patcher's redraw pass: "redraw" to each box with a redraw pending, pending cleared.
void jbox_redrawpass(struct _jpatcher *patcher);
void jbox_grabfocus(t_jbox *box);
void jbox_show_caption(t_jbox *box);
void jbox_hide_caption(t_jbox *box);
t_atom_long jbox_get_bogus(t_jbox *box);
void jbox_get_boguscolor(t_jbox *box, t_jrgba *out);
// "replace" to the patcher with (replacement, box).
void jbox_swapme(t_jbox *box, t_object *replacement);
// Announces a change to the patcher's views (the patcher's box notification).
void jbox_boxnotify(t_jbox *box, t_symbol *msg);

// ---- Stacking order (0, or -1 when the box is not in its patcher's list or the move is refused) ----

t_yol_err jbox_bringtofront(t_jbox *box);
t_yol_err jbox_sendtoback(t_jbox *box);
t_yol_err jbox_bringforward(t_jbox *box);
t_yol_err jbox_sendbackward(t_jbox *box);
t_yol_err jbox_orderbefore(t_jbox *box, t_jbox *other);
t_yol_err jbox_orderafter(t_jbox *box, t_jbox *other);
t_yol_err jbox_orderincrement(t_jbox *box);
t_yol_err jbox_orderdecrement(t_jbox *box);
t_atom_long jbox_canmoveforward(t_jbox *box);
t_atom_long jbox_canmovebackward(t_jbox *box);

// ---- Common attributes and the saved box entry ------------------------------------------------------
//
// The box colour table and the other one-property accessors are in jpatcher_api.h.

// The object of a box: the object field, or the box itself when it is null (attribute "object").
t_object *jbox_get_object(t_object *box);
// Hint and annotation texts (copied; null or "" clears). The getters answer null when there is none.
const char *jbox_get_hintstring(t_object *box);
void jbox_set_hintstring(t_object *box, const char *s);
const char *jbox_get_annotation(t_object *box);
void jbox_set_annotation(t_object *box, const char *s);

// The scripting name (a taken name becomes "name[N]"); "" clears it.
void jbox_setname(t_jbox *box, t_symbol *name);
void jbox_setcolor(t_jbox *box, const t_jrgba *color);
void jbox_getcolor(t_jbox *box, t_jrgba *color);
// "color" setter semantics on a list of atoms: 0, or -1 for exactly two atoms or none.
t_yol_err jbox_setcolor_atoms(t_jbox *box, t_atom_long argc, t_atom *argv);
// The class description of the box's object.
t_symbol *jbox_get_description(t_jbox *box);
// Writes the saved box entry into the dictionary (nothing for a null dictionary). 0.
t_yol_err jbox_appendtodictionary(t_jbox *box, struct _dictionary *d);
// 1 when the box's attribute holds its default value.
t_atom_long jbox_isdefaultattribute(t_jbox *box, t_symbol *name);
// The names of the attributes of a box class in the order they were added (jbox_initclass first,
// then the class's own); the array is the class's own, *count entries, valid until the class gains
// another attribute. Null for a class never seen.
t_symbol **jbox_classattrorder(t_class *c, t_atom_long *count);

// ---- Geometry, hit testing, inlets and outlets ------------------------------------------------------

// which: gensym("patching_rect") or gensym("presentation_rect"); other symbols are ignored.
void jbox_getrect(t_jbox *box, t_symbol *which, t_rect *out);
void jbox_setrect(t_jbox *box, t_symbol *which, double x, double y, double width, double height);
void jbox_checksize(t_jbox *box, t_symbol *which, t_rect *rect);
void jbox_validaterects(t_jbox *box);
// 0 or 1 joins / leaves the presentation layout.
void jbox_setpresentation(t_jbox *box, t_atom_long on);
// -1 when the box is hidden in that view, else 0.
t_atom_long jbox_hiddenforview(t_jbox *box, struct _patcherview *view);
t_atom_long jbox_intersectsrect(t_jbox *box, t_symbol *which, const t_rect *r);
t_atom_long jbox_intersectspt(t_jbox *box, t_symbol *which, const t_pt *p);
// The rectangle a message's arguments name; an object atom (a view) is stored in *view.
t_symbol *jbox_whichviewrect(t_jbox *box, t_atom_long argc, t_atom *argv, struct _patcherview **view);
t_yol_err jbox_getdrawparams(t_jbox *box, struct _patcherview *view, t_jboxdrawparams *params);
t_atom_long jbox_numinlets(t_jbox *box);
t_atom_long jbox_numoutlets(t_jbox *box);
// The nth visible inlet (with drawfirstin inlet 0 is the box's object) or outlet; null past the end.
void *jbox_getinlet(t_jbox *box, t_atom_long n);
void *jbox_getoutlet(t_jbox *box, t_atom_long n);
// Position in the chain plus 1, or 0.
t_atom_long jbox_getinletindex(t_jbox *box, void *inlet);
t_atom_long jbox_getoutletindex(t_jbox *box, void *outlet);
// Gathers the visible inlets and outlets from the object and places them; "inletoutlet".
void jbox_io(t_jbox *box);
// The mark's rectangle relative to the box's top left; 0, or -1 (no box, no mark, index too large).
t_yol_err jbox_ioplacement(t_jbox *box, struct _patcherview *view, t_atom_long index, t_rect *mark, double *corner,
                           t_atom_long outlet);
// Nonzero on a hit; *result JBOX_HIT_*, *index the inlet or outlet number. Null view: unlocked
// patching view.
t_atom_long jbox_hittest(t_jbox *box, struct _patcherview *view, t_pt pt, t_atom_long *result, t_atom_long *index);
void jbox_set_to_defaultsize(t_jbox *box, t_symbol *s, t_atom_long argc, t_atom *argv);

YOL_END_C

#endif
