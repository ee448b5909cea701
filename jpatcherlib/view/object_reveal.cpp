// Revealing an object's box in the patcher view that shows it, and tingeing boxes there.
#include <vector>

#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/jbox.h"
#include "yol/jobject_reveal.h"
#include "yol/jpatcher.h"
#include "yol/jvalues.h"

namespace {

// The patcher an object was made in ("#P"), or that of the object inside a box given instead.
t_object *patcher_of(t_object *x) {
  t_object *p = nullptr;
  if (object_obex_lookup(x, gensym("#P"), &p) == YOL_ERR_NONE && p) return p;
  // Only a box names itself as its box: nothing else is read as one.
  t_object *self = nullptr;
  if (object_obex_lookup(x, gensym("#B"), &self) != YOL_ERR_NONE || self != x) return nullptr;
  t_object *inside = jbox_get_object(x);
  if (!inside || inside == x) return nullptr;
  p = nullptr;
  return object_obex_lookup(inside, gensym("#P"), &p) == YOL_ERR_NONE ? p : nullptr;
}

// What the patcher's association opens for it, when the association can open one; else null.
t_object *opened_by_assoc(t_object *patcher) {
  t_object *assoc = nullptr;
  object_method(patcher, gensym("getassoc"), &assoc);
  t_symbol *open = gensym("openassoc");
  return assoc && my_object_getmethod(assoc, open) ? static_cast<t_object *>(object_method(assoc, open, patcher))
                                                   : nullptr;
}

t_object *holder_of(t_object *view) { return static_cast<t_object *>(object_method(view, gensym("getholder"))); }

// A view of a patcher inside a "bpatcher" box that shows it outside the box. Without show nothing is
// opened or made: the patcher's first view, the box's own one included, answers (or none).
t_object *view_outside_box(t_jpatcher *x, t_atom_long show) {
  t_object *patcher = reinterpret_cast<t_object *>(x);
  if (jpatcher_getnumviews(x) > 1) {
    t_symbol *inbox = gensym("bpatcher_holder");
    for (t_atom_long i = 0, n = jpatcher_getnumviews(x); i < n; ++i) {
      t_object *v = jpatcher_getnthview(x, i);
      t_object *holder = v ? holder_of(v) : nullptr;
      if (holder && object_classname(holder) != inbox) return v;
    }
  }
  if (!show) return jpatcher_getfirstview(x);
  if (t_object *opened = opened_by_assoc(patcher)) return opened;
  t_atom a;
  atom_setobj(&a, patcher);
  return static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("patcherview"), 1, &a));
}

// The tinge of the objects in the view, when there is one.
void tinge_in(t_object *view, t_atom_long count, t_object **objects) {
  if (view && count > 0 && objects) object_tinge(view, count, objects);
}

}  // namespace

YOL_BEGIN_C

t_object *object_reveal(t_object *object, t_atom_long show) {
  t_object *patcher = object ? patcher_of(object) : nullptr;
  if (!patcher) return nullptr;
  auto *x = reinterpret_cast<t_jpatcher *>(patcher);
  t_object *view = jpatcher_containedwithin(x, gensym("bpatcher"), 0) ? view_outside_box(x, show)
                                                                      : jpatcher_getfirstview(x);
  if (!show) return view;
  if (t_object *opened = opened_by_assoc(patcher)) return opened;
  if (view) {
    object_method(view, gensym("vis"));
    return view;
  }
  object_method(patcher, gensym("vis"));
  return jpatcher_getfirstview(x);
}

void object_show(t_atom_long count, t_object **objects) {
  if (count > 0 && objects) tinge_in(object_reveal(objects[0], 1), count, objects);
}

void object_show_ifvisible(t_atom_long count, t_object **objects) {
  if (count > 0 && objects) tinge_in(object_reveal(objects[0], 0), count, objects);
}

void object_tinge(t_object *view, t_atom_long count, t_object **objects) {
  if (!view || count <= 0 || !objects) return;
  std::vector<t_atom> atoms(static_cast<size_t>(count));
  for (t_atom_long i = 0; i < count; ++i) atom_setobj(&atoms[static_cast<size_t>(i)], objects[i]);
  auto word = [](t_ptr_int v) { return reinterpret_cast<void *>(v); };
  object_method(view, gensym("tinge"), word(count), atoms.data(), word(1), word(1), word(0));
}

YOL_END_C
