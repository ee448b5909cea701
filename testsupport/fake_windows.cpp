/*
 * Registers a window class and a view class with the kernel and keeps a list of views, one for
 * each window shown. The kernel side reaches that list through the "iterate" method, and each view
 * answers with its file path and patcher. The list and the counter are shared by the whole
 * program, so destroying a FakeWindows frees every view in the list.
 */
#include "fake_windows.h"

#include <cstddef>

#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"

namespace yoltest {
namespace {

struct View {
  t_object ob;
  t_symbol *filepath;
  t_object *patcher;
};

std::vector<View *> g_views;
int g_iterations = 0;
t_class *g_view_class = nullptr;

using t_visitfn = t_atom_long (*)(t_object *view, void *arg, void *unused);

// "iterate" visits each window's view until the visitor answers nonzero.
t_atom_long wind_iterate(void *, void *fn, void *arg) {
  ++g_iterations;
  // The walk uses a copy because a visitor that shows another window would grow g_views and
  // invalidate the loop's iterators; the new window is not visited in this round.
  const std::vector<View *> views = g_views;
  for (View *v : views)
    if (reinterpret_cast<t_visitfn>(fn)(&v->ob, arg, nullptr)) break;
  return 0;
}

// "subpatcher" answers the view's patcher for index 0, as a window's view does for patcher_eachdo.
void *view_subpatcher(View *x, t_atom_long *index, void *) { return *index == 0 ? x->patcher : nullptr; }

void register_classes() {
  if (g_view_class) return;
  g_view_class = class_new("faketestview", nullptr, nullptr, sizeof(View), nullptr, 0);
  class_addattr(g_view_class,
                attr_offset_new("filepath", gensym("symbol"), 0, nullptr, nullptr, offsetof(View, filepath)));
  class_addattr(g_view_class,
                attr_offset_new("patcher", gensym("object"), 0, nullptr, nullptr, offsetof(View, patcher)));
  class_addmethod(g_view_class, yol_method(view_subpatcher), "subpatcher", A_CANT, 0);
  class_register(CLASS_NOBOX, g_view_class);
  t_class *wind = class_new("jwind", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  class_addmethod(wind, yol_method(wind_iterate), "iterate", A_CANT, 0);
  class_register(CLASS_NOBOX, wind);
}

}  // namespace

FakeWindows::FakeWindows() {
  register_classes();
  g_iterations = 0;
}

FakeWindows::~FakeWindows() {
  // The views alone are freed; the patchers they show stay with the test.
  for (View *v : g_views) object_free(v);
  g_views.clear();
}

void FakeWindows::show(t_object *patcher, t_symbol *filepath) {
  auto *v = static_cast<View *>(object_alloc(g_view_class));
  // The path is read once, here, so a later change of the patcher's attribute does not reach the
  // view.
  v->filepath = filepath ? filepath : object_attr_getsym(patcher, gensym("filepath"));
  v->patcher = patcher;
  g_views.push_back(v);
}

void FakeWindows::close(t_object *patcher) {
  for (auto it = g_views.begin(); it != g_views.end();) {
    if ((*it)->patcher == patcher) {
      object_free(*it);
      // erase answers the element after the removed one, so the iterator is advanced only for
      // views that are kept.
      it = g_views.erase(it);
    } else {
      ++it;
    }
  }
}

int FakeWindows::iterations() const { return g_iterations; }

}  // namespace yoltest
