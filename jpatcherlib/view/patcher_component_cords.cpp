// The patcher component's cord components: one per cord, made and deleted as the patcher tells of
// its cords, each shown as the view's mode shows cords.
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"

PatchlineComponent *PatcherComponent::cordComponentFromCord(t_object *cord) const {
  return dynamic_cast<PatchlineComponent *>(PatchlineComponentFromPatchline(cord));
}

void PatcherComponent::makeCordComponents() {
  if (!patcher_) return;
  // The patcher lists its newest cord first: the components are made oldest first, as they would
  // have been had the view been there all along.
  std::vector<t_object *> lines;
  for (t_object *l = jpatcher_get_firstline(patcher_); l; l = jpatchline_get_nextline(l)) lines.push_back(l);
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) linenotify_newobject(*it);
}

void PatcherComponent::linenotify_newobject(t_object *cord) {
  if (!cord || PatchlineComponentFromPatchline(cord)) return;
  addCordComponent(cord, new PatchlineComponent(this, cord));
  linenotify_hidden(cord);
}

void PatcherComponent::linenotify_free(t_object *cord) {
  if (SelectableComponent *c = PatchlineComponentFromPatchline(cord)) {
    // A listener may remove itself when told.
    const std::vector<PatcherComponentListener *> told(listeners_);
    for (auto it = told.rbegin(); it != told.rend(); ++it) (*it)->freeingLine(this, c);
    if (mouseNear_.component.getComponent() == c) updateMouseNearParameters(HIT_NOTHING, nullptr, 0);
    fade(c, false, static_cast<int>(s_boxfadetime));
    removeCordComponent(cord);
  }
  updateBounds(true);
}

void PatcherComponent::linenotify_linechanged(t_object *cord) {
  if (PatchlineComponent *c = cordComponentFromCord(cord)) c->notify_linechanged();
  updateBounds(true);
}

void PatcherComponent::linenotify_hidden(t_object *cord) {
  if (SelectableComponent *c = PatchlineComponentFromPatchline(cord))
    c->setVisible(!(getPresentation() || (getLocked() && jpatchline_get_hidden(cord))));
  updateBounds(true);
}

void PatcherComponent::linenotify_color(t_object *cord) {
  if (SelectableComponent *c = PatchlineComponentFromPatchline(cord)) c->repaint();
}

void PatcherComponent::linenotify_addwiretap(t_object *cord) {
  if (PatchlineComponent *c = cordComponentFromCord(cord)) c->addWiretapBadge();
}

void PatcherComponent::linenotify_removewiretap(t_object *cord) {
  if (PatchlineComponent *c = cordComponentFromCord(cord)) c->removeWiretapBadge();
}

void PatcherComponent::linenotify_pulsate(t_object *cord) {
  if (PatchlineComponent *c = cordComponentFromCord(cord)) c->updatePulsation();
}
