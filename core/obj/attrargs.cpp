// Applying creation arguments to new objects, the typed attribute helpers and the ready-made
// attribute filters.
#include "yol/ext_attrargs.h"

#include "obj/atomformat_internal.h"
#include "obj/attr_internal.h"
#include "obj/attrnew_internal.h"
#include "obj/dictionary_internal.h"
#include "obj/obex_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomarray.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_string.h"
#include "yol/ext_class.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

#include "yol/ext_attr.h"

namespace {

// Turns creation arguments, dictionary entries and plain C values into attribute values, and
// builds clip and proc filters. The typed getters and setters wrap values in atoms and go through
// object_attr_getvalueof and object_attr_setvalueof, by way of get_one, get_array, set_one and
// set_array. attr_dictionary_process walks a dictionary and sets each entry on the attribute it
// has looked up, trying the cheap kept form first. The addattr variants build an attribute with
// its first value and hand it to the matching attr_add_to_ function. attrargs_init has to run
// before creation arguments can reach apply_group, which is called through a hook.
t_object *O(void *x) { return static_cast<t_object *>(x); }

// One group of creation arguments: applied through the object's method (a class method of that
// name, else the attribute's setter) when the attribute exists and users may set it.
void apply_group(t_object *x, t_symbol *name, t_atom_long argc, t_atom *argv) {
  // Both tests come before the dispatch, so a name that is just a method, or an attribute that
  // users may not set, ends in the posted error and is not called with the arguments.
  if (object_attr_get(x, name) && object_attr_usercanset(x, name)) {
    object_method(x, name, static_cast<t_ptr_int>(argc), argv);
  } else {
    t_symbol *cls = object_classname(x);
    object_error(x, "%s: \"%s\" is not a valid attribute argument", cls ? cls->s_name : "", name->s_name);
  }
}

// Reads the first value into a lent one-atom buffer; false when there is none.
bool get_one(void *x, t_symbol *s, t_atom *a) {
  if (!x || !s) return false;
  t_atom_long ac = 1;
  t_atom *av = a;
  // ac and av offer the getter room for one atom. The atom starts as the long 0, so it is not read
  // uninitialised if the getter leaves it alone.
  atom_setlong(a, 0);
  if (object_attr_getvalueof(O(x), s, &ac, &av) != YOL_ERR_NONE || ac < 1 || !av) return false;
  if (av != a) {  // the getter allocated after all
    *a = av[0];
    sysmem_freeptr(av);
  }
  return true;
}

// Reads all values (allocated by the getter) and converts at most max with conv.
template <typename T, typename Conv>
t_atom_long get_array(void *x, t_symbol *s, t_atom_long max, T *vals, Conv conv) {
  if (!x || !s || !vals) return 0;
  // A zero count with a null pointer leaves the allocation to the getter, so the block is freed
  // here on the error path as well as on the normal one.
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  if (object_attr_getvalueof(O(x), s, &ac, &av) != YOL_ERR_NONE) {
    if (av) sysmem_freeptr(av);
    return 0;
  }
  if (!av) return 0;
  // Stops at the shorter of the two counts, while the result below is the attribute's own count.
  // With five values and a max of 3, three slots of vals are written and 5 is returned, so a
  // caller must bound its reads by max as well.
  for (t_atom_long i = 0; i < ac && i < max; ++i) vals[i] = conv(&av[i]);
  sysmem_freeptr(av);
  return ac;
}

// Packs the values into atoms on the stack and sets them in one call, so the setter gets the whole
// list at once. A count above ATTR_SETARRAY_MAX, the size of that stack buffer, is cut to it after
// a posted error and the remaining values are dropped. A count of 0 goes on as a set with no
// atoms; a negative one is refused.
template <typename T, typename Set>
t_yol_err set_array(void *x, t_symbol *s, t_atom_long count, const T *vals, Set set) {
  if (!x || !s || !vals || count < 0) return YOL_ERR_GENERIC;
  if (count > ATTR_SETARRAY_MAX) {
    error("object_attr_set array: %d values for \"%s\", only %d are set", static_cast<int>(count), s->s_name,
          static_cast<int>(ATTR_SETARRAY_MAX));
    count = ATTR_SETARRAY_MAX;
  }
  t_atom av[ATTR_SETARRAY_MAX];
  for (t_atom_long i = 0; i < count; ++i) set(&av[i], vals[i]);
  return object_attr_setvalueof(O(x), s, count, av);
}

t_yol_err set_one(void *x, t_symbol *s, const t_atom &a) {
  if (!x || !s) return YOL_ERR_GENERIC;
  t_atom v = a;
  return object_attr_setvalueof(O(x), s, 1, &v);
}

// Installs the new filter f as the attribute's set or get filter; f is freed when it was not taken.
t_yol_err install_filter(void *attr, bool set, t_object *f) {
  // A nonzero answer means that the attribute did not take the filter. Once it has taken it, the
  // filter is no longer this code's to free.
  if (reinterpret_cast<t_ptr_int>(object_method(attr, gensym(set ? "filterset" : "filterget"), f)) != 0) {
    object_free(f);
    return YOL_ERR_GENERIC;
  }
  return YOL_ERR_NONE;
}

// Makes a clip filter object, fills it through its own attributes and then hands it to
// install_filter, so it is fully configured before the attribute starts to use it. set picks the
// set or the get side; scale is used only when scaled is true.
t_yol_err add_clip(void *attr, bool set, bool scaled, double scale, double min, double max, t_atom_long usemin,
                   t_atom_long usemax) {
  if (!attr) return YOL_ERR_GENERIC;
  t_object *f = static_cast<t_object *>(object_new(gensym("nobox"), gensym("attr_filter_clip")));
  if (!f) return YOL_ERR_GENERIC;
  t_symbol *type = static_cast<t_symbol *>(object_method(attr, gensym("gettype")));
  object_attr_setsym(f, gensym("type"), type ? type : gensym("atom"));
  object_attr_setfloat(f, gensym("min"), min);
  object_attr_setfloat(f, gensym("max"), max);
  object_attr_setchar(f, gensym("usemin"), static_cast<char>(usemin));
  object_attr_setchar(f, gensym("usemax"), static_cast<char>(usemax));
  if (scaled) {
    object_attr_setfloat(f, gensym("scale"), scale);
    object_attr_setchar(f, gensym("usescale"), 1);
  }
  return install_filter(attr, set, f);
}

t_yol_err add_proc(void *attr, bool set, method proc) {
  if (!attr) return YOL_ERR_GENERIC;
  t_object *f = static_cast<t_object *>(object_new(gensym("nobox"), gensym("attr_filter_proc"), proc));
  if (!f) return YOL_ERR_GENERIC;
  return install_filter(attr, set, f);
}

// ---- Saved attribute values ----

// An attribute of the kernel's classes answers "getflags" with its flags field: read it at once.
t_atom_long attr_flags(t_object *attr) {
  // The cast to t_attr holds just for the kernel's own attribute classes, hence the test; an
  // attribute object of another class is asked by message.
  if (attr_isattribute(attr)) return reinterpret_cast<t_attr *>(attr)->flags;
  static t_symbol *const getflags = gensym("getflags");
  return static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(object_method(attr, getflags)));
}

// The attribute of x a dictionary entry of key sets, or null (none, or one that is not set
// from a dictionary).
t_object *entry_attr(t_object *x, t_symbol *key) {
  t_object *attr = object_attr_get(x, key);
  return attr && !(attr_flags(attr) & ATTR_NOT_FROM_DICTIONARY) ? attr : nullptr;
}

// Asks the attribute's own "atomarray" attribute whether it takes an array as one object. Without
// such a sub-attribute the answer reads as 0, and arrays are then spread into single atoms.
inline bool wants_atomarray(t_object *attr) {
  static t_symbol *const atomarray = gensym("atomarray");
  return object_attr_getlong(attr, atomarray) != 0;
}

// One entry of attr_dictionary_process: the value as stored (no conversion), set on the attribute
// of the entry's key.
void apply_entry(t_object *x, t_object *attr, t_symbol *key, t_atom value) {
  // An array is spread for an ordinary attribute: one holding 1, 2 and 3 is set as three atoms.
  // When the attribute wants the array itself, the value falls through to the end and is set as
  // one object atom.
  if (atomisatomarray(&value) && !wants_atomarray(attr)) {
    t_atom_long n = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(value.a_w.w_obj), &n, &av);
    for (t_atom_long i = 0; i < n && av; ++i)
      if (atomisstring(&av[i])) dictionary_string_toatom(&av[i]);
    // The attribute has already been looked up, so it is passed along instead of being searched
    // for again by key. A null av is sent with a count of 0, whatever n says.
    attr_setvalueof_found(x, attr, key, av ? n : 0, av);
    return;
  }
  // A string object is set as a symbol. A null text or a null symbol is replaced by a real symbol,
  // so neither hands the setter a null pointer.
  if (atomisstring(&value)) {
    const char *text = string_getptr(reinterpret_cast<t_string *>(value.a_w.w_obj));
    atom_setsym(&value, gensym(text ? text : ""));
  } else if (value.a_type == A_SYM && !value.a_w.w_sym) {
    atom_setsym(&value, gensym(""));
  }
  attr_setvalueof_found(x, attr, key, 1, &value);
}

// A value the JSON reader kept as text, or as a short array of numbers and symbols, is set as the
// atoms it stands for without making the string object or the atom array that reading it through
// its entry would leave in the dictionary. False for any other value.
bool apply_kept(t_object *x, t_object *attr, t_symbol *key, const t_atom *stored) {
  if (const char *text = dictionary_kepttext(stored)) {
    t_atom a;
    atom_setsym(&a, gensym(text));
    attr_setvalueof_found(x, attr, key, 1, &a);
    return true;
  }
  t_atom_long n = 0;
  t_atom *kept = nullptr;
  constexpr t_atom_long kMax = 16;
  // False must be returned before anything is set, because the caller then applies the same entry
  // by the ordinary route. That is why the loop checks and copies all atoms first: 16 numbers go
  // through here, 17 do not, and a single atom of another type sends the whole array the other
  // way.
  if (!dictionary_keptatoms(stored, &n, &kept) || n > kMax || wants_atomarray(attr)) return false;
  t_atom av[kMax];
  for (t_atom_long i = 0; i < n; ++i) {
    const short type = kept[i].a_type;
    if (type != A_LONG && type != A_FLOAT && !(type == A_SYM && kept[i].a_w.w_sym)) return false;
    av[i] = kept[i];
  }
  attr_setvalueof_found(x, attr, key, n, n ? av : nullptr);
  return true;
}

// Handles one entry of the dictionary walk, with the target object as arg. An entry without a key,
// or without an attribute that may be set from a dictionary, is skipped in silence, and the
// callback answers 0 whether or not the set succeeded.
t_ptr_int apply_entry_cb(t_dictionary_entry *e, void *arg) {
  auto *x = static_cast<t_object *>(arg);
  t_symbol *key = dictionary_entry_getkey(e);
  if (!key) return 0;
  t_object *attr = entry_attr(x, key);
  if (!attr) return 0;
  // The kept form is tried before dictionary_entry_getvalue, since reading the value that way is
  // what the shortcut avoids. If apply_kept declines, nothing has been set yet and the ordinary
  // route takes over.
  if (const t_atom *stored = dictionary_entry_stored(e))
    if (dictionary_iskept(stored) && apply_kept(x, attr, key, stored)) return 0;
  t_atom value;
  dictionary_entry_getvalue(e, &value);
  apply_entry(x, attr, key, value);
  return 0;
}

// ---- Attributes with an initial value ----

t_object *attr_from_format(const char *name, t_symbol *type, t_atom_long flags, const char *fmt,
                           va_list args) {
  // The lambda captures args by reference and formatting uses it up, so it may be read just once,
  // while the caller's va_start is still in force.
  return attribute_new_built(name, type, flags,
                             [&](t_atom_long *ac, t_atom **av) { return atom_setformat_va(ac, av, fmt, args); });
}

}  // namespace

YOL_BEGIN_C

t_atom_long object_attr_getlong(void *x, t_symbol *s) {
  t_atom a;
  return get_one(x, s, &a) ? atom_getlong(&a) : 0;
}
double object_attr_getfloat(void *x, t_symbol *s) {
  t_atom a;
  return get_one(x, s, &a) ? atom_getfloat(&a) : 0.0;
}
t_symbol *object_attr_getsym(void *x, t_symbol *s) {
  t_atom a;
  return get_one(x, s, &a) ? atom_getsym(&a) : nullptr;
}
char object_attr_getchar(void *x, t_symbol *s) {
  t_atom a;
  // Keeps the low eight bits: a value of 300 comes back as 44.
  return get_one(x, s, &a) ? static_cast<char>(atom_getlong(&a) & 0xff) : 0;
}
t_object *object_attr_getobj(void *x, t_symbol *s) {
  t_atom a;
  return get_one(x, s, &a) ? static_cast<t_object *>(atom_getobj(&a)) : nullptr;
}

// The typed setters pick the atom type from the C type and not from the attribute's type, so
// setting a float attribute through this one sends a long atom.
t_yol_err object_attr_setlong(void *x, t_symbol *s, t_atom_long c) {
  t_atom a;
  atom_setlong(&a, c);
  return set_one(x, s, a);
}
t_yol_err object_attr_setfloat(void *x, t_symbol *s, double c) {
  t_atom a;
  atom_setfloat(&a, c);
  return set_one(x, s, a);
}
t_yol_err object_attr_setsym(void *x, t_symbol *s, t_symbol *c) {
  t_atom a;
  atom_setsym(&a, c);
  return set_one(x, s, a);
}
t_yol_err object_attr_setchar(void *x, t_symbol *s, char c) {
  t_atom a;
  atom_setlong(&a, c);
  return set_one(x, s, a);
}
t_yol_err object_attr_setobj(void *x, t_symbol *s, t_object *o) {
  t_atom a;
  atom_setobj(&a, o);
  return set_one(x, s, a);
}

t_atom_long object_attr_getlong_array(void *x, t_symbol *s, t_atom_long max, t_atom_long *vals) {
  return get_array(x, s, max, vals, [](const t_atom *a) { return atom_getlong(a); });
}
t_atom_long object_attr_getchar_array(void *x, t_symbol *s, t_atom_long max, unsigned char *vals) {
  return get_array(x, s, max, vals, [](const t_atom *a) { return static_cast<unsigned char>(atom_getlong(a) & 0xff); });
}
t_atom_long object_attr_getfloat_array(void *x, t_symbol *s, t_atom_long max, float *vals) {
  return get_array(x, s, max, vals, [](const t_atom *a) { return static_cast<float>(atom_getfloat(a)); });
}
t_atom_long object_attr_getdouble_array(void *x, t_symbol *s, t_atom_long max, double *vals) {
  return get_array(x, s, max, vals, [](const t_atom *a) { return atom_getfloat(a); });
}
t_atom_long object_attr_getsym_array(void *x, t_symbol *s, t_atom_long max, t_symbol **vals) {
  return get_array(x, s, max, vals, [](const t_atom *a) { return atom_getsym(a); });
}

t_yol_err object_attr_setlong_array(void *x, t_symbol *s, t_atom_long count, const t_atom_long *vals) {
  return set_array(x, s, count, vals, [](t_atom *a, t_atom_long v) { atom_setlong(a, v); });
}
t_yol_err object_attr_setchar_array(void *x, t_symbol *s, t_atom_long count, const unsigned char *vals) {
  // The bytes are unsigned, so 200 is sent as 200 and not as a negative number.
  return set_array(x, s, count, vals, [](t_atom *a, unsigned char v) { atom_setlong(a, v); });
}
t_yol_err object_attr_setfloat_array(void *x, t_symbol *s, t_atom_long count, const float *vals) {
  return set_array(x, s, count, vals, [](t_atom *a, float v) { atom_setfloat(a, v); });
}
t_yol_err object_attr_setdouble_array(void *x, t_symbol *s, t_atom_long count, const double *vals) {
  return set_array(x, s, count, vals, [](t_atom *a, double v) { atom_setfloat(a, v); });
}
t_yol_err object_attr_setsym_array(void *x, t_symbol *s, t_atom_long count, t_symbol **vals) {
  return set_array(x, s, count, vals, [](t_atom *a, t_symbol *v) { atom_setsym(a, v); });
}

t_yol_err attr_addfilterset_clip(void *attr, double min, double max, t_atom_long usemin, t_atom_long usemax) {
  return add_clip(attr, true, false, 1.0, min, max, usemin, usemax);
}
t_yol_err attr_addfilterget_clip(void *attr, double min, double max, t_atom_long usemin, t_atom_long usemax) {
  return add_clip(attr, false, false, 1.0, min, max, usemin, usemax);
}
t_yol_err attr_addfilterset_clip_scale(void *attr, double scale, double min, double max, t_atom_long usemin,
                                       t_atom_long usemax) {
  return add_clip(attr, true, true, scale, min, max, usemin, usemax);
}
t_yol_err attr_addfilterget_clip_scale(void *attr, double scale, double min, double max, t_atom_long usemin,
                                       t_atom_long usemax) {
  return add_clip(attr, false, true, scale, min, max, usemin, usemax);
}
// Filters the set side alone: no get filter is installed, so values are clipped as they come in.
t_yol_err attr_addfilter_clip(void *attr, double min, double max, t_atom_long usemin, t_atom_long usemax) {
  return attr_addfilterset_clip(attr, min, max, usemin, usemax);
}
t_yol_err attr_addfilter_clip_scale(void *attr, double scale, double min, double max, t_atom_long usemin,
                                    t_atom_long usemax) {
  t_yol_err err = attr_addfilterset_clip_scale(attr, scale, min, max, usemin, usemax);
  if (err != YOL_ERR_NONE) return err;
  // The get side undoes the scaling with the reciprocal and has both limits switched off: a scale
  // of 4 on setting is matched by 0.25 on reading.
  return attr_addfilterget_clip_scale(attr, 1.0 / scale, 0.0, 0.0, 0, 0);
}
t_yol_err attr_addfilterset_proc(void *attr, method proc) { return add_proc(attr, true, proc); }
t_yol_err attr_addfilterget_proc(void *attr, method proc) { return add_proc(attr, false, proc); }

void attr_dictionary_process(void *x, t_dictionary *d) {
  if (!x || !d) return;
  // apply_entry_cb keeps nothing of an entry: no entry objects are made for it.
  dictionary_funall_transient(d, apply_entry_cb, x);
}

t_object *attribute_new_format(const char *name, t_symbol *type, t_atom_long flags, const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  t_object *attr = attr_from_format(name, type, flags, fmt, args);
  va_end(args);
  return attr;
}
t_yol_err class_addattr_format(t_class *c, const char *name, t_symbol *type, t_atom_long flags,
                               const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  t_object *attr = attr_from_format(name, type, flags, fmt, args);
  // The format arguments have been read by now, so the list can be closed before the attribute is
  // added.
  va_end(args);
  return attr_add_to_class(c, attr);
}
t_yol_err object_addattr_format(t_object *x, const char *name, t_symbol *type, t_atom_long flags,
                                const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  t_object *attr = attr_from_format(name, type, flags, fmt, args);
  va_end(args);
  return attr_add_to_object(x, attr);
}
t_yol_err class_attr_addattr_format(t_class *c, const char *attrname, const char *name, t_symbol *type,
                                    t_atom_long flags, const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  t_object *attr = attr_from_format(name, type, flags, fmt, args);
  va_end(args);
  return attr_add_to_class_attr(c, attrname, attr);
}
t_yol_err object_attr_addattr_format(t_object *x, const char *attrname, const char *name, t_symbol *type,
                                     t_atom_long flags, const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  t_object *attr = attr_from_format(name, type, flags, fmt, args);
  va_end(args);
  return attr_add_to_object_attr(x, attrname, attr);
}

// The first value is read from obj's srcattr while the attribute is being built. It is a snapshot:
// nothing here ties the new attribute to later changes of the source.
t_yol_err class_addattr_attrval(t_class *c, const char *name, t_symbol *type, t_atom_long flags,
                                t_symbol *srcattr, t_object *obj) {
  return attr_add_to_class(c, attribute_new_attrval(name, type, flags, srcattr, obj));
}
t_yol_err object_addattr_attrval(t_object *x, const char *name, t_symbol *type, t_atom_long flags,
                                 t_symbol *srcattr, t_object *obj) {
  return attr_add_to_object(x, attribute_new_attrval(name, type, flags, srcattr, obj));
}
t_yol_err class_attr_addattr_attrval(t_class *c, const char *attrname, const char *name, t_symbol *type,
                                     t_atom_long flags, t_symbol *srcattr, t_object *obj) {
  return attr_add_to_class_attr(c, attrname, attribute_new_attrval(name, type, flags, srcattr, obj));
}
t_yol_err object_attr_addattr_attrval(t_object *x, const char *attrname, const char *name, t_symbol *type,
                                      t_atom_long flags, t_symbol *srcattr, t_object *obj) {
  return attr_add_to_object_attr(x, attrname, attribute_new_attrval(name, type, flags, srcattr, obj));
}
t_yol_err class_addattr_objval(t_class *c, const char *name, t_symbol *type, t_atom_long flags,
                               t_object *obj) {
  return attr_add_to_class(c, attribute_new_objval(name, type, flags, obj));
}
t_yol_err object_addattr_objval(t_object *x, const char *name, t_symbol *type, t_atom_long flags,
                                t_object *obj) {
  return attr_add_to_object(x, attribute_new_objval(name, type, flags, obj));
}
t_yol_err class_attr_addattr_objval(t_class *c, const char *attrname, const char *name, t_symbol *type,
                                    t_atom_long flags, t_object *obj) {
  return attr_add_to_class_attr(c, attrname, attribute_new_objval(name, type, flags, obj));
}
t_yol_err object_attr_addattr_objval(t_object *x, const char *attrname, const char *name, t_symbol *type,
                                     t_atom_long flags, t_object *obj) {
  return attr_add_to_object_attr(x, attrname, attribute_new_objval(name, type, flags, obj));
}

// Reads the whole hook table, changes one entry and writes it back, so hooks that other start-up
// code has installed stay as they are. Two such updates must not overlap, or the later write drops
// the earlier one's hook.
void attrargs_init(void) {
  t_obex_hooks h;
  obex_gethooks(&h);
  h.attrargs_apply = apply_group;
  obex_sethooks(&h);
}

YOL_END_C
