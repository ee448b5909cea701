// The caption bubble: a short text in white on a dark rounded box, shown as a temporary window of
// the desktop below a rectangle of the screen (a toolbar button, or a box that asks for one). It
// takes no clicks.
#ifndef YOL_JCAPTION_H
#define YOL_JCAPTION_H

#include <juce_gui_basics/juce_gui_basics.h>

class ToolbarCaptionComponent : public juce::Component {
 public:
  // The text in the system font at 14 points, bold; a disabled bubble is drawn in grey.
  ToolbarCaptionComponent(const juce::String &text, bool enabled);

  // Centred below the rectangle, 2 pixels under it, as wide as the text and 5 pixels more.
  void showBelowGlobalRect(int x, int y, int width, int height);
  void showBelow(juce::Component *component);
  // The rectangle of the last show.
  void getShowBelowLocation(int &x, int &y, int &width, int &height) const;
  const juce::String &getText() const { return text_; }

  void paint(juce::Graphics &g) override;

 private:
  juce::String text_;
  juce::Font font_;
  bool enabled_;
  juce::Rectangle<int> below_;
};

#endif
