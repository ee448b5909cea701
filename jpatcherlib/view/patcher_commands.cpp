// The patcher component's editing commands: what the edit, object and arrange commands of a patcher
// window do to the view's selection, through the patcher's editing controller.
#include "yol/ext_atom.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatchercontroller.h"

namespace {

// The selected boxes or cords as object atoms, freed with the list.
struct SelectionAtoms {
  t_atom_long count = 0;
  t_atom *atoms = nullptr;
  SelectionAtoms() = default;
  SelectionAtoms(const SelectionAtoms &) = delete;
  SelectionAtoms &operator=(const SelectionAtoms &) = delete;
  ~SelectionAtoms() { sysmem_freeptr(atoms); }
  bool empty() const { return count == 0; }
};

}  // namespace

void PatcherComponent::deleteSelection() {
  if (!controller_) return;
  const bool both = boxselectcount() > 0 && lineselectcount() > 0;
  const bool grouped = both && jpatchercontroller_begintransaction(controller_, "Delete") == YOL_ERR_NONE;
  {
    SelectionAtoms boxes;
    if (getSelectedBoxes(&boxes.count, &boxes.atoms) == YOL_ERR_NONE && !boxes.empty())
      jpatchercontroller_removeobjects(controller_, boxes.count, boxes.atoms);
  }
  // Taken only now: the cords of the removed boxes have gone with them (and left the selection).
  {
    SelectionAtoms lines;
    if (getSelectedLines(&lines.count, &lines.atoms) == YOL_ERR_NONE && !lines.empty())
      jpatchercontroller_removelines(controller_, lines.count, lines.atoms);
  }
  if (grouped) jpatchercontroller_endtransaction(controller_);
}
