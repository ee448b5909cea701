// Short builders of atoms for tests: L(3), F(2.5), S("foo"), O(obj), T(A_SEMI), DS("1-foo").
#ifndef YOL_TESTSUPPORT_TEST_ATOMS_H
#define YOL_TESTSUPPORT_TEST_ATOMS_H

#include "yol/ext_atom.h"
#include "yol/ext_symbol.h"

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

}  // namespace yoltest

#endif
