// Attribute objects, the clip and procedure filters, and reaching attributes by name.
#include "obj/selectorcall.h"
#include "obj/attr_internal.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "obj/class_internal.h"
#include "obj/mess_internal.h"
#include "obj/obex_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

// Built by position in syms(), so a symbol added here must go into the initializer at the same
// place. Types and selectors are then compared by pointer, which works because gensym hands out
// one symbol per name.
struct Syms {
  t_symbol *chr, *lng, *f32, *f64, *sym, *obj, *ptr, *atm, *get, *set, *filter, *attributes, *sticky_attr,
      *attr_get, *attr_gettarget, *attr_getnames, *attr_modified, *newobj, *dumpout, *empty, *type, *scale,
      *min, *max, *usescale, *usemin, *usemax, *getmethod, *getname;
};
// The table is a function-local static, so gensym first runs when some code asks for a symbol and
// not during static initialization.
const Syms &syms() {
  static const Syms k{gensym("char"),        gensym("long"),           gensym("float32"),
                      gensym("float64"),     gensym("symbol"),         gensym("object"),
                      gensym("pointer"),     gensym("atom"),           gensym("get"),
                      gensym("set"),         gensym("filter"),         gensym("attributes"),
                      gensym("sticky_attr"), gensym("attr_get"),       gensym("attr_gettarget"),
                      gensym("attr_getnames"), gensym("attr_modified"), gensym("newobj"),
                      gensym("dumpout"),     gensym(""),               gensym("type"),
                      gensym("scale"),       gensym("min"),            gensym("max"),
                      gensym("usescale"),    gensym("usemin"),         gensym("usemax"),
                      gensym("getmethod"),   gensym("getname")};
  return k;
}

// The five class pointers stay null until build_classes fills them. The factories test them, so
// creating an attribute or filter before attr_init yields null.
t_class *s_attribute_class = nullptr;
t_class *s_offset_class = nullptr;
t_class *s_array_class = nullptr;
t_class *s_clip_class = nullptr;
t_class *s_proc_class = nullptr;

// Plain reinterpretation with no check. It holds for objects of the three attribute classes, whose
// structs begin with a t_attr; test with own_class first when the object could be of another
// class.
inline t_attr *A(t_object *o) { return reinterpret_cast<t_attr *>(o); }

// True for a live object whose class is exactly one of the three built here. Code that gets true
// may read t_attr fields directly; for other objects it has to send messages.
bool own_class(const t_object *o) {
  if (!ob_islive(o)) return false;
  t_mclass *c = ob_class(const_cast<t_object *>(o));
  return c == s_attribute_class || c == s_offset_class || c == s_array_class;
}

// ---- elements ----

enum Kind { K_NONE, K_CHAR, K_LONG, K_F32, K_F64, K_SYM, K_OBJ, K_ATOM };

// Maps a type symbol to the element kind that drives reading, writing and sizing. A null or
// unknown type gives K_NONE, whose value is zero, so new_attr can test the result with a plain
// negation.
Kind kind_of(t_symbol *type) {
  const Syms &k = syms();
  if (type == k.lng) return K_LONG;
  if (type == k.f64) return K_F64;
  if (type == k.f32) return K_F32;
  if (type == k.chr) return K_CHAR;
  if (type == k.sym) return K_SYM;
  if (type == k.obj || type == k.ptr) return K_OBJ;
  if (type == k.atm) return K_ATOM;
  return K_NONE;
}

// Bytes taken by one element in storage. Zero is returned for K_NONE alone, and attribute_sizeof
// relies on that to detect an unknown type.
t_ptr_size kind_size(Kind kd) {
  switch (kd) {
    case K_CHAR: return 1;
    case K_LONG: return sizeof(t_atom_long);
    case K_F32: return sizeof(float);
    case K_F64: return sizeof(double);
    case K_SYM: return sizeof(t_symbol *);
    case K_OBJ: return sizeof(void *);
    case K_ATOM: return sizeof(t_atom);
    case K_NONE: break;
  }
  return 0;
}

// Turns one stored element into an atom. The multi-byte kinds go through memcpy, so p need not be
// aligned for the type. With K_NONE the pointer is not touched and the atom becomes the integer 0.
void read_elem(Kind kd, const char *p, t_atom *a) {
  switch (kd) {
    // Read as unsigned, so a stored byte of 0xFF comes out as 255 and not as -1.
    case K_CHAR: atom_setlong(a, static_cast<unsigned char>(*p)); return;
    case K_LONG: {
      t_atom_long v;
      std::memcpy(&v, p, sizeof v);
      atom_setlong(a, v);
      return;
    }
    case K_F32: {
      float v;
      std::memcpy(&v, p, sizeof v);
      atom_setfloat(a, v);
      return;
    }
    case K_F64: {
      double v;
      std::memcpy(&v, p, sizeof v);
      atom_setfloat(a, v);
      return;
    }
    case K_SYM: {
      t_symbol *v;
      std::memcpy(&v, p, sizeof v);
      atom_setsym(a, v);
      return;
    }
    case K_OBJ: {
      void *v;
      std::memcpy(&v, p, sizeof v);
      atom_setobj(a, v);
      return;
    }
    case K_ATOM: std::memcpy(a, p, sizeof(t_atom)); return;
    case K_NONE: atom_setlong(a, 0); return;
  }
}

// Counterpart of read_elem: converts the atom to the element kind and copies the bytes to p, which
// must have kind_size(kd) bytes of room. K_NONE writes nothing, so a value set on an unknown type
// is dropped.
void write_elem(Kind kd, char *p, const t_atom *a) {
  switch (kd) {
    // Keeps the low eight bits without clamping: 300 is stored as 44, and -1 reads back as 255.
    case K_CHAR: *p = static_cast<char>(static_cast<unsigned char>(atom_getlong(a) & 0xff)); return;
    case K_LONG: {
      t_atom_long v = atom_getlong(a);
      std::memcpy(p, &v, sizeof v);
      return;
    }
    case K_F32: {
      float v = static_cast<float>(atom_getfloat(a));
      std::memcpy(p, &v, sizeof v);
      return;
    }
    case K_F64: {
      double v = atom_getfloat(a);
      std::memcpy(p, &v, sizeof v);
      return;
    }
    case K_SYM: {
      t_symbol *v = atom_getsym(a);
      std::memcpy(p, &v, sizeof v);
      return;
    }
    case K_OBJ: {
      void *v = atom_getobj(a);
      std::memcpy(p, &v, sizeof v);
      return;
    }
    case K_ATOM: std::memcpy(p, a, sizeof(t_atom)); return;
    case K_NONE: return;
  }
}

// Room for n atoms by the getter convention.
t_yol_err room(t_atom_long n, t_atom_long *argc, t_atom **argv) {
  // A non-zero count together with a non-null pointer means the caller brought a buffer, and the
  // count is its capacity. With room for 8 and n = 3 the count becomes 3; with room for 3 and n =
  // 8 it stays 3 and the rest is left out.
  if (*argc && *argv) {
    if (n < *argc) *argc = n;
    return YOL_ERR_NONE;
  }
  // An empty value is a success with a null array, so callers must test the pointer or the count
  // before using the atoms.
  if (n <= 0) {
    *argc = 0;
    *argv = nullptr;
    return YOL_ERR_NONE;
  }
  *argv = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * static_cast<t_ptr_size>(n)));
  // From here on the array belongs to the caller, who releases it with sysmem_freeptr as the users
  // further down do.
  if (!*argv) {
    *argc = 0;
    return YOL_ERR_OUT_OF_MEM;
  }
  *argc = n;
  return YOL_ERR_NONE;
}

// ---- the class getters and setters ----

t_yol_err attribute_get(t_object *, t_object *attr, t_atom_long *argc, t_atom **argv) {
  // The owner argument is ignored: the value sits in the attribute itself, so objects that share
  // the attribute through their class also share the value.
  if (!attr) return YOL_ERR_INVALID_PTR;
  if (!argc || !argv) return YOL_ERR_INVALID_PTR;
  auto *x = reinterpret_cast<t_attribute *>(attr);
  const Kind kd = kind_of(x->a.type);
  t_yol_err r = room(x->size, argc, argv);
  if (r != YOL_ERR_NONE) return r;
  const t_ptr_size es = kind_size(kd);
  // The loop runs to the count that room settled on, which may be lower than x->size when the
  // caller's buffer is short.
  for (t_atom_long i = 0; i < *argc; ++i) read_elem(kd, x->data ? x->data + es * i : nullptr, *argv + i);
  return YOL_ERR_NONE;
}

// Replaces the whole value, and the element count follows argc. The old storage is released before
// argv is read, so argv must not point into x->data. An empty or null list leaves the attribute
// with no elements and still succeeds.
t_yol_err attribute_set(t_object *, t_object *attr, t_atom_long argc, t_atom *argv) {
  if (!attr) return YOL_ERR_INVALID_PTR;
  auto *x = reinterpret_cast<t_attribute *>(attr);
  if (x->data) sysmem_freeptr(x->data);
  x->data = nullptr;
  x->size = 0;
  if (argc <= 0 || !argv) return YOL_ERR_NONE;
  const Kind kd = kind_of(x->a.type);
  const t_ptr_size es = kind_size(kd);
  // Three float32 values take 12 bytes. An unknown type has element size 0, so one byte is
  // requested to get a real pointer; the count is kept and the getter then reports zeros.
  x->data = static_cast<char *>(sysmem_newptrclear(es ? es * static_cast<t_ptr_size>(argc) : 1));
  if (!x->data) return YOL_ERR_OUT_OF_MEM;
  // Set after the allocation has succeeded, so that a failure leaves size 0 beside the null data
  // pointer.
  x->size = argc;
  for (t_atom_long i = 0; i < argc; ++i) write_elem(kd, x->data + es * i, argv + i);
  return YOL_ERR_NONE;
}

// Reads one element at a byte offset inside the owner. Without an owner there is nothing to read,
// hence the error.
t_yol_err offset_get(t_object *owner, t_object *attr, t_atom_long *argc, t_atom **argv) {
  if (!attr) return YOL_ERR_INVALID_PTR;
  if (!argc || !argv || !owner) return YOL_ERR_INVALID_PTR;
  auto *x = reinterpret_cast<t_attr_offset *>(attr);
  t_yol_err r = room(1, argc, argv);
  if (r != YOL_ERR_NONE) return r;
  const Kind kd = kind_of(x->a.type);
  read_elem(kd, reinterpret_cast<char *>(owner) + x->offset, *argv);
  return YOL_ERR_NONE;
}

// Writes the first atom into the owner and ignores further ones. An empty list is an error here,
// whereas attribute_set takes it as a request to clear the value.
t_yol_err offset_set(t_object *owner, t_object *attr, t_atom_long argc, t_atom *argv) {
  if (!attr) return YOL_ERR_INVALID_PTR;
  if (argc <= 0 || !argv || !owner) return YOL_ERR_INVALID_PTR;
  auto *x = reinterpret_cast<t_attr_offset *>(attr);
  write_elem(kind_of(x->a.type), reinterpret_cast<char *>(owner) + x->offset, argv);
  return YOL_ERR_NONE;
}

// Reads up to maxsize consecutive elements inside the owner. The current length comes from a count
// field in the owner if there is one; otherwise the full maxsize is reported.
t_yol_err array_get(t_object *owner, t_object *attr, t_atom_long *argc, t_atom **argv) {
  if (!attr) return YOL_ERR_INVALID_PTR;
  if (!argc || !argv || !owner) return YOL_ERR_INVALID_PTR;
  auto *x = reinterpret_cast<t_attr_offset_array *>(attr);
  char *base = reinterpret_cast<char *>(owner);
  t_atom_long n = x->maxsize;
  // Offset 0 stands for "no count field". The field is copied as a t_atom_long, so the owner must
  // declare it with that width.
  if (x->countoffset) {
    std::memcpy(&n, base + x->countoffset, sizeof n);
    if (n < 0) n = 0;
    // Bounds the read by the declared array whatever the owner's count says: a count of 12 with
    // maxsize 8 yields 8 elements, and a negative count yields none.
    if (n > x->maxsize) n = x->maxsize;
  }
  t_yol_err r = room(n, argc, argv);
  if (r != YOL_ERR_NONE) return r;
  const Kind kd = kind_of(x->a.type);
  const t_ptr_size es = kind_size(kd);
  for (t_atom_long i = 0; i < *argc; ++i) read_elem(kd, base + x->offset + es * i, *argv + i);
  return YOL_ERR_NONE;
}

// Stores at most maxsize elements and drops the rest: six values for a maxsize of 4 store four. A
// null or empty list is accepted and sets the length to 0, or clears the array when there is no
// count field.
t_yol_err array_set(t_object *owner, t_object *attr, t_atom_long argc, t_atom *argv) {
  if (!attr) return YOL_ERR_INVALID_PTR;
  if (!owner) return YOL_ERR_INVALID_PTR;
  auto *x = reinterpret_cast<t_attr_offset_array *>(attr);
  if (!argv || argc < 0) argc = 0;
  const t_atom_long n = argc < x->maxsize ? argc : x->maxsize;
  char *base = reinterpret_cast<char *>(owner);
  const Kind kd = kind_of(x->a.type);
  const t_ptr_size es = kind_size(kd);
  for (t_atom_long i = 0; i < n; ++i) write_elem(kd, base + x->offset + es * i, argv + i);
  if (x->countoffset) {
    // The count is written after the elements and holds the number stored, not the number passed.
    // Elements beyond it keep their old bytes, which array_get does not report.
    std::memcpy(base + x->countoffset, &n, sizeof n);
  } else if (kd != K_ATOM && es) {
    // Without a count field the getter returns the whole array, so the unused tail is zeroed. With
    // maxsize 4 and two float32 values, bytes 0 to 7 are written and bytes 8 to 15 cleared. Atom
    // arrays keep their old tail.
    std::memset(base + x->offset + es * n, 0, es * static_cast<t_ptr_size>(x->maxsize - n));
  }
  return YOL_ERR_NONE;
}

// ---- filters ----

void run_filter(t_object *filter, t_atom_long argc, t_atom *argv, t_object *owner, t_object *attr) {
  // The symbol appears twice: once as the selector to send and once as the symbol parameter that
  // clip_filter and proc_filter take. The filter edits argv in place and its result is discarded,
  // so it cannot veto a get or set.
  object_method(filter, syms().filter, syms().filter, static_cast<t_ptr_int>(argc), argv, owner, attr);
}

// Stands in for the attribute's own getter while a get filter is installed. The getter runs first
// and the filter then alters the returned atoms, so the stored value stays as it was. The result
// is the getter's.
t_yol_err filtered_get(t_object *owner, t_object *attr, t_atom_long *argc, t_atom **argv) {
  if (!attr) return YOL_ERR_INVALID_PTR;
  t_attr *a = A(attr);
  auto g = reinterpret_cast<t_attr_getfn>(reinterpret_cast<void (*)(void)>(a->get));
  if (!g) return YOL_ERR_GENERIC;
  t_yol_err r = g(owner, attr, argc, argv);
  if (a->filterget && argc && argv && *argv && *argc > 0) run_filter(a->filterget, *argc, *argv, owner, attr);
  return r;
}

// Stands in for the attribute's own setter while a set filter is installed: the list is copied,
// filtered, and then passed to the plain setter.
t_yol_err filtered_set(t_object *owner, t_object *attr, t_atom_long argc, t_atom *argv) {
  if (!attr) return YOL_ERR_INVALID_PTR;
  t_attr *a = A(attr);
  auto s = reinterpret_cast<t_attr_setfn>(reinterpret_cast<void (*)(void)>(a->set));
  if (!s) return YOL_ERR_GENERIC;
  // The filter works on this copy because it writes into its argument list, and the caller's atoms
  // must not change.
  t_atom copy[ATTR_FILTER_MAXATOMS];
  if (argc < 0 || !argv) argc = 0;
  // Caps the list to the size of the stack array; atoms beyond ATTR_FILTER_MAXATOMS do not reach
  // the setter.
  if (argc > ATTR_FILTER_MAXATOMS) argc = ATTR_FILTER_MAXATOMS;
  if (argc) std::memcpy(copy, argv, sizeof(t_atom) * static_cast<t_ptr_size>(argc));
  if (a->filterset) run_filter(a->filterset, argc, copy, owner, attr);
  // The setter is called even when the list is empty, because an empty list can mean "clear", as
  // in attribute_set.
  return s(owner, attr, argc, argc ? copy : argv);
}

// Scales and then limits each number in place. The kind comes from the filter's own type field,
// not from the attribute, so the two have to be set to match; with a non-numeric type the atoms
// pass through unchanged.
t_ptr_int clip_filter(t_attr_filter_clip *f, t_symbol *, t_ptr_int argc, t_atom *argv, t_object *, t_object *) {
  const Kind kd = kind_of(f->type);
  const bool integral = kd == K_CHAR || kd == K_LONG;
  const bool real = kd == K_F32 || kd == K_F64;
  if (!argv || (!integral && !real)) return 0;
  for (t_ptr_int i = 0; i < argc; ++i) {
    double v = atom_getfloat(argv + i);
    // Scaling comes before the limits, so min and max apply to the scaled number: 7 with scale 2
    // and max 10 becomes 14 and then 10. Each step has its own switch.
    if (f->usescale) v *= f->scale;
    if (f->usemin && v < f->min) v = f->min;
    // Tested last, so if min is greater than max the result is max.
    if (f->usemax && v > f->max) v = f->max;
    // Rounds toward zero for the integer kinds: 2.7 becomes 2 and -2.7 becomes -2.
    if (integral) atom_setlong(argv + i, static_cast<t_atom_long>(std::trunc(v)));
    else atom_setfloat(argv + i, v);
  }
  return 0;
}

// Hands the atoms to the installed function, which may change them in place. With no owner, as
// when attr_setinitial sets a value, the function is not called and the atoms go on unfiltered,
// since run_filter ignores the error.
t_ptr_int proc_filter(t_attr_filter_proc *f, t_symbol *, t_ptr_int argc, t_atom *argv, t_object *owner,
                      t_object *attr) {
  if (!f->proc || !owner || !attr) return YOL_ERR_INVALID_PTR;
  auto p = reinterpret_cast<t_attr_filterproc>(reinterpret_cast<void (*)(void)>(f->proc));
  return p(owner, attr, static_cast<t_atom_long>(argc), argv);
}

t_ptr_int proc_setproc(t_attr_filter_proc *f, method proc) {
  f->proc = proc;
  return 0;
}

// The defaults limit values to the range 0 to 1, so 1.5 becomes 1.0 until the limits are changed
// or switched off. The scale has no effect before usescale is turned on.
void *clip_new() {
  auto *f = static_cast<t_attr_filter_clip *>(object_alloc(s_clip_class));
  if (!f) return nullptr;
  f->type = syms().f64;
  f->scale = 1.0;
  f->min = 0.0;
  f->max = 1.0;
  f->usescale = 0;
  f->usemin = 1;
  f->usemax = 1;
  return f;
}

void *proc_new(method proc) {
  auto *f = static_cast<t_attr_filter_proc *>(object_alloc(s_proc_class));
  if (f) f->proc = proc;
  return f;
}

// ---- attribute methods ----

t_symbol *m_getname(t_attr *a) { return a ? a->name : syms().empty; }
// Like the other small accessors here, it tolerates a null attribute, answering with the empty
// symbol or zero.
t_symbol *m_gettype(t_attr *a) { return a ? a->type : syms().empty; }
t_ptr_int m_getflags(t_attr *a) { return a ? a->flags : 0; }
// Changes the name inside the attribute alone. A table that already holds the attribute still has
// it under the old key, so rename before class_addattr or object_addattr.
t_ptr_int m_setname(t_attr *a, t_symbol *s) {
  if (a) a->name = s ? s : syms().empty;
  return 0;
}
t_ptr_int m_setflags(t_attr *a, t_ptr_int flags) {
  if (a) a->flags = static_cast<t_int32>(flags);
  return 0;
}

// Keeps a self-storing attribute's storage consistent with a new element type: same count, zeroed.
t_ptr_int m_settype(t_attr *a, t_symbol *type) {
  if (!a) return 0;
  // A missing or empty type falls back to atom, the same rule as in new_attr.
  t_symbol *t = (type && type != syms().empty) ? type : syms().atm;
  // Setting the type it already has is a no-op, which keeps the stored value; a real change of
  // type discards it.
  if (t == a->type) return 0;
  a->type = t;
  // The two offset classes keep their data in the owner, so for them just the interpretation
  // changes. The new type then decides how many bytes are read and written at the offset, and the
  // owner's field must fit it.
  if (ob_class(&a->ob) == s_attribute_class) {
    auto *x = reinterpret_cast<t_attribute *>(a);
    if (x->data) sysmem_freeptr(x->data);
    const t_ptr_size es = kind_size(kind_of(t));
    // The extra byte keeps the request above zero when the count or the element size is 0. Three
    // elements changed from char to float64 give 3 * 8 + 1 = 25 bytes.
    x->data = static_cast<char *>(sysmem_newptrclear(es * static_cast<t_ptr_size>(x->size > 0 ? x->size : 0) + 1));
    // Size must drop with the storage, because the getter indexes data by size.
    if (!x->data) x->size = 0;
  }
  return 0;
}

// The single place where filters enter the path: with a filter installed the wrapper is returned,
// otherwise the raw accessor. A pointer fetched before a filter was installed bypasses that
// filter, so ask again for each access.
method getmethod_of(t_attr *a, t_symbol *which) {
  if (!a) return nullptr;
  if (which == syms().get) return a->filterget ? yol_method(filtered_get) : a->get;
  if (which == syms().set) return a->filterset ? yol_method(filtered_set) : a->set;
  return nullptr;
}
method m_getmethod(t_attr *a, t_symbol *which) { return getmethod_of(a, which); }
// Replaces the raw accessor, which the filter wrappers read at call time. Pass a plain getter or
// setter: storing back what getmethod returned while a filter was installed would make
// filtered_get or filtered_set call itself. A null function is ignored.
t_ptr_int m_setmethod(t_attr *a, t_symbol *which, method fn) {
  if (!a || !fn) return 0;
  if (which == syms().get) a->get = fn;
  else if (which == syms().set) a->set = fn;
  return 0;
}

// Picks a call kind from the flags. The first set bit in the caller's order wins, so when several
// are set the earlier entry of the bits array decides; with none set the result is A_GIMME.
t_ptr_int kind_by_flags(t_int32 flags, const t_int32 (&bits)[4]) {
  // bits in the order tested, with their call kinds
  static const t_ptr_int kinds[4] = {68, 66, 67, 65};
  for (int i = 0; i < 4; ++i)
    if (flags & bits[i]) return kinds[i];
  return A_GIMME;
}
t_ptr_int m_getmethodtype(t_attr *a, t_symbol *which) {
  if (!a) return A_GIMME;
  // Both arrays must list their bits in the order of the kinds table: low usurp, usurp, low defer,
  // defer.
  static const t_int32 getbits[4] = {ATTR_GET_USURP_LOW, ATTR_GET_USURP, ATTR_GET_DEFER_LOW, ATTR_GET_DEFER};
  static const t_int32 setbits[4] = {ATTR_SET_USURP_LOW, ATTR_SET_USURP, ATTR_SET_DEFER_LOW, ATTR_SET_DEFER};
  if (which == syms().get) return kind_by_flags(a->flags, getbits);
  if (which == syms().set) return kind_by_flags(a->flags, setbits);
  return A_GIMME;
}
// Four answers from four separate flags. The plain pair and the user pair do not imply each other;
// message dispatch through user_can looks at the user pair.
t_ptr_int m_canget(t_attr *a) { return a && !(a->flags & ATTR_GET_OPAQUE); }
t_ptr_int m_canset(t_attr *a) { return a && !(a->flags & ATTR_SET_OPAQUE); }
t_ptr_int m_usercanget(t_attr *a) { return a && !(a->flags & ATTR_GET_OPAQUE_USER); }
t_ptr_int m_usercanset(t_attr *a) { return a && !(a->flags & ATTR_SET_OPAQUE_USER); }

t_ptr_int set_filter(t_object **slot, t_object *f) {
  // object_getmethod answers method_false for an object without the selector, so something that
  // cannot filter is refused. The old filter then stays in place and f still belongs to the
  // caller.
  if (f && object_getmethod(f, syms().filter) == reinterpret_cast<method>(method_false)) return YOL_ERR_GENERIC;
  // The attribute owns its filter, so the one being replaced is freed. Setting the same object
  // again must not free it, and passing null removes the filter.
  if (*slot && *slot != f) object_free(*slot);
  *slot = f;
  return 0;
}
// Do not install one filter object both here and through filterset: each slot counts as an owner
// and attr_free_filters frees both.
t_ptr_int m_filterget(t_attr *a, t_object *f) { return a ? set_filter(&a->filterget, f) : static_cast<t_ptr_int>(YOL_ERR_GENERIC); }
t_ptr_int m_filterset(t_attr *a, t_object *f) { return a ? set_filter(&a->filterset, f) : static_cast<t_ptr_int>(YOL_ERR_GENERIC); }

// Goes through getmethod_of, so an installed filter takes effect. A null attribute gives a null
// getter and ends as a generic error, before a is dereferenced.
t_ptr_int m_get(t_attr *a, t_object *owner, t_atom_long *argc, t_atom **argv) {
  auto g = reinterpret_cast<t_attr_getfn>(reinterpret_cast<void (*)(void)>(getmethod_of(a, syms().get)));
  return g ? g(owner, &a->ob, argc, argv) : YOL_ERR_GENERIC;
}
t_ptr_int m_set(t_attr *a, t_object *owner, t_ptr_int argc, t_atom *argv) {
  auto s = reinterpret_cast<t_attr_setfn>(reinterpret_cast<void (*)(void)>(getmethod_of(a, syms().set)));
  return s ? s(owner, &a->ob, static_cast<t_atom_long>(argc), argv) : YOL_ERR_GENERIC;
}

// Whether the attribute's class answers the selector with the kernel's own method fn: then calling fn
// is what sending the selector does (every attribute class of the kernel has them; classes are set
// up once and may be changed, so the method list is asked each time).
bool answers_with(t_object *attr, t_symbol *selector, method fn) {
  if (!own_class(attr)) return false;
  const t_messlist *m = class_fastmess(ob_class(attr), selector);
  // A class whose method was replaced fails this comparison, and the caller then sends the message
  // so that the replacement runs.
  return m && m->m_fun == fn;
}

// Builds a list of numbered placeholders, $1 upward, one for each value element and between 1 and
// 9 in number.
t_ptr_int m_getformat(t_attr *a, t_object *owner, t_atom_long *argc, t_atom **argv) {
  t_atom_long n = static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(object_method(a, gensym("getsize"))));
  // For larger sizes the nominal size may exceed the current length, so the value itself is
  // fetched and counted. A size of 16 with six values in use gives six placeholders; without an
  // owner it is limited to 9.
  if (n > 4 && owner) {
    // Starting with zero and null makes the getter allocate the array, which is why it is freed
    // below even if the call failed.
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    if (m_get(a, owner, &ac, &av) == YOL_ERR_NONE && ac > 0) n = ac;
    if (av) sysmem_freeptr(av);
  }
  if (n < 1) n = 1;
  if (n > 9) n = 9;
  char alloced = 0;
  t_yol_err r = atom_alloc_array(n, argc, argv, &alloced);
  if (r != YOL_ERR_NONE) return r;
  for (t_atom_long i = 0; i < *argc; ++i) {
    (*argv)[i].a_type = A_DOLLAR;
    (*argv)[i].a_w.w_long = i + 1;
  }
  return r;
}

// Byte length of the first n UTF-8 characters of text (the whole text when it has fewer).
t_ptr_size utf8_prefix(const char *text, t_ptr_size len, t_ptr_int n, bool *cut) {
  t_ptr_size i = 0;
  t_ptr_int chars = 0;
  while (i < len) {
    // Tested before the next character is consumed, so text is reported as cut only if something
    // remains: "abc" with n = 3 is complete, "abcd" is cut after "abc".
    if (chars == n) {
      *cut = true;
      return i;
    }
    // Steps over the lead byte and then over continuation bytes of the form 10xxxxxx, so a
    // two-byte character counts as one.
    ++i;
    while (i < len && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    ++chars;
  }
  return len;
}

// Fetches the value, filters included, and renders it as text, either into the caller's buffer or
// into a new one that the caller frees. A return of 0 does not promise text: for object types or
// an empty value *text is left as it was, so start with a null pointer.
t_ptr_int m_gettext(t_attr *a, t_object *owner, t_ptr_size *size, char **text, t_ptr_int maxatoms,
                    t_ptr_int maxchars, t_ptr_int flags) {
  if (!a || !owner || !size || !text) return YOL_ERR_GENERIC;
  const Kind kd = kind_of(a->type);
  if (kd == K_NONE || kd == K_OBJ) return 0;
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  m_get(a, owner, &ac, &av);
  if (!av || ac <= 0) {
    if (av) sysmem_freeptr(av);
    return 0;
  }
  bool cut = false;
  t_atom_long n = ac;
  // The atom limit applies to the numeric kinds; symbol and atom values are rendered in full. Ten
  // longs with maxatoms 4 give four numbers followed by the dots.
  if (kd != K_SYM && kd != K_ATOM && maxatoms > 0 && ac > maxatoms) {
    n = static_cast<t_atom_long>(maxatoms);
    cut = true;
  }
  t_ptr_size tsize = 0;
  char *t = nullptr;
  t_yol_err r = atom_gettext(n, av, &tsize, &t, static_cast<t_atom_long>(flags));
  sysmem_freeptr(av);
  if (r != YOL_ERR_NONE || !t) return 0;
  t_ptr_size len = std::strlen(t);
  // The character limit comes after the atom limit and may set cut as well. Zero or less means no
  // limit.
  if (maxchars > 0) len = utf8_prefix(t, len, maxchars, &cut);
  // A null pointer or a zero size asks for an allocation. The size then covers the text, its
  // terminator and, if something was cut, the four bytes of " ...".
  if (!*text || !*size) {
    *size = len + 1 + (cut ? 4 : 0);
    *text = static_cast<char *>(sysmem_newptr(*size));
    if (!*text) {
      *size = 0;
      sysmem_freeptr(t);
      return YOL_ERR_OUT_OF_MEM;
    }
  }
  const t_ptr_size cap = *size;
  // One byte is held back for the terminator, and longer text is shortened to the caller's
  // capacity.
  const t_ptr_size copy = len < cap - 1 ? len : cap - 1;
  std::memcpy(*text, t, copy);
  (*text)[copy] = 0;
  if (cut) {
    const char *dots = " ...";
    t_ptr_size at = copy;
    // Adds as much of the dots as fits. A buffer of 8 holding 5 characters of cut text gets a
    // space and one dot, then the terminator in the last byte.
    for (int i = 0; dots[i] && at + 1 < cap; ++i) (*text)[at++] = dots[i];
    (*text)[at] = 0;
  }
  sysmem_freeptr(t);
  return 0;
}

t_ptr_int m_true() { return 1; }

// The attribute owns both filters. The slots are cleared so that a second call does nothing.
void attr_free_filters(t_attr *a) {
  if (a->filterget) object_free(a->filterget);
  if (a->filterset) object_free(a->filterset);
  a->filterget = a->filterset = nullptr;
}
void attribute_free(t_attribute *x) {
  attr_free_filters(&x->a);
  if (x->data) sysmem_freeptr(x->data);
  x->data = nullptr;
}
// Used for both offset classes, which own no storage besides their filters.
void offset_free(t_attr *a) { attr_free_filters(a); }

// The copy receives filters of its own, because each attribute frees its filters and a shared one
// would be freed twice.
void clone_filters(t_attr *from, t_attr *to) {
  to->filterget = from->filterget ? static_cast<t_object *>(object_clone(from->filterget)) : nullptr;
  to->filterset = from->filterset ? static_cast<t_object *>(object_clone(from->filterset)) : nullptr;
}
// Also registered for the array class. Nothing in the owner is copied; the clone refers to the
// same offsets.
void *offset_clone(t_attr *a) {
  auto *c = static_cast<t_attr *>(object_clone_generic(&a->ob));
  if (c) clone_filters(a, c);
  return c;
}
// The clone needs separate storage because attribute_free releases it. If that allocation fails,
// the clone is still returned, with no elements.
void *attribute_clone(t_attribute *a) {
  auto *c = static_cast<t_attribute *>(object_clone_generic(&a->a.ob));
  if (!c) return nullptr;
  clone_filters(&a->a, &c->a);
  c->data = nullptr;
  const t_ptr_size bytes = kind_size(kind_of(a->a.type)) * static_cast<t_ptr_size>(a->size > 0 ? a->size : 0);
  c->data = static_cast<char *>(sysmem_newptrclear(bytes + 1));
  if (!c->data) c->size = 0;
  else if (a->data && bytes) std::memcpy(c->data, a->data, bytes);
  return c;
}

t_ptr_int attribute_getsize(t_attribute *x) { return x->size; }
// Resizes the stored value, keeping the leading elements and zeroing new ones. Going from 2 to 4
// float64 keeps 16 bytes in an allocation of 33. The old block is released after the new one
// exists, so running out of memory leaves the value intact.
t_ptr_int attribute_size(t_attribute *x, t_ptr_int n) {
  if (n < 0) n = 0;
  if (n == x->size) return 0;
  const t_ptr_size es = kind_size(kind_of(x->a.type));
  char *d = static_cast<char *>(sysmem_newptrclear(es * static_cast<t_ptr_size>(n) + 1));
  if (!d) return YOL_ERR_OUT_OF_MEM;
  if (x->data) {
    const t_ptr_int keep = n < x->size ? n : x->size;
    std::memcpy(d, x->data, es * static_cast<t_ptr_size>(keep));
    sysmem_freeptr(x->data);
  }
  x->data = d;
  x->size = static_cast<t_atom_long>(n);
  return 0;
}
t_ptr_int offset_getsize(t_attr_offset *) { return 1; }
t_ptr_int offset_setoffset(t_attr_offset *x, t_ptr_int off) {
  x->offset = off;
  return 0;
}
t_ptr_int offset_getoffset(t_attr_offset *x) { return x->offset; }
t_ptr_int array_setoffset(t_attr_offset_array *x, t_ptr_int off) {
  x->offset = off;
  return 0;
}
t_ptr_int array_getoffset(t_attr_offset_array *x) { return x->offset; }
// An offset of 0 switches the count field off, after which array_get reports the full maxsize.
t_ptr_int array_setoffsetcount(t_attr_offset_array *x, t_ptr_int off) {
  x->countoffset = off;
  return 0;
}
t_ptr_int array_getoffsetcount(t_attr_offset_array *x) { return x->countoffset; }
// Changes the limit alone and moves no memory. The owner must really have n elements at the
// offset, since array_get and array_set trust this number.
t_ptr_int array_size(t_attr_offset_array *x, t_ptr_int n) {
  x->maxsize = static_cast<t_atom_long>(n < 0 ? 0 : n);
  return 0;
}
t_ptr_int array_getsize(t_attr_offset_array *x) { return x->maxsize; }

// Registers the messages shared by the three attribute classes. The functions take a t_attr, which
// works because each attribute struct starts with one. "getsize" differs by class and is added
// separately; m_getformat sends it, so a further attribute class has to supply it.
void add_common(t_class *c) {
  class_addmethod(c, yol_method(m_getname), "getname", A_CANT, 0);
  class_addmethod(c, yol_method(m_gettype), "gettype", A_CANT, 0);
  class_addmethod(c, yol_method(m_getflags), "getflags", A_CANT, 0);
  class_addmethod(c, yol_method(m_setname), "setname", A_CANT, 0);
  class_addmethod(c, yol_method(m_settype), "settype", A_CANT, 0);
  class_addmethod(c, yol_method(m_setflags), "setflags", A_CANT, 0);
  class_addmethod(c, yol_method(m_getmethod), "getmethod", A_CANT, 0);
  class_addmethod(c, yol_method(m_setmethod), "setmethod", A_CANT, 0);
  class_addmethod(c, yol_method(m_getmethodtype), "getmethodtype", A_CANT, 0);
  class_addmethod(c, yol_method(m_canget), "canget", A_CANT, 0);
  class_addmethod(c, yol_method(m_canset), "canset", A_CANT, 0);
  class_addmethod(c, yol_method(m_usercanget), "usercanget", A_CANT, 0);
  class_addmethod(c, yol_method(m_usercanset), "usercanset", A_CANT, 0);
  class_addmethod(c, yol_method(m_filterget), "filterget", A_CANT, 0);
  class_addmethod(c, yol_method(m_filterset), "filterset", A_CANT, 0);
  class_addmethod(c, yol_method(m_get), "get", A_CANT, 0);
  class_addmethod(c, yol_method(m_set), "set", A_CANT, 0);
  class_addmethod(c, yol_method(m_getformat), "getformat", A_CANT, 0);
  class_addmethod(c, yol_method(m_gettext), "gettext", A_CANT, 0);
  class_addmethod(c, yol_method(m_true), "class_attribute", A_CANT, 0);
}

// No constructor is given, because instances are made by object_alloc in new_attr and filled in
// there.
t_class *make_class(const char *name, method freefn, t_atom_long size) {
  t_class *c = class_new(name, nullptr, freefn, size, nullptr, A_CANT, 0);
  if (c) c->c_obexoffset = 0;
  return c;
}

// Order matters: the clip filter has attributes of its own, built with attr_offset_new, so
// s_offset_class must be set before that part runs.
void build_classes() {
  t_class *c = make_class("attribute", yol_method(attribute_free), sizeof(t_attribute));
  add_common(c);
  class_addmethod(c, yol_method(attribute_getsize), "getsize", A_CANT, 0);
  class_addmethod(c, yol_method(attribute_size), "size", A_CANT, 0);
  class_addmethod(c, yol_method(attribute_clone), "object_clone", A_CANT, 0);
  class_register(gensym("nobox"), c);
  s_attribute_class = c;

  c = make_class("attr_offset", yol_method(offset_free), sizeof(t_attr_offset));
  add_common(c);
  class_addmethod(c, yol_method(offset_getsize), "getsize", A_CANT, 0);
  class_addmethod(c, yol_method(offset_setoffset), "offset", A_CANT, 0);
  class_addmethod(c, yol_method(offset_getoffset), "getoffset", A_CANT, 0);
  class_addmethod(c, yol_method(offset_clone), "object_clone", A_CANT, 0);
  class_register(gensym("nobox"), c);
  s_offset_class = c;

  c = make_class("attr_offset_array", yol_method(offset_free), sizeof(t_attr_offset_array));
  add_common(c);
  class_addmethod(c, yol_method(array_setoffset), "offset", A_CANT, 0);
  class_addmethod(c, yol_method(array_getoffset), "getoffset", A_CANT, 0);
  class_addmethod(c, yol_method(array_setoffsetcount), "offsetcount", A_CANT, 0);
  class_addmethod(c, yol_method(array_getoffsetcount), "getoffsetcount", A_CANT, 0);
  class_addmethod(c, yol_method(array_size), "size", A_CANT, 0);
  class_addmethod(c, yol_method(array_getsize), "getsize", A_CANT, 0);
  class_addmethod(c, yol_method(offset_clone), "object_clone", A_CANT, 0);
  class_register(gensym("nobox"), c);
  s_array_class = c;

  c = class_new("attr_filter_clip", yol_method(clip_new), nullptr, sizeof(t_attr_filter_clip), nullptr, 0);
  class_addmethod(c, yol_method(clip_filter), "filter", A_CANT, 0);
  class_addmethod(c, yol_method(object_clone_generic), "object_clone", A_CANT, 0);
  s_clip_class = c;  // the attributes below are made with the classes above
  // Each attribute type here must match the width of the struct field at its offset, since
  // offset_set writes kind_size bytes there. The three switches are written as single bytes.
  class_addattr(c, attr_offset_new("type", syms().sym, 0, nullptr, nullptr, offsetof(t_attr_filter_clip, type)));
  class_addattr(c, attr_offset_new("scale", syms().f64, 0, nullptr, nullptr, offsetof(t_attr_filter_clip, scale)));
  class_addattr(c, attr_offset_new("min", syms().f64, 0, nullptr, nullptr, offsetof(t_attr_filter_clip, min)));
  class_addattr(c, attr_offset_new("max", syms().f64, 0, nullptr, nullptr, offsetof(t_attr_filter_clip, max)));
  class_addattr(c,
                attr_offset_new("usescale", syms().chr, 0, nullptr, nullptr, offsetof(t_attr_filter_clip, usescale)));
  class_addattr(c, attr_offset_new("usemin", syms().chr, 0, nullptr, nullptr, offsetof(t_attr_filter_clip, usemin)));
  class_addattr(c, attr_offset_new("usemax", syms().chr, 0, nullptr, nullptr, offsetof(t_attr_filter_clip, usemax)));
  class_register(gensym("nobox"), c);

  // The procedure filter has no attributes; its function is given at creation or through
  // "setproc".
  c = class_new("attr_filter_proc", yol_method(proc_new), nullptr, sizeof(t_attr_filter_proc), nullptr, A_CANT, 0);
  class_addmethod(c, yol_method(proc_filter), "filter", A_CANT, 0);
  class_addmethod(c, yol_method(proc_setproc), "setproc", A_CANT, 0);
  class_addmethod(c, yol_method(object_clone_generic), "object_clone", A_CANT, 0);
  class_register(gensym("nobox"), c);
  s_proc_class = c;
}

// Common part of the three constructors. An accessor supplied by the caller replaces the default
// one, get and set independently. Storage, offsets and sizes are left to the calling constructor.
t_attr *new_attr(t_class *c, const char *name, t_symbol *type, t_atom_long flags, method mget, method mset,
                 method defget, method defset) {
  if (!c) return nullptr;
  auto *a = static_cast<t_attr *>(object_alloc(c));
  if (!a) return nullptr;
  a->name = gensym(name ? name : "");
  a->type = (type && type != syms().empty) ? type : syms().atm;
  // An unknown type does not stop creation: the attribute exists, reads as zeros and ignores what
  // is written.
  if (!kind_of(a->type)) attribute_sizeof(a->type);  // reports the unknown type
  a->flags = static_cast<t_int32>(flags);
  a->get = mget ? mget : defget;
  a->set = mset ? mset : defset;
  a->filterget = a->filterset = nullptr;
  a->reserved = 0;
  return a;
}

// A class method looked up once and remembered (-1: none).
method cached_method(t_mclass *c, method *slot, t_symbol *s) {
  // A null slot means "not looked up yet", so a failed lookup needs a mark of its own or it would
  // be repeated on each call. Once filled, the slot is trusted, and a method added to the class
  // later is not noticed here.
  if (!*slot) {
    t_messlist *m = class_fastmess(c, s);
    *slot = (m && m->m_fun) ? m->m_fun : reinterpret_cast<method>(static_cast<t_ptr_int>(-1));
  }
  return *slot == reinterpret_cast<method>(static_cast<t_ptr_int>(-1)) ? nullptr : *slot;
}

// Attributes added to a single object live in a table stored with the object under "attributes".
// Null means it has none.
t_hashtab *instance_table(t_object *x) {
  t_object *t = nullptr;
  if (object_obex_lookup(x, syms().attributes, &t) != YOL_ERR_NONE) return nullptr;
  return reinterpret_cast<t_hashtab *>(t);
}

// Getter or setter to call for an attribute, with filters taken into account. Attributes of other
// classes are asked through "getmethod".
method attr_fn(t_object *attr, t_symbol *which) {
  if (own_class(attr)) return getmethod_of(A(attr), which);
  return reinterpret_cast<method>(object_method(attr, syms().getmethod, which));
}

// Name and get flag of an attribute message.
t_symbol *message_name(t_symbol *s, t_atom_long *get) {
  // The prefix decides: "getscale" is a get of "scale", "scale" is a set. An attribute name that
  // itself begins with "get" is therefore read as a get of the remainder.
  if (std::strncmp(s->s_name, "get", 3) == 0) {
    *get = 1;
    return gensym(s->s_name + 3);
  }
  *get = 0;
  return s;
}

// Resolves a message to an attribute and its accessor. The outputs are written on success alone,
// so callers set their defaults beforehand.
method lookup_in(t_hashtab *table, t_symbol *s, t_object **attr, t_atom_long *get) {
  if (!table || !s) return nullptr;
  t_atom_long g = 0;
  t_symbol *name = message_name(s, &g);
  t_object *a = nullptr;
  if (hashtab_lookup(table, name, &a) != YOL_ERR_NONE || !a) return nullptr;
  method f = attr_fn(a, g ? syms().get : syms().set);
  if (!f) return nullptr;
  if (attr) *attr = a;
  if (get) *get = g;
  return f;
}

// ---- dispatch ----

// The attribute's "usercanget" / "usercanset" answer (read from the flags for the kernel's own).
bool user_can(t_object *attr, bool get) {
  if (own_class(attr)) return !(A(attr)->flags & (get ? ATTR_GET_OPAQUE_USER : ATTR_SET_OPAQUE_USER));
  static t_symbol *const ucg = gensym("usercanget"), *const ucs = gensym("usercanset");
  // The reply comes back as a pointer and is used as a truth value, so any non-zero answer means
  // yes.
  return object_method(attr, get ? ucg : ucs) != nullptr;
}

// One entry per direction serves every attribute. The functions behind them find the attribute
// again from the selector, so nothing specific to an attribute is kept here. attr_init fills both.
t_messlist s_getter_entry{};
t_messlist s_setter_entry{};

// Has three outcomes: 0 when the selector names no attribute, 1 with an entry when the user may
// use it, and 1 with a null entry when the attribute exists but is closed to the user.
t_atom_long attr_lookup(t_object *x, t_symbol *s, t_messlist **entry) {
  t_object *attr = nullptr;
  t_atom_long get = 0;
  if (!object_attr_method(x, s, &attr, &get)) return 0;
  const bool allowed = user_can(attr, get != 0);
  *entry = allowed ? (get ? &s_getter_entry : &s_setter_entry) : nullptr;
  return 1;
}

t_object *hook_attr_get(t_object *x, t_symbol *name) { return object_attr_get(x, name); }


// ---- printing ----

void print_one(t_object *attr, t_object *owner, int level);

// Prints each attribute in the table. A null owner means there is no object to read from, and
// print_one then leaves out the values.
void print_table(t_hashtab *t, t_object *owner, int level) {
  if (!t) return;
  t_atom_long n = 0;
  t_symbol **names = nullptr;
  hashtab_getkeys(t, &n, &names);
  for (t_atom_long i = 0; i < n; ++i) {
    t_object *a = nullptr;
    if (hashtab_lookup(t, names[i], &a) == YOL_ERR_NONE && a) print_one(a, owner, level);
  }
  if (names) sysmem_freeptr(names);
}

void print_one(t_object *attr, t_object *owner, int level) {
  if (level > 8) return;  // attributes of attributes of ... stop somewhere
  char indent[64];
  // Five more spaces per level: level 0 gets 5 and level 8 gets 45, within the 63 that the buffer
  // can hold beside its terminator.
  const int spaces = 5 * level + 5 < 63 ? 5 * level + 5 : 63;
  std::memset(indent, ' ', static_cast<std::size_t>(spaces));
  indent[spaces] = 0;
  auto *name = attr_getname(attr);
  auto *type = static_cast<t_symbol *>(object_method(attr, gensym("gettype")));
  char line[POST_BUFFER_SIZE];
  int len = std::snprintf(line, sizeof line, "%sattribute: name=%s type=%s", indent, name ? name->s_name : "",
                          type ? type->s_name : "");
  // The value is appended only if name and type fitted into the line; otherwise len would point
  // past the buffer.
  if (owner && len >= 0 && static_cast<std::size_t>(len) < sizeof line) {
    t_ptr_size size = 0;
    char *text = nullptr;
    // The casts give the zeros the width of m_gettext's last parameters. Zero for the two limits
    // asks for the whole text.
    object_method(attr, gensym("gettext"), owner, &size, &text, static_cast<t_ptr_int>(0), static_cast<t_ptr_int>(0),
                  static_cast<t_ptr_int>(0));
    std::snprintf(line + len, sizeof line - static_cast<std::size_t>(len), " value=%s", text ? text : "");
    if (text) sysmem_freeptr(text);
  }
  cpost("%s\n", line);
  // An attribute may carry attributes of its own; they are printed one level deeper, with this
  // attribute as their owner.
  print_table(instance_table(attr), attr, level + 1);
}

}  // namespace

YOL_BEGIN_C

t_ptr_size attribute_sizeof(t_symbol *type) {
  const t_ptr_size n = kind_size(kind_of(type));
  if (!n) error("attribute: unknown type '%s'", type ? type->s_name : "NULL");
  return n;
}

t_atom_long attr_isattribute(const t_object *x) { return own_class(x) ? 1 : 0; }

// Takes the direct call when that equals sending the message. Otherwise the message goes out, so
// foreign attribute classes and replaced methods are respected.
t_symbol *attr_getname(t_object *attr) {
  if (answers_with(attr, syms().getname, yol_method(m_getname))) return m_getname(A(attr));
  return static_cast<t_symbol *>(object_method(attr, syms().getname));
}

// Sets a value with no owner. That suits self-storing attributes; the default setters of the
// offset classes refuse a null owner, and the result is not reported.
void attr_setinitial(t_object *attr, t_atom_long argc, t_atom *argv) {
  if (answers_with(attr, syms().set, yol_method(m_set)))
    m_set(A(attr), nullptr, static_cast<t_ptr_int>(argc), argv);
  else
    object_method(attr, syms().set, nullptr, static_cast<t_ptr_int>(argc), argv);
}

// Starts with one zeroed element, so a get before any set yields a single zero or its equivalent
// for the type.
t_object *attribute_new(const char *name, t_symbol *type, t_atom_long flags, method mget, method mset) {
  auto *a = reinterpret_cast<t_attribute *>(
      new_attr(s_attribute_class, name, type, flags, mget, mset, yol_method(attribute_get), yol_method(attribute_set)));
  if (!a) return nullptr;
  a->size = 1;
  a->data = static_cast<char *>(sysmem_newptrclear(kind_size(kind_of(a->a.type)) + 1));
  if (!a->data) a->size = 0;
  return &a->a.ob;
}

// The offset counts bytes from the start of the object passed as owner, typically an offsetof
// value.
t_object *attr_offset_new(const char *name, t_symbol *type, t_atom_long flags, method mget, method mset,
                          t_ptr_int offset) {
  auto *a = reinterpret_cast<t_attr_offset *>(
      new_attr(s_offset_class, name, type, flags, mget, mset, yol_method(offset_get), yol_method(offset_set)));
  if (!a) return nullptr;
  a->offset = offset;
  return &a->a.ob;
}

// Note the argument order: the offset of the count field comes before that of the array. Pass 0
// when the owner has no count field.
t_object *attr_offset_array_new(const char *name, t_symbol *type, t_atom_long size, t_atom_long flags, method mget,
                                method mset, t_ptr_int offsetcount, t_ptr_int offset) {
  auto *a = reinterpret_cast<t_attr_offset_array *>(
      new_attr(s_array_class, name, type, flags, mget, mset, yol_method(array_get), yol_method(array_set)));
  if (!a) return nullptr;
  a->offset = offset;
  a->maxsize = size < 0 ? 0 : size;
  a->countoffset = offsetcount;
  return &a->a.ob;
}

t_object *attr_filter_clip_new(void) { return s_clip_class ? static_cast<t_object *>(clip_new()) : nullptr; }
t_object *attr_filter_proc_new(method proc) {
  return s_proc_class ? static_cast<t_object *>(proc_new(proc)) : nullptr;
}

// Files the attribute under its current name, creating the class table on first use. The early
// error returns leave the attribute with the caller.
t_yol_err class_addattr(t_class *c, t_object *attr) {
  if (!c || !attr) return YOL_ERR_INVALID_PTR;
  t_symbol *name = attr_getname(attr);
  if (!name) return YOL_ERR_INVALID_PTR;
  if (!c->c_attributes) {
    c->c_attributes = hashtab_new(0);
    if (!c->c_attributes) return YOL_ERR_GENERIC;
  }
  // Sticky attributes are applied before the store, so the attribute already carries them when it
  // becomes reachable by name.
  if (auto *sticky = static_cast<t_hashtab *>(class_extra_lookup(c, syms().sticky_attr)))
    object_attrhash_apply(attr, sticky);
  return hashtab_store(c->c_attributes, name, attr);  // a replaced attribute is freed
}

// Adds an attribute to one object, leaving its class untouched. The table is made on the first
// call.
t_yol_err object_addattr(t_object *x, t_object *attr) {
  if (!x || !attr) return YOL_ERR_INVALID_PTR;
  t_symbol *name = attr_getname(attr);
  if (!name) return YOL_ERR_INVALID_PTR;
  t_hashtab *t = instance_table(x);
  if (!t) {
    if (!object_obex_enforce(x)) return YOL_ERR_GENERIC;
    t = hashtab_new(OBEX_ATTR_SLOTS);
    if (!t) return YOL_ERR_GENERIC;
    if (object_obex_store(x, syms().attributes, reinterpret_cast<t_object *>(t)) != YOL_ERR_NONE) {
      // The table did not reach the object, so nobody else would free it.
      object_free(t);
      return YOL_ERR_GENERIC;
    }
  }
  return hashtab_store(t, name, attr) == YOL_ERR_NONE ? YOL_ERR_NONE : YOL_ERR_GENERIC;
}

// Works on the object's own table, as object_deleteattr does; an attribute of the class cannot be
// removed from one object this way.
t_yol_err object_chuckattr(t_object *x, t_symbol *attrname) {
  if (!x || !attrname) return YOL_ERR_INVALID_PTR;
  t_hashtab *t = object_obex_get(x) ? instance_table(x) : nullptr;
  if (!t) return YOL_ERR_GENERIC;
  return hashtab_chuckkey(t, attrname);
}

t_yol_err object_deleteattr(t_object *x, t_symbol *attrname) {
  if (!x || !attrname) return YOL_ERR_INVALID_PTR;
  t_hashtab *t = object_obex_get(x) ? instance_table(x) : nullptr;
  if (!t) return YOL_ERR_GENERIC;
  return hashtab_delete(t, attrname);
}

// Searches the object's own attributes, then those of the class, and finally asks the class's
// "attr_get" method if it has one. An object attribute thus hides a class attribute of the same
// name.
t_object *object_attr_get(t_object *x, t_symbol *attrname) {
  if (!ob_islive(x) || !attrname) return nullptr;
  t_mclass *c = ob_class(x);
  if (!c) return nullptr;
  t_object *a = nullptr;
  if (t_hashtab *t = instance_table(x); t && hashtab_lookup(t, attrname, &a) == YOL_ERR_NONE && a) return a;
  if (c->c_attributes && hashtab_lookup(c->c_attributes, attrname, &a) == YOL_ERR_NONE && a) return a;
  if (method f = cached_method(c, &c->c_attr_get, syms().attr_get)) {
    using Fn = t_object *(*)(t_object *, t_symbol *);
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)(void)>(f))(x, attrname);
  }
  return nullptr;
}

// The object whose memory holds the value, which need not be x: a class may redirect it with
// "attr_gettarget". The result becomes the owner passed to getters and setters, so offsets count
// from it.
t_object *object_attr_gettarget(t_object *x, t_symbol *name) {
  if (!x) return nullptr;
  t_mclass *c = ob_class(x);
  if (method f = cached_method(c, &c->c_attr_gettarget, syms().attr_gettarget)) {
    using Fn = t_object *(*)(t_object *, t_symbol *);
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)(void)>(f))(x, name);
  }
  return x;
}

method class_attr_method(t_class *c, t_symbol *methodname, t_object **attr, t_atom_long *get) {
  if (!c || !methodname) return nullptr;
  return lookup_in(c->c_attributes, methodname, attr, get);
}

method object_attr_method(t_object *x, t_symbol *methodname, t_object **attr, t_atom_long *get) {
  // Reset here because lookup_in leaves the flag alone when it finds nothing.
  if (get) *get = 0;
  if (!methodname || !ob_islive(x)) return nullptr;
  t_mclass *c = ob_class(x);
  if (c->c_flags & CLASS_FLAG_NO_ATTRIBUTE_MESSAGES) return nullptr;
  if (method f = class_attr_method(c, methodname, attr, get)) return f;
  return lookup_in(instance_table(x), methodname, attr, get);
}

// Reads a value by name, following the getter convention of room: with a null array on entry the
// default getters allocate one, and the caller frees it.
t_yol_err object_attr_getvalueof(t_object *x, t_symbol *s, t_atom_long *argc, t_atom **argv) {
  if (!x || !s || !argc || !argv) return YOL_ERR_GENERIC;
  t_object *holder = x;
  t_object *attr = object_attr_get(x, s);
  // A "newobj" box that lacks the attribute passes the request on to the object inside it. The
  // holder changes too, so that the target is worked out from the inner object.
  if (!attr && g_obex_hooks.box_object && object_classname(x) == syms().newobj) {
    if (t_object *inner = g_obex_hooks.box_object(x)) {
      holder = inner;
      attr = object_attr_get(inner, s);
    }
  }
  if (!attr) return YOL_ERR_GENERIC;
  method g = attr_fn(attr, syms().get);
  if (!g) return YOL_ERR_GENERIC;
  return selector_call<t_attr_getfn>(g, object_attr_gettarget(holder, s), attr, argc, argv);
}

// Sets the value through attr, the attribute named s of holder (the object inside box when box is
// set), and tells the holder (or the box) of the change.
static t_yol_err set_found(t_object *holder, t_object *box, t_object *attr, t_symbol *s, t_atom_long argc,
                           t_atom *argv) {
  method f = attr_fn(attr, syms().set);
  if (!f) return YOL_ERR_GENERIC;
  t_yol_err r = selector_call<t_attr_setfn>(f, object_attr_gettarget(holder, s), attr, argc, argv);
  // Sent after the setter, so listeners that read the attribute see the new value. It goes out
  // whatever the setter returned, and names the box when the object sits in one.
  if (g_obex_hooks.notify) g_obex_hooks.notify(box ? box : holder, syms().attr_modified, attr);
  return r;
}

// Writes a value by name. It does not check whether the user may set the attribute; for messages
// attr_lookup has done that beforehand.
t_yol_err object_attr_setvalueof(t_object *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (!x || !s) return YOL_ERR_GENERIC;
  t_object *holder = x;
  t_object *box = nullptr;
  t_object *attr = object_attr_get(x, s);
  if (!attr && g_obex_hooks.box_object && object_classname(x) == syms().newobj) {
    if (t_object *inner = g_obex_hooks.box_object(x)) {
      holder = inner;
      box = x;
      attr = object_attr_get(inner, s);
    }
  }
  if (!attr) return YOL_ERR_GENERIC;
  return set_found(holder, box, attr, s, argc, argv);
}

// For callers that already hold the attribute of x: it skips the lookup and the search inside a
// box.
t_yol_err attr_setvalueof_found(t_object *x, t_object *attr, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (!x || !attr || !s) return YOL_ERR_GENERIC;
  return set_found(x, nullptr, attr, s, argc, argv);
}

t_yol_err object_attr_getnames(t_object *x, t_atom_long *argc, t_symbol ***argv) {
  if (!x || !argc || !argv) return YOL_ERR_INVALID_PTR;
  *argc = 0;
  *argv = nullptr;
  t_mclass *c = ob_class(x);
  if (c->c_flags & CLASS_FLAG_NO_ATTRIBUTE_MESSAGES) return YOL_ERR_NONE;
  // A class with its own "attr_getnames" takes over completely, and the tables are not consulted.
  if (method f = cached_method(c, &c->c_attr_getnames, syms().attr_getnames)) {
    using Fn = t_yol_err (*)(t_object *, t_atom_long *, t_symbol ***);
    return selector_call<Fn>(f, x, argc, argv);
  }
  t_atom_long cn = 0, in = 0;
  t_symbol **cv = nullptr, **iv = nullptr;
  if (c->c_attributes) hashtab_getkeys(c->c_attributes, &cn, &cv);
  t_hashtab *t = instance_table(x);
  if (t) hashtab_getkeys(t, &in, &iv);
  // With no object attributes the class's key array is handed over as it is, without a copy. The
  // caller frees the result either way.
  if (!in) {
    if (iv) sysmem_freeptr(iv);
    *argc = cn;
    *argv = cn ? cv : nullptr;
    if (!cn && cv) sysmem_freeptr(cv);
    return YOL_ERR_NONE;
  }
  // cn + in is an upper bound, since names found in both tables are listed once. Class names a, b
  // and object names b, c reserve four slots and return a, b, c.
  auto *all = static_cast<t_symbol **>(sysmem_newptr(sizeof(t_symbol *) * static_cast<t_ptr_size>(cn + in)));
  if (!all) {
    if (cv) sysmem_freeptr(cv);
    sysmem_freeptr(iv);
    return YOL_ERR_OUT_OF_MEM;
  }
  t_atom_long n = 0;
  for (t_atom_long i = 0; i < cn; ++i) all[n++] = cv[i];
  for (t_atom_long i = 0; i < in; ++i) {
    t_object *dummy = nullptr;
    if (c->c_attributes && hashtab_lookup(c->c_attributes, iv[i], &dummy) == YOL_ERR_NONE) continue;
    all[n++] = iv[i];
  }
  if (cv) sysmem_freeptr(cv);
  sysmem_freeptr(iv);
  *argc = n;
  *argv = all;
  return YOL_ERR_NONE;
}

// An attribute that does not exist counts as not readable, so 0 does not tell the two cases apart.
t_atom_long object_attr_usercanget(t_object *x, t_symbol *s) {
  t_object *a = object_attr_get(x, s);
  return a && user_can(a, true) ? 1 : 0;
}
t_atom_long object_attr_usercanset(t_object *x, t_symbol *s) {
  t_object *a = object_attr_get(x, s);
  return a && user_can(a, false) ? 1 : 0;
}

// Handles a get message: drops the first three characters, so "getscale" asks for "scale", and
// sends the value to the object's own "dumpout" method.
void object_attr_getdump(t_object *x, t_symbol *s, t_atom_long, t_atom *) {
  if (!x || !s || std::strlen(s->s_name) < 3) return;
  method f = object_getmethod(x, syms().dumpout);
  // Checked before reading, so an object without "dumpout" does not run its getter for nothing.
  if (!f || f == reinterpret_cast<method>(method_false)) return;
  t_symbol *name = gensym(s->s_name + 3);
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  if (object_attr_getvalueof(x, name, &ac, &av) == YOL_ERR_NONE) {
    using Fn = void (*)(t_object *, t_symbol *, t_atom_long, t_atom *);
    selector_call<Fn>(f, x, name, ac, av);
  }
  if (av) sysmem_freeptr(av);
}

// Method behind the selectors that class_dumpout_wrap adds. It insists on the "get" prefix and at
// least one further character, and reports failure to the caller, which object_attr_getdump
// cannot.
t_yol_err object_attr_dumpout(t_object *x, t_symbol *s, t_atom_long, t_atom *) {
  if (!x || !s || std::strlen(s->s_name) < 4 || std::strncmp(s->s_name, "get", 3) != 0) return YOL_ERR_GENERIC;
  t_symbol *name = gensym(s->s_name + 3);
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  if (object_attr_getvalueof(x, name, &ac, &av) != YOL_ERR_NONE) {
    if (av) sysmem_freeptr(av);
    return YOL_ERR_GENERIC;
  }
  object_method(x, syms().dumpout, name, static_cast<t_ptr_int>(ac), av);
  if (av) sysmem_freeptr(av);
  return YOL_ERR_NONE;
}

// Gives the class a "get..." method for each attribute it has now. Attributes added afterwards are
// not covered, so call it after the last class_addattr.
t_yol_err class_dumpout_wrap(t_class *c) {
  if (!c || !c->c_attributes) return YOL_ERR_GENERIC;
  t_atom_long n = 0;
  t_symbol **names = nullptr;
  hashtab_getkeys(c->c_attributes, &n, &names);
  for (t_atom_long i = 0; i < n; ++i) {
    t_object *a = nullptr;
    if (hashtab_lookup(c->c_attributes, names[i], &a) != YOL_ERR_NONE || !a) continue;
    // Attributes closed to the user get no method.
    if (!object_method(a, gensym("usercanget"))) continue;
    char sel[256];
    std::snprintf(sel, sizeof sel, "get%s", names[i]->s_name);
    class_addmethod(c, yol_method(object_attr_dumpout), sel, A_GIMME, 0);
  }
  if (names) sysmem_freeptr(names);
  return YOL_ERR_NONE;
}

// Compares symbol pointers, so name has to come from gensym; a null attribute matches nothing.
t_atom_long attr_symcompare(t_object *attr, t_symbol *name) {
  return attr && attr_getname(attr) == name ? 1 : 0;
}

void class_print_attrs(t_class *c) {
  if (!c) return;
  cpost("CLASS: %s\n", c->c_sym ? c->c_sym->s_name : "undefined");
  print_table(c->c_attributes, nullptr, 0);
}

void object_print_attrs(t_object *x) {
  if (!ob_islive(x)) return;
  t_mclass *c = ob_class(x);
  cpost("OBJECT: ptr=%p class=%s\n", static_cast<void *>(x), c->c_sym ? c->c_sym->s_name : "undefined");
  cpost("     OBJECT LOCAL ATTRIBUTES:\n");
  print_table(instance_table(x), x, 0);
  cpost("     CLASS ATTRIBUTES:\n");
  print_table(c->c_attributes, x, 0);
}

void attr_init(void) {
  // The attribute class doubles as the "already done" mark, so repeated calls return at once.
  if (s_attribute_class) return;
  build_classes();
  // The entries have to be complete before mess_setattrlookup below makes them reachable.
  s_getter_entry.m_sym = syms().get;
  s_getter_entry.m_fun = yol_method(object_attr_getdump);
  s_getter_entry.m_type[0] = A_GIMME;
  s_setter_entry.m_sym = syms().set;
  s_setter_entry.m_fun = yol_method(object_attr_setvalueof);
  s_setter_entry.m_type[0] = A_GIMME;

  t_obex_hooks h;
  // The current hooks are read first and five of them replaced, so that hooks set elsewhere, such
  // as box_object and notify, survive.
  obex_gethooks(&h);
  h.attr_method = object_attr_method;
  h.attr_get = hook_attr_get;
  h.attr_getnames = object_attr_getnames;
  h.attr_getvalueof = object_attr_getvalueof;
  h.addattr = object_addattr;
  obex_sethooks(&h);
  mess_setattrlookup(attr_lookup);
}

YOL_END_C
