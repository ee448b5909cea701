// A window's menu bar that keeps every menu within reach at any width: it shows the menus of the
// application's bar model that fit, then one item "»" whose menu holds the others, each as a
// submenu of its own title. A wide enough bar shows the menus unchanged.
#ifndef YOL_JMENUBAR_FIT_H
#define YOL_JMENUBAR_FIT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <utility>

class YolFittingMenuBar : public juce::MenuBarModel {
 public:
  explicit YolFittingMenuBar(juce::MenuBarModel *menus = nullptr) : menus_(menus) {}

  // The model whose menus the bar shows (null: none).
  void setMenus(juce::MenuBarModel *menus);
  juce::MenuBarModel *getMenus() const { return menus_; }

  // Fits the menus into the bar's width, measuring them as the bar's look and feel does. The bar
  // (whose model this is) takes the new items at once when what it shows changes, or always when
  // asked to (the menus' titles changed).
  void fit(juce::MenuBarComponent &bar, bool always = false);

  // How many of the menus the bar shows before the overflow item, -1 when it shows them all.
  int shownCount() const { return shown_; }
  // How many menus of these widths fit before an overflow item of its width: all of them (their
  // count) when they fit without it, else as many as fit beside it, at least 0.
  static int fittingCount(const juce::Array<int> &widths, int overflowWidth, int available);
  static juce::String overflowTitle();

  // The id and text of the one disabled item that a menu or submenu without items shows: a bar
  // whose menu has nothing to show stays open with nothing on the screen, deaf to every later
  // click; a submenu without items opens nothing.
  static constexpr int kEmptyItemId = 0x7fffffff;
  static juce::String emptyItemText() { return "(empty)"; }

  juce::StringArray getMenuBarNames() override;
  // The model's menu, or the overflow menu; never without an item.
  juce::PopupMenu getMenuForIndex(int index, const juce::String &name) override;
  void menuItemSelected(int id, int index) override;
  void menuBarActivated(bool active) override;

 private:
  juce::PopupMenu menuAt(int index, const juce::String &name);
  static juce::PopupMenu notEmpty(juce::PopupMenu menu);

  juce::MenuBarModel *menus_;
  int shown_ = -1;
  // The overflow menu last built, at this index of the bar (-1: none), and its item ids: the menu
  // (its index in the model) and the item's own id there.
  int overflowIndex_ = -1;
  std::map<int, std::pair<int, int>> overflowIds_;
};

#endif
