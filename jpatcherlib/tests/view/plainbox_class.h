// A user-interface box class of a test with nothing of its own beyond the methods it is given
// (each called directly, A_CANT), registered once under its name.
#ifndef YOL_JPATCHER_TESTS_VIEW_PLAINBOX_CLASS_H
#define YOL_JPATCHER_TESTS_VIEW_PLAINBOX_CLASS_H

#include <initializer_list>
#include <utility>

#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/jbox.h"

namespace viewtest {

inline void *plainbox_new(t_symbol *s, t_atom_long argc, t_atom *argv) {
  auto *x = static_cast<t_jbox *>(object_alloc(class_findbyname(gensym("box"), s)));
  if (!x) return nullptr;
  if (jbox_new(x, 0, argc, argv) != 0) {
    object_free(x);
    return nullptr;
  }
  x->b_firstin = reinterpret_cast<t_object *>(x);
  jbox_ready(x);
  return x;
}
inline void plainbox_free(t_jbox *x) { jbox_free(x); }

inline void plainbox_register(const char *name,
                              std::initializer_list<std::pair<const char *, method>> methods) {
  if (class_findbyname(gensym("box"), gensym(name))) return;
  t_class *c = class_new(name, yol_method(plainbox_new), yol_method(plainbox_free), sizeof(t_jbox), nullptr,
                         A_GIMME, 0);
  jbox_initclass(c, 0);
  for (const auto &[selector, m] : methods) class_addmethod(c, m, selector, A_CANT, 0);
  class_register(gensym("box"), c);
}

}  // namespace viewtest

#endif
