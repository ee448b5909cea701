// The modeless progress dialog: a small window that stays open while work goes on, with a
// read-only message, a progress bar and, when made with one, a "Cancel" button that calls the
// owner's function. It runs no modal loop: its owner makes it (it shows at once), updates it and
// deletes it. Main thread only; a worker hands its progress to the main thread.
//
//   ModelessProgressDialog d("Loading");
//   d.setCancelCallback(&stop_loading);     // the dialog stays open: the owner decides
//   d.setMessage("Reading the patcher…");
//   d.setProgress(0.5);                     // the bar reads it on its own refresh timer
#ifndef YOL_JPROGRESS_DIALOG_H
#define YOL_JPROGRESS_DIALOG_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The dialog's content. Layout for a size W x H: message (50, 10, W - 100, H - 75), bar
// (25, H - 60, W - 50, 20), "Cancel" when there is one (W - 100, H - 30, 50, 18).
class ModelessProgressComponent : public juce::Component, public juce::Button::Listener {
 public:
  explicit ModelessProgressComponent(bool withCancelButton);
  ~ModelessProgressComponent() override;

  void setProgress(double value) { progress_ = value; }
  double getProgress() const { return progress_; }
  void setMessage(const juce::String &text);
  void setCancelCallback(void (*fn)()) { cancelCallback_ = fn; }

  void buttonClicked(juce::Button *button) override;
  void resized() override;

  juce::TextEditor &getMessage() const { return *message_; }
  juce::ProgressBar &getProgressBar() const { return *progressBar_; }
  juce::TextButton *getCancelButton() const { return cancelButton_.get(); }  // null when made without

 private:
  std::unique_ptr<juce::TextEditor> message_;
  std::unique_ptr<juce::ProgressBar> progressBar_;
  std::unique_ptr<juce::TextButton> cancelButton_;
  double progress_ = 0.0;
  void (*cancelCallback_)() = nullptr;
};

// At (150, 150, 480, 120) with the title, a native title bar and a drop shadow, not resizable; on
// the desktop when there is a display.
class ModelessProgressDialog : public juce::ResizableWindow {
 public:
  explicit ModelessProgressDialog(const juce::String &title, bool withCancelButton = true);
  ~ModelessProgressDialog() override;

  void setProgress(double value);
  void setMessage(const juce::String &text);
  void setCancelCallback(void (*fn)());

  ModelessProgressComponent *getProgressComponent() const;
};

#endif
