// The patcher component: reading the patcher and its view, coordinates, zoom, the scrollable area and
// what each mode of the view shows.
#include "yol/jpatcher_component.h"

#include <algorithm>
#include <utility>

#include "yol/ext_atom.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_keyboard.h"
#include "yol/ext_preferences.h"
#include "yol/ext_symbol.h"
#include "yol/jbox_component.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_listeners.h"
#include "yol/jpatcher_query.h"
#include "yol/jvalues.h"

namespace {

// Null until the first PatcherComponent is constructed. The constructor must fill it before it
// calls resized(), because doUpdateBounds passes this symbol to the attribute lookup.
t_symbol *s_minimumviewspan = nullptr;

juce::Colour to_colour(const t_jrgba &c) {
  return juce::Colour::fromFloatRGBA(static_cast<float>(c.red), static_cast<float>(c.green),
                                     static_cast<float>(c.blue), static_cast<float>(c.alpha));
}

// Sends the view a message without arguments when it understands it.
void tell_view(t_object *view, const char *message) {
  // The method lookup comes first, so a view whose class lacks the message is never sent it; a
  // null view is ignored too.
  t_symbol *s = gensym(message);
  if (view && object_getmethod(view, s)) object_method(view, s);
}

}  // namespace

// Either pointer may be null: the queries below test patcher_ and view_ before use, and without a
// patcher there is no controller and no box component is made.
PatcherComponent::PatcherComponent(t_object *patcher, t_object *view)
    : PatcherComponentBase(std::make_unique<PatcherViewport>(this)),
      patcher_(patcher),
      view_(view),
      controller_(patcher ? jpatcher_get_controller(patcher) : nullptr) {
  if (!s_minimumviewspan) s_minimumviewspan = gensym("minimumviewspan");
  definePreferences();
  // Must exist before makeBoxComponents, since each new box calls updateBounds(true), which sets
  // this qelem. The callback gets the raw this pointer, so the destructor has to free it.
  boundsUpdate_ = qelem_new(this, yol_method(&PatcherComponent::updateBoundsForPatcherComponent));
  // The world and both box layers take no clicks themselves but let their children take them, so a
  // press on an empty spot passes through to whatever lies beneath.
  getWorldComponent()->setInterceptsMouseClicks(false, true);
  getLayer(foreground)->setInterceptsMouseClicks(false, true);
  getLayer(background)->setInterceptsMouseClicks(false, true);
  addPatcherComponentListener(new AssistancePatcherComponentListener);
  addPatcherComponentListener(new SizingPatcherComponentListener(this));
  addPatcherComponentListener(new SignalProbePatcherComponentListener(this));
  setWantsKeyboardFocus(true);
  setFocusContainerType(FocusContainerType::keyboardFocusContainer);
  makeBoxComponents();
  makeCordComponents();
  resized();
  updateVisibilityOfContent(false, true);
}

// Teardown runs from what still needs a working component to plain bookkeeping: the open edit, the
// pending cord, the listeners, then the cord tables and the qelem.
PatcherComponent::~PatcherComponent() {
  // An edit open in the view goes with it, unentered.
  if (BoxComponent *editing = getCurrentEditBox()) editing->discardEdit();
  // A cord still being drawn is dropped with the view.
  if (t_object *line = std::exchange(pendingLine_, nullptr)) object_free(line);
  // A listener may remove itself (and delete itself) when told.
  const std::vector<PatcherComponentListener *> told(listeners_);
  // Walks the copy newest first, so a listener that calls removePatcherComponentListener on the
  // way changes listeners_ without disturbing this loop.
  for (auto it = told.rbegin(); it != told.rend(); ++it) (*it)->freeingPatcherComponent(this);
  listeners_.clear();
  // The cord components are the cords layer's children, deleted with it.
  cords_.byCord.clear();
  cords_.components.clear();
  // Freed last, so that an updateBounds(true) made while the edit is discarded or the listeners
  // are told still has a qelem to set.
  qelem_free(boundsUpdate_);
}

void PatcherComponent::addPatcherComponentListener(PatcherComponentListener *listener) {
  // Null and already listed pointers are ignored, so no listener is told twice. The list holds
  // plain pointers, and the destructor clears it without deleting what they point to.
  if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
    listeners_.push_back(listener);
}

void PatcherComponent::removePatcherComponentListener(PatcherComponentListener *listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

// ---- Cord components --------------------------------------------------------------------------------

SelectableComponent *PatcherComponent::PatchlineComponentFromPatchline(t_object *cord) const {
  const auto it = cords_.byCord.find(cord);
  return it == cords_.byCord.end() ? nullptr : it->second;
}

// Any component already registered for the cord is removed and deleted first, which keeps one
// entry per cord in both the map and the list. The component passed in must therefore not be the
// one already registered.
void PatcherComponent::addCordComponent(t_object *cord, SelectableComponent *component) {
  if (!cord || !component) return;
  removeCordComponent(cord);
  cords_.byCord[cord] = component;
  cords_.components.push_back(component);
  getLayer(cords)->addAndMakeVisible(component);
  component->updateComponentBounds();
}

// Deselects and unlists the component before deleting it, so neither the selection nor the two
// tables keep a pointer to freed memory. An unknown cord is ignored.
void PatcherComponent::removeCordComponent(t_object *cord) {
  SelectableComponent *component = PatchlineComponentFromPatchline(cord);
  if (!component) return;
  getSelectedLines().deselect(component);
  cords_.byCord.erase(cord);
  std::erase(cords_.components, component);
  delete component;
}

void PatcherComponent::updateBoundsForPatcherComponent(PatcherComponent *x) {
  if (x) x->doUpdateBounds();
}

// Runs body and then scrolls so that the canvas point that was at the top left of the view is
// there again, as far as the viewport's constraint allows. The point is held in canvas coordinates
// because body may resize the content or shift the world inside it, which makes the old pixel
// position meaningless.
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

// Without a view the component counts as unlocked and not in presentation.
bool PatcherComponent::getLocked() const { return view_ && patcherview_get_locked(view_) != 0; }
bool PatcherComponent::getPresentation() const { return view_ && patcherview_get_presentation(view_) != 0; }
void PatcherComponent::setPresentation(bool flag) {
  if (view_) patcherview_set_presentation(view_, flag ? 1 : 0);
}
bool PatcherComponent::getUnlockedInteraction() const {
  return view_ && object_attr_getchar(view_, gensym("unlockedinteraction")) != 0;
}

// Empty when there is no patcher or the query fails, which lets getCurrentBackgroundColour fall
// back to white.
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
bool PatcherComponent::holderPaintsBackground() {
  if (!view_) return false;
  static t_symbol *const getholder = gensym("getholder"), *const paintsbackground = gensym("paintsbackground"),
                        *const jwind = gensym("jwind");
  // The holder written through the pointer, or answered.
  t_object *holder = nullptr;
  void *answer = object_method(view_, getholder, &holder);
  if (!holder) holder = static_cast<t_object *>(answer);
  // A patcher window answers too, but its toolkit window fills with the colour made opaque where
  // the display shows no transparent windows: its view keeps painting the patcher's own colour.
  if (!holder || object_classname(holder) == jwind) return false;
  // The answer comes back as a pointer, and anything other than null means yes.
  return object_method(holder, paintsbackground) != nullptr;
}
bool PatcherComponent::getGridLines() { return view_ && object_attr_getlong(view_, gensym("grid")) != 0; }
int PatcherComponent::getNumBoxes() { return patcher_ ? static_cast<int>(jpatcher_get_count(patcher_)) : 0; }

// ---- Coordinates ------------------------------------------------------------------------------------

void PatcherComponent::worldToCanvas(int x, int y, double &cx, double &cy) const {
  // The coordinate queries are const while the zoom controller is reached through a non-const
  // getter, hence the cast here and in the next three methods.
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
  // A world position is a position within the foreground layer. screenToWorld uses the same layer,
  // so the two conversions undo each other.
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
// Goes through whole world pixels, so a fractional canvas position is reduced to an integer before
// it reaches the screen. screenToCanvas takes the same steps in reverse.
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
  // Values strictly between 0.99 and 1.01 snap to exactly 1. The snap precedes the comparison, so
  // asking for 1.005 while at 1.0 becomes 1.0 and returns without any work.
  if (factor > 0.99 && factor < 1.01) factor = 1.0;
  if (std::abs(current - factor) < 0.001) return;

  // The canvas point kept at the centre of the visible area: the centre of the selected boxes'
  // span, else the point under the centre.
  double kx = 0.0, ky = 0.0;
  // Half the visible size serves twice: to find the point under the centre now, and to place the
  // chosen point at the centre afterwards.
  const int halfW = vp.getMaximumVisibleWidth() / 2, halfH = vp.getMaximumVisibleHeight() / 2;
  std::vector<t_atom> selected;
  for (SelectableComponent *item : getSelectedBoxes())
    if (item && item->getObject()) atom_setobj(&selected.emplace_back(), item->getObject());
  t_rect span{};
  if (!selected.empty() && patcher_ &&
      jpatcher_boxspan(patcher_, view_, static_cast<t_atom_long>(selected.size()), selected.data(), &span) ==
          YOL_ERR_NONE) {
    // A span starting at x 100 with width 50 gives 125 as the point to keep centred.
    kx = span.x + span.width / 2.0;
    ky = span.y + span.height / 2.0;
  } else {
    componentPositionToCanvas(viewed, vp.getViewPositionX() + halfW, vp.getViewPositionY() + halfH, kx, ky);
  }

  getZoomController().ZoomTo(factor);
  vp.setViewPosition(0, 0);
  patcherviewnotify_viewspan();
  int px, py;
  // Converted only now, because the pixel position of the same canvas point depends on the new
  // factor. If it lands at x 1000 and half the width is 400, the view starts at 600.
  canvasToComponentPosition(viewed, kx, ky, px, py);
  vp.setViewPosition(px - halfW, py - halfH);
  vp.constrainVisibleArea();
  invalidateAllBoxLayers();
  repaint();
}

// Creating or freeing a box asks for the deferred form, which leaves the recalculation to the
// qelem's callback instead of doing it inside the notification. The direct form finishes before it
// returns.
void PatcherComponent::updateBounds(bool deferred) {
  if (deferred)
    qelem_set(boundsUpdate_);
  else
    doUpdateBounds();
}

// Sizes the scrollable content in four stages: collect the canvas rectangle it must cover, trim it
// for scroll bars, convert it to world pixels, and put the view back over the canvas point it
// showed before.
void PatcherComponent::doUpdateBounds() {
  // While suppressed, nothing below happens, including the choice of buffering for the cords
  // layer.
  if (boundsUpdateSuppressed_) return;
  PatcherViewport &vp = getPatcherViewport();
  PatcherContentComponent *content = getPatcherContentComponent();
  const double W = getWidth(), H = getHeight();
  const int vx = vp.getViewPositionX(), vy = vp.getViewPositionY();
  const int vw = vp.getMaximumVisibleWidth(), vh = vp.getMaximumVisibleHeight();
  // The visible area in canvas coordinates, read before anything moves. L0 and T0 are also what
  // the view position is restored from at the end.
  double L0, T0, R0, B0;
  componentPositionToCanvas(content, vx, vy, L0, T0);
  componentPositionToCanvas(content, vx + vw, vy + vh, R0, B0);

  t_rect span{};
  if (patcher_) jpatcher_boxspan(patcher_, view_, 0, nullptr, &span);
  // The content covers at least the canvas origin and the component's own size. Boxes spanning x
  // -50 to 150 in a component 800 wide give left -50 and right 800; without a patcher the span is
  // zero and the range is 0 to 800.
  double left = std::min(span.x, 0.0), top = std::min(span.y, 0.0);
  double right = std::max(span.x + span.width, W), bottom = std::max(span.y + span.height, H);

  t_rect minimum{};
  // The view's minimum span can only widen the rectangle, and a failed lookup leaves it as it was.
  if (view_ && object_attr_get_rect(view_, s_minimumviewspan, &minimum) == YOL_ERR_NONE) {
    left = std::min(left, minimum.x);
    top = std::min(top, minimum.y);
    right = std::max(right, minimum.x + minimum.width);
    bottom = std::max(bottom, minimum.y + minimum.height);
  }
  if (L0 < left && L0 >= 0.0) left = L0;
  if (T0 < top && T0 >= 0.0) top = T0;
  // Reaching out to the visible edge keeps the content from shrinking under a view that is
  // scrolled beyond the last box.
  right = std::max(right, R0);
  bottom = std::max(bottom, B0);

  if (getZoomFactor() <= 1.0) {
    const bool needsH = right - left > vp.getWidth() && vp.isHorizontalScrollBarShown();
    const bool needsV = bottom - top > vp.getHeight() && vp.isVerticalScrollBarShown();
    // When just one direction needs a bar, that bar takes room from the other direction and could
    // call up a second bar for nothing. The other extent is cut by the bar's thickness, but not
    // past the boxes: with a thickness of 10, a bottom of 600 becomes 590, or 595 if the boxes end
    // at 595.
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
  // Moves the canvas rectangle's top left to the content's origin. With wx0 at -50 the world sits
  // at x 50, so boxes left of the canvas origin can be scrolled to.
  getWorldComponent()->setTopLeftPosition(-wx0, -wy0);

  int px, py;
  // The world may have shifted inside the content, so the old pixel position could now show
  // another part of the canvas; the saved canvas point is converted afresh.
  canvasToComponentPosition(content, L0, T0, px, py);
  vp.setViewPosition(px, py);
  vp.constrainVisibleArea();
  updateWhetherCordsLayerIsBufferedToImage();
}

void PatcherComponent::resized() {
  jui_callback([this] {
    // The base class goes first because doUpdateBounds works from the viewport's visible size, and
    // the view is told before the bounds are recalculated.
    PatcherComponentBase::resized();
    tell_view(view_, "resizenotify");
    doUpdateBounds();
  });
}

void PatcherComponent::paint(juce::Graphics &g) {
  // The viewport's area is left out of the fill, so grey shows only in the parts of the component
  // it does not cover.
  g.excludeClipRegion(getViewport().getBounds());
  g.fillAll(juce::Colours::lightgrey);
}

void PatcherComponent::setDragAndDropActive(t_atom_long n) {
  // Only a change between zero or less and more than zero matters: going from 1 to 2 returns here
  // without a repaint.
  if ((n > 0) == dragAndDropActive_) return;
  dragAndDropActive_ = n > 0;
  repaint();
  getPatcherContentComponent()->repaint();
}

BoxComponent *PatcherComponent::getFocusedChildBoxComponent() {
  // Climbs from the focused component to the nearest enclosing box. If that box belongs to another
  // patcher component the answer is null, even if one of this component's boxes lies further out.
  for (juce::Component *c = juce::Component::getCurrentlyFocusedComponent(); c; c = c->getParentComponent())
    if (auto *box = dynamic_cast<BoxComponent *>(c))
      return box->getPatcherComponent() == this ? box : nullptr;
  return nullptr;
}

void PatcherComponent::lookAndFeelChanged() {
  jui_callback([this] { tell_view(view_, "updatelookandfeel"); });
}

// ---- Visibility -------------------------------------------------------------------------------------

void PatcherComponent::updateVisibilityOfContent(bool animate, bool updateBoxBounds) {
  ZoomController &zoom = getZoomController();
  int durationMs = 0, fadeMs = static_cast<int>(s_boxfadetime);
  if (animate) {
    durationMs = patcher_ ? static_cast<int>(object_attr_getlong(patcher_, gensym("boxanimatetime"))) : 0;
    // Holding Shift slows the transition sevenfold: 200 ms becomes 1400 ms.
    if (ShiftKeyDown()) durationMs *= 7;
    fadeMs = durationMs;
  }
  getViewport().repaint();
  const bool locked = getLocked(), inPresentation = getPresentation();
  // JUCE expects a component to be showing when it grabs the focus, and the constructor gets here
  // before that need be so.
  if (isShowing()) grabKeyboardFocus();
  updateSelectionForView(getSelectedBoxes());
  updateSelectionForView(getSelectedLines());
  // The duration is in force only for the loop over the boxes and is reset to 0 after it, so later
  // bounds changes are not animated by accident.
  if (animate) zoom.setAnimationDuration(durationMs);
  for (BoxComponent *c : getBoxComponents()) {
    t_object *box = c->getBox();
    // Being hidden counts only while locked, and lacking a place in presentation only in
    // presentation. A hidden box therefore still shows in the unlocked patching view.
    const bool out = (locked && jbox_get_hidden(box)) || (inPresentation && !jbox_get_presentation(box));
    c->notify_locked(locked);
    // The bounds first: the toolkit's glide shows the component it moves.
    if (updateBoxBounds) c->updateComponentBounds();
    fade(c, !out, fadeMs);
    if (!out) c->repaint();
    // Ignoring clicks applies only while locked, so an unlocked box can still be selected and
    // edited. The flag covers the box and its children alike.
    const bool clicks = !(locked && jbox_get_ignoreclick(box));
    c->setInterceptsMouseClicks(clicks, clicks);
  }
  if (animate) zoom.setAnimationDuration(0);

  // A locked view shows the cords layer whatever the connections setting says; cords that should
  // not appear there are faded out one by one below.
  getLayer(cords)->setVisible(locked || connectionsVisible_ != 0);
  getLayer(patchingTools)->setVisible(!inPresentation);
  getLayer(presentation)->setVisible(inPresentation);
  for (SelectableComponent *cord : cords_.components) {
    t_object *line = cord->getObject();
    fade(cord, !(inPresentation || (locked && line && jpatchline_get_hidden(line))), fadeMs);
  }
  patchernotify_bglocked();
  // The hover handle and the inspector button belong to the unlocked patching view.
  if (locked || inPresentation) {
    removeBoxSizingTool(getBoxSizingTool());
    removeInspectorButton();
  }

  // The view first goes to the canvas origin, because doUpdateBounds stretches the content to the
  // visible edge and a far scrolled view would keep it needlessly large. The enclosing helper then
  // scrolls back to where the user was.
  keepingVisibleTopLeft([this] {
    int ox, oy;
    canvasToComponentPosition(getViewport().getViewedComponent(), 0.0, 0.0, ox, oy);
    getPatcherViewport().setViewPosition(ox, oy);
    doUpdateBounds();
  });
  repaint();
}

// Does nothing when the component is already in the wanted state. A time of 0, or a parent that is
// not showing, makes it appear at once.
void PatcherComponent::fade(juce::Component *component, bool in, int ms) {
  juce::ComponentAnimator &animator = juce::Desktop::getInstance().getAnimator();
  if (!in) {
    if (component->isVisible()) animator.fadeOut(component, ms);  // hidden at once off the screen
  } else if (!component->isVisible()) {
    // Off the screen nothing would run the fade: the component appears at once.
    if (ms > 0 && component->getParentComponent() && component->getParentComponent()->isShowing()) {
      animator.fadeIn(component, ms);
    } else {
      // Alpha is set along with visibility, so a component left translucent earlier does not come
      // back translucent.
      component->setAlpha(1.0f);
      component->setVisible(true);
    }
  }
}

void PatcherComponent::patchernotify_bglocked() {
  // Background boxes take clicks when the view is locked or the patcher's background is not
  // locked; a missing patcher counts as not locked. The layer itself takes none in either case.
  const bool clicks = getLocked() || !(patcher_ && jpatcher_get_bglocked(patcher_));
  getLayer(background)->setInterceptsMouseClicks(false, clicks);
}

void PatcherComponent::patcherviewnotify_locked() { updateVisibilityOfContent(false, false); }
// Only the presentation switch animates and refreshes box bounds. Locking alters what is shown and
// clickable and leaves each box's place alone.
void PatcherComponent::patcherviewnotify_presentation() { updateVisibilityOfContent(true, true); }

namespace {

// Deselects the selected boxes of one layer, from the last selected to the first.
void deselect_layer(SelectedComponentSet &selected, bool background) {
  // Deselecting removes the item and moves the later ones down an index; counting down means none
  // is skipped.
  for (int i = selected.getNumSelected() - 1; i >= 0; --i) {
    SelectableComponent *item = selected.getSelectedItem(i);
    t_object *box = item ? item->getObject() : nullptr;
    if (box && (jbox_get_background(box) != 0) == background) selected.deselect(item);
  }
}

}  // namespace

void PatcherComponent::setForegroundVisible(bool flag) {
  // Deselecting comes before hiding, so no box stays selected while it cannot be seen.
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
  // Recorded even in presentation, where the layer stays hidden, so that updateVisibilityOfContent
  // applies the choice on return to the patching view.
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

// Buffers the cords layer only when a cord would be drawn: any cord while unlocked, or at least
// one that is not hidden while locked. Presentation, a missing patcher or one without cords turns
// buffering off.
void PatcherComponent::updateWhetherCordsLayerIsBufferedToImage() {
  bool buffer = false;
  if (!getPresentation() && patcher_) {
    const bool locked = getLocked();
    for (t_object *l = jpatcher_get_firstline(patcher_); l && !buffer; l = jpatchline_get_nextline(l))
      buffer = !locked || !jpatchline_get_hidden(l);
  }
  getLayer(cords)->setBufferComponentAndChildrenToImage(buffer);
}

// ---- Images -----------------------------------------------------------------------------------------

std::unique_ptr<juce::Image> PatcherComponent::createPatcherSnapshot(const t_rect *rect) {
  PatcherContentComponent *content = getPatcherContentComponent();
  juce::Rectangle<int> area = content->getLocalBounds();
  // A null or empty rectangle means the whole content. Otherwise the area is clipped to the
  // content, so one running from pixel -20 to 80 is reduced to 0 to 80.
  if (rect && rect->width > 0.0 && rect->height > 0.0) {
    int x0, y0, x1, y1;
    canvasToComponentPosition(content, rect->x, rect->y, x0, y0);
    canvasToComponentPosition(content, rect->x + rect->width, rect->y + rect->height, x1, y1);
    area = juce::Rectangle<int>(x0, y0, x1 - x0, y1 - y0).getIntersection(content->getLocalBounds());
  }
  PatcherLayerComponent *cordsLayer = getLayer(cords);
  const bool buffered = cordsLayer->getBufferComponentAndChildrenToImage();
  forcePaintBackground_ = 1;
  // The cords are drawn afresh for the snapshot instead of from the layer's cached image. The
  // previous setting is put back afterwards, along with the background flag.
  cordsLayer->setBufferComponentAndChildrenToImage(false);
  auto image = std::make_unique<juce::Image>(content->createComponentSnapshot(area, true));
  cordsLayer->setBufferComponentAndChildrenToImage(buffered);
  forcePaintBackground_ = 0;
  return image;
}

// ---- Preferences ------------------------------------------------------------------------------------

namespace {

t_yol_err get_colour(const juce::Colour &c, t_atom_long *argc, t_atom **argv) {
  char alloc = 0;
  // The atoms are written in the order red, green, blue, alpha, so an array with room for fewer
  // than four is refused before anything is written.
  if (!argc || !argv || atom_alloc_array(4, argc, argv, &alloc) != YOL_ERR_NONE || *argc < 4)
    return YOL_ERR_GENERIC;
  atom_setfloat(*argv, c.getFloatRed());
  atom_setfloat(*argv + 1, c.getFloatGreen());
  atom_setfloat(*argv + 2, c.getFloatBlue());
  atom_setfloat(*argv + 3, c.getFloatAlpha());
  return YOL_ERR_NONE;
}

// The colour of the atoms; the conversion's error (the colour unchanged) for fewer than three.
t_yol_err set_colour(juce::Colour &c, t_atom_long argc, t_atom *argv) {
  t_jrgba rgba{};
  const t_yol_err err = atoms_to_jrgba(argc, argv, &rgba);
  if (err != YOL_ERR_NONE) return err;
  c = to_colour(rgba);
  return YOL_ERR_NONE;
}

t_yol_err get_time(t_atom_long ms, t_atom_long *argc, t_atom **argv) {
  char alloc = 0;
  if (!argc || !argv || atom_alloc(argc, argv, &alloc) != YOL_ERR_NONE) return YOL_ERR_GENERIC;
  atom_setlong(*argv, ms);
  return YOL_ERR_NONE;
}

t_yol_err set_time(t_atom_long &ms, t_atom_long argc, t_atom *argv) {
  // An empty message is an error and leaves the stored time unchanged.
  if (argc < 1 || !argv) return YOL_ERR_GENERIC;
  ms = atom_getlong(argv);
  return YOL_ERR_NONE;
}

}  // namespace

// The preference accessors ignore their object arguments because the values are static members,
// shared by all patcher components.
t_yol_err patchercomponent_getboxselectioncolor(t_object *, t_object *, t_atom_long *argc, t_atom **argv) {
  return get_colour(PatcherComponent::s_boxselectioncolor, argc, argv);
}
t_yol_err patchercomponent_setboxselectioncolor(t_object *, t_object *, t_atom_long argc, t_atom *argv) {
  return set_colour(PatcherComponent::s_boxselectioncolor, argc, argv);
}
t_yol_err patchercomponent_getassistancebgcolor(t_object *, t_object *, t_atom_long *argc, t_atom **argv) {
  return get_colour(PatcherComponent::s_assistancebgcolor, argc, argv);
}
t_yol_err patchercomponent_setassistancebgcolor(t_object *, t_object *, t_atom_long argc, t_atom *argv) {
  return set_colour(PatcherComponent::s_assistancebgcolor, argc, argv);
}
t_yol_err patchercomponent_getassistancetextcolor(t_object *, t_object *, t_atom_long *argc, t_atom **argv) {
  return get_colour(PatcherComponent::s_assistancetextcolor, argc, argv);
}
t_yol_err patchercomponent_setassistancetextcolor(t_object *, t_object *, t_atom_long argc, t_atom *argv) {
  return set_colour(PatcherComponent::s_assistancetextcolor, argc, argv);
}
t_yol_err patchercomponent_getboxfadetime(t_object *, t_object *, t_atom_long *argc, t_atom **argv) {
  return get_time(PatcherComponent::s_boxfadetime, argc, argv);
}
t_yol_err patchercomponent_setboxfadetime(t_object *, t_object *, t_atom_long argc, t_atom *argv) {
  return set_time(PatcherComponent::s_boxfadetime, argc, argv);
}
t_yol_err patchercomponent_getscrollanimatetime(t_object *, t_object *, t_atom_long *argc, t_atom **argv) {
  return get_time(PatcherComponent::s_scrollanimatetime, argc, argv);
}
t_yol_err patchercomponent_setscrollanimatetime(t_object *, t_object *, t_atom_long argc, t_atom *argv) {
  return set_time(PatcherComponent::s_scrollanimatetime, argc, argv);
}

// Called by every constructor, but only the first call registers the preferences. A later call
// must not run the assignments again, or it would overwrite what the user has set since.
void PatcherComponent::definePreferences() {
  static bool defined = false;
  if (defined) return;
  defined = true;
  // The defaults are in place before registration, so a getter called from then on has a value to
  // return, and a value stored by a setter is not overwritten here.
  s_boxselectioncolor = juce::Colours::grey.withAlpha(0.5f);
  s_assistancebgcolor = juce::Colours::black.withAlpha(0.55f);
  s_assistancetextcolor = juce::Colours::white;
  struct Preference {
    const char *name, *type, *label, *style, *category;
    method get, set;
  };
  const Preference table[] = {
      {"box_selectioncolor", "atom", "Box Select-Highlight Color", "rgba", "Patching",
       yol_method(patchercomponent_getboxselectioncolor), yol_method(patchercomponent_setboxselectioncolor)},
      {"assistance_bgcolor", "atom", "Assistance Background Color", "rgba", "Assistance",
       yol_method(patchercomponent_getassistancebgcolor), yol_method(patchercomponent_setassistancebgcolor)},
      {"assistance_textcolor", "atom", "Assistance Text Color", "rgba", "Assistance",
       yol_method(patchercomponent_getassistancetextcolor),
       yol_method(patchercomponent_setassistancetextcolor)},
      {"patcher_boxfadetime", "long", "Box Fade Time (ms)", nullptr, "Patching",
       yol_method(patchercomponent_getboxfadetime), yol_method(patchercomponent_setboxfadetime)},
      {"patcher_scrollanimatetime", "long", "Scroll Animation Time (ms)", nullptr, "Patching",
       yol_method(patchercomponent_getscrollanimatetime), yol_method(patchercomponent_setscrollanimatetime)},
  };
  for (const Preference &p : table)
    preferences_define(p.name, p.type, p.label, p.style, p.category, 0, p.get, p.set, 0);
}

// Renews the image of each box that asks for buffering and marks the cords layer's image as out of
// date, without changing whether that layer is buffered.
void PatcherComponent::freeCachedImages() {
  t_symbol *useimagebuffer = gensym("useimagebuffer");
  for (BoxComponent *c : getBoxComponents()) {
    if (!object_attr_getlong(c->getBox(), useimagebuffer)) continue;
    c->setCachedComponentImage(nullptr);  // whatever image it had
    // JUCE keeps an existing cached image when buffering is switched on again, so a new one is
    // made only because the old one was dropped just before.
    c->setBufferedToImage(true);
  }
  getLayer(cords)->invalidateBufferedImage();
}
