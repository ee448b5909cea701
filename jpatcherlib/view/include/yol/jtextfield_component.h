// In-place text editing of a box: the text field component, a child of the box component over the
// box's text, and the toolkit text editor it makes while the text is edited.
//
// While the text is not edited the component only lets the box's text field object paint the text
// ("paint" with the view). Editing begins with BoxComponent::beginEdit: the component makes a
// TextfieldTextEditor over the text, set up from the text field's attributes and the box's font; each
// change of the text reaches the box (BoxComponent::textfieldComponentNotifyTextChanged), which grows
// object, message and comment boxes as they are typed into. BoxComponent::endEdit destroys the editor
// and hands a changed text to the patcher's editing controller as one undoable step (object boxes are
// made again from their new text), or to the box's "enter" for boxes without undo support. An edit
// that changed nothing sends nothing.
#ifndef YOL_JTEXTFIELD_COMPONENT_H
#define YOL_JTEXTFIELD_COMPONENT_H

#include <functional>
#include <memory>

#include "yol/jbox_component.h"
#include "yol/juce_toolkittext.h"

class TextfieldComponent;

// The completion list shown under an object box's editor while an object name is typed. Made through
// the factory that the list's own code installs (TextfieldComponent::setCompletionFactory); without
// one an edit has no list.
class TextfieldCompletion {
 public:
  virtual ~TextfieldCompletion() = default;
  // Shown on the screen now.
  virtual bool listBoxVisible() = 0;
  virtual void removeListBox() = 0;
  // Completes the typed text now.
  virtual void tryToComplete() = 0;
  // A key the editor took (every key but tab).
  virtual void notifyKeyPressed(const juce::KeyPress &key) = 0;
  // Up and down arrows while the list is visible.
  virtual bool keyPressed(const juce::KeyPress &key) = 0;
  // Puts the list at a screen point (the editor's bottom-left, 4 pixels lower).
  virtual void placeAt(juce::Point<int> screen) = 0;
};
// (editor, the box's completion list object) -> a list, or null.
using TextfieldCompletionFactory =
    std::function<std::unique_ptr<TextfieldCompletion>(juce::TextEditor &editor, t_object *list)>;

// The system's text editor over the text while it is edited (it reports cut, paste, undo and redo
// to its listener, the text field component). The clipboard keys go through the program's clipboard
// store.
class TextfieldTextEditor : public yol::YolTextEditor {
 public:
  TextfieldTextEditor(BoxComponent *box, TextfieldComponent *field);

  // Also tells the box object which character the caret is at ("mousedownonchar").
  void mouseDown(const juce::MouseEvent &e) override;
  // The completion list, the object's "keyfilter", then Return and Tab, which end the edit unless
  // the text field wants them (Shift-Return swaps whether Return is wanted), else the toolkit editor.
  bool keyPressed(const juce::KeyPress &key) override;
  // The editor's own handling of a key (no filter, nothing ends the edit).
  bool editKey(const juce::KeyPress &key);

  // The selection to the clipboard store; cut also deletes it. Paste inserts the store's text. Cut
  // and paste are reported.
  void copySelection();
  void cutSelection();
  void pasteText();

  // The whole text selected, the caret at its end (the toolkit's selectAll leaves it at the start).
  void selectWhole();

  // Whether undo would take something back (the text differs from the text the edit began with),
  // and whether something undone could be redone (an undo since the last change by typing). The
  // toolkit keeps its own history unread.
  bool canUndo() const;
  bool canRedo() const { return redoable_; }

 private:
  // The key ended the edit: Return re-selects the box (found again by its moniker) in an unlocked view.
  void endByKey(bool returnKey);

  BoxComponent *box_;
  TextfieldComponent *field_;
  bool redoable_ = false;
};

class TextfieldComponent : public ZoomableComponent,
                           public yol::YolTextEditor::Listener,
                           public TextfieldNotifications {
 public:
  // Placed over the box's text; not editing.
  explicit TextfieldComponent(BoxComponent *box);
  // An open editor goes without its text being entered.
  ~TextfieldComponent() override;
  TextfieldComponent(const TextfieldComponent &) = delete;
  TextfieldComponent &operator=(const TextfieldComponent &) = delete;

  BoxComponent *getBoxComponent() const { return box_; }
  t_object *getTextField() const;
  TextfieldTextEditor *getEditor() const { return editor_.get(); }
  TextfieldCompletion *getCompletion() const { return completion_.get(); }
  // Changes are recorded through the patcher's editing controller (object, message and comment boxes).
  void setUndoSupport(bool flag) { undoSupport_ = flag; }
  bool getUndoSupport() const { return undoSupport_; }
  bool hasTextEntryBegun() const { return textEntryBegun_; }
  const juce::String &getStartText() const { return startText_; }

  // ---- Place and painting
  // The box component's canvas rectangle less the margin 3 and the text margins.
  void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;
  using ZoomableComponent::paint;
  // The text field's "paint" while the text is not edited (and the field is not made invisible).
  void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;
  void resized() override;

  // ---- Editing
  // Makes the editor (or gives an existing one the focus); a key other than Return is its first key.
  void beginEdit(const juce::KeyPress *key);
  // Destroys the editor; a changed text is entered.
  void endEdit();
  // Destroys the editor without entering anything.
  void discardEdit();
  // While the editor is being destroyed (the focus it had moves on meanwhile).
  bool isClosing() const { return closing_; }
  // While editing: the parameters, bounds, font and text taken again.
  void somethingChanged() override;
  // Hands the box the editor's text when it has not had it yet (the editor reports its changes
  // later, through the message queue).
  void forwardUnreportedText();
  // The character index under a point of this component; 0 when not editing.
  int getTextIndexAt(int x, int y);
  // Clicks reach the component while editing, and in a locked view when the field edits on click.
  void updateMouseInterception();

  // ---- What the editor reports
  void textEditorTextChanged(juce::TextEditor &) override;
  void textEditorReturnKeyPressed(juce::TextEditor &) override;
  void textEditorEscapeKeyPressed(juce::TextEditor &) override {}
  void textEditorFocusLost(juce::TextEditor &) override {}
  // Each calls the box object's "textchangedfrommenu" (box) when it has one.
  void textEditorTextCut(juce::TextEditor &) override { textChangedFromMenu(); }
  void textEditorTextPasted(juce::TextEditor &) override { textChangedFromMenu(); }
  void textEditorTextUndone(juce::TextEditor &) override { textChangedFromMenu(); }
  void textEditorTextRedone(juce::TextEditor &) override { textChangedFromMenu(); }

  // ---- Clicks: a press begins editing when the field edits on click; press, drags and release
  // then go to the editor. A click (no drag) that began the edit selects all with "selectallonedit".
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;

  // The completion list's maker (null: none). One for the program.
  static void setCompletionFactory(TextfieldCompletionFactory factory);

 private:
  void applyParameters();
  void applyFont();
  // The text field's text ("getptr_forview" with the view, or 0 when taken again), set without
  // notification when it differs; false without a text field.
  bool applyText(bool forView);
  // The entry begun (once per edit), and the editor's text handed to the box.
  void beginTextEntry();
  void forwardText();
  void textChangedFromMenu();

  BoxComponent *box_;
  std::unique_ptr<TextfieldTextEditor> editor_;
  std::unique_ptr<TextfieldCompletion> completion_;
  juce::String startText_;  // the editor's text when editing began
  // The text the box last had from the editor, or the field's text the editor last took.
  juce::String forwardedText_;
  bool textEntryBegun_ = false;
  bool undoSupport_ = false;
  bool beganByClick_ = false;
  bool closing_ = false;
};

#endif
