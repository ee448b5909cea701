// What the user sees of the native menus: a juce::PopupMenu built from a menu of the model (sending
// each menu its populate event just before it is built), the menu bar model that every window
// shows (under the title bar of every top-level window when there is a display), and the pop-up
// hook of the model.
#ifndef YOL_APP_MENUS_UI_H
#define YOL_APP_MENUS_UI_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "yol/ext_sysmenu.h"

namespace yolui {

// What the toolkit ids of one built menu stand for: the menu holding the item and its index. An
// item's command id is its toolkit id when it has one; the others get negative ids of their own.
struct MenuIds {
  std::map<int, std::pair<t_sysmenu *, t_int16>> items;
  int next_synthetic = -1;
};

// The menu with its submenus, each populated first.
juce::PopupMenu build_popupmenu(t_sysmenu *menu, MenuIds &ids);
// What an item shows for its icon number: a colour swatch for the colour items' icons 143 to 159
// (143 the default colour, struck through; 144 to 159 the box colours 0 to 15), none for others.
std::unique_ptr<juce::Drawable> menu_icon(t_int16 icon);
// The shortcut as the menu shows it: Ctrl (the command key), then Shift and Alt (option) as the
// item's modifiers say, then the key; empty without a key, and for a shortcut with the control
// modifier, which no key press here can carry.
juce::String shortcut_text(const t_sysmenu_iteminfo &info);
// The model's packed choice for a toolkit id, 0 when it stands for nothing.
t_atom_long packed_choice(const MenuIds &ids, int id);

// A key that no component of a window used, as a shortcut of the bar's menus: the command of the
// first enabled item whose shortcut it is (the model's sysmenu_cmdid_forkey, which populates the
// menus first) is sent. Whether one was.
bool shortcut_command(const juce::KeyPress &key);

// The menu bar: the model's bar menus by title (none while the bar is hidden); a chosen item's
// command goes to the model's command handler.
class MenuBar : public juce::MenuBarModel {
 public:
  juce::StringArray getMenuBarNames() override;
  juce::PopupMenu getMenuForIndex(int index, const juce::String &name) override;
  void menuItemSelected(int id, int index) override;

 private:
  std::map<int, MenuIds> ids_;
};

MenuBar &menubar();

// Shows a built pop-up and answers the chosen toolkit id, 0 when dismissed. Without one (and
// always without a display) pop-ups answer 0. Tests choose through it; the windows show menus
// through it.
using PopupShower = std::function<int(const juce::PopupMenu &menu, t_int16 top, t_int16 left, t_int16 item)>;
void set_popupshower(PopupShower shower);
// The shower of the program with a display: the menu's top left corner at the point, the item of
// that index kept visible, shown modally through the graphics layer's one way of showing menus.
int show_on_screen(const juce::PopupMenu &menu, t_int16 top, t_int16 left, t_int16 item);

}  // namespace yolui

#endif
