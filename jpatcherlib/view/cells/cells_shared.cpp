// The text of atoms, a cell's values and menu, and showing a cell's pop-up menu.
#include "view/cells/cells_internal.h"

#include <algorithm>

#include "view/dataview_component.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_sysmem.h"
#include "yol/jgraphics_utils_juce.h"
#include "yol/jlookandfeel.h"
#include "yol/juce_nativetext.h"

namespace cells {

juce::String atomText(t_atom_long argc, const t_atom *argv, t_atom_long flags) {
  if (argc < 1 || !argv) return {};
  char buffer[kTextRoom];
  buffer[0] = 0;
  t_ptr_size size = sizeof buffer;
  char *text = buffer;
  atom_gettext(argc, argv, &size, &text, flags);
  return yol::stringFromUTF8(buffer);
}

std::vector<t_atom> cellValues(DataViewComponent *owner, int row, int columnId) {
  std::vector<t_atom> values(static_cast<size_t>(kValueRoom));
  t_atom_long count = kValueRoom;
  if (!owner || owner->getCellValues(row, columnId, &count, values.data()) != 0) count = 0;
  values.resize(static_cast<size_t>(std::clamp<t_atom_long>(count, 0, kValueRoom)));
  return values;
}

CellMenu::~CellMenu() {
  if (enables) sysmem_freeptr(enables);
}

bool CellMenu::fetch(DataViewComponent *owner, int row, int columnId) {
  items.assign(static_cast<size_t>(kMenuRoom), t_atom{});
  t_atom_long count = kMenuRoom;
  if (!owner || owner->getCellMenu(row, columnId, &count, items.data(), &enables) != 0) count = 0;
  items.resize(static_cast<size_t>(std::clamp<t_atom_long>(count, 0, kMenuRoom)));
  return !items.empty();
}

int showCellMenu(juce::Component &cell, DataViewComponent *owner, juce::PopupMenu &menu,
                 const juce::PopupMenu::Options &options, bool *gone) {
  menu.setLookAndFeel(&yollookandfeel_get());
  const juce::Component::SafePointer<juce::Component> self(&cell);
  const juce::Component::SafePointer<DataViewComponent> view(owner);
  if (owner) owner->setMenuToCleanUp(&menu);
  const int result = jpopupmenu_show(menu, options);
  if (view) view->setMenuToCleanUp(nullptr);
  *gone = !self || !view;
  return *gone ? 0 : result;
}

}  // namespace cells
