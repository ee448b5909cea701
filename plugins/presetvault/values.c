// The cached values of a storage's clients: refreshing one from its client, comparing values and
// putting a client's change out of the dump outlet.
#include <string.h>

#include "pattrstorage.h"
#include "yol/ext_object.h"
#include "yol/ext_sysmem.h"

t_atom_long pattrstorage_compare_atoms(t_pattrstorage *x, t_atom_long ac1, t_atom *av1, t_atom_long ac2,
                                       t_atom *av2) {
  if ((x && x->forcechange) || ac1 == 0 || ac2 == 0 || ac1 != ac2 || !av1 || !av2) return 0;
  for (t_atom_long i = 0; i < ac1; ++i) {
    const t_atom *a = av1 + i, *b = av2 + i;
    const int anum = a->a_type == A_LONG || a->a_type == A_FLOAT,
              bnum = b->a_type == A_LONG || b->a_type == A_FLOAT;
    if (a->a_type == A_LONG && b->a_type == A_LONG) {
      if (a->a_w.w_long != b->a_w.w_long) return 0;
    } else if (anum && bnum) {
      const float fa = a->a_type == A_LONG ? (float)a->a_w.w_long : a->a_w.w_float;
      const float fb = b->a_type == A_LONG ? (float)b->a_w.w_long : b->a_w.w_float;
      if (fa != fb) return 0;
    } else if (a->a_type == A_SYM && b->a_type == A_SYM) {
      if (a->a_w.w_sym != b->a_w.w_sym) return 0;
    } else if ((a->a_type == A_SYM && bnum) || (anum && b->a_type == A_SYM)) {
      return 0;
    }
  }
  return 1;
}

t_atom_long pattrstorage_item_data_get(t_pattrstorage *x, t_pattritem *item) {
  t_atom_long ac = 0;
  t_atom *av = NULL;
  pattrstorage_getvalueof(item->obj, item->attr, &ac, &av);
  t_atom_long output = 0;
  switch (x->outputmode) {
    case 1:
    case 3:
      output = 1;
      break;
    case 2:
    case 4:
      output = !pattrstorage_compare_atoms(NULL, ac, av, item->ac, item->av);
      break;
    default:
      break;
  }
  if (item->av) sysmem_freeptr(item->av);
  item->ac = av ? ac : 0;
  item->av = av;
  return output;
}

void pattrstorage_item_output(t_pattrstorage *x, t_pattritem *item) {
  object_obex_dumpout(x, item->longname, item->ac, item->av);
}

t_yol_err pattrstorage_copy_atoms(t_atom_long *dstc, t_atom **dstv, t_atom_long ac, const t_atom *av) {
  // A value of the same count takes the place of the old one in its array, so that a whole recall
  // makes no new array for a client's cached value.
  if (ac > 0 && av && *dstv && *dstc == ac) {
    if (*dstv != av) memmove(*dstv, av, sizeof(t_atom) * (size_t)ac);
    return 0;
  }
  t_atom *fresh = NULL;
  t_yol_err err = 0;
  if (ac > 0 && av) {
    fresh = (t_atom *)sysmem_newptr(sizeof(t_atom) * (size_t)ac);
    if (fresh)
      memcpy(fresh, av, sizeof(t_atom) * (size_t)ac);
    else
      err = -4;
  }
  if (*dstv) sysmem_freeptr(*dstv);
  *dstv = fresh;
  *dstc = fresh ? ac : 0;
  return err;
}
