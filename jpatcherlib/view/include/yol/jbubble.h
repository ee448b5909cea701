// Hint bubbles: small speech-bubble windows that float over a patcher window and point at a spot.
// MyBubbleComponent is the shape, its placement on the screen and the painting of body and circle;
// MyBubbleMessageComponent holds a wrapped text and fades in and out; SignalBubbleMessageComponent
// adds a level meter under the text. Users put a bubble on the desktop with style flags 6
// (temporary, ignores clicks), show it, and end it with deleteMe. Main thread only.
#ifndef YOL_JBUBBLE_H
#define YOL_JBUBBLE_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PatcherComponentBase;

enum CircleConnectionPlace { inletPlace = 0, outletPlace = 1 };

// The style flags of a bubble's window: temporary and ignoring clicks.
constexpr int kBubbleWindowStyle =
    juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks;

class MyBubbleComponent : public juce::Component {
 public:
  // The view gives the zoom factor (null: 1).
  explicit MyBubbleComponent(PatcherComponentBase *patcherComponent);

  void setMargins(double horizontal, double vertical, double extraBottom);
  void setMinimumWidth(double width) { minimumWidth_ = width; }
  void setRound(double cornerSize) { corner_ = cornerSize; }
  void setUseCircle(bool use, double radius, double lineWidth, CircleConnectionPlace place, bool blue);
  void setShowBubble(bool show) { showBubble_ = show; }
  void setFillColour(juce::Colour c) { fill_ = c; }

  // Beside the target (screen pixels), on the side with the most space; draws no circle.
  void setPosition(juce::Rectangle<int> target);
  // With the pointer tip at (x, y), the body above or below the avoided rectangle.
  void setPosition(int x, int y, juce::Rectangle<int> avoid);
  // The space between the rectangle and the edges of the work area of the monitor at its centre.
  static void getAvailableSpace(juce::Rectangle<int> r, int &left, int &right, int &above, int &below);
  // Sides: 0 pointer on the body's top edge, 1 left, 2 bottom, 3 right.
  void updatePathAndBounds(int tipX, int tipY, juce::Rectangle<int> body, int side);

  void paint(juce::Graphics &g) override;
  virtual void getContentSize(int &width, int &height) = 0;
  virtual void paintContent(juce::Graphics &g, int width, int height) = 0;

  // Where the last placement put the body and the tip on the screen, and on which side the pointer is.
  juce::Rectangle<int> getBodyOnScreen() const { return content_.toNearestInt() + getPosition(); }
  juce::Point<int> getTip() const { return tip_; }
  int getSide() const { return side_; }

 protected:
  juce::Rectangle<float> content_;  // in the component's pixels

 private:
  juce::Rectangle<int> bodySize();
  juce::Colour fill_, outline_;
  juce::Path bubble_, circle_;
  double corner_ = 3.0, marginH_ = 16.0, marginV_ = 16.0;
  bool useCircle_ = false;
  double circleRadius_ = 0.0, circleLineWidth_ = 3.0;
  CircleConnectionPlace place_ = inletPlace;
  double extraBottom_ = 0.0, minimumWidth_ = 0.0;
  juce::Colour circleColour_;
  PatcherComponentBase *patcherComponent_;
  bool showBubble_ = true;
  juce::Point<int> tip_;
  int side_ = 0;
};

class MyBubbleMessageComponent : public MyBubbleComponent, public juce::Timer {
 public:
  explicit MyBubbleMessageComponent(PatcherComponentBase *patcherComponent);
  ~MyBubbleMessageComponent() override;

  void setFadeTimes(int fadeInMs, int fadeOutMs);
  void setText(const juce::String &text);
  void showAt(juce::Rectangle<int> target, const juce::String &text);
  void showAt(int x, int y, juce::Rectangle<int> avoid, const juce::String &text);
  void fadeIn();
  // Ends the bubble: at once without a fade-out time, else when the fade-out is done. The caller
  // must not use the bubble afterwards.
  void deleteMe();

  void getContentSize(int &width, int &height) override;
  void paintContent(juce::Graphics &g, int width, int height) override;
  void paint(juce::Graphics &g) override;
  void timerCallback() override;
  virtual void paintExtraContent(juce::Graphics &) {}

  double getAlpha() const { return alpha_; }
  static constexpr int kTimerInterval = 33;

 private:
  void layOut(const juce::String &text);
  juce::Colour textColour_;
  juce::Font font_;
  juce::TextLayout layout_;
  int fadeIn_ = 0, fadeOut_ = 0;
  double alpha_ = 0.0, targetAlpha_ = 0.0;
  uint32_t fadeEnd_ = 0;
  bool deleteWhenDone_ = false;
  std::unique_ptr<juce::Image> snapshot_;
};

class SignalBubbleMessageComponent : public MyBubbleMessageComponent {
 public:
  using MyBubbleMessageComponent::MyBubbleMessageComponent;
  void setMeterValue(double level);
  // Segment i of a meter mw pixels wide: its x and width.
  void calcMeterRect(int meterWidth, int index, int &x, int &width) const;
  // How many segments a level lights (one per 3 dB, all at 0 dB).
  int litSegments() const;
  void paintExtraContent(juce::Graphics &g) override;
  static constexpr int kSegments = 12;

 private:
  double level_ = 0.0;
};

#endif
