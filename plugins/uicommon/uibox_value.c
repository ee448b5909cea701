/* The one atom of a user-interface box's "getvalueof". */
#include "uibox.h"
#include "yol/ext_atom.h"

t_atom *uibox_valueatom(t_atom_long *ac, t_atom **av) {
  char alloced = 0;
  if (!ac || !av || atom_alloc(ac, av, &alloced) != 0 || !*av) return NULL;
  *ac = 1;
  return *av;
}
