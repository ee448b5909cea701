// The message text lexer: one token of text at a time becomes an atom.
//
// A NUL byte in a text that carries its own length acts as white space outside a quoted part and is
// dropped inside one (it could not be part of a symbol's text).
#include "obj/lexer_internal.h"

#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <charconv>
#include <system_error>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "obj/atom_internal.h"
#include "yol/ext_symbol.h"

namespace {

std::atomic<t_atom_long> s_cmdlex_oldreadatom{0};

constexpr unsigned char kOldOpenQuote = 0xD4;   // left single curly quotation mark (Mac Roman)
constexpr unsigned char kOldCloseQuote = 0xD5;  // right single curly quotation mark (Mac Roman)

inline bool is_white(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
inline bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool is_hex_letter(unsigned char c) { return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

struct Token {
  t_ptr_size len = 0;
  bool dollar = false;     // the token began with "$"
  bool hadquote = false;   // a quoted part occurred (current rules)
};

// The bytes that end a run of plain token bytes under the current rules: white space, ";", ",",
// NUL, the backslash and the double quote.
struct StopTable {
  bool stop[256] = {};
  constexpr StopTable() {
    for (unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r', ';', ',', '\0', '\\', '"'}) stop[c] = true;
  }
};
constexpr StopTable kStops;
// Inside a quoted part only NUL, the backslash and the double quote end a run.
struct QuotedStopTable {
  bool stop[256] = {};
  constexpr QuotedStopTable() {
    for (unsigned char c : {'\0', '\\', '"'}) stop[c] = true;
  }
};
constexpr QuotedStopTable kQuotedStops;

#if defined(__SSE2__)
// The positions of the stop bytes among sixteen, one bit each.
inline unsigned stop_mask(__m128i v) {
  auto eq = [&](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
  // '\t' to '\r' are 9 to 13: v - 9 is at most 4 (as an unsigned byte) for them alone.
  const __m128i low = _mm_sub_epi8(v, _mm_set1_epi8(9));
  const __m128i ctl = _mm_cmpeq_epi8(_mm_min_epu8(low, _mm_set1_epi8(4)), low);
  const __m128i m =
      _mm_or_si128(_mm_or_si128(_mm_or_si128(eq(' '), eq(';')), _mm_or_si128(eq(','), eq('\0'))),
                   _mm_or_si128(_mm_or_si128(eq('\\'), eq('"')), ctl));
  return static_cast<unsigned>(_mm_movemask_epi8(m));
}

inline unsigned quoted_stop_mask(__m128i v) {
  auto eq = [&](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(eq('\\'), eq('"')), eq('\0'))));
}
#endif

// Current rules: backslash escapes, double quotes group (marks dropped).
void collect_current(char *buf, t_ptr_size max, const unsigned char *text, t_ptr_size &pos,
                     t_ptr_size length, Token &tok) {
  bool inquote = false;
  while (pos < length && tok.len < max) {
    // A run of plain bytes, copied as it stands.
    t_ptr_size end = pos + (max - tok.len);
    if (end > length) end = length;
#if defined(__SSE2__)
    // Sixteen bytes at a time where the text and the token have room for them.
    bool stopped = false;
    while (end - pos >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + pos));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(buf + tok.len), v);
      const unsigned mask = inquote ? quoted_stop_mask(v) : stop_mask(v);
      if (mask) {
        const unsigned k = static_cast<unsigned>(__builtin_ctz(mask));
        tok.len += k;
        pos += k;
        stopped = true;
        break;
      }
      tok.len += 16;
      pos += 16;
    }
    if (!stopped)
#endif
    {
      const bool *stop = inquote ? kQuotedStops.stop : kStops.stop;
      while (pos < end && !stop[text[pos]]) buf[tok.len++] = static_cast<char>(text[pos++]);
    }
    if (pos >= end) continue;  // the text or the token's room ends here
    // The run ended at a stop byte: it is handled at once.
    unsigned char c = text[pos];
    if (c == '\\') {
      ++pos;
      if (pos >= length) break;  // a backslash at the very end is dropped
      c = text[pos++];
      if (c) buf[tok.len++] = static_cast<char>(c);
      continue;
    }
    if (c == '"') {
      inquote = !inquote;
      tok.hadquote = true;
      ++pos;
      continue;
    }
    if (!inquote && (is_white(c) || c == ';' || c == ',' || c == 0)) break;
    ++pos;
    if (c) buf[tok.len++] = static_cast<char>(c);
  }
}

// Old rules: backslash escapes; a quoted part that held white space keeps its marks; ";" and ","
// end the token even inside a quoted part.
void collect_old(char *buf, t_ptr_size max, const unsigned char *text, t_ptr_size &pos,
                 t_ptr_size length, Token &tok) {
  bool inquote = false;
  bool white_inside = false;  // the open quoted part holds white space
  bool kept_closed = false;   // a quoted part with kept marks closed earlier in this token
  t_ptr_size quote_start = 0;
  unsigned char open_mark = 0;
  while (pos < length && tok.len < max) {
    unsigned char c = text[pos];
    if (c == '\\') {
      ++pos;
      if (pos >= length) break;
      c = text[pos++];
      if (c) buf[tok.len++] = static_cast<char>(c);
      continue;
    }
    if (c == ';' || c == ',') {
      if (inquote && !kept_closed && pos > 0 && text[pos - 1] == '"') buf[tok.len++] = ' ';
      break;
    }
    if (!inquote && (c == '"' || c == kOldOpenQuote)) {
      inquote = true;
      white_inside = false;
      quote_start = tok.len;
      open_mark = c;
      ++pos;
      continue;
    }
    if (inquote && (c == '"' || c == kOldCloseQuote)) {
      ++pos;
      inquote = false;
      if (!white_inside) continue;  // the marks are dropped
      // Both marks stay: the opening one where the part began, the closing one here.
      memmove(buf + quote_start + 1, buf + quote_start, tok.len - quote_start);
      buf[quote_start] = static_cast<char>(open_mark);
      ++tok.len;
      kept_closed = true;
      if (tok.len >= max) break;  // no room for the closing mark: the limit ends the token
      buf[tok.len++] = static_cast<char>(c);
      continue;
    }
    if (!inquote && c == kOldCloseQuote) {
      ++pos;  // a closing mark outside a quoted part is dropped
      continue;
    }
    if (!inquote && (is_white(c) || c == 0)) break;
    if (inquote && is_white(c)) white_inside = true;
    ++pos;
    if (c) buf[tok.len++] = static_cast<char>(c);
  }
}

// Reads a long the way the C "%ld" conversion of a 32-bit long does (the token holds an optional
// minus and digits only). Up to nine digits cannot overflow and are read directly.
t_atom_long read_decimal(const char *t, t_ptr_size len) {
  const bool minus = t[0] == '-';
  const t_ptr_size digits = len - (minus ? 1 : 0);
  if (digits > 0 && digits <= 9) {
    t_atom_long v = 0;
    for (t_ptr_size i = minus ? 1 : 0; i < len; ++i) v = v * 10 + (t[i] - '0');
    return minus ? -v : v;
  }
  long long v = strtoll(t, nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<t_atom_long>(v);
}

// Reads "0x..." the way the C "%lx" conversion of a 32-bit long does.
t_atom_long read_hex(const char *t) {
  unsigned long long v = strtoull(t, nullptr, 16);
  if (v > 0xFFFFFFFFull) v = 0xFFFFFFFFull;
  return static_cast<t_atom_long>(static_cast<t_uint32>(v));
}

// Reads a float as strtof does (the token holds an optional minus, digits and one point): the
// correctly rounded value; what cannot be read (such as "-.") is 0. Values beyond the float range
// are left to strtof.
t_atom_float read_float(const char *t, t_ptr_size len) {
  float f = 0;
  if (float_fromdecimal(t, len, &f)) return f;
  const std::from_chars_result r = std::from_chars(t, t + len, f);
  if (r.ec == std::errc() && r.ptr == t + len) return f;
  return strtof(t, nullptr);
}

// Each thread remembers the symbols of the words it read last, so that a word read again (a message
// selector, usually) skips the symbol table's hash and probing. An entry is kept only when the
// symbol's own name is the word, and a hit is checked against that name (against a copy of it for
// words shorter than sixteen bytes). Local names ("---" at the start) depend on the context and are
// never kept.
struct KnownWord {
  t_ptr_size len;
  t_symbol *sym;
  char text[16];  // the word, when it is shorter than sixteen bytes
};
constexpr t_ptr_size kKnownWords = 64;
thread_local KnownWord t_known[kKnownWords];

inline KnownWord &known_slot(const char *t, t_ptr_size len) {
  const unsigned char *u = reinterpret_cast<const unsigned char *>(t);
  return t_known[(u[0] * 31u + u[len - 1] * 7u + len) & (kKnownWords - 1)];
}

// The symbol gensym answers for a token text of len (at least 1) bytes that it has not been asked
// for lately, kept in known; the empty symbol when gensym has none.
t_symbol *word_symbol_new(KnownWord &known, const char *t, t_ptr_size len) {
  t_symbol *s = gensym(t);
  if (!s) return ps_;
  if (!(len >= 3 && t[0] == '-' && t[1] == '-' && t[2] == '-') && memcmp(s->s_name, t, len + 1) == 0) {
    known.len = len;
    known.sym = s;
    if (len < sizeof known.text) memcpy(known.text, t, len);
  }
  return s;
}

// The symbol of a token text of len (at least 1) bytes, as gensym answers it; the empty symbol when
// gensym has none.
t_symbol *word_symbol(const char *t, t_ptr_size len) {
  KnownWord &known = known_slot(t, len);
  if (known.len == len && known.sym &&
      memcmp(len < sizeof known.text ? known.text : known.sym->s_name, t, len) == 0)
    return known.sym;
  return word_symbol_new(known, t, len);
}

void set_symbol(t_atom *atom, const char *text, t_ptr_size len) { atom_setsym(atom, word_symbol(text, len)); }

// Classifies a non-empty token text.
void classify(const char *t, t_ptr_size len, bool dollar, t_atom *atom) {
  const unsigned char *u = reinterpret_cast<const unsigned char *>(t);
  if (dollar && len >= 2 && is_digit(u[1])) {
    if (len == 2) {
      atom->a_type = A_DOLLAR;
      atom->a_w.w_obj = nullptr;
      atom->a_w.w_long = u[1] - '0';
      return;
    }
    if (!(u[2] >= '1' && u[2] <= '9')) {
      atom->a_type = A_DOLLSYM;
      atom->a_w.w_obj = nullptr;
      atom->a_w.w_sym = word_symbol(t + 1, len - 1);
      return;
    }
    // "$12" and the like go on to the number test, which makes them symbols.
  }

  // Number test.
  t_ptr_size i = (u[0] == '-') ? 1 : 0;
  if (i == len) return set_symbol(atom, t, len);  // a lone "-"
  const bool hex = len >= 2 && u[0] == '0' && u[1] == 'x';
  if (hex && len == 2) return set_symbol(atom, t, len);  // the bare mark "0x"
  int dots = 0;
  for (; i < len; ++i) {
    unsigned char c = u[i];
    if (hex && i == 1) continue;  // the mark
    if (is_digit(c)) continue;
    if (c == '.') {
      ++dots;
      continue;
    }
    if (hex && i > 1 && is_hex_letter(c)) continue;
    return set_symbol(atom, t, len);
  }
  if (dots == 0) {
    atom_setlong(atom, hex ? read_hex(t) : read_decimal(t, len));
  } else if (dots == 1) {
    if (len == 1) return set_symbol(atom, t, len);  // "."
    atom->a_type = A_FLOAT;
    atom->a_w.w_obj = nullptr;
    atom->a_w.w_float = read_float(t, len);
  } else {
    set_symbol(atom, t, len);
  }
}

#if defined(__SSE2__)
// The bytes among sixteen that are digits or points, and those that are points, one bit each.
inline void number_masks(__m128i v, unsigned &numeric, unsigned &points) {
  const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8('0'));
  const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d);
  const __m128i point = _mm_cmpeq_epi8(v, _mm_set1_epi8('.'));
  numeric = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(digit, point)));
  points = static_cast<unsigned>(_mm_movemask_epi8(point));
}

// A word of len (1 to 15) bytes in the first bytes of v (its text, NUL-terminated, at t), as
// word_symbol answers it: the copy of a word kept is compared in one step.
inline t_symbol *short_word_symbol(__m128i v, const char *t, t_ptr_size len) {
  KnownWord &known = known_slot(t, len);
  if (known.len == len && known.sym) {
    const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i *>(known.text));
    const unsigned same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(k, v)));
    const unsigned want = (1u << len) - 1;
    if ((same & want) == want) return known.sym;
  }
  return word_symbol_new(known, t, len);
}

// A token of k (1 to 15) plain bytes, the first bytes of v, copied to buf and NUL-terminated, that
// does not begin with "$": the atom classify makes of it, told by the digits and points among v.
inline void classify_short(__m128i v, char *buf, t_ptr_size k, t_atom *atom) {
  unsigned numeric, points;
  number_masks(v, numeric, points);
  const unsigned token = (1u << k) - 1;
  const t_ptr_size minus = buf[0] == '-' ? 1 : 0;
  const unsigned other = token & ~numeric & ~static_cast<unsigned>(minus);
  if (other) {
    // A byte that is neither a digit nor a point: a symbol, unless hex digits follow a "0x".
    if (k > 2 && buf[0] == '0' && buf[1] == 'x') return classify(buf, k, false, atom);
    atom_setsym(atom, short_word_symbol(v, buf, k));
    return;
  }
  const unsigned dots = points & token;
  if (dots == 0 && k > minus) {
    atom_setlong(atom, read_decimal(buf, k));
  } else if (dots && (dots & (dots - 1)) == 0 && k > 1) {  // one point
    atom->a_type = A_FLOAT;
    atom->a_w.w_obj = nullptr;
    atom->a_w.w_float = read_float(buf, k);
  } else {
    atom_setsym(atom, short_word_symbol(v, buf, k));  // "-", ".", "-." with more points, "1.2.3"
  }
}
#endif

// What the reads of one text share: the token buffer and its room, the text, and the rules.
struct Reader {
  char *buffer;
  t_ptr_size max;  // the longest token: at least 1
  const unsigned char *text;
  t_ptr_size length;
  bool old;
};

// Bytes between tokens: white space and NUL.
struct BlankTable {
  bool blank[256] = {};
  constexpr BlankTable() {
    for (unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r', '\0'}) blank[c] = true;
  }
};
constexpr BlankTable kBlanks;

// Reads the token at pos into atom; answers false at the end of the text (pos then at the end).
inline __attribute__((always_inline)) bool read_one(const Reader &r, t_ptr_size &pos, t_atom *atom) {
  const unsigned char *u = r.text;
  while (pos < r.length && kBlanks.blank[u[pos]]) ++pos;
  if (pos >= r.length) return false;

  const unsigned char first = u[pos];
  if (first == ';' || first == ',') {
    atom->a_type = first == ';' ? A_SEMI : A_COMMA;
    atom->a_w.w_obj = nullptr;
    // A buffer of one byte holds the empty text.
    r.buffer[0] = r.max ? static_cast<char>(first) : 0;
    if (r.max) r.buffer[1] = 0;
    ++pos;
    return true;
  }

#if defined(__SSE2__)
  if (!r.old && r.max >= 16 && r.length - pos >= 16) {
    // Most tokens are plain bytes ended by white space, ";", "," or NUL within sixteen bytes: they
    // are copied and told apart in one step each.
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(u + pos));
    const unsigned mask = stop_mask(v);
    if (mask) {
      const t_ptr_size k = static_cast<unsigned>(__builtin_ctz(mask));
      const unsigned char stop = u[pos + k];
      if (stop != '"' && stop != '\\') {
        // k >= 1: the first byte is no blank, ";" or ",".
        _mm_storeu_si128(reinterpret_cast<__m128i *>(r.buffer), v);
        r.buffer[k] = 0;
        pos += k;
        if (first == '$')
          classify(r.buffer, k, true, atom);
        else
          classify_short(v, r.buffer, k, atom);
        return true;
      }
    }
  }
#endif

  Token tok;
  tok.dollar = first == '$';
  if (r.old)
    collect_old(r.buffer, r.max, u, pos, r.length, tok);
  else
    collect_current(r.buffer, r.max, u, pos, r.length, tok);
  r.buffer[tok.len] = 0;

  if (tok.len == 0) {
    if (!r.old && tok.hadquote) {
      atom_setsym(atom, ps_);  // written as two double quotes: the empty symbol
      return true;
    }
    // Nothing read (empty quotes under the old rules, a backslash escaping nothing): the read ends.
    return false;
  }
  classify(r.buffer, tok.len, tok.dollar, atom);
  return true;
}

// The reader of a text, or false when the arguments cannot be read from.
inline bool make_reader(Reader &r, char *buffer, t_ptr_size size, const char *text, t_ptr_size length) {
  if (!buffer || size == 0) return false;
  buffer[0] = 0;
  r.buffer = buffer;
  r.max = size - 1 > t_ptr_size{LEXER_TOKEN_MAX} ? t_ptr_size{LEXER_TOKEN_MAX} : size - 1;
  r.text = reinterpret_cast<const unsigned char *>(text);
  r.length = text ? length : 0;
  r.old = s_cmdlex_oldreadatom.load(std::memory_order_relaxed) != 0;
  return true;
}

}  // namespace

YOL_BEGIN_C

t_atom_long cmdlex_setoldreadatom(t_atom_long flag) {
  return s_cmdlex_oldreadatom.exchange(flag, std::memory_order_relaxed);
}

t_atom_long cmdlex_getoldreadatom(void) { return s_cmdlex_oldreadatom.load(std::memory_order_relaxed); }

t_atom_long readatom_bounded(char *buffer, t_ptr_size size, const char *text, t_ptr_size *position,
                             t_ptr_size length, t_atom *atom) {
  Reader r;
  if (!position || !atom || !make_reader(r, buffer, size, text, length)) return 0;
  t_ptr_size pos = *position;
  if (read_one(r, pos, atom)) {
    *position = pos;
    return 1;
  }
  if (pos > *position) *position = pos;
  return 0;
}

t_atom_long readatoms_bounded(char *buffer, t_ptr_size size, const char *text, t_ptr_size *position,
                              t_ptr_size length, t_atom *atoms, t_atom_long capacity) {
  Reader r;
  if (!position || !atoms || capacity <= 0 || !make_reader(r, buffer, size, text, length)) return 0;
  t_ptr_size pos = *position;
  t_atom_long n = 0;
  while (n < capacity && read_one(r, pos, atoms + n)) ++n;
  if (pos > *position) *position = pos;
  return n;
}

t_atom_long readatom(char *buffer, char **text, t_atom_long *position, t_atom_long length, t_atom *atom) {
  if (!buffer || !text || !position || !atom) return 0;
  if (length < 0) length = 0;
  t_ptr_size pos = *position < 0 ? 0 : static_cast<t_ptr_size>(*position);
  t_atom_long r = readatom_bounded(buffer, ATOM_TOKEN_SIZE, *text, &pos, static_cast<t_ptr_size>(length), atom);
  *position = static_cast<t_atom_long>(pos);
  return r;
}

t_yol_err strtoatoms_bounded(const char *text, t_atom_long *count, t_atom *atoms, t_atom_long capacity) {
  if (!count) return YOL_ERR_GENERIC;
  *count = 0;
  if (capacity < 0) capacity = 0;
  if (capacity > 0 && !atoms) return YOL_ERR_GENERIC;
  if (!text) return YOL_ERR_NONE;
  char token[ATOM_TOKEN_SIZE];
  const t_ptr_size length = strlen(text);
  t_ptr_size pos = 0;
  t_atom_long n = 0;
  t_atom a;
  while (n < capacity && readatom_bounded(token, sizeof token, text, &pos, length, &a)) atoms[n++] = a;
  *count = n;
  if (n < capacity) return YOL_ERR_NONE;
  // Full: the text must end here for the read to be whole.
  return readatom_bounded(token, sizeof token, text, &pos, length, &a) ? YOL_ERR_GENERIC : YOL_ERR_NONE;
}

void strtoatoms(const char *text, short *count, t_atom *atoms) {
  if (!count) return;
  t_atom_long capacity = *count > 0 ? *count : static_cast<t_atom_long>(ATOM_TEXT_MAXATOMS);
  t_atom_long n = 0;
  strtoatoms_bounded(text, &n, atoms, capacity);
  *count = static_cast<short>(n);
}

YOL_END_C
