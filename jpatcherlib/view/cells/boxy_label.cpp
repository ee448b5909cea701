// The toolkit parts of the label cell: its label (edited in place when the data view lets it,
// dragged as a number) and its button.
#include <algorithm>

#include "view/cells/cell_components.h"

#include "view/dataview_component.h"
#include "yol/jgraphics_utils.h"
#include "yol/jpatcherlib_ui.h"
#include "yol/jui_callback.h"

namespace {

// What a pixel of dragging adds to a float value.
constexpr double kFloatStep = 0.01;
// How far inside its monitor's edges the pointer stays while dragging.
constexpr int kDragMargin = 10;

}  // namespace

// ---- The button -------------------------------------------------------------------------------------

juce::Font BoxyTextButton::getBoxyFont() const {
  return juce::Font("Arial", std::min(15.0f, 0.6f * static_cast<float>(getHeight())), juce::Font::bold);
}

// The toolkit's text button, in its own font.
void BoxyTextButton::paintButton(juce::Graphics &g, bool over, bool down) {
  const bool on = getToggleState();
  getLookAndFeel().drawButtonBackground(g, *this, findColour(on ? buttonOnColourId : buttonColourId), over, down);
  g.setFont(getBoxyFont());
  g.setColour(findColour(on ? textColourOnId : textColourOffId).withMultipliedAlpha(isEnabled() ? 1.0f : 0.5f));
  g.drawFittedText(getButtonText(), getLocalBounds().reduced(2, 0), juce::Justification::centred, 1);
}

// ---- The label ---------------------------------------------------------------------------------------

BoxyLabel::BoxyLabel(DataTableComponent *cell, juce::Label::Listener *listener)
    : juce::Label({}, {}), cell_(cell), listener_(listener) {
  if (listener_) addListener(listener_);
}

BoxyLabel::~BoxyLabel() {
  if (listener_) removeListener(listener_);
  if (dragging_) setMouseCursor(savedCursor_);
}

// Not while the cell is disabled.
void BoxyLabel::startEditing() {
  DataViewComponent *owner = cell_->getOwner();
  if (isEnabled() && owner && owner->canEditCell(cell_->getRow(), cell_->getColumnId())) showEditor();
}

void BoxyLabel::mouseDown(const juce::MouseEvent &e) {
  const SafePointer<BoxyLabel> self(this);
  jui_callback([&] {
    cell_->notifyClicked();
    if (self && draggable_) beginDrag(e.getScreenPosition());
  });
}

void BoxyLabel::mouseDrag(const juce::MouseEvent &e) {
  if (dragging_) jui_callback([&] { dragTo(e.getScreenPosition()); });
}

void BoxyLabel::mouseUp(const juce::MouseEvent &e) {
  const SafePointer<BoxyLabel> self(this);
  if (dragging_) jui_callback([&] { endDrag(); });
  if (self) juce::Label::mouseUp(e);
}

void BoxyLabel::mouseDoubleClick(const juce::MouseEvent &e) {
  DataViewComponent *owner = cell_->getOwner();
  if (owner && owner->canEditCell(cell_->getRow(), cell_->getColumnId())) juce::Label::mouseDoubleClick(e);
}

// A click elsewhere while the label edits (it is modal then) drops the edit.
void BoxyLabel::inputAttemptWhenModal() {
  if (getCurrentTextEditor()) hideEditor(true);
}

void BoxyLabel::paint(juce::Graphics &g) {
  if (!cell_->shouldNotPaint()) juce::Label::paint(g);
}

juce::TextEditor *BoxyLabel::createEditorComponent() {
  juce::TextEditor *made = juce::Label::createEditorComponent();
  made->setName(getName());
  made->setFont(getFont());
  // The edited text stays where the label showed it.
  made->setIndents(std::max(0, getBorderSize().getLeft() - made->getBorder().getLeft()), made->getTopIndent());
  made->setColour(juce::TextEditor::backgroundColourId, juce::Colours::white);
  made->setColour(juce::TextEditor::textColourId, findColour(juce::Label::textColourId));
  for (int id : {juce::TextEditor::highlightColourId, juce::TextEditor::highlightedTextColourId,
                 juce::TextEditor::shadowColourId})
    made->setColour(id, findColour(id));
  made->setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::black);
  return made;
}

void BoxyLabel::editorShown(juce::TextEditor *) {
  if (DataViewComponent *owner = cell_->getOwner()) owner->setEditCell(cell_->getRow(), cell_->getColumnId());
}

void BoxyLabel::editorAboutToBeHidden(juce::TextEditor *) {
  if (DataViewComponent *owner = cell_->getOwner()) owner->clearEditCell();
}

// ---- Dragging ------------------------------------------------------------------------------------------

void BoxyLabel::beginDrag(juce::Point<int> screen) {
  DataViewComponent *owner = cell_->getOwner();
  if (!owner) return;
  dragging_ = true;
  lastY_ = screen.y;
  dragStart_ = screen;
  t_rect monitor{};
  jmonitor_getdisplayrect_forpoint(0, t_pt{static_cast<double>(screen.x), static_cast<double>(screen.y)}, &monitor);
  dragArea_ = juce::Rectangle<double>(monitor.x, monitor.y, monitor.width, monitor.height)
                  .toNearestInt()
                  .reduced(kDragMargin);
  cell_->beginChange();
  if (floatDrag_)
    floatValue_ = owner->getCellDoubleValue(cell_->getRow(), cell_->getColumnId());
  else
    intValue_ = owner->getCellIntegerValue(cell_->getRow(), cell_->getColumnId());
  savedCursor_ = getMouseCursor();
  setMouseCursor(juce::MouseCursor::NoCursor);
}

// Up is more. Each step goes to the client and the value is read back, so that a client that
// keeps it within limits stops the drag there.
void BoxyLabel::dragTo(juce::Point<int> screen) {
  DataViewComponent *owner = cell_->getOwner();
  if (!dragging_ || !owner) return;
  const int dy = lastY_ - screen.y;
  lastY_ = screen.y;
  const int row = cell_->getRow(), column = cell_->getColumnId();
  const SafePointer<BoxyLabel> self(this);
  if (floatDrag_) {
    floatValue_ += dy * kFloatStep;
    owner->setCellDoubleValue(row, column, floatValue_);
    if (!self) return;
    floatValue_ = owner->getCellDoubleValue(row, column);
  } else {
    intValue_ += dy;
    owner->setCellIntegerValue(row, column, intValue_);
    if (!self) return;
    intValue_ = owner->getCellIntegerValue(row, column);
  }
  cell_->setState();
  // Never out of the screen: back to the middle of the monitor.
  if (!dragArea_.isEmpty() && !dragArea_.contains(screen)) {
    const juce::Point<int> centre = dragArea_.getCentre();
    if (jpatcherlib_ui_hasdisplay()) juce::Desktop::setMousePosition(centre);
    lastY_ = centre.y;
  }
}

void BoxyLabel::endDrag() {
  if (!dragging_) return;
  dragging_ = false;
  if (jpatcherlib_ui_hasdisplay()) juce::Desktop::setMousePosition(dragStart_);
  setMouseCursor(savedCursor_);
  cell_->endChange();
}
