// A box class with default-able attributes, for the tests and benchmarks of object defaults in
// patchers: "tint" (four atoms), "level" and "size" (longs), each carrying the given word
// ("defaultname": default-able; "default": the class's own default only), and "plain" (a class
// default only). Boxes are made from their dictionary, which holds the defaults the box text leaves
// out.
//
//   t_class *c = yoltest::defaults_box_class("dfbox", "defaultname");
#ifndef YOL_TESTSUPPORT_DEFAULTS_BOX_H
#define YOL_TESTSUPPORT_DEFAULTS_BOX_H

#include <cstddef>
#include <string>

#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/jbox.h"
#include "test_box.h"

namespace yoltest {

struct DefaultsBox {
  t_jbox b;
  t_atom_long tintcount;
  t_atom tint[4];
  t_atom_long level;
  t_atom_long size;
  t_atom_long plain;
};

inline void *defaultsbox_new(t_symbol *s, t_atom_long argc, t_atom *argv) {
  auto *x = test_box_new<DefaultsBox>(class_findbyname(gensym("box"), s), 0, argc, argv);
  if (!x) return nullptr;
  attr_dictionary_process(x, reinterpret_cast<t_dictionary *>(atom_getobj(argv)));
  jbox_ready(&x->b);
  return x;
}
inline void defaultsbox_free(DefaultsBox *x) { jbox_free(&x->b); }

// The class of that name (made and registered in "box" once).
inline t_class *defaults_box_class(const char *name, const char *word) {
  if (t_class *made = class_findbyname(gensym("box"), gensym(name))) return made;
  t_class *c = class_new(name, yol_method(defaultsbox_new), yol_method(defaultsbox_free), sizeof(DefaultsBox),
                         nullptr, A_GIMME, 0);
  c->c_flags |= CLASS_FLAG_DICTIONARY_CONSTRUCTOR;
  jbox_initclass(c, 0);
  class_addattr(c, attr_offset_array_new("tint", gensym("atom"), 4, 0, nullptr, nullptr,
                                         offsetof(DefaultsBox, tintcount), offsetof(DefaultsBox, tint)));
  struct Own {
    const char *attr, *type, *word, *value;
  } const own[] = {{"tint", "atom", word, "0.2 0.3 0.4 1."},
                   {"level", "long", word, "3"},
                   {"size", "long", word, "10"},
                   {"plain", "long", "default", "7"}};
  class_addattr(c,
                attr_offset_new("level", gensym("long"), 0, nullptr, nullptr, offsetof(DefaultsBox, level)));
  class_addattr(c, attr_offset_new("size", gensym("long"), 0, nullptr, nullptr, offsetof(DefaultsBox, size)));
  class_addattr(c,
                attr_offset_new("plain", gensym("long"), 0, nullptr, nullptr, offsetof(DefaultsBox, plain)));
  for (const Own &o : own) {
    class_attr_addattr_parse(c, o.attr, o.word, gensym(o.type), 0, o.value);
    class_attr_addattr_parse(c, o.attr, "save", gensym("long"), 0, "1");
  }
  class_register(gensym("box"), c);
  return c;
}

}  // namespace yoltest

#endif
