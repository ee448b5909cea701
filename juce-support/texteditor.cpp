// The text editor with callbacks after cut, paste, undo and redo. It performs those commands itself
// (keys and popup menu), then posts its own command message behind the toolkit's text-changed
// message, so that listeners hear of the change first. The messages go through the toolkit's
// asynchronous call queue as its command messages do; the toolkit's editor keeps its command
// handler to itself, so they come back to a handler of this class.
#include <algorithm>

#include "yol/juce_toolkittext.h"

namespace yol {

YolTextEditor::YolTextEditor(const juce::String &name) : juce::TextEditor(name) {}

YolTextEditor::~YolTextEditor() = default;

void YolTextEditor::addListener(Listener *listener) {
  if (!listener || std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) return;
  listeners_.push_back(listener);
  juce::TextEditor::addListener(listener);
}

void YolTextEditor::removeListener(Listener *listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
  juce::TextEditor::removeListener(listener);
}

void YolTextEditor::removeSelectionNotifying(bool toClipboard) {
  if (isReadOnly() || getHighlightedRegion().isEmpty()) return;
  if (toClipboard) copy();
  cut();  // removes the selection, as one undoable change
  postEditMessage(textCutMessageId);
}

void YolTextEditor::cutNotifying() { removeSelectionNotifying(true); }

void YolTextEditor::deleteNotifying() { removeSelectionNotifying(false); }

void YolTextEditor::pasteNotifying() {
  if (isReadOnly()) return;
  const juce::String clip = juce::SystemClipboard::getTextFromClipboard();
  if (clip.isEmpty()) return;
  insertTextAtCaret(clip);
  postEditMessage(textPastedMessageId);
}

bool YolTextEditor::undoNotifying() {
  if (!undo()) return false;
  postEditMessage(textUndoneMessageId);
  return true;
}

bool YolTextEditor::redoNotifying() {
  if (!redo()) return false;
  postEditMessage(textRedoneMessageId);
  return true;
}

bool YolTextEditor::keyPressed(const juce::KeyPress &key) {
  using juce::KeyPress;
  using juce::ModifierKeys;
  const auto command = ModifierKeys::commandModifier, shift = ModifierKeys::shiftModifier;
  if (!isReadOnly()) {
    if (key == KeyPress('x', command, 0) || key == KeyPress(KeyPress::deleteKey, shift, 0)) {
      cutNotifying();
      return true;
    }
    if (key == KeyPress('v', command, 0) || key == KeyPress(KeyPress::insertKey, shift, 0)) {
      pasteNotifying();
      return true;
    }
    if (key == KeyPress('z', command, 0)) {
      undoNotifying();
      return true;
    }
    if (key == KeyPress('y', command, 0) || key == KeyPress('z', command | shift, 0)) {
      redoNotifying();
      return true;
    }
  }
  return juce::TextEditor::keyPressed(key);
}

void YolTextEditor::performPopupMenuAction(int menuItemID) {
  switch (menuItemID) {
    case juce::StandardApplicationCommandIDs::cut:
      cutNotifying();
      break;
    case juce::StandardApplicationCommandIDs::del:
      deleteNotifying();
      break;
    case juce::StandardApplicationCommandIDs::paste:
      pasteNotifying();
      break;
    case juce::StandardApplicationCommandIDs::undo:
      undoNotifying();
      break;
    case juce::StandardApplicationCommandIDs::redo:
      redoNotifying();
      break;
    default:
      juce::TextEditor::performPopupMenuAction(menuItemID);
  }
}

void YolTextEditor::postEditMessage(int commandId) {
  juce::MessageManager::callAsync([editor = juce::Component::SafePointer<YolTextEditor>(this), commandId] {
    if (editor) editor->handleEditMessage(commandId);
  });
}

void YolTextEditor::handleEditMessage(int commandId) {
  void (Listener::*callback)(juce::TextEditor &) = nullptr;
  switch (commandId) {
    case textCutMessageId:
      callback = &Listener::textEditorTextCut;
      break;
    case textPastedMessageId:
      callback = &Listener::textEditorTextPasted;
      break;
    case textUndoneMessageId:
      callback = &Listener::textEditorTextUndone;
      break;
    case textRedoneMessageId:
      callback = &Listener::textEditorTextRedone;
      break;
    default:
      return;
  }
  // From the listener added last to the first, over a copy: a callback may remove listeners (those
  // removed are skipped) or delete the editor (the walk stops).
  juce::Component::BailOutChecker checker(this);
  const std::vector<Listener *> order(listeners_.rbegin(), listeners_.rend());
  for (Listener *l : order) {
    if (checker.shouldBailOut()) return;
    if (std::find(listeners_.begin(), listeners_.end(), l) == listeners_.end()) continue;
    (l->*callback)(*this);
  }
}

}  // namespace yol
