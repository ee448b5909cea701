// The sizing handles of a box: small squares on a box's corners and edge middles (eight on a box
// selected in presentation, one at the bottom right of a hovered box in the patching view). An
// active handle resizes the box; an inactive one is greyed.
#ifndef YOL_JPATCHER_SIZING_H
#define YOL_JPATCHER_SIZING_H

#include "yol/jpatcher_zoom.h"

// Which handle, clockwise from the top-left; 9 is none.
enum SizingMode {
  SIZING_TOPLEFT = 0,
  SIZING_TOP = 1,
  SIZING_TOPRIGHT = 2,
  SIZING_RIGHT = 3,
  SIZING_BOTTOMRIGHT = 4,
  SIZING_BOTTOM = 5,
  SIZING_BOTTOMLEFT = 6,
  SIZING_LEFT = 7,
  SIZING_NONE = 9
};

class BoxSizingComponent : public ZoomableComponent, public juce::ComponentListener {
 public:
  // The property every handle carries.
  static const juce::Identifier PROP_BOXSIZINGCOMPONENT;

  // The box component must live in a patcher component; the handle follows its moves and resizes.
  BoxSizingComponent(SelectableComponent *boxComponent, SizingMode mode, bool active);
  ~BoxSizingComponent() override;

  SelectableComponent *getBoxComponent() const { return box_; }
  SizingMode getSizingMode() const { return mode_; }
  bool isActive() const { return active_; }
  static bool isBoxSizingComponent(const juce::Component *component);

  // The handle's side in canvas units: never under two pixels.
  static double getSquareSizeForBox(SelectableComponent *boxComponent);
  // The handle's canvas rectangle; in the patching view always that of the bottom-right handle.
  static void getBoundsCanvasRelativeForBox(SelectableComponent *boxComponent, SizingMode mode, double &x,
                                            double &y, double &width, double &height);
  static bool isPointOverBox(SelectableComponent *boxComponent, SizingMode mode, double x, double y);

  void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;
  using ZoomableComponent::paint;
  void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;
  void componentMovedOrResized(juce::Component &, bool, bool) override;

  // The mouse goes to the box's patcher component: a press on an active handle sizes the box by
  // the handle's mode, one on an inactive handle is a press on the box's body. Leaving a handle
  // takes the hover handle away.
  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;

 private:
  juce::Component::SafePointer<SelectableComponent> box_;
  SizingMode mode_;
  bool active_;
};

#endif
