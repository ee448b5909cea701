// Dictionaries: entries in slots that never move, kept in entry order by links between them, found
// by a scan of the slots while there are few and through a hash index once there are more.
//
// The slots of a dictionary start in its own block: a dictionary read from a file gets exactly as
// many as it has entries, one made empty gets a few. Further slots come in segments of doubling
// size that stay where they are, so that an atom handed out in place stays valid until its own
// entry changes. A removed entry's slot is taken by the next new key.
//
// Entries are not objects of their own: dictionary_funall hands out an entry object ("dictionary_
// entry", short header) made for the slot on first use and kept until the entry goes.
//
// The JSON reader stores strings and atom arrays without making objects for them (see
// dictionary_internal.h): such a value becomes a string object or an atom array when something
// asks for the object, or the atoms it stands for when a typed read converts it, so that every
// call answers as if the objects had been made by the reader.
//
// Each call's work on slots, links and index happens under the dictionary's own small lock (none
// once readonly); values are converted outside it, as the calls have always done.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sched.h>
#include <vector>

#include "obj/atom_internal.h"
#include "obj/class_internal.h"
#include "obj/dataclasses_internal.h"
#include "obj/dictionary_internal.h"
#include "obj/hashtab_internal.h"
#include "obj/obex_internal.h"
#include "obj/symtab_internal.h"
#include "yol/ext_atomarray.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_class.h"
#include "yol/ext_defaults.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_post.h"
#include "yol/ext_string.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_yoldebug.h"

namespace {

constexpr t_uint32 kNil = 0xFFFFFFFFu;

// One entry. A free slot has no key; its next link chains the free slots.
struct Slot {
  t_symbol *key;
  t_atom value;
  t_int32 flags;  // the entry's flags as given (bits 1 and 2: a reference)
  t_uint32 seq;   // when the key came in: keys of one table slot come out in this order
  t_uint32 next;  // entry order
  t_uint32 prev;
};
static_assert(sizeof(Slot) == 40, "a slot is 40 bytes");

// Slots past those of the dictionary's own block come in segments: segment j holds 4 << j slots.
constexpr t_uint32 kSegShift = 2;
constexpr t_uint32 kMaxSegments = 26;
// Up to this many slots in use a look-up scans them; beyond, a hash index finds the key.
constexpr t_uint32 kScanned = 8;
// The slots a dictionary made empty has in its own block.
constexpr t_uint32 kFirstSlots = 4;

struct DictWalk {
  t_uint32 next;
  DictWalk *link;
};

// What only some dictionaries need, made on first need.
struct Ext {
  Slot **segs;  // nsegs segments (room for segcap)
  t_uint32 nsegs, segcap;
  t_uint32 indexbits;            // index capacity 1 << bits, 0 for none
  t_uint32 *index;               // slot + 1, 0 for empty
  DictWalk *walks;               // walks in progress (dictionary_funall)
  t_dictionary_entry **entries;  // the entry objects handed out, by slot (null for none)
  t_uint32 nentries;             // room in entries
  t_uint32 cachepos, cacheslot;  // the last look-up by index, kNil for none
};

}  // namespace

struct _dictionary {
  t_object ob;
  Ext *ext;
  t_uint32 count;  // entries
  t_uint32 head, tail;
  t_uint32 used;      // slots handed out so far: the next new slot
  t_uint32 freelist;  // first free slot below used, kNil for none
  t_uint32 nextseq;
  t_uint32 own;  // slots in the dictionary's own block (right after the record)
  t_uint8 readonly;
  t_uint8 lock;
};

// The entry object funall hands out: a kernel object with a short header that names a slot.
struct _dictionary_entry {
  t_messlist *o_messlist;
  t_ptr_uint o_magic;
  t_dictionary *dict;
  t_uint32 slot;
};

YOL_BEGIN_C
t_class *g_dictionary_class = nullptr;
t_class *g_dictionary_entry_class = nullptr;
YOL_END_C

namespace {

template <typename F>
method as_method(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}

constexpr t_int32 kRefBits = DICTIONARY_ENTRY_REF | DICTIONARY_ENTRY_REF2;
constexpr t_ptr_size kTextMax = 4096;
constexpr t_atom_long kPlainArrayMax = t_atom_long{1} << 20;  // atoms of an array copied as kept
constexpr t_ptr_uint kTableSlots = HASHTAB_DEFAULT_SLOTS;

t_atom_long g_dictionary_instances = 0;

struct Syms {
  t_symbol *prototype, *array_attr_class, *style, *onoff, *rgba, *newobject, *box, *newex, *newobj;
};
const Syms &syms() {
  static const Syms s{gensym("prototype"), gensym("attr_offset_array"), gensym("style"),
                      gensym("onoff"),     gensym("rgba"),              gensym("newobject"),
                      gensym("box"),       gensym("newex"),             gensym("newobj")};
  return s;
}

// Kinds of object values, told by the class record itself: an object of some other class that
// merely carries one of these names is a plain object here.
inline bool of_class(const t_atom *a, const t_class *c) { return a && a->a_type == A_OBJ && ob_isof(a->a_w.w_obj, c); }
inline bool is_dictionary(const t_atom *a) { return of_class(a, g_dictionary_class); }
inline bool is_atomarray(const t_atom *a) { return of_class(a, g_atomarray_class); }
inline bool is_string(const t_atom *a) { return of_class(a, g_string_class); }
inline bool is_kept_string(const t_atom *a) {
  return a->a_type == A_KEPT_TEXT || a->a_type == A_KEPT_SYMTEXT;
}
inline bool is_kept_atoms(const t_atom *a) { return a->a_type == A_KEPT_ATOMS; }

void report_instances() {
  static t_symbol *const name = gensym("dictionary_instances");
  yoldebug_setformat(name, "l", g_dictionary_instances);
}

// ---- kept values ----------------------------------------------------------------------------------

// A kept array's count lives in the atom's bytes between the type and the word.
constexpr t_ptr_size kCountAt = 4;
static_assert(sizeof(t_atom) == 16 && offsetof(t_atom, a_w) == 8, "an atom has room for the count");

inline t_atom_long kept_count(const t_atom *a) {
  t_uint32 n;
  std::memcpy(&n, reinterpret_cast<const char *>(a) + kCountAt, sizeof n);
  return static_cast<t_atom_long>(n);
}

inline void copy_value(t_atom *to, const t_atom *from) { std::memcpy(to, from, sizeof(t_atom)); }

// A kept string's text.
inline const char *kept_text(const t_atom *a) {
  if (a->a_type == A_KEPT_TEXT) return static_cast<const char *>(static_cast<void *>(a->a_w.w_obj));
  return a->a_w.w_sym ? a->a_w.w_sym->s_name : "";
}

// Whether a symbol is the atom its name stands for (see text_toatom): not ";", "," or "$1", and
// not a local name, which the symbol table rewrites.
inline bool is_own_atom(const t_symbol *s) {
  const char *t = s->s_name;
  return !(((t[0] == ';' || t[0] == ',') && t[1] == 0) || (t[0] == '$' && t[1] >= '0' && t[1] <= '9' && t[2] == 0) ||
           (t[0] == '-' && t[1] == '-' && t[2] == '-'));
}

// The plain atom a text stands for, as a string object's text becomes one on a typed read.
void text_toatom(const char *text, t_atom *a) {
  if (!std::strcmp(text, ";")) {
    a->a_type = A_SEMI;
    a->a_w.w_long = 0;
  } else if (!std::strcmp(text, ",")) {
    a->a_type = A_COMMA;
    a->a_w.w_long = 0;
  } else if (text[0] == '$' && text[1] >= '0' && text[1] <= '9' && text[2] == 0) {
    a->a_type = A_DOLLAR;
    a->a_w.w_long = text[1] - '0';
  } else {
    atom_setsym(a, gensym(text));
  }
}

// A string object or a kept string becomes, in place, the plain atom its text stands for. A kept
// string that has its symbol already becomes that symbol without looking the text up again.
void string_value_toatom(t_atom *a) {
  if (a->a_type == A_KEPT_SYMTEXT && a->a_w.w_sym && is_own_atom(a->a_w.w_sym)) {
    a->a_type = A_SYM;
    return;
  }
  if (is_kept_string(a)) {
    void *block = a->a_type == A_KEPT_TEXT ? static_cast<void *>(a->a_w.w_obj) : nullptr;
    text_toatom(kept_text(a), a);
    if (block) sysmem_freeptr(block);
  } else {
    dictionary_string_toatom(a);
  }
}

// Owned values waiting to be freed on this thread. Freeing a value can free further owned values
// (a dictionary its entries' values, an atom array the objects it holds): those join the queue
// while a drain is running, so that freeing a document takes the same stack at any depth.
struct Owned {
  void *p;
  t_uint32 kind;   // A_OBJ, A_KEPT_TEXT or A_KEPT_ATOMS
  t_uint32 count;  // of a kept array
};
struct FreeQueue {
  std::vector<Owned> items;
  bool draining = false;
};
thread_local FreeQueue t_free_queue;

void push_owned(std::vector<Owned> &items, const t_atom *a) {
  if ((a->a_type == A_OBJ || a->a_type == A_KEPT_TEXT || a->a_type == A_KEPT_ATOMS) && a->a_w.w_obj)
    items.push_back(Owned{a->a_w.w_obj, static_cast<t_uint32>(a->a_type),
                          a->a_type == A_KEPT_ATOMS ? static_cast<t_uint32>(kept_count(a)) : 0u});
}

void free_owned(t_atom *value) {
  FreeQueue &q = t_free_queue;
  const size_t before = q.items.size();
  push_owned(q.items, value);
  if (q.items.size() == before || q.draining) return;
  q.draining = true;
  struct Done {
    FreeQueue &q;
    ~Done() {
      q.draining = false;
      if (q.items.capacity() > 4096) std::vector<Owned>().swap(q.items);
    }
  } done{q};
  while (!q.items.empty()) {
    const Owned o = q.items.back();
    q.items.pop_back();
    if (o.kind == A_KEPT_TEXT) {
      sysmem_freeptr(o.p);
      continue;
    }
    if (o.kind == A_KEPT_ATOMS) {
      // What a kept array holds is owned too.
      auto *atoms = static_cast<t_atom *>(o.p);
      for (t_uint32 i = 0; i < o.count; ++i) push_owned(q.items, atoms + i);
      sysmem_freeptr(atoms);
      continue;
    }
    auto *x = static_cast<t_object *>(o.p);
    if (ob_isof(x, g_atomarray_class)) {
      // What an owned array holds is owned too, down through the arrays inside it.
      auto *aa = reinterpret_cast<t_atomarray *>(x);
      for (t_atom_long i = 0; i < aa->count; ++i)
        if (aa->atoms[i].a_type == A_OBJ) push_owned(q.items, aa->atoms + i);
    }
    object_free(x);
  }
}

// Makes the object a kept value stands for (its own atoms not yet settled); false without memory.
bool settle_one(t_atom *a) {
  if (is_kept_string(a)) {
    void *block = a->a_type == A_KEPT_TEXT ? static_cast<void *>(a->a_w.w_obj) : nullptr;
    t_string *s = string_new(kept_text(a));
    if (!s) return false;
    if (block) sysmem_freeptr(block);
    atom_setobj(a, &s->ob);
    return true;
  }
  const t_atom_long n = kept_count(a);
  t_atomarray *aa = atomarray_new(0, nullptr);
  if (!aa) return false;
  aa->count = n;
  aa->atoms = reinterpret_cast<t_atom *>(a->a_w.w_obj);
  atom_setobj(a, &aa->ob);
  return true;
}

// Settles a, then (through a list of its own, so that any depth takes the same stack) the kept
// values inside the arrays it held.
t_yol_err settle(t_atom *a) {
  if (!dictionary_iskept(a)) return YOL_ERR_NONE;
  t_yol_err err = YOL_ERR_NONE;
  std::vector<t_atom *> work{a};
  while (!work.empty()) {
    t_atom *v = work.back();
    work.pop_back();
    const bool array = is_kept_atoms(v);
    if (!settle_one(v)) {
      free_owned(v);
      atom_setobj(v, nullptr);
      err = YOL_ERR_OUT_OF_MEM;
      continue;
    }
    if (!array) continue;
    auto *aa = reinterpret_cast<t_atomarray *>(v->a_w.w_obj);
    for (t_atom_long i = 0; i < aa->count; ++i)
      if (dictionary_iskept(aa->atoms + i)) work.push_back(aa->atoms + i);
  }
  return err;
}

// ---- slots ----------------------------------------------------------------------------------------

inline Slot *own_slots(t_dictionary *d) { return reinterpret_cast<Slot *>(d + 1); }

inline Slot *slot_at(t_dictionary *d, t_uint32 i) {
  if (i < d->own) return own_slots(d) + i;
  const t_uint32 s = i - d->own;
  const t_uint32 j = static_cast<t_uint32>(std::bit_width((s >> kSegShift) + 1u)) - 1;
  return d->ext->segs[j] + (s - (((1u << j) - 1) << kSegShift));
}

inline t_uint32 capacity(const t_dictionary *d) {
  return d->own + (d->ext ? ((1u << d->ext->nsegs) - 1) << kSegShift : 0);
}

Ext *ext_of(t_dictionary *d) {
  if (d->ext) return d->ext;
  auto *e = static_cast<Ext *>(sysmem_newptrclear(sizeof(Ext)));
  if (!e) return nullptr;
  e->cachepos = e->cacheslot = kNil;
  d->ext = e;
  return e;
}

class Guard {
 public:
  explicit Guard(t_dictionary *d) : d_(d->readonly ? nullptr : d) {
    if (!d_) return;
    for (int spins = 0; __atomic_exchange_n(&d_->lock, 1, __ATOMIC_ACQUIRE); ++spins) {
      if (spins < 64)
        __builtin_ia32_pause();
      else
        sched_yield();
    }
  }
  ~Guard() {
    if (d_) __atomic_store_n(&d_->lock, 0, __ATOMIC_RELEASE);
  }
  Guard(const Guard &) = delete;
  Guard &operator=(const Guard &) = delete;

 private:
  t_dictionary *d_;
};

// ---- the hash index -------------------------------------------------------------------------------

inline t_uint32 hash_of(const t_symbol *key, t_uint32 bits) {
  return static_cast<t_uint32>(
      (static_cast<uint64_t>(reinterpret_cast<t_ptr_uint>(key) >> 3) * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

void index_put(t_dictionary *d, t_uint32 i) {
  Ext *e = d->ext;
  const t_uint32 mask = (1u << e->indexbits) - 1;
  t_uint32 h = hash_of(slot_at(d, i)->key, e->indexbits);
  while (e->index[h]) h = (h + 1) & mask;
  e->index[h] = i + 1;
}

// Makes the index anew for the entries there are and room for more; false without memory (no
// index then: look-ups scan).
bool index_build(t_dictionary *d, t_uint32 entries) {
  Ext *e = ext_of(d);
  if (!e) return false;
  t_uint32 bits = 4;
  while ((1u << bits) < entries * 2 + 2) ++bits;
  auto *index = static_cast<t_uint32 *>(sysmem_newptrclear(sizeof(t_uint32) << bits));
  if (e->index) sysmem_freeptr(e->index);
  e->index = index;
  e->indexbits = index ? bits : 0;
  if (!index) return false;
  for (t_uint32 i = d->head; i != kNil; i = slot_at(d, i)->next) index_put(d, i);
  return true;
}

void index_drop(t_dictionary *d) {
  if (!d->ext || !d->ext->index) return;
  sysmem_freeptr(d->ext->index);
  d->ext->index = nullptr;
  d->ext->indexbits = 0;
}

// Takes the key of slot i out of the index (backward shift: no tombstones).
void index_remove(t_dictionary *d, t_uint32 i) {
  Ext *e = d->ext;
  if (!e || !e->index) return;
  const t_uint32 mask = (1u << e->indexbits) - 1;
  t_uint32 h = hash_of(slot_at(d, i)->key, e->indexbits);
  while (e->index[h] != i + 1) {
    if (!e->index[h]) return;
    h = (h + 1) & mask;
  }
  for (t_uint32 hole = h, k = (h + 1) & mask;; k = (k + 1) & mask) {
    const t_uint32 v = e->index[k];
    if (!v) {
      e->index[hole] = 0;
      return;
    }
    const t_uint32 home = hash_of(slot_at(d, v - 1)->key, e->indexbits);
    // v may fill the hole unless its home lies cyclically in (hole, k].
    if (((k - home) & mask) >= ((k - hole) & mask)) {
      e->index[hole] = v;
      hole = k;
    }
  }
}

// The slot of the key, or kNil (lock held).
t_uint32 find_slot(t_dictionary *d, const t_symbol *key) {
  if (d->ext && d->ext->index) {
    Ext *e = d->ext;
    const t_uint32 mask = (1u << e->indexbits) - 1;
    for (t_uint32 h = hash_of(key, e->indexbits);; h = (h + 1) & mask) {
      const t_uint32 v = e->index[h];
      if (!v) return kNil;
      if (slot_at(d, v - 1)->key == key) return v - 1;
    }
  }
  const t_uint32 n = d->used;
  const t_uint32 own = n < d->own ? n : d->own;
  const Slot *s = own_slots(d);
  for (t_uint32 i = 0; i < own; ++i)
    if (s[i].key == key) return i;
  // The segments one after another, each as a plain array.
  t_uint32 base = own;
  for (t_uint32 j = 0; base < n; ++j) {
    const Slot *seg = d->ext->segs[j];
    const t_uint32 size = std::min(n - base, t_uint32(1) << (j + kSegShift));
    for (t_uint32 k = 0; k < size; ++k)
      if (seg[k].key == key) return base + k;
    base += size;
  }
  return kNil;
}

// ---- entry order ------------------------------------------------------------------------------------

inline void forget_position(t_dictionary *d) {
  if (d->ext) d->ext->cachepos = d->ext->cacheslot = kNil;
}

void link_last(t_dictionary *d, t_uint32 i) {
  Slot *s = slot_at(d, i);
  s->next = kNil;
  s->prev = d->tail;
  if (d->tail != kNil)
    slot_at(d, d->tail)->next = i;
  else
    d->head = i;
  d->tail = i;
  forget_position(d);
}

void unlink(t_dictionary *d, t_uint32 i) {
  Slot *s = slot_at(d, i);
  if (s->prev != kNil)
    slot_at(d, s->prev)->next = s->next;
  else
    d->head = s->next;
  if (s->next != kNil)
    slot_at(d, s->next)->prev = s->prev;
  else
    d->tail = s->prev;
  if (d->ext)
    for (DictWalk *w = d->ext->walks; w; w = w->link)
      if (w->next == i) w->next = s->next;
  forget_position(d);
}

// A slot for a new key (not linked yet), or kNil without memory.
t_uint32 take_slot(t_dictionary *d) {
  if (d->freelist != kNil) {
    const t_uint32 i = d->freelist;
    d->freelist = slot_at(d, i)->next;
    return i;
  }
  if (d->used == capacity(d)) {
    Ext *e = ext_of(d);
    if (!e || e->nsegs == kMaxSegments) return kNil;
    if (e->nsegs == e->segcap) {
      const t_uint32 cap = e->segcap ? e->segcap * 2 : 4;
      auto **segs = static_cast<Slot **>(sysmem_resizeptr(e->segs, sizeof(Slot *) * cap));
      if (!segs) return kNil;
      e->segs = segs;
      e->segcap = cap;
    }
    auto *seg = static_cast<Slot *>(sysmem_newptr(sizeof(Slot) * (t_ptr_size(1) << (e->nsegs + kSegShift))));
    if (!seg) return kNil;
    e->segs[e->nsegs++] = seg;
  }
  return d->used++;
}

// The entry object handed out for slot i goes with its entry.
void drop_entry_object(t_dictionary *d, t_uint32 i) {
  Ext *e = d->ext;
  if (!e || i >= e->nentries || !e->entries[i]) return;
  t_dictionary_entry *x = e->entries[i];
  e->entries[i] = nullptr;
  object_free(reinterpret_cast<t_object *>(x));
}

// Takes slot i's entry out of order and index and frees the slot (lock held); its value is the
// caller's.
void remove_slot(t_dictionary *d, t_uint32 i) {
  index_remove(d, i);
  unlink(d, i);
  drop_entry_object(d, i);
  Slot *s = slot_at(d, i);
  s->key = nullptr;
  s->value.a_type = A_NOTHING;
  s->next = d->freelist;
  d->freelist = i;
  --d->count;
}

// Adds a new key with its value last (lock held): its slot, or kNil without memory (nothing changed).
t_uint32 add_entry(t_dictionary *d, t_symbol *key, const t_atom *value, t_int32 flags) {
  const bool indexed = d->ext && d->ext->index;
  if (!indexed && d->used >= kScanned) {
    if (!index_build(d, d->count + 1)) index_drop(d);
  } else if (indexed && (d->count + 1) * 2 > (1u << d->ext->indexbits)) {
    if (!index_build(d, d->count + 1)) index_drop(d);
  }
  const t_uint32 i = take_slot(d);
  if (i == kNil) return kNil;
  Slot *s = slot_at(d, i);
  s->key = key;
  copy_value(&s->value, value);
  s->flags = flags;
  s->seq = d->nextseq++;
  link_last(d, i);
  if (d->ext && d->ext->index) index_put(d, i);
  ++d->count;
  return i;
}

// Frees every entry with what it owns and the slots past the own block; the dictionary is then
// empty.
void drop_entries(t_dictionary *d) {
  for (t_uint32 i = d->head; i != kNil;) {
    Slot *s = slot_at(d, i);
    const t_uint32 next = s->next;
    drop_entry_object(d, i);
    if ((s->flags & kRefBits) == 0) free_owned(&s->value);
    i = next;
  }
  if (Ext *e = d->ext) {
    for (t_uint32 j = 0; j < e->nsegs; ++j) sysmem_freeptr(e->segs[j]);
    e->nsegs = 0;
    index_drop(d);
    for (DictWalk *w = e->walks; w; w = w->link) w->next = kNil;
    if (e->entries) sysmem_freeptr(e->entries);
    e->entries = nullptr;
    e->nentries = 0;
  }
  d->count = d->used = 0;
  d->head = d->tail = d->freelist = kNil;
  forget_position(d);
}

t_dictionary *make(t_uint32 own, bool readonly) {
  dictionary_initclass();
  if (!g_dictionary_class) return nullptr;
  auto *d = static_cast<t_dictionary *>(
      object_alloc_sized(g_dictionary_class, sizeof(t_dictionary) + own * sizeof(Slot)));
  if (!d) return nullptr;
  d->ext = nullptr;
  d->count = d->used = d->nextseq = 0;
  d->head = d->tail = d->freelist = kNil;
  d->own = own;
  d->readonly = readonly ? 1 : 0;
  d->lock = 0;
  ++g_dictionary_instances;
  report_instances();
  return d;
}

// The entry object of slot i (lock held), made on first use; null without memory.
t_dictionary_entry *entry_object(t_dictionary *d, t_uint32 i) {
  Ext *e = ext_of(d);
  if (!e) return nullptr;
  if (i >= e->nentries) {
    t_uint32 n = e->nentries ? e->nentries : 8;
    while (n <= i) n *= 2;
    auto *grown = static_cast<t_dictionary_entry **>(
        sysmem_resizeptrclear(e->entries, sizeof(t_dictionary_entry *) * t_ptr_size(n)));
    if (!grown) return nullptr;
    e->entries = grown;
    e->nentries = n;
  }
  if (!e->entries[i]) {
    auto *x = static_cast<t_dictionary_entry *>(object_alloc(g_dictionary_entry_class));
    if (!x) return nullptr;
    x->dict = d;
    x->slot = i;
    e->entries[i] = x;
  }
  return e->entries[i];
}

// Walks the entries in entry order: fn(slot) for each, without the lock, which also lets fn remove
// the current entry or any other, or add entries (they are visited too).
template <typename F>
void walk(t_dictionary *d, F fn) {
  DictWalk w{kNil, nullptr};
  Ext *e;
  {
    Guard g(d);
    e = ext_of(d);
    if (!e) return;
    w.next = d->head;
    w.link = e->walks;
    e->walks = &w;
  }
  for (;;) {
    t_uint32 i;
    {
      Guard g(d);
      i = w.next;
      if (i != kNil) w.next = slot_at(d, i)->next;
    }
    if (i == kNil) break;
    fn(i);
  }
  Guard g(d);
  for (DictWalk **p = &e->walks; *p; p = &(*p)->link) {
    if (*p == &w) {
      *p = w.link;
      break;
    }
  }
}

// The entries in entry order, without the lock (calls whose visits change nothing of d).
template <typename F>
void each_entry(t_dictionary *d, F f) {
  if (!d) return;
  for (t_uint32 i = d->head; i != kNil; i = slot_at(d, i)->next) f(slot_at(d, i));
}

// The slot of the key's entry, or null.
Slot *find(t_dictionary *d, t_symbol *key) {
  if (!d || !key) return nullptr;
  Guard g(d);
  const t_uint32 i = find_slot(d, key);
  return i == kNil ? nullptr : slot_at(d, i);
}

bool owns(const Slot *s) {
  return (s->flags & kRefBits) == 0 && (s->value.a_type == A_OBJ || dictionary_iskept(&s->value));
}

// The stored atoms of an entry, in place: an atom array's atoms, else the value atom.
void entry_atoms(Slot *s, t_atom_long *argc, t_atom **argv) {
  t_atom_long n = 0;
  t_atom *atoms = nullptr;
  if (dictionary_keptatoms(&s->value, &n, &atoms)) {
    *argc = n;
    *argv = atoms;
  } else if (is_atomarray(&s->value)) {
    auto *aa = reinterpret_cast<t_atomarray *>(s->value.a_w.w_obj);
    *argc = aa->count;
    *argv = aa->atoms;
  } else {
    *argc = 1;
    *argv = &s->value;
  }
}

// What getatom does to a stored value first: strings become plain atoms, a kept array the array.
void typed_read(Slot *s) {
  if (!owns(s)) return;
  if (is_kept_atoms(&s->value))
    settle(&s->value);
  else
    string_value_toatom(&s->value);
}

// The text of a string value for getstring, or null when the value is no string.
const char *string_text(const t_atom *a) {
  if (is_kept_string(a)) return kept_text(a);
  if (is_string(a)) {
    const char *t = string_getptr(reinterpret_cast<t_string *>(a->a_w.w_obj));
    return t ? t : "";
  }
  return nullptr;
}

// The string object's text as a symbol (the object stays).
t_symbol *string_symbol(const t_atom *a) {
  const char *t = string_getptr(reinterpret_cast<t_string *>(a->a_w.w_obj));
  return gensym(t ? t : "");
}

const char *class_name_of(t_object *o) {
  if (!o) return "<NULL>";
  return object_classname(o)->s_name;
}

// A copy of a dictionary or an atom array still to be filled: the source, and the copy already in
// its place (an empty dictionary, or an atom array holding the source's atoms). Copies are filled
// from such a list, not by calls into calls, so that copying takes the same stack at any depth.
struct CloneWork {
  t_object *from, *to;
};
using CloneList = std::vector<CloneWork>;

// The copy of o (null when it has none); *queued becomes whether it is a dictionary or atom array
// copy that still has to be filled (added to the list by the caller once it has its place).
t_object *clone_shell(t_object *o, bool *queued) {
  *queued = false;
  if (!o) return nullptr;
  t_object *c = nullptr;
  if (ob_isof(o, g_atomarray_class))
    c = reinterpret_cast<t_object *>(atomarray_duplicate(reinterpret_cast<t_atomarray *>(o)));
  else if (ob_isof(o, g_dictionary_class))
    c = reinterpret_cast<t_object *>(dictionary_new());
  else
    return static_cast<t_object *>(object_clone(o));
  *queued = c != nullptr;
  return c;
}

void fill_clones(CloneList &work);
void settle_all(t_dictionary *d);

// Appends to dst a copy of the entry: owned objects cloned (always when clone_all), references
// shared, other atoms copied. A dictionary or atom array copy goes on the list when there is one,
// else it is filled before this returns.
void copy_entry(t_dictionary *dst, const Slot *e, const t_atom *value, bool clone_all, const char *who,
                CloneList *work = nullptr) {
  t_atom a = *value;
  t_int32 flags = e->flags;
  bool queued = false;
  if (a.a_type == A_OBJ && (clone_all || (flags & kRefBits) == 0)) {
    t_object *o = a.a_w.w_obj;
    t_object *c = clone_shell(o, &queued);
    if (!c)
      cpost("%s: non-clonable entity for key %s; class is %s", who, e->key->s_name, class_name_of(o));
    atom_setobj(&a, c);
    flags = 0;
  }
  if (dictionary_appendatom_flags(dst, e->key, &a, flags) != YOL_ERR_NONE && a.a_type == A_OBJ &&
      a.a_w.w_obj && a.a_w.w_obj != value->a_w.w_obj) {
    t_atom drop = a;
    free_owned(&drop);
    return;
  }
  if (!queued) return;
  CloneList own;
  CloneList &list = work ? *work : own;
  list.push_back({value->a_w.w_obj, a.a_w.w_obj});
  if (!work) fill_clones(own);
}

// Fills the listed copies, and the copies their values need, until none is left.
void fill_clones(CloneList &work) {
  while (!work.empty()) {
    const CloneWork w = work.back();
    work.pop_back();
    if (ob_isof(w.to, g_atomarray_class)) {
      auto *from = reinterpret_cast<t_atomarray *>(w.from), *to = reinterpret_cast<t_atomarray *>(w.to);
      // Without memory for the copy the copy is empty: nothing to replace.
      const t_atom_long n = to->count < from->count ? to->count : from->count;
      for (t_atom_long i = 0; i < n; ++i) {
        if (from->atoms[i].a_type != A_OBJ) continue;
        t_object *o = from->atoms[i].a_w.w_obj;
        bool queued = false;
        t_object *c = clone_shell(o, &queued);
        if (!c) cpost("atomarray_clone: non-clonable entity; class is %s", class_name_of(o));
        atom_setobj(&to->atoms[i], c);
        if (queued) work.push_back({o, c});
      }
      continue;
    }
    auto *from = reinterpret_cast<t_dictionary *>(w.from), *to = reinterpret_cast<t_dictionary *>(w.to);
    settle_all(from);
    each_entry(from, [&](Slot *e) { copy_entry(to, e, &e->value, false, "dictionary_clone_cb", &work); });
  }
}

// A copy of an atom array of numbers and symbols goes in as a kept array of the same atoms, which
// becomes an atom array of its own when it is asked for (as a clone would be). False, with
// nothing added, for any other value.
bool copy_plain_array(t_dictionary *dst, t_symbol *key, const t_atom *value) {
  if (!is_atomarray(value)) return false;
  const auto *aa = reinterpret_cast<const t_atomarray *>(value->a_w.w_obj);
  if (aa->count < 0 || aa->count > kPlainArrayMax) return false;
  for (t_atom_long i = 0; i < aa->count; ++i) {
    const t_atom &a = aa->atoms[i];
    if (a.a_type != A_LONG && a.a_type != A_FLOAT && !(a.a_type == A_SYM && a.a_w.w_sym)) return false;
  }
  t_atom *block = nullptr;
  if (aa->count) {
    block = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(aa->count) * sizeof(t_atom)));
    if (!block) return false;
    std::memcpy(block, aa->atoms, static_cast<size_t>(aa->count) * sizeof(t_atom));
  }
  t_atom kept;
  dictionary_keepatoms(&kept, block, aa->count);
  if (dictionary_appendatom_flags(dst, key, &kept, 0) != YOL_ERR_NONE) free_owned(&kept);
  return true;
}

// Entries about to be copied, dumped or handed out hold the objects they stand for.
void settle_all(t_dictionary *d) {
  each_entry(d, [](Slot *s) {
    if ((s->flags & kRefBits) == 0) settle(&s->value);
  });
}

void dump_line(bool console, const char *text) {
  if (console)
    cpost("%s\n", text);
  else
    post("%s", text);
}

void dump_dictionary(t_dictionary *d, bool recurse, bool console);

void dump_nested(t_object *o, bool console) {
  dump_line(console, "--begin--");
  dump_dictionary(reinterpret_cast<t_dictionary *>(o), true, console);
  dump_line(console, "--end--");
}

void dump_dictionary(t_dictionary *d, bool recurse, bool console) {
  settle_all(d);
  each_entry(d, [&](Slot *e) {
    char text[kTextMax], line[kTextMax + 256];
    atom_string_bounded(&e->value, text, sizeof text);
    std::snprintf(line, sizeof line, "key: %s, type %ld, value %s", e->key->s_name,
                  static_cast<long>(e->value.a_type), text);
    dump_line(console, line);
    if (!recurse) return;
    if (is_dictionary(&e->value)) {
      dump_nested(e->value.a_w.w_obj, console);
    } else if (is_atomarray(&e->value)) {
      auto *aa = reinterpret_cast<t_atomarray *>(e->value.a_w.w_obj);
      std::snprintf(line, sizeof line, "-> atomarray (%ld items)", static_cast<long>(aa->count));
      dump_line(console, line);
      for (t_atom_long i = 0; i < aa->count; ++i) {
        atom_string_bounded(&aa->atoms[i], text, sizeof text);
        std::snprintf(line, sizeof line, "%ld: %s", static_cast<long>(i), text);
        dump_line(console, line);
        if (is_dictionary(&aa->atoms[i])) dump_nested(aa->atoms[i].a_w.w_obj, console);
      }
    }
  });
}

// At class registration: every class attribute that carries an attribute "default" (looked at
// first) or "defaultname" puts that value into the class's prototype under its own name; one that
// carries "defaultname" is also default-able in the object defaults, whether or not it has "default".
void build_prototype(t_mclass *c) {
  if (!c || !c->c_attributes) return;
  static t_symbol *const s_default = gensym("default"), *const s_defaultname = gensym("defaultname");
  hashtab_funall(
      c->c_attributes,
      [](void *item, void *arg) -> t_ptr_int {
        auto *cl = static_cast<t_mclass *>(arg);
        auto *he = static_cast<t_hashtab_entry *>(item);
        t_object *attr = he->value;
        if (!he->key || !attr || !hashtab_isobject(attr)) return 0;
        t_symbol *word = object_attr_get(attr, s_default) ? s_default
                         : object_attr_get(attr, s_defaultname) ? s_defaultname
                                                                : nullptr;
        if (!word) return 0;
        if (t_dictionary *proto = dictionary_prototypefromclass(cl)) dictionary_appendattribute(proto, he->key, word, attr);
        if (word == s_defaultname || object_attr_get(attr, s_defaultname)) defaults_register(cl, attr);
        return 0;
      },
      c);
}

t_symbol *entry_getkey(t_dictionary_entry *x) { return x ? slot_at(x->dict, x->slot)->key : nullptr; }
void entry_getvalue(t_dictionary_entry *x, t_atom *a) {
  if (!x || !a) return;
  Slot *s = slot_at(x->dict, x->slot);
  if ((s->flags & kRefBits) == 0) settle(&s->value);
  *a = s->value;
}

void dictionary_makeclasses() {
  t_class *e = class_new("dictionary_entry", nullptr, nullptr, sizeof(t_dictionary_entry), nullptr, 0);
  t_class *c = class_new("dictionary", as_method(dictionary_new), as_method(dictionary_free), sizeof(t_dictionary),
                         nullptr, A_CANT, 0);
  if (!e || !c) return;
  c->c_flags |= CLASS_FLAG_NO_ZERO;  // make() sets every field
  e->c_tiny = 1;
  e->c_obexoffset = -1;
  class_addmethod(e, as_method(entry_getkey), "getkey", A_CANT, 0);
  class_addmethod(e, as_method(entry_getvalue), "getvalue", A_CANT, 0);
  struct {
    const char *selector;
    method fn;
  } const methods[] = {
      {"appendlong", as_method(dictionary_appendlong)},
      {"appendfloat", as_method(dictionary_appendfloat)},
      {"appendsym", as_method(dictionary_appendsym)},
      {"appendatom", as_method(dictionary_appendatom)},
      {"appendattribute", as_method(dictionary_appendattribute)},
      {"appendatoms", as_method(dictionary_appendatoms)},
      {"appendatomarray", as_method(dictionary_appendatomarray)},
      {"appenddictionary", as_method(dictionary_appenddictionary)},
      {"getlong", as_method(dictionary_getlong)},
      {"getfloat", as_method(dictionary_getfloat)},
      {"getsym", as_method(dictionary_getsym)},
      {"getatom", as_method(dictionary_getatom)},
      {"getattribute", as_method(dictionary_getattribute)},
      {"getatoms", as_method(dictionary_getatoms)},
      {"copyatoms", as_method(dictionary_copyatoms)},
      {"getatomarray", as_method(dictionary_getatomarray)},
      {"getdictionary", as_method(dictionary_getdictionary)},
      {"getentrycount", as_method(dictionary_getentrycount)},
      {"getkeys", as_method(dictionary_getkeys)},
      {"freekeys", as_method(dictionary_freekeys)},
      {"deleteentry", as_method(dictionary_deleteentry)},
      {"clear", as_method(dictionary_clear)},
      {"funall", as_method(dictionary_funall)},
      {"object_clone", as_method(dictionary_clone)},
      {"copyunique", as_method(dictionary_copyunique)},
      {"readonly", as_method(dictionary_readonly)},
  };
  for (const auto &m : methods) class_addmethod(c, m.fn, m.selector, A_CANT, 0);
  if (class_register(CLASS_NOBOX, e) != YOL_ERR_NONE) return;
  if (class_register(CLASS_NOBOX, c) != YOL_ERR_NONE) return;
  g_dictionary_entry_class = e;
  g_dictionary_class = c;

  // The class defaults that object extensions add to constructor dictionaries.
  t_obex_hooks h;
  obex_gethooks(&h);
  h.copyunique_defaults = [](t_dictionary *d, t_class *cl) { dictionary_copyunique_defaults(d, cl); };
  obex_sethooks(&h);
  t_class_hooks ch;
  class_gethooks(&ch);
  ch.buildprototype = build_prototype;
  class_sethooks(&ch);
}

}  // namespace

YOL_BEGIN_C

// ---- kept values ------------------------------------------------------------------------------------

const char *dictionary_kepttext(const t_atom *a) { return a && is_kept_string(a) ? kept_text(a) : nullptr; }

t_atom_long dictionary_keptatoms(const t_atom *a, t_atom_long *count, t_atom **atoms) {
  if (!a || !is_kept_atoms(a)) return 0;
  *count = kept_count(a);
  *atoms = reinterpret_cast<t_atom *>(a->a_w.w_obj);
  return 1;
}

t_yol_err dictionary_keepstring(t_atom *a, const char *text, t_ptr_size length) {
  if (t_symbol *s = length < 64 ? symbol_find(text) : nullptr) {
    a->a_type = A_KEPT_SYMTEXT;
    a->a_w.w_sym = s;
    return YOL_ERR_NONE;
  }
  auto *copy = static_cast<char *>(sysmem_newptr(length + 1));
  if (!copy) return YOL_ERR_OUT_OF_MEM;
  std::memcpy(copy, text, length);
  copy[length] = 0;
  a->a_type = A_KEPT_TEXT;
  a->a_w.w_obj = reinterpret_cast<t_object *>(copy);
  return YOL_ERR_NONE;
}

void dictionary_keepatoms(t_atom *a, t_atom *block, t_atom_long count) {
  std::memset(a, 0, sizeof *a);
  a->a_type = A_KEPT_ATOMS;
  const auto n = static_cast<t_uint32>(count);
  std::memcpy(reinterpret_cast<char *>(a) + kCountAt, &n, sizeof n);
  a->a_w.w_obj = reinterpret_cast<t_object *>(block);
}

t_yol_err dictionary_settle(t_atom *a) { return a ? settle(a) : YOL_ERR_NONE; }

t_dictionary *dictionary_newfrom(t_atom_long count, t_atom *pairs, t_atom_long readonly) {
  const t_uint32 n = count > 0 ? static_cast<t_uint32>(count) : 0;
  t_dictionary *d = make(n, readonly != 0);
  Slot *own = d ? own_slots(d) : nullptr;
  for (t_uint32 i = 0; i < n; ++i) {
    const t_atom *key = pairs + 2 * i;
    t_atom *value = pairs + 2 * i + 1;
    t_symbol *k = key->a_type == A_SYM && key->a_w.w_sym ? key->a_w.w_sym : gensym("");
    if (!d) {
      free_owned(value);
      continue;
    }
    bool again = n > kScanned || d->used != i;
    for (t_uint32 j = 0; j < i && !again; ++j) again = own[j].key == k;
    if (again) {
      // A key given twice is appended again (the later value winning), and anything after it
      // takes the common way, as do the entries of a dictionary large enough for an index.
      if (dictionary_appendatom_flags(d, k, value, 0) != YOL_ERR_NONE) free_owned(value);
      continue;
    }
    // The next own slot, linked last.
    Slot *s = own + i;
    s->key = k;
    copy_value(&s->value, value);
    s->flags = 0;
    s->seq = d->nextseq++;
    s->next = kNil;
    s->prev = d->tail;
    if (d->tail != kNil)
      own[d->tail].next = i;
    else
      d->head = i;
    d->tail = i;
    d->used = i + 1;
    d->count++;
  }
  return d;
}

void dictionary_funall_raw(t_dictionary *d, t_dictionary_rawfn fn, void *arg) {
  if (!d || !fn) return;
  walk(d, [&](t_uint32 i) {
    Slot *s = slot_at(d, i);
    fn(s->key, &s->value, arg);
  });
}

// ---- the rest of the kernel -------------------------------------------------------------------------

void dictionary_freeowned(t_atom *value) {
  if (value && (value->a_type == A_OBJ || dictionary_iskept(value))) free_owned(value);
}

void dictionary_string_toatom(t_atom *a) {
  if (!is_string(a)) return;
  t_object *s = a->a_w.w_obj;
  const char *text = string_getptr(reinterpret_cast<t_string *>(s));
  text_toatom(text ? text : "", a);
  object_free(s);
}

void dictionary_initclass(void) {
  static std::once_flag once;
  std::call_once(once, dictionary_makeclasses);
}

t_atom_long dictionary_instancecount(void) { return g_dictionary_instances; }

// ---- creation and lifetime ------------------------------------------------------------------------

t_dictionary *dictionary_new(void) { return make(kFirstSlots, false); }

void dictionary_free(t_dictionary *d) {
  if (!d) return;
  drop_entries(d);
  if (Ext *e = d->ext) {
    if (e->segs) sysmem_freeptr(e->segs);
    sysmem_freeptr(e);
    d->ext = nullptr;
  }
  --g_dictionary_instances;
  report_instances();
}

t_yol_err dictionary_clear(t_dictionary *d) {
  if (!d) return YOL_ERR_GENERIC;
  drop_entries(d);
  return YOL_ERR_NONE;
}

t_yol_err dictionary_readonly(t_dictionary *d, t_atom_long readonly) {
  if (!d) return YOL_ERR_GENERIC;
  d->readonly = readonly ? 1 : 0;
  return YOL_ERR_NONE;
}

t_object *dictionary_clonevalue(t_object *o) {
  bool queued = false;
  t_object *c = clone_shell(o, &queued);
  if (queued) {
    CloneList work{{o, c}};
    fill_clones(work);
  }
  return c;
}

t_dictionary *dictionary_clone(t_dictionary *d) {
  if (!d) return nullptr;
  t_dictionary *c = dictionary_new();
  if (!c) return nullptr;
  CloneList work{{reinterpret_cast<t_object *>(d), reinterpret_cast<t_object *>(c)}};
  fill_clones(work);
  return c;
}

t_yol_err dictionary_copyunique(t_dictionary *dst, t_dictionary *src) {
  if (!dst || !src) return YOL_ERR_GENERIC;
  settle_all(src);
  each_entry(src, [&](Slot *e) {
    if (!find(dst, e->key)) copy_entry(dst, e, &e->value, false, "dictionary_copyunique_cb");
  });
  return YOL_ERR_NONE;
}

t_yol_err dictionary_copyentries(t_dictionary *src, t_dictionary *dst, t_symbol **keys) {
  if (!dst || !src || !keys) return YOL_ERR_GENERIC;
  settle_all(src);
  each_entry(src, [&](Slot *e) {
    for (t_symbol **k = keys; *k; ++k) {
      if (*k == e->key) {
        copy_entry(dst, e, &e->value, false, "dictionary_clone_cb");
        break;
      }
    }
  });
  return YOL_ERR_NONE;
}

t_dictionary *dictionary_prototypefromclass(t_class *c) {
  if (!c) return nullptr;
  if (auto *p = static_cast<t_dictionary *>(class_extra_lookup(c, syms().prototype))) return p;
  t_dictionary *p = dictionary_new();
  if (!p) return nullptr;
  dictionary_readonly(p, 1);
  if (class_extra_store(c, syms().prototype, &p->ob) != YOL_ERR_NONE) {
    object_free(p);
    return nullptr;
  }
  return p;
}

t_yol_err dictionary_copyunique_defaults(t_dictionary *dst, t_class *c) {
  if (!dst || !c) return YOL_ERR_GENERIC;
  auto *proto = static_cast<t_dictionary *>(class_extra_lookup(c, syms().prototype));
  if (!proto || proto == dst) return YOL_ERR_NONE;
  t_symbol *cname = c->c_sym == syms().newex ? syms().newobj : c->c_sym;
  settle_all(proto);
  each_entry(proto, [&](Slot *e) {
    if (find(dst, e->key)) return;
    t_atom user;
    const t_atom *value = &e->value;
    if (cname && defaults_getatom(cname, e->key, &user) == 0) value = &user;
    if (!copy_plain_array(dst, e->key, value))
      copy_entry(dst, e, value, true, "dictionary_copyunique_defaults_cb");
  });
  return YOL_ERR_NONE;
}

// ---- appending ------------------------------------------------------------------------------------

t_yol_err dictionary_appendatom_flags(t_dictionary *d, t_symbol *key, const t_atom *value, t_atom_long flags) {
  if (!d || !key || !value) return YOL_ERR_GENERIC;
  // Nothing is taken from the dictionary before the new value is in, so a failure leaves it as it
  // was. An existing key's entry takes the new value and goes last; its old value is freed after
  // the lock is let go.
  t_atom drop;
  drop.a_type = A_NOTHING;
  {
    Guard g(d);
    const t_uint32 i = find_slot(d, key);
    if (i == kNil)
      return add_entry(d, key, value, static_cast<t_int32>(flags)) == kNil ? YOL_ERR_GENERIC : YOL_ERR_NONE;
    Slot *old = slot_at(d, i);
    if (owns(old)) copy_value(&drop, &old->value);
    copy_value(&old->value, value);
    old->flags = static_cast<t_int32>(flags);
    if (d->tail != i) {
      unlink(d, i);
      link_last(d, i);
    }
  }
  // An object stored again under its own key stays alive.
  if (drop.a_type == A_OBJ && value->a_type == A_OBJ && value->a_w.w_obj == drop.a_w.w_obj)
    return YOL_ERR_NONE;
  if (drop.a_type != A_NOTHING) free_owned(&drop);
  return YOL_ERR_NONE;
}

t_yol_err dictionary_appendatom(t_dictionary *d, t_symbol *key, const t_atom *value) {
  return dictionary_appendatom_flags(d, key, value, 0);
}
t_yol_err dictionary_appendlong(t_dictionary *d, t_symbol *key, t_atom_long value) {
  t_atom a;
  atom_setlong(&a, value);
  return dictionary_appendatom(d, key, &a);
}
t_yol_err dictionary_appendfloat(t_dictionary *d, t_symbol *key, double value) {
  t_atom a;
  atom_setfloat(&a, value);
  return dictionary_appendatom(d, key, &a);
}
t_yol_err dictionary_appendsym(t_dictionary *d, t_symbol *key, t_symbol *value) {
  t_atom a;
  atom_setsym(&a, value);
  return dictionary_appendatom(d, key, &a);
}
t_yol_err dictionary_appendobject_flags(t_dictionary *d, t_symbol *key, t_object *value, t_atom_long flags) {
  t_atom a;
  atom_setobj(&a, value);
  return dictionary_appendatom_flags(d, key, &a, flags);
}
t_yol_err dictionary_appendobject(t_dictionary *d, t_symbol *key, t_object *value) {
  return dictionary_appendobject_flags(d, key, value, 0);
}
t_yol_err dictionary_appendatomarray(t_dictionary *d, t_symbol *key, t_object *value) {
  t_atom a;
  atom_setobj(&a, value);
  if (!is_atomarray(&a)) return YOL_ERR_GENERIC;
  return dictionary_appendatom(d, key, &a);
}
t_yol_err dictionary_appenddictionary(t_dictionary *d, t_symbol *key, t_object *value) {
  t_atom a;
  atom_setobj(&a, value);
  if (!is_dictionary(&a)) return YOL_ERR_GENERIC;
  return dictionary_appendatom(d, key, &a);
}
t_yol_err dictionary_appendatoms(t_dictionary *d, t_symbol *key, t_atom_long argc, const t_atom *argv) {
  if (!d || !key) return YOL_ERR_GENERIC;
  if (argc < 0 || !argv) argc = 0;
  t_atomarray *aa = atomarray_new(argc, argv);
  if (!aa) return YOL_ERR_GENERIC;
  if (argc > 0 && aa->count != argc) {  // the block could not be had
    object_free(aa);
    return YOL_ERR_GENERIC;
  }
  t_yol_err err = dictionary_appendobject(d, key, &aa->ob);
  if (err != YOL_ERR_NONE) object_free(aa);
  return err;
}
t_yol_err dictionary_appendstring(t_dictionary *d, t_symbol *key, const char *value) {
  if (!d || !key) return YOL_ERR_GENERIC;
  t_string *s = string_new(value ? value : "");
  if (!s) return YOL_ERR_GENERIC;
  t_yol_err err = dictionary_appendobject(d, key, &s->ob);
  if (err != YOL_ERR_NONE) object_free(s);
  return err;
}

t_yol_err dictionary_appendbinbuf(t_dictionary *d, t_symbol *key, void *binbuf) {
  if (!d || !key || !binbuf) return YOL_ERR_GENERIC;
  auto *b = static_cast<t_binbuf *>(binbuf);
  t_atom_long n = binbuf_countatoms(b);
  if (n <= 0) return YOL_ERR_GENERIC;
  t_atom *atoms = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(n) * sizeof(t_atom)));
  if (!atoms) return YOL_ERR_GENERIC;
  t_atom_long index = 0, offset = 0, count = 0;
  t_atom a;
  while (count < n && binbuf_getatom(b, &index, &offset, &a) == 0) atoms[count++] = a;
  if (count == 0) {
    sysmem_freeptr(atoms);
    return YOL_ERR_GENERIC;
  }
  t_yol_err err = dictionary_appendatoms(d, key, count, atoms);
  sysmem_freeptr(atoms);
  return err;
}

static t_yol_err append_attribute(t_dictionary *d, t_symbol *key, t_symbol *attrname, bool frozen, t_object *obj) {
  if (!d || !key || !attrname || !obj) return YOL_ERR_GENERIC;
  t_object *attr = object_attr_get(obj, attrname);
  if (!attr) return YOL_ERR_GENERIC;
  bool array = object_classname(attr) == syms().array_attr_class;
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  t_yol_err err = frozen ? object_attr_getvalueof_frozen(obj, attrname, 0, &ac, &av)
                         : object_attr_getvalueof(obj, attrname, &ac, &av);
  if (err != YOL_ERR_NONE) {
    if (av) sysmem_freeptr(av);
    return err;
  }
  if (ac == 1 && !array)
    err = dictionary_appendatom(d, key, av);
  else
    err = dictionary_appendatoms(d, key, ac, av);
  if (av) sysmem_freeptr(av);
  return err;
}

t_yol_err dictionary_appendattribute(t_dictionary *d, t_symbol *key, t_symbol *attrname, t_object *obj) {
  return append_attribute(d, key, attrname, false, obj);
}
t_yol_err dictionary_appendattribute_frozen(t_dictionary *d, t_symbol *key, t_symbol *attrname, t_atom_long frozen,
                                            t_object *obj) {
  return append_attribute(d, key, attrname, frozen != 0, obj);
}

// ---- reading --------------------------------------------------------------------------------------

t_yol_err dictionary_getatom(t_dictionary *d, t_symbol *key, t_atom *value) {
  Slot *e = find(d, key);
  if (!e || !value) return YOL_ERR_GENERIC;
  typed_read(e);
  *value = e->value;
  return YOL_ERR_NONE;
}
t_yol_err dictionary_getlong(t_dictionary *d, t_symbol *key, t_atom_long *value) {
  t_atom a;
  if (!value || dictionary_getatom(d, key, &a) != YOL_ERR_NONE) return YOL_ERR_GENERIC;
  *value = atom_getlong(&a);
  return YOL_ERR_NONE;
}
t_yol_err dictionary_getfloat(t_dictionary *d, t_symbol *key, double *value) {
  t_atom a;
  if (!value || dictionary_getatom(d, key, &a) != YOL_ERR_NONE) return YOL_ERR_GENERIC;
  *value = atom_getfloat(&a);
  return YOL_ERR_NONE;
}
t_yol_err dictionary_getsym(t_dictionary *d, t_symbol *key, t_symbol **value) {
  t_atom a;
  if (!value) return YOL_ERR_GENERIC;
  if (dictionary_getatom(d, key, &a) != YOL_ERR_NONE || a.a_type != A_SYM) {
    *value = gensym("");
    return YOL_ERR_GENERIC;
  }
  *value = a.a_w.w_sym;
  return YOL_ERR_NONE;
}
t_yol_err dictionary_getobject(t_dictionary *d, t_symbol *key, t_object **value) {
  t_atom a;
  if (!value) return YOL_ERR_GENERIC;
  if (dictionary_getatom(d, key, &a) != YOL_ERR_NONE || a.a_type != A_OBJ) {
    *value = nullptr;
    return YOL_ERR_GENERIC;
  }
  *value = a.a_w.w_obj;
  return YOL_ERR_NONE;
}
t_yol_err dictionary_getatomarray(t_dictionary *d, t_symbol *key, t_object **value) {
  t_atom a;
  if (!value) return YOL_ERR_GENERIC;
  if (dictionary_getatom(d, key, &a) != YOL_ERR_NONE || !is_atomarray(&a)) {
    *value = nullptr;
    return YOL_ERR_GENERIC;
  }
  *value = a.a_w.w_obj;
  return YOL_ERR_NONE;
}
t_yol_err dictionary_getdictionary(t_dictionary *d, t_symbol *key, t_object **value) {
  t_atom a;
  if (!value) return YOL_ERR_GENERIC;
  if (dictionary_getatom(d, key, &a) != YOL_ERR_NONE || !is_dictionary(&a)) {
    *value = nullptr;
    return YOL_ERR_GENERIC;
  }
  *value = a.a_w.w_obj;
  return YOL_ERR_NONE;
}

t_yol_err dictionary_getstring(t_dictionary *d, t_symbol *key, const char **value) {
  Slot *e = find(d, key);
  if (!e || !value) return YOL_ERR_GENERIC;
  const t_atom *a = &e->value;
  *value = "";
  if (const char *t = string_text(a)) {
    *value = t;
  } else if (a->a_type == A_SYM) {
    *value = a->a_w.w_sym ? a->a_w.w_sym->s_name : "";
  } else if (a->a_type == A_SEMI) {
    *value = ";";
  } else if (a->a_type == A_COMMA) {
    *value = ",";
  } else if (a->a_type == A_DOLLAR) {
    // Every argument number gets its own text ("$12", not "$0"); interned so that it stays valid.
    char buf[32];
    std::snprintf(buf, sizeof buf, "$%ld", static_cast<long>(a->a_w.w_long));
    *value = gensym(buf)->s_name;
  } else if (a->a_type == A_DOLLSYM) {
    char buf[kTextMax];
    std::snprintf(buf, sizeof buf, "$%s", a->a_w.w_sym ? a->a_w.w_sym->s_name : "");
    *value = gensym(buf)->s_name;
  }
  return YOL_ERR_NONE;
}

t_yol_err dictionary_getatoms(t_dictionary *d, t_symbol *key, t_atom_long *argc, t_atom **argv) {
  if (!argc || !argv) return YOL_ERR_GENERIC;
  Slot *e = find(d, key);
  if (!e) return YOL_ERR_GENERIC;
  const bool owned = owns(e);
  if (owned && !is_kept_atoms(&e->value)) string_value_toatom(&e->value);
  entry_atoms(e, argc, argv);
  if (*argv != &e->value && owned) {
    // The atoms handed out are plain: strings their atoms, kept arrays inside the arrays they stand for.
    for (t_atom_long i = 0; i < *argc; ++i) {
      t_atom *a = &(*argv)[i];
      if (is_kept_atoms(a))
        settle(a);
      else
        string_value_toatom(a);
    }
  }
  return YOL_ERR_NONE;
}

t_yol_err dictionary_copyatoms(t_dictionary *d, t_symbol *key, t_atom_long *argc, t_atom **argv) {
  if (!argc || !argv) return YOL_ERR_GENERIC;
  t_atom_long n = 0;
  t_atom *av = nullptr;
  t_yol_err err = dictionary_getatoms(d, key, &n, &av);
  if (err != YOL_ERR_NONE) return err;
  return copyatoms(n, av, argc, argv);
}

t_yol_err dictionary_getattribute(t_dictionary *d, t_symbol *key, t_symbol *attrname, t_object *obj) {
  if (!obj || !key) return YOL_ERR_GENERIC;
  t_dictionary *src = d && find(d, key) ? d : nullptr;
  if (!src) {
    t_class *c = object_class(obj);
    auto *proto = c ? static_cast<t_dictionary *>(class_extra_lookup(c, syms().prototype)) : nullptr;
    if (proto && find(proto, key)) src = proto;
  }
  if (!src) return YOL_ERR_GENERIC;
  t_atom_long n = 0;
  t_atom *av = nullptr;
  dictionary_getatoms(src, key, &n, &av);
  return object_attr_setvalueof(obj, attrname, n, av);
}

t_yol_err dictionary_getdeflong(t_dictionary *d, t_symbol *key, t_atom_long *value, t_atom_long def) {
  t_yol_err err = dictionary_getlong(d, key, value);
  if (err != YOL_ERR_NONE && value) *value = def;
  return err;
}
t_yol_err dictionary_getdeffloat(t_dictionary *d, t_symbol *key, double *value, double def) {
  t_yol_err err = dictionary_getfloat(d, key, value);
  if (err != YOL_ERR_NONE && value) *value = def;
  return err;
}
t_yol_err dictionary_getdefsym(t_dictionary *d, t_symbol *key, t_symbol **value, t_symbol *def) {
  t_yol_err err = dictionary_getsym(d, key, value);
  if (err != YOL_ERR_NONE && value) *value = def;
  return err;
}
t_yol_err dictionary_getdefstring(t_dictionary *d, t_symbol *key, const char **value, const char *def) {
  t_yol_err err = dictionary_getstring(d, key, value);
  if (err != YOL_ERR_NONE && value) *value = def;
  return err;
}
t_yol_err dictionary_getdefatom(t_dictionary *d, t_symbol *key, t_atom *value, const t_atom *def) {
  t_yol_err err = dictionary_getatom(d, key, value);
  if (err != YOL_ERR_NONE && value && def) *value = *def;
  return err;
}
t_yol_err dictionary_getdefatoms(t_dictionary *d, t_symbol *key, t_atom_long *argc, t_atom **argv, t_atom *def) {
  t_yol_err err = dictionary_getatoms(d, key, argc, argv);
  if (err != YOL_ERR_NONE && argv) *argv = def;
  return err;
}
t_yol_err dictionary_copydefatoms(t_dictionary *d, t_symbol *key, t_atom_long *argc, t_atom **argv, t_atom *def) {
  return dictionary_getdefatoms(d, key, argc, argv, def);
}

// What a typed read would make of the value, without making an atom array that is kept: hasentry
// and the kind tests read through getatom, which converts a string and leaves arrays as they are.
static Slot *read_kind(t_dictionary *d, t_symbol *key) {
  Slot *e = find(d, key);
  if (e && owns(e) && !is_kept_atoms(&e->value)) string_value_toatom(&e->value);
  return e;
}

t_atom_long dictionary_hasentry(t_dictionary *d, t_symbol *key) { return read_kind(d, key) ? 1 : 0; }
t_atom_long dictionary_contains(t_dictionary *d, t_symbol *key) { return find(d, key) ? 1 : 0; }
void dictionary_containseach(t_dictionary *d, t_symbol *const *keys, t_atom_long n, bool *has) {
  if (!d) {
    for (t_atom_long i = 0; i < n; ++i) has[i] = false;
    return;
  }
  Guard g(d);
  for (t_atom_long i = 0; i < n; ++i) has[i] = keys[i] && find_slot(d, keys[i]) != kNil;
}
t_atom_long dictionary_entryisstring(t_dictionary *d, t_symbol *key) {
  Slot *e = find(d, key);
  return e && (is_string(&e->value) || is_kept_string(&e->value)) ? 1 : 0;
}
t_atom_long dictionary_entryisatomarray(t_dictionary *d, t_symbol *key) {
  Slot *e = read_kind(d, key);
  return e && (is_atomarray(&e->value) || (is_kept_atoms(&e->value) && owns(e))) ? 1 : 0;
}
t_atom_long dictionary_entryisdictionary(t_dictionary *d, t_symbol *key) {
  Slot *e = read_kind(d, key);
  return e && is_dictionary(&e->value) ? 1 : 0;
}
t_atom_long dictionary_getentrycount(t_dictionary *d) { return d ? d->count : 0; }

t_yol_err dictionary_getkeys(t_dictionary *d, t_atom_long *numkeys, t_symbol ***keys) {
  if (!d || !numkeys || !keys) return YOL_ERR_GENERIC;
  *numkeys = 0;
  *keys = nullptr;
  Guard g(d);
  const t_uint32 n = d->count;
  if (n == 0) return YOL_ERR_NONE;
  auto *out = static_cast<t_symbol **>(sysmem_newptr(static_cast<t_ptr_size>(n) * sizeof(t_symbol *)));
  if (!out) return YOL_ERR_GENERIC;
  // Table order: slot by slot of a 59-slot table, within a slot in the order the keys came in.
  struct Key {
    t_ptr_uint slot;
    t_uint32 seq;
    t_symbol *key;
  };
  std::vector<Key> all;
  all.reserve(n);
  for (t_uint32 i = d->head; i != kNil; i = slot_at(d, i)->next) {
    const Slot *s = slot_at(d, i);
    all.push_back(Key{reinterpret_cast<t_ptr_uint>(s->key) % kTableSlots, s->seq, s->key});
  }
  std::sort(all.begin(), all.end(),
            [](const Key &a, const Key &b) { return a.slot != b.slot ? a.slot < b.slot : a.seq < b.seq; });
  for (t_uint32 k = 0; k < n; ++k) out[k] = all[k].key;
  *numkeys = n;
  *keys = out;
  return YOL_ERR_NONE;
}
void dictionary_freekeys(t_dictionary *, t_atom_long, t_symbol **keys) {
  if (keys) sysmem_freeptr(keys);
}
t_symbol *dictionary_keyatindex(t_dictionary *d, t_atom_long index) {
  if (!d || index < 0 || static_cast<t_uint32>(index) >= d->count) return nullptr;
  const auto want = static_cast<t_uint32>(index);
  Guard g(d);
  // A walk over the indexes walks the order once: each look-up starts where the last one ended.
  t_uint32 pos = 0, i = d->head;
  Ext *e = d->ext;
  if (e && e->cachepos != kNil && e->cachepos <= want) {
    pos = e->cachepos;
    i = e->cacheslot;
  }
  for (; pos < want; ++pos) i = slot_at(d, i)->next;
  if (e) {
    e->cachepos = pos;
    e->cacheslot = i;
  }
  return slot_at(d, i)->key;
}

void dictionary_funall(t_dictionary *d, t_dictionary_funfn fn, void *arg) {
  if (!d || !fn) return;
  walk(d, [&](t_uint32 i) {
    t_dictionary_entry *x;
    {
      Guard g(d);
      x = entry_object(d, i);
    }
    if (x) fn(x, arg);
  });
}
void dictionary_funall_transient(t_dictionary *d, t_dictionary_funfn fn, void *arg) {
  if (!d || !fn) return;
  walk(d, [&](t_uint32 i) {
    t_dictionary_entry x{nullptr, 0, d, i};  // no magic: not an object
    fn(&x, arg);
  });
}
t_symbol *dictionary_entry_getkey(t_dictionary_entry *x) { return entry_getkey(x); }
void dictionary_entry_getvalue(t_dictionary_entry *x, t_atom *value) { entry_getvalue(x, value); }
const t_atom *dictionary_entry_stored(t_dictionary_entry *x) {
  if (!x) return nullptr;
  const Slot *s = slot_at(x->dict, x->slot);
  return owns(s) ? &s->value : nullptr;
}

// ---- removal --------------------------------------------------------------------------------------

t_yol_err dictionary_deleteentry(t_dictionary *d, t_symbol *key) {
  if (!d || !key) return YOL_ERR_GENERIC;
  t_atom drop;
  {
    Guard g(d);
    const t_uint32 i = find_slot(d, key);
    if (i == kNil) return YOL_ERR_GENERIC;
    Slot *s = slot_at(d, i);
    drop.a_type = A_NOTHING;
    if (owns(s)) copy_value(&drop, &s->value);
    remove_slot(d, i);
  }
  if (drop.a_type != A_NOTHING) free_owned(&drop);
  return YOL_ERR_NONE;
}
t_yol_err dictionary_chuckentry(t_dictionary *d, t_symbol *key) {
  if (!d || !key) return YOL_ERR_GENERIC;
  // The value is the caller's from here: what stands kept becomes the object it stands for.
  if (Slot *s = find(d, key)) {
    if ((s->flags & kRefBits) == 0) settle(&s->value);
  }
  Guard g(d);
  const t_uint32 i = find_slot(d, key);
  if (i == kNil) return YOL_ERR_GENERIC;
  remove_slot(d, i);
  return YOL_ERR_NONE;
}

// ---- text and creation ----------------------------------------------------------------------------

t_dictionary *dictionary_fromtext(const char *text) {
  t_dictionary *d = dictionary_new();
  if (!d) return nullptr;
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  if (atom_setparse(&ac, &av, text ? text : "") == YOL_ERR_NONE && av) attr_args_dictionary(d, ac, av);
  if (av) sysmem_freeptr(av);
  return d;
}

t_dictionary *dictionary_vsprintf(const char *fmt, va_list args) {
  if (!fmt) return nullptr;
  char buf[kTextMax];
  vsnprintf_zero(buf, sizeof buf, fmt, args);
  return dictionary_fromtext(buf);
}

t_dictionary *dictionary_sprintf(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  t_dictionary *d = dictionary_vsprintf(fmt, ap);
  va_end(ap);
  return d;
}

t_dictionary *dictionary_fromboxtext(const char *boxtext) {
  if (!boxtext) return nullptr;
  char buf[kTextMax];
  t_ptr_size n = 0;
  auto put = [&](const char *s) {
    while (*s && n < kTextMax - 1) buf[n++] = *s++;
  };
  if (!std::strncmp(boxtext, "newobj", 6)) {
    put("@yolclass ");
    put(boxtext);
  } else {
    put("@yolclass newobj @text \"");
    // The closing quote always fits: copying stops at 4,094 bytes, and a quote goes in with its
    // backslash or not at all.
    for (const char *p = boxtext; *p && n < kTextMax - 2; ++p) {
      if (*p == '"') {
        if (n + 2 > kTextMax - 2) break;
        buf[n++] = '\\';
      }
      buf[n++] = *p;
    }
    buf[n++] = '"';
  }
  buf[n] = 0;
  return dictionary_fromtext(buf);
}

t_object *newobject_fromdictionary(t_object *patcher, t_dictionary *d) {
  if (!patcher || !d) return nullptr;
  t_atom a, rv;
  atom_setobj(&a, d);
  atom_setobj(&rv, nullptr);
  if (object_method_typed(patcher, syms().newobject, 1, &a, &rv) != YOL_ERR_NONE) return nullptr;
  return rv.a_type == A_OBJ ? rv.a_w.w_obj : nullptr;
}

static t_object *newobject_frombox(t_object *patcher, t_dictionary *box) {
  if (!box) return nullptr;
  t_dictionary *outer = dictionary_new();
  if (!outer) {
    object_free(box);
    return nullptr;
  }
  dictionary_appenddictionary(outer, syms().box, &box->ob);
  t_object *o = newobject_fromdictionary(patcher, outer);
  object_free(outer);
  return o;
}

t_object *newobject_sprintf(t_object *patcher, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  t_dictionary *box = dictionary_vsprintf(fmt, ap);
  va_end(ap);
  return newobject_frombox(patcher, box);
}

t_object *newobject_fromboxtext(t_object *patcher, const char *text) {
  return newobject_frombox(patcher, dictionary_fromboxtext(text));
}

// ---- applying attributes, placeholders --------------------------------------------------------------

static bool is_number(const t_atom &a) { return a.a_type == A_LONG || a.a_type == A_FLOAT; }

t_yol_err dictionary_applyattributes(t_dictionary *d, t_object *obj, t_symbol *attrname) {
  if (!d || !obj || !attrname) return YOL_ERR_GENERIC;
  t_atom_long nkeys = 0;
  t_symbol **keys = nullptr;
  if (dictionary_getkeys(d, &nkeys, &keys) != YOL_ERR_NONE) return YOL_ERR_GENERIC;
  t_yol_err result = YOL_ERR_GENERIC;
  bool done = false;
  for (t_atom_long i = 0; i < nkeys && !done; ++i) {
    if (keys[i] != attrname) continue;
    t_atom_long n = 0;
    t_atom *av = nullptr;
    dictionary_getatoms(d, keys[i], &n, &av);
    result = object_attr_setvalueof(obj, attrname, n, av);
    done = true;
  }
  if (!done) {
    t_symbol *style = nullptr;
    t_atom_long sc = 0;
    t_atom *sv = nullptr;
    if (object_attr_attr_getvalueof(obj, attrname, syms().style, &sc, &sv) == YOL_ERR_NONE && sc > 0 &&
        sv[0].a_type == A_SYM)
      style = sv[0].a_w.w_sym;
    if (sv) sysmem_freeptr(sv);
    t_atom_long c = 0;
    t_atom *cur = nullptr;
    object_attr_getvalueof(obj, attrname, &c, &cur);
    for (t_atom_long i = 0; i < nkeys && !done && c > 0 && cur; ++i) {
      t_atom_long n = 0;
      t_atom *av = nullptr;
      if (dictionary_getatoms(d, keys[i], &n, &av) != YOL_ERR_NONE || n != c) continue;
      bool fits = true;
      if (c == 1 && style == syms().onoff) {
        fits = av[0].a_type == A_LONG && av[0].a_w.w_long <= 1;
      } else if (c == 4 && style == syms().rgba) {
        fits = av[0].a_type == A_FLOAT;
        for (int k = 0; k < 4 && fits; ++k) fits = atom_getfloat(&av[k]) <= 1.0;
      } else {
        for (t_atom_long k = 0; k < n && fits; ++k)
          fits = av[k].a_type == cur[k].a_type || (is_number(av[k]) && is_number(cur[k]));
      }
      if (fits) {
        result = object_attr_setvalueof(obj, attrname, n, av);
        done = true;
      }
    }
    if (cur) sysmem_freeptr(cur);
  }
  dictionary_freekeys(d, nkeys, keys);
  return result;
}

t_atom_long dictionary_replaceargs(t_dictionary *d, t_symbol *key, t_atom_long argc, t_atom *argv, char prefix,
                                   t_atom_long keep, t_atom_long *outc, t_atom **outv) {
  Slot *e = find(d, key);
  if (outc && outv) {
    *outc = 0;
    *outv = nullptr;
  }
  if (!e) return 0;
  if ((e->flags & kRefBits) == 0) settle(&e->value);
  t_atom_long n = 0;
  t_atom *atoms = nullptr;
  entry_atoms(e, &n, &atoms);
  t_atom *copy = nullptr;
  if (outc && outv && n > 0) {
    copy = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(n) * sizeof(t_atom)));
    if (copy) std::memcpy(copy, atoms, static_cast<t_ptr_size>(n) * sizeof(t_atom));
  }
  bool replaced = false;
  for (t_atom_long i = 0; i < n; ++i) {
    t_atom before = atoms[i];
    if (!atom_replacearg(&atoms[i], argc, argv, prefix, keep, 1)) continue;
    replaced = true;
    bool old_string = is_string(&before) && !(atoms[i].a_type == A_OBJ && atoms[i].a_w.w_obj == before.a_w.w_obj);
    if (!old_string) continue;
    // The old string is no longer in the value: the copy keeps its text, the object goes.
    if (copy) atom_setsym(&copy[i], string_symbol(&before));
    object_free(before.a_w.w_obj);
  }
  if (!replaced) {
    if (copy) sysmem_freeptr(copy);
    return 0;
  }
  if (copy) {
    for (t_atom_long i = 0; i < n; ++i)
      if (is_string(&copy[i])) atom_setsym(&copy[i], string_symbol(&copy[i]));
    *outc = n;
    *outv = copy;
  }
  return 1;
}

// ---- dump ----------------------------------------------------------------------------------------
t_yol_err dictionary_dump(t_dictionary *d, t_atom_long recurse, t_atom_long console) {
  if (!d) return YOL_ERR_GENERIC;
  dump_dictionary(d, recurse != 0, console != 0);
  return YOL_ERR_NONE;
}

YOL_END_C
