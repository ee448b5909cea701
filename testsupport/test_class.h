// A class of a test's own in "nobox": its record's size, its free function and its methods, each with
// one declared argument type (A_NOTHING for none). Register each name once a program:
//
//   static t_class *c = yoltest::nobox_class("ts_counter", sizeof(Counter),
//                                            {{"int", yol_method(counter_int), A_LONG}});
#ifndef YOL_TESTSUPPORT_TEST_CLASS_H
#define YOL_TESTSUPPORT_TEST_CLASS_H

#include <initializer_list>

#include "yol/ext_class.h"
#include "yol/ext_mess.h"

namespace yoltest {

struct TestMethod {
  const char *name;
  method fn;
  short type;  // A_LONG, A_GIMME, A_CANT ... or A_NOTHING
};

inline t_class *nobox_class(const char *name, t_atom_long size, std::initializer_list<TestMethod> methods,
                            method freefn = nullptr) {
  t_class *c = class_new(name, nullptr, freefn, size, nullptr, 0);
  for (const TestMethod &m : methods) {
    if (m.type == A_NOTHING)
      class_addmethod(c, m.fn, m.name, 0);
    else
      class_addmethod(c, m.fn, m.name, m.type, 0);
  }
  class_register(CLASS_NOBOX, c);
  return c;
}

}  // namespace yoltest

#endif
