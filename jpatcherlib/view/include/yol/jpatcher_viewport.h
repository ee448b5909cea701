// The scrolling viewport of a patcher view. Beyond the toolkit viewport it scrolls to a position
// over some milliseconds, scrolls while a drag over the viewed component leaves the visible area,
// can clamp the view position to the content, and colours its scroll bars and corner with the
// patcher's background.
#ifndef YOL_JPATCHER_VIEWPORT_H
#define YOL_JPATCHER_VIEWPORT_H

#include <cstdint>

// The toolkit first: the kernel's headers rename `error` inside the program.
#include <juce_gui_basics/juce_gui_basics.h>

class PatcherComponent;

class PatcherViewport : public juce::Viewport, public juce::Timer {
 public:
  // Interval of the animation's steps and of the drag repeats, in milliseconds.
  static constexpr int animationInterval = 33;
  static constexpr int dragRepeatInterval = 50;

  // The owner is not owned; it is only read from while painting.
  explicit PatcherViewport(PatcherComponent *owner);
  ~PatcherViewport() override;

  void enableDragAutoScroll(bool flag) { dragAutoScroll_ = flag; }
  bool getDragAutoScroll() const { return dragAutoScroll_; }
  void setConstrainViewPosition(bool flag) { constrain_ = flag; }
  bool getConstrainViewPosition() const { return constrain_; }

  // The target while an animated scroll runs, else where the view is.
  int getViewPositionX() const;
  int getViewPositionY() const;
  // While an animated scroll runs only its target changes; otherwise the view moves at once.
  void setViewPosition(int x, int y);
  // Stops a running animation, then moves at once (0 ms) or glides there over the time.
  void setViewPosition(int x, int y, int milliseconds);
  bool isAnimating() const { return animationEnd_ != 0; }
  // Clamps the view position to the content when constraining; moves only when that changes it.
  void constrainVisibleArea();
  // The colours follow the lock state.
  void notifyLocked() { repaint(); }

  // The interval of the repeats the last drag outside the visible area asked for (0 while none did).
  int getDragRepeatAsked() const { return dragRepeatAsked_; }

  void mouseDrag(const juce::MouseEvent &e) override;
  void paint(juce::Graphics &g) override;
  // One step of the animated scroll, read from the interface's clock.
  void timerCallback() override;

 protected:
  // Listens to the viewed component's mouse events and those of its children.
  void viewedComponentChanged(juce::Component *component) override;

 private:
  void stepAnimation();
  void autoScroll(const juce::MouseEvent &e);
  void finishAnimation();

  PatcherComponent *owner_;
  bool dragAutoScroll_ = false;
  uint32_t animationEnd_ = 0;
  int targetX_ = 0, targetY_ = 0;
  bool constrain_ = true;
  int dragRepeatAsked_ = 0;
  juce::Component::SafePointer<juce::Component> listened_;
};

#endif
