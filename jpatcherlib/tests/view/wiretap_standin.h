// A stand-in watchpoint for the cord badge's tests and benchmark, until watchpoints exist: an object
// of its own class ("standinwiretap", "nobox") with the two attributes the badge reads, "id" and
// "flags" (bit 0 watch, bit 1 break), that a cord holds as its watchpoint.
//
//   cordtest::tap(cord, 7, 3);           // the cord's watchpoint, freed with the cord
//   cordtest::wiretap(cord)->flags = 1;  // then "linechanged" to the views, as a watchpoint would
#ifndef YOL_JPATCHER_TESTS_VIEW_WIRETAP_STANDIN_H
#define YOL_JPATCHER_TESTS_VIEW_WIRETAP_STANDIN_H

#include <cstddef>

#include "yol/ext_attr.h"
#include "yol/ext_class.h"
#include "yol/ext_obj.h"
#include "yol/ext_symbol.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatchline.h"

namespace cordtest {

struct StandinWiretap {
  t_object ob;
  t_atom_long id;
  t_atom_long flags;
};

inline t_class *&standinwiretap_class() {
  static t_class *c = nullptr;
  return c;
}
inline void *standinwiretap_new() { return object_alloc(standinwiretap_class()); }

inline t_object *new_wiretap(t_atom_long id, t_atom_long flags) {
  if (!standinwiretap_class()) {
    t_class *c = class_new("standinwiretap", yol_method(standinwiretap_new), nullptr, sizeof(StandinWiretap),
                           nullptr, 0);
    class_addattr(c, attr_offset_new("id", gensym("long"), 0, nullptr, nullptr, offsetof(StandinWiretap, id)));
    class_addattr(c,
                  attr_offset_new("flags", gensym("long"), 0, nullptr, nullptr, offsetof(StandinWiretap, flags)));
    class_register(CLASS_NOBOX, c);
    standinwiretap_class() = c;
  }
  auto *w = static_cast<StandinWiretap *>(standinwiretap_new());
  w->id = id;
  w->flags = flags;
  return &w->ob;
}

// Gives the cord a new watchpoint (the cord frees it); the views hear of it by "addwiretap".
inline void tap(t_object *cord, t_atom_long id, t_atom_long flags) {
  reinterpret_cast<t_jpatchline *>(cord)->l_wiretap = new_wiretap(id, flags);
}
inline StandinWiretap *wiretap(t_object *cord) {
  return reinterpret_cast<StandinWiretap *>(jpatchline_get_wiretap(cord));
}

}  // namespace cordtest

#endif
