// Moving and sizing boxes in a patcher view: one controller transaction a gesture, the rectangles the
// boxes started from, the Shift constraints, the boxes' size checks, font scaling, the cords that
// move with their boxes, and scrolling the boxes into view at the end.
#include <cmath>
#include <cstdio>

#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_object.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox.h"
#include "yol/jbox_component.h"
#include "yol/jobjectbox.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatcher_file.h"
#include "yol/jpatcher_query.h"
#include "yol/jpatchercontroller.h"

// These live in each component's property set only while a gesture runs: takeCurrentBoxes writes
// them and finishMoveOrSizeObjects removes them. The start font size is the exception in timing,
// written by sizeBoxes once it first scales a font.
const juce::Identifier PatcherComponent::PROP_START_X("start_x");
const juce::Identifier PatcherComponent::PROP_START_Y("start_y");
const juce::Identifier PatcherComponent::PROP_START_WIDTH("start_width");
const juce::Identifier PatcherComponent::PROP_START_HEIGHT("start_height");
const juce::Identifier PatcherComponent::PROP_SIZING_BOX("sizing_box");
const juce::Identifier PatcherComponent::PROP_START_FONTSIZE("start_fontsize");

namespace {

t_atom box_atom(SelectableComponent *c) {
  t_atom a{};
  atom_setobj(&a, c->getObject());
  return a;
}

// A property that is not set reads as 0, so this is meaningful only for boxes that
// takeCurrentBoxes has accepted.
t_rect start_rect(SelectableComponent *c) {
  const juce::NamedValueSet &p = c->getProperties();
  return {p[PatcherComponent::PROP_START_X], p[PatcherComponent::PROP_START_Y],
          p[PatcherComponent::PROP_START_WIDTH], p[PatcherComponent::PROP_START_HEIGHT]};
}

// Reads the current state rather than one kept from the start of the gesture, so pressing or
// releasing Shift halfway changes the next step.
bool shift_down() { return juce::ModifierKeys::currentModifiers.isShiftDown(); }

// A corner mode belongs to one horizontal and one vertical group, a side mode to just one group.
// An edge in neither group gets no delta in sizeBoxes.
bool moves_left(SizingMode m) { return m == SIZING_TOPLEFT || m == SIZING_BOTTOMLEFT || m == SIZING_LEFT; }
bool moves_right(SizingMode m) {
  return m == SIZING_TOPRIGHT || m == SIZING_RIGHT || m == SIZING_BOTTOMRIGHT;
}
bool moves_top(SizingMode m) { return m == SIZING_TOPLEFT || m == SIZING_TOP || m == SIZING_TOPRIGHT; }
bool moves_bottom(SizingMode m) {
  return m == SIZING_BOTTOMRIGHT || m == SIZING_BOTTOM || m == SIZING_BOTTOMLEFT;
}

// The comparisons are strict, so rectangles that merely touch do not intersect: one spanning x 0
// to 10 and one starting at x 10 are apart.
bool intersects(const t_rect &a, const t_rect &b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace

// Adjusts the proposed edges in place to the proportions of the start rectangle. A start without a
// positive width and height has no ratio to keep, and the edges are left as they came.
void constrainAspectRatio(SizingMode mode, double &left, double &top, double &right, double &bottom,
                          const t_rect &start) {
  const double w0 = start.width, h0 = start.height;
  if (w0 <= 0 || h0 <= 0) return;
  switch (mode) {
    case SIZING_TOP:
    case SIZING_BOTTOM: {
      // A horizontal edge drives the width, which spreads evenly about the start's centre. From
      // 100 by 50 at x 0, a height of 100 gives a width of 200, with left at -50 and right at 150.
      const double w = (bottom - top) * w0 / h0, cx = start.x + w0 / 2;
      left = cx - w / 2;
      right = cx + w / 2;
      return;
    }
    case SIZING_RIGHT:
    case SIZING_LEFT: {
      const double h = (right - left) * h0 / w0, cy = start.y + h0 / 2;
      top = cy - h / 2;
      bottom = cy + h / 2;
      return;
    }
    default:
      break;
  }
  // A corner: the opposite corner stays, the axis that changed more drives the other.
  const double w = right - left, h = bottom - top;
  // Growth is compared relative to the start. For 100 by 50 dragged to 120 by 100, the height has
  // doubled against 1.2 for the width, so the width becomes 200.
  if (h / h0 > w / w0) {
    const double nw = h * w0 / h0;
    if (moves_left(mode))
      left = right - nw;
    else
      right = left + nw;
  } else {
    const double nh = w * h0 / w0;
    if (moves_top(mode))
      top = bottom - nh;
    else
      bottom = top + nh;
  }
}

t_symbol *PatcherComponent::rectNameForView() const {
  return gensym(getPresentation() ? "presentation_rect" : "patching_rect");
}

// On entry *count is the room in *atoms, or 0 to have an array allocated, which the caller then
// frees with sysmem_freeptr. Too little room returns -1 and leaves *count as it was. With no
// current boxes, a count of 0 succeeds with a null array.
t_yol_err PatcherComponent::getCurrentBoxes(t_atom_long *count, t_atom **atoms) {
  if (!count || !atoms) return -1;
  std::vector<t_atom> boxes;
  // An entry can have become null since the gesture began, so entries are tested before use here
  // and in the other loops.
  for (auto &c : currentBoxes_)
    if (c) boxes.push_back(box_atom(c));
  const auto n = static_cast<t_atom_long>(boxes.size());
  if (*count == 0) {
    *atoms = n ? static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * boxes.size())) : nullptr;
    if (n && !*atoms) return -1;
  } else if (*count < n || !*atoms) {
    return -1;
  }
  *count = n;
  std::copy(boxes.begin(), boxes.end(), *atoms);
  return 0;
}

// Steps 1 to 5 of a move or size: the transaction, the rectangles saved for undo, the start
// rectangles of the boxes that take part.
void PatcherComponent::takeCurrentBoxes(t_atom_long count, t_atom *atoms, const char *name) {
  t_symbol *rectname = rectNameForView();
  if (!transactionOpen_ && controller_) {
    char title[256];
    std::snprintf(title, sizeof title, count > 1 ? "%s Boxes" : "%s Box", name);
    // Set only when the controller really opened a transaction, because finishMoveOrSizeObjects
    // uses the flag to decide whether there is one to end.
    transactionOpen_ = jpatchercontroller_begintransaction(controller_, title) == YOL_ERR_NONE;
  }
  // This has to come before the first moveBoxes or sizeBoxes step, while the boxes still have
  // their old rectangles.
  if (controller_) jpatchercontroller_saveboxrects(controller_, rectname, count, atoms);
  for (t_atom_long i = count; --i >= 0;) {
    if (atom_gettype(atoms + i) != A_OBJ) continue;
    t_object *box = static_cast<t_object *>(atom_getobj(atoms + i));
    SelectableComponent *c = boxComponentFromBox(box);
    t_rect r{};
    // A box without a component in this view, or without this rectangle, takes no part in the
    // gesture.
    if (!c || jbox_get_rect_for_sym(box, rectname, &r) != YOL_ERR_NONE) continue;
    juce::NamedValueSet &p = c->getProperties();
    p.set(PROP_START_X, r.x);
    p.set(PROP_START_Y, r.y);
    p.set(PROP_START_WIDTH, r.width);
    p.set(PROP_START_HEIGHT, r.height);
    p.set(PROP_SIZING_BOX, true);
    currentBoxes_.emplace_back(c);
  }
}

// With nothing selected no gesture starts. The atom array belongs to this method and is freed
// whether or not the move began.
void PatcherComponent::beginMoveSelectedBoxes() {
  t_atom_long count = 0;
  t_atom *atoms = nullptr;
  if (getSelectedBoxes(&count, &atoms) == YOL_ERR_NONE && count > 0) beginMoveBoxes(count, atoms, "Move");
  if (atoms) sysmem_freeptr(atoms);
}

void PatcherComponent::beginMoveBoxes(t_atom_long count, t_atom *atoms, const char *name) {
  // A call while a move is running ends that move and does not start another; the caller has to
  // call again for a new one.
  if (moving_) {
    endMoveBoxes();
    return;
  }
  // A count of 0 is accepted: the move then starts and ends with its notifications, while
  // moveBoxes does nothing.
  if (count < 0 || (count && !atoms)) return;
  takeCurrentBoxes(count, atoms, name ? name : "Move");
  moving_ = true;
  tellListeners(&PatcherComponentListener::mouseDragBoxBegin);
  if (view_) object_notify(view_, gensym("startmoveboxes"), nullptr);
  // Holds until finishMoveOrSizeObjects clears it, so each begin needs its matching end.
  boundsUpdateSuppressed_ = true;
}

// The deltas are the whole distance since the gesture began, not since the last call: every
// position is computed from the start rectangle, so repeated steps do not accumulate rounding.
void PatcherComponent::moveBoxes(double dx, double dy) {
  if (!moving_ || currentBoxes_.empty()) return;
  // gensym returns the same pointer for the same name, which is why these symbols can be compared
  // with == below.
  t_symbol *patching = gensym("patching_rect"), *presentationRect = gensym("presentation_rect");
  t_symbol *own = rectNameForView();
  if (shift_down()) {
    // Shift drops the smaller movement while it is under 10. The cast cuts off fractions, so (30,
    // 9.8) becomes (30, 0), while (30, 10) goes through unchanged.
    const auto ax = static_cast<t_atom_long>(std::fabs(dx)), ay = static_cast<t_atom_long>(std::fabs(dy));
    if (ay <= ax) {
      if (ay < 10) dy = 0;
    } else if (ax < 10) {
      dx = 0;
    }
  }
  std::vector<t_symbol *> rects = {own};
  if (moveBothRects_) rects = {patching, presentationRect};

  SelectableComponent *first = nullptr;
  t_rect firstBefore{};
  std::vector<t_atom> boxes;
  for (auto &c : currentBoxes_) {
    if (!c) continue;
    t_object *box = c->getObject();
    if (!first) {
      first = c;
      // Must be read before the loop sets any rectangle, as the cords' distance is measured from
      // it.
      jbox_get_rect_for_sym(box, patching, &firstBefore);
    }
    const t_rect start = start_rect(c);
    t_atom a = box_atom(c);
    boxes.push_back(a);
    for (t_symbol *which : rects) {
      t_rect r{};
      // The current rectangle is fetched for its width and height; only its position is replaced.
      if (jbox_get_rect_for_sym(box, which, &r) != YOL_ERR_NONE) continue;
      r.x = start.x + dx;
      r.y = start.y + dy;
      if (controller_) jpatchercontroller_setboxrect(controller_, 0, &a, which, &r);
    }
  }
  if (draggingBoxBody_) tellListeners(&PatcherComponentListener::mouseDraggedBox);

  // Cords between two moved boxes keep their shape: their corners move as far as the boxes did.
  if (first && controller_ && (moveBothRects_ || own == patching)) {
    // Cords are moved by a step, unlike the boxes, so the distance is what the first box covered
    // in this call. If dx goes from 10 to 15, the cords move by 5. A move of the presentation
    // rectangle alone does not touch them.
    t_rect after{};
    jbox_get_rect_for_sym(first->getObject(), patching, &after);
    t_atom_long n = 0;
    t_atom *lines = nullptr;
    if (jpatcher_getfullyconnectedlines(patcher_, static_cast<t_atom_long>(boxes.size()), boxes.data(), &n,
                                        &lines) == YOL_ERR_NONE &&
        n > 0)
      jpatchercontroller_movelines(controller_, n, lines, after.x - firstBefore.x, after.y - firstBefore.y);
    if (lines) sysmem_freeptr(lines);
  }
}

void PatcherComponent::endMoveBoxes() {
  if (moving_) {
    // Listeners are told while the moving flag, the current boxes and their start properties are
    // still in place; finishMoveOrSizeObjects then drops the boxes and properties.
    tellListeners(&PatcherComponentListener::mouseDragBoxEnd);
    moving_ = false;
    if (view_) object_notify(view_, gensym("endmoveboxes"), nullptr);
  }
  finishMoveOrSizeObjects();
}

void PatcherComponent::beginSizeSelectedBoxes(SizingMode mode) {
  t_atom_long count = 0;
  t_atom *atoms = nullptr;
  if (getSelectedBoxes(&count, &atoms) == YOL_ERR_NONE && count > 0) beginSizeBoxes(count, atoms, mode);
  if (atoms) sysmem_freeptr(atoms);
}

void PatcherComponent::beginSizeBoxes(t_atom_long count, t_atom *atoms, SizingMode mode) {
  // A size gesture still running is finished first, closing its transaction and emptying its
  // boxes, and the new one then goes ahead.
  if (sizing_) endSizeBoxes();
  if (count < 0 || (count && !atoms)) return;
  takeCurrentBoxes(count, atoms, "Size");
  sizingMode_ = mode;
  boundsUpdateSuppressed_ = true;
  sizing_ = true;
  tellListeners(&PatcherComponentListener::mouseSizeBoxBegin);
}

// As in moveBoxes, the deltas count from the start of the gesture. Each box works out its own
// rectangle, because growth rules and accepted sizes differ from box to box.
void PatcherComponent::sizeBoxes(double dx, double dy) {
  if (!sizing_) return;
  const bool mouseDown = juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
  const bool shift = shift_down();
  const SizingMode mode = sizingMode_;
  t_symbol *rectname = rectNameForView();
  t_symbol *fontsize = gensym("fontsize");
  const double dl0 = moves_left(mode) ? dx : 0, dr0 = moves_right(mode) ? dx : 0;
  const double dt0 = moves_top(mode) ? dy : 0, db0 = moves_bottom(mode) ? dy : 0;

  for (auto &c : currentBoxes_) {
    if (!c) continue;
    t_object *box = c->getObject();
    auto *jb = reinterpret_cast<t_jbox *>(box);
    if (jbox_get_nogrow(box)) continue;
    const bool growy = jbox_get_growy(box) != 0, growboth = jbox_get_growboth(box) != 0;
    // A box that grows in neither way keeps its height and changes only in width, unless Shift is
    // down and it has a fontsize attribute: then the whole box scales with its font.
    const bool widthOnly = !growy && !growboth;
    const bool aspect = shift || (growy && !growboth);
    const bool scaleFont = widthOnly && shift && object_attr_get(box, fontsize) != nullptr;
    const t_rect start = start_rect(c);
    double dl = dl0, dr = dr0, dt = dt0, db = db0;
    t_rect want{};
    // The first pass proposes a size; if the box answers with another, the second rebuilds the
    // rectangle from corrected deltas, so that the aspect ratio and fixed height are applied
    // again.
    for (int pass = 0; pass < 2; ++pass) {
      double left = start.x + dl, top = start.y + dt;
      double right = start.x + start.width + dr, bottom = start.y + start.height + db;
      if (aspect) constrainAspectRatio(mode, left, top, right, bottom, start);
      if (widthOnly && !scaleFont) {
        top = start.y;
        bottom = start.y + start.height;
      }
      want = {left, top, right - left, bottom - top};
      if (scaleFont) break;
      // The box may refuse the size: the moving edges take the difference, the fixed ones stay.
      t_rect accepted = want;
      jbox_checksize(jb, rectname, &accepted);
      const double ddw = accepted.width - want.width, ddh = accepted.height - want.height;
      if (ddw == 0 && ddh == 0) break;
      // For a box 100 wide at x 0, a left edge dragged by 85 proposes a width of 15. If the box
      // answers 20, ddw is 5 and dl becomes 80, so the left edge stops at 80 and the right one
      // stays at 100.
      if (ddw != 0) (moves_left(mode) ? dl -= ddw : dr += ddw);
      if (ddh != 0) (moves_top(mode) ? dt -= ddh : db += ddh);
      if (pass == 1) break;
    }
    t_atom a = box_atom(c);
    juce::NamedValueSet &p = c->getProperties();
    if (scaleFont) {
      // Done once a gesture, before the font first changes; repeating it later would record an
      // already scaled size as the start.
      if (!p.contains(PROP_START_FONTSIZE) || static_cast<double>(p[PROP_START_FONTSIZE]) == 0.0) {
        if (controller_)
          jpatchercontroller_saveattr(controller_, jpatchercontroller_toptransaction(controller_), 1, &a,
                                      fontsize);
        p.set(PROP_START_FONTSIZE, jbox_get_fontsize(box));
      }
      jbox_setrect_scalefontsize(jb, rectname, &want);
    } else {
      const double startFont =
          p.contains(PROP_START_FONTSIZE) ? static_cast<double>(p[PROP_START_FONTSIZE]) : 0.0;
      // Shift was released after scaling the font, so the font returns to its start size before
      // the plain sizing goes on.
      if (startFont != 0.0) jbox_set_fontsize(box, startFont);
      if (controller_) jpatchercontroller_setboxrect(controller_, 0, &a, rectname, &want);
    }
  }
  if (mouseDown) tellListeners(&PatcherComponentListener::mouseSizedBox);
}

void PatcherComponent::endSizeBoxes() {
  if (sizing_) {
    tellListeners(&PatcherComponentListener::mouseSizeBoxEnd);
    sizing_ = false;
    sizingMode_ = SIZING_NONE;
  }
  finishMoveOrSizeObjects();
}

// Shared end of moves and sizes, also run when neither was active. The box atoms and their span
// are gathered first, since the list is cleared before the scrolling decision needs them.
void PatcherComponent::finishMoveOrSizeObjects() {
  std::vector<t_atom> boxes;
  for (auto &c : currentBoxes_)
    if (c) boxes.push_back(box_atom(c));
  t_rect span{};
  if (!boxes.empty() && patcher_)
    jpatcher_boxspan(patcher_, view_, static_cast<t_atom_long>(boxes.size()), boxes.data(), &span);
  for (auto it = currentBoxes_.rbegin(); it != currentBoxes_.rend(); ++it) {
    if (!*it) continue;
    juce::NamedValueSet &p = (*it)->getProperties();
    for (const juce::Identifier *id : {&PROP_START_X, &PROP_START_Y, &PROP_START_WIDTH, &PROP_START_HEIGHT,
                                       &PROP_SIZING_BOX, &PROP_START_FONTSIZE})
      p.remove(*id);
  }
  currentBoxes_.clear();
  if (transactionOpen_) {
    if (controller_) jpatchercontroller_endtransaction(controller_);
    transactionOpen_ = false;
  }
  // Cleared before the bounds are brought up to date below. The two flags after it last for one
  // gesture and fall back to false here.
  boundsUpdateSuppressed_ = false;
  moveBothRects_ = false;
  draggingBoxBody_ = false;
  if (boxes.empty()) return;

  // Boxes moved out of sight are scrolled back into view.
  t_rect visible{};
  if (view_ && object_getmethod(view_, gensym("getvisiblecanvasrect"))) {
    object_method(view_, gensym("getvisiblecanvasrect"), &visible);
  } else {
    // Without an answer from the view, the viewport's top left and bottom right corners are
    // converted to canvas coordinates, and the size is their difference.
    PatcherViewport &vp = getPatcherViewport();
    if (juce::Component *viewed = vp.getViewedComponent()) {
      double r, b;
      componentPositionToCanvas(viewed, vp.getViewPositionX(), vp.getViewPositionY(), visible.x, visible.y);
      componentPositionToCanvas(viewed, vp.getViewPositionX() + vp.getMaximumVisibleWidth(),
                                vp.getViewPositionY() + vp.getMaximumVisibleHeight(), r, b);
      visible.width = r - visible.x;
      visible.height = b - visible.y;
    }
  }
  // One visible part of the span is enough to leave the scroll position alone; only a span wholly
  // outside is scrolled to.
  if (intersects(span, visible))
    doUpdateBounds();
  else
    scrollViewportToShow(span, true);
}

void PatcherComponent::tellListeners(void (PatcherComponentListener::*what)(PatcherComponentBase *)) {
  // A copy: a listener may remove itself.
  const std::vector<PatcherComponentListener *> listeners = getPatcherComponentListeners();
  for (PatcherComponentListener *l : listeners) (l->*what)(this);
}
