// Editing a box's text in place: what the box component and the patcher component offer of it, and
// how object, message and comment boxes grow while they are typed into.
#include <algorithm>

#include "obj/outlet_internal.h"
#include "obj/selectorcall.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_preferences.h"
#include "yol/ext_symbol.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"
#include "yol/jtextfield.h"
#include "yol/jpatcher_edit.h"
#include "yol/jpatcher_file.h"
#include "yol/jtextfield_component.h"
#include "yol/jui_callback.h"
#include "yol/jvalues.h"

namespace {

struct Symbols {
  t_symbol *newobj = gensym("newobj"), *message = gensym("message"), *comment = gensym("comment"),
           *settext = gensym("settext"), *getvisiblecanvasrect = gensym("getvisiblecanvasrect"),
           *getlayoutinfo = gensym("getlayoutinfo");
};
const Symbols &syms() {
  static const Symbols s;
  return s;
}

// The widest an object, message or comment box grows to while typed into.
constexpr double kMaxTypingWidth = 600.0;

}  // namespace

// ---- The box component ------------------------------------------------------------------------------

void BoxComponent::makeTextField() {
  // A box without a text field object gets no component, and the editing functions below then do
  // nothing or answer 0.
  if (!jbox_get_textfield(box_)) return;
  auto field = std::make_unique<TextfieldComponent>(this);
  field->setUndoSupport(isTextBox());
  addAndMakeVisible(*field);
  field->updateComponentBounds();
  // textField_ is a plain pointer for mouse events, while textFieldOwned_ decides the lifetime.
  // The pointer is taken before the move empties field.
  textField_ = field.get();
  textFieldOwned_ = std::move(field);
}

void BoxComponent::destroyTextField() {
  TextfieldComponent *field = getTextfieldComponent();
  if (!field) return;
  // A running edit is dropped first, while the component and its editor still exist. The pointer
  // is cleared before the reset deletes what it points at.
  field->discardEdit();
  if (textField_ == field) textField_ = nullptr;
  textFieldOwned_.reset();
}

void BoxComponent::textFieldLockChanged(bool locked) {
  TextfieldComponent *field = getTextfieldComponent();
  if (!field) return;
  // Locking keeps what was typed: the edit is ended, not discarded.
  if (locked && isEditing()) endEdit();
  if ((field = getTextfieldComponent())) field->updateMouseInterception();
}

TextfieldComponent *BoxComponent::getTextfieldComponent() const {
  // makeTextField is what fills textFieldOwned_, and it stores a TextfieldComponent, which this
  // cast relies on.
  return static_cast<TextfieldComponent *>(textFieldOwned_.get());
}

bool BoxComponent::isTextBox() const {
  // Class names are symbols, so comparing pointers is enough.
  t_symbol *c = object_classname(box_);
  return c == syms().newobj || c == syms().message || c == syms().comment;
}

bool BoxComponent::isEditing() const {
  const TextfieldComponent *field = getTextfieldComponent();
  // The editor exists just as long as the edit does, so its presence is the editing state and no
  // separate flag has to be kept in step.
  return field && field->getEditor();
}

int BoxComponent::beginEdit(const juce::KeyPress *key) {
  TextfieldComponent *field = getTextfieldComponent();
  if (!field || !jbox_get_textfield(box_)) return 0;
  // In an unlocked view only object, message and comment boxes are edited in place. Any other box
  // with a text field, such as one for numbers, can be edited in a locked view. The answer is 1
  // when the edit began and 0 when it was refused.
  if (!pc_->getLocked() && !isTextBox()) return 0;
  // The editor is to have the keyboard, so the box stops asking for it. notify_canhilite restores
  // both flags when the edit ends.
  setWantsKeyboardFocus(false);
  setMouseClickGrabsKeyboardFocus(false);
  field->beginEdit(key);
  // The frame of a box being edited looks different, so its layer has to be drawn again.
  invalidateFrame();
  repaint();
  return 1;
}

void BoxComponent::endEdit() {
  // The focus flags are restored before anything else because getWantsKeyboardFocus is asked
  // further down.
  notify_canhilite(pc_->getLocked());
  // Ending the edit can replace the box, or take the view with it, so both are watched from here
  // and checked before each use after field->endEdit().
  juce::Component::SafePointer<BoxComponent> self(this);
  juce::Component::SafePointer<PatcherComponent> pc(pc_);
  TextfieldComponent *field = getTextfieldComponent();
  // Read now, since the editor that answers this is gone once the edit has ended.
  const bool typing =
      pc_->getLocked() && field && field->getEditor() && field->getEditor()->hasKeyboardFocus(true);
  t_object *tf = jbox_get_textfield(box_);
  const bool keepsKeys = tf && textfield_get_noactivate(tf);  // the focus alone does not edit it
  if (field) field->endEdit();
  // In a locked view an edit that ended by its own keys (Return, Tab, Esc) took the keyboard away
  // with its editor: the keys go back to the box when it takes them without editing again (as a
  // number box had them before its entry), else to the view, so that the next key is not lost. (An
  // unlocked view's ending keys give the view the keyboard themselves.)
  if (typing && !juce::Component::getCurrentlyFocusedComponent()) {
    if (self && keepsKeys && self->getWantsKeyboardFocus() && self->isShowing())
      self->grabKeyboardFocus();
    else if (pc && pc->isShowing())
      pc->grabKeyboardFocus();
  }
  if (!self) return;  // made again from its new text
  invalidateFrame();
  repaint();
}

void BoxComponent::discardEdit() {
  // Without an edit the focus flags and the frame are left as they are.
  if (!isEditing()) return;
  notify_canhilite(pc_->getLocked());
  getTextfieldComponent()->discardEdit();
  invalidateFrame();
}

namespace {
// Null when no edit is running, which makes each menu command below do nothing and the undo and
// redo queries answer false.
TextfieldTextEditor *editor_of(const BoxComponent *box) {
  const TextfieldComponent *field = box->getTextfieldComponent();
  return field ? field->getEditor() : nullptr;
}
}  // namespace

void BoxComponent::menu_cut() {
  if (TextfieldTextEditor *e = editor_of(this)) e->cutSelection();
}
void BoxComponent::menu_copy() {
  if (TextfieldTextEditor *e = editor_of(this)) e->copySelection();
}
void BoxComponent::menu_paste() {
  if (TextfieldTextEditor *e = editor_of(this)) e->pasteText();
}
void BoxComponent::menu_clear() {
  // Clear, undo and redo are handed to the editor as key presses, so they take the same path as
  // the keys typed by the user.
  if (TextfieldTextEditor *e = editor_of(this)) e->editKey(juce::KeyPress(juce::KeyPress::deleteKey));
}
void BoxComponent::menu_selectall() {
  if (TextfieldTextEditor *e = editor_of(this)) e->selectAll();
}
void BoxComponent::menu_undo() {
  if (TextfieldTextEditor *e = editor_of(this))
    e->editKey(juce::KeyPress('z', juce::ModifierKeys::commandModifier, 0));
}
void BoxComponent::menu_redo() {
  if (TextfieldTextEditor *e = editor_of(this))
    e->editKey(juce::KeyPress('y', juce::ModifierKeys::commandModifier, 0));
}

bool BoxComponent::canUndoTextEditing() const {
  TextfieldTextEditor *e = editor_of(this);
  return e && e->canUndo();
}
bool BoxComponent::canRedoTextEditing() const {
  TextfieldTextEditor *e = editor_of(this);
  return e && e->canRedo();
}

void BoxComponent::setTextHighlightedRegion(int start, int length) {
  TextfieldTextEditor *e = editor_of(this);
  if (!e) return;
  const int total = e->getTotalNumChars();
  start = std::clamp(start, 0, total);
  // A negative length reaches to the end. In a text of 10 characters, start 4 with length 3
  // selects 4 to 7, start 8 with length 5 selects 8 to 10, and start 20 gives an empty selection
  // at 10.
  const int end = length < 0 ? total : std::clamp(start + length, start, total);
  e->setHighlightedRegion({start, end});
}

void BoxComponent::setTextCaretPosition(int index) {
  if (TextfieldTextEditor *e = editor_of(this)) e->setCaretPosition(index);
}

void BoxComponent::insertText(const char *text) {
  TextfieldTextEditor *e = editor_of(this);
  if (!e) return;
  // Selecting everything first makes the insertion replace the whole text. Null counts as an empty
  // text and so clears the field.
  e->setHighlightedRegion({0, e->getTotalNumChars()});
  e->insertTextAtCaret(juce::String::fromUTF8(text ? text : ""));
}

void BoxComponent::showAutocompletion() {
  const TextfieldComponent *field = getTextfieldComponent();
  if (field && field->getCompletion() && !pc_->getLocked()) field->getCompletion()->tryToComplete();
}

void BoxComponent::textfieldComponentNotifyTextChanged(const char *text) {
  // The object learns of the new text before the box is measured and placed.
  if (method m = my_object_getmethod(box_, syms().settext))
    jui_callback([&] { selector_call<void (*)(t_object *, const char *)>(m, box_, text); });
  TextfieldComponent *field = getTextfieldComponent();
  t_object *tf = jbox_get_textfield(box_);
  auto replace = [&] {
    if (field && field->getParentComponent()) field->updateComponentBounds();
    // The hint window's text can depend on the first word of the box and on the edit, so it is
    // written again while it is shown.
    if (annotationShown_) showAnnotation();
  };
  // Other boxes keep their size while typed into; just the field is placed again.
  if (!isTextBox() || !tf) {
    replace();
    return;
  }
  t_object *view = pc_->getPatcherView();
  const bool fix = g_yol_autowidth && textfield_get_autofixwidth(tf);
  t_rect r{};
  jbox_get_rect_for_view(box_, view, &r);
  // With a fixed width the text is laid out in the box's present width, and its height follows.
  double available = r.width;
  if (fix) {
    t_rect visible{};
    if (view && my_object_getmethod(view, syms().getvisiblecanvasrect))
      object_method(view, syms().getvisiblecanvasrect, &visible);
    // The box may grow to 5 units before the visible canvas's right edge, or to the maximum. With
    // 800 visible from 0, a box at x = 300 gets 495, while one at x = 100 would get 695 and is
    // held to 600.
    available = std::min(visible.x + visible.width - r.x - 5.0, kMaxTypingWidth);
  }
  double width = available, height = 0.0, minWidth = 0.0, minHeight = 0.0;
  t_atom_long lines = 0;
  auto layout = [&] {
    // width goes in as the room for the text and comes back as the width of the layout, so it must
    // be set before each call.
    object_method(tf, syms().getlayoutinfo, reinterpret_cast<void *>(1), &width, &height, &lines, &minWidth,
                  &minHeight);
  };
  layout();
  // A box below the minimum is widened to it and the text laid out again, because the first height
  // was for another width.
  if (r.width < minWidth) {
    r.width = width = minWidth;
    layout();
  }
  // Typing widens the box but does not narrow it. A box 60 wide whose text needs 82 becomes 85; at
  // 90 it stays 90. The height follows the text both ways.
  if (r.width < width) r.width = width + 3.0;
  r.height = std::max(height, minHeight);
  jbox_set_rect_for_view(box_, view, &r);
  // The field takes its place from the box, so this has to follow the new rectangle.
  replace();
}

// ---- The patcher component --------------------------------------------------------------------------

void PatcherComponent::beginEditBox(t_object *box, const char *text) {
  if (g_outlet_trace.intraceloop) return;
  BoxComponent *component = boxComponentFromBox(box);
  if (!component || !component->beginEdit(nullptr)) return;
  // Null leaves the present text in the editor, while an empty string replaces it with nothing.
  if (text) component->insertText(text);
}

// Answers the component that stands for the box after the edit, which need not be the one that was
// edited: new text can have the box made again.
BoxComponent *PatcherComponent::endEditBox() {
  BoxComponent *editing = getCurrentEditBox();
  if (!editing) return nullptr;
  juce::Component::SafePointer<BoxComponent> same(editing);
  // The reference is taken while the old box still exists, and looked up after the edit to find
  // its successor.
  t_dictionary *moniker = jpatcher_monikerforobject(patcher_, editing->getBox());
  editing->endEdit();
  // Without a reference the answer is the old component if it survived, else null.
  if (!moniker) return same.getComponent();
  t_atom a;
  atom_setobj(&a, moniker);
  t_object *box = jpatcher_resolveboxref(patcher_, &a);
  // The reference is this function's to free, once it has been looked up.
  object_free(moniker);
  return box ? boxComponentFromBox(box) : nullptr;
}

void PatcherComponent::setEditBoxHighlightedRegion(int start, int length) {
  if (BoxComponent *box = getCurrentEditBox()) box->setTextHighlightedRegion(start, length);
}

void PatcherComponent::setEditBoxCaretPosition(int position) {
  if (BoxComponent *box = getCurrentEditBox()) box->setTextCaretPosition(position);
}
