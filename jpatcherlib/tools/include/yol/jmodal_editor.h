// The modal text editor window: a resizable window with a heading, a multi-line editor and the
// buttons "OK" and "Cancel", placed below and right of an anchor component and following it when
// it (or the window it sits in) moves. The caller runs its modal loop and deletes it; while it is
// open the window object of the anchor's window refuses to close.
//
//   ModalEditorWindow w(boxComponent, text, "Script", true);  // Return confirms
//   if (jmodal_run(w) == 1) w.getEditorText(text);            // 1 "OK", 0 "Cancel"
#ifndef YOL_JMODAL_EDITOR_H
#define YOL_JMODAL_EDITOR_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ModalEditorWindow;

// The window's content. Layout for a size W x H: editor (21, 44, W - 43, H - 91), "OK"
// (W - 74, H - 36, 51, 18), "Cancel" (W - 133, H - 36, 51, 18), the heading (21, 17, its text's
// width + 7, 18); a black frame 1 pixel outside the editor. Return in the editor (when it does not
// start a new line) clicks "OK", Escape clicks "Cancel"; "OK" ends the window's modal loop with 1,
// "Cancel" with 0. A drag on the background moves the window.
class ModalEditorComponent : public juce::Component,
                             public juce::Button::Listener,
                             public juce::TextEditor::Listener {
 public:
  ModalEditorComponent(ModalEditorWindow *window, const juce::String &text, const juce::String &heading,
                       bool returnConfirms);
  ~ModalEditorComponent() override;

  void getText(juce::String &out) const;

  void textEditorReturnKeyPressed(juce::TextEditor &) override;
  void textEditorEscapeKeyPressed(juce::TextEditor &) override;
  void textEditorTextChanged(juce::TextEditor &) override {}
  void textEditorFocusLost(juce::TextEditor &) override {}
  void buttonClicked(juce::Button *button) override;

  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void paint(juce::Graphics &g) override;
  void resized() override;

  juce::TextEditor &getEditor() const { return *editor_; }
  juce::TextButton &getOKButton() const { return *ok_; }
  juce::TextButton &getCancelButton() const { return *cancel_; }
  juce::Label &getLabel() const { return *label_; }

 private:
  std::unique_ptr<juce::TextEditor> editor_;
  std::unique_ptr<juce::TextButton> ok_;
  std::unique_ptr<juce::TextButton> cancel_;
  std::unique_ptr<juce::Label> label_;
  ModalEditorWindow *window_;
  juce::Point<int> dragOrigin_;
};

class ModalEditorWindow : public juce::ResizableWindow, public juce::ComponentMovementWatcher {
 public:
  static constexpr int kWidth = 418;
  static constexpr int kHeight = 260;
  static constexpr int kOffset = 25;

  // Builds the window over the anchor (not null) and places it at the anchor's screen position +
  // (25, 25), pushed back inside the right and bottom edges of the work area of the display holding
  // the anchor's corner. On the desktop only when there is a display.
  ModalEditorWindow(juce::Component *anchor, const juce::String &text, const juce::String &heading,
                    bool returnConfirms);
  ~ModalEditorWindow() override;

  void getEditorText(juce::String &out) const;
  ModalEditorComponent *getEditorComponent() const { return content_; }

  // Where the window goes for an anchor at (x, y) in a work area (an empty area keeps it unclamped).
  static juce::Rectangle<int> placement(juce::Point<int> anchor, juce::Rectangle<int> workArea);

  // A move of the anchor moves the window along and brings it to the front; a resize alone does
  // nothing.
  void componentMovedOrResized(bool wasMoved, bool wasResized) override;
  void componentPeerChanged() override {}
  void componentVisibilityChanged() override {}
  // The toolkit's watcher reports only moves within the anchor's window: a move of that window
  // itself is caught here too.
  void componentMovedOrResized(juce::Component &moved, bool wasMoved, bool wasResized) override;
  using juce::ComponentMovementWatcher::componentVisibilityChanged;

 private:
  juce::Component::SafePointer<juce::Component> anchor_;
  ModalEditorComponent *content_;  // owned as the window's content
  juce::Point<int> anchorScreen_;  // where the anchor was last followed to
};

#endif
