// The views' calls of an object's own methods: the (object) or (object, view) method of a name when
// the object has one; nothing, and nothing posted, when it has none or there is no object.
#ifndef YOL_JPATCHERLIB_VIEW_OBJECT_CALLS_H
#define YOL_JPATCHERLIB_VIEW_OBJECT_CALLS_H

#include "obj/selectorcall.h"
#include "yol/jvalues.h"

inline void call_plain(t_object *x, t_symbol *selector) {
  if (method m = x ? my_object_getmethod(x, selector) : nullptr) selector_call<void (*)(t_object *)>(m, x);
}

inline void call_with_view(t_object *x, t_symbol *selector, t_object *view) {
  if (method m = x ? my_object_getmethod(x, selector) : nullptr)
    selector_call<void (*)(t_object *, t_object *)>(m, x, view);
}

#endif
