// The patcher component and the mouse on empty space of its view: in an unlocked view a press
// deselects, a drag draws a rubber band that selects what it touches, and a double click asks the
// view for the object palette at the point.
#include "yol/ext_atom.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_object.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/jbox_component.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatchercontroller.h"
#include "yol/jui_clock.h"

// Stored in each component's own property set when a rubber band begins, and read by bandSelects()
// for as long as it is dragged.
const juce::Identifier PatcherComponent::PROP_SELECTED_AT_DRAG_START("selectedAtDragStart");

namespace {

void notify_view(t_object *view, const char *what) {
  if (view) object_notify(view, gensym(what), nullptr);
}

bool any_modifier(const juce::ModifierKeys &m) {
  return m.isCommandDown() || m.isShiftDown() || m.isAltDown() || m.isCtrlDown();
}

}  // namespace

// Answers from rubberBand_ and not from the rectangle, since a press already sets dragRect_ to an
// empty rectangle at its point.
std::optional<juce::Rectangle<int>> PatcherComponent::getMarquee() {
  if (!rubberBand_) return std::nullopt;
  return dragRect_;
}

// Repaints the band in this component and in the content component, each in its own coordinates.
// The extra unit on every side covers an outline drawn on the edge. A rectangle without width or
// height repaints nothing.
void PatcherComponent::repaintDragRect() {
  if (dragRect_.isEmpty()) return;
  const juce::Rectangle<int> r = getLocalArea(getWorldComponent(), dragRect_.expanded(1));
  repaint(r);
  if (juce::Component *content = getPatcherContentComponent())
    content->repaint(content->getLocalArea(getWorldComponent(), dragRect_.expanded(1)));
}

void PatcherComponent::mouseDown(const juce::MouseEvent &event) {
  const juce::MouseEvent e = event.getEventRelativeTo(getWorldComponent());
  jui_callback([&] {
    takeMouseDown(e);
    grabKeyboardFocus();
    dragRect_ = juce::Rectangle<int>(e.x, e.y, 0, 0);
    endEditBox();
    // A locked view still records the press, takes the keyboard focus and ends an edit, but begins
    // no drag or selection.
    if (getLocked()) return;
    getPatcherViewport().enableDragAutoScroll(true);
    notify_view(view_, "startdrag");
    if (pendingLine_) {
      clickWithPendingLine(e, nullptr);
      return;
    }
    // Shift keeps the selection so that the band can toggle against it, and a popup click keeps it
    // so that it survives the click.
    const bool keep = e.mods.isShiftDown() || e.mods.isPopupMenu();
    if (!keep) getSelectedBoxes().deselectAll();
    setSelectionChangedDuringClick(false);
    // Lines are deselected only once no cord has taken the press, so a click on a cord finds the
    // line selection as it was.
    if (clickOnPatchline(e)) return;
    if (!keep) getSelectedLines().deselectAll();
  });
}

void PatcherComponent::mouseDrag(const juce::MouseEvent &event) {
  if (getLocked()) return;
  const juce::MouseEvent e = event.getEventRelativeTo(getWorldComponent());
  jui_callback([&] {
    if (getDraggedCord()) {
      handleDragPatchline(e);
      return;
    }
    lastMouseX_ = e.x;
    lastMouseY_ = e.y;
    if (pendingLine_) {
      updatePendingLineEndpoint(e);
      return;
    }
    // Sorts the corners, so the band works in every direction. A press at (50, 80) and a pointer
    // at (20, 100) give left 20, top 80, right 50, bottom 100.
    const juce::Rectangle<int> r =
        juce::Rectangle<int>::leftTopRightBottom(std::min(mouseDownX_, e.x), std::min(mouseDownY_, e.y),
                                                 std::max(mouseDownX_, e.x), std::max(mouseDownY_, e.y));
    if (!rubberBand_) {
      rubberBand_ = true;
      // Must run before the first selectWithin(), which clears the box selection each time.
      // Afterwards the marks are the only record of what was selected at the start.
      for (BoxComponent *b : getBoxComponents()) markSelectedAtDragStart(getSelectedBoxes(), b);
      markCordsSelectedAtDragStart();
    } else {
      // Repaints the old area before dragRect_ changes; without this a shrinking band would leave
      // its former outline on screen.
      repaintDragRect();
    }
    dragRect_ = r;
    repaintDragRect();
    // Boxes are always chosen by the band, cords only while Alt is held.
    selectWithin(true, e.mods.isAltDown(), &r, e.mods.isShiftDown());
  });
}

void PatcherComponent::markSelectedAtDragStart(SelectedComponentSet &set, SelectableComponent *c) {
  c->getProperties().set(PROP_SELECTED_AT_DRAG_START, set.isSelected(c));
}

// Without toggle, touching decides. With toggle, touching flips the state at the start of the
// drag: a touched box that was selected drops out, an untouched one that was selected stays.
// Comparing with the start keeps a box from flickering as events repeat.
bool PatcherComponent::bandSelects(const juce::Component &c, bool touched, bool toggle) {
  return toggle ? touched != static_cast<bool>(c.getProperties()[PROP_SELECTED_AT_DRAG_START]) : touched;
}

// Builds the selection anew on each call, so boxes the band has left drop out. A null rect selects
// every box that passes the visibility tests. toggle matters only with a rect.
void PatcherComponent::selectWithin(bool boxes, bool withCords, const juce::Rectangle<int> *rect,
                                    bool toggle) {
  if (getLocked()) return;
  const bool inPresentation = getPresentation();
  if (boxes) {
    getSelectedBoxes().deselectAll();
    const bool bglocked = patcher_ && object_attr_getchar(patcher_, gensym("bglocked")) != 0;
    const double zoom = getZoomFactor();
    for (BoxComponent *b : getBoxComponents()) {
      t_object *box = b->getBox();
      const bool inBackground = jbox_get_background(box) != 0;
      // Background boxes are skipped when the background is locked or hidden, so the band cannot
      // pick up what the user cannot edit or see.
      if (inBackground && (bglocked || !getBackgroundVisible())) continue;
      if (!inBackground && !getForegroundVisible()) continue;
      if (inPresentation && !jbox_get_presentation(box)) continue;
      bool select = true;
      if (rect) {
        // Shrinks the bounds by the margin at the current zoom, so touching only the empty border
        // does not select. A margin of 5 at zoom 1.5 would give 7.5, cut to 7.
        const int inset = static_cast<int>(BoxComponent::getMargin() * zoom);
        select = bandSelects(*b, b->getBounds().reduced(inset).intersects(*rect), toggle);
      }
      if (select) getSelectedBoxes().addToSelection(b);
    }
  }
  if (withCords) selectCordsWithin(rect, toggle);
}

// Sends the point to the view as two floats in canvas units, snapped to the grid first if the
// view's gridsnap is on.
void PatcherComponent::showObjectPalette(const juce::MouseEvent &event) {
  const juce::MouseEvent e = event.getEventRelativeTo(getWorldComponent());
  double x = 0.0, y = 0.0;
  worldToCanvas(e.x, e.y, x, y);
  if (view_ && object_attr_getchar(view_, gensym("gridsnap")))
    jpatcher_snappointtogrid(reinterpret_cast<t_jpatcher *>(patcher_), &x, &y);
  t_atom av[2];
  atom_setfloat(av, x);
  atom_setfloat(av + 1, y);
  if (view_) object_method_typed(view_, gensym("objectpalette"), 2, av, nullptr);
}

void PatcherComponent::mouseUp(const juce::MouseEvent &event) {
  const juce::MouseEvent e = event.getEventRelativeTo(getWorldComponent());
  jui_callback([&] {
    getPatcherViewport().enableDragAutoScroll(false);
    const bool popup = e.mods.isPopupMenu();
    if (getLocked()) {
      if (popup && contextual_) {
        mouseIsDown_ = false;
        return;
      }
      if (popup) contextual_ = true;
      mouseIsDown_ = false;
      if (e.mods.isCommandDown() && view_) object_method(view_, gensym("updatecommand"), gensym("edit"));
      return;
    }
    // Copied before the flag is cleared, because the end of a band must not count as a double
    // click below.
    const bool wasRubberBand = rubberBand_;
    rubberBand_ = false;
    if (transactionOpen_) {
      endOpenTransaction();
    } else if (pendingLine_ && e.mods.isCommandDown()) {
      finishPendingLine(true);
      mouseIsDown_ = false;
      // Needs a second click without modifiers, released within the double-click time of its own
      // press. A long hold on the second click opens no palette.
      return;
    } else if (!wasRubberBand && !pendingLine_ && !any_modifier(e.mods) && e.getNumberOfClicks() >= 2 &&
               jui_now_ms() - mouseDownTime_ <
                   static_cast<uint32_t>(juce::MouseEvent::getDoubleClickTimeout())) {
      showObjectPalette(e);
    }
    clearClick();
    // Has to come before dragRect_ is emptied, since an empty rectangle would repaint nothing and
    // leave the band visible.
    repaintDragRect();
    dragRect_ = {};
    notify_view(view_, "enddrag");
    mouseIsDown_ = false;
    if (popup && !e.mods.isCommandDown() && !pendingLine_) contextual_ = !contextual_;
  });
}

void PatcherComponent::mouseMove(const juce::MouseEvent &event) {
  const juce::MouseEvent e = event.getEventRelativeTo(getWorldComponent());
  lastMouseX_ = e.x;
  lastMouseY_ = e.y;
  // The pointer is over empty space here, so the hover handle and the inspector button of the box
  // it left are taken away.
  removeBoxSizingTool(getBoxSizingTool());
  removeInspectorButton();
  jui_callback([&] {
    if (pendingLine_)
      updatePendingLineEndpoint(e);
    else
      hoverOverCords(e);
  });
}
