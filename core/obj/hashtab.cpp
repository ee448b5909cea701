// The hash table: an odd number of slots, each a linked list of entry objects made on first use.
//
// The table owns its entries: removing or clearing always frees the entry objects themselves;
// the table and entry flags decide only what happens to the values.
#include "obj/hashtab_internal.h"

#include <stdarg.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "obj/class_internal.h"
#include "obj/linklist_internal.h"
#include "obj/mess_internal.h"
#include "yol/commonsyms.h"
#include "yol/ext_obj.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

YOL_BEGIN_C

t_class *g_hashtab_class = nullptr;
t_class *g_hashtab_entry_class = nullptr;

YOL_END_C

namespace {

constexpr t_int32 kNotOwned = CONTAINER_FLAG_REF | CONTAINER_FLAG_DATA;
constexpr t_int32 kNoMessages = CONTAINER_FLAG_DATA | CONTAINER_FLAG_MEMORY;
constexpr int kMaxMethodArgs = 15;

std::atomic<t_hashtab_notifyfn> g_notify{nullptr};

void notify(t_hashtab *x, t_symbol *msg, void *data) {
  t_hashtab_notifyfn fn = g_notify.load(std::memory_order_acquire);
  if (fn) fn(&x->ob, msg, data);
}

bool usable(const t_hashtab *x) { return x && x->slots; }

// A small table's slots start out as this shared row of empty slots, never written: the table gets
// a row of its own with its first entry (most tables, the extension table of every object among
// them, stay empty or nearly so).
//
// A table's own row holds, after its slots, the words of the mutexes its slot lists lock with,
// each made with the first slot list that needs it (null before): one mutex for a table of up to
// eight slots (an object's extension table, most of the tables there are), else eight, slot i
// locking with mutex i modulo 8. A mutex of its own for every used slot cost more than the slot's
// entries (most slots hold one); eight spread a larger table's threads as well as its slots did.
// Slot lists are never locked two at a time, so a shared mutex serialises calls on the slots that
// share it but never waits on itself.
constexpr t_atom_long kSharedSlots = 64;
t_linklist *const s_noslots[kSharedSlots] = {};

inline t_linklist **shared_slots() { return const_cast<t_linklist **>(s_noslots); }

t_linklist **slots_of(const t_hashtab *x) { return __atomic_load_n(&x->slots, __ATOMIC_ACQUIRE); }

constexpr t_atom_long kLockStripes = 8;
inline t_atom_long stripes_of(t_atom_long slotcount) { return slotcount > kLockStripes ? kLockStripes : 1; }

// A new row of its own for the table: the slots and the lock words, all null; null without memory.
t_linklist **new_row(t_atom_long slotcount) {
  return static_cast<t_linklist **>(sysmem_newptrclear(static_cast<t_ptr_size>(slotcount + stripes_of(slotcount)) *
                                                       sizeof(t_linklist *)));
}

// The word of the mutex that slot i of a table's own row locks with.
inline t_systhread_mutex *lock_word(t_linklist **row, t_atom_long slotcount, t_ptr_uint i) {
  return reinterpret_cast<t_systhread_mutex *>(row + slotcount) + i % static_cast<t_ptr_uint>(stripes_of(slotcount));
}

// The mutex slot i of a table's own row locks with, made when missing; null without memory.
t_systhread_mutex row_lock(t_linklist **row, t_atom_long slotcount, t_ptr_uint i) {
  t_systhread_mutex *word = lock_word(row, slotcount, i);
  t_systhread_mutex m = __atomic_load_n(word, __ATOMIC_ACQUIRE);
  if (m) return m;
  t_systhread_mutex made = nullptr;
  if (systhread_mutex_new(&made, SYSTHREAD_MUTEX_NORMAL) != 0) return nullptr;
  if (__atomic_compare_exchange_n(word, &m, made, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) return made;
  systhread_mutex_free(made);  // another thread made it first
  return m;
}

// Frees a table's own row and its mutexes once the slot lists are gone. A list that stayed because
// a walk of it was in progress (a table freed from inside its own walk) keeps its mutex: that walk
// still locks it.
void free_row(t_linklist **row, t_atom_long slotcount) {
  if (!row || row == shared_slots()) return;
  bool stayed = false;
  for (t_atom_long i = 0; i < slotcount && !stayed; ++i) stayed = row[i] != nullptr;
  if (!stayed)
    for (t_atom_long k = 0; k < stripes_of(slotcount); ++k)
      if (t_systhread_mutex m = *lock_word(row, slotcount, static_cast<t_ptr_uint>(k))) systhread_mutex_free(m);
  sysmem_freeptr(row);
}

t_linklist *slot_of(const t_hashtab *x, const t_symbol *key) {
  t_ptr_uint i = reinterpret_cast<t_ptr_uint>(key) % static_cast<t_ptr_uint>(x->slotcount);
  return __atomic_load_n(&slots_of(x)[i], __ATOMIC_ACQUIRE);
}

// The table's own row of slots, made when it still has the shared one; null without memory.
t_linklist **own_slots(t_hashtab *x) {
  t_linklist **row = slots_of(x);
  if (row != shared_slots()) return row;
  t_linklist **made = new_row(x->slotcount);
  if (!made) return nullptr;
  if (__atomic_compare_exchange_n(&x->slots, &row, made, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) return made;
  sysmem_freeptr(made);  // another thread made it first
  return row;
}

// The slot list of a key, made (readonly when the table is) when missing; null without memory.
// *made_here: whether this call made it (then it was empty a moment ago).
t_linklist *slot_make(t_hashtab *x, const t_symbol *key, bool *made_here) {
  *made_here = false;
  t_ptr_uint i = reinterpret_cast<t_ptr_uint>(key) % static_cast<t_ptr_uint>(x->slotcount);
  t_linklist *list = __atomic_load_n(&slots_of(x)[i], __ATOMIC_ACQUIRE);
  if (list) return list;
  t_linklist **row = own_slots(x);
  if (!row) return nullptr;
  t_linklist *made = linklist_new_lent(row_lock(row, x->slotcount, i));
  if (!made) return nullptr;
  if (x->readonly) linklist_readonly(made, 1);
  t_linklist *expected = nullptr;
  if (__atomic_compare_exchange_n(&row[i], &expected, made, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
    *made_here = true;
    return made;
  }
  linklist_chuck_lent(made);  // another thread made it first
  return expected;
}

// The node of the key's entry in a slot list (lock held), or null.
t_llelem *find_node(t_linklist *list, const t_symbol *key) {
  for (t_llelem *e = list->head; e; e = e->next)
    if (static_cast<t_hashtab_entry *>(e->thing)->key == key) return e;
  return nullptr;
}

using Locked = LinklistLock;

// Frees an old value replaced by a store.
void free_replaced(t_atom_long flags, t_object *old, t_object *val) {
  if (!old || old == val || (flags & kNotOwned)) return;
  if (flags & CONTAINER_FLAG_MEMORY)
    sysmem_freeptr(old);
  else if (hashtab_isobject(old))
    object_free(old);
}

t_yol_err store(t_hashtab *x, t_symbol *key, t_object *val, t_atom_long flags, bool safe) {
  if (!usable(x)) return -1;
  bool fresh = false;
  t_linklist *list = slot_make(x, key, &fresh);
  if (!list) return -1;
  t_hashtab_entry *entry = nullptr;
  t_llelem *node = nullptr;
  // A slot list this call has just made was empty: its first search would find nothing, so the
  // entry is made first and the one search, under the lock, comes before appending it.
  for (bool search = !fresh;; search = true) {
    if (search) {
      Locked l(list);
      t_llelem *found = find_node(list, key);
      if (found) {
        auto *e = static_cast<t_hashtab_entry *>(found->thing);
        t_object *old = e->value;
        t_atom_long both = x->flags | e->flags;
        e->value = val;
        if (!safe) e->flags = static_cast<t_int32>(flags);
        t_atom_long silent = (x->flags | e->flags) & CONTAINER_FLAG_SILENT;
        l.release();
        if (entry) {
          // Another thread added the key meanwhile: the spare entry goes.
          sysmem_freeptr(node);
          entry->value = nullptr;
          freeobject(&entry->ob);
        }
        if (!safe) free_replaced(both, old, val);
        if (!silent) notify(x, _sym_hashtab_entry_new, key);
        return 0;
      }
      if (entry) {
        linklist_appendelem(list, node);
        l.release();
        if (!((x->flags | entry->flags) & CONTAINER_FLAG_SILENT)) notify(x, _sym_hashtab_entry_new, key);
        return 0;
      }
      l.release();
    }
    // A new key: the entry and its node are made without the lock, then the slot is searched again.
    entry = static_cast<t_hashtab_entry *>(object_alloc(g_hashtab_entry_class));
    if (!entry) return -1;
    entry->key = key;
    entry->value = val;
    entry->flags = safe ? 0 : static_cast<t_int32>(flags);
    entry->owner = x;
    node = linklist_newelem(entry);
    if (!node) {
      entry->value = nullptr;
      freeobject(&entry->ob);
      return -1;
    }
  }
}

// Removes the key's entry; chuck: the value is kept.
t_yol_err remove_key(t_hashtab *x, t_symbol *key, bool chuck) {
  if (!usable(x)) return -1;
  t_linklist *list = slot_of(x, key);
  if (!list) return -1;
  t_hashtab_entry *entry;
  {
    Locked l(list);
    t_llelem *node = find_node(list, key);
    if (!node) return -1;
    entry = static_cast<t_hashtab_entry *>(node->thing);
    linklist_unlink(list, node);
    sysmem_freeptr(node);
  }
  t_atom_long both = x->flags | entry->flags;
  if (chuck || (both & kNotOwned)) entry->value = nullptr;
  freeobject(&entry->ob);
  if (!(both & CONTAINER_FLAG_SILENT)) notify(x, _sym_hashtab_entry_free, key);
  return 0;
}

// Empties every slot list, freeing the entries (and by them the values). Lists go too, except
// one being walked at the moment, which stays (empty) in its slot.
void free_slots(t_hashtab *x) {
  for (t_atom_long i = 0; i < x->slotcount; ++i) {
    t_linklist *list = x->slots[i];
    if (!list) continue;
    short busy = 0;
    t_llelem *e = linklist_detachall(list, &busy);
    if (!busy) {
      x->slots[i] = nullptr;
      linklist_chuck_lent(list);
    }
    while (e) {
      t_llelem *next = e->next;
      auto *entry = static_cast<t_hashtab_entry *>(e->thing);
      sysmem_freeptr(e);
      if (entry) freeobject(&entry->ob);
      e = next;
    }
  }
}

struct MethodArgs {
  void *w[kMaxMethodArgs];
};

#if defined(__clang__) || defined(__GNUC__)
__attribute__((no_sanitize_address))
#endif
void read_args(va_list ap, MethodArgs *a) {
  for (auto &w : a->w) w = va_arg(ap, void *);
}

void *forward(t_hashtab_entry *e, t_symbol *s, const MethodArgs &a) {
  t_atom_long both = e->flags | (e->owner ? e->owner->flags : 0);
  if ((both & kNoMessages) || !hashtab_isobject(e->value)) return nullptr;
  return object_method(e->value, s, a.w[0], a.w[1], a.w[2], a.w[3], a.w[4], a.w[5], a.w[6], a.w[7], a.w[8],
                       a.w[9], a.w[10], a.w[11], a.w[12], a.w[13], a.w[14]);
}

struct MethodAll {
  t_symbol *s;
  MethodArgs args;
};

t_ptr_int methodall_one(void *entry, void *arg) {
  auto *m = static_cast<MethodAll *>(arg);
  forward(static_cast<t_hashtab_entry *>(entry), m->s, m->args);
  return 0;
}

struct FunCall {
  t_hashtab_funfn fn;
  void *arg;
};

t_ptr_int objfun_one(void *entry, void *arg) {
  auto *f = static_cast<FunCall *>(arg);
  hashtab_entry_objfun(static_cast<t_hashtab_entry *>(entry), f->fn, f->arg);
  return 0;
}

void walk(t_hashtab *x, t_llfunfn fn, void *arg) {
  for (t_atom_long i = 0; i < x->slotcount; ++i) {
    t_linklist *list = __atomic_load_n(&slots_of(x)[i], __ATOMIC_ACQUIRE);
    if (list) linklist_funall(list, fn, arg);
  }
}

// Appends the entries of every key of x to the list.
void collect(t_hashtab *x, t_linklist *out) {
  if (!usable(x)) return;
  t_atom_long kc = 0;
  t_symbol **kv = nullptr;
  hashtab_getkeys(x, &kc, &kv);
  for (t_atom_long i = 0; i < kc; ++i) {
    t_hashtab_entry *e = nullptr;
    if (hashtab_lookupentry(x, kv[i], &e) == 0) linklist_append(out, e);
  }
  if (kv) sysmem_freeptr(kv);
}

t_yol_err sorted_walk(t_hashtab *x, t_hashtab *y, t_hashtab_funfn fn, void *arg, t_hashtab_cmpfn cmp) {
  if (!x || !fn) return -1;
  t_linklist *all = linklist_new();
  if (!all) return -1;
  collect(x, all);
  if (y) collect(y, all);
  if (cmp) linklist_sort(all, cmp);
  linklist_funall(all, fn, arg);
  linklist_chuck(all);
  return 0;
}

// A function as a method entry's function (entries reach them through typed calls).
template <typename F>
method as_method(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}

}  // namespace

YOL_BEGIN_C

short hashtab_isobject(const void *p) {
  auto u = reinterpret_cast<t_ptr_uint>(p);
  if (u < 4096 || (u & (alignof(void *) - 1))) return 0;
  return static_cast<const t_object *>(p)->o_magic == OB_MAGIC ? 1 : 0;
}

t_hashtab_notifyfn hashtab_setnotify(t_hashtab_notifyfn fn) {
  return g_notify.exchange(fn, std::memory_order_acq_rel);
}

// ---- creation and lifetime ------------------------------------------------------------------------

t_hashtab *hashtab_new(t_atom_long slotcount) { return hashtab_new_extra(slotcount, 0); }

t_hashtab *hashtab_new_extra(t_atom_long slotcount, t_ptr_size extra) {
  hashtab_init();
  if (slotcount < 1) slotcount = HASHTAB_DEFAULT_SLOTS;
  if (!(slotcount & 1)) ++slotcount;
  auto *x = static_cast<t_hashtab *>(object_alloc_sized(g_hashtab_class, sizeof(t_hashtab) + extra));
  if (!x) return nullptr;
  if (extra) std::memset(x + 1, 0, extra);
  // The class leaves instances uncleared.
  x->slotcount = static_cast<t_int32>(slotcount);
  x->readonly = 0;
  x->flags = 0;
  x->mobex = nullptr;
  if (slotcount <= kSharedSlots) {
    x->slots = shared_slots();
    return x;
  }
  x->slots = new_row(slotcount);
  if (!x->slots) {
    x->flags = CONTAINER_FLAG_SILENT;  // a half-made table announces nothing
    freeobject(&x->ob);
    return nullptr;
  }
  return x;
}

void hashtab_free(t_hashtab *x) {
  if (!x) return;
  if (x->slots) {
    free_slots(x);
    free_row(x->slots, x->slotcount);
    x->slots = nullptr;
  }
  if (!(x->flags & CONTAINER_FLAG_SILENT)) notify(x, _sym_hashtab_free, nullptr);
}

t_yol_err hashtab_chuck(t_hashtab *x) {
  if (!usable(x)) return -1;
  for (t_atom_long i = 0; i < x->slotcount; ++i) {
    t_linklist *list = x->slots[i];
    if (!list) continue;
    Locked l(list);
    for (t_llelem *e = list->head; e; e = e->next) static_cast<t_hashtab_entry *>(e->thing)->value = nullptr;
  }
  if (!(x->flags & CONTAINER_FLAG_SILENT)) notify(x, _sym_hashtab_free, nullptr);
  object_free(&x->ob);
  return 0;
}

t_yol_err hashtab_clear(t_hashtab *x) {
  if (!usable(x)) return -1;
  free_slots(x);
  if (!(x->flags & CONTAINER_FLAG_SILENT)) notify(x, _sym_hashtab_free, nullptr);
  return 0;
}

// ---- storing and finding --------------------------------------------------------------------------

t_yol_err hashtab_store(t_hashtab *x, t_symbol *key, t_object *val) { return store(x, key, val, 0, false); }

t_yol_err hashtab_storeflags(t_hashtab *x, t_symbol *key, t_object *val, t_atom_long flags) {
  return store(x, key, val, flags, false);
}

t_yol_err hashtab_store_safe(t_hashtab *x, t_symbol *key, t_object *val) {
  return store(x, key, val, 0, true);
}

t_yol_err hashtab_lookup(t_hashtab *x, t_symbol *key, t_object **val) {
  if (!val) return -1;
  *val = nullptr;
  if (!usable(x)) return -1;
  t_linklist *list = slot_of(x, key);
  if (!list) return -1;
  Locked l(list);
  t_llelem *node = find_node(list, key);
  if (!node) return -1;
  *val = static_cast<t_hashtab_entry *>(node->thing)->value;
  return 0;
}

t_yol_err hashtab_lookupentry(t_hashtab *x, t_symbol *key, t_hashtab_entry **entry) {
  if (!entry) return -1;
  *entry = nullptr;
  if (!usable(x)) return -1;
  t_linklist *list = slot_of(x, key);
  if (!list) return -1;
  Locked l(list);
  t_llelem *node = find_node(list, key);
  if (!node) return -1;
  *entry = static_cast<t_hashtab_entry *>(node->thing);
  return 0;
}

t_yol_err hashtab_lookupflags(t_hashtab *x, t_symbol *key, t_object **val, t_atom_long *flags) {
  if (val) *val = nullptr;
  if (flags) *flags = 0;
  if (!val || !flags || !usable(x)) return -1;
  t_linklist *list = slot_of(x, key);
  if (!list) return -1;
  Locked l(list);
  t_llelem *node = find_node(list, key);
  if (!node) return -1;
  auto *e = static_cast<t_hashtab_entry *>(node->thing);
  *val = e->value;
  *flags = e->flags;
  return 0;
}

t_yol_err hashtab_delete(t_hashtab *x, t_symbol *key) { return remove_key(x, key, false); }

t_yol_err hashtab_chuckkey(t_hashtab *x, t_symbol *key) { return remove_key(x, key, true); }

t_atom_long hashtab_getsize(t_hashtab *x) {
  if (!usable(x)) return 0;
  t_atom_long n = 0;
  for (t_atom_long i = 0; i < x->slotcount; ++i) n += linklist_getsize(x->slots[i]);
  return n;
}

t_yol_err hashtab_getkeys(t_hashtab *x, t_atom_long *kc, t_symbol ***kv) {
  if (!kc || !kv) return YOL_ERR_INVALID_PTR;
  t_atom_long n = hashtab_getsize(x);
  void **entries =
      n > 0 ? static_cast<void **>(sysmem_newptr(static_cast<t_ptr_size>(n) * sizeof(void *))) : nullptr;
  if (!entries) {
    *kc = 0;
    *kv = nullptr;
    return 0;
  }
  t_atom_long capacity;
  t_symbol **keys;
  if (*kc > 0 && *kv) {
    capacity = *kc;
    keys = *kv;
  } else {
    capacity = n;
    keys = static_cast<t_symbol **>(sysmem_newptr(static_cast<t_ptr_size>(n) * sizeof(t_symbol *)));
    if (!keys) {
      sysmem_freeptr(entries);
      *kc = 0;
      *kv = nullptr;
      return 0;
    }
  }
  t_atom_long written = 0;
  for (t_atom_long i = 0; i < x->slotcount && written < capacity; ++i) {
    t_linklist *list = x->slots[i];
    if (!list) continue;
    t_atom_long m = linklist_makearray(list, entries, n);
    for (t_atom_long j = 0; j < m && written < capacity; ++j)
      keys[written++] = static_cast<t_hashtab_entry *>(entries[j])->key;
  }
  sysmem_freeptr(entries);
  *kc = written;
  *kv = keys;
  return 0;
}

t_yol_err hashtab_findfirst(t_hashtab *x, void **o, t_hashtab_cmpfn test, void *arg) {
  if (!o) return -1;
  *o = nullptr;
  if (!usable(x) || !test) return -1;
  // The test runs outside the slot's lock, as the walks' callbacks do: it may look into the table.
  struct Find {
    t_hashtab_cmpfn test;
    void *arg;
    void *found;
  } f{test, arg, nullptr};
  for (t_atom_long i = 0; i < x->slotcount; ++i) {
    t_linklist *list = __atomic_load_n(&slots_of(x)[i], __ATOMIC_ACQUIRE);
    if (!list) continue;
    const t_atom_long hit = linklist_funall_break(
        list,
        [](void *entry, void *find) -> t_ptr_int {
          auto *q = static_cast<Find *>(find);
          t_object *value = static_cast<t_hashtab_entry *>(entry)->value;
          if (!q->test(value, q->arg)) return 0;
          q->found = value;
          return 1;
        },
        &f);
    if (hit) {
      *o = f.found;
      return 0;
    }
  }
  return -1;
}

// ---- walks ----------------------------------------------------------------------------------------

t_yol_err hashtab_funall(t_hashtab *x, t_hashtab_funfn fn, void *arg) {
  if (!usable(x) || !fn) return 0;
  walk(x, fn, arg);
  return 0;
}

t_yol_err hashtab_objfunall(t_hashtab *x, t_hashtab_funfn fn, void *arg) {
  if (!usable(x) || !fn) return 0;
  FunCall f{fn, arg};
  walk(x, objfun_one, &f);
  return 0;
}

t_yol_err hashtab_methodall(t_hashtab *x, t_symbol *s, ...) {
  if (!usable(x)) return 0;
  MethodAll m;
  m.s = s;
  va_list ap;
  va_start(ap, s);
  read_args(ap, &m.args);
  va_end(ap);
  walk(x, methodall_one, &m);
  return 0;
}

t_yol_err hashtab_funall_sorted(t_hashtab *x, t_hashtab_funfn fn, void *arg, t_hashtab_cmpfn cmp) {
  return sorted_walk(x, nullptr, fn, arg, cmp);
}

t_yol_err hashtab_merge_funall_sorted(t_hashtab *x, t_hashtab *y, t_hashtab_funfn fn, void *arg,
                                      t_hashtab_cmpfn cmp) {
  return sorted_walk(x, y, fn, arg, cmp);
}

// ---- flags and modes ------------------------------------------------------------------------------

t_yol_err hashtab_flags(t_hashtab *x, t_atom_long flags) {
  if (!x) return -1;
  x->flags = static_cast<t_int32>(flags);
  return 0;
}

t_atom_long hashtab_getflags(t_hashtab *x) { return x ? x->flags : 0; }

t_yol_err hashtab_keyflags(t_hashtab *x, t_symbol *key, t_atom_long flags) {
  if (!usable(x)) return -1;
  t_linklist *list = slot_of(x, key);
  if (!list) return -1;
  Locked l(list);
  t_llelem *node = find_node(list, key);
  if (!node) return -1;
  static_cast<t_hashtab_entry *>(node->thing)->flags = static_cast<t_int32>(flags);
  if (flags & kNotOwned) node->flags = static_cast<t_int32>(flags);
  return 0;
}

t_atom_long hashtab_getkeyflags(t_hashtab *x, t_symbol *key) {
  if (!usable(x)) return 0;
  t_linklist *list = slot_of(x, key);
  if (!list) return 0;
  Locked l(list);
  t_llelem *node = find_node(list, key);
  return node ? static_cast<t_hashtab_entry *>(node->thing)->flags : 0;
}

t_yol_err hashtab_readonly(t_hashtab *x, t_atom_long readonly) {
  if (!usable(x)) return -1;
  x->readonly = readonly ? 1 : 0;
  for (t_atom_long i = 0; i < x->slotcount; ++i)
    if (x->slots[i]) linklist_readonly(x->slots[i], x->readonly);
  return 0;
}

t_yol_err hashtab_print(t_hashtab *x) {
  if (!usable(x)) return -1;
  t_atom_long total = 0, used = 0, most = 0;
  for (t_atom_long i = 0; i < x->slotcount; ++i) {
    t_linklist *list = x->slots[i];
    if (!list) continue;
    t_atom_long n = linklist_getsize(list);
    post("slot[%d] contains %d entries", static_cast<int>(i), static_cast<int>(n));
    total += n;
    ++used;
    if (n > most) most = n;
  }
  post("total size is %d entries", static_cast<int>(total));
  post("using %d out of %d slots", static_cast<int>(used), static_cast<int>(x->slotcount));
  post("average entries per non-empty slot is %f", used ? static_cast<double>(total) / used : 0.0);
  post("maximum entries in a slot is %d", static_cast<int>(most));
  return 0;
}

// ---- entries --------------------------------------------------------------------------------------

t_atom_long entry_symcompare(t_hashtab_entry *x, t_symbol *key) { return x && key && x->key == key ? 1 : 0; }

void *hashtab_entry_forward(t_hashtab_entry *x, t_symbol *s, ...) {
  if (!x) return nullptr;
  MethodArgs a;
  va_list ap;
  va_start(ap, s);
  read_args(ap, &a);
  va_end(ap);
  return forward(x, s, a);
}

void hashtab_entry_objfun(t_hashtab_entry *x, t_hashtab_funfn fn, void *arg) {
  if (x && fn && hashtab_isobject(x->value)) fn(x->value, arg);
}

void hashtab_entry_free(t_hashtab_entry *x) {
  if (!x) return;
  t_object *v = x->value;
  t_atom_long both = x->flags | (x->owner ? x->owner->flags : 0);
  if (v && !(both & kNotOwned)) {
    if (both & CONTAINER_FLAG_MEMORY)
      sysmem_freeptr(v);
    else if (hashtab_isobject(v))
      freeobject(v);
  }
  x->owner = nullptr;
  x->value = nullptr;
  x->flags = 0;
}

// ---- the classes ----------------------------------------------------------------------------------

static t_atom_long hashtab_class_hashtab(t_hashtab *) { return 1; }

static void hashtab_makeclasses() {
  t_class *e = class_new("hashtab_entry", nullptr, as_method(hashtab_entry_free), sizeof(t_hashtab_entry),
                         nullptr, 0);
  t_class *c = class_new("hashtab", as_method(hashtab_new), as_method(hashtab_free), sizeof(t_hashtab),
                         nullptr, A_DEFLONG, 0);
  if (!e || !c) return;
  class_addmethod(e, as_method(hashtab_entry_forward), "forward", A_CANT, 0);
  class_addmethod(e, as_method(hashtab_entry_objfun), "objfun", A_CANT, 0);
  e->c_flags |= CLASS_FLAG_NO_ZERO;
  struct {
    const char *selector;
    method fn;
  } const methods[] = {
      {"class_hashtab", as_method(hashtab_class_hashtab)},
      {"store", as_method(hashtab_store)},
      {"lookup", as_method(hashtab_lookup)},
      {"delete", as_method(hashtab_delete)},
      {"clear", as_method(hashtab_clear)},
      {"chuckkey", as_method(hashtab_chuckkey)},
      {"chuck", as_method(hashtab_chuck)},
      {"getsize", as_method(hashtab_getsize)},
      {"print", as_method(hashtab_print)},
      {"findfirst", as_method(hashtab_findfirst)},
      {"methodall", as_method(hashtab_methodall)},
      {"funall", as_method(hashtab_funall)},
      {"objfunall", as_method(hashtab_objfunall)},
      {"getkeys", as_method(hashtab_getkeys)},
      {"readonly", as_method(hashtab_readonly)},
      {"flags", as_method(hashtab_flags)},
      {"getflags", as_method(hashtab_getflags)},
      {"storeflags", as_method(hashtab_storeflags)},
      {"lookupflags", as_method(hashtab_lookupflags)},
      {"lookupentry", as_method(hashtab_lookupentry)},
      {"keyflags", as_method(hashtab_keyflags)},
      {"getkeyflags", as_method(hashtab_getkeyflags)},
  };
  for (const auto &m : methods) class_addmethod(c, m.fn, m.selector, A_CANT, 0);
  c->c_flags |= CLASS_FLAG_NO_ZERO;
  // Both are registered in "nobox" when the class namespace table is made (it needs them).
  g_hashtab_entry_class = e;
  g_hashtab_class = c;
}

void hashtab_init(void) {
  static std::once_flag once;
  std::call_once(once, hashtab_makeclasses);
}

YOL_END_C
