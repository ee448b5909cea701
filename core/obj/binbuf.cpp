// Binbufs: the compiled store, filling it from atoms and text, its text form, and evaluation.
#include "yol/ext_binbuf.h"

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

t_atom_long g_binbuf_error = 0;
t_atom_long g_yol_floatcorrect = 1;

namespace {

constexpr t_atom_long kInitialOffset = 4;
constexpr t_ptr_size kScratch = 32768;

t_messlist *s_binbuf_ident = nullptr;
std::once_flag s_binbuf_once;

void binbuf_classinit(t_atom_long) {
  c_new(gensym("binbuf"), yol_method(binbuf_free), static_cast<t_int16>(sizeof(t_binbuf)), 1, 1);
  addmess(yol_method(binbuf_set), "set", A_GIMME, 0);
  addmess(yol_method(binbuf_append), "append", A_GIMME, 0);
}

void build_class() {
  c_setup(nullptr, nullptr, 0, nullptr);
  binbuf_classinit(0);
  c_install(&s_binbuf_ident);
}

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
  const char *t = s->s_name;
  if (!std::strchr(t, '\\')) return s;
  size_t n = std::strlen(t);
  char local[256];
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
  t_handle h;
  char buf[kScratch];
  t_ptr_size used = 0;   // bytes in buf
  t_ptr_size total = 0;  // bytes already in h
  bool failed = false;

  void flush() {
    if (failed || used == 0) return;
    if (sysmem_resizehandle(h, total + used) != YOL_ERR_NONE) {
      failed = true;
      return;
    }
    std::memcpy(*h + total, buf, used);
    total += used;
    used = 0;
  }
  void put(const char *s, t_ptr_size n) {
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

// Escapes a symbol's text: "$" and a digit 1-9 get one backslash in front; otherwise ; , \ and "
// get a backslash each. With quote, a text with a blank goes between double quotes, where only
// backslashes and double quotes stay escaped.
void put_symbol(Out &o, const char *t, bool quote) {
  if (t[0] == '$' && digit19(t[1])) {
    o.putc('\\');
    o.put(t);
    return;
  }
  bool special = std::strpbrk(t, ";,\\\"") != nullptr;
  bool blank = quote && std::strchr(t, ' ') != nullptr;
  if (!special && !blank) {
    o.put(t);
    return;
  }
  if (blank) o.putc('"');
  for (const char *p = t; *p; ++p) {
    char c = *p;
    if (c == '\\' || c == '"' || (!blank && (c == ';' || c == ','))) o.putc('\\');
    o.putc(c);
  }
  if (blank) o.putc('"');
}

}  // namespace

// Trims a "%f" text in place (zeros eaten, display correction); see the float rules of the text form.
void binbuf_formatfloat(double v, char *out, t_ptr_size size) {
  std::snprintf(out, size, "%f", v);
  char *dot = std::strchr(out, '.');
  if (!dot) return;
  char *end = out + std::strlen(out);
  while (end > dot + 1 && end[-1] == '0') --end;
  *end = 0;
  if (!g_yol_floatcorrect) return;
  double tr = v < 0 ? -static_cast<double>(static_cast<long long>(-v)) : static_cast<double>(static_cast<long long>(v));
  if (tr == -1.0 || tr == 0.0 || tr == 1.0) return;
  if (dot == out || dot[-1] < '0' || dot[-1] > '9') return;
  if (end - (dot + 1) < 5) return;
  char *f = dot + 1;
  if (f[1] == '9' && f[2] == '9') {
    if (f[0] == '9') {
      long long ip = static_cast<long long>(tr) + (v < 0 ? -1 : 1);
      std::snprintf(out, size, "%lld.", ip);
    } else {
      ++f[0];
      f[1] = 0;
    }
  } else if (f[2] == '9' && (f[3] == '8' || f[3] == '9')) {
    ++f[1];
    f[2] = 0;
  } else if ((f[2] == '0' && f[3] == '0') || (f[1] == '0' && f[2] == '0')) {
    if (f[1] != '0' && f[2] == '0' && f[3] == '0')
      f[2] = 0;
    else if (f[0] != '0')
      f[1] = 0;
    else
      f[0] = 0;
  }
}

YOL_BEGIN_C

void *binbuf_new(void) {
  std::call_once(s_binbuf_once, build_class);
  if (!s_binbuf_ident) return nullptr;
  t_binbuf *b = static_cast<t_binbuf *>(newobject(s_binbuf_ident));
  if (!b) return nullptr;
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
  if (b && b->b_store) {
    sysmem_freehandle(b->b_store);
    b->b_store = nullptr;
  }
}

void binbuf_clear(t_binbuf *b) {
  if (!b || !b->b_store) return;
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

t_atom_long binbuf_insq(t_binbuf *b, t_atom_long n, const t_atom *atoms, t_atom_long extra, t_atom_long keep) {
  if (!b || !b->b_store || n <= 0 || !atoms) return 0;
  t_ptr_size add = 0;
  for (t_atom_long i = 0; i < n; ++i) add += value_size(static_cast<signed char>(atoms[i].a_type));
  t_ptr_size need = (static_cast<t_ptr_size>(b->b_count + n + 1) + 3) & ~static_cast<t_ptr_size>(3);
  t_ptr_size oldoff = static_cast<t_ptr_size>(b->b_valueoffset);
  t_ptr_size newoff = oldoff;
  if (oldoff < need) newoff = need + (extra ? ((need >> 2) & ~static_cast<t_ptr_size>(3)) : 0);
  t_ptr_size shift = newoff - oldoff;
  t_ptr_size oldend = static_cast<t_ptr_size>(b->b_end);
  t_ptr_size newend = oldend + add + shift;
  if (newend > 0x7fffffff ||
      ((!keep || sysmem_handlesize(b->b_store) < newend) && sysmem_resizehandle(b->b_store, newend) != YOL_ERR_NONE)) {
    object_warn(nullptr, "couldn't grow binbuf to %ld", static_cast<long>(newend));
    g_binbuf_error = 1;
    return -1;
  }
  char *p = *b->b_store;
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
  convert_for_set(argc, argv);
  binbuf_insq(b, argc, argv, 0, 0);
}

void binbuf_append(t_binbuf *b, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (!b || argc <= 0 || !argv) return;
  convert_for_set(argc, argv);
  binbuf_insq(b, argc, argv, 1, 0);
}

void binbuf_insert(t_binbuf *b, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (!b || argc < 1 || !argv) return;
  if (argc > BINBUF_MAXATOMS) {
    object_warn(nullptr, "message too long");
    argc = BINBUF_MAXATOMS;
  }
  convert_pounds(argc, argv);
  if (binbuf_insq(b, argc, argv, 0, 0) != 0) return;
  t_atom semi;
  semi.a_type = A_SEMI;
  semi.a_w.w_long = 0;
  binbuf_insq(b, 1, &semi, 0, 0);
}

void binbuf_valistinsert(t_binbuf *b, const char *fmt, va_list args) {
  enum { kMax = 33 };
  if (!b || !fmt) return;
  t_atom av[kMax];
  t_atom_long n = 0;
  for (const char *p = fmt; *p; ++p) {
    if (*p != 'l' && *p != 'f' && *p != 'o' && *p != 's') continue;
    if (n == kMax) {
      object_error(nullptr, "binbuf_vinsert: too many atoms (at most %d)", kMax);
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

void binbuf_addsym(t_binbuf *b, t_symbol *s) {
  t_atom a;
  atom_setsym(&a, s);
  binbuf_append(b, nullptr, 1, &a);
}

void binbuf_version(t_binbuf *b) { binbuf_vinsert(b, "ss", gensym("yol"), gensym("v2")); }

static t_atom_long parse_text(t_binbuf *b, char **text, t_atom_long length, bool add) {
  if (!b) return 1;
  if (!add) binbuf_clear(b);
  g_binbuf_error = 0;
  if (!text || !*text || length <= 0) return 0;
  const char *src = *text;
  char *converted = nullptr;
  t_ptr_size len = static_cast<t_ptr_size>(length);
  if (!charset_isvalidutf8(src, length, nullptr)) {
    t_atom_long outlen = 0;
    converted = charset_macromantoutf8(src, length, &outlen);
    if (!converted) return 0;
    // Curly single quotes (E2 80 98 / E2 80 99) become double quotes.
    t_ptr_size j = 0;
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
    t_atom_long n = 0;
    t_atom a;
    for (;;) {
      bool more = readatom_bounded(token, sizeof token, src, &pos, len, &a) != 0;
      if (more) {
        if (add && a.a_type == A_SEMI) atom_setsym(&a, gensym(";"));
        else if (add && a.a_type == A_COMMA) atom_setsym(&a, gensym(","));
        batch[n++] = a;
      }
      if (n == BINBUF_MAXATOMS || (!more && n > 0)) {
        if (binbuf_insq(b, n, batch, 1, 1) != 0) {
          binbuf_clear(b);
          result = 1;
          break;
        }
        n = 0;
      }
      if (!more) break;
    }
    sysmem_freeptr(batch);
  }
  if (converted) sysmem_freeptr(converted);
  return result;
}

t_atom_long binbuf_text(t_binbuf *b, char **text, t_atom_long length) { return parse_text(b, text, length, false); }
t_atom_long binbuf_addtext(t_binbuf *b, char **text, t_atom_long length) { return parse_text(b, text, length, true); }

t_atom_long binbuf_getatom(t_binbuf *b, t_atom_long *index, t_atom_long *offset, t_atom *a) {
  if (!a) return 1;
  a->a_type = A_NOTHING;
  a->a_w.w_long = 0;
  if (!b || !b->b_store || !index || !offset || *index < 0 || *index >= b->b_count) return 1;
  const char *p = *b->b_store;
  signed char t = static_cast<signed char>(p[*index]);
  if (t == 0) return 1;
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
  return (b && binbuf_firstatom(b, &a) == 0 && a.a_type == A_SYM && a.a_w.w_sym == s) ? 1 : 0;
}

void binbuf_delete(t_binbuf *b, t_atom_long from, t_atom_long to, t_atom_long vfrom, t_atom_long vto) {
  if (!b || !b->b_store || from < 0 || to <= from || to > b->b_count || vfrom < 0 || vto < vfrom ||
      b->b_valueoffset + vto > b->b_end)
    return;
  t_atom_long n = to - from;
  t_atom_long s = n & ~static_cast<t_atom_long>(1);
  char *p = *b->b_store;
  t_atom_long vo = b->b_valueoffset;
  t_atom_long end = b->b_end;
  std::memmove(p + from, p + to, static_cast<size_t>(vo - to));
  std::memmove(p + vo - s, p + vo, static_cast<size_t>(end - vo));
  vo -= s;
  end -= s;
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
  Out *o = new (std::nothrow) Out;
  if (!o) return 1;
  o->h = h;
  t_atom_long index = 0, offset = 0;
  t_atom a;
  bool first = true, aftersemi = false;
  char num[400];
  while (b && binbuf_getatom(b, &index, &offset, &a) == 0) {
    if (!first && !aftersemi && a.a_type != A_SEMI && a.a_type != A_COMMA) o->putc(' ');
    first = false;
    aftersemi = false;
    switch (a.a_type) {
      case A_LONG:
        std::snprintf(num, sizeof num, "%ld", static_cast<long>(a.a_w.w_long));
        o->put(num);
        break;
      case A_FLOAT:
        binbuf_formatfloat(a.a_w.w_float, num, sizeof num);
        o->put(num);
        break;
      case A_SYM: put_symbol(*o, a.a_w.w_sym ? a.a_w.w_sym->s_name : "", true); break;
      case A_OBJ: {
        t_symbol *cn = a.a_w.w_obj ? object_classname(a.a_w.w_obj) : nullptr;
        o->putc('(');
        o->put(cn ? cn->s_name : "");
        o->putc(')');
        break;
      }
      case A_SEMI:
        o->put(";\r");
        aftersemi = true;
        break;
      case A_COMMA: o->putc(','); break;
      case A_DOLLAR:
        std::snprintf(num, sizeof num, "$%ld", static_cast<long>(a.a_w.w_long));
        o->put(num);
        break;
      case A_DOLLSYM:
        o->putc('$');
        put_symbol(*o, a.a_w.w_sym ? a.a_w.w_sym->s_name : "", false);
        break;
      default: o->put("???"); break;
    }
  }
  o->flush();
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
  atom_setlong(av, s_counter++);
  for (int i = 1; i < 10; ++i) {
    if (argv && i <= argc) av[i] = argv[i - 1];
    else atom_setlong(av + i, 0);
  }
  return eval(*b->b_store, static_cast<t_ptr_size>(b->b_valueoffset), 10, av, static_cast<t_object *>(receiver));
}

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
  if (room <= 0) room = b->b_end + 20;
  t_atom av[10];
  atom_setlong(av, s_dyncounter++);
  for (int i = 1; i < 10; ++i) {
    if (argv && i <= argc) av[i] = argv[i - 1];
    else atom_setlong(av + i, 0);
  }
  t_atom local[256];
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


YOL_END_C
