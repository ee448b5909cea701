// What the data view's tests share: a recording client that answers cells from a table and logs
// the protocol's messages, a recording stand-in for the table component (made through the data
// view's component maker) that logs its notifications and plays the first view's selection and
// header, and a patcher view stand-in that takes "setcontainedcomponent".
#ifndef YOL_JPATCHERLIB_TESTS_DATAVIEW_FIXTURE_H
#define YOL_JPATCHERLIB_TESTS_DATAVIEW_FIXTURE_H

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "patcher_fixture.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_sched.h"
#include "yol/ext_sysmem.h"
#include "yol/jdataview.h"

namespace dataviewtest {

using Log = std::vector<std::string>;

// A null symbol logs as "(null)", because building a std::string from a null pointer is undefined;
// a message sent without a column still gives a comparable line.
inline std::string name_of(t_symbol *s) { return s ? s->s_name : "(null)"; }
// Rows are opaque pointers to the data view, so the tests store a small integer in the pointer
// itself and read it back here. No such pointer may be dereferenced.
inline std::string row_name(void *row) { return std::to_string(reinterpret_cast<t_ptr_int>(row)); }
// row(0) would be a null pointer, which the data view's calls treat as no row, so the tests number
// their rows from 1.
inline void *row(t_ptr_int n) { return reinterpret_cast<void *>(n); }

// ---- The client ----------------------------------------------------------------------------------

struct Client {
  // Must stay the first member: the fixture hands out &client->ob as the object, and client_of
  // casts that same address back to a Client.
  t_object ob;
  // The struct comes from object_alloc and not from new, so it holds pointers to containers that
  // the fixture owns. SetUp must fill in this one and log before a message can arrive.
  std::map<std::pair<std::string, t_ptr_int>, std::string> *texts;  // (column, row) -> text
  Log *log;
  // Counted by client_getcelltext alone, not by client_getcellvalue. A test that measures it sets
  // it to 0 first and reads the difference.
  t_atom_long textcalls;
};

inline Client *client_of(void *x) { return static_cast<Client *>(x); }
inline void client_log(void *x, const std::string &line) { client_of(x)->log->push_back(line); }

// A cell missing from the table answers an empty text. snprintf cuts at maxlen and ends the
// string, so "pear" in a buffer of 4 becomes "pea".
inline void client_getcelltext(Client *x, t_symbol *col, void *r, char *buf, t_atom_long maxlen) {
  x->textcalls++;
  auto it = x->texts->find({col->s_name, reinterpret_cast<t_ptr_int>(r)});
  std::snprintf(buf, static_cast<size_t>(maxlen), "%s", it == x->texts->end() ? "" : it->second.c_str());
}
// Values: the cell's text read as a number.
inline void client_getcellvalue(Client *x, t_symbol *col, void *r, t_atom_long *argc, t_atom *argv) {
  auto it = x->texts->find({col->s_name, reinterpret_cast<t_ptr_int>(r)});
  // With no room for an atom nothing is written and argc keeps its value.
  if (*argc < 1) return;
  // atof gives 0 for text that does not begin with a number, so "33" answers 33 while "pear" and a
  // missing cell both answer 0.
  atom_setfloat(argv, it == x->texts->end() ? 0 : std::atof(it->second.c_str()));
  *argc = 1;
}
inline void client_selected(Client *x, t_symbol *col, void *r) { client_log(x, "selected " + name_of(col) + " " + row_name(r)); }
// Logs the request and its direction but moves no rows, so a test can tell an order made by the
// data view from one left to the client.
inline void client_sortdata(Client *x, t_symbol *col, t_privatesortrec *rec) {
  client_log(x, "sortdata " + name_of(col) + " " + std::to_string(rec->p_fwd));
}
// Logs column, row, atom count and the first atom as an integer. The count is checked first, so
// argv is not read when it is empty.
inline void client_setvalue(Client *x, t_symbol *col, void *r, t_atom_long argc, t_atom *argv) {
  client_log(x, "setvalue " + name_of(col) + " " + row_name(r) + " " + std::to_string(argc) + " " +
                    std::to_string(argc ? atom_getlong(argv) : 0));
}
inline void client_msg(Client *x, void *r) { client_log(x, "msg " + row_name(r)); }
inline void client_selectedrow(Client *x, void *r) { client_log(x, "selectedrow " + row_name(r)); }
inline void client_cellmsg(Client *x, t_symbol *col, void *r) { client_log(x, "cellmsg " + name_of(col) + " " + row_name(r)); }
// A custom comparison (called with the rows alone): descending by number.
inline t_atom_long client_bignumfirst(void *a, void *b) {
  // Strictly greater, as a sort's comparison must be: 4 against 1 gives 1, 1 against 4 gives 0,
  // and a row against itself gives 0.
  return reinterpret_cast<t_ptr_int>(a) > reinterpret_cast<t_ptr_int>(b);
}

inline t_class *client_class() {
  // The static local runs the lambda on the first call only, so the class is registered once per
  // process however many tests ask for it.
  static t_class *c = [] {
    t_class *k = class_new("dvtest_client", nullptr, nullptr, sizeof(Client), nullptr, 0);
    // A_CANT passes the raw C arguments through without atom type checks, so each handler's
    // signature has to match what the data view sends. "getcelltextlength" is deliberately not
    // among the messages: a protocol test expects -1 from a client that lacks it.
    class_addmethod(k, yol_method(client_getcelltext), "getcelltext", A_CANT, 0);
    class_addmethod(k, yol_method(client_getcellvalue), "getcellvalue", A_CANT, 0);
    class_addmethod(k, yol_method(client_selected), "selected", A_CANT, 0);
    class_addmethod(k, yol_method(client_sortdata), "sortdata", A_CANT, 0);
    class_addmethod(k, yol_method(client_setvalue), "setvalue", A_CANT, 0);
    class_addmethod(k, yol_method(client_msg), "msg", A_CANT, 0);
    class_addmethod(k, yol_method(client_selectedrow), "selectedrow", A_CANT, 0);
    class_addmethod(k, yol_method(client_cellmsg), "cellmsg", A_CANT, 0);
    class_addmethod(k, yol_method(client_bignumfirst), "bignumfirst", A_CANT, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}

// ---- The patcher view ------------------------------------------------------------------------------

struct View {
  t_object ob;
  Log *log;
};
// Logs only whether each pointer was given, since addresses differ from run to run and could not
// be compared with a fixed text.
inline void view_setcontainedcomponent(View *x, t_object *client, void *component) {
  x->log->push_back(std::string("setcontainedcomponent") + (client ? " client" : " null") +
                    (component ? " component" : " null"));
}
inline t_class *view_class() {
  static t_class *c = [] {
    t_class *k = class_new("dvtest_view", nullptr, nullptr, sizeof(View), nullptr, 0);
    class_addmethod(k, yol_method(view_setcontainedcomponent), "setcontainedcomponent", A_CANT, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}

// ---- The component stand-in ------------------------------------------------------------------------

class RecordingComponent : public yol::DataViewComponentBase {
 public:
  // Neither pointer is owned. All components of a test write to the same log, so the order of
  // calls across several views can be checked in one list.
  RecordingComponent(t_object *dv, Log *out) : dataview(dv), log(out) {}

  void patchervis(t_object *pv) override {
    view = pv;
    log->push_back("patchervis");
  }
  // The view is kept here, so getPatcherView still answers it afterwards and a test can go on
  // using it to name the component.
  void patcherinvis(t_object *) override { log->push_back("patcherinvis"); }
  t_object *getPatcherView() override { return view; }
  void *getToolkitComponent() override { return this; }
  void deferredInitHack() override { log->push_back("deferredInitHack"); }
  void handleNotification(t_object *dv, t_symbol *name, void *data) override {
    // Checks that a notification carries the data view that made this component. After
    // dataviewFreed the stored pointer is null, so a late notification from the old data view
    // would fail here.
    EXPECT_EQ(dv, dataview);
    std::string line = name->s_name;
    // Only for these names is data read as a column. Others, such as "sortablechanged", are logged
    // by name alone. Comparing pointers is enough because gensym gives one symbol per text.
    if (data && (name == gensym("columnadded") || name == gensym("columnadded_hidden") ||
                 name == gensym("columndeleted") || name == gensym("visibilitychanged") ||
                 name == gensym("columnwidthchanged") || name == gensym("columnnamechanged") ||
                 name == gensym("sortcolumn")))
      line.append(" ").append(name_of(jcolumn_getname(static_cast<t_object *>(data))));
    // Here data is a cell description, logged as row number and column id: the third row in column
    // 7 gives "selectcell 2 7".
    if (data && (name == gensym("selectcell") || name == gensym("editcell"))) {
      auto *d = static_cast<t_celldesc *>(data);
      line.append(" ").append(std::to_string(d->row)).append(" ").append(std::to_string(d->col));
    }
    log->push_back(line);
    // As a table does, the selection is kept by row number when the rows change, and the last
    // selected row is reported to the client.
    if (name == gensym("numrowschanged") && !selection.empty()) {
      while (!selection.empty() && selection.back() >= jdataview_getnumrows(dv)) selection.pop_back();
      // Numbers past the end are popped from the back, which relies on the selection being in
      // ascending order. With {0, 2} and two rows left, 2 is dropped and the row now at 0 is
      // reported.
      if (!selection.empty()) jdataview_selectedrow(dv, jdataview_id2row(dv, selection.back()));
    }
  }
  // Clearing the pointer lets a test that keeps the component check that it was told, even though
  // the data view itself is gone.
  void dataviewFreed() override {
    dataview = nullptr;
    log->push_back("dataviewFreed");
  }
  // The index is a position in the header that the test filled in. Out of range gives 0, which no
  // column has, since ids start at 1.
  t_atom_long getColumnIdOfIndex(int index, t_atom_long) override {
    return index >= 0 && index < static_cast<int>(header.size()) ? header[static_cast<size_t>(index)] : 0;
  }
  // Answers null when nothing is selected; otherwise the caller owns the block and frees it with
  // sysmem_freeptr.
  void **getSelection() override {
    if (selection.empty()) return nullptr;
    // The extra cleared slot is the null that ends the array: two selected rows take three slots.
    auto **block = static_cast<void **>(sysmem_newptrclear((selection.size() + 1) * sizeof(void *)));
    for (size_t i = 0; i < selection.size(); ++i) block[i] = jdataview_id2row(dataview, selection[i]);
    return block;
  }
  t_atom_long selectedRowCount() override { return static_cast<t_atom_long>(selection.size()); }
  void selectAll() override {
    selection.clear();
    for (t_atom_long i = 0; i < jdataview_getnumrows(dataview); ++i) selection.push_back(i);
  }
  void deselect() override { selection.clear(); }
  // Replaces the whole selection and logs nothing; tests read the selection member directly.
  void selectRowAlone(t_atom_long rownum) override { selection = {rownum}; }
  void scrollCellIntoView(t_atom_long rownum, t_atom_long colid) override {
    log->push_back("scroll " + std::to_string(rownum) + " " + std::to_string(colid));
  }
  t_atom_long getSortColumn() override { return sortcolumn; }
  // Without a viewport it fails with -1 and leaves the outputs alone. The maximum differs by
  // direction, 400 vertical and 300 horizontal, so a mix-up of the two shows.
  t_yol_err getScrollValues(bool vertical, double *min, double *max, double *start, double *size) override {
    if (!hasviewport) return -1;
    *min = 0;
    *max = vertical ? 400 : 300;
    *start = vertical ? vstart : hstart;
    *size = 50;
    return 0;
  }
  // The conditional picks which member is assigned; the size is ignored.
  void setScrollValues(bool vertical, double start, double) override { (vertical ? vstart : hstart) = start; }
  // Logged before the result is decided, so a view without a viewport still shows that it was
  // asked.
  t_yol_err setScrollVisible(t_atom_long vertical, t_atom_long horizontal) override {
    log->push_back("scrollvisible " + std::to_string(vertical) + " " + std::to_string(horizontal));
    return hasviewport ? 0 : -1;
  }
  void appendColumnInfo(t_dictionary *d) override {
    for (t_atom_long id : header) {
      t_object *col = jdataview_id2column(dataview, id);
      // A hidden column is written as width 0, which the restoring side reads as "hide". Entries
      // follow the header's order, not the data view's column list.
      dictionary_appendlong(d, jcolumn_getname(col), jcolumn_getvisible(col) ? jcolumn_getwidth(col) : 0);
    }
  }
  void enableCellTextMenu(bool) override {}
  // Needs both an open editor and a nonzero argument; either one missing gives 0.
  t_atom_long cellTextSelected(char any) override { return editoropen && any ? 1 : 0; }
  void cellPaste() override { log->push_back("cellPaste"); }
  void cellCopy() override { log->push_back("cellCopy"); }
  void cellCut() override { log->push_back("cellCut"); }
  void cellClear() override { log->push_back("cellClear"); }

  t_object *dataview;
  Log *log;
  t_object *view = nullptr;
  std::vector<t_atom_long> header;     // column ids in header order
  std::vector<t_atom_long> selection;  // row numbers
  t_atom_long sortcolumn = 0;
  // Set to false to make the scroll calls answer -1, as a component that has no viewport yet.
  bool hasviewport = true;
  bool editoropen = false;
  double hstart = 0, vstart = 0;
};

// ---- The fixture -----------------------------------------------------------------------------------

class DataViewFixture : public patchertest::PatcherFixture {
 protected:
  // Runs once per suite, but client_class and view_class keep their class in a static, so later
  // suites register nothing again.
  static void SetUpTestSuite() {
    patchertest::PatcherFixture::SetUpTestSuite();
    client_class();
    view_class();
  }
  void SetUp() override {
    // Set before the maker is installed: the maker is a plain function pointer whose lambda
    // captures nothing, so s_current is its only way to the running fixture.
    s_current = this;
    jdataview_setcomponentmaker([](t_object *owner) -> t_jdataview_component * {
      // The fixture owns the component and the data view gets a bare pointer. Components therefore
      // outlive the data view, and a test can inspect them after freeing it.
      s_current->components.push_back(std::make_unique<RecordingComponent>(owner, &s_current->log));
      return s_current->components.back().get();
    });
    client = static_cast<Client *>(object_alloc(client_class()));
    // Both pointers have to be in place before the client is attached below, as its handlers use
    // them without a check.
    client->texts = &texts;
    client->log = &clientlog;
    dv = jdataview_new();
    jdataview_setclient(dv, &client->ob);
  }
  void TearDown() override {
    // The data view goes first, because freeing it still calls the components and may reach the
    // client and the views. A test that frees it itself sets dv to null, so it is not freed twice.
    if (dv) object_free(dv);
    for (View *v : views) object_free(v);
    object_free(client);
    // Removed before s_current is cleared, since the maker's lambda would otherwise dereference
    // null.
    jdataview_setcomponentmaker(nullptr);
    s_current = nullptr;
  }

  // A patcher view stand-in, freed with the fixture.
  t_object *view() {
    auto *v = static_cast<View *>(object_alloc(view_class()));
    v->log = &log;
    views.push_back(v);
    return &v->ob;
  }
  // Shows the data view in a new view and answers its component; the log starts afresh.
  RecordingComponent *show() {
    // Each call makes another view and another component, so calling it twice gives a data view
    // shown in two places; back() is the newest.
    jdataview_patchervis(dv, view());
    log.clear();
    return components.back().get();
  }
  // Shown and started (its low-priority pass run); the log starts afresh.
  RecordingComponent *started() {
    RecordingComponent *c = show();
    // Runs the queued start, so "deferredInitHack" is already past and cannot turn up in the log
    // of the test that follows.
    yol_tick();
    log.clear();
    return c;
  }
  t_object *col(const char *name) { return jdataview_getnamedcolumn(dv, gensym(name)); }
  t_object *add(const char *name, const char *before = nullptr) {
    return jdataview_addcolumn(dv, gensym(name), before ? gensym(before) : nullptr, 1);
  }
  // Changes only the client's table. The data view is not told, so a row must still be added, and
  // a cache it already holds stays as it was.
  void text(const char *column, t_ptr_int r, const std::string &t) { texts[{column, r}] = t; }
  // The rows in display order, by number.
  std::string rows() {
    std::string s;
    for (t_atom_long i = 0; i < jdataview_getnumrows(dv); ++i) {
      if (!s.empty()) s += ' ';
      s += row_name(jdataview_id2row(dv, i));
    }
    return s;
  }
  // The column names in column-list order.
  std::string columns() {
    std::string s;
    for (t_atom_long i = 0; i < jdataview_getnumcolumns(dv); ++i) {
      if (!s.empty()) s += ' ';
      s += name_of(jcolumn_getname(jdataview_getnthcolumn(dv, i)));
    }
    return s;
  }

  inline static DataViewFixture *s_current = nullptr;
  // A test that frees the data view must set this to null for TearDown.
  t_object *dv = nullptr;
  Client *client = nullptr;
  std::map<std::pair<std::string, t_ptr_int>, std::string> texts;
  // Components and patcher views write to log, the client to clientlog. The order between the two
  // lists is not recorded.
  Log log, clientlog;
  // Held by pointer so that growth of the vector does not move a component that show() has already
  // handed out.
  std::vector<std::unique_ptr<RecordingComponent>> components;
  std::vector<View *> views;
};

}  // namespace dataviewtest

#endif
