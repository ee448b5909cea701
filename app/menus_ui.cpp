// The native menus on screen: menus of the model turned into juce::PopupMenu trees, the menu bar
// model, the pop-up hook and the command handler of the bar.
#include "menus_ui.h"

#include <memory>
#include <vector>

#include "app_internal.h"
#include "yol/ext_sysmidi.h"
#include "yol/jgraphics_utils_juce.h"
#include "yol/jmenu_app.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcherlib_ui.h"
#include "yol/jtoplevel_window.h"
#include "yol/jui_callback.h"

namespace yolui {

namespace {

PopupShower &shower() {
  static PopupShower s;
  return s;
}

int key_code(t_int16 key) {
  switch (key) {
    case 8:
      return juce::KeyPress::backspaceKey;
    case 127:
      return juce::KeyPress::deleteKey;
    case 13:
      return juce::KeyPress::returnKey;
    case 9:
      return juce::KeyPress::tabKey;
    case 27:
      return juce::KeyPress::escapeKey;
    default:
      return key;
  }
}

int toolkit_id(MenuIds &ids, t_uint32 cmdid, t_sysmenu *menu, t_int16 index) {
  int id = 0;
  if (cmdid && cmdid <= 0x7fffffffu && !ids.items.count(static_cast<int>(cmdid)))
    id = static_cast<int>(cmdid);
  else
    id = ids.next_synthetic--;
  ids.items[id] = {menu, index};
  return id;
}

// The colour items' icons (the Color submenu of the Edit menu): a swatch of the default colour,
// then one of each box colour.
constexpr t_int16 kFirstColourIcon = 143, kColourIcons = 17;
constexpr int kSwatch = 14;

juce::Colour box_colour(int entry) {
  t_jrgba c{};
  set_jrgba_from_boxcolor_index(entry + 1, &c);
  return juce::Colour::fromFloatRGBA(static_cast<float>(c.red), static_cast<float>(c.green),
                                     static_cast<float>(c.blue), 1.0f);
}

juce::PopupMenu build(t_sysmenu *menu, MenuIds &ids, std::vector<t_sysmenu *> &open) {
  juce::PopupMenu pm;
  if (!menu || open.size() > 16) return pm;
  for (t_sysmenu *m : open)
    if (m == menu) return pm;  // a menu inside itself shows empty there
  sysmenu_populate(menu);
  open.push_back(menu);
  for (t_int16 i = 1; i <= sysmenu_itemcount(menu); ++i) {
    t_sysmenu_iteminfo info = {};
    if (sysmenu_getiteminfo(menu, i, &info) != 0) continue;
    if (info.separator) {
      pm.addSeparator();
      continue;
    }
    juce::PopupMenu::Item item;
    item.text = juce::String::fromUTF8(info.text);
    item.isEnabled = info.enabled != 0;
    item.isTicked = info.mark != 0;
    item.shortcutKeyDescription = shortcut_text(info);
    item.image = menu_icon(info.icon);
    if (info.submenu)
      item.subMenu = std::make_unique<juce::PopupMenu>(build(info.submenu, ids, open));
    else
      item.itemID = toolkit_id(ids, info.cmdid, menu, i);
    pm.addItem(std::move(item));
  }
  open.pop_back();
  return pm;
}

t_atom_long popup_hook(t_sysmenu *menu, t_int16 top, t_int16 left, t_int16 item) {
  MenuIds ids;
  const juce::PopupMenu pm = build_popupmenu(menu, ids);
  if (!shower()) return 0;
  return packed_choice(ids, shower()(pm, top, left, item));
}

// The model's key for a toolkit key code (the inverse of key_code), 0 for keys no item can have.
t_atom_long model_key(int code) {
  for (t_int16 key : {8, 127, 13, 9, 27})
    if (code == key_code(key)) return key;
  return code > 0 && code < 256 ? code : 0;
}

void bar_changed(t_atom_long) {
  if (juce::MessageManager::getInstanceWithoutCreating()) menubar().menuItemsChanged();
}

// The bar's choices concern the front document window.
t_atom_long bar_command(t_uint32 cmdid) { return interface_process(cmdid, interface_gettopwindow()); }

// The MIDI port pop-up opens at the mouse.
void mouse_position(t_int16 *h, t_int16 *v) {
  t_atom_long x = 0, y = 0;
  jmouse_getposition_global(&x, &y);
  *h = static_cast<t_int16>(x);
  *v = static_cast<t_int16>(y);
}

}  // namespace

juce::PopupMenu build_popupmenu(t_sysmenu *menu, MenuIds &ids) {
  std::vector<t_sysmenu *> open;
  return build(menu, ids, open);
}

std::unique_ptr<juce::Drawable> menu_icon(t_int16 icon) {
  if (icon < kFirstColourIcon || icon >= kFirstColourIcon + kColourIcons) return nullptr;
  const int k = icon - kFirstColourIcon;
  juce::Image image(juce::Image::ARGB, kSwatch, kSwatch, true, juce::SoftwareImageType());
  {
    juce::Graphics g(image);
    const juce::Rectangle<float> r = image.getBounds().toFloat();
    g.setColour(k == 0 ? juce::Colours::white : box_colour(k - 1));
    g.fillRect(r);
    g.setColour(juce::Colours::grey);
    g.drawRect(r, 1.0f);
    if (k == 0) g.drawLine({r.getBottomLeft(), r.getTopRight()}, 1.0f);  // the default: struck through
  }
  auto drawable = std::make_unique<juce::DrawableImage>();
  drawable->setImage(image);
  return drawable;
}

juce::String shortcut_text(const t_sysmenu_iteminfo &info) {
  const t_int16 key = info.glyph ? sysmenu_glyphkey(info.glyph) : info.key;
  // The toolkit's key presses carry no Super key: a shortcut that needs it could not be typed.
  if (!key || (info.modifiers & SYSMENU_MOD_CONTROL)) return {};
  juce::String s = "ctrl + ";
  if (info.modifiers & SYSMENU_MOD_SHIFT) s << "shift + ";
  if (info.modifiers & SYSMENU_MOD_OPTION) s << "alt + ";
  return s + juce::KeyPress(key_code(key)).getTextDescription();
}

t_atom_long packed_choice(const MenuIds &ids, int id) {
  auto it = ids.items.find(id);
  if (!id || it == ids.items.end()) return 0;
  const t_uint32 menuid = static_cast<t_uint16>(sysmenu_getid(it->second.first));
  return static_cast<t_atom_long>((menuid << 16) | static_cast<t_uint16>(it->second.second));
}

juce::StringArray MenuBar::getMenuBarNames() {
  juce::StringArray names;
  if (!sysmenu_barvisible()) return names;
  for (t_atom_long i = 0; i < sysmenu_barcount(); ++i) {
    char title[SYSMENU_TEXTSIZE];
    sysmenu_gettitle(sysmenu_barmenu(i), title);
    names.add(juce::String::fromUTF8(title));
  }
  return names;
}

juce::PopupMenu MenuBar::getMenuForIndex(int index, const juce::String &) {
  MenuIds &ids = ids_[index];
  ids = MenuIds();
  return build_popupmenu(sysmenu_barmenu(index), ids);
}

void MenuBar::menuItemSelected(int id, int index) {
  const t_atom_long choice = packed_choice(ids_[index], id);
  if (!choice) return;
  t_sysmenu_iteminfo info = {};
  t_sysmenu *holder =
      sysmenu_menufromid(static_cast<t_int16>((static_cast<t_uint32>(choice) >> 16) & 0xffff));
  if (sysmenu_getiteminfo(holder, static_cast<t_int16>(choice & 0x7fff), &info) == 0 && info.cmdid)
    jui_callback([&] { sysmenu_sendcommand(info.cmdid); });  // the command reaches objects
}

bool shortcut_command(const juce::KeyPress &key) {
  const juce::ModifierKeys mods = key.getModifiers();
  // The user-interface bits of the model: 1 command, 2 shift, 8 option.
  const t_atom_long modifiers =
      (mods.isCommandDown() ? 1 : 0) | (mods.isShiftDown() ? 2 : 0) | (mods.isAltDown() ? 8 : 0);
  const t_atom_long k = model_key(key.getKeyCode());
  const t_uint32 cmdid = k ? sysmenu_cmdid_forkey(k, modifiers) : 0;
  if (!cmdid) return false;
  sysmenu_sendcommand(cmdid);
  return true;
}

MenuBar &menubar() {
  static MenuBar *bar = new MenuBar();  // lives as long as the program
  return *bar;
}

void set_popupshower(PopupShower s) { shower() = std::move(s); }

int show_on_screen(const juce::PopupMenu &pm, t_int16 top, t_int16 left, t_int16 item) {
  int visible = 0, index = 0;
  for (juce::PopupMenu::MenuItemIterator it(pm); it.next();)
    if (++index == item) {
      visible = it.getItem().itemID;
      break;
    }
  juce::PopupMenu menu(pm);
  return jpopupmenu_show(
      menu,
      juce::PopupMenu::Options().withTargetScreenArea({left, top, 1, 1}).withItemThatMustBeVisible(visible));
}

}  // namespace yolui

YOL_BEGIN_C

void sysmenu_init(void) {
  sysmenu_setpopuphook(yolui::popup_hook);
  sysmenu_setchangehook(yolui::bar_changed);
  sysmenu_setcommandhandler(yolui::bar_command);
  sysmidi_setmousehook(yolui::mouse_position);
  if (jpatcherlib_ui_hasdisplay()) {
    yolui::set_popupshower(yolui::show_on_screen);
    YolTopLevelWindow::setMenuBarModel(&yolui::menubar());  // under the title bar of every window
    YolTopLevelWindow::setShortcutHandler(yolui::shortcut_command);
  }
}

YOL_END_C
