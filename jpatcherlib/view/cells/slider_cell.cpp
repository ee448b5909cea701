// The slider cell: a horizontal slider over the cell's value; every change of the slider goes to
// the client as one float, without a begin or an end of a change.
#include "view/cells/cell_components.h"

#include <algorithm>

#include "view/dataview_component.h"
#include "yol/jdataview.h"
#include "yol/jui_callback.h"

SliderCustomComponent::SliderCustomComponent(DataViewComponent *owner, long options)
    : DataTableComponent(owner, options, JCOLUMN_COMPONENT_SLIDER),
      slider_(std::make_unique<juce::Slider>(juce::Slider::LinearHorizontal, (options & CELL_SLIDER_NOTEXT)
                                                                                ? juce::Slider::NoTextBox
                                                                                : juce::Slider::TextBoxLeft)) {
  slider_->setWantsKeyboardFocus(false);
  if (has(CELL_SLIDER_UNIT)) slider_->setRange(0.0, 1.0, 0.0);
  slider_->addListener(this);
  addAndMakeVisible(*slider_);
}

SliderCustomComponent::~SliderCustomComponent() { slider_->removeListener(this); }

void SliderCustomComponent::resized() { slider_->setBounds(getLocalBounds().reduced(2)); }

// With the toolkit's change notification: a value the client changed goes back to it once. The
// range grows to hold the value, so that showing a cell never changes the client's value (except
// with the range 0 to 1 the client asked for).
void SliderCustomComponent::setState() {
  if (!owner_) return;
  const double value = owner_->getCellDoubleValue(row_, columnId_);
  if (!has(CELL_SLIDER_UNIT) && !slider_->getRange().contains(value) && value != slider_->getMaximum())
    slider_->setRange(std::min(value, slider_->getMinimum()), std::max(value, slider_->getMaximum()),
                      slider_->getInterval());
  slider_->setValue(value, juce::sendNotificationAsync);
}

void SliderCustomComponent::sliderValueChanged(juce::Slider *) {
  if (owner_) jui_callback([&] { owner_->setCellDoubleValue(row_, columnId_, slider_->getValue()); });
}
