// What the cell components share beyond their header: the text of atoms and a cell's menu.
#ifndef YOL_JPATCHER_VIEW_CELLS_CELLS_INTERNAL_H
#define YOL_JPATCHER_VIEW_CELLS_CELLS_INTERNAL_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

#include "yol/ext_mess.h"

class DataViewComponent;

namespace cells {

// The room of the buffers that cell texts and menus are read into.
constexpr int kTextRoom = 512;
constexpr t_atom_long kMenuRoom = 512;
constexpr t_atom_long kValueRoom = 16;

// The atoms' text (atom_gettext with the flags), at most kTextRoom - 1 bytes.
juce::String atomText(t_atom_long argc, const t_atom *argv, t_atom_long flags);

// A cell's values ("getcellvalue", room for kValueRoom atoms), on the stack.
struct CellValues {
  CellValues(DataViewComponent *owner, int row, int columnId);
  bool empty() const { return count == 0; }
  t_atom_long count = 0;
  t_atom atoms[kValueRoom] = {};
};

// A cell's menu ("getcellmenu", room for kMenuRoom items) with the enable flags the client made.
// The room is made once and kept across fetches.
struct CellMenu {
  CellMenu() = default;
  CellMenu(const CellMenu &) = delete;
  CellMenu &operator=(const CellMenu &) = delete;
  ~CellMenu() { freeEnables(); }
  // Asks the client; false when it gives nothing.
  bool fetch(DataViewComponent *owner, int row, int columnId);
  int size() const { return static_cast<int>(count); }
  const t_atom &item(int i) const { return room[static_cast<size_t>(i)]; }
  const t_atom *items() const { return room.data(); }
  const char *enableFlags() const { return enables; }

 private:
  void freeEnables();
  std::vector<t_atom> room;
  t_atom_long count = 0;
  char *enables = nullptr;  // one flag per item, or null
};

// Adds the items to a menu, numbered from 1 in order; an item whose text is "-" is a separator
// (its number unused); with enables (null: all enabled) an item is enabled unless its flag is 0.
void addMenuItems(juce::PopupMenu &menu, t_atom_long argc, const t_atom *argv, const char *enables,
                  t_atom_long textFlags);

// The look-and-feel of the cells' own menus: the application's with a light yellow background.
juce::LookAndFeel &cellMenuLookAndFeel();

// Shows a pop-up menu of a cell in the look-and-feel, recorded with the owner while it shows: the
// chosen item's id, 0 when none (or when the cell went meanwhile: *gone is then set).
int showCellMenu(juce::Component &cell, DataViewComponent *owner, juce::PopupMenu &menu,
                 const juce::PopupMenu::Options &options, juce::LookAndFeel &look, bool *gone);

}  // namespace cells

#endif
