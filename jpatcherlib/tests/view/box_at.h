// A box of a registered box class, made in a patcher at a rectangle, as a test makes its boxes.
#ifndef YOL_JPATCHER_TESTS_VIEW_BOX_AT_H
#define YOL_JPATCHER_TESTS_VIEW_BOX_AT_H

#include "yol/ext_atom.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"

namespace viewtest {

inline t_object *box_at(t_object *patcher, const char *classname, double x, double y, double w, double h) {
  t_dictionary *d = dictionary_new();
  t_atom r[4];
  atom_setfloat(r, x);
  atom_setfloat(r + 1, y);
  atom_setfloat(r + 2, w);
  atom_setfloat(r + 3, h);
  dictionary_appendatoms(d, gensym("patching_rect"), 4, r);
  t_atom av[2];
  atom_setobj(av, patcher);
  atom_setobj(av + 1, d);
  t_object *b = static_cast<t_object *>(object_new_typed(gensym("box"), gensym(classname), 2, av));
  object_free(d);
  return b;
}

}  // namespace viewtest

#endif
