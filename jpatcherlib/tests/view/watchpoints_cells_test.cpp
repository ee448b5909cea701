// The Watchpoints list in the table the program shows it in: the number cell painted by the list
// (the disc in the watchpoint's colour), the action cell a menu showing the flags whose choice sets
// them, and the number cell a command menu of the list's items, a separator and the disabled ones
// as the list gives them.
#include "test_atoms.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_dictionary.h"
#include "view/box_fixture.h"
#include "view/cells/cell_components.h"
#include "view/dataview_support.h"
#include "yol/jgraphics_utils_juce.h"
#include "yol/jwatchpoints.h"
#include "yol/jwiretap.h"

namespace {

struct Shown {
  int id;
  std::string text;
  bool enabled;
};

class WatchpointCells : public boxtest::BoxFixture {
 protected:
  void SetUp() override {
    BoxFixture::SetUp();
    dvtest::dataview_setup();
    tapwindow_initclass();
    jpopupmenu_setshower([this](juce::PopupMenu &menu, const juce::PopupMenu::Options &) {
      shown.clear();
      for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
        const juce::PopupMenu::Item &i = it.getItem();
        shown.push_back({i.itemID, i.isSeparator ? "-" : i.text.toStdString(), i.isEnabled});
      }
      return choose;
    });
  }
  void TearDown() override {
    jpopupmenu_setshower({});
    BoxFixture::TearDown();
    EXPECT_EQ(wiretap_count(), 0);
  }
  // A watched cord between two boxes of the patcher, and the list shown in a locked view.
  void show(t_atom_long flags) {
    t_object *a =
        newobject_sprintf(patcher, "@yolclass newobj @text \"+ 1\" @patching_rect 20. 300. 40. 20.");
    t_object *b =
        newobject_sprintf(patcher, "@yolclass newobj @text \"+ 2\" @patching_rect 20. 360. 40. 20.");
    ASSERT_TRUE(a && b);
    t_atom av[4] = {yoltest::O(a), yoltest::L(0), yoltest::O(b), yoltest::L(0)};
    typedmess(patcher, gensym("connect"), 4, av);
    cord = jpatcher_get_firstline(patcher);
    object_method(cord, gensym("addwiretap"), reinterpret_cast<void *>(4),
                  reinterpret_cast<void *>(static_cast<t_ptr_int>(flags)));
    list = newobject_sprintf(patcher, "@yolclass tapviewer @patching_rect 10. 10. 400. 160.");
    ASSERT_NE(list, nullptr);
    view = makeView(true, 420, 200);
    dvtest::attach(view);
    table = dvtest::shown(view, list);
    ASSERT_NE(table, nullptr);
  }
  template <class T = DataTableComponent>
  T *at(const char *column) {
    return dynamic_cast<T *>(table->getCellComponent(0, id(column)));
  }
  t_object *dv() const { return object_attr_getobj(list, gensym("dv")); }
  int id(const char *column) const { return static_cast<int>(jdataview_colname2id(dv(), gensym(column))); }
  t_wiretap *tap() const { return reinterpret_cast<t_wiretap *>(jpatchline_get_wiretap(cord)); }

  t_object *cord = nullptr, *list = nullptr;
  yoltest::StandinView *view = nullptr;
  DataViewComponent *table = nullptr;
  std::vector<Shown> shown;
  int choose = 0;
};

TEST_F(WatchpointCells, TheNumberCellIsPaintedAndTheActionMenuSetsTheFlags) {
  show(WIRETAP_WATCH);
  auto *action = at<MenuCustomComponent>("action");
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->getCurrentIndex(), 1);  // "watch"
  // The disc of the number cell, in the watch colour, left of the id.
  const juce::Image image = view->render();
  const juce::Rectangle<int> r = dvtest::cellBounds(view, table, id("number"), 0);
  const juce::Colour disc = image.getPixelAt(r.getX() + 4, r.getY() + 11);
  EXPECT_TRUE(viewtest::near(disc, juce::Colour(235, 161, 88))) << disc.toDisplayString(true);

  choose = 3;  // "break": index 2
  action->openMenu();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[2].text, "break");
  EXPECT_EQ(tap()->w_flags, WIRETAP_BREAK);
  jdataview_notifycomponents(dv(), gensym("cellschanged"), nullptr);
  EXPECT_EQ(at<MenuCustomComponent>("action")->getCurrentIndex(), 2);
}

TEST_F(WatchpointCells, TheNumberMenuListsTheCommandsAndRunsTheChosenOne) {
  show(WIRETAP_WATCH);
  t_atom one = yoltest::L(1);
  typedmess(jbox_get_object(jpatchline_get_box1(cord)), gensym("int"), 1, &one);
  EXPECT_EQ(tap()->w_count, 1);
  auto *number = at<MenuCustomComponent>("number");
  ASSERT_NE(number, nullptr);
  choose = 3;  // "Reset Count"
  number->openMenu();
  std::vector<std::string> items;
  for (const Shown &s : shown) items.push_back(s.text + (s.enabled ? "" : " (off)"));
  EXPECT_EQ(items,
            (std::vector<std::string>{"Remove Watchpoint", "Show in Patcher", "Reset Count", "-",
                                      "Disable History", "Clear History", "Open History in Text Window"}));
  EXPECT_EQ(tap()->w_count, 0);
  EXPECT_EQ(tap()->w_flags, WIRETAP_WATCH);  // a command menu sets no value of its own
}

}  // namespace
