// Short builders of atoms for tests: L(3), F(2.5), S("foo"), O(obj), T(A_SEMI), DS("1-foo"); and
// a message typed as text sent to an object: send_text(app, "fontmap Geneva Arial").
#ifndef YOL_TESTSUPPORT_TEST_ATOMS_H
#define YOL_TESTSUPPORT_TEST_ATOMS_H

#include "yol/ext_atom.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace yoltest {

inline t_atom L(t_atom_long v) {
  t_atom a;
  atom_setlong(&a, v);
  return a;
}
inline t_atom F(double v) {
  t_atom a;
  atom_setfloat(&a, v);
  return a;
}
inline t_atom S(const char *s) {
  t_atom a;
  atom_setsym(&a, gensym(s));
  return a;
}
inline t_atom O(void *x) {
  t_atom a;
  atom_setobj(&a, x);
  return a;
}
// An atom of any type with a long value (separators, dollar arguments).
inline t_atom T(short type, t_atom_long v = 0) {
  t_atom a;
  a.a_type = type;
  a.a_w.w_obj = nullptr;
  a.a_w.w_long = v;
  return a;
}
// A dollar symbol: the text after the "$".
inline t_atom DS(const char *s) {
  t_atom a = S(s);
  a.a_type = A_DOLLSYM;
  return a;
}

// Parses the text and sends it to x: the first word is the selector, the rest its atoms.
inline void send_text(t_object *x, const char *text) {
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  atom_setparse(&ac, &av, text);
  if (ac > 0 && atom_gettype(av) == A_SYM) typedmess(x, atom_getsym(av), ac - 1, av + 1);
  if (av) sysmem_freeptr(av);
}

}  // namespace yoltest

#endif
