// What the patcher component tells a box component of its box's text, and the caption bubble that
// boxes show.
#include "yol/jbox_component.h"
#include "yol/jcaption.h"

void BoxComponent::notify_textmargins() {
  // dynamic_cast gives null both for no field and for a field of another kind, so either is passed
  // over.
  if (auto *field = dynamic_cast<ZoomableComponent *>(textField_)) field->updateComponentBounds();
}

void BoxComponent::textFieldChanged() {
  if (auto *field = dynamic_cast<TextfieldNotifications *>(textField_)) field->somethingChanged();
}

// The rectangle is in this component's coordinates; a width or height of 0 stands for the
// component's own.
void BoxComponent::showCaption(const juce::String &text, int x, int y, int width, int height) {
  if (width == 0) width = getWidth();
  if (height == 0) height = getHeight();
  const juce::Point<int> at = localPointToGlobal(juce::Point<int>(x, y));
  if (s_caption) {
    int cx, cy, cw, ch;
    // A caption already up for the same global rectangle and text is kept, so repeated calls do
    // not rebuild it.
    s_caption->getShowBelowLocation(cx, cy, cw, ch);
    if (juce::Rectangle<int>(cx, cy, cw, ch) == juce::Rectangle<int>(at.x, at.y, width, height) &&
        s_caption->getText() == text)
      return;
  }
  hideCaption();
  s_caption = new ToolbarCaptionComponent(text, true);
  s_caption->showBelowGlobalRect(at.x, at.y, width, height);
}

void BoxComponent::hideCaption() {
  delete s_caption;
  s_caption = nullptr;
}
