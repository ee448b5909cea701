// The object-name completion list under a box's text editor.
#include "yol/jautocompletion.h"

#include <algorithm>

#include "obj/selectorcall.h"
#include "view/docs_hooks.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_preferences.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatcherlib_ui.h"
#include "yol/jui_callback.h"
#include "yol/juce_toolkittext.h"
#include "yol/jvalues.h"

namespace {

using K = juce::KeyPress;

// Suggests object names while the user types in a text editor and writes the chosen name into that
// editor. notifyKeyPressed passes typed characters to tryToComplete, which queries the owner
// object, fills the list and completes with the first row. Arrow keys, clicks and selection
// changes end in the same autocomplete, which keeps the typed prefix and leaves the added rest
// selected, so the next character replaces it. results_, count_ and prefix_ belong to one query
// and must be replaced together.
juce::Font system_font() {
  t_symbol *name = preferences_getsym("system_fontname");
  return juce::Font(name && name->s_name[0] ? name->s_name : "Arial", 12.0f, juce::Font::plain);
}

juce::String name_text(t_symbol *s) { return juce::String::fromUTF8(s ? s->s_name : ""); }

}  // namespace

AutoCompletionComponent::AutoCompletionComponent(juce::TextEditor &editor, t_object *owner)
    : editor_(editor), owner_(owner), font_(system_font()) {
  editor_.addListener(this);
  setWantsKeyboardFocus(false);
  setMouseClickGrabsKeyboardFocus(false);
  // A click on a row must not bring the list's window to the front: that would take the keyboard
  // (the window system's focus) from the editor being typed into.
  setBroughtToFrontOnMouseClick(false);
  // The true extends this to nested children: without it, mouse moves over the rows, which belong
  // to the list box, would not reach hover.
  addMouseListener(this, true);
}

AutoCompletionComponent::~AutoCompletionComponent() {
  // The list box goes first because its rows are painted from results_, which is freed below.
  removeListBox();
  editor_.removeListener(this);
  removeMouseListener(this);
  freeResults();
}

int AutoCompletionComponent::getRowHeight() const { return static_cast<int>(font_.getHeight() + 3.0f); }

void AutoCompletionComponent::freeResults() {
  if (results_) sysmem_freeptr(results_);
  results_ = nullptr;
  count_ = 0;
}

// Hides the list but keeps the names: freeResults alone releases them, on the next successful
// query or on destruction.
void AutoCompletionComponent::removeListBox() {
  listBox_.reset();
  if (isOnDesktop()) removeFromDesktop();
  setVisible(false);
}

void AutoCompletionComponent::placeAt(juce::Point<int> screen) { setTopLeftPosition(screen); }

void AutoCompletionComponent::tryToComplete() {
  const juce::String text = editor_.getText();
  if (text.isEmpty()) {
    removeListBox();
    return;
  }
  t_atom_long count = 0;
  t_symbol **names = nullptr;
  if (method m = owner_ ? my_object_getmethod(owner_, gensym("autocompletion_query")) : nullptr)
    jui_callback([&] {
      selector_call<t_yol_err (*)(t_object *, const char *, t_atom_long *, t_symbol ***)>(
          m, owner_, text.toRawUTF8(), &count, &names);
    });
  // The returned array belongs to this component even when the count is zero, so it is freed here
  // too.
  if (count <= 0 || !names) {
    if (names) sysmem_freeptr(names);
    removeListBox();
    return;
  }
  if (!isOnDesktop() && jpatcherlib_ui_hasdisplay()) {
    addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowHasDropShadow);
    setAlwaysOnTop(true);
  }
  setVisible(true);
  if (!listBox_) {
    listBox_ = std::make_unique<juce::ListBox>(juce::String(), this);
    addAndMakeVisible(*listBox_);
    listBox_->setMouseClickGrabsKeyboardFocus(false);
    listBox_->setWantsKeyboardFocus(false);
    listBox_->setRowHeight(getRowHeight());
    // Black names on white, whatever the look and feel's list colours.
    listBox_->setColour(juce::ListBox::backgroundColourId, juce::Colours::white);
  }
  // The old names are released once the new query has succeeded. All three fields must be in place
  // before updateContent and selectRow, which lead to callbacks that read them.
  freeResults();
  results_ = names;
  count_ = count;
  prefix_ = text;
  listBox_->updateContent();
  updateComponentBounds();
  listBox_->selectRow(0);
  // selectRow reports a change of selection only. If row 0 was already selected this call writes
  // the completion; otherwise it repeats the same edit harmlessly.
  autocomplete(0);
}

void AutoCompletionComponent::updateComponentBounds() {
  // Three names at 15 pixels a row give 3 * 15 + 2 = 47, the 2 being the border line above and
  // below. The minimum is taken before the cast, so a huge count cannot overflow an int.
  const int height = static_cast<int>(std::min<t_atom_long>(count_, kMaxRows)) * getRowHeight() + 2;
  setSize(kWidth, height);
  // setSize lays out only when the size changes, so a new list box in a component of unchanged
  // size would otherwise keep empty bounds.
  resized();
}

void AutoCompletionComponent::resized() {
  if (listBox_) listBox_->setBounds(getLocalBounds().reduced(1));
}

// With the prefix "met" and the name "metro", p is 3 and n is 5: everything from 3 on is replaced
// by "ro", then 3 to 5 is highlighted. A name no longer than the prefix has nothing to add; an
// equally long one that is the sole result closes the list.
void AutoCompletionComponent::autocomplete(int row) {
  t_symbol *name = getName(row);
  if (!name) return;
  const juce::String full = name_text(name);
  const int n = full.length(), p = prefix_.length();
  editor_.setHighlightedRegion({p, editor_.getTotalNumChars()});
  if (n >= p) {
    editor_.insertTextAtCaret(full.substring(p));
    if (n == p) {
      if (count_ == 1) removeListBox();
      return;
    }
  }
  editor_.setHighlightedRegion({p, n});
  track(name);
}

// The hooks may be null, so each is tested before its call. A name without a digest clears the
// clue, or the previous name's text would stay. The dictionary is released last because digest was
// read from it.
void AutoCompletionComponent::track(t_symbol *name) {
  t_dictionary *info =
      object_refpage_get_class_info_fromclassname ? object_refpage_get_class_info_fromclassname(name) : nullptr;
  const char *digest = nullptr;
  if (info && dictionary_getstring(info, gensym("digest"), &digest) == 0 && digest) {
    if (jclue_writetext) jclue_writetext(0, name->s_name, digest);
  } else if (jclue_clear) {
    jclue_clear();
  }
  if (info) object_free(info);
}

void AutoCompletionComponent::notifyKeyPressed(const juce::KeyPress &key) {
  const int code = key.getKeyCode();
  if (code == K::backspaceKey || code == K::escapeKey) {
    removeListBox();
    if (code == K::backspaceKey) backspaced_ = 1;
    return;
  }
  if (code == K::upKey || code == K::downKey) {
    keyPressed(key);
    return;
  }
  // In polite mode a backspace stops further queries while backspaced_ stays set; escape closes
  // the list without setting it.
  if (g_yol_polite_autocompletion && backspaced_) return;
  if (code == K::leftKey || code == K::rightKey || key.getModifiers().isCommandDown() ||
      key.getTextCharacter() == 0)
    return;
  tryToComplete();
}

bool AutoCompletionComponent::keyPressed(const juce::KeyPress &key) {
  if (!listBox_) return false;
  const int row = listBox_->getSelectedRow();
  // -1 means no move. The selection does not wrap: up on row 0 and down on the last row return
  // false and leave the text alone.
  int to = -1;
  if (key.getKeyCode() == K::upKey && row >= 1) to = row - 1;
  if (key.getKeyCode() == K::downKey && row >= 0 && row < count_ - 1) to = row + 1;
  if (to < 0) return false;
  listBox_->selectRow(to);
  autocomplete(to);
  return true;
}

void AutoCompletionComponent::paint(juce::Graphics &g) {
  g.setColour(juce::Colours::lightgrey);
  g.drawRect(getLocalBounds(), 1);
}

void AutoCompletionComponent::paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool selected) {
  // A ListBox may ask for rows beyond the last one, which would read past the end of results_.
  if (row < 0 || row >= count_) return;
  if (selected) g.fillAll(juce::Colours::lightblue);
  g.setColour(juce::Colours::black);
  g.setFont(font_);
  yol::drawText(g, name_text(results_[row]), 2, 0, width - 4, height, juce::Justification::centredLeft, true);
}

// The keyboard stays with the editor: a click that the toolkit let take it (the list box itself
// wants it) hands it back.
void AutoCompletionComponent::keepFocusInEditor() {
  if (editor_.isShowing() && !editor_.hasKeyboardFocus(false)) editor_.grabKeyboardFocus();
}

void AutoCompletionComponent::textEditorFocusLost(juce::TextEditor &) {
  // Reported later than the loss: a loss already undone (the list's click) keeps the list.
  if (!editor_.hasKeyboardFocus(false)) removeListBox();
}

void AutoCompletionComponent::listBoxItemClicked(int row, const juce::MouseEvent &) {
  autocomplete(row);
  keepFocusInEditor();
}

void AutoCompletionComponent::listBoxItemDoubleClicked(int row, const juce::MouseEvent &) {
  autocomplete(row);
  keepFocusInEditor();
  // The list goes once the click that reached it has been delivered.
  juce::Component::SafePointer<AutoCompletionComponent> self(this);
  // The safe pointer covers a component destroyed before the message runs.
  juce::MessageManager::callAsync([self] {
    if (self) self->removeListBox();
  });
}

void AutoCompletionComponent::selectedRowsChanged(int lastRowSelected) {
  if (lastRowSelected >= 0) autocomplete(lastRowSelected);
}

void AutoCompletionComponent::hover(const juce::MouseEvent &e) {
  int row = -1;
  if (listBox_) {
    const juce::Point<int> at = e.getEventRelativeTo(listBox_.get()).getPosition();
    row = listBox_->getRowContainingPosition(at.x, at.y);
  }
  // Remembering the row avoids a new lookup for each mouse move within it. Hovering changes the
  // clue, not the editor's text.
  if (row >= 0 && row < count_ && row != hoverRow_) track(results_[row]);
  hoverRow_ = row;
}

void AutoCompletionComponent::mouseMove(const juce::MouseEvent &e) { hover(e); }
void AutoCompletionComponent::mouseExit(const juce::MouseEvent &e) { hover(e); }

YOL_BEGIN_C

void autocompletion_install(void) {
  TextfieldComponent::setCompletionFactory(
      [](juce::TextEditor &editor, t_object *owner) -> std::unique_ptr<TextfieldCompletion> {
        if (!owner) return nullptr;
        return std::make_unique<AutoCompletionComponent>(editor, owner);
      });
}

YOL_END_C
