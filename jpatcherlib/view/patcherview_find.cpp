// The patcher view as its find bar's master: opening the bar (for the view while it is unlocked, for
// its find master while it is locked) and closing it, the search over the patcher and its
// subpatchers with the counts the bar shows, stepping through the matches, selecting and tinging
// them, and opening a subpatcher with matches to search there. The bar is the frame's: a view
// without a frame does nothing here.
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "patcherview_internal.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jboxquickref.h"
#include "yol/jfindbar.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatcher_frame.h"
#include "yol/jpatcher_lifecycle.h"
#include "yol/jpopupmenu.h"
#include "yol/jvalues.h"

namespace {

struct FindNames {
  t_symbol *find, *showfind, *find_enableselectall, *scrollselectedobjectsintoview, *tinge, *vis, *locked,
      *executefind;
};
const FindNames &names() {
  static const FindNames n = {gensym("find"),
                              gensym("showfind"),
                              gensym("find_enableselectall"),
                              gensym("scrollselectedobjectsintoview"),
                              gensym("tinge"),
                              gensym("vis"),
                              gensym("locked"),
                              gensym("executefind")};
  return n;
}

void *as_word(t_ptr_int v) { return reinterpret_cast<void *>(v); }

FindComponent *findbar(t_patcherview *x) { return x && x->frame ? x->frame->getFindComponent() : nullptr; }

// A new copy of the bar's text as UTF-8 (the caller frees it with sysmem_freeptr); null without a
// bar or memory.
char *findtext_copy(t_patcherview *x) {
  FindComponent *bar = findbar(x);
  if (!bar) return nullptr;
  const juce::String s = bar->getFindText();
  const size_t n = s.getNumBytesAsUTF8();
  auto *copy = static_cast<char *>(sysmem_newptr(static_cast<t_atom_long>(n + 1)));
  if (copy) std::memcpy(copy, s.toRawUTF8(), n + 1);
  return copy;
}

void set_label(FindComponent *bar, int label, const char *text) {
  const juce::String s = juce::String::fromUTF8(text ? text : "");
  if (label == 1)
    bar->setFindResult1Text(s);
  else
    bar->setFindResult2Text(s);
}

// Shows the bar for the target, which becomes its master; the target says whether "Select All" is
// offered.
void show_bar(t_patcherview *x, t_object *target, bool forlocked) {
  FindComponent *bar = findbar(x);
  if (!bar) return;
  const bool selectall = my_object_getmethod(target, names().find_enableselectall) &&
                         object_method(target, names().find_enableselectall) != nullptr;
  x->frame->setFindVisible(true, selectall);
  x->findvisible = 1;
  if (forlocked) x->findvisiblelocked = 1;
  bar->setFindMaster(target);
}

void hide_bar(t_patcherview *x) {
  x->findvisible = 0;
  if (x->locked) x->findvisiblelocked = 0;
  if (FindComponent *bar = findbar(x)) x->frame->setFindVisible(false, bar->getSelectAllVisible());
}

// The boxes the atoms name become the selection, scrolled into view, and the patcher component takes
// the keys.
void select_matches(t_patcherview *x, t_atom_long count, t_atom *atoms) {
  object_attr_setvalueof(&x->ob, pvnames().selectedboxes, count, atoms);
  object_method(&x->ob, names().scrollselectedobjectsintoview, as_word(1));
  if (x->component && x->component->isShowing()) x->component->grabKeyboardFocus();
}

// ---- The bar's messages ----------------------------------------------------------------------------

void find_updatefind(t_patcherview *x) { patcherview_updatefind(x); }

void find_executefind(t_patcherview *x, const char *text) {
  if (!x || !x->frame || x->locked) return;
  if (!patcherview_find(&x->ob)) return;
  if (FindComponent *bar = findbar(x)) bar->setFindText(juce::String::fromUTF8(text ? text : ""));
  patcherview_updatefind(x);
}

// A new search does not reset the index: stepping on from an index at or beyond the new count wraps
// to the first match, stepping back counts down to the last one.
void find_next(t_patcherview *x) {
  if (!x || x->findcount <= 0 || !x->findresults) return;
  if (++x->findindex >= x->findcount) x->findindex = 0;
  select_matches(x, 1, x->findresults + x->findindex);
}
void find_prev(t_patcherview *x) {
  if (!x || x->findcount <= 0 || !x->findresults) return;
  if (--x->findindex < 0) x->findindex = x->findcount - 1;
  if (x->findindex < x->findcount) select_matches(x, 1, x->findresults + x->findindex);
}

void find_selectall(t_patcherview *x) {
  if (x && x->findcount > 0 && x->findresults) select_matches(x, x->findcount, x->findresults);
}

// A new search is scheduled; the matches of the search already done are tinged briefly, one by one.
void find_returnkeypressed(t_patcherview *x) {
  if (!x) return;
  patcherview_updatefind(x);
  for (t_atom_long i = 0; i < x->findcount && x->findresults; ++i)
    object_method(&x->ob, names().tinge, as_word(1), x->findresults + i, as_word(0), as_word(1), as_word(0));
}

void find_results1clicked(t_patcherview *, double, double) {}

// One subpatcher opens directly; from several the user chooses in a menu below the label. The
// subpatcher's view then opens its own bar with this bar's text and searches there.
void find_results2clicked(t_patcherview *x, double sx, double sy) {
  if (!x || x->findsubcount <= 0 || !x->findsubresults) return;
  // Copied: messages run while the menu is open, and a new search frees the results.
  std::vector<std::pair<t_symbol *, t_atom_long>> subs;
  for (t_atom_long i = 0; i < x->findsubcount; ++i)
    subs.emplace_back(atom_getsym(x->findsubresults + 2 * i), atom_getlong(x->findsubresults + 2 * i + 1));
  size_t chosen = 0;
  if (subs.size() > 1) {
    const ViewSurvives survives(x);  // the view may go while the menu is open
    t_jpopupmenu *menu = jpopupmenu_create();
    jbox_popup_setlook(menu);
    t_jrgba header = {0.5, 0.5, 0.5, 1.0};
    jpopupmenu_setheadercolor(menu, &header);
    for (size_t i = 0; i < subs.size(); ++i) {
      t_jpatcher *p = jpatcher_frompatcherid(subs[i].first);
      if (!p) continue;
      char description[512], item[600];
      jpatcher_getdescription(p, description, sizeof description);
      std::snprintf(item, sizeof item, "%s (%ld match%s)", description, static_cast<long>(subs[i].second),
                    subs[i].second == 1 ? "" : "es");
      jpopupmenu_additem(menu, static_cast<t_atom_long>(i + 1), item, nullptr, 0, 0, nullptr);
    }
    const t_atom_long id = jpopupmenu_popup(menu, t_pt{sx, sy}, 1);
    jpopupmenu_destroy(menu);
    if (id <= 0 || id > static_cast<t_atom_long>(subs.size())) return;
    if (!survives()) return;
    chosen = static_cast<size_t>(id - 1);
  }
  t_jpatcher *sub = jpatcher_frompatcherid(subs[chosen].first);
  if (!sub) return;
  char *text = findtext_copy(x);
  object_method(sub, names().vis);
  t_object *view = jpatcher_getfirstview(sub);
  if (view && text && *text) {
    object_attr_setlong(view, names().locked, 0);
    object_method(view, names().executefind, text);
  }
  if (text) sysmem_freeptr(text);
}

void find_done(t_patcherview *x) {
  if (x) hide_bar(x);
}

t_atom_long find_enableselectall(t_patcherview *) { return 1; }

void find_getfindtext(t_patcherview *x, char **text) {
  if (!text) return;
  if (char *copy = findtext_copy(x)) *text = copy;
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
  if (FindComponent *bar = findbar(x)) set_label(bar, Label, text);
}
void find_setfindenablement(t_patcherview *x, t_atom_long count) {
  if (FindComponent *bar = findbar(x)) bar->setFindEnablement(count != 0);
}

// The master changes: the view hears when the new one is freed (it is registered for that when it
// is not yet). A bar lent to the master it replaces closes and is the view's again, so that nothing
// is sent to an object that may no longer exist. The old master is left only while it lives: a
// master being freed takes its registration with it.
void change_findmaster(t_patcherview *x, t_object *next, bool oldlives) {
  t_object *was = x->findmaster;
  if (was == next) return;
  if (was && was != &x->ob && oldlives) object_detach_byptr(x, was);
  x->findmaster = next;
  if (next && next != &x->ob) object_attach_byptr_register(x, next, CLASS_NOBOX);
  FindComponent *bar = findbar(x);
  if (bar && was && bar->getFindMaster() == was) {
    bar->setFindMaster(&x->ob);
    x->findvisible = x->findvisiblelocked = 0;
    x->frame->setFindVisible(false, bar->getSelectAllVisible());
  }
}

t_yol_err findmaster_set(t_patcherview *x, t_object *, t_atom_long argc, t_atom *argv) {
  change_findmaster(
      x, argc > 0 && argv && atom_gettype(argv) == A_OBJ ? static_cast<t_object *>(atom_getobj(argv)) : nullptr,
      true);
  return YOL_ERR_NONE;
}

}  // namespace

void patcherview_findmastergone(t_patcherview *x, t_object *master) {
  if (x && master && master == x->findmaster) change_findmaster(x, nullptr, false);
}

void patcherview_updatefind(t_patcherview *x) {
  if (x && x->findqelem) qelem_set(x->findqelem);
}

// The search, on the main thread; only in an unlocked view with a bar.
void patcherview_findqfn(t_patcherview *x) {
  FindComponent *bar = findbar(x);
  if (!bar || x->locked || !x->patcher) return;
  char *text = findtext_copy(x);
  const auto flags = static_cast<t_atom_long>(bar->getFindFlags());
  patcherview_clearsearchresults(x);
  if (text) {
    object_method(x->patcher, names().find, text, as_word(flags), &x->findcount, &x->findresults,
                  &x->findsubcount, &x->findsubresults);
    sysmem_freeptr(text);
  }
  bar->setFindEnablement(x->findcount != 0);
  char label[80];
  std::snprintf(label, sizeof label, "%ld match%s", static_cast<long>(x->findcount),
                x->findcount == 1 ? "" : "es");
  set_label(bar, 1, label);
  label[0] = 0;
  if (x->findsubcount == 1 && x->findsubresults)
    std::snprintf(label, sizeof label, "(%ld in a subpatcher)",
                  static_cast<long>(atom_getlong(x->findsubresults + 1)));
  else if (x->findsubcount > 1)
    std::snprintf(label, sizeof label, "(%ld subpatchers have matches)", static_cast<long>(x->findsubcount));
  set_label(bar, 2, label);
}

void patcherview_addfindmethods(t_class *c) {
  class_addattr(c, attr_offset_new("findmaster", gensym("object"), 0, nullptr, yol_method(findmaster_set),
                                   offsetof(t_patcherview, findmaster)));
  struct {
    const char *name;
    method m;
  } const methods[] = {
      {"updatefind", yol_method(find_updatefind)},
      {"executefind", yol_method(find_executefind)},
      {"findnextclicked", yol_method(find_next)},
      {"findprevclicked", yol_method(find_prev)},
      {"findselectallclicked", yol_method(find_selectall)},
      {"findtextchanged", yol_method(find_updatefind)},
      {"findreturnkeypressed", yol_method(find_returnkeypressed)},
      {"findresults1clicked", yol_method(find_results1clicked)},
      {"findresults2clicked", yol_method(find_results2clicked)},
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

YOL_BEGIN_C

t_atom_long patcherview_find(t_object *view) {
  t_patcherview *x = patcherview_cast(view);
  if (!x || !x->frame) return 0;
  if (!x->locked) {
    show_bar(x, &x->ob, false);
    return 1;
  }
  t_object *master = x->findmaster;
  if (!master || !my_object_getmethod(master, names().showfind)) return 0;
  t_atom_long show = 0;
  object_method(master, names().showfind, &show);
  if (!show || x->findmaster != master) return 0;
  show_bar(x, master, true);
  return 1;
}

YOL_END_C
