// The data view component's clicks, keys and mouse moves through a window's peer, as the toolkit
// sends them: a click in a single-selection table selects that row alone and tells the client, also
// for a row that was selected already; a cell menu's choice goes to the client unless the row or the
// view went while it showed; typing searches the search column (the space adds nothing, a
// pause of more than a second starts again); the delete key removes the selected rows from the view
// only; the mouse over cells and the header asks for their hints.
// Without a display every test skips.
#include <functional>
#include <string>
#include <vector>

#include "view/dataview_support.h"
#include "view/peer_fixture.h"
#include "yol/jgraphics_utils_juce.h"
#include "yol/jui_clock.h"

namespace {

using clicktest::settle;
using juce::KeyPress;
using S = std::vector<std::string>;

uint32_t s_now = 0;
uint32_t testClock() { return s_now; }

class DataViewDisplay : public clicktest::PeerFixture {
 protected:
  void SetUp() override {
    PeerFixture::SetUp();
    if (IsSkipped()) return;
    dvtest::dataview_setup();
    s_now = 10000;
    jui_setclock(testClock);
  }
  void TearDown() override {
    jpopupmenu_setshower(nullptr);
    jui_setclock(nullptr);
    dvtest::client() = dvtest::Client{};
    PeerFixture::TearDown();
  }
  // A table of four rows in column "a", shown in a locked view.
  DataViewComponent *table(t_object *&box) {
    box = dvtest::dvbox(patcher, {"a"}, 4, 20, 20, 200, 120);
    show(true);
    dvtest::attach(view);
    DataViewComponent *c = dvtest::shown(view, box);
    EXPECT_NE(c, nullptr);
    return c;
  }
  // A click in the middle of a cell, well apart from the last click (no double click).
  void clickCell(DataViewComponent *c, int columnId, int row) {
    time_ += 1000;
    const juce::Point<float> p = dvtest::cellBounds(view, c, columnId, row).getCentre().toFloat();
    send(p, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
    send(p, juce::ModifierKeys());
  }
  bool key(const KeyPress &k) { return peer()->handleKeyPress(k); }
  bool type(char ch) { return key(KeyPress(ch, 0, static_cast<juce::juce_wchar>(ch))); }
  static std::vector<int> selection(DataViewComponent *c) {
    std::vector<int> rows;
    const juce::SparseSet<int> s = c->getTable()->getSelectedRows();
    for (int i = 0; i < s.size(); ++i) rows.push_back(s[i]);
    return rows;
  }
  static bool focusedEventually(juce::Component *c) {
    for (int i = 0; i < 100 && !c->hasKeyboardFocus(true); ++i) settle(20);
    return c->hasKeyboardFocus(true);
  }
};

// Each click selects the clicked row alone and sends the client "selected" with the column and the
// row, also when that row was selected already.
TEST_F(DataViewDisplay, AClickSelectsTheRowAloneAndAlwaysTellsTheClient) {
  t_object *box = nullptr;
  DataViewComponent *c = table(box);
  const int id = dvtest::columnId(box, "a");
  struct Case {
    int row;
    std::vector<int> selected;
    const char *told;
  };
  for (const Case &k : {Case{0, {0}, "selected a 1"}, Case{2, {2}, "selected a 3"}, Case{2, {2}, "selected a 3"},
                        Case{1, {1}, "selected a 2"}}) {
    SCOPED_TRACE(k.row);
    dvtest::client().log.clear();
    clickCell(c, id, k.row);
    EXPECT_EQ(selection(c), k.selected);
    ASSERT_FALSE(dvtest::client().log.empty());
    EXPECT_EQ(dvtest::client().log.back(), k.told);
  }
  EXPECT_TRUE(focusedEventually(c->getTable())) << "the click gave the table the keyboard";
}

// A click on a cell of a column with a cell menu shows the menu; the choice goes to the client for
// the clicked row, and the client hears of the click. The menu's loop runs the client and ticks:
// when they delete the row or close the view meanwhile, the choice and the click are dropped.
TEST_F(DataViewDisplay, TheCellMenuDropsItsChoiceWhenTheRowOrTheViewWentMeanwhile) {
  struct Case {
    const char *name;
    std::function<void(t_object *dv)> during;
    S told;
  };
  const std::vector<Case> cases = {
      {"nothing", [](t_object *) {}, S{"cellmenuresult a 2 2", "selected a 2"}},
      {"the row deleted", [](t_object *dv) { jdataview_deleterow(dv, dvtest::ref(2)); }, S{}},
      {"the view closed", [this](t_object *) { closeView(); }, S{}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    t_object *box = nullptr;
    DataViewComponent *c = table(box);
    t_object *dv = dvtest::dataview(box);
    jcolumn_setcustommenu(jdataview_getnamedcolumn(dv, gensym("a")), gensym("cellmenu"), gensym("cellmenuresult"));
    S items;
    jpopupmenu_setshower([&](juce::PopupMenu &menu, const juce::PopupMenu::Options &) {
      for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) items.push_back(it.getItem().text.toStdString());
      k.during(dv);
      return 2;
    });
    dvtest::client().log.clear();
    time_ += 1000;
    const juce::Point<float> p = dvtest::cellBounds(view, c, dvtest::columnId(box, "a"), 1).getCentre().toFloat();
    send(p, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
    if (!view) {  // the toolkit's mouse still holds the button: released in a new window
      show(true);
      dvtest::attach(view);
    }
    send(p, juce::ModifierKeys());
    EXPECT_EQ(items, (S{"one", "two"}));
    S told;
    for (const std::string &m : dvtest::client().log)
      if (m.rfind("selected ", 0) == 0 || m.rfind("cellmenuresult", 0) == 0) told.push_back(m);
    EXPECT_EQ(told, k.told);
    jpopupmenu_setshower(nullptr);
    closeView();
    object_free(box);
  }
}

// Typing searches the search column with the whole typed text: the space is taken and adds nothing,
// and after more than a second of no typing the text starts again.
TEST_F(DataViewDisplay, TypingSearchesWithoutSpacesAndStartsAgainAfterAPause) {
  t_object *box = nullptr;
  std::map<t_ptr_int, std::string> texts = {{1, "pear"}, {2, "apple"}, {3, "apricot"}, {4, "banana"}};
  dvtest::client().text = [&](const std::string &, t_ptr_int n) { return texts[n]; };
  DataViewComponent *c = table(box);
  t_object *dv = dvtest::dataview(box);
  jdataview_setsearchcolumn(dv, jdataview_getnamedcolumn(dv, gensym("a")));
  const int id = dvtest::columnId(box, "a");
  clickCell(c, id, 0);
  ASSERT_TRUE(focusedEventually(c->getTable()));

  struct Step {
    char ch;
    uint32_t after;  // milliseconds since the last key
    const char *typed;
    const char *found;
  };
  for (const Step &k : {Step{'a', 100, "a", "selected a 2"}, Step{' ', 100, "a", nullptr},
                        Step{'p', 300, "ap", "selected a 2"}, Step{'r', 900, "apr", "selected a 3"},
                        Step{'b', 1001, "b", "selected a 4"}}) {
    SCOPED_TRACE(k.ch);
    s_now += k.after;
    dvtest::client().log.clear();
    const bool used = type(k.ch);
    EXPECT_EQ(c->getTypedText(), juce::String(k.typed));
    if (k.found) {
      ASSERT_FALSE(dvtest::client().log.empty());
      EXPECT_EQ(dvtest::client().log.back(), k.found);
    } else {
      EXPECT_TRUE(used) << "the space is taken";
      EXPECT_TRUE(dvtest::client().log.empty());
    }
  }
}

// The delete key removes the selected rows from the view when the data view allows it; the client
// hears nothing either way.
TEST_F(DataViewDisplay, TheDeleteKeyRemovesRowsFromTheViewOnly) {
  for (const bool enabled : {true, false}) {
    SCOPED_TRACE(enabled);
    t_object *box = nullptr;
    DataViewComponent *c = table(box);
    t_object *dv = dvtest::dataview(box);
    jdataview_setenabledeletekey(dv, enabled ? 1 : 0);
    clickCell(c, dvtest::columnId(box, "a"), 1);
    ASSERT_TRUE(focusedEventually(c->getTable()));
    dvtest::client().log.clear();
    key(KeyPress(KeyPress::deleteKey));
    if (enabled) {
      EXPECT_EQ(jdataview_getnumrows(dv), 3);
      EXPECT_EQ(jdataview_row2id(dv, dvtest::ref(2)), -1);
      EXPECT_TRUE(selection(c).empty());
    } else {
      EXPECT_EQ(jdataview_getnumrows(dv), 4);
    }
    EXPECT_EQ(dvtest::client().log, S{});
    closeView();
    object_free(box);
  }
}

// The mouse over the rows and the header asks the client for hints: a cell's on entering a cell
// and again on reaching another, not while it stays in one (the header is no cell); the header's on
// entering and at each move over a column's header (the toolkit sends the entering point as a move
// too); nothing on leaving.
TEST_F(DataViewDisplay, TheMouseOverCellsAndTheHeaderAsksForHints) {
  t_object *box = nullptr;
  DataViewComponent *c = table(box);
  t_object *dv = dvtest::dataview(box);
  jcolumn_setcellcluemsg(jdataview_getnamedcolumn(dv, gensym("a")), gensym("cellclue"));
  jdataview_setcolumnheadercluemsg(dv, gensym("headerclue"));
  const int id = dvtest::columnId(box, "a");
  const auto cell = [&](int row, int dx) {
    return (dvtest::cellBounds(view, c, id, row).getCentre() + juce::Point<int>(dx, 0)).toFloat();
  };
  juce::TableHeaderComponent &h = c->getTable()->getHeader();
  const auto header = [&](int dx) {
    const juce::Rectangle<int> r = h.getColumnPosition(0);
    return view->component->getLocalPoint(&h, r.getCentre() + juce::Point<int>(dx, 0)).toFloat();
  };
  dvtest::client().log.clear();
  for (const juce::Point<float> p : {cell(0, 0), cell(0, 3), cell(2, 0), header(0), header(3), at(280, 180)})
    send(p, juce::ModifierKeys());
  EXPECT_EQ(dvtest::client().log, (S{"cellclue a 1", "cellclue a 3", "headerclue a 0", "headerclue a 1", "headerclue a 1"}));
}

}  // namespace
