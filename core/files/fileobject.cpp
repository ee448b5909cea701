// The "obfile" class: a file as a kernel object, read and written through messages that answer
// atoms.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

#include "yol/ext_atom.h"
#include "yol/ext_atomarray.h"
#include "yol/ext_attr.h"
#include "yol/ext_class.h"
#include "yol/ext_filetype.h"
#include "yol/ext_fileobj.h"
#include "yol/ext_locate.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

// Wraps a file in an object whose messages read and write bytes, characters, text lines and
// numbers at the current position. obfile_init must run first: it fills the character table and
// registers the class that obfile_new needs. obfile_new takes a name, an access mode and file
// types, then calls obfile_open, which finds or creates the file and stores the handle. Reads go
// through read_up_to and writes through write_bytes, with numbers reordered on the way by the
// byteorder attribute. A message sent while no file is open gives no result or a count of 0 and is
// not an error.
t_class *s_obfile_class = nullptr;
t_symbol *s_chars[256];  // entry b: the symbol whose name is the single byte b (0: the empty symbol)

// Symbols are unique per name, so the settings below are compared by pointer against these. The
// initialiser list in syms must keep the order of these fields.
struct Syms {
  t_symbol *empty, *big, *little, *native, *dos, *mac, *unix_, *read, *write, *readwrite;
};
const Syms &syms() {
  // Built at the first call and not at program load, so that gensym is not run during static
  // initialisation.
  static const Syms k{gensym(""),    gensym("big"), gensym("little"), gensym("native"), gensym("dos"),
                      gensym("mac"), gensym("unix"), gensym("read"),  gensym("write"),  gensym("readwrite")};
  return k;
}

constexpr bool kMachineBig = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;
constexpr t_atom_long kDefaultLine = 512;

// Packs a name into four bytes, first character highest. "ab" becomes 'ab  ' with two spaces,
// "abcdef" is cut to 'abcd', and an empty or null symbol stands for 'TEXT'.
t_fourcc sym_to_code(t_symbol *s) {
  const char *n = s && s->s_name ? s->s_name : "";
  if (!*n) return YOL_FOURCC('T', 'E', 'X', 'T');
  unsigned char c[4] = {' ', ' ', ' ', ' '};
  for (int i = 0; i < 4 && n[i]; ++i) c[i] = static_cast<unsigned char>(n[i]);
  return (static_cast<t_fourcc>(c[0]) << 24) | (static_cast<t_fourcc>(c[1]) << 16) |
         (static_cast<t_fourcc>(c[2]) << 8) | c[3];
}

// The reverse of sym_to_code, except that padding stays: "ab" comes back as "ab  ". A zero byte
// ends the name early, so code 0 gives the empty symbol.
t_symbol *code_to_sym(t_fourcc code) {
  char s[5] = {static_cast<char>(code >> 24), static_cast<char>(code >> 16), static_cast<char>(code >> 8),
               static_cast<char>(code), 0};
  return gensym(s);
}

// Any setting other than big or little means the machine's own order. On a little-endian machine
// the int16 258 lies in memory as 02 01, and "big" makes the file hold 01 02.
bool must_swap(const t_obfile *x) {
  const Syms &k = syms();
  if (x->byteorder == k.big) return !kMachineBig;
  if (x->byteorder == k.little) return kMachineBig;
  return false;
}

void reverse(unsigned char *p, size_t n) {
  for (size_t i = 0; i < n / 2; ++i) {
    unsigned char t = p[i];
    p[i] = p[n - 1 - i];
    p[n - 1 - i] = t;
  }
}

// Bytes left between the position and the end of the file (a read never needs more).
t_atom_long remaining(t_obfile *x) {
  t_atom_long pos = 0, eof = 0;
  // A failed query counts as nothing left, so the read that asked ends up empty. Callers check
  // that the file is open before coming here.
  if (sysfile_getpos(x->file, &pos) != 0 || sysfile_geteof(x->file, &eof) != 0) return 0;
  return eof > pos ? eof - pos : 0;
}

// Reads up to want bytes from the position; the bytes read.
std::vector<unsigned char> read_up_to(t_obfile *x, t_atom_long want) {
  std::vector<unsigned char> buf;
  if (!x->file || want <= 0) return buf;
  t_atom_long left = remaining(x);
  // Clipping to what the file still holds comes before the resize, so a request for a billion
  // bytes from a small file allocates only the small amount.
  if (want > left) want = left;
  if (want <= 0) return buf;
  buf.resize(static_cast<size_t>(want));
  t_atom_long n = want;
  // An error code alone does not throw data away: bytes are kept as long as the count stays
  // positive.
  if (sysfile_read(x->file, &n, buf.data()) != 0 && n <= 0) n = 0;
  buf.resize(static_cast<size_t>(n < 0 ? 0 : n));
  return buf;
}

t_atom_long write_bytes(t_obfile *x, const void *p, size_t n) {
  if (!x->file || n == 0) return 0;
  t_atom_long count = static_cast<t_atom_long>(n);
  sysfile_write(x->file, &count, p);
  return count < 0 ? 0 : count;
}

void answer_array(t_atom *rv, const std::vector<t_atom> &atoms) {
  // Nothing to answer leaves rv as the caller set it, which is how a read at the end of the file
  // differs from one that got data.
  if (atoms.empty()) return;
  t_atomarray *a = atomarray_new(static_cast<t_atom_long>(atoms.size()), atoms.data());
  if (a) atom_setobj(rv, a);
}

t_atom_long count_arg(t_atom_long argc, t_atom *argv) { return argc > 0 && argv ? atom_getlong(argv) : 0; }

// One value of the given width in the file's byte order.
template <class T>
void put_value(const t_obfile *x, std::vector<unsigned char> &out, T v) {
  // The value goes through a byte array with memcpy because the swapped bytes may not form a valid
  // number, and because the buffer offers no alignment for T.
  unsigned char b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));
  if (must_swap(x)) reverse(b, sizeof(T));
  out.insert(out.end(), b, b + sizeof(T));
}

template <class T>
T get_value(const t_obfile *x, const unsigned char *p) {
  unsigned char b[sizeof(T)];
  std::memcpy(b, p, sizeof(T));
  if (must_swap(x)) reverse(b, sizeof(T));
  T v;
  std::memcpy(&v, b, sizeof(T));
  return v;
}

template <class T>
t_yol_err read_numbers(t_obfile *x, t_atom_long argc, t_atom *argv, t_atom *rv) {
  if (!x->file) return 0;
  t_atom_long n = count_arg(argc, argv);
  if (n <= 0) return 0;
  // Without this bound a huge count could overflow the multiplication by sizeof(T). With 10 bytes
  // left and int32, the cap is 10 / 4 + 1 = 3, the read is clipped from 12 bytes to 10, and 10 / 4
  // gives 2 atoms.
  t_atom_long cap = remaining(x) / static_cast<t_atom_long>(sizeof(T)) + 1;  // bound the request by the file
  if (n > cap) n = cap;
  std::vector<unsigned char> buf = read_up_to(x, n * static_cast<t_atom_long>(sizeof(T)));
  std::vector<t_atom> atoms(buf.size() / sizeof(T));
  for (size_t i = 0; i < atoms.size(); ++i) {
    T v = get_value<T>(x, buf.data() + i * sizeof(T));
    if constexpr (std::is_floating_point_v<T>)
      atom_setfloat(&atoms[i], static_cast<double>(v));
    else
      atom_setlong(&atoms[i], static_cast<t_atom_long>(v));
  }
  answer_array(rv, atoms);
  return 0;
}

// All values are packed first and written in one call. Integers are narrowed to T, so 70000 sent
// to writeint16 is stored as 4464. The answer counts whole values, not bytes, and is 0 when no
// file is open.
template <class T>
t_yol_err write_numbers(t_obfile *x, t_atom_long argc, t_atom *argv, t_atom *rv) {
  t_atom_long written = 0;
  if (x->file && argv) {
    std::vector<unsigned char> out;
    for (t_atom_long i = 0; i < argc; ++i) {
      if constexpr (std::is_floating_point_v<T>)
        put_value<T>(x, out, static_cast<T>(atom_getfloat(argv + i)));
      else
        put_value<T>(x, out, static_cast<T>(atom_getlong(argv + i)));
    }
    written = write_bytes(x, out.data(), out.size()) / static_cast<t_atom_long>(sizeof(T));
  }
  atom_setlong(rv, written);
  return 0;
}

// ---- Messages ----

t_yol_err m_readbytes(t_obfile *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
  std::vector<unsigned char> buf = read_up_to(x, count_arg(argc, argv));
  std::vector<t_atom> atoms(buf.size());
  // The bytes are unsigned, so the atoms run from 0 to 255.
  for (size_t i = 0; i < buf.size(); ++i) atom_setlong(&atoms[i], buf[i]);
  answer_array(rv, atoms);
  return 0;
}

t_yol_err m_writebytes(t_obfile *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
  std::vector<unsigned char> out;
  // Only the low eight bits of each atom are kept: 256 writes 0 and -1 writes 255.
  for (t_atom_long i = 0; argv && i < argc; ++i) out.push_back(static_cast<unsigned char>(atom_getlong(argv + i)));
  atom_setlong(rv, x->file ? write_bytes(x, out.data(), out.size()) : 0);
  return 0;
}

// Each byte becomes its own one-character symbol from the table that obfile_init filled. A
// character encoded in several bytes therefore arrives as several atoms.
t_yol_err m_readchars(t_obfile *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
  std::vector<unsigned char> buf = read_up_to(x, count_arg(argc, argv));
  std::vector<t_atom> atoms(buf.size());
  for (size_t i = 0; i < buf.size(); ++i) atom_setsym(&atoms[i], s_chars[buf[i]]);
  answer_array(rv, atoms);
  return 0;
}

t_yol_err m_writechars(t_obfile *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
  std::vector<unsigned char> out;
  for (t_atom_long i = 0; argv && i < argc; ++i) {
    t_symbol *s = atom_getsym(argv + i);
    // Takes just the first byte of each symbol. The empty symbol writes a zero byte, which matches
    // how readchars reports one.
    out.push_back(s && s->s_name ? static_cast<unsigned char>(s->s_name[0]) : 0);
  }
  atom_setlong(rv, x->file ? write_bytes(x, out.data(), out.size()) : 0);
  return 0;
}

// The argument is a byte count, not a limit on characters. The symbol ends at the first zero byte,
// but the position moves past everything read: 5 bytes "ab", 0, "cd" answer "ab" and advance by 5.
t_yol_err m_readstring(t_obfile *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
  std::vector<unsigned char> buf = read_up_to(x, count_arg(argc, argv));
  if (buf.empty()) return 0;
  buf.push_back(0);
  atom_setsym(rv, gensym(reinterpret_cast<const char *>(buf.data())));
  return 0;
}

t_yol_err m_writestring(t_obfile *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
  t_symbol *s = argc > 0 && argv ? atom_getsym(argv) : syms().empty;
  const char *t = s && s->s_name ? s->s_name : "";
  // No terminator or length is written, so a later readstring has to know how many bytes to ask
  // for.
  atom_setlong(rv, x->file ? write_bytes(x, t, strlen(t)) : 0);
  return 0;
}

t_yol_err m_readline(t_obfile *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
  if (!x->file) return 0;
  t_atom_long m = argc > 0 && argv ? atom_getlong(argv) : kDefaultLine;
  // A missing, zero or negative limit means 512 bytes.
  if (m < 1) m = kDefaultLine;
  t_atom_long start = 0;
  // The start is noted before the read, since the read moves past the line and the place of the
  // next one is worked out from here.
  if (sysfile_getpos(x->file, &start) != 0) return 0;
  std::vector<unsigned char> buf = read_up_to(x, m);
  // At the end of the file rv is left alone, whereas an empty line answers the empty symbol, so a
  // caller can tell the two apart.
  if (buf.empty()) return 0;
  // If no break turns up, the whole buffer is the line, and the rest of an overlong line comes
  // with the next call.
  size_t n = buf.size(), len = n, next = n;
  for (size_t i = 0; i < n; ++i) {
    if (buf[i] == '\n') {
      len = i;
      next = i + 1;
      break;
    }
    if (buf[i] == '\r') {
      len = i;
      // A return followed by a newline counts as one break, whatever the linebreak attribute says;
      // that attribute governs writing only.
      next = (i + 1 < n && buf[i + 1] == '\n') ? i + 2 : i + 1;
      break;
    }
  }
  // Gives back the bytes read beyond the break. With "ab\r\ncd" at position 10, six bytes are
  // read, the line is the first 2, next is 4, and the position is set to 14.
  if (next != n) sysfile_setpos(x->file, SYSFILE_FROMSTART, start + static_cast<t_atom_long>(next));
  buf.resize(len);
  buf.push_back(0);
  atom_setsym(rv, gensym(reinterpret_cast<const char *>(buf.data())));
  return 0;
}

t_yol_err m_writeline(t_obfile *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
  t_symbol *s = argc > 0 && argv ? atom_getsym(argv) : syms().empty;
  const char *t = s && s->s_name ? s->s_name : "";
  if (!x->file) {
    atom_setlong(rv, 0);
    return 0;
  }
  // The answer counts the text alone; the one or two bytes of the line break are left out.
  t_atom_long n = write_bytes(x, t, strlen(t));
  const Syms &k = syms();
  // Both "unix" and "native" end up as a plain newline, on every platform.
  const char *br = x->linebreak == k.dos ? "\r\n" : x->linebreak == k.mac ? "\r" : "\n";
  write_bytes(x, br, strlen(br));
  atom_setlong(rv, n);
  return 0;
}

t_yol_err m_readint16(t_obfile *x, t_symbol *, t_atom_long c, t_atom *v, t_atom *rv) { return read_numbers<int16_t>(x, c, v, rv); }
t_yol_err m_readint32(t_obfile *x, t_symbol *, t_atom_long c, t_atom *v, t_atom *rv) { return read_numbers<int32_t>(x, c, v, rv); }
t_yol_err m_readfloat32(t_obfile *x, t_symbol *, t_atom_long c, t_atom *v, t_atom *rv) { return read_numbers<float>(x, c, v, rv); }
t_yol_err m_readfloat64(t_obfile *x, t_symbol *, t_atom_long c, t_atom *v, t_atom *rv) { return read_numbers<double>(x, c, v, rv); }
t_yol_err m_writeint16(t_obfile *x, t_symbol *, t_atom_long c, t_atom *v, t_atom *rv) { return write_numbers<int16_t>(x, c, v, rv); }
t_yol_err m_writeint32(t_obfile *x, t_symbol *, t_atom_long c, t_atom *v, t_atom *rv) { return write_numbers<int32_t>(x, c, v, rv); }
t_yol_err m_writefloat32(t_obfile *x, t_symbol *, t_atom_long c, t_atom *v, t_atom *rv) { return write_numbers<float>(x, c, v, rv); }
t_yol_err m_writefloat64(t_obfile *x, t_symbol *, t_atom_long c, t_atom *v, t_atom *rv) { return write_numbers<double>(x, c, v, rv); }

// Clearing the handle and the flag together keeps isopen in step with file. A further call finds
// null and closes nothing, which obfile_open, the close message and obfile_free rely on.
void close_file(t_obfile *x) {
  if (x->file) sysfile_close(x->file);
  x->file = nullptr;
  x->isopen = 0;
}

// Arguments of the open message are ignored; what gets opened is set by the attributes.
void m_open(t_obfile *x, t_symbol *, t_atom_long, t_atom *) { obfile_open(x); }
void m_close(t_obfile *x) { close_file(x); }

// ---- Attributes ----

t_yol_err one_atom(t_atom_long *ac, t_atom **av) {
  if (!ac || !av) return YOL_ERR_GENERIC;
  // A caller that passes no atom gets one allocated here, and nothing in this code frees it. A
  // caller that brings its own array has the first atom filled.
  if (!*ac || !*av) {
    *av = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    if (!*av) return YOL_ERR_OUT_OF_MEM;
  }
  *ac = 1;
  return YOL_ERR_NONE;
}

t_yol_err get_foldername(t_obfile *x, void *, t_atom_long *ac, t_atom **av) {
  t_yol_err err = one_atom(ac, av);
  if (err) return err;
  char out[MAX_PATH_CHARS];
  out[0] = 0;
  // An empty file name makes the call answer the folder's own path. A failure gives the empty
  // symbol, not an error.
  if (path_topotentialname(x->path, "", out, 0) != 0) out[0] = 0;
  atom_setsym(*av, gensym(out));
  return 0;
}

t_yol_err get_position(t_obfile *x, void *, t_atom_long *ac, t_atom **av) {
  t_yol_err err = one_atom(ac, av);
  if (err) return err;
  // -1 means no open file or a failed query, since 0 is a real position.
  t_atom_long pos = -1;
  if (x->file && sysfile_getpos(x->file, &pos) != 0) pos = -1;
  atom_setlong(*av, pos);
  return 0;
}

t_yol_err set_position(t_obfile *x, void *, t_atom_long ac, t_atom *av) {
  // Without an open file the request is dropped and success is still reported; nothing is
  // remembered for the next open.
  if (x->file && ac > 0 && av) sysfile_setpos(x->file, SYSFILE_FROMSTART, atom_getlong(av));
  return 0;
}

t_yol_err get_eof(t_obfile *x, void *, t_atom_long *ac, t_atom **av) {
  t_yol_err err = one_atom(ac, av);
  if (err) return err;
  // As with the position, -1 tells a closed or failing file from an empty one, whose length is 0.
  t_atom_long eof = -1;
  if (x->file && sysfile_geteof(x->file, &eof) != 0) eof = -1;
  atom_setlong(*av, eof);
  return 0;
}

t_yol_err set_eof(t_obfile *x, void *, t_atom_long ac, t_atom *av) {
  if (x->file && ac > 0 && av) sysfile_seteof(x->file, atom_getlong(av));
  return 0;
}

// A setter that stores the argument when it is one of the accepted symbols, else the fallback.
t_symbol *pick(t_atom_long ac, t_atom *av, std::initializer_list<t_symbol *> accepted, t_symbol *fallback) {
  // Unknown words do not raise an error but select the fallback: a byteorder of "middle" is stored
  // as "native".
  t_symbol *s = ac > 0 && av ? atom_getsym(av) : nullptr;
  for (t_symbol *a : accepted)
    if (s == a) return s;
  return fallback;
}

// A new access mode has no effect on the handle already open, because only obfile_open looks at
// it.
t_yol_err set_access(t_obfile *x, void *, t_atom_long ac, t_atom *av) {
  const Syms &k = syms();
  x->access = pick(ac, av, {k.write, k.readwrite}, k.read);
  return 0;
}
// Takes effect with the next number read or written, even on an open file, since must_swap looks
// at the field for each value.
t_yol_err set_byteorder(t_obfile *x, void *, t_atom_long ac, t_atom *av) {
  const Syms &k = syms();
  x->byteorder = pick(ac, av, {k.big, k.little}, k.native);
  return 0;
}
t_yol_err set_linebreak(t_obfile *x, void *, t_atom_long ac, t_atom *av) {
  const Syms &k = syms();
  x->linebreak = pick(ac, av, {k.dos, k.mac, k.unix_}, k.native);
  return 0;
}

// Reports success without storing anything, so an attempt to set foldername or isopen is quietly
// dropped.
t_yol_err set_nothing(t_obfile *, void *, t_atom_long, t_atom *) { return 0; }

t_object *sym_attr(const char *name, t_atom_long flags, method set, ptrdiff_t off) {
  return attr_offset_new(name, gensym("symbol"), flags, nullptr, set, off);
}

}  // namespace

YOL_BEGIN_C

float swapf32(float f) {
  unsigned char b[4];
  std::memcpy(b, &f, 4);
  reverse(b, 4);
  std::memcpy(&f, b, 4);
  return f;
}

double swapf64(double f) {
  unsigned char b[8];
  std::memcpy(b, &f, 8);
  reverse(b, 8);
  std::memcpy(&f, b, 8);
  return f;
}

void obfile_init(void) {
  // A repeated call does nothing once the class exists. The class pointer is set last, so
  // obfile_new cannot make an object of a class that is still being assembled.
  if (s_obfile_class) return;
  // Every entry has to be filled before the first readchars, which indexes this table with raw
  // bytes and makes no null test.
  s_chars[0] = gensym("");
  for (int b = 1; b < 256; ++b) {
    char s[2] = {static_cast<char>(b), 0};
    s_chars[b] = gensym(s);
  }
  t_class *c = class_new("obfile", yol_method(obfile_new), yol_method(obfile_free), sizeof(t_obfile), nullptr,
                         A_GIMME, 0);
  if (!c) return;
  class_obexoffset_set(c, static_cast<t_atom_long>(offsetof(t_obfile, obex)));
  class_addmethod(c, yol_method(m_open), "open", A_GIMME, 0);
  class_addmethod(c, yol_method(m_close), "close", 0);
  struct Entry {
    const char *name;
    t_yol_err (*fn)(t_obfile *, t_symbol *, t_atom_long, t_atom *, t_atom *);
  };
  static const Entry entries[] = {
      {"readbytes", m_readbytes},     {"writebytes", m_writebytes},     {"readchars", m_readchars},
      {"writechars", m_writechars},   {"readstring", m_readstring},     {"writestring", m_writestring},
      {"readline", m_readline},       {"writeline", m_writeline},       {"readint16", m_readint16},
      {"readint32", m_readint32},     {"writeint16", m_writeint16},     {"writeint32", m_writeint32},
      {"readfloat32", m_readfloat32}, {"readfloat64", m_readfloat64},   {"writefloat32", m_writefloat32},
      {"writefloat64", m_writefloat64}};
  // The read and write messages share one signature with a trailing result atom, which is why they
  // are registered as A_GIMMEBACK, unlike open and close.
  for (const Entry &e : entries) class_addmethod(c, yol_method(e.fn), e.name, A_GIMMEBACK, 0);

  const t_atom_long ro = ATTR_SET_OPAQUE | ATTR_SET_OPAQUE_USER;
  class_addattr(c, sym_attr("filename", 0, nullptr, offsetof(t_obfile, filename)));
  class_addattr(c, attribute_new("foldername", gensym("symbol"), ro, yol_method(get_foldername),
                                 yol_method(set_nothing)));
  class_addattr(c, attribute_new("position", gensym("long"), 0, yol_method(get_position), yol_method(set_position)));
  class_addattr(c, attribute_new("eof", gensym("long"), 0, yol_method(get_eof), yol_method(set_eof)));
  class_addattr(c, attr_offset_new("isopen", gensym("long"), ro, nullptr, yol_method(set_nothing),
                                   offsetof(t_obfile, isopen)));
  class_addattr(c, sym_attr("access", 0, yol_method(set_access), offsetof(t_obfile, access)));
  class_addattr(c, sym_attr("byteorder", 0, yol_method(set_byteorder), offsetof(t_obfile, byteorder)));
  class_addattr(c, sym_attr("linebreak", 0, yol_method(set_linebreak), offsetof(t_obfile, linebreak)));
  class_addattr(c, sym_attr("filetype", 0, nullptr, offsetof(t_obfile, filetype)));
  // The attribute covers the count and the array together and carries the same limit as the array,
  // which obfile_open depends on when it copies the list into a fixed-size buffer.
  class_addattr(c, attr_offset_array_new("typelist", gensym("symbol"), OBFILE_MAX_TYPES, 0, nullptr, nullptr,
                                         offsetof(t_obfile, typecount), offsetof(t_obfile, typelist)));
  class_register(CLASS_NOBOX, c);
  s_obfile_class = c;
}

void *obfile_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  if (!s_obfile_class) return nullptr;
  auto *x = static_cast<t_obfile *>(object_alloc(s_obfile_class));
  if (!x) return nullptr;
  const Syms &k = syms();
  // Every field gets a valid symbol or zero before arguments are read, because obfile_open below
  // uses them and begins by closing whatever file holds.
  x->filename = k.empty;
  x->path = 0;
  x->byteorder = k.native;
  x->linebreak = k.native;
  x->access = k.read;
  x->filetype = k.empty;
  x->typecount = 0;
  x->isopen = 0;
  x->file = nullptr;
  if (!argv) argc = 0;
  // Arguments are the name, the access mode, then any number of file types.
  if (argc > 0) x->filename = atom_getsym(argv);
  if (argc > 1) x->access = atom_getsym(argv + 1);
  if (argc - 2 > OBFILE_MAX_TYPES)
    object_warn(reinterpret_cast<t_object *>(x), "only the first %d file types are kept", OBFILE_MAX_TYPES);
  for (t_atom_long i = 2; i < argc && x->typecount < OBFILE_MAX_TYPES; ++i) x->typelist[x->typecount++] = atom_getsym(argv + i);
  if (x->typecount > 0) x->filetype = x->typelist[0];
  // The result is not passed on: the object exists even if the file could not be opened, and
  // isopen tells which it is.
  obfile_open(x);
  return x;
}

void obfile_free(t_obfile *x) {
  if (x) close_file(x);
}

// Opens the file that the attributes describe. The old file is closed first, so a failure leaves
// the object closed. filename, path and filetype are replaced only after success and otherwise
// keep their earlier values.
t_yol_err obfile_open(t_obfile *x) {
  if (!x) return YOL_ERR_INVALID_PTR;
  const Syms &k = syms();
  t_fourcc type = sym_to_code(x->filetype);
  close_file(x);
  const char *given = x->filename && x->filename->s_name ? x->filename->s_name : "";
  // With an empty name, opening amounts to closing and still answers 0.
  if (!*given) return 0;
  // The limit leaves room for the terminator in name. The text is copied because symbol names are
  // shared and the search gets a writable buffer.
  if (strlen(given) >= MAX_PATH_CHARS) {
    object_error(reinterpret_cast<t_object *>(x), "file name too long: %s", given);
    return YOL_ERR_INVALID_PTR;
  }
  char name[MAX_PATH_CHARS];
  strcpy(name, given);
  short path = x->path;
  short found = 0;
  // Path 0 means that the folder is not known yet, so the file is searched for. A path kept from
  // an earlier successful open skips the search, and found stays 0.
  if (path == 0) {
    t_fourcc codes[OBFILE_MAX_TYPES];
    for (t_atom_long i = 0; i < x->typecount; ++i) codes[i] = sym_to_code(x->typelist[i]);
    t_fourcc outtype = 0;
    found = locatefile_extended(name, &path, &outtype, codes, static_cast<short>(x->typecount));
    // The type of the file that was found replaces the one asked for. When nothing is found, the
    // requested type is kept for the file to be created.
    if (found == 0) type = outtype;
  }
  t_filehandle fh = nullptr;
  t_yol_err err;
  if (x->access == k.read) {
    // Reading never creates a file, so a failed search ends here with its own code.
    if (found != 0) return found;
    err = path_opensysfile(name, path, &fh, SYSFILE_READ_PERM);
  } else {
    short perm = x->access == k.write ? SYSFILE_WRITE_PERM : SYSFILE_RW_PERM;
    if (found == 0) {
      err = path_opensysfile(name, path, &fh, perm);
    } else {
      // Not found: made where the name says, or in the default folder.
      const char *cut = nullptr;
      // Finds the last separator of any of the three styles. For "a/b.txt" the folder part is
      // "a/", separator included, and the name becomes "b.txt".
      for (const char *p = given; *p; ++p)
        if (*p == ':' || *p == '/' || *p == '\\') cut = p;
      path = 0;
      if (cut) {
        std::string folder(given, static_cast<size_t>(cut - given + 1));
        char rest[MAX_PATH_CHARS];
        rest[0] = 0;
        // Only the file is created, not its folder: a folder that does not resolve ends the call
        // with its own error.
        if (path_frompathname(folder.c_str(), &path, rest) != 0) return SYSFILE_ERR_DIRNOTFOUND;
        strcpy(name, cut + 1);
      }
      err = path_createsysfile(name, path, static_cast<t_int32>(type), &fh);
    }
  }
  if (err != 0) return err;
  x->file = fh;
  x->isopen = 1;
  // The fields now describe the file actually opened, so the next open goes straight to this name
  // and folder, and filetype shows its four-character code.
  x->filetype = code_to_sym(type);
  x->filename = gensym(name);
  x->path = path;
  return 0;
}

YOL_END_C
