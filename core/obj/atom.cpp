// Atom setters, getters, comparison, copying, printing and argument substitution.
#include "obj/atom_internal.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>

#include "obj/class_internal.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

// Each function below has its own static buffer, so attostr leaves the text last returned by
// atom_string intact. A second call of the same function overwrites its earlier result, so copy
// the text if it must outlive that.
char s_atom_string[ATOM_STRING_SIZE];
char s_attostr[ATOM_STRING_SIZE];

// Hooks into string objects, null until atom_setstringcalls installs them. Without getptr,
// atom_replacearg leaves string atoms alone; without make, it still handles a bare placeholder but
// not one with text after the digit.
std::atomic<const char *(*)(t_object *)> s_string_getptr{nullptr};
std::atomic<t_object *(*)(const char *)> s_string_make{nullptr};

// The gensym fallback gives atom_getsym a symbol to return even while ps_ is null.
inline t_symbol *empty_symbol() { return ps_ ? ps_ : gensym(""); }

// Copies src into dst (size bytes, at least 1), cut and terminated. Nothing past the terminator is
// written (the exported text calls write into buffers whose real size they do not know); for the
// same reason the formatting below uses snprintf itself.
const char *copy_cut(char *dst, const char *src, t_ptr_size size) {
  // Stopping at size - 1 leaves room for the terminator: "hello" with size 4 gives n = 3 and
  // "hel". A size of 0 would wrap around to a huge bound, so callers rule it out first.
  t_ptr_size n = strnlen(src, size - 1);
  memcpy(dst, src, n);
  dst[n] = 0;
  return dst;
}

// Turns a null symbol or null name into "", so the result can go straight to "%s", strlen or
// strtoll.
inline const char *symbol_text(const t_symbol *s) { return (s && s->s_name) ? s->s_name : ""; }

// The class name of an object atom's value, as text.
const char *class_text(t_object *x) { return symbol_text(object_classname(x)); }

// Whether the atom holds an object whose class is named name; with live, only a live object.
bool holds_class_named(const t_atom *a, t_symbol *name, bool live) {
  // The type test must come first, since w_obj is only meaningful in an A_OBJ atom, and the
  // liveness test must precede the class lookup that uses the object.
  if (!a || a->a_type != A_OBJ || (live && !ob_islive(a->a_w.w_obj))) return false;
  // Compares addresses, not characters: it holds only when both names are the same stored text, as
  // they are for one interned symbol.
  return class_text(a->a_w.w_obj) == name->s_name;
}

// The long read from a text with the C "%ld" conversion of a 32-bit long: leading white space and
// a sign are accepted, values beyond the range give its nearest end. false when no digit follows.
bool text_to_long(const char *text, t_atom_long *out) {
  // Parsing in 64 bits keeps values beyond 32 bits visible for the clamping below: "3000000000"
  // gives 2147483647. Text after the digits is ignored, so "12abc" gives 12.
  char *end = nullptr;
  long long v = strtoll(text, &end, 10);
  if (end == text) return false;
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  *out = static_cast<t_atom_long>(v);
  return true;
}

// Parses in single precision, the precision of a float atom. Trailing text is ignored, and out is
// left untouched when nothing could be converted.
bool text_to_float(const char *text, float *out) {
  char *end = nullptr;
  float f = strtof(text, &end);
  if (end == text) return false;
  *out = f;
  return true;
}

// A float holds 24 significant bits, so large longs are rounded: 16777217 becomes 16777216.
inline float long_to_float(t_atom_long v) { return static_cast<float>(v); }

// The new text of a placeholder whose digit is n and whose tail is rest, into buffer (size bytes):
// the argument's text, or "#<n>" with keep, or "0"; then rest.
const char *substituted_text(t_atom_long n, const char *rest, t_atom_long argc, const t_atom *argv,
                             t_atom_long keep, char *buffer, t_ptr_size size) {
  // n needs no test for negative values here, because callers derive it from a character already
  // checked to be '0' to '9'.
  if (n < argc)
    atom_string_bounded(&argv[n], buffer, size);
  else if (keep)
    snprintf(buffer, size, "#%ld", static_cast<long>(n));
  else
    copy_cut(buffer, "0", size);
  // The first part is terminated within size, so size - have is at least 1, as copy_cut requires.
  // With argv[1] the long 7, the placeholder "#1-x" gives "7" and then "7-x"; a float 1.5 would
  // give "1.50-x".
  t_ptr_size have = strlen(buffer);
  copy_cut(buffer + have, rest, size - have);
  return buffer;
}

// A whole-atom placeholder: the argument itself, or "#<n>" with keep, or the long 0.
void replace_whole(t_atom *a, t_atom_long n, t_atom_long argc, const t_atom *argv, t_atom_long keep) {
  // Both ends are tested because an A_DOLLAR atom can carry any long, not just one digit. Copying
  // the whole atom keeps the argument's type, so a long stays a long.
  if (n >= 0 && n < argc) {
    *a = argv[n];
  } else if (keep) {
    // Enough for '#', a sign, ten digits and the terminator, 13 bytes in all for a 32-bit index.
    char b[16];
    snprintf(b, sizeof b, "#%ld", static_cast<long>(n));
    atom_setsym(a, gensym(b));
  } else {
    atom_setlong(a, 0);
  }
}

}  // namespace

YOL_BEGIN_C

// ---------------------------------------------------------------- conversions

t_atom_long atom_float_to_long(double f) {
  // NaN fails every ordered comparison, so it would slip past the range tests to the cast. Casting
  // NaN or an out-of-range value to an integer is undefined in C++, hence all three tests. Inside
  // the range the fraction is dropped toward zero: -2.7 gives -2.
  if (isnan(f)) return INT32_MIN;
  if (f >= 2147483647.0) return INT32_MAX;
  if (f <= -2147483648.0) return INT32_MIN;
  return static_cast<t_atom_long>(f);
}

// ---------------------------------------------------------------- setters and getters

t_yol_err atom_setlong(t_atom *a, t_atom_long value) {
  if (!a) return YOL_ERR_INVALID_PTR;
  a->a_type = A_LONG;
  a->a_w.w_long = value;
  return YOL_ERR_NONE;
}

t_yol_err atom_setfloat(t_atom *a, double value) {
  if (!a) return YOL_ERR_INVALID_PTR;
  a->a_type = A_FLOAT;
  // The value is narrowed here, so a later read can differ slightly from the double passed in.
  a->a_w.w_float = static_cast<t_atom_float>(value);
  return YOL_ERR_NONE;
}

// A null symbol is stored as it is; the readers here treat it as empty text.
t_yol_err atom_setsym(t_atom *a, t_symbol *value) {
  if (!a) return YOL_ERR_INVALID_PTR;
  a->a_type = A_SYM;
  a->a_w.w_sym = value;
  return YOL_ERR_NONE;
}

// Stores only the pointer: the object is not retained, and an object the atom held before is not
// freed.
t_yol_err atom_setobj(t_atom *a, void *value) {
  if (!a) return YOL_ERR_INVALID_PTR;
  a->a_type = A_OBJ;
  a->a_w.w_obj = static_cast<t_object *>(value);
  return YOL_ERR_NONE;
}

t_atom_long atom_getlong(const t_atom *a) {
  if (!a) return 0;
  switch (a->a_type) {
    case A_LONG: return a->a_w.w_long;
    case A_FLOAT: return atom_float_to_long(a->a_w.w_float);
    // A symbol is read as a number if its text starts with one; otherwise the caller gets 0 and a
    // warning is posted. Use atom_toint where symbols should quietly count as 0.
    case A_SYM: {
      const char *text = symbol_text(a->a_w.w_sym);
      t_atom_long v = 0;
      if (text_to_long(text, &v)) return v;
      warn("%s: bad number", text);
      return 0;
    }
    default: return 0;
  }
}

// The result is a double but carries only float precision, since longs pass through long_to_float:
// 16777217 comes back as 16777216.0, whereas atom_tofloat returns it exactly.
double atom_getfloat(const t_atom *a) {
  if (!a) return 0.0;
  switch (a->a_type) {
    case A_LONG: return long_to_float(a->a_w.w_long);
    case A_FLOAT: return a->a_w.w_float;
    case A_SYM: {
      const char *text = symbol_text(a->a_w.w_sym);
      float f = 0.0f;
      if (text_to_float(text, &f)) return f;
      warn("%s: bad number", text);
      return 0.0;
    }
    default: return 0.0;
  }
}

// Any atom that holds no symbol gives the empty symbol, so callers that must tell the two apart
// need atom_gettype.
t_symbol *atom_getsym(const t_atom *a) {
  if (a && a->a_type == A_SYM && a->a_w.w_sym) return a->a_w.w_sym;
  return empty_symbol();
}

void *atom_getobj(const t_atom *a) { return (a && a->a_type == A_OBJ) ? a->a_w.w_obj : nullptr; }

// A long is taken as already on the 0 to 255 scale, while a float is scaled from 0.0 to 1.0: the
// long 1 gives 1, the float 1.0 gives 255 and 0.5 gives 127. Both are then clamped.
t_atom_long atom_getcharfix(const t_atom *a) {
  if (!a) return 0;
  t_atom_long v;
  if (a->a_type == A_LONG)
    v = a->a_w.w_long;
  else if (a->a_type == A_FLOAT)
    v = atom_float_to_long(static_cast<double>(a->a_w.w_float) * 255.0);
  else
    return 0;
  return v < 0 ? 0 : (v > 255 ? 255 : v);
}

t_atom_long atom_gettype(const t_atom *a) { return a ? a->a_type : static_cast<t_atom_long>(A_NOTHING); }

// Unlike atom_getlong, this never parses a symbol: the symbol "12" gives 0, with no warning.
t_atom_long atom_toint(const t_atom *a) {
  if (!a) return 0;
  if (a->a_type == A_LONG) return a->a_w.w_long;
  if (a->a_type == A_FLOAT) return atom_float_to_long(a->a_w.w_float);
  return 0;
}

double atom_tofloat(const t_atom *a) {
  if (!a) return 0.0;
  if (a->a_type == A_LONG) return static_cast<double>(a->a_w.w_long);
  if (a->a_type == A_FLOAT) return a->a_w.w_float;
  return 0.0;
}

// Shared guard of the atom_arg_ getters. When it fails they return before writing, so a default
// the caller placed in the result survives a missing argument.
static bool arg_ok(const void *result, t_atom_long index, t_atom_long argc, const t_atom *argv) {
  return result && argv && argc > 0 && index >= 0 && index < argc;
}

// Only a missing argument is an error. An atom of another type is converted by atom_getlong, so
// the symbol "abc" stores 0 and still returns YOL_ERR_NONE.
t_yol_err atom_arg_getlong(t_atom_long *result, t_atom_long index, t_atom_long argc, const t_atom *argv) {
  if (!arg_ok(result, index, argc, argv)) return YOL_ERR_GENERIC;
  *result = atom_getlong(&argv[index]);
  return YOL_ERR_NONE;
}

t_yol_err atom_arg_getfloat(float *result, t_atom_long index, t_atom_long argc, const t_atom *argv) {
  if (!arg_ok(result, index, argc, argv)) return YOL_ERR_GENERIC;
  *result = static_cast<float>(atom_getfloat(&argv[index]));
  return YOL_ERR_NONE;
}

t_yol_err atom_arg_getdouble(double *result, t_atom_long index, t_atom_long argc, const t_atom *argv) {
  if (!arg_ok(result, index, argc, argv)) return YOL_ERR_GENERIC;
  *result = atom_getfloat(&argv[index]);
  return YOL_ERR_NONE;
}

// An argument that is not a symbol stores the empty symbol and still reports success.
t_yol_err atom_arg_getsym(t_symbol **result, t_atom_long index, t_atom_long argc, const t_atom *argv) {
  if (!arg_ok(result, index, argc, argv)) return YOL_ERR_GENERIC;
  *result = atom_getsym(&argv[index]);
  return YOL_ERR_NONE;
}

// The static symbol is looked up once, on the first call. This test also demands a live object,
// which the atomarray and dictionary tests below do not.
t_atom_long atomisstring(const t_atom *a) {
  static t_symbol *const s_string = gensym("string");
  return holds_class_named(a, s_string, true) ? 1 : 0;
}

t_atom_long atomisatomarray(const t_atom *a) {
  static t_symbol *const s_atomarray = gensym("atomarray");
  return holds_class_named(a, s_atomarray, false) ? 1 : 0;
}

t_atom_long atomisdictionary(const t_atom *a) {
  static t_symbol *const s_dictionary = gensym("dictionary");
  return holds_class_named(a, s_dictionary, false) ? 1 : 0;
}

// ---------------------------------------------------------------- comparison and copying

t_atom_long atom_equal(const t_atom *a, const t_atom *b) {
  // A null atom equals nothing, not even another null.
  if (!a || !b) return 0;
  if (a->a_type == A_SYM && b->a_type == A_SYM) return a->a_w.w_sym == b->a_w.w_sym;
  if (a->a_type == A_LONG && b->a_type == A_LONG) return a->a_w.w_long == b->a_w.w_long;
  if (a->a_type == A_FLOAT && b->a_type == A_FLOAT) return a->a_w.w_float == b->a_w.w_float;
  // The long is rounded to float before a mixed comparison, so the long 16777217 equals the float
  // 16777216.0, though two longs are compared exactly.
  if (a->a_type == A_LONG && b->a_type == A_FLOAT) return long_to_float(a->a_w.w_long) == b->a_w.w_float;
  if (a->a_type == A_FLOAT && b->a_type == A_LONG) return a->a_w.w_float == long_to_float(b->a_w.w_long);
  // Other type pairs are unequal, including two A_NOTHING atoms or two atoms holding the same
  // object.
  return 0;
}

// Works in two modes. If *argc and *argv are both nonzero, they describe the caller's array and
// the copy is cut to fit: 5 atoms into room for 3 copies 3 and sets *argc to 3, still without
// error. Otherwise a new array is allocated, which the caller must release with sysmem_freeptr.
t_yol_err copyatoms(t_atom_long count, const t_atom *src, t_atom_long *argc, t_atom **argv) {
  if (!argc || !argv) return YOL_ERR_GENERIC;
  if (count < 0) count = 0;
  if (count > 0 && !src) return YOL_ERR_GENERIC;
  if (*argc && *argv) {
    t_atom_long n = count < *argc ? count : *argc;
    // A negative *argc passes the nonzero test above, so it is brought to 0 before it becomes a
    // byte count.
    if (n < 0) n = 0;
    // memmove, because src may overlap the caller's own array.
    if (n) memmove(*argv, src, static_cast<size_t>(n) * sizeof(t_atom));
    *argc = n;
    return YOL_ERR_NONE;
  }
  t_atom *out = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(count) * sizeof(t_atom)));
  // On failure *argv keeps its old value, so callers must go by the return value.
  if (!out) {
    *argc = 0;
    return YOL_ERR_GENERIC;
  }
  if (count) memcpy(out, src, static_cast<size_t>(count) * sizeof(t_atom));
  *argv = out;
  *argc = count;
  return YOL_ERR_NONE;
}

// Keeps an array the caller already has, or else allocates a single zeroed atom. *alloced tells
// the caller whether there is memory to free afterwards.
t_yol_err atom_alloc(t_atom_long *argc, t_atom **argv, char *alloced) {
  if (!argc || !argv || !alloced) return YOL_ERR_INVALID_PTR;
  if (*argc && *argv) {
    *alloced = 0;
    return YOL_ERR_NONE;
  }
  t_atom *out = static_cast<t_atom *>(sysmem_newptrclear(sizeof(t_atom)));
  if (!out) {
    *argc = 0;
    return YOL_ERR_OUT_OF_MEM;
  }
  *argv = out;
  *argc = 1;
  *alloced = 1;
  return YOL_ERR_NONE;
}

// For an array supplied by the caller, *argc is the capacity on entry and the used count on
// return. With *argc = 2, a count of 1 sets it to 1, while a count of 4 fails and leaves it at 2.
t_yol_err atom_alloc_array(t_atom_long count, t_atom_long *argc, t_atom **argv, char *alloced) {
  if (!argc || !argv || !alloced) return YOL_ERR_INVALID_PTR;
  if (count < 0) count = 0;
  if (*argc && *argv) {
    *alloced = 0;
    if (count > *argc) return YOL_ERR_GENERIC;
    *argc = count;
    return YOL_ERR_NONE;
  }
  t_atom *out = static_cast<t_atom *>(sysmem_newptrclear(static_cast<t_ptr_size>(count) * sizeof(t_atom)));
  if (!out) {
    *argc = 0;
    return YOL_ERR_OUT_OF_MEM;
  }
  *argv = out;
  *argc = count;
  *alloced = 1;
  return YOL_ERR_NONE;
}

// Avoids the heap while the caller's array is big enough: with static_count 16, needing 20 atoms
// allocates. Heap atoms are not cleared and the allocation can fail, so check for null, then hand
// the result to atom_dynamic_end with the same static_array.
t_atom *atom_dynamic_start(t_atom *static_array, t_atom_long static_count, t_atom_long needed) {
  if (needed <= 0 || needed <= static_count) return static_array;
  return static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(needed) * sizeof(t_atom)));
}

// The address alone decides: anything other than static_array is taken to be heap memory.
void atom_dynamic_end(t_atom *static_array, t_atom *used) {
  if (used && used != static_array) sysmem_freeptr(used);
}

// ---------------------------------------------------------------- text

const char *attostr_bounded(t_atom_long type, const union word *value, char *buffer, t_ptr_size size) {
  if (!buffer || size == 0) return buffer;
  // Three types print fixed text and need no value. For the rest, a null value selects the default
  // "?" instead of being dereferenced.
  if (!value && type != A_NOTHING && type != A_SEMI && type != A_COMMA) type = -1;
  switch (type) {
    case A_SEMI: copy_cut(buffer, ";", size); break;
    case A_COMMA: copy_cut(buffer, ",", size); break;
    case A_SYM: copy_cut(buffer, symbol_text(value->w_sym), size); break;
    case A_OBJ: copy_cut(buffer, value->w_obj ? class_text(value->w_obj) : "NULL", size); break;
    case A_LONG: snprintf(buffer, size, "%ld", static_cast<long>(value->w_long)); break;
    case A_DOLLAR: snprintf(buffer, size, "$%ld", static_cast<long>(value->w_long)); break;
    case A_DOLLSYM: snprintf(buffer, size, "$%s", symbol_text(value->w_sym)); break;
    case A_NOTHING: copy_cut(buffer, "(end)", size); break;
    default: copy_cut(buffer, "?", size); break;
  }
  return buffer;
}

const char *atom_string_bounded(const t_atom *a, char *buffer, t_ptr_size size) {
  if (!buffer || size == 0) return buffer;
  if (!a) return copy_cut(buffer, "?", size);
  // Floats are formatted here because attostr_bounded has no case for them. Two decimals are kept,
  // so 0.001 becomes "0.00"; atom_totext_bounded prints six.
  if (a->a_type == A_FLOAT) {
    snprintf(buffer, size, "%.2f", static_cast<double>(a->a_w.w_float));
    return buffer;
  }
  return attostr_bounded(a->a_type, &a->a_w, buffer, size);
}

const char *atom_string(const t_atom *a) { return atom_string_bounded(a, s_atom_string, sizeof s_atom_string); }

const char *attostr(t_atom_long type, const union word *value) {
  return attostr_bounded(type, value, s_attostr, sizeof s_attostr);
}

// Returns the length of the full text, as snprintf does, even if less was written. A result of
// size or more therefore means the text was cut.
t_ptr_size atom_totext_bounded(const t_atom *a, char *buffer, t_ptr_size size) {
  if (buffer && size) buffer[0] = 0;
  if (!a) return 0;
  // With no usable buffer, snprintf writes its terminator into this one byte and still reports the
  // full length, so a call can simply measure.
  char dummy[1];
  if (!buffer || size == 0) {
    buffer = dummy;
    size = 1;
  }
  int n = 0;
  switch (a->a_type) {
    case A_SYM: n = snprintf(buffer, size, "%s", symbol_text(a->a_w.w_sym)); break;
    case A_OBJ: n = snprintf(buffer, size, "%s", class_text(a->a_w.w_obj)); break;
    case A_LONG: n = snprintf(buffer, size, "%ld", static_cast<long>(a->a_w.w_long)); break;
    case A_DOLLAR: n = snprintf(buffer, size, "$%ld", static_cast<long>(a->a_w.w_long)); break;
    case A_FLOAT: n = snprintf(buffer, size, "%f", static_cast<double>(a->a_w.w_float)); break;
    case A_DOLLSYM: n = snprintf(buffer, size, "$%s", symbol_text(a->a_w.w_sym)); break;
    default: break;
  }
  return n > 0 ? static_cast<t_ptr_size>(n) : 0;
}

// Each atom with text contributes its text and one blank; the very last blank is then removed.
// Only the bytes that fit are written; the answer is the whole text's length.
t_ptr_size atoms_totext_bounded(char *text, t_ptr_size size, t_atom_long argc, const t_atom *argv) {
  if (text && size) text[0] = 0;
  // With size 0 nothing is written below and the loop only measures.
  if (!text) size = 0;
  if (!argv) argc = 0;
  t_ptr_size total = 0;  // length of the whole text with every blank
  bool any = false;
  for (t_atom_long i = 0; i < argc; ++i) {
    const t_atom *a = &argv[i];
    if (!atom_hastext(a)) continue;
    any = true;
    // Once the buffer is full, room is 0 and null is passed on, so no pointer past the buffer is
    // formed while counting continues.
    t_ptr_size room = total < size ? size - total : 0;
    t_ptr_size n = atom_totext_bounded(a, room ? text + total : nullptr, room);
    total += n;
    // The blank is written only if its terminator fits as well. It is counted either way, so total
    // does not depend on the buffer size.
    if (total + 1 < size) {
      text[total] = ' ';
      text[total + 1] = 0;
    }
    total += 1;
  }
  // Without any text total is 0, and subtracting from this unsigned value would wrap. For the
  // longs 1 and 2, total runs 1, 2, 3, 4 and ends at 3, the length of "1 2".
  if (any) total -= 1;  // the final blank
  // Overwrites the last blank with the terminator, or ends a cut text at the buffer's last byte.
  if (size) text[total < size ? total : size - 1] = 0;
  return total;
}

// The size is assumed, not known: text must have room for ATOM_TEXT_MAX bytes.
void atoms_totext(char *text, t_atom_long argc, const t_atom *argv) {
  atoms_totext_bounded(text, ATOM_TEXT_MAX, argc, argv);
}

void atomprint_bounded(const t_atom *a, char *text, t_ptr_size size) {
  if (!a || !text || size == 0) return;
  switch (a->a_type) {
    case A_NOTHING: copy_cut(text, "None", size); break;
    case A_LONG: snprintf(text, size, "%ld", static_cast<long>(a->a_w.w_long)); break;
    case A_FLOAT: snprintf(text, size, "%f", static_cast<double>(a->a_w.w_float)); break;
    case A_SYM: copy_cut(text, symbol_text(a->a_w.w_sym), size); break;
    // Types without a case leave the buffer exactly as it was, so the caller should set it
    // beforehand.
    default: break;
  }
}

void atomintprint_bounded(const t_atom *a, char *text, t_ptr_size size) {
  if (!a || !text || size == 0) return;
  switch (a->a_type) {
    case A_NOTHING: copy_cut(text, "None", size); break;
    case A_LONG: snprintf(text, size, "%ld", static_cast<long>(a->a_w.w_long)); break;
    // The fraction is dropped, not rounded: 2.9 prints "2".
    case A_FLOAT: snprintf(text, size, "%ld", static_cast<long>(atom_float_to_long(a->a_w.w_float))); break;
    default: break;
  }
}

void atomprint(const t_atom *a, char *text) {
  // A symbol's text is at most 32,767 characters and "%f" of a 32-bit float under 50, so the
  // bound is never reached by a text that fits the documented buffer.
  atomprint_bounded(a, text, ATOM_TEXT_MAX);
}

// 12 bytes are just enough for "-2147483648" and its terminator.
void atomintprint(const t_atom *a, char *text) { atomintprint_bounded(a, text, 12); }

t_yol_err text_toatoms_bounded(const char *text, t_atom_long *count, t_atom *atoms, t_atom_long capacity) {
  return strtoatoms_bounded(text, count, atoms, capacity);
}

void text_toatoms(const char *text, short *count, t_atom *atoms) { strtoatoms(text, count, atoms); }

void textToAtoms(const char *text, short *count, t_atom *atoms) { strtoatoms(text, count, atoms); }

// Rewrites dollar atoms as '#' symbols: A_DOLLAR 1 becomes "#1", and A_DOLLSYM with text "1foo"
// becomes "#1foo". Other types are left unchanged.
void atom_dedollar(t_atom *a) {
  if (!a) return;
  char b[ATOM_STRING_SIZE];
  if (a->a_type == A_DOLLAR) {
    snprintf(b, sizeof b, "#%ld", static_cast<long>(a->a_w.w_long));
    atom_setsym(a, gensym(b));
  } else if (a->a_type == A_DOLLSYM) {
    snprintf(b, sizeof b, "#%s", symbol_text(a->a_w.w_sym));
    atom_setsym(a, gensym(b));
  }
}

// ---------------------------------------------------------------- argument substitution

t_atom_long atom_replacearg(t_atom *a, t_atom_long argc, const t_atom *argv, char prefix,
                            t_atom_long keep, t_atom_long nofree) {
  if (!a) return 0;
  // A missing argument list counts as empty, so placeholders then take the keep or 0 path.
  if (!argv || argc < 0) argc = 0;

  // A non-null placeholder marks the text forms, symbol or string object; oldstring is set only
  // for the latter.
  const char *placeholder = nullptr;
  t_object *oldstring = nullptr;
  if (a->a_type == A_SYM) {
    placeholder = symbol_text(a->a_w.w_sym);
  } else if (atomisstring(a)) {
    const char *(*getptr)(t_object *) = s_string_getptr.load(std::memory_order_acquire);
    if (!getptr) return 0;
    oldstring = a->a_w.w_obj;
    placeholder = getptr(oldstring);
    if (!placeholder) return 0;
  }

  if (placeholder) {
    // Just one digit is read, and it is a zero-based index: "#1" selects argv[1]. In "#12" the 2
    // is ordinary text, so with argv[1] the symbol "a" the result is "a2".
    if (placeholder[0] != prefix || placeholder[1] < '0' || placeholder[1] > '9') return 0;
    t_atom_long n = placeholder[1] - '0';
    // A bare placeholder takes over the argument with its type; with text after the digit the
    // result is always text.
    if (placeholder[2] == 0) {
      replace_whole(a, n, argc, argv, keep);
    } else {
      char t[ATOM_STRING_SIZE];
      substituted_text(n, placeholder + 2, argc, argv, keep, t, sizeof t);
      if (oldstring) {
        t_object *(*make)(const char *) = s_string_make.load(std::memory_order_acquire);
        t_object *fresh = make ? make(t) : nullptr;
        // Returning before the atom is touched leaves the old string in place and still owned as
        // before.
        if (!fresh) return 0;
        atom_setobj(a, fresh);
      } else {
        atom_setsym(a, gensym(t));
      }
    }
    // Freed last, because placeholder was obtained from this object and is read while the new text
    // is built. With nofree the old object stays the caller's to release.
    if (oldstring && !nofree) object_free(oldstring);
    return 1;
  }

  // Dollar atoms store no prefix character of their own, so they match only when the caller asks
  // for '$'.
  if (prefix != '$') return 0;
  if (a->a_type == A_DOLLAR) {
    replace_whole(a, a->a_w.w_long, argc, argv, keep);
    return 1;
  }
  if (a->a_type == A_DOLLSYM) {
    const char *text = symbol_text(a->a_w.w_sym);
    // The symbol's text starts directly with the digit: "1foo" with argv[1] the long 5 becomes the
    // symbol "5foo". Text that starts otherwise is not a placeholder.
    if (text[0] < '0' || text[0] > '9') return 0;
    char t[ATOM_STRING_SIZE];
    atom_setsym(a, gensym(substituted_text(text[0] - '0', text + 1, argc, argv, keep, t, sizeof t)));
    return 1;
  }
  return 0;
}

// ---------------------------------------------------------------- clamping

t_atom_long aconstrain(t_atom_long value, const t_atom *lower, const t_atom *upper) {
  // A null or A_NOTHING bound means no limit on that side. The upper bound is applied last and
  // wins if the two cross: value 5 with lower 10 and upper 3 gives 3.
  if (lower && lower->a_type != A_NOTHING) {
    t_atom_long lo = atom_getlong(lower);
    if (value < lo) value = lo;
  }
  if (upper && upper->a_type != A_NOTHING) {
    t_atom_long hi = atom_getlong(upper);
    if (value > hi) value = hi;
  }
  return value;
}

double fconstrain(double value, const t_atom *lower, const t_atom *upper) {
  if (lower && lower->a_type != A_NOTHING) {
    // Only the bound is rounded to float; a value within the limits is returned with full double
    // precision. A NaN value fails both comparisons and passes through unchanged.
    double lo = static_cast<float>(atom_getfloat(lower));
    if (value < lo) value = lo;
  }
  if (upper && upper->a_type != A_NOTHING) {
    double hi = static_cast<float>(atom_getfloat(upper));
    if (value > hi) value = hi;
  }
  return value;
}

// ---------------------------------------------------------------- string objects

t_atom_stringcalls atom_setstringcalls(const t_atom_stringcalls *calls) {
  // The old pair is returned so that the caller can restore it later; a null calls clears both
  // hooks. The release stores pair with the acquire loads in atom_replacearg.
  t_atom_stringcalls prev = {s_string_getptr.load(), s_string_make.load()};
  s_string_getptr.store(calls ? calls->getptr : nullptr, std::memory_order_release);
  s_string_make.store(calls ? calls->make : nullptr, std::memory_order_release);
  return prev;
}

YOL_END_C
