// The public interface of the patcher document model: patchers, boxes, patch cords, patcher views
// and text fields, read and written one property per function.
//
// Code outside the model never touches a patcher, box or cord record. It goes through these calls,
// almost all of which read or write the attribute of the same name, so that each change runs the
// attribute's setter, filters and "attr_modified" notification just as an edit in the inspector:
//
//   t_rect r;
//   jbox_get_patching_rect(box, &r);
//   r.x += 10;
//   jbox_set_patching_rect(box, &r);        // the box moves, its cords follow
//   t_object *p = jbox_get_patcher(box);
//   jpatcher_set_title(p, gensym("mixer"));
//
// Rules shared by every call here:
// - single-value getters answer the value, or 0 (null, 0.0) when the object or attribute is missing;
// - structure getters answer 0, or -1 (output untouched) when an argument is null or the attribute
//   does not hold the expected number of values;
// - setters answer 0, -1 for a null object, otherwise what the attribute system answers;
// - values travel as 32-bit float atoms, so rectangles, points, sizes and colours read back at
//   single precision;
// - nothing here posts.
//
// This is the model's chief header: including it gives every header of the model.
#ifndef YOL_JPATCHER_API_H
#define YOL_JPATCHER_API_H

#include "yol/ext_mess.h"
#include "yol/jbox.h"
#include "yol/jclipboard.h"
#include "yol/jgraphics_types.h"
#include "yol/jobjectbox.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_build.h"
#include "yol/jpatcher_edit.h"
#include "yol/jpatcher_query.h"
#include "yol/jpatchercontroller.h"
#include "yol/jpatchline.h"
#include "yol/jtextfield.h"
#include "yol/jvalues.h"

YOL_BEGIN_C

// ---- Typed attribute values ------------------------------------------------------------------------
// Colours and rectangles are 4 float atoms, points and sizes 2. The getters read at most that many
// values into a buffer of their own.

t_yol_err object_attr_getcolor(t_object *x, t_symbol *attrname, t_jrgba *prgba);
t_yol_err object_attr_setcolor(t_object *x, t_symbol *attrname, const t_jrgba *prgba);
t_yol_err object_attr_get_rect(t_object *x, t_symbol *attrname, t_rect *prect);
t_yol_err object_attr_set_rect(t_object *x, t_symbol *attrname, const t_rect *prect);
t_yol_err object_attr_getpt(t_object *x, t_symbol *attrname, t_pt *ppt);
t_yol_err object_attr_setpt(t_object *x, t_symbol *attrname, const t_pt *ppt);
t_yol_err object_attr_getsize(t_object *x, t_symbol *attrname, t_size *psize);
t_yol_err object_attr_setsize(t_object *x, t_symbol *attrname, const t_size *psize);

// ---- Patcher ---------------------------------------------------------------------------------------

t_atom_long jpatcher_is_patcher(t_object *x);        // 1 when the class is "jpatcher"
t_object *jpatcher_get_box(t_object *p);             // the box holding the patcher, or null
char jpatcher_get_noedit(t_object *p);
t_object *jpatcher_get_collective(t_object *p);
t_atom_long jpatcher_get_count(t_object *p);          // number of boxes
char jpatcher_get_locked(t_object *p);
t_yol_err jpatcher_set_locked(t_object *p, char c);   // the document stays locked
char jpatcher_get_presentation(t_object *p);
t_yol_err jpatcher_set_presentation(t_object *p, char c);
t_object *jpatcher_get_firstobject(t_object *p);      // back-most box
t_object *jpatcher_get_lastobject(t_object *p);       // front-most box
t_object *jpatcher_get_firstline(t_object *p);        // newest cord
t_object *jpatcher_get_firstview(t_object *p);
t_symbol *jpatcher_get_title(t_object *p);
t_yol_err jpatcher_set_title(t_object *p, t_symbol *ps);
t_symbol *jpatcher_get_name(t_object *p);
t_symbol *jpatcher_get_filepath(t_object *p);
t_symbol *jpatcher_get_filename(t_object *p);
char jpatcher_get_dirty(t_object *p);
t_yol_err jpatcher_set_dirty(t_object *p, char c);    // the document never becomes dirty
char jpatcher_get_bglocked(t_object *p);
t_yol_err jpatcher_set_bglocked(t_object *p, char c);
t_yol_err jpatcher_get_bgcolor(t_object *p, t_jrgba *prgba);
t_yol_err jpatcher_set_bgcolor(t_object *p, const t_jrgba *prgba);
t_yol_err jpatcher_get_editing_bgcolor(t_object *p, t_jrgba *prgba);
// -1 for a null patcher or a value count other than 2; either output may be null.
t_yol_err jpatcher_get_gridsize(t_object *p, double *gridsizeX, double *gridsizeY);
t_yol_err jpatcher_set_gridsize(t_object *p, double gridsizeX, double gridsizeY);
t_object *jpatcher_get_controller(t_object *p);
t_object *jpatcher_get_toppatcher(t_object *p);
t_object *jpatcher_get_parentpatcher(t_object *p);   // the patcher's own rule, not an attribute read
t_symbol *jpatcher_get_yolclass(t_object *p);
t_symbol *jpatcher_get_parentclass(t_object *p);
t_yol_err jpatcher_get_rect(t_object *p, t_rect *pr);
t_yol_err jpatcher_set_rect(t_object *p, const t_rect *pr);
t_yol_err jpatcher_get_defrect(t_object *p, t_rect *pr);
t_symbol *jpatcher_get_default_fontname(t_object *p);
double jpatcher_get_default_fontsize(t_object *p);
t_atom_long jpatcher_get_default_fontface(t_object *p);
char jpatcher_get_imprint(t_object *p);
char jpatcher_get_fileversion(t_object *p);
t_atom_long jpatcher_get_currentfileversion(void);   // always 1

// ---- Box -------------------------------------------------------------------------------------------

t_yol_err jbox_get_rect_for_view(t_object *box, t_object *patcherview, t_rect *rect);
t_yol_err jbox_set_rect_for_view(t_object *box, t_object *patcherview, const t_rect *rect);
t_yol_err jbox_get_rect_for_sym(t_object *box, t_symbol *which, t_rect *pr);
t_yol_err jbox_set_rect_for_sym(t_object *box, t_symbol *which, const t_rect *pr);
// Both layouts, the presentation first; the patching one only when that succeeded.
t_yol_err jbox_set_rect(t_object *box, const t_rect *pr);
t_yol_err jbox_set_position(t_object *box, const t_pt *pos);
t_yol_err jbox_set_size(t_object *box, const t_size *size);
t_yol_err jbox_get_patching_rect(t_object *box, t_rect *pr);
t_yol_err jbox_set_patching_rect(t_object *box, const t_rect *pr);
t_yol_err jbox_get_presentation_rect(t_object *box, t_rect *pr);
t_yol_err jbox_set_presentation_rect(t_object *box, const t_rect *pr);
t_yol_err jbox_get_patching_position(t_object *box, t_pt *pos);
t_yol_err jbox_set_patching_position(t_object *box, const t_pt *pos);
t_yol_err jbox_get_presentation_position(t_object *box, t_pt *pos);
t_yol_err jbox_set_presentation_position(t_object *box, const t_pt *pos);
t_yol_err jbox_get_patching_size(t_object *box, t_size *size);
t_yol_err jbox_set_patching_size(t_object *box, const t_size *size);
t_yol_err jbox_get_presentation_size(t_object *box, t_size *size);
t_yol_err jbox_set_presentation_size(t_object *box, const t_size *size);
t_symbol *jbox_get_yolclass(t_object *box);
t_object *jbox_get_patcher(t_object *box);
char jbox_get_hidden(t_object *box);
t_yol_err jbox_set_hidden(t_object *box, char hidden);
t_symbol *jbox_get_fontname(t_object *box);
t_yol_err jbox_set_fontname(t_object *box, t_symbol *ps);
double jbox_get_fontsize(t_object *box);
t_yol_err jbox_set_fontsize(t_object *box, double d);
t_yol_err jbox_get_color(t_object *box, t_jrgba *prgba);
t_yol_err jbox_set_color(t_object *box, const t_jrgba *prgba);
char jbox_get_hinttrack(t_object *box);
t_yol_err jbox_set_hinttrack(t_object *box, char h);
t_object *jbox_get_nextobject(t_object *box);
t_object *jbox_get_prevobject(t_object *box);
t_symbol *jbox_get_varname(t_object *box);
t_yol_err jbox_set_varname(t_object *box, t_symbol *ps);
t_symbol *jbox_get_id(t_object *box);
char jbox_get_canhilite(t_object *box);
char jbox_get_background(t_object *box);
t_yol_err jbox_set_background(t_object *box, char c);
char jbox_get_ignoreclick(t_object *box);
t_yol_err jbox_set_ignoreclick(t_object *box, char c);
char jbox_get_drawfirstin(t_object *box);
char jbox_get_outline(t_object *box);
t_yol_err jbox_set_outline(t_object *box, char c);
char jbox_get_growy(t_object *box);
char jbox_get_growboth(t_object *box);
char jbox_get_nogrow(t_object *box);
char jbox_get_drawinlast(t_object *box);
char jbox_get_mousedragdelta(t_object *box);
t_yol_err jbox_set_mousedragdelta(t_object *box, char c);
t_object *jbox_get_textfield(t_object *box);
char jbox_get_presentation(t_object *box);
// jbox_get_object, the hint and the annotation texts (jbox_get_hintstring ...) are declared with
// the box record in yol/jbox.h.
void jbox_set_prototypename(t_object *box, t_symbol *name);
// Asks the box "understands" with the selector: non-zero when its object answers it.
t_atom_long jbox_get_understanding(t_object *box, t_symbol *selector);
// The box's completion list object (the object that answers "autocompletion_query"): null while the
// "autocompletion" preference is off, else the answer of the box's "autocompletion" (a pointer-sized
// word), null when it has none.
t_object *jbox_get_autocompletion(t_object *box);

// ---- Patch cord and watchpoint ---------------------------------------------------------------------

// Both outputs are required: -1 for a null argument or a value count other than 2.
t_yol_err jpatchline_get_startpoint(t_object *l, double *x, double *y);
t_yol_err jpatchline_get_endpoint(t_object *l, double *x, double *y);
t_atom_long jpatchline_get_nummidpoints(t_object *l);
char jpatchline_get_pending(t_object *l);
char jpatchline_get_hidden(t_object *l);
t_yol_err jpatchline_set_hidden(t_object *l, char c);
t_yol_err jpatchline_get_color(t_object *l, t_jrgba *prgba);
t_yol_err jpatchline_set_color(t_object *l, const t_jrgba *prgba);
t_object *jpatchline_get_box1(t_object *l);
t_object *jpatchline_get_box2(t_object *l);
t_atom_long jpatchline_get_outletnum(t_object *l);
t_atom_long jpatchline_get_inletnum(t_object *l);
char jpatchline_get_straightthresh(t_object *l);
t_yol_err jpatchline_set_straightthresh(t_object *l, char c);
char jpatchline_get_straightstart(t_object *l);
t_yol_err jpatchline_set_straightstart(t_object *l, char c);
char jpatchline_get_straightend(t_object *l);
t_yol_err jpatchline_set_straightend(t_object *l, char c);
t_object *jpatchline_get_nextline(t_object *l);
t_object *jpatchline_get_wiretap(t_object *l);
t_atom_long wiretap_get_id(t_object *w);
t_atom_long wiretap_get_flags(t_object *w);
t_yol_err wiretap_set_flags(t_object *w, t_atom_long flags);

// ---- Patcher view ----------------------------------------------------------------------------------

char patcherview_get_presentation(t_object *pv);
t_yol_err patcherview_set_presentation(t_object *pv, char c);
char patcherview_get_visible(t_object *pv);
t_yol_err patcherview_set_visible(t_object *pv, char c);
t_yol_err patcherview_get_rect(t_object *pv, t_rect *pr);
t_yol_err patcherview_set_rect(t_object *pv, const t_rect *pr);
char patcherview_get_locked(t_object *pv);
t_yol_err patcherview_set_locked(t_object *pv, char c);
double patcherview_get_zoomfactor(t_object *pv);
t_yol_err patcherview_set_zoomfactor(t_object *pv, double d);
t_object *patcherview_get_nextview(t_object *pv);
t_object *patcherview_get_patcher(t_object *pv);
// The drawing context the view is painting a box with (a t_jgraphics), null outside painting.
struct _jgraphics *patcherview_get_jgraphics(t_object *pv);
t_yol_err patcherview_set_jgraphics(t_object *pv, struct _jgraphics *g);

// ---- Text field ------------------------------------------------------------------------------------

t_object *textfield_get_owner(t_object *tf);
t_yol_err textfield_get_textcolor(t_object *tf, t_jrgba *prgba);
t_yol_err textfield_set_textcolor(t_object *tf, const t_jrgba *prgba);
t_yol_err textfield_get_bgcolor(t_object *tf, t_jrgba *prgba);
t_yol_err textfield_set_bgcolor(t_object *tf, const t_jrgba *prgba);
// Left, top, right, bottom; each output may be null. -1 unless exactly 4 values were read.
t_yol_err textfield_get_textmargins(t_object *tf, double *pleft, double *ptop, double *pright, double *pbottom);
t_yol_err textfield_set_textmargins(t_object *tf, double left, double top, double right, double bottom);
char textfield_get_editonclick(t_object *tf);
t_yol_err textfield_set_editonclick(t_object *tf, t_atom_long c);
char textfield_get_selectallonedit(t_object *tf);
t_yol_err textfield_set_selectallonedit(t_object *tf, t_atom_long c);
char textfield_get_noactivate(t_object *tf);
t_yol_err textfield_set_noactivate(t_object *tf, t_atom_long c);
char textfield_get_readonly(t_object *tf);
t_yol_err textfield_set_readonly(t_object *tf, t_atom_long c);
char textfield_get_wordwrap(t_object *tf);
t_yol_err textfield_set_wordwrap(t_object *tf, t_atom_long c);
char textfield_get_useellipsis(t_object *tf);
t_yol_err textfield_set_useellipsis(t_object *tf, t_atom_long c);
char textfield_get_autoscroll(t_object *tf);
t_yol_err textfield_set_autoscroll(t_object *tf, t_atom_long c);
char textfield_get_wantsreturn(t_object *tf);
t_yol_err textfield_set_wantsreturn(t_object *tf, t_atom_long c);
char textfield_get_wantstab(t_object *tf);
t_yol_err textfield_set_wantstab(t_object *tf, t_atom_long c);
char textfield_get_underline(t_object *tf);
t_yol_err textfield_set_underline(t_object *tf, t_atom_long c);
char textfield_get_autofixwidth(t_object *tf);
t_yol_err textfield_set_autofixwidth(t_object *tf, t_atom_long c);
t_symbol *textfield_get_emptytext(t_object *tf);
t_yol_err textfield_set_emptytext(t_object *tf, t_symbol *txt);

// ---- Box colours -----------------------------------------------------------------------------------

enum { JBOX_BOXCOLOR_COUNT = 16 };
// The constant box colour table (alpha 1 throughout); entry 0 is white.
extern const t_jrgba g_jbox_boxcolors[JBOX_BOXCOLOR_COUNT];
// Index 1 to 16 gives entry index - 1; any other index (taken as 16-bit) gives entry 0.
void set_jrgba_from_boxcolor_index(t_atom_long index, t_jrgba *rgba);
// The legacy palette index of the colour's red, green and blue (alpha ignored).
short get_boxcolor_index_from_jrgba(const t_jrgba *rgba);
// The application palette colour of the index, alpha 1. 0.
t_yol_err set_jrgba_from_palette_index(short index, t_jrgba *rgba);

// ---- Clipboard -------------------------------------------------------------------------------------

// The OR of the clipboard data types present (1 text, 2, 4, 8, 16 the patcher and picture kinds); 0
// when none or when there is no clipboard.
t_atom_long jclipboard_datatypes(void);

YOL_END_C

#endif
