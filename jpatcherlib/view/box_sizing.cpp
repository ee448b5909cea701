// Box sizing handles: where they sit on their box and how they look.
#include "yol/jpatcher_sizing.h"

#include "yol/ext_preferences.h"
#include "yol/jbox.h"
#include "yol/jbox_component.h"
#include "yol/jclue.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"
#include "yol/jui_callback.h"

// Marks a component as a handle, so that code holding a plain juce::Component pointer can
// recognise one through isBoxSizingComponent().
const juce::Identifier BoxSizingComponent::PROP_BOXSIZINGCOMPONENT("BoxSizingComponent");

namespace {

// Null both for a null box and for one that is not inside a patcher component. The callers test
// for it and do nothing then.
PatcherComponent *patcher_component_of(SelectableComponent *box) {
  return box ? box->findParentComponentOfClass<PatcherComponent>() : nullptr;
}

}  // namespace

// The active flag decides three things: the resize cursor set here, the outline colour in paint(),
// and whether a press sizes the box or counts as a press on the box itself. The handle listens to
// its box so that it can follow it.
BoxSizingComponent::BoxSizingComponent(SelectableComponent *boxComponent, SizingMode mode, bool active)
    : ZoomableComponent(boxComponent->getZoomController()), box_(boxComponent), mode_(mode), active_(active) {
  setWantsKeyboardFocus(false);
  setMouseClickGrabsKeyboardFocus(false);
  getProperties().set(PROP_BOXSIZINGCOMPONENT, true);
  boxComponent->addComponentListener(this);
  if (active) {
    switch (mode) {
      case SIZING_TOPLEFT:
      case SIZING_BOTTOMRIGHT:
        setMouseCursor(juce::MouseCursor::BottomRightCornerResizeCursor);
        break;
      case SIZING_TOPRIGHT:
      case SIZING_BOTTOMLEFT:
        setMouseCursor(juce::MouseCursor::BottomLeftCornerResizeCursor);
        break;
      case SIZING_RIGHT:
      case SIZING_LEFT:
        setMouseCursor(juce::MouseCursor::LeftEdgeResizeCursor);
        break;
      default:
        setMouseCursor(juce::MouseCursor::TopEdgeResizeCursor);
        break;
    }
  }
}

BoxSizingComponent::~BoxSizingComponent() {
  // The box can be gone before its handle, in which case there is nothing to unregister from.
  if (box_) box_->removeComponentListener(this);
}

bool BoxSizingComponent::isBoxSizingComponent(const juce::Component *component) {
  // A component without the property yields an empty var, which converts to false.
  return component && static_cast<bool>(component->getProperties()[PROP_BOXSIZINGCOMPONENT]);
}

double BoxSizingComponent::getSquareSizeForBox(SelectableComponent *boxComponent) {
  const double zoom = boxComponent ? boxComponent->getZoomController()->getZoomFactor() : 1.0;
  return zoom * 8.0 < 2.0 ? 2.0 / zoom : 8.0;
}

void BoxSizingComponent::getBoundsCanvasRelativeForBox(SelectableComponent *boxComponent, SizingMode mode,
                                                       double &x, double &y, double &width, double &height) {
  // Zeroed first, so a box without a patcher or an object gives an empty rectangle.
  // isPointOverBox() reads that zero width as no handle.
  x = y = width = height = 0.0;
  PatcherComponent *pc = patcher_component_of(boxComponent);
  t_object *box = boxComponent ? boxComponent->getObject() : nullptr;
  if (!pc || !box) return;
  const bool presentation = pc->getPresentation();
  // Outside presentation the handle sits at the bottom right, whatever mode the caller asks for.
  if (!presentation) mode = SIZING_BOTTOMRIGHT;
  const double s = getSquareSizeForBox(boxComponent);
  t_rect r{};
  jbox_get_rect_for_view(box, pc->getPatcherView(), &r);
  t_jboxdrawparams params{};
  // Stays 0 if the box gives no drawing parameters, which places the handle as if there were no
  // border.
  double b = 0.0;
  if (jbox_getdrawparams(reinterpret_cast<t_jbox *>(box),
                         reinterpret_cast<struct _patcherview *>(pc->getPatcherView()),
                         &params) == YOL_ERR_NONE)
    b = params.d_borderthickness;
  double dx = 0.0, dy = 0.0;
  // Centres the square on the middle of the border line. For a box 100 wide with a border of 2 and
  // a square of 8, the left offset is 1 - 4 = -3, the right one 100 - 1 - 4 = 95 and the centre
  // one 50 - 4 = 46.
  switch (mode) {
    case SIZING_TOPLEFT:
    case SIZING_BOTTOMLEFT:
    case SIZING_LEFT:
      dx = b / 2 - s / 2;
      break;
    case SIZING_TOP:
    case SIZING_BOTTOM:
      dx = r.width / 2 - s / 2;
      break;
    default:
      dx = r.width - b / 2 - s / 2;
      break;
  }
  switch (mode) {
    case SIZING_TOPLEFT:
    case SIZING_TOP:
    case SIZING_TOPRIGHT:
      dy = b / 2 - s / 2;
      break;
    case SIZING_RIGHT:
    case SIZING_LEFT:
      dy = r.height / 2 - s / 2;
      break;
    // With height 22, border 1 and square 8, presentation gives 22 - 0.5 - 4 = 17.5, astride the
    // border. Patching gives 22 - 8 - 1 - 1 = 12, so the square ends at 20, one unit short of the
    // border's top at 21.
    default:
      // The patching view's handle sits wholly above the bottom border.
      dy = presentation ? r.height - b / 2 - s / 2 : r.height - s - b - 1;
      break;
  }
  x = r.x + dx;
  y = r.y + dy;
  width = height = s;
}

bool BoxSizingComponent::isPointOverBox(SelectableComponent *boxComponent, SizingMode mode, double px,
                                        double py) {
  double x, y, w, h;
  getBoundsCanvasRelativeForBox(boxComponent, mode, x, y, w, h);
  // Left and top edges count as inside, right and bottom edges do not.
  return w > 0 && x <= px && px < x + w && y <= py && py < y + h;
}

void BoxSizingComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height) {
  getBoundsCanvasRelativeForBox(box_, mode_, x, y, width, height);
}

void BoxSizingComponent::paint(juce::Graphics &g, const juce::AffineTransform &transform) {
  const float s = static_cast<float>(getSquareSizeForBox(box_));
  juce::Path square;
  // Inset by half a unit on each side, so that the outline stays within the component's bounds at
  // zoom 1.
  square.addRectangle(0.5f, 0.5f, s - 1.0f, s - 1.0f);
  // The path is transformed before it is stroked, so the square grows with the zoom while its
  // outline stays 1 wide.
  square.applyTransform(transform);
  g.setColour(juce::Colours::white.withAlpha(0.35f));
  g.fillPath(square);
  g.setColour(active_ ? juce::Colours::black : juce::Colours::lightgrey);
  g.strokePath(square, juce::PathStrokeType(1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void BoxSizingComponent::componentMovedOrResized(juce::Component &, bool, bool) {
  // A handle that has no parent yet has nothing to be placed in, so the change is ignored.
  if (getParentComponent()) updateComponentBounds();
}

void BoxSizingComponent::mouseEnter(const juce::MouseEvent &) {
  if (g_yol_layoutbubbles && jclue_writemessage) jclue_writemessage("jpatcher", "growbox");
}

// The handle may be deleted by what these calls do: nothing of it is touched afterwards.
void BoxSizingComponent::mouseExit(const juce::MouseEvent &) {
  if (jclue_clear) jclue_clear();
  if (PatcherComponent *pc = patcher_component_of(box_)) pc->removeBoxSizingTool(this);
}

void BoxSizingComponent::mouseDown(const juce::MouseEvent &e) {
  // A box that is not a BoxComponent becomes null here, which leads to a null patcher component
  // and an early return.
  auto *box = dynamic_cast<BoxComponent *>(box_.getComponent());
  PatcherComponent *pc = patcher_component_of(box);
  if (!pc) return;
  // Copied to locals because the press may delete this handle while the patcher component is
  // handling it.
  const bool sizes = active_;
  const int mode = mode_;
  jui_callback([&] {
    if (sizes)
      pc->mouseDown(e, box, PatcherComponent::HIT_SIZING, mode, false);
    else
      pc->mouseDown(e, box, PatcherComponent::HIT_BOX, 0, false);
  });
}

void BoxSizingComponent::mouseDrag(const juce::MouseEvent &e) {
  auto *box = dynamic_cast<BoxComponent *>(box_.getComponent());
  // The patcher component runs the drag for sizing and moving alike. It already knows which from
  // the press, so only the event and the box are passed on.
  if (PatcherComponent *pc = patcher_component_of(box)) jui_callback([&] { pc->mouseDrag(e, box); });
}

void BoxSizingComponent::mouseUp(const juce::MouseEvent &e) {
  auto *box = dynamic_cast<BoxComponent *>(box_.getComponent());
  if (PatcherComponent *pc = patcher_component_of(box)) jui_callback([&] { pc->mouseUp(e, box); });
}
