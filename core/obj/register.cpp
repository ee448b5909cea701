// Registered objects: the namespace tables, registration counts, unique names, clients and
// notifications.
//
// Registration state lives in the object's extension record (flags, namespace, name). Objects that
// can have no extension record are still registered; their state is then read from the pointer
// map, so that freeing them still removes their registration.
#include <atomic>
#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "obj/selectorcall.h"
#include "obj/appflags.h"
#include "obj/attr_internal.h"
#include "obj/class_internal.h"
#include "obj/hashtab_internal.h"
#include "obj/obex_internal.h"
#include "obj/register_internal.h"
#include "yol/ext_attr.h"
#include "yol/ext_class.h"
#include "yol/ext_critical.h"
#include "yol/ext_linklist.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"
#include "yol/ext_systhread.h"

// Gives objects counted names inside namespaces and passes their notifications to clients.
// _reg_object_namespace leads from a namespace to a table of t_reg_object by name, and the pointer
// map leads from an object back to its name. object_register adds a reference or an entry;
// object_unregister drops one and, at zero, sends "free", clears the records and recycles a unique
// name. Clients added by object_attach are called from object_notify. Registering and attaching
// run inside the global region; ensure() builds the classes and tables once, and register_init
// hooks this code into freeing and notifying.
YOL_BEGIN_C
t_hashtab *_reg_object_namespace = nullptr;
// Keyed by the object's address. Entries are made for objects with and without an extension
// record, but reg_where reads them just for those without.
t_hashtab *_reg_object_pointermap = nullptr;
YOL_END_C

namespace {

// The signature a "notify" method must have, as call_notify casts to it unchecked.
typedef t_ptr_int (*t_notifyfn)(void *x, t_symbol *name, t_symbol *msg, void *sender, void *data);

t_class *s_reg_class = nullptr;
t_class *s_pmap_class = nullptr;
std::once_flag s_once;
// Set once both classes and both tables exist; its release store lets a thread that reads true use
// them without a lock.
std::atomic<bool> s_ready{false};

// Registrations of objects without an extension record: while there are none, unregistering an
// object without a record needs no look-up.
std::atomic<t_atom_long> s_recordless{0};

// Freed unique names waiting for reuse, oldest first.
t_linklist *s_pool = nullptr;
// Made before s_pool is published, so a thread that sees the pool also sees its lock.
t_systhread_mutex s_pool_lock = nullptr;
std::once_flag s_pool_once;
// Never goes back: a name returns through the pool, not through its number.
std::atomic<t_atom_long> s_unique_counter{0};

struct Syms {
  t_symbol *empty, *nobox, *box, *pelmor, *notify, *free, *newcopy;
};
// Looked up once, after which symbols are compared by pointer.
const Syms &syms() {
  static const Syms k{gensym(""),       gensym("nobox"), gensym("box"),    gensym("pelmor"),
                      gensym("notify"), gensym("free"),  gensym("newcopy")};
  return k;
}

// Registration runs inside the global region, locked whatever the overdrive setting: registrations
// are made and dropped from any thread.
struct Region {
  Region() { critical_enter(CRITICAL_GLOBAL_ALWAYS); }
  ~Region() { critical_exit(CRITICAL_GLOBAL_ALWAYS); }
  Region(const Region &) = delete;
  Region &operator=(const Region &) = delete;
};

inline t_symbol *key_of(const void *p) { return static_cast<t_symbol *>(const_cast<void *>(p)); }

// The extension record of a live object (null for anything else or when it has none).
inline t_mobex *mobex_of(void *x) { return ob_islive(static_cast<t_object *>(x)) ? object_mobex_get(x) : nullptr; }

inline t_atom_long flags_load(const t_mobex *m) { return __atomic_load_n(&m->flags, __ATOMIC_ACQUIRE); }
// Bits change by atomic or and and, so two threads changing different bits do not undo each other.
inline void flags_set(t_mobex *m, t_int32 bits) { __atomic_fetch_or(&m->flags, bits, __ATOMIC_ACQ_REL); }
inline void flags_clear(t_mobex *m, t_int32 bits) { __atomic_fetch_and(&m->flags, ~bits, __ATOMIC_ACQ_REL); }

void reg_object_free(t_reg_object *x);

void make_classes() {
  t_class *c =
      class_new("reg_object", nullptr, yol_method(reg_object_free), sizeof(t_reg_object), nullptr, 0);
  if (c) {
    class_obexoffset_set(c, -1);
    // Users may neither read nor set the count.
    if (t_object *a = attr_offset_new("refcount", gensym("long"), ATTR_GET_OPAQUE_USER | ATTR_SET_OPAQUE_USER,
                                      nullptr, nullptr, offsetof(t_reg_object, refcount)))
      class_addattr(c, a);
    class_register(CLASS_NOBOX, c);
  }
  t_class *p = class_new("reg_object_pmap", nullptr, nullptr, sizeof(t_reg_object_pmap), nullptr, 0);
  if (p) {
    class_obexoffset_set(p, -1);
    class_register(CLASS_NOBOX, p);
  }
  s_reg_class = c;
  s_pmap_class = p;
  syms();
  _reg_object_namespace = hashtab_new(0);
  _reg_object_pointermap = hashtab_new(REG_POINTERMAP_SLOTS);
  if (_reg_object_namespace) hashtab_flags(_reg_object_namespace, CONTAINER_FLAG_SILENT);
  if (_reg_object_pointermap) hashtab_flags(_reg_object_pointermap, CONTAINER_FLAG_SILENT);
  // Earlier failures are let through to this one test. s_ready then stays false, and because
  // call_once does not run again, each later ensure() fails too.
  if (!_reg_object_namespace || !_reg_object_pointermap || !c || !p) {
    error("couldn't make registered object namespace");
    return;
  }
  s_ready.store(true, std::memory_order_release);
}

// The cheap test comes first. A thread that arrives during set-up waits in call_once and then
// reads the outcome.
inline bool ensure() {
  if (s_ready.load(std::memory_order_acquire)) return true;
  std::call_once(s_once, make_classes);
  return s_ready.load(std::memory_order_acquire);
}

// ---- Notify methods ----

method lookup_notify(t_object *x) {
  method f = object_getmethod(x, syms().notify);
  // method_false stands for "no such method" here; turning it into null gives callers a single
  // value to test.
  if (f == reinterpret_cast<method>(method_false)) return nullptr;
  return f;
}

// The receiver's notify method, cached in its extension record when it has one.
method notify_of(t_object *x) {
  t_mobex *m = object_mobex_get(x);
  if (!m) return lookup_notify(x);
  // The cached field has three states: the unknown mark (not looked up), null (looked up, none
  // found) and a method. Null is therefore a valid answer and does not cause another look-up.
  const method unknown = reinterpret_cast<method>(static_cast<t_ptr_int>(OBEX_NOTIFY_UNKNOWN));
  method f = __atomic_load_n(&m->notify, __ATOMIC_ACQUIRE);
  if (f != unknown) return f;
  f = lookup_notify(x);
  // Two threads may both get this far; they look up the same receiver, so the second store does no
  // harm.
  __atomic_store_n(&m->notify, f, __ATOMIC_RELEASE);
  return f;
}

inline void call_notify(t_object *receiver, t_symbol *name, t_symbol *msg, t_object *sender, void *data) {
  // A receiver without a notify method is passed over.
  if (method f = notify_of(receiver))
    selector_call<t_notifyfn>(f, receiver, name, msg, sender, data);
}

// Carries the four values through the single argument of hashtab_funall.
struct NotifyArgs {
  t_symbol *name;
  t_symbol *msg;
  t_object *sender;
  void *data;
};

t_ptr_int notify_client(void *entry, void *arg) {
  const NotifyArgs *a = static_cast<const NotifyArgs *>(arg);
  t_object *client = static_cast<t_hashtab_entry *>(entry)->value;
  if (client) call_notify(client, a->name, a->msg, a->sender, a->data);
  return 0;
}

// Tells the clients still attached that the object is going, then drops their table. The clients
// themselves are not freed.
void reg_object_free(t_reg_object *x) {
  if (!x->clients) return;
  {
    Region r;
    NotifyArgs a{x->name, syms().free, x->object, nullptr};
    hashtab_funall(x->clients, notify_client, &a);
    hashtab_chuck(x->clients);
    x->clients = nullptr;
  }
}

// ---- Where an object's registration is recorded ----

// The namespace and name the object is registered under; false when it is not registered.
bool reg_where(t_object *x, t_symbol **ns, t_symbol **name) {
  if (t_mobex *m = object_mobex_get(x)) {
    // When there is an extension record it alone decides; the pointer map is not asked.
    if (!(flags_load(m) & OBEX_FLAG_REGISTERED) || !m->name_space || !m->name) return false;
    *ns = m->name_space;
    *name = m->name;
    return true;
  }
  // The counter spares the look-up in the common case where all registered objects have records.
  if (s_recordless.load(std::memory_order_acquire) <= 0 || !_reg_object_pointermap) return false;
  t_object *rec = nullptr;
  if (hashtab_lookup(_reg_object_pointermap, key_of(x), &rec) != YOL_ERR_NONE || !rec) return false;
  t_reg_object_pmap *p = reinterpret_cast<t_reg_object_pmap *>(rec);
  *ns = p->name_space;
  *name = p->name;
  // The out values may have been written even when this is false, so callers must test the result
  // first.
  return p->name_space && p->name;
}

// Records the registration in the extension record and the pointer map.
void reg_mark(t_object *x, t_symbol *ns, t_symbol *name) {
  t_mobex *m = object_mobex_get(x);
  if (m) {
    m->name_space = ns;
    m->name = name;
    // Set after the two fields, so that a thread that sees the flag also sees the namespace and
    // the name.
    flags_set(m, OBEX_FLAG_REGISTERED);
  }
  t_reg_object_pmap *p = static_cast<t_reg_object_pmap *>(object_alloc(s_pmap_class));
  // If this fails, an object with an extension record still counts as registered, since reg_where
  // reads its record.
  if (!p || hashtab_store(_reg_object_pointermap, key_of(x), &p->ob) != YOL_ERR_NONE) {
    if (p) object_free(p);
    error("object_register: could not create pointer map object for %s", name->s_name);
    return;
  }
  p->object = x;
  p->name = name;
  p->name_space = ns;
  // Counted after the entry is stored; reg_clear takes it back when it deletes such an entry.
  if (!m) s_recordless.fetch_add(1, std::memory_order_acq_rel);
}

void reg_clear(t_object *x) {
  t_mobex *m = object_mobex_get(x);
  if (m) {
    // The reverse order of reg_mark: the flag goes before the fields it vouches for. The
    // self-notify bit is left as it was.
    flags_clear(m, OBEX_FLAG_REGISTERED | OBEX_FLAG_HASCLIENTS);
    m->name_space = nullptr;
    m->name = nullptr;
  }
  // The map entry goes for both kinds of object, but the counter falls only if an entry existed
  // and the object has no record, which matches what reg_mark counted.
  if (hashtab_delete(_reg_object_pointermap, key_of(x)) == YOL_ERR_NONE && !m)
    s_recordless.fetch_sub(1, std::memory_order_acq_rel);
}

// Takes a null table or name as "not found", so callers can pass a look-up's result straight in.
t_reg_object *find_in(t_hashtab *table, t_symbol *name) {
  t_object *o = nullptr;
  if (!table || !name || hashtab_lookup(table, name, &o) != YOL_ERR_NONE) return nullptr;
  return reinterpret_cast<t_reg_object *>(o);
}

// ---- Unique names ----

void make_pool() {
  systhread_mutex_new(&s_pool_lock, SYSTHREAD_MUTEX_NORMAL);
  t_linklist *pool = linklist_new();
  // The entries are symbols, which the list must not free as objects.
  if (pool) linklist_flags(pool, CONTAINER_FLAG_DATA);
  __atomic_store_n(&s_pool, pool, __ATOMIC_RELEASE);  // published after its lock
}

// Users test s_pool_lock before making one, as the mutex exists only once make_pool has run.
struct PoolLock {
  PoolLock() { systhread_mutex_lock(s_pool_lock); }
  ~PoolLock() { systhread_mutex_unlock(s_pool_lock); }
  PoolLock(const PoolLock &) = delete;
  PoolLock &operator=(const PoolLock &) = delete;
};

bool pool_exists() { return __atomic_load_n(&s_pool, __ATOMIC_ACQUIRE) != nullptr; }

void pool_append(t_symbol *s) {
  // The pool is made by the first name given back; until then readers find none and do not create
  // it.
  std::call_once(s_pool_once, make_pool);
  if (!s_pool || !s_pool_lock) return;
  PoolLock l;
  linklist_append(s_pool, s);
}

}  // namespace

YOL_BEGIN_C

// ---- Namespaces ----

t_hashtab *reg_object_namespace_lookup(t_symbol *name_space) {
  if (!name_space || !ensure()) return nullptr;
  t_object *t = nullptr;
  if (hashtab_lookup(_reg_object_namespace, name_space, &t) != YOL_ERR_NONE) return nullptr;
  return reinterpret_cast<t_hashtab *>(t);
}

t_hashtab *reg_object_namespace_fromsym(t_symbol *name_space) {
  if (!name_space || !ensure()) return nullptr;
  const Syms &k = syms();
  // The empty symbol cannot name a namespace, so object_register with it fails.
  if (name_space == k.empty) return nullptr;
  if (t_hashtab *t = reg_object_namespace_lookup(name_space)) return t;
  Region r;
  if (t_hashtab *t = reg_object_namespace_lookup(name_space)) return t;  // made meanwhile
  // These three namespaces start with more slots.
  const bool big = name_space == k.box || name_space == k.nobox || name_space == k.pelmor;
  t_hashtab *t = hashtab_new(big ? REG_NAMESPACE_BIG_SLOTS : 0);
  if (!t) return nullptr;
  hashtab_flags(t, CONTAINER_FLAG_SILENT);
  if (hashtab_store(_reg_object_namespace, name_space, &t->ob) != YOL_ERR_NONE) {
    // A table that could not be entered would be unreachable, so it is freed here.
    object_free(t);
    return nullptr;
  }
  return t;
}

// Leaves the objects' own records in place, unlike reg_object_namespace_delete. A later
// object_unregister finds no entry for them and just clears the record.
t_yol_err reg_object_namespace_chuck(t_symbol *name_space) {
  Region r;
  t_hashtab *t = reg_object_namespace_lookup(name_space);
  if (!t) return YOL_ERR_GENERIC;
  // Takes the key out without freeing the table, which the next line still needs.
  hashtab_chuckkey(_reg_object_namespace, name_space);
  hashtab_chuck(t);
  return YOL_ERR_NONE;
}

static t_ptr_int forget_registration(void *entry, void *arg) {
  t_symbol *ns = static_cast<t_symbol *>(arg);
  t_reg_object *reg = reinterpret_cast<t_reg_object *>(static_cast<t_hashtab_entry *>(entry)->value);
  if (!reg || !reg->object) return 0;
  t_symbol *rns = nullptr, *rname = nullptr;
  // Clears the object's record only if it names this very namespace and name; a record that by now
  // points to another registration is left alone.
  if (reg_where(reg->object, &rns, &rname) && rns == ns && rname == reg->name) reg_clear(reg->object);
  return 0;
}

t_yol_err reg_object_namespace_delete(t_symbol *name_space) {
  Region r;
  t_hashtab *t = reg_object_namespace_lookup(name_space);
  if (!t) return YOL_ERR_GENERIC;
  // Taken out first, so look-ups no longer reach the table; then its entries are walked, and it is
  // freed last because the walk reads them.
  hashtab_chuckkey(_reg_object_namespace, name_space);
  // The objects no longer hold these names.
  hashtab_funall(t, forget_registration, name_space);
  object_free(t);
  return YOL_ERR_NONE;
}

t_reg_object *reg_object_find(t_symbol *name_space, t_symbol *s) {
  // A null namespace means "nobox", as in object_register.
  if (!name_space) name_space = syms().nobox;
  return find_in(reg_object_namespace_lookup(name_space), s);
}

// ---- Unique names ----

t_symbol *symbol_unique(void) {
  if (pool_exists() && s_pool_lock) {
    PoolLock l;
    // Reuse starts when more than REG_UNIQUE_POOL_KEEP names wait, and it takes the oldest, so a
    // name just freed rests a while before another object gets it.
    if (linklist_getsize(s_pool) > REG_UNIQUE_POOL_KEEP) {
      t_symbol *s = static_cast<t_symbol *>(linklist_getindex(s_pool, 0));
      linklist_chuckindex(s_pool, 0);
      if (s) {
        if (g_yol_debug) post("symbol_unique: reusing %s", s->s_name);
        return s;
      }
    }
  }
  const t_atom_long n = s_unique_counter.fetch_add(1, std::memory_order_acq_rel) + 1;
  char text[32];
  // With 42 from the generator and n = 7 this gives "u042000007", the "u" and nine digits that
  // symbol_is_unique expects. From n = 1000000 on the name has ten digits and is not recognised
  // for reuse.
  std::snprintf(text, sizeof text, "u%03d%06d", static_cast<int>(rerand() % 1000), static_cast<int>(n));
  return gensym(text);
}

// Judges by shape alone: a name such as "u123456789" chosen by hand counts as unique too.
t_atom_long symbol_is_unique(t_symbol *s) {
  if (!s || !s->s_name || s->s_name[0] != 'u') return 0;
  const char *p = s->s_name + 1;
  int digits = 0;
  for (; *p; ++p, ++digits)
    if (*p < '0' || *p > '9') return 0;
  return digits == 9 ? 1 : 0;
}

t_atom_long symbol_unique_poolsize(void) {
  if (!pool_exists() || !s_pool_lock) return 0;
  PoolLock l;
  return linklist_getsize(s_pool);
}

void symbol_unique_poolclear(void) {
  if (!pool_exists() || !s_pool_lock) return;
  PoolLock l;
  linklist_clear(s_pool);
}

// ---- Registering ----

t_yol_err object_unregister(void *xv) {
  t_object *x = static_cast<t_object *>(xv);
  if (!x) return YOL_ERR_NONE;
  t_symbol *ns = nullptr, *name = nullptr;
  if (!reg_where(x, &ns, &name)) return YOL_ERR_NONE;
  Region r;
  t_hashtab *table = reg_object_namespace_lookup(ns);
  t_reg_object *reg = find_in(table, name);
  if (!reg || reg->object != x) {
    // The name went away with its namespace table, or belongs to another object now.
    reg_clear(x);
    return YOL_ERR_NONE;
  }
  // An object registered twice has count 2: the first call leaves 1 and returns the error code,
  // the second reaches 0 and goes on to remove the name.
  --reg->refcount;
  if (g_yol_debug)
    post("unregistering: %s in %" PRIxPTR ". ref count now %d", name->s_name, reinterpret_cast<uintptr_t>(ns),
         static_cast<int>(reg->refcount));
  if (reg->refcount > 0) return YOL_ERR_GENERIC;
  // Sent while the record still holds the name and the client flag; object_notify needs both to
  // find the clients.
  object_notify(x, syms().free, nullptr);
  reg_clear(x);
  hashtab_delete(table, name);
  // Offered for reuse after its table entry is gone, so the name is free when it is handed out
  // again.
  if (symbol_is_unique(name)) {
    pool_append(name);
    if (g_yol_debug) post("object_unregister: slating unique sym %s for reuse", name->s_name);
  }
  return YOL_ERR_NONE;
}

// The result may be another object than the one passed in, so the caller must go on with the
// returned pointer.
void *object_register(t_symbol *name_space, t_symbol *s, void *xv) {
  t_object *x = static_cast<t_object *>(xv);
  if (!x || !ensure()) return nullptr;
  const Syms &k = syms();
  if (!object_obex_enforce(x)) cpost("trying to register object, but no obex pointer\n");
  if (s == k.empty) {
    // Registering under the empty name gives up one reference; x is returned even if others
    // remain.
    object_unregister(x);
    return x;
  }
  if (!s) s = symbol_unique();
  if (!name_space) name_space = k.nobox;
  if (g_yol_debug) post("registering: %s in %" PRIxPTR, s->s_name, reinterpret_cast<uintptr_t>(name_space));
  t_hashtab *table = reg_object_namespace_fromsym(name_space);
  if (!table) return nullptr;

  Region r;
  bool held_elsewhere = false;  // x keeps references under its old name
  t_symbol *oldns = nullptr, *oldname = nullptr;
  if (reg_where(x, &oldns, &oldname)) {
    // An object has one namespace at a time; it has to be unregistered fully before it can move.
    if (oldns != name_space) {
      error("object_register: object already registered in %s, cannot reregister in %s", oldns->s_name,
            name_space->s_name);
      return nullptr;
    }
    if (oldname == s) {
      t_reg_object *reg = find_in(table, s);
      if (reg && reg->object == x) {
        // Registering again under the same name adds a reference, which needs its own
        // object_unregister.
        ++reg->refcount;
        return x;
      }
      reg_clear(x);  // a stale record
    } else {
      // A new name costs one reference to the old one. If others remain, x keeps its old name and
      // is not renamed below.
      held_elsewhere = object_unregister(x) != YOL_ERR_NONE;
    }
  }

  if (t_reg_object *reg = find_in(table, s)) {
    if (reg->object == x) {
      ++reg->refcount;
      return x;
    }
    // Compared first, because x may be freed on the next step.
    const bool same_class = object_classname(reg->object) == object_classname(x);
    // An object that others still hold under its old name stays alive.
    if (!held_elsewhere) freeobject(x);
    // Even with a null result x may already be gone, so the caller must not touch it.
    if (!same_class) return nullptr;
    ++reg->refcount;
    return reg->object;
  }

  // Example: x is held twice as "a" and now registered as "b". One reference to "a" was dropped
  // above, x stays "a" for the other holder, and a copy made by "newcopy" becomes "b" and is
  // returned.
  if (held_elsewhere) {
    x = static_cast<t_object *>(object_method(x, k.newcopy));
    if (!x) return nullptr;
    object_obex_enforce(x);
  }
  t_reg_object *reg = static_cast<t_reg_object *>(object_alloc(s_reg_class));
  // On this failure x comes back unregistered, so a non-null result does not prove that the name
  // was entered.
  if (!reg) return x;
  // Filled in before the store makes the entry visible to look-ups.
  reg->name = s;
  reg->object = x;
  reg->refcount = 1;
  reg->clients = nullptr;
  if (hashtab_store(table, s, &reg->ob) != YOL_ERR_NONE) {
    object_free(reg);
    return x;
  }
  // Marked after the table has accepted the entry, so a failed store leaves no record of a name.
  reg_mark(x, name_space, s);
  return x;
}

// Returns the name used, not the object.
t_symbol *object_register_unique(t_symbol *name_space, t_symbol *s, void *x) {
  if (!s || !x) return nullptr;
  if (!name_space) name_space = syms().nobox;
  t_symbol *name = s;
  if (object_findregistered(name_space, s)) {
    char base[256];
    std::snprintf(base, sizeof base, "%s", s->s_name);
    // Drops an existing suffix so that suffixes do not pile up: if "osc[3]" is taken, "osc[1]",
    // "osc[2]" and so on are tried until one is free.
    if (char *bracket = std::strchr(base, '[')) *bracket = 0;
    char text[300];
    for (long n = 1;; ++n) {
      std::snprintf(text, sizeof text, "%s[%ld]", base, n);
      name = gensym(text);
      if (!object_findregistered(name_space, name)) break;
    }
  }
  object_register(name_space, name, x);
  return name;
}

void *object_findregistered(t_symbol *name_space, t_symbol *s) {
  if (!s || s == syms().empty) return nullptr;
  t_reg_object *reg = reg_object_find(name_space, s);
  return reg ? reg->object : nullptr;
}

t_yol_err object_findregisteredbyptr(t_symbol **name_space, t_symbol **s, void *x) {
  if (!s || !x) return YOL_ERR_GENERIC;
  t_symbol *ns = nullptr, *name = nullptr;
  if (!reg_where(static_cast<t_object *>(x), &ns, &name)) return YOL_ERR_GENERIC;
  // The namespace is optional for the caller, the name is not.
  if (name_space) *name_space = ns;
  *s = name;
  return YOL_ERR_NONE;
}

t_atom_long reg_object_symcompare(t_reg_object *x, t_symbol *s) { return x && s && x->name == s ? 1 : 0; }
t_atom_long reg_object_obcompare(t_reg_object *x, t_object *o) { return x && o && x->object == o ? 1 : 0; }

// ---- Clients ----

void *object_attach(t_symbol *name_space, t_symbol *s, void *xv) {
  t_object *client = static_cast<t_object *>(xv);
  if (!client) return nullptr;
  Region r;
  t_reg_object *reg = reg_object_find(name_space, s);
  if (!reg) return nullptr;
  t_object *o = reg->object;
  t_mobex *m = object_mobex_get(o);
  // Attaching an object to itself makes no client entry; it turns on the self-notify bit.
  if (client == o) {
    if (m) flags_set(m, OBEX_FLAG_SELFNOTIFY);
    return o;
  }
  if (!reg->clients) {
    reg->clients = hashtab_new(REG_CLIENT_SLOTS);
    if (!reg->clients) return nullptr;
    // The table refers to the clients without owning them.
    hashtab_flags(reg->clients, CONTAINER_FLAG_REF | CONTAINER_FLAG_SILENT);
  }
  t_object *there = nullptr;
  // Attaching a client twice leaves one entry, so a single detach removes it.
  if (hashtab_lookup(reg->clients, key_of(client), &there) != YOL_ERR_NONE &&
      hashtab_store(reg->clients, key_of(client), client) != YOL_ERR_NONE)
    return nullptr;
  // Set after the entry is in place; object_notify skips the table while the bit is clear.
  if (m) flags_set(m, OBEX_FLAG_HASCLIENTS);
  return o;
}

t_yol_err object_detach(t_symbol *name_space, t_symbol *s, void *xv) {
  t_object *client = static_cast<t_object *>(xv);
  if (!client) return YOL_ERR_GENERIC;
  Region r;
  t_reg_object *reg = reg_object_find(name_space, s);
  if (!reg) return YOL_ERR_GENERIC;
  t_mobex *m = object_mobex_get(reg->object);
  if (client == reg->object) {
    if (m) flags_clear(m, OBEX_FLAG_SELFNOTIFY);
    return YOL_ERR_NONE;
  }
  if (!reg->clients) {
    if (m) flags_clear(m, OBEX_FLAG_HASCLIENTS);
    return YOL_ERR_GENERIC;
  }
  // Removes the entry without freeing the client. A client that was not attached is no error here.
  hashtab_chuckkey(reg->clients, key_of(client));
  // With the last client gone, object_notify can skip the look-up again.
  if (hashtab_getsize(reg->clients) == 0 && m) flags_clear(m, OBEX_FLAG_HASCLIENTS);
  return YOL_ERR_NONE;
}

t_yol_err object_attach_byptr(void *x, void *registeredobject) {
  t_symbol *ns = nullptr, *name = nullptr;
  if (!registeredobject || !reg_where(static_cast<t_object *>(registeredobject), &ns, &name)) {
    // Posts an error, where object_detach_byptr fails silently.
    error("object_attach_byptr: %s is not registered. trying to attach %s",
          registeredobject ? object_classname(registeredobject)->s_name : "(null)",
          x ? object_classname(x)->s_name : "(null)");
    return YOL_ERR_GENERIC;
  }
  return object_attach(ns, name, x) ? YOL_ERR_NONE : YOL_ERR_GENERIC;
}

t_yol_err object_detach_byptr(void *x, void *registeredobject) {
  t_symbol *ns = nullptr, *name = nullptr;
  if (!registeredobject || !reg_where(static_cast<t_object *>(registeredobject), &ns, &name))
    return YOL_ERR_GENERIC;
  return object_detach(ns, name, x);
}

t_yol_err object_attach_byptr_register(void *x, void *object_to_attach, t_symbol *name_space) {
  if (!object_to_attach) return YOL_ERR_GENERIC;
  t_symbol *ns = nullptr, *name = nullptr;
  // An object already registered keeps its namespace and name; name_space matters only for a new
  // registration.
  if (!reg_where(static_cast<t_object *>(object_to_attach), &ns, &name)) {
    // Another pointer coming back means the given object did not get the name, so attaching to it
    // would be wrong.
    if (object_register(name_space, symbol_unique(), object_to_attach) != object_to_attach)
      return YOL_ERR_GENERIC;
  }
  return object_attach_byptr(x, object_to_attach);
}

// ---- Notification ----

t_yol_err object_notify(void *xv, t_symbol *s, void *data) {
  t_object *x = static_cast<t_object *>(xv);
  // Turns away null and anything without the magic word or a class before a method is looked up.
  if (!x || x->o_magic != OB_MAGIC || !x->o_messlist) return YOL_ERR_GENERIC;
  t_mobex *m = object_mobex_get(x);
  const bool self = ob_class(x)->c_flags & CLASS_FLAG_SELFNOTIFY;
  if (!m) {
    // Without a record the class flag decides, and there is no name to pass on.
    if (self) call_notify(x, nullptr, s, x, data);
    return YOL_ERR_NONE;
  }
  // Read once: a change that the object's own notify method makes to its flags does not alter who
  // is told this time.
  const t_atom_long flags = flags_load(m);
  // With a table, the object's own switch decides (its class set it on when the table was made).
  if (flags & OBEX_FLAG_SELFNOTIFY) call_notify(x, m->name, s, x, data);
  if ((flags & OBEX_FLAG_HASCLIENTS) && m->name_space && m->name) {
    t_reg_object *reg = find_in(reg_object_namespace_lookup(m->name_space), m->name);
    if (reg && reg->clients) {
      NotifyArgs a{m->name, s, x, data};
      hashtab_funall(reg->clients, notify_client, &a);
    }
  }
  t_mclass *c = ob_class(x);
  // A non-UI object inside a box passes the message on to that box, which becomes the sender for
  // its own clients. The test against x keeps an object that is its own box from recursing without
  // end.
  if ((c->c_flags & CLASS_FLAG_BOX) && !(c->c_flags & CLASS_FLAG_USER_INTERFACE) && m->box && m->box != x)
    object_notify(m->box, s, data);
  return YOL_ERR_NONE;
}

// ---- The extension record's fields ----

t_yol_err object_obex_autostimulate_set(void *x, t_atom_long on) {
  // Makes sure there is a record to hold the bit, as without one object_notify looks at the class
  // flag.
  if (!x || !object_obex_enforce(x)) return YOL_ERR_GENERIC;
  t_mobex *m = object_mobex_get(x);
  if (!m) return YOL_ERR_GENERIC;
  if (on)
    flags_set(m, OBEX_FLAG_SELFNOTIFY);
  else
    flags_clear(m, OBEX_FLAG_SELFNOTIFY);
  return YOL_ERR_NONE;
}

void class_selfnotify_set(t_class *c) {
  if (c) c->c_flags |= CLASS_FLAG_SELFNOTIFY;
}

t_atom_long object_obex_flags_get(void *x) {
  t_mobex *m = mobex_of(x);
  return m ? flags_load(m) : 0;
}

t_atom_long object_obex_registered_get(void *x) {
  return (object_obex_flags_get(x) & OBEX_FLAG_REGISTERED) ? 1 : 0;
}

// Changes the bit alone. The tables and the stored name stay, though reg_where then answers by the
// new bit.
t_yol_err object_obex_registered_set(void *x, t_atom_long on) {
  t_mobex *m = mobex_of(x);
  if (!m) return YOL_ERR_GENERIC;
  if (on)
    flags_set(m, OBEX_FLAG_REGISTERED);
  else
    flags_clear(m, OBEX_FLAG_REGISTERED);
  return YOL_ERR_NONE;
}

// Does not touch the client table; while the bit is off, object_notify leaves existing clients
// out.
t_yol_err object_obex_has_clients_set(void *x, t_atom_long on) {
  t_mobex *m = mobex_of(x);
  if (!m) return YOL_ERR_GENERIC;
  if (on)
    flags_set(m, OBEX_FLAG_HASCLIENTS);
  else
    flags_clear(m, OBEX_FLAG_HASCLIENTS);
  return YOL_ERR_NONE;
}

t_symbol *object_obex_regname_get(void *x) {
  t_mobex *m = mobex_of(x);
  return m ? m->name : nullptr;
}

t_yol_err object_obex_regname_set(void *x, t_symbol *s) {
  t_mobex *m = mobex_of(x);
  if (!m) return YOL_ERR_GENERIC;
  // Changes the record alone; the namespace table keeps its entry under the old name.
  m->name = s;
  return YOL_ERR_NONE;
}

// ---- Start-up ----

static t_atom_long free_unregister(t_object *x) { return object_unregister(x) != YOL_ERR_NONE ? 1 : 0; }

// Drops the result, as the table hook returns nothing.
static void table_notify(t_object *table, t_symbol *msg, void *data) { object_notify(table, msg, data); }

static t_yol_err obex_notify(t_object *x, t_symbol *msg, void *data) { return object_notify(x, msg, data); }

t_yol_err register_init(void) {
  attr_init();  // the registration class carries an attribute
  if (!ensure()) return YOL_ERR_GENERIC;
  static std::once_flag hooks_once;
  std::call_once(hooks_once, [] {
    t_freeobject_hooks fh;
    // The hooks are read, changed in one field and written back, so those set by others survive.
    freeobject_gethooks(&fh);
    fh.unregister = free_unregister;
    freeobject_sethooks(&fh);
    t_obex_hooks oh;
    obex_gethooks(&oh);
    oh.notify = obex_notify;
    obex_sethooks(&oh);
    hashtab_setnotify(table_notify);
  });
  return YOL_ERR_NONE;
}

YOL_END_C
