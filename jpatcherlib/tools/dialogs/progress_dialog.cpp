// The modeless progress dialog and its content.
#include "yol/jprogress_dialog.h"

#include "yol/jpatcherlib_ui.h"

namespace {

// Shows a message, a progress bar and, on request, a Cancel button in a window that runs no modal
// loop, so the caller carries on working and feeds it. The dialog owns its content component and
// passes progress, message and cancel callback on to it.
const juce::Colour kBackground{0xffeeeeee};
const juce::Colour kMessageText{0xff444444};
const juce::Colour kBar{0xff7690aa};

}  // namespace

ModelessProgressComponent::ModelessProgressComponent(bool withCancelButton) {
  message_ = std::make_unique<juce::TextEditor>();
  message_->setReadOnly(true);
  message_->setMultiLine(true, true);
  message_->setCaretVisible(false);
  message_->setColour(juce::TextEditor::backgroundColourId, kBackground);
  message_->setColour(juce::TextEditor::textColourId, kMessageText);
  addAndMakeVisible(*message_);

  // The bar keeps a reference to progress_ and polls it on a timer, so a new value only has to be
  // stored there.
  progressBar_ = std::make_unique<juce::ProgressBar>(progress_);
  progressBar_->setColour(juce::ProgressBar::foregroundColourId, kBar);
  addAndMakeVisible(*progressBar_);

  if (withCancelButton) {
    cancelButton_ = std::make_unique<juce::TextButton>("Cancel");
    cancelButton_->addListener(this);
    addAndMakeVisible(*cancelButton_);
  }
}

ModelessProgressComponent::~ModelessProgressComponent() {
  // The button exists only when the constructor was asked for it.
  if (cancelButton_) cancelButton_->removeListener(this);
}

void ModelessProgressComponent::setMessage(const juce::String &text) { message_->setText(text, false); }

void ModelessProgressComponent::buttonClicked(juce::Button *button) {
  // Cancel only calls the callback, if one is set; the window stays open until its owner closes
  // it.
  if (button && button->getName() == "Cancel" && cancelCallback_) cancelCallback_();
}

void ModelessProgressComponent::resized() {
  const int w = getWidth(), h = getHeight();
  // At 480 by 120 the message takes 380 by 45 pixels, the bar starts at y 60 and the button at y
  // 90.
  message_->setBounds(50, 10, w - 100, h - 75);
  progressBar_->setBounds(25, h - 60, w - 50, 20);
  if (cancelButton_) cancelButton_->setBounds(w - 100, h - 30, 50, 18);
}

ModelessProgressDialog::ModelessProgressDialog(const juce::String &title, bool withCancelButton)
    : juce::ResizableWindow(title, kBackground, false) {
  setUsingNativeTitleBar(true);
  setDropShadowEnabled(true);
  setResizable(false, false);
  setContentOwned(new ModelessProgressComponent(withCancelButton), false);
  setBounds(150, 150, 480, 120);
  if (jpatcherlib_ui_hasdisplay()) addToDesktop(getDesktopWindowStyleFlags());
  setVisible(true);
}

ModelessProgressDialog::~ModelessProgressDialog() = default;

ModelessProgressComponent *ModelessProgressDialog::getProgressComponent() const {
  // Gives null when the content is missing or of another type, and the setters below then do
  // nothing.
  return dynamic_cast<ModelessProgressComponent *>(getContentComponent());
}

void ModelessProgressDialog::setProgress(double value) {
  if (ModelessProgressComponent *c = getProgressComponent()) c->setProgress(value);
}
void ModelessProgressDialog::setMessage(const juce::String &text) {
  if (ModelessProgressComponent *c = getProgressComponent()) c->setMessage(text);
}
void ModelessProgressDialog::setCancelCallback(void (*fn)()) {
  if (ModelessProgressComponent *c = getProgressComponent()) c->setCancelCallback(fn);
}
