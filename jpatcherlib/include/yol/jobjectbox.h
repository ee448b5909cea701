// Object boxes ("newobj", alias "newex"), placeholders ("jbogus" for an object box whose text makes
// nothing, "juibogus" for a box entry whose class is missing here), and the box text operations
// every text box shares (fitting the width to the text or a line count, font setters).
//
// An object box holds the object its text makes through the object maker:
//
//   t_dictionary *d = dictionary_new();
//   dictionary_appendstring(d, gensym("text"), "+ 5");
//   dictionary_appendobject(d, gensym("#P"), patcher);
//   t_atom a; atom_setobj(&a, d);
//   t_jnewobj *b = (t_jnewobj *)object_new_typed(gensym("box"), gensym("newobj"), 1, &a);
//
// Boxes are normally made by their patcher ("newobject"), which adds "#P" itself.
#ifndef YOL_JOBJECTBOX_H
#define YOL_JOBJECTBOX_H

#include "yol/ext_mess.h"
#include "yol/jbox.h"
#include "yol/jgraphics_types.h"
#include "yol/jtextfield.h"

YOL_BEGIN_C

struct _dictionary;
struct _jgraphics;
struct _patcherview;

// ---- Object box ---------------------------------------------------------------------------------

typedef struct _jnewobj {
  t_jbox j_box;        // box header; its object is what the text made (or a placeholder, or none)
  t_jrgba j_bgcolor;   // "bgcolor"
} t_jnewobj;

// Creation flags the object box passes to jbox_new, and its class flags for jbox_initclass.
#define JNEWOBJ_CREATE_FLAGS 0x5C800L
#define JNEWOBJ_CLASS_FLAGS (0x800L | 0x2000L | 0x80000L)

// The constructor: the atoms carry the box dictionary. The object box, another box (a typed
// user-interface class becomes a box of its own class), or null.
void *jnewobj_new(t_symbol *s, t_atom_long argc, t_atom *argv);
void jnewobj_free(t_jnewobj *x);
// Old-format box message arguments ("newex" / "newobj": x, y, width, font word, text atoms...) as
// box dictionary keys.
void jnewobj_stdargs(struct _dictionary *d, t_symbol *s, t_atom_long argc, t_atom *argv);
// 1 when the first text atom names a user-interface class of the box namespace (case-free).
t_atom_long jnewobj_containsuiobj(t_jbox *box);
// 1 when the first text atom is "p" or "patcher".
t_atom_long jnewobj_containspatcher(t_jbox *box);
// "enter" / "pupdate": re-makes the box from its edited text.
void jnewobj_enter(t_jnewobj *x);
// "jsave": writes the object's saved state into the box dictionary.
void jnewobj_jsave(t_jnewobj *x, struct _dictionary *d);
// "postname": the class name shown for the box.
// The name the console shows for the box: answered, and stored through name when it is given.
t_symbol *jnewobj_postname(t_jnewobj *x, t_symbol **name);
// "autocompletion_query": names of objects that start with the prefix; the caller frees *names
// (sysmem_freeptr). 0.
t_yol_err jnewobj_autocompletion_query(t_jnewobj *x, const char *prefix, t_atom_long *count, t_symbol ***names);

// ---- Comment box ------------------------------------------------------------------------------------
//
// A box that shows its text ("comment"): its text field draws the text in the box's font and
// "textcolor" over the box's "bgcolor" (transparent white at first), without border, inlets or
// outlets; a click does not open its text for editing. Made like any box, from its entry:
//
//   t_dictionary *d = dictionary_sprintf("@yolclass comment @patching_rect 0 0 140 18 @fontname Arial "
//                                        "@fontsize 12.76 @fontface 1 @bgcolor 1. 1. 1. 0.");
//   ... {"box": d} to the patcher's "newobject"; then jbox_settext(box, "text"), and
//   "textcolor" (4 floats) to the box.

typedef struct _jcomment {
  t_jbox c_box;       // box header; its object is the box itself
  t_jrgba c_bgcolor;  // "bgcolor"
} t_jcomment;

#define JCOMMENT_CREATE_FLAGS (JBOX_NOOUTLINE | JBOX_TEXTFIELD | JBOX_FILLBACKGROUND)
#define JCOMMENT_CLASS_FLAGS (JBOX_TEXTFIELD | JBOX_FIXWIDTH)

void *jcomment_new(t_symbol *s, t_atom_long argc, t_atom *argv);
void jcomment_free(t_jcomment *x);

// ---- Placeholders -----------------------------------------------------------------------------------

typedef struct _jbogus {
  t_object b_ob;  // only the kernel header
} t_jbogus;

typedef struct _juibogus {
  t_jbox u_box;          // box header; its object is the box itself
  t_symbol *u_realclass; // "realclass": the class name missing here
} t_juibogus;

#define JUIBOGUS_CREATE_FLAGS 75L

// The placeholder object (what the object maker answers for "jbogus").
void *jbogus_new(void);
// The box's visible inlet of that number, growing the placeholder's proxy inlets up to it; null
// for a negative or too large index (at most JBOGUS_MAXIO inlets or outlets) or a box without
// object.
void *jbogus_makeinlet(t_jbox *box, t_atom_long index);
// The outlet of that number, growing the placeholder's outlets up to it; null as above.
void *jbogus_makeoutlet(t_jbox *box, t_atom_long index);
// The help name of a placeholder object: the first word of its box's text (or what the name table
// knows for it), else "jbogus". buffer holds at least 256 bytes.
void jbogus_helpname(t_jbogus *x, char *buffer);
enum { JBOGUS_MAXIO = 1024 };  // inlets or outlets a placeholder grows to at most

void *juibogus_new(t_symbol *s, t_atom_long argc, t_atom *argv);
void juibogus_free(t_juibogus *x);
// "paint": the frame, the hatching and the fitted "(realclass)" text, drawn in the view by the
// painter the user-interface library installs at start-up (the box's rectangle of width w and
// height h at its origin; without a painter nothing is drawn).
void juibogus_paint(t_juibogus *x, struct _patcherview *view);
typedef void (*t_juibogus_painter)(t_object *view, t_jbox *box, double w, double h, const char *text);
void juibogus_setpainter(t_juibogus_painter painter);
// Every entry of the dictionary, except "arguments", "#P" and those naming an attribute the object
// already has, becomes an instance attribute holding the entry's atoms, saved and marked "bogus".
t_yol_err object_addattrs_fromdictionary(t_object *x, struct _dictionary *d);

// ---- Box text and font fitting (every text box) ---------------------------------------------------
//
// "which" names the rectangle: the symbol "patching_rect" or "presentation_rect" (null: patching).

// Fits the width so that the text takes that many lines (0: automatic).
void jbox_reline(t_jbox *box, t_symbol *which, t_atom_long lines);
// "bfixwidth": fits the width to the text; the arguments name the rectangle or a view.
void jbox_bfixwidth(t_jbox *box, t_symbol *s, t_atom_long argc, t_atom *argv);
// The same for a known rectangle and view (null view: no canvas limit).
void jbox_fixwidth_rect(t_jbox *box, t_symbol *which, struct _patcherview *view);
// The line count of the text in that rectangle and the ratio laid-out width / rectangle width.
void jbox_measuretext(t_jbox *box, t_symbol *which, t_atom_long *lines, double *ratio);
// The inverse of jbox_measuretext after a font change.
void jbox_fontfixwidth(t_jbox *box, t_symbol *which, t_atom_long lines, double ratio);
// Older font message: font number and size, stored without refitting.
void jbox_bfont(t_jbox *box, short size, short fontnumber);
// Both rectangles set again through the size rules, "fontchanged" sent, the box redrawn.
void jbox_fontchanged(t_jbox *box);
// Stores font name, size and face (refitting the width when "fixwidthonfontchange" is on), then
// jbox_fontchanged.
void jbox_updatefont(t_jbox *box, t_symbol *name, double size, t_atom_long face);
// Attribute setters of "fontname", "fontface", "fontsize" (the attribute after the box).
t_yol_err jbox_fontname_set(t_jbox *box, void *attr, t_atom_long argc, t_atom *argv);
t_yol_err jbox_fontface_set(t_jbox *box, void *attr, t_atom_long argc, t_atom *argv);
t_yol_err jbox_fontsize_set(t_jbox *box, void *attr, t_atom_long argc, t_atom *argv);
// The width the box's inlets or outlets need.
double jbox_iowidth(t_jbox *box, struct _patcherview *view);
// Sets a rectangle and scales the font with its height (text boxes without growboth).
void jbox_setrect_scalefontsize(t_jbox *box, t_symbol *which, t_rect *rect);

// The text-field methods of a box class ("reline", "bfont", "fontchanged", "measuretext",
// "fontfixwidth"); for classes registered with the text-field class flag, before registering.
void jbox_textfield_addmethods(t_class *c);

// Settings of the box text operations (defaults: ratio 1.0, fix width on font change on).
double jbox_get_fixwidthratio(void);
void jbox_set_fixwidthratio(double ratio);
t_atom_long jbox_get_fixwidthonfontchange(void);
void jbox_set_fixwidthonfontchange(t_atom_long on);

YOL_END_C

#endif
