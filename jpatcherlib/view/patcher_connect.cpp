// The patcher component and the cord being drawn: started by a press on an outlet, its last corner
// following the mouse, the inlet it would connect to found near that corner (and shown as the
// mouse-near inlet), and at the end connected through the editing controller or freed. A dragged
// cord lives for one press; a segmented one takes a corner at each click until a click near an
// inlet connects it, a Command-click drops it, or the view stops being active.
#include <utility>

#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_preferences.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox.h"
#include "yol/jbox_component.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatcher_edit.h"
#include "yol/jpatcher_query.h"
#include "yol/jpatchercontroller.h"

namespace {

struct Symbols {
  t_symbol *jpatchline = gensym("jpatchline"), *insertsegment = gensym("insertsegment"),
           *setmidpoint = gensym("setmidpoint"), *removesegment = gensym("removesegment"),
           *patching_rect = gensym("patching_rect"), *background = gensym("background");
};
const Symbols &syms() {
  static const Symbols s;
  return s;
}

// How far from the cord's end an inlet is caught, in canvas units.
constexpr double kCatchDragged = 24.0;
constexpr double kCatchSegmented = 1.0;
// Corners within this of the one before are lined up with it while a segmented cord is drawn.
constexpr char kStraightenSegmented = 5;

// "insertsegment" or "setmidpoint" of the last corner (index -1) at the point.
void send_corner(t_object *line, t_symbol *selector, double x, double y) {
  t_atom av[3];
  atom_setlong(av, -1);
  atom_setfloat(av + 1, x);
  atom_setfloat(av + 2, y);
  object_method_typed(line, selector, 3, av, nullptr);
}

void remove_corner(t_object *line, t_atom_long index) {
  t_atom a;
  atom_setlong(&a, index);
  object_method_typed(line, syms().removesegment, 1, &a, nullptr);
}

}  // namespace

t_pt PatcherComponent::canvasPointOf(const juce::MouseEvent &event) {
  const juce::MouseEvent e = event.getEventRelativeTo(getWorldComponent());
  t_pt p{0.0, 0.0};
  worldToCanvas(e.x, e.y, p.x, p.y);
  return p;
}

void PatcherComponent::startConnectingFromOutlet(const juce::MouseEvent &e, t_object *box, int outlet) {
  getSelectedBoxes().deselectAll();
  getSelectedLines().deselectAll();
  setSegmentedConnection((g_yol_straight != 0) != e.mods.isShiftDown());
  startConnecting(box, outlet, e);
}

void PatcherComponent::startConnecting(t_object *box, t_atom_long outlet, const juce::MouseEvent &event) {
  const t_pt p = canvasPointOf(event);
  startConnecting(box, outlet, p.x, p.y);
}

void PatcherComponent::startConnecting(t_object *box, t_atom_long outlet, double x, double y) {
  if (pendingLine_ || !patcher_ || !box) return;
  t_atom av[3];
  atom_setobj(av, patcher_);
  atom_setobj(av + 1, box);
  atom_setlong(av + 2, outlet);
  auto *line = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, syms().jpatchline, 3, av));
  if (!line) return;
  pendingLine_ = line;
  tellListeners(&PatcherComponentListener::mouseConnectBegin);
  if (pendingLine_ != line) return;  // a listener dropped it
  jpatchline_set_straightthresh(line, getSegmentedConnection() ? kStraightenSegmented : 0);
  insertPendingLineEndpoint(x, y);
}

void PatcherComponent::insertPendingLineEndpoint(const juce::MouseEvent &event) {
  const t_pt p = canvasPointOf(event);
  insertPendingLineEndpoint(p.x, p.y);
}

void PatcherComponent::insertPendingLineEndpoint(double x, double y) {
  if (pendingLine_) send_corner(pendingLine_, syms().insertsegment, x, y);
}

void PatcherComponent::updatePendingLineEndpoint(const juce::MouseEvent &event) {
  const t_pt p = canvasPointOf(event);
  updatePendingLineEndpoint(p.x, p.y);
}

void PatcherComponent::updatePendingLineEndpoint(double x, double y) {
  if (!pendingLine_) return;
  send_corner(pendingLine_, syms().setmidpoint, x, y);
  updateHighlightedInlet(x, y);
}

void PatcherComponent::updateHighlightedInlet(double x, double y) {
  if (!pendingLine_ || !patcher_) return;
  t_object *source = jpatchline_get_box1(pendingLine_);
  const t_atom_long outlet = jpatchline_get_outletnum(pendingLine_);
  t_atom_long n = 0, inlet = 0;
  t_atom *boxes = nullptr;
  t_object *target = nullptr;
  if (jpatcher_getboxes(patcher_, &n, &boxes) == YOL_ERR_NONE && n > 0) {
    const double d = getSegmentedConnection() ? kCatchSegmented : kCatchDragged;
    const t_rect area{x - d, y - d, 2 * d, 2 * d};
    jpatcher_rectintersectsboxrect(patcher_, &area, syms().patching_rect, &n, boxes);
    t_atom excluded;
    atom_setobj(&excluded, source);
    if (n > 0) jpatcher_excludeboxes(patcher_, 1, &excluded, &n, boxes);
    if (n > 0 && jpatcher_get_bglocked(patcher_)) {
      t_atom zero;
      atom_setlong(&zero, 0);
      jpatcher_queryattr(patcher_, syms().background, 0, 0, 1, &zero, &n, boxes);
    }
    if (n > 0) jpatcher_outletcanconnect(patcher_, source, outlet, &n, boxes);
    if (n > 0) jpatcher_nearestbox(patcher_, view_, x, y, n, boxes, &target);
    if (target) {
      t_atom one;
      atom_setobj(&one, target);
      t_object *found = nullptr;
      jpatcher_nearestinlet(patcher_, view_, x, y, 1, &one, &found, &inlet);
      if (!found || !jbox_outletcanconnecttoinlet(target, source, outlet, inlet)) target = nullptr;
    }
  }
  if (boxes) sysmem_freeptr(boxes);
  BoxComponent *component = target ? boxComponentFromBox(target) : nullptr;
  if (component)
    updateMouseNearParameters(HIT_INLET, component, static_cast<int>(inlet));
  else
    updateMouseNearParameters(HIT_NOTHING, nullptr, static_cast<int>(inlet));
}

void PatcherComponent::finishPendingLine(bool cancel) {
  t_object *line = std::exchange(pendingLine_, nullptr);
  if (!line) return;
  BoxComponent *target = mouseNear_.place == HIT_INLET ? getMouseNearBox() : nullptr;
  bool connected = false;
  if (!cancel && target) {
    if (SelectableComponent *c = PatchlineComponentFromPatchline(line)) getSelectedLines().addToSelection(c);
    remove_corner(line, -1);  // the corner that followed the mouse
    connected = controller_ && jpatchercontroller_completeconnection(controller_, line, target->getBox(),
                                                                     mouseNear_.index) == 0;
  }
  if (!connected) object_free(line);
  tellListeners(&PatcherComponentListener::mouseConnectEnd);
}

void PatcherComponent::pendingLineFreed(t_object *line) {
  if (!line || line != pendingLine_) return;
  pendingLine_ = nullptr;
  tellListeners(&PatcherComponentListener::mouseConnectEnd);
}

void PatcherComponent::patcherviewnotify_activate(bool active) {
  if (!active && pendingLine_) finishPendingLine(true);
}

void PatcherComponent::clickWithPendingLine(const juce::MouseEvent &event, BoxComponent *box) {
  if (!pendingLine_) return;
  const juce::MouseEvent e = event.getEventRelativeTo(getWorldComponent());
  // On empty space Command is looked at by the release.
  if (box && e.mods.isCommandDown()) {
    finishPendingLine(true);
    return;
  }
  // Alt on empty space takes back the last fixed corner.
  if (!box && e.mods.isAltDown()) {
    const t_atom_long n = jpatchline_get_nummidpoints(pendingLine_);
    if (n > 1) remove_corner(pendingLine_, n - 2);
    return;
  }
  updatePendingLineEndpoint(e);
  if (!pendingLine_) return;
  if (mouseNear_.place == HIT_INLET && getMouseNearBox()) {
    t_object *source = jpatchline_get_box1(pendingLine_);
    const t_atom_long outlet = jpatchline_get_outletnum(pendingLine_);
    const bool segmented = getSegmentedConnection();
    finishPendingLine(false);
    // Shift goes on from the same outlet (from empty space only when drawing corner by corner).
    if (e.mods.isShiftDown() && (box || segmented)) startConnecting(source, outlet, e);
  } else {
    insertPendingLineEndpoint(e);
  }
}
