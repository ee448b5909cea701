// The patcher view's window frame (the message bar, the find bar, the patcher component and the
// toolbar around it) and the find bar's methods. A view without a frame does nothing here.
#include "patcherview_internal.h"
#include "yol/ext_attr.h"
#include "yol/ext_symbol.h"
#include "yol/jpatcher_component.h"

namespace {

// ---- The find bar's messages. The search over the patcher is not built yet: "updatefind" only
// schedules it, the queue element's function and the match stepping do nothing.

void find_nothing(t_patcherview *) {}
void find_nothing_at(t_patcherview *, double, double) {}
void find_updatefind(t_patcherview *x) { patcherview_updatefind(x); }
void find_executefind(t_patcherview *, const char *) {}
t_atom_long find_enableselectall(t_patcherview *) { return 1; }
void find_getfindtext(t_patcherview *, char **text) {
  if (text) *text = nullptr;
}
void find_setfindtext(t_patcherview *, const char *) {}
void find_getfindflags(t_patcherview *, t_atom_long *) {}
void find_setfindflags(t_patcherview *, t_atom_long) {}
void find_setresulttext(t_patcherview *, const char *) {}
void find_setfindenablement(t_patcherview *, t_atom_long) {}
void find_done(t_patcherview *x) {
  x->findvisible = 0;
  if (x->locked) x->findvisiblelocked = 0;
}

}  // namespace

PatcherFrameComponent *patcherview_makeframe(t_patcherview *) { return nullptr; }
void patcherview_deleteframe(t_patcherview *x) { x->frame = nullptr; }
t_atom_long patcherview_frametoolbarheight(t_patcherview *) { return 0; }
void patcherview_framesettoolbarvisible(t_patcherview *, bool) {}
void patcherview_framesetactive(t_patcherview *, bool) {}
void patcherview_framesetresizablecorner(t_patcherview *, bool) {}
void patcherview_frameupdateobtrusiveerrors(t_patcherview *) {}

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
      {"setfindresult1text", yol_method(find_setresulttext)},
      {"setfindresult2text", yol_method(find_setresulttext)},
      {"setfindenablement", yol_method(find_setfindenablement)},
  };
  for (const auto &m : methods) class_addmethod(c, m.m, m.name, A_CANT, 0);
}
