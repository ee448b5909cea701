// The menu bar of one window: the menus that fit, then an overflow item holding the others.
#include "yol/jmenubar_fit.h"

#include <memory>

void YolFittingMenuBar::setMenus(juce::MenuBarModel *menus) {
  if (menus == menus_) return;
  menus_ = menus;
  overflowIds_.clear();
  overflowIndex_ = -1;
}

juce::String YolFittingMenuBar::overflowTitle() { return juce::String::fromUTF8("\xc2\xbb"); }

int YolFittingMenuBar::fittingCount(const juce::Array<int> &widths, int overflowWidth, int available) {
  int total = 0;
  for (int w : widths) total += w;
  if (total <= available) return widths.size();
  int count = 0;
  for (int used = overflowWidth; count < widths.size() && used + widths[count] <= available; ++count)
    used += widths[count];
  return count;
}

void YolFittingMenuBar::fit(juce::MenuBarComponent &bar, bool always) {
  const juce::StringArray names = menus_ ? menus_->getMenuBarNames() : juce::StringArray();
  juce::LookAndFeel &lf = bar.getLookAndFeel();
  juce::Array<int> widths;
  for (int i = 0; i < names.size(); ++i) widths.add(lf.getMenuBarItemWidth(bar, i, names[i]));
  const int overflow = lf.getMenuBarItemWidth(bar, names.size(), overflowTitle());
  const int count = fittingCount(widths, overflow, bar.getWidth());
  const int shown = count == names.size() ? -1 : count;
  if (shown == shown_ && !always) return;
  shown_ = shown;
  // A bar takes its items from its model when it is given one; setting it again does that now
  // rather than on a later pass of the message loop.
  bar.setModel(nullptr);
  bar.setModel(this);
}

juce::StringArray YolFittingMenuBar::getMenuBarNames() {
  juce::StringArray names = menus_ ? menus_->getMenuBarNames() : juce::StringArray();
  if (shown_ >= 0 && shown_ < names.size()) {
    names.removeRange(shown_, names.size() - shown_);
    names.add(overflowTitle());
  }
  return names;
}

namespace {

void fillEmpty(juce::PopupMenu &menu) {
  for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    if (std::unique_ptr<juce::PopupMenu> &sub = it.getItem().subMenu) fillEmpty(*sub);
  if (menu.getNumItems() == 0)
    menu.addItem(YolFittingMenuBar::kEmptyItemId, YolFittingMenuBar::emptyItemText(), false);
}

}  // namespace

juce::PopupMenu YolFittingMenuBar::notEmpty(juce::PopupMenu menu) {
  fillEmpty(menu);
  return menu;
}

juce::PopupMenu YolFittingMenuBar::getMenuForIndex(int index, const juce::String &name) {
  return notEmpty(menuAt(index, name));
}

juce::PopupMenu YolFittingMenuBar::menuAt(int index, const juce::String &name) {
  if (!menus_) return {};
  const juce::StringArray names = menus_->getMenuBarNames();
  if (shown_ < 0 || shown_ >= names.size() || index < shown_) {
    if (index == overflowIndex_) overflowIndex_ = -1;
    return menus_->getMenuForIndex(index, name);
  }
  if (index != shown_) return {};
  // Each hidden menu as a submenu; its items are numbered anew, as ids need only be unique within
  // one menu of the model.
  overflowIds_.clear();
  int next = 1;
  juce::PopupMenu overflow;
  for (int i = shown_; i < names.size(); ++i) {
    juce::PopupMenu menu = menus_->getMenuForIndex(i, names[i]);
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();) {
      juce::PopupMenu::Item &item = it.getItem();
      if (item.itemID == 0) continue;
      overflowIds_[next] = {i, item.itemID};
      item.itemID = next++;
    }
    overflow.addSubMenu(names[i], notEmpty(std::move(menu)));
  }
  overflowIndex_ = index;
  return overflow;
}

void YolFittingMenuBar::menuItemSelected(int id, int index) {
  if (!menus_ || id == kEmptyItemId) return;
  // A choice comes with the index of the item whose menu was shown, which a fit since may have
  // given to another menu: the overflow menu is known by the index it was built for.
  if (index != overflowIndex_) {
    menus_->menuItemSelected(id, index);
    return;
  }
  auto it = overflowIds_.find(id);
  if (it != overflowIds_.end()) menus_->menuItemSelected(it->second.second, it->second.first);
}

void YolFittingMenuBar::menuBarActivated(bool active) {
  if (menus_) menus_->menuBarActivated(active);
}
