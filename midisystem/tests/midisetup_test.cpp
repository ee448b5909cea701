// The "MIDI Setup" window: a table of every input and then every output port, whose On, Abbrev and
// Offset cells change the port records at once; one window at a time, reopened where it closed.
#include <algorithm>
#include <cmath>

#include "fake_windows.h"
#include "standin_patcherview.h"
#include "sysmidi_fixture.h"
#include "yol/ext_internals.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_jpatcherlib.h"
#include "yol/ext_preferences.h"
#include "yol/jpatcher_api.h"
#include "yol/jdataview.h"
#include "yol/jgraphics_types.h"

namespace {

using miditest::MidiSystem;

// Every test starts with a running MIDI system whose one driver is "tdrv", which gives the ports
// in1, in2 and out1 that the tests rely on. Rows are addressed by id from 0, inputs first, so 0 is
// in1, 1 is in2 and 2 is out1.
struct Setup : MidiSystem {
  static void SetUpTestSuite() {
    MidiSystem::SetUpTestSuite();
    internals_init();
    jpatcherlib_init();
  }
  void SetUp() override {
    MidiSystem::SetUp();
    drivers({"tdrv"});
    start();
  }
  // The window is closed before the base fixture takes the MIDI system down, because its table
  // shows that system's ports.
  void TearDown() override {
    close();
    MidiSystem::TearDown();
  }
  // Does nothing when no window is open, so a test may close the window itself and TearDown can
  // still call this again. The fake window is closed while its patcher still exists; only then is
  // the patcher freed.
  void close() {
    if (t_object *p = midisetup_getpatcher()) {
      windows_.close(p);
      object_free(p);
    }
  }
  // Opens the window and returns its table.
  t_object *open() {
    midisetup_show();
    return midisetup_getdataview();
  }
  // The buffer starts as "?", so a cell for which the table writes no text reads as "?" and not as
  // stray memory.
  static std::string text(t_object *dv, const char *col, t_atom_long row) {
    char buf[256] = "?";
    jdataview_getcelltext(dv, gensym(col), jdataview_id2row(dv, row), buf, sizeof buf);
    return buf;
  }
  // Gives -1 when the table reports that the cell has no value. The atom is preset to -99, so a
  // cell that claims a value without storing one shows up as -99 and can't be mistaken for a menu
  // index.
  static t_atom_long value(t_object *dv, const char *col, t_atom_long row) {
    t_atom_long has = 0;
    t_atom a;
    atom_setlong(&a, -99);
    jdataview_getcellvalue(dv, gensym(col), jdataview_id2row(dv, row), &has, &a);
    return has ? atom_getlong(&a) : -1;
  }
  static void set(t_object *dv, const char *col, t_atom_long row, t_atom_long v) {
    t_atom a;
    atom_setlong(&a, v);
    jdataview_setcellvalue(dv, gensym(col), jdataview_id2row(dv, row), 1, &a);
  }
  // Reads the menu from row 0 and returns its items as text, numbers converted, so that letters
  // and offsets can be compared in the same way. Each item must also be enabled; a missing enabled
  // array fails the check for each item.
  static std::vector<std::string> menu(t_object *dv, const char *col) {
    t_atom items[512];
    t_atom_long n = 0;
    char *enabled = nullptr;
    jdataview_getcellmenu(dv, gensym(col), jdataview_id2row(dv, 0), &n, items, &enabled);
    std::vector<std::string> out;
    for (t_atom_long i = 0; i < n; ++i) {
      EXPECT_TRUE(enabled && enabled[i]) << col << " item " << i;
      out.push_back(items[i].a_type == A_SYM ? atom_getsym(items + i)->s_name
                                             : std::to_string(atom_getlong(items + i)));
    }
    // The array of enabled flags was handed over by the table through the pointer, so the caller
    // frees it.
    sysmem_freeptr(enabled);
    return out;
  }
  yoltest::FakeWindows windows_;
};

// Colours match to the precision the attribute defaults are parsed with.
bool same(const t_jrgba &a, const t_jrgba &b) {
  auto near = [](double x, double y) { return std::fabs(x - y) < 1e-6; };
  return near(a.red, b.red) && near(a.green, b.green) && near(a.blue, b.blue) && near(a.alpha, b.alpha);
}

TEST_F(Setup, TheTableListsInputsThenOutputsWithTheirColumnsAndStripes) {
  t_object *dv = open();
  ASSERT_NE(dv, nullptr);
  ASSERT_EQ(jdataview_getnumrows(dv), 3);
  EXPECT_EQ(text(dv, "kind", 0), "input");
  EXPECT_EQ(text(dv, "name", 0), "in1");
  EXPECT_EQ(text(dv, "name", 1), "in2");
  EXPECT_EQ(text(dv, "kind", 2), "output");
  EXPECT_EQ(text(dv, "name", 2), "out1");

  // The order of the entries matters too: entry i is compared with the table's column i.
  const struct {
    const char *name, *label;
    t_atom_long width, min, max, hideable;
  } columns[] = {{"kind", "Type", 50, 40, 80, 0},
                 {"enable", "On", 29, 21, 50, 0},
                 {"name", "Name", 180, 50, 280, 1},
                 {"abbrev", "Abbrev", 60, 30, 140, 1},
                 {"offset", "Offset", 60, 30, 100, 0}};
  ASSERT_EQ(jdataview_getnumcolumns(dv), 5);
  for (t_atom_long i = 0; i < 5; ++i) {
    t_object *col = jdataview_getnthcolumn(dv, i);
    SCOPED_TRACE(columns[i].name);
    EXPECT_EQ(jcolumn_getname(col), gensym(columns[i].name));
    EXPECT_EQ(jcolumn_getlabel(col), gensym(columns[i].label));
    EXPECT_EQ(jcolumn_getwidth(col), columns[i].width);
    EXPECT_EQ(jcolumn_getminwidth(col), columns[i].min);
    EXPECT_EQ(jcolumn_getmaxwidth(col), columns[i].max);
    EXPECT_EQ(jcolumn_gethideable(col), columns[i].hideable);
  }

  // Each direction alternates its own two stripes.
  const t_jrgba in1{.96, .97, .835, 1.}, in2{0.99, 0.99, 0.878, 1.}, out1{.90, .95, .937, 1.},
      out2{.933, 1., 1., 1.};
  t_jrgba c;
  jdataview_getrowcolor(dv, jdataview_id2row(dv, 0), 1, &c);
  EXPECT_TRUE(same(c, in1));
  jdataview_getrowcolor(dv, jdataview_id2row(dv, 1), 0, &c);
  EXPECT_TRUE(same(c, in2));
  jdataview_getrowcolor(dv, jdataview_id2row(dv, 2), 1, &c);
  EXPECT_TRUE(same(c, out1));
  // There is only one output port, so its row is asked for both stripes. The flag picks the
  // stripe, not the row's position: 1 gives the first colour and 0 the second.
  jdataview_getrowcolor(dv, jdataview_id2row(dv, 2), 0, &c);
  EXPECT_TRUE(same(c, out2));

  // On is a check box; Abbrev and Offset are menus whose value is the item's index.
  t_atom_long options = -1;
  EXPECT_EQ(jdataview_getcellcomponent(dv, jdataview_colname2id(dv, gensym("enable")), 0, &options), 1);
  EXPECT_EQ(options, 0);
  for (const char *col : {"abbrev", "offset"}) {
    EXPECT_EQ(jdataview_getcellcomponent(dv, jdataview_colname2id(dv, gensym(col)), 0, &options), 5) << col;
    EXPECT_EQ(options, 9) << col;
  }
  EXPECT_EQ(jdataview_getcellcomponent(dv, jdataview_colname2id(dv, gensym("name")), 0, &options), 0);
}

// Cells hold menu indices while the records hold what the index stands for: the abbreviation is
// stored as the index itself, the offset as 16 times the index.
TEST_F(Setup, AbbreviationOffsetAndOnChangeThePortRecords) {
  t_midiportinfo *port = in("in2");
  port->p_abbrev = 0;
  port->p_offset = 48;
  t_object *dv = open();
  ASSERT_NE(dv, nullptr);

  // "_" takes index 0, so the letters count from 1: "a" is 1, "c" is 3 and "z" is 26.
  std::vector<std::string> letters{"_"};
  for (char ch = 'a'; ch <= 'z'; ++ch) letters.push_back(std::string(1, ch));
  EXPECT_EQ(menu(dv, "abbrev"), letters);
  std::vector<std::string> offsets;
  for (int i = 0; i < 20; ++i) offsets.push_back(std::to_string(16 * i));
  EXPECT_EQ(menu(dv, "offset"), offsets);

  // An abbreviation of 0 is drawn as "-" in the cell, although the menu's entry for it is "_".
  EXPECT_EQ(text(dv, "abbrev", 1), "-");
  EXPECT_EQ(value(dv, "abbrev", 1), 0);
  set(dv, "abbrev", 1, 3);
  EXPECT_EQ(port->p_abbrev, 3);
  EXPECT_EQ(text(dv, "abbrev", 1), "c");

  EXPECT_EQ(text(dv, "offset", 1), "48");
  // 48 / 16 = 3, the position of "48" in the menu.
  EXPECT_EQ(value(dv, "offset", 1), 3) << "the menu's current entry is 48";
  set(dv, "offset", 1, 19);
  // Index 19 is the last entry, and 19 * 16 = 304 is what the record receives.
  EXPECT_EQ(port->p_offset, 304);
  EXPECT_EQ(text(dv, "offset", 1), "304");

  // Unchecking On changes the record only; the driver hears of it through the system's messages.
  EXPECT_EQ(value(dv, "enable", 1), 1);
  miditest::log().clear();
  set(dv, "enable", 1, 0);
  EXPECT_EQ(port->p_enable, 0);
  EXPECT_EQ(value(dv, "enable", 1), 0);
  // The log was emptied just before the cell was set, so an entry here would mean that the edit
  // itself had reached the driver.
  EXPECT_TRUE(miditest::log().empty());
  EXPECT_EQ(value(dv, "name", 1), -1) << "the name has no value";
}

TEST_F(Setup, AShadedPortsRowIsDrawnInTheShadedStyle) {
  // Bit 4 of the second p_refs entry is what marks the port as shaded here; the other bits are
  // left as they were. Only in1 gets it, so in2 serves as the plain row for comparison.
  in("in1")->p_refs[1] |= 4;
  t_object *dv = open();
  ASSERT_NE(dv, nullptr);
  for (const char *col : {"kind", "name", "abbrev", "offset"}) {
    t_atom_long style = 0, extra = 0;
    jdataview_getcelltextstyle(dv, gensym(col), jdataview_id2row(dv, 0), &style, &extra);
    EXPECT_EQ(style, 2) << col;
    // Without this reset the 2 from the shaded row would remain if the call leaves a plain row's
    // style untouched.
    style = 0;
    jdataview_getcelltextstyle(dv, gensym(col), jdataview_id2row(dv, 1), &style, &extra);
    EXPECT_EQ(style, 0) << col;
  }
}

// The remembered place outlives the window, so the steps depend on one another: each reopening
// shows what the previous close left behind.
TEST_F(Setup, OneWindowAtATimeReopenedWhereItClosed) {
  t_object *dv = open();
  t_object *patcher = midisetup_getpatcher();
  ASSERT_NE(patcher, nullptr);
  EXPECT_EQ(jpatcher_get_locked(patcher), 1);
  EXPECT_STREQ(jpatcher_get_title(patcher)->s_name, "MIDI Setup");
  t_object *box = jpatcher_get_firstobject(patcher);
  ASSERT_NE(box, nullptr);
  EXPECT_STREQ(object_attr_getsym(jbox_get_object(box), gensym("fontname"))->s_name,
               preferences_getsym("system_fontname")->s_name);
  double r[4] = {0, 0, 0, 0};
  object_attr_getdouble_array(patcher, gensym("defrect"), 4, r);
  // The rectangle is left, top, width, height. This place is expected only while no earlier test
  // in the process has left another, which is why tests that move the window put it back.
  EXPECT_EQ(std::vector<double>(r, r + 4), (std::vector<double>{300, 100, 400, 400}));

  // Opening again (the application's message as well) brings up the same window.
  open();
  typedmess(gensym("yol")->s_thing, gensym("midisetup"), 0, nullptr);
  EXPECT_EQ(midisetup_getpatcher(), patcher);
  EXPECT_EQ(midisetup_getdataview(), dv);

  const double moved[4] = {40, 60, 500, 300};
  object_attr_setdouble_array(patcher, gensym("defrect"), 4, const_cast<double *>(moved));
  // Closing is the step that records the place; setting defrect alone only changes the open
  // patcher. It also ends the life of dv and patcher, so the code below asks for both afresh.
  close();
  EXPECT_EQ(midisetup_getpatcher(), nullptr);
  EXPECT_EQ(midisetup_getdataview(), nullptr);
  open();
  ASSERT_NE(midisetup_getpatcher(), nullptr);
  object_attr_getdouble_array(midisetup_getpatcher(), gensym("defrect"), 4, r);
  EXPECT_EQ(std::vector<double>(r, r + 4), std::vector<double>(moved, moved + 4));
  // A patcher closed with a place no window may take (here no width) leaves the last good one.
  const double bad[4] = {10, 10, 0, 300};
  object_attr_setdouble_array(midisetup_getpatcher(), gensym("defrect"), 4, const_cast<double *>(bad));
  close();
  open();
  object_attr_getdouble_array(midisetup_getpatcher(), gensym("defrect"), 4, r);
  EXPECT_EQ(std::vector<double>(r, r + 4), std::vector<double>(moved, moved + 4));
  // "autosetup" redraws the open table, which shows the new letters.
  send("autosetup");
  // in2 now has abbreviation 2, which is drawn as "b".
  EXPECT_EQ(text(midisetup_getdataview(), "abbrev", 1), "b");
  // The window closes at the first place again: a run repeated in this process opens there.
  const double first[4] = {300, 100, 400, 400};
  // No close follows here because TearDown closes the window, and that records this place.
  object_attr_setdouble_array(midisetup_getpatcher(), gensym("defrect"), 4, const_cast<double *>(first));
}

// A window shown in a view closes at the view's place, unless the view holds no place.
TEST_F(Setup, TheWindowClosesAtItsViewsPlace) {
  // The order matters: the first pass records the shown place, and the second, whose view has
  // height 0, expects that place to survive.
  const double shown[4] = {70, 80, 420, 310}, flat[4] = {5, 6, 70, 0};
  for (const double *rect : {shown, flat}) {
    open();
    ASSERT_NE(midisetup_getpatcher(), nullptr);
    yoltest::StandinPatcherView *v = yoltest::standin_patcherview(midisetup_getpatcher(), "shown", nullptr, 1);
    // The view's rectangle differs from the patcher's own defrect, so the place found after
    // reopening tells which of the two was used.
    std::copy(rect, rect + 4, v->rect);
    close();
    open();
    double r[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(midisetup_getpatcher(), gensym("defrect"), 4, r);
    // Both passes compare with shown, not with rect, since the flat rectangle must not be taken.
    EXPECT_EQ(std::vector<double>(r, r + 4), std::vector<double>(shown, shown + 4));
    close();
  }
  // The window closes at the first place again: a run repeated in this process opens there.
  open();
  const double first[4] = {300, 100, 400, 400};
  object_attr_setdouble_array(midisetup_getpatcher(), gensym("defrect"), 4, const_cast<double *>(first));
  close();
}

TEST_F(Setup, APortDeletedWhileTheWindowIsOpenLosesItsRow) {
  t_object *dv = open();
  ASSERT_NE(dv, nullptr);
  windows_.show(midisetup_getpatcher(), gensym("MIDI Setup"));
  send("createinport spare tdrv");
  EXPECT_EQ(jdataview_getnumrows(dv), 3) << "ports made later appear when the window opens again";
  send("deleteinport in1");
  // Four ports became three, but the table still lacks "spare", so removing in1 from its three
  // rows leaves two. The remaining rows move up: id 0 is now in2 and id 1 is out1.
  ASSERT_EQ(jdataview_getnumrows(dv), 2);
  EXPECT_EQ(text(dv, "name", 0), "in2");
  EXPECT_EQ(text(dv, "name", 1), "out1");
}

}  // namespace
