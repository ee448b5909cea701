// The native menus as the toolkit shows them: the built pop-up menus, walked headless, the populate
// event before a menu is built, the colour items' swatches, pop-up choices through the shower, the
// menu bar model and the shortcuts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_internal.h"
#include "menus_ui.h"
#include "reference_image.h"
#include "yol_stub.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"

namespace {

struct Menu {
  explicit Menu(t_int16 id, const char *title = "m") : m(sysmenu_new(id, title)) {}
  ~Menu() {
    sysmenu_deletemh(m);
    sysmenu_dispose(m);
  }
  operator t_sysmenu *() const { return m; }
  t_sysmenu *m;
};

// One line per item of a built menu, submenus indented: "text|id|ticked|enabled|shortcut".
void describe(const juce::PopupMenu &pm, std::vector<std::string> &out, const std::string &indent = "") {
  for (juce::PopupMenu::MenuItemIterator it(pm); it.next();) {
    const juce::PopupMenu::Item &item = it.getItem();
    if (item.isSeparator) {
      out.push_back(indent + "---");
      continue;
    }
    out.push_back(indent + item.text.toStdString() + "|" + std::to_string(item.itemID) + "|" +
                  (item.isTicked ? "x" : "") + "|" + (item.isEnabled ? "on" : "off") + "|" +
                  item.shortcutKeyDescription.toStdString());
    if (item.subMenu) describe(*item.subMenu, out, indent + "  ");
  }
}

class MenusUi : public ::testing::Test {
 protected:
  // The colour swatches are drawable components.
  static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI; }
  static void TearDownTestSuite() { delete gui_; }
  static inline juce::ScopedJuceInitialiser_GUI *gui_ = nullptr;
  void SetUp() override {
    // The receiver renames item 1 of every menu it is asked to update.
    yol.onupdate = [this](t_sysmenu *menu) {
      sysmenu_settext(menu, 1, ("updated " + std::to_string(yol.updated.size())).c_str());
    };
    sysmenu_init();
  }
  void TearDown() override { yolui::set_popupshower(nullptr); }
  yoltest::YolStub yol;
};

TEST_F(MenusUi, BuiltMenuShowsTheModelAfterItsPopulateEvent) {
  Menu top(500, "File"), sub(501, "Recent");
  sysmenu_appenditem(top, "placeholder");
  sysmenu_cmdid_set(top, 1, 11);
  sysmenu_appenditem(top, "Close");
  sysmenu_cmdid_set(top, 2, 12);
  sysmenu_setshortcut(top, 2, 1, 'W', SYSMENU_MOD_SHIFT, 0, 0);
  sysmenu_setitem(top, 2, 0);
  sysmenu_appendseparator(top);
  sysmenu_appenditem(top, "Recent");
  sysmenu_assignsubmenu(top, 4, sub);
  sysmenu_appendrawitem(top, "-");  // a lone dash shows as a separator line
  sysmenu_appenditem(top, "Delete");
  sysmenu_cmdid_set(top, 6, 11);  // a command id seen before: an id of its own
  sysmenu_setshortcut(top, 6, 1, 0, SYSMENU_MOD_OPTION, 0, SYSMENU_GLYPH_DELETELEFT);
  sysmenu_checkitem(top, 6, 1);
  sysmenu_appenditem(sub, "first");
  sysmenu_appenditem(sub, "two");
  sysmenu_cmdid_set(sub, 2, 21);
  sysmenu_setcmd(sub, 2, 'o');

  yolui::MenuIds ids;
  const juce::PopupMenu pm = yolui::build_popupmenu(top, ids);
  std::vector<std::string> lines;
  describe(pm, lines);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "updated 1|11||on|",
                       "Close|12||off|ctrl + shift + W",
                       "---",
                       "Recent|0||on|",
                       "  updated 2|-1||on|",
                       "  two|21||on|ctrl + O",
                       "---",
                       "Delete|-2|x|on|ctrl + alt + backspace",
                   }));
  EXPECT_EQ(yol.updated, (std::vector<t_sysmenu *>{top.m, sub.m}));
  EXPECT_EQ(yolui::packed_choice(ids, 21), (501 << 16) | 2);
  EXPECT_EQ(yolui::packed_choice(ids, -2), (500 << 16) | 6);
  EXPECT_EQ(yolui::packed_choice(ids, 99), 0);
  EXPECT_EQ(yolui::packed_choice(ids, 0), 0);
}

TEST_F(MenusUi, PopupAnswersTheChosenItemOrZero) {
  Menu top(510), sub(511);
  sysmenu_appenditem(top, "a");
  sysmenu_cmdid_set(top, 1, 31);
  sysmenu_appenditem(top, "more");
  sysmenu_appenditem(sub, "x");
  sysmenu_appenditem(sub, "inner");
  sysmenu_cmdid_set(sub, 2, 32);
  sysmenu_assignsubmenu(top, 2, sub);
  EXPECT_EQ(sysmenu_cmdid_popup(top, 5, 6, 1), 0u);  // nothing shows it: dismissed
  EXPECT_EQ(yol.updated.size(), 2u);                 // but it was built for showing
  static std::vector<t_int16> args;
  yolui::set_popupshower([](const juce::PopupMenu &pm, t_int16 t, t_int16 l, t_int16 item) {
    args = {t, l, item};
    // The user picks "inner" inside the submenu.
    for (juce::PopupMenu::MenuItemIterator it(pm, true); it.next();)
      if (it.getItem().text == "inner") return it.getItem().itemID;
    return 0;
  });
  EXPECT_EQ(sysmenu_cmdid_popup(top, 5, 6, 1), 32u);
  EXPECT_EQ(args, (std::vector<t_int16>{5, 6, 1}));
  yolui::set_popupshower([](const juce::PopupMenu &, t_int16, t_int16, t_int16) { return 0; });
  EXPECT_EQ(sysmenu_cmdid_popup(top, 0, 0, 0), 0u);
}

// The Color submenu's items have no text, only their icons 143 to 159: the built items show them as
// swatches, the default colour first (struck through), then the sixteen box colours.
TEST_F(MenusUi, ColourItemsShowTheirSwatches) {
  Menu colours(505, "Color");
  for (t_int16 k = 0; k < 17; ++k) {
    sysmenu_appenditem(colours, "");
    sysmenu_seticon(colours, static_cast<t_int16>(k + 1), static_cast<t_int16>(143 + k));
  }
  sysmenu_appenditem(colours, "plain");
  sysmenu_seticon(colours, 18, 142);  // an icon number nothing stands for
  yolui::MenuIds ids;
  const juce::PopupMenu pm = yolui::build_popupmenu(colours, ids);
  constexpr int kCell = 16;
  juce::Image strip(juce::Image::ARGB, 17 * kCell, kCell, true, juce::SoftwareImageType());
  juce::Graphics g(strip);
  g.fillAll(juce::Colours::white);
  int index = 0;
  for (juce::PopupMenu::MenuItemIterator it(pm); it.next(); ++index) {
    const juce::PopupMenu::Item &item = it.getItem();
    if (index == 17) {
      EXPECT_EQ(item.image, nullptr) << "no swatch for another icon";
      continue;
    }
    ASSERT_NE(item.image, nullptr) << index;
    item.image->drawWithin(g, juce::Rectangle<float>(index * kCell + 1.0f, 1.0f, kCell - 2.0f, kCell - 2.0f),
                           juce::RectanglePlacement::centred, 1.0f);
  }
  EXPECT_EQ(index, 18);
  EXPECT_TRUE(yoltest::matches_reference(strip, "menu_colours.png", 8));
}

std::vector<t_uint32> g_commands;

TEST_F(MenusUi, MenuBarShowsTheBarAndSendsItsChoices) {
  t_sysmenubar *saved = sysmenu_getbar();
  sysmenu_clearbar();
  {
    Menu file(520, "File"), edit(521, "Edit");
    sysmenu_insert(file, 0);
    sysmenu_insert(edit, 0);
    sysmenu_appenditem(edit, "Undo");
    sysmenu_appenditem(edit, "Copy");
    sysmenu_cmdid_set(edit, 2, 41);
    yolui::MenuBar &bar = yolui::menubar();
    EXPECT_EQ(bar.getMenuBarNames(), juce::StringArray({"File", "Edit"}));
    ToggleMenuBar(0);
    EXPECT_TRUE(bar.getMenuBarNames().isEmpty());
    ToggleMenuBar(1);
    const juce::PopupMenu pm = bar.getMenuForIndex(1, "Edit");
    EXPECT_EQ(yol.updated, std::vector<t_sysmenu *>{edit.m});
    EXPECT_EQ(pm.getNumItems(), 2);
    g_commands.clear();
    sysmenu_setcommandhandler([](t_uint32 id) -> t_atom_long {
      g_commands.push_back(id);
      return 0;
    });
    bar.menuItemSelected(41, 1);
    bar.menuItemSelected(41, 0);  // not an id of the File menu
    bar.menuItemSelected(-1, 1);  // Undo carries no command id
    EXPECT_EQ(g_commands, std::vector<t_uint32>{41});
    sysmenu_init();
  }
  sysmenu_setbar(saved);
  sysmenu_destroybar(saved);
}

// Keys that no window used are the menus' shortcuts: the command key with the item's own modifiers,
// found in submenus too, sent only for an enabled item.
TEST_F(MenusUi, ShortcutsSendTheCommandsOfTheBarsItems) {
  t_sysmenubar *saved = sysmenu_getbar();
  sysmenu_clearbar();
  {
    Menu file(530, "File"), edit(531, "Edit"), more(532, "More");
    sysmenu_insert(file, 0);
    sysmenu_insert(edit, 0);
    struct Item {
      t_sysmenu *menu;
      const char *text;
      t_uint32 cmdid;
      t_int16 key, modifiers;
    };
    const Item items[] = {
        {file, "Save", 51, 'S', 0},          {file, "Save As", 52, 'S', SYSMENU_MOD_SHIFT},
        {file, "Close", 53, 'W', 0},         {edit, "Copy", 61, 'C', 0},
        {edit, "Super", 62, 'K', SYSMENU_MOD_CONTROL}, {more, "Inner", 71, 'O', SYSMENU_MOD_OPTION},
    };
    for (const Item &it : items) {
      sysmenu_appenditem(it.menu, it.text);
      const t_int16 n = sysmenu_itemcount(it.menu);
      sysmenu_cmdid_set(it.menu, n, it.cmdid);
      sysmenu_setshortcut(it.menu, n, 1, it.key, it.modifiers, 0, 0);
    }
    sysmenu_appenditem(edit, "More");
    sysmenu_assignsubmenu(edit, sysmenu_itemcount(edit), more);
    sysmenu_setitem(file, 3, 0);  // Close: disabled
    g_commands.clear();
    sysmenu_setcommandhandler([](t_uint32 id) -> t_atom_long {
      g_commands.push_back(id);
      return 0;
    });
    const int ctrl = juce::ModifierKeys::commandModifier, shift = juce::ModifierKeys::shiftModifier,
              alt = juce::ModifierKeys::altModifier;
    struct Press {
      int key, mods;
      bool taken;
    };
    const Press presses[] = {
        {'s', ctrl, true},          // Save
        {'S', ctrl | shift, true},  // Save As
        {'o', ctrl | alt, true},    // Inner, in Edit's submenu
        {'w', ctrl, false},         // Close is disabled
        {'s', 0, false},            // no command key: typing
        {'q', ctrl, false},         // nobody's shortcut
        {'k', ctrl, false},         // a control-key shortcut never comes from the toolkit
        {'c', ctrl | juce::ModifierKeys::leftButtonModifier, true},  // a held button does not count
    };
    yol.updated.clear();
    for (const Press &p : presses)
      EXPECT_EQ(yolui::shortcut_command(juce::KeyPress(p.key, juce::ModifierKeys(p.mods), 0)), p.taken)
          << static_cast<char>(p.key) << " " << p.mods;
    EXPECT_EQ(g_commands, (std::vector<t_uint32>{51, 52, 71, 61}));
    // Nor does the menu show that shortcut: only those that can be typed.
    t_sysmenu_iteminfo super = {};
    ASSERT_EQ(sysmenu_getiteminfo(edit, 2, &super), 0);
    EXPECT_EQ(yolui::shortcut_text(super), juce::String());
    t_sysmenu_iteminfo saveas = {};
    ASSERT_EQ(sysmenu_getiteminfo(file, 2, &saveas), 0);
    EXPECT_EQ(yolui::shortcut_text(saveas), "ctrl + shift + S");
    // The bar's menus were populated before their commands went.
    EXPECT_EQ(yol.updated.front(), file.m);
    sysmenu_init();
  }
  sysmenu_setbar(saved);
  sysmenu_destroybar(saved);
}

}  // namespace
