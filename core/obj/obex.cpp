// Extension tables: the per-object hash table of attached things and its record, where an object
// keeps the table (inside itself, with its first inlet, or nowhere), the placeholder inlet, sticky
// tables, instance methods, and the start-up of the object extensions.
#include <atomic>
#include <cinttypes>
#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <mutex>

#include "obj/class_internal.h"
#include "obj/hashtab_internal.h"
#include "obj/inlet_internal.h"
#include "obj/mess_internal.h"
#include "obj/obex_internal.h"
#include "yol/ext_class.h"
#include "yol/ext_outlet.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

// Gives an object an optional hash table of attached things, created when something is first
// stored. The class decides where the pointer lives: at c_obexoffset inside the instance, in the
// first inlet's i_obex, or nowhere. object_obex_get, object_obex_set and object_obex_free apply
// that rule, and the other functions reach the table through them. A small record in the table's
// own block answers four common keys without hashing. Sticky tables are further tables stored as
// entries, and instance methods are kept in one of them.
std::atomic<t_atom_long> s_started{0};
std::atomic<t_class *> s_container_class{nullptr};
std::once_flag s_container_once;

t_symbol *sym(const char *text) { return gensym(text); }

// Interned once, so that keys can be compared by pointer.
struct Keys {
  t_symbol *attributes, *time, *patcher, *box, *dumpout, *methods, *sticky_method, *all, *getname;
};
const Keys &keys() {
  static const Keys k{sym("attributes"), sym("time"),          sym("#P"),  sym("#B"),     sym("dumpout"),
                      sym("methods"),    sym("sticky_method"), sym("all"), sym("getname")};
  return k;
}

// Where the object keeps its table pointer; null when it can have none (or the offset does not fit
// the instance: a pointer written there would land outside the object).
t_hashtab **field_slot(t_object *x, t_mclass *c) {
  t_atom_long off = c->c_obexoffset;
  if (off <= 0) return nullptr;
  t_ptr_size size = c->c_size > 0 ? static_cast<t_ptr_size>(c->c_size) : 0;
  // The whole pointer must fit. With 8-byte pointers and a size of 48, offset 40 passes (40 + 8 =
  // 48) and offset 44 is refused (52).
  if (static_cast<t_ptr_size>(off) + sizeof(t_hashtab *) > size) return nullptr;
  return reinterpret_cast<t_hashtab **>(reinterpret_cast<char *>(x) + off);
}

// Offset 0 means the table hangs on the first inlet; a class with a short header has no inlet list
// to hold it.
inline bool inlet_held(const t_mclass *c) { return c->c_obexoffset == 0 && !c->c_tiny; }

// The first element of the object's inlet list when it is an inlet or a placeholder (whatever else
// stands there has no extension slot).
inline t_inlet *first_inlet(t_object *x) {
  t_inlet *in = x->o_inlet;
  return (in && (inlet_isinlet(in) || obex_container_is(in))) ? in : nullptr;
}

void build_container_class() {
  // Short header, instances laid out as inlets and freed as inlets.
  t_class *c = class_new("obex_container",
                         reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(obex_container_new)),
                         reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(inlet_free)),
                         sizeof(t_inlet), nullptr, A_CANT, 0);
  // call_once does not run again after this return, so the class stays null and obex_container_new
  // keeps answering null.
  if (!c) return;
  c->c_tiny = 1;
  // With the short header and a negative offset both storage rules refuse, so a placeholder never
  // gets a table of its own.
  c->c_obexoffset = -1;
  class_register(CLASS_NOBOX, c);
  // Published last with release order: a thread that loads the pointer with acquire sees the
  // finished class.
  s_container_class.store(c, std::memory_order_release);
}

// The record keys answered from the record; null for other keys.
t_object **record_field(t_mobex *m, t_symbol *key) {
  const Keys &k = keys();
  if (key == k.attributes) return reinterpret_cast<t_object **>(&m->attributes);
  if (key == k.time) return &m->time;
  if (key == k.patcher) return &m->patcher;
  if (key == k.box) return &m->box;
  return nullptr;
}

// Reads type codes of a variadic call (up to the first 0, at most max) into an entry's type bytes.
void read_codes(char *types, int max, va_list ap) {
  // Clears all MSG_MAXARG bytes. The caller passes MSG_MAXARG - 1 as max, so a terminating 0
  // remains even when every code is used.
  std::memset(types, 0, MSG_MAXARG);
  for (int n = 0; n < max; ++n) {
    int code = va_arg(ap, int);
    if (code == 0) break;
    types[n] = static_cast<char>(code);
  }
}

}  // namespace

YOL_BEGIN_C

// ---- The extension record ----

// The record lives in the table's own block, right after it.
t_hashtab *obex_new(void) {
  // One allocation holds both, so the record needs no free of its own and is gone once the table
  // is freed.
  t_hashtab *t = hashtab_new_extra(OBEX_TABLE_SLOTS, sizeof(t_mobex));
  if (!t) return nullptr;
  auto *m = reinterpret_cast<t_mobex *>(t + 1);
  // A marker, not a function: it must be compared with OBEX_NOTIFY_UNKNOWN before notify is
  // called.
  m->notify = reinterpret_cast<method>(static_cast<t_ptr_int>(OBEX_NOTIFY_UNKNOWN));
  t->mobex = m;
  return t;
}

void obex_free(t_hashtab *obex) {
  if (!obex) return;
  // A wrong magic number means this is no live object, so it is reported and left alone rather
  // than freed.
  if (obex->ob.o_magic != OB_MAGIC) {
    cpost("object_obex_free: %" PRIxPTR ": bad obex object", reinterpret_cast<uintptr_t>(obex));
    return;
  }
  const Keys &k = keys();
  // Entries that belong to others.
  hashtab_chuckkey(obex, k.dumpout);
  hashtab_chuckkey(obex, k.patcher);
  hashtab_chuckkey(obex, k.box);
  // Record lookups made while the table is being freed then find no record.
  obex->mobex = nullptr;
  object_free(obex);
}

t_mobex *object_mobex_get(void *x) {
  t_hashtab *t = object_obex_get(x);
  return t ? static_cast<t_mobex *>(t->mobex) : nullptr;
}

// ---- The placeholder inlet ----

t_class *obex_container_class(void) {
  std::call_once(s_container_once, build_container_class);
  return s_container_class.load(std::memory_order_acquire);
}

t_object *obex_container_new(t_object *owner) {
  t_class *c = obex_container_class();
  if (!c) return nullptr;
  t_inlet *x = static_cast<t_inlet *>(object_alloc(c));
  if (!x) return nullptr;
  x->i_owner = owner;
  return reinterpret_cast<t_object *>(x);
}

t_atom_long obex_container_is(const void *x) {
  // Only reads the pointer and does not build the class: before the class exists there can be no
  // placeholder.
  t_class *c = s_container_class.load(std::memory_order_acquire);
  return ob_isof(static_cast<const t_object *>(x), c) ? 1 : 0;
}

// ---- Start-up ----

t_atom_long obex_started(void) { return s_started.load(std::memory_order_acquire); }

// Answers the previous value, so the first caller gets 0 and later ones get 1.
t_atom_long obex_setstarted(void) { return s_started.exchange(1, std::memory_order_acq_rel); }

void obex_installdispatch(void) {
  // Interns the keys at start-up instead of on the first lookup.
  keys();
  mess_settypedwrapper(class_typedwrapper_get);
  class_setsendbox(reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(object_sendbox)));
}

void object_obex_free_hook(t_object *x) { object_obex_free(x); }

// ---- Where the table lives ----

t_hashtab *object_obex_get(void *xv) {
  t_object *x = static_cast<t_object *>(xv);
  // Without a method list the class, and so the place of the table, cannot be found.
  if (!x || !x->o_messlist) return nullptr;
  t_mclass *c = ob_class(x);
  if (t_hashtab **slot = field_slot(x, c)) return *slot;
  if (!inlet_held(c)) return nullptr;
  t_inlet *in = first_inlet(x);
  return in ? in->i_obex : nullptr;
}

// Stores the pointer without freeing anything. An in-object slot is simply overwritten, while an
// inlet that already holds a different table refuses a new one.
t_yol_err object_obex_set(void *xv, t_hashtab *obex) {
  t_object *x = static_cast<t_object *>(xv);
  if (!x || !x->o_messlist) return YOL_ERR_GENERIC;
  t_mclass *c = ob_class(x);
  if (t_hashtab **slot = field_slot(x, c)) {
    *slot = obex;
    return YOL_ERR_NONE;
  }
  if (!inlet_held(c)) return YOL_ERR_GENERIC;  // a short header with offset 0, or no table at all
  if (!x->o_inlet) {
    // Clearing a table that was never there must not create a placeholder.
    if (!obex) return YOL_ERR_NONE;
    t_object *holder = obex_container_new(x);
    if (!holder) return YOL_ERR_GENERIC;
    // The placeholder becomes the head of the inlet list, where first_inlet finds it from now on.
    x->o_inlet = reinterpret_cast<struct inlet *>(holder);
  }
  t_inlet *in = first_inlet(x);
  if (!in) {
    error("object_obex_set_sneaky: already existing outlet object %s for %s",
          object_classname(x->o_inlet)->s_name, object_classname(x)->s_name);
    return YOL_ERR_GENERIC;
  }
  // Storing the same table again or clearing it with null passes; only a second, different table
  // is an error.
  if (in->i_obex && obex && in->i_obex != obex) {
    error("object_obex_set_sneaky: already existing outlet object %s for %s",
          object_classname(in->i_obex)->s_name, object_classname(x)->s_name);
    return YOL_ERR_GENERIC;
  }
  in->i_obex = obex;
  return YOL_ERR_NONE;
}

t_hashtab *object_obex_enforce(void *xv) {
  t_object *x = static_cast<t_object *>(xv);
  if (!x || !x->o_messlist) return nullptr;
  if (t_hashtab *t = object_obex_get(x)) return t;
  t_mclass *c = ob_class(x);
  // Checked before allocating, so that no table is made for an object that has nowhere to keep it.
  if (!field_slot(x, c) && !inlet_held(c)) return nullptr;
  t_hashtab *t = obex_new();
  if (!t) return nullptr;
  // An object of a class whose instances hear themselves starts with its own switch on.
  if (c->c_flags & CLASS_FLAG_SELFNOTIFY) static_cast<t_mobex *>(t->mobex)->flags |= OBEX_FLAG_SELFNOTIFY;
  if (object_obex_set(x, t) != YOL_ERR_NONE) {
    // The object takes over the table only when the store succeeds; until then it has to be freed
    // here.
    obex_free(t);
    return nullptr;
  }
  return t;
}

// ---- Entries ----

t_yol_err object_obex_lookup(void *x, t_symbol *key, t_object **val) {
  if (!val) return YOL_ERR_GENERIC;
  *val = nullptr;
  t_hashtab *t = object_obex_get(x);
  if (!t) return YOL_ERR_GENERIC;
  if (t_mobex *m = static_cast<t_mobex *>(t->mobex)) {
    // Record keys answer success even when the field is null, so callers must test the value as
    // well.
    if (t_object **f = record_field(m, key)) {
      *val = *f;
      return YOL_ERR_NONE;
    }
  }
  t_yol_err r = hashtab_lookup(t, key, val);
  if (r != YOL_ERR_NONE) *val = nullptr;
  return r;
}

t_yol_err object_obex_storeflags(void *x, t_symbol *key, t_object *val, t_atom_long flags) {
  if (!key) return YOL_ERR_GENERIC;
  t_hashtab *t = object_obex_enforce(x);
  if (!t) return YOL_ERR_GENERIC;
  const Keys &k = keys();
  t_mobex *m = static_cast<t_mobex *>(t->mobex);
  // These two go into the record only: no hash entry is made and the flags are not used.
  if (key == k.patcher || key == k.box) {
    if (m) *record_field(m, key) = val;
    return YOL_ERR_NONE;
  }
  t_yol_err r = hashtab_storeflags(t, key, val, flags);
  if (r == YOL_ERR_NONE && m) {
    // Attributes and time are copied into the record after the hash store succeeds, so the two
    // agree.
    if (t_object **f = record_field(m, key)) *f = val;
  }
  return r;
}

t_yol_err object_obex_store(void *x, t_symbol *key, t_object *val) {
  return object_obex_storeflags(x, key, val, 0);
}

t_yol_err object_obex_chuck(void *x, t_symbol *key) {
  t_hashtab *t = object_obex_get(x);
  if (!t) return YOL_ERR_GENERIC;
  if (t_mobex *m = static_cast<t_mobex *>(t->mobex)) {
    if (t_object **f = record_field(m, key)) *f = nullptr;
  }
  // For the patcher and box keys, clearing the field above does the work; the answer is still the
  // hash table's, which object_obex_storeflags never gave such an entry.
  return hashtab_chuckkey(t, key);
}

t_yol_err object_obex_free(void *xv) {
  t_object *x = static_cast<t_object *>(xv);
  t_hashtab *t = object_obex_get(x);
  // Having no table is the normal case for many objects and not an error, so this can be called on
  // any object being freed.
  if (!t) return YOL_ERR_NONE;
  if (t->ob.o_magic != OB_MAGIC) {
    cpost("object_obex_free: %" PRIxPTR ": bad obex object", reinterpret_cast<uintptr_t>(t));
    return YOL_ERR_NONE;
  }
  // The pointer goes first: what the table frees must not find it half-freed.
  t_mclass *c = ob_class(x);
  if (t_hashtab **slot = field_slot(x, c))
    *slot = nullptr;
  else if (t_inlet *in = first_inlet(x))
    in->i_obex = nullptr;
  obex_free(t);
  return YOL_ERR_NONE;
}

void object_obex_dumpout(void *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  t_object *out = nullptr;
  // An object without a dumpout outlet drops the message silently.
  if (object_obex_lookup(x, keys().dumpout, &out) != YOL_ERR_NONE || !out) return;
  outlet_anything(reinterpret_cast<t_outlet *>(out), s, argc, argv);
}

// ---- Sticky tables ----

t_yol_err object_sticky(t_object *x, t_symbol *tablekey, t_symbol *name, t_object *obj) {
  if (!x || !tablekey || !name || !obj) return YOL_ERR_INVALID_PTR;
  t_hashtab *t = object_obex_enforce(x);
  if (!t) return YOL_ERR_GENERIC;
  t_object *sub = nullptr;
  // The named sub-table is created on first use and kept as an entry of the object's own table.
  if (hashtab_lookup(t, tablekey, &sub) != YOL_ERR_NONE || !sub) {
    sub = reinterpret_cast<t_object *>(hashtab_new(0));
    if (!sub) return YOL_ERR_GENERIC;
    if (object_obex_store(x, tablekey, sub) != YOL_ERR_NONE) {
      // A sub-table that could not be stored has no owner yet. obj is not freed on failure and
      // stays with the caller.
      object_free(sub);
      return YOL_ERR_GENERIC;
    }
  }
  return hashtab_store(reinterpret_cast<t_hashtab *>(sub), name, obj) == YOL_ERR_NONE ? YOL_ERR_NONE
                                                                                      : YOL_ERR_GENERIC;
}

t_yol_err object_sticky_clear(t_object *x, t_symbol *tablekey, t_symbol *name) {
  t_hashtab *t = object_obex_get(x);
  if (!t || !tablekey) return YOL_ERR_GENERIC;
  t_object *sub = nullptr;
  if (hashtab_lookup(t, tablekey, &sub) != YOL_ERR_NONE || !sub) return YOL_ERR_GENERIC;
  // A null name or "all" drops the whole sub-table; any other name removes one entry from it.
  if (!name || name == keys().all) return hashtab_delete(t, tablekey);
  return hashtab_delete(reinterpret_cast<t_hashtab *>(sub), name);
}

// ---- Instance methods ----

t_yol_err object_addmethod(t_object *x, method m, const char *name, ...) {
  if (!x || !name) return YOL_ERR_INVALID_PTR;
  t_messlist entry{};
  entry.m_sym = gensym(name);
  entry.m_fun = m;
  va_list ap;
  va_start(ap, name);
  // For the codes A_LONG, 0 the entry gets A_LONG in m_type[0] and zeros after it. The list must
  // end with 0 unless it fills every place.
  read_codes(entry.m_type, MSG_MAXARG - 1, ap);
  va_end(ap);
  t_method_object *mo = method_object_new_messlist(&entry);
  if (!mo) return YOL_ERR_GENERIC;
  t_object *sticky = nullptr;
  // Sticky attributes are applied before the method object is stored, so it is complete when
  // lookups can first find it.
  if (object_obex_lookup(x, keys().sticky_method, &sticky) == YOL_ERR_NONE && sticky)
    object_attrhash_apply(&mo->ob, reinterpret_cast<t_hashtab *>(sticky));
  t_yol_err r = object_sticky(x, keys().methods, entry.m_sym, &mo->ob);
  // The table did not take the method object, so it is still owned here.
  if (r != YOL_ERR_NONE) object_free(mo);
  return r;
}

t_yol_err object_addmethod_object(t_object *x, t_object *mo) {
  if (!x || !mo) return YOL_ERR_INVALID_PTR;
  // The name under which it is stored comes from the method object itself; without one it is
  // refused. On failure mo is left to the caller.
  t_symbol *s = static_cast<t_symbol *>(object_method(mo, keys().getname));
  if (!s) return YOL_ERR_INVALID_PTR;
  t_hashtab *t = object_obex_enforce(x);
  if (!t) return YOL_ERR_GENERIC;
  t_object *sub = nullptr;
  if (hashtab_lookup(t, keys().methods, &sub) != YOL_ERR_NONE || !sub) {
    sub = reinterpret_cast<t_object *>(hashtab_new(OBEX_ATTR_SLOTS));
    if (!sub) return YOL_ERR_GENERIC;
    if (object_obex_store(x, keys().methods, sub) != YOL_ERR_NONE) {
      object_free(sub);
      return YOL_ERR_GENERIC;
    }
  }
  return hashtab_store(reinterpret_cast<t_hashtab *>(sub), s, mo) == YOL_ERR_NONE ? YOL_ERR_NONE
                                                                                  : YOL_ERR_GENERIC;
}

static t_yol_err remove_method(t_object *x, t_symbol *name, bool free_it) {
  if (!x || !name) return YOL_ERR_INVALID_PTR;
  t_hashtab *t = object_obex_get(x);
  if (!t) return YOL_ERR_GENERIC;
  t_object *sub = nullptr;
  if (hashtab_lookup(t, keys().methods, &sub) != YOL_ERR_NONE || !sub) return YOL_ERR_GENERIC;
  t_hashtab *methods = reinterpret_cast<t_hashtab *>(sub);
  // Deleting frees the method object; chucking only takes it out of the table, and whoever holds
  // it must free it.
  return free_it ? hashtab_delete(methods, name) : hashtab_chuckkey(methods, name);
}

t_yol_err object_chuckmethod(t_object *x, t_symbol *name) { return remove_method(x, name, false); }
t_yol_err object_deletemethod(t_object *x, t_symbol *name) { return remove_method(x, name, true); }

YOL_END_C
