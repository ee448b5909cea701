// The tinge the patcher view lays over boxes ("tinge", "fadetinge").
#include <unordered_map>

#include "yol/jpatcher_component.h"
#include "yol/jpatcher_tinge.h"

namespace {

// Every tinge that exists, by its handle: a number given once (main thread only), so that a handle
// given out earlier finds its own tinge or none, never a later one at the same address.
std::unordered_map<std::uintptr_t, TingeComponent *> &live() {
  static std::unordered_map<std::uintptr_t, TingeComponent *> map;
  return map;
}
// Raised before use, so the first handle is 1 and a null handle can stand for none.
std::uintptr_t s_lastHandle = 0;

constexpr int kStayMs = 1000;
constexpr int kFadeStepMs = 100;
constexpr double kFadeStep = 0.05;
constexpr double kStartAlpha = 0.5;
constexpr double kMargin = 4.0;
constexpr double kCornerPerZoom = 9.0;

}  // namespace

// The rectangle grows by 4 on each side: 10, 10, 50, 20 becomes 6, 6, 58, 28.
TingeComponent::TingeComponent(const t_rect &canvas, PatcherComponent &owner)
    : ZoomableComponent(&owner.getZoomController()),
      handle_(++s_lastHandle),
      rect_{canvas.x - kMargin, canvas.y - kMargin, canvas.width + 2 * kMargin, canvas.height + 2 * kMargin},
      owner_(owner) {
  live().emplace(handle_, this);
  setInterceptsMouseClicks(false, false);
}

TingeComponent::~TingeComponent() {
  stopTimer();
  // From here on the handle finds nothing, so a late "fadetinge" has no effect.
  live().erase(handle_);
}

void TingeComponent::show(bool sticky) {
  PatcherLayerComponent *layer = owner_.getToolsLayer();
  layer->addAndMakeVisible(this);
  toFront(false);
  updateComponentBounds();
  fading_ = false;
  alpha_ = kStartAlpha;
  // A sticky tinge gets no timer and stays until fade() is called.
  if (!sticky) startTimer(kStayMs);
}

// Called during a fade, it only restarts the interval; the alpha goes on from where it was.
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
  // The last step can take the alpha below 0, which must not reach withAlpha.
  g.setColour(juce::Colour(183, 255, 83).withAlpha(static_cast<float>(std::max(alpha_, 0.0))));
  g.fillRoundedRectangle(getLocalBounds().toFloat(),
                         static_cast<float>(getZoomController()->getZoomFactor() * kCornerPerZoom));
}

void TingeComponent::timerCallback() {
  // The first tick ends the one-second stay, shortens the interval and already takes the first
  // step, from 0.5 to 0.45. About ten steps lead to 0.
  if (!fading_) {
    startTimer(kFadeStepMs);
    fading_ = true;
  }
  repaint();
  if (alpha_ <= 0.0) {
    delete this;  // the layer lets go of it
    // No member may be touched after the delete, hence the return.
    return;
  }
  alpha_ -= kFadeStep;
}

TingeComponent *TingeComponent::tinge(PatcherComponent &owner, const t_rect &canvas, bool scroll, bool animate,
                                      bool keep) {
  if (scroll) owner.scrollViewportToShow(canvas, animate);
  // Unless kept, the tinge deletes itself later from its timer, so the returned pointer must not
  // be stored.
  auto *t = new TingeComponent(canvas, owner);
  t->show(keep);
  return t;
}

void *TingeComponent::getHandle() const { return reinterpret_cast<void *>(handle_); }

TingeComponent *TingeComponent::fromHandle(const void *handle) {
  if (!handle) return nullptr;
  const auto it = live().find(reinterpret_cast<std::uintptr_t>(handle));
  return it == live().end() ? nullptr : it->second;
}

void TingeComponent::fadeHandle(const void *handle) {
  if (TingeComponent *t = fromHandle(handle)) t->fade();
}
