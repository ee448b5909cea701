// The text editor window's content (the editor and the frame with its find bar) and what is done to
// its text: setting and inserting text in an encoding, the clipboard and the find.
#include <algorithm>
#include <cstring>

#include "obj/charset_internal.h"
#include "tools/texteditor/jed_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_charset.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jclipboard.h"
#include "yol/jui_callback.h"

namespace {

using K = juce::KeyPress;
using juce::ModifierKeys;

t_symbol *utf8() {
  static t_symbol *const s = gensym("utf-8");
  return s;
}

t_symbol *dirty() {
  static t_symbol *const s = gensym("dirty");
  return s;
}

t_object *obj(t_jed *x) { return &x->ob; }

// The program's clipboard object, freed when the holder goes.
struct Clipboard {
  // object_new may hand back null, so whoever makes a holder tests cb before sending it a message.
  Clipboard() : cb(static_cast<t_object *>(object_new(CLASS_NOBOX, gensym("clipboard")))) {}
  ~Clipboard() {
    if (cb) object_free(cb);
  }
  // Copying is forbidden because two holders of one object would both free it.
  Clipboard(const Clipboard &) = delete;
  Clipboard &operator=(const Clipboard &) = delete;
  t_object *cb;
};

// Selects a match and leaves the caret at its end. Focus moves to the editor only while it is on
// screen, since a component that isn't showing can't take the keyboard.
void select_found(t_jed *x, int at, int length) {
  JedTextEditor &e = *x->editor;
  e.select(at, length);
  if (e.isShowing()) e.shown().grabKeyboardFocus();
}

// The find bar's text, empty without a frame.
juce::String find_text(t_jed *x) {
  FindComponent *f = x->frame ? x->frame->getFindComponent() : nullptr;
  return f ? f->getFindText() : juce::String();
}

// The length, in characters, beyond which a text moves from the wrapping editor to the line view.
// jedtest::set_line_view_chars changes it; zero or a negative number puts the default back.
int s_lineviewchars = jed::kLineViewChars;

}  // namespace

// ---- The word-wrapping editor ------------------------------------------------------------------------

JedWrapEditor::JedWrapEditor(JedTextEditor &owner)
    : juce::TextEditor(juce::String(), static_cast<juce::juce_wchar>(0)), owner_(owner) {
  setMultiLine(true, true);
  setReturnKeyStartsNewLine(true);
  setTabKeyUsedAsCharacter(true);
  setScrollbarsShown(true);
  addListener(this);
}

JedWrapEditor::~JedWrapEditor() { removeListener(this); }

// The window's keys are tried first. Undo and redo must go through windowKey to stepHistory,
// because steps the toolkit took on its own would not be counted in undone_.
bool JedWrapEditor::keyPressed(const juce::KeyPress &key) {
  return owner_.windowKey(key) || juce::TextEditor::keyPressed(key);
}

// undone_ is the number of steps that a redo can still take: two undos and one redo leave 1. A
// refused step changes nothing, and the count does not go below zero.
void JedWrapEditor::stepHistory(bool back) {
  // The toolkit answers whether it took a step; each undo it takes, one redo takes again.
  if (back ? undo() : redo()) undone_ += back ? 1 : -1;
  if (undone_ < 0) undone_ = 0;
  // Kept for textEditorTextChanged, which tells by it whether a later notification belongs to this
  // step or to a new edit.
  afterUndo_ = getText();
}

// Puts in a whole new text without a change notification, so that loading a text does not mark the
// window dirty. Undo steps counted for the old text no longer apply, so the count starts again at
// zero.
void JedWrapEditor::replaceText(const juce::String &text) {
  setText(text, false);
  baseline_ = text;
  undone_ = 0;
}

void JedWrapEditor::textEditorTextChanged(juce::TextEditor &) {
  // The notification comes later than the change: one that shows the text an undo or redo left
  // keeps the redo. (The whole text is compared only while a redo is possible: typing into a long
  // text copies nothing.)
  if (undone_ > 0 && getText() != afterUndo_) undone_ = 0;
  owner_.textChanged();
}

void JedWrapEditor::textEditorEscapeKeyPressed(juce::TextEditor &) { owner_.escape(); }

// ---- The line view ----------------------------------------------------------------------------------

JedLineView::JedLineView(JedTextEditor &owner) : juce::CodeEditorComponent(doc_, nullptr), owner_(owner) {
  // A typed return then puts in one character instead of the toolkit's default pair, as in the
  // wrapping editor.
  doc_.setNewLineCharacters("\n");
  setLineNumbersShown(false);
  setTabSize(4, false);
  doc_.addListener(this);
}

JedLineView::~JedLineView() { doc_.removeListener(this); }

bool JedLineView::keyPressed(const juce::KeyPress &key) {
  return owner_.windowKey(key) || juce::CodeEditorComponent::keyPressed(key);
}

// Stands in for the toolkit's own copy, so that the text goes through the program's clipboard
// object. With nothing selected copy_selection leaves the clipboard as it is.
bool JedLineView::copyToClipboard() {
  jui_callback([&] { jed::copy_selection(owner_.window()); });
  return true;
}

// The copy has to come first, because inserting the empty string removes the selection. In a
// read-only text a cut is just a copy.
bool JedLineView::cutToClipboard() {
  copyToClipboard();
  if (!isReadOnly()) insertTextAtCaret(juce::String());
  return true;
}

// The paste goes to the window object as a message, the same way as windowKey sends it, and is not
// done on the document here.
bool JedLineView::pasteFromClipboard() {
  t_jed *x = owner_.window();
  jui_callback([&] {
    t_atom rv;
    object_method_typed(obj(x), gensym("paste"), 0, nullptr, &rv);
  });
  return true;
}

void JedLineView::handleEscapeKey() {
  juce::CodeEditorComponent::handleEscapeKey();
  owner_.escape();
}

// Replacing the content makes the document report a deletion and an insertion. While quiet_ is set
// these are not passed on, so a text put in by the program does not mark the window dirty. The
// history is cleared so that an undo cannot bring back the text that was there before.
void JedLineView::replaceText(const juce::String &text) {
  const juce::ScopedValueSetter<bool> quiet(quiet_, true);
  doc_.replaceAllContent(text);
  doc_.clearUndoHistory();
}

void JedLineView::codeDocumentTextInserted(const juce::String &, int) {
  if (!quiet_) owner_.textChanged();
}

void JedLineView::codeDocumentTextDeleted(int, int) {
  if (!quiet_) owner_.textChanged();
}

// ---- The window's text ------------------------------------------------------------------------------

JedTextEditor::JedTextEditor(t_jed *x) : x_(x), wrap_(std::make_unique<JedWrapEditor>(*this)) {
  // The font is kept apart from the editors, so that a line view made later can take its height
  // and style from it.
  font_ = wrap_->getFont();
  addAndMakeVisible(*wrap_);
}

JedTextEditor::~JedTextEditor() { removeAllChildren(); }

// Once lines_ is set the line view is the editor shown, and the other methods choose by the same
// test. Nothing here goes back to the wrapping editor, even when a short text follows.
juce::Component &JedTextEditor::shown() const {
  if (lines_) return *lines_;
  return *wrap_;
}

juce::String JedTextEditor::getText() const { return lines_ ? lines_->getText() : wrap_->getText(); }
int JedTextEditor::getTotalNumChars() const { return lines_ ? lines_->getTotalNumChars() : wrap_->getTotalNumChars(); }

// A text of exactly the limit stays in the wrapping editor; one character more moves to the line
// view. The move is made before the text goes in, so that the wrapping editor never has to lay out
// the long text.
void JedTextEditor::replaceText(const juce::String &text) {
  if (!lines_ && text.length() > jed::line_view_chars()) showLines();
  if (lines_)
    lines_->replaceText(text);
  else
    wrap_->replaceText(text);
}

void JedTextEditor::insertTextAtCaret(const juce::String &text) {
  // The length is reckoned as it will be after the insertion, which replaces the selection. With a
  // limit of 1000, 900 characters with 50 of them selected take 150 more (1000) and stay; 151 more
  // cause the move. showLines carries the selection over, so the insertion still replaces it.
  if (!lines_ && getTotalNumChars() - getHighlightedRegion().getLength() + text.length() > jed::line_view_chars())
    showLines();
  if (lines_) {
    lines_->getDocument().newTransaction();  // an edit of its own: one undo takes it back
    lines_->insertTextAtCaret(text);
  } else {
    wrap_->insertTextAtCaret(text);
  }
}

juce::Range<int> JedTextEditor::getHighlightedRegion() const {
  return lines_ ? lines_->getHighlightedRegion() : wrap_->getHighlightedRegion();
}

void JedTextEditor::setHighlightedRegion(juce::Range<int> region) {
  if (lines_)
    lines_->setHighlightedRegion(region);
  else
    wrap_->setHighlightedRegion(region);
}

juce::String JedTextEditor::getHighlightedText() const {
  return lines_ ? lines_->getTextInRange(lines_->getHighlightedRegion()) : wrap_->getHighlightedText();
}

int JedTextEditor::getCaretPosition() const { return lines_ ? lines_->getCaretPosition() : wrap_->getCaretPosition(); }

void JedTextEditor::setCaretPosition(int at) {
  if (lines_)
    lines_->moveCaretTo(juce::CodeDocument::Position(lines_->getDocument(), at), false);
  else
    wrap_->setCaretPosition(at);
}

void JedTextEditor::select(int at, int length) {
  if (lines_) {
    juce::CodeDocument &d = lines_->getDocument();
    // The second position is where the caret ends up, so the next search starts after the match
    // here too.
    lines_->selectRegion(juce::CodeDocument::Position(d, at), juce::CodeDocument::Position(d, at + length));
    return;
  }
  // From an empty selection at its start the toolkit leaves the caret at the selection's end (from
  // one at its end, at its start), so that the next search starts after it.
  wrap_->setCaretPosition(at);
  wrap_->setHighlightedRegion({at, at + length});
}

void JedTextEditor::moveCaretToEnd() {
  if (lines_)
    lines_->moveCaretToEnd(false);
  else
    wrap_->moveCaretToEnd();
}

void JedTextEditor::selectAll() {
  if (lines_)
    lines_->selectAll();
  else
    wrap_->selectAll();
}

bool JedTextEditor::isReadOnly() const { return lines_ ? lines_->isReadOnly() : wrap_->isReadOnly(); }
bool JedTextEditor::canUndo() const { return lines_ ? lines_->canUndo() : wrap_->canUndo(); }
bool JedTextEditor::canRedo() const { return lines_ ? lines_->canRedo() : wrap_->canRedo(); }

void JedTextEditor::stepHistory(bool back) {
  if (!lines_)
    wrap_->stepHistory(back);
  else if (back)
    lines_->undo();
  else
    lines_->redo();
}

// The line view takes only the height and the style and keeps a monospaced face, while font_ holds
// the font as given. In the wrapping editor setFont alone reaches just the text inserted later,
// hence the second call for the text already there.
void JedTextEditor::setFont(const juce::Font &font) {
  font_ = font;
  if (lines_) {
    lines_->setFont(juce::Font(juce::Font::getDefaultMonospacedFontName(), font.getHeight(), font.getStyleFlags()));
    return;
  }
  wrap_->setFont(font);
  wrap_->applyFontToAllText(font, true);
}

bool JedTextEditor::keyPressed(const juce::KeyPress &key) {
  // A key from the window reaches the editor shown first, and comes here only when it passed it on.
  juce::Component &e = shown();
  // An editor that has the focus, itself or through a child, has already seen this key and refused
  // it; handing it over again would handle it twice.
  return !e.hasKeyboardFocus(true) && e.keyPressed(key);
}

// Only the editor shown is sized, so showLines calls this after the change.
void JedTextEditor::resized() { shown().setBounds(getLocalBounds()); }

// Moves the text to a new line view with its colours, font, selection, caret and focus. lines_ is
// set first, so that setFont and resized already work on the line view; what the wrapping editor
// knows is therefore read from wrap_ directly, and before it is emptied.
void JedTextEditor::showLines() {
  lines_ = std::make_unique<JedLineView>(*this);
  for (auto [from, to] : {std::pair{juce::TextEditor::backgroundColourId, juce::CodeEditorComponent::backgroundColourId},
                          std::pair{juce::TextEditor::textColourId, juce::CodeEditorComponent::defaultTextColourId},
                          std::pair{juce::TextEditor::highlightColourId, juce::CodeEditorComponent::highlightColourId}})
    lines_->setColour(to, wrap_->findColour(from));
  setFont(font_);
  // Focus, selection and caret are read before the wrapping editor is taken out and emptied, which
  // would lose all three.
  const bool focused = wrap_->hasKeyboardFocus(true);
  const juce::Range<int> selection = wrap_->getHighlightedRegion();
  const int caret = wrap_->getCaretPosition();
  // Only the text comes over: replaceText clears the history, so undo steps from before the move
  // are gone.
  lines_->replaceText(wrap_->getText());
  // The wrapping editor stays, empty and out of sight: the move may come from one of its keys.
  removeChildComponent(wrap_.get());
  // Emptied without a notification, which would otherwise count as an edit of the window's text.
  wrap_->setText(juce::String(), false);
  addAndMakeVisible(*lines_);
  resized();
  juce::CodeDocument &d = lines_->getDocument();
  int other = caret;  // the selection's other end
  // The caret can be at either end of a selection. For 5 to 9 with the caret at 5, other is 9, and
  // selecting from 9 to 5 puts the caret back at 5. Without a selection both ends are the caret,
  // which is then just placed.
  if (!selection.isEmpty()) other = caret == selection.getStart() ? selection.getEnd() : selection.getStart();
  lines_->selectRegion(juce::CodeDocument::Position(d, other), juce::CodeDocument::Position(d, caret));
  if (focused) lines_->grabKeyboardFocus();
}

// Answers true when the key was one of the window's, which stops the editor's own handling of it.
// A paste key counts as used even in a read-only text, where jed::paste then refuses.
bool JedTextEditor::windowKey(const juce::KeyPress &key) {
  const int command = ModifierKeys::commandModifier;
  const bool paste = key == K('v', command, 0) || key == K(K::insertKey, ModifierKeys::shiftModifier, 0);
  const bool copy = key == K('c', command, 0) || key == K(K::insertKey, ModifierKeys::ctrlModifier, 0);
  const bool cut = key == K('x', command, 0) || key == K(K::deleteKey, ModifierKeys::shiftModifier, 0);
  if (paste) {
    t_jed *x = x_;
    jui_callback([&] {
      t_atom rv;
      object_method_typed(obj(x), gensym("paste"), 0, nullptr, &rv);
    });
    return true;
  }
  const bool undo = key == K('z', command, 0);
  const bool redo = key == K('z', command | ModifierKeys::shiftModifier, 0) || key == K('y', command, 0);
  // The key is used up even when there is no step to take, so the toolkit does not try it again
  // outside stepHistory.
  if (undo || redo) {
    stepHistory(undo);
    return true;
  }
  if (copy || cut) {
    jui_callback([&] { jed::copy_selection(x_); });
    // By now the selection is copied, so it can be replaced with nothing.
    if (cut && !isReadOnly() && !getHighlightedRegion().isEmpty()) insertTextAtCaret(juce::String());
    return true;
  }
  return false;
}

// Both editors report their edits here. Inserted text, and so a paste, marks the window dirty;
// replaceText keeps its changes from getting here.
void JedTextEditor::textChanged() {
  t_jed *x = x_;
  jui_callback([&] { object_attr_setchar(obj(x), dirty(), 1); });
}

void JedTextEditor::escape() {
  if (x_->frame) x_->frame->setFindVisible(false);
}

// ---- The frame --------------------------------------------------------------------------------------

JedFrameComponent::JedFrameComponent(t_jed *x)
    : find_(std::make_unique<FindComponent>(false)), editor_(std::make_unique<JedTextEditor>(x)) {
  find_->setFindMaster(obj(x));
  addChildComponent(*find_);
  addAndMakeVisible(*editor_);
}

JedFrameComponent::~JedFrameComponent() {
  removeAllChildren();
  editor_.reset();
  find_.reset();
}

// The layout depends on whether the find bar is visible, so it is done again after the change.
void JedFrameComponent::setFindVisible(bool visible) {
  find_->activateFind(visible);
  resized();
}

void JedFrameComponent::resized() {
  const int h = find_->isVisible() ? kFindHeight : 0;
  if (h) find_->setBounds(0, 0, getWidth(), kFindHeight);
  // A window lower than the find bar gives the editor no height rather than a negative one.
  editor_->setBounds(0, h, getWidth(), std::max(0, getHeight() - h));
}

// ---- The text ---------------------------------------------------------------------------------------

void jedtest::set_line_view_chars(int chars) { s_lineviewchars = chars > 0 ? chars : jed::kLineViewChars; }

namespace jed {

int line_view_chars() { return s_lineviewchars; }

// The text as a new zero-terminated handle, which the caller frees. The length is in UTF-8 bytes
// without the zero, so a lone "é" gives 2. Without an editor or memory the answer is null and the
// length 0.
t_handle text_handle(t_jed *x, t_atom_long *length) {
  if (length) *length = 0;
  if (!x->editor) return nullptr;
  const juce::String text = x->editor->getText();
  // The pointer goes into text's own storage, so text has to live until the copy is made.
  const char *utf = text.toRawUTF8();
  const size_t n = std::strlen(utf);
  t_handle h = sysmem_newhandle(static_cast<t_ptr_size>(n + 1));
  if (!h) return nullptr;
  std::memcpy(*h, utf, n);
  (*h)[n] = 0;
  if (length) *length = static_cast<t_atom_long>(n);
  return h;
}

t_yol_err put_text(t_jed *x, const char *text, t_symbol *encoding, bool replace, bool automatic) {
  if (!x || !x->editor || !text) return YOL_ERR_GENERIC;
  const auto length = static_cast<t_atom_long>(std::strlen(text));
  // Strict UTF-8 only: a character in a longer form than its shortest, or a surrogate, would be
  // shown as another character and saved back as other bytes.
  const bool valid = charset_isstrictutf8(text, length) != 0;
  // With no encoding given, valid bytes are read as UTF-8 and others as Mac Roman: the bytes 63 61
  // 66 8E are not UTF-8 and come out as "café". Another encoding named by the caller is used as it
  // is, even for bytes that would be valid UTF-8.
  if (!encoding) encoding = automatic && !valid ? gensym("macroman") : utf8();
  // Bytes that are not UTF-8 are never handed to the toolkit as UTF-8: they are read as Mac Roman.
  if (encoding == utf8() && !valid) encoding = gensym("macroman");
  juce::String s;
  if (encoding == utf8()) {
    s = juce::String::fromUTF8(text, static_cast<int>(length));
  } else {
    char *out = nullptr;
    t_atom_long outlength = 0;  // unused: the block ends with a zero
    const t_yol_err err = charset_convert(encoding, text, length, utf8(), &out, &outlength);
    // A failed conversion returns before the editor is touched, so its text stays as it was.
    if (!out) return err ? err : YOL_ERR_GENERIC;
    s = juce::String::fromUTF8(out);  // zero-terminated, the zero counted in outlength
    sysmem_freeptr(out);
  }
  if (replace)
    x->editor->replaceText(s);
  else
    x->editor->insertTextAtCaret(s);
  return YOL_ERR_NONE;
}

void copy_selection(t_jed *x) {
  if (!x->editor) return;
  const juce::String selection = x->editor->getHighlightedText();
  // Copying nothing must not empty the clipboard, so this comes before the clipboard object is
  // made.
  if (selection.isEmpty()) return;
  Clipboard c;
  if (!c.cb) return;
  const char *utf = selection.toRawUTF8();
  // The size is in bytes, not characters, without the closing zero, and is widened to a pointer's
  // size to pass as a message argument.
  object_method(c.cb, gensym("setdata"), reinterpret_cast<void *>(static_cast<t_ptr_int>(std::strlen(utf))),
                reinterpret_cast<void *>(static_cast<t_ptr_int>(JCLIPBOARD_TEXT)), utf);
}

void paste(t_jed *x) {
  if (!x->editor || x->editor->isReadOnly()) return;
  Clipboard c;
  // Without a clipboard object no handle is made, so the early return has nothing to free.
  t_handle h = c.cb ? sysmem_newhandle(0) : nullptr;
  if (!h) return;
  object_method(c.cb, gensym("getdata"), h, reinterpret_cast<void *>(static_cast<t_ptr_int>(JCLIPBOARD_TEXT)));
  // The terminator has to be there before strlen may read the data. Text after a zero byte within
  // the data is not pasted.
  if (sysmem_nullterminatehandle(h) == YOL_ERR_NONE) {
    const char *text = *h;
    const auto length = static_cast<t_atom_long>(std::strlen(text));
    t_handle expanded = nullptr;
    bool ok = true;
    if (compression_istextcompressedjson(text, length)) {
      expanded = sysmem_newhandle(0);
      const t_yol_err err = expanded ? compression_decompressjson(text, length, expanded) : YOL_ERR_GENERIC;
      ok = err == YOL_ERR_NONE && sysmem_nullterminatehandle(expanded) == YOL_ERR_NONE;
      if (ok)
        text = *expanded;
      else if (err != YOL_ERR_OUT_OF_MEM)  // a text too long is posted where it is refused
        error("paste: the compressed patcher text could not be expanded");
    }
    // What could not be expanded is not pasted: the compressed text never stands in for its text.
    const auto size = ok ? static_cast<t_atom_long>(std::strlen(text)) : 0;
    // The limit applies to the text after expansion, since a short compressed text can grow far
    // beyond its size on the clipboard. A text of exactly the limit still goes in.
    if (ok && size > max_text_bytes())
      error("paste: the text is too large (%ld bytes; at most %ld)", static_cast<long>(size),
            static_cast<long>(max_text_bytes()));
    else if (ok)
      put_text(x, text, utf8(), false, false);
    // text may point into this block, so it is freed only after put_text has used it.
    if (expanded) sysmem_freehandle(expanded);
  }
  sysmem_freehandle(h);
}

// Searches from the caret on, then once more from the start. For "abc" in "abcabc" with the caret
// at 0, the first call selects 0 to 3, the second, from caret 3, selects 3 to 6, and the third
// finds nothing after 6 and returns to 0.
void find_next(t_jed *x) {
  const juce::String f = find_text(x);
  if (!x->editor || f.isEmpty()) return;
  const juce::String text = x->editor->getText();
  int at = text.indexOfIgnoreCase(x->editor->getCaretPosition(), f);
  if (at < 0) at = text.indexOfIgnoreCase(0, f);
  if (at >= 0) select_found(x, at, f.length());
}

void find_prev(t_jed *x) {
  const juce::String f = find_text(x);
  if (!x->editor || f.isEmpty()) return;
  const juce::String text = x->editor->getText();
  // One character less than the caret keeps out a match that ends at it, which is the one just
  // selected. For "abc" in "abcabc" with the caret at 6, "abcab" is searched and gives 0; with the
  // caret at 3, "ab" gives nothing and the search goes round to the last match, at 3.
  const int before = std::max(0, x->editor->getCaretPosition() - 1);
  int at = text.substring(0, before).lastIndexOfIgnoreCase(f);
  if (at < 0) at = text.lastIndexOfIgnoreCase(f);
  if (at >= 0) select_found(x, at, f.length());
}

// A null name becomes the empty symbol. The title is given the same symbol as the file name.
void set_filename(t_jed *x, const char *name, short path) {
  t_symbol *s = gensym(name ? name : "");
  object_attr_setsym(obj(x), gensym("filename"), s);
  x->path = path;
  object_attr_setsym(obj(x), gensym("title"), s);
}

}  // namespace jed
