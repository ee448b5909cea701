/* The box header of a new user-interface box, freeing the half-made object when it cannot be made. */
#include "uibox.h"
#include "yol/ext_object.h"
#include "yol/jbox.h"

void *uibox_boxnew(t_object *x, t_atom_long jboxflags, t_atom_long argc, t_atom *argv) {
  t_jbox *box = (t_jbox *)x;
  if (jbox_new(box, jboxflags, argc, argv) == 0) return x;
  box->b_patcher = NULL;  // nothing for jbox_free to undo
  object_free(x);
  return NULL;
}
