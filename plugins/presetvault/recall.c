// Storing the clients' values into a slot and sending them back: a whole slot, a point between
// two slots shaped per client by its interpolation mode, or a weighted mix of several slots; and
// "grab", which refreshes every client's cached value.
//
// Clients receive values through "setvalueof". A client that is itself a storage receives slot
// numbers and a fraction instead, and recalls between its own slots. Every recall sorts the client
// lists it walks by priority. Fractional and weighted recalls build their values in a buffer on the
// stack (in kernel memory only for values of more than PATTR_RECALL_STACK atoms).
#include <math.h>
#include <stdio.h>

#include "pattrstorage.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_obj.h"
#include "yol/ext_errorsub.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

enum { PATTR_RECALL_STACK = 64 };

// Interpolation modes.
enum { INTERP_OFF, INTERP_LINEAR, INTERP_THRESH, INTERP_ITHRESH, INTERP_POW, INTERP_EXP, INTERP_TABLE };

// Room for n atoms: the stack buffer when it is large enough, else kernel memory (null when that
// fails).
static t_atom *atoms_buffer(t_atom *stack, t_atom_long n) {
  return n <= PATTR_RECALL_STACK ? stack : (t_atom *)sysmem_newptr(sizeof(t_atom) * (size_t)n);
}

static void atoms_release(t_atom *stack, t_atom *buf) {
  if (buf && buf != stack) sysmem_freeptr(buf);
}

// The slot number a value names: truncated toward zero; 0 when it names none (out of range).
static int slot_of(double v, t_atom_long *slot) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return 0;
  *slot = (t_atom_long)v;
  return 1;
}

// ---- Sending ------------------------------------------------------------------------------------

static void send_value(t_pattritem *item, t_atom_long ac, t_atom *av) {
  pattrstorage_setvalueof(item->obj, item->attr, ac, av);
}

// Sends the value unless "changemode" is on and it equals the cached one.
static void send_changed(t_pattrstorage *x, t_pattritem *item, t_atom_long ac, t_atom *av) {
  if (x->changemode && pattrstorage_compare_atoms(x, ac, av, item->ac, item->av)) return;
  send_value(item, ac, av);
}

// ---- Store --------------------------------------------------------------------------------------

static void store_item(t_pattritem *item, void *slot) {
  if (item->obj && item->ac > 0) pattrstorage_slot_write(item, *(t_atom_long *)slot, item->ac, item->av);
}

// The name a store gives its slot: a long as "%ld", a float as "%f", a symbol as itself, anything
// else the empty symbol.
static t_symbol *slot_name_of(const t_atom *a) {
  char text[64];
  if (a->a_type == A_LONG) {
    snprintf(text, sizeof text, "%ld", (long)atom_getlong(a));
  } else if (a->a_type == A_FLOAT) {
    snprintf(text, sizeof text, "%f", (double)atom_getfloat(a));
  } else {
    return a->a_type == A_SYM ? atom_getsym(a) : g_pattr.empty;
  }
  return gensym(text);
}

void pattrstorage_store(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (pattrstorage_defer_while_loading(x, (method)pattrstorage_store, s, argc, argv)) return;
  if (!x->itemlist) return;
  if (argc < 0 || !argv) argc = 0;
  t_symbol *name = argc > 0 && argv->a_type == A_SYM ? atom_getsym(argv) : NULL;
  if (name && !name->s_name[0]) name = NULL;
  if (name && argc < 2) return;
  t_atom_long slot;
  if (s == g_pv.storenext) {
    slot = pattrstorage_firstfreeslot(x);
  } else if (s == g_pv.storeagain) {
    if (x->lastslot == -1) return;
    slot = x->lastslot;
  } else {
    if (argc < 1) return;
    slot = atom_getlong(argv + (name ? 1 : 0));
  }
  if (!pattrstorage_storable_slot(x, slot)) return;
  if (pattrstorage_islockedslot(x, slot)) {
    object_error((t_object *)x, "cannot overwrite locked slot");
    return;
  }
  if (!name) {
    pattrstorage_items_each(x->itemlist, store_item, &slot);
    x->edited = 0;
    x->curcount = 1;
    x->curslot2 = -1;
    x->lastslot = x->curslot = slot;
    atom_setlong(x->curatoms, slot);
    object_notify(x, g_pv.modified, NULL);
    pattrstorage_usedslots_add(x, slot);
    pattrwin_swin_addslot(x, slot);
    if (argc > 1) pattrstorage_slotname_set(x, slot, slot_name_of(argv + 1));
  } else {
    t_pattritem *item = pattrstorage_find_client(x, name);
    if (!item || !item->obj) return;
    if (item->ac > 0)
      store_item(item, &slot);
    else if (item->children)
      pattrstorage_items_each(item->children, store_item, &slot);
    pattrstorage_usedslots_add(x, slot);
    pattrwin_swin_addslot(x, slot);
    x->lastslot = slot;
  }
  object_notify(x, g_pv.slot_modified, NULL);
  x->filedirty = 1;
}

void pattrstorage_store_slot(t_pattrstorage *x, t_atom_long slot) {
  t_atom a;
  atom_setlong(&a, slot);
  pattrstorage_store(x, g_pv.store, 1, &a);
}

// ---- Whole recall -------------------------------------------------------------------------------

static void dorecall_int(t_pattrstorage *x, t_linklist *list, t_atom_long slot);

// One item of a whole recall: its record of the slot (unless unchanged with "changemode" on), then
// its members.
static void recall_int_item(t_pattrstorage *x, t_pattritem *item, t_atom_long slot) {
  t_pattrslot *r = pattrstorage_findslot(item, slot);
  if (r && !(x->changemode && pattrstorage_compare_atoms(x, r->ac, r->av, item->ac, item->av))) {
    send_value(item, r->ac, r->av);
    // The client may have changed the slots while it took the value.
    r = pattrstorage_findslot(item, slot);
    if (r && item->obj) pattrstorage_copy_atoms(&item->ac, &item->av, r->ac, r->av);
  }
  if (item->children) dorecall_int(x, item->children, slot);
}

static void dorecall_int(t_pattrstorage *x, t_linklist *list, t_atom_long slot) {
  pattrstorage_sort_items(list);
  const t_atom_long n = linklist_getsize(list);
  for (t_atom_long i = 0; i < n; ++i) {
    t_pattritem *item = (t_pattritem *)linklist_getindex(list, i);
    if (item && item->obj && item->active) recall_int_item(x, item, slot);
  }
}

static void recall_whole(t_pattrstorage *x, t_symbol *name, t_atom_long slot) {
  if (!x->itemlist || slot < 0) return;
  const char recalling = x->recalling;
  if (!name) {
    x->recalling = 1;
    dorecall_int(x, x->itemlist, slot);
    x->curslot2 = -1;
    x->curcount = 1;
    x->recalling = recalling;
    x->curslot = slot;
    atom_setlong(x->curatoms, slot);
    object_notify(x, g_pv.modified, NULL);
    pattrwin_swin_setslot(x, slot, 0, 0.);
    x->edited = 0;
    return;
  }
  t_pattritem *item = pattrstorage_find_client(x, name);
  if (!item || !item->obj || !item->active) return;
  x->recalling = 1;
  recall_int_item(x, item, slot);
  if (item->children) x->edited = 1;
  x->recalling = recalling;
}

// ---- Fractional recall --------------------------------------------------------------------------

// Mode 5: (e^(k f) - 1) / (e^k - 1) with k the argument, linear for k = 0; 0 at f = 0, 1 at f = 1,
// rising for every k. Written so that no large k overflows.
static double exp_shape(double f, double k) {
  if (k == 0.) return f;
  if (k > 0.) return exp(k * (f - 1.)) * expm1(-k * f) / expm1(-k);
  return expm1(k * f) / expm1(k);
}

// Mode 6: the table's entries (0 to 100 span the range) read at the fraction, between entries
// linearly; positions before the first entry or past the last read that entry. 0 when there is no
// table.
static int table_shape(t_symbol *table, float f, float *s) {
  t_atom_long **handle = NULL, count = 0;
  if (!table || table_get(table, &handle, &count) != 0 || !handle || !*handle || count < 1) return 0;
  const t_atom_long *t = *handle;
  const float p = (float)(count - 1) * f;
  float v;
  if (!(p > 0.f)) {
    v = (float)t[0];
  } else {
    const t_atom_long i = p < (float)(count - 1) ? (t_atom_long)p : count - 1;
    v = i >= count - 1 ? (float)t[count - 1]
                       : fmaf((float)((long long)t[i + 1] - t[i]), p - (float)i, (float)t[i]);
  }
  const double shaped = v * 0.01;
  *s = shaped <= 0. ? 0.f : shaped >= 1. ? 1.f : (float)shaped;
  return 1;
}

// The shaped fraction of modes 1, 4, 5 and 6; 0 when mode 6 finds no table.
static int shaped_fraction(const t_pattritem *item, float f, float *s) {
  switch (item->interp) {
    case INTERP_POW:
      *s = (float)pow((double)f, (double)item->interp_arg);
      break;
    case INTERP_EXP:
      *s = (float)exp_shape((double)f, (double)item->interp_arg);
      break;
    case INTERP_TABLE:
      if (!table_shape(item->interp_table, f, s)) return 0;
      break;
    default:
      *s = f;
      break;
  }
  // Only a recall between a slot and itself reaches here with a fraction below 0, where every
  // finite s gives the slot's value.
  if (isnan(*s) || isinf(*s)) *s = 0.f;
  return 1;
}

// A value between two records: symbols of A as they are, numbers (b - a) * s + a as floats.
static void interpolate_value(t_pattrstorage *x, t_pattritem *item, const t_pattrslot *a,
                              const t_pattrslot *b, float s) {
  const t_atom_long n = a->ac < b->ac ? a->ac : b->ac;
  t_atom stack[PATTR_RECALL_STACK];
  t_atom *buf = atoms_buffer(stack, n);
  if (!buf) return;
  for (t_atom_long i = 0; i < n; ++i) {
    const t_atom *ai = a->av + i, *bi = b->av + i;
    if (ai->a_type == A_SYM) {
      buf[i] = *ai;
      continue;
    }
    const float av = ai->a_type == A_LONG || ai->a_type == A_FLOAT ? atom_getfloat(ai) : 0.f;
    const float bv = bi->a_type == A_LONG || bi->a_type == A_FLOAT ? atom_getfloat(bi) : av;
    atom_setfloat(buf + i, fmaf(bv - av, s, av));
  }
  send_changed(x, item, n, buf);
  atoms_release(stack, buf);
}

// One client of a fractional recall between its records of slots A and B.
static void interpolate(t_pattrstorage *x, t_pattritem *item, t_pattrslot *a, t_pattrslot *b, float f) {
  switch (item->interp) {
    case INTERP_THRESH:
    case INTERP_ITHRESH: {
      const int takeb = item->interp == INTERP_THRESH ? f >= item->interp_arg : f < item->interp_arg;
      t_pattrslot *r = takeb ? b : a;
      send_changed(x, item, r->ac, r->av);
      return;
    }
    case INTERP_LINEAR:
    case INTERP_POW:
    case INTERP_EXP:
    case INTERP_TABLE:
      break;
    default:
      return;
  }
  float s;
  if (!shaped_fraction(item, f, &s)) {
    send_changed(x, item, a->ac, a->av);
    return;
  }
  if (!a->ac || !b->ac) return;
  if (!item->isstorage) {
    interpolate_value(x, item, a, b, s);
    return;
  }
  // A nested storage recalls between the slots it was on at the two stores.
  t_atom slots[3];
  atom_setlong(slots, atom_getlong(a->av));
  atom_setlong(slots + 1, atom_getlong(b->av));
  atom_setfloat(slots + 2, s);
  send_value(item, 3, slots);
}

// One item of a fractional recall: its records of A (and B), shaped by its mode.
static void recall_float_item(t_pattrstorage *x, t_pattritem *item, t_atom_long a, t_atom_long b, float f) {
  t_pattrslot *ra = pattrstorage_findslot(item, a);
  if (!ra) return;
  if (item->interp == INTERP_OFF) {
    send_changed(x, item, ra->ac, ra->av);
    return;
  }
  t_pattrslot *rb = pattrstorage_findslot(item, b);
  if (rb) interpolate(x, item, ra, rb, f);
}

static void dorecall_float(t_pattrstorage *x, t_linklist *list, t_atom_long a, t_atom_long b, float f) {
  pattrstorage_sort_items(list);
  const t_atom_long n = linklist_getsize(list);
  for (t_atom_long i = 0; i < n; ++i) {
    t_pattritem *item = (t_pattritem *)linklist_getindex(list, i);
    if (!item) continue;
    if (item->obj && item->active && item->slotlist) recall_float_item(x, item, a, b, f);
    if (item->children) dorecall_float(x, item->children, a, b, f);
  }
}

static void recall_fraction(t_pattrstorage *x, t_symbol *name, t_atom_long a, t_atom_long b, float f) {
  // Records left at -1 by "remove" answer to no slot.
  if (!x->itemlist || a < 0 || b < 0) return;
  if (!name) {
    dorecall_float(x, x->itemlist, a, b, f);
    x->curslot = a;
    x->curslot2 = b;
    x->curcount = 3;
    atom_setlong(x->curatoms, a);
    atom_setlong(x->curatoms + 1, b);
    atom_setfloat(x->curatoms + 2, f);
    object_notify(x, g_pv.modified, NULL);
    pattrwin_swin_setslot(x, a, b, f);
    x->edited = 1;
    return;
  }
  t_pattritem *item = pattrstorage_find_client(x, name);
  if (!item || !item->obj || !item->active) return;
  if (item->slotlist) {
    recall_float_item(x, item, a, b, f);
  } else if (item->children) {
    dorecall_float(x, item->children, a, b, f);
    x->edited = 1;
  }
}

// ---- recall, fade, int, float, setvalueof -------------------------------------------------------

// A whole recall and what it reports.
static void recall_whole_reported(t_pattrstorage *x, t_symbol *name, t_atom_long slot, t_atom_long argc,
                                  t_atom *argv) {
  recall_whole(x, name, slot);
  pattrstorage_pattrwin_q(x);
  object_obex_dumpout(x, g_pv.recall, argc, argv);
}

void pattrstorage_recall_gimme(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (pattrstorage_defer_while_loading(x, (method)pattrstorage_recall_gimme, s, argc, argv)) return;
  if (argc < 1 || !argv) return;
  t_symbol *name = argv->a_type == A_SYM ? atom_getsym(argv) : NULL;
  if (name && !name->s_name[0]) name = NULL;
  t_atom *nums = argv + (name ? 1 : 0);
  const t_atom_long k = argc - (name ? 1 : 0);
  t_atom_long a, b;
  if (k >= 1 && nums->a_type == A_FLOAT) {
    const float v = atom_getfloat(nums);
    if (slot_of(v, &a) && slot_of((double)v + 1.0, &b)) {
      const float f = v - (float)a;
      if (f == 0.f) {
        recall_whole_reported(x, name, a, argc, argv);
      } else {
        recall_fraction(x, name, a, b, f);
        object_obex_dumpout(x, g_pv.recall, argc, argv);
      }
    }
  } else if (k >= 1) {
    a = atom_getlong(nums);
    b = k >= 2 ? atom_getlong(nums + 1) : -1;
    const float f = k >= 3 ? atom_getfloat(nums + 2) : 0.f;
    if (a != -1 && f <= 0.f) {
      recall_whole_reported(x, name, a, argc, argv);
    } else if (a != -1 && b != -1 && f >= 1.f) {
      recall_whole_reported(x, name, b, argc, argv);
    } else if (a != -1 && b != -1) {
      recall_fraction(x, name, a, b, f);
      object_obex_dumpout(x, g_pv.recall, (name ? 1 : 0) + 3, argv);
    }
  }
  x->forcechange = 0;
}

void pattrstorage_int(t_pattrstorage *x, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  pattrstorage_recall_gimme(x, g_pv.recall, 1, &a);
}

void pattrstorage_float(t_pattrstorage *x, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  pattrstorage_recall_gimme(x, g_pv.recall, 1, &a);
}

t_ptr_int pattrstorage_setvalueof_self(t_pattrstorage *x, t_atom_long ac, t_atom *av) {
  pattrstorage_recall_gimme(x, g_pv.recall, ac, av);
  return 0;
}

// ---- Weighted recall ----------------------------------------------------------------------------

typedef struct {
  t_atom_long slot;
  float weight;
  char valid;  // names a slot
} t_pair;

typedef struct {
  const t_pair *pairs;
  t_atom_long n;
  t_pattrslot **records;  // one per pair, for the client being mixed
} t_mix;

// Moves every positive float of the first n atoms up, every negative one down, by 0.00005.
static void nudge(t_atom *av, t_atom_long n) {
  for (t_atom_long i = 0; i < n; ++i) {
    if (av[i].a_type != A_FLOAT) continue;
    const float v = atom_getfloat(av + i);
    if (v > 0.f)
      atom_setfloat(av + i, v + 0.00005f);
    else if (v < 0.f)
      atom_setfloat(av + i, v - 0.00005f);
  }
}

static void mix_item(t_pattrstorage *x, t_pattritem *item, const t_mix *mix) {
  t_atom_long m = 0;
  for (t_atom_long j = 0; j < mix->n; ++j) {
    t_pattrslot *r = mix->pairs[j].valid ? pattrstorage_findslot(item, mix->pairs[j].slot) : NULL;
    mix->records[j] = r;
    if (r && r->ac > 0 && (!m || r->ac < m)) m = r->ac;
  }
  if (!m) return;
  t_atom stack[PATTR_RECALL_STACK];
  t_atom *buf = atoms_buffer(stack, m);
  if (!buf) return;
  for (t_atom_long i = 0; i < m; ++i) atom_setfloat(buf + i, 0.);
  for (t_atom_long j = 0; j < mix->n; ++j) {
    const t_pattrslot *r = mix->records[j];
    if (!r) continue;
    const float w = mix->pairs[j].weight;
    const t_atom_long lim = r->ac < m ? r->ac : m;
    for (t_atom_long i = 0; i < lim; ++i) {
      if (r->av[i].a_type == A_SYM) {
        // Symbols come from the first slot named only.
        if (!j) buf[i] = r->av[i];
      } else if (buf[i].a_type != A_SYM) {
        atom_setfloat(buf + i, fmaf(w, atom_getfloat(r->av + i), atom_getfloat(buf + i)));
      }
    }
    nudge(buf, lim);
  }
  send_changed(x, item, m, buf);
  atoms_release(stack, buf);
}

static void dorecall_multi(t_pattrstorage *x, t_linklist *list, const t_mix *mix) {
  pattrstorage_sort_items(list);
  const t_atom_long n = linklist_getsize(list);
  for (t_atom_long i = 0; i < n; ++i) {
    t_pattritem *item = (t_pattritem *)linklist_getindex(list, i);
    if (!item) continue;
    if (item->obj && item->active && !item->isstorage && item->slotlist) mix_item(x, item, mix);
    if (item->children) dorecall_multi(x, item->children, mix);
  }
}

void pattrstorage_recall_multi(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (pattrstorage_defer_while_loading(x, (method)pattrstorage_recall_multi, s, argc, argv)) return;
  if (!x->itemlist || argc < 1 || !argv) return;
  if (argv->a_type == A_SYM && atom_getsym(argv)->s_name[0]) return;
  t_pair stackpairs[PATTR_RECALL_STACK];
  t_pattrslot *stackrecords[PATTR_RECALL_STACK];
  const int small = argc <= PATTR_RECALL_STACK;
  t_pair *pairs = small ? stackpairs : (t_pair *)sysmem_newptr(sizeof(t_pair) * (size_t)argc);
  t_pattrslot **records =
      small ? stackrecords : (t_pattrslot **)sysmem_newptr(sizeof(t_pattrslot *) * (size_t)argc);
  if (pairs && records) {
    float sum = 0.f;
    for (t_atom_long j = 0; j < argc; ++j) {
      t_pair *p = pairs + j;
      p->valid = 0;
      p->weight = 0.f;
      if (argv[j].a_type == A_LONG) {
        p->slot = atom_getlong(argv + j);
        p->weight = 1.f;
        p->valid = 1;
      } else if (argv[j].a_type == A_FLOAT && slot_of(atom_getfloat(argv + j), &p->slot)) {
        p->weight = atom_getfloat(argv + j) - (float)p->slot;
        p->valid = 1;
      }
      sum += p->weight;
    }
    if (sum < 0.01f) sum = 0.01f;
    const float scale = 1.f / sum;
    for (t_atom_long j = 0; j < argc; ++j) pairs[j].weight *= scale;
    const t_mix mix = {pairs, argc, records};
    dorecall_multi(x, x->itemlist, &mix);
  }
  if (!small) {
    if (pairs) sysmem_freeptr(pairs);
    if (records) sysmem_freeptr(records);
  }
}

// ---- grab ---------------------------------------------------------------------------------------

static void grab_item(t_pattrstorage *x, t_pattritem *item) { pattrstorage_item_data_get(x, item); }

void pattrstorage_grab(t_pattrstorage *x) {
  t_linklist *members = pattrstorage_getitemlist(x);
  if (!members || linklist_getsize(members) < 1) return;
  pattrstorage_walk_clients(members, 0, grab_item, x);
  pattrstorage_pattrwin_q(x);
}
