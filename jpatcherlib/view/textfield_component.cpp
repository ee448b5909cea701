// In-place text editing: the text field component over a box's text and the toolkit editor it makes
// while the text is edited.
#include "yol/jtextfield_component.h"

#include <algorithm>
#include <cstring>

#include "obj/selectorcall.h"
#include "view/object_calls.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_preferences.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jclipboard.h"
#include "yol/jgraphics.h"
#include "yol/jgraphics_juce.h"
#include "yol/jgraphics_utils_juce.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatchercontroller.h"
#include "yol/jui_callback.h"
#include "yol/jvalues.h"
#include "yol/juce_toolkittext.h"

namespace {

// Lets a box's text be edited in place. With no editor open the component draws the field through
// the object's own paint method; beginEdit puts a TextfieldTextEditor on top and makes the box the
// patcher's current edit box. Keys pass the completion list and the object's key filter before
// editKey changes the text. forwardedText_ holds the text the box already knows, so changes are
// reported by comparing with it, and textEntryBegun_ records whether there is anything to commit.
// discardEdit only removes the editor, while endEdit first hands over the text and then commits
// the entry.
struct Symbols {
  t_symbol *paint = gensym("paint"), *visible = gensym("visible"), *seteditview = gensym("seteditview"),
           *getptr_forview = gensym("getptr_forview"), *gettextptr = gensym("gettextptr"),
           *fontface = gensym("fontface"), *keyfilter = gensym("keyfilter"), *enter = gensym("enter"),
           *updatefind = gensym("updatefind"), *textchangedfrommenu = gensym("textchangedfrommenu"),
           *mousedownonchar = gensym("mousedownonchar");
};
const Symbols &syms() {
  static const Symbols s;
  return s;
}

// One factory serves all text fields. It is empty until setCompletionFactory is called, and
// beginEdit then goes without completion.
TextfieldCompletionFactory &completion_factory() {
  static TextfieldCompletionFactory f;
  return f;
}

using K = juce::KeyPress;
using juce::ModifierKeys;

juce::uint8 channel(double v) { return static_cast<juce::uint8>(std::clamp(v, 0.0, 1.0) * 255.0); }

// The object's (object) or (object, view) method of that name, when it has one, inside the
// toolkit's abort point.
void call_plain_ui(t_object *x, t_symbol *selector) {
  jui_callback([&] { call_plain(x, selector); });
}
void call_with_view_ui(t_object *x, t_symbol *selector, t_object *view) {
  jui_callback([&] { call_with_view(x, selector, view); });
}

// The word around a character index (none when the character is a space).
juce::String word_at(const juce::String &text, int at) {
  if (at < 0 || at >= text.length() || juce::CharacterFunctions::isWhitespace(text[at])) return {};
  // Both ends grow until a space or the end of the text, and the upper one is exclusive: index 1
  // in "add 3" gives 0 to 3, the word "add".
  int from = at, to = at + 1;
  while (from > 0 && !juce::CharacterFunctions::isWhitespace(text[from - 1])) --from;
  while (to < text.length() && !juce::CharacterFunctions::isWhitespace(text[to])) ++to;
  return text.substring(from, to);
}

}  // namespace

// ---- The editor -------------------------------------------------------------------------------------

TextfieldTextEditor::TextfieldTextEditor(BoxComponent *box, TextfieldComponent *field)
    : yol::YolTextEditor(juce::String()), box_(box), field_(field) {}

void TextfieldTextEditor::mouseDown(const juce::MouseEvent &e) {
  // The toolkit handles the click first, so the caret position read below is the one the click has
  // set.
  juce::TextEditor::mouseDown(e);
  const juce::String text = getText();
  t_object *b = box_->getBox();
  method m = my_object_getmethod(b, syms().mousedownonchar);
  if (text.isEmpty() || !m) return;
  const int index = getCaretPosition();
  // The caret may stand behind the last character, which has no character of its own. After a
  // click past the end of "abc" the object receives index 3, but the character "c" and the word
  // "abc".
  const int at = std::min(index, text.length() - 1);
  const juce::String word = word_at(text, at);
  jui_callback([&] {
    selector_call<void (*)(t_object *, t_atom_long, t_atom_long, const char *)>(
        m, b, static_cast<t_atom_long>(index), static_cast<t_atom_long>(text[at]), word.toRawUTF8());
  });
}

bool TextfieldTextEditor::keyPressed(const juce::KeyPress &key) {
  TextfieldCompletion *completion = field_->getCompletion();
  // While the list is showing, a space is appended at the end of the text and closes the list; the
  // object's key filter is not asked.
  if (completion && key.getKeyCode() == K::spaceKey && key.getTextCharacter() == ' ' &&
      completion->listBoxVisible()) {
    moveCaretToEnd();
    insertTextAtCaret(" ");
    completion->removeListBox();
    return true;
  }
  if (completion && key.getKeyCode() == K::returnKey && !getReturnKeyStartsNewLine()) {
    endByKey(true);
    return true;
  }
  // The arrows move through the visible list instead of moving the caret, and they too bypass the
  // key filter.
  if (completion && (key.getKeyCode() == K::upKey || key.getKeyCode() == K::downKey) &&
      completion->listBoxVisible()) {
    completion->keyPressed(key);
    return true;
  }

  // The object may change the key or swallow it.
  juce::KeyPress k = key;
  t_object *b = box_->getBox();
  if (method m = my_object_getmethod(b, syms().keyfilter)) {
    field_->forwardUnreportedText();  // the filter sees the text as it is shown
    t_atom_long code = key.getKeyCode(), mods = yol_modifiers_from_juce_modifier_keys(key.getModifiers()),
                character = yol_character_from_juce_keypress(key);
    const t_atom_long code0 = code, mods0 = mods, character0 = character;
    // If the call is aborted before it returns, this value remains and the key is handled as
    // usual.
    t_atom_long answer = 1;
    jui_callback([&] {
      answer =
          selector_call<t_atom_long (*)(t_object *, t_object *, t_atom_long *, t_atom_long *, t_atom_long *)>(
              m, b, box_->getPatcherComponent()->getPatcherView(), &code, &mods, &character);
    });
    if (answer <= 0) return true;
    // The key is built again only when the filter changed one of the three values, so an untouched
    // key keeps its exact original form.
    if (code != code0 || mods != mods0 || character != character0)
      k = juce::KeyPress(static_cast<int>(code), juce_modifiers_from_yol_modifiers(mods),
                         juce_textcharacter_from_yol_character(character));
  }

  t_object *tf = field_->getTextField();
  bool wantsReturn = tf && textfield_get_wantsreturn(tf);
  const bool wantsTab = tf && textfield_get_wantstab(tf);
  if (k.getKeyCode() == K::returnKey && k.getModifiers().isShiftDown()) {
    // Shift reverses the field's choice for this one key. Where Return starts a new line,
    // Shift-Return ends the edit, and where Return ends it, Shift-Return starts a new line. The
    // plain key replaces it so that the editor does not see the modifier.
    wantsReturn = !wantsReturn;
    k = K(K::returnKey);
  }
  const bool isReturn = k.getKeyCode() == K::returnKey, isTab = k.getKeyCode() == K::tabKey;
  if ((isReturn && !wantsReturn) || (isTab && !wantsTab)) {
    endByKey(isReturn);  // this editor is gone now
    return true;
  }
  const bool used = editKey(k);
  // The completion is told after the edit, so it finds the text with the key already applied. A
  // Tab is not passed on to it.
  if (!isTab)
    if (TextfieldCompletion *c = field_->getCompletion()) c->notifyKeyPressed(k);
  return used;
}

bool TextfieldTextEditor::editKey(const juce::KeyPress &key) {
  const int command = ModifierKeys::commandModifier, shift = ModifierKeys::shiftModifier;
  // Copy, cut and paste are caught before the toolkit sees them, so they use the jclipboard store.
  // Copying also works in a read-only field.
  if (key == K('c', command, 0) || key == K(K::insertKey, ModifierKeys::ctrlModifier, 0)) {
    copySelection();
    return true;
  }
  if (!isReadOnly()) {
    if (key == K('x', command, 0) || key == K(K::deleteKey, shift, 0)) {
      cutSelection();
      return true;
    }
    if (key == K('v', command, 0) || key == K(K::insertKey, shift, 0)) {
      pasteText();
      return true;
    }
  }
  const bool undo = key == K('z', command, 0);
  const bool redo = key == K('y', command, 0) || key == K('z', command | shift, 0);
  // Comparing the text before and after ignores keys that change nothing, such as caret movement.
  // An undo that changed the text makes redo available, any other edit withdraws it, and a redo
  // leaves the flag alone.
  const juce::String before = getText();
  const bool used = yol::YolTextEditor::keyPressed(key);  // undo and redo are reported
  if (undo && getText() != before)
    redoable_ = true;
  else if (!redo && getText() != before)
    redoable_ = false;
  return used;
}

void TextfieldTextEditor::selectWhole() {
  setCaretPosition(0);
  setHighlightedRegion({0, getTotalNumChars()});
}

// Compares with the text at the start of the edit instead of asking the undo history: with "abc"
// at the start, typing "d" gives true and deleting it again gives false.
bool TextfieldTextEditor::canUndo() const { return getText() != field_->getStartText(); }

void TextfieldTextEditor::copySelection() {
  const juce::String text = getHighlightedText();
  const t_jclipboard_store *store = jclipboard_getstore();
  // An empty selection leaves the clipboard as it was.
  if (text.isEmpty() || !store || !store->settext) return;
  const char *utf8 = text.toRawUTF8();
  // The length is in bytes, not characters, so "é" counts as 2. The pointer belongs to the local
  // string, which must stay alive until the call returns.
  store->settext(utf8, static_cast<t_ptr_size>(std::strlen(utf8)));
}

void TextfieldTextEditor::cutSelection() {
  if (isReadOnly() || getHighlightedRegion().isEmpty()) return;
  // Copying has to come first, since it reads the highlighted text that the next call deletes.
  copySelection();
  deleteNotifying();
  redoable_ = false;
}

void TextfieldTextEditor::pasteText() {
  const t_jclipboard_store *store = jclipboard_getstore();
  if (isReadOnly() || !store || !store->hastext || !store->gettext || !store->hastext()) return;
  t_handle h = sysmem_newhandle(0);
  if (!h) return;
  // A failed read counts as size 0, so the text and the redo state stay untouched and the handle
  // is still freed below.
  const auto size = store->gettext(h) == YOL_ERR_NONE ? static_cast<size_t>(sysmem_handlesize(h)) : 0;
  if (size > 0) {
    insertTextAtCaret(juce::String::fromUTF8(*h, static_cast<int>(size)));
    redoable_ = false;
    postEditMessage(textPastedMessageId);
  }
  sysmem_freehandle(h);
}

void TextfieldTextEditor::endByKey(bool returnKey) {
  // Ending the edit destroys this editor, so the box and the patcher component are kept in locals
  // and no member is used afterwards.
  BoxComponent *box = box_;
  PatcherComponent *pc = box->getPatcherComponent();
  if (pc->getLocked()) {
    box->endEdit();
    return;
  }
  BoxComponent *found = pc->endEditBox();  // deletes this editor
  // Return leaves the edited box as the only thing selected, while Tab does not touch the
  // selection here.
  if (returnKey && found) {
    pc->getSelectedBoxes().deselectAll();
    pc->getSelectedLines().deselectAll();
    pc->getSelectedBoxes().addToSelection(found);
  }
  // Focus is taken over only when it sits on a child of the patcher component, so focus that has
  // moved elsewhere is not pulled back.
  if (pc->hasKeyboardFocus(true) && !pc->hasKeyboardFocus(false) && pc->isShowing()) pc->grabKeyboardFocus();
}

// ---- The text field component ---------------------------------------------------------------------

void TextfieldComponent::setCompletionFactory(TextfieldCompletionFactory factory) {
  completion_factory() = std::move(factory);
}

TextfieldComponent::TextfieldComponent(BoxComponent *box)
    : ZoomableComponent(&box->getPatcherComponent()->getZoomController()), box_(box) {
  // Looks up the symbols now, before the first paint or key needs them.
  syms();
  setMouseCursor(juce::MouseCursor::IBeamCursor);
  updateMouseInterception();
}

TextfieldComponent::~TextfieldComponent() {
  // The completion was made from a reference to the editor, so it goes first. The listener is
  // removed next, so that the dying editor cannot call back into this half-destroyed object.
  completion_.reset();
  if (editor_) editor_->removeListener(this);
  editor_.reset();
}

t_object *TextfieldComponent::getTextField() const { return jbox_get_textfield(box_->getBox()); }

void TextfieldComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height) {
  x = y = width = height = 0.0;
  if (!getParentComponent()) return;
  PatcherComponent *pc = box_->getPatcherComponent();
  double x0, y0, x1, y1;
  // The box's two opposite corners are converted to canvas units, which makes the result
  // independent of the zoom. A box from (100,50) to (180,80) with margin 4 and text margins 3, 2,
  // 3, 2 gives x 107, y 56, width 80 - 14 = 66 and height 30 - 12 = 18.
  pc->componentPositionToCanvas(box_, 0, 0, x0, y0);
  pc->componentPositionToCanvas(box_, box_->getWidth(), box_->getHeight(), x1, y1);
  double l = 0.0, t = 0.0, r = 0.0, b = 0.0;
  textfield_get_textmargins(getTextField(), &l, &t, &r, &b);
  const double m = BoxComponent::getMargin();
  x = x0 + m + l;
  y = y0 + m + t;
  // Margins larger than the box give a size of 0 instead of a negative one.
  width = std::max(0.0, (x1 - x0) - (l + r + 2.0 * m));
  height = std::max(0.0, (y1 - y0) - (t + b + 2.0 * m));
}

void TextfieldComponent::paint(juce::Graphics &g, const juce::AffineTransform &transform) {
  // While an editor exists it shows the text, and drawing the field as well would double it.
  if (editor_) return;
  t_object *tf = getTextField();
  t_object *view = box_->getPatcherComponent()->getPatcherView();
  method m = tf && view ? my_object_getmethod(tf, syms().paint) : nullptr;
  if (!m) return;
  // A field without the attribute is shown.
  if (object_attr_get(tf, syms().visible) && !object_attr_getchar(tf, syms().visible)) return;
  float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
  // The component's size is in pixels and the field draws in unzoomed units: under a plain scaling
  // by 2, 200 by 40 becomes 100 by 20.
  transform.inverted().transformPoint(w, h);
  t_jgraphics *jg = jgraphics_create_internal(g, transform, w, h);
  if (!jg) return;
  // The field's paint method receives only the view, so the drawing context is lent to the view
  // for the length of the call. It is taken back before being destroyed, so the view does not keep
  // a dangling pointer.
  patcherview_set_jgraphics(view, jg);
  jui_callback([&] { selector_call<void (*)(t_object *, t_object *)>(m, tf, view); });
  patcherview_set_jgraphics(view, nullptr);
  jgraphics_destroy(jg);
}

void TextfieldComponent::resized() {
  if (editor_) editor_->setBounds(getLocalBounds());
}

void TextfieldComponent::updateMouseInterception() {
  t_object *tf = getTextField();
  // Clicks are taken during an edit, or in a locked patcher when the field opens on a click.
  // Otherwise they pass through to what lies beneath.
  const bool take =
      editor_ || (box_->getPatcherComponent()->getLocked() && tf && textfield_get_editonclick(tf));
  setInterceptsMouseClicks(take, take);
}

void TextfieldComponent::applyParameters() {
  t_object *tf = getTextField();
  // The editor must exist: beginEdit calls this just after making it, and somethingChanged only
  // after testing for it.
  TextfieldTextEditor &e = *editor_;
  e.setPopupMenuEnabled(false);
  e.setReadOnly(tf && textfield_get_readonly(tf));
  e.setMultiLine(true, tf && textfield_get_wordwrap(tf));
  // The editor accepts Return and Tab as text because keyPressed has already decided whether they
  // end the edit.
  e.setReturnKeyStartsNewLine(true);
  e.setTabKeyUsedAsCharacter(true);
  e.setScrollbarsShown(false);
  e.setScrollToShowCursor(tf && textfield_get_autoscroll(tf));
  e.setBorder(juce::BorderSize<int>(0));
  e.setIndents(0, 0);
  t_jrgba c{0.0, 0.0, 0.0, 1.0};
  if (tf) textfield_get_textcolor(tf, &c);
  const juce::Colour text(channel(c.red), channel(c.green), channel(c.blue), channel(c.alpha));
  e.setColour(juce::TextEditor::textColourId, text);
  // Background and outlines are transparent, so the box's own drawing shows around the text.
  e.setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentWhite);
  e.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentWhite);
  e.setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
  e.setColour(juce::TextEditor::shadowColourId, juce::Colours::transparentBlack);
  // Setting the text colour affects only text added later, so the existing text is recoloured as
  // well.
  e.applyColourToAllText(text, true);
}

void TextfieldComponent::applyFont() {
  t_object *b = box_->getBox();
  t_symbol *name = jbox_get_fontname(b);
  const t_atom_long face = object_attr_getlong(b, syms().fontface);
  int style = juce::Font::plain;
  if (face == 1 || face == 3) style |= juce::Font::bold;
  if (face == 2 || face == 3) style |= juce::Font::italic;
  // The toolkit's font does not follow the patcher's zoom by itself, so the height includes it:
  // size 12 at zoom 1.5 with a font scale of 1 gives 18.
  const double height =
      jbox_get_fontsize(b) * box_->getPatcherComponent()->getZoomFactor() * jgraphics_getfontscale();
  const juce::Font font(name && name->s_name[0] ? name->s_name : "Courier", static_cast<float>(height),
                        style);

  TextfieldTextEditor &e = *editor_;
  // The caret and the selection are noted before the font changes, so that a zoom during an edit
  // does not lose the user's place.
  const int caret = e.getCaretPosition();
  const juce::Range<int> selection = e.getHighlightedRegion();
  e.setFont(font);
  e.applyFontToAllText(font, true);
  if (selection.isEmpty()) {
    e.setCaretPosition(caret);
  } else {
    // setHighlightedRegion leaves the caret at the end it starts from.
    e.setCaretPosition(selection.getStart() == caret ? selection.getEnd() : selection.getStart());
    // Set last, because placing the caret drops any selection.
    e.setHighlightedRegion(selection);
  }
}

bool TextfieldComponent::applyText(bool forView) {
  t_object *tf = getTextField();
  if (!tf) return false;
  t_object *view = box_->getPatcherComponent()->getPatcherView();
  juce::String text;
  if (method m = my_object_getmethod(tf, syms().getptr_forview)) {
    // The field is asked for its text as this view shows it, or with a null view for its own text.
    // A null answer counts as empty text.
    const char *s = selector_call<const char *(*)(t_object *, t_object *)>(m, tf, forView ? view : nullptr);
    text = juce::String::fromUTF8(s ? s : "");
  } else if (method g = my_object_getmethod(tf, syms().gettextptr)) {
    // A field that gives its text only one way (the buffer and its capacity, not the length).
    char *s = nullptr;
    t_atom_ulong capacity = 0;
    selector_call<t_yol_err (*)(t_object *, char **, t_atom_ulong *)>(g, tf, &s, &capacity);
    if (s) text = juce::String::fromUTF8(s);
  }
  // Identical text is not set again, which would disturb the caret and the undo history for
  // nothing. The false keeps the editor from reporting this as a change by the user.
  if (text != editor_->getText()) editor_->setText(text, false);
  return true;
}

void TextfieldComponent::beginEdit(const juce::KeyPress *key) {
  // A second call during an edit only brings the focus back; its key is not used.
  if (editor_) {
    if (editor_->isShowing()) editor_->grabKeyboardFocus();
    return;
  }
  t_object *tf = getTextField();
  if (!tf) return;
  const bool selectAll = textfield_get_selectallonedit(tf) != 0;
  editor_ = std::make_unique<TextfieldTextEditor>(box_, this);
  addAndMakeVisible(*editor_);
  editor_->addListener(this);
  applyParameters();
  editor_->setBounds(getLocalBounds());
  applyFont();
  applyText(true);

  if (completion_factory())
    if (t_object *list = jbox_get_autocompletion(box_->getBox())) {
      // The factory may return no completion. One that is returned is placed 4 pixels below the
      // editor.
      completion_ = completion_factory()(*editor_, list);
      if (completion_)
        completion_->placeAt(editor_->getScreenPosition().translated(0, editor_->getHeight() + 4));
    }

  if (selectAll) editor_->selectWhole();
  editor_->setCaretVisible(true);
  updateMouseInterception();
  if (editor_->isShowing()) editor_->grabKeyboardFocus();
  textEntryBegun_ = false;
  // Taken before the opening key is applied, so the change that key makes counts as typing and is
  // reported to the box. A Return that opened the edit is not inserted.
  startText_ = forwardedText_ = editor_->getText();
  if (key && key->getKeyCode() != K::returnKey) editor_->editKey(*key);

  PatcherComponent *pc = box_->getPatcherComponent();
  call_with_view_ui(tf, syms().seteditview, pc->getPatcherView());
  BoxComponent *previous = pc->getCurrentEditBox();
  // The other box's edit ends only now, and this box is registered after that, so the earlier
  // edit's clean-up cannot clear the new registration.
  if (previous && previous != box_) previous->endEdit();
  pc->setCurrentEditBox(box_);
}

// Closes the editor without reporting or committing its text; calling it with no editor open just
// renews the mouse handling. The listener goes before the editor so that its destruction is not
// reported here.
void TextfieldComponent::discardEdit() {
  completion_.reset();
  const bool editing = editor_ != nullptr;
  if (editing) {
    editor_->removeListener(this);
    // True only while the editor is being destroyed, so that anything called from within can tell.
    closing_ = true;
    editor_.reset();
    closing_ = false;
    PatcherComponent *pc = box_->getPatcherComponent();
    // Another box may already be registered as the one being edited, and it must stay so.
    if (pc->getCurrentEditBox() == box_) pc->setCurrentEditBox(nullptr);
    if (t_object *tf = getTextField())
      if (method m = my_object_getmethod(tf, syms().seteditview))
        jui_callback([&] { selector_call<void (*)(t_object *, t_object *)>(m, tf, nullptr); });
    repaint();
  }
  // Comes after the editor is gone, because the decision depends on whether one exists.
  updateMouseInterception();
}

void TextfieldComponent::endEdit() {
  if (!editor_) return;
  // Must come before the flag is read below: handing over pending text may be what begins the
  // entry.
  forwardUnreportedText();
  PatcherComponent *pc = box_->getPatcherComponent();
  t_object *box = box_->getBox(), *view = pc->getPatcherView(), *controller = pc->getPatcherController();
  t_object *tf = getTextField();
  // These are copied out because discardEdit removes the editor and the commit can destroy this
  // component.
  const bool locked = pc->getLocked(), undo = undoSupport_, entered = textEntryBegun_;
  discardEdit();
  textEntryBegun_ = false;
  // An edit in which nothing was entered closes without a commit, so it leaves no undo step and
  // sends no "enter".
  if (!entered) return;

  bool fix = false;
  if (!locked) {
    fix = g_yol_autowidth && tf && textfield_get_autofixwidth(tf);
    // Holding Alt reverses the width setting for this commit. In a locked patcher the width is not
    // fixed at all.
    if (ModifierKeys::currentModifiers.isAltDown()) fix = !fix;
  }
  // From here this component may be gone: the box can be made again from its text.
  if (undo && controller) {
    t_atom a;
    atom_setobj(&a, box);
    // The controller knows the view only for the duration of the commit.
    jpatchercontroller_setpatcherview(controller, view);
    jpatchercontroller_entertext(controller, &a, fix ? 1 : 0, nullptr);
    jpatchercontroller_setpatcherview(controller, nullptr);
  } else if (!undo) {
    call_plain_ui(box, syms().enter);
  }
  if (view && my_object_getmethod(view, syms().updatefind)) object_method(view, syms().updatefind);
}

// Brings the display up to date after a change to the field or box. Without an editor a repaint is
// enough; with one, its settings, bounds, font and text are read again.
void TextfieldComponent::somethingChanged() {
  if (!editor_) {
    repaint();
    return;
  }
  applyParameters();
  if (getParentComponent()) updateComponentBounds();
  applyFont();
  // Typing not reported yet has begun the entry, also when the field's own text now replaces it (as
  // a number box's Esc does, whose entry then commits the field's text).
  const bool unreported = editor_->getText() != forwardedText_;
  if (applyText(false)) {
    if (unreported) beginTextEntry();
    // This text came from the field itself, so it is marked as known and not sent back to the box.
    forwardedText_ = editor_->getText();
  }
}

int TextfieldComponent::getTextIndexAt(int x, int y) {
  // The position is given in this component's coordinates and shifted into the editor's. Without
  // an editor the answer is 0.
  return editor_ ? editor_->getTextIndexAt(x - editor_->getX(), y - editor_->getY()) : 0;
}

void TextfieldComponent::beginTextEntry() {
  // One entry is begun per edit, however many changes follow, and the entertext call in endEdit
  // completes it.
  if (textEntryBegun_) return;
  if (t_object *controller = box_->getPatcherComponent()->getPatcherController();
      controller && undoSupport_) {
    t_atom a;
    atom_setobj(&a, box_->getBox());
    jpatchercontroller_beginentertext(controller, &a);
  }
  // Set even without a controller or undo support, because endEdit also relies on it to decide
  // whether to send "enter".
  textEntryBegun_ = true;
}

void TextfieldComponent::forwardUnreportedText() {
  if (editor_ && editor_->getText() != forwardedText_) forwardText();
}

void TextfieldComponent::forwardText() {
  // The entry has to be open before the box receives the changed text. An editor must exist, which
  // forwardUnreportedText has checked.
  beginTextEntry();
  forwardedText_ = editor_->getText();  // before the box hears of it: its answer may come back here
  box_->textfieldComponentNotifyTextChanged(forwardedText_.toRawUTF8());
}

// A report may come after the text it reports was handed on already (by a later report or by the end
// of the entry): the box hears of each text once.
void TextfieldComponent::textEditorTextChanged(juce::TextEditor &) {
  if (!editor_) return;
  // The entry is opened even if this text was already handed over, so a late report still leads to
  // a commit.
  beginTextEntry();
  forwardUnreportedText();
}

void TextfieldComponent::textEditorReturnKeyPressed(juce::TextEditor &) { box_->endEdit(); }

void TextfieldComponent::textChangedFromMenu() { call_plain_ui(box_->getBox(), syms().textchangedfrommenu); }

void TextfieldComponent::mouseDown(const juce::MouseEvent &e) {
  beganByClick_ = false;
  if (!editor_) {
    t_object *tf = getTextField();
    // The editor is tested again after the box agrees to the edit, since the next step needs it.
    if (!tf || !textfield_get_editonclick(tf) || !box_->beginEdit(nullptr) || !editor_) return;
    beganByClick_ = true;
  }
  // The click that opened the editor is passed on in the editor's coordinates, so it also places
  // the caret and can start a drag.
  editor_->mouseDown(e.getEventRelativeTo(editor_.get()));
}

void TextfieldComponent::mouseDrag(const juce::MouseEvent &e) {
  if (editor_) editor_->mouseDrag(e.getEventRelativeTo(editor_.get()));
}

void TextfieldComponent::mouseUp(const juce::MouseEvent &e) {
  if (!editor_) return;
  editor_->mouseUp(e.getEventRelativeTo(editor_.get()));
  t_object *tf = getTextField();
  // The forwarded click has undone the selection made by beginEdit, so everything is selected
  // again on release. After a drag the user's own selection is kept.
  if (beganByClick_ && !e.mouseWasDraggedSinceMouseDown() && tf && textfield_get_selectallonedit(tf))
    editor_->selectWhole();
  beganByClick_ = false;
}
