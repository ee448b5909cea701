// The patch cord component: the toolkit component of one cord in one view, a child of the view's
// cords layer. The cord draws itself: the component takes the cord's canvas bounds ("getbounds"),
// hands the cord a drawing context at the view's origin and zoom for its "paint", answers the
// patcher component's hit tests (a square around a point, or a rubber band) through the cord's
// "hittest", steps the cord's pulse and carries the cord's watchpoint badge. It takes no mouse
// clicks; the patcher component finds cords under the mouse through hitTest.
//
//   PatchlineComponent *c = ...;          // made by the patcher component for each cord
//   c->hitTest(x, y, &segment);           // this component's pixels; the segment under the point
//   c->glowMeter(0.5);                    // a highlight for callers that want one; noGlow() ends it
#ifndef YOL_JPATCHLINE_COMPONENT_H
#define YOL_JPATCHLINE_COMPONENT_H

#include <memory>

#include "yol/jpatcher_zoom.h"
#include "yol/jpatchline.h"

class PatcherComponent;
class PatchlineBadgeComponent;

class PatchlineComponent : public SelectableComponent, private juce::Timer {
 public:
  // The property every cord component carries (true), by which other code recognises one.
  static const juce::Identifier PROP_PATCHLINECOMPONENT;
  // Canvas units around the cord's points that its bounds take in.
  static constexpr double margin = JPATCHLINE_DRAWMARGIN;
  // Milliseconds from one pulse phase to the next.
  static constexpr int pulseMs = 250;

  // Neither the patcher component nor the cord is owned. A cord that already has a watchpoint gets
  // its badge at once.
  PatchlineComponent(PatcherComponent *patcherComponent, t_object *cord);
  ~PatchlineComponent() override;

  t_object *getPatchline() const { return cord_; }
  PatcherComponent *getPatcherComponent() const { return pc_; }

  // ---- Selection and place
  t_object *getObject() override { return cord_; }
  t_symbol *getType() override;  // "patchline"
  // What the cord answers to "getbounds".
  void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;

  // ---- Painting: the graphics origin goes to the canvas origin's world pixel, and the cord gets
  // "paint" (view, selected) with a drawing context through the transform as the view's current one.
  using ZoomableComponent::paint;
  void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;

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
  // The cord changed: the component (and its badge) re-take their bounds; it repaints.
  void notify_linechanged();
  // The watchpoint badge, in the patching tools layer: made when the cord gained its watchpoint,
  // deleted when it lost it.
  void addWiretapBadge();
  void removeWiretapBadge();
  bool hasWiretapBadge() const { return badge_ != nullptr; }
  PatchlineBadgeComponent *getBadge() const { return badge_; }
  // The cord's pulsating flag changed: the pulse steps every 250 ms while it is set; cleared, the
  // pulse stops at phase 0, so that the next one begins at width 1.
  void updatePulsation();
  bool isPulsing() const { return isTimerRunning(); }
  int getPulseIntervalMs() const { return getTimerInterval(); }
  // One step of the pulse: the cord's phase runs 0 ... 5 and again from 0.
  void timerCallback() override;

  // ---- Highlights (none of the view's own code calls them)
  // A glow of radius 6 in the colour, installed as the component's effect (made once, then kept).
  void glowColour(juce::Colour colour);
  void glow();  // lime green
  // The glow in a hue for a level: 0.25 × (1 - |level|) within -1 ... 1 (green to red), else 0.75.
  void glowMeter(double level);
  // The effect the component had before its glow (none).
  void noGlow();
  juce::GlowEffect *getGlowEffect() const { return glow_.get(); }
  juce::Colour getGlowColour() const { return glowColour_; }

 private:
  friend class PatchlineBadgeComponent;
  PatcherComponent *pc_;
  t_object *cord_;
  std::unique_ptr<juce::GlowEffect> glow_;
  juce::Colour glowColour_;  // the glow's last colour (the toolkit's effect does not tell it)
  PatchlineBadgeComponent *badge_ = nullptr;  // owned; also a child of the patching tools layer
};

// The watchpoint badge: a numbered disc of 16 canvas units on a cord (at the middle of its bounds
// without corners, else at the middle of the first segment that runs at least 18 units right or
// down, else of the first segment), coloured by the watchpoint's flags: watch (bit 0), break (bit 1),
// both (a break disc inside the watch disc), or none. Its break colour is fully opaque only while
// message tracing is on. It takes no clicks; a click on it reaches the cord and what lies below.
class PatchlineBadgeComponent : public ZoomableComponent, private juce::ComponentListener {
 public:
  static const juce::Colour monitorColour;   // (234, 161, 88)
  static const juce::Colour breakColour;     // (221, 70, 82)
  static const juce::Colour disabledColour;  // (204, 204, 219)

  explicit PatchlineBadgeComponent(PatchlineComponent *cord);
  ~PatchlineBadgeComponent() override;

  PatchlineComponent *getPatchlineComponent() const { return cord_; }
  int getSize() const { return size_; }

  using ZoomableComponent::paint;
  void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;
  // The square of size + 2 whose disc is centred on the anchor.
  void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;
  // Over the count midpoints, from each to the next (the last to the end
  // point): the first segment that runs at least minimum to the right or down is stored through
  // start and segment end; else they stay as they are.
  static void segSearch(double &startX, double &startY, double endX, double endY, double &segEndX,
                        double &segEndY, t_atom_long count, const t_pt *midpoints, double minimum);

  // The texts the badge shows as the watchpoint stands: the id ("" for none) and its font height.
  juce::String getText() const;
  static float fontHeightFor(const juce::String &text) { return text.length() > 1 ? 12.0f : 14.0f; }
  // The clue element that the watchpoint's flags name ("monitor_break", "monitor", "break_enabled",
  // "break_disabled" or "disabled").
  const char *clueName() const;

  void mouseEnter(const juce::MouseEvent &) override;
  void mouseExit(const juce::MouseEvent &) override;

 private:
  void componentMovedOrResized(juce::Component &, bool, bool) override { updateComponentBounds(); }

  int size_ = 16;
  PatchlineComponent *cord_;
  juce::DropShadowEffect shadow_;
};

// Gives the cord class its drawing in views (once; every cord component asks).
void patchline_component_installpaint();

#endif
