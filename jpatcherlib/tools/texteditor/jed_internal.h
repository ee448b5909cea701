// Inside the text editor window: the toolkit components of its content and what the object's files
// share with its messages.
#ifndef YOL_JPATCHERLIB_TOOLS_TEXTEDITOR_JED_INTERNAL_H
#define YOL_JPATCHERLIB_TOOLS_TEXTEDITOR_JED_INTERNAL_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "yol/ext_filetype.h"
#include "yol/jed.h"
#include "yol/jfindbar.h"

// The text: multi-line with word wrap, Return a new line, Tab a character of width 4. It is its own
// listener: a change marks the window dirty, Escape hides the find bar. Command-V and Shift-Insert
// paste through the window's "paste"; Command-C and Command-X copy through the program's clipboard
// object too, so that the window's menu commands and its keys share one clipboard.
class JedTextEditor : public juce::TextEditor, public juce::TextEditor::Listener {
 public:
  explicit JedTextEditor(t_jed *x);
  ~JedTextEditor() override;

  bool keyPressed(const juce::KeyPress &key) override;
  void textEditorTextChanged(juce::TextEditor &) override;
  void textEditorReturnKeyPressed(juce::TextEditor &) override {}
  void textEditorEscapeKeyPressed(juce::TextEditor &) override;
  void textEditorFocusLost(juce::TextEditor &) override {}

  // Undo is possible once the text differs from the text last set whole (the toolkit keeps its
  // history to itself); redo after an undo that changed the text, until the next other change.
  bool canUndo() const { return getText() != baseline_; }
  bool canRedo() const { return redoable_; }
  // The toolkit's undo and redo, as Command-Z and Command-Shift-Z.
  void undoEdit();
  void redoEdit();
  // Replaces the whole text without a change notification; it becomes the undo baseline.
  void replaceText(const juce::String &text);

 private:
  t_jed *x_;
  juce::String baseline_, afterUndo_;
  bool redoable_ = false;
};

// The window's content: the find bar (hidden at first, the window its master) over the editor.
class JedFrameComponent : public juce::Component {
 public:
  explicit JedFrameComponent(t_jed *x);
  ~JedFrameComponent() override;

  // Shows or hides the find bar and lays out again.
  void setFindVisible(bool visible);
  FindComponent *getFindComponent() { return find_.get(); }
  JedTextEditor *getJedTextEditor() { return editor_.get(); }

  // The find bar at the top, 26 pixels high while shown; the editor below it.
  void resized() override;

  static constexpr int kFindHeight = 26;

 private:
  std::unique_ptr<FindComponent> find_;
  std::unique_ptr<JedTextEditor> editor_;
};

namespace jed {

// The file type of plain text.
constexpr t_fourcc kText = YOL_FOURCC('T', 'E', 'X', 'T');

// The most text a window takes from a file or a binbuf (4 MB unless a test sets another): beyond it
// the toolkit's editor takes too long to lay the text out, so the text is refused with a posted
// error.
constexpr t_atom_long kMaxTextBytes = 4 * 1024 * 1024;
// The limit in force (files, binbufs and pasted text).
t_atom_long max_text_bytes();

// The editor's text as UTF-8 in a new handle of its length + 1 (zero-terminated), and the length;
// null when there is no editor or no memory.
t_handle text_handle(t_jed *x, t_atom_long *length);
// Replaces the whole text without a change notification, or inserts at the caret as an edit:
// "utf-8" text is taken as it is, other encodings are converted first. 0, -1 without an editor or
// text, or the converter's error. With automatic on and no encoding, the text chooses "utf-8" when
// it is valid UTF-8, else "macroman".
t_yol_err put_text(t_jed *x, const char *text, t_symbol *encoding, bool replace, bool automatic);
// The selection to the program's clipboard (nothing when empty).
void copy_selection(t_jed *x);
// The clipboard's text at the caret (compressed patcher text expanded first); a text past the limit
// is refused with a posted error.
void paste(t_jed *x);
// Find next and previous of the find bar's text (ignoring case), wrapping around.
void find_next(t_jed *x);
void find_prev(t_jed *x);
// "saveto": the text to the owner's "edsave" or to the file; then named after it and not dirty.
// 0, or -1 (posted) when no memory for the text can be had or the file cannot be made or written;
// the window then keeps its name and its dirty mark.
t_atom_long saveto(t_jed *x, const char *name, short path);
// Sets filename, path and title ("filename" message).
void set_filename(t_jed *x, const char *name, short path);

}  // namespace jed

namespace jedtest {
// The window made last while it lives (the windows that the open calls make), else null.
t_jed *newest();
// The most text read from a file or a binbuf; 0 puts jed::kMaxTextBytes back.
void set_max_text_bytes(t_atom_long bytes);
}  // namespace jedtest

#endif
