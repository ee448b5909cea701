// What the demonstration boxes of the data view share: their start-up and the registration of
// their methods that code calls (the client protocol, the view's calls) from a table.
#ifndef YOL_JPATCHERLIB_DATAVIEW_DEMO_INTERNAL_H
#define YOL_JPATCHERLIB_DATAVIEW_DEMO_INTERNAL_H

#include <cstddef>

#include "yol/ext_class.h"

void fcb_initclass(void);

struct t_dataview_demo_method {
  const char *name;
  method fn;
};

// Adds each method of the table to the class as one that code calls (A_CANT).
template <size_t N>
void dataview_demo_addcantmethods(t_class *c, const t_dataview_demo_method (&methods)[N]) {
  for (const t_dataview_demo_method &m : methods) class_addmethod(c, m.fn, m.name, A_CANT, 0);
}

#endif
