// The tinge: a translucent green rounded rectangle that a patcher view lays over boxes to draw the
// eye to them (find results, the object of an error, revealed objects). It lives in the patcher
// component's tools layer, which owns it; one not kept stays a second and then fades by itself,
// one kept stays until fade() starts the same fade-out. Main thread only.
//
//   void *h = TingeComponent::tinge(pc, span, true, true, true)->getHandle();  // scrolled into view, kept
//   ...
//   TingeComponent::fadeHandle(h);  // nothing once that tinge went, even if another took its memory
//
// A handle is a number given to one tinge and never again, so a handle that outlived its tinge
// finds nothing.
#ifndef YOL_JPATCHER_TINGE_H
#define YOL_JPATCHER_TINGE_H

#include <cstdint>

#include "yol/jgraphics_types.h"
#include "yol/jpatcher_zoom.h"

class PatcherComponent;

class TingeComponent : public ZoomableComponent, private juce::Timer {
 public:
  // Over the canvas rectangle grown by 4 on every side.
  TingeComponent(const t_rect &canvas, PatcherComponent &owner);
  ~TingeComponent() override;

  // On top of the owner's tools layer at alpha 0.5; unless sticky, the fade starts in a second.
  void show(bool sticky);
  // Loses 0.05 of alpha every 100 ms and deletes itself once none is left.
  void fade();

  using ZoomableComponent::paint;
  void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;
  void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;

  double getAlpha() const { return alpha_; }
  bool isFading() const { return fading_; }
  // Whether its next step is on the way (never for a kept tinge before fade()).
  bool isWaiting() const { return isTimerRunning(); }
  // Milliseconds to its next step while it waits.
  int getWaitMs() const { return getTimerInterval(); }
  // One tick of the timer (a test steps the timeline through it).
  void timerCallback() override;

  // Scrolls the owner to show the rectangle when asked (animated when asked) and lays a new tinge
  // over it: the tinge, which is kept until faded when keep is set.
  static TingeComponent *tinge(PatcherComponent &owner, const t_rect &canvas, bool scroll, bool animate, bool keep);
  // The tinge's weak handle (never null), which the view gives out for a kept tinge.
  void *getHandle() const;
  // The tinge a handle was given to while it exists, else null (its fade or its view ended it).
  static TingeComponent *fromHandle(const void *handle);
  // Fades the handle's tinge when it still exists.
  static void fadeHandle(const void *handle);

 private:
  std::uintptr_t handle_;
  t_rect rect_;
  double alpha_ = 0.5;
  bool fading_ = false;
  PatcherComponent &owner_;
};

#endif
