// Per-client settings of a storage (priority, interpolation, active flag), reading and writing a
// client's stored values, "dump", and the messages named after a client: "get" followed by a name
// outputs that object's value, any other name sets it.
//
// Every message here waits while the storage loads. A client is named by its long name or its
// alias; outputs repeat the name as it was sent.
#include <string.h>

#include "pattrstorage.h"
#include "yol/ext_atom.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatcher_script.h"

// The client named by the first atom, or null.
static t_pattritem *named_client(t_pattrstorage *x, t_atom_long argc, t_atom *argv) {
  return argc > 0 && argv && argv->a_type == A_SYM ? pattrstorage_find_client(x, atom_getsym(argv)) : NULL;
}

static void output_setting(t_pattrstorage *x, t_symbol *s, t_atom *name, t_atom_long value) {
  t_atom av[2];
  av[0] = *name;
  atom_setlong(av + 1, value);
  object_obex_dumpout(x, s, 2, av);
}

#define DEFER_WHILE_LOADING(fn)                                                   \
  do {                                                                            \
    if (pattrstorage_defer_while_loading(x, (method)(fn), s, argc, argv)) return; \
  } while (0)

// ---- priority, interp, active -------------------------------------------------------------------

void pattrstorage_priority(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  DEFER_WHILE_LOADING(pattrstorage_priority);
  t_pattritem *item = named_client(x, argc, argv);
  if (!item) return;
  item->priority = argc > 1 ? atom_getlong(argv + 1) : 0;
  pattrwin_cwin_setcellvalue(x, item, g_pv.priority);
  pattrstorage_setdirty(x);
  pattrstorage_pattrwin_defer(x);
}

void pattrstorage_getpriority(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  DEFER_WHILE_LOADING(pattrstorage_getpriority);
  t_pattritem *item = named_client(x, argc, argv);
  if (item) output_setting(x, g_pv.priority, argv, item->priority);
}

void pattrstorage_interp(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  DEFER_WHILE_LOADING(pattrstorage_interp);
  if (argc < 1 || !argv) return;
  t_atom_long mode = 0;
  if (argc > 1)
    mode = argv[1].a_type == A_SYM ? pattr_common_sym2interp(atom_getsym(argv + 1)) : atom_getlong(argv + 1);
  float arg = -1.f;
  t_symbol *table = g_pattr.empty;
  if (argc > 2) {
    if (argv[2].a_type == A_SYM)
      table = atom_getsym(argv + 2);
    else
      arg = atom_getfloat(argv + 2);
  }
  t_pattritem *item = named_client(x, argc, argv);
  // A group has no interpolation of its own.
  if (!item || (item->children && linklist_getsize(item->children) > 0)) return;
  item->interp = (char)(mode < 0 ? 0 : mode > 6 ? 6 : mode);
  if (arg >= 0.f) {
    item->interp_arg = arg;
  } else if (mode == 6) {
    item->interp_table = table;
  } else if (mode == 2 || mode == 3) {
    item->interp_arg = 0.5f;
  } else if (mode == 4 || mode == 5) {
    item->interp_arg = 1.f;
  }
  pattrwin_cwin_setcellvalue(x, item, g_pv.interp);
  pattrwin_cwin_setcellvalue(x, item, g_pv.interp_arg);
  pattrstorage_setdirty(x);
  pattrwin_cwin_update(x, NULL);
}

void pattrstorage_interp_get(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  DEFER_WHILE_LOADING(pattrstorage_interp_get);
  t_pattritem *item = named_client(x, argc, argv);
  if (!item) return;
  t_atom av[3];
  av[0] = *argv;
  atom_setsym(av + 1, pattr_common_interp2sym(item->interp));
  t_atom_long n = 2;
  if (item->interp >= 2 && item->interp <= 5)
    atom_setfloat(av + n++, item->interp_arg);
  else if (item->interp == 6)
    atom_setsym(av + n++, item->interp_table);
  object_obex_dumpout(x, g_pv.interp, n, av);
}

void pattrstorage_active(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  DEFER_WHILE_LOADING(pattrstorage_active);
  t_pattritem *item = named_client(x, argc, argv);
  if (!item) return;
  const t_atom_long flag = argc > 1 ? atom_getlong(argv + 1) : 0;
  item->active = flag != 0;
  if (item->children) pattrstorage_active_iter(item->children, flag);
  pattrstorage_setdirty(x);
  // Active states are saved in the storage file.
  if (x->activewritemode) x->filedirty = 1;
  pattrstorage_pattrwin_defer(x);
}

void pattrstorage_getactive(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  DEFER_WHILE_LOADING(pattrstorage_getactive);
  t_pattritem *item = named_client(x, argc, argv);
  if (item) output_setting(x, g_pv.active, argv, item->active);
}

// ---- Stored values ------------------------------------------------------------------------------

// The bound client named by the first atom, with the slot of the second (0 or above); null else.
static t_pattritem *client_and_slot(t_pattrstorage *x, t_atom_long argc, t_atom *argv, t_atom_long *slot) {
  if (argc < 2 || !argv || argv->a_type != A_SYM) return NULL;
  *slot = atom_getlong(argv + 1);
  t_pattritem *item = *slot >= 0 ? pattrstorage_find_client(x, atom_getsym(argv)) : NULL;
  return item && item->obj ? item : NULL;
}

void pattrstorage_getstoredvalue(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  DEFER_WHILE_LOADING(pattrstorage_getstoredvalue);
  t_atom_long slot = 0;
  t_pattritem *item = client_and_slot(x, argc, argv, &slot);
  t_pattrslot *r = item ? pattrstorage_findslot(item, slot) : NULL;
  if (r) object_obex_dumpout(x, atom_getsym(argv), r->ac, r->av);
}

// A value written into an unused slot stays out of the slot list until the slot is used; a recall
// of that number finds it.
void pattrstorage_setstoredvalue(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  DEFER_WHILE_LOADING(pattrstorage_setstoredvalue);
  t_atom_long slot = 0;
  t_pattritem *item = argc >= 3 ? client_and_slot(x, argc, argv, &slot) : NULL;
  if (!item || !pattrstorage_slot_write(item, slot, argc - 2, argv + 2)) return;
  x->edited = 1;
  pattrwin_swin_update(x, item);
}

void pattrstorage_setall(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  DEFER_WHILE_LOADING(pattrstorage_setall);
  if (pattrstorage_usedslots_size(x) < 1 || !argv || argv->a_type != A_SYM) return;
  t_pattritem *item = named_client(x, argc, argv);
  if (!item || !item->obj) return;
  for (t_atom_long slot = 0; slot < pattrstorage_usedslots_size(x); ++slot) {
    if (!x->usedslots[slot]) continue;
    if (!pattrstorage_slot_write(item, slot, argc - 1, argv + 1)) return;
    x->edited = 1;
    pattrwin_swin_update(x, item);
  }
}

// ---- Values by name -----------------------------------------------------------------------------

// The box a name resolves to from the storage's patcher, directly or through an alias.
static t_object *resolve_name(t_pattrstorage *x, t_symbol *name, t_symbol **attr) {
  *attr = NULL;
  if (!x->patcher || !name || !name->s_name[0]) return NULL;
  t_object *box = jpatcher_resolvebox(x->patcher, name, attr);
  t_object *longname = NULL;
  if (!box && hashtab_lookup(x->aliastab, name, &longname) == 0 && longname)
    box = jpatcher_resolvebox(x->patcher, (t_symbol *)longname, attr);
  return box;
}

// Outputs the current value of the object of that name, led by the name.
static void output_value(t_pattrstorage *x, t_symbol *name) {
  t_symbol *attr = NULL;
  t_object *box = resolve_name(x, name, &attr);
  if (!box) return;
  t_atom_long ac = 0;
  t_atom *av = NULL;
  if (pattrstorage_getvalueof(box, attr, &ac, &av) == 0 && ac > 0 && av) object_obex_dumpout(x, name, ac, av);
  if (av) sysmem_freeptr(av);
}

static void dump_item(t_pattrstorage *x, t_pattritem *item) { output_value(x, item->longname); }

static void dump_now(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  DEFER_WHILE_LOADING(dump_now);
  pattrstorage_list_clients(x, dump_item, g_pv.dump);
}

void pattrstorage_dump(t_pattrstorage *x) { dump_now(x, NULL, 0, NULL); }

void pattrstorage_anything(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  DEFER_WHILE_LOADING(pattrstorage_anything);
  if (!s) return;
  if (!strncmp(s->s_name, "get", 3)) {
    if (s->s_name[3]) output_value(x, gensym(s->s_name + 3));
    return;
  }
  if (argc < 1 || !argv) return;
  t_symbol *attr = NULL;
  t_object *box = resolve_name(x, s, &attr);
  if (box) pattrstorage_setvalue_byname(x, box, attr, argc, argv);
}

void pattrstorage_setvalue_byname(t_pattrstorage *x, t_object *box, t_symbol *attr, t_atom_long argc,
                                  t_atom *argv) {
  // A change the storage makes by name is not output in modes 3 and 4.
  const char outputmode = x->outputmode;
  if (outputmode == 3 || outputmode == 4) x->outputmode = 0;
  pattrstorage_setvalueof(box, attr, argc, argv);
  x->outputmode = outputmode;
}
