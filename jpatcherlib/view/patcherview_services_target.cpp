// The palette target the patcher view shows ("showtarget").
#include "yol/jpatcher_component.h"
#include "yol/jpatcher_target.h"

namespace {
// Draws a pulsing red frame with a dot at a canvas position, in the patcher component's tools
// layer. No pointer to it is kept: the layer's children are searched for it, and showing removes
// the old one first, so there is at most one.
constexpr int kPulseMs = 200;
constexpr double kSize = 20.0;
}  // namespace

PaletteTargetComponent::PaletteTargetComponent(PatcherComponent &owner, int x, int y)
    : ZoomableComponent(&owner.getZoomController()), x_(x), y_(y) {
  // Clicks go through to what lies beneath.
  setInterceptsMouseClicks(false, false);
  startTimer(kPulseMs);
}

PaletteTargetComponent::~PaletteTargetComponent() { stopTimer(); }

void PaletteTargetComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height) {
  x = x_;
  y = y_;
  width = kSize;
  height = kSize;
}

void PaletteTargetComponent::paint(juce::Graphics &g, const juce::AffineTransform &) {
  const int w = getWidth(), h = getHeight();
  g.setColour(juce::Colours::red.withAlpha(static_cast<float>(alpha_)));
  g.drawRoundedRectangle(2.0f, 2.0f, static_cast<float>(w - 4), static_cast<float>(h - 4), 6.0f, 4.0f);
  g.fillRoundedRectangle(static_cast<float>(w / 2 - 3), static_cast<float>(h / 2 - 3), 6.0f, 6.0f, 2.0f);
}

void PaletteTargetComponent::timerCallback() {
  alpha_ += step_;
  // Turns only after passing 0.7 or 0.3, so the alpha swings between about 0.2 and 0.8. The 1e-9
  // absorbs rounding from repeated steps of 0.1.
  if (alpha_ > 0.7 + 1e-9) step_ = -0.1;
  if (alpha_ < 0.3 - 1e-9) step_ = 0.1;
  repaint();
}

PaletteTargetComponent *PaletteTargetComponent::getTarget(PatcherComponent &owner) {
  PatcherLayerComponent *layer = owner.getToolsLayer();
  for (int i = 0; i < layer->getNumChildComponents(); ++i)
    if (auto *t = dynamic_cast<PaletteTargetComponent *>(layer->getChildComponent(i))) return t;
  return nullptr;
}

void PaletteTargetComponent::showTarget(PatcherComponent &owner, int x, int y) {
  hideTarget(owner);
  auto *t = new PaletteTargetComponent(owner, x, y);
  owner.getToolsLayer()->addAndMakeVisible(t);
  t->updateComponentBounds();
}

// Deleting null does nothing, and a deleted component leaves its parent by itself.
void PaletteTargetComponent::hideTarget(PatcherComponent &owner) { delete getTarget(owner); }
