// The patcher component's box components: one per box, made and deleted as the patcher tells of
// its boxes, each in the background or foreground layer in the patcher's stacking order.
#include <algorithm>
#include <vector>

#include "obj/selectorcall.h"
#include "yol/ext_symbol.h"
#include "yol/jbox_component.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"
#include "yol/jvalues.h"

PatcherComponent::BoxTable::~BoxTable() {
  for (BoxComponent *c : components) delete c;
}

BoxComponent *PatcherComponent::boxComponentFromBox(t_object *box) const {
  const auto it = boxes_.byBox.find(box);
  return it == boxes_.byBox.end() ? nullptr : it->second;
}

void PatcherComponent::makeBoxComponents() {
  if (!patcher_) return;
  // The boxes first: the placement of each looks up the box after it, and a walk interrupted so
  // would search the patcher's list from its head at every step.
  std::vector<t_object *> boxes;
  for (t_object *b = jpatcher_get_firstobject(patcher_); b; b = jbox_get_nextobject(b)) boxes.push_back(b);
  for (t_object *b : boxes) boxnotify_newobject(b);
}

namespace {

bool hidden_for_view(t_object *box, t_object *view) {
  return jbox_hiddenforview(reinterpret_cast<t_jbox *>(box), reinterpret_cast<struct _patcherview *>(view)) !=
         0;
}

}  // namespace

void PatcherComponent::boxnotify_newobject(t_object *box) {
  if (!box || boxComponentFromBox(box)) return;
  if (boxes_.components.empty()) repaint();
  getSelectedBoxes().deselectAll();
  getSelectedLines().deselectAll();
  auto *c = new BoxComponent(this, box);
  boxes_.byBox.emplace(box, c);
  boxes_.components.push_back(c);

  boxnotify_canhilite(box);
  boxnotify_zorder(box);  // its layer and place there
  boxnotify_ignoreclick(box);
  boxnotify_hidden(box);
  boxnotify_presentation(box);
  c->updateComponentBounds();
  if (view_)
    if (method m = my_object_getmethod(box, gensym("newpatcherview")))
      selector_call<void (*)(t_object *, t_object *)>(m, box, view_);
  updateBounds(true);
}

void PatcherComponent::boxnotify_free(t_object *box) {
  if (BoxComponent *c = boxComponentFromBox(box)) {
    std::erase_if(currentBoxes_, [c](const auto &p) { return p.getComponent() == c; });
    if (sizingTool_ && sizingTool_->getBoxComponent() == c) sizingTool_.reset();
    // A move or size under way, and its transaction, end before the component goes.
    if (clicked_.getComponent() == c) finishClickOn(c);
    if (getMouseNearComponent() == c) updateMouseNearParameters(HIT_NOTHING, nullptr, 0);
    fade(c, false, static_cast<int>(s_boxfadetime));
    getSelectedBoxes().deselect(c);
    boxes_.byBox.erase(box);
    std::erase(boxes_.components, c);
    delete c;
  }
  updateBounds(true);
  if (boxes_.components.empty()) repaint();
}

void PatcherComponent::finishClickOn(BoxComponent *box) {
  const juce::Point<float> at =
      box->getLocalPoint(getWorldComponent(), juce::Point<int>(mouseDownX_, mouseDownY_)).toFloat();
  const juce::Time now = juce::Time::getCurrentTime();
  using Source = juce::MouseInputSource;
  const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), at, modsAtDown_,
                           Source::defaultPressure, Source::defaultOrientation, Source::defaultRotation,
                           Source::defaultTiltX, Source::defaultTiltY, box, box, now, at, now, 1, false);
  mouseUp(e, box);
}

void PatcherComponent::boxnotify_zorder(t_object *box) {
  const bool inBackground = jbox_get_background(box) != 0;
  // The component to stack behind: a foreground box goes behind the next foreground box of the
  // patcher's order, a background box only behind a background box that follows it directly.
  BoxComponent *front = nullptr;
  t_object *next = jbox_get_nextobject(box);
  if (inBackground) {
    if (next && jbox_get_background(next)) front = boxComponentFromBox(next);
  } else {
    while (next && jbox_get_background(next)) next = jbox_get_nextobject(next);
    if (next) front = boxComponentFromBox(next);
  }
  BoxComponent *c = boxComponentFromBox(box);
  if (!c) return;
  PatcherLayerComponent *layer = getLayer(inBackground ? background : foreground);
  if (c->getParentComponent() != layer) {
    c->setVisible(false);
    layer->addChildComponent(c);
    if (!layer->isVisible()) getSelectedBoxes().deselect(c);
  }
  if (front && front->getParentComponent() == layer)
    c->toBehind(front);
  else
    c->toFront(false);
  c->setVisible(!hidden_for_view(box, view_));
}

void PatcherComponent::boxnotify_hidden(t_object *box) {
  if (BoxComponent *c = boxComponentFromBox(box)) c->setVisible(!hidden_for_view(box, view_));
}

void PatcherComponent::boxnotify_ignoreclick(t_object *box) {
  BoxComponent *c = boxComponentFromBox(box);
  if (!c || !getLocked()) return;
  const bool clicks = jbox_get_ignoreclick(box) == 0;
  c->setInterceptsMouseClicks(clicks, clicks);
}

void PatcherComponent::boxnotify_presentation(t_object *box) {
  BoxComponent *c = boxComponentFromBox(box);
  if (!c) return;
  c->notify_presentation();
  if (!c->isVisible()) getSelectedBoxes().deselect(c);
}

void PatcherComponent::boxnotify_canhilite(t_object *box) {
  if (BoxComponent *c = boxComponentFromBox(box)) c->notify_canhilite(getLocked());
}

void PatcherComponent::invalidateAllBoxLayers() {
  for (BoxComponent *c : boxes_.components) c->invalidateAllLayers();
}
