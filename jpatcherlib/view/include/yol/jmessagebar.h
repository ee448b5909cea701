// The message bar of a patcher window: a strip over the patcher that shows the patcher's current
// obtrusive error, the class name of the object that raised it underlined like a link, a colon and
// the error text, with a round clear button at the right end. It is 0 pixels high while it has no
// message and 22 while it has one; whoever lays it out listens to its size (a component listener).
//
//   bar.addListener(&frame);                 // hears clicks on the text and on the clear button
//   bar.setMessage("metro", "bad argument"); // 22 pixels high
//   bar.setMessage("", "");                  // 0 pixels high
//
// A press on the text tells the listeners at once; a press in the clear button tells them on the
// release, and only when the pointer is inside the button then. Listeners are told from the last
// added to the first. Main thread only.
#ifndef YOL_JMESSAGEBAR_H
#define YOL_JMESSAGEBAR_H

#include <juce_gui_basics/juce_gui_basics.h>

class MessageBarComponent;

class MessageBarComponentListener {
 public:
  virtual void messageBarClicked(MessageBarComponent *bar) = 0;
  virtual void messageBarClearButtonClicked(MessageBarComponent *bar) = 0;
  virtual ~MessageBarComponentListener() = default;
};

class MessageBarComponent : public juce::Component, public juce::TooltipClient {
 public:
  static constexpr int kShownHeight = 22;

  // Bounds (0, 0, 0, 0); the text in the system font at 14 points.
  MessageBarComponent();

  // Stores both; an empty message takes the height to 0, any other to 22; repaints.
  void setMessage(const juce::String &title, const juce::String &message);
  const juce::String &getTitle() const { return title_; }
  const juce::String &getMessage() const { return message_; }
  // Not owned; adding one twice adds it once.
  void addListener(MessageBarComponentListener *listener);
  void removeListener(MessageBarComponentListener *listener);

  // The clear button: the square at the right end, as wide as the bar is high.
  bool inClearButton(juce::Point<int> p) const;
  bool isClearButtonHighlighted() const { return highlighted_; }
  // Where the message text starts: 16 without a title, else after the title, its colon and 6 pixels.
  int getMessageX() const;

  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  void paint(juce::Graphics &g) override;
  juce::String getTooltip() override { return message_; }

 private:
  template <class F>
  void tellListeners(F f);

  juce::Array<MessageBarComponentListener *> listeners_;
  juce::String title_;
  juce::String message_;
  juce::Font font_;
  int shownHeight_ = kShownHeight;
  bool pressed_ = false;
  bool highlighted_ = false;

  JUCE_DECLARE_NON_COPYABLE(MessageBarComponent)
};

#endif
