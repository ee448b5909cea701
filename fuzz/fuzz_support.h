// What the fuzz targets share: a console that shows nothing, and freeing what the JSON reader made.
#ifndef YOL_FUZZ_SUPPORT_H
#define YOL_FUZZ_SUPPORT_H

#include "obj/console.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomarray.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"

namespace fuzzsupport {

inline void quiet(void *, t_object *, t_atom_long, t_atom_long, const char *) {}

// Frees a parsed value, with the objects an atom array holds.
inline void release(t_object *o) {
  if (!o) return;
  if (object_classname(o) == gensym("atomarray")) {
    t_atom_long n = 0;
    t_atom *atoms = nullptr;
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(o), &n, &atoms);
    for (t_atom_long i = 0; i < n; i++)
      if (atom_gettype(atoms + i) == A_OBJ) release(static_cast<t_object *>(atom_getobj(atoms + i)));
  }
  object_free(o);
}

}  // namespace fuzzsupport

#endif
