// The message bar of a patcher window.
#include "yol/jmessagebar.h"

#include "yol/jlookandfeel.h"
#include "yol/jui_callback.h"
#include "yol/juce_nativetext.h"

namespace {

// Draws a one-line message with an optional underlined title and a round clear button, and tells
// listeners about clicks. setMessage opens the bar for a text and folds it to height 0 for an
// empty one. A click on the text is reported on the press, one on the button only when the mouse
// is released over it. The bar does not clear the message itself; that is left to the listeners.
constexpr int kTitleX = 10;
constexpr int kPlainMessageX = 16;
constexpr int kColonBoxWidth = 100;
constexpr int kAfterColon = 6;

}  // namespace

// Starts with height 0, so nothing shows before the first message.
MessageBarComponent::MessageBarComponent() : font_(yol::makeFont(yollookandfeel_systemfontfamily(), false, false, 14.0f)) {
  setBounds(0, 0, 0, 0);
}

void MessageBarComponent::setMessage(const juce::String &title, const juce::String &message) {
  title_ = title;
  message_ = message;
  if (message_.isEmpty()) {
    if (getHeight() > 0) setSize(getWidth(), 0);
  } else if (getHeight() != shownHeight_) {
    setSize(getWidth(), shownHeight_);
  }
  repaint();
}

void MessageBarComponent::addListener(MessageBarComponentListener *listener) {
  // A listener added twice is still told once.
  if (listener) listeners_.addIfNotAlreadyThere(listener);
}

void MessageBarComponent::removeListener(MessageBarComponentListener *listener) { listeners_.removeAllInstancesOf(listener); }

// The button's area is a square as wide as the bar is high: at 400 by 24 it takes x from 376 to
// 399.
bool MessageBarComponent::inClearButton(juce::Point<int> p) const {
  const int w = getWidth(), h = getHeight();
  return p.y >= 0 && p.y < h && p.x >= w - h && p.x < w;
}

// From the last added to the first, each only while it is still registered: a listener may remove
// itself or others meanwhile (one added meanwhile is told next time), or delete the bar.
template <class F>
void MessageBarComponent::tellListeners(F f) {
  const juce::Array<MessageBarComponentListener *> told = listeners_;
  const juce::Component::SafePointer<MessageBarComponent> alive(this);
  // alive is tested first, because listeners_ is gone once a listener has deleted the bar.
  for (int i = told.size(); --i >= 0 && alive;)
    if (listeners_.contains(told.getUnchecked(i))) f(told.getUnchecked(i));
}

void MessageBarComponent::mouseDown(const juce::MouseEvent &e) {
  if (inClearButton(e.getPosition())) {
    // Only arms the button; mouseUp decides.
    pressed_ = highlighted_ = true;
    repaint();
    return;
  }
  jui_callback([&] { tellListeners([this](MessageBarComponentListener *l) { l->messageBarClicked(this); }); });
}

void MessageBarComponent::mouseDrag(const juce::MouseEvent &e) {
  if (!pressed_) return;
  const bool inside = inClearButton(e.getPosition());
  // Repaints only when the pointer crosses the button's edge.
  if (inside == highlighted_) return;
  highlighted_ = inside;
  repaint();
}

void MessageBarComponent::mouseUp(const juce::MouseEvent &) {
  if (!pressed_) return;
  // The state is reset before the listeners are told, since one of them may delete the bar.
  pressed_ = false;
  repaint();
  if (highlighted_) {
    highlighted_ = false;
    jui_callback(
        [&] { tellListeners([this](MessageBarComponentListener *l) { l->messageBarClearButtonClicked(this); }); });
  }
}

// With a title 50 pixels wide and a colon of 4 the message starts at 10 + 50 + 4 + 6 = 70.
int MessageBarComponent::getMessageX() const {
  if (title_.isEmpty()) return kPlainMessageX;
  return kTitleX + font_.getStringWidth(title_) + font_.getStringWidth(":") + kAfterColon;
}

void MessageBarComponent::paint(juce::Graphics &g) {
  const int w = getWidth(), h = getHeight();
  g.fillAll(juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::TooltipWindow::backgroundColourId));

  g.setColour(juce::Colours::black);
  if (title_.isNotEmpty()) {
    juce::Font underlined = font_;
    underlined.setUnderline(true);
    g.setFont(underlined);
    g.drawText(title_, kTitleX, 0, w - h, h, juce::Justification::centredLeft, true);
    g.setFont(font_);
    g.drawText(":", kTitleX + font_.getStringWidth(title_), 0, kColonBoxWidth, h, juce::Justification::centredLeft,
               false);
  }
  g.setFont(font_);
  // The text ends where the clear button begins.
  const int x = getMessageX();
  g.drawText(message_, x, 0, w - h - x, h, juce::Justification::centredLeft, true);

  // Centres the 12 pixel disc in the button's square: at 400 by 24, by is 6 and bx 382. While
  // pressed it moves one pixel right and down.
  const int by = h / 2 - 6;
  const int bx = w - by - 12 + (highlighted_ ? 1 : 0);
  const float cy = static_cast<float>(by + (highlighted_ ? 1 : 0)), cx = static_cast<float>(bx);
  g.setColour(juce::Colours::grey);
  g.fillEllipse(cx, cy, 12.0f, 12.0f);
  g.setColour(juce::Colours::white.withAlpha(0.8f));
  g.drawLine(cx + 3, cy + 3, cx + 9, cy + 9, 1.5f);
  g.drawLine(cx + 3, cy + 9, cx + 9, cy + 3, 1.5f);

  g.setColour(juce::Colours::darkgrey);
  g.drawHorizontalLine(h - 1, 0.0f, static_cast<float>(w));
}
