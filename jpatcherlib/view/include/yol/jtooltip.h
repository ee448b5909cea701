// The program's one tooltip window. Normally a tip shows after the mouse rests over a component
// with a tooltip and hides when the mouse moves or clicks; in tracking mode a caller drives it: the
// tip stays up across moves and clicks and shows the component the caller names.
#ifndef YOL_JTOOLTIP_H
#define YOL_JTOOLTIP_H

#include <juce_gui_basics/juce_gui_basics.h>

// While on, box components answer hit tests in their special mode (the tooltip's search).
void boxcomponent_setspecialhittest(bool on);
bool boxcomponent_getspecialhittest();

class TrackingTooltipWindow : public juce::Component, public juce::Timer {
 public:
  // On the desktop without a parent; with a parent, inside it.
  TrackingTooltipWindow(juce::Component *parent, int delayMs);
  ~TrackingTooltipWindow() override;

  // The shared window (no parent, 700 ms), made on first use; deleteShared removes it.
  static TrackingTooltipWindow &getShared();
  static void deleteShared();

  void startTracking();
  void stopTracking();
  void setTracking(bool tracking) { tracking_ = tracking; }
  bool isTracking() const { return tracking_; }
  virtual bool hideWhenMouseMoves() { return !tracking_; }
  virtual bool hideWhenMouseIsClicked() { return !tracking_; }

  // Shows the component's tooltip at once, beside it; ignored without one.
  void trackMouse(juce::Component *component);
  static bool HasTooltip(juce::Component *component);
  // The component whose tooltip the mouse at that screen point asks for: the front-most desktop
  // window holding the point, searched front to back.
  virtual juce::Component *getTooltipComponent(int screenX, int screenY);
  // The same search within one component, at a point in its coordinates.
  static juce::Component *findTooltipComponent(juce::Component &within, juce::Point<int> local);

  int getDelay() const { return delayMs_; }
  const juce::String &getTipText() const { return tip_; }
  void hideTip();

  void timerCallback() override;
  void paint(juce::Graphics &g) override;

 protected:
  // Where the mouse is on the screen and whether a button is down (tests replace them).
  virtual juce::Point<int> mouseScreenPosition();
  virtual bool mouseButtonDown();

 private:
  void showFor(juce::Component *component, juce::Point<int> screenPos);

  juce::Component *parent_;
  int delayMs_;
  bool tracking_ = false;
  juce::String tip_;
  juce::Component::SafePointer<juce::Component> tipFor_;
  juce::Point<int> lastPos_;
  bool lastDown_ = false;
  uint32_t restingSince_ = 0;
};

#endif
