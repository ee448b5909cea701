// The object maker's own entries among the built-in names. Each group of built-in classes adds the
// constructors of its names when it starts; the names kept here are the ones that belong to no group.
#include "maker_internal.h"
#include "yol/ext_internals.h"

#include "obj/class_internal.h"
#include "yol/ext_loader.h"
#include "yol/ext_mess.h"
#include "yol/ext_symbol.h"

namespace {

// "vtable" is the old name of the table object, which the loader finds.
void *vtable_new(t_symbol *, t_atom_long argc, t_atom *argv) { return newload(gensym("table"), argc, argv); }

}  // namespace

YOL_BEGIN_C

void objmaker_table_init(void) {
  static bool done = false;
  if (done) return;
  done = true;
  objmaker_addmess(yol_method(vtable_new), "vtable", A_GIMME, 0);
}

YOL_END_C
