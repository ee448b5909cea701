// A stand-in view of a patcher for tests without a display: its owner, the next view, whether it
// shows, its name and its "rect". It frees itself when the patcher tells its views that it goes
// ("patchernotify" "free", after the patcher's clients heard "free"); a view that shows hides first
// and tells its owner ("patcherview_invis"), which is recorded (the owner may be gone by then).
//
//   yoltest::StandinPatcherView *v = yoltest::standin_patcherview(patcher, "shown", owner, 1, &heard);
//   std::copy(r, r + 4, v->rect);   // the place the view reports
#ifndef YOL_TESTSUPPORT_STANDIN_PATCHERVIEW_H
#define YOL_TESTSUPPORT_STANDIN_PATCHERVIEW_H

#include <cstddef>
#include <string>
#include <tuple>
#include <vector>

#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_api.h"

namespace yoltest {

struct StandinPatcherView {
  t_object ob;
  void *obex;
  t_object *owner;
  t_object *nextview;
  char visible;
  t_symbol *name;
  std::vector<std::string> *heard;  // or null
  double rect[4];
};

namespace standin_patcherview_detail {

inline void view_free(StandinPatcherView *v) {
  if (!v->visible || !v->owner) return;
  if (v->heard) v->heard->push_back(std::string(v->name->s_name) + " asks its owner");
  object_method(v->owner, gensym("patcherview_invis"), &v->ob);
}

inline void view_patchernotify(StandinPatcherView *v, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc > 0 && atom_getsym(argv) == gensym("free")) object_free(v);
}

inline t_class *view_class() {
  static t_class *c = [] {
    t_class *k = class_new("standinplacedview", nullptr, yol_method(view_free), sizeof(StandinPatcherView),
                           nullptr, 0);
    class_obexoffset_set(k, offsetof(StandinPatcherView, obex));
    class_addmethod(k, yol_method(view_patchernotify), "patchernotify", A_GIMME, 0);
    for (auto [name, type, at] : {std::tuple{"owner", "object", offsetof(StandinPatcherView, owner)},
                                  std::tuple{"nextview", "object", offsetof(StandinPatcherView, nextview)},
                                  std::tuple{"visible", "char", offsetof(StandinPatcherView, visible)},
                                  std::tuple{"name", "symbol", offsetof(StandinPatcherView, name)}})
      class_addattr(k, attr_offset_new(name, gensym(type), 0, nullptr, nullptr, static_cast<t_ptr_int>(at)));
    class_addattr(k, attr_offset_array_new("rect", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                           static_cast<t_ptr_int>(offsetof(StandinPatcherView, rect))));
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}

}  // namespace standin_patcherview_detail

// A view of the patcher, after the ones it has.
inline StandinPatcherView *standin_patcherview(t_object *patcher, const char *name, t_object *owner, char visible,
                                               std::vector<std::string> *heard = nullptr) {
  auto *v = static_cast<StandinPatcherView *>(object_alloc(standin_patcherview_detail::view_class()));
  v->owner = owner;
  v->visible = visible;
  v->name = gensym(name);
  v->heard = heard;
  t_object *last = nullptr;
  for (t_object *w = jpatcher_get_firstview(patcher); w; w = object_attr_getobj(w, gensym("nextview"))) last = w;
  if (last) object_attr_setobj(last, gensym("nextview"), &v->ob);
  jpatcher_linkview(reinterpret_cast<t_jpatcher *>(patcher), &v->ob);
  return v;
}

}  // namespace yoltest

#endif
