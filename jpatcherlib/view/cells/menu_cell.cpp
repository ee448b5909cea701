// The menu cell: the chosen item of a pop-up menu with two arrows at the right; a click or Return
// opens the menu (the cell's items, or the fonts) and the choice goes to the client.
#include <algorithm>

#include "view/cells/cell_components.h"
#include "view/cells/cells_internal.h"
#include "view/dataview_component.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_dictionary.h"
#include "yol/jdataview.h"
#include "yol/jfontpanel.h"
#include "yol/juce_nativetext.h"
#include "yol/jui_callback.h"

namespace {

// The font menu's fixed items and where its lists begin.
constexpr int kShowFonts = 1, kClear = 2, kFavoritesBase = 1000, kAddFavorite = 2000;

// The names of a font list in alphabetical order.
std::vector<t_symbol *> sortedNames(t_dictionary *list) {
  std::vector<t_symbol *> names;
  t_atom_long count = 0;
  t_symbol **keys = nullptr;
  if (list && dictionary_getkeys(list, &count, &keys) == 0 && keys) {
    // The pointers are copied before the key array is freed; the symbols themselves are not
    // copied.
    names.assign(keys, keys + count);
    dictionary_freekeys(list, count, keys);
  }
  // Case is ignored, so "arial" sorts next to "Arial" and not after "Zapfino".
  std::sort(names.begin(), names.end(), [](t_symbol *a, t_symbol *b) {
    return yol::stringFromUTF8(a->s_name).compareIgnoreCase(yol::stringFromUTF8(b->s_name)) < 0;
  });
  return names;
}

}  // namespace

// Its menus are light yellow (cellMenuLookAndFeel); the application's own stay as they are.
MenuCustomComponent::MenuCustomComponent(DataViewComponent *owner, long options)
    : DataTableComponent(owner, options, JCOLUMN_COMPONENT_MENU) {}

// Only index cells keep a state here. The others ask the client for their value on each paint, and
// command cells are drawn by the owner.
void MenuCustomComponent::setState() {
  if (owner_ && has(CELL_MENU_INDEX) && !has(CELL_MENU_COMMAND)) index_ = owner_->getCellIntegerValue(row_, columnId_);
}

// The client is asked while painting: under the callback's abort point.
void MenuCustomComponent::paint(juce::Graphics &g) {
  jui_callback([&] { paintCell(g); });
}

void MenuCustomComponent::paintCell(juce::Graphics &g) {
  if (!owner_) return;
  if (has(CELL_MENU_COMMAND)) {
    owner_->doPaintCell(g, row_, columnId_, getWidth(), getHeight());
    drawSeparator(g);
    return;
  }
  juce::String text;
  if (has(CELL_MENU_INDEX)) {
    // The index dates from the last setState while the items are fetched now, so the two may
    // disagree. An index outside the present items leaves the text empty, for example 3 in a menu
    // of three.
    if (menu_.fetch(owner_, row_, columnId_) && index_ >= 0 && index_ < menu_.size())
      text = cells::atomText(1, &menu_.item(static_cast<int>(index_)), ATOM_GETTEXT_SYM_NO_QUOTE);
  } else {
    const cells::CellValues value(owner_, row_, columnId_);
    if (!value.empty()) text = cells::atomText(1, value.atoms, ATOM_GETTEXT_SYM_NO_QUOTE);
  }
  juce::Colour colour = juce::Colours::black;
  long style = 0;
  owner_->getCellTextColour(row_, columnId_, colour);
  owner_->getCellTextStyle(row_, columnId_, style);
  // The text gives up the last 10 pixels to the arrows: in a cell 100 wide it gets 90, and the
  // arrows span 90 to 96.
  owner_->drawCellText(g, colour, text.toRawUTF8(), owner_->getCellIndent(row_, columnId_), getWidth() - 10,
                       getHeight(), style);
  drawArrows(g, 10);
  drawSeparator(g);
}

void MenuCustomComponent::mouseDown(const juce::MouseEvent &) { openMenu(); }

bool MenuCustomComponent::returnKeyPressed() {
  openMenu();
  return true;
}

void MenuCustomComponent::openMenu() {
  if (!owner_) return;
  const SafePointer<MenuCustomComponent> self(this);
  jui_callback([&] {
    // The client hears of the click before the menu is built and may remove the cell in answer,
    // hence the check of self before any member is used.
    if (has(CELL_MENU_SELECTS)) notifyClicked();
    if (!self) return;
    juce::PopupMenu menu;
    t_symbol *font = nullptr;
    if (has(CELL_MENU_FONT)) {
      const cells::CellValues value(owner_, row_, columnId_);
      font = value.empty() ? nullptr : atom_getsym(value.atoms);
      populateFontMenu(menu, font);
    } else {
      // A menu with fewer than two items offers no choice and is not opened.
      if (!menu_.fetch(owner_, row_, columnId_) || menu_.size() < 2) return;
      cells::addMenuItems(menu, menu_.size(), menu_.items(), menu_.enableFlags(), ATOM_GETTEXT_SYM_NO_QUOTE);
    }
    // The items as they were when the menu opened: a paint while it shows asks the client again.
    std::vector<t_atom> items;
    for (int i = 0; !has(CELL_MENU_FONT) && i < menu_.size(); ++i) items.push_back(menu_.item(i));
    bool gone = false;
    const int choice = cells::showCellMenu(*this, owner_, menu, juce::PopupMenu::Options().withTargetComponent(this),
                                           cells::cellMenuLookAndFeel(), &gone);
    // Leaving here, before beginChange, means that a dismissed menu opens no change for the
    // client.
    if (gone || choice == 0) return;
    beginChange();
    if (has(CELL_MENU_INDEX)) {
      // Menu ids count from 1 and the client's index from 0: picking the third item sends 2.
      owner_->setCellIntegerValue(row_, columnId_, choice - 1);
    } else if (has(CELL_MENU_FONT)) {
      fontMenuChoice(choice, font);
    } else if (choice <= static_cast<int>(items.size())) {
      owner_->setCellValues(row_, columnId_, 1, &items[static_cast<size_t>(choice - 1)]);
    }
    // Setting the value may have deleted this cell. Its base destructor has then already ended the
    // change, and no member may be touched.
    if (!self) return;
    endChange();
    // The index is read back from the client, so the cell shows what the client holds, which need
    // not be what was picked.
    setState();
    repaint();
  });
}

void MenuCustomComponent::populateFontMenu(juce::PopupMenu &menu, t_symbol *current) {
  if (current == gensym("")) current = nullptr;
  fontpanel_getinstance();  // the lists, read on first use
  menu.addItem(kShowFonts, "Show Fonts", !has(CELL_MENU_NOSHOWFONTS));
  if (has(CELL_MENU_CLEAR)) menu.addItem(kClear, "Clear");
  // The current font joins the recent list before that list is read, so that it can appear there
  // with its tick.
  if (current) fontpanel_addrecent(current);
  // Without the Clear item its number 2 goes to the first recent font, so fontMenuChoice must test
  // the same option before it takes 2 for Clear.
  recentBase_ = has(CELL_MENU_CLEAR) ? 3 : 2;
  // This list and favorites_ are members because fontMenuChoice turns the chosen number back into
  // a name through them; they must stay as the menu showed them.
  recent_ = sortedNames(fontpanel_getrecent());
  // The recent fonts' numbers stay below the favourites'.
  recent_.resize(std::min<size_t>(recent_.size(), static_cast<size_t>(kFavoritesBase - recentBase_)));
  if (!recent_.empty()) {
    menu.addSeparator();
    menu.addSectionHeader("Recently Used:");
    for (size_t i = 0; i < recent_.size(); ++i)
      menu.addItem(recentBase_ + static_cast<int>(i), yol::stringFromUTF8(recent_[i]->s_name), true, recent_[i] == current);
  }
  favorites_ = sortedNames(fontpanel_getfavorites());
  // At most 1000 favourites are kept, numbered 1000 to 1999, which leaves 2000 free for the item
  // that adds one.
  favorites_.resize(std::min<size_t>(favorites_.size(), static_cast<size_t>(kAddFavorite - kFavoritesBase)));
  if (!favorites_.empty()) {
    menu.addSeparator();
    menu.addSectionHeader("Favorites:");
    for (size_t i = 0; i < favorites_.size(); ++i)
      menu.addItem(kFavoritesBase + static_cast<int>(i), yol::stringFromUTF8(favorites_[i]->s_name));
  }
  // Symbols are compared by pointer; the item is offered only when there is a current font that
  // the shown favourites lack.
  if (current && std::find(favorites_.begin(), favorites_.end(), current) == favorites_.end()) {
    if (!favorites_.empty()) menu.addSeparator();
    menu.addItem(kAddFavorite, "Add \"" + yol::stringFromUTF8(current->s_name) + "\" to Favorites");
  }
}

// Reverses the numbering of populateFontMenu, which must have run for the same menu. With Clear
// present, choice 4 is recent_[1] and choice 1002 is favorites_[2]. A number that fits no range
// changes nothing.
void MenuCustomComponent::fontMenuChoice(int choice, t_symbol *current) {
  t_symbol *chosen = nullptr;
  if (choice == kShowFonts) {
    owner_->updateFontPanel(true);
  } else if (choice == kClear && has(CELL_MENU_CLEAR)) {
    chosen = gensym("");
  } else if (choice == kAddFavorite) {
    fontpanel_addfavorite(current);
  } else if (choice >= kFavoritesBase && choice - kFavoritesBase < static_cast<int>(favorites_.size())) {
    chosen = favorites_[static_cast<size_t>(choice - kFavoritesBase)];
  } else if (choice >= recentBase_ && choice - recentBase_ < static_cast<int>(recent_.size())) {
    chosen = recent_[static_cast<size_t>(choice - recentBase_)];
  }
  // Showing the font panel and adding a favourite choose no font, so the cell's value is left
  // alone, though openMenu still begins and ends a change around them.
  if (!chosen) return;
  t_atom a;
  atom_setsym(&a, chosen);
  owner_->setCellValues(row_, columnId_, 1, &a);
}
