// Parameter classes and objects: the class additions ("parameter_enable", "getnames", the parameter
// messages), the value-message wrappers, the object's record, and its value attribute "valueof"
// with the attributes that reach the record.
#include <cmath>
#include <cstddef>
#include <cstdarg>
#include <cstring>
#include <string>
#include <tuple>
#include <unordered_map>

#include "obj/class_internal.h"
#include "obj/selectorcall.h"
#include "param_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_register.h"
#include "yol/ext_strings.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_build.h"

namespace param {
namespace {

// ---- Wrapped value messages ------------------------------------------------------------------------

struct Wrapped {
  // real is the class's own function for the message. pre and post stay null unless the class gave
  // them, and the wrappers test for that before calling.
  method real = nullptr, pre = nullptr, post = nullptr;
};
// The table is made on first use and never deleted, so it stays valid while other static objects
// are destroyed at exit. It is keyed by class, then by message symbol.
std::unordered_map<t_class *, std::unordered_map<t_symbol *, Wrapped>> &wrapped() {
  static auto *m = new std::unordered_map<t_class *, std::unordered_map<t_symbol *, Wrapped>>;
  return *m;
}

// The lookup uses the object's own class. The pointer stays good across the calls made through it,
// because adding entries to an unordered_map does not move the existing ones.
const Wrapped *wrapped_for(void *x, t_symbol *s) {
  auto c = wrapped().find(object_class(x));
  if (c == wrapped().end()) return nullptr;
  auto it = c->second.find(s);
  return it == c->second.end() ? nullptr : &it->second;
}

// An object without a record counts as switched off, so its wrapped messages still reach the real
// function, just without pre, post or value setting.
bool enabled(void *x) {
  t_param_object *r = object_parameter_getrecord(O(x));
  return r && r->p_enabled;
}

// "int" and "float" without a post function: the value is set and read back.
void mirror(void *x, double v) {
  // Setting goes through valueof_set: with a range of 0 to 127, a value of 200 is clamped and the
  // object gets "setvalueof" 127. If the object answers by sending itself the wrapped message
  // again, valueof_set's busy flag ends the loop.
  if (!has_valueof(O(x))) return;
  object_attr_setfloat(x, syms().valueof, v);
  object_attr_getfloat(x, syms().valueof);
}

// A bang carries no value, so pre and post functions registered for it are not called, whatever
// the mode.
void wrap_bang(t_object *x) {
  if (const Wrapped *w = wrapped_for(x, gensym("bang")); w && w->real)
    selector_call<void (*)(t_object *)>(w->real, x);
}

// Shared by wrap_int and wrap_float; call knows the real function's argument type. pre gets a
// pointer to v, so a change it makes is seen by the real function, by post and by the value
// attribute.
template <class T, class Call>
void wrap_number(t_object *x, t_symbol *s, T v, Call call) {
  const Wrapped *w = wrapped_for(x, s);
  if (!w) return;
  // Read once, before the real function runs, so that pre and post are decided by the same state
  // even if the message switches the mode.
  const bool on = enabled(x);
  if (on && w->pre) selector_call<void (*)(t_object *, T *)>(w->pre, x, &v);
  if (w->real) call(w->real, v);
  if (!on) return;
  // A post function takes over the duty of setting the value; without one the wrapper does it.
  if (w->post)
    selector_call<void (*)(t_object *, T *)>(w->post, x, &v);
  else
    mirror(x, static_cast<double>(v));
}

void wrap_int(t_object *x, t_atom_long n) {
  wrap_number<t_atom_long>(x, gensym("int"), n, [x](method m, t_atom_long v) {
    selector_call<void (*)(t_object *, t_atom_long)>(m, x, v);
  });
}

void wrap_float(t_object *x, double f) {
  wrap_number<double>(x, gensym("float"), f,
                      [x](method m, double v) { selector_call<void (*)(t_object *, double)>(m, x, v); });
}

// A and B are the argument types of the message itself, and pre and post get pointers to them. For
// "setvalueof" that is a pointer to the count; for "getvalueof", whose count is already a pointer,
// it is a pointer to that pointer.
template <class A, class B>
t_yol_err wrap_value(t_object *x, t_symbol *s, A a, B b) {
  const Wrapped *w = wrapped_for(x, s);
  if (!w) return -1;
  const bool on = enabled(x);
  if (on && w->pre) selector_call<void (*)(t_object *, A *, B *)>(w->pre, x, &a, &b);
  // The real function's result is what the caller gets, 0 if there is none; post cannot change it.
  t_yol_err err = w->real ? selector_call<t_yol_err (*)(t_object *, A, B)>(w->real, x, a, b) : 0;
  if (on && w->post) selector_call<void (*)(t_object *, A *, B *)>(w->post, x, &a, &b);
  return err;
}

// When post runs, the answer is already in *argc and *argv, so it can still adjust the atoms
// there.
t_yol_err wrap_getvalueof(t_object *x, t_atom_long *argc, t_atom **argv) {
  return wrap_value(x, syms().getvalueof, argc, argv);
}
t_yol_err wrap_setvalueof(t_object *x, t_atom_long argc, t_atom *argv) {
  return wrap_value(x, syms().setvalueof, argc, argv);
}

void wrap_anything(t_object *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  // Looked up under the name that arrived. A pre function may replace the selector, the count and
  // the atoms, but the functions called remain those of the original name.
  const Wrapped *w = wrapped_for(x, s);
  if (!w) return;
  const bool on = enabled(x);
  if (on && w->pre)
    selector_call<void (*)(t_object *, t_symbol **, t_atom_long *, t_atom **)>(w->pre, x, &s, &argc, &argv);
  if (w->real)
    selector_call<void (*)(t_object *, t_symbol *, t_atom_long, t_atom *)>(w->real, x, s, argc, argv);
  if (on && w->post)
    selector_call<void (*)(t_object *, t_symbol **, t_atom_long *, t_atom **)>(w->post, x, &s, &argc, &argv);
}

// ---- The value attribute -----------------------------------------------------------------------------

t_object *valueof_attr(t_object *owner) { return owner ? object_attr_get(owner, syms().valueof) : nullptr; }

// The owner of a value attribute (kept in the attribute's extension table).
t_object *owner_of_attr(t_object *attr) {
  // The link is stored as the last step of object_parameter_enable. Until then the result is null,
  // which the callers must cope with.
  t_object *o = nullptr;
  return object_obex_lookup(attr, gensym("_parameter_owner"), &o) == 0 ? o : nullptr;
}

// Prepares a getter's answer of one atom. If the caller brings room (count and pointer both
// nonzero) that is used; otherwise an atom is allocated, which the caller frees with
// sysmem_freeptr. The count is set to 1 either way.
t_yol_err out_one(t_atom_long *argc, t_atom **argv) {
  if (!argc || !argv) return YOL_ERR_INVALID_PTR;
  if (!*argc || !*argv) {
    *argv = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    if (!*argv) return YOL_ERR_OUT_OF_MEM;
  }
  *argc = 1;
  return 0;
}

t_yol_err valueof_get(t_object *x, void *, t_atom_long *argc, t_atom **argv) {
  if (t_yol_err e = out_one(argc, argv)) return e;
  // The value is asked of the object itself, not of the record. Starting from 0 and null leaves
  // the allocation to the object, and the atoms are freed here after the first one is read. An
  // object that gives no answer reads as 0.
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  double v = 0;
  if (object_getvalueof(x, &ac, &av) == 0 && ac > 0 && av) v = atom_getfloat(av);
  if (av) sysmem_freeptr(av);
  atom_setfloat(*argv, v);
  return 0;
}

// The value: clamped into its range (whole for Int and Enum), the linear value set from it, and the
// object told "setvalueof".
t_yol_err valueof_set(t_object *x, void *, t_atom_long argc, t_atom *argv) {
  t_param_object *r = object_parameter_getrecord(x);
  // The object may set "valueof" again while it handles "setvalueof"; the flag turns that inner
  // call into a no-op instead of an endless recursion. Ignored calls still return 0.
  if (!r || r->p_valueof_setting || argc < 1 || !argv) return 0;
  double lo = 0, hi = 0;
  value_range(r, &lo, &hi);
  double v = atom_getfloat(argv);
  // A range given backwards, such as 10 to 0, is turned round, as the clamp needs lo to be the
  // smaller end.
  if (hi < lo) std::swap(lo, hi);
  v = v < lo ? lo : v > hi ? hi : v;
  // Rounds down, not towards zero: 3.7 becomes 3 and -2.5 becomes -3.
  if (r->p_type == PARAM_TYPE_INT || r->p_type == PARAM_TYPE_ENUM) v = std::floor(v);
  // Raised before both the linear value and the object are touched, and lowered after them, so
  // that changes these cause do not come back in here.
  r->p_valueof_setting = 1;
  lval_set(r, v);
  t_atom a;
  atom_setfloat(&a, v);
  // The object gets the clamped value, not the one that was passed in.
  object_setvalueof(x, 1, &a);
  r->p_valueof_setting = 0;
  return 0;
}

// ---- The value attribute's own attributes ------------------------------------------------------------

t_param_object *record_of_attr(t_object *attr) { return object_parameter_getrecord(owner_of_attr(attr)); }

// sub is the attribute being read or set. Its name lets one pair of functions serve the whole
// group of forwarded attributes.
t_symbol *name_of(void *attr) { return static_cast<t_symbol *>(object_method(attr, syms().getname)); }

// Here the value attribute plays the object and sub is an attribute of it. The request goes on to
// the record's attribute of the same name, so the value is kept in one place. Without a record the
// answer is a single 0.
t_yol_err forward_get(t_object *attr, void *sub, t_atom_long *argc, t_atom **argv) {
  t_param_object *r = record_of_attr(attr);
  if (!r) return out_one(argc, argv) ? YOL_ERR_OUT_OF_MEM : (atom_setlong(*argv, 0), 0);
  return object_attr_getvalueof(O(r), name_of(sub), argc, argv);
}

// Without a record or a value the call does nothing and reports success.
t_yol_err forward_set(t_object *attr, void *sub, t_atom_long argc, t_atom *argv) {
  t_param_object *r = record_of_attr(attr);
  if (!r || argc < 1 || !argv) return 0;
  return object_attr_setvalueof(O(r), name_of(sub), argc, argv);
}

t_yol_err owner_get(t_object *attr, void *, t_atom_long *argc, t_atom **argv) {
  if (t_yol_err e = out_one(argc, argv)) return e;
  atom_setobj(*argv, owner_of_attr(attr));
  return 0;
}

// Accepts and drops a value. parameter_path is saved, so it may be set again on loading, and this
// lets that pass without an error or an effect.
t_yol_err nothing_set(t_object *, void *, t_atom_long, t_atom *) { return 0; }

// Folds a missing box, a null id and an empty id into null, so that path_get has one failure to
// test for.
t_symbol *box_id(t_object *box) {
  t_symbol *id = box ? jbox_get_id(box) : nullptr;
  return id && id != syms().empty ? id : nullptr;
}

// The owner's box id, with the ids of the boxes of the patchers above it in front, joined by "::".
t_yol_err path_get(t_object *attr, void *, t_atom_long *argc, t_atom **argv) {
  if (t_yol_err e = out_one(argc, argv)) return e;
  t_object *owner = owner_of_attr(attr);
  std::string path;
  bool broken = false;
  if (t_symbol *id = box_id(owner_box(owner)))
    path = id->s_name;
  else
    broken = true;
  // Climbs from the owner's patcher through the boxes that hold it. An owner "obj-3" inside a
  // subpatcher whose box is "obj-7" gives "obj-7::obj-3". A patcher without a box is the top and
  // ends the climb.
  for (t_object *p = owner_patcher(owner); p;) {
    t_object *holder = jpatcher_get_box(p);
    if (!holder) break;
    if (t_symbol *id = box_id(holder))
      path = std::string(id->s_name) + "::" + path;
    else
      broken = true;
    // A box without an id is left out of the path but the climb goes on, so a partial path is
    // still answered, with one error posted after the loop.
    p = jbox_get_patcher(holder);
    // Keeps the text bounded in very deep nesting: no further ids are added once it is longer than
    // 2047 characters.
    if (path.size() > 2047) break;
  }
  if (broken) object_error(owner, "error constructing path for parameter object");
  atom_setsym(*argv, gensym(path.c_str()));
  return 0;
}

// Shows the box's scripting name, the empty symbol when there is no box or no name.
t_yol_err name_get(t_object *attr, void *, t_atom_long *argc, t_atom **argv) {
  if (t_yol_err e = out_one(argc, argv)) return e;
  t_object *box = owner_box(owner_of_attr(attr));
  t_symbol *s = box ? jbox_get_varname(box) : nullptr;
  atom_setsym(*argv, s ? s : syms().empty);
  return 0;
}

// A new name goes to the box, not to the record. An empty or non-symbol value leaves an existing
// name alone, and calls link_names when the box has none.
t_yol_err name_set(t_object *attr, void *, t_atom_long argc, t_atom *argv) {
  t_object *owner = owner_of_attr(attr);
  t_param_object *r = object_parameter_getrecord(owner);
  t_object *box = owner_box(owner);
  if (!r || !box) return 0;
  t_symbol *name = argc > 0 && argv && atom_gettype(argv) == A_SYM ? atom_getsym(argv) : nullptr;
  if (name && name != syms().empty) {
    if (name != jbox_get_varname(box)) jbox_set_varname(box, name);
  } else if (!jbox_get_varname(box) || jbox_get_varname(box) == syms().empty) {
    link_names(r);
  }
  // The long name follows the box's name when p_linknames is on, so this has to come after the box
  // was renamed.
  if (r->p_linknames) link_names(r);
  return 0;
}

// Hangs one attribute on "valueof", which must exist by now. The attribute goes in first and its
// properties after, since they are looked up by its name. valueof_attr is asked again for each
// step, because adding to the attribute may have replaced it by the object's own copy.
void subattr(t_object *owner, const char *name, const char *type, method get, method set, bool save,
             bool invisible = false) {
  t_object *a = attribute_new(name, gensym(type), 0, get, set);
  if (!a) return;
  object_attr_addattr(owner, syms().valueof, a);
  if (save) object_attr_addattr_parse(valueof_attr(owner), name, "save", gensym("long"), 0, "1");
  if (invisible) object_attr_addattr_parse(valueof_attr(owner), name, "invisible", gensym("long"), 0, "1");
}

// ---- Messages ------------------------------------------------------------------------------------

// "getnames": one line per long name of the object's table.
void m_getnames(t_object *x) {
  t_param_object *r = object_parameter_getrecord(x);
  t_object *p = r && r->p_owner ? owner_patcher(x) : nullptr;
  // The table belongs to the top patcher; a patcher that reports no top is taken as its own.
  t_hashtab *h = p ? param_gettable(jpatcher_get_toppatcher(p) ? jpatcher_get_toppatcher(p) : p) : nullptr;
  if (!h) return;
  t_atom_long n = 0;
  t_symbol **keys = nullptr;
  hashtab_getkeys(h, &n, &keys);
  // The numbers count the table's keys as they come and are not "parameter_order".
  for (t_atom_long i = 0; i < n; ++i) object_post(x, "name %ld: %s", static_cast<long>(i), keys[i]->s_name);
  if (keys) sysmem_freeptr(keys);
}

// "get" followed by an attribute name of the value attribute posts it; its name sets it.
void m_anything(t_object *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  // With the mode off there is no value attribute, so the message is silently ignored.
  t_object *attr = valueof_attr(x);
  if (!attr || !s) return;
  const char *sel = s->s_name;
  // "getparameter_mmax" reads "parameter_mmax". The length test leaves a bare "get" to be treated
  // as an attribute name below.
  if (std::strlen(sel) > 3 && std::strncmp(sel, "get", 3) == 0) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(attr, gensym(sel + 3), &ac, &av) != 0) return;
    char *text = nullptr;
    t_ptr_size size = 0;
    atom_gettext(ac, av, &size, &text, 0);
    object_post(x, "%s: %s", sel + 3, text ? text : "");
    if (text) sysmem_freeptr(text);
    if (av) sysmem_freeptr(av);
    return;
  }
  // The selector is the attribute and the atoms its value, so "parameter_mmax 100" arrives at
  // forward_set and from there at the record.
  object_attr_setvalueof(attr, s, argc, argv);
}

t_yol_err enable_get(t_object *x, void *, t_atom_long *argc, t_atom **argv) {
  if (t_yol_err e = out_one(argc, argv)) return e;
  t_param_object *r = object_parameter_getrecord(x);
  atom_setlong(*argv, r ? r->p_enabled : 0);
  return 0;
}

// Any nonzero number switches the mode on. Before the object has its record the call is ignored
// and returns 0.
t_yol_err enable_set(t_object *x, void *, t_atom_long argc, t_atom *argv) {
  t_param_object *r = object_parameter_getrecord(x);
  if (!r || argc < 1 || !argv) return 0;
  return mode_set(x, r, atom_getlong(argv) != 0);
}

// class_addmethod stops at the first 0, and unused places in types are 0, so shorter lists end by
// themselves. The extra 0 ends a list that uses all seven.
void add_typed(t_class *c, method m, const char *name, const int *types) {
  class_addmethod(c, m, name, types[0], types[1], types[2], types[3], types[4], types[5], types[6], 0);
}

}  // namespace

bool has_valueof(t_object *owner) { return valueof_attr(owner) != nullptr; }

// Off keeps the record as a placeholder and takes the value attribute away; on undoes both. The
// attribute has to exist before the names are settled, as the long name is set through it at the
// end.
t_yol_err mode_set(t_object *owner, t_param_object *x, bool on) {
  x->p_enabled = on ? 1 : 0;
  if (!on) {
    object_attr_setlong(x, syms().bogus, 1);
    if (has_valueof(owner)) object_deleteattr(owner, syms().valueof);
    return 0;
  }
  if (x->p_bogus) object_attr_setlong(x, syms().bogus, 0);
  if (!has_valueof(owner) && object_parameter_enable(owner) != 0) return -1;
  if (t_object *box = owner_box(owner)) {
    // The long name can follow the box's scripting name, so a box without one gets a unique name
    // made from the class name before link_names runs.
    t_symbol *varname = jbox_get_varname(box);
    if ((!varname || varname == syms().empty) && owner_patcher(owner))
      jbox_set_varname(box, jpatcher_uniqueboxname(owner_patcher(owner), object_classname(owner)));
  }
  if (x->p_linknames) link_names(x);
  t_atom a;
  // The record's own long name is handed back to it through the value attribute, so it passes
  // through forward_set like one set by a message.
  atom_setsym(&a, x->p_longname);
  object_attr_attr_setvalueof(owner, syms().valueof, syms().longname, 1, &a);
  return 0;
}

}  // namespace param

using namespace param;

YOL_BEGIN_C

t_param_object *object_parameter_getrecord(t_object *x) {
  // Gives null for a null object, a missing entry or an empty one, so callers can pass on the
  // result of owner_of_attr unchecked.
  t_object *r = nullptr;
  if (!x || object_obex_lookup(x, gensym("_parameter"), &r) != 0 || !r) return nullptr;
  return reinterpret_cast<t_param_object *>(r);
}

t_yol_err class_parameter_init(t_class *c) {
  if (!c) return YOL_ERR_INVALID_PTR;
  class_addmethod(c, yol_method(m_getnames), "getnames", 0);
  class_addmethod(c, yol_method(m_anything), "anything", A_GIMME, 0);
  // The switch is kept in the record and reached through the two accessors, so the class's struct
  // needs no field for it.
  class_addattr(c, attr_offset_new("parameter_enable", gensym("char"), 0, yol_method(enable_get),
                                   yol_method(enable_set), 0));
  for (auto [prop, type, text] :
       {std::tuple{"category", "symbol", "Parameter"}, std::tuple{"label", "symbol", "Parameter Mode Enable"},
        std::tuple{"style", "symbol", "onoff"}, std::tuple{"order", "long", "1"},
        std::tuple{"default", "long", "0"}, std::tuple{"save", "long", "1"}})
    class_attr_addattr_parse(c, "parameter_enable", prop, gensym(type), 0, text);
  return 0;
}

t_yol_err class_parameter_addmethod(t_class *c, method fn, const char *name, t_atom_long flags, ...) {
  if (!c || !name) return YOL_ERR_INVALID_PTR;
  va_list ap;
  va_start(ap, flags);
  Wrapped w;
  method wrapper = nullptr;
  // The variable arguments must be read in this order, each function only if its flag is set. With
  // PARAM_FLAG_NOWRAPPER the other flags are ignored and the type codes must follow at once, since
  // a function passed there would be read as a type code.
  if (!(flags & PARAM_FLAG_NOWRAPPER)) {
    if (flags & PARAM_FLAG_PRE) w.pre = va_arg(ap, method);
    if (flags & PARAM_FLAG_POST) w.post = va_arg(ap, method);
    if (flags & PARAM_FLAG_WRAPPER) wrapper = va_arg(ap, method);
  }
  int types[7] = {0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 7; ++i) {
    const int t = va_arg(ap, int);
    if (t == 0) break;
    types[i] = t;
  }
  va_end(ap);
  // Symbols are unique per name, so the pointer comparisons below compare names.
  t_symbol *s = gensym(name);
  if (flags & PARAM_FLAG_NOWRAPPER) {
    add_typed(c, fn, name, types);
    return 0;
  }
  w.real = fn;
  // Registering the same name again for a class replaces its functions. A caller's own wrapper
  // gets an entry too, with the type codes it passed.
  wrapped()[c][s] = w;
  if (wrapper) {
    add_typed(c, wrapper, name, types);
  } else if (s == gensym("bang")) {
    // The standard wrappers have fixed signatures, so from here on the type codes read above are
    // not used. Names other than these five come in as a selector with a list of atoms.
    class_addmethod(c, yol_method(wrap_bang), name, 0);
  } else if (s == gensym("int")) {
    class_addmethod(c, yol_method(wrap_int), name, A_LONG, 0);
  } else if (s == gensym("float")) {
    class_addmethod(c, yol_method(wrap_float), name, A_FLOAT, 0);
  } else if (s == syms().getvalueof) {
    class_addmethod(c, yol_method(wrap_getvalueof), name, A_CANT, 0);
  } else if (s == syms().setvalueof) {
    class_addmethod(c, yol_method(wrap_setvalueof), name, A_CANT, 0);
  } else {
    class_addmethod(c, yol_method(wrap_anything), name, A_GIMME, 0);
  }
  return 0;
}

t_yol_err object_parameter_init(t_object *x) {
  if (!x) return -1;
  // The record is found again through the object's extension table, so a class without one cannot
  // have a parameter.
  if (class_obexoffset_get(object_class(x)) <= 0 || !object_obex_enforce(x)) {
    object_error(x, "%s: missing obex! cannot install parameter", object_classname(x)->s_name);
    return -1;
  }
  t_param_object *r = record_new(x);
  if (!r) {
    object_error(x, "%s: could not create parameter object", object_classname(x)->s_name);
    return -1;
  }
  // Stored as a reference: the record can outlive its object as a placeholder, so it is not the
  // object's to free.
  object_obex_storeflags(x, gensym("_parameter"), O(r), CONTAINER_FLAG_REF);
  return 0;
}

t_yol_err object_parameter_enable(t_object *x) {
  // Calling this again for an object that has the attribute is harmless and succeeds; a null
  // object is an error.
  if (!x || has_valueof(x)) return x ? 0 : -1;
  t_object *a =
      attribute_new("valueof", gensym("float64"), 0, yol_method(valueof_get), yol_method(valueof_set));
  if (!a || object_addattr(x, a) != 0) return -1;
  for (auto [prop, type, text] :
       {std::tuple{"invisible", "long", "1"}, std::tuple{"label", "symbol", "\"Parameter Value\""},
        std::tuple{"save", "long", "1"}, std::tuple{"default", "float64", "0"},
        std::tuple{"category", "symbol", "Parameter"}, std::tuple{"attr_attr_save", "long", "1"}})
    object_attr_addattr_parse(x, "valueof", prop, gensym(type), 0, text);
  // The owner and the path are worked out on reading, so their setter drops what it gets.
  subattr(x, "parameter_owner", "object", yol_method(owner_get), yol_method(nothing_set), false);
  const method fg = yol_method(forward_get), fs = yol_method(forward_set);
  subattr(x, "parameter_order", "long", fg, fs, true);
  subattr(x, "parameter_path", "symbol", yol_method(path_get), yol_method(nothing_set), true);
  // A name here must match the record's own attribute, because forward_get and forward_set look it
  // up there by that name. save decides whether it gets the "save" property.
  struct Forwarded {
    const char *name, *type;
    bool save;
  } const forwarded[] = {
      {"parameter_linknames", "char", true},   {"parameter_longname", "symbol", true},
      {"parameter_shortname", "symbol", true}, {"parameter_type", "long", true},
      {"parameter_mmin", "float64", true},     {"parameter_mmax", "float64", true},
      {"parameter_mval", "atom", false},       {"parameter_enum", "atom", true},
      {"parameter_lmin", "float64", false},    {"parameter_lmax", "float64", false},
      {"parameter_lval", "float64", false},    {"parameter_initial_enable", "char", true},
      {"parameter_initial", "float64", true},  {"parameter_scalemode", "long", true},
      {"parameter_scaleval", "float64", true}, {"parameter_steps", "long", true},
      {"parameter_speedlim", "long", true},    {"parameter_units", "symbol", true},
      {"parameter_info", "symbol", true},
  };
  for (const Forwarded &f : forwarded) subattr(x, f.name, f.type, fg, fs, f.save);
  // Neither saved nor visible, as the name belongs to the box and is merely passed through.
  subattr(x, "parameter_name", "symbol", yol_method(name_get), yol_method(name_set), false, true);
  // The attribute as it stands now (adding properties may have made it the object's own copy).
  return object_obex_storeflags(valueof_attr(x), gensym("_parameter_owner"), x, CONTAINER_FLAG_REF) == 0 ? 0
                                                                                                         : -1;
}

YOL_END_C
