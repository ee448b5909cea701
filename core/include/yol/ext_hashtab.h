// The kernel's hash table: keys (interned symbols, or any other pointers, compared by identity)
// mapped to pointer values.
//
// A table and each of its entries are kernel objects (classes "hashtab" and "hashtab_entry").
// Slot i holds a linked list of the entries whose key, taken as an unsigned integer, is i modulo
// the slot count; the lists are made on first use. The table has no lock of its own: each slot
// list locks itself (unless the table is readonly), all of them with one mutex the table lends
// them, so single calls are safe against each other, but two threads storing the same new key at
// once may both add it. Callbacks of the walks and the test of hashtab_findfirst run outside the
// locks and may remove entries.
//
// Free modes (hashtab_flags for the table, T; hashtab_keyflags or storeflags for an entry, E),
// the container flags of ext_linklist.h:
//   0                      values that are kernel objects are owned: freed when replaced or removed
//   CONTAINER_FLAG_REF     values are never freed
//   CONTAINER_FLAG_DATA    plain data: never freed, never sent messages
//   CONTAINER_FLAG_MEMORY  kernel memory blocks, freed with sysmem_freeptr
//   CONTAINER_FLAG_SILENT  no notifications (on the table: none; on an entry: none for it)
// Bits 1 and 2 win over bit 4.
//
// Notifications (to the table's clients): "hashtab_entry_new" with the key after every store,
// "hashtab_entry_free" with the key after a removal, "hashtab_free" when the table is cleared
// or freed.
#ifndef YOL_EXT_HASHTAB_H
#define YOL_EXT_HASHTAB_H

#include "yol/ext_linklist.h"

YOL_BEGIN_C

enum { HASHTAB_DEFAULT_SLOTS = 59 };

typedef struct hashtab_entry {
  t_object ob;
  t_symbol *key;  // compared by pointer identity
  t_object *value;
  t_int32 flags;          // entry flags (E)
  struct hashtab *owner;  // the table the entry belongs to
} t_hashtab_entry;

typedef struct hashtab {
  t_object ob;
  t_int32 slotcount;   // always odd
  t_linklist **slots;  // slotcount lists, each null until its first entry
  t_int32 readonly;    // nonzero: slot lists are readonly (no locking)
  t_int32 flags;       // table flags (T)
  void *mobex;         // the object's extension record in an extension table, else null
} t_hashtab;

// A test of values, or a comparison of entries (sorted walks): nonzero for a match / a before b.
typedef t_atom_long (*t_hashtab_cmpfn)(void *a, void *b);
// A function called for entries or values: fn(entry or value, arg).
typedef t_ptr_int (*t_hashtab_funfn)(void *item, void *arg);

// Creation and lifetime.
// A count below 1 gives 59 slots; an even count is raised by one. Null without memory.
t_hashtab *hashtab_new(t_atom_long slotcount);
void hashtab_free(t_hashtab *x);        // the class's free method (reached through object_free)
t_yol_err hashtab_chuck(t_hashtab *x);  // frees the table, keeping every value
t_yol_err hashtab_clear(t_hashtab *x);  // removes every entry, freeing values by the modes

// Storing and finding. Results: 0, or -1 for a null table, an absent key or no memory.
t_yol_err hashtab_store(t_hashtab *x, t_symbol *key, t_object *val);
t_yol_err hashtab_storeflags(t_hashtab *x, t_symbol *key, t_object *val, t_atom_long flags);
// As store, but an old value is never freed and an existing entry keeps its flags.
t_yol_err hashtab_store_safe(t_hashtab *x, t_symbol *key, t_object *val);
t_yol_err hashtab_lookup(t_hashtab *x, t_symbol *key, t_object **val);
t_yol_err hashtab_lookupentry(t_hashtab *x, t_symbol *key, t_hashtab_entry **entry);
t_yol_err hashtab_lookupflags(t_hashtab *x, t_symbol *key, t_object **val, t_atom_long *flags);
t_yol_err hashtab_delete(t_hashtab *x, t_symbol *key);    // frees the value by the modes
t_yol_err hashtab_chuckkey(t_hashtab *x, t_symbol *key);  // keeps the value
t_atom_long hashtab_getsize(t_hashtab *x);
// Keys of every entry, slot order. *kc > 0 with a non-null *kv: fill that array with at most *kc
// keys; otherwise *kv becomes a new array (free it with sysmem_freeptr). *kc := keys written
// (0 and a null *kv for an empty table).
t_yol_err hashtab_getkeys(t_hashtab *x, t_atom_long *kc, t_symbol ***kv);
// The first value (slot order, then insertion order) with test(value, arg) nonzero.
t_yol_err hashtab_findfirst(t_hashtab *x, void **o, t_hashtab_cmpfn test, void *arg);

// Walks: slot 0 upward, insertion order within a slot.
t_yol_err hashtab_funall(t_hashtab *x, t_hashtab_funfn fn, void *arg);     // fn(entry, arg)
t_yol_err hashtab_objfunall(t_hashtab *x, t_hashtab_funfn fn, void *arg);  // fn(value, arg), objects only
// Sends the selector with up to 15 pointer-sized arguments to every value that is a kernel
// object, skipping entries where T or E has bit 2 or 4.
t_yol_err hashtab_methodall(t_hashtab *x, t_symbol *s, ...);
// fn(entry, arg) for every entry in the order cmp(entry a, entry b) gives (the list sort).
t_yol_err hashtab_funall_sorted(t_hashtab *x, t_hashtab_funfn fn, void *arg, t_hashtab_cmpfn cmp);
t_yol_err hashtab_merge_funall_sorted(t_hashtab *x, t_hashtab *y, t_hashtab_funfn fn, void *arg,
                                      t_hashtab_cmpfn cmp);

// Flags and modes.
t_yol_err hashtab_flags(t_hashtab *x, t_atom_long flags);
t_atom_long hashtab_getflags(t_hashtab *x);
t_yol_err hashtab_keyflags(t_hashtab *x, t_symbol *key, t_atom_long flags);
t_atom_long hashtab_getkeyflags(t_hashtab *x, t_symbol *key);
t_yol_err hashtab_readonly(t_hashtab *x, t_atom_long readonly);

// Posts the slot usage.
t_yol_err hashtab_print(t_hashtab *x);

// Entries.
t_atom_long entry_symcompare(t_hashtab_entry *x, t_symbol *key);  // 1 when key is non-null and the entry's

YOL_END_C

#endif
