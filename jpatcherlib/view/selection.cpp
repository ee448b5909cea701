// The patcher component's two selections: what selecting does, the view's notifications, the sizing
// handles of boxes selected in presentation, and the queries and setters the view exports.
#include <algorithm>

#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_object.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox_component.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatchercontroller.h"

namespace {

// Maintains the box selection and the cord selection, and the sizing handles that depend on them.
// The setters clear a set and refill it from atoms, looking up the component for each object; the
// getters write the set back out as atoms. selectionChanged tells the view's listeners about one
// component and refreshes its handles, while updateSelectionForView drops what the locked or
// presentation state does not allow. Both go through updateBoxHandles, which rebuilds a box's
// handles from scratch. Boxes and cords are told apart by comparing type symbols as pointers.
bool is_box(SelectableComponent *c) {
  static t_symbol *const box = gensym("box");
  return c->getType() == box;
}

// The object an atom names: the object of an object atom, else the box the controller finds.
t_object *object_of(t_object *controller, t_atom *a) {
  if (atom_gettype(a) == A_OBJ) return static_cast<t_object *>(atom_getobj(a));
  return controller ? jpatchercontroller_boxfromatom(controller, a) : nullptr;
}

// Whether a handle in that position resizes the box, from the box's growing flags.
bool handle_active(t_object *box, SizingMode mode) {
  // A box with none of the three flags can be resized only from its left and right sides. With
  // growy alone the corners work and the four sides do not; with growboth alone all eight
  // positions work.
  const bool nogrow = jbox_get_nogrow(box) != 0, growy = jbox_get_growy(box) != 0;
  const bool growboth = jbox_get_growboth(box) != 0;
  switch (mode) {
    case SIZING_RIGHT:
    case SIZING_LEFT:
      return !nogrow && !growy;
    case SIZING_TOP:
    case SIZING_BOTTOM:
      return growboth;
    default:
      return growy || growboth;
  }
}

// The handles of a box, in the order they are made.
constexpr SizingMode kHandleOrder[] = {SIZING_RIGHT,       SIZING_LEFT,      SIZING_TOP,
                                       SIZING_BOTTOM,      SIZING_TOPLEFT,   SIZING_TOPRIGHT,
                                       SIZING_BOTTOMRIGHT, SIZING_BOTTOMLEFT};

// Writes the objects of the set as object atoms between `before` and `after` empty atoms.
t_yol_err get_selected_objects(SelectedComponentSet &set, t_atom_long *count, t_atom **atoms,
                               t_atom_long before, t_atom_long after) {
  // The incoming count chooses the mode. With 0 an array is allocated and the caller must free it;
  // otherwise count is the capacity of the caller's own array. On success count becomes the total,
  // and on failure it is left as it was.
  if (!count || !atoms || before < 0 || after < 0) return -1;
  const t_atom_long total = before + set.getNumSelected() + after;
  if (*count == 0) {
    *atoms = total > 0 ? static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * static_cast<size_t>(total)))
                       : nullptr;
    if (total > 0 && !*atoms) return -1;
  } else if (*count < total || !*atoms) {
    // A caller's array that is too small is refused before anything is written to it.
    return -1;
  }
  *count = total;
  t_atom *out = *atoms;
  // Clearing the whole array first leaves the reserved places empty. With 3 objects, 1 place
  // before and 2 after, the total is 6 and the objects go to indexes 1 to 3.
  for (t_atom_long i = 0; i < total; ++i) out[i] = t_atom{};
  for (int i = 0; i < set.getNumSelected(); ++i)
    atom_setobj(out + before + i, set.getSelectedItem(i)->getObject());
  return 0;
}

}  // namespace

t_yol_err PatcherComponent::getSelectedBoxes(t_atom_long *count, t_atom **atoms, t_atom_long before,
                                             t_atom_long after) {
  return get_selected_objects(getSelectedBoxes(), count, atoms, before, after);
}

t_yol_err PatcherComponent::getSelectedLines(t_atom_long *count, t_atom **atoms) {
  return get_selected_objects(getSelectedLines(), count, atoms, 0, 0);
}

t_yol_err PatcherComponent::setSelectedBoxes(t_atom_long count, t_atom *atoms) {
  SelectedComponentSet &set = getSelectedBoxes();
  // The new list replaces the old selection, so a null array or a count of 0 simply clears it.
  set.deselectAll();
  const bool inPresentation = getPresentation();
  for (t_atom_long i = 0; atoms && i < count; ++i) {
    t_object *box = object_of(controller_, atoms + i);
    SelectableComponent *c = boxComponentFromBox(box);
    // Objects without a component in this view are passed over, as are boxes outside the
    // presentation while the view shows it.
    if (c && (!inPresentation || jbox_get_presentation(box))) set.addToSelection(c);
  }
  return 0;
}

t_yol_err PatcherComponent::setSelectedLines(t_atom_long count, t_atom *atoms) {
  SelectedComponentSet &set = getSelectedLines();
  set.deselectAll();
  for (t_atom_long i = 0; atoms && i < count; ++i) {
    if (atom_gettype(atoms + i) != A_OBJ) continue;
    const void *cord = atom_getobj(atoms + i);
    for (juce::Component *child : getLayer(cords)->getChildren()) {
      // The address from the atom is only compared, not followed, so an object that has no cord in
      // this layer selects nothing.
      auto *c = dynamic_cast<SelectableComponent *>(child);
      if (c && c->getObject() == cord && !is_box(c)) set.addToSelection(c);
    }
  }
  return 0;
}

void PatcherComponent::updateSelectionForView(SelectedComponentSet &set) {
  if (getLocked()) {
    set.deselectAll();
  } else if (getPresentation()) {
    // Counting down keeps the remaining indexes valid while deselect shrinks the set.
    for (int i = set.getNumSelected(); --i >= 0;) {
      SelectableComponent *c = set.getSelectedItem(i);
      if (is_box(c) && !jbox_get_presentation(c->getObject())) set.deselect(c);
    }
  }
  // Runs after the pruning, so handles are rebuilt just for what is still selected; in a locked
  // view the set is empty by now.
  for (int i = set.getNumSelected(); --i >= 0;) updateBoxHandles(set.getSelectedItem(i));
}

void PatcherComponent::selectionChanged(SelectedComponentSet &, SelectableComponent *component) {
  const bool box = is_box(component);
  // A selected cord is raised above its siblings, and false keeps it from taking the keyboard
  // focus.
  if (!box) component->toFront(false);
  if (view_) {
    if (t_object *attr = object_attr_get(view_, gensym(box ? "selectedboxes" : "selectedlines")))
      object_notify(view_, gensym("attr_modified"), attr);
  }
  updateBoxHandles(component);
  notifySelectionChanged();
}

void PatcherComponent::notifySelectionChanged() {
  // What was remembered for the previous selection, the duplicated span and the scaling tool, is
  // dropped on a change.
  lastDuplicatedSpan_ = t_rect{};
  removeBoxScalingTool();
  // The argument true also counts a button held over a child component. The flag is only set here,
  // not cleared.
  if (isMouseButtonDown(true)) selectionChangedDuringClick_ = true;
}

void PatcherComponent::updateBoxHandles(SelectableComponent *component) {
  if (!is_box(component)) return;
  PatcherLayerComponent *toolsLayer = getToolsLayer();
  // Old handles go first, so that a box never carries two sets.
  for (int i = toolsLayer->getNumChildComponents(); --i >= 0;) {
    auto *handle = dynamic_cast<BoxSizingComponent *>(toolsLayer->getChildComponent(i));
    if (handle && handle->getBoxComponent() == component) delete handle;
  }
  // Returning after the removal above is what takes the handles away when a box is deselected or
  // the view leaves presentation.
  if (!component->isSelected() || !getPresentation()) return;
  for (SizingMode mode : kHandleOrder) {
    // Positions that cannot resize the box get a handle too, created as inactive.
    auto *handle = new BoxSizingComponent(component, mode, handle_active(component->getObject(), mode));
    toolsLayer->addAndMakeVisible(handle);
    handle->updateComponentBounds();
  }
}
