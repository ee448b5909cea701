// The patch cord component: the toolkit component of one cord in one view, a child of the view's
// cords layer. It covers the cord's points (outlet, corners, inlet) plus a margin, draws the cord's
// straight segments in the cord's colour (wider while selected or pulsating) and answers the patcher
// component's hit tests: a square around a point, or a rubber band, against the cord's segments.
// It takes no mouse clicks; the patcher component finds cords under the mouse through hitTest.
#ifndef YOL_JPATCHLINE_COMPONENT_H
#define YOL_JPATCHLINE_COMPONENT_H

#include "yol/jpatcher_zoom.h"

class PatcherComponent;

class PatchlineComponent : public SelectableComponent, private juce::Timer {
 public:
  // The property every cord component carries (true), by which other code recognises one.
  static const juce::Identifier PROP_PATCHLINECOMPONENT;
  // Canvas units around the cord's points that its bounds take in.
  static constexpr double margin = 4.0;

  // Neither the patcher component nor the cord is owned. A cord that already has a watchpoint gets
  // its badge at once.
  PatchlineComponent(PatcherComponent *patcherComponent, t_object *cord);
  ~PatchlineComponent() override;

  t_object *getPatchline() const { return cord_; }
  PatcherComponent *getPatcherComponent() const { return pc_; }

  // ---- Selection and place
  t_object *getObject() override { return cord_; }
  t_symbol *getType() override;  // "patchline"
  // The span of the cord's points (a cord still being drawn ends at its last corner), grown by the
  // margin on every side.
  void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;

  // ---- Painting
  using ZoomableComponent::paint;
  void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;
  // Canvas units: 1, 2 while selected; while pulsating the width of the pulse's phase.
  float getLineWidth() const;

  // ---- Hit testing
  using juce::Component::hitTest;
  // Whether a square of 3 × zoom pixels (truncated, at least 1) centred on the point (this
  // component's pixels) touches a segment; the segment's index in *segment.
  bool hitTest(int x, int y, int *segment);
  // Whether the rectangle (pixels of the parent, the world's) touches the cord. One that covers the
  // whole component is true without asking the cord and leaves *segment as it was; otherwise the
  // cord is asked ("hittest") in canvas units and *segment takes the first segment it meets.
  bool intersects(const juce::Rectangle<int> &rect, int *segment);

  // ---- What the patcher component tells it
  // The cord changed: the component re-takes its bounds and repaints.
  void notify_linechanged();
  // The watchpoint badge: the cord gained or lost its watchpoint. (Until the badge component
  // exists the cord component only keeps whether it has one.)
  void addWiretapBadge();
  void removeWiretapBadge();
  bool hasWiretapBadge() const { return badge_; }
  // The cord's pulsating flag changed: the pulse steps every 250 ms while it is set, and its phase
  // goes back to 0 when it is cleared.
  void updatePulsation();
  bool isPulsing() const { return isTimerRunning(); }

 private:
  void timerCallback() override;

  PatcherComponent *pc_;
  t_object *cord_;
  bool badge_ = false;
};

#endif
