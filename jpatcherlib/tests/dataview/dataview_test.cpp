// The data view object: its defaults, columns and their notifications, rows and the first view's
// selection, showing in patcher views, coalesced redraws, and freeing with components still shown.
#include "dataview/dataview_fixture.h"
#include "sched/sched_internal.h"
#include "yol/ext_preferences.h"
#include "yol/ext_qelem.h"
#include "yol/ext_sched.h"

namespace dataviewtest {
namespace {

using DataView = DataViewFixture;

TEST_F(DataView, ANewDataViewHasItsDefaults) {
  // Gives access to fields that are read directly below, such as the scroll bars' visibility.
  t_jdataview *x = reinterpret_cast<t_jdataview *>(dv);
  EXPECT_EQ(jdataview_getheight(dv), 18);
  t_jrgba c;
  jdataview_getrowcolor1(dv, &c);
  EXPECT_EQ((std::vector<double>{c.red, c.green, c.blue, c.alpha}), (std::vector<double>{1, 1, 1, 1}));
  jdataview_getrowcolor2(dv, &c);
  EXPECT_EQ((std::vector<double>{c.red, c.green, c.blue, c.alpha}), (std::vector<double>{0.95, 0.95, 0.95, 1}));
  EXPECT_EQ(jdataview_getfontsize(dv), 14);
  EXPECT_EQ(jdataview_getfontname(dv), preferences_getsym("system_fontname"));
  EXPECT_EQ(jdataview_getcolumnheaderheight(dv), 22);
  EXPECT_EQ(jdataview_getinset(dv), 1);
  EXPECT_EQ(jdataview_getdrawgrid(dv), 1);
  EXPECT_EQ(jdataview_getkeyfocusable(dv), 1);
  EXPECT_EQ(jdataview_getautoheight(dv), 1);
  EXPECT_EQ(jdataview_getusesystemfont(dv), 1);
  // The sum is 2 only if both scroll bars are visible by default, as each field is a 0 or 1 flag.
  EXPECT_EQ(x->d_horizscrollvisible + x->d_vertscrollvisible, 2);
  // No border colour yet: 0, and the colour is left alone.
  t_jrgba untouched = {0.1, 0.2, 0.3, 0.4};
  EXPECT_EQ(jdataview_getbordercolor(dv, &untouched), 0);
  EXPECT_EQ(untouched.red, 0.1);
  t_jrgba red = {1, 0, 0, 1};
  jdataview_setbordercolor(dv, &red);
  EXPECT_EQ(jdataview_getbordercolor(dv, &untouched), 1);
  // Green went from 0.2 to 0, which shows that the colour is now really copied out.
  EXPECT_EQ(untouched.green, 0);
  // Settings read back.
  jdataview_setrowinset(dv, 2, 5);
  t_atom_long top = 0, bottom = 0;
  jdataview_getrowinset(dv, &top, &bottom);
  EXPECT_EQ(top, 2);
  EXPECT_EQ(bottom, 5);
  jdataview_setautosizerightcolumn(dv, 7);
  // Any nonzero value is kept as a flag, so 7 reads back as 1.
  EXPECT_EQ(jdataview_getautosizerightcolumn(dv), 1);
  jdataview_setheight(dv, 25);
  EXPECT_EQ(jdataview_getheight(dv), 25);
}

TEST_F(DataView, ColumnIdsCountAcrossEveryDataView) {
  t_atom_long a = jcolumn_getid(add("a"));
  t_object *other = jdataview_new();
  t_atom_long b = jcolumn_getid(jdataview_addcolumn(other, gensym("b"), nullptr, 0));
  t_atom_long c = jcolumn_getid(add("c"));
  // Not compared with 1 exactly, because columns made by earlier tests in the same process have
  // already used up ids.
  EXPECT_GE(a, 1);
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(c, b + 1);
  EXPECT_EQ(jdataview_id2column(other, b), jdataview_getnamedcolumn(other, gensym("b")));
  // Ids are unique everywhere, but a lookup finds only the data view's own columns.
  EXPECT_EQ(jdataview_id2column(dv, b), nullptr);
  object_free(other);
  // A fresh column knows nothing of its data view yet and takes the next id too.
  t_jcolumn *loose = jcolumn_new();
  // Even a column that belongs to no data view uses up an id, so ids may have gaps and cannot
  // serve as positions.
  EXPECT_EQ(loose->c_id, c + 1);
  EXPECT_EQ(loose->c_width, 50);
  EXPECT_EQ(loose->c_maxwidth, 100);
  EXPECT_EQ(loose->c_minwidth, 50);
  // Three flags checked at once: the sum is 3 when each of them is 1.
  EXPECT_EQ(loose->c_sortable + loose->c_draggable + loose->c_sortdirection, 3);
  object_free(loose);
}

TEST_F(DataView, ColumnsGoBeforeTheirInsertBeforeColumnOrAtTheEnd) {
  show();
  add("one");
  add("three");
  add("two", "three");
  // "nosuch" names no column, so "four" goes to the end. The list grows from "one three" to "one
  // two three", then "one two three four", and "zero" is put in front last.
  add("four", "nosuch");
  jdataview_addcolumn_hidden(dv, gensym("zero"), gensym("one"), 0);
  EXPECT_EQ(columns(), "zero one two three four");
  EXPECT_EQ(jdataview_getnumcolumns(dv), 5);
  EXPECT_EQ(log, (Log{"columnadded one", "columnadded three", "columnadded two", "columnadded four",
                      "columnadded_hidden zero"}));
  EXPECT_EQ(jcolumn_getvisible(col("zero")), 0);
  EXPECT_EQ(jcolumn_getinsertbefore(col("two")), gensym("three"));
  EXPECT_EQ(jdataview_colname2id(dv, gensym("two")), jcolumn_getid(col("two")));
  EXPECT_EQ(jdataview_colname2id(dv, gensym("nosuch")), -1);
  EXPECT_EQ(jdataview_id2colname(dv, jcolumn_getid(col("four"))), gensym("four"));
  // Deleting: notified first, then gone from the list and both tables.
  log.clear();
  // Fetched before the deletion, since afterwards neither its name nor its id leads to it any
  // more.
  t_object *two = col("two");
  const t_atom_long id = jcolumn_getid(two);
  jdataview_colname_delete(dv, gensym("two"));
  EXPECT_EQ(log, (Log{"columndeleted two"}));
  EXPECT_EQ(columns(), "zero one three four");
  EXPECT_EQ(jdataview_getnumcolumns(dv), 4);
  EXPECT_EQ(col("two"), nullptr);
  EXPECT_EQ(jdataview_id2column(dv, id), nullptr);
  EXPECT_EQ(jcolumn_getname(two), gensym("two"));  // the caller's pointer still holds
  console.clear();
  jdataview_colname_delete(dv, gensym("two"));
  // Deleting a name that is no longer there posts a message and changes nothing else.
  EXPECT_TRUE(console.contains("jdataview: no column two to delete"));
}

TEST_F(DataView, ADeletedColumnTellsTheViewsNothing) {
  show();
  t_object *c = add("c");
  jdataview_deletecolumn(dv, c);
  log.clear();
  // The setters still store their values on the detached column, but there is no longer a data
  // view to pass the changes on to.
  jcolumn_setwidth(c, 99);
  jcolumn_setlabel(c, gensym("C"));
  jcolumn_setvisible(c, 0);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(jcolumn_getwidth(c), 99);
}

TEST_F(DataView, ColumnSettersTellTheViewsOnlyOfChanges) {
  show();
  t_object *c = add("c");
  log.clear();
  struct Case {
    const char *what;
    void (*set)(t_object *);
    Log heard;
  };
  // The cases share one column and run in order, each starting from the state the last one left:
  // "show" is a change only because "hide" came before it. Moving or removing a case alters what
  // the later ones expect.
  const Case cases[] = {
      {"show a shown column", [](t_object *k) { jcolumn_setvisible(k, 1); }, {}},
      {"2 changes nothing", [](t_object *k) { jcolumn_setvisible(k, 2); }, {}},
      {"hide", [](t_object *k) { jcolumn_setvisible(k, 0); }, {"visibilitychanged c"}},
      {"2 changes nothing, hidden", [](t_object *k) { jcolumn_setvisible(k, 2); }, {}},
      {"hide a hidden column", [](t_object *k) { jcolumn_setvisible(k, 0); }, {}},
      {"show", [](t_object *k) { jcolumn_setvisible(k, 1); }, {"visibilitychanged c"}},
      {"the same width", [](t_object *k) { jcolumn_setwidth(k, 50); }, {}},
      {"a new width", [](t_object *k) { jcolumn_setwidth(k, 80); }, {"columnwidthchanged c"}},
      {"a new label", [](t_object *k) { jcolumn_setlabel(k, gensym("C")); }, {"columnnamechanged c"}},
      {"minimum", [](t_object *k) { jcolumn_setminwidth(k, 20); }, {"columnminmaxchanged"}},
      {"sortable, unchanged", [](t_object *k) { jcolumn_setsortable(k, 1); }, {}},
      {"sortable off", [](t_object *k) { jcolumn_setsortable(k, 0); }, {"sortablechanged"}},
      {"hideable", [](t_object *k) { jcolumn_sethideable(k, 1); }, {"hideablechanged"}},
      {"numeric tells nobody", [](t_object *k) { jcolumn_setnumeric(k, 1); }, {}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    k.set(c);
    // Compared with the whole log, so an extra notification fails as surely as a missing one.
    EXPECT_EQ(log, k.heard);
    log.clear();
  }
  EXPECT_EQ(jcolumn_getvisible(c), 1);
  EXPECT_EQ(jcolumn_getwidth(c), 80);
  jcolumn_setcheckbox(c, gensym("check"));
  EXPECT_EQ(jcolumn_getcomponent(c), JCOLUMN_COMPONENT_CHECKBOX);
  EXPECT_EQ(jcolumn_getvaluemsg(c), gensym("check"));
  // A null message takes the checkbox away again; the sum is 0 only if both the component kind and
  // the numeric flag are back at 0.
  jcolumn_setcheckbox(c, nullptr);
  EXPECT_EQ(jcolumn_getcomponent(c) + jcolumn_getnumeric(c), 0);
  // A renamed column is found by its new name.
  jcolumn_setname(c, gensym("renamed"));
  // The lookup by name has to follow the renaming, or the column would stay reachable under its
  // old name only.
  EXPECT_EQ(col("renamed"), c);
  EXPECT_EQ(col("c"), nullptr);
}

TEST_F(DataView, RowsAndTheFirstViewsSelection) {
  // Without a view: no row arrays, no selection.
  jdataview_addrow(dv, row(1));
  EXPECT_EQ(jdataview_getallrows(dv), nullptr);
  EXPECT_EQ(jdataview_getselectedrows(dv), nullptr);
  EXPECT_EQ(jdataview_selectedrowcount(dv), 0);
  jdataview_clear(dv);
  RecordingComponent *c = show();
  // With a view but no rows the answer is an array holding just the ending null, unlike the plain
  // null given without a view. The caller frees it.
  void **all = jdataview_getallrows(dv);
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all[0], nullptr);
  sysmem_freeptr(all);
  void *some[] = {row(1), row(2), row(3), row(4)};
  jdataview_addrows(dv, 4, some);
  jdataview_addrow(dv, row(5));
  void *gone[] = {row(2), row(4)};
  jdataview_deleterows(dv, 2, gone);
  jdataview_deleterow(dv, row(5));
  // One notification for each of the four calls, however many rows a call carries: adding four
  // rows at once counts as one change.
  EXPECT_EQ(log, (Log{"numrowschanged", "numrowschanged", "numrowschanged", "numrowschanged"}));
  EXPECT_EQ(rows(), "1 3");
  // Row numbers are positions, so row 3 moves from 2 to 1 once row 2 is deleted.
  EXPECT_EQ(jdataview_row2id(dv, row(3)), 1);
  EXPECT_EQ(jdataview_row2id(dv, row(2)), -1);
  EXPECT_EQ(jdataview_id2row(dv, 2), nullptr);
  add("a");
  t_celldesc d;
  jdataview_celldesc(dv, gensym("a"), row(3), &d);
  EXPECT_EQ(d.row, 1);
  EXPECT_EQ(d.col, jcolumn_getid(col("a")));
  jdataview_celldesc(dv, gensym("b"), row(9), &d);
  // Unknown names and rows are described by -1, and the description is still filled in.
  EXPECT_EQ(d.row, -1);
  EXPECT_EQ(d.col, -1);
  // Nothing selected: null.
  EXPECT_EQ(jdataview_getselectedrows(dv), nullptr);
  jdataview_selectall(dv);
  EXPECT_EQ(jdataview_selectedrowcount(dv), 2);
  void **sel = jdataview_getselectedrows(dv);
  ASSERT_NE(sel, nullptr);
  EXPECT_EQ(sel[0], row(1));
  EXPECT_EQ(sel[1], row(3));
  EXPECT_EQ(sel[2], nullptr);
  sysmem_freeptr(sel);
  // Applied by row and by cell (display order), then deleted without the client hearing of it.
  add("b");
  clientlog.clear();
  jdataview_applytoselectedrows(dv, gensym("msg"), 0);
  jdataview_applytoselectedrows(dv, gensym("cellmsg"), 1);
  // With 0 the message goes once per row with the row alone; with 1 it goes once per cell, through
  // all columns of a row before the next row.
  EXPECT_EQ(clientlog, (Log{"msg 1", "msg 3", "cellmsg a 1", "cellmsg b 1", "cellmsg a 3", "cellmsg b 3"}));
  clientlog.clear();
  log.clear();
  // Row number 1 is row 3, the only one to be deleted.
  c->selection = {1};
  jdataview_deleteselectedrows(dv);
  EXPECT_EQ(rows(), "1");
  EXPECT_EQ(log, (Log{"numrowschanged"}));
  EXPECT_TRUE(c->selection.empty());
  EXPECT_TRUE(clientlog.empty());
  // Rows 1 and 3 of 4 selected and deleted: the client hears of no row nobody picked.
  void *more[] = {row(2), row(3), row(4)};
  jdataview_addrows(dv, 3, more);
  c->selection = {0, 2};
  clientlog.clear();
  jdataview_deleteselectedrows(dv);
  EXPECT_EQ(rows(), "2 4");
  EXPECT_TRUE(c->selection.empty());
  EXPECT_TRUE(clientlog.empty());
}

TEST_F(DataView, ShowingInAViewSendsTheNewComponentItsStateThenStartsItOnTheLowPriorityPass) {
  jdataview_setusecharheightfont(dv, 1);
  RecordingComponent *first = show();
  t_object *pv = view();
  // Called directly and not through show(), which would clear the log that is checked next.
  jdataview_patchervis(dv, pv);
  ASSERT_EQ(components.size(), 2u);
  EXPECT_EQ(components[1]->getPatcherView(), pv);
  // The component hears that it is shown before it is placed in its view, and it gets the settings
  // last. "usecharheight" comes first of all, because that font setting was changed before
  // showing.
  EXPECT_EQ(log, (Log{"usecharheight", "patchervis", "setcontainedcomponent client component", "rowheightchanged",
                      "fontnamechanged", "fontsizechanged", "canselectchanged", "update", "keyfocuschanged",
                      "borderchanged"}));
  log.clear();
  yol_tick();
  // One pass starts both: the first component's start had been waiting since show().
  EXPECT_EQ(log, (Log{"deferredInitHack", "deferredInitHack"}));
  // Scroll-bar visibility set once reaches every view and every later one.
  log.clear();
  first->hasviewport = false;
  EXPECT_EQ(jdataview_setscrollvisible(dv, 0, 1), -1);
  // The first view's failure makes the result -1, but the second view is still asked.
  EXPECT_EQ(log, (Log{"scrollvisible 0 1", "scrollvisible 0 1"}));
  first->hasviewport = true;
  log.clear();
  jdataview_patchervis(dv, view());
  EXPECT_EQ(log.back(), "scrollvisible 0 1");
  // Hidden from the first view: the second becomes the first.
  log.clear();
  jdataview_patcherinvis(dv, first->getPatcherView());
  EXPECT_EQ(log, (Log{"patcherinvis"}));
  EXPECT_EQ(jdataview_getnumcomponents(dv), 2);
  // The remaining components move up, so an index names a position and not a fixed component. Code
  // that works on the first view now works on this one.
  EXPECT_EQ(jdataview_getcomponent(dv, 0), components[1].get());
  jdataview_notifycomponents(dv, gensym("hello"), nullptr);
  // Two "hello" for the two views still shown; the hidden component still exists in the fixture
  // but hears nothing.
  EXPECT_EQ(log, (Log{"patcherinvis", "hello", "hello"}));
}

TEST_F(DataView, AComponentGoneBeforeTheLowPriorityPassIsNotStarted) {
  t_object *pv = view();
  jdataview_patchervis(dv, pv);
  jdataview_patcherinvis(dv, pv);
  // Destroys the component while its start may still be queued; a start that kept the bare pointer
  // would run on freed memory.
  components.clear();  // its patcher view deleted it
  log.clear();
  yol_tick();
  EXPECT_TRUE(log.empty());
}

TEST_F(DataView, RedrawsBeforeTheNextPassGiveOneCellsChanged) {
  // Started first, so that the only thing the next pass can log is the redraw.
  started();
  for (int i = 0; i < 5; ++i) {
    jdataview_redrawcell(dv, gensym("a"), row(1));
    jdataview_redrawrow(dv, row(2));
  }
  EXPECT_TRUE(log.empty());
  yol_tick();
  // Ten requests for different cells and rows give a single notification.
  EXPECT_EQ(log, (Log{"cellschanged"}));
  // Another pass without new requests must stay silent, so the pending redraw was cleared when it
  // ran.
  yol_tick();
  EXPECT_EQ(log, (Log{"cellschanged"}));
}

TEST_F(DataView, FreeingTellsEveryComponentThatTheDataViewIsGone) {
  RecordingComponent *a = show();
  RecordingComponent *b = show();
  jdataview_redrawrow(dv, row(1));  // queued: must not run after the free
  object_free(dv);
  dv = nullptr;
  EXPECT_EQ(log, (Log{"dataviewFreed", "dataviewFreed"}));
  // The components live on in the fixture, so their pointers can be checked after the free.
  EXPECT_EQ(a->dataview, nullptr);
  EXPECT_EQ(b->dataview, nullptr);
  yol_tick();
  // Still two entries: the redraw queued before the free was dropped with the data view.
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(DataView, NothingQueuedRunsAfterTheDataViewIsFreed) {
  const double t0 = sched_timertime();
  // Not started(), so that the component's start is still waiting when the data view is freed.
  show();  // its start queued for the low-priority pass
  add("a");
  jdataview_addrow(dv, row(1));
  jdataview_editcell(dv, gensym("a"), row(1));  // the edit, 300 ms later
  jdataview_redrawrow(dv, row(1));
  object_free(dv);
  dv = nullptr;
  // Drops what adding, showing and freeing logged; from here on an entry can only come from work
  // that was left queued.
  log.clear();
  // 0 covers the start and the redraw, 300 the moment the edit was due, and 600 a time well past
  // it.
  for (double t : {0., 300., 600.}) {
    sched_settimertime(t0 + t);
    yol_tick();
    yol_tick();
  }
  EXPECT_TRUE(log.empty());
}

TEST_F(DataView, FreeingDuringACellChangeSendsWantFreeFirst) {
  show();
  t_object *c = add("a");
  jcolumn_setvaluemsg(c, gensym("setvalue"), gensym("msg"), gensym("msg"));
  jdataview_addrow(dv, row(1));
  log.clear();
  jdataview_begincellchange(dv, gensym("a"), row(1));
  // No end of the change is sent before this, so the free happens with the cell change still open.
  object_free(dv);
  dv = nullptr;
  // "wantfree" has to come while the data view is still usable, as a component may need it to
  // close its editor; after "dataviewFreed" its pointer is gone.
  EXPECT_EQ(log, (Log{"wantfree", "dataviewFreed"}));
}

}  // namespace
}  // namespace dataviewtest
