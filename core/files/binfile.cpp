// The binary atom file: the writer with its symbol numbering, the readers and the fast load.
#include <cstdio>
#include <cstring>

#include "files/binfile_internal.h"
#include "files/sysfile_internal.h"
#include "obj/binbuf_internal.h"
#include "obj/mess_internal.h"
#include "obj/symtab_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_atombuf.h"
#include "yol/ext_charset.h"
#include "yol/ext_errorsub.h"
#include "yol/ext_obj.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

t_int16 g_yol_no_unlock = 0;

namespace {

constexpr int kChains = 1024;
constexpr t_int32 kTypeBinary = 0x796f6c62;  // 'yolb'
constexpr t_int32 kTypeText = 0x54455854;    // 'TEXT'

struct SymEntry {
  t_symbol *sym;
  SymEntry *next;
  t_atom_long number;
};

struct Writer {
  t_toolfile *tf = nullptr;
  t_atom_long binary = 0;
  SymEntry **chains = nullptr;
  t_atom_long count = 0;
  char target[512] = {0};
  char written[512] = {0};
  short path = 0;
  t_int32 type = 0;
  bool writing = false;
} s_w;

struct Reader {
  t_toolfile *tf = nullptr;
  t_atom_long binary = 0;
  t_symbol **syms = nullptr;
  t_atom_long count = 0;
  t_atom_long capacity = 0;
} s_r;

t_atom_long s_tempcounter = 0;

void putc_(t_atom_long b) { toolfile_putc(s_w.tf, b); }

void write_number_bytes(t_atom_long value, int n) {
  const auto v = static_cast<t_uint32>(value);
  for (int i = 0; i < n; i++) putc_((v >> (8 * i)) & 0xFF);
}

void write_text(t_symbol *s) {
  const char *t = s && s->s_name ? s->s_name : "";
  toolfile_fwrite(s_w.tf, t, static_cast<t_atom_long>(std::strlen(t)) + 1);
}

t_atom_long chain_of(const char *text) {
  t_uint32 s1 = 0, s2 = 0;
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; p++) {
    s1 += *p;
    s2 += s1;
  }
  return static_cast<t_atom_long>(s2 % kChains);
}

void reader_reset() {
  if (s_r.syms) sysmem_freeptr(s_r.syms);
  s_r.syms = nullptr;
  s_r.count = s_r.capacity = 0;
}

bool reader_add(t_symbol *s) {
  if (s_r.count == s_r.capacity) {
    // The table doubles: a file of many symbols is read in time that grows with its size.
    if (s_r.capacity > 0x3fffffff) return false;
    const t_atom_long cap = s_r.capacity ? s_r.capacity * 2 : 1024;
    auto *grown = static_cast<t_symbol **>(sysmem_newptr(static_cast<t_ptr_size>(cap) * sizeof(t_symbol *)));
    if (!grown) return false;
    if (s_r.syms) {
      std::memcpy(grown, s_r.syms, static_cast<size_t>(s_r.count) * sizeof(t_symbol *));
      sysmem_freeptr(s_r.syms);
    }
    s_r.syms = grown;
    s_r.capacity = cap;
  }
  s_r.syms[s_r.count++] = s;
  return true;
}

// Reads n bytes of a number; false when the data ends first.
bool read_number(t_atom_long n, t_atom_long *out) {
  unsigned char b[4];
  if (toolfile_fread(s_r.tf, b, n) != n) return false;
  t_uint32 v = 0;
  for (t_atom_long i = 0; i < n; i++) v |= static_cast<t_uint32>(b[i]) << (8 * i);
  if (n == 1)
    *out = static_cast<t_atom_long>(v);
  else if (n == 2)
    *out = static_cast<t_int16>(v);
  else
    *out = static_cast<t_int32>(v);
  return true;
}

// Reads a NUL-terminated text; false when the data ends before the NUL.
// A symbol's name, as long as the symbol table keeps names (the writer writes the whole name): the
// bytes past that are left out, as the symbol table leaves them out.
bool read_text(t_symbol **out) {
  static char text[SYMTAB_MAX_NAME + 1];  // the reader's state is one for the program too
  size_t n = 0;
  for (;;) {
    const t_atom_long c = toolfile_getc(s_r.tf);
    if (c < 0) return false;
    if (c == 0) break;
    if (n < sizeof text - 1) text[n++] = static_cast<char>(c);
  }
  text[n] = 0;
  *out = gensym(text);
  return true;
}

t_atom_long cut() {
  error("binary file ends inside an atom");
  return BF_CUT;
}

t_atom_long header_of(const unsigned char *b) {
  return static_cast<t_atom_long>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<t_uint32>(b[3]) << 24));
}

}  // namespace

YOL_BEGIN_C

// ---- writing ----

static t_atom_long bf_opentowrite_mode(const char *name, short path, t_atom_long binary, t_int32 type);

t_atom_long bs_start(void) {
  bs_quit(0);
  s_w.chains = static_cast<SymEntry **>(sysmem_newptrclear(kChains * static_cast<t_atom_long>(sizeof(SymEntry *))));
  s_w.count = 0;
  return s_w.chains ? 0 : -1;
}

t_atom_long bs_index(t_symbol *s, t_atom_long *isnew) {
  if (isnew) *isnew = 0;
  if (!s_w.chains && bs_start()) return -1;
  const t_atom_long chain = chain_of(s && s->s_name ? s->s_name : "");
  for (SymEntry *e = s_w.chains[chain]; e; e = e->next)
    if (e->sym == s) return e->number;
  auto *e = static_cast<SymEntry *>(sysmem_newptr(sizeof(SymEntry)));
  if (!e) return -1;
  e->sym = s;
  e->number = s_w.count++;
  e->next = s_w.chains[chain];
  s_w.chains[chain] = e;
  if (isnew) *isnew = 1;
  return e->number;
}

t_atom_long bs_quit(t_atom_long err) {
  if (s_w.chains) {
    for (int i = 0; i < kChains; i++)
      for (SymEntry *e = s_w.chains[i]; e;) {
        SymEntry *next = e->next;
        sysmem_freeptr(e);
        e = next;
      }
    sysmem_freeptr(s_w.chains);
    s_w.chains = nullptr;
  }
  s_w.count = 0;
  return err;
}

t_atom_long bf_opentowrite(const char *name, short path, t_atom_long binary) {
  return binary ? bf_opentowrite_type(name, path, kTypeBinary) : bf_opentowrite_mode(name, path, 0, kTypeText);
}

t_atom_long bf_opentowrite_type(const char *name, short path, t_int32 type) {
  return bf_opentowrite_mode(name, path, 1, type);
}

static t_atom_long bf_opentowrite_mode(const char *name, short path, t_atom_long binary, t_int32 type) {
  if (!name) return 1;
  char flag = 0;
  const bool separators = path_namehasseparators(name, &flag) != 0;
  strncpy_zero(s_w.target, name, sizeof s_w.target);
  s_w.path = path;
  char temp[512];
  std::snprintf(temp, sizeof temp, "%s%ld", name, static_cast<long>(++s_tempcounter));
  if (separators || std::strlen(temp) > 31)
    strncpy_zero(s_w.written, name, sizeof s_w.written);
  else
    strncpy_zero(s_w.written, temp, sizeof s_w.written);
  path_setexistingfile(name, path);
  s_w.tf = toolfile_new(s_w.written, path, type);
  s_w.type = type;
  path_setexistingfile(nullptr, 0);
  if (!s_w.tf) {
    error("%s: error %d creating file", name, static_cast<int>(g_yol_file_error));
    return 1;
  }
  s_w.binary = binary;
  s_w.writing = true;
  if (!binary) {
    bug("bf_opentowrite");
    return 0;
  }
  write_number_bytes(BINFILE_HEADER, 4);
  bs_start();
  return 0;
}

t_atom_long bf_writetohandle(t_handle h) {
  s_w.tf = toolfile_tohandle(h);
  if (!s_w.tf) return 1;
  s_w.binary = 1;
  s_w.writing = true;
  s_w.target[0] = s_w.written[0] = 0;
  write_number_bytes(BINFILE_HEADER, 4);
  bs_start();
  return 0;
}

void bf_putlong(t_atom_long code, t_atom_long smallcode, t_atom_long v) {
  if (v >= 0 && v <= 15) {
    putc_((smallcode << 4) | v);
  } else if (v >= 16 && v <= 255) {
    putc_((code << 4) | 1);
    write_number_bytes(v, 1);
  } else if (v >= -32768 && v <= 32767) {
    putc_((code << 4) | 2);
    write_number_bytes(v, 2);
  } else {
    putc_((code << 4) | 4);
    write_number_bytes(v, 4);
  }
}

void bf_putatom(const t_atom *a) {
  if (!s_w.binary) {
    bug("no text yet");
    return;
  }
  if (!a || !s_w.tf) return;
  switch (a->a_type) {
    case A_LONG: bf_putlong(1, 5, a->a_w.w_long); break;
    case A_FLOAT: {
      putc_(0x24);
      t_uint32 bits;
      const float f = a->a_w.w_float;
      std::memcpy(&bits, &f, 4);
      write_number_bytes(static_cast<t_atom_long>(bits), 4);
      break;
    }
    case A_SYM:
    case A_DOLLSYM: {
      t_atom_long isnew = 0;
      const t_atom_long n = bs_index(a->a_w.w_sym, &isnew);
      if (a->a_type == A_SYM)
        bf_putlong(3, 7, n);
      else
        bf_putlong(13, 9, n);
      if (isnew) write_text(a->a_w.w_sym);
      break;
    }
    case A_SEMI: putc_(0xA0); break;
    case A_COMMA: putc_(0xB0); break;
    case A_DOLLAR: putc_(0xC0 | (a->a_w.w_long & 15)); break;
    default: bug("bf_putatom");
  }
}

t_atom_long bf_closewrite(void) {
  if (!s_w.tf) return bs_quit(0);
  t_atom_long err = toolfile_error(s_w.tf);
  const bool tofile = s_w.tf->t_file != nullptr;
  freeobject(reinterpret_cast<t_object *>(s_w.tf));
  s_w.tf = nullptr;
  s_w.writing = false;
  bs_quit(0);
  if (!err && tofile && std::strcmp(s_w.written, s_w.target) != 0) {
    err = path_overwritefile(s_w.written, s_w.path, s_w.target, s_w.type);
    if (!err) path_deletefile(s_w.written, s_w.path);
    g_yol_file_error = static_cast<t_int16>(err);
  }
  return err;
}

// ---- reading ----

static t_atom_long isnew_from(const unsigned char *b, t_atom_long *isnew) {
  if (isnew) *isnew = b[3] == 1 ? 0 : 1;
  return 0;
}

t_toolfile *bf_chktype(const char *name, short path, t_atom_long *isnew) {
  t_toolfile *tf = toolfile_new(name, path, 0);
  if (!tf) {
    error("%s: error %d opening file", name, static_cast<int>(g_yol_file_error));
    return nullptr;
  }
  unsigned char b[4];
  if (toolfile_fread(tf, b, 4) < 4) {
    error("%s: error %d reading file", name, -39);
    freeobject(reinterpret_cast<t_object *>(tf));
    return nullptr;
  }
  toolfile_seek(tf, 0);
  isnew_from(b, isnew);
  return tf;
}

t_atom_long bf_newformat(const char *name, short path, t_atom_long *isnew) {
  t_toolfile *tf = bf_chktype(name, path, isnew);
  if (!tf) return 1;
  freeobject(reinterpret_cast<t_object *>(tf));
  return 0;
}

t_atom_long bin_chktype(t_handle h, t_atom_long *isnew) {
  if (!h || sysmem_handlesize(h) < 4) return 1;
  return isnew_from(reinterpret_cast<unsigned char *>(*h), isnew);
}

t_atom_long bf_openfromtoolfile(t_toolfile *tf, t_atom_long binary) {
  unsigned char b[4];
  if (!tf || toolfile_fread(tf, b, 4) < 4) return 1;
  const t_atom_long header = header_of(b);
  if (toolfile_check(tf, static_cast<t_uint32>(header))) return 1;
  s_r.tf = tf;
  s_r.binary = binary;
  reader_reset();
  g_yol_no_unlock = header == BINFILE_HEADER_NOUNLOCK ? 1 : 0;
  return 0;
}

t_atom_long bf_opentoread(const char *name, short path, t_atom_long binary) {
  t_toolfile *tf = toolfile_new(name, path, 0);
  if (!tf) return 1;
  if (bf_openfromtoolfile(tf, binary)) {
    freeobject(reinterpret_cast<t_object *>(tf));
    return 1;
  }
  return 0;
}

t_atom_long bf_getlong(t_atom_long n) {
  if (n != 1 && n != 2 && n != 4) {
    error("bf_getlong: data size error %d", static_cast<int>(n));
    return 0;
  }
  t_atom_long v = 0;
  read_number(n, &v);
  return v;
}

t_symbol *bf_getsym(void) {
  t_symbol *s = gensym("");
  read_text(&s);
  return s;
}

t_atom_long bf_getatom(t_atom *a) {
  a->a_type = A_NOTHING;
  a->a_w.w_long = 0;
  if (!s_r.binary || !s_r.tf) {
    bug("no text yet");
    return BF_END;
  }
  const t_atom_long byte = toolfile_getc(s_r.tf);
  if (byte < 0) return BF_END;
  const t_atom_long c = byte >> 4, n = byte & 15;
  t_atom_long v = 0;
  switch (c) {
    case 1:
      if (n != 1 && n != 2 && n != 4) break;
      if (!read_number(n, &v)) return cut();
      atom_setlong(a, v);
      return BF_ATOM;
    case 5: atom_setlong(a, n); return BF_ATOM;
    case 2: {
      if (n != 4) error("unknown floating-point size");
      t_atom_long bits = 0;
      if (!read_number(4, &bits)) return cut();
      float f;
      const auto u = static_cast<t_uint32>(bits);
      std::memcpy(&f, &u, 4);
      atom_setfloat(a, f);
      return BF_ATOM;
    }
    case 3:
    case 7:
    case 13:
    case 9: {
      t_atom_long number = n;
      if (c == 3 || c == 13) {
        if (n != 1 && n != 2 && n != 4) break;
        if (!read_number(n, &number)) return cut();
      }
      t_symbol *s = nullptr;
      if (number == s_r.count) {
        if (!read_text(&s)) return cut();
        if (!reader_add(s)) return BF_END;
      } else if (number >= 0 && number < s_r.count) {
        s = s_r.syms[number];
      } else if (s_r.count > 0) {
        s = s_r.syms[0];
      } else {
        break;  // a bad byte
      }
      a->a_type = (c == 3 || c == 7) ? A_SYM : A_DOLLSYM;
      a->a_w.w_sym = s;
      return BF_ATOM;
    }
    case 10: a->a_type = A_SEMI; return BF_ATOM;
    case 11: a->a_type = A_COMMA; return BF_ATOM;
    case 12:
      a->a_type = A_DOLLAR;
      a->a_w.w_long = n;
      return BF_ATOM;
    default: break;
  }
  error("bad file byte %d", static_cast<int>(byte));
  a->a_type = A_NOTHING;
  return BF_END;
}

void bf_closeread(void) {
  if (s_r.tf) freeobject(reinterpret_cast<t_object *>(s_r.tf));
  s_r.tf = nullptr;
  reader_reset();
}

// Reads every atom of the open reader into a new block; null (posted) when the file is cut or
// memory runs out. The block doubles when full, so a large file is read in time that grows with its
// size (room for 2,048 more at each step made a few megabytes take minutes).
static t_atom *read_all(const char *name, t_atom_long *count) {
  t_ptr_size cap = 1024;
  t_atom_long n = 0;
  auto *atoms = static_cast<t_atom *>(sysmem_newptr(cap * sizeof(t_atom)));
  if (!atoms) {
    error("%s: can't read, out of memory", name);
    return nullptr;
  }
  for (;;) {
    t_atom a;
    const t_atom_long r = bf_getatom(&a);
    if (r == BF_CUT) {
      sysmem_freeptr(atoms);
      return nullptr;
    }
    if (r != BF_ATOM) break;
    if (a.a_type == A_SYM || a.a_type == A_DOLLSYM) {
      const char *t = a.a_w.w_sym->s_name;
      if (!charset_isvalidutf8(t, static_cast<t_atom_long>(std::strlen(t)), nullptr))
        a.a_w.w_sym = charset_macromantoutf8_sym(a.a_w.w_sym);
    }
    if (static_cast<t_ptr_size>(n) == cap) {
      cap *= 2;
      // A count past the kernel's long is refused as memory running out.
      auto *grown = cap <= 0x7fffffff ? static_cast<t_atom *>(sysmem_newptr(cap * sizeof(t_atom))) : nullptr;
      if (!grown) {
        error("%s: can't read, out of memory", name);
        sysmem_freeptr(atoms);
        return nullptr;
      }
      std::memcpy(grown, atoms, static_cast<size_t>(n) * sizeof(t_atom));
      sysmem_freeptr(atoms);
      atoms = grown;
    }
    atoms[n++] = a;
  }
  *count = n;
  return atoms;
}

// The atoms' messages evaluated as a patcher file's, as the text form's are (binbuf_loadresult):
// the object they loaded, or null.
static void *load_atoms(t_atom *atoms, t_atom_long n, t_atom_long argc, t_atom *argv) {
  struct Run {
    t_atom *atoms;
    t_atom_long n, argc;
    t_atom *argv;
  } run{atoms, n, argc, argv};
  return binbuf_loadresult(
      [](void *context) -> void * {
        const Run &r = *static_cast<Run *>(context);
        return aeval(r.n, r.atoms, r.argc, r.argv, nullptr);
      },
      &run);
}

static void *evaluate(t_atom *atoms, t_atom_long n, t_atom_long argc, t_atom *argv) {
  t_handle table = nullptr;
  t_atom_long size = 0;
  if (atombuf_gethandle(n, atoms, &table, &size, gensym("table")) == 0 && table) {
    void *r = tabfromhandle(reinterpret_cast<t_atom_long **>(table), size);
    if (!r) sysmem_freehandle(table);  // no table took the handle
    return r;
  }
  return load_atoms(atoms, n, argc, argv);
}

void *bf_fastload(const char *name, short path, t_atom_long binary, t_atom_long argc, t_atom *argv) {
  t_toolfile *tf = toolfile_new(name, path, 0);
  if (!tf) {
    error("%s: can't open, error %d", name, static_cast<int>(g_yol_file_error));
    return nullptr;
  }
  toolfile_burp(tf);
  unsigned char b[4];
  const bool whole = toolfile_fread(tf, b, 4) == 4;
  const t_atom_long header = whole ? header_of(b) : -1;
  if (header != BINFILE_HEADER && header != BINFILE_HEADER_NOUNLOCK) {
    toolfile_freedata(tf);
    freeobject(reinterpret_cast<t_object *>(tf));
    error("%s: can't open, bad header.", name);
    return nullptr;
  }
  s_r.tf = tf;
  s_r.binary = binary;
  reader_reset();
  if (!g_yol_no_unlock && header == BINFILE_HEADER_NOUNLOCK) g_yol_no_unlock = 1;
  t_atom_long n = 0;
  t_atom *atoms = read_all(name, &n);
  toolfile_freedata(tf);
  bf_closeread();
  if (!atoms) return nullptr;
  void *result = evaluate(atoms, n, argc, argv);
  sysmem_freeptr(atoms);
  return result;
}

void *bf_singlefast(t_handle h, t_atom_long size, t_atom_long argc, t_atom *argv) {
  t_toolfile *tf = toolfile_fromhandle(h, size);
  if (!tf) return nullptr;
  g_yol_no_unlock = 1;
  void *result = nullptr;
  if (bf_openfromtoolfile(tf, 1) == 0) {
    g_yol_no_unlock = 1;
    t_atom_long n = 0;
    t_atom *atoms = read_all("collective", &n);
    bf_closeread();
    tf = nullptr;
    if (atoms) {
      result = load_atoms(atoms, n, argc, argv);
      sysmem_freeptr(atoms);
    }
  }
  if (tf) freeobject(reinterpret_cast<t_object *>(tf));
  g_yol_no_unlock = 0;
  return result;
}

t_atom_long bf_makehandle(t_handle *h, t_atom_long *n, const char *name) {
  t_handle out = sysmem_newhandle(0);
  if (!out) return 1;
  t_atom_long count = 0;
  for (;;) {
    t_atom a;
    const t_atom_long r = bf_getatom(&a);
    if (r != BF_ATOM) break;
    if (a.a_type != A_LONG) {
      error("%s: bad item in file %s", name ? name : "", atom_string(&a));
      continue;
    }
    const t_ptr_size need = static_cast<t_ptr_size>(count + 1) * sizeof(t_int32);
    if (sysmem_handlesize(out) < need && sysmem_resizehandle(out, sysmem_handlesize(out) + 800)) {
      error("%s: not enough space for file", name ? name : "");
      sysmem_freehandle(out);
      return 1;
    }
    reinterpret_cast<t_int32 *>(*out)[count++] = a.a_w.w_long;
  }
  *h = out;
  *n = count;
  return 0;
}

YOL_END_C
