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

// A cell's values ("getcellvalue", room for kValueRoom atoms); empty when the client gives none.
std::vector<t_atom> cellValues(DataViewComponent *owner, int row, int columnId);

// A cell's menu ("getcellmenu", room for kMenuRoom items) with the enable flags the client made.
struct CellMenu {
  CellMenu() = default;
  CellMenu(const CellMenu &) = delete;
  CellMenu &operator=(const CellMenu &) = delete;
  ~CellMenu();
  // Asks the client; false when it gives nothing.
  bool fetch(DataViewComponent *owner, int row, int columnId);
  int size() const { return static_cast<int>(items.size()); }
  bool enabled(int i) const { return !enables || enables[i] != 0; }

  std::vector<t_atom> items;
  char *enables = nullptr;  // one flag per item, or null; freed with the menu
};

// Shows a cell's pop-up menu in the application's look-and-feel, recorded with the owner while it
// shows: the chosen item's id, 0 when none (or when the cell went meanwhile: *gone is then set).
int showCellMenu(juce::Component &cell, DataViewComponent *owner, juce::PopupMenu &menu,
                 const juce::PopupMenu::Options &options, bool *gone);

}  // namespace cells

#endif
