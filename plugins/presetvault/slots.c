// The preset slots of a storage: the table of used slot numbers with their locks, the slot names,
// each client's slot records, and the messages that manage slots without recalling them.
//
// The used-slot table holds one byte per slot number (at least one byte, so slot 0 always has
// one): 0 unused, 1 used, bit 0x10 locked. Slot names are records of a number and a symbol in
// order of creation; a name may belong to an unused slot. Each client item keeps its records in
// its slot list, at most one per number; "remove" leaves the records of the removed slot at -1,
// where no slot finds them.
#include <stdio.h>
#include <string.h>

#include "pattrstorage.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatcher_script.h"

// Longest slot name joined from atoms.
enum { SLOTNAME_MAX = 2047 };

// One slot name (kernel memory, owned by the storage's name list).
typedef struct _slotname {
  t_atom_long number;
  t_symbol *name;
} t_slotname;

static void output_long(t_pattrstorage *x, t_symbol *s, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  object_obex_dumpout(x, s, 1, &a);
}

// ---- The used-slot table ------------------------------------------------------------------------

t_atom_long pattrstorage_usedslots_size(t_pattrstorage *x) {
  return x->usedslots ? (t_atom_long)sysmem_ptrsize(x->usedslots) : 0;
}

t_uint8 *pattrstorage_usedslots_get(t_pattrstorage *x) { return x->usedslots; }

int pattrstorage_storable_slot(t_pattrstorage *x, t_atom_long slot) {
  if (slot >= 0 && slot <= PATTR_FILE_MAXSLOT) return 1;
  object_error((t_object *)x, "invalid slot number");
  return 0;
}

// The table made `len` bytes long (at least 1), keeping the bytes that fit; new bytes are 0. The
// old table stays when the new one cannot be made: -4.
static t_yol_err usedslots_resize(t_pattrstorage *x, t_atom_long len) {
  if (len < 1) len = 1;
  const t_atom_long old = pattrstorage_usedslots_size(x);
  if (len == old) return 0;
  t_uint8 *table = (t_uint8 *)sysmem_newptrclear((t_ptr_size)len);
  if (!table) return -4;
  if (x->usedslots) {
    memcpy(table, x->usedslots, (size_t)(old < len ? old : len));
    sysmem_freeptr(x->usedslots);
  }
  x->usedslots = table;
  return 0;
}

static int is_used(t_pattrstorage *x, t_atom_long slot) {
  return slot >= 0 && slot < pattrstorage_usedslots_size(x) && x->usedslots[slot];
}

void pattrstorage_usedslots_reserve(t_pattrstorage *x, t_atom_long len) {
  if (len > pattrstorage_usedslots_size(x)) usedslots_resize(x, len);
}

void pattrstorage_usedslots_add(t_pattrstorage *x, t_atom_long slot) {
  if (slot < 0) return;
  if (slot >= pattrstorage_usedslots_size(x) && usedslots_resize(x, slot + 1) != 0) return;
  x->usedslots[slot] = PATTR_SLOT_USED;
}

static void slotname_delete(t_pattrstorage *x, t_atom_long slot);

void pattrstorage_usedslots_remove(t_pattrstorage *x, t_atom_long slot) {
  t_atom_long len = pattrstorage_usedslots_size(x);
  if (slot >= 0 && slot < len) {
    x->usedslots[slot] = 0;
    slotname_delete(x, slot);
  }
  while (len > 1 && !x->usedslots[len - 1]) --len;
  usedslots_resize(x, len);
}

t_atom_long pattrstorage_islockedslot(t_pattrstorage *x, t_atom_long slot) {
  return is_used(x, slot) && (x->usedslots[slot] & PATTR_SLOT_LOCKED) ? 1 : 0;
}

t_atom_long pattrstorage_firstfreeslot(t_pattrstorage *x) {
  const t_atom_long len = pattrstorage_usedslots_size(x);
  for (t_atom_long slot = 1; slot < len; ++slot)
    if (!x->usedslots[slot]) return slot;
  return len > 1 ? len : 1;
}

// ---- Slot names ---------------------------------------------------------------------------------

static t_atom_long slotname_has_number(void *record, void *slot) {
  return record && ((t_slotname *)record)->number == *(t_atom_long *)slot;
}

// The index of the slot's name, or -1: one walk of the list (reading a file of many named slots
// once asked for every index in turn, each a walk of its own).
static t_atom_long slotname_index(t_pattrstorage *x, t_atom_long slot) {
  void *found = NULL;
  return x->slotnames ? linklist_findfirst(x->slotnames, &found, slotname_has_number, &slot) : -1;
}

static void slotname_delete_at(t_pattrstorage *x, t_atom_long i) {
  if (!x->slotnames || i < 0) return;
  void *r = linklist_getindex(x->slotnames, i);
  linklist_chuckindex(x->slotnames, i);
  sysmem_freeptr(r);
}

static void slotname_delete(t_pattrstorage *x, t_atom_long slot) {
  slotname_delete_at(x, slotname_index(x, slot));
}

t_symbol *pattrstorage_slotname_get(t_pattrstorage *x, t_atom_long slot) {
  if (!x->slotnames) return NULL;
  const t_atom_long i = slotname_index(x, slot);
  return i < 0 ? g_pattr.empty : ((t_slotname *)linklist_getindex(x->slotnames, i))->name;
}

// The name of the slot set, its index in the list found by `index` (-1 when it has none).
static void slotname_set(t_pattrstorage *x, t_atom_long slot, t_symbol *name,
                         t_atom_long (*index)(t_pattrstorage *, t_atom_long)) {
  const t_atom_long locked = pattrstorage_islockedslot(x, slot);
  if (!name || !name->s_name[0]) {
    slotname_delete_at(x, index(x, slot));
    pattrwin_swin_slotname(x, slot, g_pattr.empty, locked);
    return;
  }
  if (!x->slotnames) return;
  if (locked) {
    object_error((t_object *)x, "cannot set name of locked slot");
    return;
  }
  const t_atom_long i = index(x, slot);
  if (i >= 0) {
    ((t_slotname *)linklist_getindex(x->slotnames, i))->name = name;
  } else {
    t_slotname *r = (t_slotname *)sysmem_newptr(sizeof(t_slotname));
    if (!r) return;
    r->number = slot;
    r->name = name;
    linklist_append(x->slotnames, r);
  }
  pattrwin_swin_slotname(x, slot, name, locked);
}

// The last name's index when it is the slot's, else -1: for a slot at or above every named one.
static t_atom_long slotname_index_last(t_pattrstorage *x, t_atom_long slot) {
  const t_atom_long n = x->slotnames ? linklist_getsize(x->slotnames) : 0;
  const t_slotname *last = n > 0 ? (const t_slotname *)linklist_getindex(x->slotnames, n - 1) : NULL;
  return last && last->number == slot ? n - 1 : -1;
}

void pattrstorage_slotname_set(t_pattrstorage *x, t_atom_long slot, t_symbol *name) {
  slotname_set(x, slot, name, slotname_index);
}

void pattrstorage_slotname_set_last(t_pattrstorage *x, t_atom_long slot, t_symbol *name) {
  slotname_set(x, slot, name, slotname_index_last);
}

// Every name numbered by `from` or above moves by `by`.
static void slotname_shift(t_pattrstorage *x, t_atom_long from, t_atom_long by) {
  const t_atom_long n = linklist_getsize(x->slotnames);
  for (t_atom_long i = 0; i < n; ++i) {
    t_slotname *r = (t_slotname *)linklist_getindex(x->slotnames, i);
    if (r && r->number >= from) r->number += by;
  }
}

void pattrstorage_slotname_clear(t_pattrstorage *x) {
  if (!x->slotnames) return;
  for (t_atom_long i = linklist_getsize(x->slotnames) - 1; i >= 0; --i) {
    void *r = linklist_getindex(x->slotnames, i);
    linklist_chuckindex(x->slotnames, i);
    sysmem_freeptr(r);
  }
}

void pattrstorage_slotname_free(t_pattrstorage *x) {
  pattrstorage_slotname_clear(x);
  if (x->slotnames) linklist_chuck(x->slotnames);
  x->slotnames = NULL;
}

// ---- Slot records -------------------------------------------------------------------------------

static t_atom_long slot_has_number(void *record, void *slot) {
  return ((t_pattrslot *)record)->number == *(t_atom_long *)slot;
}

t_pattrslot *pattrstorage_findslot(t_pattritem *item, t_atom_long slot) {
  void *found = NULL;
  if (item->slotlist) linklist_findfirst(item->slotlist, &found, slot_has_number, &slot);
  return (t_pattrslot *)found;
}

void pattrstorage_slot2slotlist(t_pattritem *item, t_pattrslot *record) {
  if (!item->slotlist) item->slotlist = linklist_new();
  if (item->slotlist) linklist_append(item->slotlist, record);
}

t_atom_long pattrstorage_slot0slotlist(t_pattritem *item, t_atom_long slot) {
  void *found = NULL;
  if (!item->slotlist) return 0;
  const t_atom_long i = linklist_findfirst(item->slotlist, &found, slot_has_number, &slot);
  if (i < 0) return 0;
  linklist_deleteindex(item->slotlist, i);
  return 1;
}

static t_pattrslot *slot_write(t_pattritem *item, t_atom_long slot, t_atom_long ac, const t_atom *av,
                               int last) {
  if (!item->slotlist) item->slotlist = linklist_new();
  if (!item->slotlist) return NULL;
  t_pattrslot *record = NULL;
  if (last) {
    const t_atom_long n = linklist_getsize(item->slotlist);
    record = n > 0 ? (t_pattrslot *)linklist_getindex(item->slotlist, n - 1) : NULL;
    if (record && record->number != slot) record = NULL;
  } else {
    record = pattrstorage_findslot(item, slot);
  }
  if (!record) {
    record = pattrslot_new(slot);
    if (!record) return NULL;
    linklist_append(item->slotlist, record);
  }
  pattrstorage_copy_atoms(&record->ac, &record->av, ac, av);
  return record;
}

t_pattrslot *pattrstorage_slot_write(t_pattritem *item, t_atom_long slot, t_atom_long ac, const t_atom *av) {
  return slot_write(item, slot, ac, av, 0);
}

t_pattrslot *pattrstorage_slot_write_last(t_pattritem *item, t_atom_long slot, t_atom_long ac,
                                          const t_atom *av) {
  return slot_write(item, slot, ac, av, 1);
}

static void purge_records(t_pattritem *item, void *unused) {
  if (!item->slotlist) return;
  freeobject((t_object *)item->slotlist);
  item->slotlist = NULL;
}

void pattrstorage_slots_purge(t_linklist *items) { pattrstorage_items_each(items, purge_records, NULL); }

// ---- The current slot ---------------------------------------------------------------------------

// Tells the attached objects and the storage window that the current slots moved.
static void report_current(t_pattrstorage *x) {
  atom_setlong(x->curatoms, x->curslot);
  atom_setlong(x->curatoms + 1, x->curslot2);
  x->curcount = x->curslot2 > -1 ? 3 : 1;
  object_notify(x, g_pv.modified, NULL);
  pattrwin_swin_setslot(x, x->curslot, x->curslot2, x->curslot2 > -1 ? atom_getfloat(x->curatoms + 2) : 0.);
}

// ---- insert, remove, renumber -------------------------------------------------------------------

static void shift_records(t_pattritem *item, void *from) {
  const t_atom_long n = linklist_getsize(item->slotlist);
  for (t_atom_long i = 0; i < n; ++i) {
    t_pattrslot *r = (t_pattrslot *)linklist_getindex(item->slotlist, i);
    if (r && r->number >= *(t_atom_long *)from) ++r->number;
  }
}

void pattrstorage_insert(t_pattrstorage *x, t_atom_long slot) {
  if (slot <= 0) return;
  if (!x->usedslots) {
    object_error((t_object *)x, "x->usedslots is missing");
    return;
  }
  const t_atom_long len = pattrstorage_usedslots_size(x);
  // The slots above move up one: none may pass the largest a file holds.
  if (!pattrstorage_storable_slot(x, slot < len ? len : slot)) return;
  if (slot >= len) {
    pattrstorage_store_slot(x, slot);
  } else if (x->itemlist) {
    // The gap: bytes from the slot on move up one place, with their locks.
    t_uint8 *table = (t_uint8 *)sysmem_newptrclear((t_ptr_size)len + 1);
    if (!table) return;
    memcpy(table, x->usedslots, (size_t)slot);
    memcpy(table + slot + 1, x->usedslots + slot, (size_t)(len - slot));
    sysmem_freeptr(x->usedslots);
    x->usedslots = table;
    slotname_shift(x, slot, 1);
    pattrstorage_items_each(x->itemlist, shift_records, &slot);
    pattrstorage_store_slot(x, slot);
  }
  pattrwin_swin_rebuild(x);
  object_notify(x, g_pv.slot_modified, NULL);
}

static void remove_records(t_pattritem *item, void *removed) {
  const t_atom_long slot = *(t_atom_long *)removed;
  const t_atom_long n = linklist_getsize(item->slotlist);
  for (t_atom_long i = 0; i < n; ++i) {
    t_pattrslot *r = (t_pattrslot *)linklist_getindex(item->slotlist, i);
    if (!r) continue;
    if (r->number == slot)
      r->number = -1;
    else if (r->number > slot)
      --r->number;
  }
}

void pattrstorage_remove(t_pattrstorage *x, t_atom_long slot) {
  if (slot <= 0) return;
  if (!x->usedslots) {
    object_error((t_object *)x, "x->usedslots is missing");
    return;
  }
  const t_atom_long len = pattrstorage_usedslots_size(x);
  if (slot >= len) return;
  if (pattrstorage_islockedslot(x, slot)) {
    object_error((t_object *)x, "cannot remove locked slot");
    return;
  }
  if (!x->itemlist) return;
  slotname_delete(x, slot);
  slotname_shift(x, slot + 1, -1);
  pattrstorage_items_each(x->itemlist, remove_records, &slot);
  // Used slots from here on change their numbers: the file must be written again.
  for (t_atom_long i = slot; i < len; ++i)
    if (x->usedslots[i]) x->filedirty = 1;
  memmove(x->usedslots + slot, x->usedslots + slot + 1, (size_t)(len - slot - 1));
  x->usedslots[len - 1] = 0;
  int moved = 0;
  if (slot == x->curslot) {
    x->curslot = x->curslot2 = -1;
    moved = 1;
  } else {
    if (slot < x->curslot) {
      --x->curslot;
      moved = 1;
    }
    if (slot < x->curslot2) {
      --x->curslot2;
      moved = 1;
    }
  }
  if (moved) report_current(x);
  pattrwin_swin_rebuild(x);
  object_notify(x, g_pv.slot_modified, NULL);
}

// The used slots from 1 up, ascending, and how far a number moves down when the gaps close.
typedef struct {
  t_pattrstorage *x;
  t_atom_long len;    // of the table
  t_atom_long *used;  // the used slots from 1 up, ascending
  t_atom_long count;
} t_renumbering;

// The unused slots from 1 up to n (n left out) within the table: how far slot n moves down.
static t_atom_long gaps_below(const t_renumbering *r, t_atom_long n) {
  const t_atom_long m = n < r->len ? n : r->len;
  t_atom_long lo = 0, hi = r->count;  // used slots below m: the first index at m or above
  while (lo < hi) {
    const t_atom_long mid = lo + (hi - lo) / 2;
    if (r->used[mid] < m)
      lo = mid + 1;
    else
      hi = mid;
  }
  return m - 1 - lo;
}

// Where slot n goes: down by the gaps below it; an unused slot of the table goes (-1).
static t_atom_long renumbered(const t_renumbering *r, t_atom_long n) {
  if (n < 1) return n;
  if (n < r->len && !r->x->usedslots[n]) return -1;
  return n - gaps_below(r, n);
}

static void renumber_records(t_pattritem *item, void *arg) {
  const t_renumbering *r = (const t_renumbering *)arg;
  const t_atom_long n = linklist_getsize(item->slotlist);
  for (t_atom_long i = 0; i < n; ++i) {
    t_pattrslot *record = (t_pattrslot *)linklist_getindex(item->slotlist, i);
    if (record) record->number = renumbered(r, record->number);
  }
}

// "renumber": every gap between used slots closes, as removing each unused slot from the top down
// does (the slots above move down with their data, names and locks, the records and the name of an
// unused slot answer to none, the current slots follow, the file must be written again), in one
// pass over the table, the records and the names: a removal at a time walked the table and every
// record again for each unused slot, which took hours for a storage whose last slot was 100,000.
void pattrstorage_renumber(t_pattrstorage *x) {
  if (!x->usedslots) return;
  const t_atom_long curslot = x->curslot, curslot2 = x->curslot2;
  const t_atom_long len = pattrstorage_usedslots_size(x);
  t_renumbering r = {x, len, NULL, 0};
  for (t_atom_long slot = 1; slot < len; ++slot) r.count += x->usedslots[slot] != 0;
  const int gaps = x->itemlist && len - 1 > r.count;
  if (gaps && r.count > 0) r.used = (t_atom_long *)sysmem_newptr((t_ptr_size)r.count * sizeof(t_atom_long));
  if (gaps && (r.used || r.count == 0)) {
    t_atom_long k = 0;
    for (t_atom_long slot = 1; slot < len && r.used; ++slot)
      if (x->usedslots[slot]) r.used[k++] = slot;
    if (r.count > 0 && r.used[r.count - 1] > r.count) x->filedirty = 1;  // a used slot above a gap moves
    pattrstorage_items_each(x->itemlist, renumber_records, &r);
    for (t_atom_long i = linklist_getsize(x->slotnames) - 1; i >= 0; --i) {
      t_slotname *name = (t_slotname *)linklist_getindex(x->slotnames, i);
      if (!name) continue;
      const t_atom_long to = renumbered(&r, name->number);
      if (to == -1 && name->number >= 1) {
        linklist_chuckindex(x->slotnames, i);
        sysmem_freeptr(name);
      } else {
        name->number = to;
      }
    }
    if (x->curslot >= 1 && x->curslot < len && !x->usedslots[x->curslot]) {
      x->curslot = x->curslot2 = -1;
    } else {
      if (x->curslot >= 1) x->curslot -= gaps_below(&r, x->curslot);
      if (x->curslot2 >= 1) x->curslot2 -= gaps_below(&r, x->curslot2);
    }
    for (t_atom_long k2 = 0; k2 < r.count; ++k2) x->usedslots[k2 + 1] = x->usedslots[r.used[k2]];
    memset(x->usedslots + r.count + 1, 0, (size_t)(len - r.count - 1));
    if (r.used) sysmem_freeptr(r.used);
  }
  if (x->curslot != curslot || x->curslot2 != curslot2) report_current(x);
  pattrwin_swin_rebuild(x);
  object_notify(x, g_pv.slot_modified, NULL);
}

// ---- delete and clear ---------------------------------------------------------------------------

static void delete_record(t_pattritem *item, void *slot) {
  pattrstorage_slot0slotlist(item, *(t_atom_long *)slot);
}

// Frees the slot's records, marks it unused and drops its name; a current slot is current no more.
static void delete_one(t_pattrstorage *x, t_atom_long slot) {
  pattrstorage_items_each(x->itemlist, delete_record, &slot);
  pattrstorage_usedslots_remove(x, slot);
  if (slot != x->curslot) return;
  x->curslot = x->curslot2 = -1;
  atom_setlong(x->curatoms, -1);
  x->curcount = 1;
  object_notify(x, g_pv.modified, NULL);
  pattrwin_swin_setslot(x, -1, -1, 0.);
}

// "delete" of one slot: the deletion and what it reports.
static void delete_reported(t_pattrstorage *x, t_atom_long slot) {
  delete_one(x, slot);
  x->filedirty = 1;
  pattrwin_swin_removeslot(x, slot);
  output_long(x, g_pv.delete_, slot);
  object_notify(x, g_pv.slot_modified, NULL);
}

void pattrstorage_delete(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (pattrstorage_defer_while_loading(x, (method)pattrstorage_delete, s, argc, argv)) return;
  if (!x->itemlist) return;
  if (argc < 1 || !argv) {
    for (t_atom_long slot = 0; slot < pattrstorage_usedslots_size(x); ++slot) {
      if (!x->usedslots[slot] || (x->usedslots[slot] & PATTR_SLOT_LOCKED)) continue;
      delete_one(x, slot);
      output_long(x, g_pv.delete_, slot);
    }
    x->filedirty = 1;
    pattrwin_swin_removeslot(x, -1);
    object_notify(x, g_pv.slot_modified, NULL);
    return;
  }
  const t_atom_long slot = atom_getlong(argv);
  if (x->usedslots && slot >= 0) {
    if (!is_used(x, slot)) return;
  } else if (slot != -1) {
    return;
  }
  if (pattrstorage_islockedslot(x, slot)) {
    object_error((t_object *)x, "cannot delete locked slot");
    return;
  }
  delete_reported(x, slot);
}

void pattrstorage_clear(t_pattrstorage *x) { pattrstorage_delete(x, NULL, 0, NULL); }

// ---- copy ---------------------------------------------------------------------------------------

typedef struct {
  t_atom_long from, to;
} t_copyslots;

static void copy_record(t_pattritem *item, void *slots) {
  const t_copyslots *c = (const t_copyslots *)slots;
  t_pattrslot *r = pattrstorage_findslot(item, c->from);
  if (r) pattrstorage_slot_write(item, c->to, r->ac, r->av);
}

// The destination of a copy: the given slot, or the first free one for 0; -1 for none.
static t_atom_long copy_destination(t_pattrstorage *x, t_atom_long argc, t_atom *argv, t_atom_long at) {
  const t_atom_long to = argc > at ? atom_getlong(argv + at) : 0;
  // No record can be made below slot 0, nor a slot past those a file holds.
  if (to < 0) return -1;
  if (!pattrstorage_storable_slot(x, to)) return -1;
  return to ? to : pattrstorage_firstfreeslot(x);
}

// Makes room for a copy into a used slot; 0 when the copy may go on.
static int copy_clear_destination(t_pattrstorage *x, t_atom_long to) {
  if (!is_used(x, to)) return 0;
  if (pattrstorage_islockedslot(x, to)) {
    object_error((t_object *)x, "cannot overwrite locked slot");
    return -1;
  }
  delete_reported(x, to);
  return 0;
}

static void copy_done(t_pattrstorage *x, t_atom_long to) {
  x->filedirty = 1;
  pattrwin_swin_addslot(x, to);
  object_notify(x, g_pv.slot_modified, NULL);
}

static void copy_local(t_pattrstorage *x, t_atom_long argc, t_atom *argv) {
  t_copyslots c = {atom_getlong(argv), copy_destination(x, argc, argv, 1)};
  if (c.to < 0) return;
  if (!is_used(x, c.from)) {
    object_error((t_object *)x, "invalid source slot specified");
    return;
  }
  if (c.to == c.from) return;
  if (copy_clear_destination(x, c.to) != 0) return;
  t_linklist *members = pattrstorage_getitemlist(x);
  if (members && linklist_getsize(members) > 0) {
    pattrstorage_items_each(x->itemlist, copy_record, &c);
    pattrstorage_usedslots_add(x, c.to);
  }
  if (x->slotnames) pattrstorage_slotname_set(x, c.to, pattrstorage_slotname_get(x, c.from));
  copy_done(x, c.to);
}

typedef struct {
  t_pattrstorage *x;
  t_copyslots slots;
} t_remotecopy;

// One item of the other storage: its record of the source slot goes to the client of this storage
// with the same long name.
static void copy_remote_record(t_pattritem *theirs, void *arg) {
  const t_remotecopy *c = (const t_remotecopy *)arg;
  if (theirs->children && linklist_getsize(theirs->children) > 0) return;
  t_pattritem *ours =
      pattrstorage_resolve_name_long(pattrstorage_getitemlist(c->x), theirs->longname->s_name, NULL);
  if (!ours) return;
  if (!ours->slotlist) ours->slotlist = linklist_new();
  t_pattrslot *r = pattrstorage_findslot(theirs, c->slots.from);
  if (r) pattrstorage_slot_write(ours, c->slots.to, r->ac, r->av);
}

static void copy_remote(t_pattrstorage *x, t_atom_long argc, t_atom *argv) {
  t_symbol *name = atom_getsym(argv);
  t_object *other = jpatcher_resolveobj(x->patcher, name, NULL);
  if (!other) {
    t_object *longname = NULL;
    if (hashtab_lookup(x->aliastab, name, &longname) == 0 && longname)
      other = jpatcher_resolveobj(x->patcher, (t_symbol *)longname, NULL);
  }
  if (!other) return;
  if (object_classname(other) != g_pattr.pattrstorage) {
    object_error((t_object *)x, "path does not refer to a pattrstorage");
    return;
  }
  t_remotecopy c = {x, {argc > 1 ? atom_getlong(argv + 1) : 0, copy_destination(x, argc, argv, 2)}};
  if (c.slots.to < 0 || !pattr_common_validate_method(other, g_pv.isusedslot)) return;
  if (!object_method(other, g_pv.isusedslot, (t_ptr_int)c.slots.from)) {
    object_error((t_object *)x, "invalid source slot in remote object specified");
    return;
  }
  // Copying a slot of this storage onto itself would only delete it.
  if (other == (t_object *)x && c.slots.to == c.slots.from) return;
  if (copy_clear_destination(x, c.slots.to) != 0) return;
  t_linklist *members = pattrstorage_getitemlist(x);
  if (!members || linklist_getsize(members) < 1 || !pattr_common_validate_method(other, g_pv.getitemlist))
    return;
  t_linklist *theirs = (t_linklist *)object_method(other, g_pv.getitemlist);
  if (!theirs) return;
  pattrstorage_items_each(theirs, copy_remote_record, &c);
  pattrstorage_usedslots_add(x, c.slots.to);
  t_symbol *slotname = pattr_common_validate_method(other, g_pv.slotname_get)
                           ? (t_symbol *)object_method(other, g_pv.slotname_get, (t_ptr_int)c.slots.from)
                           : NULL;
  if (slotname && slotname->s_name[0]) pattrstorage_slotname_set(x, c.slots.to, slotname);
  copy_done(x, c.slots.to);
}

void pattrstorage_copy(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv || !x->itemlist) return;
  if (argv->a_type == A_SYM) {
    if (atom_getsym(argv)->s_name[0]) copy_remote(x, argc, argv);
  } else if (argv->a_type == A_LONG || argv->a_type == A_FLOAT) {
    copy_local(x, argc, argv);
  }
}

// ---- Locks --------------------------------------------------------------------------------------

static void lock_slot(t_pattrstorage *x, t_atom_long slot, t_atom_long flag) {
  if (flag)
    x->usedslots[slot] |= PATTR_SLOT_LOCKED;
  else
    x->usedslots[slot] &= (t_uint8)~PATTR_SLOT_LOCKED;
  pattrwin_swin_slotname(x, slot, pattrstorage_slotname_get(x, slot), flag);
}

void pattrstorage_lock(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv) return;
  const t_atom_long slot = atom_getlong(argv);
  if (is_used(x, slot)) lock_slot(x, slot, argc > 1 ? atom_getlong(argv + 1) : 0);
}

void pattrstorage_lockall(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv) return;
  const t_atom_long flag = atom_getlong(argv);
  for (t_atom_long slot = 0; slot < pattrstorage_usedslots_size(x); ++slot)
    if (x->usedslots[slot]) lock_slot(x, slot, flag);
  pattrwin_swin_update(x, NULL);
}

// Outputs the selector followed by the used slots, or only those locked.
static void output_slots(t_pattrstorage *x, t_symbol *s, int lockedonly) {
  const t_atom_long len = pattrstorage_usedslots_size(x);
  t_atom_long n = 0;
  for (t_atom_long slot = 0; slot < len; ++slot)
    if (x->usedslots[slot] && (!lockedonly || (x->usedslots[slot] & PATTR_SLOT_LOCKED))) ++n;
  if (!n && !lockedonly) return;
  t_atom *av = n ? (t_atom *)sysmem_newptr(sizeof(t_atom) * (size_t)n) : NULL;
  if (n && !av) return;
  n = 0;
  for (t_atom_long slot = 0; slot < len; ++slot)
    if (x->usedslots[slot] && (!lockedonly || (x->usedslots[slot] & PATTR_SLOT_LOCKED)))
      atom_setlong(av + n++, slot);
  object_obex_dumpout(x, s, n, av);
  if (av) sysmem_freeptr(av);
}

void pattrstorage_getlockedslots(t_pattrstorage *x) { output_slots(x, g_pv.lockedslots, 1); }

static void getslotlist_now(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (pattrstorage_defer_while_loading(x, (method)getslotlist_now, NULL, 0, NULL)) return;
  output_slots(x, g_pv.slotlist, 0);
}

void pattrstorage_getslotlist(t_pattrstorage *x) { getslotlist_now(x, NULL, 0, NULL); }

// ---- Names --------------------------------------------------------------------------------------

// The atoms joined into one name: the first atom's text, then a space and the text of each further
// one (longs "%ld", floats "%.4f", symbols as they are, other atoms nothing). A name that would pass
// SLOTNAME_MAX characters is posted as too large and keeps what fitted before.
static t_symbol *symbol_fromargs(t_pattrstorage *x, t_atom_long argc, t_atom *argv) {
  char name[SLOTNAME_MAX + 1] = "";
  size_t len = 0;
  for (t_atom_long i = 0; i < argc; ++i) {
    char number[64];
    const char *text = NULL;
    if (argv[i].a_type == A_LONG) {
      snprintf(number, sizeof number, "%ld", (long)atom_getlong(argv + i));
      text = number;
    } else if (argv[i].a_type == A_FLOAT) {
      snprintf(number, sizeof number, "%.4f", (double)atom_getfloat(argv + i));
      text = number;
    } else if (argv[i].a_type == A_SYM) {
      text = atom_getsym(argv + i)->s_name;
    }
    if (!text) continue;
    const size_t piece = strlen(text) + (i ? 1 : 0);
    if (len + piece > SLOTNAME_MAX) {
      object_error((t_object *)x, "symbol too large, truncating.");
      // A first atom too long on its own keeps as much of it as fits.
      if (!i) {
        memcpy(name, text, SLOTNAME_MAX);
        name[SLOTNAME_MAX] = 0;
      }
      break;
    }
    if (i) name[len++] = ' ';
    memcpy(name + len, text, strlen(text) + 1);
    len += strlen(text);
  }
  return gensym(name);
}

void pattrstorage_slotname(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv) return;
  const t_atom_long slot = atom_getlong(argv);
  if (slot < 0) return;
  pattrstorage_slotname_set(x, slot, argc > 1 ? symbol_fromargs(x, argc - 1, argv + 1) : g_pattr.empty);
}

void pattrstorage_getslotname(t_pattrstorage *x, t_atom_long slot) {
  if (slot < 0) return;
  const int empty = x->usedslots && slot < pattrstorage_usedslots_size(x) && !x->usedslots[slot];
  t_symbol *name = pattrstorage_slotname_get(x, slot), *shown = g_pv.undefined;
  if (name && name != g_pattr.empty) {
    shown = name;
    if (empty) {
      const size_t n = strlen(name->s_name) + 3;
      char *text = (char *)sysmem_newptr(n);
      if (!text) return;
      snprintf(text, n, "(%s)", name->s_name);
      shown = gensym(text);
      sysmem_freeptr(text);
    }
  } else if (name && !empty) {
    shown = g_pv.unnamed;
  }
  t_atom av[2];
  atom_setlong(av, slot);
  atom_setsym(av + 1, shown);
  object_obex_dumpout(x, g_pv.slotname, 2, av);
}

void pattrstorage_getslotnamelist(t_pattrstorage *x, t_atom_long usedonly) {
  if (!x->usedslots || !x->slotnames) return;
  for (t_atom_long slot = 0; slot < pattrstorage_usedslots_size(x); ++slot)
    if (!usedonly || x->usedslots[slot]) pattrstorage_getslotname(x, slot);
  t_atom a;
  atom_setsym(&a, g_pv.done);
  object_obex_dumpout(x, g_pv.slotname, 1, &a);
}

// ---- Direct calls -------------------------------------------------------------------------------

t_ptr_int pattrstorage_isusedslot(t_pattrstorage *x, t_atom_long slot) {
  return is_used(x, slot) ? x->usedslots[slot] : 0;
}

t_ptr_int pattrstorage_usedslotlist(t_pattrstorage *x, t_atom_long *count, t_atom **atoms) {
  if (!count || !atoms) return -1;
  *count = 0;
  const t_atom_long len = pattrstorage_usedslots_size(x);
  t_atom_long n = 0;
  for (t_atom_long slot = 0; slot < len; ++slot) n += x->usedslots[slot] != 0;
  if (!n) return -1;
  t_atom *av = (t_atom *)sysmem_newptr(sizeof(t_atom) * (size_t)n);
  if (!av) return -4;
  n = 0;
  for (t_atom_long slot = 0; slot < len; ++slot)
    if (x->usedslots[slot]) atom_setlong(av + n++, slot);
  *count = n;
  *atoms = av;
  return 0;
}
