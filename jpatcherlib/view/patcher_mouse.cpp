// The patcher component and the mouse on its boxes: which presses belong to the box's object (a
// locked view, or Command held, and the box's own hit test accepting the point), and what a press,
// drag and release on a box does in an unlocked view (select, move, size).
#include "obj/outlet_internal.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_register.h"
#include "yol/ext_yolapp.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox.h"
#include "yol/jbox_component.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatchercontroller.h"
#include "yol/jui_clock.h"

namespace {

// Looked up on the first call and kept in a static, so later calls cost no symbol lookup.
t_symbol *unlockedinteraction() {
  static t_symbol *const s = gensym("unlockedinteraction");
  return s;
}

t_jbox *jb(t_object *box) { return reinterpret_cast<t_jbox *>(box); }

bool no_modifier(const juce::ModifierKeys &m) {
  return !m.isCommandDown() && !m.isShiftDown() && !m.isAltDown() && !m.isCtrlDown();
}

}  // namespace

// Writes the flag as an attribute of the view. mouseDown() raises it before the box's hit test and
// mouseUp() lowers it. With no view nothing is written.
void PatcherComponent::setUnlockedInteraction(bool flag) {
  if (view_) object_attr_setchar(view_, unlockedinteraction(), flag ? 1 : 0);
}

// Takes world coordinates and converts them, because the box's hit test works in canvas units.
// code and i start as "no hit" and 0, so a hit test that writes neither still yields defined
// results. index may be null when the caller only wants the code.
int PatcherComponent::hitTestBox(BoxComponent *box, int x, int y, int *index) {
  double cx = 0.0, cy = 0.0;
  worldToCanvas(x, y, cx, cy);
  t_atom_long code = JBOX_HIT_NONE, i = 0;
  jbox_hittest(jb(box->getBox()), reinterpret_cast<struct _patcherview *>(view_), t_pt{cx, cy}, &code, &i);
  if (index) *index = static_cast<int>(i);
  return static_cast<int>(code);
}

// Expects an event already relative to the world component. The press point becomes the fixed
// origin that drags measure from, while lastMouseX_ and lastMouseY_ go on to follow the pointer.
// mouseDownTime_ is what the release on empty space compares against for a double click.
void PatcherComponent::takeMouseDown(const juce::MouseEvent &world) {
  mouseIsDown_ = true;
  mouseDownX_ = lastMouseX_ = world.x;
  mouseDownY_ = lastMouseY_ = world.y;
  contextual_ = false;
  mouseDownTime_ = jui_now_ms();
}

// Null when the component has been deleted since the last hover, and also when the pointer was
// last near something that is not a box.
BoxComponent *PatcherComponent::getMouseNearBox() const {
  return dynamic_cast<BoxComponent *>(mouseNear_.component.getComponent());
}

BoxComponent *PatcherComponent::getCurrentEditBox() const {
  return dynamic_cast<BoxComponent *>(currentEditBox_.getComponent());
}

// Accepts null to say that no box is being edited. The previous box is read before the field is
// overwritten, since it must be redrawn without its edit state. The view's clients hear of the
// change through the editbox attribute, if the view has one.
void PatcherComponent::setCurrentEditBox(BoxComponent *box) {
  BoxComponent *previous = getCurrentEditBox();
  if (previous && previous != box) {
    previous->invalidateFrame();
    previous->repaint();
  }
  currentEditBox_ = box;
  if (view_)
    if (t_object *attr = object_attr_get(view_, gensym("editbox")))
      object_notify(view_, gensym("attr_modified"), attr);
}

// Keeps one record of what the pointer is near and turns changes of it into exit and enter calls.
// An unchanged place, component and index returns at once, so steady movement over one box tells
// listeners nothing. Moving from one outlet to another on the same box changes the index, so it
// gives an exit and an enter.
void PatcherComponent::updateMouseNearParameters(int place, juce::Component *component, int index) {
  if (place == mouseNear_.place && component == mouseNear_.component.getComponent() &&
      index == mouseNear_.index)
    return;
  using L = PatcherComponentListener;
  // Both tables are indexed by the hit code, so their order must follow the HIT_ values. The null
  // entries are codes that have no listener call.
  static constexpr void (L::*exits[])(PatcherComponentBase *) = {
      nullptr, &L::mouseExitBox, &L::mouseExitInletArea, &L::mouseExitOutletArea, nullptr, &L::mouseExitLine};
  static constexpr void (L::*enters[])(PatcherComponentBase *) = {
      nullptr, &L::mouseEnterBox, &L::mouseEnterInletArea, &L::mouseEnterOutletArea,
      nullptr, &L::mouseEnterLine};
  // Guards the table lookups: codes outside this range would index past the arrays.
  const auto known = [](int p) { return p > HIT_NOTHING && p <= HIT_LINE; };
  // The exit goes out before the fields change and the enter after, so a listener that calls
  // getMouseNearBox() sees the old box on exit and the new one on enter.
  if (known(mouseNear_.place) && exits[mouseNear_.place]) tellListeners(exits[mouseNear_.place]);
  mouseNear_.place = place;
  mouseNear_.component = component;
  mouseNear_.index = index;
  if (known(place) && enters[place]) tellListeners(enters[place]);
}

// Returns 1 only when the press goes to the box's own object, and 0 when it was used or dropped
// here. hit is HIT_NOTHING for a press on the box itself, which is then hit tested; any other
// value comes with its index and is taken as it is.
int PatcherComponent::mouseDown(const juce::MouseEvent &event, BoxComponent *box, int hit, int index,
                                bool fromBox) {
  if (!box) return 0;
  const juce::MouseEvent e = event.getEventRelativeTo(getWorldComponent());
  // Ending an edit or telling listeners can delete the box. The safe pointer turns null then, so
  // it is tested after those calls and before box is used again.
  juce::Component::SafePointer<BoxComponent> watch(box);
  t_object *b = box->getBox();
  const bool ignoreclick = jbox_get_ignoreclick(b) != 0;
  takeMouseDown(e);

  // The click road: a locked view, or Command in an unlocked one, lets the box decide.
  bool interaction = false;
  // A pending line and the sizing handle stay on the editing road even with Command held.
  if ((getLocked() || e.mods.isCommandDown()) && !pendingLine_ && hit != HIT_SIZING) {
    if (ignoreclick) return 0;
    // Raised before the hit test so that the box's object can see it while it decides. If the
    // point is accepted, the flag stays up through the drag until mouseUp().
    setUnlockedInteraction(true);
    if (hitTestBox(box, e.x, e.y, nullptr) == HIT_NOTHING)
      setUnlockedInteraction(false);
    else
      interaction = true;
  }
  // A click elsewhere ends the edit under way; a click on the edited box goes on with the box
  // made again from its text.
  if (getCurrentEditBox() && hit != HIT_SIZING && watch) {
    // Must be worked out before endEditBox(), which can replace the very box being compared.
    const bool self = getCurrentEditBox() == box;
    BoxComponent *after = endEditBox();
    if (self && hit != HIT_OUTLET) {
      if (!after) return 0;
      box = after;
      watch = after;
      b = box->getBox();
    }
  }
  // Returned only here, after the edit has ended, so a click that goes to an object still closes
  // an open text edit.
  if (interaction) return watch ? 1 : 0;
  if (!watch) return 0;

  // Unlocked editing. A press on the box itself takes the hover handle and the inspector button away.
  if (hit == HIT_NOTHING) {
    removeBoxSizingTool(getBoxSizingTool());
    removeInspectorButton();
  }
  if (hit == HIT_NOTHING && pendingLine_) {
    clickWithPendingLine(e, box);
    return 0;
  }
  if (hit == HIT_NOTHING) {
    hitCode_ = hitTestBox(box, e.x, e.y, &hitIndex_);
    // With connections hidden, a press on an inlet or outlet counts as one on the body and can
    // select or move the box.
    if (!getConnectionsVisible() && (hitCode_ == HIT_INLET || hitCode_ == HIT_OUTLET)) hitCode_ = HIT_BOX;
    // A cord lying over the box takes the press, except on an inlet or outlet, which win over
    // cords.
    if (hitCode_ != HIT_INLET && hitCode_ != HIT_OUTLET && clickOnPatchline(e)) return 0;
  } else {
    hitCode_ = hit;
    hitIndex_ = index;
  }
  if (hitCode_ != HIT_INLET && !getInspectorButton()) getPatcherViewport().enableDragAutoScroll(true);
  updateMouseNearParameters(hitCode_, box, hitIndex_);
  // Kept because the drag asks whether Alt was down at the press, not whether it is down now.
  modsAtDown_ = e.mods;
  duplicated_ = false;
  clickMoved_ = false;

  switch (hitCode_) {
    case HIT_OUTLET:
      // The cord starts here, then the case falls through to share the inlet's exit. The menu test
      // below keeps the outlet from opening an inlet menu.
      startConnectingFromOutlet(e, b, hitIndex_);
      [[fallthrough]];
    case HIT_INLET:
      lastMouseX_ = e.x;
      lastMouseY_ = e.y;
      if (hitCode_ == HIT_INLET) box->showInletMenu(hitIndex_, e.mods.isAltDown());
      return 0;
    case HIT_NOTHING:
      return 0;
    default:
      break;
  }
  // Drag and release act on a box only if it equals clicked_, so the returns above leave nothing
  // to move, size or edit.
  clicked_ = box;
  tellListeners(&PatcherComponentListener::mouseDownOverBox);
  if (!watch) return 0;

  const bool selected = box->isSelected();
  if (e.mods.isShiftDown()) {
    if (!selected) {
      getSelectedBoxes().addToSelection(box);
      // Tells mouseUp() that this press added the box. Without it the release would take the box
      // straight out of the selection again.
      shiftAdded_ = true;
    }
  } else {
    const bool selectText =
        (getPresentation() ? g_yol_selecttextonclick_presentation : g_yol_selecttextonclick_patching) != 0;
    // A press on a selected box leaves the others selected, so a drag can move them all. If no
    // drag follows, mouseUp() narrows the selection to this box.
    if (!selected) {
      getSelectedBoxes().deselectAll();
      getSelectedLines().deselectAll();
      getSelectedBoxes().addToSelection(box);
    }
    // Only arms the edit; the release starts it if the box was not dragged.
    if ((selected || selectText) && no_modifier(e.mods) && fromBox) editOnMouseUp_ = true;
  }
  lastMouseX_ = e.x;
  lastMouseY_ = e.y;
  return 0;
}

int PatcherComponent::mouseDrag(const juce::MouseEvent &event, BoxComponent *box) {
  if (getUnlockedInteraction()) return 1;
  const juce::MouseEvent e = event.getEventRelativeTo(getWorldComponent());
  double x0, y0, x1, y1;
  worldToCanvas(mouseDownX_, mouseDownY_, x0, y0);
  worldToCanvas(e.x, e.y, x1, y1);
  // The offset is measured from the press point, not from the last event. With a one-to-one
  // mapping, a press at (100, 100) and a pointer at (130, 110) give 30 and 10 however many events
  // came between, so moveBoxes() and sizeBoxes() receive totals, not steps.
  const double dx = x1 - x0, dy = y1 - y0;
  if (getDraggedCord()) {
    handleDragPatchline(e);
    return 0;
  }
  if (pendingLine_) {
    updatePendingLineEndpoint(e);
  } else if (clicked_ && clicked_ == box && hitCode_ == HIT_BOX) {
    // An Alt-drag duplicates first; a short one does nothing at all.
    if (modsAtDown_.isAltDown() && !duplicated_) {
      // At a distance of 3 nothing happens yet; at 4 the boxes are duplicated and the move starts.
      if (e.getDistanceFromDragStart() < 4) return 0;
      duplicated_ = true;
      // Left open until the release, so the duplicate and the move that follows form one
      // transaction. The flag is set only if the begin succeeded, which keeps begin and end calls
      // paired.
      if (!transactionOpen_ && controller_)
        transactionOpen_ = jpatchercontroller_begintransaction(controller_, "Duplicate") == YOL_ERR_NONE;
      // The returned value is handed back after menu_dup(), so the controller's setting is changed
      // only around the duplication.
      const t_atom_long offset = controller_ ? jpatchercontroller_disableoffset(controller_, 1) : 0;
      t_rect span = getLastDuplicatedSpan();
      // Only the size of the remembered span is cleared; its position is kept.
      span.width = span.height = 0.0;
      setLastDuplicatedSpan(span);
      menu_dup();
      if (controller_) jpatchercontroller_disableoffset(controller_, offset);
    }
    // Starts the move on the first drag event that gets here; later events only pass new offsets.
    if (!isMovingBoxes()) {
      setDraggingBoxBody(true);
      beginMoveSelectedBoxes();
    }
    moveBoxes(dx, dy);
    clickMoved_ = true;
  } else if (clicked_ && clicked_ == box && hitCode_ == HIT_SIZING) {
    // For a sizing hit, the index carries the sizing mode.
    if (!isSizingBoxes()) beginSizeSelectedBoxes(static_cast<SizingMode>(hitIndex_));
    sizeBoxes(dx, dy);
    clickMoved_ = true;
  }
  lastMouseX_ = e.x;
  lastMouseY_ = e.y;
  return 0;
}

// Does nothing unless a drag opened a transaction. The flag is cleared even when the controller is
// gone, so the next duplicate starts afresh.
void PatcherComponent::endOpenTransaction() {
  if (!transactionOpen_) return;
  if (controller_) jpatchercontroller_endtransaction(controller_);
  transactionOpen_ = false;
}

// Resets the state of one click for the releases on a box and on empty space alike. The selection
// is untouched, and a move or sizing under way must still be ended by the caller.
void PatcherComponent::clearClick() {
  clicked_ = nullptr;
  hitCode_ = HIT_NOTHING;
  hitIndex_ = 0;
  editOnMouseUp_ = false;
  duplicated_ = false;
  shiftAdded_ = false;
  clickMoved_ = false;
  setBoundsUpdateSuppressed(false);
  releaseDraggedCord();
}

int PatcherComponent::mouseUp(const juce::MouseEvent &event, BoxComponent *box) {
  getPatcherViewport().enableDragAutoScroll(false);
  if (getUnlockedInteraction()) {
    // Ends the interaction begun in mouseDown(). None of the editing state below applies to such a
    // press.
    setUnlockedInteraction(false);
    mouseIsDown_ = false;
    return 1;
  }
  const juce::MouseEvent e = event.getEventRelativeTo(getWorldComponent());
  juce::Component::SafePointer<BoxComponent> watch(box);
  // A segmented line stays pending here, to be carried on by further clicks.
  if (pendingLine_ && !getSegmentedConnection()) finishPendingLine(false);
  // What follows is for a plain click: clickMoved_ and duplicated_ rule out a press that turned
  // into a drag.
  if (!pendingLine_ && clicked_ && clicked_ == box && hitCode_ == HIT_BOX && !clickMoved_ && !duplicated_) {
    if (e.mods.isShiftDown()) {
      // A Shift-click on an unselected box adds it at the press and leaves it alone here; a second
      // Shift-click finds it selected and removes it.
      if (!shiftAdded_) getSelectedBoxes().deselect(box);
    } else if (e.mods.isAltDown()) {
      box->help();
    } else if (!e.mods.isPopupMenu()) {
      getSelectedBoxes().deselectAll();
      getSelectedLines().deselectAll();
      // Editing on mouse up, unless the message debugger holds the kernel or the box cannot be
      // edited: then the box is selected.
      const bool edit = editOnMouseUp_ && !g_outlet_trace.intraceloop;
      // beginEdit() is tried first; the box joins the selection only when no edit was wanted or
      // the edit did not start.
      if (watch && !(edit && box->beginEdit(nullptr))) getSelectedBoxes().addToSelection(box);
    }
  }
  const bool popup = e.mods.isPopupMenu() && !pendingLine_;
  if (popup && !e.mods.isAltDown() && contextual_) {
    contextual_ = false;
    mouseIsDown_ = false;
    return 0;
  }
  clearClick();
  if (isSizingBoxes()) endSizeBoxes();
  if (isMovingBoxes()) endMoveBoxes();
  // Comes after endMoveBoxes(), so the end of the move still falls inside the duplicate's
  // transaction.
  endOpenTransaction();
  setDraggingBoxBody(false);
  if (!pendingLine_) tellListeners(&PatcherComponentListener::mouseUpOverBox);
  mouseIsDown_ = false;
  if (popup) contextual_ = true;
  lastMouseX_ = e.x;
  lastMouseY_ = e.y;
  return 0;
}

int PatcherComponent::mouseMove(const juce::MouseEvent &event, BoxComponent *box) {
  if (getLocked()) return 1;
  const juce::MouseEvent e = event.getEventRelativeTo(getWorldComponent());
  lastMouseX_ = e.x;
  lastMouseY_ = e.y;
  if (pendingLine_) {
    updatePendingLineEndpoint(e);
    return 0;
  }
  int index = 0;
  const int place = hitTestBox(box, e.x, e.y, &index);
  // A null component goes with HIT_NOTHING, so a box is not remembered as near when the point
  // missed it.
  updateMouseNearParameters(place, place == HIT_NOTHING ? nullptr : box, index);
  if (place == HIT_BOX) tellListeners(&PatcherComponentListener::mouseMoveOverBox);
  updateInspectorButton(e, box, place);
  updateBoxSizingTool(e, box, place);
  return 0;
}

// Shows or drops the hover handle as the pointer moves over a box. There is none in presentation,
// on a box that does not grow, or with Command, Shift or Alt held.
void PatcherComponent::updateBoxSizingTool(const juce::MouseEvent &e, BoxComponent *box, int place) {
  t_object *b = box->getBox();
  bool over = false;
  SizingMode mode = SIZING_RIGHT;
  if (!getPresentation() && !jbox_get_nogrow(b) && place == HIT_BOX && !e.mods.isCommandDown() &&
      !e.mods.isShiftDown() && !e.mods.isAltDown()) {
    // A box that can grow in height gets the corner handle, any other the right edge.
    if (jbox_get_growy(b) || jbox_get_growboth(b)) mode = SIZING_BOTTOMRIGHT;
    double cx = 0.0, cy = 0.0;
    worldToCanvas(e.x, e.y, cx, cy);
    over = BoxSizingComponent::isPointOverBox(box, mode, cx, cy);
  }
  // The handle becomes a sibling of the box, so a box without a parent cannot have one.
  juce::Component *layer = box->getParentComponent();
  if (!over || !layer) {
    removeBoxSizingTool(getBoxSizingTool());
    return;
  }
  // Keeps a matching handle, which would otherwise be rebuilt on every mouse move.
  if (sizingTool_ && sizingTool_->getBoxComponent() == box && sizingTool_->getSizingMode() == mode) return;
  sizingTool_.reset();
  sizingTool_ = std::make_unique<BoxSizingComponent>(box, mode, true);
  // Goes in just above the box in the stacking order. It is added invisible and shown only once
  // its bounds are set.
  layer->addChildComponent(sizingTool_.get(), layer->getIndexOfChildComponent(box) + 1);
  sizingTool_->updateComponentBounds();
  sizingTool_->setVisible(true);
}

// The argument serves only as a null test; what is destroyed is the handle held in sizingTool_.
void PatcherComponent::removeBoxSizingTool(BoxSizingComponent *handle) {
  if (handle) sizingTool_.reset();
}

int PatcherComponent::mouseEnter(const juce::MouseEvent &, BoxComponent *) {
  if (getLocked()) return 1;
  tellListeners(&PatcherComponentListener::mouseEnterBox);
  return 0;
}

int PatcherComponent::mouseExit(const juce::MouseEvent &, BoxComponent *box) {
  if (getUnlockedInteraction() || getLocked()) return 1;
  if (mouseNear_.place == HIT_INLET) tellListeners(&PatcherComponentListener::mouseExitInletArea);
  if (mouseNear_.place == HIT_OUTLET) tellListeners(&PatcherComponentListener::mouseExitOutletArea);
  updateMouseNearParameters(HIT_NOTHING, nullptr, 0);
  if (box) box->setMouseCursor(juce::MouseCursor::NormalCursor);
  return 0;
}

int PatcherComponent::mouseDoubleClick(const juce::MouseEvent &e, BoxComponent *) {
  return getLocked() || e.mods.isCommandDown() ? 1 : 0;
}

int PatcherComponent::mouseWheelMove(const juce::MouseEvent &, float, float, BoxComponent *) {
  return getLocked() ? 1 : 0;
}

int PatcherComponent::keyPressed(const juce::KeyPress &, BoxComponent *) {
  // Unlocked interaction counts like a locked view here, so keys pressed during a Command-click on
  // an object get the same answer as in a locked view.
  return getUnlockedInteraction() || getLocked() ? 1 : 0;
}

int PatcherComponent::focusGained(FocusChangeType, BoxComponent *) {
  return getUnlockedInteraction() || getLocked() ? 1 : 0;
}

int PatcherComponent::focusLost(FocusChangeType, BoxComponent *) {
  return getUnlockedInteraction() || getLocked() ? 1 : 0;
}
