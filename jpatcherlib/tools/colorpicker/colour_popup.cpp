// The patcher view's colour command: the picker next to the first selected cord or box, recolouring
// every selected one as one undo step.
#include <vector>

#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_atomarray.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/jbox_component.h"
#include "yol/jcolorpicker.h"
#include "yol/jgraphics.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatcher_lifecycle.h"
#include "yol/jpatchercontroller.h"
#include "yol/jui_callback.h"
#include "yol/jvalues.h"

namespace {

// Whether the object is still a box or a cord of the patcher: the loop that shows the picker runs
// the patcher, which may free what was selected (or itself, which the patcher's id tells).
bool in_patcher(t_object *patcher, t_object *o) {
  for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
    if (b == o) return true;
  for (t_object *l = jpatcher_get_firstline(patcher); l; l = jpatchline_get_nextline(l))
    if (l == o) return true;
  return false;
}

}  // namespace

PatcherColourPopup::PatcherColourPopup(PatcherComponent &component, t_atom_long count, t_atom *atoms) {
  if (count < 1 || !atoms || atom_gettype(atoms) != A_OBJ || !atom_getobj(atoms)) return;
  auto *first = static_cast<t_object *>(atom_getobj(atoms));
  t_jrgba c;
  if (object_attr_getjrgba(first, gensym("color"), &c) != 0) return;
  picker_ = std::make_unique<ColourSelectorWithSwatches>(JColourSelector::allSections, 4, 7);
  objects_ = reinterpret_cast<t_object *>(atomarray_new(count, atoms));
  patcherId_ = reinterpret_cast<t_jpatcher *>(component.getPatcher())->p_patcherid;
  controller_ = jpatcher_get_controller(component.getPatcher());
  picker_->setCurrentColour(
      juce::Colour::fromFloatRGBA(static_cast<float>(c.red), static_cast<float>(c.green),
                                  static_cast<float>(c.blue), static_cast<float>(c.alpha)));
  // The change of setting the first colour is no change of the user's.
  picker_->dispatchPendingMessages();
  applied_ = picker_->getCurrentColour();
  picker_->addChangeListener(this);

  juce::Component *shown =
      object_classname(first) == gensym("jpatchline")
          ? static_cast<juce::Component *>(component.PatchlineComponentFromPatchline(first))
          : static_cast<juce::Component *>(component.boxComponentFromBox(first));
  open_ = true;
  picker_->showAt(shown ? *shown : static_cast<juce::Component &>(component));
  // What the user did last, when its message is still on its way, belongs to the same step.
  picker_->dispatchPendingMessages();
  open_ = false;
  if (!firstChange_ && patcher()) jpatchercontroller_endtransaction(controller_);
}

PatcherColourPopup::~PatcherColourPopup() {
  if (picker_) picker_->removeChangeListener(this);
  picker_.reset();
  if (objects_) object_free(objects_);
}

t_object *PatcherColourPopup::patcher() const {
  t_jpatcher *p = patcherId_ && controller_ ? jpatcher_frompatcherid(patcherId_) : nullptr;
  return p ? reinterpret_cast<t_object *>(p) : nullptr;
}

void PatcherColourPopup::changeListenerCallback(juce::ChangeBroadcaster *) {
  if (!open_ || !picker_ || !objects_) return;
  t_object *patcher = this->patcher();
  if (!patcher) return;
  const juce::Colour colour = picker_->getCurrentColour();
  if (colour == applied_) return;
  applied_ = colour;
  jui_callback([&] {
    if (firstChange_) {
      firstChange_ = false;
      jpatchercontroller_begintransaction(controller_, "Color Change");
    }
    const t_jrgba c{colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(),
                    colour.getFloatAlpha()};
    t_atom values[4];
    jrgba_to_atoms(&c, values);
    auto *list = reinterpret_cast<t_atomarray *>(objects_);
    std::vector<t_atom> present;
    for (t_atom_long i = 0; i < list->count; ++i)
      if (in_patcher(patcher, static_cast<t_object *>(atom_getobj(list->atoms + i))))
        present.push_back(list->atoms[i]);
    if (!present.empty())
      jpatchercontroller_setattr(controller_, static_cast<t_atom_long>(present.size()), present.data(),
                                 gensym("color"), 4, values);
  });
}

void patchercolourpopup_show(PatcherComponent &component, t_atom_long count, t_atom *atoms) {
  PatcherColourPopup popup(component, count, atoms);
}
