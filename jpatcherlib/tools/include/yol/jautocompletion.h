// The object-name completion list: while the text of an object box is edited in place, a small
// list under the editor of the class names that begin with what has been typed. The list completes
// the text inline (the missing rest inserted and selected, so that typing on replaces it), follows
// the arrow keys, and shows the highlighted or hovered name's description in the Clue window. It
// knows nothing of classes: its owner (an object box) answers "autocompletion_query" (text, pointer
// to count, pointer to names), the names an array the list frees.
//
//   autocompletion_install();  // the text fields of boxes make their lists through it
//
// Main thread only; the query runs inside the key handler.
#ifndef YOL_JAUTOCOMPLETION_H
#define YOL_JAUTOCOMPLETION_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "yol/ext_object.h"
#include "yol/jtextfield_component.h"

class AutoCompletionComponent : public juce::Component,
                                public juce::ListBoxModel,
                                public juce::TextEditor::Listener,
                                public TextfieldCompletion {
 public:
  // Listens to the editor; no list until the first completion; wants no keyboard focus.
  AutoCompletionComponent(juce::TextEditor &editor, t_object *owner);
  ~AutoCompletionComponent() override;
  AutoCompletionComponent(const AutoCompletionComponent &) = delete;
  AutoCompletionComponent &operator=(const AutoCompletionComponent &) = delete;

  // ---- What the text field calls
  bool listBoxVisible() override { return listBox_ != nullptr; }
  // Deletes the list and takes the component off the desktop.
  void removeListBox() override;
  // Asks the owner for the names that begin with the editor's text and shows them, completing with
  // the first; an empty text or no names remove the list.
  void tryToComplete() override;
  // Every key the editor took: Backspace and Escape remove the list (Backspace also stops a polite
  // completion for the rest of the edit), Up and Down move in it, Left, Right, command keys and keys
  // without a character do nothing, any other key completes again.
  void notifyKeyPressed(const juce::KeyPress &key) override;
  // Up and Down while the list is shown (the editor does not see them then).
  bool keyPressed(const juce::KeyPress &key) override;
  void placeAt(juce::Point<int> screen) override;

  // ---- The component
  void mouseMove(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void paint(juce::Graphics &g) override;
  void resized() override;

  // ---- The editor
  void textEditorTextChanged(juce::TextEditor &) override {}
  void textEditorFocusLost(juce::TextEditor &) override;
  void textEditorReturnKeyPressed(juce::TextEditor &) override { removeListBox(); }
  void textEditorEscapeKeyPressed(juce::TextEditor &) override { removeListBox(); }

  // ---- The list
  int getNumRows() override { return static_cast<int>(count_); }
  void paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool selected) override;
  void listBoxItemClicked(int row, const juce::MouseEvent &) override;
  void listBoxItemDoubleClicked(int row, const juce::MouseEvent &) override;
  void selectedRowsChanged(int lastRowSelected) override;

  // ---- For the text field and tests
  juce::ListBox *getListBox() const { return listBox_.get(); }
  int getRowHeight() const;
  t_atom_long getCount() const { return count_; }
  t_symbol *getName(int row) const { return row >= 0 && row < count_ ? results_[row] : nullptr; }
  const juce::String &getPrefix() const { return prefix_; }
  bool hasBackspaced() const { return backspaced_ != 0; }

  // The list's width and its most rows shown at once (the rest scroll).
  static constexpr int kWidth = 200, kMaxRows = 7;

 private:
  void updateComponentBounds();
  // The editor's text completed with the name of that row, the completed part selected, the name's
  // description shown.
  void autocomplete(int row);
  // The name's description in the Clue window, or an empty Clue window.
  static void track(t_symbol *name);
  void hover(const juce::MouseEvent &e);
  void keepFocusInEditor();
  void freeResults();

  std::unique_ptr<juce::ListBox> listBox_;
  juce::TextEditor &editor_;
  t_object *owner_;
  juce::String prefix_;
  t_symbol **results_ = nullptr;
  t_atom_long count_ = 0;
  t_atom_long hoverRow_ = -1;
  juce::Font font_;
  t_atom_long backspaced_ = 0;
};

YOL_BEGIN_C
// The text fields' completion lists are made from here on (a start-up step of the tool windows).
void autocompletion_install(void);
YOL_END_C

#endif
