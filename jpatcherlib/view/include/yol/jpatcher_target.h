// The palette target: a pulsing red square that a patcher view shows at a canvas point while a
// palette places something there ("showtarget"). It lives in the patcher component's tools layer,
// which owns it; a view shows at most one. Main thread only.
#ifndef YOL_JPATCHER_TARGET_H
#define YOL_JPATCHER_TARGET_H

#include "yol/jpatcher_zoom.h"

class PatcherComponent;

class PaletteTargetComponent : public ZoomableComponent, private juce::Timer {
 public:
  // At the canvas point, pulsing every 200 ms.
  PaletteTargetComponent(PatcherComponent &owner, int x, int y);
  ~PaletteTargetComponent() override;

  using ZoomableComponent::paint;
  void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;
  // (x, y, 20, 20).
  void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;
  // One pulse step: the alpha runs 0.3, 0.4 ... 0.8, 0.7 ... 0.2, 0.3 ...
  void timerCallback() override;
  double getAlpha() const { return alpha_; }
  int getPulseIntervalMs() const { return getTimerInterval(); }

  // The view's target: shown at the point (replacing the one shown), hidden, or null.
  static void showTarget(PatcherComponent &owner, int x, int y);
  static void hideTarget(PatcherComponent &owner);
  static PaletteTargetComponent *getTarget(PatcherComponent &owner);

 private:
  int x_, y_;
  double alpha_ = 0.2;
  double step_ = 0.1;
};

#endif
