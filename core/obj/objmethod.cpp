// Calls by selector: object_method with plain arguments, typed calls of atoms, the function a
// selector reaches, typed wrappers, value calls, deferred posts, the quick reference, the video/
// matrix extension's entry points and reference objects.
#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "obj/selectorcall.h"
#include "obj/atom_internal.h"
#include "obj/class_internal.h"
#include "obj/mess_internal.h"
#include "obj/obex_internal.h"
#include "obj/wordcall.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_post.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

// Decorators and object boxes may hand a call on; a chain of them longer than this is a loop.
constexpr int kMaxForwards = 32;

struct Syms {
  t_symbol *free, *decorator, *getvalueof, *setvalueof, *attr_modified, *newobj, *list, *typedwrapper,
      *methods, *box, *gettype, *getsize, *usercanget, *usercanset, *gettext, *invisible, *jboxattr, *style,
      *enumindex, *enumvals, *typedfun, *undocumented, *lng, *chr, *float32, *float64, *pelmor;
};
// The initialisers fill Syms by position, so a new selector must go in at the same place in both
// lists. For example, lng holds "long" and chr holds "char". The table is built on the first call,
// not during static initialisation, and C++ makes that first call thread-safe.
const Syms &syms() {
  static const Syms s{
      gensym("free"),          gensym("decorator"),    gensym("getvalueof"), gensym("setvalueof"),
      gensym("attr_modified"), gensym("newobj"),       gensym("list"),       gensym("typedwrapper"),
      gensym("methods"),       gensym("#B"),           gensym("gettype"),    gensym("getsize"),
      gensym("usercanget"),    gensym("usercanset"),   gensym("gettext"),    gensym("invisible"),
      gensym("jboxattr"),      gensym("style"),        gensym("enumindex"),  gensym("enumvals"),
      gensym("typedfun"),      gensym("undocumented"), gensym("long"),       gensym("char"),
      gensym("float32"),       gensym("float64"),      gensym("pelmor")};
  return s;
}

inline method false_method() { return yol_method(method_false); }

// ---- the video/matrix extension ----

constexpr const char *kPelNames[10] = {"exp_pel_object_method",         "exp_pel_object_getmethod",
                                       "exp_pel_object_findregistered", "exp_yol_pel_obex_pelob_get",
                                       "exp_yol_pel_method_is_attr",    "exp_yol_pel_obex_attrlist_get",
                                       "exp_pel_mop_ioproc_tosym",      "exp_yol_pel_classex_get",
                                       "exp_yol_defer_method",          "exp_yol_pel_usurp_method"};

// True once s_pel is completely filled. It is stored with release order after the table is
// written, so a reader that loads true with acquire order can use s_pel without taking the lock.
std::atomic<bool> s_pel_bound{false};
std::mutex s_pel_lock;
t_pel_entrypoints s_pel{};

// ---- calls ----

void *call_words(t_object *x, t_symbol *s, const t_wordcall_args &a, int forwards);

// Tries the ways an obex class can answer, in this order: free, the method list, attribute
// accessors, the decorator, and last the default for getvalueof. An earlier step hides the later
// ones, so a class's own getvalueof method wins over the default. The result is null when nothing
// answers.
void *call_obex(t_object *x, t_mclass *c, t_symbol *s, const t_wordcall_args &a, int forwards) {
  const Syms &k = syms();
  if (s == k.free) {
    object_free(x);
    return nullptr;
  }
  // The method list (or table) first: the hot case.
  if (t_messlist *m = class_mess(c, s)) return m->m_fun ? wordcall(m->m_fun, a, x) : nullptr;

  // The hook supplies the accessor function, the attribute it belongs to and whether it is a
  // getter. The attribute goes in after x, ahead of the caller's arguments. If get is still 0 the
  // call changed the value, so attr_modified is sent after the accessor has run.
  if (g_obex_hooks.attr_method) {
    t_object *attr = nullptr;
    t_atom_long get = 0;
    if (method f = g_obex_hooks.attr_method(x, s, &attr, &get)) {
      void *r = wordcall(f, a, x, attr);
      if (!get && g_obex_hooks.notify) g_obex_hooks.notify(x, k.attr_modified, attr);
      return r;
    }
  }
  // A decorator answers the object that should receive the call instead of x. A null answer lets
  // the search go on below, while x itself would repeat the same search and ends it with null.
  if (t_messlist *d = class_fastmess(c, k.decorator); d && d->m_fun) {
    using DecoratorFn = void *(*)(void *, t_symbol *);
    auto *o = static_cast<t_object *>(
        selector_call<DecoratorFn>(d->m_fun, x, s));
    if (o) {
      // The count starts at 0 in object_method and grows by one per hand-over, so 32 hand-overs
      // are followed and the next one gives null instead of recursing until the stack runs out.
      if (o == x || forwards >= kMaxForwards) return nullptr;
      return call_words(o, s, a, forwards + 1);
    }
  }
  if (s == k.getvalueof) {
    t_yol_err r =
        object_getvalueof_default(x, static_cast<t_atom_long *>(a.w[0]), static_cast<t_atom **>(a.w[1]));
    return reinterpret_cast<void *>(static_cast<t_ptr_int>(r));
  }
  return nullptr;
}

// Sends the call down one of three routes by the tag of the class: obex classes to call_obex,
// extension classes to the extension's own object_method, and the rest to zgetfn. An extension
// class whose entry points are not bound takes the last route too. Decorators and boxes come back
// in here, so each new receiver is checked and routed afresh.
void *call_words(t_object *x, t_symbol *s, const t_wordcall_args &a, int forwards) {
  if (!ob_islive(x)) {
    warn("method %s called on invalid object", s->s_name);
    return nullptr;
  }
  t_mclass *c = ob_class(x);
  const t_uint32 tag = class_entry_tag(c);
  if (tag == CLASS_TAG_OBEX) return call_obex(x, c, s, a, forwards);
  if (tag == CLASS_TAG_PEL && obex_pel_init()) return wordcall(s_pel.object_method, a, x, s);

  const Syms &k = syms();
  if (s == k.free) {
    freeobject(x);
    return nullptr;
  }
  if (method f = zgetfn(x, s)) return wordcall(f, a, x);
  // The box's own methods were tried just above, so only a selector the box does not know reaches
  // the object it holds. The forwarding count is shared with decorators, which stops a loop that
  // mixes the two.
  if (c->c_sym == k.newobj && g_obex_hooks.box_object) {
    t_object *held = g_obex_hooks.box_object(x);
    if (!held || held == x || forwards >= kMaxForwards) return nullptr;
    return call_words(held, s, a, forwards + 1);
  }
  return nullptr;
}

// ---- posting on the main thread ----

void *post_error_now(t_object *x, t_symbol *s, t_atom_long, t_atom *) {
  // The text travels as the symbol and is printed through "%s", so a percent sign in it is not
  // taken as a format.
  object_error(x, "%s", s->s_name);
  return nullptr;
}

void *post_now(t_object *x, t_symbol *s, t_atom_long, t_atom *) {
  object_post(x, "%s", s->s_name);
  return nullptr;
}

// The message text is passed in the selector slot with no atoms, which is why post_error_now and
// post_now print s. Without a defer hook the function runs at once on the calling thread.
t_yol_err post_deferred(void *x, t_symbol *s, void *(*fn)(t_object *, t_symbol *, t_atom_long, t_atom *)) {
  if (!s) return YOL_ERR_INVALID_PTR;
  if (g_obex_hooks.defer) return g_obex_hooks.defer(static_cast<t_object *>(x), yol_method(fn), s, 0, nullptr);
  fn(static_cast<t_object *>(x), s, 0, nullptr);
  return YOL_ERR_NONE;
}

// ---- attributes of attributes ----

// The first atom of an object's attribute, read into *out; false when there is none.
bool attr_atom(t_object *o, t_symbol *name, t_atom *out) {
  if (!o || !g_obex_hooks.attr_getvalueof) return false;
  // Offers the caller's single atom as the getter's buffer: one atom of room, at out. If av points
  // elsewhere afterwards, the value is copied from the getter's block and that block is freed.
  t_atom_long ac = 1;
  t_atom *av = out;
  if (g_obex_hooks.attr_getvalueof(o, name, &ac, &av) != YOL_ERR_NONE || ac < 1) return false;
  if (av != out) {  // the getter allocated after all
    *out = av[0];
    sysmem_freeptr(av);
  }
  return true;
}

// A missing attribute reads as 0, so an attribute object without invisible, jboxattr or
// undocumented counts as having that flag off.
t_atom_long attr_long(t_object *o, t_symbol *name) {
  t_atom a;
  return attr_atom(o, name, &a) ? atom_getlong(&a) : 0;
}

inline t_ptr_int word_result(void *r) { return reinterpret_cast<t_ptr_int>(r); }

// Appends formatted text to a line buffer.
struct Line {
  // The text stays terminated and len stays at 1023 or less. With len at 1000, adding 100
  // characters stores 23 of them; vsnprintf still returns 100, so the sum 1100 is cut to 1023 and
  // later calls to add return at once.
  char text[1024];
  t_ptr_size len = 0;
  Line() { text[0] = 0; }
  void add(const char *fmt, ...) YOL_PRINTF(2, 3) {
    if (len + 1 >= sizeof text) return;
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(text + len, sizeof text - len, fmt, ap);
    va_end(ap);
    if (n > 0) len = std::min<t_ptr_size>(len + static_cast<t_ptr_size>(n), sizeof text - 1);
  }
};

const char *type_label(t_symbol *type) {
  const Syms &k = syms();
  if (type == k.lng || type == k.chr) return "int";
  if (type == k.float32 || type == k.float64) return "float";
  return type ? type->s_name : "";
}

// One attribute's line of the quick reference; null when it is not shown.
t_symbol *attribute_line(t_object *x, t_symbol *name, t_object *attr, t_atom_long flags) {
  const Syms &k = syms();
  // The tests that hide an attribute come before any text is built. An invisible one is left out
  // whatever the flags say, while one the user cannot set, or one marked jboxattr, is shown when
  // its flag is given.
  if (attr_long(attr, k.invisible)) return nullptr;
  const bool canset = word_result(object_method(attr, k.usercanset)) != 0;
  const bool canget = word_result(object_method(attr, k.usercanget)) != 0;
  if (!canset && !(flags & QUICKREF_UNSETTABLE)) return nullptr;
  if (attr_long(attr, k.jboxattr) && !(flags & QUICKREF_JBOXATTR)) return nullptr;

  t_symbol *type = static_cast<t_symbol *>(object_method(attr, k.gettype));
  Line line;
  line.add("    %s [%s", name->s_name, type_label(type));
  // The bracket opened before the type is closed here in one of two ways: a float32 attribute of
  // size 4 gives "[float array[4]]", and one of size 1 gives "[float]".
  t_atom_long size = static_cast<t_atom_long>(word_result(object_method(attr, k.getsize)));
  if (size > 1)
    line.add(" array[%ld]]", static_cast<long>(size));
  else
    line.add("]");

  if (canget) {
    t_ptr_size textsize = 0;
    char *text = nullptr;
    // The attribute allocates the text and hands it over through &text, so it is freed here once
    // it has been copied into the line. The integer arguments are cast because variadic arguments
    // are not converted to the width the callee reads.
    object_method(attr, k.gettext, x, &textsize, &text, static_cast<t_ptr_int>(4), static_cast<t_ptr_int>(32),
                  static_cast<t_ptr_int>(flags & QUICKREF_TEXTFLAG));
    if (text) {
      line.add(" (val = %s", text);
      sysmem_freeptr(text);
      t_atom style;
      // For an attribute of style enumindex the number is an index into enumvals, so the label is
      // added. With the items "off" and "on", a value of 1 is shown as " (val = 1 [on])".
      if ((type == k.lng || type == k.chr) && attr_atom(attr, k.style, &style) &&
          atom_getsym(&style) == k.enumindex) {
        t_atom value;
        t_atom_long n = 0;
        t_atom *items = nullptr;
        // A count of 0 and a null pointer ask the getter to allocate the items, so they are freed
        // below even when the index finds no label.
        if (attr_atom(x, name, &value) &&
            g_obex_hooks.attr_getvalueof(attr, k.enumvals, &n, &items) == YOL_ERR_NONE) {
          t_atom_long v = atom_getlong(&value);
          // The value may lie outside the list of labels; the number then stands alone.
          if (items && v >= 0 && v < n) {
            char item[256];
            line.add(" [%s]", atom_string_bounded(&items[v], item, sizeof item));
          }
        }
        if (items) sysmem_freeptr(items);
      }
      line.add(")");
      if (!canset) line.add(" (get)");
    }
  } else {
    line.add(canset ? " (set)" : " (get)");
  }
  return gensym(line.text);
}

// A strict comparison, as std::stable_sort requires: equal names give false. The order is by
// character code, so capitals come before small letters.
bool symbol_before(t_symbol *a, t_symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; }

// ---- reference objects ----

t_class *s_reference_class = nullptr;
std::once_flag s_reference_once;

// Through this answer call_obex forwards any selector the reference class does not handle itself.
// A null ref counts as no decorator.
void *reference_decorator(t_object_reference *x, t_symbol *) { return x->ref; }

// s_reference_class is set last, after the class is complete and registered. If class_new fails it
// stays null, and since std::call_once does not run this again, object_reference_new then keeps
// answering null.
void build_reference_class() {
  t_class *c = class_new("object_reference", yol_method(object_reference_new), nullptr, sizeof(t_object_reference),
                         nullptr, A_CANT, 0);
  if (!c) return;
  class_addmethod(c, yol_method(reference_decorator), "decorator", A_CANT, 0);
  // Methods of the class are found before the decorator is asked, so cloning a reference copies
  // the reference, which then points at the same object, instead of cloning the object it stands
  // for.
  class_addmethod(c, yol_method(object_clone_generic), "object_clone", A_CANT, 0);
  class_register(CLASS_NOBOX, c);
  s_reference_class = c;
}

// The order of documented messages as a comparison: below 0 when a sorts before b, 0 when they sort
// together, above 0 when after. Entries rank by the five first selectors, then any other selector,
// then none; two other selectors by their names.
int messlist_compare(const t_messlist *a, const t_messlist *b) {
  static t_symbol *const first[] = {gensym("bang"), gensym("int"), gensym("float"), gensym("list"),
                                    gensym("anything")};
  constexpr int kOther = 5, kNone = 6;
  auto rank = [](const t_symbol *s) {
    if (!s) return kNone;
    for (int i = 0; i < kOther; ++i)
      if (s == first[i]) return i;
    return kOther;
  };
  t_symbol *sa = a ? a->m_sym : nullptr;
  t_symbol *sb = b ? b->m_sym : nullptr;
  const int ra = rank(sa), rb = rank(sb);
  // A lower rank sorts first: "bang" (0) against "float" (2) gives -2. A null entry or one without
  // a selector has rank 6 and goes last.
  if (ra != rb) return ra - rb;
  // Names are compared only for rank 5. Below that an equal rank means the same selector, and at
  // rank 6 both symbols are null and must not be read.
  return ra == kOther ? std::strcmp(sa->s_name, sb->s_name) : 0;
}

}  // namespace

YOL_BEGIN_C

t_obex_hooks g_obex_hooks{};

// The table is copied, so the caller's struct need not outlive the call. Null clears every hook,
// and code that uses a hook has to allow for it being null.
void obex_sethooks(const t_obex_hooks *hooks) { g_obex_hooks = hooks ? *hooks : t_obex_hooks{}; }
void obex_gethooks(t_obex_hooks *hooks) {
  if (hooks) *hooks = g_obex_hooks;
}

// ---- Calls by selector ----

void *object_method(void *x, t_symbol *s, ...) {
  if (!s) {
    warn("trying to call NULL method");
    return nullptr;
  }
  t_wordcall_args a;
  va_list ap;
  va_start(ap, s);
  // The arguments are read into words once, here. A forwarded call can then pass the same set to
  // the next receiver, which a va_list already read through would not allow.
  wordcall_read(&a, ap);
  va_end(ap);
  return call_words(static_cast<t_object *>(x), s, a, 0);
}

// Finds the function without calling it and without following decorators or boxes. "Not found" has
// two forms: method_false for a dead object or an obex class, and whatever zgetfn gives, which
// call_words treats as null, for the old-style route. Callers must test for both.
method object_getmethod(void *xv, t_symbol *s) {
  t_object *x = static_cast<t_object *>(xv);
  if (!ob_islive(x)) return false_method();
  t_mclass *c = ob_class(x);
  const t_uint32 tag = class_entry_tag(c);
  if (tag == CLASS_TAG_OBEX) {
    method f = class_method(c, s);
    if (f != false_method()) return f;
    if (g_obex_hooks.attr_method) {
      t_object *attr = nullptr;
      t_atom_long get = 0;
      if (method g = g_obex_hooks.attr_method(x, s, &attr, &get)) return g;
    }
    return false_method();
  }
  if (tag == CLASS_TAG_PEL && obex_pel_init()) {
    using GetFn = method (*)(void *, t_symbol *);
    return selector_call<GetFn>(s_pel.object_getmethod, x, s);
  }
  if (s == syms().free) return yol_method(freeobject);
  return zgetfn(x, s);
}

// Method objects stored on the instance, under "methods" in its extension table, take precedence
// over those of its class.
t_object *object_getmethod_object(t_object *x, t_symbol *s) {
  if (!ob_islive(x) || !s) return nullptr;
  t_object *methods = nullptr;
  if (object_obex_lookup(x, syms().methods, &methods) == YOL_ERR_NONE && methods) {
    t_object *mo = nullptr;
    if (hashtab_lookup(reinterpret_cast<t_hashtab *>(methods), s, &mo) == YOL_ERR_NONE && mo) return mo;
  }
  return class_getmethod_object(ob_class(x), s);
}

// ---- Typed calls ----

t_yol_err object_method_typed(void *x, t_symbol *s, t_atom_long argc, t_atom *argv, t_atom *rv) {
  if (!argv || argc < 0) argc = 0;
  // Without a selector the atoms are read as a whole message. The atoms "set 5" become selector
  // set with one argument, while "3 4" becomes list with both atoms kept.
  if (!s && argc > 0) {
    if (argv[0].a_type == A_SYM && argv[0].a_w.w_sym) {
      s = argv[0].a_w.w_sym;
      ++argv;
      --argc;
    } else {
      s = syms().list;
    }
  }
  t_messlist *m = typedmess_lookup(static_cast<t_object *>(x), s, 0);
  if (!m) {
    if (rv) {
      rv->a_type = A_NOTHING;
      rv->a_w.w_obj = nullptr;
    }
    return YOL_ERR_GENERIC;
  }
  return object_method_typedfun(x, m, s, argc, argv, rv);
}

t_yol_err object_method_typedfun(void *xv, t_messlist *mp, t_symbol *s, t_atom_long argc, t_atom *argv,
                                 t_atom *rv) {
  if (!mp) return YOL_ERR_GENERIC;
  t_object *x = static_cast<t_object *>(xv);
  // rv is cleared before any check, so after a failure the caller reads A_NOTHING and not an old
  // value.
  if (rv) {
    rv->a_type = A_NOTHING;
    rv->a_w.w_obj = nullptr;
  }
  if (!argv || argc < 0) argc = 0;
  // m_type holds plain chars, which may be signed; the cast keeps a code above 127 from turning
  // negative and missing its case.
  int code = static_cast<unsigned char>(mp->m_type[0]);
  if (code == A_CANT) {
    // Reached only through the class's typed wrapper for the selector.
    t_messlist *w = ob_islive(x) ? class_typedwrapper_get(ob_class(x), s) : nullptr;
    if (!w || static_cast<unsigned char>(w->m_type[0]) == A_CANT) return YOL_ERR_GENERIC;
    mp = w;
    code = static_cast<unsigned char>(mp->m_type[0]);
  }
  if (!mp->m_fun) return YOL_ERR_GENERIC;
  switch (code) {
    // Only this form of method writes an answer to rv, so it is refused when the caller gave no
    // place for one. For the other codes the function's result is dropped and rv stays A_NOTHING.
    case A_GIMMEBACK: {
      if (!rv) return YOL_ERR_GENERIC;
      using BackFn = t_yol_err (*)(void *, t_symbol *, t_atom_long, t_atom *, t_atom *);
      return selector_call<BackFn>(mp->m_fun, x, s, argc, argv, rv);
    }
    case 'A':
    case 'B':
    case 'C':
    case 'D': {
      using GimmeFn = void *(*)(void *, t_symbol *, t_atom_long, t_atom *);
      selector_call<GimmeFn>(mp->m_fun, x, s, argc, argv);
      return YOL_ERR_NONE;
    }
    default:
      // A_GIMME and declared codes (the object maker's constructors without an object in front).
      typedmess_fun(x, mp, s, argc, argv);
      return YOL_ERR_NONE;
  }
}

// ---- Typed wrappers ----

t_yol_err class_addtypedwrapper(t_class *c, method m, const char *name, ...) {
  if (!c || !name) return YOL_ERR_INVALID_PTR;
  // The entry starts cleared and the loop below stores at most MSG_MAXARG - 1 codes, so a zero
  // code follows the last one and ends the list.
  t_messlist *entry = static_cast<t_messlist *>(sysmem_newptrclear(sizeof(t_messlist)));
  if (!entry) return YOL_ERR_INVALID_PTR;
  entry->m_sym = gensym(name);
  entry->m_fun = m;
  va_list ap;
  va_start(ap, name);
  for (int n = 0; n < MSG_MAXARG - 1; ++n) {
    int code = va_arg(ap, int);
    if (code == 0) break;
    entry->m_type[n] = static_cast<char>(code);
  }
  va_end(ap);

  const Syms &k = syms();
  // The table is made with the first wrapper and kept in the class's extra storage. Until the
  // final store succeeds the entry belongs to this function, so each failure path frees it.
  t_hashtab *table = static_cast<t_hashtab *>(class_extra_lookup(c, k.typedwrapper));
  if (!table) {
    table = hashtab_new(0);
    if (!table || class_extra_store(c, k.typedwrapper, &table->ob) != YOL_ERR_NONE) {
      if (table) object_free(table);
      sysmem_freeptr(entry);
      return YOL_ERR_INVALID_PTR;
    }
  }
  // The entries are kernel memory owned by the table; one stored earlier is replaced and freed.
  if (hashtab_storeflags(table, entry->m_sym, reinterpret_cast<t_object *>(entry), CONTAINER_FLAG_MEMORY) !=
      YOL_ERR_NONE) {
    sysmem_freeptr(entry);
    return YOL_ERR_INVALID_PTR;
  }
  // Typed dispatch looks wrappers up from now on.
  mess_settypedwrapper(class_typedwrapper_get);
  return YOL_ERR_NONE;
}

// The entry still belongs to the class's table. Adding another wrapper with the same name frees
// it, so the pointer should not be kept across class_addtypedwrapper.
t_messlist *class_typedwrapper_get(t_class *c, t_symbol *s) {
  if (!c || !s) return nullptr;
  t_hashtab *table = static_cast<t_hashtab *>(class_extra_lookup(c, syms().typedwrapper));
  if (!table) return nullptr;
  t_object *entry = nullptr;
  if (hashtab_lookup(table, s, &entry) != YOL_ERR_NONE) return nullptr;
  return reinterpret_cast<t_messlist *>(entry);
}

// Setting such an attribute becomes a typed call: its typedfun value holds a method object, and
// that object's method runs on x with the new value as arguments. The result of the call is not
// passed on.
t_yol_err attr_typedfun_set(t_object *x, t_object *attr, t_atom_long argc, t_atom *argv) {
  if (!attr) return YOL_ERR_INVALID_PTR;
  t_atom a;
  t_object *mo = attr_atom(attr, syms().typedfun, &a) ? static_cast<t_object *>(atom_getobj(&a)) : nullptr;
  if (!ob_islive(mo)) {
    error("attr_typedfun_set: no method object");
    return YOL_ERR_NONE;
  }
  t_messlist *m = method_object_getmesslist(reinterpret_cast<t_method_object *>(mo));
  if (m) object_method_typedfun(x, m, m->m_sym, argc, argv, nullptr);
  return YOL_ERR_NONE;
}

// ---- Values ----

t_yol_err object_setvalueof(t_object *x, t_atom_long argc, t_atom *argv) {
  if (argc == 0 || !argv) return YOL_ERR_INVALID_PTR;
  return static_cast<t_yol_err>(
      word_result(object_method(x, syms().setvalueof, static_cast<t_ptr_int>(argc), argv)));
}

t_yol_err object_getvalueof(t_object *x, t_atom_long *argc, t_atom **argv) {
  if (!argc || !argv) return YOL_ERR_INVALID_PTR;
  return static_cast<t_yol_err>(word_result(object_method(x, syms().getvalueof, argc, argv)));
}

// Answers one symbol naming the class, such as "object (foo)" for class foo. A buffer with a
// non-zero count is reused; otherwise one atom is allocated, which the caller has to free.
t_yol_err object_getvalueof_default(t_object *x, t_atom_long *argc, t_atom **argv) {
  if (!argc || !argv) return YOL_ERR_INVALID_PTR;
  if (*argc == 0 || !*argv) {
    *argv = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    if (!*argv) {
      *argc = 0;
      return YOL_ERR_OUT_OF_MEM;
    }
  }
  *argc = 1;
  char text[512];
  snprintf_zero(text, sizeof text, "object (%s)", object_classname(x)->s_name);
  atom_setsym(*argv, gensym(text));
  return YOL_ERR_NONE;
}

// Sends a message to the box stored under "#B": the first atom is the selector and the rest are
// its arguments, so "size 10 20" calls size with two atoms. The answer is -1 when there is no box
// or no usable selector.
t_ptr_int object_sendbox(t_object *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  t_object *box = nullptr;
  if (object_obex_lookup(x, syms().box, &box) != YOL_ERR_NONE || !box) return -1;
  if (argc < 1 || !argv || argv[0].a_type != A_SYM || !argv[0].a_w.w_sym || argv[0].a_w.w_sym == ps_)
    return -1;
  return object_method_typed(box, argv[0].a_w.w_sym, argc - 1, argv + 1, nullptr);
}

// ---- Posting ----

t_yol_err error_sym(void *x, t_symbol *s) { return post_deferred(x, s, post_error_now); }
t_yol_err post_sym(void *x, t_symbol *s) { return post_deferred(x, s, post_now); }

// ---- Sorting and the quick reference ----

t_yol_err symbolarray_sort(t_atom_long ac, t_symbol **av) {
  if (ac <= 0) return YOL_ERR_NONE;
  if (!av) return YOL_ERR_GENERIC;
  // Every entry is checked before sorting, since the comparison reads the names; on an error the
  // array keeps its order.
  for (t_atom_long i = 0; i < ac; ++i) {
    if (!av[i]) return YOL_ERR_GENERIC;
  }
  std::stable_sort(av, av + ac, symbol_before);
  return YOL_ERR_NONE;
}

// Answers 1 when a may stand before b, equal names included. That is neither a three-way result
// nor a strict order, so it does not fit std::sort or qsort; symbol_before serves for sorting
// here.
t_atom_long quickref_symcompare(t_symbol **a, t_symbol **b) {
  return std::strcmp((*a)->s_name, (*b)->s_name) <= 0 ? 1 : 0;
}

t_atom_long quickref_messlist_sort(const t_messlist *a, const t_messlist *b) {
  return messlist_compare(a, b) <= 0 ? 1 : 0;
}

// Turns type codes into readable text: A_LONG, A_DEFFLOAT, A_SYM gives "[int, float [0.0],
// symbol]". An empty list gives an empty string, while a list holding only codes without a name
// gives "[]".
void quickref_argstring(const char *types, char *dst, t_ptr_size cap) {
  if (!dst || cap == 0) return;
  dst[0] = 0;
  if (!types || !types[0]) return;
  t_ptr_size len = 0;
  // Copies what fits and keeps dst terminated after each piece. With a cap of 8, "[int, float]"
  // ends as "[int, f".
  auto put = [&](const char *t) {
    while (*t && len + 1 < cap) dst[len++] = *t++;
    dst[len] = 0;
  };
  put("[");
  bool first = true;
  for (int i = 0; i < MSG_MAXARG && types[i]; ++i) {
    const char *name = nullptr;
    switch (static_cast<unsigned char>(types[i])) {
      case A_LONG:
        name = "int";
        break;
      case A_FLOAT:
        name = "float";
        break;
      case A_SYM:
      case A_DEFSYM:
        name = "symbol";
        break;
      case A_DEFLONG:
        name = "int [0]";
        break;
      case A_DEFFLOAT:
        name = "float [0.0]";
        break;
      case A_GIMME:
        name = "variable";
        break;
      default:
        break;
    }
    if (!name) continue;
    if (!first) put(", ");
    put(name);
    first = false;
  }
  put("]");
}

t_yol_err quickref_messlist(t_class *c, t_object *, t_messlist *ml, t_atom_long count, t_linklist **out,
                            t_atom_long mode) {
  if (!ml || count <= 0 || !out) return YOL_ERR_GENERIC;
  // Entry 0 holds the class pointer in place of a selector, so the messages start at 1.
  for (t_atom_long i = 1; i < count && ml[i].m_sym; ++i) {
    t_messlist *m = &ml[i];
    if (static_cast<unsigned char>(m->m_type[0]) == A_CANT && !(mode & 4)) continue;
    bool seen = false;
    // When a selector occurs more than once, the first entry is the one listed.
    for (t_atom_long j = 1; j < i && !seen; ++j) seen = ml[j].m_sym == m->m_sym;
    if (seen) continue;
    if (attr_long(class_getmethod_object(c, m->m_sym), syms().undocumented)) continue;
    // The list is made when the first entry passes, so *out can stay null although the call
    // succeeds. It is flagged as holding plain data because the entries belong to the class's
    // method list.
    if (!*out) {
      *out = linklist_new();
      if (!*out) return YOL_ERR_GENERIC;
      linklist_flags(*out, CONTAINER_FLAG_DATA);
    }
    linklist_append(*out, m);
  }
  return YOL_ERR_NONE;
}

t_yol_err object_obex_quickref(void *x, t_atom_long *numitems, t_symbol **items) {
  return object_obex_quickref_extended(x, QUICKREF_UNSETTABLE | QUICKREF_SPACERS, numitems, items);
}

t_yol_err object_obex_quickref_extended(void *xv, t_atom_long flags, t_atom_long *numitems,
                                        t_symbol **items) {
  if (!numitems || !items) return YOL_ERR_INVALID_PTR;
  t_object *x = static_cast<t_object *>(xv);
  t_atom_long n = 0;
  *numitems = 0;
  if (!ob_islive(x)) return YOL_ERR_NONE;
  // The caller's array needs room for QUICKREF_MAXITEMS symbols; further lines are dropped without
  // an error.
  auto put = [&](t_symbol *s) {
    if (n < QUICKREF_MAXITEMS) items[n++] = s;
  };

  // Attributes.
  t_atom_long count = 0;
  t_symbol **names = nullptr;
  if (g_obex_hooks.attr_getnames) g_obex_hooks.attr_getnames(x, &count, &names);
  if (count > 0 && names) {
    if (flags & QUICKREF_SPACERS) put(ps_);
    put(gensym("Attributes:"));
    symbolarray_sort(count, names);
    for (t_atom_long i = 0; i < count && n < QUICKREF_MAXITEMS; ++i) {
      t_object *attr = g_obex_hooks.attr_get ? g_obex_hooks.attr_get(x, names[i]) : nullptr;
      if (!attr) continue;
      if (t_symbol *line = attribute_line(x, names[i], attr, flags)) put(line);
    }
  }
  if (names) sysmem_freeptr(names);

  // Messages, in the order of documented messages.
  std::vector<t_symbol *> lines;
  t_mclass *c = ob_class(x);
  if (c->c_messlist) {
    // Bit 4 is set in neither 9 nor 11 (8 + 2 + 1), so quickref_messlist leaves A_CANT methods out
    // in both cases.
    t_atom_long mode = 9;
    if (obex_pel_init() && s_pel.obex_pelob_get) {
      using PelobFn = void *(*)(void *);
      t_object *pelob = static_cast<t_object *>(selector_call<PelobFn>(s_pel.obex_pelob_get, x));
      if (ob_islive(pelob) && ob_class(pelob)) mode = 11;
    }
    t_linklist *list = nullptr;
    auto messlist = g_obex_hooks.refpage_messlist ? g_obex_hooks.refpage_messlist : quickref_messlist;
    messlist(c, x, c->c_messlist, c->c_messcount, &list, mode);
    std::vector<const t_messlist *> entries;
    for (t_atom_long i = 0, size = linklist_getsize(list); i < size; ++i) {
      auto *m = static_cast<const t_messlist *>(linklist_getindex(list, i));
      if (m && m->m_sym) entries.push_back(m);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const t_messlist *a, const t_messlist *b) { return messlist_compare(a, b) < 0; });
    for (const t_messlist *m : entries) {
      char args[128];
      quickref_argstring(m->m_type, args, sizeof args);
      Line line;
      line.add("    %s %s", m->m_sym->s_name, args);
      lines.push_back(gensym(line.text));
    }
    // Releases the list but not the entries, which are still part of the class.
    if (list) linklist_chuck(list);
  }
  // The spacer and the heading can take two places, so the section is skipped when fewer are left.
  if (n <= QUICKREF_MAXITEMS - 2) {
    if (flags & QUICKREF_SPACERS) put(ps_);
    put(gensym("Messages:"));
    for (t_symbol *s : lines) put(s);
  }
  *numitems = n;
  return YOL_ERR_NONE;
}

// ---- The video/matrix extension ----

t_atom_long obex_pel_init(void) {
  // Once bound, this is a single atomic load. Until then each call looks again, so an extension
  // that appears later is still picked up. All ten functions must be found; a partial set stores
  // nothing.
  if (s_pel_bound.load(std::memory_order_acquire)) return 1;
  t_object *o = syms().pelmor->s_thing;
  if (!ob_islive(o)) return 0;
  method found[10];
  for (int i = 0; i < 10; ++i) {
    found[i] = zgetfn(o, gensym(kPelNames[i]));
    if (!found[i]) return 0;
  }
  std::lock_guard<std::mutex> hold(s_pel_lock);
  // Two threads can both finish the lookup above; the second finds the flag set under the lock and
  // leaves the table alone, so readers already using it see no write.
  if (!s_pel_bound.load(std::memory_order_relaxed)) {
    // The order follows kPelNames and the fields of t_pel_entrypoints, so the three must change
    // together.
    s_pel = t_pel_entrypoints{found[0], found[1], found[2], found[3], found[4],
                              found[5], found[6], found[7], found[8], found[9]};
    s_pel_bound.store(true, std::memory_order_release);
  }
  return 1;
}

// Does not try to bind: the answer is null until a call to obex_pel_init has succeeded.
const t_pel_entrypoints *obex_pel_entrypoints(void) {
  return s_pel_bound.load(std::memory_order_acquire) ? &s_pel : nullptr;
}

// ---- Reference objects ----

t_class *object_reference_class(void) {
  std::call_once(s_reference_once, build_reference_class);
  return s_reference_class;
}

t_object *object_reference_new(t_object *o) {
  t_class *c = object_reference_class();
  if (!c) return nullptr;
  auto *x = static_cast<t_object_reference *>(object_alloc(c));
  if (!x) return nullptr;
  // Only the pointer is stored. The class is made without a free function, so freeing the
  // reference leaves o alone.
  x->ref = o;
  return &x->ob;
}

YOL_END_C
