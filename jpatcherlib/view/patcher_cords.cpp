// The patcher component and the mouse on cords: which cord is under the mouse, a press on a cord
// (select, toggle, remove a corner, start dragging a segment), the segment drag as one transaction,
// cords a rubber band selects, and hovering over cords.
#include "yol/ext_atom.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatchercontroller.h"

// The mouse-near record holds boxes as well as cords, so the cast gives null when a box, or
// nothing, is near the mouse.
PatchlineComponent *PatcherComponent::getMouseNearLine() const {
  return dynamic_cast<PatchlineComponent *>(mouseNear_.component.getComponent());
}

// Selected cords are tried before the others, so where cords cross a selected one is found first.
// The segment is written only on a hit; on a miss the caller's value stays as it was.
PatchlineComponent *PatcherComponent::getPatchLineForMouseEvent(const juce::MouseEvent &e, int *segment) {
  PatcherLayerComponent *layer = getLayer(cords);
  if (!layer->isVisible()) return nullptr;
  // The event may come from another component, so its point is first brought into the layer's
  // coordinates. Subtracting a cord's own position then gives the local point that its hitTest
  // takes.
  const juce::Point<int> p = layer->getLocalPoint(e.eventComponent, e.getPosition());
  int seg = 0;
  const auto hit = [&](SelectableComponent *s) -> PatchlineComponent * {
    if (!s || !s->isVisible()) return nullptr;
    auto *c = dynamic_cast<PatchlineComponent *>(s);
    return c && c->hitTest(p.x - c->getX(), p.y - c->getY(), &seg) ? c : nullptr;
  };
  PatchlineComponent *found = nullptr;
  for (SelectableComponent *s : getSelectedLines())
    if ((found = hit(s))) break;
  if (!found)
    for (SelectableComponent *s : cords_.components)
      if ((found = hit(s))) break;
  if (found && segment) *segment = seg;
  return found;
}

bool PatcherComponent::clickOnPatchline(const juce::MouseEvent &world) {
  int segment = 0;
  PatchlineComponent *cord = getPatchLineForMouseEvent(world, &segment);
  if (!cord) return false;
  handleClickOnPatchline(world, cord, segment);
  return true;
}

// The hit is recorded before the modifiers are looked at, so it is set on every path. Command
// comes first, then Shift, then the plain press, and only the last can start a drag.
void PatcherComponent::handleClickOnPatchline(const juce::MouseEvent &e, PatchlineComponent *cord,
                                              int segment) {
  if (!cord) return;
  hitCode_ = HIT_LINE;
  hitIndex_ = segment;
  modsAtDown_ = e.mods;
  clicked_ = cord;
  SelectedComponentSet &lines = getSelectedLines();
  const bool popup = e.mods.isPopupMenu();
  // The corner removed is the one at the start of the segment: a press on segment 2 removes corner
  // 1. Segment 0 has no corner before it, so that press goes on to the cases below.
  if (e.mods.isCommandDown() && segment > 0) {
    if (controller_) jpatchercontroller_removesegment(controller_, cord->getPatchline(), segment - 1);
    return;
  }
  if (e.mods.isShiftDown()) {
    if (cord->isSelected())
      lines.deselect(cord);
    else
      lines.addToSelection(cord);
    if (popup && lines.getNumSelected() > 0) contextual_ = !contextual_;
    return;
  }
  // A popup press on a cord already selected keeps the whole selection; any other press here
  // reduces it to this cord.
  if (!(popup && cord->isSelected())) {
    lines.deselectAll();
    getSelectedBoxes().deselectAll();
  }
  lines.addToSelection(cord);
  if (popup) {
    contextual_ = !contextual_;
    return;
  }
  draggedCord_ = cord;
  draggedSegment_ = segment;
  // The flag is set only when the controller did begin, and a transaction already open is not
  // begun again.
  if (!transactionOpen_ && controller_)
    transactionOpen_ = jpatchercontroller_begintransaction(controller_, "Move Segment") == YOL_ERR_NONE;
}

void PatcherComponent::handleDragPatchline(const juce::MouseEvent &event) {
  const juce::MouseEvent e = event.getEventRelativeTo(getWorldComponent());
  if (PatchlineComponent *cord = getDraggedCord(); cord && controller_) {
    setBoundsUpdateSuppressed(true);
    double x0, y0, x1, y1;
    worldToCanvas(lastMouseX_, lastMouseY_, x0, y0);
    // Both mouse positions are converted before subtracting, so the step is in canvas units:
    // canvas x going from 50 to 55 moves the segment by 5.
    worldToCanvas(e.x, e.y, x1, y1);
    t_atom a;
    atom_setobj(&a, cord->getPatchline());
    jpatchercontroller_movesegment(controller_, &a, draggedSegment_, x1 - x0, y1 - y0);
  }
  // Kept even when no cord moves, so that the next step is measured from this event and not from
  // the press.
  lastMouseX_ = e.x;
  lastMouseY_ = e.y;
}

void PatcherComponent::releaseDraggedCord() {
  // Read before the pointer is cleared; a release without a dragged cord leaves the bounds alone.
  const bool dragged = getDraggedCord() != nullptr;
  draggedCord_ = nullptr;
  draggedSegment_ = 0;
  if (dragged) updateBounds(false);
}

void PatcherComponent::markCordsSelectedAtDragStart() {
  for (SelectableComponent *c : cords_.components)
    markSelectedAtDragStart(getSelectedLines(), c);
}

// A null rectangle selects every visible cord. The selection is emptied first, so it ends empty in
// presentation or with the layer hidden, and earlier selection can't be read from it in the loop.
void PatcherComponent::selectCordsWithin(const juce::Rectangle<int> *rect, bool toggle) {
  SelectedComponentSet &lines = getSelectedLines();
  lines.deselectAll();
  if (getPresentation() || !getLayer(cords)->isVisible()) return;
  for (SelectableComponent *s : cords_.components) {
    auto *c = dynamic_cast<PatchlineComponent *>(s);
    if (!c || !c->isVisible()) continue;
    bool select = true;
    if (rect) select = bandSelects(*c, c->intersects(*rect, nullptr), toggle);
    if (select) lines.addToSelection(c);
  }
}

void PatcherComponent::hoverOverCords(const juce::MouseEvent &e) {
  PatchlineComponent *cord = getPatchLineForMouseEvent(e, nullptr);
  updateMouseNearParameters(cord ? HIT_LINE : HIT_NOTHING, cord, 0);
}
