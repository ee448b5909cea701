// The zoom controller, zoomable and selectable components and the selection sets.
#include "yol/jpatcher_zoom.h"

#include "yol/ext_symbol.h"
#include "yol/jpatcher_layers.h"

namespace {
// Converts between canvas coordinates, which are unzoomed doubles, and the whole pixels of a world
// component, and keeps components placed to match. A new zoom factor rebuilds the two transforms
// and then walks the tree from the root, where each zoomable component works out its bounds again
// through the controller. Selection is kept as a property on the component itself, written by the
// selection set and read back by isSelected.
const juce::Identifier kZoomable("ZoomableComponent");
const juce::Identifier kSelected("selected");
}  // namespace

ZoomController::ZoomController(juce::Component *root, juce::Component *world, int offsetX, int offsetY)
    : root_(root), world_(world), offsetX_(offsetX), offsetY_(offsetY), animator_() {}

void ZoomController::ZoomTo(double factor) {
  zoom_ = factor;
  const auto f = static_cast<float>(factor);
  toWorld_ = juce::AffineTransform::scale(f, f);
  // The factor must not be zero, since a scale of zero has no inverse to lead back to the canvas.
  toCanvas_ = toWorld_.inverted();
  notifyZoom(root_);
}

void ZoomController::notifyZoom(juce::Component *component) {
  if (component == nullptr) return;
  // A parent is placed before its children, because they measure their position relative to it.
  if (auto *z = dynamic_cast<ZoomableComponent *>(component)) z->updateComponentBounds();
  for (int i = component->getNumChildComponents(); --i >= 0;)
    if (auto *child = component->getChildComponent(i)) notifyZoom(child);
}

void ZoomController::canvasToWorld(double x, double y, int &ix, int &iy) const {
  toWorld_.transformPoint(x, y);
  // The offset is in world pixels and isn't scaled. At zoom 2 with an offset of 100, canvas 10.2
  // becomes 20.4, rounds to 20 and gives 120; worldToCanvas turns that into 10, so the fraction is
  // lost.
  ix = juce::roundToIntAccurate(x) + offsetX_;
  iy = juce::roundToIntAccurate(y) + offsetY_;
}

void ZoomController::canvasToComponentPosition(const juce::Component *component, double x, double y, int &ix,
                                               int &iy) const {
  canvasToWorld(x, y, ix, iy);
  const juce::Point<int> p = component->getLocalPoint(world_, juce::Point<int>(ix, iy));
  ix = p.x;
  iy = p.y;
}

void ZoomController::worldToCanvas(int ix, int iy, double &x, double &y) const {
  x = static_cast<double>(ix - offsetX_);
  y = static_cast<double>(iy - offsetY_);
  toCanvas_.transformPoint(x, y);
}

void ZoomController::componentPositionToCanvas(const juce::Component *component, int ix, int iy, double &x,
                                               double &y) const {
  const juce::Point<int> p = world_->getLocalPoint(component, juce::Point<int>(ix, iy));
  worldToCanvas(p.x, p.y, x, y);
}

void ZoomController::getOffset(int *x, int *y) const {
  if (x) *x = offsetX_;
  if (y) *y = offsetY_;
}

ZoomableComponent::ZoomableComponent(ZoomController *controller) : controller_(controller) {
  getProperties().set(kZoomable, true);
}

// Children are deleted with their parent, so they must be allocated with new and owned by nobody
// else.
ZoomableComponent::~ZoomableComponent() { deleteAllChildren(); }

void ZoomableComponent::paint(juce::Graphics &, const juce::AffineTransform &) {}
void ZoomableComponent::paintOverChildren(juce::Graphics &, const juce::AffineTransform &) {}

void ZoomableComponent::paint(juce::Graphics &g) { paint(g, controller_->getTransformForPaint()); }
void ZoomableComponent::paintOverChildren(juce::Graphics &g) {
  paintOverChildren(g, controller_->getTransformForPaint());
}

void ZoomableComponent::updateComponentBounds() {
  juce::Component *parent = getParentComponent();
  jassert(parent != nullptr);
  if (parent == nullptr) return;
  double x, y, w, h;
  getBoundsCanvasRelative(x, y, w, h);
  int x1, y1, x2, y2;
  controller_->canvasToComponentPosition(parent, x, y, x1, y1);
  // Both corners are rounded and the size is taken from them, so neighbours meet without a gap. At
  // zoom 1.3 with no offset, a span from 1 to 2 covers pixels 1 to 3, and the next, from 2 to 3,
  // covers 3 to 4.
  controller_->canvasToComponentPosition(parent, x + w, y + h, x2, y2);
  const juce::Rectangle<int> bounds(x1, y1, x2 - x1, y2 - y1);
  if (controller_->getAnimationDuration() == 0)
    setBounds(bounds);
  else
    controller_->getComponentAnimator().animateComponent(
        this, bounds, getAlpha(), controller_->getAnimationDuration(), false, 1.0, 1.0);
}

bool ZoomableComponent::isZoomable(const juce::Component *component) {
  return component != nullptr && static_cast<bool>(component->getProperties()[kZoomable]);
}

bool SelectableComponent::isSelected() const { return static_cast<bool>(getProperties()[kSelected]); }

void SelectedComponentSet::itemSelected(SelectableComponent *item) {
  if (!item->canSelect()) {
    // An item that refuses selection is taken out of the set again before it is marked or reported
    // as selected.
    deselect(item);
    return;
  }
  // Set before the calls below, so that isSelected already gives the new answer inside them.
  item->getProperties().set(kSelected, true);
  item->selectionStatusChanged(true);
  item->repaint();
  if (owner_) owner_->selectionChanged(*this, item);
}

void SelectedComponentSet::itemDeselected(SelectableComponent *item) {
  item->getProperties().set(kSelected, false);
  item->selectionStatusChanged(false);
  item->repaint();
  if (owner_) owner_->selectionChanged(*this, item);
}
