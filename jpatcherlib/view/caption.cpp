// The caption bubble below a rectangle of the screen.
#include "yol/jcaption.h"

#include "yol/jlookandfeel.h"
#include "yol/jpatcherlib_ui.h"

ToolbarCaptionComponent::ToolbarCaptionComponent(const juce::String &text, bool enabled)
    : text_(text), font_(yollookandfeel_systemfontfamily(), 14.0f, juce::Font::bold), enabled_(enabled) {
  setInterceptsMouseClicks(false, false);
}

void ToolbarCaptionComponent::showBelowGlobalRect(int x, int y, int width, int height) {
  below_ = {x, y, width, height};
  const int textWidth = font_.getStringWidth(text_);
  setBounds(x + width / 2 - textWidth / 2, y + height + 2, textWidth + 5,
            static_cast<int>(font_.getHeight() + 4));
  setVisible(true);
  // Without a display (as the program decided it at start-up) there is no desktop to show it on; it
  // keeps its place all the same.
  if (!isOnDesktop() && jpatcherlib_ui_hasdisplay())
    addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks |
                 juce::ComponentPeer::windowIgnoresKeyPresses);
}

void ToolbarCaptionComponent::showBelow(juce::Component *component) {
  if (!component) return;
  const juce::Rectangle<int> r = component->getScreenBounds();
  showBelowGlobalRect(r.getX(), r.getY(), r.getWidth(), r.getHeight());
}

void ToolbarCaptionComponent::getShowBelowLocation(int &x, int &y, int &width, int &height) const {
  x = below_.getX();
  y = below_.getY();
  width = below_.getWidth();
  height = below_.getHeight();
}

void ToolbarCaptionComponent::paint(juce::Graphics &g) {
  g.setColour(enabled_ ? juce::Colours::black.withAlpha(0.75f) : juce::Colours::grey.withAlpha(0.82f));
  g.fillRoundedRectangle(getLocalBounds().toFloat(), 4.0f);
  g.setColour(juce::Colours::white);
  g.setFont(font_);
  g.drawText(text_, getLocalBounds(), juce::Justification::centred, false);
}
