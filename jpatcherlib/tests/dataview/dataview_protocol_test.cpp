// The data view's client protocol: cell queries without client, row or name, sorting (text,
// numeric, custom, override, not sortable), restoring column widths from a file's dictionary, the
// text of rows, type-ahead search, the deferred edit on the scheduler, and the container size.
#include "dataview/dataview_fixture.h"
#include "sched/sched_internal.h"
#include "yol/ext_qelem.h"
#include "yol/ext_sched.h"

namespace dataviewtest {
namespace {

// Starts each test with two columns, four rows and no view shown; tests that need a component call
// show() or started() themselves.
class Protocol : public DataViewFixture {
 protected:
  void SetUp() override {
    DataViewFixture::SetUp();
    add("name");
    add("size");
    // Rows 1 to 4: names and sizes.
    const char *names[] = {"pear", "Apple", "fig", "apple"};
    // Chosen so that text and number order differ, as "10" sorts before "2" as text, and so that
    // rows 2 and 4 tie in both columns.
    const char *sizes[] = {"10", "2", "33", "2"};
    for (t_ptr_int r = 1; r <= 4; ++r) {
      text("name", r, names[r - 1]);
      text("size", r, sizes[r - 1]);
      jdataview_addrow(dv, row(r));
    }
  }
};

TEST_F(Protocol, CellQueriesNeedAClientARowAndAName) {
  char buf[16] = "junk";
  EXPECT_EQ(jdataview_getcelltext(dv, gensym("name"), row(1), buf, sizeof buf), 0);
  EXPECT_STREQ(buf, "pear");
  struct Case {
    const char *what;
    t_symbol *name;
    void *r;
  };
  for (const Case &c : {Case{"no row", gensym("name"), nullptr}, Case{"no name", nullptr, row(1)}}) {
    SCOPED_TRACE(c.what);
    // Filled again for each case, so the empty string found afterwards proves that the failing
    // call wrote to the buffer.
    std::strcpy(buf, "junk");
    EXPECT_EQ(jdataview_getcelltext(dv, c.name, c.r, buf, sizeof buf), -1);
    EXPECT_STREQ(buf, "");
    t_atom_long argc = 1;
    t_atom a;
    EXPECT_EQ(jdataview_getcellvalue(dv, c.name, c.r, &argc, &a), -1);
    // Editable is the answer even when there is no row or no name to ask about.
    EXPECT_EQ(jdataview_getcelleditable(dv, c.name, c.r), 1);
  }
  jdataview_setclient(dv, nullptr);
  EXPECT_EQ(jdataview_getcelltext(dv, gensym("name"), row(1), buf, sizeof buf), -1);
  // Attached again because the checks below need a client that exists but lacks a message, which
  // is another failure than having none.
  jdataview_setclient(dv, &client->ob);
  // A client without "getcelltextlength": -1 and 0.
  t_atom_long len = 9;
  EXPECT_EQ(jdataview_getcelltextlength(dv, gensym("name"), row(1), &len), -1);
  EXPECT_EQ(len, 0);
  // A text longer than the buffer is cut and ended.
  char small[4];
  jdataview_getcelltext(dv, gensym("name"), row(1), small, sizeof small);
  EXPECT_STREQ(small, "pea");
  // Text colour and style: black and plain without the column's messages.
  t_jrgba c = {1, 1, 1, 0};
  // The colour starts as white with alpha 0, so all four components have to change for the check
  // to pass.
  jdataview_getcelltextcolor(dv, gensym("name"), row(1), &c);
  EXPECT_EQ((std::vector<double>{c.red, c.green, c.blue, c.alpha}), (std::vector<double>{0, 0, 0, 1}));
  // The value message of the column, and none without one.
  t_atom v;
  atom_setlong(&v, 7);
  jdataview_setcellvalue(dv, gensym("size"), row(1), 1, &v);
  EXPECT_TRUE(clientlog.empty());
  // Before this the same call sent nothing. The line then logged reads column "size", row 1, one
  // atom, value 7.
  jcolumn_setvaluemsg(col("size"), gensym("setvalue"), nullptr, nullptr);
  jdataview_setcellvalue(dv, gensym("size"), row(1), 1, &v);
  EXPECT_EQ(clientlog, (Log{"setvalue size 1 1 7"}));
}

TEST_F(Protocol, SortingByAColumn) {
  struct Case {
    const char *what;
    void (*setup)(t_object *col);
    const char *column;
    t_atom_long fwd;
    const char *rows;
    // The column's direction after the call. A new column has 1, so a sort asked for with 0 that
    // leaves 1 was refused as a whole.
    t_atom_long direction;
    Log client;
  };
  // With names pear, Apple, fig, apple, ignoring case gives Apple(2), apple(4), fig(3), pear(1).
  // Descending keeps the tied 2 before 4, so it is not the ascending list reversed. Respecting
  // case, "apple" is greater than "Apple", hence 4 before 2. The numeric cases place the tie the
  // other way round: 4 before 2 ascending, 2 before 4 descending.
  const Case cases[] = {
      {"text, without case, equal texts in row order", [](t_object *) {}, "name", 1, "2 4 3 1", 1, {}},
      {"text, descending", [](t_object *) {}, "name", 0, "1 3 2 4", 0, {}},
      {"text, with case, descending", [](t_object *k) { jcolumn_setcasesensitive(k, 1); }, "name", 0, "1 3 4 2", 0,
       {}},
      {"numeric", [](t_object *k) { jcolumn_setnumeric(k, 1); }, "size", 1, "4 2 1 3", 1, {}},
      {"numeric, descending", [](t_object *k) { jcolumn_setnumeric(k, 1); }, "size", 0, "3 1 2 4", 0, {}},
      {"text of numbers", [](t_object *) {}, "size", 1, "1 2 4 3", 1, {}},
      {"not sortable: nothing", [](t_object *k) { jcolumn_setsortable(k, 0); }, "name", 0, "1 2 3 4", 1, {}},
      {"no such column", [](t_object *) {}, "nosuch", 0, "1 2 3 4", 1, {}},
      {"custom sort the client lacks: the direction only",
       [](t_object *k) { jcolumn_setcustomsort(k, gensym("nosuchmethod")); }, "name", 0, "1 2 3 4", 0, {}},
      {"custom sort", [](t_object *k) { jcolumn_setcustomsort(k, gensym("bignumfirst")); }, "name", 0, "4 3 2 1", 0,
       {"sortdata name 0"}},
      {"custom sort that the client does itself",
       [](t_object *k) {
         // The comparison exists, yet the rows stay as they were: the override leaves the ordering
         // to the client, which here only logs the request.
         jcolumn_setcustomsort(k, gensym("bignumfirst"));
         jcolumn_setoverridesort(k, 1);
       },
       "name", 1, "1 2 3 4", 1, {"sortdata name 1"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Undoes the previous case's order; without it each case would start from the last one's
    // result, and tied rows could come out differently.
    jdataview_clear(dv);
    for (t_ptr_int r = 1; r <= 4; ++r) jdataview_addrow(dv, row(r));
    for (const char *name : {"name", "size"}) {
      // The columns are made anew too, since flags such as numeric or custom sort set by an
      // earlier case would stay on the old ones.
      jdataview_colname_delete(dv, gensym(name));
      add(name);
    }
    t_object *k = col(c.column);
    // For the missing column, "name" is watched instead, to show that its direction stays at 1.
    if (!k) k = col("name");
    c.setup(k);
    clientlog.clear();
    jdataview_sort(dv, gensym(c.column), c.fwd);
    EXPECT_EQ(rows(), c.rows);
    EXPECT_EQ(reinterpret_cast<t_jcolumn *>(k)->c_sortdirection, c.direction);
    EXPECT_EQ(clientlog, c.client);
  }
}

TEST_F(Protocol, ATextSortAsksTheClientTwiceAComparison) {
  client->textcalls = 0;
  jdataview_sort(dv, gensym("name"), 1);
  EXPECT_GT(client->textcalls, 0);
  // Each comparison fetches the texts of both rows, so an odd count would mean that one side was
  // reused or asked for twice. Five comparisons make the ten calls allowed below.
  EXPECT_EQ(client->textcalls % 2, 0);
  // Four rows placed by binary search: at most 0 + 1 + 2 + 2 comparisons.
  EXPECT_LE(client->textcalls, 10);
}

TEST_F(Protocol, RestoringColumnWidthsFromAFilesDictionary) {
  add("date");
  add("kind");
  // Hidden beforehand, so that a width read from the dictionary can be seen to show the column
  // again.
  jcolumn_setvisible(col("kind"), 0);
  t_dictionary *d = dictionary_new();
  dictionary_appendlong(d, gensym("name"), 0);           // hides
  dictionary_appendlong(d, gensym("size"), 120);         // width
  dictionary_appendfloat(d, gensym("kind"), 75.);        // shows, at that width
  dictionary_appendsym(d, gensym("date"), gensym("x"));  // not a number: skipped
  dictionary_appendlong(d, gensym("nosuch"), 0);         // no column: skipped
  jdataview_restorecolumnwidths(dv, d);
  // The test still owns the dictionary after the call, so nothing may be kept that points into it.
  object_free(d);
  EXPECT_EQ(jcolumn_getvisible(col("name")), 0);
  EXPECT_EQ(jcolumn_getwidth(col("size")), 120);
  EXPECT_EQ(jcolumn_getvisible(col("kind")), 1);
  EXPECT_EQ(jcolumn_getwidth(col("kind")), 75);
  EXPECT_EQ(jcolumn_getvisible(col("date")), 1);
  // 50 is a new column's width, so the entry holding a symbol changed neither width nor
  // visibility.
  EXPECT_EQ(jcolumn_getwidth(col("date")), 50);
  // Numbers no window could show a column at are skipped too.
  d = dictionary_new();
  dictionary_appendlong(d, gensym("size"), -40);
  dictionary_appendfloat(d, gensym("kind"), 1e12);
  jdataview_restorecolumnwidths(dv, d);
  object_free(d);
  // The widths from the first dictionary remain: the refused numbers are neither clamped nor taken
  // as "hide".
  EXPECT_EQ(jcolumn_getwidth(col("size")), 120);
  EXPECT_EQ(jcolumn_getwidth(col("kind")), 75);
  // Saved from the first view's header, hidden columns as 0; without a view, empty.
  t_dictionary *saved = nullptr;
  // A dictionary is made even with no view to read a header from, and the caller frees it in both
  // cases.
  jdataview_savecolumnwidths(dv, &saved);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(dictionary_getentrycount(saved), 0);
  object_free(saved);
  RecordingComponent *c = show();
  c->header = {jcolumn_getid(col("size")), jcolumn_getid(col("name"))};
  jdataview_savecolumnwidths(dv, &saved);
  // Starts at a value that no column has, so a failed lookup cannot pass for a width. The second
  // lookup starts from 120 for the same reason.
  t_atom_long w = -1;
  dictionary_getlong(saved, gensym("size"), &w);
  EXPECT_EQ(w, 120);
  dictionary_getlong(saved, gensym("name"), &w);
  EXPECT_EQ(w, 0);
  object_free(saved);
}

TEST_F(Protocol, TheTextOfRows) {
  add("empty");
  jdataview_addrow(dv, row(5));  // all cells empty
  text("size", 3, "");
  // The array ends with null, and its order, not the display order, is the order of the text.
  void *rows[] = {row(1), row(5), row(3), nullptr};
  char *out = nullptr;
  jdataview_gettextinrows(dv, rows, const_cast<char *>("\t"), &out);
  ASSERT_NE(out, nullptr);
  // Row 1 gives "pear", a tab, "10" and a return; its empty third cell adds no tab. Row 5 is
  // wholly empty and gives no line at all. Row 3 has only "fig", so no delimiter follows it.
  EXPECT_STREQ(out, "pear\t10\rfig\r");
  sysmem_freeptr(out);
  // A hidden column gives nothing.
  jcolumn_setvisible(col("size"), 0);
  void *one[] = {row(1), nullptr};
  jdataview_gettextinrows(dv, one, const_cast<char *>(", "), &out);
  EXPECT_STREQ(out, "pear\r");
  sysmem_freeptr(out);
  // Only empty rows: the output is not touched.
  char *untouched = reinterpret_cast<char *>(0x1234);
  void *empty[] = {row(5), nullptr};
  jdataview_gettextinrows(dv, empty, const_cast<char *>(","), &untouched);
  EXPECT_EQ(untouched, reinterpret_cast<char *>(0x1234));
  jdataview_gettextinrows(dv, nullptr, const_cast<char *>(","), &untouched);
  EXPECT_EQ(untouched, reinterpret_cast<char *>(0x1234));
}

TEST_F(Protocol, TypeAheadSearchesTheSortedNamesOfTheSearchColumn) {
  // A view is needed, because the row found is scrolled to and selected through the component.
  show();
  const std::string nameid = std::to_string(jcolumn_getid(col("name")));
  text("name", 5, "banana");
  text("name", 6, "cherry");
  text("name", 7, "apricot");
  for (t_ptr_int r = 5; r <= 7; ++r) jdataview_addrow(dv, row(r));
  // Without a search column nothing happens.
  EXPECT_EQ(jdataview_keynavigate(dv, const_cast<char *>("a")), 0);
  EXPECT_TRUE(clientlog.empty());
  jdataview_setsearchcolumn(dv, col("name"));
  // Sorted: APPLE(2) APPLE(4) APRICOT(7) BANANA(5) CHERRY(6) FIG(3) PEAR(1).
  struct Case {
    const char *typed;
    t_ptr_int found;  // 0: nothing
  };
  // "apx" begins no name and expects APPLE, row 2, while "d" expects the name that follows its
  // place in the order. Typing is compared without case, so "C" finds "cherry".
  const Case cases[] = {
      {"a", 2},   {"ap", 2}, {"apr", 7}, {"apx", 2}, {"b", 5}, {"C", 6},
      {"d", 3},   // sorts in before FIG
      {"z", 1},   // past the last: the last
      {"pearl", 1}, {"0", 2},  // before the first: the first
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.typed);
    log.clear();
    clientlog.clear();
    jdataview_keynavigate(dv, const_cast<char *>(k.typed));
    // The search order is separate from the display order. The rows are still shown as 1 to 7, so
    // finding row 7 must select row number 6.
    const std::string rownum = std::to_string(jdataview_row2id(dv, row(k.found)));
    EXPECT_EQ(log, (Log{"scroll " + rownum + " " + nameid, "selectcell " + rownum + " " + nameid}));
    EXPECT_EQ(clientlog, (Log{"selected name " + std::to_string(k.found)}));
  }
  // The cache asks each row once while typing goes on; rows added meanwhile wait for a pause.
  jdataview_keynavigate(dv, const_cast<char *>(""));
  client->textcalls = 0;
  jdataview_keynavigate(dv, const_cast<char *>("a"));
  jdataview_keynavigate(dv, const_cast<char *>("ab"));
  // Seven rows asked once each for two searches: the second key used the cache.
  EXPECT_EQ(client->textcalls, 7);
  text("name", 8, "abacus");
  jdataview_addrow(dv, row(8));
  clientlog.clear();
  jdataview_keynavigate(dv, const_cast<char *>("ab"));
  // "abacus" would match, but it is not in the cache yet. "ab" sorts before APPLE, so the first
  // cached name, row 2, is chosen.
  EXPECT_EQ(clientlog, (Log{"selected name 2"}));
  jdataview_keynavigate(dv, const_cast<char *>(""));  // the pause: a fresh cache
  client->textcalls = 0;
  clientlog.clear();
  jdataview_keynavigate(dv, const_cast<char *>("ab"));
  // All eight rows are asked again, the new one included, and now "ab" finds row 8.
  EXPECT_EQ(client->textcalls, 8);
  EXPECT_EQ(clientlog, (Log{"selected name 8"}));
}

TEST_F(Protocol, TypeAheadNeverChoosesARowDeletedSinceTheCacheWasBuilt) {
  show();
  jdataview_setsearchcolumn(dv, col("name"));
  jdataview_keynavigate(dv, const_cast<char *>("f"));  // the cache: FIG is row 3
  EXPECT_EQ(clientlog, (Log{"selected name 3"}));
  jdataview_deleterow(dv, row(3));
  clientlog.clear();
  log.clear();
  // The cached names still lead to row 3, which is gone. The search must then do nothing, neither
  // scrolling nor selecting a neighbour.
  jdataview_keynavigate(dv, const_cast<char *>("fi"));
  EXPECT_TRUE(clientlog.empty());
  EXPECT_TRUE(log.empty());
  // Another search column gets a cache of its own (the names' would answer APPLE, row 2).
  jdataview_setsearchcolumn(dv, col("size"));
  jdataview_keynavigate(dv, const_cast<char *>("1"));
  // "1" finds "10", the size of row 1.
  EXPECT_EQ(clientlog, (Log{"selected size 1"}));
}

TEST_F(Protocol, CellCallsForANameOrRowThatIsNotThereDoNothing) {
  started();
  jdataview_selectcell(dv, gensym("nosuch"), row(1));
  jdataview_selectcell(dv, gensym("name"), row(9));
  jdataview_forcecellvisible(dv, gensym("nosuch"), row(1));
  jdataview_selectcellinview(dv, components.back()->getPatcherView(), gensym("name"), row(9));
  const double t0 = sched_timertime();
  jdataview_editcell(dv, gensym("nosuch"), row(1));
  jdataview_editcell(dv, gensym("name"), row(9));
  // This edit is valid when it is asked for, unlike the two before it. Its column goes away while
  // it waits, so the column has to be looked up again when the time comes.
  jdataview_editcell(dv, gensym("size"), row(2));
  jdataview_deletecolumn(dv, col("size"));  // before its edit opens
  // Sets the scheduler's clock forward, so the delay passes without any real waiting.
  sched_settimertime(t0 + 300);
  yol_tick();
  // A second pass, so that work queued during the first one also gets its turn before the logs are
  // checked.
  yol_tick();
  // The deletion is the only entry: no "editcell", no scrolling and no selection from any of the
  // calls above.
  EXPECT_EQ(log, (Log{"columndeleted size"}));
  EXPECT_TRUE(clientlog.empty());
  EXPECT_TRUE(components.back()->selection.empty());
}

TEST_F(Protocol, EditingACellOpensItsEditor300msLater) {
  started();
  const double t0 = sched_timertime();
  jdataview_editcell(dv, gensym("size"), row(3));
  // Built from the data view's own lookups because column ids depend on which tests ran earlier.
  // Row 3 has row number 2.
  const std::string expect =
      "editcell " + std::to_string(jdataview_row2id(dv, row(3))) + " " + std::to_string(jcolumn_getid(col("size")));
  // 299 checks the near side of the delay and 300 below the exact moment it ends, so an edit
  // opened early or late fails.
  for (double t : {0., 150., 299.}) {
    sched_settimertime(t0 + t);
    yol_tick();
    yol_tick();
    EXPECT_TRUE(log.empty()) << t;
  }
  sched_settimertime(t0 + 300);
  yol_tick();
  yol_tick();
  EXPECT_EQ(log, (Log{expect}));
}

TEST_F(Protocol, TheContainersSize) {
  double w = -1, h = -1;
  EXPECT_EQ(jdataview_containersize(dv, 300, 200, &w, &h), 0);
  // With neither side sized automatically, the answer is 0 and the outputs are not written.
  EXPECT_EQ(w, -1);
  jdataview_setautosizeright(dv, 1);
  EXPECT_EQ(jdataview_containersize(dv, 300, 200, &w, &h), 1);
  EXPECT_EQ(w, 300);
  // Only the width follows here; the height stays untouched until the bottom is set as well.
  EXPECT_EQ(h, -1);
  jdataview_setautosizebottom(dv, 1);
  EXPECT_EQ(jdataview_containersize(dv, 310, 210, &w, &h), 1);
  EXPECT_EQ(w, 310);
  EXPECT_EQ(h, 210);
}

TEST_F(Protocol, TheCellEditorsCommandsAndScrollValuesGoThroughTheFirstView) {
  double v[4] = {-1, -1, -1, -1};
  // Without a view there is nothing to ask: -1 for scroll values and 0 for selected text.
  EXPECT_EQ(jdataview_gethorizscrollvalues(dv, &v[0], &v[1], &v[2], &v[3]), -1);
  EXPECT_EQ(jdataview_iscelltextselected(dv, 1), 0);
  RecordingComponent *a = show();
  RecordingComponent *b = show();
  jdataview_sethorizscrollvalues(dv, 40, 50);
  // Both start at 0, so 80 means that 40 reached each of the two views. Setting goes to every
  // view, while reading asks the first.
  EXPECT_EQ(a->hstart + b->hstart, 80);
  EXPECT_EQ(jdataview_getvertscrollvalues(dv, &v[0], &v[1], &v[2], &v[3]), 0);
  EXPECT_EQ(v[1], 400);
  // Opened in the first view only, which is the one that the question is put to.
  a->editoropen = true;
  EXPECT_EQ(jdataview_iscelltextselected(dv, 1), 1);
  jdataview_cellcut(dv);
  jdataview_cellpaste(dv);
  // One entry for each command although two views are shown, so a cut or a paste is not carried
  // out twice.
  EXPECT_EQ(log, (Log{"cellCut", "cellPaste"}));
  // Selecting in one view selects the row there alone.
  jdataview_selectcellinview(dv, b->getPatcherView(), gensym("name"), row(3));
  // Row 3 is row number 2. The second view is named here, and the first one's selection must stay
  // empty.
  EXPECT_EQ(b->selection, (std::vector<t_atom_long>{2}));
  EXPECT_TRUE(a->selection.empty());
}

}  // namespace
}  // namespace dataviewtest
