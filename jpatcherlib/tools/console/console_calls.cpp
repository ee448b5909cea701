// The kernel calls of the console that plug-ins reach: inspecting an object (its patcher's view hands
// the request to the view's owner) and the position of the console (which it does not have).
#include <vector>

#include "yol/ext_atom.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/jconsole.h"
#include "yol/jobject_reveal.h"

YOL_BEGIN_C

void object_inspect(t_atom_long count, t_object **objects) {
  if (count <= 0 || !objects || !objects[0]) return;
  t_object *view = object_reveal(objects[0], 1);
  if (!view) return;
  std::vector<t_atom> boxes;
  for (t_atom_long i = 0; i < count; ++i) {
    t_object *box = nullptr;
    if (objects[i] && object_obex_lookup(objects[i], gensym("#B"), &box) == YOL_ERR_NONE && box) {
      boxes.emplace_back();
      atom_setobj(&boxes.back(), box);
    }
  }
  // The view hands the request to its owner (a window that has one, such as a tool window).
  object_method_typed(view, gensym("inspector"), static_cast<t_atom_long>(boxes.size()), boxes.data(), nullptr);
}

void post_getpos(short *x, short *y) {
  if (x) *x = 0;
  if (y) *y = 0;
}

YOL_END_C
