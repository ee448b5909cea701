// Global symbols: holders of class "globalsymbol" in one process-wide table, keyed by name. Each
// holder is registered under a unique name so that clients can attach to it for its notices.
#include <mutex>

#include "yol/ext_class.h"
#include "yol/ext_globalsymbol.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"

// Lets clients refer to an object by name whether or not it exists yet. globalsymbol_bind puts an
// object into the holder of a name and globalsymbol_reference attaches a client to that holder;
// whichever comes first makes it. Later binds and unbinds reach attached clients as notices sent
// by the holder. A holder stays while it has a bound object or a count above 0. globalsymbol_init
// must run first, since without the table no name is found or added.
struct _globalsymbol {
  t_object ob;
  t_symbol *name;
  t_symbol *classname;
  t_atom_long refcount;
  // Not owned; null while clients hold references to a name that has no object yet.
  void *bound;
};

namespace {

t_class *s_class = nullptr;
t_hashtab *s_table = nullptr;
t_symbol *s_binding = nullptr;
t_symbol *s_unbinding = nullptr;

template <typename F>
method as_method(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}

void *holder_new(t_symbol *name, t_symbol *classname) {
  auto *x = static_cast<t_globalsymbol *>(object_alloc(s_class));
  if (!x) return nullptr;
  x->name = name;
  x->classname = classname;
  x->refcount = 0;
  x->bound = nullptr;
  return x;
}

void holder_free(t_globalsymbol *x) {
  // Takes the name out of the table, so that holder_find cannot return a freed holder and the name
  // can be used afresh.
  if (s_table) hashtab_chuckkey(s_table, x->name);
}

// The holder of a name (null when none), after interning; null too for the empty name.
t_globalsymbol *holder_find(const char *name, t_symbol **interned) {
  *interned = nullptr;
  // interned stays null here, which is how callers tell an unusable name from a good one that has
  // no holder yet.
  if (!name || !*name || !s_table) return nullptr;
  *interned = gensym(name);
  t_object *o = nullptr;
  if (hashtab_lookup(s_table, *interned, &o) != YOL_ERR_NONE) return nullptr;
  // The cast works because ob is the first member of the holder.
  return reinterpret_cast<t_globalsymbol *>(o);
}

t_globalsymbol *holder_make(t_symbol *name, t_symbol *classname) {
  auto *h = static_cast<t_globalsymbol *>(holder_new(name, classname));
  if (!h) return nullptr;
  object_register(CLASS_NOBOX, symbol_unique(), h);
  hashtab_store(s_table, name, &h->ob);
  return h;
}

void holder_release(t_globalsymbol *h) { object_free(h); }

}  // namespace

YOL_BEGIN_C

void *globalsymbol_reference(t_object *x, const char *name, const char *classname) {
  t_symbol *s = nullptr;
  t_globalsymbol *h = holder_find(name, &s);
  if (!s) return nullptr;
  t_symbol *cls = gensym(classname ? classname : "");
  if (!h) {
    h = holder_make(s, cls);
    if (!h) return nullptr;
    // Nothing is bound yet, so the client gets null now and hears of the object through the
    // binding notice.
    h->refcount = 1;
    object_attach_byptr(x, h);
    return nullptr;
  }
  // The first reference or bind fixes the class of the name for the life of its holder. A mismatch
  // adds no reference, so there is none to give back.
  if (h->classname != cls) {
    object_error(x, "%s: already bound to a %s", s->s_name, h->classname->s_name);
    return nullptr;
  }
  h->refcount++;
  object_attach_byptr(x, h);
  return h->bound;
}

void globalsymbol_dereference(t_object *x, const char *name, const char *classname) {
  t_symbol *s = nullptr;
  t_globalsymbol *h = holder_find(name, &s);
  if (!h || h->classname != gensym(classname ? classname : "")) return;
  object_detach_byptr(x, h);
  if (h->refcount > 0) h->refcount--;
  // With two references and a bound object, two dereferences take the count from 2 to 0, but the
  // holder stays until globalsymbol_unbind releases it.
  if (h->refcount == 0 && !h->bound) holder_release(h);
}

t_yol_err globalsymbol_bind(t_object *x, const char *name) {
  t_symbol *s = nullptr;
  t_globalsymbol *h = holder_find(name, &s);
  if (!s) return YOL_ERR_GENERIC;
  t_symbol *cls = object_classname(x);
  if (!h) {
    h = holder_make(s, cls);
    if (!h) return YOL_ERR_GENERIC;
    // A holder made here has no clients attached, so no notice is sent.
    h->bound = x;
    return YOL_ERR_NONE;
  }
  if (h->classname != cls) {
    object_error(x, "%s: already bound to a %s", s->s_name, h->classname->s_name);
    return YOL_ERR_GENERIC;
  }
  // Set before the notice, so a client that asks for the name while handling it gets the new
  // object.
  h->bound = x;
  object_notify(h, s_binding, x);
  return YOL_ERR_NONE;
}

void globalsymbol_unbind(t_object *x, const char *name) {
  t_symbol *s = nullptr;
  t_globalsymbol *h = holder_find(name, &s);
  if (!h || h->classname != object_classname(x)) return;
  // Sent while bound is still set and the holder still exists; after the next two lines either may
  // be gone.
  object_notify(h, s_unbinding, x);
  h->bound = nullptr;
  if (h->refcount == 0) holder_release(h);
}

void globalsymbol_notify(t_object *x, const char *name, t_symbol *msg, void *data) {
  t_symbol *s = nullptr;
  t_globalsymbol *h = holder_find(name, &s);
  if (h) object_notify(h, msg, data);
}

t_symbol *globalsymbol_getname(t_globalsymbol *x) { return x ? x->name : nullptr; }

void globalsymbol_init(void) {
  static std::once_flag once;
  std::call_once(once, [] {
    t_class *c = class_new("globalsymbol", as_method(holder_new), as_method(holder_free),
                           sizeof(t_globalsymbol), nullptr, A_CANT, 0);
    if (!c) return;
    class_addmethod(c, as_method(globalsymbol_getname), "getname", A_CANT, 0);
    if (class_register(CLASS_NOBOX, c) != YOL_ERR_NONE) return;
    // Reached only once the class is registered. After a failure s_table stays null as well, so
    // holder_find turns down every name.
    s_class = c;
    s_table = hashtab_new(0);
    s_binding = gensym("globalsymbol_binding");
    s_unbinding = gensym("globalsymbol_unbinding");
  });
}

YOL_END_C
