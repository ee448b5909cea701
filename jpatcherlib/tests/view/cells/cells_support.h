// What the cell components' tests share: a box class ("celltestbox") that owns a data view and is
// its client with a value per cell, the kind and options of each column's cells, menus, units,
// file types, a description and an editable switch, and a log of every change it hears; a fixture
// that shows such a box in a locked stand-in view; and a pop-up menu shower that records the menu
// and answers a chosen item.
//
// Cells are named by column and row reference number (rows 1, 2, 3 ...). Cell texts are the values'
// text unless a text is set.
#ifndef YOL_JPATCHER_TESTS_VIEW_CELLS_CELLS_SUPPORT_H
#define YOL_JPATCHER_TESTS_VIEW_CELLS_CELLS_SUPPORT_H

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "test_atoms.h"
#include "ui_support/toolkit_typefaces.h"
#include "view/box_fixture.h"
#include "view/cells/cell_components.h"
#include "view/dataview_support.h"
#include "yol/ext_atomconv.h"
#include "yol/jgraphics_utils_juce.h"
#include "yol/juce_nativetext.h"

namespace celltest {

using Cell = std::pair<std::string, t_ptr_int>;

// An atom's text in the log: longs as numbers, floats with up to six digits, symbols as they are.
inline std::string text(const t_atom &a) {
  char buf[64];
  if (atom_gettype(&a) == A_LONG) return std::to_string(atom_getlong(&a));
  if (atom_gettype(&a) == A_FLOAT) {
    std::snprintf(buf, sizeof buf, "%g", atom_getfloat(&a));
    return buf;
  }
  if (atom_gettype(&a) == A_SYM) return atom_getsym(&a)->s_name;
  return "?";
}
inline std::string text(t_atom_long argc, const t_atom *argv) {
  std::string s;
  for (t_atom_long i = 0; i < argc; ++i) {
    if (i) s += ' ';
    s += text(argv[i]);
  }
  return s;
}
using yoltest::F;
using yoltest::L;
using yoltest::S;

struct Client {
  std::map<Cell, std::vector<t_atom>> values;
  std::map<Cell, std::string> texts;                  // "getcelltext" instead of the value's text
  std::map<Cell, std::pair<t_atom_long, t_atom_long>> kinds;  // the row-component answer
  std::map<std::string, std::pair<t_atom_long, t_atom_long>> columnKinds;  // for every row
  std::vector<t_atom> menu;                           // "getcellmenu"
  std::vector<char> enables;                          // its enable flags (none: no array)
  std::vector<t_atom> units;                          // "getcellunitsyms"
  std::vector<t_atom_long> fileTypes;                 // "getcellfiletypes"
  std::string description = "About the cell";
  t_atom_long editable = 1;
  std::function<void(const Cell &, std::vector<t_atom> &)> clamp;  // applied to each new value
  std::function<void(const Cell &)> onRowComponent;   // called as the row-component message comes
  t_jsurface *icon = nullptr;                         // "getcellicon", kept by the test
  t_jrgba textColour{0, 0, 0, 1};                     // "textcolour" ("textstyle" answers bold)
  std::vector<std::string> log;                       // "begin b 1", "value b 1 3", "end b 1", ...
};
inline Client &client() {
  static Client c;
  return c;
}

inline Cell cell(t_symbol *column, void *row) { return {column->s_name, dvtest::num(row)}; }

inline void cb_getcelltext(dvtest::DvBox *, t_symbol *colname, void *row, char *buf, t_atom_long maxlen) {
  const Cell c = cell(colname, row);
  auto t = client().texts.find(c);
  std::string s;
  if (t != client().texts.end()) {
    s = t->second;
  } else if (auto v = client().values.find(c); v != client().values.end()) {
    s = text(static_cast<t_atom_long>(v->second.size()), v->second.data());
  }
  strncpy_zero(buf, s.c_str(), static_cast<t_ptr_size>(maxlen));
}
inline void cb_getcelltextlength(dvtest::DvBox *x, t_symbol *colname, void *row, t_atom_long *len) {
  char buf[512];
  cb_getcelltext(x, colname, row, buf, sizeof buf);
  *len = static_cast<t_atom_long>(std::strlen(buf));
}
inline void cb_getcellvalue(dvtest::DvBox *, t_symbol *colname, void *row, t_atom_long *argc, t_atom *argv) {
  auto v = client().values.find(cell(colname, row));
  t_atom_long n = 0;
  if (v != client().values.end())
    for (; n < *argc && n < static_cast<t_atom_long>(v->second.size()); ++n) argv[n] = v->second[static_cast<size_t>(n)];
  *argc = n;
}
inline void cb_setvalue(dvtest::DvBox *, t_symbol *colname, void *row, t_atom_long argc, t_atom *argv) {
  const Cell c = cell(colname, row);
  std::vector<t_atom> v(argv, argv + argc);
  client().log.push_back("value " + c.first + " " + std::to_string(c.second) + " " + text(argc, argv));
  if (client().clamp) client().clamp(c, v);
  client().values[c] = v;
}
inline void cb_begin(dvtest::DvBox *, t_symbol *colname, void *row) {
  client().log.push_back("begin " + std::string(colname->s_name) + " " + std::to_string(dvtest::num(row)));
}
inline void cb_end(dvtest::DvBox *, t_symbol *colname, void *row) {
  client().log.push_back("end " + std::string(colname->s_name) + " " + std::to_string(dvtest::num(row)));
}
inline void cb_rowcomp(dvtest::DvBox *, t_symbol *colname, void *row, t_atom_long *kind, t_atom_long *options) {
  if (client().onRowComponent) client().onRowComponent(cell(colname, row));
  auto k = client().kinds.find(cell(colname, row));
  auto ck = client().columnKinds.find(colname->s_name);
  const std::pair<t_atom_long, t_atom_long> answer = k != client().kinds.end()     ? k->second
                                                     : ck != client().columnKinds.end() ? ck->second
                                                                                         : std::make_pair(0, 0);
  *kind = answer.first;
  *options = answer.second;
}
inline void cb_getcellmenu(dvtest::DvBox *, t_symbol *, void *, t_atom_long *argc, t_atom *argv, char **enabled) {
  t_atom_long n = 0;
  for (; n < *argc && n < static_cast<t_atom_long>(client().menu.size()); ++n) argv[n] = client().menu[static_cast<size_t>(n)];
  *argc = n;
  if (!client().enables.empty()) {
    *enabled = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(client().enables.size())));
    std::memcpy(*enabled, client().enables.data(), client().enables.size());
  }
}
inline void cb_getcellunitsyms(dvtest::DvBox *, t_symbol *, void *, t_atom_long *argc, t_atom **argv) {
  *argc = static_cast<t_atom_long>(client().units.size());
  *argv = nullptr;
  if (client().units.empty()) return;
  *argv = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(client().units.size() * sizeof(t_atom))));
  std::memcpy(*argv, client().units.data(), client().units.size() * sizeof(t_atom));
}
inline void cb_getcellfiletypes(dvtest::DvBox *, t_symbol *, void *, t_atom_long *count, t_atom_long **types,
                                char *mustfree) {
  *count = static_cast<t_atom_long>(client().fileTypes.size());
  *types = static_cast<t_atom_long *>(sysmem_newptr(static_cast<t_ptr_size>(sizeof(t_atom_long) * (client().fileTypes.size() + 1))));
  std::memcpy(*types, client().fileTypes.data(), sizeof(t_atom_long) * client().fileTypes.size());
  *mustfree = 1;
}
inline void cb_getcelldescription(dvtest::DvBox *, t_symbol *, void *, char *buf) {
  strncpy_zero(buf, client().description.c_str(), 512);
}
inline t_atom_long cb_getcelleditable(dvtest::DvBox *, t_symbol *, void *) { return client().editable; }
inline void cb_selected(dvtest::DvBox *, t_symbol *colname, void *row) {
  client().log.push_back("selected " + std::string(colname->s_name) + " " + std::to_string(dvtest::num(row)));
}
inline void cb_getcellicon(dvtest::DvBox *, t_symbol *, void *, t_jsurface **icon) { *icon = client().icon; }
inline void cb_textcolour(dvtest::DvBox *, t_symbol *, void *, t_jrgba *c) { *c = client().textColour; }
inline void cb_textstyle(dvtest::DvBox *, t_symbol *, void *, t_atom_long *style, t_atom_long *) { *style = 1; }
// Cell hints: logged, none given.
inline void cb_cellclue(dvtest::DvBox *, t_symbol *colname, void *row, char **, char **, char *, char *) {
  client().log.push_back("clue " + std::string(colname->s_name) + " " + std::to_string(dvtest::num(row)));
}
inline void cb_getfonttarget(dvtest::DvBox *, t_atom_long *, t_atom **, t_object **) {
  client().log.push_back("getfonttarget");
}

inline void *cb_new(t_symbol *s, t_atom_long argc, t_atom *argv) { return dvtest::dvbox_new(s, argc, argv); }

// "celltestbox", and "celltestbox_nolength", which lacks "getcelltextlength".
inline void cellbox_register(const char *name, bool length) {
  if (class_findbyname(gensym("box"), gensym(name))) return;
  t_class *c = class_new(name, yol_method(cb_new), yol_method(dvtest::dvbox_free), sizeof(dvtest::DvBox),
                         nullptr, A_GIMME, 0);
  jbox_initclass(c, 0);
  if (length) class_addmethod(c, yol_method(cb_getcelltextlength), "getcelltextlength", A_CANT, 0);
  class_addmethod(c, yol_method(dvtest::dvbox_newpatcherview), "newpatcherview", A_CANT, 0);
  class_addmethod(c, yol_method(dvtest::dvbox_freepatcherview), "freepatcherview", A_CANT, 0);
  const std::pair<const char *, method> methods[] = {
      {"getcelltext", yol_method(cb_getcelltext)},
      {"getcellvalue", yol_method(cb_getcellvalue)},
      {"setvalue", yol_method(cb_setvalue)},
      {"beginchange", yol_method(cb_begin)},
      {"endchange", yol_method(cb_end)},
      {"rowcomp", yol_method(cb_rowcomp)},
      {"getcellmenu", yol_method(cb_getcellmenu)},
      {"getcellunitsyms", yol_method(cb_getcellunitsyms)},
      {"getcellfiletypes", yol_method(cb_getcellfiletypes)},
      {"getcelldescription", yol_method(cb_getcelldescription)},
      {"getcelleditable", yol_method(cb_getcelleditable)},
      {"selected", yol_method(cb_selected)},
      {"getfonttarget", yol_method(cb_getfonttarget)},
      {"cellclue", yol_method(cb_cellclue)},
      {"getcellicon", yol_method(cb_getcellicon)},
      {"textcolour", yol_method(cb_textcolour)},
      {"textstyle", yol_method(cb_textstyle)},
  };
  for (const auto &[selector, fn] : methods) class_addmethod(c, fn, selector, A_CANT, 0);
  class_register(gensym("box"), c);
}
inline void cellbox_register() {
  cellbox_register("celltestbox", true);
  cellbox_register("celltestbox_nolength", false);
}

// A pop-up menu's items as the shower saw them.
struct MenuItem {
  int id;           // 0 for separators and headers
  std::string text;  // "-" for a separator
  bool enabled, ticked, header;
};
inline std::vector<MenuItem> items(juce::PopupMenu &menu) {
  std::vector<MenuItem> out;
  for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
    const juce::PopupMenu::Item &i = it.getItem();
    out.push_back({i.itemID, i.isSeparator ? "-" : i.text.toStdString(), i.isEnabled, i.isTicked, i.isSectionHeader});
  }
  return out;
}

// A box of the class whose data view has the columns, each with its value, begin, end and
// row-component messages and the kind and options of its cells, and rows 1 to rows; the box fills
// a view of w by h less 10 on each side.
using Columns = std::vector<std::pair<const char *, std::pair<t_atom_long, t_atom_long>>>;
inline t_object *makeCellBox(t_object *patcher, const Columns &columns, int rows, int w, int h,
                             const char *boxclass = "celltestbox") {
  t_object *box = viewtest::box_at(patcher, boxclass, 10, 10, w - 20, h - 20);
  t_object *dv = dvtest::dataview(box);
  for (const auto &[name, kind] : columns) {
    t_object *col = jdataview_addcolumn(dv, gensym(name), nullptr, 0);
    jcolumn_setlabel(col, gensym(name));
    jcolumn_setwidth(col, 80);
    jcolumn_setmaxwidth(col, 400);
    jcolumn_setvaluemsg(col, gensym("setvalue"), gensym("beginchange"), gensym("endchange"));
    jcolumn_setrowcomponentmsg(col, gensym("rowcomp"));
    jcolumn_setcellcluemsg(col, gensym("cellclue"));
    client().columnKinds[name] = kind;
  }
  for (int n = 1; n <= rows; ++n) jdataview_addrow(dv, dvtest::ref(n));
  return box;
}

class CellFixture : public boxtest::BoxFixture {
 protected:
  static void SetUpTestSuite() {
    BoxFixture::SetUpTestSuite();
    uitest::take_typefaces_back();
  }
  void SetUp() override {
    BoxFixture::SetUp();
    dvtest::dataview_setup();
    cellbox_register();
    client() = Client{};
    jpopupmenu_setshower([this](juce::PopupMenu &menu, const juce::PopupMenu::Options &) {
      ++menusShown;
      shownItems = items(menu);
      return choose;
    });
  }
  void TearDown() override {
    jpopupmenu_setshower({});
    client() = Client{};
    BoxFixture::TearDown();
  }

  // A shown box of cells (makeCellBox) in a locked view of its own.
  DataViewComponent *showCells(Columns columns, int rows = 3, int w = 420, int h = 160,
                               const char *boxclass = "celltestbox") {
    box = makeCellBox(patcher, columns, rows, w, h, boxclass);
    dv = dvtest::dataview(box);
    view = makeView(true, w, h);
    dvtest::attach(view);
    table = dvtest::shown(view, box);
    EXPECT_NE(table, nullptr);
    return table;
  }
  int id(const char *column) const { return dvtest::columnId(box, column); }
  template <class T = DataTableComponent>
  T *at(const char *column, int row) {
    return dynamic_cast<T *>(table->getCellComponent(row, id(column)));
  }
  // The table asks for its cells again (the client's "cellschanged").
  void refresh() { jdataview_notifycomponents(dv, gensym("cellschanged"), nullptr); }
  std::vector<std::string> takeLog() {
    std::vector<std::string> log = client().log;
    client().log.clear();
    return log;
  }

  t_object *box = nullptr;
  t_object *dv = nullptr;
  yoltest::StandinView *view = nullptr;
  DataViewComponent *table = nullptr;
  int menusShown = 0;
  int choose = 0;  // what the menu shower answers
  std::vector<MenuItem> shownItems;
};

using Log = std::vector<std::string>;

}  // namespace celltest

#endif
