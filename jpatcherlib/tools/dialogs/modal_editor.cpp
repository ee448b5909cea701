// The modal text editor window over a component, and the box editor that opens it over a box.
#include "yol/jmodal_editor.h"

#include <cstring>

#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox.h"
#include "yol/jbox_component.h"
#include "yol/jdialog.h"
#include "yol/jgraphics_utils_juce.h"
#include "yol/jlookandfeel.h"
#include "yol/jmodal.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatcherlib_ui.h"
#include "yol/juce_nativetext.h"

// ---- The content ------------------------------------------------------------------------------------

ModalEditorComponent::ModalEditorComponent(ModalEditorWindow *window, const juce::String &text,
                                           const juce::String &heading, bool returnConfirms)
    : window_(window) {
  // A password character of zero shows the text as typed.
  editor_ = std::make_unique<juce::TextEditor>(juce::String(), static_cast<juce::juce_wchar>(0));
  editor_->setFont(yol::makeFont(yollookandfeel_systemfontfamily(), false, false, 13.0f));
  editor_->setMultiLine(true, true);
  // The text editor reports Return to its listener only when the key does not start a new line.
  // With returnConfirms true, Return therefore reaches textEditorReturnKeyPressed and clicks OK;
  // with it false, Return is typed into the text.
  editor_->setReturnKeyStartsNewLine(!returnConfirms);
  editor_->setBorder(juce::BorderSize<int>(1));
  editor_->setScrollbarsShown(true);
  editor_->setText(text, false);
  editor_->addListener(this);
  addAndMakeVisible(*editor_);

  ok_ = std::make_unique<juce::TextButton>("OK");
  cancel_ = std::make_unique<juce::TextButton>("Cancel");
  ok_->addListener(this);
  cancel_->addListener(this);
  addAndMakeVisible(*ok_);
  addAndMakeVisible(*cancel_);

  label_ = std::make_unique<juce::Label>(juce::String(), heading);
  addAndMakeVisible(*label_);
}

ModalEditorComponent::~ModalEditorComponent() {
  // The listeners are taken off while the child components still exist; the members are destroyed
  // after this body.
  editor_->removeListener(this);
  ok_->removeListener(this);
  cancel_->removeListener(this);
}

void ModalEditorComponent::getText(juce::String &out) const { out = editor_->getText(); }

// The keys press the buttons instead of closing the window themselves, so keyboard and mouse both
// end in buttonClicked.
void ModalEditorComponent::textEditorReturnKeyPressed(juce::TextEditor &) { ok_->triggerClick(); }
void ModalEditorComponent::textEditorEscapeKeyPressed(juce::TextEditor &) { cancel_->triggerClick(); }

void ModalEditorComponent::buttonClicked(juce::Button *button) {
  if (!button || !window_) return;
  // The buttons are told apart by the names given in the constructor, so those strings must match.
  // A result of 1 accepts the text and 0 cancels.
  if (button->getName() == "OK")
    window_->exitModalState(1);
  else if (button->getName() == "Cancel")
    window_->exitModalState(0);
}

void ModalEditorComponent::mouseDown(const juce::MouseEvent &) {
  if (window_) dragOrigin_ = window_->getPosition();
}

void ModalEditorComponent::mouseDrag(const juce::MouseEvent &e) {
  // Works in screen coordinates because this component moves along with the window. With the
  // window at (100, 80), a press at (300, 200) and the mouse now at (310, 195), the window goes to
  // (110, 75).
  if (window_) window_->setTopLeftPosition(dragOrigin_ + (e.getScreenPosition() - e.getMouseDownScreenPosition()));
}

void ModalEditorComponent::paint(juce::Graphics &g) {
  g.setColour(juce::Colours::black);
  // Drawn one pixel outside the editor, since a child paints over its parent and would cover a
  // frame inside its bounds.
  g.drawRect(editor_->getBounds().expanded(1), 1);
}

void ModalEditorComponent::resized() {
  const int w = getWidth(), h = getHeight();
  // At 400 by 300 the editor gets 357 by 209 pixels, OK starts at x 326 and Cancel at 267, which
  // leaves 8 pixels between the buttons.
  editor_->setBounds(21, 44, w - 43, h - 91);
  ok_->setBounds(w - 74, h - 36, 51, 18);
  cancel_->setBounds(w - 133, h - 36, 51, 18);
  label_->setBounds(21, 17, label_->getFont().getStringWidth(label_->getText()) + 7, 18);
}

// ---- The window -------------------------------------------------------------------------------------

juce::Rectangle<int> ModalEditorWindow::placement(juce::Point<int> anchor, juce::Rectangle<int> workArea) {
  int left = anchor.x + kOffset, top = anchor.y + kOffset;
  // An empty work area means there is nothing to fit into, and the offset position is kept.
  // Otherwise a window reaching past the right or bottom edge is pushed back until it touches that
  // edge.
  if (!workArea.isEmpty()) {
    if (left + kWidth > workArea.getRight()) left = workArea.getRight() - kWidth;
    if (top + kHeight > workArea.getBottom()) top = workArea.getBottom() - kHeight;
  }
  return {left, top, kWidth, kHeight};
}

ModalEditorWindow::ModalEditorWindow(juce::Component *anchor, const juce::String &text,
                                     const juce::String &heading, bool returnConfirms)
    : juce::ResizableWindow(juce::String(), juce::Colours::white, false),
      juce::ComponentMovementWatcher(anchor),
      anchor_(anchor),
      content_(new ModalEditorComponent(this, text, heading, returnConfirms)) {
  setWantsKeyboardFocus(false);
  setResizable(true, true);
  // The window owns the content and deletes it; content_ is only a borrowed pointer to it. The
  // false keeps the window from taking its size from the content.
  setContentOwned(content_, false);
  const juce::Point<int> corner = anchor->getScreenPosition();
  // Kept so that later notices can tell whether the anchor has really moved on the screen.
  anchorScreen_ = corner;
  t_rect area{};
  jmonitor_getdisplayrect_forpoint(1, t_pt{static_cast<double>(corner.x), static_cast<double>(corner.y)}, &area);
  juce::Rectangle<int> workArea;
  juce_rectangle_from_rect(&area, &workArea);
  setBounds(placement(corner, workArea));
  // Above a floating or topmost patcher window, which would otherwise hide the editor that blocks it.
  juce::Component *top = anchor->getTopLevelComponent();
  setAlwaysOnTop(top && top != anchor && top->isAlwaysOnTop());
  if (jpatcherlib_ui_hasdisplay()) addToDesktop(getDesktopWindowStyleFlags());
}

ModalEditorWindow::~ModalEditorWindow() {
  // Destruction during a modal loop counts as a cancel.
  if (isCurrentlyModal()) exitModalState(0);
}

void ModalEditorWindow::getEditorText(juce::String &out) const {
  if (content_) content_->getText(out);
}

void ModalEditorWindow::componentMovedOrResized(bool wasMoved, bool) {
  // Only a move matters: the editor keeps its fixed offset from the anchor's corner, and a new
  // anchor size does not change that.
  if (!wasMoved || !anchor_) return;
  anchorScreen_ = anchor_->getScreenPosition();
  setTopLeftPosition(anchorScreen_ + juce::Point<int>(kOffset, kOffset));
  toFront(true);
}

void ModalEditorWindow::componentMovedOrResized(juce::Component &moved, bool wasMoved, bool wasResized) {
  juce::ComponentMovementWatcher::componentMovedOrResized(moved, wasMoved, wasResized);
  // The watcher measures the anchor against its top-level window, so it sees no move when that
  // whole window is dragged. The screen position does show it. If the base call has already
  // followed the anchor, anchorScreen_ is up to date and this test fails, so the move is not
  // handled twice.
  if (wasMoved && anchor_ && anchor_->getScreenPosition() != anchorScreen_) componentMovedOrResized(true, false);
}

// ---- The box editor ---------------------------------------------------------------------------------

YOL_BEGIN_C

t_atom_long jdialog_boxeditorwindow(t_object *box, t_object *view, const char *heading, const char *text,
                                    t_atom_long flags, char **result) {
  if (!box || !jpatcherlib_ui_hasdisplay()) return -1;
  // Without a view, the first view of the box's patcher serves as the place to look for the box's
  // component.
  if (!view) view = jpatcher_get_firstview(jbox_get_patcher(box));
  if (!view) return -1;
  PatcherComponent *pc = nullptr;
  object_method(view, gensym("patchercomponent"), &pc);
  BoxComponent *anchor = pc ? pc->boxComponentFromBox(box) : nullptr;
  if (!anchor) return -1;

  // Bit 0 of flags makes Return confirm instead of starting a new line.
  ModalEditorWindow window(anchor, yol::stringFromUTF8(text), yol::stringFromUTF8(heading), (flags & 1) != 0);
  const int r = jmodal_run(window);
  // After a cancel *result is left untouched, so callers must look at the return value before
  // reading it.
  if (r != 0 && result) {
    juce::String edited;
    window.getEditorText(edited);
    // This pointer belongs to the local string and dies with it, hence the copy, whose n + 1 bytes
    // include the terminating zero. The caller owns the copy and frees it with sysmem_freeptr.
    const char *utf8 = edited.toRawUTF8();
    const size_t n = std::strlen(utf8);
    if (auto *copy = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(n + 1)))) {
      std::memcpy(copy, utf8, n + 1);
      *result = copy;
    } else {
      *result = nullptr;
    }
  }
  // An accepted edit returns 0 even when the copy could not be allocated; *result is null in that
  // case.
  return r != 0 ? 0 : -1;
}

YOL_END_C
