// The public accessors of patchers, boxes, cords, patcher views and text fields: each reads or
// writes the attribute of its name, so that setters, filters and "attr_modified" run as for any
// other change. Values of colours, rectangles, points and sizes travel as 32-bit float atoms.
#include <cstring>
#include <initializer_list>

#include "obj/selectorcall.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_preferences.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatcher_api.h"

namespace {

// Turns plain C calls into attribute reads and writes, interning each attribute name through this
// helper at the time of the call. Records such as colours and rectangles pass through get_record
// and set_record, which use one field table for both directions and end in read_floats and
// set_doubles. Single values go straight to the attribute system through functions generated by
// macros. Some functions take other routes: the parent patcher comes from a direct call, the
// prototype name is stored in the box structure, and two box queries call methods of the box. The
// box colour table, the palette conversions and the clipboard query at the end use no attributes.
t_symbol *sym(const char *s) { return gensym(s); }

// Reads at most max values of the attribute into a buffer of our own; the count read, or -1 when the
// attribute system refused.
t_atom_long read_values(t_object *x, t_symbol *name, t_atom *buf, t_atom_long max, t_yol_err *err) {
  // On the way in ac is the room in buf; on the way out it is the number of values the getter
  // reports.
  t_atom_long ac = max;
  // Handing over our own buffer lets a getter fill it in place. The getter may also replace av, so
  // the pointer has to be compared with buf afterwards.
  t_atom *av = buf;
  *err = object_attr_getvalueof(x, name, &ac, &av);
  if (av != buf) {  // a getter that allocated on its own
    // The block has to be released whether or not the read succeeded, so the free stands outside
    // the error test and only the copy depends on it.
    if (av) {
      if (*err == YOL_ERR_NONE)
        for (t_atom_long i = 0; i < ac && i < max; i++) buf[i] = av[i];
      sysmem_freeptr(av);
    }
    // The values beyond max were not copied, so the count must not pass for a complete read. With
    // max 4 and a getter that answers 6 values, ac becomes 5, and read_floats rejects it because 5
    // is not 4.
    if (ac > max) ac = max + 1;  // more than asked for: never the expected count
  }
  return *err == YOL_ERR_NONE ? ac : -1;
}

// Reads exactly n values (n <= 4) as single-precision floats into the outputs that are not null; -1
// for any other count, else what the attribute system answers.
t_yol_err read_floats(t_object *x, t_symbol *name, double *const *out, t_atom_long n) {
  // Four slots cover the largest records used here, the colour, the rectangle and the text
  // margins. A record with a fifth value would need this buffer and the one in set_doubles
  // enlarged together.
  t_atom buf[4];
  t_yol_err err;
  t_atom_long ac = read_values(x, name, buf, n, &err);
  // The error is tested before the count because a refused read also gives a count of -1; the
  // other order would replace the attribute system's own code with the generic one.
  if (err != YOL_ERR_NONE) return err;
  if (ac != n) return YOL_ERR_GENERIC;
  // The outputs are written after both tests, so a failed read leaves the caller's variables as
  // they were. The cast rounds to single precision: a stored 0.1 arrives as about 0.10000000149. A
  // null output skips its value without shifting the others.
  for (t_atom_long i = 0; i < n; i++)
    if (out[i]) *out[i] = static_cast<float>(atom_getfloat(buf + i));
  return YOL_ERR_NONE;
}

// Sends n values, at most 4, in a single attribute call, so a record changes as one step rather
// than field by field. The result is whatever the attribute system answers.
t_yol_err set_doubles(t_object *x, t_symbol *name, const double *in, t_atom_long n) {
  if (!x || !name || !in) return YOL_ERR_GENERIC;
  t_atom buf[4];
  for (t_atom_long i = 0; i < n; i++) atom_setfloat(buf + i, in[i]);
  return object_attr_setvalueof(x, name, n, buf);
}

// The fields of each record, in the order of its atoms.
template <class T, size_t N>
using Fields = double T::*const[N];
// The order here is the order of the atoms, for reading and writing alike. Swapping two entries
// would still round-trip within this API, but would exchange the channels for everything else that
// uses the attribute.
constexpr Fields<t_jrgba, 4> kColor = {&t_jrgba::red, &t_jrgba::green, &t_jrgba::blue, &t_jrgba::alpha};
// The third and fourth atoms are a width and a height, not a right and bottom edge: a box at 10,
// 20 that is 100 wide and 22 high travels as 10 20 100 22.
constexpr Fields<t_rect, 4> kRect = {&t_rect::x, &t_rect::y, &t_rect::width, &t_rect::height};
constexpr Fields<t_pt, 2> kPt = {&t_pt::x, &t_pt::y};
constexpr Fields<t_size, 2> kSize = {&t_size::width, &t_size::height};

// A record read from the attribute: untouched unless all its values were read.
template <class T, size_t N>
t_yol_err get_record(t_object *x, t_symbol *name, T *rec, const Fields<T, N> &fields) {
  // Tested before the field addresses are formed from rec. The name is tested as well because the
  // typed accessors pass on whatever symbol their caller gave.
  if (!x || !name || !rec) return YOL_ERR_GENERIC;
  // N comes from the length of the field table, so the number of values demanded from the
  // attribute follows the table: four for a colour, two for a point.
  double *out[N];
  for (size_t i = 0; i < N; i++) out[i] = &(rec->*fields[i]);
  return read_floats(x, name, out, N);
}

template <class T, size_t N>
t_yol_err set_record(t_object *x, t_symbol *name, const T *rec, const Fields<T, N> &fields) {
  // Only rec has to be tested here, since the loop below dereferences it; x and name are tested in
  // set_doubles before anything is sent.
  if (!rec) return YOL_ERR_GENERIC;
  double v[N];
  for (size_t i = 0; i < N; i++) v[i] = rec->*fields[i];
  return set_doubles(x, name, v, N);
}

// Shared by the char setters and wiretap_set_flags. It adds a null test in front of the attribute
// call and widens a char argument to a t_atom_long.
t_yol_err setflag(t_object *x, t_symbol *name, t_atom_long v) {
  if (!x) return YOL_ERR_GENERIC;
  return object_attr_setlong(x, name, v);
}


}  // namespace

YOL_BEGIN_C

// ---- Typed attribute values ------------------------------------------------------------------------

t_yol_err object_attr_getcolor(t_object *x, t_symbol *attrname, t_jrgba *prgba) {
  // The public functions from here to the size setter accept any attribute name. The attribute
  // must hold exactly as many values as the record has fields, otherwise the getter returns
  // YOL_ERR_GENERIC and the record keeps its contents.
  return get_record(x, attrname, prgba, kColor);
}
t_yol_err object_attr_setcolor(t_object *x, t_symbol *attrname, const t_jrgba *prgba) {
  return set_record(x, attrname, prgba, kColor);
}
t_yol_err object_attr_get_rect(t_object *x, t_symbol *attrname, t_rect *prect) {
  return get_record(x, attrname, prect, kRect);
}
t_yol_err object_attr_set_rect(t_object *x, t_symbol *attrname, const t_rect *prect) {
  return set_record(x, attrname, prect, kRect);
}
t_yol_err object_attr_getpt(t_object *x, t_symbol *attrname, t_pt *ppt) { return get_record(x, attrname, ppt, kPt); }
t_yol_err object_attr_setpt(t_object *x, t_symbol *attrname, const t_pt *ppt) {
  return set_record(x, attrname, ppt, kPt);
}
t_yol_err object_attr_getsize(t_object *x, t_symbol *attrname, t_size *psize) {
  return get_record(x, attrname, psize, kSize);
}
t_yol_err object_attr_setsize(t_object *x, t_symbol *attrname, const t_size *psize) {
  return set_record(x, attrname, psize, kSize);
}

// ---- Single-value accessors --------------------------------------------------------------------------

// Every accessor below is one of two shapes: a read of the attribute of its name, or a call with
// one argument on it (a setter, or a getter of a record).
#define YOL_READ(fn, type, call, attr) \
  type fn(t_object *x) { return call(x, sym(attr)); }
// For example, YOL_SET_CHAR(jpatcher_set_locked, char, "locked") becomes a function
// jpatcher_set_locked(t_object *x, char v) that returns setflag(x, sym("locked"), v). Record
// getters fit the same shape because their output pointer stands where a setter has its value.
#define YOL_CALL(fn, argtype, call, attr) \
  t_yol_err fn(t_object *x, argtype v) { return call(x, sym(attr), v); }

// The type parameter is the return type of the generated function. A read has no error result and
// makes no null test of its own: x goes to the attribute call as it is, and the caller sees just
// the value that comes back.
#define YOL_GET_CHAR(fn, type, attr) YOL_READ(fn, type, object_attr_getchar, attr)
#define YOL_SET_CHAR(fn, argtype, attr) YOL_CALL(fn, argtype, setflag, attr)
#define YOL_GET_LONG(fn, attr) YOL_READ(fn, t_atom_long, object_attr_getlong, attr)
#define YOL_GET_SYM(fn, attr) YOL_READ(fn, t_symbol *, object_attr_getsym, attr)
#define YOL_SET_SYM(fn, attr) YOL_CALL(fn, t_symbol *, object_attr_setsym, attr)
#define YOL_GET_OBJ(fn, attr) YOL_READ(fn, t_object *, object_attr_getobj, attr)
#define YOL_GET_FLOAT(fn, attr) YOL_READ(fn, double, object_attr_getfloat, attr)
#define YOL_SET_FLOAT(fn, attr) YOL_CALL(fn, double, object_attr_setfloat, attr)
// A null object or record is caught in get_record, so these getters report an error where the
// single-value reads cannot.
#define YOL_GET_COLOR(fn, attr) YOL_CALL(fn, t_jrgba *, object_attr_getcolor, attr)
#define YOL_SET_COLOR(fn, attr) YOL_CALL(fn, const t_jrgba *, object_attr_setcolor, attr)
#define YOL_GET_RECT(fn, attr) YOL_CALL(fn, t_rect *, object_attr_get_rect, attr)
#define YOL_SET_RECT(fn, attr) YOL_CALL(fn, const t_rect *, object_attr_set_rect, attr)
#define YOL_GET_PT(fn, attr) YOL_CALL(fn, t_pt *, object_attr_getpt, attr)
#define YOL_SET_PT(fn, attr) YOL_CALL(fn, const t_pt *, object_attr_setpt, attr)
#define YOL_GET_SIZE(fn, attr) YOL_CALL(fn, t_size *, object_attr_getsize, attr)
#define YOL_SET_SIZE(fn, attr) YOL_CALL(fn, const t_size *, object_attr_setsize, attr)

// ---- Patcher ---------------------------------------------------------------------------------------

t_atom_long jpatcher_is_patcher(t_object *x) { return x && object_classname(x) == sym("jpatcher") ? 1 : 0; }

// Each line defines one function, and the string is the attribute looked up at run time, so a
// misspelt name still compiles. Where a getter has no matching setter, as with count or filepath,
// this API offers the value for reading only.
YOL_GET_OBJ(jpatcher_get_box, "box")
YOL_GET_CHAR(jpatcher_get_noedit, char, "noedit")
YOL_GET_OBJ(jpatcher_get_collective, "collective")
YOL_GET_LONG(jpatcher_get_count, "count")
YOL_GET_CHAR(jpatcher_get_locked, char, "locked")
YOL_SET_CHAR(jpatcher_set_locked, char, "locked")
YOL_GET_CHAR(jpatcher_get_presentation, char, "presentation")
YOL_SET_CHAR(jpatcher_set_presentation, char, "presentation")
YOL_GET_OBJ(jpatcher_get_firstobject, "firstobject")
YOL_GET_OBJ(jpatcher_get_lastobject, "lastobject")
YOL_GET_OBJ(jpatcher_get_firstline, "firstline")
YOL_GET_OBJ(jpatcher_get_firstview, "firstview")
YOL_GET_SYM(jpatcher_get_title, "title")
YOL_SET_SYM(jpatcher_set_title, "title")
YOL_GET_SYM(jpatcher_get_name, "name")
YOL_GET_SYM(jpatcher_get_filepath, "filepath")
YOL_GET_SYM(jpatcher_get_filename, "filename")
YOL_GET_CHAR(jpatcher_get_dirty, char, "dirty")
YOL_SET_CHAR(jpatcher_set_dirty, char, "dirty")
YOL_GET_CHAR(jpatcher_get_bglocked, char, "bglocked")
YOL_SET_CHAR(jpatcher_set_bglocked, char, "bglocked")
YOL_GET_COLOR(jpatcher_get_bgcolor, "bgcolor")
YOL_SET_COLOR(jpatcher_set_bgcolor, "bgcolor")
YOL_GET_COLOR(jpatcher_get_editing_bgcolor, "editing_bgcolor")
YOL_GET_OBJ(jpatcher_get_controller, "controller")
YOL_GET_OBJ(jpatcher_get_toppatcher, "toppatcher")
YOL_GET_SYM(jpatcher_get_yolclass, "yolclass")
YOL_GET_SYM(jpatcher_get_parentclass, "parentclass")
YOL_GET_RECT(jpatcher_get_rect, "rect")
YOL_SET_RECT(jpatcher_set_rect, "rect")
YOL_GET_RECT(jpatcher_get_defrect, "defrect")
YOL_GET_SYM(jpatcher_get_default_fontname, "default_fontname")
YOL_GET_FLOAT(jpatcher_get_default_fontsize, "default_fontsize")
YOL_GET_LONG(jpatcher_get_default_fontface, "default_fontface")
YOL_GET_CHAR(jpatcher_get_imprint, char, "imprint")
YOL_GET_CHAR(jpatcher_get_fileversion, char, "fileversion")

t_object *jpatcher_get_parentpatcher(t_object *p) {
  // The parent is found by a direct call instead of an attribute read. The cast is unchecked, so p
  // has to be a patcher.
  return p ? reinterpret_cast<t_object *>(jpatcher_getparentpatcher(reinterpret_cast<t_jpatcher *>(p))) : nullptr;
}

// A constant that needs no patcher; the version belonging to one particular patcher is read by
// jpatcher_get_fileversion.
t_atom_long jpatcher_get_currentfileversion(void) { return 1; }

t_yol_err jpatcher_get_gridsize(t_object *p, double *gridsizeX, double *gridsizeY) {
  if (!p) return YOL_ERR_GENERIC;
  // Either pointer may be null when the caller wants one direction only, because read_floats skips
  // null outputs. The attribute must still hold two values.
  double *const out[2] = {gridsizeX, gridsizeY};
  // Whatever error the attribute system gave is reduced to YOL_ERR_GENERIC, unlike in the typed
  // record getters, which pass it on.
  return read_floats(p, sym("gridsize"), out, 2) == YOL_ERR_NONE ? YOL_ERR_NONE : YOL_ERR_GENERIC;
}

// Both values are written together. To change one direction, read the current pair first and pass
// the other value back.
t_yol_err jpatcher_set_gridsize(t_object *p, double gridsizeX, double gridsizeY) {
  const double v[2] = {gridsizeX, gridsizeY};
  return p ? set_doubles(p, sym("gridsize"), v, 2) : YOL_ERR_GENERIC;
}

// ---- Box -------------------------------------------------------------------------------------------

YOL_GET_RECT(jbox_get_patching_rect, "patching_rect")
YOL_SET_RECT(jbox_set_patching_rect, "patching_rect")
YOL_GET_RECT(jbox_get_presentation_rect, "presentation_rect")
YOL_SET_RECT(jbox_set_presentation_rect, "presentation_rect")
YOL_GET_PT(jbox_get_patching_position, "patching_position")
YOL_SET_PT(jbox_set_patching_position, "patching_position")
YOL_GET_PT(jbox_get_presentation_position, "presentation_position")
YOL_SET_PT(jbox_set_presentation_position, "presentation_position")
YOL_GET_SIZE(jbox_get_patching_size, "patching_size")
YOL_SET_SIZE(jbox_set_patching_size, "patching_size")
YOL_GET_SIZE(jbox_get_presentation_size, "presentation_size")
YOL_SET_SIZE(jbox_set_presentation_size, "presentation_size")
YOL_GET_SYM(jbox_get_yolclass, "yolclass")
YOL_GET_OBJ(jbox_get_patcher, "patcher")
YOL_GET_CHAR(jbox_get_hidden, char, "hidden")
YOL_SET_CHAR(jbox_set_hidden, char, "hidden")
YOL_GET_SYM(jbox_get_fontname, "fontname")
YOL_SET_SYM(jbox_set_fontname, "fontname")
YOL_GET_FLOAT(jbox_get_fontsize, "fontsize")
YOL_SET_FLOAT(jbox_set_fontsize, "fontsize")
YOL_GET_COLOR(jbox_get_color, "color")
YOL_SET_COLOR(jbox_set_color, "color")
YOL_GET_CHAR(jbox_get_hinttrack, char, "hinttrack")
YOL_SET_CHAR(jbox_set_hinttrack, char, "hinttrack")
YOL_GET_OBJ(jbox_get_nextobject, "nextobject")
YOL_GET_OBJ(jbox_get_prevobject, "prevobject")
YOL_GET_SYM(jbox_get_varname, "varname")
YOL_SET_SYM(jbox_set_varname, "varname")
YOL_GET_SYM(jbox_get_id, "id")
YOL_GET_CHAR(jbox_get_canhilite, char, "canhilite")
YOL_GET_CHAR(jbox_get_background, char, "background")
YOL_SET_CHAR(jbox_set_background, char, "background")
YOL_GET_CHAR(jbox_get_ignoreclick, char, "ignoreclick")
YOL_SET_CHAR(jbox_set_ignoreclick, char, "ignoreclick")
YOL_GET_CHAR(jbox_get_drawfirstin, char, "drawfirstin")
YOL_GET_CHAR(jbox_get_outline, char, "outline")
YOL_SET_CHAR(jbox_set_outline, char, "outline")
YOL_GET_CHAR(jbox_get_growy, char, "growy")
YOL_GET_CHAR(jbox_get_growboth, char, "growboth")
YOL_GET_CHAR(jbox_get_nogrow, char, "nogrow")
YOL_GET_CHAR(jbox_get_drawinlast, char, "drawinlast")
YOL_GET_CHAR(jbox_get_mousedragdelta, char, "mousedragdelta")
YOL_SET_CHAR(jbox_set_mousedragdelta, char, "mousedragdelta")
YOL_GET_OBJ(jbox_get_textfield, "textfield")
YOL_GET_CHAR(jbox_get_presentation, char, "presentation")

t_yol_err jbox_get_rect_for_sym(t_object *box, t_symbol *which, t_rect *pr) {
  // The symbol is used directly as the attribute name, so any attribute of four values will do,
  // not just the two box rectangles. A null symbol gives YOL_ERR_GENERIC.
  return object_attr_get_rect(box, which, pr);
}

t_yol_err jbox_set_rect_for_sym(t_object *box, t_symbol *which, const t_rect *pr) {
  return object_attr_set_rect(box, which, pr);
}

// Chooses the rectangle a view shows: the presentation one when the view is in presentation mode,
// otherwise the patching one. A null view counts as patching. The mode is read anew on each call,
// so a rectangle read before a mode switch and written after it lands in the other attribute.
static t_symbol *rect_for_view(t_object *view) {
  return view && patcherview_get_presentation(view) ? sym("presentation_rect") : sym("patching_rect");
}

t_yol_err jbox_get_rect_for_view(t_object *box, t_object *patcherview, t_rect *rect) {
  return object_attr_get_rect(box, rect_for_view(patcherview), rect);
}

t_yol_err jbox_set_rect_for_view(t_object *box, t_object *patcherview, const t_rect *rect) {
  return object_attr_set_rect(box, rect_for_view(patcherview), rect);
}

// Gives the box the same rectangle in both modes, presentation first. If that write fails, its
// error is returned and the patching rectangle is not touched; a null pr therefore changes
// nothing. The position and size setters below follow the same order.
t_yol_err jbox_set_rect(t_object *box, const t_rect *pr) {
  t_yol_err err = jbox_set_presentation_rect(box, pr);
  return err != YOL_ERR_NONE ? err : jbox_set_patching_rect(box, pr);
}

t_yol_err jbox_set_position(t_object *box, const t_pt *pos) {
  t_yol_err err = jbox_set_presentation_position(box, pos);
  return err != YOL_ERR_NONE ? err : jbox_set_patching_position(box, pos);
}

t_yol_err jbox_set_size(t_object *box, const t_size *size) {
  t_yol_err err = jbox_set_presentation_size(box, size);
  return err != YOL_ERR_NONE ? err : jbox_set_patching_size(box, size);
}

void jbox_set_prototypename(t_object *box, t_symbol *name) {
  // Written straight into the box structure, so no attribute setter or filter runs. The cast is
  // unchecked: box must really begin with a t_jbox.
  if (box) reinterpret_cast<t_jbox *>(box)->b_prototypename = name;
}

t_atom_long jbox_get_understanding(t_object *box, t_symbol *selector) {
  if (!box) return 0;
  t_atom a, rv;
  atom_setsym(&a, selector);
  // The answer is preset to 0 and the call's own result is not looked at, so a box that leaves rv
  // alone is reported as not understanding the selector.
  atom_setlong(&rv, 0);
  object_method_typed(box, sym("understands"), 1, &a, &rv);
  return atom_getlong(&rv);
}

// Any nonzero argument is stored as 1, so the getter gives back 1 after a call with 5. The setting
// is one global, shared by all boxes.
void jpatcher_api_setautocompletion(t_atom_long on) { g_yol_autocompletion = on ? 1 : 0; }
t_atom_long jpatcher_api_getautocompletion(void) { return g_yol_autocompletion; }

t_object *jbox_get_autocompletion(t_object *box) {
  if (!g_yol_autocompletion || !box) return nullptr;
  // The method is looked up before the call so that a class without one gives null. With
  // autocompletion switched off, the box is not asked at all.
  method m = class_method(object_class(box), sym("autocompletion"));
  if (!m) return nullptr;
  // The answer is an object pointer: the word it is written into is pointer-sized.
  t_object *result = nullptr;
  // The method is called through its exact signature and delivers its answer through the second
  // argument; its return value is ignored. If it writes nothing, result is still null.
  selector_call<void *(*)(t_object *, t_object **)>(m, box, &result);
  return result;
}

// ---- Patch cord and watchpoint ---------------------------------------------------------------------

static t_yol_err get_point(t_object *l, const char *attr, double *x, double *y) {
  // Both outputs are required here, whereas the grid size and text margin getters accept null for
  // values that are not wanted.
  if (!l || !x || !y) return YOL_ERR_GENERIC;
  double *const out[2] = {x, y};
  return read_floats(l, sym(attr), out, 2) == YOL_ERR_NONE ? YOL_ERR_NONE : YOL_ERR_GENERIC;
}

t_yol_err jpatchline_get_startpoint(t_object *l, double *x, double *y) { return get_point(l, "startpoint", x, y); }
t_yol_err jpatchline_get_endpoint(t_object *l, double *x, double *y) { return get_point(l, "endpoint", x, y); }

// In this group the flags of a wiretap are read and written as t_atom_long, so bits above the low
// eight are not cut off. The hidden, pending and straight accessors use char and suit small
// values.
YOL_GET_LONG(jpatchline_get_nummidpoints, "nummidpoints")
YOL_GET_CHAR(jpatchline_get_pending, char, "pending")
YOL_GET_CHAR(jpatchline_get_hidden, char, "hidden")
YOL_SET_CHAR(jpatchline_set_hidden, char, "hidden")
YOL_GET_COLOR(jpatchline_get_color, "color")
YOL_SET_COLOR(jpatchline_set_color, "color")
YOL_GET_OBJ(jpatchline_get_box1, "box1")
YOL_GET_OBJ(jpatchline_get_box2, "box2")
YOL_GET_LONG(jpatchline_get_outletnum, "outletnum")
YOL_GET_LONG(jpatchline_get_inletnum, "inletnum")
YOL_GET_CHAR(jpatchline_get_straightthresh, char, "straightthresh")
YOL_SET_CHAR(jpatchline_set_straightthresh, char, "straightthresh")
YOL_GET_CHAR(jpatchline_get_straightstart, char, "straightstart")
YOL_SET_CHAR(jpatchline_set_straightstart, char, "straightstart")
YOL_GET_CHAR(jpatchline_get_straightend, char, "straightend")
YOL_SET_CHAR(jpatchline_set_straightend, char, "straightend")
YOL_GET_OBJ(jpatchline_get_nextline, "nextline")
YOL_GET_OBJ(jpatchline_get_wiretap, "wiretap")
YOL_GET_LONG(wiretap_get_id, "id")
YOL_GET_LONG(wiretap_get_flags, "flags")

YOL_CALL(wiretap_set_flags, t_atom_long, setflag, "flags")

// ---- Patcher view ----------------------------------------------------------------------------------

YOL_GET_CHAR(patcherview_get_presentation, char, "presentation")
YOL_SET_CHAR(patcherview_set_presentation, char, "presentation")
YOL_GET_CHAR(patcherview_get_visible, char, "visible")
YOL_SET_CHAR(patcherview_set_visible, char, "visible")
YOL_GET_RECT(patcherview_get_rect, "rect")
YOL_SET_RECT(patcherview_set_rect, "rect")
YOL_GET_CHAR(patcherview_get_locked, char, "locked")
YOL_SET_CHAR(patcherview_set_locked, char, "locked")
YOL_GET_FLOAT(patcherview_get_zoomfactor, "zoomfactor")
YOL_SET_FLOAT(patcherview_set_zoomfactor, "zoomfactor")
YOL_GET_OBJ(patcherview_get_nextview, "nextview")
YOL_GET_OBJ(patcherview_get_patcher, "patcher")

struct _jgraphics *patcherview_get_jgraphics(t_object *pv) {
  // The graphics pointer travels as an object attribute and is cast back without a check, so the
  // attribute must hold nothing but a _jgraphics pointer or null.
  return reinterpret_cast<struct _jgraphics *>(object_attr_getobj(pv, sym("jgraphics")));
}
t_yol_err patcherview_set_jgraphics(t_object *pv, struct _jgraphics *g) {
  // Stores the pointer under the object type that the getter casts back from. Nothing in this
  // function takes over or frees g, and a null view is passed on untested.
  return object_attr_setobj(pv, sym("jgraphics"), reinterpret_cast<t_object *>(g));
}

// ---- Text field ------------------------------------------------------------------------------------

YOL_GET_OBJ(textfield_get_owner, "owner")
YOL_GET_COLOR(textfield_get_textcolor, "textcolor")
YOL_SET_COLOR(textfield_set_textcolor, "textcolor")
YOL_GET_COLOR(textfield_get_bgcolor, "bgcolor")
YOL_SET_COLOR(textfield_set_bgcolor, "bgcolor")
YOL_GET_CHAR(textfield_get_editonclick, char, "editonclick")
YOL_SET_CHAR(textfield_set_editonclick, t_atom_long, "editonclick")
YOL_GET_CHAR(textfield_get_selectallonedit, char, "selectallonedit")
YOL_SET_CHAR(textfield_set_selectallonedit, t_atom_long, "selectallonedit")
YOL_GET_CHAR(textfield_get_noactivate, char, "noactivate")
YOL_SET_CHAR(textfield_set_noactivate, t_atom_long, "noactivate")
YOL_GET_CHAR(textfield_get_readonly, char, "readonly")
YOL_SET_CHAR(textfield_set_readonly, t_atom_long, "readonly")
YOL_GET_CHAR(textfield_get_wordwrap, char, "wordwrap")
YOL_SET_CHAR(textfield_set_wordwrap, t_atom_long, "wordwrap")
YOL_GET_CHAR(textfield_get_useellipsis, char, "useellipsis")
YOL_SET_CHAR(textfield_set_useellipsis, t_atom_long, "useellipsis")
YOL_GET_CHAR(textfield_get_autoscroll, char, "autoscroll")
YOL_SET_CHAR(textfield_set_autoscroll, t_atom_long, "autoscroll")
YOL_GET_CHAR(textfield_get_wantsreturn, char, "wantsreturn")
YOL_SET_CHAR(textfield_set_wantsreturn, t_atom_long, "wantsreturn")
YOL_GET_CHAR(textfield_get_wantstab, char, "wantstab")
YOL_SET_CHAR(textfield_set_wantstab, t_atom_long, "wantstab")
YOL_GET_CHAR(textfield_get_underline, char, "underline")
YOL_SET_CHAR(textfield_set_underline, t_atom_long, "underline")
YOL_GET_CHAR(textfield_get_autofixwidth, char, "autofixwidth")
YOL_SET_CHAR(textfield_set_autofixwidth, t_atom_long, "autofixwidth")
YOL_GET_SYM(textfield_get_emptytext, "emptytext")
YOL_SET_SYM(textfield_set_emptytext, "emptytext")

t_yol_err textfield_get_textmargins(t_object *tf, double *pleft, double *ptop, double *pright, double *pbottom) {
  if (!tf) return YOL_ERR_GENERIC;
  // The atoms run left, top, right, bottom. These are four separate margins, not the position and
  // size of a rectangle, so kRect would give them the wrong meaning. Any of the four pointers may
  // be null.
  double *const out[4] = {pleft, ptop, pright, pbottom};
  return read_floats(tf, sym("textmargins"), out, 4) == YOL_ERR_NONE ? YOL_ERR_NONE : YOL_ERR_GENERIC;
}

t_yol_err textfield_set_textmargins(t_object *tf, double left, double top, double right, double bottom) {
  // Must keep the same order as the getter's output list. All four margins are replaced at once.
  const double v[4] = {left, top, right, bottom};
  return tf ? set_doubles(tf, sym("textmargins"), v, 4) : YOL_ERR_GENERIC;
}

#undef YOL_READ
#undef YOL_CALL
#undef YOL_GET_CHAR
#undef YOL_SET_CHAR
#undef YOL_GET_LONG
#undef YOL_GET_SYM
#undef YOL_SET_SYM
#undef YOL_GET_OBJ
#undef YOL_GET_FLOAT
#undef YOL_SET_FLOAT
#undef YOL_GET_COLOR
#undef YOL_SET_COLOR
#undef YOL_GET_RECT
#undef YOL_SET_RECT
#undef YOL_GET_PT
#undef YOL_SET_PT
#undef YOL_GET_SIZE
#undef YOL_SET_SIZE

// ---- Box colours -----------------------------------------------------------------------------------

#define YOL_BOXCOLOR(r, g, b) {(r) / 255., (g) / 255., (b) / 255., 1.}
// Channels are given from 0 to 255 and stored from 0 to 1 with full alpha; 204, for instance,
// becomes 0.8. The public colour index is the place in this table plus 1, so reordering the rows
// changes the colour of every stored index.
const t_jrgba g_jbox_boxcolors[JBOX_BOXCOLOR_COUNT] = {
    YOL_BOXCOLOR(255, 255, 255), YOL_BOXCOLOR(204, 156, 97),  YOL_BOXCOLOR(255, 189, 156),
    YOL_BOXCOLOR(204, 140, 140), YOL_BOXCOLOR(255, 156, 156), YOL_BOXCOLOR(255, 227, 23),
    YOL_BOXCOLOR(40, 204, 140),  YOL_BOXCOLOR(74, 156, 97),   YOL_BOXCOLOR(97, 156, 156),
    YOL_BOXCOLOR(156, 179, 255), YOL_BOXCOLOR(194, 181, 207), YOL_BOXCOLOR(153, 153, 255),
    YOL_BOXCOLOR(102, 102, 204), YOL_BOXCOLOR(153, 102, 153), YOL_BOXCOLOR(255, 92, 174),
    YOL_BOXCOLOR(255, 138, 215)};
#undef YOL_BOXCOLOR

// Index 1 selects the first row and 2 the second, the one written as 204, 156, 97. Zero, a
// negative index or one beyond the table falls back to the first row, white, so a non-null rgba is
// filled in for these too.
void set_jrgba_from_boxcolor_index(t_atom_long index, t_jrgba *rgba) {
  if (!rgba) return;
  short i = static_cast<short>(index);
  *rgba = g_jbox_boxcolors[i >= 1 && i <= JBOX_BOXCOLOR_COUNT ? i - 1 : 0];
}

// Widens the channels to 16 bits and leaves the choice of the index to boxcolor_rgb2index. Alpha
// plays no part, and a null colour gives 0.
short get_boxcolor_index_from_jrgba(const t_jrgba *rgba) {
  if (!rgba) return 0;
  RGBColor c;
  // Adding 0.5 turns the truncating cast into rounding: 1.0 gives 65535.5 and is stored as 65535.
  // The result fits 16 bits for channels from 0 to 1.
  c.red = static_cast<t_uint16>(rgba->red * 65535. + 0.5);
  c.green = static_cast<t_uint16>(rgba->green * 65535. + 0.5);
  c.blue = static_cast<t_uint16>(rgba->blue * 65535. + 0.5);
  return static_cast<short>(boxcolor_rgb2index(&c));
}

t_yol_err set_jrgba_from_palette_index(short index, t_jrgba *rgba) {
  // A null output counts as nothing to do and is reported as success, unlike in the record getters
  // above.
  if (!rgba) return YOL_ERR_NONE;
  // Starting from zero makes the result black if the palette call leaves the colour unwritten; its
  // outcome is not tested.
  RGBColor c = {0, 0, 0};
  palette_getcolor(nullptr, index, &c);
  // The reverse of the scaling in get_boxcolor_index_from_jrgba: 65535 becomes 1.0 and 0 stays 0.
  // The palette colour has no alpha, so the result is made opaque below.
  rgba->red = c.red * (1. / 65535.);
  rgba->green = c.green * (1. / 65535.);
  rgba->blue = c.blue * (1. / 65535.);
  rgba->alpha = 1.;
  return YOL_ERR_NONE;
}

// ---- Clipboard -------------------------------------------------------------------------------------

t_atom_long jclipboard_datatypes(void) {
  // Both symbols are needed twice, for the class look-up and for creating the object.
  t_symbol *nobox = sym("nobox"), *name = sym("clipboard");
  if (!class_findbyname(nobox, name)) return 0;  // no clipboard in this build: nothing on it
  // A temporary clipboard object, made for this query alone and owned by it; it has to be freed
  // once the types have been asked for.
  t_object *cb = static_cast<t_object *>(object_new_typed(nobox, name, 0, nullptr));
  if (!cb) return 0;
  t_atom_long types = 0;
  // Each type is a separate bit, and those present are combined: if 2 and 8 are found, the result
  // is 10. The order of the list does not affect the result. The cast passes the number as a
  // pointer-sized argument of the untyped method call.
  for (t_atom_long type : {2, 4, 16, 8, 1})
    if (object_method(cb, sym("hasdatatype"), reinterpret_cast<void *>(type))) types |= type;
  object_free(cb);
  return types;
}

YOL_END_C
