// The box scaling tool of the patcher component's scale commands: its handles, the drags that move
// or stretch the selected boxes (and the corners of the cords between them) from the frame at the
// press, the feedback while dragging, and its painting.
#include "yol/jpatcher_scaling.h"

#include <cmath>
#include <cstdio>

#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_preferences.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox.h"
#include "yol/jbox_component.h"
#include "yol/jbubble.h"
#include "yol/jobjectbox.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatcher_file.h"
#include "yol/jpatcher_query.h"
#include "yol/jpatchercontroller.h"
#include "yol/jpatcherlib_ui.h"
#include "yol/jui_callback.h"
#include "view/docs_hooks.h"

namespace {

// Gives null for an atom that holds something other than an object, so the drag code tests the
// result before using it.
t_object *object_at(const t_atom &a) {
  return atom_gettype(&a) == A_OBJ ? static_cast<t_object *>(atom_getobj(&a)) : nullptr;
}

// An absent property reads as 0. dragEdges() relies on this for the font size, where 0 means that
// none has been kept yet.
double property(const juce::NamedValueSet &p, const juce::Identifier &id) {
  return p.contains(id) ? static_cast<double>(p[id]) : 0.0;
}

}  // namespace

BoxScalingComponent::BoxScalingComponent(PatcherComponent *component, bool scaleMode)
    : ZoomableComponent(&component->getZoomController()), pc_(component), scaleMode_(scaleMode) {
  setWantsKeyboardFocus(false);
  setMouseClickGrabsKeyboardFocus(false);
  t_atom_long n = 0;
  t_atom *atoms = nullptr;
  // The atoms are copied because the array is freed on the next line. If the query fails or
  // nothing is selected, boxes_ stays empty, and takeCords() and getBoundsCanvasRelative() then
  // skip their queries.
  if (component->getSelectedBoxes(&n, &atoms) == YOL_ERR_NONE && n > 0) boxes_.assign(atoms, atoms + n);
  sysmem_freeptr(atoms);
  // Listening to each box lets the frame follow boxes that move by other means than this tool. The
  // destructor ends the listening through watched_.
  for (const t_atom &a : boxes_)
    if (juce::Component *c = pc_->boxComponentFromBox(object_at(a))) {
      c->addComponentListener(this);
      watched_.emplace_back(c);
    }
  takeCords();
}

// Rebuilds the list from nothing, so a failed query leaves no stale cords. midpoints_ pairs with
// cords_ by index, so the list must not change between initMidpoints() and freeMidpoints().
void BoxScalingComponent::takeCords() {
  cords_.clear();
  t_atom_long n = 0;
  t_atom *atoms = nullptr;
  if (!boxes_.empty() &&
      jpatcher_getfullyconnectedlines(pc_->getPatcher(), static_cast<t_atom_long>(boxes_.size()),
                                      boxes_.data(), &n, &atoms) == YOL_ERR_NONE &&
      n > 0)
    cords_.assign(atoms, atoms + n);
  sysmem_freeptr(atoms);
}

BoxScalingComponent::~BoxScalingComponent() {
  for (const auto &c : watched_)
    if (c) c->removeComponentListener(this);
  freeScaleAssistanceComponent();
}

void BoxScalingComponent::componentMovedOrResized(juce::Component &, bool, bool) {
  // A drag of the tool moves every box; the drag takes the bounds once a step itself.
  if (activeHandle_ == HANDLE_NONE && getParentComponent()) updateComponentBounds();
}

// ---- Layout -------------------------------------------------------------------------------------------

void BoxScalingComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height) {
  if (boxes_.empty()) return;
  t_rect span{};
  jpatcher_boxspan(pc_->getPatcher(), pc_->getPatcherView(), static_cast<t_atom_long>(boxes_.size()),
                   boxes_.data(), &span);
  // The bare span, without the margin, is kept as a side effect. resized() lays out the handles
  // from it, mouseDown() takes it as the press frame and updateFeedback() compares it with that
  // frame.
  span_ = span;
  x = span.x - kMargin;
  y = span.y - kMargin;
  width = span.width + 2 * kMargin;
  height = span.height + 2 * kMargin;
}

// Handles are stored in canvas units with their origin at the corner of the span, not of the
// component, so both hit testing and painting must account for kMargin. Indices run clockwise from
// the top left, 0 to 7, and the drag code and cursor table depend on that order. Sides truncate
// while midpoints round: a span 101 wide gives w = 101 and w2 = 51.
void BoxScalingComponent::resized() {
  const int s = static_cast<int>(kHandleSize), hs = static_cast<int>(kHandleSize * 0.5);
  const int w = static_cast<int>(span_.width), h = static_cast<int>(span_.height);
  const int w2 = static_cast<int>(std::lround(span_.width * 0.5)),
            h2 = static_cast<int>(std::lround(span_.height * 0.5));
  handles_[0] = {-hs, -hs, s, s};
  handles_[1] = {w2 - hs, -hs, s, s};
  handles_[2] = {w - hs, -hs, s, s};
  handles_[3] = {w - hs, h2 - hs, s, s};
  handles_[4] = {w - hs, h - hs, s, s};
  handles_[5] = {w2 - hs, h - hs, s, s};
  handles_[6] = {-hs, h - hs, s, s};
  handles_[7] = {-hs, h2 - hs, s, s};
  // The body covers the inner part of the other handles, so it must stay last: whichSizingRect()
  // returns the first match.
  handles_[8] = {0, 0, w, h};
}

// Undoes the zoom first and the margin second, because the margin is in canvas units: at zoom 2,
// pixel 100 becomes 50 - kMargin. The cast truncates towards zero, so -0.5 counts as 0 and still
// falls within the body.
int BoxScalingComponent::whichSizingRect(double x, double y) const {
  const double zoom = getZoomController()->getZoomFactor();
  const juce::Point<int> p(static_cast<int>(x / zoom - kMargin), static_cast<int>(y / zoom - kMargin));
  for (int i = 0; i < 9; ++i)
    if (handles_[i].contains(p)) return i;
  return HANDLE_NONE;
}

// Points in the margin that touch no handle are refused, so the mouse reaches whatever lies
// beneath the tool there.
bool BoxScalingComponent::hitTest(int x, int y) { return whichSizingRect(x, y) != HANDLE_NONE; }

// ---- Mouse --------------------------------------------------------------------------------------------

void BoxScalingComponent::mouseMove(const juce::MouseEvent &e) {
  using C = juce::MouseCursor;
  // Indexed by handle number, in the order resized() uses. Diagonally opposite corners share a
  // cursor, and HANDLE_NONE must be excluded before the lookup.
  static const C::StandardCursorType cursors[9] = {
      C::TopLeftCornerResizeCursor,  C::UpDownResizeCursor,        C::TopRightCornerResizeCursor,
      C::LeftRightResizeCursor,      C::TopLeftCornerResizeCursor, C::UpDownResizeCursor,
      C::TopRightCornerResizeCursor, C::LeftRightResizeCursor,     C::DraggingHandCursor};
  const int handle = whichSizingRect(e.x, e.y);
  if (handle != HANDLE_NONE) setMouseCursor(cursors[handle]);
}

void BoxScalingComponent::mouseExit(const juce::MouseEvent &) {
  setMouseCursor(juce::MouseCursor::NormalCursor);
}

void BoxScalingComponent::mouseDown(const juce::MouseEvent &e) {
  activeHandle_ = whichSizingRect(e.x, e.y);
  // The whole drag is computed from this frame, while span_ goes on changing with each step.
  spanAtPress_ = span_;
  midpointsSaved_ = false;
  // Cords may have come or gone since the tool was made (undo does not change the selection).
  takeCords();
}

void BoxScalingComponent::mouseDrag(const juce::MouseEvent &e) {
  jui_callback([&] {
    // The calls into the patcher component may delete this tool, so no member is touched after
    // them until the pointer has been tested.
    juce::Component::SafePointer<BoxScalingComponent> self(this);
    if (activeHandle_ == HANDLE_BODY) {
      // The move begins with the first drag step rather than at the press, so a plain click opens
      // none. moving_ tells mouseUp() whether there is a move to end.
      if (!moving_) {
        pc_->beginMoveBoxes(static_cast<t_atom_long>(boxes_.size()), boxes_.data(), "Scale");
        moving_ = true;
      }
      // The offset is the total since the press, in pixels: 30 pixels at zoom 1.5 move the boxes
      // 20 canvas units from where they started.
      const double zoom = getZoomController()->getZoomFactor();
      const juce::Point<int> d = e.getOffsetFromDragStart();
      pc_->moveBoxes(d.x / zoom, d.y / zoom);
    } else if (activeHandle_ != HANDLE_NONE) {
      dragEdges(e);
    }
    if (!self) return;
    // The bounds come before the feedback, since the text is built from the span_ they refresh.
    updateComponentBounds();
    if (moving_) updateFeedback();
  });
}

void BoxScalingComponent::mouseUp(const juce::MouseEvent &) {
  jui_callback([&] {
    juce::Component::SafePointer<BoxScalingComponent> self(this);
    if (moving_) {
      // Cleared before the call, as the tool may no longer exist when endMoveBoxes() returns.
      moving_ = false;
      pc_->endMoveBoxes();
    }
    if (!self) return;
    midpointsSaved_ = false;
    // From here on componentMovedOrResized() follows the boxes again.
    activeHandle_ = HANDLE_NONE;
    freeScaleAssistanceComponent();
    freeMidpoints();
    feedback_ = {};
  });
}

// Each step maps the press frame onto the dragged frame and applies that map to the start values
// of boxes and cords. Nothing builds on the previous step, so rounding does not add up and
// dragging back restores the layout.
void BoxScalingComponent::dragEdges(const juce::MouseEvent &e) {
  t_symbol *rectname = gensym(pc_->getPresentation() ? "presentation_rect" : "patching_rect");
  double px = 0, py = 0, cx = 0, cy = 0;
  // Both points pass through the same conversion, so the tool's own movement during the drag
  // cancels out in the difference.
  pc_->componentPositionToCanvas(this, e.getMouseDownX(), e.getMouseDownY(), px, py);
  pc_->componentPositionToCanvas(this, e.x, e.y, cx, cy);
  const double dx = cx - px, dy = cy - py;
  const int h = activeHandle_;
  const t_rect P = spanAtPress_;
  // Only the edges the pressed handle touches follow the mouse: a corner moves two, a side handle
  // one. Handle 3 changes R alone, so the left edge stays put as the anchor.
  double L = P.x + (h == 0 || h == 6 || h == 7 ? dx : 0.0);
  double T = P.y + (h == 0 || h == 1 || h == 2 ? dy : 0.0);
  double R = P.x + P.width + (h == 2 || h == 3 || h == 4 ? dx : 0.0);
  double B = P.y + P.height + (h == 4 || h == 5 || h == 6 ? dy : 0.0);
  // Must run before the factors are taken, because it adjusts the four edges they come from.
  if (e.mods.isShiftDown()) constrainAspectRatio(static_cast<SizingMode>(h), L, T, R, B, P);
  // A frame without width or height has no scale factor. Leaving here also avoids opening a move.
  if (P.width <= 0.0 || P.height <= 0.0) return;
  if (!moving_) {
    pc_->beginMoveBoxes(static_cast<t_atom_long>(boxes_.size()), boxes_.data(), "Scale");
    moving_ = true;
  }
  t_object *controller = pc_->getPatcherController();
  // With P.x = 100 and P.width = 200, pulling the right handle by 50 gives L = 100, R = 350 and fx
  // = 1.5. A box that started at x = 200 with width 40 then lands at 100 + 1.5 * 100 = 250 with
  // width 60.
  const double fx = (R - L) / P.width, fy = (B - T) / P.height;
  for (t_atom &a : boxes_) {
    t_object *box = object_at(a);
    BoxComponent *component = box ? pc_->boxComponentFromBox(box) : nullptr;
    if (!component) continue;
    juce::NamedValueSet &props = component->getProperties();
    const double sx = property(props, PatcherComponent::PROP_START_X);
    const double sy = property(props, PatcherComponent::PROP_START_Y);
    const double sw = property(props, PatcherComponent::PROP_START_WIDTH);
    const double sh = property(props, PatcherComponent::PROP_START_HEIGHT);
    const double sf = property(props, PatcherComponent::PROP_START_FONTSIZE);
    // The command key inverts the tool's mode for as long as it is held, even in mid-drag. Boxes
    // that may not grow are only repositioned in either mode.
    const bool scale = (scaleMode_ != e.mods.isCommandDown()) && !jbox_get_nogrow(box);
    const double x = L + fx * (sx - P.x), y = T + fy * (sy - P.y);
    if (!scale) {
      // An earlier step of the same drag may have scaled the font before the command key changed,
      // so the start size is put back along with the start width and height.
      if (sf > 0.0) jbox_set_fontsize(box, sf);
      t_rect r{x, y, sw, sh};
      if (controller) jpatchercontroller_setboxrect(controller, 0, &a, rectname, &r);
      continue;
    }
    const bool growy = jbox_get_growy(box) != 0, growboth = jbox_get_growboth(box) != 0;
    if (growy || growboth) {
      if (sf > 0.0) jbox_set_fontsize(box, sf);
    } else if (sf == 0.0 && controller) {
      // The font size follows the rectangle: kept once a drag for undo.
      const double size = jbox_get_fontsize(box);
      jpatchercontroller_saveattr(controller, jpatchercontroller_toptransaction(controller), 1, &a,
                                  gensym("fontsize"));
      // Once this is set, later steps skip the save, and the branch that only spaces boxes can
      // restore the size.
      props.set(PatcherComponent::PROP_START_FONTSIZE, size);
    }
    const double width = L + fx * (sx + sw - P.x) - x;
    // growboth takes precedence and follows the vertical factor. growy alone makes the box square.
    // Other boxes keep their start proportions: 80 by 20 widened to 120 becomes 30 high, and a
    // start width of 0 keeps the start height to avoid dividing by it.
    double height;
    if (growy && !growboth)
      height = width;
    else if (growboth)
      height = T + fy * (sy + sh - P.y) - y;
    else
      height = sw != 0.0 ? sh * width / sw : sh;
    t_rect r{x, y, width, height};
    jbox_setrect_scalefontsize(reinterpret_cast<t_jbox *>(box), rectname, &r);
  }
  if (cords_.empty()) return;
  // The starting points must be read before the first write below, and are then kept until
  // mouseUp().
  if (midpoints_.empty()) initMidpoints();
  t_symbol *midpoints = gensym("midpoints");
  for (size_t i = 0; i < cords_.size(); ++i) {
    const std::vector<t_atom> &start = midpoints_[i];
    t_object *cord = object_at(cords_[i]);
    if (start.empty() || !cord) continue;
    // One save covers all the cords and comes before the first of them is changed, so undo gets
    // the points as they were at the start.
    if (!midpointsSaved_ && controller) {
      jpatchercontroller_saveattr(controller, jpatchercontroller_toptransaction(controller),
                                  static_cast<t_atom_long>(cords_.size()), cords_.data(), midpoints);
      midpointsSaved_ = true;
    }
    std::vector<t_atom> mapped(start.size());
    // The list holds x and y in turn, and each pair goes through the same map as the boxes, so the
    // bends keep their place relative to them.
    for (size_t k = 0; k + 1 < start.size(); k += 2) {
      atom_setfloat(&mapped[k], L + fx * (atom_getfloat(&start[k]) - P.x));
      atom_setfloat(&mapped[k + 1], T + fy * (atom_getfloat(&start[k + 1]) - P.y));
    }
    object_attr_setvalueof(cord, midpoints, static_cast<t_atom_long>(mapped.size()), mapped.data());
  }
}

void BoxScalingComponent::initMidpoints() {
  // Each cord gets an entry, empty if it has no midpoints or the read fails, which keeps the
  // indices in step with cords_.
  midpoints_.assign(cords_.size(), {});
  t_symbol *midpoints = gensym("midpoints");
  for (size_t i = 0; i < cords_.size(); ++i) {
    t_object *cord = object_at(cords_[i]);
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (cord && object_attr_getvalueof(cord, midpoints, &ac, &av) == YOL_ERR_NONE && ac > 0 && av)
      midpoints_[i].assign(av, av + ac);
    sysmem_freeptr(av);
  }
}

void BoxScalingComponent::freeMidpoints() { midpoints_.clear(); }

// ---- Feedback ------------------------------------------------------------------------------------------

void BoxScalingComponent::updateFeedback() {
  char text[256];
  const bool body = activeHandle_ == HANDLE_BODY;
  if (body)
    std::snprintf(text, sizeof text, "\xce\x94x=%.0f \xce\x94y=%.0f", span_.x - spanAtPress_.x,
                  span_.y - spanAtPress_.y);
  else
    std::snprintf(text, sizeof text, "width=%.1f%% height=%.1f%%",
                  spanAtPress_.width != 0.0 ? span_.width / spanAtPress_.width * 100.0 : 100.0,
                  spanAtPress_.height != 0.0 ? span_.height / spanAtPress_.height * 100.0 : 100.0);
  feedback_ = juce::String::fromUTF8(text);
  // The same choice as in dragEdges(), but from the live modifier state, since no mouse event is
  // passed in. It labels the drag as a whole, even if some boxes cannot grow.
  const bool scale = scaleMode_ != juce::ModifierKeys::currentModifiers.isCommandDown();
  if (g_yol_layoutbubbles) {
    const char *label = body ? "move" : scale ? "scale" : "scale spacing";
    // The bubble is made on first need and reused for the rest of the drag. Without a display none
    // is made, and only feedback_ is updated.
    if (!bubble_ && jpatcherlib_ui_hasdisplay()) {
      bubble_ = new MyBubbleMessageComponent(pc_);
      bubble_->setFadeTimes(0, 0);
      bubble_->addToDesktop(kBubbleWindowStyle);
    }
    if (!bubble_) return;
    int x0, y0, x1, y1;
    // Both corners are converted, so the screen rectangle takes in the zoom as well as the
    // position.
    pc_->canvasToScreen(span_.x, span_.y, x0, y0);
    pc_->canvasToScreen(span_.x + span_.width, span_.y + span_.height, x1, y1);
    bubble_->showAt(juce::Rectangle<int>(x0, y0, x1 - x0, y1 - y0).expanded(10),
                    juce::String(label) + ": " + feedback_);
  } else if (jclue_writetext) {
    jclue_writetext(0,
                    body    ? "Move Objects"
                    : scale ? "Scale Objects"
                            : "Scale Object Spacing",
                    feedback_.toRawUTF8());
  }
}

// Does nothing without a bubble, so both mouseUp() and the destructor can call it. Clearing the
// pointer makes the next drag create a new one.
void BoxScalingComponent::freeScaleAssistanceComponent() {
  if (bubble_) bubble_->deleteMe();
  bubble_ = nullptr;
}

// ---- Painting -----------------------------------------------------------------------------------------

void BoxScalingComponent::paint(juce::Graphics &g, const juce::AffineTransform &transform) {
  const juce::Colour base = pc_->getEditingBackgroundColour().value_or(juce::Colours::white);
  g.setColour(base.contrasting(0.75f).withAlpha(0.75f));
  // The margin is added in canvas units before the zoom transform, which puts the span-relative
  // handles back in component space. Reversing the order would leave the margin unscaled.
  const juce::AffineTransform t =
      juce::AffineTransform::translation(static_cast<float>(kMargin - 0.5), static_cast<float>(kMargin - 0.5))
          .followedBy(transform);
  const juce::PathStrokeType stroke(1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
  for (const juce::Rectangle<int> &r : handles_) {
    juce::Path path;
    path.addRectangle(r.toFloat());
    g.strokePath(path, stroke, t);
  }
}
