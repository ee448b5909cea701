// The inspector box (class "inspector"): the client of a data view of four columns (the tool button,
// the attribute's name, its label and its value) with one row per attribute of the inspected
// objects. Made from a box dictionary whose "inspectees" entry names the objects.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tools/inspector/inspector_internal.h"
#include "toolwindow/toolwindow.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_object.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jfontpanel.h"
#include "yol/jgraphics.h"
#include "yol/jpatcher_api.h"

namespace {

// Null until registration is complete. is_inspector answers false and inspector_initclass does its
// work only while it is null.
t_class *s_class = nullptr;

constexpr t_atom_long kBoxFlags = 0x147;  // draw first inlet, no border, draw in last, grow both, can hilite
constexpr t_atom_long kClassFlags = JBOX_COLOR | JBOX_FONTATTR;  // 0x42000

// These are plain pointers that the list does not own. An object's id is its position plus one, so
// 0 never names an object.
std::vector<t_object *> s_handoff;  // objects of "inspectees" entries while a box is made

t_object *O(void *x) { return static_cast<t_object *>(x); }

// Null for a null attribute, which lets inspector_notify pass its data on unchecked and then test
// the name.
t_symbol *attr_name(void *attr) {
  return attr ? static_cast<t_symbol *>(object_method(attr, gensym("getname"))) : nullptr;
}

// ---- Attributes ----

t_yol_err set_inspectees(t_jinspector *x, t_object *, t_atom_long argc, t_atom *argv) {
  if (x->built) return 0;  // the rows are made once, for the objects the box was made with
  std::vector<t_object *> objects;
  // An entry is either the object itself or a number from inspector_handoff, which must still be
  // in the hand-off list when this setter runs. The null test on argv covers an empty value.
  for (t_atom_long i = 0; argv && i < argc; ++i) {
    t_object *o = nullptr;
    if (atom_gettype(argv + i) == A_OBJ)
      o = static_cast<t_object *>(atom_getobj(argv + i));
    else if (atom_gettype(argv + i) == A_LONG)
      o = inspector_handoff_get(atom_getlong(argv + i));
    // Null and entries without the live-object mark are skipped and do not fail the whole list, so
    // it may end up shorter than argc.
    if (o && o->o_magic == OB_MAGIC) objects.push_back(o);
  }
  if (x->inspectees) object_free(x->inspectees);
  x->inspectees = objectlist_new(static_cast<t_atom_long>(objects.size()), objects.data());
  return 0;
}

// A colour: stored, and given to the data view once it exists.
t_yol_err set_colour(t_jinspector *x, t_object *attr, t_atom_long argc, t_atom *argv) {
  // Storing comes first because the view is then given the address of the stored field, which must
  // already hold the new colour.
  t_yol_err r = jgraphics_attr_setrgba(O(x), attr, argc, argv);
  // While the dictionary is processed there is no view yet; make_dataview passes the stored
  // colours on later.
  if (!x->dv) return r;
  t_symbol *name = attr_name(attr);
  if (name == gensym("brgba"))
    jdataview_setrowcolor1(x->dv, &x->rowcolor1);
  else if (name == gensym("frgba"))
    jdataview_setrowcolor2(x->dv, &x->rowcolor2);
  else if (name == gensym("frgba2"))
    jdataview_setselectcolor(x->dv, &x->selectcolor);
  return r;
}

// Both inset attributes come here. The view takes the two together, so changing one sends the
// other again with its present value.
t_yol_err set_inset(t_jinspector *x, t_object *attr, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv) return -1;
  const t_atom_long v = atom_getlong(argv);
  if (attr_name(attr) == gensym("top_inset"))
    x->top_inset = v;
  else
    x->bottom_inset = v;
  if (x->dv) jdataview_setrowinset(x->dv, x->top_inset, x->bottom_inset);
  return 0;
}

t_yol_err set_rowheight(t_jinspector *x, t_object *, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv) return -1;
  // The field keeps the fraction, but the view gets whole pixels: 18.7 is stored as it is and
  // gives rows 18 high.
  x->rowheight = atom_getfloat(argv);
  if (x->dv) jdataview_setheight(x->dv, static_cast<t_atom_long>(x->rowheight));
  return 0;
}

t_yol_err set_attrvisible(t_jinspector *x, t_object *, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv) return -1;
  x->attrvisible = atom_getlong(argv) ? 1 : 0;
  // Before the rows are built only the field changes. After that the column is shown or hidden at
  // once.
  if (x->built && x->dv)
    if (t_object *col = jdataview_getnamedcolumn(x->dv, gensym("attrname")))
      jcolumn_setvisible(col, x->attrvisible);
  return 0;
}

// The upper bound is applied while the width is still a double, because converting a double too
// large for the integer type is undefined in C++.
constexpr double kWidestColumn = 32767.;

// A column width or limit: stored, and the column follows once the rows exist.
t_yol_err set_width(t_jinspector *x, t_object *attr, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv) return -1;
  t_symbol *name = attr_name(attr);
  const double v = atom_getfloat(argv);
  // Each entry ties an attribute to its field, its column and one of three column setters. A new
  // width attribute needs an entry here as well as in add_attributes; without it the setter would
  // accept the value and store nothing.
  struct Field {
    const char *attr, *column;
    double t_jinspector::*field;
    int which;  // 0 width, 1 minimum, 2 maximum
  } const fields[] = {
      {"name_width", "name", &t_jinspector::name_width, 0},
      {"name_minwidth", "name", &t_jinspector::name_minwidth, 1},
      {"name_maxwidth", "name", &t_jinspector::name_maxwidth, 2},
      {"attrname_width", "attrname", &t_jinspector::attrname_width, 0},
      {"attrname_minwidth", "attrname", &t_jinspector::attrname_minwidth, 1},
      {"attrname_maxwidth", "attrname", &t_jinspector::attrname_maxwidth, 2},
      {"value_width", "value", &t_jinspector::value_width, 0},
      {"value_minwidth", "value", &t_jinspector::value_minwidth, 1},
      {"value_maxwidth", "value", &t_jinspector::value_maxwidth, 2},
  };
  for (const Field &f : fields) {
    if (name != gensym(f.attr)) continue;
    // The field takes the number unchanged and only the column gets the limited one. So -5 stays
    // -5 here but gives the column 0, 120.9 gives 120, and 40000 gives 32767.
    x->*f.field = v;
    t_object *col = x->built && x->dv ? jdataview_getnamedcolumn(x->dv, gensym(f.column)) : nullptr;
    // With no column to update, storing was enough: make_dataview uses the field when it makes the
    // column.
    if (!col) break;
    // A width in whole pixels, whatever number the attribute got: none below 0 or past a window's.
    const auto n = static_cast<t_atom_long>(v >= 0. ? std::min(v, kWidestColumn) : 0.);
    if (f.which == 0)
      jcolumn_setwidth(col, n);
    else if (f.which == 1)
      jcolumn_setminwidth(col, n);
    else
      jcolumn_setmaxwidth(col, n);
    break;
  }
  return 0;
}

// Four doubles at the given offset, set through set_colour. The "rgba" style is what
// object_attr_geteditortype returns for such an attribute, in place of the plain text editor.
void add_colour(t_class *c, const char *name, const char *def, size_t offset) {
  class_addattr(c, attr_offset_array_new(name, gensym("float64"), 4, 0, nullptr, yol_method(set_colour), 0,
                                         static_cast<t_ptr_int>(offset)));
  class_attr_addattr_parse(c, name, "style", gensym("symbol"), 0, "rgba");
  class_attr_addattr_parse(c, name, "default", gensym("float64"), 0, def);
}

// A null setter leaves storing to the offset attribute itself. With a null default no default is
// recorded.
void add_attr(t_class *c, const char *name, const char *type, size_t offset, method setter, const char *def,
              t_atom_long flags = 0) {
  class_addattr(c,
                attr_offset_new(name, gensym(type), flags, nullptr, setter, static_cast<t_ptr_int>(offset)));
  if (def) class_attr_addattr_parse(c, name, "default", gensym(type), 0, def);
}

void add_attributes(t_class *c) {
  add_colour(c, "brgba", "1. 1. 1. 1.", offsetof(t_jinspector, rowcolor1));
  add_colour(c, "frgba", "0.95 0.95 0.95 1.", offsetof(t_jinspector, rowcolor2));
  add_colour(c, "frgba2", "0.65 0.67 0.75 1.", offsetof(t_jinspector, selectcolor));
  // The view can be read but not set from outside, because the box makes it in inspector_new and
  // frees it in inspector_free.
  add_attr(c, "dv", "object", offsetof(t_jinspector, dv), nullptr, nullptr,
           ATTR_SET_OPAQUE_USER | ATTR_SET_OPAQUE);
  // The opposite of "dv": it can be set but not read. It has no offset, since set_inspectees turns
  // the atoms into an object list rather than storing them.
  class_addattr(c, attribute_new("inspectees", gensym("atom"), ATTR_GET_OPAQUE | ATTR_GET_OPAQUE_USER,
                                 nullptr, yol_method(set_inspectees)));
  struct Width {
    const char *name, *def;
    size_t offset;
  } const widths[] = {
      {"name_width", "160.", offsetof(t_jinspector, name_width)},
      {"name_minwidth", "100.", offsetof(t_jinspector, name_minwidth)},
      {"name_maxwidth", "550.", offsetof(t_jinspector, name_maxwidth)},
      {"attrname_width", "120.", offsetof(t_jinspector, attrname_width)},
      {"attrname_minwidth", "60.", offsetof(t_jinspector, attrname_minwidth)},
      {"attrname_maxwidth", "450.", offsetof(t_jinspector, attrname_maxwidth)},
      {"value_width", "180.", offsetof(t_jinspector, value_width)},
      {"value_minwidth", "100.", offsetof(t_jinspector, value_minwidth)},
      {"value_maxwidth", "450.", offsetof(t_jinspector, value_maxwidth)},
  };
  // These defaults repeat the numbers inspector_new assigns by hand, as do those of the colours
  // and the row height. A change to one place needs the same change in the other.
  for (const Width &w : widths) add_attr(c, w.name, "float64", w.offset, yol_method(set_width), w.def);
  add_attr(c, "rowheight", "float64", offsetof(t_jinspector, rowheight), yol_method(set_rowheight), "18");
  add_attr(c, "autosize", "char", offsetof(t_jinspector, autosize), nullptr, "0");
  add_attr(c, "boxtarget", "char", offsetof(t_jinspector, boxtarget), nullptr, "0");
  add_attr(c, "attrvisible", "char", offsetof(t_jinspector, attrvisible), yol_method(set_attrvisible), "0");
  add_attr(c, "cluelookupattr", "char", offsetof(t_jinspector, cluelookupattr), nullptr, "0");
  add_attr(c, "showsaveable", "char", offsetof(t_jinspector, showsaveable), nullptr, "0");
  add_attr(c, "clueclass", "symbol", offsetof(t_jinspector, clueclass), nullptr, "inspector");
  add_attr(c, "catcolors", "char", offsetof(t_jinspector, catcolors), nullptr, "0");
  add_attr(c, "objtype", "char", offsetof(t_jinspector, objtype), nullptr, "0");
  add_attr(c, "top_inset", "long", offsetof(t_jinspector, top_inset), yol_method(set_inset), nullptr);
  add_attr(c, "bottom_inset", "long", offsetof(t_jinspector, bottom_inset), yol_method(set_inset), nullptr);
  add_attr(c, "savelasttab", "char", offsetof(t_jinspector, savelasttab), nullptr, "0");
  add_attr(c, "controller", "object", offsetof(t_jinspector, controller), nullptr, nullptr);
  // These three attributes come from the box class; only their defaults are replaced here, so
  // jbox_initclass must have run before.
  class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 200. 200.");
  class_attr_addattr_parse(c, "fontname", "default", gensym("symbol"), 0, "Arial");
  class_attr_addattr_parse(c, "fontsize", "default", gensym("float64"), 0, "10.");
}

// ---- The data view ----

t_object *add_column(t_object *dv, const char *name, const char *label, double width, double minwidth,
                     double maxwidth) {
  t_object *col = jdataview_addcolumn_hidden(dv, gensym(name), nullptr, 1);
  if (!col) return nullptr;
  jcolumn_setlabel(col, gensym(label));
  jcolumn_setmaxwidth(col, static_cast<t_atom_long>(maxwidth));
  jcolumn_setminwidth(col, static_cast<t_atom_long>(minwidth));
  jcolumn_setwidth(col, static_cast<t_atom_long>(width));
  jcolumn_setcellcluemsg(col, gensym("cell_clue"));
  return col;
}

// Builds the message names from the prefix: "name" gives "name_rowcomponent" and "name_setvalue".
// Both text columns pass "name", so the same methods of the box serve the attribute's name and its
// label.
void name_column(t_object *col, const char *prefix) {
  char msg[64];
  std::snprintf(msg, sizeof msg, "%s_rowcomponent", prefix);
  jcolumn_setrowcomponentmsg(col, gensym(msg));
  std::snprintf(msg, sizeof msg, "%s_setvalue", prefix);
  jcolumn_setvaluemsg(col, gensym(msg), nullptr, nullptr);
  jcolumn_setcelltextcolormsg(col, gensym("name_textcolor"));
  jcolumn_setcelltextstylemsg(col, gensym("name_textstyle"));
}

// Needs the final widths, colours and font in x, since it copies them into the view as it goes. It
// adds no rows; inspector_buildrows comes afterwards. A column that cannot be made is left out
// without failing the view.
t_object *make_dataview(t_jinspector *x) {
  t_object *dv = jdataview_new();
  if (!dv) return nullptr;
  // The box is the client, so the message names given to the view and its columns below are names
  // of methods of the box.
  jdataview_setclient(dv, O(x));
  jdataview_setautosizeright(dv, x->autosize);
  jdataview_setautosizebottom(dv, x->autosize);
  jdataview_setheight(dv, static_cast<t_atom_long>(x->rowheight));
  jdataview_setfontname(dv, x->box.b_fontname);
  jdataview_setfontsize(dv, x->box.b_fontsize);
  jdataview_setrowcolor1(dv, &x->rowcolor1);
  jdataview_setrowcolor2(dv, &x->rowcolor2);
  jdataview_setselectcolor(dv, &x->selectcolor);
  jdataview_setdragenabled(dv, 1);
  jdataview_setcolumnheadercluemsg(dv, gensym("columnheaderclue"));
  jdataview_setrowinset(dv, x->top_inset, x->bottom_inset);
  // Width, minimum and maximum are all 21, which fixes this column's size. It is painted and
  // sorted by the box's own methods.
  if (t_object *col = add_column(dv, "tool", "", 21, 21, 21)) {
    jcolumn_setcustompaint(col, gensym("tool_paint"));
    jcolumn_setrowcomponentmsg(col, gensym("tool_rowcomponent"));
    jcolumn_setvaluemsg(col, gensym("tool_setvalue"), nullptr, nullptr);
    jcolumn_setcustomsort(col, gensym("tool_sort"));
  }
  if (t_object *col = add_column(dv, "attrname", "Attribute", x->attrname_width, x->attrname_minwidth,
                                 x->attrname_maxwidth)) {
    name_column(col, "name");
    jcolumn_sethideable(col, 1);
  }
  // Searching goes by the label shown in this column, not by the attribute's name.
  if (t_object *col = add_column(dv, "name", "Setting", x->name_width, x->name_minwidth, x->name_maxwidth)) {
    name_column(col, "name");
    jdataview_setsearchcolumn(dv, col);
  }
  if (t_object *col =
          add_column(dv, "value", "Value", x->value_width, x->value_minwidth, x->value_maxwidth)) {
    jcolumn_setrowcomponentmsg(col, gensym("value_rowcomponent"));
    // Only this column has begin and end messages, because only here does an edit change an
    // inspected object and need to be grouped.
    jcolumn_setvaluemsg(col, gensym("value_setvalue"), gensym("value_beginchange"),
                        gensym("value_endchange"));
    jdataview_setreturnkeycolumn(dv, col);
  }
  jdataview_setautosizerightcolumn(dv, 1);
  return dv;
}

// ---- Life ----

void inspector_free(t_jinspector *x) {
  inspector_endchange(x);  // a box freed during an edit leaves no transaction open
  jbox_free(&x->box);
  if (x->dv) object_free(x->dv);
  x->dv = nullptr;
  if (x->catindex) object_free(x->catindex);
  x->catindex = nullptr;
  for (t_objectlist *l : {x->inspectees, x->inner}) {
    if (!l) continue;
    // Detaching comes before freeing because the list is what tells which objects to detach from.
    // Without it, an inspected object that outlives the box would go on notifying freed memory.
    objectlist_detach(l, O(x));
    object_free(l);
  }
  x->inspectees = x->inner = nullptr;
  for (t_hashtab *t : {x->ownrows, x->objrows})
    if (t) object_free(t);
  x->ownrows = x->objrows = nullptr;
  if (x->tooltext) jtextlayout_destroy(x->tooltext);
  x->tooltext = nullptr;
}

// Works in a fixed order: defaults, then the dictionary, then the first object's own changes, then
// the view, and last the rows. Each step uses what the ones before it left in x.
void *inspector_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  t_dictionary *d = object_dictionaryarg(argc, argv);
  // Without an "inspectees" entry no box is made; an entry that is there but names no live object
  // gives a box without inspected objects.
  if (!d || !dictionary_hasentry(d, gensym("inspectees"))) return nullptr;
  auto *x = static_cast<t_jinspector *>(object_alloc(s_class));
  if (!x) return nullptr;
  if (jbox_new(&x->box, kBoxFlags, argc, argv) != 0) {
    // Freeing x runs inspector_free and, through it, jbox_free. The patcher is cleared first so
    // that a box whose set-up failed is not taken for one that belongs to a patcher.
    x->box.b_patcher = nullptr;
    object_free(x);
    return nullptr;
  }
  x->box.b_firstin = O(x);
  // Plain defaults, put in before the dictionary is processed so that its entries can replace
  // them. Assigning them later would undo what the dictionary asked for.
  x->rowcolor1 = {1., 1., 1., 1.};
  x->rowcolor2 = {0.95, 0.95, 0.95, 1.};
  x->selectcolor = {0.65, 0.67, 0.75, 1.};
  x->name_width = 160, x->name_minwidth = 100, x->name_maxwidth = 550;
  x->attrname_width = 120, x->attrname_minwidth = 60, x->attrname_maxwidth = 450;
  x->value_width = 180, x->value_minwidth = 100, x->value_maxwidth = 450;
  x->rowheight = 18;
  x->addcounter = 1;
  x->clueclass = gensym("inspector");
  x->sortfwd = 1;
  x->ownrows = hashtab_new(0);
  x->objrows = hashtab_new(0);
  x->catindex = hashtab_new(0);
  // The index holds plain values and not objects, so the table must not treat its entries as
  // objects to free.
  if (x->catindex) hashtab_flags(x->catindex, CONTAINER_FLAG_DATA);
  // Runs the setters above, among them set_inspectees. The view is still null and built still 0,
  // so they only store.
  attr_dictionary_process(x, d);
  // An empty list stands in when the dictionary gave none.
  if (!x->inspectees) x->inspectees = objectlist_new(0, nullptr);
  // The first inspected object may adjust the box through this optional method. It is called
  // before the view exists, so widths or colours it sets are used at once.
  if (t_object *first = objectlist_first(x->inspectees))
    if (zgetfn(first, gensym("inspector_customize"))) object_method(first, gensym("inspector_customize"), x);
  x->dv = make_dataview(x);
  // Everything needed for rows is checked in one place, and inspector_free cleans up whichever
  // parts were made.
  if (!x->dv || !x->inspectees || !x->ownrows || !x->objrows) {
    object_free(x);
    return nullptr;
  }
  inspector_buildrows(x);
  // From here on set_inspectees ignores new objects, while set_width and set_attrvisible start to
  // act on the columns.
  x->built = 1;
  jbox_ready(&x->box);
  // The box attaches to itself, so changes to its own attributes reach inspector_notify with the
  // box as sender. That is how a new font name or size gets to the view.
  object_attach_byptr_register(x, x, CLASS_BOX);
  return x;
}

// ---- Notifications ----

void redraw_named(t_jinspector *x, t_symbol *name, bool objectrow) {
  if (t_attreditor *row = inspector_row(x, name, objectrow))
    jdataview_redrawcell(x->dv, gensym("value"), row);
}

// A freed inspected or inner object leaves every list, and the table is emptied.
void forget_object(t_jinspector *x, t_object *o) {
  // The view is emptied first, so that it does not draw a row whose object is going away while the
  // lists below change.
  if (x->dv) jdataview_clear(x->dv);
  object_detach_byptr(x, o);
  objectlist_remove(x->inspectees, o);
  objectlist_remove(x->inner, o);
  for (t_attreditor *row : inspector_rows(x)) {
    // Each row has an object list of its own, separate from the box's two, so the object must
    // leave it as well.
    objectlist_remove(row->list, o);
    t_object *first = attreditor_first(row);
    // The stored attribute may belong to the freed object. It is looked up again on the first one
    // left, or becomes null when the row's list is empty.
    row->attr = first ? object_attr_get(first, row->name) : nullptr;
    // Matches the emptied view: no row counts as shown until it is added again.
    row->shown = 0;
  }
}

// Handles two kinds of sender. The box's own changes update the view's font and go on to
// jbox_notify. Changes in inspected or inner objects update their rows and stop here, and any
// other sender is ignored.
t_yol_err inspector_notify(t_jinspector *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  if (sender == x) {
    if (msg == gensym("attr_modified") && x->dv) {
      t_symbol *name = attr_name(data);
      if (name == gensym("fontname")) jdataview_setfontname(x->dv, x->box.b_fontname);
      if (name == gensym("fontsize")) jdataview_setfontsize(x->dv, x->box.b_fontsize);
    }
    return jbox_notify(&x->box, s, msg, sender, data);
  }
  auto *o = static_cast<t_object *>(sender);
  const bool own = objectlist_contains(x->inspectees, o);
  // This flag later selects which set of rows is searched. An object found in both lists is
  // treated as an inner one.
  const bool inner = objectlist_contains(x->inner, o);
  if (!own && !inner) return 0;
  // Comes before the attribute messages because a freed object carries no attribute to look at and
  // must leave the lists in any case.
  if (msg == gensym("free")) {
    forget_object(x, o);
    return 0;
  }
  if (msg != gensym("attr_modified") && msg != gensym("attr_setdisabled") &&
      msg != gensym("attr_setinvisible"))
    return 0;
  t_symbol *name = attr_name(data);
  if (!name) return 0;
  if (msg == gensym("attr_modified")) {
    redraw_named(x, name, inner);
    // A font panel that is open shows the old font, so it is given its targets again. They are
    // fetched through the box's own "getfonttarget", and the block of atoms is freed here.
    if (name == gensym("fontname") || name == gensym("fontsize")) {
      if (t_object *panel = fontpanel_getinstance()) {
        t_atom_long n = 0;
        t_atom *av = nullptr;
        t_object *view = nullptr;
        object_method(x, gensym("getfonttarget"), &n, &av, &view);
        if (n && av) object_method(panel, gensym("set"), n, av, view);
        if (av) sysmem_freeptr(av);
      }
    }
  } else if (msg == gensym("attr_setdisabled")) {
    if (t_attreditor *row = inspector_row(x, name, inner)) {
      // The flag is turned round, since the view asks for enabled and the attribute says disabled.
      // The cell is redrawn as well, to show the new state.
      jdataview_enablerow(x->dv, row, object_attr_disabled(o, name) ? 0 : 1);
      jdataview_redrawcell(x->dv, gensym("value"), row);
    }
  } else if (msg == gensym("attr_setinvisible")) {
    // Only a mismatch leads to work: a row whose attribute may no longer be inspected is dropped,
    // and an attribute that now may be but has no row gets one. If both already agree, nothing
    // happens.
    t_attreditor *row = inspector_row(x, name, inner);
    if (row && !object_attr_inspectable(o, name)) {
      inspector_droprow(x, row);
    } else if (!row && object_attr_inspectable(o, name)) {
      t_objectlist *l = inner ? x->inner : x->inspectees;
      // The row gets a new list made from all the objects of that kind, not just the sender. It
      // needs its own because attreditor_free frees the row's list.
      inspector_makerow(x, objectlist_new(l->count, l->objects), name, inner, true);
    }
  }
  return 0;
}

// ---- Messages ----

t_atom_long m_getselected(t_jinspector *x, t_attreditor **row) {
  t_attreditor *r = inspector_selectedrow(x);
  if (row) *row = r;
  return r ? 0 : -1;
}

void m_selectcategory(t_jinspector *x, t_symbol *category) { inspector_selectcategory(x, category); }

void m_editattr(t_jinspector *x, t_symbol *name, t_atom_long own) { inspector_editattr(x, name, own != 0); }

// The font panel's targets: the inspectees, and the view the controller names.
void m_getfonttarget(t_jinspector *x, t_atom_long *argc, t_atom **argv, t_object **view) {
  if (!argc || !argv) return;
  *argc = 0;
  *argv = nullptr;
  const t_int32 n = x->inspectees ? x->inspectees->count : 0;
  if (n > 0) {
    *argv = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(n) * sizeof(t_atom)));
    // The count is set only once the block is there and filled, so it never promises atoms that do
    // not exist.
    if (*argv) {
      for (t_int32 i = 0; i < n; ++i) atom_setobj(*argv + i, x->inspectees->objects[i]);
      *argc = n;
    }
  }
  // The view is optional for the caller, and null when the box has no controller.
  if (view)
    *view = x->controller ? static_cast<t_object *>(object_method(x->controller, gensym("getfontview")))
                          : nullptr;
}

void m_cut(t_jinspector *x) { jdataview_cellcut(x->dv); }
void m_copy(t_jinspector *x) { jdataview_cellcopy(x->dv); }
void m_paste(t_jinspector *x) { jdataview_cellpaste(x->dv); }
t_atom_long m_textselected(t_jinspector *x, t_atom_long flag) {
  return jdataview_iscelltextselected(x->dv, static_cast<char>(flag));
}

// An attribute that already has a row is left alone, so a repeated message adds no second one.
// Only the inspected objects themselves are meant, not the inner ones.
void m_attr_added(t_jinspector *x, t_symbol *name) {
  if (!name || inspector_row(x, name, false) || !x->inspectees || x->inspectees->count <= 0) return;
  inspector_makerow(x, objectlist_new(x->inspectees->count, x->inspectees->objects), name, false, true);
}

// A name without a row, such as that of a hidden attribute, is ignored.
void m_attr_deleted(t_jinspector *x, t_symbol *name) {
  if (t_attreditor *row = inspector_row(x, name, false)) inspector_droprow(x, row);
}

// The box follows its window; its window is told ("patching_size" modified), so that the tab box
// above it follows too.
t_atom_long m_containersizechange(t_jinspector *x, double width, double height, double *newwidth, double *newheight,
                                  t_atom_long right, t_atom_long bottom) {
  // The size is taken before and after the view's own resizing, and the notice goes out only when
  // it changed. Going from 200 x 200 to 200 x 260 sends one; a call that leaves 200 x 200 sends
  // none.
  t_rect before{};
  jbox_getrect(&x->box, gensym("patching_rect"), &before);
  const t_atom_long r = jdataview_containersizechange(O(x), width, height, newwidth, newheight, right, bottom);
  t_rect after{};
  jbox_getrect(&x->box, gensym("patching_rect"), &after);
  if (after.width != before.width || after.height != before.height)
    if (t_object *attr = object_attr_get(O(x), gensym("patching_size")))
      object_notify(O(x), gensym("attr_modified"), attr);
  return r;
}

}  // namespace

t_class *inspector_class() { return s_class; }
// The live-object mark is checked before the class is asked for. The pointer itself must still be
// readable, since the mark is read from the object.
bool is_inspector(t_object *o) {
  return o && s_class && o->o_magic == OB_MAGIC && object_class(o) == s_class;
}

// Turns an object into a number that a box dictionary can carry; set_inspectees turns it back. The
// first object after a clear gets 1, the second 2.
t_atom_long inspector_handoff(t_object *o) {
  s_handoff.push_back(o);
  return static_cast<t_atom_long>(s_handoff.size());
}
// An id of 0, a negative one or one past the end gives null, which set_inspectees then skips.
t_object *inspector_handoff_get(t_atom_long id) {
  return id >= 1 && static_cast<size_t>(id) <= s_handoff.size() ? s_handoff[static_cast<size_t>(id - 1)]
                                                                : nullptr;
}
// Ids given out before this no longer hold: they find nothing, or find a later object once the
// list fills again. So it belongs after the box has been made.
void inspector_handoff_clear() { s_handoff.clear(); }

void inspector_initclass() {
  if (s_class) return;
  t_class *c = class_new("inspector", yol_method(inspector_new), yol_method(inspector_free),
                         sizeof(t_jinspector), nullptr, A_GIMME, 0);
  // Marks the class as built from a dictionary, which is the form inspector_new reads its
  // arguments in.
  c->c_flags |= CLASS_FLAG_DICTIONARY_CONSTRUCTOR;
  jbox_initclass(c, kClassFlags);
  toolwindow_addmethods(c, {
                               {"notify", yol_method(inspector_notify)},
                               {"getselected", yol_method(m_getselected)},
                               {"editattr", yol_method(m_editattr)},
                               {"getfonttarget", yol_method(m_getfonttarget)},
                               {"textselected", yol_method(m_textselected)},
                               {"containersizechange", yol_method(m_containersizechange)},
                               {"newpatcherview", yol_method(toolviewer_newpatcherview<t_jinspector>)},
                               {"freepatcherview", yol_method(toolviewer_freepatcherview<t_jinspector>)},
                           });
  class_addmethod(c, yol_method(m_selectcategory), "selectcategory", A_SYM, 0);
  class_addmethod(c, yol_method(m_attr_added), "attr_added", A_SYM, 0);
  class_addmethod(c, yol_method(m_attr_deleted), "attr_deleted", A_SYM, 0);
  class_addmethod(c, yol_method(m_cut), "cut", 0);
  class_addmethod(c, yol_method(m_copy), "copy", 0);
  class_addmethod(c, yol_method(m_paste), "paste", 0);
  inspector_addcellmethods(c);
  inspector_addeditmethods(c);
  // Has to follow jbox_initclass, because it changes defaults of attributes that the box class
  // adds.
  add_attributes(c);
  class_register(CLASS_BOX, c);
  // Set last, so that the class is not visible to is_inspector or inspector_class before all its
  // methods and attributes are in place.
  s_class = c;
}
