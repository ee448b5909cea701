// The cell components in a shown data view, headless: which component each kind makes and when a
// cell keeps it, the check box, the slider, the colour swatch's value, the menu cell and its font
// menu, and the Return key of each kind.
#include <algorithm>
#include <string>
#include <vector>

#include "view/cells/cells_support.h"
#include "view/findframe_support.h"
#include "yol/jcolorpicker.h"
#include "yol/jfontpanel.h"
#include "yol/jlookandfeel.h"
#include "yol/jpatcher_api.h"

namespace {

using celltest::F;
using celltest::L;
using celltest::Log;
using celltest::S;
using findframetest::mouse;

class CellTest : public celltest::CellFixture {};

// Kinds 1 to 5 make their components, any other kind none; 0x1000 makes one disabled.
TEST_F(CellTest, EachKindMakesItsComponent) {
  showCells({{"check", {1, 0}},
             {"label", {2, 0}},
             {"slider", {3, 0}},
             {"colour", {4, 0}},
             {"menu", {5, 0}},
             {"seven", {7, 0}},
             {"off", {1, 0x1000}}});
  EXPECT_NE(at<CheckBoxCustomComponent>("check", 0), nullptr);
  EXPECT_NE(at<LabelCustomComponent>("label", 0), nullptr);
  EXPECT_NE(at<SliderCustomComponent>("slider", 0), nullptr);
  EXPECT_NE(at<ColorCustomComponent>("colour", 0), nullptr);
  EXPECT_NE(at<MenuCustomComponent>("menu", 0), nullptr);
  EXPECT_EQ(at("seven", 0), nullptr);
  ASSERT_NE(at("off", 0), nullptr);
  EXPECT_FALSE(at("off", 0)->isEnabled());
  EXPECT_TRUE(at("check", 0)->isEnabled());
  // Each knows its cell.
  DataTableComponent *c = at("label", 2);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->getRow(), 2);
  EXPECT_EQ(c->getColumnId(), id("label"));
  EXPECT_EQ(c->getRowRef(), dvtest::ref(3));
}

// A refreshed cell keeps its component while its row and the client's kind and options stay; a
// cell whose row changed, or whose kind or options the client changed, gets a new one; kind 0
// takes it away.
TEST_F(CellTest, ACellKeepsItsComponentWhileRowKindAndOptionsStay) {
  showCells({{"a", {1, 0}}});
  auto *first = at("a", 0);
  ASSERT_NE(first, nullptr);
  const juce::Component::SafePointer<DataTableComponent> kept(first);
  refresh();
  EXPECT_EQ(at("a", 0), first);
  EXPECT_NE(kept.getComponent(), nullptr);

  jdataview_deleterow(dv, dvtest::ref(1));
  refresh();
  ASSERT_NE(at("a", 0), nullptr);
  EXPECT_EQ(at("a", 0)->getRowRef(), dvtest::ref(2));
  EXPECT_EQ(kept.getComponent(), nullptr) << "the old row's component went";

  celltest::client().kinds[{"a", 2}] = {5, 0};
  refresh();
  EXPECT_NE(at<MenuCustomComponent>("a", 0), nullptr);
  celltest::client().kinds[{"a", 2}] = {5, 0x8};
  refresh();
  ASSERT_NE(at<MenuCustomComponent>("a", 0), nullptr);
  EXPECT_EQ(at("a", 0)->getOptions(), 0x8);
  celltest::client().kinds[{"a", 2}] = {0, 0};
  refresh();
  EXPECT_EQ(at("a", 0), nullptr);
  EXPECT_NE(at<CheckBoxCustomComponent>("a", 1), nullptr);
}

// Return on a selected row goes to its cell components in column order until one takes it (a
// slider does not, a check box does); with a return-key column only that cell's component hears
// it. "rowenabled" and "cellenabled" enable or disable the components.
TEST_F(CellTest, ReturnAndEnablingReachTheRowsComponents) {
  showCells({{"slider", {3, 0}}, {"check", {1, 0}}, {"menu", {5, 0}}});
  celltest::client().menu = {S("x"), S("y")};
  table->selectRowAlone(1);
  takeLog();
  table->returnKeyPressed(1);
  EXPECT_EQ(takeLog(), (Log{"begin check 2", "value check 2 1", "end check 2"}));
  EXPECT_EQ(menusShown, 0);
  jdataview_setreturnkeycolumn(dv, jdataview_getnamedcolumn(dv, gensym("menu")));
  table->returnKeyPressed(1);
  EXPECT_EQ(menusShown, 1);
  table->returnKeyPressed(0);
  EXPECT_EQ(menusShown, 1) << "only for a selected row";

  jdataview_enablerow(dv, dvtest::ref(2), 0);
  for (const char *column : {"slider", "check", "menu"}) EXPECT_FALSE(at(column, 1)->isEnabled()) << column;
  EXPECT_TRUE(at("check", 0)->isEnabled());
  // Disabled components take no Return: neither the return-key column's menu nor the check box.
  table->returnKeyPressed(1);
  EXPECT_EQ(menusShown, 1);
  jdataview_setreturnkeycolumn(dv, nullptr);
  table->returnKeyPressed(1);
  EXPECT_EQ(takeLog(), Log{});
  jdataview_enablecell(dv, gensym("check"), dvtest::ref(2), 1);
  EXPECT_TRUE(at("check", 1)->isEnabled());
  EXPECT_FALSE(at("menu", 1)->isEnabled());
  table->returnKeyPressed(1);
  EXPECT_EQ(takeLog(), (Log{"begin check 2", "value check 2 0", "end check 2"}));
}

// A component made disabled (0x1000) takes no Return either.
TEST_F(CellTest, AComponentMadeDisabledTakesNoReturn) {
  showCells({{"check", {1, 0x1000}}});
  table->selectRowAlone(0);
  takeLog();
  table->returnKeyPressed(0);
  EXPECT_EQ(takeLog(), Log{});
  EXPECT_FALSE(at<CheckBoxCustomComponent>("check", 0)->getToggle().getToggleState());
}

// A stack overflow while the client answers which component a cell shows unwinds to the table's
// callback: the cell's old component is deleted, not left behind in the row.
TEST_F(CellTest, AnUnwindingWhileTheClientAnswersLeavesNoComponentBehind) {
  t_object *a = newobject_sprintf(patcher, "@yolclass newobj @text \"t b\" @patching_rect 300 300 40 22");
  t_object *b = newobject_sprintf(patcher, "@yolclass newobj @text \"t b\" @patching_rect 300 360 40 22");
  connect(a, 0, b, 0);
  connect(b, 0, a, 0);
  showCells({{"check", {1, 0}}});
  const juce::Component::SafePointer<DataTableComponent> old(at("check", 0));
  ASSERT_NE(old.getComponent(), nullptr);
  celltest::client().onRowComponent = [a](const celltest::Cell &c) {
    if (c.second == 1) object_method(jbox_get_object(a), gensym("bang"));
  };
  refresh();
  celltest::client().onRowComponent = nullptr;
  EXPECT_TRUE(console.contains("this object was involved in a stack overflow"));
  EXPECT_EQ(old.getComponent(), nullptr);
  refresh();
  EXPECT_NE(at<CheckBoxCustomComponent>("check", 0), nullptr) << "the table goes on";
}

// A check box shows any non-zero value ticked; a click sends the other state as 1 or 0 inside a
// change; Return clicks it too.
TEST_F(CellTest, ACheckBoxTicksForNonZeroAndSendsOneOrZero) {
  struct Case {
    t_atom_long value;
    bool ticked;
    const char *sent;
  };
  for (const Case &k : {Case{-1, true, "0"}, Case{1, true, "0"}, Case{0, false, "1"}, Case{7, true, "0"}}) {
    SCOPED_TRACE(k.value);
    celltest::client() = celltest::Client{};
    celltest::client().values[{"a", 1}] = {L(k.value)};
    showCells({{"a", {1, 0}}});
    auto *c = at<CheckBoxCustomComponent>("a", 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getToggle().getToggleState(), k.ticked);
    takeLog();
    juce::Component &toggle = c->getToggle();
    toggle.mouseDown(mouse(toggle, 3, 3));
    toggle.mouseUp(mouse(toggle, 3, 3));
    EXPECT_EQ(takeLog(), (Log{"begin a 1", std::string("value a 1 ") + k.sent, "end a 1"}));
    EXPECT_EQ(c->getToggle().getToggleState(), !k.ticked);
    EXPECT_TRUE(c->returnKeyPressed());
    EXPECT_EQ(takeLog(), (Log{"begin a 1", std::string("value a 1 ") + (k.ticked ? "1" : "0"), "end a 1"}));
    object_free(box);
  }
}

// A client that takes the row away while it hears a cell's new value (and refreshes the table,
// which deletes the cell's component) gets no end of the change for the row that went, and the
// component's click ends safely.
TEST_F(CellTest, AClientThatTakesTheRowAwayDuringAChangeIsSafe) {
  celltest::client().menu = {S("x"), S("y")};
  showCells({{"check", {1, 0}}, {"menu", {5, 0}}});
  celltest::client().clamp = [this](const celltest::Cell &c, std::vector<t_atom> &) {
    jdataview_deleterow(dv, dvtest::ref(c.second));
    refresh();
  };
  takeLog();
  auto *check = at<CheckBoxCustomComponent>("check", 0);
  ASSERT_NE(check, nullptr);
  EXPECT_TRUE(check->returnKeyPressed());
  EXPECT_EQ(takeLog(), (Log{"begin check 1", "value check 1 1"}));
  EXPECT_EQ(at("check", 0)->getRowRef(), dvtest::ref(2));
  choose = 1;
  at<MenuCustomComponent>("menu", 0)->openMenu();
  EXPECT_EQ(takeLog(), (Log{"begin menu 2", "value menu 2 x"}));
  EXPECT_EQ(reinterpret_cast<t_jdataview *>(dv)->d_inchange, 0);
}

// A slider shows the cell's float value and sends each change as one float, without a change
// around it; the value it was set to goes back to the client once. 0x2 makes its range 0 to 1,
// 0x1 takes its text box away; without 0x2 the range grows to hold the value, so that showing the
// cell never changes it. Return is not its key.
TEST_F(CellTest, ASliderSendsEachChangeAsOneFloat) {
  celltest::client().values[{"a", 1}] = {F(0.25)};
  celltest::client().values[{"b", 1}] = {F(4)};
  celltest::client().values[{"c", 1}] = {L(440)};
  celltest::client().values[{"c", 2}] = {F(-3)};
  showCells({{"a", {3, 0x2 | 0x1}}, {"b", {3, 0}}, {"c", {3, 0}}});
  auto *a = at<SliderCustomComponent>("a", 0);
  auto *b = at<SliderCustomComponent>("b", 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_DOUBLE_EQ(a->getSlider().getValue(), 0.25);
  EXPECT_DOUBLE_EQ(a->getSlider().getMaximum(), 1.0);
  EXPECT_EQ(a->getSlider().getTextBoxPosition(), juce::Slider::NoTextBox);
  EXPECT_NE(b->getSlider().getTextBoxPosition(), juce::Slider::NoTextBox);
  EXPECT_DOUBLE_EQ(at<SliderCustomComponent>("c", 0)->getSlider().getValue(), 440);
  EXPECT_DOUBLE_EQ(at<SliderCustomComponent>("c", 1)->getSlider().getValue(), -3);
  findframetest::settle();
  EXPECT_EQ(takeLog(), (Log{"value a 1 0.25", "value b 1 4", "value c 1 440", "value c 2 -3"}));
  refresh();
  findframetest::settle();
  EXPECT_EQ(takeLog(), Log{}) << "once";
  a->getSlider().setValue(0.5, juce::sendNotificationSync);
  EXPECT_EQ(takeLog(), (Log{"value a 1 0.5"}));
  EXPECT_FALSE(a->returnKeyPressed());
}

// A colour cell reads red, green, blue and alpha (1 when missing); fewer than three atoms leave
// the swatch as it was. Each change in its picker sends the four floats, the first one opening a
// change.
TEST_F(CellTest, AColourCellReadsItsValueAndSendsThePickersChanges) {
  celltest::client().values[{"a", 1}] = {F(1), F(0), F(0)};
  celltest::client().values[{"a", 2}] = {F(0), F(0), F(1), F(0.5)};
  showCells({{"a", {4, 0}}});
  auto *red = at<ColorCustomComponent>("a", 0);
  auto *blue = at<ColorCustomComponent>("a", 1);
  ASSERT_NE(red, nullptr);
  ASSERT_NE(blue, nullptr);
  EXPECT_EQ(red->getColour(), juce::Colours::red);
  EXPECT_EQ(blue->getColour(), juce::Colour::fromFloatRGBA(0, 0, 1, 0.5f));
  celltest::client().values[{"a", 1}] = {F(0), F(1)};
  red->setState();
  EXPECT_EQ(red->getColour(), juce::Colours::red);

  ColourSelectorWithSwatches picker(29, 4, 7);
  picker.setCurrentColour(juce::Colour::fromFloatRGBA(0, 1, 0, 1));
  takeLog();
  red->changeListenerCallback(&picker);
  red->changeListenerCallback(&picker);
  EXPECT_EQ(takeLog(), (Log{"begin a 1", "value a 1 0 1 0 1", "value a 1 0 1 0 1"}));
  EXPECT_EQ(red->getColour(), juce::Colour::fromFloatRGBA(0, 1, 0, 1));
  EXPECT_FALSE(red->isChangeReady());
  // A cell that goes with a change open ends it; a row that went meanwhile hears nothing.
  celltest::client().kinds[{"a", 1}] = {1, 0};
  refresh();
  EXPECT_EQ(takeLog(), (Log{"end a 1"}));
  blue->changeListenerCallback(&picker);
  EXPECT_EQ(takeLog(), (Log{"begin a 2", "value a 2 0 1 0 1"}));
  jdataview_deleterow(dv, dvtest::ref(2));
  refresh();
  EXPECT_EQ(takeLog(), Log{});
  EXPECT_EQ(reinterpret_cast<t_jdataview *>(dv)->d_inchange, 0);
}

// A font name that is no well-formed UTF-8 is listed with its odd byte as one character, and sent
// back as it came.
TEST_F(CellTest, AFontMenuListsAMalformedNameByItsBytes) {
  fontpanel_getinstance();
  dictionary_clear(fontpanel_getrecent());
  dictionary_clear(fontpanel_getfavorites());
  fontpanel_addfavorite(gensym("Bad\xe2"));
  celltest::client().values[{"a", 1}] = {S("Caf\xe9")};
  showCells({{"a", {5, 0x2}}});
  choose = 0;
  at<MenuCustomComponent>("a", 0)->openMenu();
  std::vector<juce::String> texts;
  for (const celltest::MenuItem &i : shownItems) texts.push_back(juce::String(juce::CharPointer_UTF8(i.text.c_str())));
  const juce::String bad = juce::String("Bad") + juce::String::charToString(0xe2);
  const juce::String cafe = juce::String("Caf") + juce::String::charToString(0xe9);
  EXPECT_NE(std::find(texts.begin(), texts.end(), bad), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), cafe), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Add \"" + cafe + "\" to Favorites"), texts.end());
  takeLog();
  choose = 1000;
  at<MenuCustomComponent>("a", 0)->openMenu();
  EXPECT_EQ(takeLog(), (Log{"begin a 1", "value a 1 Bad\xe2", "end a 1"}));
}

// A menu cell's menus are light yellow; making one leaves every other menu of the application as
// it was.
TEST_F(CellTest, MenuCellsLeaveTheApplicationsMenusAlone) {
  const juce::Colour before = yollookandfeel_get().findColour(juce::PopupMenu::backgroundColourId);
  showCells({{"a", {5, 0}}});
  ASSERT_NE(at<MenuCustomComponent>("a", 0), nullptr);
  EXPECT_EQ(yollookandfeel_get().findColour(juce::PopupMenu::backgroundColourId), before);
  EXPECT_EQ(cells::cellMenuLookAndFeel().findColour(juce::PopupMenu::backgroundColourId), juce::Colours::lightyellow);
}

// A menu cell lists the client's items (a "-" a separator, the enable flags applied) and sends the
// chosen item's atom, or its index with 0x1, inside a change; with fewer than two items it does
// not open, and a closed menu sends nothing.
TEST_F(CellTest, AMenuCellSendsTheChosenItem) {
  celltest::client().menu = {S("low"), S("-"), S("mid"), S("high")};
  celltest::client().enables = {1, 1, 0, 1};
  celltest::client().values[{"a", 1}] = {S("low")};
  celltest::client().values[{"b", 1}] = {L(2)};
  showCells({{"a", {5, 0}}, {"b", {5, 0x1}}});
  auto *a = at<MenuCustomComponent>("a", 0);
  auto *b = at<MenuCustomComponent>("b", 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->getCurrentIndex(), 2);
  takeLog();
  choose = 4;
  a->mouseDown(mouse(*a, 5, 5));
  ASSERT_EQ(shownItems.size(), 4u);
  EXPECT_EQ(shownItems[0].id, 1);
  EXPECT_EQ(shownItems[1].text, "-");
  EXPECT_EQ(shownItems[2].id, 3);
  EXPECT_FALSE(shownItems[2].enabled);
  EXPECT_TRUE(shownItems[3].enabled);
  EXPECT_EQ(takeLog(), (Log{"begin a 1", "value a 1 high", "end a 1"}));
  choose = 3;
  EXPECT_TRUE(b->returnKeyPressed());
  EXPECT_EQ(takeLog(), (Log{"begin b 1", "value b 1 2", "end b 1"}));
  choose = 0;
  a->openMenu();
  EXPECT_EQ(takeLog(), Log{});

  celltest::client().menu = {S("only")};
  const int before = menusShown;
  a->openMenu();
  EXPECT_EQ(menusShown, before) << "one item opens no menu";
  EXPECT_EQ(takeLog(), Log{});
}

// With 0x8 a click on a menu cell selects its row before the menu opens.
TEST_F(CellTest, AMenuCellThatSelectsTellsTheClientFirst) {
  celltest::client().menu = {S("x"), S("y")};
  showCells({{"a", {5, 0x8}}});
  choose = 2;
  at<MenuCustomComponent>("a", 1)->openMenu();
  EXPECT_EQ(takeLog(), (Log{"selected a 2", "begin a 2", "value a 2 y", "end a 2"}));
  EXPECT_TRUE(table->getTable()->isRowSelected(1));
}

// The font menu: "Show Fonts", "Clear" with 0x20, the recent fonts from 2 (3 with "Clear") with the
// current one ticked, the favourites from 1000, and "Add ... to Favorites" (2000) for a current font
// that is no favourite.
TEST_F(CellTest, AFontMenuListsRecentFontsAndFavorites) {
  fontpanel_getinstance();
  dictionary_clear(fontpanel_getrecent());
  dictionary_clear(fontpanel_getfavorites());
  fontpanel_addfavorite(gensym("Monaco"));
  fontpanel_addrecent(gensym("Geneva"));
  celltest::client().values[{"a", 1}] = {S("Courier")};
  celltest::client().values[{"b", 1}] = {S("Monaco")};
  showCells({{"a", {5, 0x2 | 0x20}}, {"b", {5, 0x2 | 0x10}}});
  auto *a = at<MenuCustomComponent>("a", 0);
  ASSERT_NE(a, nullptr);
  choose = 0;
  a->openMenu();
  std::vector<std::pair<int, std::string>> listed;
  for (const celltest::MenuItem &i : shownItems) listed.emplace_back(i.id, i.header ? "[" + i.text + "]" : i.text);
  const std::vector<std::pair<int, std::string>> want = {
      {1, "Show Fonts"}, {2, "Clear"},       {0, "-"},        {0, "[Recently Used:]"}, {3, "Courier"},
      {4, "Geneva"},     {0, "-"},           {0, "[Favorites:]"}, {1000, "Monaco"},    {0, "-"},
      {2000, "Add \"Courier\" to Favorites"}};
  EXPECT_EQ(listed, want);
  EXPECT_TRUE(shownItems[4].ticked);
  EXPECT_FALSE(shownItems[5].ticked);

  takeLog();
  choose = 1000;
  a->openMenu();
  EXPECT_EQ(takeLog(), (Log{"begin a 1", "value a 1 Monaco", "end a 1"}));
  choose = 2;
  a->openMenu();
  EXPECT_EQ(takeLog(), (Log{"begin a 1", "value a 1 ", "end a 1"}));
  celltest::client().values[{"a", 1}] = {S("Courier")};
  choose = 2000;
  a->openMenu();
  EXPECT_EQ(takeLog(), (Log{"begin a 1", "end a 1"}));
  std::vector<std::string> favorites;
  t_atom_long n = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys(fontpanel_getfavorites(), &n, &keys);
  for (t_atom_long i = 0; i < n; ++i) favorites.push_back(keys[i]->s_name);
  dictionary_freekeys(fontpanel_getfavorites(), n, keys);
  EXPECT_NE(std::find(favorites.begin(), favorites.end(), "Courier"), favorites.end());
  choose = 1;
  a->openMenu();
  EXPECT_EQ(takeLog(), (Log{"begin a 1", "getfonttarget", "end a 1"}));

  // A favourite's menu has no "Add" item; 0x10 disables "Show Fonts"; without 0x20 no "Clear".
  auto *b = at<MenuCustomComponent>("b", 0);
  choose = 0;
  b->openMenu();
  EXPECT_FALSE(shownItems[0].enabled);
  for (const celltest::MenuItem &i : shownItems) {
    EXPECT_NE(i.id, 2000) << i.text;
    EXPECT_NE(i.text, "Clear");
  }
}

}  // namespace
