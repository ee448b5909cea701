// Typed message dispatch: method lookup by selector, the typed call that converts a message's atoms
// to the argument types a method declared, and evaluation of message lists that name their
// receivers. Calls by selector (object_method) are in objmethod.cpp.
//
// The send path (typedmess_lookup, typedmess_fun) allocates nothing and takes no lock: the converted
// arguments live in the caller's frame, so calls on several threads and nested calls are
// independent. Every refused message is posted and answered with 0; nothing is thrown.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "obj/selectorcall.h"
#include "obj/atom_internal.h"
#include "obj/class_internal.h"
#include "obj/mess_internal.h"
#include "obj/typedcall.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

#include "typedcall_table.h"  // generated with the wrappers

namespace {

t_mess_attrlookupfn s_attrlookup = nullptr;
t_mess_typedwrapperfn s_typedwrapper = nullptr;

inline const char *selname(const t_symbol *s) { return s ? s->s_name : "(null)"; }

inline const char *classname_of(t_object *x) { return object_classname(x)->s_name; }

// A symbol atom whose text begins with "#" (an unfilled argument placeholder) reads as 0.
inline bool is_placeholder(const t_atom *a) {
  return a->a_type == A_SYM && a->a_w.w_sym && a->a_w.w_sym->s_name[0] == '#';
}

void *call_gimme(t_object *x, t_messlist *m, t_symbol *s, t_atom_long argc, t_atom *argv, bool maker) {
  if (maker) {
    void *r = selector_call<void *(*)(t_symbol *, t_atom_long, t_atom *)>(m->m_fun, s, argc, argv);
    g_yol_newest = static_cast<t_object *>(r);
    return r;
  }
  return selector_call<void *(*)(void *, t_symbol *, t_atom_long, t_atom *)>(m->m_fun, x, s, argc, argv);
}

method lookup_fn(t_object *x, t_symbol *s, const char *who, bool *missing) {
  *missing = false;
  if (!x || x->o_magic != OB_MAGIC) {
    bug("%s (%s): corrupt object", who, selname(s));
    return method(nullfn);
  }
  t_messlist *m = class_fastmess(ob_class(x), s);
  if (m) return m->m_fun;
  *missing = true;
  return nullptr;
}

// ---- Evaluation ----

// Atoms from a caller's array, up to the count or an atom of type 0.
class ArraySource {
 public:
  ArraySource(t_atom_long argc, const t_atom *argv) : p_(argv), end_(argv ? argv + (argc > 0 ? argc : 0) : argv) {}
  bool next(t_atom *a) {
    if (p_ == end_ || p_->a_type == A_NOTHING) return false;
    *a = *p_++;
    return true;
  }

 private:
  const t_atom *p_;
  const t_atom *end_;
};

// Atoms from a compiled store: type bytes up to a 0, values copied bytewise from the value area.
class CompiledSource {
 public:
  CompiledSource(const char *store, t_ptr_size valueoffset)
      : types_(store), values_(store ? store + valueoffset : nullptr) {}
  bool next(t_atom *a) {
    if (!types_) return false;
    signed char t = static_cast<signed char>(*types_);
    if (t == 0) return false;
    ++types_;
    a->a_type = t;
    a->a_w.w_long = 0;
    switch (t) {
      case A_LONG:
      case A_DOLLAR: {
        t_ptr_int v;
        std::memcpy(&v, values_, sizeof v);
        values_ += EVAL_VALUE_WORD;
        a->a_w.w_long = static_cast<t_atom_long>(v);
        break;
      }
      case A_SYM:
      case A_DOLLSYM: {
        t_symbol *v;
        std::memcpy(&v, values_, sizeof v);
        values_ += EVAL_VALUE_WORD;
        a->a_w.w_sym = v;
        break;
      }
      case A_OBJ: {
        t_object *v;
        std::memcpy(&v, values_, sizeof v);
        values_ += EVAL_VALUE_WORD;
        a->a_w.w_obj = v;
        break;
      }
      case A_FLOAT: {
        double v;
        std::memcpy(&v, values_, sizeof v);
        values_ += EVAL_VALUE_FLOAT;
        a->a_w.w_float = static_cast<t_atom_float>(v);
        break;
      }
      default: break;  // semicolons, commas and unknown types have no value entry
    }
    return true;
  }

 private:
  const char *types_;
  const char *values_;
};

inline const char *atom_text(const t_atom *a, char *buf, t_ptr_size size) { return atom_string_bounded(a, buf, size); }

inline bool in_range(t_atom_long n, t_atom_long ac) { return n >= 1 && n < ac; }

// The object bound to the symbol, or null after "<name>: no such object".
t_object *bound_object(t_symbol *s) {
  if (!s) return nullptr;
  if (!s->s_thing) {
    error("%s: no such object", s->s_name);
    return nullptr;
  }
  return s->s_thing;
}

// The receiver named by an atom, or null after an error.
t_object *name_receiver(const t_atom &a, t_atom_long ac, const t_atom *av) {
  char text[512];
  switch (a.a_type) {
    case A_SYM:
      if (a.a_w.w_sym) return bound_object(a.a_w.w_sym);
      break;
    case A_DOLLAR: {
      t_atom_long n = a.a_w.w_long;
      if (!in_range(n, ac)) {
        error("%s: argument out of range", atom_text(&a, text, sizeof text));
        return nullptr;
      }
      if (av[n].a_type != A_SYM || !av[n].a_w.w_sym) {
        error("%s: not a symbol", atom_text(&av[n], text, sizeof text));
        return nullptr;
      }
      return bound_object(av[n].a_w.w_sym);
    }
    case A_DOLLSYM: {
      t_symbol *s = getdollsym(a.a_w.w_sym, ac, av);
      if (!s) {
        error("%s: argument out of range", atom_text(&a, text, sizeof text));
        return nullptr;
      }
      return bound_object(s);
    }
    default: break;
  }
  error("%s: not a symbol", atom_text(&a, text, sizeof text));
  return nullptr;
}

// One atom of a message to its sent form; false after an error (the message is abandoned).
template <bool kCompiled>
bool convert(const t_atom &a, t_atom *out, t_atom_long ac, const t_atom *av) {
  switch (a.a_type) {
    case A_LONG:
    case A_FLOAT: *out = a; return true;
    case A_SYM:
      *out = a;
      if (!kCompiled && a.a_w.w_sym) {
        const char *t = a.a_w.w_sym->s_name;
        if (t[0] == '#' && (t[1] == 'i' || t[1] == 'f') && t[2] >= '1' && t[2] <= '9') {
          if (t[1] == 'i') atom_setlong(out, 0);
          else atom_setfloat(out, 0.0);
        }
      }
      return true;
    case A_DOLLAR: {
      t_atom_long n = a.a_w.w_long;
      if (in_range(n, ac)) {
        *out = av[n];
        return true;
      }
      if (kCompiled) error("\"$\" variable out of range");
      else error("\"$\" variable out of range (%d)", static_cast<int>(n));
      char name[32];
      std::snprintf(name, sizeof name, "$%ld", static_cast<long>(n));
      atom_setsym(out, gensym(name));
      return true;
    }
    case A_DOLLSYM: {
      t_symbol *s = getdollsym(a.a_w.w_sym, ac, av);
      if (!s) {
        if (kCompiled) error("\"$\" variable out of range");
        else error("\"$\" symbol variable out of range");
        s = a.a_w.w_sym ? a.a_w.w_sym : ps_;
      }
      atom_setsym(out, s);
      return true;
    }
    default:
      if (kCompiled) {
        char text[512];
        error("%s: bad argument", atom_text(&a, text, sizeof text));
      } else {
        error("bad argument (%d)", static_cast<int>(a.a_type));
      }
      return false;
  }
}

// Sends a collected message to the receiver.
void *send_message(t_object *r, t_atom *msg, t_atom_long count) {
  const t_atom &first = msg[0];
  if (first.a_type == A_SYM && first.a_w.w_sym) return typedmess(r, first.a_w.w_sym, count - 1, msg + 1);
  if (count == 1 && first.a_type == A_LONG) return typedmess(r, ps_int, 1, msg);
  if (count == 1 && first.a_type == A_FLOAT) return typedmess(r, ps_float, 1, msg);
  if (count > 1 && (first.a_type == A_LONG || first.a_type == A_FLOAT)) return typedmess(r, ps_list, count, msg);
  error("badly formed message");
  return nullptr;
}

template <bool kCompiled, class Source>
void *evaluate(Source &src, t_atom_long ac, const t_atom *av, t_object *receiver, t_atom *buf, t_atom_long cap) {
  if (!av || ac < 0) ac = 0;
  if (!buf || cap < 0) cap = 0;
  t_object *r = receiver;
  void *result = nullptr;
  t_atom a;
  bool more = src.next(&a);
  while (more) {
    if (a.a_type == A_SEMI) {
      r = nullptr;
      more = src.next(&a);
      continue;
    }
    if (a.a_type == A_COMMA) {
      more = src.next(&a);
      continue;
    }
    if (!r) {
      r = name_receiver(a, ac, av);
      more = src.next(&a);
      if (!r) {  // skip the rest of this message
        while (more && a.a_type != A_SEMI && a.a_type != A_COMMA) more = src.next(&a);
      }
      continue;
    }
    t_atom_long count = 0;
    bool abandoned = false;
    while (more && a.a_type != A_SEMI && a.a_type != A_COMMA) {
      if (!abandoned) {
        if (count >= cap) {
          ouchstring("Message stack overflow");
          abandoned = true;
        } else if (convert<kCompiled>(a, &buf[count], ac, av)) {
          ++count;
        } else {
          abandoned = true;
        }
      }
      more = src.next(&a);
    }
    if (!abandoned && count > 0) result = send_message(r, buf, count);
  }
  return result;
}

}  // namespace

YOL_BEGIN_C

t_object *g_yol_newest = nullptr;

void *nullfn(void *, ...) { return nullptr; }

void mess_setattrlookup(t_mess_attrlookupfn fn) { s_attrlookup = fn; }
void mess_settypedwrapper(t_mess_typedwrapperfn fn) { s_typedwrapper = fn; }

// ---- Lookup ----

t_messlist *class_fastmess(t_mclass *c, t_symbol *s) {
  if (!c || !s || !c->c_messlist) return nullptr;
  // A long method list is looked up in the class's method table (read-only: no lock).
  if (c->c_methods && c->c_messcount > CLASS_LINEAR_LOOKUP_ENTRIES) {
    t_object *mo = nullptr;
    if (hashtab_lookup(c->c_methods, s, &mo) != 0 || !mo) return nullptr;
    return &reinterpret_cast<t_method_object *>(mo)->messlist;
  }
  // Entry 0 holds the class record; the terminator has a null selector.
  for (t_messlist *m = c->c_messlist + 1; m->m_sym; ++m) {
    if (m->m_sym == s) return m;
  }
  return nullptr;
}

t_messlist *getml(t_object *x, t_symbol *s) {
  if (!x || !x->o_messlist || !s) return nullptr;
  for (t_messlist *m = x->o_messlist; m->m_sym; ++m) {
    if (m->m_sym == s) return m;
  }
  return nullptr;
}

t_messlist *typedmess_lookup(t_object *x, t_symbol *s, t_atom_long exact) {
  if (!x || x->o_magic != OB_MAGIC) {
    bug("typedmess: %s: corrupt object", selname(s));
    return nullptr;
  }
  if (!s) {
    object_error(x, "bad message");
    return nullptr;
  }
  t_mclass *c = ob_class(x);
  if (t_messlist *m = class_fastmess(c, s)) {
    if (static_cast<unsigned char>(m->m_type[0]) == A_CANT && s_typedwrapper) {
      if (t_messlist *w = s_typedwrapper(c, s)) return w;
    }
    return m;
  }
  if (!(c->c_flags & CLASS_FLAG_NO_ATTRIBUTE_MESSAGES) && s_attrlookup) {
    t_messlist *entry = nullptr;
    if (s_attrlookup(x, s, &entry)) return entry;
  }
  if (!exact) {
    if (t_messlist *m = class_fastmess(c, ps_anything)) return m;
  }
  object_error(x, "doesn't understand \"%s\"", s->s_name);
  return nullptr;
}

// ---- The typed call ----

void *typedmess_fun(t_object *x, t_messlist *m, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (!m || !m->m_fun) return nullptr;
  if (!argv || argc < 0) argc = 0;
  const bool maker = x && x == g_yol_qnewobj;

  t_typedcall_word args[TYPEDCALL_MAXARGS];
  t_ptr_size n = 0;       // arguments converted
  t_ptr_size index = 0;   // sum of kind * 3^position
  t_ptr_size weight = 1;  // 3^n
  t_atom_long words = 0;  // 32-bit words the arguments take
  t_atom_long used = 0;   // atoms consumed

  for (t_ptr_size ci = 0;; ++ci) {
    const int code = ci < MSG_MAXARG ? static_cast<int>(static_cast<unsigned char>(m->m_type[ci])) : static_cast<int>(A_NOTHING);
    t_ptr_size kind;
    if (used < argc) {
      const t_atom *a = argv + used;
      switch (code) {
        case A_NOTHING:
          warn("%s: extra arguments for message \"%s\"", classname_of(x), selname(s));
          goto call;
        case A_LONG:
        case A_DEFLONG:
          if (a->a_type == A_LONG) args[n].w_long = a->a_w.w_long;
          else if (a->a_type == A_FLOAT) args[n].w_long = atom_float_to_long(a->a_w.w_float);
          else if (is_placeholder(a)) args[n].w_long = 0;
          else {
            object_error(x, "bad arguments for message \"%s\"", selname(s));
            return nullptr;
          }
          kind = TYPEDCALL_LONG;
          break;
        case A_FLOAT:
        case A_DEFFLOAT:
          if (a->a_type == A_FLOAT) args[n].w_float = a->a_w.w_float;
          else if (a->a_type == A_LONG) args[n].w_float = a->a_w.w_long;
          else if (is_placeholder(a)) args[n].w_float = 0.0;
          else {
            post("%s: bad arguments for message \"%s\"", classname_of(x), selname(s));
            return nullptr;
          }
          kind = TYPEDCALL_FLOAT;
          break;
        case A_SYM:
        case A_DEFSYM:
          if (a->a_type != A_SYM) {
            post("%s: bad arguments for message \"%s\"", classname_of(x), selname(s));
            return nullptr;
          }
          args[n].w_ptr = a->a_w.w_sym;
          kind = TYPEDCALL_PTR;
          break;
        case A_OBJ:
          if (a->a_type == A_OBJ) {
            args[n].w_ptr = a->a_w.w_obj;
          } else if (a->a_type == A_SYM && a->a_w.w_sym) {
            t_object *o = a->a_w.w_sym->s_thing;
            if (!o) {
              error("%s: no such object", a->a_w.w_sym->s_name);
              return nullptr;
            }
            if (o->o_magic != OB_MAGIC) {
              bug("%s: garbage object", a->a_w.w_sym->s_name);
              return nullptr;
            }
            args[n].w_ptr = o;
          } else {
            object_error(x, "bad arguments for message \"%s\"", selname(s));
            return nullptr;
          }
          kind = TYPEDCALL_PTR;
          break;
        case A_GIMME: return call_gimme(x, m, s, argc - used, argv + used, maker);
        default: bug("unknown message argument type"); return nullptr;
      }
      ++used;
    } else {
      switch (code) {
        case A_NOTHING: goto call;
        case A_DEFLONG:
          args[n].w_long = 0;
          kind = TYPEDCALL_LONG;
          break;
        case A_DEFFLOAT:
          args[n].w_float = 0.0;
          kind = TYPEDCALL_FLOAT;
          break;
        case A_DEFSYM:
          args[n].w_ptr = ps_;
          kind = TYPEDCALL_PTR;
          break;
        case A_GIMME: return call_gimme(x, m, s, 0, argv + argc, maker);
        default: object_error(x, "missing arguments for message \"%s\"", selname(s)); return nullptr;
      }
    }
    words += kind == TYPEDCALL_FLOAT ? 2 : 1;
    index += kind * weight;
    weight *= TYPEDCALL_KINDS;
    ++n;
  }

call:
  if (words >= TYPEDCALL_MAXWORDS) {
    object_error(x, "message too long (\"%s\")", selname(s));
    return nullptr;
  }
  {
    const t_typedcall_fn *table = maker ? g_typedcall_maker : g_typedcall_object;
    t_typedcall_fn fn = table[(weight - 1) / 2 + index];
    if (!fn) {
      bug("unknown message argument type");
      return nullptr;
    }
    void *r = fn(m->m_fun, x, args);
    if (maker) g_yol_newest = static_cast<t_object *>(r);
    return r;
  }
}

void *typedmess(t_object *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  t_messlist *m = typedmess_lookup(x, s, 0);
  return m ? typedmess_fun(x, m, s, argc, argv) : nullptr;
}

// ---- Functions by selector ----

method getfn(t_object *x, t_symbol *s) {
  bool missing;
  method f = lookup_fn(x, s, "getfn", &missing);
  if (!missing) return f;
  object_error(x, "doesn't understand \"%s\"", selname(s));
  return method(nullfn);
}

method egetfn(t_object *x, t_symbol *s) {
  bool missing;
  method f = lookup_fn(x, s, "egetfn", &missing);
  return missing ? method(nullfn) : f;
}

// On a cache line of its own: the list send calls it for every delivery, and its look-up loop cost a
// fifth more in a list fan-out when other code moved it to an unlucky place.
__attribute__((aligned(64))) method zgetfn(t_object *x, t_symbol *s) {
  bool missing;
  return lookup_fn(x, s, "zgetfn", &missing);
}

// ---- Evaluation ----

void *aeval(t_atom_long argc, t_atom *argv, t_atom_long ac, t_atom *av, t_object *receiver) {
  t_atom buf[EVAL_MAXATOMS];
  ArraySource src(argc, argv);
  return evaluate<false>(src, ac, av, receiver, buf, EVAL_MAXATOMS);
}

void *eval(const char *store, t_ptr_size valueoffset, t_atom_long ac, t_atom *av, t_object *receiver) {
  t_atom buf[EVAL_MAXATOMS];
  return eval_internal(store, valueoffset, ac, av, receiver, buf, EVAL_MAXATOMS);
}

void *eval_internal(const char *store, t_ptr_size valueoffset, t_atom_long ac, t_atom *av, t_object *receiver,
                    t_atom *buffer, t_atom_long capacity) {
  CompiledSource src(store, valueoffset);
  return evaluate<true>(src, ac, av, receiver, buffer, capacity);
}

t_symbol *getdollsym(t_symbol *s, t_atom_long argc, const t_atom *argv) {
  if (!s || !argv || argc <= 0) return nullptr;
  const char *t = s->s_name;
  if (t[0] < '0' || t[0] > '9') return nullptr;
  t_atom_long d = t[0] - '0';
  if (d >= argc) return nullptr;

  char argtext[256];
  const t_atom *a = argv + d;
  const char *head = (a->a_type == A_SYM && a->a_w.w_sym) ? a->a_w.w_sym->s_name
                                                          : atom_string_bounded(a, argtext, sizeof argtext);
  const char *rest = t + 1;
  t_ptr_size lh = std::strlen(head), lr = std::strlen(rest);

  char local[512];
  char *text = local;
  if (lh + lr + 1 > sizeof local) {
    text = static_cast<char *>(sysmem_newptr(lh + lr + 1));
    if (!text) return nullptr;
  }
  std::memcpy(text, head, lh);
  std::memcpy(text + lh, rest, lr + 1);
  t_symbol *r = gensym(text);
  if (text != local) sysmem_freeptr(text);
  return r;
}

t_atom_long ispound(const t_atom *a) {
  if (!a || a->a_type != A_SYM || !a->a_w.w_sym) return 0;
  const char *t = a->a_w.w_sym->s_name;
  return (t[0] == '#' && t[1] >= '0' && t[1] <= '9' && t[2] == '\0') ? 1 : 0;
}

YOL_END_C
