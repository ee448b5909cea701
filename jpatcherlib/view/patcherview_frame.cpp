// The patcher view's window frame (the message bar, the find bar, the patcher component and the
// toolbar around it) and the find bar's methods. A view without a frame does nothing here.
#include <cstring>

#include "patcherview_internal.h"
#include "yol/ext_attr.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jfindbar.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatcher_frame.h"

namespace {

FindComponent *findbar(t_patcherview *x) { return x && x->frame ? x->frame->getFindComponent() : nullptr; }

// ---- The find bar's messages. The search over the patcher is not built yet: "updatefind" only
// schedules it; the queue element's function, "executefind" and the match stepping do nothing.

void find_nothing(t_patcherview *) {}
void find_nothing_at(t_patcherview *, double, double) {}
void find_updatefind(t_patcherview *x) { patcherview_updatefind(x); }
void find_executefind(t_patcherview *, const char *) {}
t_atom_long find_enableselectall(t_patcherview *) { return 1; }

// A new copy of the bar's text (the caller frees it with sysmem_freeptr).
void find_getfindtext(t_patcherview *x, char **text) {
  FindComponent *bar = findbar(x);
  if (!bar || !text) return;
  const juce::String s = bar->getFindText();
  const size_t n = s.getNumBytesAsUTF8();
  auto *copy = static_cast<char *>(sysmem_newptr(static_cast<t_atom_long>(n + 1)));
  if (!copy) return;
  std::memcpy(copy, s.toRawUTF8(), n + 1);
  *text = copy;
}
void find_setfindtext(t_patcherview *x, const char *text) {
  if (FindComponent *bar = findbar(x)) bar->setFindText(juce::String::fromUTF8(text ? text : ""));
}
void find_getfindflags(t_patcherview *x, t_uint32 *flags) {
  FindComponent *bar = findbar(x);
  if (bar && flags) *flags = static_cast<t_uint32>(bar->getFindFlags());
}
void find_setfindflags(t_patcherview *x, t_atom_long flags) {
  if (FindComponent *bar = findbar(x)) bar->setFindFlags(static_cast<juce::uint32>(flags));
}
template <int Label>
void find_setresulttext(t_patcherview *x, const char *text) {
  FindComponent *bar = findbar(x);
  if (!bar) return;
  const juce::String s = juce::String::fromUTF8(text ? text : "");
  if (Label == 1)
    bar->setFindResult1Text(s);
  else
    bar->setFindResult2Text(s);
}
void find_setfindenablement(t_patcherview *x, t_atom_long count) {
  if (FindComponent *bar = findbar(x)) bar->setFindEnablement(count != 0);
}
void find_done(t_patcherview *x) {
  if (!x) return;
  x->findvisible = 0;
  if (x->locked) x->findvisiblelocked = 0;
  if (FindComponent *bar = findbar(x)) x->frame->setFindVisible(false, bar->getSelectAllVisible());
}

}  // namespace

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

void patcherview_updatefind(t_patcherview *x) {
  if (x && x->findqelem) qelem_set(x->findqelem);
}

// A search runs only in an unlocked view; the search itself is not built yet.
void patcherview_findqfn(t_patcherview *) {}

void patcherview_addfindmethods(t_class *c) {
  class_addattr(c, attr_offset_new("findmaster", gensym("object"), 0, nullptr, nullptr,
                                   offsetof(t_patcherview, findmaster)));
  struct {
    const char *name;
    method m;
  } const methods[] = {
      {"updatefind", yol_method(find_updatefind)},
      {"executefind", yol_method(find_executefind)},
      {"findnextclicked", yol_method(find_nothing)},
      {"findprevclicked", yol_method(find_nothing)},
      {"findselectallclicked", yol_method(find_nothing)},
      {"findtextchanged", yol_method(find_updatefind)},
      {"findreturnkeypressed", yol_method(find_updatefind)},
      {"findresults1clicked", yol_method(find_nothing_at)},
      {"findresults2clicked", yol_method(find_nothing_at)},
      {"finddoneclicked", yol_method(find_done)},
      {"find_enableselectall", yol_method(find_enableselectall)},
      {"getfindtext", yol_method(find_getfindtext)},
      {"setfindtext", yol_method(find_setfindtext)},
      {"getfindflags", yol_method(find_getfindflags)},
      {"setfindflags", yol_method(find_setfindflags)},
      {"setfindresult1text", yol_method(find_setresulttext<1>)},
      {"setfindresult2text", yol_method(find_setresulttext<2>)},
      {"setfindenablement", yol_method(find_setfindenablement)},
  };
  for (const auto &m : methods) class_addmethod(c, m.m, m.name, A_CANT, 0);
}
