// What the demonstration boxes of the data view share: their start-up, rows that are numbers used
// as pointers, the forwarding of their views to their data view, and the registration of their
// methods that code calls (the client protocol, the view's calls) from a table.
#ifndef YOL_JPATCHERLIB_DATAVIEW_DEMO_INTERNAL_H
#define YOL_JPATCHERLIB_DATAVIEW_DEMO_INTERNAL_H

#include <cstddef>

#include "yol/ext_class.h"
#include "yol/jdataview.h"

void fcb_initclass(void);
// The state every "jdatatest" shares (the process's, by design) back as it starts: for tests.
void jdatatest_resetshared();

// A row reference that is the row's number, and back.
inline t_atom_long dataview_demo_num(void *row) { return static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(row)); }
inline void *dataview_demo_row(t_atom_long n) { return reinterpret_cast<void *>(static_cast<t_ptr_int>(n)); }

// A box's "newpatcherview" and "freepatcherview", for a box record T with its data view in dv.
template <typename T>
void dataview_demo_newpatcherview(T *x, t_object *view) {
  jdataview_patchervis(x->dv, view);
}
template <typename T>
void dataview_demo_freepatcherview(T *x, t_object *view) {
  jdataview_patcherinvis(x->dv, view);
}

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
