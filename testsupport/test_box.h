// The common start of a test box class's constructor: an object of class c whose record begins with
// a t_jbox named b, set up as a box with the given flags and arguments, its first inlet the object
// itself. The caller adds its inlets and outlets and then calls jbox_ready. Null when the class is
// missing or the box could not be set up (the object is freed again).
//
//   auto *x = yoltest::test_box_new<MyBox>(class_findbyname(CLASS_BOX, s), JBOX_DRAWFIRSTIN, argc, argv);
//   if (!x) return nullptr;
//   x->out = outlet_new(x, nullptr);
//   jbox_ready(&x->b);
#ifndef YOL_TESTSUPPORT_TEST_BOX_H
#define YOL_TESTSUPPORT_TEST_BOX_H

#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/jbox.h"

namespace yoltest {

template <class T>
T *test_box_new(t_class *c, t_atom_long flags, t_atom_long argc, t_atom *argv) {
  auto *x = c ? static_cast<T *>(object_alloc(c)) : nullptr;
  if (!x) return nullptr;
  if (jbox_new(&x->b, flags, argc, argv) != 0) {
    object_free(x);
    return nullptr;
  }
  x->b.b_firstin = reinterpret_cast<t_object *>(x);
  return x;
}

}  // namespace yoltest

#endif
