// Helpers of the patcher document tests: making and freeing patchers, a view that records the
// patcher's notifications, and stand-in boxes and cords that carry only the record fields the
// patcher reads (class, id, background, owning patcher, cord ends).
#ifndef YOL_JPATCHER_TESTS_PATCHER_HELPERS_H
#define YOL_JPATCHER_TESTS_PATCHER_HELPERS_H

#include <string>
#include <vector>

#include "patcher_fixture.h"
#include "test_atoms.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/jbox.h"
#include "yol/jpatcher.h"
#include "yol/jpatchline.h"

namespace patchertest {

// A view stand-in: records the symbol of every "patchernotify" it receives.
struct t_recview {
  t_object ob;
  std::vector<std::string> *log;
};

inline t_yol_err recview_notify(t_recview *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (x->log && argc >= 1) x->log->push_back(atom_getsym(argv)->s_name);
  return YOL_ERR_NONE;
}
inline void recview_free(t_recview *x) { delete x->log; }

inline t_class *stand_in_class(const char *name, t_atom_long size) {
  t_class *c = class_findbyname(CLASS_NOBOX, gensym(name));
  if (c) return c;
  if (std::string(name) == "test_recview") {
    c = class_new(name, nullptr, yol_method(recview_free), size, nullptr, 0);
    class_addmethod(c, yol_method(recview_notify), "patchernotify", A_GIMME, 0);
  } else {
    c = class_new(name, nullptr, nullptr, size, nullptr, 0);
  }
  class_register(CLASS_NOBOX, c);
  return c;
}

inline t_recview *new_recview() {
  auto *v = static_cast<t_recview *>(object_alloc(stand_in_class("test_recview", sizeof(t_recview))));
  v->log = new std::vector<std::string>;
  return v;
}

// A box stand-in with the box header's layout.
inline t_jbox *new_testbox(t_jpatcher *p, const char *id = "", bool background = false) {
  auto *b = static_cast<t_jbox *>(object_alloc(stand_in_class("test_box", sizeof(t_jbox))));
  b->b_patcher = p;
  b->b_id = gensym(id);
  b->b_background = background ? 1 : 0;
  return b;
}

inline t_jpatchline *new_testcord(t_jbox *src, t_atom_long outlet, t_jbox *dst, t_atom_long inlet) {
  auto *l = static_cast<t_jpatchline *>(object_alloc(stand_in_class("test_cord", sizeof(t_jpatchline))));
  l->l_box1 = &src->b_ob;
  l->l_outletnum = outlet;
  l->l_box2 = &dst->b_ob;
  l->l_inletnum = inlet;
  return l;
}

class PatcherDocFixture : public PatcherFixture {
 protected:
  // A patcher from atoms; an old-form patcher is closed at once unless keep_open.
  t_jpatcher *make(std::vector<t_atom> av = {}, bool keep_open = false) {
    auto *p = static_cast<t_jpatcher *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"),
                                                         static_cast<t_atom_long>(av.size()), av.data()));
    if (p && !keep_open && p->p_importing) object_method(p, gensym("pop"), static_cast<t_ptr_int>(0));
    if (p) made_.push_back(p);
    return p;
  }
  // Views linked here are freed with the patcher.
  std::vector<std::string> &watch(t_jpatcher *p) {
    t_recview *v = new_recview();
    jpatcher_linkview(p, &v->ob);
    return *v->log;
  }
  void TearDown() override {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) object_free(*it);
    made_.clear();
  }
  std::vector<t_jpatcher *> made_;
};

}  // namespace patchertest

#endif
