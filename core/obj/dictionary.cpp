// Dictionaries: a 59-slot hash table for lookups and a linked list for entry order, both holding
// the same entries. Entries are kernel objects ("dictionary_entry") that free the values they own.
// The table's slot chains run through the entries themselves and each entry carries its own node of
// the order list, so a new key costs one allocation, re-appending a key none, and a removal finds
// both links without a search. The dictionary frees its entries itself (the list never frees a
// node). The order list's lock guards the table too (none when readonly).
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "obj/atom_internal.h"
#include "obj/class_internal.h"
#include "obj/dataclasses_internal.h"
#include "obj/dictionary_internal.h"
#include "obj/hashtab_internal.h"
#include "obj/linklist_internal.h"
#include "obj/obex_internal.h"
#include "yol/ext_atomarray.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_class.h"
#include "yol/ext_defaults.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_linklist.h"
#include "yol/ext_post.h"
#include "yol/ext_string.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_yoldebug.h"

struct _dictionary_entry {
  t_object ob;
  t_symbol *key;
  t_atom value;
  t_int32 flags;
  struct _dictionary_entry *hnext;  // next entry of the same table slot
  t_llelem node;                    // the entry's node in the order list (never freed by the list)
};

struct _dictionary {
  t_object ob;
  t_dictionary_entry **table;  // slot chains, kSlots of them
  t_linklist *order;           // the entries in entry order (the dictionary frees them)
  t_int32 readonly;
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
constexpr t_ptr_uint kSlots = HASHTAB_DEFAULT_SLOTS;

inline t_ptr_uint slot_of(const t_symbol *key) { return reinterpret_cast<t_ptr_uint>(key) % kSlots; }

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
inline bool of_class(const t_atom *a, const t_class *c) {
  if (!a || a->a_type != A_OBJ || !c) return false;
  t_object *o = a->a_w.w_obj;
  return o && o->o_magic == OB_MAGIC && ob_class(o) == c;
}
inline bool is_dictionary(const t_atom *a) { return of_class(a, g_dictionary_class); }
inline bool is_atomarray(const t_atom *a) { return of_class(a, g_atomarray_class); }
inline bool is_string(const t_atom *a) { return of_class(a, g_string_class); }

void report_instances() {
  static t_symbol *const name = gensym("dictionary_instances");
  yoldebug_setformat(name, "l", g_dictionary_instances);
}

bool owns(const t_dictionary_entry *e) { return (e->flags & kRefBits) == 0 && e->value.a_type == A_OBJ; }

// Owned values waiting to be freed on this thread. Freeing a value can free further owned values
// (a dictionary its entries' values, an atom array the objects it holds): those join the queue
// while a drain is running, so that freeing a document takes the same stack at any depth.
struct FreeQueue {
  std::vector<t_object *> items;
  bool draining = false;
};
thread_local FreeQueue t_free_queue;

inline bool is_atomarray_object(t_object *o) {
  return o->o_magic == OB_MAGIC && g_atomarray_class && ob_class(o) == g_atomarray_class;
}

void free_owned(t_atom *value) {
  t_object *o = value->a_w.w_obj;
  if (!o) return;
  FreeQueue &q = t_free_queue;
  q.items.push_back(o);
  if (q.draining) return;
  q.draining = true;
  struct Done {
    FreeQueue &q;
    ~Done() {
      q.draining = false;
      if (q.items.capacity() > 4096) std::vector<t_object *>().swap(q.items);
    }
  } done{q};
  while (!q.items.empty()) {
    t_object *x = q.items.back();
    q.items.pop_back();
    if (is_atomarray_object(x)) {
      // What an owned array holds is owned too, down through the arrays inside it.
      auto *aa = reinterpret_cast<t_atomarray *>(x);
      for (t_atom_long i = 0; i < aa->count; ++i)
        if (aa->atoms[i].a_type == A_OBJ && aa->atoms[i].a_w.w_obj) q.items.push_back(aa->atoms[i].a_w.w_obj);
    }
    object_free(x);
  }
}

void entry_free(t_dictionary_entry *e) {
  if (owns(e)) free_owned(&e->value);
  e->value.a_type = A_NOTHING;
}

t_symbol *entry_getkey(t_dictionary_entry *e) { return e ? e->key : nullptr; }
void entry_getvalue(t_dictionary_entry *e, t_atom *a) {
  if (e && a) *a = e->value;
}

t_dictionary_entry *entry_new(t_symbol *key, const t_atom *value, t_int32 flags) {
  auto *e = static_cast<t_dictionary_entry *>(object_alloc(g_dictionary_entry_class));
  if (!e) return nullptr;
  e->key = key;
  e->value = *value;
  e->flags = flags;
  e->hnext = nullptr;
  e->node.thing = e;
  e->node.next = e->node.prev = nullptr;
  e->node.flags = 0;
  return e;
}

// Frees an entry that is in neither container, leaving its value alive when keep is set.
void entry_dispose(t_dictionary_entry *e, bool keep) {
  if (keep) e->flags |= kRefBits;
  object_free(&e->ob);
}

bool make_containers(t_dictionary *d) {
  d->table = static_cast<t_dictionary_entry **>(sysmem_newptrclear(kSlots * sizeof(t_dictionary_entry *)));
  d->order = linklist_new();
  if (!d->table || !d->order) return false;
  if (d->readonly) linklist_readonly(d->order, 1);
  return true;
}

void drop_containers(t_dictionary *d) {
  if (d->order) {
    for (t_llelem *n = linklist_detachall(d->order, nullptr); n;) {
      t_llelem *next = n->next;
      object_free(static_cast<t_dictionary_entry *>(n->thing));  // frees what it owns
      n = next;
    }
    object_free(d->order);
  }
  if (d->table) sysmem_freeptr(d->table);
  d->table = nullptr;
  d->order = nullptr;
}

// The link that points at the key's entry, or at the end of its slot chain (lock held).
t_dictionary_entry **link_of(t_dictionary *d, t_symbol *key) {
  t_dictionary_entry **pp = &d->table[slot_of(key)];
  while (*pp && (*pp)->key != key) pp = &(*pp)->hnext;
  return pp;
}

t_dictionary_entry *find(t_dictionary *d, t_symbol *key) {
  if (!d || !key || !d->table) return nullptr;
  LinklistLock l(d->order);
  return *link_of(d, key);
}

// Takes the entry out of table and order; the caller decides about its value.
void unlink_entry(t_dictionary *d, t_dictionary_entry *e) {
  {
    LinklistLock l(d->order);
    t_dictionary_entry **pp = link_of(d, e->key);
    if (*pp == e) *pp = e->hnext;
    linklist_unlink(d->order, &e->node);
  }
  e->hnext = nullptr;
}

// The string object's text as a symbol (the object stays).
t_symbol *string_symbol(const t_atom *a) {
  const char *t = string_getptr(reinterpret_cast<t_string *>(a->a_w.w_obj));
  return gensym(t ? t : "");
}

// The stored atoms of an entry, in place: an atom array's atoms, else the value atom.
void entry_atoms(t_dictionary_entry *e, t_atom_long *argc, t_atom **argv) {
  if (is_atomarray(&e->value)) {
    auto *aa = reinterpret_cast<t_atomarray *>(e->value.a_w.w_obj);
    *argc = aa->count;
    *argv = aa->atoms;
  } else {
    *argc = 1;
    *argv = &e->value;
  }
}

const char *class_name_of(t_object *o) {
  if (!o) return "<NULL>";
  return object_classname(o)->s_name;
}

// Appends to dst a copy of the entry: owned objects cloned (always when clone_all), references
// shared, other atoms copied.
void copy_entry(t_dictionary *dst, const t_dictionary_entry *e, const t_atom *value, bool clone_all,
                const char *who) {
  t_atom a = *value;
  t_int32 flags = e->flags;
  if (a.a_type == A_OBJ && (clone_all || (flags & kRefBits) == 0)) {
    t_object *o = a.a_w.w_obj;
    t_object *c = o ? static_cast<t_object *>(object_clone(o)) : nullptr;
    if (!c)
      cpost("%s: non-clonable entity for key %s; class is %s", who, e->key->s_name, class_name_of(o));
    atom_setobj(&a, c);
    flags = 0;
  }
  if (dictionary_appendatom_flags(dst, e->key, &a, flags) != YOL_ERR_NONE && a.a_type == A_OBJ &&
      a.a_w.w_obj && a.a_w.w_obj != value->a_w.w_obj) {
    t_atom drop = a;
    free_owned(&drop);
  }
}

// Walks the order list with a plain callback of our own type.
struct Walk {
  t_dictionary_funfn fn;
  void *arg;
};
t_ptr_int walk_one(void *element, void *arg) {
  auto *w = static_cast<Walk *>(arg);
  return w->fn(static_cast<t_dictionary_entry *>(element), w->arg);
}

template <typename F>
void each_entry(t_dictionary *d, F f) {
  if (!d || !d->order) return;
  for (t_llelem *n = d->order->head; n; n = n->next) f(static_cast<t_dictionary_entry *>(n->thing));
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
  each_entry(d, [&](t_dictionary_entry *e) {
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
// first) or "defaultname" puts that value into the class's prototype under its own name.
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
        if (word == s_defaultname) defaults_register(cl, attr);
        return 0;
      },
      c);
}

void dictionary_makeclasses() {
  t_class *e = class_new("dictionary_entry", nullptr, as_method(entry_free), sizeof(t_dictionary_entry), nullptr, 0);
  t_class *c = class_new("dictionary", as_method(dictionary_new), as_method(dictionary_free), sizeof(t_dictionary),
                         nullptr, A_CANT, 0);
  if (!e || !c) return;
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

void dictionary_freeowned(t_atom *value) {
  if (value && value->a_type == A_OBJ) free_owned(value);
}

void dictionary_string_toatom(t_atom *a) {
  if (!is_string(a)) return;
  t_object *s = a->a_w.w_obj;
  const char *text = string_getptr(reinterpret_cast<t_string *>(s));
  if (!text) text = "";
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
  object_free(s);
}

void dictionary_initclass(void) {
  static std::once_flag once;
  std::call_once(once, dictionary_makeclasses);
}

t_atom_long dictionary_instancecount(void) { return g_dictionary_instances; }

// ---- creation and lifetime ------------------------------------------------------------------------

t_dictionary *dictionary_new(void) {
  dictionary_initclass();
  if (!g_dictionary_class) return nullptr;
  auto *d = static_cast<t_dictionary *>(object_alloc(g_dictionary_class));
  if (!d) return nullptr;
  d->table = nullptr;
  d->order = nullptr;
  d->readonly = 0;
  ++g_dictionary_instances;
  report_instances();
  if (!make_containers(d)) {
    object_free(d);
    return nullptr;
  }
  return d;
}

void dictionary_free(t_dictionary *d) {
  if (!d) return;
  drop_containers(d);
  --g_dictionary_instances;
  report_instances();
}

t_yol_err dictionary_clear(t_dictionary *d) {
  if (!d) return YOL_ERR_GENERIC;
  drop_containers(d);
  return make_containers(d) ? YOL_ERR_NONE : YOL_ERR_GENERIC;
}

t_yol_err dictionary_readonly(t_dictionary *d, t_atom_long readonly) {
  if (!d) return YOL_ERR_GENERIC;
  d->readonly = readonly ? 1 : 0;
  linklist_readonly(d->order, d->readonly);
  return YOL_ERR_NONE;
}

t_dictionary *dictionary_clone(t_dictionary *d) {
  if (!d) return nullptr;
  t_dictionary *c = dictionary_new();
  if (!c) return nullptr;
  each_entry(d, [&](t_dictionary_entry *e) { copy_entry(c, e, &e->value, false, "dictionary_clone_cb"); });
  return c;
}

t_yol_err dictionary_copyunique(t_dictionary *dst, t_dictionary *src) {
  if (!dst || !src) return YOL_ERR_GENERIC;
  each_entry(src, [&](t_dictionary_entry *e) {
    if (!find(dst, e->key)) copy_entry(dst, e, &e->value, false, "dictionary_copyunique_cb");
  });
  return YOL_ERR_NONE;
}

t_yol_err dictionary_copyentries(t_dictionary *src, t_dictionary *dst, t_symbol **keys) {
  if (!dst || !src || !keys) return YOL_ERR_GENERIC;
  each_entry(src, [&](t_dictionary_entry *e) {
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
  each_entry(proto, [&](t_dictionary_entry *e) {
    if (find(dst, e->key)) return;
    t_atom user;
    const t_atom *value = &e->value;
    if (cname && defaults_getatom(cname, e->key, &user) == 0) value = &user;
    copy_entry(dst, e, value, true, "dictionary_copyunique_defaults_cb");
  });
  return YOL_ERR_NONE;
}

// ---- appending ------------------------------------------------------------------------------------

t_yol_err dictionary_appendatom_flags(t_dictionary *d, t_symbol *key, const t_atom *value, t_atom_long flags) {
  if (!d || !key || !value || !d->table) return YOL_ERR_GENERIC;
  // Nothing is taken from the dictionary before the new value is in, so a failure leaves it as it
  // was. An existing key's entry takes the new value and goes last; its old value is freed after
  // the lock is let go. A new key's entry is made while the slot's end is known (one walk).
  t_atom drop;
  drop.a_type = A_NOTHING;
  {
    LinklistLock l(d->order);
    t_dictionary_entry **pp = link_of(d, key);
    if (t_dictionary_entry *old = *pp) {
      if (owns(old)) drop = old->value;
      old->value = *value;
      old->flags = static_cast<t_int32>(flags);
      if (d->order->tail != &old->node) {
        linklist_unlink(d->order, &old->node);
        linklist_appendelem(d->order, &old->node);
      }
    } else {
      t_dictionary_entry *e = entry_new(key, value, static_cast<t_int32>(flags));
      if (!e) return YOL_ERR_GENERIC;
      *pp = e;
      linklist_appendelem(d->order, &e->node);
      return YOL_ERR_NONE;
    }
  }
  // An object stored again under its own key stays alive.
  if (drop.a_type == A_OBJ && !(value->a_type == A_OBJ && value->a_w.w_obj == drop.a_w.w_obj)) free_owned(&drop);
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
  t_dictionary_entry *e = find(d, key);
  if (!e || !value) return YOL_ERR_GENERIC;
  if (owns(e)) dictionary_string_toatom(&e->value);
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
  t_dictionary_entry *e = find(d, key);
  if (!e || !value) return YOL_ERR_GENERIC;
  const t_atom *a = &e->value;
  *value = "";
  if (is_string(a)) {
    const char *t = string_getptr(reinterpret_cast<t_string *>(a->a_w.w_obj));
    *value = t ? t : "";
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
  t_dictionary_entry *e = find(d, key);
  if (!e) return YOL_ERR_GENERIC;
  if (owns(e)) dictionary_string_toatom(&e->value);
  entry_atoms(e, argc, argv);
  if (*argv != &e->value && owns(e))
    for (t_atom_long i = 0; i < *argc; ++i) dictionary_string_toatom(&(*argv)[i]);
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

t_atom_long dictionary_hasentry(t_dictionary *d, t_symbol *key) {
  t_atom a;
  return dictionary_getatom(d, key, &a) == YOL_ERR_NONE ? 1 : 0;
}
t_atom_long dictionary_entryisstring(t_dictionary *d, t_symbol *key) {
  t_dictionary_entry *e = find(d, key);
  return e && is_string(&e->value) ? 1 : 0;
}
t_atom_long dictionary_entryisatomarray(t_dictionary *d, t_symbol *key) {
  t_atom a;
  return dictionary_getatom(d, key, &a) == YOL_ERR_NONE && is_atomarray(&a) ? 1 : 0;
}
t_atom_long dictionary_entryisdictionary(t_dictionary *d, t_symbol *key) {
  t_atom a;
  return dictionary_getatom(d, key, &a) == YOL_ERR_NONE && is_dictionary(&a) ? 1 : 0;
}
t_atom_long dictionary_getentrycount(t_dictionary *d) { return d && d->order ? linklist_getsize(d->order) : 0; }

t_yol_err dictionary_getkeys(t_dictionary *d, t_atom_long *numkeys, t_symbol ***keys) {
  if (!d || !numkeys || !keys) return YOL_ERR_GENERIC;
  *numkeys = 0;
  *keys = nullptr;
  if (!d->table) return YOL_ERR_GENERIC;
  LinklistLock l(d->order);
  t_atom_long n = d->order->count;
  if (n == 0) return YOL_ERR_NONE;
  auto *out = static_cast<t_symbol **>(sysmem_newptr(static_cast<t_ptr_size>(n) * sizeof(t_symbol *)));
  if (!out) return YOL_ERR_GENERIC;
  t_atom_long k = 0;
  for (t_ptr_uint i = 0; i < kSlots; ++i)
    for (t_dictionary_entry *e = d->table[i]; e && k < n; e = e->hnext) out[k++] = e->key;
  *numkeys = k;
  *keys = out;
  return YOL_ERR_NONE;
}
void dictionary_freekeys(t_dictionary *, t_atom_long, t_symbol **keys) {
  if (keys) sysmem_freeptr(keys);
}
t_symbol *dictionary_keyatindex(t_dictionary *d, t_atom_long index) {
  if (!d || !d->order) return nullptr;
  auto *e = static_cast<t_dictionary_entry *>(linklist_getindex(d->order, index));
  return e ? e->key : nullptr;
}

void dictionary_funall(t_dictionary *d, t_dictionary_funfn fn, void *arg) {
  if (!d || !d->order || !fn) return;
  Walk w{fn, arg};
  linklist_funall(d->order, walk_one, &w);
}
t_symbol *dictionary_entry_getkey(t_dictionary_entry *x) { return entry_getkey(x); }
void dictionary_entry_getvalue(t_dictionary_entry *x, t_atom *value) { entry_getvalue(x, value); }

// ---- removal --------------------------------------------------------------------------------------

t_yol_err dictionary_deleteentry(t_dictionary *d, t_symbol *key) {
  t_dictionary_entry *e = find(d, key);
  if (!e) return YOL_ERR_GENERIC;
  unlink_entry(d, e);
  entry_dispose(e, false);
  return YOL_ERR_NONE;
}
t_yol_err dictionary_chuckentry(t_dictionary *d, t_symbol *key) {
  t_dictionary_entry *e = find(d, key);
  if (!e) return YOL_ERR_GENERIC;
  unlink_entry(d, e);
  entry_dispose(e, true);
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
  t_dictionary_entry *e = find(d, key);
  if (outc && outv) {
    *outc = 0;
    *outv = nullptr;
  }
  if (!e) return 0;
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
