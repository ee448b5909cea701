// The cell components under the real pointer, through a window's peer: a click on a colour cell
// opens the colour picker, whose changes go to the client as one change (a second colour cell
// opens none while it shows); a drag on a numeric label moves the value and keeps the pointer on
// the screen, putting it back where the drag began; the mouse over a cell and its check box hints
// the cell once. Without a display every test skips.
#include <string>
#include <vector>

#include "view/cells/cells_support.h"
#include "view/peer_fixture.h"
#include "yol/jcolorpicker.h"
#include "yol/jmodal.h"

namespace {

using celltest::F;
using celltest::L;
using celltest::Log;
using clicktest::settle;
using juce::ModifierKeys;

class CellDisplay : public clicktest::PeerFixture {
 protected:
  void SetUp() override {
    PeerFixture::SetUp();
    if (IsSkipped()) return;
    dvtest::dataview_setup();
    celltest::cellbox_register();
    celltest::client() = celltest::Client{};
  }
  void TearDown() override {
    jmodal_sethook(nullptr);
    celltest::client() = celltest::Client{};
    PeerFixture::TearDown();
  }
  DataViewComponent *showCells(const celltest::Columns &columns) {
    box = celltest::makeCellBox(patcher, columns, 3, 300, 200);
    show(true);
    dvtest::attach(view);
    table = dvtest::shown(view, box);
    EXPECT_NE(table, nullptr);
    return table;
  }
  juce::Rectangle<int> cell(const char *column, int row) {
    return dvtest::cellBounds(view, table, dvtest::columnId(box, column), row);
  }
  template <class T>
  T *at(const char *column, int row) {
    return dynamic_cast<T *>(table->getCellComponent(row, dvtest::columnId(box, column)));
  }
  Log takeLog() {
    Log log = celltest::client().log;
    celltest::client().log.clear();
    return log;
  }

  t_object *box = nullptr;
  DataViewComponent *table = nullptr;
};

// The picker opens modally at the cell on its colour; a change in it sends the four floats inside
// a change that ends when the picker closes. While it shows, a second colour cell opens nothing.
TEST_F(CellDisplay, AColourCellsPickerSendsItsChangesAsOneChange) {
  celltest::client().values[{"a", 1}] = {F(1), F(0), F(0)};
  celltest::client().values[{"a", 2}] = {F(0), F(0), F(1)};
  showCells({{"a", {4, 0}}});
  ColorCustomComponent *other = at<ColorCustomComponent>("a", 1);
  ASSERT_NE(other, nullptr);
  static juce::Colour started;
  static int pickers, nested;
  pickers = nested = 0;
  jmodal_sethook([other](juce::Component &modal) {
    auto *picker = dynamic_cast<JColourSelector *>(&modal);
    if (!picker) return modal.exitModalState(0);
    ++pickers;
    started = picker->getCurrentColour();
    picker->setCurrentColour(juce::Colours::lime);
    const int before = pickers;
    other->openPicker();  // returns at once: no second loop
    nested = pickers - before;
    EXPECT_TRUE(ColorCustomComponent::isPickerOpen());
    modal.exitModalState(0);
  });
  const juce::Point<float> p = cell("a", 0).getCentre().toFloat();
  send(p, ModifierKeys());
  takeLog();
  send(p, ModifierKeys(ModifierKeys::leftButtonModifier));
  send(p, ModifierKeys());
  EXPECT_EQ(pickers, 1);
  EXPECT_EQ(nested, 0);
  EXPECT_EQ(started, juce::Colours::red);
  EXPECT_FALSE(ColorCustomComponent::isPickerOpen());
  EXPECT_EQ(takeLog(), (Log{"begin a 1", "value a 1 0 1 0 1", "end a 1"}));
  EXPECT_EQ(at<ColorCustomComponent>("a", 0)->getColour(), juce::Colours::lime);
}

// A drag up by 7 pixels adds 7; a drag that leaves the monitor less 10 pixels puts the pointer in
// the monitor's middle and goes on from there; the release puts the pointer back where the drag
// began and ends the change.
TEST_F(CellDisplay, ANumericLabelDragKeepsThePointerOnTheScreen) {
  celltest::client().values[{"a", 1}] = {L(10)};
  showCells({{"a", {2, 0x200}}});
  const juce::Point<float> start = cell("a", 0).getCentre().toFloat();
  const juce::Point<int> startOnScreen = view->component->localPointToGlobal(start.toInt());
  takeLog();
  send(start, ModifierKeys(ModifierKeys::leftButtonModifier));
  send(start - juce::Point<float>(0, 7), ModifierKeys(ModifierKeys::leftButtonModifier));
  EXPECT_EQ(celltest::client().log.back(), "value a 1 17");
  // Up to 5 pixels below the screen's top: 5 more pixels of value, and the pointer goes to the
  // middle of the 1280 x 1024 screen.
  const juce::Point<float> nearTop(start.x, start.y - 7 - static_cast<float>(startOnScreen.y - 7 - 5));
  send(nearTop, ModifierKeys(ModifierKeys::leftButtonModifier));
  const int added = startOnScreen.y - 7 - 5;
  EXPECT_EQ(celltest::client().log.back(), "value a 1 " + std::to_string(17 + added));
  EXPECT_EQ(juce::Desktop::getMousePosition(), juce::Point<int>(640, 512));
  // From the middle on: 2 pixels up from there.
  const juce::Point<float> middle = view->component->getLocalPoint(nullptr, juce::Point<int>(640, 512)).toFloat();
  send(middle - juce::Point<float>(0, 2), ModifierKeys(ModifierKeys::leftButtonModifier));
  EXPECT_EQ(celltest::client().log.back(), "value a 1 " + std::to_string(17 + added + 2));
  send(middle - juce::Point<float>(0, 2), ModifierKeys());
  EXPECT_EQ(celltest::client().log.back(), "end a 1");
  EXPECT_EQ(juce::Desktop::getMousePosition(), startOnScreen);
  settle();
}

// Moving onto a cell's check box and off it inside the cell is staying in the cell: one hint; the
// next cell hints once too.
TEST_F(CellDisplay, TheMouseOverACellAndItsCheckBoxHintsOnce) {
  showCells({{"a", {1, 0}}});
  const juce::Rectangle<int> first = cell("a", 0);
  takeLog();
  for (const juce::Point<int> p : {first.getTopLeft() + juce::Point<int>(1, 1), first.getCentre(),
                                   first.getTopLeft() + juce::Point<int>(1, 1), first.getCentre(),
                                   cell("a", 1).getCentre(), cell("a", 1).getCentre() + juce::Point<int>(3, 0)})
    send(p.toFloat(), ModifierKeys());
  EXPECT_EQ(takeLog(), (Log{"clue a 1", "clue a 2"}));
}

// A double click on a label edits it in place with the keyboard: while it edits, the data view's
// cell commands see its editor (all its text selected at first); the typed text goes to the client
// on Return, and the commands see no editor afterwards.
TEST_F(CellDisplay, ALabelEditsInPlaceWithTheKeyboard) {
  celltest::client().texts[{"a", 1}] = "old";
  showCells({{"a", {2, 0}}});
  t_object *dv = dvtest::dataview(box);
  const juce::Point<float> p = cell("a", 0).getCentre().toFloat();
  for (int i = 0; i < 2; ++i) {
    send(p, ModifierKeys(ModifierKeys::leftButtonModifier));
    send(p, ModifierKeys());
  }
  BoxyLabel &l = at<LabelCustomComponent>("a", 0)->getLabel();
  ASSERT_TRUE(l.isBeingEdited());
  for (int i = 0; i < 100 && !l.getCurrentTextEditor()->hasKeyboardFocus(false); ++i) settle(20);
  EXPECT_EQ(jdataview_iscelltextselected(dv, 0), 1);
  takeLog();
  for (const char ch : std::string("42"))
    peer()->handleKeyPress(juce::KeyPress(ch, 0, static_cast<juce::juce_wchar>(ch)));
  EXPECT_EQ(jdataview_iscelltextselected(dv, 0), 0) << "nothing selected after typing";
  EXPECT_EQ(jdataview_iscelltextselected(dv, 1), 1);
  peer()->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
  settle();
  EXPECT_EQ(takeLog(), (Log{"begin a 1", "value a 1 42", "end a 1"}));
  EXPECT_FALSE(l.isBeingEdited());
  EXPECT_EQ(jdataview_iscelltextselected(dv, 1), 0);
}

}  // namespace
