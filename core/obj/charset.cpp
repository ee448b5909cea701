// Text encodings: the converter class over iconv, the fixed Mac Roman and 16-bit Unicode routines,
// the UTF-8 validity test, the encoding guess, and counting and stepping by UTF-8 characters.
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "obj/charset_internal.h"
#include "yol/ext_charset.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

template <typename F>
method as_method(F f) {
  // GCC's -Wcast-function-type lets void (*)(void) stand for any function type, so the detour
  // keeps the cast quiet.
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}

struct EncodingName {
  const char *symbol;
  const char *iconv_name;  // the name the converter asks for
};

// Lookup is an exact, case-sensitive match on symbol. Plain "utf-16" is pinned to big-endian
// because iconv's "UTF-16" would let byte-order marks decide and would write one of its own.
constexpr EncodingName kEncodings[] = {
    {"utf-8", "UTF-8"},           {"utf-16", "UTF-16BE"}, {"utf-16be", "UTF-16BE"},
    {"utf-16le", "UTF-16LE"},     {"iso-8859-1", "ISO-8859-1"}, {"us-ascii", "US-ASCII"},
    {"macroman", "MACROMAN"},     {"ms-ansi", "MS-ANSI"}, {"shift_jis", "SHIFT_JIS"},
};

// glibc's iconv calls Mac Roman "MACINTOSH".
const char *platform_name(const char *name) {
  if (std::strcmp(name, "MACROMAN") == 0) return "MACINTOSH";
  return name;
}

// Stays null until class_register succeeds, and charset_converter_new gives up while it is null.
t_class *g_charset_class = nullptr;
t_symbol *g_sym_convert = nullptr;
t_symbol *g_sym_class = nullptr;

// The kept Mac Roman converters; an iconv handle holds state, so each use is serialised.
std::mutex g_kept_mutex;
t_charset_converter *g_from_macroman = nullptr;
t_charset_converter *g_to_macroman = nullptr;

void *convert_method(t_charset_converter *x, const char *in, t_atom_long length, char **out,
                     t_atom_long *outlength) {
  // The error code travels inside the pointer-sized method result; charset_convert casts it back
  // in the reverse order.
  return reinterpret_cast<void *>(
      static_cast<t_ptr_int>(charset_converter_convert(x, in, length, out, outlength)));
}

// Runs once, through charset_init. The symbols are set before anything that can fail, so
// charset_convert has them even if the class could not be made.
void charset_makeclass() {
  for (const auto &e : kEncodings) gensym(e.symbol);
  g_sym_convert = gensym("convert");
  g_sym_class = gensym("charset_converter");
  t_class *c = class_new("charset_converter", as_method(charset_converter_new), as_method(charset_converter_free),
                         sizeof(t_charset_converter), nullptr, A_CANT, 0);
  if (!c) return;
  class_addmethod(c, as_method(convert_method), "convert", A_CANT, 0);
  if (class_register(CLASS_NOBOX, c) != YOL_ERR_NONE) return;
  g_charset_class = c;
}

bool is_cont(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// Continuation bytes a lead byte calls for; -1 for a byte that is neither ASCII nor a lead byte.
int trail_count(unsigned char c) {
  if (c < 0x80) return 0;
  // C0 and C1 are left out because they could only begin an overlong two-byte form, and F5 upwards
  // because it would exceed U+10FFFF. With the -1, callers can tell a stray byte from an ASCII
  // byte, which gives 0.
  if (c >= 0xC2 && c <= 0xDF) return 1;
  if (c >= 0xE0 && c <= 0xEF) return 2;
  if (c >= 0xF0 && c <= 0xF4) return 3;
  return -1;
}

bool ascii_only(const char *s) {
  for (; *s; ++s)
    if (static_cast<unsigned char>(*s) >= 0x80) return false;
  return true;
}

// Shared body of the two Mac Roman routines. It answers a new block that the caller releases with
// sysmem_freeptr, or null on failure with *outlength at 0.
char *convert_kept(bool from_macroman, const char *text, t_atom_long length, t_atom_long *outlength) {
  if (outlength) *outlength = 0;
  if (!text) return nullptr;
  charset_init();
  // The + 1 takes the terminating NUL through the conversion, so a measured text comes out
  // terminated. With a positive length nothing is added: the result ends in NUL only if the input
  // did.
  if (length <= 0) length = static_cast<t_atom_long>(std::strlen(text) + 1);
  std::lock_guard<std::mutex> lock(g_kept_mutex);
  // A reference to the global, so a converter made below is kept for later calls. The lock covers
  // both the making and the use; a failed creation leaves null and is tried again next time.
  t_charset_converter *&conv = from_macroman ? g_from_macroman : g_to_macroman;
  if (!conv) {
    t_symbol *mr = gensym("macroman"), *u8 = gensym("utf-8");
    conv = from_macroman ? charset_converter_new(mr, u8) : charset_converter_new(u8, mr);
    if (!conv) return nullptr;
  }
  char *out = nullptr;
  t_atom_long size = 0;
  if (charset_converter_convert(conv, text, length, &out, &size) != 0) return nullptr;
  if (outlength) *outlength = size;
  return out;
}

// Strict UTF-8 decoding into 16-bit units; false on any malformed sequence.
bool decode_utf8(const unsigned char *s, t_ptr_size n, unsigned short *out, t_ptr_size *units) {
  t_ptr_size u = 0;
  for (t_ptr_size i = 0; i < n;) {
    unsigned char c = s[i];
    int t = trail_count(c);
    if (t < 0) return false;
    // The shift leaves just the payload bits of the lead byte: 0x1F for one trailing byte, 0x0F
    // for two, 0x07 for three. E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
    unsigned cp = t == 0 ? c : (c & (0x3F >> t));
    for (int k = 1; k <= t; ++k) {
      // The bounds test comes first, so a sequence cut off by the end of the text is refused
      // without reading past it.
      if (i + static_cast<t_ptr_size>(k) >= n || !is_cont(s[i + k])) return false;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Refuses overlong forms, values past U+10FFFF and encoded surrogates. Two-byte sequences need
    // no overlong test, since trail_count already turns away C0 and C1.
    if ((t == 2 && cp < 0x800) || (t == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    if (cp >= 0x10000) {
      // Splits into a surrogate pair: U+1F600 less 0x10000 is 0xF600, giving D83D and DE00. With a
      // null out the units are just counted, so callers can size a buffer first and decode in a
      // second call.
      cp -= 0x10000;
      if (out) {
        out[u] = static_cast<unsigned short>(0xD800 + (cp >> 10));
        out[u + 1] = static_cast<unsigned short>(0xDC00 + (cp & 0x3FF));
      }
      u += 2;
    } else {
      if (out) out[u] = static_cast<unsigned short>(cp);
      ++u;
    }
    i += static_cast<t_ptr_size>(t) + 1;
  }
  *units = u;
  return true;
}

}  // namespace

YOL_BEGIN_C

t_yol_err charset_init(void) {
  // Any thread may call this first; later calls cost little. A class that could not be registered
  // is not tried again, and shows up as a null converter rather than as an error here.
  static std::once_flag once;
  std::call_once(once, charset_makeclass);
  return YOL_ERR_NONE;
}

const char *charset_encoding_sym2enc(t_symbol *enc) {
  if (!enc || !enc->s_name) return nullptr;
  for (const auto &e : kEncodings)
    if (std::strcmp(enc->s_name, e.symbol) == 0) return e.iconv_name;
  return nullptr;
}

t_symbol *charset_encoding_checkvalid(t_symbol *enc) { return charset_encoding_sym2enc(enc) ? enc : nullptr; }

t_charset_converter *charset_converter_new(t_symbol *from, t_symbol *to) {
  charset_init();
  const char *f = charset_encoding_sym2enc(from);
  const char *t = charset_encoding_sym2enc(to);
  if (!f || !t) {
    error("charset: could not create new converter (bad or no character set supplied)");
    return nullptr;
  }
  // iconv_open takes the target encoding before the source, the reverse of this function's
  // parameters.
  iconv_t h = iconv_open(platform_name(t), platform_name(f));
  if (h == reinterpret_cast<iconv_t>(-1)) {
    error("charset: could not create new converter (error initializing converter)");
    return nullptr;
  }
  // From here on the iconv handle is open, so each failure path has to close it.
  if (!g_charset_class) {
    iconv_close(h);
    return nullptr;
  }
  auto *x = static_cast<t_charset_converter *>(object_alloc(g_charset_class));
  if (!x) {
    iconv_close(h);
    return nullptr;
  }
  x->handle = h;
  // These point at the static table's names, so they need no freeing.
  x->from = f;
  x->to = t;
  return x;
}

void charset_converter_free(t_charset_converter *x) {
  if (!x) return;
  if (x->handle) iconv_close(static_cast<iconv_t>(x->handle));
  // Clearing the handle makes a second call harmless and makes charset_converter_convert refuse
  // the object.
  x->handle = nullptr;
}

// Converts the whole input or fails. *out and *outlength are written on success alone; the block
// then belongs to the caller and holds exactly *outlength bytes, with no NUL added.
t_yol_err charset_converter_convert(t_charset_converter *x, const char *in, t_atom_long length, char **out,
                                    t_atom_long *outlength) {
  if (!x || !in || length <= 0 || !out || !outlength || !x->from || !x->to || !x->handle)
    return YOL_ERR_GENERIC;
  // Room for four output bytes per input byte, the longest UTF-8 form of a code point: 5 bytes of
  // input get 20.
  t_ptr_size cap = static_cast<t_ptr_size>(length) * 4;
  char *tmp = static_cast<char *>(sysmem_newptr(cap));
  if (!tmp) {
    error("charset: memory error allocating temporary character buffer");
    return YOL_ERR_OUT_OF_MEM;
  }
  iconv_t h = static_cast<iconv_t>(x->handle);
  // The handle is reused between calls, and a failed conversion could leave it in the middle of a
  // sequence.
  iconv(h, nullptr, nullptr, nullptr, nullptr);  // start from the initial state
  char *src = const_cast<char *>(in);
  size_t srcleft = static_cast<size_t>(length);
  char *dst = tmp;
  size_t dstleft = cap;
  size_t r = iconv(h, &src, &srcleft, &dst, &dstleft);
  if (r == 0 && srcleft == 0) r = iconv(h, nullptr, nullptr, &dst, &dstleft);  // flush any shift state
  // iconv answers -1 on an error and otherwise the number of irreversible conversions, so a lossy
  // result is rejected as well as a malformed or incomplete input.
  if (r != 0 || srcleft != 0) {
    error("charset: error %d converting character encodings", static_cast<int>(r));
    sysmem_freeptr(tmp);
    return YOL_ERR_GENERIC;
  }
  t_ptr_size n = cap - dstleft;
  // Copies into a block of the exact size; an empty output still gets one byte, so that null can
  // mean only a failed allocation.
  char *result = static_cast<char *>(sysmem_newptr(n ? n : 1));
  if (!result) {
    error("charset: memory error allocating output character buffer");
    sysmem_freeptr(tmp);
    return YOL_ERR_OUT_OF_MEM;
  }
  std::memcpy(result, tmp, n);
  sysmem_freeptr(tmp);
  *out = result;
  *outlength = static_cast<t_atom_long>(n);
  return YOL_ERR_NONE;
}

// One-off conversion through a temporary converter object. Unlike the Mac Roman routines it does
// not measure the text: a length of 0 or less is refused by the converter. On success the caller
// owns *out.
t_yol_err charset_convert(t_symbol *from, const char *in, t_atom_long length, t_symbol *to, char **out,
                          t_atom_long *outlength) {
  // Cleared before any check, so every failure leaves null and 0 behind.
  if (out) *out = nullptr;
  if (outlength) *outlength = 0;
  if (!from || !in || !to || !out) return YOL_ERR_GENERIC;
  // Must come before g_sym_class and g_sym_convert are read, since they are null until the class
  // is set up.
  charset_init();
  auto *conv = static_cast<t_charset_converter *>(object_new(CLASS_NOBOX, g_sym_class, from, to));
  if (!conv) return YOL_ERR_GENERIC;
  char *result = nullptr;
  t_atom_long size = 0;
  auto r = static_cast<t_yol_err>(
      reinterpret_cast<t_ptr_int>(object_method(conv, g_sym_convert, in, length, &result, &size)));
  object_free(conv);
  if (r != YOL_ERR_NONE) return r;
  // Ensures a final NUL byte and counts it in *outlength. Mac Roman "abc" to UTF-8 gives 4 whether
  // length was 3 or, with the NUL included, 4. Testing size first keeps result[size - 1] in range.
  if (size == 0 || result[size - 1] != '\0') {
    char *grown = static_cast<char *>(sysmem_resizeptr(result, static_cast<t_ptr_size>(size) + 1));
    if (!grown) {
      sysmem_freeptr(result);
      error("charset: memory error allocating output character buffer");
      return YOL_ERR_OUT_OF_MEM;
    }
    result = grown;
    result[size++] = '\0';
  }
  *out = result;
  if (outlength) *outlength = size;
  return YOL_ERR_NONE;
}

char *charset_macromantoutf8(const char *text, t_atom_long length, t_atom_long *outlength) {
  return convert_kept(true, text, length, outlength);
}

char *charset_utf8tomacroman(const char *text, t_atom_long length, t_atom_long *outlength) {
  return convert_kept(false, text, length, outlength);
}

t_symbol *charset_macromantoutf8_sym(t_symbol *s) {
  // ASCII text is the same in both encodings, so the symbol itself is the answer and no converter
  // is touched.
  if (!s || !s->s_name || ascii_only(s->s_name)) return s;
  // Length 0 makes convert_kept include the NUL that gensym needs.
  char *u = charset_macromantoutf8(s->s_name, 0, nullptr);
  if (!u) return s;
  t_symbol *r = gensym(u);
  sysmem_freeptr(u);
  return r;
}

t_symbol *charset_utf8tomacroman_sym(t_symbol *s) {
  // Text that is not UTF-8 is handed back unchanged, as is a symbol whose conversion fails.
  if (!s || !s->s_name || ascii_only(s->s_name) || !charset_isvalidutf8(s->s_name, 0, nullptr)) return s;
  char *m = charset_utf8tomacroman(s->s_name, 0, nullptr);
  if (!m) return s;
  t_symbol *r = gensym(m);
  sysmem_freeptr(m);
  return r;
}

// Answers a zero-terminated block for the caller to free. *length counts units without the
// terminator, so a character above U+FFFF counts as 2.
unsigned short *charset_utf8tounicode(const char *text, t_atom_long *length) {
  if (length) *length = 0;
  if (!text) return nullptr;
  t_ptr_size n = std::strlen(text);
  const auto *bytes = reinterpret_cast<const unsigned char *>(text);
  char *copy = nullptr;
  t_ptr_size units = 0;
  if (!decode_utf8(bytes, n, nullptr, &units)) {
    if (n) post("Attempting to convert non UTF-8 characters");
    copy = static_cast<char *>(sysmem_newptr(n + 1));
    if (copy) {
      // One bad sequence costs every non-ASCII byte in the text, valid ones included: 41 C3 A9 FF
      // becomes "A***". The copy is then pure ASCII and decodes; i <= n brings the NUL along.
      for (t_ptr_size i = 0; i <= n; ++i) copy[i] = bytes[i] >= 0x80 ? '*' : text[i];
      bytes = reinterpret_cast<const unsigned char *>(copy);
      post("Attempting to convert non UTF-8 characters");
    }
    // Without a copy the answer falls back to an empty, terminated string.
    if (!copy || !decode_utf8(bytes, n, nullptr, &units)) units = 0, n = 0;
  }
  auto *out = static_cast<unsigned short *>(sysmem_newptr((units + 1) * sizeof(unsigned short)));
  if (out) {
    t_ptr_size got = 0;
    if (n) decode_utf8(bytes, n, out, &got);
    out[units] = 0;
    if (length) *length = static_cast<t_atom_long>(units);
  }
  if (copy) sysmem_freeptr(copy);
  return out;
}

unsigned short *UTF8ToUnicode(const char *text, t_atom_long *length) { return charset_utf8tounicode(text, length); }

char *charset_unicodetoutf8(const unsigned short *text, t_atom_long length, t_atom_long *outlength) {
  if (outlength) *outlength = 0;
  if (!text || length < 0) return nullptr;
  t_ptr_size n = static_cast<t_ptr_size>(length);
  // A length of 0 means the text ends at its first zero unit.
  if (n == 0)
    while (text[n]) ++n;
  t_ptr_size size = 0;
  // The first pass measures and validates, the second writes into a block of that size, so
  // malformed input is turned away before anything is allocated.
  for (int pass = 0; pass < 2; ++pass) {
    char *out = nullptr;
    if (pass == 1) {
      out = static_cast<char *>(sysmem_newptr(size + 1));
      if (!out) return nullptr;
    }
    t_ptr_size k = 0;
    for (t_ptr_size i = 0; i < n; ++i) {
      unsigned cp = text[i];
      // i + 1 < n keeps a high surrogate at the very end from reading beyond the text. D83D DE00
      // gives 0x10000 + 0xF400 + 0x200 = U+1F600, written as F0 9F 98 80.
      if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
        ++i;
      } else if (cp >= 0xD800 && cp <= 0xDFFF) {
        return nullptr;  // an unpaired surrogate (pass 0 only: pass 1 sees the same text)
      }
      unsigned char b[4];
      int len;
      if (cp < 0x80) {
        b[0] = static_cast<unsigned char>(cp), len = 1;
      } else if (cp < 0x800) {
        b[0] = static_cast<unsigned char>(0xC0 | (cp >> 6)), b[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F)),
        len = 2;
      } else if (cp < 0x10000) {
        b[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
        b[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        b[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F)), len = 3;
      } else {
        b[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
        b[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
        b[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        b[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F)), len = 4;
      }
      if (out) std::memcpy(out + k, b, static_cast<size_t>(len));
      k += static_cast<t_ptr_size>(len);
    }
    if (pass == 0) {
      size = k;
    } else {
      out[k] = '\0';
      if (outlength) *outlength = static_cast<t_atom_long>(n);
      return out;
    }
  }
  return nullptr;
}

// Checks only lead bytes and the number of continuation bytes. E0 80 80 passes here, while
// charset_isstrictutf8 refuses it as overlong. With a positive length a NUL may stand only as the
// last byte; otherwise the text runs to its NUL. *ascii turns 0 at the first byte of 0x80 or more.
t_atom_long charset_isvalidutf8(const char *text, t_atom_long length, t_atom_long *ascii) {
  if (ascii) *ascii = 1;
  if (!text) return 0;
  const auto *s = reinterpret_cast<const unsigned char *>(text);
  bool bounded = length > 0;
  t_ptr_size n = bounded ? static_cast<t_ptr_size>(length) : std::strlen(text);
  t_ptr_size i = 0;
  // Sixteen, then eight bytes at a time while they are plain ASCII (and, for a bounded text, not NUL).
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
    // The comparison sets NUL bytes to 0xFF, so one look at the top bits catches both non-ASCII
    // and NUL. Breaking out decides nothing: the byte loop below judges the block.
    const __m128i stop = bounded ? _mm_or_si128(v, _mm_cmpeq_epi8(v, _mm_setzero_si128())) : v;
    if (_mm_movemask_epi8(stop)) break;
  }
#endif
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    // memcpy reads the eight bytes without needing s + i to be aligned.
    std::memcpy(&w, s + i, 8);
    if (w & 0x8080808080808080ull) break;
    // Nonzero exactly when some byte of w is zero: subtracting 1 borrows into that byte's top bit,
    // and ~w rules out bytes that already had it set.
    if (bounded && ((w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull)) break;
  }
  while (i < n) {
    unsigned char c = s[i];
    if (c == 0 && bounded && i + 1 != n) return 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if (ascii) *ascii = 0;
    int t = trail_count(c);
    if (t < 0) return 0;
    for (int k = 1; k <= t; ++k)
      if (i + static_cast<t_ptr_size>(k) >= n || !is_cont(s[i + k])) return 0;
    i += static_cast<t_ptr_size>(t) + 1;
  }
  return 1;
}

t_atom_long charset_isstrictutf8(const char *text, t_atom_long length) {
  // Here length 0 is an empty text, which is valid, not a request to measure. A NUL inside the
  // text is accepted as a character.
  if (!text || length < 0) return 0;
  t_ptr_size units = 0;
  return decode_utf8(reinterpret_cast<const unsigned char *>(text), static_cast<t_ptr_size>(length), nullptr, &units)
             ? 1
             : 0;
}

t_symbol *charset_whichencoding(const char *text, t_atom_long length, t_atom_long *ascii) {
  // UTF-8 wins whenever the bytes fit it, and fills *ascii for the caller. "A" in little-endian
  // UTF-16, 41 00 with length 2, therefore answers utf-8, because its NUL is the last byte.
  if (charset_isvalidutf8(text, length, ascii)) return gensym("utf-8");
  if (!text) return gensym("macroman");
  if (length <= 0) length = static_cast<t_atom_long>(std::strlen(text));
  if (length < 2) return gensym("macroman");
  const auto *s = reinterpret_cast<const unsigned char *>(text);
  if (s[0] == 0xFF && s[1] == 0xFE) return gensym("utf-16le");
  if (s[0] == 0xFE && s[1] == 0xFF) return gensym("utf-16be");
  // The pair scan leaves out roughly the last tenth, and at least 10 bytes once length passes 40:
  // length 50 gives 10, length 200 gives 20, length 30 gives 3.
  t_atom_long limit = length / 10;
  if (length > 40 && limit < 10) limit = 10;
  for (t_atom_long i = 0; length - i > limit && i + 1 < length; i += 2) {
    // A zero byte beside a nonzero one suggests a Latin character in 16 bits: 00 41 is big-endian,
    // 41 00 little-endian. Two zeros together answer macroman, as does finding no zero at all.
    if (s[i] == 0) return gensym(s[i + 1] ? "utf-16be" : "macroman");
    if (s[i + 1] == 0) return gensym("utf-16le");
  }
  return gensym("macroman");
}

t_atom_long charset_utf8_count(const char *text, t_atom_long *bytes) {
  if (bytes) *bytes = 0;
  if (!text) return 0;
  const auto *s = reinterpret_cast<const unsigned char *>(text);
  const unsigned char *p = s;
  t_atom_long count = 0;
  while (*p) {
    int t = trail_count(*p);
    ++p;
    // Takes no more continuation bytes than the lead byte calls for and stops at the NUL. A stray
    // byte or a cut-off sequence counts as one character, so malformed text still moves forward:
    // C3 A9 is 1 character in 2 bytes.
    for (int k = 0; k < t && *p && is_cont(*p); ++k) ++p;
    ++count;
  }
  if (bytes) *bytes = static_cast<t_atom_long>(p - s);
  return count;
}

// Steps by the same rule as charset_utf8_count. Going forward it stops early at the NUL, so *bytes
// may cover fewer than count characters.
char *charset_utf8_offset(char *text, t_atom_long count, t_atom_long *bytes) {
  if (bytes) *bytes = 0;
  if (!text) return nullptr;
  auto *p = reinterpret_cast<unsigned char *>(text);
  if (count >= 0) {
    for (t_atom_long i = 0; i < count && *p; ++i) {
      int t = trail_count(*p);
      ++p;
      for (int k = 0; k < t && *p && is_cont(*p); ++k) ++p;
    }
  } else {
    for (t_atom_long i = 0; i < -count; ++i) {
      // Backs over continuation bytes to the lead byte. Nothing here marks where the string
      // begins, so the caller must have at least -count characters before text. *bytes comes out
      // negative.
      do --p;
      while (is_cont(*p));
    }
  }
  if (bytes) *bytes = static_cast<t_atom_long>(reinterpret_cast<char *>(p) - text);
  return reinterpret_cast<char *>(p);
}

YOL_END_C
