// Conversions between atoms and plain values, text, binbufs and object values; the text form of
// atoms; the typed-call wrappers.
#include "obj/selectorcall.h"
#include "yol/ext_atomconv.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "obj/atom_internal.h"
#include "obj/atomformat_internal.h"
#include "obj/class_internal.h"
#include "obj/lexer_internal.h"
#include "obj/strings_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

#include "yol/ext_attr.h"
#include "yol/ext_binbuf.h"

namespace {

// These arrays live on the stack, and setformat_loop holds two of them at once, so raising the
// number costs stack twice there. It is also a limit on results: a format that has to allocate its
// array yields at most 2048 atoms and drops the rest without an error, and one expansion inside a
// format is cut at the same count.
constexpr t_atom_long kLocalAtoms = 2048;  // atoms the local buffers of formats and wrappers hold

// ---- Plain arrays ---------------------------------------------------------------------------------

template <class T, class F>
t_yol_err set_array(t_atom_long ac, t_atom *av, t_atom_long count, const T *vals, F set) {
  // The result depends on the counts alone: values that do not all fit give YOL_ERR_GENERIC, yet
  // those that fit are still written. With 5 values and room for 3 atoms, 3 are set and the error
  // is returned; with 3 values and 5 atoms, the last 2 atoms stay untouched and the result is
  // YOL_ERR_NONE.
  const t_yol_err r = count > ac ? YOL_ERR_GENERIC : YOL_ERR_NONE;
  if (ac < 1 || count < 1 || !av || !vals) return r;
  const t_atom_long n = count < ac ? count : ac;
  for (t_atom_long i = 0; i < n; ++i) set(av + i, vals[i]);
  return r;
}

// Mirror of set_array with the roles swapped: here the error means that vals is too short to take
// all the atoms. 5 atoms read into 3 values fill the 3 and return YOL_ERR_GENERIC; 2 atoms read
// into 3 values leave the third as it was and return YOL_ERR_NONE.
template <class T, class F>
t_yol_err get_array(t_atom_long ac, const t_atom *av, t_atom_long count, T *vals, F get) {
  const t_yol_err r = count < ac ? YOL_ERR_GENERIC : YOL_ERR_NONE;
  if (ac < 1 || count < 1 || !av || !vals) return r;
  const t_atom_long n = count < ac ? count : ac;
  for (t_atom_long i = 0; i < n; ++i) vals[i] = get(av + i);
  return r;
}

// Decides who owns the result array. A positive *ac with a non-null *av is the caller's own
// buffer, with *ac as its capacity; anything else asks the conversion to allocate, and the block
// then belongs to the caller, who releases it with sysmem_freeptr. Callers must therefore set both
// values before a conversion, since stale ones would be taken for a buffer.
inline bool caller_array(const t_atom_long *ac, t_atom *const *av) { return *ac > 0 && *av; }

// ---- Text of atoms ----------------------------------------------------------------------------------

// A growing text in kernel memory.
struct TextBuf {
  char *p = nullptr;
  // Length without the terminator; after a successful put, p[len] is 0 and len + 1 <= cap.
  t_ptr_size len = 0;
  t_ptr_size cap = 0;
  // Sticky: once an allocation has failed, later puts do nothing, so writers need no checks of
  // their own and atom_gettext tests this once at the end.
  bool failed = false;

  ~TextBuf() {
    if (p) sysmem_freeptr(p);
  }
  // Makes room for more characters plus the terminator, doubling from 256. An empty buffer asked
  // for 300 needs 301 bytes and gets 512. Doubling keeps the number of resizes small when a long
  // text is put character by character.
  bool reserve(t_ptr_size more) {
    if (failed) return false;
    if (len + more + 1 <= cap) return true;
    t_ptr_size ncap = cap ? cap : 256;
    while (ncap < len + more + 1) ncap *= 2;
    char *np = static_cast<char *>(p ? sysmem_resizeptr(p, ncap) : sysmem_newptr(ncap));
    if (!np) {
      failed = true;
      return false;
    }
    p = np;
    cap = ncap;
    return true;
  }
  void put(char c) {
    if (!reserve(1)) return;
    p[len++] = c;
    p[len] = 0;
  }
  // The n + 1 bytes copied bring the terminator of s along, so the text stays terminated without a
  // separate write; s must not point into this buffer, because reserve may move it.
  void put(const char *s) {
    const t_ptr_size n = strlen(s);
    if (!reserve(n)) return;
    memcpy(p + len, s, n + 1);
    len += n;
  }
};

// Only whitespace forces quotes. Other special characters are handled by put_symbol with
// backslashes.
inline bool needs_quotes(const char *name) {
  for (const char *c = name; *c; ++c)
    if (*c == ' ' || *c == '\t' || *c == '\n' || *c == '\r') return true;
  return false;
}

// A symbol's name (after prefix, for dollar symbols) in the quoting rules.
void put_symbol(TextBuf &t, const char *prefix, const char *name, bool quoting) {
  // Without quoting the name goes out verbatim, so a name with spaces or separators can no longer
  // be told apart from several atoms in the text.
  if (!quoting) {
    t.put(prefix);
    t.put(name);
    return;
  }
  // Inside quotes only the quote and the backslash are escaped; commas, semicolons and dollars go
  // out as they are. The name a, "b" becomes "a, \"b\"". The prefix lands inside the quotes, ahead
  // of the name.
  if (needs_quotes(name)) {
    t.put('"');
    t.put(prefix);
    for (const char *c = name; *c; ++c) {
      if (*c == '"' || *c == '\\') t.put('\\');
      t.put(*c);
    }
    t.put('"');
    return;
  }
  // The prefix is put apart from the name so that its dollar stays bare, while a dollar within the
  // name gets a backslash. A plain symbol a,$1 comes out as a\,\$1, and a dollar symbol named 1x
  // as $1x.
  t.put(prefix);
  for (const char *c = name; *c; ++c) {
    if (*c == '"' || *c == '\\' || *c == ',' || *c == ';' || *c == '$') t.put('\\');
    t.put(*c);
  }
}

// ATOM_GETTEXT_NUM_HI_RES wins if both resolution flags are set. 0.5 is first printed as
// 0.5000000000, 0.50 or 0.500000, depending on the flags.
void put_float(TextBuf &t, double f, t_atom_long flags) {
  char buf[512];  // "%f" of the largest float needs about 50 characters
  if (flags & ATOM_GETTEXT_NUM_HI_RES)
    snprintf(buf, sizeof buf, "%.10f", f);
  else if (flags & ATOM_GETTEXT_NUM_LO_RES)
    snprintf(buf, sizeof buf, "%.2f", f);
  else
    snprintf(buf, sizeof buf, "%f", f);
  // The test for a point keeps texts such as inf and nan, which have no fraction, away from
  // truncate_zeros.
  if (!(flags & ATOM_GETTEXT_FORCE_ZEROS) && strchr(buf, '.')) truncate_zeros(buf);
  t.put(buf);
}

void put_object(TextBuf &t, t_object *x) {
  // The liveness test has to come before any other use of x: an atom holds a bare pointer, and the
  // object may have been freed since the atom was set.
  if (!ob_islive(x)) {
    t.put("<unknown>");
    return;
  }
  // The symbol is looked up on the first call and kept, which spares a gensym for every object
  // printed.
  static t_symbol *const s_getvaluetext = gensym("getvaluetext");
  const method m = object_getmethod(x, s_getvaluetext);
  // The lookup's answer can also be method_false, which is non-null but stands for no usable
  // method, so a null test alone would not do.
  if (m && m != reinterpret_cast<method>(method_false)) {
    t_ptr_size size = 0;
    char *text = nullptr;
    object_method(x, s_getvaluetext, &size, &text);
    // The text the method returns is owned here and must be freed once it has been copied. If the
    // method leaves text null, the class name below is used instead.
    if (text) {
      t.put(text);
      sysmem_freeptr(text);
      return;
    }
  }
  // Fallback for objects that offer no text of their own: they are shown by class name, so the
  // object itself cannot be recovered from the text.
  t_symbol *name = object_classname(x);
  t.put(name && name->s_name ? name->s_name : "<unknown>");
}

void put_atom(TextBuf &t, const t_atom &a, t_atom_long flags) {
  // Quoting is the default. ATOM_GETTEXT_SYM_NO_QUOTE turns it off, and
  // ATOM_GETTEXT_SYM_FORCE_QUOTE overrides that when both are set.
  const bool quoting = !(flags & ATOM_GETTEXT_SYM_NO_QUOTE) || (flags & ATOM_GETTEXT_SYM_FORCE_QUOTE);
  // Enough for the longest 64-bit integer: 19 digits, a sign, a dollar and the terminator make 22
  // characters.
  char buf[32];
  switch (a.a_type) {
    case A_LONG:
      snprintf(buf, sizeof buf, "%ld", static_cast<long>(a.a_w.w_long));
      t.put(buf);
      break;
    case A_DOLLAR:
      snprintf(buf, sizeof buf, "$%ld", static_cast<long>(a.a_w.w_long));
      t.put(buf);
      break;
    case A_FLOAT:
      put_float(t, static_cast<double>(a.a_w.w_float), flags);
      break;
    case A_SYM:
    case A_DOLLSYM:
      if (!a.a_w.w_sym || !a.a_w.w_sym->s_name)
        t.put("<unknown>");
      else
        put_symbol(t, a.a_type == A_DOLLSYM ? "$" : "", a.a_w.w_sym->s_name, quoting);
      break;
    case A_SEMI:
      t.put(';');
      break;
    case A_COMMA:
      t.put(',');
      break;
    case A_OBJ:
      put_object(t, a.a_w.w_obj);
      break;
    default:
      t.put("<unknown>");
      break;
  }
}

// ---- Formats ------------------------------------------------------------------------------------

// Appends atoms to out (n of cap used).
struct AtomSink {
  t_atom *out;
  t_atom_long cap;
  t_atom_long n = 0;

  t_atom_long room() const { return cap - n; }
  // Hands out the next free slot, or null when full. The format loop tests room() before each
  // call, so the atom_set calls there get a real slot.
  t_atom *next() { return n < cap ? out + n++ : nullptr; }
  // Cuts the run to the room that is left: with cap 10 and n 8, a run of 5 adds 2 atoms and fills
  // the sink.
  void copy(const t_atom *src, t_atom_long count) {
    if (count > room()) count = room();
    if (count > 0 && src) memcpy(out + n, src, sizeof(t_atom) * static_cast<t_ptr_size>(count));
    if (count > 0) n += count;
  }
};

// Takes the va_list by reference so that the caller's list moves past the count. The count is read
// as a t_atom_long, so callers of the variadic functions must pass exactly that type; a bare int
// literal does not match where the types differ in width. A negative count becomes 0.
inline t_atom_long va_count(va_list &args) {
  const t_atom_long c = va_arg(args, t_atom_long);
  return c < 0 ? 0 : c;
}

// Walks the format letter by letter. Single values and arrays go straight into the sink; the
// letters p, b, v and @ first expand into a scratch array, which is copied after the switch. The
// sink writes into the caller's array when there is one, otherwise into a local array that is
// copied to a block of the exact size at the end. Arguments are untyped, so each letter must match
// the type and order of what the caller passed.
t_yol_err setformat_loop(t_atom_long *ac, t_atom **av, const char *fmt, va_list &args) {
  t_atom own[kLocalAtoms];
  const bool caller = caller_array(ac, av);
  AtomSink sink{caller ? *av : own, caller ? *ac : kLocalAtoms};
  if (fmt) {
    t_atom expand[kLocalAtoms];
    // A full sink ends the loop without an error, and the arguments of the remaining letters are
    // not read.
    for (const char *f = fmt; *f && sink.room() > 0; ++f) {
      const char c = *f;
      // Spaces, commas, digits and percent signs all lie below '@' and take no argument, so "f, s"
      // reads the same as "fs". Characters within the range that have no case are skipped too.
      if (c < '@' || c > 'z') continue;
      t_atom_long en = 0;  // atoms of an expansion in expand
      switch (c) {
        case 'c':
        case 'l':
          atom_setlong(sink.next(), static_cast<t_atom_long>(va_arg(args, int)));
          break;
        case 'd':
        case 'f':
          // One case serves both letters because a float passed through variadic arguments is
          // promoted to double.
          atom_setfloat(sink.next(), va_arg(args, double));
          break;
        case 's':
          atom_setsym(sink.next(), va_arg(args, t_symbol *));
          break;
        case 'o':
          atom_setobj(sink.next(), va_arg(args, t_object *));
          break;
        case 'a': {
          const t_atom *a = va_arg(args, const t_atom *);
          // The slot is taken even for a null pointer, which becomes the long 0, so the atoms
          // after it keep their positions.
          t_atom *d = sink.next();
          if (a)
            *d = *a;
          else
            atom_setlong(d, 0);
          break;
        }
        case 'z': {
          const char *s = va_arg(args, const char *);
          atom_setsym(sink.next(), gensym(s ? s : "<NULL>"));
          break;
        }
        case 'p': {
          const char *s = va_arg(args, const char *);
          t_atom *e = expand;
          // On the way in, en is the capacity of expand, which makes the conversion write there
          // instead of allocating; on the way out it is the number of atoms. A failed conversion
          // adds none, and the format goes on with the next letter.
          en = kLocalAtoms;
          if (atom_setparse(&en, &e, s) != YOL_ERR_NONE) en = 0;
          break;
        }
        case 'b': {
          void *b = va_arg(args, void *);
          t_atom *e = expand;
          en = kLocalAtoms;
          if (atom_setbinbuf(&en, &e, b) != YOL_ERR_NONE) en = 0;
          break;
        }
        case 'v': {
          t_object *o = va_arg(args, t_object *);
          t_atom *e = expand;
          en = kLocalAtoms;
          // The scratch array is local and must never be freed, so the pointer is compared with it
          // first; a block that came back in its place is released, and its atoms are not used.
          if (atom_setobjval(&en, &e, o) != YOL_ERR_NONE || e != expand) {
            if (e != expand && e) sysmem_freeptr(e);  // a getter that ignored the caller's array
            en = 0;
          }
          break;
        }
        case '@': {
          // Takes two arguments, the attribute's name and then the object; both must be read even
          // if the attribute yields nothing, or the following letters would read the wrong
          // arguments.
          t_symbol *name = va_arg(args, t_symbol *);
          t_object *o = va_arg(args, t_object *);
          t_atom *e = expand;
          en = kLocalAtoms;
          if (atom_setattrval(&en, &e, name, o) != YOL_ERR_NONE || e != expand) {
            if (e != expand && e) sysmem_freeptr(e);
            en = 0;
          }
          break;
        }
        case 'C': {
          const t_atom_long k = va_count(args);
          const unsigned char *v = va_arg(args, const unsigned char *);
          // The count and the pointer are consumed before this test, so a null array adds no atoms
          // but leaves the argument list in step.
          for (t_atom_long i = 0; v && i < k && sink.room() > 0; ++i) atom_setlong(sink.next(), v[i]);
          break;
        }
        case 'L': {
          const t_atom_long k = va_count(args);
          const t_atom_long *v = va_arg(args, const t_atom_long *);
          for (t_atom_long i = 0; v && i < k && sink.room() > 0; ++i) atom_setlong(sink.next(), v[i]);
          break;
        }
        case 'F': {
          const t_atom_long k = va_count(args);
          // The values are reached through a pointer, so no promotion takes place and F and D need
          // separate cases, unlike f and d.
          const float *v = va_arg(args, const float *);
          for (t_atom_long i = 0; v && i < k && sink.room() > 0; ++i) atom_setfloat(sink.next(), v[i]);
          break;
        }
        case 'D': {
          const t_atom_long k = va_count(args);
          const double *v = va_arg(args, const double *);
          for (t_atom_long i = 0; v && i < k && sink.room() > 0; ++i) atom_setfloat(sink.next(), v[i]);
          break;
        }
        case 'S': {
          const t_atom_long k = va_count(args);
          t_symbol *const *v = va_arg(args, t_symbol *const *);
          for (t_atom_long i = 0; v && i < k && sink.room() > 0; ++i) atom_setsym(sink.next(), v[i]);
          break;
        }
        case 'O': {
          const t_atom_long k = va_count(args);
          t_object *const *v = va_arg(args, t_object *const *);
          for (t_atom_long i = 0; v && i < k && sink.room() > 0; ++i) atom_setobj(sink.next(), v[i]);
          break;
        }
        case 'Z': {
          const t_atom_long k = va_count(args);
          const char *const *v = va_arg(args, const char *const *);
          // Unlike the other array letters, a null v still produces k atoms, each the symbol
          // <NULL>; a null entry in a valid array gives the same symbol.
          for (t_atom_long i = 0; i < k && sink.room() > 0; ++i)
            atom_setsym(sink.next(), gensym(v && v[i] ? v[i] : "<NULL>"));
          break;
        }
        case 'A': {
          const t_atom_long k = va_count(args);
          const t_atom *v = va_arg(args, const t_atom *);
          if (v) sink.copy(v, k);
          break;
        }
        default:
          break;
      }
      // Guards the copy below against a getter that reports more atoms than expand can hold.
      // Letters that wrote to the sink directly left en at 0 and skip the copy.
      if (en > kLocalAtoms) en = kLocalAtoms;
      if (en > 0) sink.copy(expand, en);
    }
  }
  *ac = sink.n;
  // With no atoms nothing is allocated and *av keeps the value it came with, so callers must go by
  // *ac.
  if (caller || sink.n == 0) return YOL_ERR_NONE;
  const t_ptr_size bytes = sizeof(t_atom) * static_cast<t_ptr_size>(sink.n);
  t_atom *out = static_cast<t_atom *>(sysmem_newptr(bytes));
  if (!out) {
    *ac = 0;  // no atoms without an array
    *av = nullptr;
    return YOL_ERR_OUT_OF_MEM;
  }
  // The local array ends with this function, so the result has to move to a block of its own.
  memcpy(out, own, bytes);
  *av = out;
  return YOL_ERR_NONE;
}

// The copy does two jobs. It leaves the caller's list where it was, and it gives a real va_list
// object to pass by reference: on platforms where va_list is an array type, the parameter here is
// only a pointer and would not bind to va_list &.
t_yol_err setformat_va(t_atom_long *ac, t_atom **av, const char *fmt, va_list in) {
  if (!ac || !av) return YOL_ERR_INVALID_PTR;
  va_list args;
  va_copy(args, in);
  const t_yol_err r = setformat_loop(ac, av, fmt, args);
  va_end(args);
  return r;
}

// Builds atoms into a conversion-allocated array and frees it when done.
struct BuiltAtoms {
  // Starting from 0 and null makes caller_array false, so the conversions allocate. Whatever ends
  // up in av is freed by the destructor, so a getter that fills it must hand over a sysmem block
  // it no longer needs.
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  ~BuiltAtoms() {
    if (av) sysmem_freeptr(av);
  }
};

// The atoms of a plain array, in a local array up to kLocalAtoms.
template <class T, class F>
struct ArrayAtoms {
  // The destructor tells this array from an allocated one by comparing pointers, and av may point
  // into the object itself; a copied ArrayAtoms would point into the wrong one, hence the deleted
  // copies.
  t_atom local[kLocalAtoms];
  t_atom *av = nullptr;
  t_atom_long ac = 0;
  ArrayAtoms(t_atom_long count, const T *vals, F set) {
    // A null array or a count below 1 is treated as an empty list, not as an error, and the call
    // is still made with no atoms.
    ac = count > 0 && vals ? count : 0;
    av = atom_dynamic_start(local, kLocalAtoms, ac);
    // av stays null if the block could not be allocated; method_array checks for that before it
    // makes the call.
    if (av) set_array(ac, av, ac, vals, set);
  }
  ~ArrayAtoms() { atom_dynamic_end(local, av); }
  ArrayAtoms(const ArrayAtoms &) = delete;
  ArrayAtoms &operator=(const ArrayAtoms &) = delete;
};

// These setters give every element type a function of one exact signature, which the templates
// take as F and the wrapper macros use by name. The unsigned char widens to a long from 0 to 255.
inline void set_char(t_atom *a, unsigned char v) { atom_setlong(a, v); }
inline void set_long(t_atom *a, t_atom_long v) { atom_setlong(a, v); }
inline void set_float(t_atom *a, float v) { atom_setfloat(a, v); }
inline void set_double(t_atom *a, double v) { atom_setfloat(a, v); }
inline void set_sym(t_atom *a, t_symbol *v) { atom_setsym(a, v); }
inline void set_obj(t_atom *a, t_object *v) { atom_setobj(a, v); }

template <class T, class F>
t_yol_err method_array(method fn, t_object *x, t_symbol *s, t_atom_long count, const T *vals, F set, t_atom *rv) {
  // The atoms live until this function returns, so a method may read them during the call but has
  // to copy what it wants to keep.
  ArrayAtoms<T, F> atoms(count, vals, set);
  if (!atoms.av) return YOL_ERR_OUT_OF_MEM;
  // A null fn selects sending by name s through object_method_typed; a given fn is called
  // directly, with s only passed along.
  if (fn) return call_method_typed(fn, x, s, atoms.ac, atoms.av, rv);
  return object_method_typed(x, s, atoms.ac, atoms.av, rv);
}

t_yol_err attr_set(t_object *x, t_symbol *attrname, t_atom_long ac, t_atom *av) {
  return object_attr_setvalueof(x, attrname, ac, av);
}

}  // namespace

YOL_BEGIN_C

t_yol_err atom_setformat_va(t_atom_long *ac, t_atom **av, const char *fmt, va_list args) {
  return setformat_va(ac, av, fmt, args);
}

// ---- Plain arrays ---------------------------------------------------------------------------------

t_yol_err atom_setchar_array(t_atom_long ac, t_atom *av, t_atom_long count, const unsigned char *vals) {
  return set_array(ac, av, count, vals, set_char);
}
t_yol_err atom_setlong_array(t_atom_long ac, t_atom *av, t_atom_long count, const t_atom_long *vals) {
  return set_array(ac, av, count, vals, set_long);
}
t_yol_err atom_setfloat_array(t_atom_long ac, t_atom *av, t_atom_long count, const float *vals) {
  return set_array(ac, av, count, vals, set_float);
}
t_yol_err atom_setdouble_array(t_atom_long ac, t_atom *av, t_atom_long count, const double *vals) {
  return set_array(ac, av, count, vals, set_double);
}
t_yol_err atom_setsym_array(t_atom_long ac, t_atom *av, t_atom_long count, t_symbol *const *vals) {
  return set_array(ac, av, count, vals, set_sym);
}
t_yol_err atom_setobj_array(t_atom_long ac, t_atom *av, t_atom_long count, t_object *const *vals) {
  return set_array(ac, av, count, vals, set_obj);
}
t_yol_err atom_setatom_array(t_atom_long ac, t_atom *av, t_atom_long count, const t_atom *vals) {
  // Copies whole atoms, so each keeps its type; the other setters store every value as one fixed
  // type.
  return set_array(ac, av, count, vals, [](t_atom *a, const t_atom &v) { *a = v; });
}

// Only the low 8 bits survive: 300 is stored as 44 and -1 as 255.
t_yol_err atom_getchar_array(t_atom_long ac, const t_atom *av, t_atom_long count, unsigned char *vals) {
  return get_array(ac, av, count, vals,
                   [](const t_atom *a) { return static_cast<unsigned char>(atom_getlong(a) & 0xff); });
}
t_yol_err atom_getlong_array(t_atom_long ac, const t_atom *av, t_atom_long count, t_atom_long *vals) {
  return get_array(ac, av, count, vals, [](const t_atom *a) { return atom_getlong(a); });
}
t_yol_err atom_getfloat_array(t_atom_long ac, const t_atom *av, t_atom_long count, float *vals) {
  return get_array(ac, av, count, vals, [](const t_atom *a) { return static_cast<float>(atom_getfloat(a)); });
}
t_yol_err atom_getdouble_array(t_atom_long ac, const t_atom *av, t_atom_long count, double *vals) {
  return get_array(ac, av, count, vals, [](const t_atom *a) { return atom_getfloat(a); });
}
t_yol_err atom_getsym_array(t_atom_long ac, const t_atom *av, t_atom_long count, t_symbol **vals) {
  return get_array(ac, av, count, vals, [](const t_atom *a) { return atom_getsym(a); });
}
t_yol_err atom_getobj_array(t_atom_long ac, const t_atom *av, t_atom_long count, t_object **vals) {
  return get_array(ac, av, count, vals, [](const t_atom *a) { return static_cast<t_object *>(atom_getobj(a)); });
}
t_yol_err atom_getatom_array(t_atom_long ac, const t_atom *av, t_atom_long count, t_atom *vals) {
  return get_array(ac, av, count, vals, [](const t_atom *a) { return *a; });
}

// ---- Building atoms --------------------------------------------------------------------------------

t_yol_err atom_setparse(t_atom_long *ac, t_atom **av, const char *parsestr) {
  if (!ac || !av) return YOL_ERR_INVALID_PTR;
  if (!parsestr || !*parsestr) {
    *ac = 0;
    return YOL_ERR_NONE;
  }
  if (caller_array(ac, av)) {
    t_atom_long n = 0;
    text_toatoms_bounded(parsestr, &n, *av, *ac);  // a full array keeps what fitted
    *ac = n;
    return YOL_ERR_NONE;
  }
  // One pass: a short text (the usual case) is read into a small array and copied out; one that
  // fills it goes on into a block that doubles as it fills, up to the limit (the block may have
  // room to spare).
  char token[ATOM_TOKEN_SIZE];
  // position carries the reader's place from one readatoms_bounded call to the next, so each call
  // continues where the last one stopped and no text is scanned twice.
  const t_ptr_size length = strlen(parsestr);
  t_ptr_size position = 0;
  constexpr t_atom_long kSmall = 16;
  t_atom small[kSmall];
  t_atom_long n = readatoms_bounded(token, sizeof token, parsestr, &position, length, small, kSmall);
  *ac = 0;
  if (n == 0) return YOL_ERR_NONE;
  // Fewer than 16 atoms mean that the text is finished, so the block gets the exact size. A full
  // small array says nothing about what follows, so the block starts at 64: a text of 100 atoms
  // fills 16, then 64, grows to 128 and ends with 36 atoms read into the 64 free slots.
  t_atom_long capacity = n < kSmall ? n : 4 * kSmall;
  t_atom *out = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * static_cast<t_ptr_size>(capacity)));
  if (!out) return YOL_ERR_OUT_OF_MEM;
  std::memcpy(out, small, sizeof(t_atom) * static_cast<t_ptr_size>(n));
  if (n == kSmall) {
    for (;;) {
      const t_atom_long room = capacity - n;
      const t_atom_long got = readatoms_bounded(token, sizeof token, parsestr, &position, length, out + n, room);
      n += got;
      // A read that does not fill its room has reached the end of the text. The second test stops
      // at the limit, where the capacity could not grow and the next read would have no room.
      if (got < room || n == ATOM_SETPARSE_MAXATOMS) break;
      capacity = capacity * 2 < ATOM_SETPARSE_MAXATOMS ? capacity * 2 : ATOM_SETPARSE_MAXATOMS;
      // (A failed resize frees the block.)
      out = static_cast<t_atom *>(sysmem_resizeptr(out, sizeof(t_atom) * static_cast<t_ptr_size>(capacity)));
      if (!out) return YOL_ERR_OUT_OF_MEM;
    }
  }
  *ac = n;
  *av = out;
  return YOL_ERR_NONE;
}

// Without a caller's array the binbuf is walked twice, once to count and once to copy, so the
// block has the exact size. With one, a single walk stops when the array is full, and the atoms
// left over are not reported.
t_yol_err atom_setbinbuf(t_atom_long *ac, t_atom **av, void *buf) {
  if (!ac || !av) return YOL_ERR_INVALID_PTR;
  const bool caller = caller_array(ac, av);
  // The capacity has to be saved before *ac is cleared, because *ac serves as both input and
  // output. Clearing it early lets every early return report 0 atoms.
  const t_atom_long capacity = caller ? *ac : 0;
  *ac = 0;
  if (!buf) return YOL_ERR_NONE;
  t_atom_long index = 0, offset = 0;
  t_atom a;
  if (caller) {
    t_atom_long n = 0;
    while (n < capacity && binbuf_getatom(static_cast<t_binbuf *>(buf), &index, &offset, &a) == 0) (*av)[n++] = a;
    *ac = n;
    return YOL_ERR_NONE;
  }
  t_atom_long count = 0;
  while (binbuf_getatom(static_cast<t_binbuf *>(buf), &index, &offset, &a) == 0) ++count;
  if (count == 0) return YOL_ERR_NONE;
  t_atom *out = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * static_cast<t_ptr_size>(count)));
  if (!out) return YOL_ERR_GENERIC;
  // index and offset are the walk's cursor and stand at the end after counting; without the rewind
  // the second walk would find nothing.
  index = offset = 0;
  t_atom_long n = 0;
  while (n < count && binbuf_getatom(static_cast<t_binbuf *>(buf), &index, &offset, &a) == 0) out[n++] = a;
  *ac = n;
  *av = out;
  return YOL_ERR_NONE;
}

// The attribute's getter receives ac and av directly, so whether it fills the given array or
// allocates one is up to it. That is why setformat_loop checks the pointer it gets back.
t_yol_err atom_setattrval(t_atom_long *ac, t_atom **av, t_symbol *attrname, t_object *obj) {
  if (!ac || !av) return YOL_ERR_INVALID_PTR;
  return object_attr_getvalueof(obj, attrname, ac, av);
}

t_yol_err atom_setobjval(t_atom_long *ac, t_atom **av, t_object *obj) {
  if (!ac || !av) return YOL_ERR_INVALID_PTR;
  return object_getvalueof(obj, ac, av);
}

t_yol_err atom_setformat(t_atom_long *ac, t_atom **av, const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const t_yol_err r = setformat_va(ac, av, fmt, args);
  va_end(args);
  return r;
}

// Reads atoms out through pointers, in the order of the letters. It stops when the atoms or the
// letters run out, and targets that got no atom keep their old value, so callers can preset
// defaults. A null target skips its atom. The result is YOL_ERR_NONE in every case, including a
// null av or fmt.
t_yol_err atom_getformat(t_atom_long ac, const t_atom *av, const char *fmt, ...) {
  if (ac < 1 || !av || !fmt) return YOL_ERR_NONE;
  va_list args;
  va_start(args, fmt);
  t_atom_long i = 0;
  for (const char *f = fmt; *f && i < ac; ++f) {
    const char c = *f;
    if (c < '@' || c > 'z') continue;
    switch (c) {
      case 'c':
        if (auto *p = va_arg(args, unsigned char *)) *p = static_cast<unsigned char>(atom_getlong(av + i) & 0xff);
        ++i;
        break;
      case 'l':
        if (auto *p = va_arg(args, t_atom_long *)) *p = atom_getlong(av + i);
        ++i;
        break;
      case 'f':
        // Here f and d must stay apart: the arguments are pointers, and writing a double through a
        // float pointer would overrun the variable.
        if (auto *p = va_arg(args, float *)) *p = static_cast<float>(atom_getfloat(av + i));
        ++i;
        break;
      case 'd':
        if (auto *p = va_arg(args, double *)) *p = atom_getfloat(av + i);
        ++i;
        break;
      case 's':
        if (auto *p = va_arg(args, t_symbol **)) *p = atom_getsym(av + i);
        ++i;
        break;
      case 'z':
        if (auto *p = va_arg(args, const char **)) *p = atom_getsym(av + i)->s_name;
        ++i;
        break;
      case 'o':
        if (auto *p = va_arg(args, t_object **)) *p = static_cast<t_object *>(atom_getobj(av + i));
        ++i;
        break;
      case 'a':
        if (auto *p = va_arg(args, t_atom *)) *p = av[i];
        ++i;
        break;
      case 'C':
      case 'L':
      case 'F':
      case 'D':
      case 'S':
      case 'Z':
      case 'O':
      case 'A': {
        t_atom_long k = va_count(args);
        void *p = va_arg(args, void *);
        // An array letter takes at most the atoms that are left. With 3 atoms and the format lF
        // asking for 5 floats, l takes the first atom, k drops from 5 to 2, and the last 3 floats
        // are not written.
        if (k > ac - i) k = ac - i;
        if (p) {
          const t_atom *src = av + i;
          switch (c) {
            case 'C': atom_getchar_array(k, src, k, static_cast<unsigned char *>(p)); break;
            case 'L': atom_getlong_array(k, src, k, static_cast<t_atom_long *>(p)); break;
            case 'F': atom_getfloat_array(k, src, k, static_cast<float *>(p)); break;
            case 'D': atom_getdouble_array(k, src, k, static_cast<double *>(p)); break;
            case 'S': atom_getsym_array(k, src, k, static_cast<t_symbol **>(p)); break;
            case 'O': atom_getobj_array(k, src, k, static_cast<t_object **>(p)); break;
            case 'A': atom_getatom_array(k, src, k, static_cast<t_atom *>(p)); break;
            default: {
              const char **z = static_cast<const char **>(p);
              for (t_atom_long j = 0; j < k; ++j) z[j] = atom_getsym(src + j)->s_name;
              break;
            }
          }
        }
        // The atoms are passed over even when the target is null, so a null pointer can be used to
        // skip a run.
        i += k;
        break;
      }
      default:
        break;
    }
  }
  va_end(args);
  return YOL_ERR_NONE;
}

// ---- Text of atoms ---------------------------------------------------------------------------------

t_yol_err atom_gettext(t_atom_long ac, const t_atom *av, t_ptr_size *textsize, char **text, t_atom_long flags) {
  if (ac < 0 || !textsize || !text) return YOL_ERR_GENERIC;
  if (ac > 0 && !av) return YOL_ERR_GENERIC;
  const bool caller = *textsize > 0 && *text;
  // No atoms give an empty string. When it is allocated, it is one byte for the terminator, but
  // *textsize is set to 0, not 1.
  if (ac == 0) {
    if (caller) {
      (*text)[0] = 0;
    } else {
      *text = static_cast<char *>(sysmem_newptr(1));
      if (*text) (*text)[0] = 0;
      *textsize = 0;
    }
    return YOL_ERR_NONE;
  }
  TextBuf t;
  // Forces the first allocation, so that t.p can be written and read below even if no atom adds a
  // character, as with an empty symbol name.
  if (!t.reserve(0)) return YOL_ERR_GENERIC;
  t.p[0] = 0;
  const char *separator = (flags & ATOM_GETTEXT_COMMA_DELIM) ? ", " : " ";
  for (t_atom_long i = 0; i < ac; ++i) {
    // No separator goes in front of a comma atom: the atoms a, comma and b read "a, b" with the
    // space separator. A semicolon atom gets one like any other.
    if (i > 0 && av[i].a_type != A_COMMA) t.put(separator);
    put_atom(t, av[i], flags);
  }
  if (t.failed) return YOL_ERR_GENERIC;
  if (caller) {
    // One byte is kept for the terminator, so 12 characters in a buffer of 8 are cut to 7.
    // *textsize keeps its value here, and the cut text still counts as success. The subtraction
    // cannot wrap, because caller implies a size of at least 1.
    t_ptr_size n = t.len < *textsize - 1 ? t.len : *textsize - 1;
    memcpy(*text, t.p, n);
    (*text)[n] = 0;
    return YOL_ERR_NONE;
  }
  char *out = static_cast<char *>(sysmem_newptr(t.len + 1));
  *text = out;
  if (out) {
    memcpy(out, t.p, t.len + 1);
    *textsize = t.len + 1;
  }
  return YOL_ERR_NONE;
}

// ---- Typed-call wrappers -------------------------------------------------------------------------------

t_yol_err call_method_typed(method fn, t_object *x, t_symbol *s, t_atom_long ac, t_atom *av, t_atom *rv) {
  // fn arrives as the untyped method, so nothing can check that it really has the signature of
  // t_typedfn below; the caller must be sure of it. A null fn is reported here instead of being
  // called.
  if (!fn) return YOL_ERR_INVALID_PTR;
  using t_typedfn = t_yol_err (*)(t_object *, t_symbol *, t_atom_long, t_atom *, t_atom *);
  return selector_call<t_typedfn>(fn, x, s, ac, av, rv);
}

// Each use defines a pair of functions, one that sends by name and one that calls a given
// function. The value sits in a single atom on the stack, so the method must not keep the pointer
// it receives.
#define YOL_SINGLE_WRAPPERS(kind, type, setter)                                                 \
  t_yol_err object_method_##kind(t_object *x, t_symbol *s, type v, t_atom *rv) {                \
    t_atom a;                                                                                   \
    setter(&a, v);                                                                              \
    return object_method_typed(x, s, 1, &a, rv);                                                \
  }                                                                                             \
  t_yol_err call_method_##kind(method fn, t_object *x, t_symbol *s, type v, t_atom *rv) {       \
    t_atom a;                                                                                   \
    setter(&a, v);                                                                              \
    return call_method_typed(fn, x, s, 1, &a, rv);                                              \
  }

// This line yields object_method_char and call_method_char. The array macro below works the same
// way, except that its call_ form tests fn itself: method_array would take a null fn as a request
// to send by name.
YOL_SINGLE_WRAPPERS(char, unsigned char, set_char)
YOL_SINGLE_WRAPPERS(long, t_atom_long, set_long)
YOL_SINGLE_WRAPPERS(float, float, set_float)
YOL_SINGLE_WRAPPERS(double, double, set_double)
YOL_SINGLE_WRAPPERS(sym, t_symbol *, set_sym)
YOL_SINGLE_WRAPPERS(obj, t_object *, set_obj)

#define YOL_ARRAY_WRAPPERS(kind, type, setter)                                                          \
  t_yol_err object_method_##kind##_array(t_object *x, t_symbol *s, t_atom_long ac, type av, t_atom *rv) { \
    return method_array(nullptr, x, s, ac, av, setter, rv);                                             \
  }                                                                                                     \
  t_yol_err call_method_##kind##_array(method fn, t_object *x, t_symbol *s, t_atom_long ac, type av,    \
                                       t_atom *rv) {                                                    \
    if (!fn) return YOL_ERR_INVALID_PTR;                                                                \
    return method_array(fn, x, s, ac, av, setter, rv);                                                  \
  }

YOL_ARRAY_WRAPPERS(char, const unsigned char *, set_char)
YOL_ARRAY_WRAPPERS(long, const t_atom_long *, set_long)
YOL_ARRAY_WRAPPERS(float, const float *, set_float)
YOL_ARRAY_WRAPPERS(double, const double *, set_double)
YOL_ARRAY_WRAPPERS(sym, t_symbol *const *, set_sym)
YOL_ARRAY_WRAPPERS(obj, t_object *const *, set_obj)

// Wrappers of the parse, binbuf, attrval and objval kinds: build, call (fn, or object_method_typed
// when fn is null), free.
t_yol_err object_method_parse(t_object *x, t_symbol *s, const char *parsestr, t_atom *rv) {
  // The atoms are freed when b goes out of scope, after the call has returned. The result of the
  // parse is not looked at: if it fails, b still holds 0 and null, and the method is called
  // without arguments.
  BuiltAtoms b;
  atom_setparse(&b.ac, &b.av, parsestr);
  return object_method_typed(x, s, b.ac, b.av, rv);
}
t_yol_err object_method_binbuf(t_object *x, t_symbol *s, void *buf, t_atom *rv) {
  BuiltAtoms b;
  atom_setbinbuf(&b.ac, &b.av, buf);
  return object_method_typed(x, s, b.ac, b.av, rv);
}
// attrname and obj name the source of the arguments; the message itself goes to x.
t_yol_err object_method_attrval(t_object *x, t_symbol *s, t_symbol *attrname, t_object *obj, t_atom *rv) {
  BuiltAtoms b;
  atom_setattrval(&b.ac, &b.av, attrname, obj);
  return object_method_typed(x, s, b.ac, b.av, rv);
}
t_yol_err object_method_objval(t_object *x, t_symbol *s, t_object *obj, t_atom *rv) {
  BuiltAtoms b;
  atom_setobjval(&b.ac, &b.av, obj);
  return object_method_typed(x, s, b.ac, b.av, rv);
}
// rv comes before fmt, unlike in the other wrappers, because the variable arguments have to follow
// the last named parameter.
t_yol_err object_method_format(t_object *x, t_symbol *s, t_atom *rv, const char *fmt, ...) {
  BuiltAtoms b;
  va_list args;
  va_start(args, fmt);
  setformat_va(&b.ac, &b.av, fmt, args);
  va_end(args);
  return object_method_typed(x, s, b.ac, b.av, rv);
}

// Unlike method_array, the call_ wrappers from here on do not fall back to sending by name:
// call_method_typed turns a null fn into YOL_ERR_INVALID_PTR, after the atoms have been built.
t_yol_err call_method_parse(method fn, t_object *x, t_symbol *s, const char *parsestr, t_atom *rv) {
  BuiltAtoms b;
  atom_setparse(&b.ac, &b.av, parsestr);
  return call_method_typed(fn, x, s, b.ac, b.av, rv);
}
t_yol_err call_method_binbuf(method fn, t_object *x, t_symbol *s, void *buf, t_atom *rv) {
  BuiltAtoms b;
  atom_setbinbuf(&b.ac, &b.av, buf);
  return call_method_typed(fn, x, s, b.ac, b.av, rv);
}
t_yol_err call_method_attrval(method fn, t_object *x, t_symbol *s, t_symbol *attrname, t_object *obj, t_atom *rv) {
  BuiltAtoms b;
  atom_setattrval(&b.ac, &b.av, attrname, obj);
  return call_method_typed(fn, x, s, b.ac, b.av, rv);
}
t_yol_err call_method_objval(method fn, t_object *x, t_symbol *s, t_object *obj, t_atom *rv) {
  BuiltAtoms b;
  atom_setobjval(&b.ac, &b.av, obj);
  return call_method_typed(fn, x, s, b.ac, b.av, rv);
}
t_yol_err call_method_format(method fn, t_object *x, t_symbol *s, t_atom *rv, const char *fmt, ...) {
  BuiltAtoms b;
  va_list args;
  va_start(args, fmt);
  setformat_va(&b.ac, &b.av, fmt, args);
  va_end(args);
  return call_method_typed(fn, x, s, b.ac, b.av, rv);
}

// The object_attr_ wrappers build their atoms in the same way and end in a setter instead of a
// call. An empty text sets the attribute with 0 atoms; it does not skip the set.
t_yol_err object_attr_setparse(t_object *x, t_symbol *attrname, const char *parsestr) {
  BuiltAtoms b;
  atom_setparse(&b.ac, &b.av, parsestr);
  return attr_set(x, attrname, b.ac, b.av);
}
t_yol_err object_attr_setbinbuf(t_object *x, t_symbol *attrname, void *buf) {
  BuiltAtoms b;
  atom_setbinbuf(&b.ac, &b.av, buf);
  return attr_set(x, attrname, b.ac, b.av);
}
// Copies one attribute to another: srcattrname is read from obj and attrname is set on x. The
// value passes through a separate list of atoms.
t_yol_err object_attr_setattrval(t_object *x, t_symbol *attrname, t_symbol *srcattrname, t_object *obj) {
  BuiltAtoms b;
  atom_setattrval(&b.ac, &b.av, srcattrname, obj);
  return attr_set(x, attrname, b.ac, b.av);
}
t_yol_err object_attr_setobjval(t_object *x, t_symbol *attrname, t_object *obj) {
  BuiltAtoms b;
  atom_setobjval(&b.ac, &b.av, obj);
  return attr_set(x, attrname, b.ac, b.av);
}
t_yol_err object_attr_setformat(t_object *x, t_symbol *attrname, const char *fmt, ...) {
  BuiltAtoms b;
  va_list args;
  va_start(args, fmt);
  setformat_va(&b.ac, &b.av, fmt, args);
  va_end(args);
  return attr_set(x, attrname, b.ac, b.av);
}

// The atoms serve as the constructor's arguments and are freed before the new object reaches the
// caller, so a constructor has to copy whatever it keeps from them.
void *object_new_parse(t_symbol *name_space, t_symbol *classname, const char *parsestr) {
  BuiltAtoms b;
  atom_setparse(&b.ac, &b.av, parsestr);
  return object_new_typed(name_space, classname, b.ac, b.av);
}
void *object_new_binbuf(t_symbol *name_space, t_symbol *classname, void *buf) {
  BuiltAtoms b;
  atom_setbinbuf(&b.ac, &b.av, buf);
  return object_new_typed(name_space, classname, b.ac, b.av);
}
void *object_new_attrval(t_symbol *name_space, t_symbol *classname, t_symbol *attrname, t_object *obj) {
  BuiltAtoms b;
  atom_setattrval(&b.ac, &b.av, attrname, obj);
  return object_new_typed(name_space, classname, b.ac, b.av);
}
void *object_new_objval(t_symbol *name_space, t_symbol *classname, t_object *obj) {
  BuiltAtoms b;
  atom_setobjval(&b.ac, &b.av, obj);
  return object_new_typed(name_space, classname, b.ac, b.av);
}
// Since setformat_va allocates here, a constructor gets at most kLocalAtoms arguments from a
// format; object_new_parse is bound by ATOM_SETPARSE_MAXATOMS instead.
void *object_new_format(t_symbol *name_space, t_symbol *classname, const char *fmt, ...) {
  BuiltAtoms b;
  va_list args;
  va_start(args, fmt);
  setformat_va(&b.ac, &b.av, fmt, args);
  va_end(args);
  return object_new_typed(name_space, classname, b.ac, b.av);
}

YOL_END_C
