// Class records built with class_new: the namespace table, registration, lookup by name, the
// extra table, sticky tables and method objects.
#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>

#include "obj/selectorcall.h"
#include "obj/appflags.h"
#include "obj/class_internal.h"
#include "obj/hashtab_internal.h"
#include "obj/linklist_internal.h"
#include "obj/mess_internal.h"
#include "obj/obex_internal.h"
#include "obj/strings_internal.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

YOL_BEGIN_C

t_hashtab *_class_namespace = nullptr;
t_class *g_method_object_class = nullptr;

YOL_END_C

namespace {

constexpr const char kPluginSuffix[] = ".ylo";
constexpr t_ptr_size kSuffixLength = sizeof(kPluginSuffix) - 1;
constexpr t_atom_long kMaxInstanceSize = 32767;
constexpr int kConstructorCodes = 6;
constexpr int kMethodCodes = 7;

template <typename F>
method as_method(F *f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}

struct Syms {
  t_symbol *box = gensym("box");
  t_symbol *nobox = gensym("nobox");
  t_symbol *name_space = gensym("namespace");
  t_symbol *filevolume = gensym("filevolume");
  t_symbol *methods = gensym("methods");
  t_symbol *sticky_method = gensym("sticky_method");
  t_symbol *adornments = gensym("adornments");
  t_symbol *classname = gensym("classname");
  t_symbol *all = gensym("all");
  t_symbol *free = gensym("free");
  t_symbol *patcher = gensym("patcher");
  t_symbol *p = gensym("p");
  t_symbol *sendbox = gensym("sendbox");
  t_symbol *object_clone = gensym("object_clone");
};

const Syms &syms() {
  static const Syms *s = new Syms;
  return *s;
}

// The kernel's fixed entries that class_mess answers.
struct FixedEntries {
  t_messlist nonmethod{};
  t_messlist free{};
};

FixedEntries &fixed_entries() {
  static FixedEntries *f = [] {
    auto *e = new FixedEntries;
    e->nonmethod.m_sym = gensym("nonmethod");
    e->nonmethod.m_fun = as_method(method_false);
    e->free.m_sym = gensym("free");
    e->free.m_fun = as_method(object_free);
    return e;
  }();
  return *f;
}

void *sendbox_none(void *, t_symbol *, t_atom_long, t_atom *) { return nullptr; }
std::atomic<method> s_sendbox{as_method(sendbox_none)};

t_class_hooks s_hooks{};

// Writers of the namespace tables (registration, freeing a class) take this; readers do not.
std::mutex &register_lock() {
  static auto *m = new std::mutex;
  return *m;
}

// ---- type codes ----

// Reads type codes into types (MSG_MAXARG bytes, the rest zeroed): first, then the following
// arguments up to and including the first 0, at most max codes.
void read_types(char *types, int max, int first, va_list ap) {
  std::memset(types, 0, MSG_MAXARG);
  int code = first;
  for (int n = 0; n < max;) {
    types[n++] = static_cast<char>(code);
    if (code == 0) break;
    if (n < max) code = va_arg(ap, int);
  }
}

// ---- the namespace table ----

// 0 never started, 1 being made (by the thread holding init_lock), 2 done.
std::atomic<int> s_init_state{0};

std::recursive_mutex &init_lock() {
  static auto *m = new std::recursive_mutex;
  return *m;
}

t_yol_err doregister(t_symbol *name_space, t_mclass *c);
t_yol_err register_class(t_symbol *name_space, t_mclass *c);
void method_object_makeclass();

void namespace_setup() {
  linklist_init();
  hashtab_init();
  t_hashtab *table = hashtab_new(0);
  if (!table) {
    error("couldn't make class namespace");
    return;
  }
  __atomic_store_n(&_class_namespace, table, __ATOMIC_RELEASE);
  // The method objects come first, so that the container classes get their method tables too.
  method_object_makeclass();
  for (t_class *c : {g_linklist_class, g_hashtab_class, g_hashtab_entry_class})
    if (c) register_class(syms().nobox, c);
}

// Makes sure the namespace table exists; false when it could not be made. A call made on the
// thread that is making it (by the classes it registers) answers with what exists so far.
bool namespaces_ready() {
  if (s_init_state.load(std::memory_order_acquire) != 2) {
    std::lock_guard<std::recursive_mutex> hold(init_lock());
    if (s_init_state.load(std::memory_order_relaxed) == 0) {
      s_init_state.store(1, std::memory_order_relaxed);
      namespace_setup();
      s_init_state.store(2, std::memory_order_release);
    }
  }
  return __atomic_load_n(&_class_namespace, __ATOMIC_ACQUIRE) != nullptr;
}

t_hashtab *namespace_table(t_symbol *name_space) {
  if (!namespaces_ready()) return nullptr;
  t_object *t = nullptr;
  hashtab_lookup(_class_namespace, name_space, &t);
  return reinterpret_cast<t_hashtab *>(t);
}

// The namespace's table, made when missing (register_lock held).
t_hashtab *namespace_make(t_symbol *name_space) {
  if (t_hashtab *t = namespace_table(name_space)) return t;
  if (!_class_namespace) return nullptr;
  t_hashtab *t = hashtab_new(0);
  if (!t) return nullptr;
  hashtab_flags(t, CONTAINER_FLAG_DATA);  // class records are no kernel objects
  if (hashtab_store(_class_namespace, name_space, &t->ob) != 0) {
    object_free(t);
    return nullptr;
  }
  return t;
}

t_mclass *lookup(t_symbol *name_space, t_symbol *name) {
  t_hashtab *t = namespace_table(name_space);
  if (!t) return nullptr;
  t_object *c = nullptr;
  hashtab_lookup(t, name, &c);
  return reinterpret_cast<t_mclass *>(c);
}

// The name without its plug-in suffix; null when it has none.
t_symbol *without_suffix(t_symbol *name) {
  const char *s = name->s_name;
  t_ptr_size n = std::strlen(s);
  if (n <= kSuffixLength) return nullptr;
  for (t_ptr_size i = 0; i < kSuffixLength; ++i) {
    char a = s[n - kSuffixLength + i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != kPluginSuffix[i]) return nullptr;
  }
  return gensym(std::string(s, n - kSuffixLength).c_str());
}

// The first class of the namespace whose name matches ignoring case.
t_mclass *lookup_casefree(t_symbol *name_space, t_symbol *name) {
  t_hashtab *t = namespace_table(name_space);
  if (!t) return nullptr;
  t_atom_long count = 0;
  t_symbol **keys = nullptr;
  hashtab_getkeys(t, &count, &keys);
  t_mclass *found = nullptr;
  for (t_atom_long i = 0; i < count && !found; ++i) {
    if (keys[i] && stringcasecmp(keys[i]->s_name, name->s_name) == 0) {
      t_object *c = nullptr;
      hashtab_lookup(t, keys[i], &c);
      found = reinterpret_cast<t_mclass *>(c);
    }
  }
  sysmem_freeptr(keys);
  return found;
}

t_symbol *or_nobox(t_symbol *name_space) { return name_space ? name_space : syms().nobox; }

// ---- the method list ----

// Appends an entry, moving the terminator one place on. The list grows by half again when its
// block is full (a class adds its methods one by one: hundreds of them for some), and in place
// while its block has room, so that the instances made meanwhile keep pointing into it.
t_yol_err append_entry(t_mclass *c, const t_messlist &entry) {
  t_ptr_size count = static_cast<t_ptr_size>(c->c_messcount);
  t_messlist *list = c->c_messlist;
  if (sysmem_ptrsize(list) < (count + 1) * sizeof(t_messlist)) {
    const t_ptr_size room = count + 1 + count / 2;
    list = static_cast<t_messlist *>(sysmem_newptr(room * sizeof(t_messlist)));
    if (!list) {
      cpost("out of memory while creating a class");
      return YOL_ERR_OUT_OF_MEM;
    }
    std::memcpy(list, c->c_messlist, (count - 1) * sizeof(t_messlist));
    sysmem_freeptr(c->c_messlist);
    c->c_messlist = list;
  }
  std::memset(&list[count], 0, sizeof(t_messlist));
  list[count - 1] = entry;
  c->c_messcount = static_cast<t_int32>(count + 1);
  return YOL_ERR_NONE;
}

t_hashtab *methods_table(t_mclass *c) {
  return c->c_methods ? c->c_methods : static_cast<t_hashtab *>(class_extra_lookup(c, syms().methods));
}

// Stores a method object for the entry under its selector; replace: an earlier one goes.
void store_method_object(t_mclass *c, const t_messlist &entry, bool replace) {
  if (!g_method_object_class) return;  // the classes the namespace table needs come first
  if (!replace) {
    t_hashtab *t = methods_table(c);
    t_object *old = nullptr;
    if (t && hashtab_lookup(t, entry.m_sym, &old) == 0) return;
  }
  t_messlist copy = entry;
  t_method_object *mo = method_object_new_messlist(&copy);
  if (!mo) return;
  if (t_hashtab *sticky = static_cast<t_hashtab *>(class_extra_lookup(c, syms().sticky_method)))
    object_attrhash_apply(&mo->ob, sticky);
  if (class_sticky(c, syms().methods, entry.m_sym, &mo->ob) != 0) object_free(mo);
}

t_yol_err add_method(t_mclass *c, method fn, const char *selector, const char *types) {
  if (!c) return YOL_ERR_INVALID_PTR;
  if (!selector) {
    error("class_addmethod: %s: no selector", c->c_sym ? c->c_sym->s_name : "");
    return YOL_ERR_INVALID_PTR;
  }
  t_messlist entry{};
  entry.m_sym = gensym(selector);
  entry.m_fun = fn;
  std::memcpy(entry.m_type, types, MSG_MAXARG);
  if (!(c->c_flags & CLASS_FLAG_METHOD_TABLE_ONLY)) {
    if (!c->c_messlist) return YOL_ERR_INVALID_PTR;
    if (t_yol_err err = append_entry(c, entry)) return err;
  }
  store_method_object(c, entry, true);
  return YOL_ERR_NONE;
}

t_mclass *new_class(const char *name, method newfn, method freefn, t_atom_long size, method menufn, int type,
                    va_list ap) {
  if (!name) {
    error("class_new: no class name");
    return nullptr;
  }
  if (size < static_cast<t_atom_long>(offsetof(t_object, o_inlet)) || size > kMaxInstanceSize) {
    error("class_new: %s: bad instance size %d", name, static_cast<int>(size));
    return nullptr;
  }
  t_mclass *c = static_cast<t_mclass *>(sysmem_newptrclear(sizeof(t_mclass)));
  if (!c) return nullptr;
  t_messlist *ctor = static_cast<t_messlist *>(sysmem_newptrclear(sizeof(t_messlist)));
  t_messlist *list = static_cast<t_messlist *>(sysmem_newptrclear(3 * sizeof(t_messlist)));
  if (!ctor || !list) {
    post("class_new: could not allocate messlist handle");
    sysmem_freeptr(ctor);
    sysmem_freeptr(list);
    sysmem_freeptr(c);
    return nullptr;
  }
  t_symbol *sym = gensym(name);
  c->c_sym = sym;
  c->c_filename = sym;
  c->c_freefun = freefn;
  c->c_size = static_cast<short>(size);
  c->c_menufun = menufn;

  ctor->m_sym = sym;
  ctor->m_fun = newfn;
  read_types(ctor->m_type, kConstructorCodes, type, ap);
  c->c_newmess = ctor;

  list[0].m_sym = reinterpret_cast<t_symbol *>(c);
  const t_uint32 tag = CLASS_TAG_OBEX;
  std::memcpy(list[0].m_type, &tag, sizeof(tag));
  list[1].m_sym = syms().classname;
  list[1].m_fun = as_method(object_classname);
  list[1].m_type[0] = A_CANT;
  c->c_messlist = list;
  c->c_messcount = 3;
  return c;
}

// ---- registration ----

t_yol_err doregister(t_symbol *name_space, t_mclass *c) {
  if (g_yol_debug) {
    post("registering class %s in %s", c->c_sym->s_name, name_space->s_name);
    if (c->c_attributes) hashtab_print(c->c_attributes);
  }
  {
    std::lock_guard<std::mutex> hold(register_lock());
    t_hashtab *t = namespace_make(name_space);
    if (!t) return YOL_ERR_GENERIC;
    t_object *old = nullptr;
    if (hashtab_lookup(t, c->c_sym, &old) == 0 && old) return YOL_ERR_DUPLICATE;
    if (hashtab_store(t, c->c_sym, reinterpret_cast<t_object *>(c)) != 0) return YOL_ERR_GENERIC;
  }
  if (c->c_flags & CLASS_FLAG_ALIAS) return YOL_ERR_NONE;
  t_symbol *previous = static_cast<t_symbol *>(class_extra_lookup(c, syms().name_space));
  if (previous) {
    post("warning duplicate class registration for %s (was %s, registering %s)", c->c_sym->s_name,
         previous->s_name, name_space->s_name);
    hashtab_chuckkey(c->c_extra, syms().name_space);
  }
  class_extra_storeflags(c, syms().name_space, reinterpret_cast<t_object *>(name_space), CONTAINER_FLAG_DATA);
  if (short path = install_loadingpath()) class_setpath(c, path);
  return YOL_ERR_NONE;
}

t_yol_err register_class(t_symbol *name_space, t_mclass *c) {
  if (c->c_attributes) {
    class_buildprototype(c);
    hashtab_readonly(c->c_attributes, 1);
  }
  // Every entry of the method list gets its method object, so that a lookup in the method table
  // finds what the list holds (the "classname" entry, methods added before method objects
  // existed).
  if (c->c_messlist && g_method_object_class) {
    for (t_messlist *m = c->c_messlist + 1; m->m_sym; ++m) store_method_object(c, *m, false);
  }
  if (c->c_extra) {
    hashtab_readonly(c->c_extra, 1);
    if (t_hashtab *methods = static_cast<t_hashtab *>(class_extra_lookup(c, syms().methods))) {
      hashtab_readonly(methods, 1);
      c->c_methods = methods;
    }
  }
  if ((c->c_flags & CLASS_FLAG_BOX) || name_space == syms().box) {
    c->c_flags |= CLASS_FLAG_BOX;
    char types[MSG_MAXARG] = {A_GIMME};
    add_method(c, class_sendbox_function(), "sendbox", types);
    box_class_register(c);
    return YOL_ERR_NONE;
  }
  return doregister(name_space, c);
}

// Takes out of every namespace the record and, unless it is an alias copy itself, the alias copies
// that share its method list; the copies are freed.
void unregister_everywhere(t_mclass *c) {
  if (!namespaces_ready()) return;
  std::lock_guard<std::mutex> hold(register_lock());
  t_atom_long nscount = 0;
  t_symbol **spaces = nullptr;
  hashtab_getkeys(_class_namespace, &nscount, &spaces);
  for (t_atom_long i = 0; i < nscount; ++i) {
    t_hashtab *t = namespace_table(spaces[i]);
    if (!t) continue;
    t_atom_long count = 0;
    t_symbol **names = nullptr;
    hashtab_getkeys(t, &count, &names);
    for (t_atom_long k = 0; k < count; ++k) {
      t_object *v = nullptr;
      if (hashtab_lookup(t, names[k], &v) != 0 || !v) continue;
      t_mclass *r = reinterpret_cast<t_mclass *>(v);
      bool copy = r != c && !(c->c_flags & CLASS_FLAG_ALIAS) && (r->c_flags & CLASS_FLAG_ALIAS) &&
                  r->c_messlist == c->c_messlist;
      if (r == c || copy) {
        hashtab_chuckkey(t, names[k]);
        if (copy) sysmem_freeptr(r);
      }
    }
    sysmem_freeptr(names);
  }
  sysmem_freeptr(spaces);
}

// ---- method objects ----

t_symbol *mo_getname(t_method_object *x) { return method_object_getname(x); }
void mo_setname(t_method_object *x, t_symbol *s) { method_object_setname(x, s); }
t_messlist *mo_getmesslist(t_method_object *x) { return method_object_getmesslist(x); }
void mo_setmesslist(t_method_object *x, t_messlist *m) { method_object_setmesslist(x, m); }

void method_object_makeclass() {
  if (g_method_object_class) return;
  t_class *c = class_new("method_object", as_method(method_object_new), as_method(method_object_free),
                         sizeof(t_method_object), nullptr, A_CANT, 0);
  if (!c) return;
  class_addmethod(c, as_method(mo_getname), "getname", A_CANT, 0);
  class_addmethod(c, as_method(mo_setname), "setname", A_CANT, 0);
  class_addmethod(c, as_method(mo_getmesslist), "getmesslist", A_CANT, 0);
  class_addmethod(c, as_method(mo_setmesslist), "setmesslist", A_CANT, 0);
  class_addmethod(c, as_method(object_clone_generic), "object_clone", A_CANT, 0);
  g_method_object_class = c;  // its own method objects are made at registration
  register_class(syms().nobox, c);
}

struct ApplyArgs {
  t_object *x;
  t_yol_err (*addattr)(t_object *, t_object *);
};

t_ptr_int apply_one(void *item, void *arg) {
  auto *a = static_cast<ApplyArgs *>(arg);
  t_object *attr = static_cast<t_hashtab_entry *>(item)->value;
  if (!hashtab_isobject(attr)) return 0;
  t_object *clone = static_cast<t_object *>(object_method(attr, syms().object_clone));
  if (clone && a->addattr(a->x, clone) != 0) object_free(clone);
  return 0;
}

}  // namespace

YOL_BEGIN_C

// ---- building and registering ----

t_class *class_new(const char *name, method mnew, method mfree, t_atom_long size, method mmenu, int type, ...) {
  va_list ap;
  va_start(ap, type);
  t_mclass *c = new_class(name, mnew, mfree, size, mmenu, type, ap);
  va_end(ap);
  return c;
}

t_mclass *class_new_least(const char *name, method newfn, method freefn, t_ptr_size size, method menufn,
                          int type, ...) {
  t_atom_long n = size > static_cast<t_ptr_size>(kMaxInstanceSize) ? kMaxInstanceSize + 1
                                                                     : static_cast<t_atom_long>(size);
  va_list ap;
  va_start(ap, type);
  t_mclass *c = new_class(name, newfn, freefn, n, menufn, type, ap);
  va_end(ap);
  return c;
}

t_yol_err class_addmethod(t_class *c, method m, const char *name, ...) {
  char types[MSG_MAXARG];
  va_list ap;
  va_start(ap, name);
  int first = (c && name) ? va_arg(ap, int) : 0;
  read_types(types, kMethodCodes, first, ap);
  va_end(ap);
  return add_method(c, m, name, types);
}

t_yol_err class_addmethod_least(t_mclass *c, method fn, const char *selector, int type, ...) {
  char types[MSG_MAXARG];
  va_list ap;
  va_start(ap, type);
  read_types(types, kMethodCodes, type, ap);
  va_end(ap);
  return add_method(c, fn, selector, types);
}

t_yol_err class_register(t_symbol *name_space, t_class *c) {
  if (!c || !c->c_sym) return YOL_ERR_INVALID_PTR;
  if (!namespaces_ready()) return YOL_ERR_GENERIC;
  return register_class(or_nobox(name_space), c);
}

t_yol_err class_register_least(t_symbol *name_space, t_mclass *c) { return class_register(name_space, c); }

t_yol_err class_doregister(t_symbol *name_space, t_mclass *c) {
  if (!c || !c->c_sym) return YOL_ERR_INVALID_PTR;
  if (!namespaces_ready()) return YOL_ERR_GENERIC;
  return doregister(or_nobox(name_space), c);
}

t_yol_err class_alias(t_class *c, t_symbol *aliasname) {
  if (!c || !aliasname) return YOL_ERR_INVALID_PTR;
  t_mclass *copy = static_cast<t_mclass *>(sysmem_newptr(sizeof(t_mclass)));
  if (!copy) return YOL_ERR_GENERIC;
  *copy = *c;
  copy->c_sym = aliasname;
  copy->c_flags |= CLASS_FLAG_ALIAS;
  t_yol_err err = class_doregister((c->c_flags & CLASS_FLAG_BOX) ? syms().box : syms().nobox, copy);
  if (err != YOL_ERR_NONE) sysmem_freeptr(copy);
  return err;
}

t_yol_err class_free(t_class *c) {
  if (!c) return YOL_ERR_INVALID_PTR;
  unregister_everywhere(c);
  if (c->c_flags & CLASS_FLAG_ALIAS) {  // everything else belongs to the class it copies
    sysmem_freeptr(c);
    return YOL_ERR_NONE;
  }
  const bool built_here = class_entry_tag(c) == CLASS_TAG_OBEX;
  if (c->c_attributes) object_free(c->c_attributes);
  if (c->c_extra) object_free(c->c_extra);  // the method table is one of its values
  // class_new made the constructor entry; old-style classes may share theirs.
  if (built_here && c->c_newmess) sysmem_freeptr(c->c_newmess);
  sysmem_freeptr(c->c_messlist);
  sysmem_freeptr(c);
  return YOL_ERR_NONE;
}

t_yol_err class_namespace_init(void) { return namespaces_ready() ? YOL_ERR_NONE : YOL_ERR_GENERIC; }

void class_sethooks(const t_class_hooks *hooks) { s_hooks = hooks ? *hooks : t_class_hooks{}; }

void class_gethooks(t_class_hooks *hooks) {
  if (hooks) *hooks = s_hooks;
}

void class_setsendbox(method fn) { s_sendbox.store(fn ? fn : as_method(sendbox_none), std::memory_order_release); }

method class_sendbox_function(void) { return s_sendbox.load(std::memory_order_acquire); }

// ---- finding ----

void class_stripsuffix(const char *name, char *dst, t_ptr_size cap) {
  if (!dst || cap == 0) return;
  if (!name) name = "";
  strncpy_zero(dst, name, cap);
  t_ptr_size n = std::strlen(dst);
  if (n > kSuffixLength) {
    bool match = true;
    for (t_ptr_size i = 0; i < kSuffixLength; ++i) {
      char a = dst[n - kSuffixLength + i];
      if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
      if (a != kPluginSuffix[i]) match = false;
    }
    if (match) dst[n - kSuffixLength] = 0;
  }
}

t_mclass *class_getifloaded(t_symbol *name_space, t_symbol *classname) {
  if (!classname) return nullptr;
  name_space = or_nobox(name_space);
  if (t_mclass *c = lookup(name_space, classname)) return c;
  t_symbol *base = without_suffix(classname);
  return base ? lookup(name_space, base) : nullptr;
}

t_mclass *class_getifloaded_casefree(t_symbol *name_space, t_symbol *classname) {
  if (!classname) return nullptr;
  name_space = or_nobox(name_space);
  if (t_mclass *c = lookup(name_space, classname)) return c;
  if (t_mclass *c = lookup_casefree(name_space, classname)) return c;
  t_symbol *base = without_suffix(classname);
  return base ? lookup_casefree(name_space, base) : nullptr;
}

static t_mclass *find_or_load(t_symbol *name_space, t_symbol *classname, t_mclass *(*get)(t_symbol *, t_symbol *)) {
  if (!classname) return nullptr;
  if (t_mclass *c = get(name_space, classname)) return c;
  if (!name_space || name_space == syms().box) {
    // A name the object maker makes itself is never a file to load.
    if (classname == syms().patcher || classname == syms().p) return nullptr;
    if (g_yol_qnewobj && zgetfn(g_yol_qnewobj, classname)) return nullptr;
  }
  t_atom_long (*load)(t_symbol *) = s_hooks.load;
  if (!load || !load(classname)) return nullptr;
  return get(name_space, classname);
}

t_class *class_findbyname(t_symbol *name_space, t_symbol *classname) {
  return find_or_load(name_space, classname, class_getifloaded);
}

t_class *class_findbyname_casefree(t_symbol *name_space, t_symbol *classname) {
  return find_or_load(name_space, classname, class_getifloaded_casefree);
}

t_yol_err class_namespace_getclassnames(t_symbol *name_space, t_atom_long *count, t_symbol ***names) {
  if (!count || !names) return YOL_ERR_INVALID_PTR;
  *count = 0;
  *names = nullptr;
  t_hashtab *t = namespace_table(or_nobox(name_space));
  return t ? hashtab_getkeys(t, count, names) : YOL_ERR_NONE;
}

// ---- the class record ----

t_symbol *class_nameget(t_class *c) { return (c && c->c_sym) ? c->c_sym : ps_; }

t_class *object_class(void *x) {
  t_object *o = static_cast<t_object *>(x);
  return (o && o->o_messlist) ? ob_class(o) : nullptr;
}

t_atom_long object_classname_compare(void *x, t_symbol *name) {
  return (name && object_classname(x) == name) ? 1 : 0;
}

t_atom_long class_symcompare(t_mclass *c, t_symbol *name) { return (c && name && c->c_sym == name) ? 1 : 0; }

t_atom_long class_symcompare_casefree(t_mclass *c, t_symbol *name) {
  return (c && name && c->c_sym && stringcasecmp(c->c_sym->s_name, name->s_name) == 0) ? 1 : 0;
}

t_symbol *class_namespace(t_mclass *c) {
  t_symbol *s = static_cast<t_symbol *>(class_extra_lookup(c, syms().name_space));
  return s ? s : ps_;
}

t_symbol *object_namespace(t_object *x) { return class_namespace(object_class(x)); }

t_atom_long class_getpath(t_mclass *c) {
  if (!c) return -1;
  return static_cast<short>(reinterpret_cast<t_ptr_int>(class_extra_lookup(c, syms().filevolume)));
}

void class_setpath(t_mclass *c, short pathid) {
  if (!c || (pathid == 0 && !c->c_extra)) return;
  class_extra_storeflags(c, syms().filevolume, reinterpret_cast<t_object *>(static_cast<t_ptr_int>(pathid)),
                         CONTAINER_FLAG_DATA);
}

t_atom_long class_isexternal(t_mclass *c) { return (c && class_getpath(c) != 0) ? 1 : 0; }

t_atom_long classname_isexternal(t_symbol *classname) {
  return class_isexternal(class_getifloaded(syms().box, classname));
}

t_atom_long classname_getpath(t_symbol *classname) {
  t_mclass *c = class_getifloaded(syms().box, classname);
  return c ? class_getpath(c) : 0;
}

t_atom_long class_obexoffset_get(t_class *c) { return c ? c->c_obexoffset : 0; }

void class_obexoffset_set(t_class *c, t_atom_long offset) {
  if (c) c->c_obexoffset = offset;
}

method class_menufun_get(t_mclass *c) { return c ? c->c_menufun : nullptr; }

t_atom_long class_is_box(t_mclass *c) { return (c && (c->c_flags & CLASS_FLAG_BOX)) ? 1 : 0; }

t_atom_long class_is_ui(t_mclass *c) { return (c && (c->c_flags & CLASS_FLAG_USER_INTERFACE)) ? 1 : 0; }

void class_set_ui(t_mclass *c) {
  if (c) c->c_flags |= CLASS_FLAG_USER_INTERFACE;
}

t_uint32 class_entry_tag(const t_mclass *c) {
  if (!c || !c->c_messlist) return 0;
  t_uint32 tag;
  std::memcpy(&tag, c->c_messlist[0].m_type, sizeof(tag));
  return tag;
}

t_object *class_attr_get(t_class *c, t_symbol *attrname) {
  if (!c || !c->c_attributes || !attrname) return nullptr;
  t_object *attr = nullptr;
  hashtab_lookup(c->c_attributes, attrname, &attr);
  return attr;
}

t_object *class_getmethod_object(t_class *c, t_symbol *methodname) {
  if (!c || !methodname) return nullptr;
  t_hashtab *t = methods_table(c);
  t_object *mo = nullptr;
  if (t) hashtab_lookup(t, methodname, &mo);
  return mo;
}

t_messlist *class_nonmethod_entry(void) { return &fixed_entries().nonmethod; }

t_messlist *class_free_entry(void) { return &fixed_entries().free; }

t_messlist *class_mess(t_class *c, t_symbol *methodname) {
  if (!c || !c->c_messlist) return class_nonmethod_entry();
  if (methodname == syms().free) return class_free_entry();
  return class_fastmess(c, methodname);
}

method class_method(t_class *c, t_symbol *methodname) {
  if (methodname && methodname == syms().free) return as_method(object_free);
  if (!c || !c->c_messlist) return as_method(method_false);
  t_messlist *m = class_fastmess(c, methodname);
  return (m && m->m_fun) ? m->m_fun : as_method(method_false);
}

t_atom_long class_clonable(t_class *c) {
  return class_method(c, syms().object_clone) != as_method(method_false) ? 1 : 0;
}

t_atom_long object_clonable(t_object *x) { return class_clonable(object_class(x)); }

void *method_true(void *, ...) { return reinterpret_cast<void *>(1); }

void *method_false(void *, ...) { return nullptr; }

void *object_new_menufun(t_symbol *name_space, t_symbol *classname, void *p1, void *p2, void *p3, void *p4) {
  t_mclass *c = class_findbyname(name_space, classname);
  if (!c || !c->c_menufun) return nullptr;
  return selector_call<void *(*)(void *, void *, void *, void *)>(c->c_menufun, p1, p2, p3, p4);
}

// ---- extra information ----

void *class_extra_lookup(t_class *c, t_symbol *key) {
  if (!c || !key || !c->c_extra) return nullptr;
  t_object *v = nullptr;
  hashtab_lookup(c->c_extra, key, &v);
  return v;
}

t_yol_err class_extra_storeflags(t_mclass *c, t_symbol *key, t_object *value, t_atom_long flags) {
  if (!c || !key) return YOL_ERR_INVALID_PTR;
  if (!c->c_extra) {
    c->c_extra = hashtab_new(0);
    if (!c->c_extra) return YOL_ERR_GENERIC;
  }
  return hashtab_storeflags(c->c_extra, key, value, flags) == 0 ? YOL_ERR_NONE : YOL_ERR_GENERIC;
}

t_yol_err class_extra_store(t_class *c, t_symbol *key, t_object *value) {
  return class_extra_storeflags(c, key, value, 0);
}

t_yol_err class_sticky(t_class *c, t_symbol *tablekey, t_symbol *name, t_object *obj) {
  if (!c || !tablekey || !name || !obj) return YOL_ERR_INVALID_PTR;
  t_hashtab *t = static_cast<t_hashtab *>(class_extra_lookup(c, tablekey));
  if (!t) {
    t = hashtab_new(0);
    if (!t) return YOL_ERR_GENERIC;
    if (class_extra_store(c, tablekey, &t->ob) != YOL_ERR_NONE) {
      object_free(t);
      return YOL_ERR_GENERIC;
    }
  }
  return hashtab_store(t, name, obj) == 0 ? YOL_ERR_NONE : YOL_ERR_GENERIC;
}

t_yol_err class_sticky_clear(t_class *c, t_symbol *tablekey, t_symbol *name) {
  if (!c || !tablekey) return YOL_ERR_INVALID_PTR;
  t_hashtab *t = static_cast<t_hashtab *>(class_extra_lookup(c, tablekey));
  if (!t) return YOL_ERR_GENERIC;
  if (!name || name == syms().all) {
    if (c->c_methods == t) c->c_methods = nullptr;
    return hashtab_delete(c->c_extra, tablekey);
  }
  return hashtab_delete(t, name);
}

t_yol_err object_attrhash_apply(t_object *x, t_hashtab *attrhash) {
  if (!x || !attrhash || !g_obex_hooks.addattr) return YOL_ERR_NONE;  // attributes not available
  ApplyArgs a{x, g_obex_hooks.addattr};
  hashtab_funall(attrhash, apply_one, &a);
  return YOL_ERR_NONE;
}

t_yol_err class_addadornment(t_class *c, t_object *adornment) {
  if (!c || !adornment) return YOL_ERR_INVALID_PTR;
  t_symbol *name = object_classname(adornment);
  if (class_sticky(c, syms().adornments, name, adornment) != YOL_ERR_NONE) return YOL_ERR_INVALID_PTR;
  return YOL_ERR_NONE;
}

void *class_adornment_get(t_class *c, t_symbol *classname) {
  t_hashtab *t = static_cast<t_hashtab *>(class_extra_lookup(c, syms().adornments));
  if (!t || !classname) return nullptr;
  t_object *v = nullptr;
  hashtab_lookup(t, classname, &v);
  return v;
}

t_yol_err class_buildprototype(t_class *c) {
  if (c && s_hooks.buildprototype) s_hooks.buildprototype(c);
  return YOL_ERR_NONE;
}

// ---- method objects ----

t_method_object *method_object_new(method m, const char *name, ...) {
  if (!name) return nullptr;
  t_messlist entry{};
  entry.m_sym = gensym(name);
  entry.m_fun = m;
  va_list ap;
  va_start(ap, name);
  int first = va_arg(ap, int);
  read_types(entry.m_type, kMethodCodes, first, ap);
  va_end(ap);
  return method_object_new_messlist(&entry);
}

t_method_object *method_object_new_messlist(t_messlist *m) {
  if (!g_method_object_class) namespaces_ready();
  if (!g_method_object_class) return nullptr;
  t_method_object *x = static_cast<t_method_object *>(object_alloc(g_method_object_class));
  if (!x) return nullptr;
  if (m)
    x->messlist = *m;
  else
    x->messlist = t_messlist{};
  return x;
}

void method_object_free(t_method_object *) {}

t_symbol *method_object_getname(t_method_object *x) { return x ? x->messlist.m_sym : nullptr; }

void method_object_setname(t_method_object *x, t_symbol *name) {
  if (x) x->messlist.m_sym = name;
}

method method_object_getmethod(t_method_object *x) { return x ? x->messlist.m_fun : nullptr; }

void method_object_setmethod(t_method_object *x, method m) {
  if (x) x->messlist.m_fun = m;
}

t_messlist *method_object_getmesslist(t_method_object *x) { return x ? &x->messlist : nullptr; }

void method_object_setmesslist(t_method_object *x, t_messlist *m) {
  if (x && m) x->messlist = *m;
}

YOL_END_C
