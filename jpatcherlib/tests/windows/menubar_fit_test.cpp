// A window's menu bar at any width, in process: how many menus fit beside the overflow item, the
// bar drawn narrow against its reference image, the overflow menu holding the hidden menus with
// their items, and a choice there reaching the application's model as the item of its own menu;
// a menu without items.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "reference_image.h"
#include "yol/jlookandfeel.h"
#include "yol/jmenubar_fit.h"
#include "yol/juce_nativetext.h"

namespace {

// The program's bar: seven menus, each with a plain item (its own id), an item of a negative id (as
// items without a command get) and a submenu with one item.
struct Menus : juce::MenuBarModel {
  juce::StringArray names{"File", "Edit", "Options", "Debug", "Extras", "Window", "Help"};
  std::vector<std::pair<int, int>> chosen;  // (id, menu index)
  int empty = -1;                            // this menu has no items (an empty folder's)
  int emptySub = -1;                         // this menu's last submenu has none
  juce::StringArray getMenuBarNames() override { return names; }
  juce::PopupMenu getMenuForIndex(int index, const juce::String &name) override {
    juce::PopupMenu m, sub;
    if (index == empty) return m;
    if (index == emptySub) m.addSubMenu("Editors", juce::PopupMenu());
    m.addItem(100 + index, name + " item");
    m.addItem(-1, name + " other", false, true);
    sub.addItem(200 + index, name + " deeper");
    m.addSubMenu("More", sub);
    return m;
  }
  void menuItemSelected(int id, int index) override { chosen.emplace_back(id, index); }
};

class MenuBarFit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gui_ = new juce::ScopedJuceInitialiser_GUI;
    yol::installTypefaces();
  }
  static void TearDownTestSuite() { delete gui_; }
  static juce::ScopedJuceInitialiser_GUI *gui_;

  MenuBarFit() : fit(&menus), bar(&fit) {
    bar.setLookAndFeel(&lf);
    bar.setSize(800, lf.getDefaultMenuBarHeight());
  }
  ~MenuBarFit() override { bar.setLookAndFeel(nullptr); }
  void width(int w) {
    bar.setSize(w, bar.getHeight());
    fit.fit(bar);
  }
  // The titles and item ids of a menu, submenus' items indented under theirs.
  static std::vector<std::pair<juce::String, int>> items(const juce::PopupMenu &m, const juce::String &indent = {}) {
    std::vector<std::pair<juce::String, int>> out;
    for (juce::PopupMenu::MenuItemIterator it(m); it.next();) {
      const juce::PopupMenu::Item &item = it.getItem();
      out.emplace_back(indent + item.text, item.itemID);
      if (item.subMenu)
        for (auto &inner : items(*item.subMenu, indent + "  ")) out.push_back(inner);
    }
    return out;
  }

  YolLookAndFeel lf;
  Menus menus;
  YolFittingMenuBar fit;
  juce::MenuBarComponent bar;
};
juce::ScopedJuceInitialiser_GUI *MenuBarFit::gui_ = nullptr;

TEST(MenuBarFitting, MenusFitBesideTheOverflowItemOnlyWhenNotAllFitWithoutIt) {
  const juce::Array<int> widths{40, 40, 60};  // 140 in all
  struct Case {
    int available, count;
  } cases[] = {
      {500, 3},  // room to spare
      {140, 3},  // exactly: no overflow item is needed
      {139, 2},  // one short: two menus (80) and the overflow item (30) take 110
      {110, 2},  // exactly the two and the overflow item
      {109, 1},
      {69, 0},   // not even the first beside the overflow item
      {0, 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(YolFittingMenuBar::fittingCount(widths, 30, c.available), c.count) << c.available;
  EXPECT_EQ(YolFittingMenuBar::fittingCount({}, 30, 0), 0);
}

// At the width of a small patcher window the bar ends in the overflow item and every menu is still
// within reach; wide again, the bar shows the menus as they are.
TEST_F(MenuBarFit, ANarrowBarEndsInTheOverflowItemAndAWideOneShowsEveryMenu) {
  width(800);
  EXPECT_EQ(fit.shownCount(), -1);
  EXPECT_EQ(fit.getMenuBarNames(), menus.names);

  width(240);
  ASSERT_GE(fit.shownCount(), 1);
  ASSERT_LT(fit.shownCount(), menus.names.size());
  juce::StringArray shown = menus.names;
  shown.removeRange(fit.shownCount(), menus.names.size());
  shown.add(YolFittingMenuBar::overflowTitle());
  EXPECT_EQ(fit.getMenuBarNames(), shown);
  int used = 0;
  for (int i = 0; i < shown.size(); ++i) used += lf.getMenuBarItemWidth(bar, i, shown[i]);
  EXPECT_LE(used, 240) << "every item of the bar lies within it";
  const juce::Image img = bar.createComponentSnapshot(bar.getLocalBounds(), true, 1.0f);
  EXPECT_TRUE(yoltest::matches_reference(img, "windows/menubar_narrow.png", 8));

  width(800);
  EXPECT_EQ(fit.getMenuBarNames(), menus.names);
}

TEST_F(MenuBarFit, TheOverflowMenuHoldsTheHiddenMenusAndItsChoicesReachTheirOwnMenus) {
  width(200);
  const int first = fit.shownCount();
  ASSERT_GE(first, 0);
  // The menus the bar shows are the model's own.
  EXPECT_EQ(items(fit.getMenuForIndex(0, "File")), items(menus.getMenuForIndex(0, "File")));

  const juce::PopupMenu overflow = fit.getMenuForIndex(first, YolFittingMenuBar::overflowTitle());
  const auto listed = items(overflow);
  int hidden = 0;
  std::vector<int> ids;
  for (const auto &[text, id] : listed) {
    if (!text.startsWith(" ")) {
      EXPECT_EQ(text, menus.names[first + hidden]) << "the hidden menus in the bar's order";
      ++hidden;
    }
    if (id != 0) ids.push_back(id);
  }
  EXPECT_EQ(hidden, menus.names.size() - first);
  EXPECT_EQ(listed.back().first, "    Help deeper") << "submenus keep their items";
  // Every item has an id of its own in the overflow menu, though the menus' ids repeat (-1).
  std::vector<int> sorted = ids;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  EXPECT_EQ(ids.size(), static_cast<size_t>(3 * hidden));

  // Choosing: the last menu's plain item, its negative-id item and its submenu's item, then the
  // shown first menu's item, which goes to the model unchanged.
  const size_t last = ids.size() - 3;
  for (size_t k = last; k < ids.size(); ++k) fit.menuItemSelected(ids[k], first);
  fit.menuItemSelected(100, 0);
  fit.menuItemSelected(12345, first);  // no such item: nothing
  const int help = menus.names.size() - 1;
  EXPECT_EQ(menus.chosen, (std::vector<std::pair<int, int>>{{100 + help, help}, {-1, help}, {200 + help, help}, {100, 0}}));

  // The window grows while the overflow menu is open: the choice made in it still goes to the
  // hidden menu's item, not to the menu that the grown bar shows at that index.
  menus.chosen.clear();
  fit.getMenuForIndex(first, YolFittingMenuBar::overflowTitle());
  width(800);
  fit.menuItemSelected(ids.back(), first);
  EXPECT_EQ(menus.chosen, (std::vector<std::pair<int, int>>{{200 + help, help}}));
  // Once the bar shows a menu of its own at that index, its choices are that menu's.
  fit.getMenuForIndex(first, menus.names[first]);
  fit.menuItemSelected(100 + first, first);
  EXPECT_EQ(menus.chosen.back(), (std::pair<int, int>{100 + first, first}));
}

// A menu without items shows one disabled item, in the bar and in the overflow menu: the bar's
// component, given a menu with nothing to show, would stay open with nothing on the screen and take
// no later click. A submenu without items too (it would open nothing). The item chooses nothing.
TEST_F(MenuBarFit, AMenuOrSubmenuWithoutItemsShowsOneDisabledItemThatChoosesNothing) {
  menus.empty = 4;  // "Extras"
  width(800);
  const juce::PopupMenu extras = fit.getMenuForIndex(4, "Extras");
  ASSERT_EQ(extras.getNumItems(), 1);
  juce::PopupMenu::MenuItemIterator it(extras);
  ASSERT_TRUE(it.next());
  EXPECT_FALSE(it.getItem().isEnabled);
  EXPECT_EQ(it.getItem().text, YolFittingMenuBar::emptyItemText());
  EXPECT_EQ(items(fit.getMenuForIndex(0, "File")), items(menus.getMenuForIndex(0, "File")))
      << "menus with items are the model's own";
  fit.menuItemSelected(it.getItem().itemID, 4);
  EXPECT_TRUE(menus.chosen.empty());
  // So does a submenu without items, at any depth.
  menus.emptySub = 2;
  const auto options = items(fit.getMenuForIndex(2, "Options"));
  const auto editors = std::find(options.begin(), options.end(), std::make_pair(juce::String("Editors"), 0));
  ASSERT_NE(editors, options.end());
  ASSERT_NE(editors + 1, options.end());
  EXPECT_EQ(*(editors + 1), std::make_pair("  " + YolFittingMenuBar::emptyItemText(), YolFittingMenuBar::kEmptyItemId));

  width(200);
  const int first = fit.shownCount();
  ASSERT_GE(first, 0);
  ASSERT_LE(first, 4);
  const auto listed = items(fit.getMenuForIndex(first, YolFittingMenuBar::overflowTitle()));
  const auto at = std::find(listed.begin(), listed.end(), std::make_pair(juce::String("Extras"), 0));
  ASSERT_NE(at, listed.end());
  ASSERT_NE(at + 1, listed.end());
  EXPECT_EQ((at + 1)->first, "  " + YolFittingMenuBar::emptyItemText());
  fit.menuItemSelected((at + 1)->second, first);
  EXPECT_TRUE(menus.chosen.empty());
}

}  // namespace
