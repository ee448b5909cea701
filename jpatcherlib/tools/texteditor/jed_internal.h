// Inside the text editor window: the toolkit components of its content and what the object's files
// share with its messages.
#ifndef YOL_JPATCHERLIB_TOOLS_TEXTEDITOR_JED_INTERNAL_H
#define YOL_JPATCHERLIB_TOOLS_TEXTEDITOR_JED_INTERNAL_H

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

#include "yol/jed.h"
#include "yol/jfindbar.h"

class JedTextEditor;

// The text up to jed::line_view_chars() characters: multi-line with word wrap, Return a new line, Tab a
// character of width 4. It is its own listener: a change marks the window dirty, Escape hides the
// find bar. The window's keys (paste, copy, cut, undo, redo) go through the window first.
class JedWrapEditor : public juce::TextEditor, public juce::TextEditor::Listener {
 public:
  explicit JedWrapEditor(JedTextEditor &owner);
  ~JedWrapEditor() override;

  bool keyPressed(const juce::KeyPress &key) override;
  void textEditorTextChanged(juce::TextEditor &) override;
  void textEditorReturnKeyPressed(juce::TextEditor &) override {}
  void textEditorEscapeKeyPressed(juce::TextEditor &) override;
  void textEditorFocusLost(juce::TextEditor &) override {}

  // Undo is possible once the text differs from the text last set whole (the toolkit keeps its
  // history to itself); redo while steps undone have not all been redone, until the next other change.
  bool canUndo() const { return getText() != baseline_; }
  bool canRedo() const { return undone_ > 0; }
  // The toolkit's undo (back) or redo, as Command-Z and Command-Shift-Z.
  void stepHistory(bool back);
  // Replaces the whole text without a change notification; it becomes the undo baseline.
  void replaceText(const juce::String &text);

 private:
  JedTextEditor &owner_;
  juce::String baseline_, afterUndo_;
  int undone_ = 0;  // steps undone that a redo can take again
};

// The document of a line view, made before the view that shows it and freed after it.
struct JedLineDocument {
  juce::CodeDocument doc_;
};

// A larger text: a document of lines of which the view lays out only those on screen, so that opening
// a long text, typing into it, scrolling and moving the caret never lay the whole text out. No word
// wrap (a long line scrolls sideways) and a monospaced font of the window's size and face. Return and
// Tab insert themselves, a change marks the window dirty, Escape hides the find bar; the window's keys
// and the view's pop-up menu copy, cut and paste through the window.
class JedLineView : private JedLineDocument, public juce::CodeEditorComponent, private juce::CodeDocument::Listener {
 public:
  explicit JedLineView(JedTextEditor &owner);
  ~JedLineView() override;

  bool keyPressed(const juce::KeyPress &key) override;
  bool copyToClipboard() override;
  bool cutToClipboard() override;
  bool pasteFromClipboard() override;
  void handleEscapeKey() override;
  // Tab is a character wherever the caret is.
  void handleTabKey() override { insertTextAtCaret("\t"); }

  juce::String getText() const { return doc_.getAllContent(); }
  // Replaces the whole text without a change notification and without undo history.
  void replaceText(const juce::String &text);
  bool canUndo() { return doc_.getUndoManager().canUndo(); }
  bool canRedo() { return doc_.getUndoManager().canRedo(); }

 private:
  void codeDocumentTextInserted(const juce::String &, int) override;
  void codeDocumentTextDeleted(int, int) override;

  JedTextEditor &owner_;
  bool quiet_ = false;  // while the text is replaced
};

// The window's text, in the word-wrapping editor until it grows past jed::line_view_chars() characters,
// then in a line view for as long as the window lives (the text, the caret and the selection carried
// over; what came before cannot be undone). Every operation acts on the one shown.
class JedTextEditor : public juce::Component {
 public:
  explicit JedTextEditor(t_jed *x);
  ~JedTextEditor() override;

  juce::String getText() const;
  int getTotalNumChars() const;
  // Replaces the whole text without a change notification; it becomes the undo baseline.
  void replaceText(const juce::String &text);
  // Replaces the selection by the text, as an edit.
  void insertTextAtCaret(const juce::String &text);
  juce::Range<int> getHighlightedRegion() const;
  void setHighlightedRegion(juce::Range<int> region);
  juce::String getHighlightedText() const;
  int getCaretPosition() const;
  void setCaretPosition(int at);
  // Selects the characters from at, the caret after them.
  void select(int at, int length);
  void moveCaretToEnd();
  void selectAll();
  bool isReadOnly() const;
  bool canUndo() const;
  bool canRedo() const;
  // Undo (back) or redo.
  void stepHistory(bool back);
  // The font of the whole text (the line view takes its size and face in a monospaced font).
  void setFont(const juce::Font &font);
  juce::Font getFont() const { return font_; }
  // True once the text shows in the line view.
  bool showsLines() const { return lines_ != nullptr; }
  // The editor shown.
  juce::Component &shown() const;

  // A key the editor shown has not had (a key from the window reaches it first).
  bool keyPressed(const juce::KeyPress &key) override;
  void resized() override;

  // What both editors share: the window's keys (true when the key was one), the change of the text
  // (the window made dirty) and Escape (the find bar hidden).
  bool windowKey(const juce::KeyPress &key);
  void textChanged();
  void escape();
  t_jed *window() const { return x_; }

 private:
  // The text from now on in a line view.
  void showLines();

  t_jed *x_;
  juce::Font font_;
  std::unique_ptr<JedWrapEditor> wrap_;  // shown until the line view is
  std::unique_ptr<JedLineView> lines_;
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

// The most characters the word-wrapping editor shows: it lays the whole text out when it opens and at
// every key (a fifth of a second a megabyte each time), so a longer text shows in a line view.
constexpr int kLineViewChars = 256 * 1024;
// The size in force.
int line_view_chars();

// The most text a window takes from a file or a binbuf (4 MB unless a test sets another): beyond it
// the text is refused with a posted error rather than held (the window holds it more than once: its
// lines, the undo history and the copy a save makes).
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
// The most characters the word-wrapping editor shows; 0 puts jed::kLineViewChars back.
void set_line_view_chars(int chars);
}  // namespace jedtest

#endif
