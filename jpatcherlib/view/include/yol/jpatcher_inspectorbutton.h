// The inspector button: a small round button that an unlocked view shows at the left edge of the
// box under the mouse. A click on it asks the view to inspect the box ("inspector"), or, while the
// text of an object box is being edited, to list the objects ("objectlist"); the view hands such
// requests to its owner. It lives in the patcher component's tools layer, which owns it, follows
// its box and goes with it. Main thread only.
//
//   if (InspectorButtonComponent::isPointOverButton(box, cx, cy))   // a canvas point
//     layer->addAndMakeVisible(new InspectorButtonComponent(box));
#ifndef YOL_JPATCHER_INSPECTORBUTTON_H
#define YOL_JPATCHER_INSPECTORBUTTON_H

#include "yol/jpatcher_zoom.h"

class BoxComponent;

class InspectorButtonComponent : public ZoomableComponent, private juce::ComponentListener {
 public:
  static const juce::Colour colour;  // (103, 206, 241)
  // Canvas units: the button's square and its disc.
  static constexpr double side = 14.0;
  static constexpr float discSize = 12.0f;

  explicit InspectorButtonComponent(BoxComponent *box);
  ~InspectorButtonComponent() override;

  // Null once its box went (the button deletes itself then).
  BoxComponent *getBoxComponent() const { return box_; }
  // A 14-unit square that straddles the box's left edge at its middle.
  static void getBoundsCanvasRelativeForBox(BoxComponent *box, double &x, double &y, double &width,
                                            double &height);
  void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;
  // Whether the canvas point lies in the box's button square.
  static bool isPointOverButton(BoxComponent *box, double x, double y);
  // Whether the event's point lies in this component.
  bool isMouseOverButton(const juce::MouseEvent &e) const;
  // True while the box is an object box whose text is being edited: a click lists the objects.
  bool actionIsObjectList() const;
  static bool isObjectListFor(BoxComponent *box);

  bool isHovered() const { return hover_; }
  bool isPressed() const { return pressed_; }

  // Hover: the clue of the action; a press deselects the boxes (and for the inspector is a press on
  // the box as well); a release over the button is the box's release and the view's request, one
  // elsewhere does nothing.
  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;

  using ZoomableComponent::paint;
  // The disc (darker while hovered, one pixel lower right while pressed) with two lines for the
  // object list or an "i" for the inspector.
  void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;

 private:
  void componentMovedOrResized(juce::Component &, bool, bool) override;
  void componentBeingDeleted(juce::Component &) override;

  bool hover_ = false;
  bool pressed_ = false;
  bool objectList_ = false;
  BoxComponent *box_;
  juce::DropShadowEffect shadow_;
};

#endif
