/* The legacy box colour of a user-interface box, which colours its background. */
#include "uibox.h"
#include "yol/ext_attr.h"
#include "yol/ext_object.h"
#include "yol/ext_sysmem.h"

t_atom_long uibox_copylegacycolor(t_object *x, t_symbol *msg, void *data) {
  if (msg != _sym_attr_modified || !data) return 0;
  if ((t_symbol *)object_method(data, _sym_getname) != jps_color) return 0;
  t_atom_long ac = 0;
  t_atom *av = NULL;
  object_attr_getvalueof(x, jps_color, &ac, &av);
  const t_atom_long copied = ac > 0 && av;
  if (copied) object_attr_setvalueof(x, jps_bgcolor, ac, av);
  if (av) sysmem_freeptr(av);
  return copied;
}
