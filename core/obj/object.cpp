// Objects: allocation and the header, creation by class name (with attribute arguments and
// dictionary-constructor classes), cloning, and freeing.
#include <atomic>
#include <cinttypes>
#include <cstdarg>
#include <cstddef>
#include <cstring>

#include "obj/selectorcall.h"
#include "obj/appflags.h"
#include "obj/class_internal.h"
#include "obj/dictionary_internal.h"
#include "obj/mess_internal.h"
#include "obj/obex_internal.h"
#include "obj/outlet_internal.h"
#include "obj/sysmem_internal.h"
#include "obj/wordcall.h"
#include "yol/ext_atom.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

constexpr t_ptr_size kShortHeader = offsetof(t_object, o_inlet);
constexpr t_ptr_size kFullHeader = sizeof(t_object);

std::atomic<t_atom_long> s_freeing{0};
// Freeing an object frees its extension table unless the hooks are replaced.
t_freeobject_hooks s_hooks{nullptr, object_obex_free_hook, nullptr, nullptr, nullptr};

t_ptr_size header_size(const t_mclass *c) { return c->c_tiny ? kShortHeader : kFullHeader; }

// Free functions take the object alone; the call goes through the type they are written with.
void call_free(method fn, t_object *x) { selector_call<void (*)(void *)>(fn, x); }

// Frees the objects of one chain (outlets or inlets), each of which unlinks itself from *head when
// it is freed. A link that stays in place would be freed again and again: it is dropped instead.
template <typename T>
void free_chain(T **head, const char *what) {
  while (T *first = *head) {
    freeobject(reinterpret_cast<t_object *>(first));
    if (*head == first) {
      bug("freeobject: %s was not unlinked from its owner", what);
      *head = nullptr;
    }
  }
}

// A class whose instances may hold an extension table.
inline bool may_have_obex(const t_mclass *c) {
  return c->c_obexoffset > 0 || (c->c_obexoffset == 0 && !c->c_tiny);
}

struct Syms {
  t_symbol *patcher, *box, *stdargs, *newsel, *object_clone, *prototype, *attributes;
};
const Syms &syms() {
  static const Syms s{gensym("#P"),           gensym("#B"),        gensym("stdargs"),   gensym("new"),
                      gensym("object_clone"), gensym("prototype"), gensym("attributes")};
  return s;
}

inline bool is_attr_arg(const t_atom &a) {
  return a.a_type == A_SYM && a.a_w.w_sym && a.a_w.w_sym->s_name[0] == '@';
}

// Calls fn(name, count, values) for each group of attribute arguments; a group whose attribute
// argument is the last atom is passed only when last_too.
template <typename F>
void each_attr_group(t_atom_long argc, t_atom *argv, bool last_too, F fn) {
  if (!argv || argc <= 0) return;
  t_atom_long i = attr_args_offset(argc, argv);
  while (i < argc) {
    t_symbol *name = gensym(argv[i].a_w.w_sym->s_name + 1);
    t_atom_long j = i + 1;
    while (j < argc && !is_attr_arg(argv[j])) ++j;
    if (j > i + 1 || j < argc || last_too) fn(name, j - i - 1, argv + i + 1);
    i = j;
  }
}

}  // namespace

YOL_BEGIN_C

// ---- Allocation ----

t_symbol *object_classname(void *x) {
  t_object *o = static_cast<t_object *>(x);
  if (!o || !o->o_messlist) return ps_;
  t_mclass *c = ob_class(o);
  return (c && c->c_sym) ? c->c_sym : ps_;
}

void object_zero(t_object *x) {
  if (!x || !x->o_messlist) return;
  t_mclass *c = ob_class(x);
  t_ptr_size h = header_size(c);
  t_ptr_size size = c->c_size > 0 ? static_cast<t_ptr_size>(c->c_size) : 0;
  if (size > h) std::memset(reinterpret_cast<char *>(x) + h, 0, size - h);
}

void *object_alloc(t_mclass *c) { return object_alloc_sized(c, 0); }

namespace {

// Whether instances of c can be made (reported when not).
bool can_make(const t_mclass *c) {
  if (!c) return false;
  if (!c->c_messlist) {
    bug("object_alloc: %s: class has no method list", c->c_sym ? c->c_sym->s_name : "");
    return false;
  }
  if (c->c_size < 0 || static_cast<t_ptr_size>(c->c_size) < header_size(c)) {
    bug("object_alloc: %s: bad instance size %d", c->c_sym ? c->c_sym->s_name : "", c->c_size);
    return false;
  }
  return true;
}

// Writes the header of a new instance of c into mem and sets it up.
[[gnu::always_inline]] inline void *set_up(t_mclass *c, void *mem) {
  t_object *x = static_cast<t_object *>(mem);
  obj_header(x, c->c_messlist);
  if (!(c->c_flags & CLASS_FLAG_NO_ZERO)) object_zero(x);

  if (!obex_started()) {
    cpost("trying to do this too early");
    return x;
  }
  if (c->c_obexoffset > 0) {
    // Stored even when null: an uncleared instance must not keep whatever the field held.
    t_hashtab *t = obex_new();
    if (object_obex_set(x, t) != YOL_ERR_NONE) obex_free(t);
  }
  if (c->c_flags & CLASS_FLAG_BOX) {
    const Syms &s = syms();
    t_object *p = s.patcher->s_thing;
    if (p && p->o_magic == OB_MAGIC) object_obex_store(x, s.patcher, p);
    if (!(c->c_flags & CLASS_FLAG_USER_INTERFACE)) {
      t_object *b = s.box->s_thing;
      if (b && b->o_magic == OB_MAGIC) object_obex_store(x, s.box, b);
    }
  }
  return x;
}

// A new instance of c in a block of at least size bytes from make (sysmem_newptr or sysmem_newrecord).
void *alloc_with(t_mclass *c, t_ptr_size size, void *(*make)(t_ptr_size)) {
  if (!can_make(c)) return nullptr;
  if (size < static_cast<t_ptr_size>(c->c_size)) size = static_cast<t_ptr_size>(c->c_size);
  void *mem = make(size);
  return mem ? set_up(c, mem) : nullptr;
}

}  // namespace

void *object_alloc_sized(t_mclass *c, t_ptr_size size) { return alloc_with(c, size, sysmem_newptr); }

void *object_alloc_record(t_mclass *c) { return alloc_with(c, 0, sysmem_newrecord); }

void *object_alloc_in(t_mclass *c, void *mem) {
  if (!mem || !can_make(c)) return nullptr;
  return set_up(c, mem);
}

void obj_header(t_object *x, t_messlist *ident) {
  x->o_messlist = ident + 1;
  x->o_magic = OB_MAGIC;
  t_mclass *c = reinterpret_cast<t_mclass *>(ident[0].m_sym);
  if (!c || !c->c_tiny) {
    x->o_inlet = nullptr;
    x->o_outlet = nullptr;
  }
}

namespace {

// The class of an old-style class's identifier, its method list set to it; null without one.
t_mclass *ident_class(t_messlist *ident) {
  if (!ident) return nullptr;
  t_mclass *c = reinterpret_cast<t_mclass *>(ident[0].m_sym);
  if (c) c->c_messlist = ident;
  return c;
}

}  // namespace

void *c_newobject(t_messlist *ident) {
  t_mclass *c = ident_class(ident);
  return c ? object_alloc(c) : nullptr;
}

void *c_newrecord(t_messlist *ident) {
  t_mclass *c = ident_class(ident);
  return c ? object_alloc_record(c) : nullptr;
}

// ---- Creation by class name ----

void *object_new(t_symbol *name_space, t_symbol *classname, ...) {
  t_mclass *c = class_findbyname(name_space, classname);
  if (!c || !c->c_newmess || !c->c_newmess->m_fun) return nullptr;
  t_wordcall_args a;
  va_list ap;
  va_start(ap, classname);
  wordcall_read(&a, ap);
  va_end(ap);
  return wordcall(c->c_newmess->m_fun, a);
}

void *object_new_typed(t_symbol *name_space, t_symbol *classname, t_atom_long argc, t_atom *argv) {
  return object_new_typed_flags(name_space, classname, argc, argv, 0);
}

void *object_new_typed_flags(t_symbol *name_space, t_symbol *classname, t_atom_long argc, t_atom *argv,
                             t_atom_long flags) {
  t_mclass *c = class_findbyname(name_space, classname);
  if (!c || !c->c_newmess || !c->c_newmess->m_fun) return nullptr;
  if (!argv || argc < 0) argc = 0;
  t_messlist *entry = c->c_newmess;
  if (static_cast<unsigned char>(entry->m_type[0]) == A_CANT) {
    entry = class_typedwrapper_get(c, syms().newsel);
    if (!entry) {
      error("%s: can't be made from atoms", c->c_sym->s_name);
      return nullptr;
    }
  }
  objmaker_init();
  if (!g_yol_qnewobj) return nullptr;
  // The object maker as receiver: the constructor gets no object in front, and what it answers
  // becomes the newest object.
  if (!(c->c_flags & CLASS_FLAG_DICTIONARY_CONSTRUCTOR))
    return typedmess_fun(g_yol_qnewobj, entry, c->c_sym, argc, argv);

  t_dictionary *d = object_dictionaryarg(argc, argv);
  bool cloned = false;
  if (d) {
    dictionary_copyunique_defaults(d, c);
    ++argv;
    --argc;
  } else {
    d = class_cloneprototype(c);
    if (!d) return nullptr;
    cloned = true;
  }
  if (argc > 0) {
    method stdargs = class_method(c, syms().stdargs);
    if (stdargs && stdargs != reinterpret_cast<method>(method_false)) {
      t_atom_long n =
          ((c->c_flags & CLASS_FLAG_ALL_ARGUMENTS_TO_STDARGS) || (flags & OBJECT_NEW_ALL_TO_STDARGS))
              ? argc
              : attr_args_offset(argc, argv);
      using StdargsFn = void *(*)(t_dictionary *, t_symbol *, t_atom_long, t_atom *);
      reinterpret_cast<StdargsFn>(reinterpret_cast<void (*)(void)>(stdargs))(d, c->c_sym, n, argv);
    }
    attr_args_dictionary(d, argc, argv);
  }
  t_atom a;
  atom_setobj(&a, d);
  void *r = typedmess_fun(g_yol_qnewobj, entry, c->c_sym, 1, &a);
  if (cloned) object_free(d);
  return r;
}

t_dictionary *object_dictionaryarg(t_atom_long argc, t_atom *argv) {
  if (argc <= 0 || !argv || !atomisdictionary(argv)) return nullptr;
  // Only a live object of the dictionary class itself: an object of another class that merely
  // carries the name is no dictionary and must not be read as one.
  t_object *o = argv->a_w.w_obj;
  return ob_isof(o, g_dictionary_class) ? reinterpret_cast<t_dictionary *>(o) : nullptr;
}

t_dictionary *class_cloneprototype(t_mclass *c) {
  if (!c) return nullptr;
  // Made with the dictionary calls, never looked up by class name: nothing else registered as
  // "dictionary" can stand in for the dictionary a constructor is given. A prototype that is no
  // dictionary counts as none.
  t_object *proto = static_cast<t_object *>(class_extra_lookup(c, syms().prototype));
  t_dictionary *d =
      ob_isof(proto, g_dictionary_class) ? dictionary_clone(reinterpret_cast<t_dictionary *>(proto)) : dictionary_new();
  if (!d) return nullptr;
  dictionary_readonly(d, 1);
  return d;
}

// ---- Attribute arguments ----

t_atom_long attr_args_offset(t_atom_long argc, t_atom *argv) {
  if (!argv || argc <= 0) return argc;
  for (t_atom_long i = 0; i < argc; ++i) {
    if (is_attr_arg(argv[i])) return i;
  }
  return argc;
}

void attr_args_process(void *x, t_atom_long argc, t_atom *argv) {
  if (!x || !argv) return;
  auto apply = g_obex_hooks.attrargs_apply;
  if (!apply) return;  // no attributes to apply them to
  each_attr_group(argc, argv, false, [&](t_symbol *name, t_atom_long n, t_atom *values) {
    apply(static_cast<t_object *>(x), name, n, values);
  });
}

void attr_args_dictionary(t_dictionary *d, t_atom_long argc, t_atom *argv) {
  if (!d || !argv) return;
  each_attr_group(argc, argv, false, [&](t_symbol *name, t_atom_long n, t_atom *values) {
    if (n == 1)
      dictionary_appendatom(d, name, values);
    else if (n > 1)
      dictionary_appendatoms(d, name, n, values);
  });
}

// ---- Cloning ----

void *object_clone(t_object *x) { return object_method(x, syms().object_clone); }

void *object_clone_generic(t_object *x) {
  if (!x || !x->o_messlist) return nullptr;
  t_mclass *c = ob_class(x);
  if (!c) return nullptr;
  t_object *y = static_cast<t_object *>(object_alloc(c));
  if (!y) return nullptr;
  t_ptr_size h = header_size(c);
  t_ptr_size size = c->c_size > 0 ? static_cast<t_ptr_size>(c->c_size) : 0;
  // The copy keeps its own extension table: when it lives inside the instance, put it back.
  t_hashtab *own = object_obex_get(y);
  if (size > h) std::memcpy(reinterpret_cast<char *>(y) + h, reinterpret_cast<char *>(x) + h, size - h);
  if (c->c_obexoffset > 0) object_obex_set(y, own);

  t_object *attrs = nullptr;
  object_obex_lookup(x, syms().attributes, &attrs);
  if (attrs && g_obex_hooks.addattr) {
    t_hashtab *table = reinterpret_cast<t_hashtab *>(attrs);
    t_atom_long n = 0;
    t_symbol **names = nullptr;
    hashtab_getkeys(table, &n, &names);
    if (n > 0) object_obex_enforce(y);
    for (t_atom_long i = 0; i < n; ++i) {
      t_object *attr = nullptr;
      if (hashtab_lookup(table, names[i], &attr) != YOL_ERR_NONE || !attr) continue;
      if (t_object *copy = static_cast<t_object *>(object_clone(attr))) {
        if (g_obex_hooks.addattr(y, copy) != YOL_ERR_NONE) object_free(copy);
      }
    }
    if (names) sysmem_freeptr(names);
  }
  return y;
}

// ---- Freeing ----

t_yol_err object_free(void *x) {
  t_object *o = static_cast<t_object *>(x);
  if (!o || !o->o_messlist) return YOL_ERR_INVALID_PTR;
  freeobject(o);
  return YOL_ERR_NONE;
}

void freeobject_sethooks(const t_freeobject_hooks *hooks) {
  if (hooks)
    s_hooks = *hooks;
  else
    s_hooks = t_freeobject_hooks{};
}

void freeobject_gethooks(t_freeobject_hooks *hooks) {
  if (hooks) *hooks = s_hooks;
}

t_atom_long within_freeobject(void) { return s_freeing.load(std::memory_order_relaxed); }

void freeobject(t_object *x) {
  if (!x || x->o_magic != OB_MAGIC || !x->o_messlist) {
    post("freeobject: %" PRIxPTR ": bad object", reinterpret_cast<uintptr_t>(x));
    return;
  }
  t_mclass *c = ob_class(x);
  const t_freeobject_hooks hooks = s_hooks;

  short lockout = lockout_set(1);
  s_freeing.fetch_add(1, std::memory_order_relaxed);
  if (hooks.region_enter) hooks.region_enter();

  if (hooks.unregister && hooks.unregister(x)) {
    // Other holders still reference it: this only dropped one of them.
    if (hooks.region_leave) hooks.region_leave();
    s_freeing.fetch_sub(1, std::memory_order_relaxed);
    lockout_set(lockout);
    return;
  }

  if (c->c_freefun) call_free(c->c_freefun, x);
  // A short-header class that keeps its table inside the instance has one to free too.
  if (may_have_obex(c) && hooks.obex_free) hooks.obex_free(x);
  if ((c->c_flags & CLASS_FLAG_PURGE) && hooks.purge) hooks.purge(x);

  if (hooks.region_leave) hooks.region_leave();
  s_freeing.fetch_sub(1, std::memory_order_relaxed);
  lockout_set(lockout);

  if (!c->c_tiny) {
    free_chain(&x->o_outlet, "outlet");
    free_chain(&x->o_inlet, "inlet");
  }

  x->o_magic = 0;
  if (!outletpool_release(x)) sysmem_freeptr(x);
}

void obj_free(t_object *x) { freeobject(x); }

YOL_END_C
