// What the tool windows share: a window patcher's views let go of the window that owned them, and
// what a window's list box (a box over a data view, its member dv) answers alike: its colour
// attributes, the patcher views it is shown in, its container's size and its header's hints.
#ifndef YOL_JPATCHERLIB_TOOLS_TOOL_WINDOW_H
#define YOL_JPATCHERLIB_TOOLS_TOOL_WINDOW_H

#include <cstddef>

#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_symbol.h"
#include "yol/jdataview.h"
#include "yol/jgraphics.h"
#include "yol/jpatcher_api.h"

// The views of the patcher whose owner is the window stop asking it (the window goes before them).
inline void toolwindow_disownviews(t_object *patcher, t_object *owner) {
  t_symbol *const key = gensym("owner");
  int guard = 0;
  for (t_object *v = patcher ? jpatcher_get_firstview(patcher) : nullptr; v && guard++ < 1024;
       v = patcherview_get_nextview(v))
    if (object_attr_getobj(v, key) == owner) object_attr_setobj(v, key, nullptr);
}

// A colour attribute of four floats at the offset, set through the graphics layer's colour setter,
// repainting the box, with its default.
inline void toolwindow_addrgba(t_class *c, const char *name, const char *def, size_t offset) {
  class_addattr(
      c, attr_offset_array_new(name, gensym("float64"), 4, 0, nullptr, yol_method(jgraphics_attr_setrgba), 0,
                               static_cast<t_ptr_int>(offset)));
  class_attr_addattr_parse(c, name, "style", gensym("symbol"), 0, "rgba");
  class_attr_addattr_parse(c, name, "paint", gensym("long"), 0, "1");
  class_attr_addattr_parse(c, name, "default", gensym("float64"), 0, def);
}

// "newpatcherview", "freepatcherview": the data view follows the views the box is shown in.
template <class Box>
void toolviewer_newpatcherview(Box *x, t_object *view) {
  if (x->dv) jdataview_patchervis(x->dv, view);
}
template <class Box>
void toolviewer_freepatcherview(Box *x, t_object *view) {
  if (x->dv) jdataview_patcherinvis(x->dv, view);
}

// "containersizechange": the box keeps its left and top and takes the rest of the container.
template <class Box>
t_atom_long toolviewer_containersizechange(Box *x, double width, double height, double *newwidth,
                                           double *newheight) {
  return jdataview_containersizechange(reinterpret_cast<t_object *>(x), width, height, newwidth, newheight, 1,
                                       1);
}

// A header's hint: the clue of the window's category named by the column.
inline void toolviewer_columnclue(const char *category, t_object *col, char **head, char **text,
                                  char *ismessage) {
  if (!col || !head || !text || !ismessage) return;
  t_symbol *name = jcolumn_getname(col);
  *head = const_cast<char *>(category);
  *text = const_cast<char *>(name ? name->s_name : "");
  *ismessage = 1;
}

#endif
