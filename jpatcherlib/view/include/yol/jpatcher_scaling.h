// The box scaling tool: a frame of eight square handles (corners and edge middles) around the
// selected boxes, whose inside is a ninth handle that moves them all. Dragging a handle maps every
// box, and the corners of every cord between two of them, from the frame at the press to the frame
// now: in scale mode the boxes grow and shrink with the frame, in spacing mode only their positions
// follow it (Command held swaps the two for a drag step). Each drag is one undo step "Scale".
#ifndef YOL_JPATCHER_SCALING_H
#define YOL_JPATCHER_SCALING_H

#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "yol/ext_mess.h"
#include "yol/jgraphics_types.h"
#include "yol/jpatcher_zoom.h"

class MyBubbleMessageComponent;
class PatcherComponent;

class BoxScalingComponent : public ZoomableComponent, public juce::ComponentListener {
 public:
  // Takes the component's selected boxes (and, at each press, the cords with both ends among them). Scale
  // mode true scales, false scales the spacing.
  BoxScalingComponent(PatcherComponent *component, bool scaleMode);
  ~BoxScalingComponent() override;

  bool getScaleMode() const { return scaleMode_; }
  // Handles, clockwise from the top-left corner; the body moves the boxes.
  enum { HANDLE_NONE = -1, HANDLE_BODY = 8 };
  // The first handle whose rectangle holds the component point; HANDLE_NONE for none.
  int whichSizingRect(double x, double y) const;
  // The boxes' span on the canvas now, and at the press.
  const t_rect &getSpan() const { return span_; }
  // The feedback text of the drag under way ("Δx=..." or "width=...%"), empty between drags.
  const juce::String &getFeedbackText() const { return feedback_; }

  // The span grown by the margin; while a drag moves the boxes the feedback follows.
  void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;
  void resized() override;
  bool hitTest(int x, int y) override;
  void mouseMove(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  using ZoomableComponent::paint;
  void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;
  // A box moved or sized by anything (an undo, another view): the frame follows.
  void componentMovedOrResized(juce::Component &, bool, bool) override;

  static constexpr double kMargin = 6.0;      // canvas units between the span and the edge
  static constexpr double kHandleSize = 8.0;  // side of a handle, canvas units

 private:
  // The cords with both ends among the boxes.
  void takeCords();
  void dragEdges(const juce::MouseEvent &e);
  void initMidpoints();
  void freeMidpoints();
  void updateFeedback();
  void freeScaleAssistanceComponent();

  PatcherComponent *pc_;
  bool scaleMode_;
  std::vector<juce::Component::SafePointer<juce::Component>> watched_;
  std::vector<t_atom> boxes_, cords_;
  // Each cord's corners ("midpoints") as they were at the first step of a drag.
  std::vector<std::vector<t_atom>> midpoints_;
  t_rect span_{}, spanAtPress_{};
  int activeHandle_ = HANDLE_NONE;
  bool moving_ = false, midpointsSaved_ = false;
  juce::Rectangle<int> handles_[9];
  MyBubbleMessageComponent *bubble_ = nullptr;
  juce::String feedback_;
};

#endif
