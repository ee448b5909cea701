// The patcher component's box components: one per box, made and deleted as the patcher tells of
// its boxes, each in the background or foreground layer in the patcher's stacking order.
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
  for (t_object *b = jpatcher_get_firstobject(patcher_); b; b = jbox_get_nextobject(b))
    boxnotify_newobject(b);
}

void PatcherComponent::boxnotify_newobject(t_object *box) {
  if (!box || boxComponentFromBox(box)) return;
  if (boxes_.components.empty()) repaint();
  getSelectedBoxes().deselectAll();
  getSelectedLines().deselectAll();
  auto *c = new BoxComponent(this, box);
  boxes_.byBox.emplace(box, c);
  boxes_.components.push_back(c);

  const bool locked = getLocked();
  c->notify_canhilite(locked);
  boxnotify_zorder(box);
  if (locked) {
    const bool clicks = jbox_get_ignoreclick(box) == 0;
    c->setInterceptsMouseClicks(clicks, clicks);
  }
  c->setVisible(jbox_hiddenforview(reinterpret_cast<t_jbox *>(box),
                                   reinterpret_cast<struct _patcherview *>(view_)) == 0);
  c->notify_presentation();
  c->updateComponentBounds();
  if (view_)
    if (method m = my_object_getmethod(box, gensym("newpatcherview")))
      selector_call<void (*)(t_object *, t_object *)>(m, box, view_);
  updateBounds(true);
}

void PatcherComponent::boxnotify_free(t_object *box) {
  if (BoxComponent *c = boxComponentFromBox(box)) {
    getSelectedBoxes().deselect(c);
    boxes_.byBox.erase(box);
    std::erase(boxes_.components, c);
    delete c;
  }
  updateBounds(true);
  if (boxes_.components.empty()) repaint();
}

void PatcherComponent::boxnotify_zorder(t_object *box) {
  const bool inBackground = jbox_get_background(box) != 0;
  BoxComponent *front = nullptr;  // the component to stack behind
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
    layer->addChildComponent(c);
    if (!layer->isVisible()) getSelectedBoxes().deselect(c);
  }
  if (front && front->getParentComponent() == layer)
    c->toBehind(front);
  else
    c->toFront(false);
  c->setVisible(jbox_hiddenforview(reinterpret_cast<t_jbox *>(box),
                                   reinterpret_cast<struct _patcherview *>(view_)) == 0);
}

void PatcherComponent::invalidateAllBoxLayers() {
  for (BoxComponent *c : boxes_.components) c->invalidateAllLayers();
}
