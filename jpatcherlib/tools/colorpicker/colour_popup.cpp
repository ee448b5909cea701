// The patcher view's colour command: the picker next to the first selected cord or box, recolouring
// every selected one as one undo step.
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/jbox_component.h"
#include "yol/jcolorpicker.h"
#include "yol/jgraphics.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatcher_file.h"
#include "yol/jpatcher_lifecycle.h"
#include "yol/jpatchercontroller.h"
#include "yol/jui_callback.h"
#include "yol/jvalues.h"

// Runs the colour picker beside the first selected object and applies each colour change to the
// whole selection through the patcher's controller. The constructor does all the work and returns
// when the picker has closed, so patchercolourpopup_show needs just a local variable. Objects are
// held as monikers and the patcher as an id that patcher() looks up again, because either may
// vanish while the picker runs. The first real change opens a transaction in
// changeListenerCallback and the constructor ends it after the last pending message, which yields
// one undo step.
PatcherColourPopup::PatcherColourPopup(PatcherComponent &component, t_atom_long count, t_atom *atoms) {
  if (count < 1 || !atoms || atom_gettype(atoms) != A_OBJ || !atom_getobj(atoms)) return;
  auto *first = static_cast<t_object *>(atom_getobj(atoms));
  t_jrgba c;
  // Without a readable colour on the first object no picker is created and the popup does nothing.
  if (object_attr_getjrgba(first, gensym("color"), &c) != 0) return;
  picker_ = std::make_unique<ColourSelectorWithSwatches>(JColourSelector::allSections, 4, 7);
  t_object *const patcher_shown = component.getPatcher();
  for (t_atom_long i = 0; i < count; ++i) {
    auto *o = atom_gettype(atoms + i) == A_OBJ ? static_cast<t_object *>(atom_getobj(atoms + i)) : nullptr;
    // Atoms that are not objects, and objects without a moniker, are skipped. The monikers are
    // owned by this popup and freed in its destructor.
    if (t_dictionary *moniker = o ? jpatcher_monikerforobject(patcher_shown, o) : nullptr) {
      t_atom a;
      atom_setobj(&a, moniker);
      objects_.push_back(a);
    }
  }
  patcherId_ = reinterpret_cast<t_jpatcher *>(patcher_shown)->p_patcherid;
  controller_ = jpatcher_get_controller(patcher_shown);
  picker_->setCurrentColour(
      juce::Colour::fromFloatRGBA(static_cast<float>(c.red), static_cast<float>(c.green),
                                  static_cast<float>(c.blue), static_cast<float>(c.alpha)));
  // The change of setting the first colour is no change of the user's.
  picker_->dispatchPendingMessages();
  // Read back from the picker, so later comparisons use the colour in the picker's own precision.
  applied_ = picker_->getCurrentColour();
  picker_->addChangeListener(this);

  juce::Component *shown =
      object_classname(first) == gensym("jpatchline")
          ? static_cast<juce::Component *>(component.PatchlineComponentFromPatchline(first))
          : static_cast<juce::Component *>(component.boxComponentFromBox(first));
  view_ = &component;
  // Registered before the modal run, so that deleting the view can end it.
  component.addComponentListener(this);
  open_ = true;
  picker_->showAt(shown ? *shown : static_cast<juce::Component &>(component));
  // What the user did last, when its message is still on its way, belongs to the same step.
  picker_->dispatchPendingMessages();
  open_ = false;
  // A transaction exists only if a change came through, and it is ended only while the patcher can
  // still be found.
  if (!firstChange_ && patcher()) jpatchercontroller_endtransaction(controller_);
}

PatcherColourPopup::~PatcherColourPopup() {
  if (view_ != nullptr) view_->removeComponentListener(this);
  // The picker's destructor dispatches pending change messages, so the listener has to be removed
  // before the reset.
  if (picker_) picker_->removeChangeListener(this);
  picker_.reset();
  for (t_atom &a : objects_) object_free(atom_getobj(&a));
}

void PatcherColourPopup::componentBeingDeleted(juce::Component &) {
  // Clearing open_ makes later change messages do nothing; leaving the modal state lets showAt
  // return in the constructor.
  open_ = false;
  if (picker_ && picker_->isCurrentlyModal(false)) picker_->exitModalState(0);
}

t_object *PatcherColourPopup::patcher() const {
  t_jpatcher *p = patcherId_ && controller_ ? jpatcher_frompatcherid(patcherId_) : nullptr;
  return p ? reinterpret_cast<t_object *>(p) : nullptr;
}

void PatcherColourPopup::changeListenerCallback(juce::ChangeBroadcaster *) {
  if (!open_ || !picker_ || objects_.empty()) return;
  if (!patcher()) return;
  const juce::Colour colour = picker_->getCurrentColour();
  // A change message may arrive without a new colour, and such a one must not start an undo step.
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
    jpatchercontroller_setattr(controller_, static_cast<t_atom_long>(objects_.size()), objects_.data(),
                               gensym("color"), 4, values);
  });
}

void patchercolourpopup_show(PatcherComponent &component, t_atom_long count, t_atom *atoms) {
  PatcherColourPopup popup(component, count, atoms);
}
