// The index map: an array of entries in position order beside a hash table from row reference to
// entry, both kept in step under the map's mutex.
#include "yol/indexmap.h"

#include <cstring>
#include <vector>

#include "yol/ext_class.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_sysmem.h"

namespace {

t_class *s_indexmap_class = nullptr;

class Locked {
 public:
  explicit Locked(t_indexmap *x) : m_(x->lock) { systhread_mutex_lock(m_); }
  ~Locked() { systhread_mutex_unlock(m_); }
  Locked(const Locked &) = delete;
  Locked &operator=(const Locked &) = delete;

 private:
  t_systhread_mutex m_;
};

t_symbol *key(void *data) { return static_cast<t_symbol *>(data); }

t_indexmap_entry *lookup(t_indexmap *x, void *data, t_yol_err *err) {
  t_object *e = nullptr;
  *err = hashtab_lookup(x->lookup, key(data), &e);
  return *err ? nullptr : reinterpret_cast<t_indexmap_entry *>(e);
}

// A new lookup table and entry array of the first capacity; false without memory.
bool start(t_indexmap *x) {
  x->lookup = hashtab_new(INDEXMAP_SLOTS);
  if (x->lookup) hashtab_flags(x->lookup, CONTAINER_FLAG_DATA | CONTAINER_FLAG_SILENT);
  x->entries = static_cast<t_indexmap_entry **>(sysmem_newptrclear(INDEXMAP_STEP * sizeof(t_indexmap_entry *)));
  x->capacity = x->entries ? INDEXMAP_STEP : 0;
  x->count = 0;
  return x->lookup && x->entries;
}

void release(t_indexmap *x) {
  for (t_atom_long i = 0; i < x->count; ++i) sysmem_freeptr(x->entries[i]);
  if (x->lookup) object_free(x->lookup);
  sysmem_freeptr(x->entries);
  x->lookup = nullptr;
  x->entries = nullptr;
  x->capacity = x->count = 0;
}

void renumber(t_indexmap *x, t_atom_long from) {
  for (t_atom_long i = from; i < x->count; ++i) x->entries[i]->index = i;
}

// Takes the entry at the position out of the array (not out of the table).
void remove_at(t_indexmap *x, t_atom_long index) {
  std::memmove(x->entries + index, x->entries + index + 1,
               static_cast<size_t>(x->count - index - 1) * sizeof(t_indexmap_entry *));
  x->count--;
  x->entries[x->count] = nullptr;
  renumber(x, index);
}

// Puts the entry into the array at the position (the array has room for it).
void insert_at(t_indexmap *x, t_indexmap_entry *e, t_atom_long index) {
  std::memmove(x->entries + index + 1, x->entries + index,
               static_cast<size_t>(x->count - index) * sizeof(t_indexmap_entry *));
  x->entries[index] = e;
  x->count++;
  renumber(x, index);
}

// Rows whose pointer lost its table entry (a pointer appended twice whose newer row went) get it
// back: the last such row in position order.
void relink(t_indexmap *x) {
  for (t_atom_long i = x->count - 1; i >= 0; --i) {
    t_indexmap_entry *e = x->entries[i];
    t_yol_err err;
    if (!lookup(x, e->data, &err)) hashtab_store(x->lookup, key(e->data), reinterpret_cast<t_object *>(e));
  }
}

// Sweeps the marked entries out in one pass.
void sweep(t_indexmap *x) {
  t_atom_long w = 0;
  bool unkeyed = false;
  for (t_atom_long i = 0; i < x->count; ++i) {
    t_indexmap_entry *e = x->entries[i];
    if (e->mark) {
      // A pointer appended twice has only its newer row in the table.
      t_yol_err err;
      if (lookup(x, e->data, &err) == e) {
        hashtab_chuckkey(x->lookup, key(e->data));
        unkeyed = true;
      }
      sysmem_freeptr(e);
    } else {
      e->index = w;
      x->entries[w++] = e;
    }
  }
  for (t_atom_long i = w; i < x->count; ++i) x->entries[i] = nullptr;
  x->count = w;
  if (unkeyed) relink(x);
}

void delete_entry(t_indexmap *x, t_indexmap_entry *e) {
  hashtab_chuckkey(x->lookup, key(e->data));
  remove_at(x, e->index);
  void *data = e->data;
  sysmem_freeptr(e);
  // An older row of the same pointer takes the table entry over.
  for (t_atom_long i = x->count - 1; i >= 0; --i)
    if (x->entries[i]->data == data) {
      hashtab_store(x->lookup, key(data), reinterpret_cast<t_object *>(x->entries[i]));
      break;
    }
}

}  // namespace

YOL_BEGIN_C

void indexmap_initclass(void) {
  if (s_indexmap_class) return;
  s_indexmap_class = class_new("indexmap", yol_method(indexmap_new), yol_method(indexmap_free),
                               sizeof(t_indexmap), nullptr, 0);
}

t_indexmap *indexmap_new(void) {
  if (!s_indexmap_class) indexmap_initclass();
  auto *x = static_cast<t_indexmap *>(object_alloc(s_indexmap_class));
  if (!x) return nullptr;
  x->lock = nullptr;
  // Recursive, so that a comparison that reads the map waits for nobody.
  systhread_mutex_new(&x->lock, SYSTHREAD_MUTEX_RECURSIVE);
  if (!start(x) || !x->lock) {
    error("indexmap: out of memory");
    object_free(x);
    return nullptr;
  }
  return x;
}

void indexmap_free(t_indexmap *x) {
  if (!x) return;
  release(x);
  if (x->lock) systhread_mutex_free(x->lock);
  x->lock = nullptr;
}

void indexmap_clear(t_indexmap *x) {
  if (!x) return;
  Locked l(x);
  release(x);
  if (!start(x)) error("indexmap: out of memory");
}

void indexmap_append(t_indexmap *x, void *data) {
  if (!x) return;
  Locked l(x);
  if (x->count >= x->capacity) {
    const t_atom_long capacity = x->capacity + INDEXMAP_STEP;
    auto *grown = static_cast<t_indexmap_entry **>(
        sysmem_resizeptrclear(x->entries, static_cast<t_ptr_size>(capacity) * sizeof(t_indexmap_entry *)));
    if (!grown) {
      error("indexmap: out of memory");
      return;
    }
    x->entries = grown;
    x->capacity = capacity;
  }
  auto *e = static_cast<t_indexmap_entry *>(sysmem_newptrclear(sizeof(t_indexmap_entry)));
  if (!e) {
    error("indexmap: out of memory");
    return;
  }
  e->index = x->count;
  e->data = data;
  if (hashtab_store(x->lookup, key(data), reinterpret_cast<t_object *>(e))) {
    sysmem_freeptr(e);
    error("indexmap: out of memory");
    return;
  }
  x->entries[x->count++] = e;
}

t_yol_err indexmap_delete(t_indexmap *x, void *data) {
  if (!x) return -1;
  Locked l(x);
  t_yol_err err;
  t_indexmap_entry *e = lookup(x, data, &err);
  if (!e) return -1;
  delete_entry(x, e);
  return 0;
}

t_yol_err indexmap_delete_index(t_indexmap *x, t_atom_long index) {
  if (!x) return -1;
  Locked l(x);
  if (index < 0 || index >= x->count) return -1;
  t_indexmap_entry *e = x->entries[index];
  t_yol_err err;
  if (lookup(x, e->data, &err) == e) {
    delete_entry(x, e);
  } else {  // an older row of a pointer appended twice: the table names the newer one
    remove_at(x, index);
    sysmem_freeptr(e);
  }
  return 0;
}

t_yol_err indexmap_delete_multi(t_indexmap *x, t_atom_long count, void **data) {
  if (!x) return -1;
  Locked l(x);
  bool any = false;
  for (t_atom_long i = 0; data && i < count; ++i) {
    t_yol_err err;
    if (t_indexmap_entry *e = lookup(x, data[i], &err)) {
      e->mark = 1;
      any = true;
    }
  }
  if (any) sweep(x);
  return 0;
}

t_yol_err indexmap_delete_index_multi(t_indexmap *x, t_atom_long count, t_atom_long *indices) {
  if (!x) return -1;
  Locked l(x);
  bool any = false;
  for (t_atom_long i = 0; indices && i < count; ++i)
    if (indices[i] >= 0 && indices[i] < x->count) {
      x->entries[indices[i]]->mark = 1;
      any = true;
    }
  if (any) sweep(x);
  return 0;
}

t_yol_err indexmap_move(t_indexmap *x, void *data, t_atom_long newindex) {
  if (!x) return -1;
  Locked l(x);
  t_yol_err err;
  t_indexmap_entry *e = lookup(x, data, &err);
  if (!e) return err;
  if (newindex < 0) newindex = 0;
  if (newindex > x->count - 1) newindex = x->count - 1;
  if (e->index == newindex) return 0;
  remove_at(x, e->index);
  insert_at(x, e, newindex);
  return 0;
}

void *indexmap_datafromindex(t_indexmap *x, t_atom_long index) {
  if (!x) return nullptr;
  Locked l(x);
  return index >= 0 && index < x->count ? x->entries[index]->data : nullptr;
}

t_yol_err indexmap_indexfromdata(t_indexmap *x, void *data, t_atom_long *index) {
  if (!x) return -1;
  Locked l(x);
  t_yol_err err;
  t_indexmap_entry *e = lookup(x, data, &err);
  if (e && index) *index = e->index;
  return err;
}

t_atom_long indexmap_getsize(t_indexmap *x) {
  if (!x) return 0;
  Locked l(x);
  return x->count;
}

void indexmap_sort(t_indexmap *x, t_indexmap_cmpfn cmp) {
  if (!x || !cmp) return;
  Locked l(x);
  // The rows go one by one, in position order, before the first sorted row s for which
  // cmp(s, row) answers 0. For a comparison that orders consistently cmp(s, row) holds for a
  // leading run of the sorted rows, so the place is found by binary search. The map itself is
  // rewritten only at the end: a comparison that unwinds leaves it as it was. A merge of sorted
  // runs gives the same order but asks the comparison more often (the client's calls are what a
  // sort costs), while the moves of the insertion cost little beside them.
  std::vector<t_indexmap_entry *> sorted;
  sorted.reserve(static_cast<size_t>(x->count));
  for (t_atom_long i = 0; i < x->count; ++i) {
    t_indexmap_entry *row = x->entries[i];
    size_t lo = 0, hi = sorted.size();
    while (lo < hi) {
      const size_t mid = lo + (hi - lo) / 2;
      if (cmp(sorted[mid]->data, row->data))
        lo = mid + 1;
      else
        hi = mid;
    }
    sorted.insert(sorted.begin() + static_cast<std::ptrdiff_t>(lo), row);
  }
  for (t_atom_long i = 0; i < x->count; ++i) {
    x->entries[i] = sorted[static_cast<size_t>(i)];
    x->entries[i]->index = i;
  }
}

YOL_END_C
