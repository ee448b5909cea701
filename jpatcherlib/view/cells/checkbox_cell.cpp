// The check box cell: a toggle that shows the cell's value ticked for anything but 0 and sends 1 or
// 0 when clicked.
#include "view/cells/cell_components.h"

#include <algorithm>

#include "view/dataview_component.h"
#include "yol/jdataview.h"
#include "yol/jui_callback.h"

namespace {

// The toggle without text: its tick box where the look-and-feel puts it, and no text beside it,
// which in a narrow column would be fitted into a negative width.
struct CellToggle : juce::ToggleButton {
  void paintButton(juce::Graphics &g, bool over, bool down) override {
    if (getButtonText().isNotEmpty()) return juce::ToggleButton::paintButton(g, over, down);
    const int tick = std::min(20, getHeight() - 4);
    if (tick <= 0) return;
    getLookAndFeel().drawTickBox(g, *this, 4.0f, static_cast<float>(getHeight() - tick) * 0.5f,
                                 static_cast<float>(tick), static_cast<float>(tick), getToggleState(), isEnabled(),
                                 over, down);
  }
};

}  // namespace

CheckBoxCustomComponent::CheckBoxCustomComponent(DataViewComponent *owner, long options)
    : DataTableComponent(owner, options, JCOLUMN_COMPONENT_CHECKBOX), toggle_(std::make_unique<CellToggle>()) {
  toggle_->setWantsKeyboardFocus(false);
  toggle_->setClickingTogglesState(true);
  toggle_->setTriggeredOnMouseDown(true);
  toggle_->addListener(this);
  addAndMakeVisible(*toggle_);
}

CheckBoxCustomComponent::~CheckBoxCustomComponent() { toggle_->removeListener(this); }

void CheckBoxCustomComponent::resized() { toggle_->setBounds(getLocalBounds().reduced(2)); }

void CheckBoxCustomComponent::setState() {
  lastValue_ = owner_ ? owner_->getCellIntegerValue(row_, columnId_) : 0;
  toggle_->setToggleState(lastValue_ != 0, juce::dontSendNotification);
}

void CheckBoxCustomComponent::buttonClicked(juce::Button *) {
  const bool on = toggle_->getToggleState();
  if (on == (lastValue_ != 0)) return;
  lastValue_ = on ? 1 : 0;
  // The client may take the row away meanwhile: the component's end closes the change then.
  const SafePointer<DataTableComponent> self(this);
  jui_callback([&] {
    beginChange();
    owner_->setCellIntegerValue(row_, columnId_, lastValue_);
    if (self) endChange();
  });
}

// Return clicks the toggle.
bool CheckBoxCustomComponent::returnKeyPressed() {
  toggle_->setToggleState(!toggle_->getToggleState(), juce::sendNotificationSync);
  return true;
}
