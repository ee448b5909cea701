// The toolkit's text calls routed through the native glyph arrangement: the system's components
// call these in place of the graphics context's text calls and the font's string widths. With
// native text rendering off (the default) each gives the toolkit's own result; with it on, text is
// measured and drawn natively where the target allows it.
//
// YolTextEditor is the toolkit's text editor with four more listener callbacks, after a cut, a
// paste, an undo and a redo made through it, each delivered after the text-changed callback.
#ifndef YOL_JUCE_TOOLKITTEXT_H
#define YOL_JUCE_TOOLKITTEXT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace yol {

// ---- The graphics context's text calls, in its current font and colour ----------------------------------
// Nothing when the text is empty or starts at or beyond the clip's right edge.
void drawSingleLineText(juce::Graphics &g, const juce::String &text, int startX, int baselineY);
// Wrapped at maximumLineWidth, left aligned; the same conditions.
void drawMultiLineText(juce::Graphics &g, const juce::String &text, int startX, int baselineY,
                       int maximumLineWidth);
// One line from the origin, under the transform.
void drawTextAsPath(juce::Graphics &g, const juce::String &text, const juce::AffineTransform &transform);
// One line cut to the width (with an ellipsis when asked), placed in the box by the justification;
// nothing when the clip does not meet the box. A width too small for the first character leaves the
// text whole.
void drawText(juce::Graphics &g, const juce::String &text, int x, int y, int width, int height,
              juce::Justification justification, bool useEllipsesIfTooBig);
// Fitted into the box; nothing when the box is empty or outside the clip.
void drawFittedText(juce::Graphics &g, const juce::String &text, int x, int y, int width, int height,
                    juce::Justification justification, int maximumNumberOfLines,
                    float minimumHorizontalScale = 0.f);

// ---- String widths --------------------------------------------------------------------------------------
// Native when native rendering is on and the toolkit's measurement is not asked for (pass true
// where the text will be drawn by the toolkit itself); 0 for an empty text.
float getStringWidthFloat(const juce::Font &font, const juce::String &text,
                          bool useToolkitMeasurement = false);
// The same, rounded to the nearest integer.
int getStringWidth(const juce::Font &font, const juce::String &text, bool useToolkitMeasurement = false);

// ---- The text editor --------------------------------------------------------------------------------------
class YolTextEditor : public juce::TextEditor {
 public:
  // The command messages of the four callbacks (the toolkit's own are 0x10003001 to 0x10003004).
  enum {
    textCutMessageId = 0x10003005,
    textPastedMessageId = 0x10003006,
    textUndoneMessageId = 0x10003007,
    textRedoneMessageId = 0x10003008
  };

  class Listener : public juce::TextEditor::Listener {
   public:
    // After the selection was removed through the editor's cut (command-X, the popup menu's Cut or
    // Delete, cutNotifying); not after deleting with the backspace or delete key.
    virtual void textEditorTextCut(juce::TextEditor &) {}
    // After the clipboard's text, when not empty, was inserted.
    virtual void textEditorTextPasted(juce::TextEditor &) {}
    // After an undo or redo that changed something.
    virtual void textEditorTextUndone(juce::TextEditor &) {}
    virtual void textEditorTextRedone(juce::TextEditor &) {}
  };

  explicit YolTextEditor(const juce::String &componentName = juce::String());
  ~YolTextEditor() override;

  // The listener gets the toolkit's callbacks and the four more; the latter from the listener
  // added last to the first, stopping when a callback deletes the editor.
  void addListener(Listener *listener);
  void removeListener(Listener *listener);

  // The editing commands with their callbacks (the system's own cut commands call these).
  void cutNotifying();     // copies the selection to the clipboard and removes it
  void deleteNotifying();  // removes the selection
  void pasteNotifying();
  bool undoNotifying();
  bool redoNotifying();

  bool keyPressed(const juce::KeyPress &key) override;
  void performPopupMenuAction(int menuItemID) override;

  // Posts one of the four messages; on delivery (later, on the message thread) the listeners get
  // its callback.
  void postEditMessage(int commandId);
  void handleEditMessage(int commandId);

 private:
  void removeSelectionNotifying(bool toClipboard);
  std::vector<Listener *> listeners_;
};

}  // namespace yol

#endif
