// The Watchpoints list without a display: the viewer's columns and rows (one per watchpoint, in
// ascending id, following watchpoints as they come and go), its cells, the number and action menus
// and what their choices do, the number cell painted into an image, and the window's patcher, its
// place and its column widths in the preferences folder. The data view is shown in a recording
// stand-in of a table; the system queue is drained by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "console_capture.h"
#include "dataview/dataview_fixture.h"
#include "obj/outlet_internal.h"
#include "prefs_home.h"
#include "reference_image.h"
#include "sched/sched_internal.h"
#include "test_atoms.h"
#include "toolwindow/bad_places.h"
#include "tools/texteditor/jed_internal.h"
#include "tools/watchpoints/watchpoints_internal.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_internals.h"
#include "yol/ext_jpatcherlib.h"
#include "yol/ext_preferences.h"
#include "yol/ext_yolapp.h"
#include "yol/jgraphics_juce.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcherlib_ui.h"

namespace {

using V = std::vector<std::string>;
using yoltest::L;

// A patcher view as the custom painting of a cell sees it: its drawing context.
struct PaintView {
  t_object ob;
  t_object *jgraphics;
};
t_class *paintview_class() {
  static t_class *c = [] {
    t_class *k = class_new("wptest_paintview", nullptr, nullptr, sizeof(PaintView), nullptr, 0);
    class_addattr(k, attr_offset_new("jgraphics", gensym("object"), 0, nullptr, nullptr,
                                     static_cast<t_ptr_int>(offsetof(PaintView, jgraphics))));
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}

std::vector<std::pair<std::string, std::string>> g_opened;  // text windows: text, title

class Watchpoints : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    jpatcherlib_ui_install();
    yolapp_receiver_init();
    internals_init();
    jpatcherlib_init();
    dataviewtest::view_class();
    sysqelem_setflushinterval(-1);  // the system queue drains on every tick
    tapviewer_settextwindow([](const char *text, const char *title) { g_opened.emplace_back(text, title); });
  }
  void SetUp() override {
    s_current = this;
    g_opened.clear();
    // The window's place is the process's (the next window opens where the last one was): each
    // test starts from the first one.
    t_atom first[4] = {yoltest::F(300), yoltest::F(100), yoltest::F(380), yoltest::F(400)};
    preferences_setatoms("tapwindow_rect", 4, first);
    jdataview_setcomponentmaker([](t_object *owner) -> t_jdataview_component * {
      s_current->components.push_back(
          std::make_unique<dataviewtest::RecordingComponent>(owner, &s_current->log));
      return s_current->components.back().get();
    });
    p = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 0, nullptr));
    ASSERT_NE(p, nullptr);
    jpatcher_set_title(p, gensym("mixer"));
  }
  void TearDown() override {
    if (tapcontroller_get()) object_free(tapcontroller_get());
    if (viewer) object_free(viewer);
    object_free(p);
    for (dataviewtest::View *v : views) object_free(v);
    jdataview_setcomponentmaker(nullptr);
    g_outlet_trace.tracing = 0;
    EXPECT_EQ(wiretap_count(), 0);
    s_current = nullptr;
  }

  // A box of the patcher from its text.
  t_object *obox(const char *text, double y) {
    return newobject_sprintf(p, "@yolclass newobj @text \"%s\" @patching_rect 10. %.1f 60. 22.", text, y);
  }
  // A watched cord from a new "+ <n>" into a new "+ 1", its watchpoint asked for with the id.
  t_jpatchline *watched(t_atom_long n, t_atom_long id, t_atom_long flags = WIRETAP_WATCH) {
    t_object *a = obox(("+ " + std::to_string(n)).c_str(), 10. + 60. * static_cast<double>(cords.size()));
    t_object *b = obox("+ 1", 40. + 60. * static_cast<double>(cords.size()));
    t_atom av[5] = {yoltest::O(p), yoltest::O(a), L(0), yoltest::O(b), L(0)};
    auto *l = static_cast<t_jpatchline *>(object_new_typed(CLASS_NOBOX, gensym("jpatchline"), 5, av));
    EXPECT_NE(l, nullptr);
    object_method(l, gensym("addwiretap"), reinterpret_cast<void *>(static_cast<t_ptr_int>(id)),
                  reinterpret_cast<void *>(static_cast<t_ptr_int>(flags)));
    cords.push_back(l);
    return l;
  }
  static t_wiretap *tap(t_jpatchline *l) { return reinterpret_cast<t_wiretap *>(l->l_wiretap); }
  static void send(t_jpatchline *l, t_atom_long n) {
    t_atom a = L(n);
    typedmess(jbox_get_object(l->l_box1), gensym("int"), 1, &a);
  }
  // A viewer box in the patcher, shown in a stand-in table.
  void make_viewer() {
    viewer = reinterpret_cast<t_tapviewer *>(newobject_sprintf(
        p,
        "@yolclass tapviewer @patching_rect 20. 30. 300. 200. @fontname Arial @fontsize 14. @rowheight 21. "
        "@frgba .97 .97 .89 1.0"));
    ASSERT_NE(viewer, nullptr);
    dv = viewer->dv;
    auto *v = static_cast<dataviewtest::View *>(object_alloc(dataviewtest::view_class()));
    v->log = &log;
    views.push_back(v);
    jdataview_patchervis(dv, &v->ob);
    table = components.back().get();
  }
  t_tapdisplay *row(t_atom_long i) const { return static_cast<t_tapdisplay *>(jdataview_id2row(dv, i)); }
  // The ids of the rows in their order.
  std::vector<t_atom_long> ids() const {
    std::vector<t_atom_long> out;
    for (t_atom_long i = 0; i < jdataview_getnumrows(dv); ++i) out.push_back(row(i)->wiretap->w_id);
    return out;
  }
  std::string text(const char *col, t_atom_long i, t_atom_long size = 512) const {
    std::vector<char> buf(static_cast<size_t>(size), 'x');
    buf.back() = '\0';
    jdataview_getcelltext(dv, gensym(col), row(i), buf.data(), size);
    return buf.data();
  }
  // A menu's items, "(off)" after a disabled one.
  V menu(const char *col, t_atom_long i) const {
    t_atom items[512];
    t_atom_long count = 512;
    char *enabled = nullptr;
    jdataview_getcellmenu(dv, gensym(col), row(i), &count, items, &enabled);
    V out;
    for (t_atom_long k = 0; k < count; ++k)
      out.push_back(std::string(atom_getsym(items + k)->s_name) + (enabled && !enabled[k] ? " (off)" : ""));
    sysmem_freeptr(enabled);
    return out;
  }
  void choose(const char *col, t_atom_long i, t_atom_long item) const {
    t_atom a = L(item);
    jdataview_setcellvalue(dv, gensym(col), row(i), 1, &a);
  }
  static void tick() { yol_tick(); }

  inline static Watchpoints *s_current = nullptr;
  yoltest::PrefsHome home;
  yoltest::ConsoleCapture console;
  t_object *p = nullptr;
  t_tapviewer *viewer = nullptr;
  t_object *dv = nullptr;
  dataviewtest::RecordingComponent *table = nullptr;
  std::vector<std::unique_ptr<dataviewtest::RecordingComponent>> components;
  std::vector<dataviewtest::View *> views;
  std::vector<t_jpatchline *> cords;
  dataviewtest::Log log;
};

// ---- The viewer ----------------------------------------------------------------------------------------

TEST_F(Watchpoints, TheViewerHasItsSevenColumnsAndTakesItsLookFromItsBox) {
  make_viewer();
  struct Col {
    const char *name, *label;
    t_atom_long width, min, max, hideable;
    const char *paint, *component, *value;
  } const cols[] = {
      {"number", "", 22, 22, 22, 0, "number_paint", "number_rowcomponent", "number_setvalue"},
      {"action", "Action", 50, 40, 80, 1, "", "action_rowcomponent", "action_setvalue"},
      {"classname", "Sender", 75, 50, 150, 1, "", "", ""},
      {"patchername", "Patcher", 75, 50, 150, 1, "", "", ""},
      {"value", "Value", 75, 50, 250, 0, "", "", ""},
      {"count", "Count", 60, 30, 100, 1, "", "", ""},
      {"history", "History", 100, 30, 350, 1, "", "", ""},
  };
  auto name = [](t_symbol *s) { return std::string(s ? s->s_name : ""); };
  ASSERT_EQ(jdataview_getnumcolumns(dv), 7);
  for (t_atom_long i = 0; i < 7; ++i) {
    const Col &k = cols[i];
    t_object *col = jdataview_getnthcolumn(dv, i);
    SCOPED_TRACE(k.name);
    EXPECT_EQ(name(jcolumn_getname(col)), k.name);
    EXPECT_EQ(name(jcolumn_getlabel(col)), k.label);
    EXPECT_EQ(jcolumn_getwidth(col), k.width);
    EXPECT_EQ(jcolumn_getminwidth(col), k.min);
    EXPECT_EQ(jcolumn_getmaxwidth(col), k.max);
    EXPECT_EQ(jcolumn_gethideable(col), k.hideable);
    EXPECT_EQ(name(jcolumn_getcustompaint(col)), k.paint);
    EXPECT_EQ(name(jcolumn_getrowcomponentmsg(col)), k.component);
    EXPECT_EQ(name(jcolumn_getvaluemsg(col)), k.value);
  }
  EXPECT_EQ(jdataview_getheight(dv), 21);
  EXPECT_EQ(jdataview_getfontname(dv), gensym("Arial"));
  EXPECT_EQ(jdataview_getfontsize(dv), 14);
  EXPECT_EQ(jdataview_getdragenabled(dv), 0);
  EXPECT_EQ(jdataview_getautosizeright(dv), 1);
  EXPECT_EQ(jdataview_getautosizebottom(dv), 1);
  EXPECT_EQ(jdataview_getcolumnheadercluemsg(dv), gensym("columnclue"));
  t_jrgba c1{}, c2{}, sel{};
  jdataview_getrowcolor1(dv, &c1);
  jdataview_getrowcolor2(dv, &c2);
  jdataview_getselectcolor(dv, &sel);
  const double seen[] = {c1.red, c2.red, c2.blue, sel.red, sel.blue}, want[] = {1., .97, .89, .65, .75};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(seen[i], want[i], 1e-6) << i;
  EXPECT_EQ(object_attr_getobj(viewer, gensym("dv")), dv);
  EXPECT_NE(object_attr_setobj(viewer, gensym("dv"), nullptr), 0);  // not settable
  EXPECT_EQ(object_attr_getobj(viewer, gensym("dv")), dv);
  // The header's hint names the window's clue category and the column.
  char *head = nullptr, *clue = nullptr;
  char ismessage = 0;
  object_method(viewer, gensym("columnclue"), jdataview_getnamedcolumn(dv, gensym("count")), 0, &head, &clue,
                &ismessage);
  EXPECT_STREQ(head, "tapwindow");
  EXPECT_STREQ(clue, "count");
  EXPECT_EQ(ismessage, 1);
  // Following the container: the box keeps its left and top.
  double w = 0, h = 0;
  EXPECT_EQ(jdataview_containersize(dv, 500, 400, &w, &h), 1);
  EXPECT_EQ(w, 480);
  EXPECT_EQ(h, 370);
  // Without a dictionary no viewer is made.
  EXPECT_EQ(object_new_typed(CLASS_BOX, gensym("tapviewer"), 0, nullptr), nullptr);
}

TEST_F(Watchpoints, RowsFollowTheWatchpointsInAscendingIdThenAsTheyCome) {
  t_jpatchline *a = watched(1, 9);
  t_jpatchline *b = watched(2, 3);
  t_jpatchline *c = watched(3, 5);
  make_viewer();
  EXPECT_EQ(ids(), (std::vector<t_atom_long>{3, 5, 9}));
  t_jpatchline *d = watched(4, 1);
  EXPECT_EQ(ids(), (std::vector<t_atom_long>{3, 5, 9, 1}));  // made later: at the end
  object_method(c, gensym("removewiretap"));
  EXPECT_EQ(ids(), (std::vector<t_atom_long>{3, 9, 1}));
  object_free(a);  // a cord freed takes its watchpoint and its row
  cords.erase(cords.begin());
  EXPECT_EQ(ids(), (std::vector<t_atom_long>{3, 1}));
  EXPECT_EQ(linklist_getsize(viewer->rows), 2);
  // The list redraws for each message recorded.
  log.clear();
  send(b, 4);
  tick();
  EXPECT_EQ(std::count(log.begin(), log.end(), "cellschanged"), 1) << testing::PrintToString(log);
  // A viewer freed first leaves the watchpoints without rows.
  object_free(viewer);
  viewer = nullptr;
  send(d, 2);
  EXPECT_EQ(tap(d)->w_count, 1);
}

TEST_F(Watchpoints, TheCellsShowSenderPatcherValueCountAndHistory) {
  t_jpatchline *l = watched(5, 4);
  make_viewer();
  EXPECT_EQ(text("classname", 0), "+");
  EXPECT_EQ(text("patchername", 0), "mixer");
  EXPECT_EQ(text("value", 0), "");
  EXPECT_EQ(text("count", 0), "0");
  EXPECT_EQ(text("history", 0), "");
  for (t_atom_long n : {1, 2, 3, 4, 5}) send(l, n);
  EXPECT_EQ(text("value", 0), "10");
  EXPECT_EQ(text("count", 0), "5");
  EXPECT_EQ(text("history", 0), "9 8 7");  // before the newest, newest first
  EXPECT_EQ(text("value", 0, 2), "1");     // cut to the buffer
  EXPECT_EQ(text("history", 0, 4), "9 8");
  EXPECT_EQ(text("number", 0), "");  // painted: no text
  jpatcher_set_title(p, gensym("renamed"));
  EXPECT_EQ(text("patchername", 0), "mixer");  // the title of when the row was made
  t_atom v[16];
  t_atom_long n = 16;
  jdataview_getcellvalue(dv, gensym("action"), row(0), &n, v);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(atom_getlong(v), WIRETAP_WATCH);
  n = 16;
  jdataview_getcellvalue(dv, gensym("value"), row(0), &n, v);
  EXPECT_EQ(n, 0);
  t_atom_long options = 0;
  EXPECT_EQ(jdataview_getcellcomponent(dv, jdataview_colname2id(dv, gensym("number")), 0, &options),
            JCOLUMN_COMPONENT_MENU);
  EXPECT_EQ(options, 13);
  EXPECT_EQ(jdataview_getcellcomponent(dv, jdataview_colname2id(dv, gensym("action")), 0, &options),
            JCOLUMN_COMPONENT_MENU);
  EXPECT_EQ(options, 9);
  EXPECT_EQ(jdataview_getrowobject(dv, row(0)), &row(0)->ob);
  EXPECT_EQ(menu("value", 0), V{});  // other columns have no menu
}

TEST_F(Watchpoints, TheMenusAndWhatTheirChoicesDo) {
  t_jpatchline *l = watched(5, 4);
  make_viewer();
  t_wiretap *w = tap(l);
  EXPECT_EQ(menu("action", 0), (V{"none", "watch", "break", "break/watch"}));
  EXPECT_EQ(menu("number", 0),
            (V{"Remove Watchpoint", "Show in Patcher", "Reset Count", "- (off)", "Disable History",
               "Clear History (off)", "Open History in Text Window (off)"}));
  choose("number", 0, 6);  // nothing to open
  EXPECT_TRUE(g_opened.empty());
  send(l, 1);
  send(l, 2);
  EXPECT_EQ(menu("number", 0)[5], "Clear History");
  choose("number", 0, 6);
  EXPECT_EQ(g_opened, (std::vector<std::pair<std::string, std::string>>{{"6 7", "Wiretap History (+)"}}));
  // History off: counted, not kept.
  choose("number", 0, 4);
  EXPECT_EQ(menu("number", 0)[4], "Enable History");
  send(l, 3);
  EXPECT_EQ(w->w_count, 3);
  EXPECT_EQ(wiretap_historycount(w), 2);
  choose("number", 0, 4);
  EXPECT_EQ(w->w_historyon, 1);
  choose("number", 0, 5);
  EXPECT_EQ(wiretap_historycount(w), 0);
  choose("number", 0, 2);
  EXPECT_EQ(w->w_count, 0);
  EXPECT_EQ(text("count", 0), "0");
  for (t_atom_long nothing : {3, 7, -1}) choose("number", 0, nothing);
  EXPECT_EQ(w->w_count, 0);
  // The action menu sets the flags; other values change nothing.
  for (t_atom_long flags : {2, 0, 3, 1}) {
    choose("action", 0, flags);
    EXPECT_EQ(w->w_flags, flags);
  }
  choose("action", 0, 4);
  choose("action", 0, -1);
  EXPECT_EQ(w->w_flags, 1);
  // Removing waits for the system queue.
  choose("number", 0, 0);
  EXPECT_EQ(jdataview_getnumrows(dv), 1);
  tick();
  EXPECT_EQ(tap(l), nullptr);
  EXPECT_EQ(jdataview_getnumrows(dv), 0);
}

// The history opens in the program's text editor window, titled after the sender.
TEST_F(Watchpoints, TheHistoryOpensInATextEditorWindow) {
  tapviewer_settextwindow(nullptr);
  t_jpatchline *l = watched(5, 4);
  make_viewer();
  for (t_atom_long n : {1, 2, 3}) send(l, n);
  t_jed *before = jedtest::newest();
  choose("number", 0, 6);
  t_jed *ed = jedtest::newest();
  tapviewer_settextwindow([](const char *text, const char *title) { g_opened.emplace_back(text, title); });
  ASSERT_NE(ed, nullptr);
  ASSERT_NE(ed, before);
  EXPECT_EQ(ed->editor->getText().toStdString(), "6 7 8");
  EXPECT_EQ(object_attr_getsym(&ed->ob, gensym("title")), gensym("Wiretap History (+)"));
  object_free(ed);
}

TEST_F(Watchpoints, ARemovalQueuedForACordThatWentMeanwhileDoesNothing) {
  t_jpatchline *l = watched(5, 4);
  make_viewer();
  choose("number", 0, 0);
  object_free(l);
  cords.clear();
  tick();
  EXPECT_EQ(wiretap_count(), 0);
  EXPECT_EQ(jdataview_getnumrows(dv), 0);
}

// The number cell: pale with a black id while none, orange to watch, red to break, orange with a
// red disc for both, that disc faint while tracing is off. Cells 22 wide, side by side.
TEST_F(Watchpoints, TheNumberCellIsPaintedByTheFlags) {
  const t_atom_long flags[] = {0, 1, 2, 3, 3};
  for (t_atom_long i = 0; i < 5; ++i) watched(i + 1, 7 + i * 2, flags[i]);
  make_viewer();
  ASSERT_EQ(ids(), (std::vector<t_atom_long>{7, 9, 11, 13, 15}));
  t_jsurface *surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 22 * 5, 21);
  ASSERT_NE(surface, nullptr);
  t_jgraphics *g = jgraphics_create(surface);
  auto *view = static_cast<PaintView *>(object_alloc(paintview_class()));
  view->jgraphics = reinterpret_cast<t_object *>(g);
  const t_atom_long col = jdataview_colname2id(dv, gensym("number"));
  for (t_atom_long i = 0; i < 5; ++i) {
    g_outlet_trace.tracing = i == 4;
    jgraphics_save(g);
    jgraphics_translate(g, 22. * static_cast<double>(i), 0);
    jdataview_clientpaintcell(dv, gensym("number_paint"), &view->ob, col, i, 22, 21, 0);
    jgraphics_restore(g);
  }
  g_outlet_trace.tracing = 0;
  jgraphics_destroy(g);
  const juce::Image drawn = surface->image->createCopy();
  jgraphics_surface_destroy(surface);
  EXPECT_TRUE(yoltest::matches_reference(drawn, "tools/watchpoints_number.png", 8));
  // The disc's colours at its left edge, clear of the id.
  struct Px {
    int x;
    juce::Colour want;
  } const at[] = {{4, juce::Colour(204, 219, 204)},
                  {22 + 4, juce::Colour(235, 161, 88)},
                  {44 + 4, juce::Colour(221, 70, 82)},
                  {66 + 4, juce::Colour(235, 161, 88)}};
  for (const Px &k : at) {
    const juce::Colour seen = drawn.getPixelAt(k.x, 11);
    EXPECT_LE(std::abs(seen.getRed() - k.want.getRed()) + std::abs(seen.getGreen() - k.want.getGreen()) +
                  std::abs(seen.getBlue() - k.want.getBlue()),
              12)
        << k.x << ": " << seen.toString();
  }
  // The inner disc of break and watch: faint while tracing is off.
  EXPECT_GT(drawn.getPixelAt(66 + 7, 9).getGreen(), drawn.getPixelAt(88 + 7, 9).getGreen());
  // Without a drawing context nothing is drawn and nothing breaks.
  view->jgraphics = nullptr;
  jdataview_clientpaintcell(dv, gensym("number_paint"), &view->ob, col, 0, 22, 21, 0);
  object_free(view);
}

// ---- The window ---------------------------------------------------------------------------------------

TEST_F(Watchpoints, TheWindowIsALockedPatcherWithOneViewerAndKeepsItsPlaceAndWidths) {
  watched(1, 2);
  // A widths file from an earlier window.
  home.write("tapwindow.yolpref", "{ \"classname\" : 120, \"history\" : 0 }");
  EXPECT_NE(gensym("tapcontroller_show")->s_thing, nullptr);
  // The name's thing is a function: a message sent to it by name is refused, not run.
  EXPECT_EQ(typedmess(gensym("tapcontroller_show")->s_thing, gensym("bang"), 0, nullptr), nullptr);
  EXPECT_EQ(tapcontroller_get(), nullptr);
  reinterpret_cast<void (*)(void)>(reinterpret_cast<void *>(gensym("tapcontroller_show")->s_thing))();
  t_tapcontroller *x = tapcontroller_get();
  ASSERT_NE(x, nullptr);
  ASSERT_NE(x->patcher, nullptr);
  ASSERT_NE(x->viewer, nullptr);
  EXPECT_EQ(x->viewer, reinterpret_cast<t_object *>(tapviewer_get()));
  EXPECT_EQ(object_attr_getsym(x->patcher, gensym("title")), gensym("Watchpoints"));
  EXPECT_EQ(object_attr_getlong(x->patcher, gensym("locked")), 1);
  double r[4] = {};
  object_attr_getdouble_array(x->patcher, gensym("defrect"), 4, r);
  EXPECT_EQ((std::vector<double>{r[0], r[1], r[2], r[3]}), (std::vector<double>{300, 100, 380, 400}));
  t_rect box{};
  jbox_get_patching_rect(x->viewer, &box);
  EXPECT_EQ((std::vector<double>{box.x, box.y, box.width, box.height}),
            (std::vector<double>{0, 0, 380, 400}));
  t_object *wdv = tapviewer_get()->dv;
  EXPECT_EQ(jdataview_getnumrows(wdv), 1);
  EXPECT_EQ(jdataview_getheight(wdv), 21);
  // The widths were read and, as the window had no view yet, put on the columns.
  EXPECT_EQ(jcolumn_getwidth(jdataview_getnamedcolumn(wdv, gensym("classname"))), 120);
  EXPECT_EQ(jcolumn_getvisible(jdataview_getnamedcolumn(wdv, gensym("history"))), 0);
  // Every command is enabled.
  t_atom_long handled = 0;
  EXPECT_EQ(object_method(x, gensym("updatecommand"), gensym("cut"), &handled), reinterpret_cast<void *>(1));
  EXPECT_EQ(handled, 1);

  // Hiding the view writes the table's widths.
  auto *shown = static_cast<dataviewtest::View *>(object_alloc(dataviewtest::view_class()));
  shown->log = &log;
  views.push_back(shown);
  jdataview_patchervis(wdv, &shown->ob);
  for (const char *name : {"number", "action", "classname", "patchername", "value", "count", "history"})
    components.back()->header.push_back(jdataview_colname2id(wdv, gensym(name)));
  jcolumn_setwidth(jdataview_getnamedcolumn(wdv, gensym("value")), 200);
  object_method(x, gensym("patcherview_invis"), nullptr);
  t_dictionary *d = nullptr;
  ASSERT_EQ(preferences_readdictionary("tapwindow.yolpref", &d), 0) << home.read("tapwindow.yolpref");
  t_atom_long value = 0, history = -1;
  dictionary_getlong(d, gensym("value"), &value);
  dictionary_getlong(d, gensym("history"), &history);
  EXPECT_EQ(value, 200);
  EXPECT_EQ(history, 0);
  object_free(d);

  // The place: the preference, then the patcher's end keeps it for the next window.
  t_atom_long argc = 0;
  t_atom *argv = nullptr;
  ASSERT_EQ(preferences_getatoms("tapwindow_rect", &argc, &argv), 0);
  ASSERT_EQ(argc, 4);
  EXPECT_EQ(atom_getfloat(argv + 2), 380);
  sysmem_freeptr(argv);
  t_atom place[4] = {yoltest::F(40), yoltest::F(50), yoltest::F(500), yoltest::F(300)};
  EXPECT_EQ(preferences_setatoms("tapwindow_rect", 4, place), 0);
  object_free(x->patcher);  // the window closes for good
  EXPECT_EQ(tapcontroller_get(), nullptr);
  EXPECT_EQ(tapviewer_get(), nullptr);
  tapcontroller_show();
  x = tapcontroller_get();
  ASSERT_NE(x, nullptr);
  object_attr_getdouble_array(x->patcher, gensym("defrect"), 4, r);
  EXPECT_EQ((std::vector<double>{r[0], r[1], r[2], r[3]}), (std::vector<double>{40, 50, 500, 300}));
  EXPECT_EQ(jcolumn_getwidth(jdataview_getnamedcolumn(tapviewer_get()->dv, gensym("value"))), 200);
  EXPECT_EQ(jdataview_getnumrows(tapviewer_get()->dv), 1);
}

// A place past its limits (as a preferences file may hold it) is refused: the next window opens
// where the last good place says.
TEST_F(Watchpoints, AWindowPlacePastItsLimitsIsRefused) {
  toolwindowtest::expect_places_refused(
      "tapwindow_rect",
      [] {
        tapcontroller_show();
        t_tapcontroller *x = tapcontroller_get();
        return x ? x->patcher : nullptr;
      },
      [] {  // the window closes, keeping its (good) place
        if (t_tapcontroller *x = tapcontroller_get(); x && x->patcher) object_free(x->patcher);
      });
}

// A widths file that is no dictionary, or holds what is no width, is reported or skipped; the
// window keeps its columns' own widths.
TEST_F(Watchpoints, AWidthsFilePastItsLimitsLeavesTheColumnsTheirWidths) {
  struct Row {
    const char *file;
    bool reported;
  } const rows[] = {
      {"{ not json", true}, {"[1, 2]", true}, {"{ \"value\" : \"wide\", \"count\" : 99999 }", false}};
  for (const Row &k : rows) {
    SCOPED_TRACE(k.file);
    home.write("tapwindow.yolpref", k.file);
    console.clear();
    tapcontroller_show();
    ASSERT_NE(tapviewer_get(), nullptr);
    t_object *wdv = tapviewer_get()->dv;
    EXPECT_EQ(jcolumn_getwidth(jdataview_getnamedcolumn(wdv, gensym("value"))), 75);
    EXPECT_LE(jcolumn_getwidth(jdataview_getnamedcolumn(wdv, gensym("count"))), 100);
    EXPECT_EQ(console.count(POST_KIND_ERROR) > 0, k.reported) << testing::PrintToString(console.texts());
    object_free(tapcontroller_get());
  }
}

}  // namespace
