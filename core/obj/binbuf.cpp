// Binbufs: the compiled store, filling it from atoms and text, its text form, and evaluation.
#include "files/binfile_internal.h"
#include "yol/ext_binbuf.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "obj/appflags.h"
#include "obj/binbuf_internal.h"
#include "obj/class_internal.h"
#include "obj/lexer_internal.h"
#include "obj/mess_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_obj.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"

#include "yol/ext_charset.h"
#include "yol/ext_errorsub.h"
#include "yol/ext_path.h"
#include "yol/ext_sysfile.h"
#include "obj/atom_internal.h"

// Set to 1 by binbuf_insq when the store cannot grow, and put back to 0 by parse_text and bin_load
// before they start. It therefore stays set across other calls, and a reader has to combine it
// with something else to tell whether its own call failed, as binbuf_copyfrom does.
t_atom_long g_binbuf_error = 0;
// Nonzero lets binbuf_formatfloat tidy long runs of 9s and 0s; at zero the text is trimmed of
// trailing zeros and left at that.
t_uint8 g_yol_floatcorrect = 1;

namespace {

// A store is one block: one type byte per atom, a 0 byte after the last type, padding, then the
// values packed in atom order from b_valueoffset up to b_end. A new store is four zero bytes, so
// it already has its end mark, and three atoms fit before the value area has to move up.
constexpr t_atom_long kInitialOffset = 4;
constexpr t_ptr_size kScratch = 32768;

t_messlist *s_binbuf_ident = nullptr;
std::once_flag s_binbuf_once;

void binbuf_classinit(t_atom_long) {
  c_new(gensym("binbuf"), yol_method(binbuf_free), static_cast<t_int16>(sizeof(t_binbuf)), 1, 1);
  addmess(yol_method(binbuf_set), "set", A_GIMME, 0);
  addmess(yol_method(binbuf_append), "append", A_GIMME, 0);
}

// Runs once, through s_binbuf_once in binbuf_new. The class has to be set up before c_new and the
// addmess calls, and installed after them.
void build_class() {
  c_setup(nullptr, nullptr, 0, nullptr);
  binbuf_classinit(0);
  c_install(&s_binbuf_ident);
}

// Must agree with put_value for each type: binbuf_insq sizes the store with this function and
// fills it with the other, and binbuf_getatom steps over values by it. Semicolons and commas take
// 0 bytes, so they exist as a type byte alone.
t_ptr_size value_size(signed char t) {
  switch (t) {
    case A_LONG:
    case A_SYM:
    case A_OBJ:
    case A_DOLLAR:
    case A_DOLLSYM: return EVAL_VALUE_WORD;
    case A_FLOAT: return EVAL_VALUE_FLOAT;
    default: return 0;
  }
}

// Writes one atom's value entry at p; answers the bytes written.
t_ptr_size put_value(char *p, const t_atom *a) {
  switch (a->a_type) {
    case A_LONG:
    case A_DOLLAR: {
      t_ptr_int v = a->a_w.w_long;
      // Values follow the type bytes without regard to their own alignment, so they go in and out
      // by memcpy and not through a cast pointer.
      std::memcpy(p, &v, sizeof v);
      return EVAL_VALUE_WORD;
    }
    case A_SYM:
    case A_DOLLSYM: std::memcpy(p, &a->a_w.w_sym, sizeof(void *)); return EVAL_VALUE_WORD;
    case A_OBJ: std::memcpy(p, &a->a_w.w_obj, sizeof(void *)); return EVAL_VALUE_WORD;
    case A_FLOAT: {
      double v = a->a_w.w_float;
      std::memcpy(p, &v, sizeof v);
      return EVAL_VALUE_FLOAT;
    }
    default: return 0;
  }
}

// Drops each escaping backslash (keeping the character after it).
t_symbol *unslash(t_symbol *s) {
  // Text without a backslash gives back the same symbol. A backslash at the very end has nothing
  // to escape and is kept, so "a\,b\" becomes "a,b\".
  const char *t = s->s_name;
  if (!std::strchr(t, '\\')) return s;
  size_t n = std::strlen(t);
  char local[256];
  // Up to 255 characters fit the local buffer with the terminator. Longer text is allocated, and
  // if that fails the symbol is returned unchanged.
  char *buf = n < sizeof local ? local : static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(n + 1)));
  if (!buf) return s;
  size_t j = 0;
  for (size_t i = 0; i < n; ++i) {
    if (t[i] == '\\' && i + 1 < n) ++i;
    buf[j++] = t[i];
  }
  buf[j] = 0;
  t_symbol *r = gensym(buf);
  if (buf != local) sysmem_freeptr(buf);
  return r;
}

bool digit19(char c) { return c >= '1' && c <= '9'; }

// Rewrites the caller's atoms in place. "$1" becomes A_DOLLAR with 1, "$1abc" becomes A_DOLLSYM
// holding "1abc", and "$12" stays a symbol. The first character is tested before the backslashes
// are dropped, so an escaped "\$1" or "\;" ends up as a plain symbol and not as an argument or a
// separator.
void convert_for_set(t_atom_long argc, t_atom *argv) {
  for (t_atom_long i = 0; i < argc; ++i) {
    t_atom *a = argv + i;
    if (a->a_type != A_SYM || !a->a_w.w_sym) continue;
    const char *t = a->a_w.w_sym->s_name;
    if (t[0] == ';') {
      a->a_type = A_SEMI;
      a->a_w.w_long = 0;
    } else if (t[0] == ',') {
      a->a_type = A_COMMA;
      a->a_w.w_long = 0;
    } else if (t[0] == '$' && digit19(t[1])) {
      if (t[2] == 0) {
        a->a_type = A_DOLLAR;
        a->a_w.w_long = t[1] - '0';
      } else if (!digit19(t[2])) {
        a->a_type = A_DOLLSYM;
        a->a_w.w_sym = unslash(gensym(t + 1));
      } else {
        a->a_w.w_sym = unslash(a->a_w.w_sym);
      }
    } else {
      a->a_w.w_sym = unslash(a->a_w.w_sym);
    }
  }
}

// The counterpart of convert_for_set for binbuf_insert, also in place. "#1" becomes A_DOLLAR with
// 1, "#0abc" becomes A_DOLLSYM holding "0abc", while "#12" and "#P" stay symbols. Unlike the "$"
// form it accepts the digit 0, and it leaves backslashes and separators alone.
void convert_pounds(t_atom_long argc, t_atom *argv) {
  for (t_atom_long i = 0; i < argc; ++i) {
    t_atom *a = argv + i;
    if (a->a_type != A_SYM || !a->a_w.w_sym) continue;
    const char *t = a->a_w.w_sym->s_name;
    if (t[0] != '#' || t[1] < '0' || t[1] > '9') continue;
    if (t[2] == 0) {
      a->a_type = A_DOLLAR;
      a->a_w.w_long = t[1] - '0';
    } else if (t[2] < '0' || t[2] > '9') {
      a->a_type = A_DOLLSYM;
      a->a_w.w_sym = gensym(t + 1);
    }
  }
}

// ---- Text output ----

struct Out {
  // The handle is borrowed: Out grows it and writes into it but does not free it.
  t_handle h;
  char buf[kScratch];
  t_ptr_size used = 0;   // bytes in buf
  t_ptr_size total = 0;  // bytes already in h
  bool failed = false;

  void flush() {
    // A failure is final: once failed is set nothing more is written, and the pending bytes stay
    // in buf.
    if (failed || used == 0) return;
    if (sysmem_resizehandle(h, total + used) != YOL_ERR_NONE) {
      failed = true;
      return;
    }
    // The handle is dereferenced after the resize, since resizing may move the block.
    std::memcpy(*h + total, buf, used);
    total += used;
    used = 0;
  }
  void put(const char *s, t_ptr_size n) {
    // Text longer than the free part of buf goes in pieces with a flush between them. If a flush
    // fails with buf full, the piece has length 0 and the loop ends on failed, so nothing runs
    // past buf.
    while (n > 0 && !failed) {
      if (used == kScratch) flush();
      t_ptr_size k = kScratch - used < n ? kScratch - used : n;
      std::memcpy(buf + used, s, k);
      used += k;
      s += k;
      n -= k;
    }
  }
  void put(const char *s) { put(s, std::strlen(s)); }
  void putc(char c) { put(&c, 1); }
};

// Bounded writer: stores what fits, counts everything.
struct Sink {
  char *p;
  t_ptr_size cap;
  t_ptr_size n = 0;
  void putc(char c) {
    // n goes on counting past cap, so after a run the caller compares n with its size to see
    // whether the text was cut and how large a second buffer must be. With cap 0, p is not touched
    // and may be null. No terminator is stored.
    if (n < cap) p[n] = c;
    ++n;
  }
  void put(const char *s) {
    for (; *s; ++s) putc(*s);
  }
};

// White space as the lexer reads it: a symbol holding any of it must be quoted to read back whole.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// A symbol's text escaped: "$" and a digit 1-9 get one backslash in front; ; , \ and " get a
// backslash each. With quote, a text holding a blank goes
// between double quotes, where only backslashes and double quotes stay escaped. With blanks (for
// texts never quoted, which would otherwise fall apart when read back), blanks get a backslash too.
void put_symbol(Sink &o, const char *t, bool quote, bool blanks = false) {
  // From here on blank means "write between double quotes". It can become true only when quote is
  // set.
  bool blank = false;
  if (quote)
    for (const char *q = t; *q && !blank; ++q) blank = is_blank(*q);
  // The empty symbol is written as two double quotes: written as nothing, it would be lost.
  if (quote && !*t) blank = true;
  if (blank) o.putc('"');
  // A text that reads as a dollar argument gets a backslash in front; the rest of it is escaped as
  // any other text is, so that a separator inside it reads back as part of it.
  if (t[0] == '$' && digit19(t[1])) o.putc('\\');
  for (const char *q = t; *q; ++q) {
    char c = *q;
    // Inside quotes a semicolon or comma needs no backslash: with quote set, "a b;c" is written as
    // "a b;c" in double quotes, while "a;c" is written as a\;c.
    if (c == '\\' || c == '"' || (!blank && (c == ';' || c == ',')) || (blanks && is_blank(c))) o.putc('\\');
    o.putc(c);
  }
  if (blank) o.putc('"');
}

// The escaped text of a symbol for saving (no quoting), as a symbol; s itself when unchanged.
t_symbol *slash_symbol(t_symbol *s, const char *prefix) {
  const char *t = s ? s->s_name : "";
  char local[512];
  // One byte is held back for the terminator added below, so 511 characters fit.
  Sink o{local, sizeof local - 1};
  o.put(prefix);
  put_symbol(o, t, false);
  // Escaping only adds characters, so with no prefix an equal length proves that nothing was
  // escaped, and no new symbol is needed.
  if (!*prefix && s && o.n == std::strlen(t)) return s;
  if (o.n < sizeof local) {
    local[o.n] = 0;
    return gensym(local);
  }
  char *big = static_cast<char *>(sysmem_newptr(o.n + 1));
  if (!big) return s;
  // Second pass over the same text with the exact size counted by the first, so nothing is cut
  // this time.
  Sink o2{big, o.n};
  o2.put(prefix);
  put_symbol(o2, t, false);
  big[o.n] = 0;
  t_symbol *r = gensym(big);
  sysmem_freeptr(big);
  return r;
}

}  // namespace

// Trims a "%f" text in place (zeros eaten), then the display correction.
void binbuf_formatfloat(double v, char *out, t_ptr_size size) {
  if (!out || size == 0) return;
  // Six decimals, of which trailing zeros go but the point stays: 1.5 gives "1.5" and 2 gives
  // "2.", which still reads as a float and not as an integer.
  std::snprintf(out, size, "%f", v);
  char *dot = std::strchr(out, '.');
  // Infinity and not-a-number are printed without a point and are left as they are.
  if (!dot) return;
  char *end = out + std::strlen(out);
  while (end > dot + 1 && end[-1] == '0') --end;
  *end = 0;
  if (!g_yol_floatcorrect) return;
  const double ip = std::trunc(v);  // the integer part, without overflow for any value
  // Values between -2 and 2 keep their decimals, so 0.999999 is not turned into 1.
  if (ip == -1.0 || ip == 0.0 || ip == 1.0) return;
  if (dot == out || dot[-1] < '0' || dot[-1] > '9') return;
  // At least five decimals must be left after trimming. Shorter fractions are taken as meant, and
  // the tests below may then read f[0] to f[3] without leaving the digits.
  if (end - (dot + 1) < 5) return;
  char *f = dot + 1;
  // Nines in the second and third place carry into the first: 5.399999 becomes "5.4". With a nine
  // in the first place too, the carry reaches the integer part, so 2.999999 is printed anew as
  // "3." and -2.999999 as "-3.".
  if (f[1] == '9' && f[2] == '9') {
    if (f[0] == '9') {
      std::snprintf(out, size, "%.0f.", ip < 0 ? ip - 1.0 : ip + 1.0);
    } else {
      ++f[0];
      f[1] = 0;
    }
  } else if (f[2] == '9' && (f[3] == '8' || f[3] == '9')) {
    // 5.129999 becomes "5.13". f[1] cannot be 9 here, because the branch above has taken that
    // case, so the increment stays a digit.
    ++f[1];
    f[2] = 0;
  } else if ((f[2] == '0' && f[3] == '0') || (f[1] == '0' && f[2] == '0')) {
    // Zeros cut the text at the last digit before them: 5.120001 becomes "5.12", 5.300001 becomes
    // "5.3" and 5.000001 becomes "5.".
    if (f[1] != '0' && f[2] == '0' && f[3] == '0')
      f[2] = 0;
    else if (f[0] != '0')
      f[1] = 0;
    else
      f[0] = 0;
  }
}

// Answers the full length of the text, which can be more than size; only the first size bytes are
// stored, with no terminator. A null out just measures. binbuf_totext relies on this to try a
// local buffer first and repeat with an exact one.
t_ptr_size binbuf_atomtext(const t_atom *a, char *out, t_ptr_size size) {
  Sink o{out, out ? size : 0};
  // The longest "%f" text, for the largest double, has 309 digits before the point plus sign,
  // point and six decimals, which fits.
  char num[400];
  if (!a) return 0;
  switch (a->a_type) {
    case A_LONG: {
      // "%ld" without the formatter: digits backwards into the end of num.
      const t_atom_long v = a->a_w.w_long;
      // Negated as unsigned, because the most negative value has no positive counterpart in its
      // signed type.
      unsigned long long u = v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
      char *e = num + sizeof num - 1;
      *e = 0;
      // A do loop, so that 0 still yields one digit.
      do {
        *--e = static_cast<char>('0' + u % 10);
        u /= 10;
      } while (u);
      if (v < 0) *--e = '-';
      o.put(e);
      break;
    }
    case A_FLOAT:
      binbuf_formatfloat(static_cast<double>(a->a_w.w_float), num, sizeof num);
      o.put(num);
      break;
    case A_SYM: put_symbol(o, a->a_w.w_sym ? a->a_w.w_sym->s_name : "", true); break;
    case A_OBJ: {
      t_symbol *cn = a->a_w.w_obj ? object_classname(a->a_w.w_obj) : nullptr;
      o.putc('(');
      o.put(cn ? cn->s_name : "");
      o.putc(')');
      break;
    }
    // The carriage return starts a new line after each message; binbuf_writefiletype has the line
    // breaks converted when it writes the text to a file.
    case A_SEMI: o.put(";\r"); break;
    case A_COMMA: o.putc(','); break;
    case A_DOLLAR:
      std::snprintf(num, sizeof num, "$%ld", static_cast<long>(a->a_w.w_long));
      o.put(num);
      break;
    case A_DOLLSYM:
      o.putc('$');
      put_symbol(o, a->a_w.w_sym ? a->a_w.w_sym->s_name : "", false, true);
      break;
    default: o.put("???"); break;
  }
  return o.n;
}

// Turns an atom into the form used in a saved box line: numbers are copied, while separators and
// dollar arguments become symbols holding their text, so A_DOLLAR 1 gives the symbol "$1". Answers
// false and leaves out untouched for other types, such as objects.
bool binbuf_saveatom(const t_atom *in, t_atom *out) {
  char num[32];
  switch (in->a_type) {
    case A_LONG:
    case A_FLOAT: *out = *in; return true;
    case A_SYM: atom_setsym(out, slash_symbol(in->a_w.w_sym, "")); return true;
    case A_SEMI: atom_setsym(out, gensym(";")); return true;
    case A_COMMA: atom_setsym(out, gensym(",")); return true;
    case A_DOLLAR:
      std::snprintf(num, sizeof num, "$%ld", static_cast<long>(in->a_w.w_long));
      atom_setsym(out, gensym(num));
      return true;
    case A_DOLLSYM: atom_setsym(out, slash_symbol(in->a_w.w_sym, "$")); return true;
    default: return false;
  }
}

YOL_BEGIN_C

void *binbuf_new(void) {
  std::call_once(s_binbuf_once, build_class);
  if (!s_binbuf_ident) return nullptr;
  t_binbuf *b = static_cast<t_binbuf *>(newobject(s_binbuf_ident));
  if (!b) return nullptr;
  // Cleared memory matters here: the first byte is the end mark of an empty type list.
  b->b_store = sysmem_newhandleclear(kInitialOffset);
  if (!b->b_store) {
    freeobject(reinterpret_cast<t_object *>(b));
    return nullptr;
  }
  b->b_valueoffset = kInitialOffset;
  b->b_count = 0;
  b->b_end = kInitialOffset;
  return b;
}

void binbuf_free(t_binbuf *b) {
  // The store pointer may be null, as when binbuf_new could not allocate it, and it is set to null
  // after freeing so that a second call does nothing.
  if (b && b->b_store) {
    sysmem_freehandle(b->b_store);
    b->b_store = nullptr;
  }
}

void binbuf_clear(t_binbuf *b) {
  if (!b || !b->b_store) return;
  // Gives the memory back as well; binbuf_zero resets the same fields but keeps the block at its
  // present size.
  sysmem_resizehandle(b->b_store, kInitialOffset);
  (*b->b_store)[0] = 0;
  b->b_count = 0;
  b->b_valueoffset = kInitialOffset;
  b->b_end = kInitialOffset;
}

void binbuf_zero(t_binbuf *b) {
  if (!b || !b->b_store) return;
  (*b->b_store)[0] = 0;
  b->b_count = 0;
  b->b_valueoffset = kInitialOffset;
  b->b_end = kInitialOffset;
}

t_atom_long binbuf_countatoms(t_binbuf *b) { return b ? b->b_count : 0; }

// Appends n atoms to the store. A nonzero extra leaves spare room for type bytes, so that later
// appends need not move the values each time. A nonzero keep leaves a handle that is already large
// enough as it is, where zero resizes it to the exact new end. Answers 0, also when there is
// nothing to add, or -1 when the store cannot grow.
t_atom_long binbuf_insq(t_binbuf *b, t_atom_long n, const t_atom *atoms, t_atom_long extra, t_atom_long keep) {
  if (!b || !b->b_store || n <= 0 || !atoms) return 0;
  t_ptr_size add = 0;
  for (t_atom_long i = 0; i < n; ++i) add += value_size(static_cast<signed char>(atoms[i].a_type));
  // Room for all type bytes and the end mark, rounded up to a multiple of 4. Five atoms in an
  // empty store need (0+5+1+3) cut to 8, so the values move from offset 4 to 8. With extra, about
  // a quarter is added: 100 atoms need 104, and 24 more make it 128.
  t_ptr_size need = (static_cast<t_ptr_size>(b->b_count + n + 1) + 3) & ~static_cast<t_ptr_size>(3);
  t_ptr_size oldoff = static_cast<t_ptr_size>(b->b_valueoffset);
  t_ptr_size newoff = oldoff;
  if (oldoff < need) newoff = need + (extra ? ((need >> 2) & ~static_cast<t_ptr_size>(3)) : 0);
  t_ptr_size shift = newoff - oldoff;
  t_ptr_size oldend = static_cast<t_ptr_size>(b->b_end);
  t_ptr_size newend = oldend + add + shift;
  // Nothing has been moved or counted yet, so on failure the binbuf still describes its old
  // contents.
  if (newend > 0x7fffffff ||
      ((!keep || sysmem_handlesize(b->b_store) < newend) && sysmem_resizehandle(b->b_store, newend) != YOL_ERR_NONE)) {
    object_warn(nullptr, "couldn't grow binbuf to %ld", static_cast<long>(newend));
    g_binbuf_error = 1;
    return -1;
  }
  // Read after the resize, which may have moved the block.
  char *p = *b->b_store;
  // The values move before the new type bytes are written, because those may land where the first
  // values used to be. Offsets handed out by binbuf_getatom count from b_valueoffset and so stay
  // valid.
  if (shift) std::memmove(p + newoff, p + oldoff, oldend - oldoff);
  char *w = p + oldend + shift;
  for (t_atom_long i = 0; i < n; ++i) {
    p[b->b_count + i] = static_cast<char>(atoms[i].a_type);
    w += put_value(w, atoms + i);
  }
  b->b_count += n;
  p[b->b_count] = 0;
  b->b_valueoffset = static_cast<t_atom_long>(newoff);
  b->b_end = static_cast<t_atom_long>(newend);
  return 0;
}

void binbuf_set(t_binbuf *b, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (!b) return;
  binbuf_clear(b);
  if (argc <= 0 || !argv) return;
  // Changes the caller's argv; a caller that needs its atoms again must pass a copy. binbuf_append
  // does the same.
  convert_for_set(argc, argv);
  binbuf_insq(b, argc, argv, 0, 0);
}

void binbuf_append(t_binbuf *b, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (!b || argc <= 0 || !argv) return;
  convert_for_set(argc, argv);
  binbuf_insq(b, argc, argv, 1, 0);
}

// Adds one whole message: the atoms and then a semicolon. Only "#" arguments are converted, so a
// symbol such as "$1" or ";" goes in as a symbol. A message that is too long is cut with a warning
// and still closed.
void binbuf_insert(t_binbuf *b, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (!b || argc < 1 || !argv) return;
  if (argc > BINBUF_MAXATOMS) {
    object_warn(nullptr, "message too long");
    argc = BINBUF_MAXATOMS;
  }
  convert_pounds(argc, argv);
  // Without the atoms no semicolon is added either, so a failure does not leave an empty message
  // behind.
  if (binbuf_insq(b, argc, argv, 0, 0) != 0) return;
  t_atom semi;
  semi.a_type = A_SEMI;
  semi.a_w.w_long = 0;
  binbuf_insq(b, 1, &semi, 0, 0);
}

// Each l, f, o or s in fmt takes one argument and other characters are skipped. The arguments must
// have exactly the types read below: a plain int passed for l, for instance, has to be cast to
// t_atom_long.
void binbuf_valistinsert(t_binbuf *b, const char *fmt, va_list args) {
  enum { kMax = 33 };
  if (!b || !fmt) return;
  t_atom av[kMax];
  t_atom_long n = 0;
  for (const char *p = fmt; *p; ++p) {
    if (*p != 'l' && *p != 'f' && *p != 'o' && *p != 's') continue;
    if (n == kMax) {
      object_error(nullptr, "binbuf_vinsert: too many atoms (at most %d)", kMax);
      // Nothing is inserted when there are more than 33 atoms, since the insertion happens after
      // the whole format has been read.
      return;
    }
    switch (*p) {
      case 'l': atom_setlong(av + n, va_arg(args, t_atom_long)); break;
      case 'f': atom_setfloat(av + n, va_arg(args, double)); break;
      case 'o': atom_setobj(av + n, va_arg(args, void *)); break;
      default: atom_setsym(av + n, va_arg(args, t_symbol *)); break;
    }
    ++n;
  }
  binbuf_insert(b, nullptr, n, av);
}

void binbuf_vinsert(t_binbuf *b, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  binbuf_valistinsert(b, fmt, ap);
  va_end(ap);
}

// Goes through binbuf_append, so a symbol ";" or "$1" is stored as a separator or a dollar
// argument. No semicolon follows.
void binbuf_addsym(t_binbuf *b, t_symbol *s) {
  t_atom a;
  atom_setsym(&a, s);
  binbuf_append(b, nullptr, 1, &a);
}

void binbuf_version(t_binbuf *b) { binbuf_vinsert(b, "ss", gensym("yol"), gensym("v2")); }

// Shared by binbuf_text, which replaces the contents, and binbuf_addtext, which adds to them.
// Empty text counts as success. Answers 1 for a null binbuf or when memory runs out.
static t_atom_long parse_text(t_binbuf *b, char **text, t_atom_long length, bool add) {
  if (!b) return 1;
  if (!add) binbuf_clear(b);
  g_binbuf_error = 0;
  if (!text || !*text || length <= 0) return 0;
  const char *src = *text;
  char *converted = nullptr;
  t_ptr_size len = static_cast<t_ptr_size>(length);
  // Text that is not valid UTF-8 is taken as Mac Roman and converted.
  if (!charset_isvalidutf8(src, length, nullptr)) {
    t_atom_long outlen = 0;
    converted = charset_macromantoutf8(src, length, &outlen);
    if (!converted) return 0;
    // Curly single quotes (E2 80 98 / E2 80 99) become double quotes.
    t_ptr_size j = 0;
    // Works in place: three bytes shrink to one, so j does not overtake i and no unread byte is
    // overwritten.
    for (t_ptr_size i = 0; i < static_cast<t_ptr_size>(outlen); ++i) {
      if (i + 2 < static_cast<t_ptr_size>(outlen) && static_cast<unsigned char>(converted[i]) == 0xE2 &&
          static_cast<unsigned char>(converted[i + 1]) == 0x80 &&
          (static_cast<unsigned char>(converted[i + 2]) == 0x98 || static_cast<unsigned char>(converted[i + 2]) == 0x99)) {
        converted[j++] = '"';
        i += 2;
      } else {
        converted[j++] = converted[i];
      }
    }
    src = converted;
    len = j;
  }
  static thread_local char token[ATOM_TOKEN_SIZE];
  t_atom *batch = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * BINBUF_MAXATOMS));
  t_atom_long result = 0;
  if (!batch) {
    result = 1;
  } else {
    t_ptr_size pos = 0;
    for (;;) {
      // pos carries the place in the text from one batch to the next, so text of any length is
      // read in pieces of at most BINBUF_MAXATOMS atoms. A full batch may have stopped in
      // mid-text, which is why only a short one ends the loop.
      const t_atom_long n = readatoms_bounded(token, sizeof token, src, &pos, len, batch, BINBUF_MAXATOMS);
      if (add)
        for (t_atom_long i = 0; i < n; ++i) {
          // Added text keeps its separators as the plain symbols ";" and ",", where binbuf_text
          // stores them as A_SEMI and A_COMMA.
          if (batch[i].a_type == A_SEMI)
            atom_setsym(batch + i, gensym(";"));
          else if (batch[i].a_type == A_COMMA)
            atom_setsym(batch + i, gensym(","));
        }
      if (n > 0 && binbuf_insq(b, n, batch, 1, 1) != 0) {
        // A failure empties the binbuf, including what it held before binbuf_addtext was called.
        binbuf_clear(b);
        result = 1;
        break;
      }
      if (n < BINBUF_MAXATOMS) break;  // the text ends here
    }
    sysmem_freeptr(batch);
  }
  if (converted) sysmem_freeptr(converted);
  return result;
}

t_atom_long binbuf_text(t_binbuf *b, char **text, t_atom_long length) { return parse_text(b, text, length, false); }
t_atom_long binbuf_addtext(t_binbuf *b, char **text, t_atom_long length) { return parse_text(b, text, length, true); }

// index and offset form one cursor: the atom's number and the byte offset of its value from
// b_valueoffset. Start both at 0 and hand them back unchanged, because a value can be found only
// by stepping over those before it. A semicolon moves index by one and offset by nothing. At the
// end the answer is 1, the atom is A_NOTHING and the cursor stays put.
t_atom_long binbuf_getatom(t_binbuf *b, t_atom_long *index, t_atom_long *offset, t_atom *a) {
  if (!a) return 1;
  a->a_type = A_NOTHING;
  a->a_w.w_long = 0;
  if (!b || !b->b_store || !index || !offset || *index < 0 || *index >= b->b_count) return 1;
  const char *p = *b->b_store;
  signed char t = static_cast<signed char>(p[*index]);
  // An offset that does not lead to a whole value entry inside the store reads nothing.
  if (t == 0 || *offset < 0 ||
      b->b_valueoffset + *offset + static_cast<t_atom_long>(value_size(t)) > b->b_end)
    return 1;
  const char *v = p + b->b_valueoffset + *offset;
  a->a_type = t;
  switch (t) {
    case A_LONG:
    case A_DOLLAR: {
      t_ptr_int x;
      std::memcpy(&x, v, sizeof x);
      a->a_w.w_long = static_cast<t_atom_long>(x);
      break;
    }
    case A_SYM:
    case A_DOLLSYM: std::memcpy(&a->a_w.w_sym, v, sizeof(void *)); break;
    case A_OBJ: std::memcpy(&a->a_w.w_obj, v, sizeof(void *)); break;
    case A_FLOAT: {
      double x;
      std::memcpy(&x, v, sizeof x);
      a->a_w.w_float = static_cast<t_atom_float>(x);
      break;
    }
    default: break;
  }
  *offset += static_cast<t_atom_long>(value_size(t));
  ++*index;
  return 0;
}

t_atom_long binbuf_getlong(t_binbuf *b, t_atom_long *index, t_atom_long *offset, t_atom_long *value) {
  t_atom a;
  // The cursor has already moved past the atom when its type turns out wrong, so a caller that
  // wants to try another type must keep the old index and offset. The same holds for
  // binbuf_getsemi.
  if (binbuf_getatom(b, index, offset, &a) != 0 || a.a_type != A_LONG) return 1;
  if (value) *value = a.a_w.w_long;
  return 0;
}

t_atom_long binbuf_getsemi(t_binbuf *b, t_atom_long *index, t_atom_long *offset) {
  t_atom a;
  return (binbuf_getatom(b, index, offset, &a) == 0 && a.a_type == A_SEMI) ? 0 : 1;
}

t_atom_long binbuf_firstatom(t_binbuf *b, t_atom *a) {
  t_atom_long i = 0, o = 0;
  return binbuf_getatom(b, &i, &o, a);
}

t_atom_long binbuf_issym(t_binbuf *b, t_symbol *s) {
  t_atom a;
  // Comparing pointers is enough, as gensym gives one symbol per name.
  return (b && binbuf_firstatom(b, &a) == 0 && a.a_type == A_SYM && a.a_w.w_sym == s) ? 1 : 0;
}

// Removes atoms from up to but not including to, and the value bytes vfrom up to vto that belong
// to them. The caller supplies both ranges, and they must match, as offsets read by binbuf_getatom
// before and after the atoms do; otherwise the remaining types and values no longer pair up.
void binbuf_delete(t_binbuf *b, t_atom_long from, t_atom_long to, t_atom_long vfrom, t_atom_long vto) {
  if (!b || !b->b_store || from < 0 || to <= from || to > b->b_count || vfrom < 0 || vto < vfrom ||
      b->b_valueoffset + vto > b->b_end)
    return;
  t_atom_long n = to - from;
  // The value area slides down by an even number of bytes. Removing 3 atoms shifts the type bytes
  // by 3 but the values by 2, leaving one more byte of padding.
  t_atom_long s = n & ~static_cast<t_atom_long>(1);
  char *p = *b->b_store;
  t_atom_long vo = b->b_valueoffset;
  t_atom_long end = b->b_end;
  // The type bytes after the gap, end mark included, must move first, because the values then
  // slide down over the place they came from.
  std::memmove(p + from, p + to, static_cast<size_t>(vo - to));
  std::memmove(p + vo - s, p + vo, static_cast<size_t>(end - vo));
  vo -= s;
  end -= s;
  // Closes the gap between the values kept before and after the removed ones.
  std::memmove(p + vo + vfrom, p + vo + vto, static_cast<size_t>(end - (vo + vto)));
  end -= vto - vfrom;
  if (end < kInitialOffset) end = kInitialOffset;
  b->b_valueoffset = vo;
  b->b_end = end;
  b->b_count -= n;
  sysmem_resizehandle(b->b_store, static_cast<t_ptr_size>(end));
  if (b->b_count == 0) (*b->b_store)[0] = 0;
}

t_atom_long binbuf_totext(t_binbuf *b, t_handle h, t_atom_long *length) {
  if (length) *length = 0;
  if (!h) return 1;
  // Allocated because its 32K buffer is large for a stack frame.
  Out *o = new (std::nothrow) Out;
  if (!o) return 1;
  o->h = h;
  t_atom_long index = 0, offset = 0;
  t_atom a;
  short prev = 0;
  char local[512];
  while (b && !o->failed && binbuf_getatom(b, &index, &offset, &a) == 0) {
    if (binbuf_blankbefore(prev, a.a_type)) o->putc(' ');
    prev = a.a_type;
    t_ptr_size n = binbuf_atomtext(&a, local, sizeof local);
    // The text carries no terminator, so one of exactly 512 bytes still fits.
    if (n <= sizeof local) {
      o->put(local, n);
    } else {
      char *big = static_cast<char *>(sysmem_newptr(n));
      if (!big) {
        o->failed = true;
        break;
      }
      binbuf_atomtext(&a, big, n);
      o->put(big, n);
      sysmem_freeptr(big);
    }
  }
  o->flush();
  // With no text at all flush did nothing, so the handle is emptied here; otherwise its earlier
  // contents would pass for the result.
  if (o->total == 0 && !o->failed && sysmem_resizehandle(h, 0) != YOL_ERR_NONE) o->failed = true;
  t_atom_long r = 0;
  if (o->failed) {
    sysmem_resizehandle(h, 1);
    r = 1;
  } else if (length) {
    *length = static_cast<t_atom_long>(o->total);
  }
  delete o;
  return r;
}

void *binbuf_eval(t_binbuf *b, t_atom_long argc, t_atom *argv, void *receiver) {
  static t_atom_long s_counter = 0;
  if (!b || !b->b_store) return nullptr;
  t_atom av[10];
  // Argument 0 is a number that goes up by one with each call, and arguments 1 to 9 come from
  // argv. Missing ones are 0 and those past nine are ignored: with two arguments, av[3] to av[9]
  // hold 0.
  atom_setlong(av, s_counter++);
  for (int i = 1; i < 10; ++i) {
    if (argv && i <= argc) av[i] = argv[i - 1];
    else atom_setlong(av + i, 0);
  }
  return eval(*b->b_store, static_cast<t_ptr_size>(b->b_valueoffset), 10, av, static_cast<t_object *>(receiver));
}

// Unlike binbuf_eval it hands argv on as it stands, without a counter in front or zeros behind,
// and holds the lockout while the text is evaluated. The earlier lockout state is put back, so
// calls can be nested.
void *binbuf_make(t_binbuf *b, t_atom_long argc, t_atom *argv, void *receiver) {
  if (!b || !b->b_store) return nullptr;
  short old = lockout_set(1);
  void *r = eval(*b->b_store, static_cast<t_ptr_size>(b->b_valueoffset), argc, argv, static_cast<t_object *>(receiver));
  lockout_set(old);
  return r;
}

void *binbuf_bang(t_binbuf *b) { return binbuf_eval(b, 0, nullptr, nullptr); }
void *binbuf_int(t_binbuf *b, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  return binbuf_eval(b, 1, &a, nullptr);
}
void *binbuf_float(t_binbuf *b, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  return binbuf_eval(b, 1, &a, nullptr);
}

void *binbuf_eval_dynamic(t_binbuf *b, t_atom_long argc, t_atom *argv, void *receiver, t_atom_long room) {
  static t_atom_long s_dyncounter = 0;
  if (!b || !b->b_store) return nullptr;
  // b_end counts at least one byte per stored atom, so this default exceeds the number of atoms in
  // the binbuf. room counts atoms, not bytes.
  if (room <= 0) room = b->b_end + 20;
  t_atom av[10];
  atom_setlong(av, s_dyncounter++);
  for (int i = 1; i < 10; ++i) {
    if (argv && i <= argc) av[i] = argv[i - 1];
    else atom_setlong(av + i, 0);
  }
  t_atom local[256];
  // Up to 256 atoms are evaluated in the stack buffer; more need an allocation, which is freed
  // once the evaluation returns.
  t_atom *buf = room <= 256 ? local : static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(room) * sizeof(t_atom)));
  if (!buf) return nullptr;
  void *r = eval_internal(*b->b_store, static_cast<t_ptr_size>(b->b_valueoffset), 10, av,
                          static_cast<t_object *>(receiver), buf, room);
  if (buf != local) sysmem_freeptr(buf);
  return r;
}

t_atom_long binbuf_chkload(t_binbuf *b) {
  return (binbuf_issym(b, gensym("yol")) || binbuf_issym(b, gensym("#N")) || binbuf_issym(b, gensym("new")) ||
          binbuf_issym(b, gensym("table")))
             ? 1
             : 0;
}

// Answers two flags added together: 1 when the first atom is the symbol "patcher" or "p", 2 when
// there is a semicolon or comma anywhere. "p 1;" gives 3. The second needs no values, so the type
// bytes are scanned directly.
t_atom_long binbuf_misc(t_binbuf *b) {
  if (!b || !b->b_store) return 0;
  t_atom_long r = (binbuf_issym(b, gensym("patcher")) || binbuf_issym(b, gensym("p"))) ? 1 : 0;
  const char *p = *b->b_store;
  for (t_atom_long i = 0; i < b->b_count; ++i)
    if (p[i] == A_SEMI || p[i] == A_COMMA) {
      r |= 2;
      break;
    }
  return r;
}


// ---- Saved box lines, tables as longs ----

t_atom *binbuf_newboxline(t_atom_long n, t_symbol *cls, t_atom_long a, t_atom_long b, t_atom_long c,
                          t_atom_long d, t_atom_long hidden, t_atom_long user, t_atom_long *head) {
  // The most the head can take: "#P", "hidden", "user", the class symbol and four numbers. A new
  // head atom needs this raised, or a full line runs past the allocation.
  enum { kHeadMax = 8 };
  auto *line = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * static_cast<t_ptr_size>(n + kHeadMax)));
  if (!line) return nullptr;
  t_atom_long k = 0;
  atom_setsym(line + k++, gensym("#P"));
  if (hidden) atom_setsym(line + k++, gensym("hidden"));
  if (user) atom_setsym(line + k++, gensym("user"));
  atom_setsym(line + k++, cls ? cls : gensym(""));
  atom_setlong(line + k++, a);
  atom_setlong(line + k++, b);
  atom_setlong(line + k++, c);
  atom_setlong(line + k++, d);
  *head = k;
  // The caller owns the line and frees it with sysmem_freeptr. *head is the next free place, 6
  // without flags and 8 with both; the n atoms from there on are not filled in yet.
  return line;
}

void binbuf_savebox(t_binbuf *src, t_binbuf *dst, t_symbol *cls, t_atom_long a, t_atom_long b,
                    t_atom_long c, t_atom_long d, t_atom_long hidden, t_atom_long user) {
  if (!dst) return;
  t_atom_long n = src ? src->b_count : 0;
  if (n > BINBUF_MAXATOMS) {
    object_warn(nullptr, "binbuf_savebox: buffer truncated");
    n = BINBUF_MAXATOMS;
  }
  t_atom_long k = 0;
  t_atom *line = binbuf_newboxline(n, cls, a, b, c, d, hidden, user, &k);
  if (!line) return;
  t_atom_long index = 0, offset = 0, taken = 0;
  t_atom at;
  // taken counts the atoms read and k the atoms written, so one that binbuf_saveatom refuses is
  // reported and leaves no hole in the line.
  while (taken < n && binbuf_getatom(src, &index, &offset, &at) == 0) {
    ++taken;
    if (binbuf_saveatom(&at, line + k))
      ++k;
    else
      bug("binbuf_dump");
  }
  // binbuf_insert adds the closing semicolon and copies the atoms into the store, so the line can
  // be freed right after.
  binbuf_insert(dst, nullptr, k, line);
  sysmem_freeptr(line);
}

t_atom_long binbuf_gethandle(t_binbuf *b, t_handle *h, t_atom_long *n, t_symbol *keyword) {
  if (!b || !b->b_store || !binbuf_issym(b, keyword)) return 1;
  const char *types = *b->b_store;
  t_atom_long longs = 0;
  while (1 + longs < b->b_count && types[1 + longs] == A_LONG) ++longs;
  // Only the unbroken run of integers after the keyword is taken. For "table 1 2 x 3" the result
  // is two values and this warning.
  if (1 + longs < b->b_count) object_warn(nullptr, "extra baggage after table");
  t_handle hh = sysmem_newhandle(static_cast<t_ptr_size>(longs) * sizeof(t_int32));
  if (!hh) {
    std::fputs("no space for table\n", stdout);
    return 1;
  }
  // The keyword is known to be a symbol, so the cursor can be placed by hand behind it: atom 1,
  // one word into the values.
  t_atom_long index = 1, offset = static_cast<t_atom_long>(EVAL_VALUE_WORD);  // past the keyword
  for (t_atom_long i = 0; i < longs; ++i) {
    t_atom_long v = 0;
    binbuf_getlong(b, &index, &offset, &v);
    // Each value is kept as 32 bits; binbuf_inshandle reads the same form back.
    const t_int32 w = static_cast<t_int32>(v);
    std::memcpy(*hh + static_cast<t_ptr_size>(i) * sizeof w, &w, sizeof w);
  }
  // On success the handle passes to the caller. With a null h it is freed, so a call can be made
  // just to count the values through n.
  if (h)
    *h = hh;
  else
    sysmem_freehandle(hh);
  if (n) *n = longs;
  return 0;
}

void binbuf_inshandle(t_binbuf *b, t_handle h, t_atom_long n) {
  enum { kRun = 128 };
  if (!b || !h || !*h || n <= 0) return;
  const t_atom_long words = static_cast<t_atom_long>(sysmem_handlesize(h) / sizeof(t_int32));
  if (n > words) n = words;  // never read past the handle
  t_atom run[kRun];
  // Adds in runs of 128 to save on resizing the store: 300 values go in as 128, 128 and 44. If a
  // run fails, those before it stay in the binbuf.
  for (t_atom_long done = 0; done < n;) {
    t_atom_long k = n - done < kRun ? n - done : kRun;
    for (t_atom_long i = 0; i < k; ++i) {
      t_int32 w;
      std::memcpy(&w, *h + static_cast<t_ptr_size>(done + i) * sizeof w, sizeof w);
      atom_setlong(run + i, w);
    }
    if (binbuf_insq(b, k, run, 0, 0) != 0) return;
    done += k;
  }
}

void *binbuf_loadeval(t_binbuf *b, t_atom_long argc, t_atom *argv, void *receiver) {
  if (!b || !b->b_store) return nullptr;
  t_handle h = nullptr;
  t_atom_long n = 0;
  if (binbuf_issym(b, gensym("table"))) {
    if (binbuf_gethandle(b, &h, &n, gensym("table")) != 0) return nullptr;
    // The table takes over the handle on success, so it is freed here only when no table was made.
    void *r = tabfromhandle(reinterpret_cast<t_atom_long **>(h), n);
    if (!r) sysmem_freehandle(h);  // no table took the handle
    return r;
  }
  // binbuf_loadresult takes a plain function pointer, which cannot capture, so the arguments
  // travel in this struct. It lives on the stack, which is enough because run is called before
  // binbuf_loadresult returns.
  struct Run {
    t_binbuf *b;
    t_atom_long argc;
    t_atom *argv;
    void *receiver;
  } run{b, argc, argv, receiver};
  return binbuf_loadresult(
      [](void *context) -> void * {
        const Run &r = *static_cast<Run *>(context);
        return eval(*r.b->b_store, static_cast<t_ptr_size>(r.b->b_valueoffset), r.argc, r.argv,
                    static_cast<t_object *>(r.receiver));
      },
      &run);
}

void *binbuf_loadresult(void *(*run)(void *context), void *context) {
  static t_symbol *const s_current = gensym("#P");
  // Whatever "#P" is bound to before the run belongs to an outer load and must survive, so the
  // cleanup below stops when it reaches it.
  t_object *const open_before = s_current->s_thing;
  // Cleared before the run, so that a result left from an earlier load cannot match at the end.
  g_yol_newest = nullptr;
  void *r = run(context);
  // A patcher the text opened and never closed belongs to no one: it goes, with what was built in it.
  bool unfinished = false;
  while (s_current->s_thing && s_current->s_thing != open_before) {
    t_object *p = s_current->s_thing;
    unfinished = true;
    freeobject(p);
    // If freeing the object did not change the binding, it is put back by hand; otherwise the loop
    // would free the same object again.
    if (s_current->s_thing == p) s_current->s_thing = open_before;
  }
  if (unfinished) {
    error("patcher text ends inside a patcher (no \"pop\" closes it)");
    return nullptr;
  }
  // A result counts only when it is also the newest object recorded during the run; anything else
  // the text evaluates to gives null.
  return r && r == g_yol_newest ? r : nullptr;
}

void *binbuf_fixfix(t_binbuf *b, t_atom_long x, t_atom_long y) {
  t_atom av[2];
  atom_setlong(av, x);
  atom_setlong(av + 1, y);
  return binbuf_eval(b, 2, av, nullptr);
}

// ---- Comparison, printing, copying ----

t_atom_long binbuf_subset(t_binbuf *a, t_binbuf *b) {
  // Looks for b's atoms as one unbroken run inside a: 1 2 3 contains 2 3 but not 1 3. An empty b
  // is not found in anything.
  if (!a || !b || !a->b_store || !b->b_store || b->b_count == 0 || b->b_count > a->b_count) return 0;
  // Walk both with getatom so every stored value is stepped over; compare from each start in a.
  t_atom_long ai = 0, ao = 0;
  for (t_atom_long start = 0; start + b->b_count <= a->b_count; ++start) {
    // Each try works on a copy of the cursor, so after a mismatch a's own cursor can move on by
    // just one atom.
    t_atom_long i = ai, o = ao, bi = 0, bo = 0;
    bool match = true;
    t_atom x, y;
    for (t_atom_long k = 0; k < b->b_count && match; ++k) {
      binbuf_getatom(a, &i, &o, &x);
      binbuf_getatom(b, &bi, &bo, &y);
      if (x.a_type != y.a_type) match = false;
      else if (x.a_type == A_LONG) match = x.a_w.w_long == y.a_w.w_long;
      else if (x.a_type == A_FLOAT) match = x.a_w.w_float == y.a_w.w_float;
      else if (x.a_type == A_SYM) match = x.a_w.w_sym == y.a_w.w_sym;
    }
    if (match) return 1;
    binbuf_getatom(a, &ai, &ao, &x);  // next start
  }
  return 0;
}

void binbuf_print(t_binbuf *b) {
  post("prbuf:");
  if (!b || !b->b_store) return;
  char line[POST_BUFFER_SIZE];
  char text[256];
  t_ptr_size used = 0;
  t_atom_long index = 0, offset = 0, inrow = 0;
  t_atom a;
  line[0] = 0;
  while (binbuf_getatom(b, &index, &offset, &a) == 0) {
    attostr_bounded(a.a_type, &a.a_w, text, sizeof text);
    int w = std::snprintf(line + used, sizeof line - used, "%s%s", inrow ? " " : "", text);
    // snprintf answers the length it wanted, not what it stored, so used is held at the terminator
    // when the line is full. The size passed next time is then at least 1 and does not wrap
    // around.
    if (w > 0) used += static_cast<t_ptr_size>(w) < sizeof line - used ? static_cast<t_ptr_size>(w) : sizeof line - used - 1;
    if (++inrow == 8) {
      post("%s", line);
      used = 0;
      inrow = 0;
      line[0] = 0;
    }
  }
  // Posts the last row when it holds fewer than eight atoms.
  if (inrow) post("%s", line);
}

// Copies atoms from a cursor as binbuf_getatom uses it, so index and offset must belong together.
// The new binbuf belongs to the caller.
t_binbuf *binbuf_copyfrom(t_binbuf *b, t_atom_long index, t_atom_long offset, t_atom_long dropped) {
  if (!b || !b->b_store || index < 0 || offset < 0) return nullptr;
  t_binbuf *r = static_cast<t_binbuf *>(binbuf_new());
  if (!r) return nullptr;
  // Bounds the number of atoms copied, not the last index: with 10 atoms, index 2 and dropped 3,
  // at most 7 are copied, atoms 2 to 8.
  t_atom_long limit = b->b_count - (dropped > 0 ? dropped : 0);
  enum { kRun = 256 };
  t_atom run[kRun];
  t_atom_long k = 0, taken = 0;
  t_atom a;
  while (taken < limit && binbuf_getatom(b, &index, &offset, &a) == 0) {
    run[k++] = a;
    ++taken;
    if (k == kRun) {
      if (binbuf_insq(r, k, run, 1, 1) != 0) break;
      k = 0;
    }
  }
  if (k) binbuf_insq(r, k, run, 1, 1);
  // The flag may be left from an earlier failure, so the count decides: a copy that holds every
  // atom taken is good whatever the flag says.
  if (g_binbuf_error && r->b_count != taken) {
    freeobject(reinterpret_cast<t_object *>(r));
    return nullptr;
  }
  return r;
}

// ---- Binary atom form ----
//
// The byte form itself (files/binfile_internal.h) is shared with the binary atom file's readers.

YOL_END_C

namespace {

// 0 for a binary atom form this system reads (header 2 or 3), 1 otherwise.
int bin_header_ok(const unsigned char *p, t_ptr_size size) {
  if (size < 4) return 1;
  // The header is little-endian, so the bytes 2, 0, 0, 0 read as 2 on any machine.
  const t_uint32 h = static_cast<t_uint32>(p[0]) | (static_cast<t_uint32>(p[1]) << 8) |
                     (static_cast<t_uint32>(p[2]) << 16) | (static_cast<t_uint32>(p[3]) << 24);
  return (h == 2 || h == 3) ? 0 : 1;
}

// Appends the atoms of the binary image in h (size bytes) to b; 0, or 1 when the store could not
// grow or the image ends inside an atom (posted).
t_atom_long bin_load(t_binbuf *b, t_handle h, t_ptr_size size) {
  t_toolfile *tf = toolfile_fromhandle(h, static_cast<t_atom_long>(size));
  if (!tf) return 1;
  if (bf_openfromtoolfile(tf, 1) != 0) {
    freeobject(reinterpret_cast<t_object *>(tf));
    return 1;
  }
  enum { kRun = 256 };
  t_atom run[kRun];
  t_atom_long k = 0, r = 0;
  t_atom a;
  g_binbuf_error = 0;
  while ((r = bf_getatom(&a)) == BF_ATOM) {
    run[k++] = a;
    if (k == kRun) {
      // Leaves r at BF_ATOM, which after the loop tells a store that could not grow from the end
      // of the image.
      if (binbuf_insq(b, k, run, 1, 1) != 0) break;
      k = 0;
    }
  }
  // Closed before r is examined, so each way out below leaves the reader closed. On failure the
  // runs already added stay in b, and both callers clear it.
  bf_closeread();
  if (r == BF_ATOM) return 1;  // the store could not grow
  if (r == BF_CUT) return 1;
  if (k && binbuf_insq(b, k, run, 1, 1) != 0) return 1;
  return 0;
}

// Writes b's atoms through the binary writer that bf_opentowrite or bf_writetohandle started.
void bin_putall(t_binbuf *b) {
  t_atom_long index = 0, offset = 0;
  t_atom a;
  while (binbuf_getatom(b, &index, &offset, &a) == 0) bf_putatom(&a);
}

}  // namespace

YOL_BEGIN_C

t_atom_long binbuf_newread(t_binbuf *b, const char *name, t_handle h, t_atom_long size) {
  if (!b) return 1;
  if (!name) name = "";
  // Cleared first, so after any failure the binbuf is empty and does not hold its old contents.
  binbuf_clear(b);
  t_ptr_size n = h && *h && size > 0 ? static_cast<t_ptr_size>(size) : 0;
  if (h && n > sysmem_handlesize(h)) n = sysmem_handlesize(h);  // never read past the handle
  const auto *p = n ? reinterpret_cast<const unsigned char *>(*h) : nullptr;
  if (!p || bin_header_ok(p, n) != 0 || bin_load(b, h, n) != 0) {
    binbuf_clear(b);
    error("%s: error reading file", name);
    return 1;
  }
  return 0;
}

t_atom_long binbuf_writetohandle(t_binbuf *b, t_handle h) {
  if (!b || !h) return 1;
  if (bf_writetohandle(h) != 0) return 1;
  bin_putall(b);
  // bin_putall reports nothing, so the result of closing is what tells whether the atoms were
  // written. It also has to run to end what bf_writetohandle started.
  return bf_closewrite() != 0 ? 1 : 0;
}

// ---- Files ----

namespace {
// Packs four letters with the first in the top byte: "TEXT" gives 0x54455854. The parameter type
// makes a literal of any other length fail to compile.
constexpr t_int32 fourcc(const char (&t)[5]) {
  return static_cast<t_int32>((static_cast<t_uint32>(static_cast<unsigned char>(t[0])) << 24) |
                              (static_cast<t_uint32>(static_cast<unsigned char>(t[1])) << 16) |
                              (static_cast<t_uint32>(static_cast<unsigned char>(t[2])) << 8) |
                              static_cast<t_uint32>(static_cast<unsigned char>(t[3])));
}
}  // namespace

// Answers 0 on success. A binary read gives -1 for an unknown header and 1 for other failures; a
// text read gives the file error itself, or 1 when memory runs out.
t_atom_long binbuf_read(t_binbuf *b, const char *name, short path, t_atom_long binary) {
  if (!b) return 1;
  if (!name) name = "";
  binbuf_clear(b);
  t_filehandle fh = nullptr;
  t_yol_err err = path_opensysfile(name, path, &fh, SYSFILE_READ_PERM);
  char **h = nullptr;
  if (!err) {
    err = sysfile_readtohandle(fh, &h);
    sysfile_close(fh);
  }
  if (binary) {
    const t_ptr_size size = h ? sysmem_handlesize(h) : 0;
    const auto *p = h ? reinterpret_cast<const unsigned char *>(*h) : nullptr;
    t_atom_long r = 0;
    if (err) {
      error("%s: error %d opening file", name, static_cast<int>(err));
      r = 1;
    } else if (size < 4) {
      // Checked before the branches below, which read the first four bytes. A missing handle
      // counts as size 0.
      error("%s: error %d reading file", name, static_cast<int>(SYSFILE_ERR_EOF));
      r = 1;
    } else if (p[3] == 1) {
      // The supported headers 2 and 3 have 0 in their fourth byte, so this test does not catch
      // them.
      error("%s: can't read old format files", name);
      r = 1;
    } else if (bin_header_ok(p, size) != 0) {
      error("%s: bad magic number", name);
      r = -1;
    } else if (bin_load(b, h, size) != 0) {
      binbuf_clear(b);
      r = 1;
    }
    // The handle is still owned here after bin_load, whether or not the load worked.
    if (h) sysmem_freehandle(h);
    return r;
  }
  if (err) {
    if (h) sysmem_freehandle(h);
    error("%s: can't load, error %d", name, static_cast<int>(err));
    return static_cast<t_atom_long>(err);
  }
  t_atom_long r = binbuf_text(b, h, static_cast<t_atom_long>(sysmem_handlesize(h)));
  sysmem_freehandle(h);
  if (r) {
    error("%s: can't load, out of memory", name);
    return 1;
  }
  return 0;
}

t_atom_long binbuf_write(t_binbuf *b, const char *name, short path, t_atom_long binary) {
  return binbuf_writefiletype(b, name, path, binary, binary ? fourcc("yolb") : fourcc("TEXT"));
}

// type applies to binary files; a text file gets the TEXT code whatever is passed.
t_atom_long binbuf_writefiletype(t_binbuf *b, const char *name, short path, t_atom_long binary, t_int32 type) {
  if (!name) name = "";
  if (!b) return 1;
  if (binary) {
    // Written under a temporary name that replaces the file when all went well.
    if (bf_opentowrite_type(name, path, type) != 0) return 1;
    bin_putall(b);
    const t_atom_long err = bf_closewrite();
    if (err) {
      error("%s: error %d writing file", name, static_cast<int>(err));
      return 1;
    }
    return 0;
  }
  // The whole text is built before the file is created, so running out of memory does not touch a
  // file already there.
  t_handle h = sysmem_newhandle(0);
  t_atom_long len = 0;
  if (!h || binbuf_totext(b, h, &len) != 0) {
    if (h) sysmem_freehandle(h);
    error("%s: out of memory before writing file", name);
    return 1;
  }
  t_filehandle fh = nullptr;
  t_yol_err err = path_createsysfile(name, path, fourcc("TEXT"), &fh);
  if (err) {
    sysmem_freehandle(h);
    error("%s: error %d creating file", name, static_cast<int>(err));
    return 1;
  }
  err = sysfile_writetextfile(fh, h, TEXT_LB_UNIX);
  // Closed before err is looked at, so the file does not stay open after a failed write. When both
  // calls fail, the write error is the one reported.
  t_yol_err cerr = sysfile_close(fh);
  sysmem_freehandle(h);
  if (err || cerr) {  // a file that was not written whole is never reported as saved
    error("%s: error %d writing file", name, static_cast<int>(err ? err : cerr));
    return 1;
  }
  return 0;
}

t_atom_long readtohandle(const char *name, short path, char ***h, t_atom_long *size) {
  if (!name) name = "";
  // Both results are set before anything can fail, so after an error the caller finds a null
  // handle and size 0.
  if (h) *h = nullptr;
  if (size) *size = 0;
  t_filehandle fh = nullptr;
  if (path_opensysfile(name, path, &fh, SYSFILE_READ_PERM) != 0) {
    error("%s: can't open", name);
    return 1;
  }
  t_handle text = sysmem_newhandle(0);
  if (!text) {
    sysfile_close(fh);
    ouchstring("Not enough memory to open %s", name);
    return 1;
  }
  t_yol_err err = sysfile_readtextfile(fh, text, 0, 0);
  sysfile_close(fh);
  if (err) {
    sysmem_freehandle(text);
    readerror(name);
    return 1;
  }
  if (size) *size = static_cast<t_atom_long>(sysmem_handlesize(text));
  // The text passes to the caller, who frees it with read_dispose. With a null h it is freed here,
  // and size still tells its length.
  if (h)
    *h = text;
  else
    sysmem_freehandle(text);
  return 0;
}

void read_dispose(t_handle h) {
  if (h) sysmem_freehandle(h);
}

YOL_END_C
