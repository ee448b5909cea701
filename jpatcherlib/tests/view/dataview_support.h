// What the data view component's tests share: a box class ("dvtestbox") that owns a data view and
// is its client (cell texts from a function the test sets, a row-component answer per row, and a
// log of the messages that are no painting questions), the stand-in view's "setcontainedcomponent"
// (the real view's: the box component shows the component), and lookups of the table and its
// cells in the patcher component's pixels.
//
// Rows are the numbers 1, 2, 3 ... as pointers; row number n (from 0) is row reference n + 1 as
// long as the order is not changed.
#ifndef YOL_JPATCHER_TESTS_VIEW_DATAVIEW_SUPPORT_H
#define YOL_JPATCHER_TESTS_VIEW_DATAVIEW_SUPPORT_H

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "patcherview_standin.h"
#include "view/box_at.h"
#include "view/dataview_component.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_obj.h"
#include "yol/ext_strings.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox.h"
#include "yol/jbox_component.h"
#include "yol/jdataview.h"
#include "test_box.h"

namespace dvtest {

inline void *ref(t_ptr_int n) { return reinterpret_cast<void *>(n); }
inline t_ptr_int num(void *row) { return reinterpret_cast<t_ptr_int>(row); }

struct Client {
  // The text of a cell by column name and row reference number; "<column><n>" unless set.
  std::function<std::string(const std::string &, t_ptr_int)> text;
  std::map<t_ptr_int, t_atom_long> kinds;  // the row-component answer by row
  std::map<t_ptr_int, t_atom_long> options;  // and its options (none: 0)
  std::map<t_ptr_int, std::vector<t_atom>> values;  // "getcellvalue" by row
  std::vector<std::string> log;            // "selected <column> <n>", "selectedrow <n>", ...
  int textQueries = 0;
};
inline Client &client() {
  static Client c;
  return c;
}

struct DvBox {
  t_jbox b;
  t_object *dv;
};

inline void dvbox_newpatcherview(DvBox *x, t_object *view) {
  if (x->dv) jdataview_patchervis(x->dv, view);
}
inline void dvbox_freepatcherview(DvBox *x, t_object *view) {
  if (x->dv) jdataview_patcherinvis(x->dv, view);
}
inline void dvbox_getcelltext(DvBox *, t_symbol *colname, void *row, char *text, t_atom_long maxlen) {
  ++client().textQueries;
  const std::string s = client().text ? client().text(colname->s_name, num(row))
                                      : std::string(colname->s_name) + std::to_string(num(row));
  strncpy_zero(text, s.c_str(), static_cast<t_ptr_size>(maxlen));
}
inline void dvbox_selected(DvBox *, t_symbol *colname, void *row) {
  client().log.push_back("selected " + std::string(colname->s_name) + " " + std::to_string(num(row)));
}
inline void dvbox_selectedrow(DvBox *, void *row) { client().log.push_back("selectedrow " + std::to_string(num(row))); }
inline void dvbox_doubleclick(DvBox *, t_symbol *colname, void *row) {
  client().log.push_back("doubleclick " + std::string(colname->s_name) + " " + std::to_string(num(row)));
}
inline void dvbox_rowcomp(DvBox *, t_symbol *, void *row, t_atom_long *kind, t_atom_long *options) {
  client().log.push_back("rowcomp " + std::to_string(num(row)));
  auto it = client().kinds.find(num(row));
  *kind = it == client().kinds.end() ? 0 : it->second;
  auto o = client().options.find(num(row));
  *options = o == client().options.end() ? 0 : o->second;
}
// "getcellmenu": the items "low", "mid" and "high".
inline void dvbox_getcellmenu(DvBox *, t_symbol *, void *, t_atom_long *argc, t_atom *argv, char **) {
  const char *items[] = {"low", "mid", "high"};
  t_atom_long n = 0;
  for (; n < *argc && n < 3; ++n) atom_setsym(argv + n, gensym(items[n]));
  *argc = n;
}

// A column's value message and the end of a change: logged with the atoms as text.
inline void dvbox_setvalue(DvBox *, t_symbol *colname, void *row, t_atom_long argc, t_atom *argv) {
  std::string s = "setvalue " + std::string(colname->s_name) + " " + std::to_string(num(row));
  for (t_atom_long i = 0; i < argc; ++i) {
    if (atom_gettype(argv + i) == A_SYM)
      s += " sym:" + std::string(atom_getsym(argv + i)->s_name);
    else if (atom_gettype(argv + i) == A_FLOAT)
      s += " float:" + std::to_string(atom_getfloat(argv + i));
    else
      s += " long:" + std::to_string(atom_getlong(argv + i));
  }
  client().log.push_back(s);
}
inline void dvbox_endchange(DvBox *, t_symbol *colname, void *row) {
  client().log.push_back("endchange " + std::string(colname->s_name) + " " + std::to_string(num(row)));
}
// "getcellvalue": the values the test set for the row, none otherwise.
inline void dvbox_getcellvalue(DvBox *, t_symbol *, void *row, t_atom_long *argc, t_atom *argv) {
  auto it = client().values.find(num(row));
  if (it == client().values.end()) {
    *argc = 0;
    return;
  }
  const t_atom_long n = std::min<t_atom_long>(*argc, static_cast<t_atom_long>(it->second.size()));
  for (t_atom_long i = 0; i < n; ++i) argv[i] = it->second[static_cast<size_t>(i)];
  *argc = n;
}

// Hints: a cell's ("cellclue") and the header's ("headerclue"), logged; they give no hint to show
// (the header's answers a headline without text, which shows nothing).
inline void dvbox_cellclue(DvBox *, t_symbol *colname, void *row, char **, char **, char *, char *) {
  client().log.push_back("cellclue " + std::string(colname->s_name) + " " + std::to_string(num(row)));
}
inline void dvbox_headerclue(DvBox *, t_object *col, t_atom_long what, char **headline, char **, char *) {
  client().log.push_back("headerclue " + std::string(jcolumn_getname(col)->s_name) + " " + std::to_string(what));
  static char none[] = "";
  *headline = none;
}

// The column menu of a cell ("cellmenu"): the items "one" and "two"; its choice ("cellmenuresult"),
// logged.
inline void dvbox_cellmenu(DvBox *, t_symbol *, void *, t_atom_long *argc, t_atom **argv, char **) {
  *argc = 2;
  *argv = static_cast<t_atom *>(sysmem_newptr(2 * sizeof(t_atom)));
  atom_setsym(*argv, gensym("one"));
  atom_setsym(*argv + 1, gensym("two"));
}
inline void dvbox_cellmenuresult(DvBox *, t_symbol *colname, void *row, t_atom_long item) {
  client().log.push_back("cellmenuresult " + std::string(colname->s_name) + " " + std::to_string(num(row)) + " " +
                         std::to_string(item));
}

inline void *dvbox_new(t_symbol *s, t_atom_long argc, t_atom *argv) {
  auto *x = yoltest::test_box_new<DvBox>(class_findbyname(gensym("box"), s), 0, argc, argv);
  if (!x) return nullptr;
  x->dv = jdataview_new();
  jdataview_setclient(x->dv, &x->b.b_ob);
  jbox_ready(&x->b);
  return x;
}
// The box first: its components go (and detach from the data view) before the data view.
inline void dvbox_free(DvBox *x) {
  jbox_free(&x->b);
  if (x->dv) object_free(x->dv);
}

inline void dvbox_register() {
  if (class_findbyname(gensym("box"), gensym("dvtestbox"))) return;
  t_class *c = class_new("dvtestbox", yol_method(dvbox_new), yol_method(dvbox_free), sizeof(DvBox), nullptr,
                         A_GIMME, 0);
  jbox_initclass(c, 0);
  class_addmethod(c, yol_method(dvbox_newpatcherview), "newpatcherview", A_CANT, 0);
  class_addmethod(c, yol_method(dvbox_freepatcherview), "freepatcherview", A_CANT, 0);
  class_addmethod(c, yol_method(dvbox_getcelltext), "getcelltext", A_CANT, 0);
  class_addmethod(c, yol_method(dvbox_selected), "selected", A_CANT, 0);
  class_addmethod(c, yol_method(dvbox_selectedrow), "selectedrow", A_CANT, 0);
  class_addmethod(c, yol_method(dvbox_doubleclick), "doubleclick", A_CANT, 0);
  class_addmethod(c, yol_method(dvbox_rowcomp), "rowcomp", A_CANT, 0);
  class_addmethod(c, yol_method(dvbox_setvalue), "setvalue", A_CANT, 0);
  class_addmethod(c, yol_method(dvbox_endchange), "endchange", A_CANT, 0);
  class_addmethod(c, yol_method(dvbox_getcellvalue), "getcellvalue", A_CANT, 0);
  class_addmethod(c, yol_method(dvbox_getcellmenu), "getcellmenu", A_CANT, 0);
  class_addmethod(c, yol_method(dvbox_cellclue), "cellclue", A_CANT, 0);
  class_addmethod(c, yol_method(dvbox_headerclue), "headerclue", A_CANT, 0);
  class_addmethod(c, yol_method(dvbox_cellmenu), "cellmenu", A_CANT, 0);
  class_addmethod(c, yol_method(dvbox_cellmenuresult), "cellmenuresult", A_CANT, 0);
  class_register(gensym("box"), c);
}

// The real view's "setcontainedcomponent": the box's component shows the component. The stand-in's
// patcher component makes the components of the boxes already there while it is being made, before
// the view holds it: those wait for attach().
struct Pending {
  yoltest::StandinView *view;
  t_object *box;
  juce::Component *component;
};
inline std::vector<Pending> &pending() {
  static std::vector<Pending> p;
  return p;
}
inline void standin_setcontainedcomponent(yoltest::StandinView *v, t_object *box, juce::Component *component) {
  if (!v->component) {
    pending().push_back({v, box, component});
    return;
  }
  if (BoxComponent *c = v->component->boxComponentFromBox(box)) c->setContainedComponent(component);
}
// Shows what waited in a view that was just made.
inline void attach(yoltest::StandinView *v) {
  std::vector<Pending> later;
  for (const Pending &p : pending())
    if (p.view == v)
      standin_setcontainedcomponent(v, p.box, p.component);
    else
      later.push_back(p);
  pending() = later;
}

// Everything the tests need registered: the data view's classes, its component maker, the box class
// and the stand-in view's extra message.
inline void dataview_setup() {
  jdataview_initclass();
  dataviewcomponent_install();
  dvbox_register();
  static const bool added = [] {
    class_addmethod(yoltest::standinview_class(), yol_method(standin_setcontainedcomponent), "setcontainedcomponent",
                    A_CANT, 0);
    return true;
  }();
  (void)added;
  client() = Client{};
}

inline t_object *dataview(t_object *box) { return reinterpret_cast<DvBox *>(box)->dv; }

// A data view box with columns of those names and rows 1 to rows.
inline t_object *dvbox(t_object *patcher, std::vector<const char *> columns, int rows, double x = 20,
                       double y = 20, double w = 200, double h = 120) {
  t_object *box = viewtest::box_at(patcher, "dvtestbox", x, y, w, h);
  t_object *dv = dataview(box);
  for (const char *name : columns) {
    t_object *col = jdataview_addcolumn(dv, gensym(name), nullptr, 0);
    jcolumn_setlabel(col, gensym(name));
  }
  for (int n = 1; n <= rows; ++n) jdataview_addrow(dv, ref(n));
  return box;
}

// The table component that a view shows for the box.
inline DataViewComponent *shown(yoltest::StandinView *v, t_object *box) {
  BoxComponent *c = v->component->boxComponentFromBox(box);
  return c ? dynamic_cast<DataViewComponent *>(c->getContainedComponent()) : nullptr;
}

inline int columnId(t_object *box, const char *name) {
  return static_cast<int>(jdataview_colname2id(dataview(box), gensym(name)));
}

// A cell's rectangle in the patcher component's pixels (and so in its rendered image).
inline juce::Rectangle<int> cellBounds(yoltest::StandinView *v, DataViewComponent *c, int columnId, int row) {
  DataViewTable *t = c->getTable();
  const juce::Rectangle<int> r = t->getCellPosition(columnId, row, true);
  return v->component->getLocalArea(t, r);
}

// The header's column ids in header order (hidden columns too).
inline std::vector<int> headerOrder(DataViewComponent *c) {
  std::vector<int> ids;
  juce::TableHeaderComponent &h = c->getTable()->getHeader();
  for (int i = 0; i < h.getNumColumns(false); ++i) ids.push_back(h.getColumnIdOfIndex(i, false));
  return ids;
}

// The data view's rows in display order, by the numbers they were made with.
inline std::vector<t_ptr_int> rowOrder(t_object *dv) {
  std::vector<t_ptr_int> rows;
  for (t_atom_long i = 0; i < jdataview_getnumrows(dv); ++i) rows.push_back(num(jdataview_id2row(dv, i)));
  return rows;
}

}  // namespace dvtest

#endif
