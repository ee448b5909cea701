// The colour cell: a swatch of the cell's colour over a checkerboard (so that transparency shows),
// which opens the colour picker with swatches; each change in the picker goes to the client at
// once, the whole visit of the picker being one change.
#include "view/cells/cell_components.h"

#include "view/dataview_component.h"
#include "yol/ext_atom.h"
#include "yol/jcolorpicker.h"
#include "yol/jdataview.h"
#include "yol/jui_callback.h"

namespace {

// The picker's sections: all but the preview strip; its gaps.
constexpr int kPickerFlags = 29, kPickerGap = 4, kPickerSpaceGap = 7;
constexpr int kChecker = 10;

// Only one colour cell's picker at a time, in the whole program.
bool s_pickerOpen = false;

}  // namespace

ColorCustomComponent::ColorCustomComponent(DataViewComponent *owner, long options)
    : DataTableComponent(owner, options, JCOLUMN_COMPONENT_COLOR) {}

// A cell that goes while its picker is open (its row went, its view closed) closes the picker; the
// change it opened ends with the base.
ColorCustomComponent::~ColorCustomComponent() {
  if (picker_) {
    picker_->removeChangeListener(this);
    if (picker_->isCurrentlyModal(false)) picker_->exitModalState(0);
  }
}

bool ColorCustomComponent::isPickerOpen() { return s_pickerOpen; }

// Red, green, blue and alpha (1 when there is none); fewer than three atoms change nothing.
void ColorCustomComponent::setState() {
  if (!owner_) return;
  t_atom value[4] = {};
  t_atom_long count = 4;
  if (owner_->getCellValues(row_, columnId_, &count, value) != 0 || count < 3) return;
  const auto channel = [&](int i) { return static_cast<float>(atom_getfloat(value + i)); };
  colour_ = juce::Colour::fromFloatRGBA(channel(0), channel(1), channel(2), count > 3 ? channel(3) : 1.0f);
}

void ColorCustomComponent::paint(juce::Graphics &g) {
  g.setColour(juce::Colours::grey);
  g.drawRect(getLocalBounds(), 1);
  const juce::Rectangle<int> inside = getLocalBounds().reduced(3);
  {
    juce::Graphics::ScopedSaveState saved(g);
    g.reduceClipRegion(inside);
    const juce::Colour squares[2] = {juce::Colour(221, 221, 221), juce::Colours::white};
    for (int y = inside.getY(), j = 0; y < inside.getBottom(); y += kChecker, ++j)
      for (int x = inside.getX(), i = 0; x < inside.getRight(); x += kChecker, ++i) {
        g.setColour(squares[(i + j) & 1].overlaidWith(colour_));
        g.fillRect(x, y, kChecker, kChecker);
      }
  }
  drawSeparator(g);
}

void ColorCustomComponent::mouseDown(const juce::MouseEvent &) { openPicker(); }

bool ColorCustomComponent::returnKeyPressed() {
  openPicker();
  return true;
}

void ColorCustomComponent::openPicker() {
  if (s_pickerOpen) return;
  s_pickerOpen = true;
  ColourSelectorWithSwatches picker(kPickerFlags, kPickerGap, kPickerSpaceGap);
  picker.setCurrentColour(colour_);
  picker.dispatchPendingMessages();  // the colour it starts with is no change of the user's
  picker.addChangeListener(this);
  picker_ = &picker;
  const SafePointer<ColorCustomComponent> self(this);
  picker.showAt(*this);
  if (self) picker.dispatchPendingMessages();  // the last change, when it is still on its way
  s_pickerOpen = false;
  if (!self) return;
  picker.removeChangeListener(this);
  picker_ = nullptr;
  jui_callback([&] { endChange(); });
}

void ColorCustomComponent::changeListenerCallback(juce::ChangeBroadcaster *source) {
  auto *picker = dynamic_cast<JColourSelector *>(source);
  if (!picker || !owner_) return;
  const SafePointer<ColorCustomComponent> self(this);
  jui_callback([&] {
    if (changeReady_) beginChange();
    if (!self) return;
    colour_ = picker->getCurrentColour();
    t_atom rgba[4];
    atom_setfloat(rgba, colour_.getFloatRed());
    atom_setfloat(rgba + 1, colour_.getFloatGreen());
    atom_setfloat(rgba + 2, colour_.getFloatBlue());
    atom_setfloat(rgba + 3, colour_.getFloatAlpha());
    owner_->setCellValues(row_, columnId_, 4, rgba);
  });
  if (self) repaint();
}
