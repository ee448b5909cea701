// The text of atoms, a cell's values and menu, and showing a cell's pop-up menu.
#include "view/cells/cells_internal.h"

#include <algorithm>

#include "view/dataview_component.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_sysmem.h"
#include "yol/jgraphics_utils_juce.h"
#include "yol/jlookandfeel.h"
#include "yol/juce_kept.h"
#include "yol/juce_nativetext.h"

namespace cells {

juce::String atomText(t_atom_long argc, const t_atom *argv, t_atom_long flags) {
  if (argc < 1 || !argv) return {};
  char buffer[kTextRoom];
  // The buffer starts as an empty string because the result of atom_gettext is not checked: if
  // nothing is written, the text comes out empty.
  buffer[0] = 0;
  t_ptr_size size = sizeof buffer;
  char *text = buffer;
  atom_gettext(argc, argv, &size, &text, flags);
  return yol::stringFromUTF8(buffer);
}

CellValues::CellValues(DataViewComponent *owner, int row, int columnId) {
  count = kValueRoom;
  // The count goes in as the room for atoms and comes back as the number of values; a null owner
  // or a non-zero result counts as no values.
  if (!owner || owner->getCellValues(row, columnId, &count, atoms) != 0) count = 0;
  // Callers index atoms[count - 1], so the count must stay within the array: a reported 20 becomes
  // 16, and -1 becomes 0.
  count = std::clamp<t_atom_long>(count, 0, kValueRoom);
}

void CellMenu::freeEnables() {
  if (enables) sysmem_freeptr(enables);
  enables = nullptr;
}

bool CellMenu::fetch(DataViewComponent *owner, int row, int columnId) {
  // The old flags go first, since getCellMenu is handed the address of the pointer and a new array
  // would overwrite the only reference to them.
  freeEnables();
  if (room.empty()) room.resize(static_cast<size_t>(kMenuRoom));
  count = kMenuRoom;
  if (!owner || owner->getCellMenu(row, columnId, &count, room.data(), &enables) != 0) count = 0;
  count = std::clamp<t_atom_long>(count, 0, kMenuRoom);
  return count > 0;
}

void addMenuItems(juce::PopupMenu &menu, t_atom_long argc, const t_atom *argv, const char *enables,
                  t_atom_long textFlags) {
  // The number follows the atom's position, separators included: "A", "-", "B" give the ids 1 and
  // 3, so id - 1 always finds the atom again.
  for (t_atom_long i = 0; argv && i < argc; ++i) {
    const juce::String text = atomText(1, argv + i, textFlags);
    if (text == "-")
      menu.addSeparator();
    else
      menu.addItem(static_cast<int>(i + 1), text, !enables || enables[i] != 0);
  }
}

namespace {

struct CellMenuLook : YolLookAndFeel {
  CellMenuLook() { setColour(juce::PopupMenu::backgroundColourId, juce::Colours::lightyellow); }
};

}  // namespace

juce::LookAndFeel &cellMenuLookAndFeel() {
  // Kept as the application's own is.
  return yol::keptUntilShutdown<CellMenuLook>();
}

int showCellMenu(juce::Component &cell, DataViewComponent *owner, juce::PopupMenu &menu,
                 const juce::PopupMenu::Options &options, juce::LookAndFeel &look, bool *gone) {
  menu.setLookAndFeel(&look);
  const juce::Component::SafePointer<juce::Component> self(&cell);
  // Both are watched, as either may be deleted while the menu runs. A null owner also counts as
  // gone, so the result is then 0.
  const juce::Component::SafePointer<DataViewComponent> view(owner);
  if (owner) owner->setMenuToCleanUp(&menu);
  const int result = jpopupmenu_show(menu, options);
  if (view) view->setMenuToCleanUp(nullptr);
  *gone = !self || !view;
  return *gone ? 0 : result;
}

}  // namespace cells
