// The patcher view's window frame (the message bar, the find bar, the patcher component and the
// toolbar around it); the find bar's methods are in patcherview_find.cpp. A view without a frame
// does nothing here.
#include "patcherview_internal.h"
#include "yol/jfindbar.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatcher_frame.h"

// The view is the find bar's master: the bar's messages reach it.
PatcherFrameComponent *patcherview_makeframe(t_patcherview *x) {
  auto *frame = new PatcherFrameComponent(&x->ob);
  if (FindComponent *bar = frame->getFindComponent()) bar->setFindMaster(&x->ob);
  return frame;
}

void patcherview_deleteframe(t_patcherview *x) {
  delete x->frame;
  x->frame = nullptr;
}

t_atom_long patcherview_frametoolbarheight(t_patcherview *x) {
  return x->frame ? x->frame->getCurrentToolbarHeight() : 0;
}
void patcherview_framesettoolbarvisible(t_patcherview *x, bool visible) {
  if (x->frame) x->frame->setToolbarVisible(visible);
}
void patcherview_framesetactive(t_patcherview *x, bool active) {
  if (x->frame) x->frame->setActive(active);
}
void patcherview_framesetresizablecorner(t_patcherview *x, bool visible) {
  if (x->frame) x->frame->setResizableCornerComponentVisible(visible);
}
void patcherview_frameupdateobtrusiveerrors(t_patcherview *x) {
  if (x->frame) x->frame->updateObtrusiveErrors();
}
