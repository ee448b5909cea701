// The patcher component: reading the patcher and its view, coordinates, zoom, the scrollable area and
// what each mode of the view shows.
#include "yol/jpatcher_component.h"

#include <algorithm>

#include "yol/ext_attrargs.h"
#include "yol/ext_keyboard.h"
#include "yol/ext_symbol.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_query.h"

namespace {

t_symbol *s_minimumviewspan = nullptr;

juce::Colour to_colour(const t_jrgba &c) {
  return juce::Colour::fromFloatRGBA(static_cast<float>(c.red), static_cast<float>(c.green),
                                     static_cast<float>(c.blue), static_cast<float>(c.alpha));
}

// Sends the view a message without arguments when it understands it.
void tell_view(t_object *view, const char *message) {
  t_symbol *s = gensym(message);
  if (view && object_getmethod(view, s)) object_method(view, s);
}

}  // namespace

PatcherComponent::PatcherComponent(t_object *patcher, t_object *view)
    : PatcherComponentBase(std::make_unique<PatcherViewport>(this)),
      patcher_(patcher),
      view_(view),
      controller_(patcher ? jpatcher_get_controller(patcher) : nullptr) {
  if (!s_minimumviewspan) s_minimumviewspan = gensym("minimumviewspan");
  boundsUpdate_ = qelem_new(this, yol_method(&PatcherComponent::updateBoundsForPatcherComponent));
  getWorldComponent()->setInterceptsMouseClicks(false, true);
  getLayer(foreground)->setInterceptsMouseClicks(false, true);
  getLayer(background)->setInterceptsMouseClicks(false, true);
  setWantsKeyboardFocus(true);
  setFocusContainerType(FocusContainerType::keyboardFocusContainer);
  makeBoxComponents();
  resized();
  updateVisibilityOfContent(false, true);
}

PatcherComponent::~PatcherComponent() { qelem_free(boundsUpdate_); }

void PatcherComponent::updateBoundsForPatcherComponent(PatcherComponent *x) {
  if (x) x->doUpdateBounds();
}

template <class F>
void PatcherComponent::keepingVisibleTopLeft(F &&body) {
  PatcherViewport &vp = getPatcherViewport();
  juce::Component *viewed = vp.getViewedComponent();
  double kx = 0.0, ky = 0.0;
  componentPositionToCanvas(viewed, vp.getViewPositionX(), vp.getViewPositionY(), kx, ky);
  body();
  int px, py;
  canvasToComponentPosition(viewed, kx, ky, px, py);
  vp.setViewPosition(px, py);
  vp.constrainVisibleArea();
}

bool PatcherComponent::getLocked() const { return view_ && patcherview_get_locked(view_) != 0; }
bool PatcherComponent::getPresentation() const { return view_ && patcherview_get_presentation(view_) != 0; }
void PatcherComponent::setPresentation(bool flag) {
  if (view_) patcherview_set_presentation(view_, flag ? 1 : 0);
}
bool PatcherComponent::getUnlockedInteraction() const {
  return view_ && object_attr_getchar(view_, gensym("unlockedinteraction")) != 0;
}

std::optional<juce::Colour> PatcherComponent::getBackgroundColour() {
  t_jrgba c{};
  if (!patcher_ || jpatcher_get_bgcolor(patcher_, &c) != YOL_ERR_NONE) return std::nullopt;
  return to_colour(c);
}
std::optional<juce::Colour> PatcherComponent::getEditingBackgroundColour() {
  t_jrgba c{};
  if (!patcher_ || jpatcher_get_editing_bgcolor(patcher_, &c) != YOL_ERR_NONE) return std::nullopt;
  return to_colour(c);
}
juce::Colour PatcherComponent::getCurrentBackgroundColour() {
  return (getLocked() ? getBackgroundColour() : getEditingBackgroundColour()).value_or(juce::Colours::white);
}
juce::Point<double> PatcherComponent::getGridSize() {
  double x = 0.0, y = 0.0;
  if (patcher_) jpatcher_get_gridsize(patcher_, &x, &y);
  return {x, y};
}
bool PatcherComponent::getGridLines() { return view_ && object_attr_getlong(view_, gensym("grid")) != 0; }
int PatcherComponent::getNumBoxes() { return patcher_ ? static_cast<int>(jpatcher_get_count(patcher_)) : 0; }

// ---- Coordinates ------------------------------------------------------------------------------------

void PatcherComponent::worldToCanvas(int x, int y, double &cx, double &cy) const {
  const_cast<PatcherComponent *>(this)->getZoomController().worldToCanvas(x, y, cx, cy);
}
void PatcherComponent::canvasToWorld(double cx, double cy, int &x, int &y) const {
  const_cast<PatcherComponent *>(this)->getZoomController().canvasToWorld(cx, cy, x, y);
}
void PatcherComponent::componentPositionToCanvas(const juce::Component *component, int x, int y, double &cx,
                                                 double &cy) const {
  const_cast<PatcherComponent *>(this)->getZoomController().componentPositionToCanvas(component, x, y, cx,
                                                                                      cy);
}
void PatcherComponent::canvasToComponentPosition(const juce::Component *component, double cx, double cy,
                                                 int &x, int &y) const {
  const_cast<PatcherComponent *>(this)->getZoomController().canvasToComponentPosition(component, cx, cy, x,
                                                                                      y);
}
void PatcherComponent::worldToScreen(int x, int y, int &sx, int &sy) const {
  auto *self = const_cast<PatcherComponent *>(this);
  const juce::Point<int> p = self->getLayer(foreground)->localPointToGlobal(juce::Point<int>(x, y));
  sx = p.x;
  sy = p.y;
}
void PatcherComponent::screenToWorld(int sx, int sy, int &x, int &y) const {
  auto *self = const_cast<PatcherComponent *>(this);
  const juce::Point<int> p = self->getLayer(foreground)->getLocalPoint(nullptr, juce::Point<int>(sx, sy));
  x = p.x;
  y = p.y;
}
void PatcherComponent::canvasToScreen(double cx, double cy, int &sx, int &sy) const {
  int x, y;
  canvasToWorld(cx, cy, x, y);
  worldToScreen(x, y, sx, sy);
}
void PatcherComponent::screenToCanvas(int sx, int sy, double &cx, double &cy) const {
  int x, y;
  screenToWorld(sx, sy, x, y);
  worldToCanvas(x, y, cx, cy);
}

// ---- Zoom and bounds --------------------------------------------------------------------------------

void PatcherComponent::ZoomTo(double factor) {
  const double current = getZoomFactor();
  PatcherViewport &vp = getPatcherViewport();
  juce::Component *viewed = vp.getViewedComponent();
  if (factor > 0.99 && factor < 1.01) factor = 1.0;
  if (std::abs(current - factor) < 0.001) return;

  // The canvas point kept at the centre of the visible area.
  double kx = 0.0, ky = 0.0;
  const int halfW = vp.getMaximumVisibleWidth() / 2, halfH = vp.getMaximumVisibleHeight() / 2;
  componentPositionToCanvas(viewed, vp.getViewPositionX() + halfW, vp.getViewPositionY() + halfH, kx, ky);

  getZoomController().ZoomTo(factor);
  vp.setViewPosition(0, 0);
  patcherviewnotify_viewspan();
  int px, py;
  canvasToComponentPosition(viewed, kx, ky, px, py);
  vp.setViewPosition(px - halfW, py - halfH);
  vp.constrainVisibleArea();
  invalidateAllBoxLayers();
  repaint();
}

void PatcherComponent::updateBounds(bool deferred) {
  if (deferred)
    qelem_set(boundsUpdate_);
  else
    doUpdateBounds();
}

void PatcherComponent::doUpdateBounds() {
  if (boundsUpdateSuppressed_) return;
  PatcherViewport &vp = getPatcherViewport();
  PatcherContentComponent *content = getPatcherContentComponent();
  const double W = getWidth(), H = getHeight();
  const int vx = vp.getViewPositionX(), vy = vp.getViewPositionY();
  const int vw = vp.getMaximumVisibleWidth(), vh = vp.getMaximumVisibleHeight();
  double L0, T0, R0, B0;
  componentPositionToCanvas(content, vx, vy, L0, T0);
  componentPositionToCanvas(content, vx + vw, vy + vh, R0, B0);

  t_rect span{};
  if (patcher_) jpatcher_boxspan(patcher_, view_, 0, nullptr, &span);
  double left = std::min(span.x, 0.0), top = std::min(span.y, 0.0);
  double right = std::max(span.x + span.width, W), bottom = std::max(span.y + span.height, H);

  t_rect minimum{};
  if (view_ && object_attr_get_rect(view_, s_minimumviewspan, &minimum) == YOL_ERR_NONE) {
    left = std::min(left, minimum.x);
    top = std::min(top, minimum.y);
    right = std::max(right, minimum.x + minimum.width);
    bottom = std::max(bottom, minimum.y + minimum.height);
  }
  if (L0 < left && L0 >= 0.0) left = L0;
  if (T0 < top && T0 >= 0.0) top = T0;
  right = std::max(right, R0);
  bottom = std::max(bottom, B0);

  if (getZoomFactor() <= 1.0) {
    const bool needsH = right - left > vp.getWidth() && vp.isHorizontalScrollBarShown();
    const bool needsV = bottom - top > vp.getHeight() && vp.isVerticalScrollBarShown();
    if (needsH != needsV) {
      if (needsH)
        bottom -= vp.getScrollBarThickness();
      else
        right -= vp.getScrollBarThickness();
    }
    right = std::max(right, span.x + span.width);
    bottom = std::max(bottom, span.y + span.height);
  }

  int wx0, wy0, wx1, wy1;
  canvasToWorld(left, top, wx0, wy0);
  canvasToWorld(right, bottom, wx1, wy1);
  if (content->getWidth() != wx1 - wx0 || content->getHeight() != wy1 - wy0)
    content->setBounds(0, 0, wx1 - wx0, wy1 - wy0);
  getWorldComponent()->setTopLeftPosition(-wx0, -wy0);

  int px, py;
  canvasToComponentPosition(content, L0, T0, px, py);
  vp.setViewPosition(px, py);
  vp.constrainVisibleArea();
  updateWhetherCordsLayerIsBufferedToImage();
}

void PatcherComponent::resized() {
  jui_callback([this] {
    PatcherComponentBase::resized();
    tell_view(view_, "resizenotify");
    doUpdateBounds();
  });
}

void PatcherComponent::paint(juce::Graphics &g) {
  g.excludeClipRegion(getViewport().getBounds());
  g.fillAll(juce::Colours::lightgrey);
}

void PatcherComponent::lookAndFeelChanged() {
  jui_callback([this] { tell_view(view_, "updatelookandfeel"); });
}

// ---- Visibility -------------------------------------------------------------------------------------

void PatcherComponent::updateVisibilityOfContent(bool animate, bool updateBoxBounds) {
  (void)updateBoxBounds;
  ZoomController &zoom = getZoomController();
  int durationMs = 0;
  if (animate && patcher_) {
    durationMs = static_cast<int>(object_attr_getlong(patcher_, gensym("boxanimatetime")));
    if (ShiftKeyDown()) durationMs *= 7;
  }
  getViewport().repaint();
  const bool locked = getLocked(), inPresentation = getPresentation();
  grabKeyboardFocus();
  updateSelectionForView(getSelectedBoxes());
  updateSelectionForView(getSelectedLines());
  if (animate) zoom.setAnimationDuration(durationMs);
  if (animate) zoom.setAnimationDuration(0);

  getLayer(cords)->setVisible(locked || connectionsVisible_ != 0);
  getLayer(patchingTools)->setVisible(!inPresentation);
  getLayer(presentation)->setVisible(inPresentation);
  patchernotify_bglocked();

  keepingVisibleTopLeft([this] {
    int ox, oy;
    canvasToComponentPosition(getViewport().getViewedComponent(), 0.0, 0.0, ox, oy);
    getPatcherViewport().setViewPosition(ox, oy);
    doUpdateBounds();
  });
  repaint();
}

void PatcherComponent::patchernotify_bglocked() {
  const bool clicks = getLocked() || !(patcher_ && jpatcher_get_bglocked(patcher_));
  getLayer(background)->setInterceptsMouseClicks(false, clicks);
}

void PatcherComponent::patcherviewnotify_locked() { updateVisibilityOfContent(false, false); }
void PatcherComponent::patcherviewnotify_presentation() { updateVisibilityOfContent(true, true); }

namespace {

// Deselects the selected boxes of one layer, from the last selected to the first.
void deselect_layer(SelectedComponentSet &selected, bool background) {
  for (int i = selected.getNumSelected() - 1; i >= 0; --i) {
    SelectableComponent *item = selected.getSelectedItem(i);
    t_object *box = item ? item->getObject() : nullptr;
    if (box && (jbox_get_background(box) != 0) == background) selected.deselect(item);
  }
}

}  // namespace

void PatcherComponent::setForegroundVisible(bool flag) {
  if (!flag) deselect_layer(getSelectedBoxes(), false);
  getLayer(foreground)->setVisible(flag);
  repaint();
}

void PatcherComponent::setBackgroundVisible(bool flag) {
  if (!flag) deselect_layer(getSelectedBoxes(), true);
  getLayer(background)->setVisible(flag);
  repaint();
}

void PatcherComponent::setConnectionsVisible(bool flag) {
  connectionsVisible_ = flag ? 1 : 0;
  PatcherLayerComponent *layer = getLayer(cords);
  if (getPresentation()) {
    layer->setVisible(false);
  } else if (flag) {
    layer->setVisible(true);
  } else {
    getSelectedLines().deselectAll();
    layer->setVisible(false);
  }
  repaint();
}

void PatcherComponent::updateWhetherCordsLayerIsBufferedToImage() {
  bool buffer = false;
  if (!getPresentation() && patcher_) {
    const bool locked = getLocked();
    for (t_object *l = jpatcher_get_firstline(patcher_); l && !buffer; l = jpatchline_get_nextline(l))
      buffer = !locked || !jpatchline_get_hidden(l);
  }
  getLayer(cords)->setBufferComponentAndChildrenToImage(buffer);
}
