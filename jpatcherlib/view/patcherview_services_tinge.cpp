// The tinge the patcher view lays over boxes ("tinge", "fadetinge").
#include <unordered_set>

#include "yol/jpatcher_component.h"
#include "yol/jpatcher_tinge.h"

namespace {

// Every tinge that exists, so that a handle given out earlier is checked before it is used.
std::unordered_set<const TingeComponent *> &live() {
  static std::unordered_set<const TingeComponent *> set;
  return set;
}

constexpr int kStayMs = 1000;
constexpr int kFadeStepMs = 100;
constexpr double kFadeStep = 0.05;
constexpr double kStartAlpha = 0.5;
constexpr double kMargin = 4.0;
constexpr double kCornerPerZoom = 9.0;

}  // namespace

TingeComponent::TingeComponent(const t_rect &canvas, PatcherComponent &owner)
    : ZoomableComponent(&owner.getZoomController()),
      rect_{canvas.x - kMargin, canvas.y - kMargin, canvas.width + 2 * kMargin, canvas.height + 2 * kMargin},
      owner_(owner) {
  live().insert(this);
  setInterceptsMouseClicks(false, false);
}

TingeComponent::~TingeComponent() {
  stopTimer();
  live().erase(this);
}

void TingeComponent::show(bool sticky) {
  PatcherLayerComponent *layer = owner_.getToolsLayer();
  layer->addAndMakeVisible(this);
  toFront(false);
  updateComponentBounds();
  fading_ = false;
  alpha_ = kStartAlpha;
  if (!sticky) startTimer(kStayMs);
}

void TingeComponent::fade() {
  fading_ = true;
  startTimer(kFadeStepMs);
}

void TingeComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height) {
  x = rect_.x;
  y = rect_.y;
  width = rect_.width;
  height = rect_.height;
}

void TingeComponent::paint(juce::Graphics &g, const juce::AffineTransform &) {
  g.setColour(juce::Colour(183, 255, 83).withAlpha(static_cast<float>(std::max(alpha_, 0.0))));
  g.fillRoundedRectangle(getLocalBounds().toFloat(),
                         static_cast<float>(getZoomController()->getZoomFactor() * kCornerPerZoom));
}

void TingeComponent::timerCallback() {
  if (!fading_) {
    startTimer(kFadeStepMs);
    fading_ = true;
  }
  repaint();
  if (alpha_ <= 0.0) {
    delete this;  // the layer lets go of it
    return;
  }
  alpha_ -= kFadeStep;
}

TingeComponent *TingeComponent::tinge(PatcherComponent &owner, const t_rect &canvas, bool scroll, bool animate,
                                      bool keep) {
  if (scroll) owner.scrollViewportToShow(canvas, animate);
  auto *t = new TingeComponent(canvas, owner);
  t->show(keep);
  return t;
}

bool TingeComponent::isLive(const TingeComponent *tinge) { return tinge && live().count(tinge) > 0; }

void TingeComponent::fadeIfLive(TingeComponent *tinge) {
  if (isLive(tinge)) tinge->fade();
}
