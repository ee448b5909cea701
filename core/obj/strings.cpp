// String, sort and bit utilities shared by the kernel and the older plug-in interface.
#include "obj/strings_internal.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

namespace {

// The largest length that fits the length byte; buffers for such strings therefore take kPStrMax +
// 1 bytes.
constexpr t_ptr_size kPStrMax = 255;
constexpr t_ptr_size kQuoteBufferSize = 2048;

char s_ostype[5];
char s_quote[kQuoteBufferSize];

bool has_white_space(const char *text) {
  // isspace needs values in the unsigned char range; a plain char above 127 could be negative.
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p)
    if (isspace(*p)) return true;
  return false;
}

// Appends n bytes to a length-prefixed string, cutting at 255 characters.
void pstr_append_bytes(unsigned char *pdst, const unsigned char *bytes, t_ptr_size n) {
  t_ptr_size have = pdst[0];
  // With 250 characters present and 10 to add, n becomes 5, so the new length still fits its byte.
  if (have + n > kPStrMax) n = kPStrMax - have;
  memmove(pdst + 1 + have, bytes, n);
  pdst[0] = static_cast<unsigned char>(have + n);
}

void note_name(t_atom_long n, char *dst, t_ptr_size size) {
  static const char *const names[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  t_atom_long index = n % 12;
  if (index < 0) index = -index;
  // Twelve notes make an octave and number 0 lies in octave -2: 60 gives index 0 and 60 / 12 - 2 =
  // 3, so "C3".
  snprintf(dst, size, "%s%d", names[index], static_cast<int>(n / 12 - 2));
}

}  // namespace

YOL_BEGIN_C

// ---------------------------------------------------------------- bounded C strings

char *strncpy_zero(char *dst, const char *src, t_ptr_size size) {
  if (!dst || size == 0) return dst;
  // A null source clears the whole buffer, not just its first byte.
  if (!src) {
    memset(dst, 0, size);
    return dst;
  }
  strncpy(dst, src, size);
  // strncpy writes no terminator when src has size or more characters; with size 4, "abcdef"
  // becomes "abc".
  dst[size - 1] = 0;
  return dst;
}

char *strncat_zero(char *dst, const char *src, t_ptr_size size) {
  if (!dst || size == 0) return dst;
  if (src) {
    // The search stops at size, so a dst without a terminator gives have == size: nothing is
    // appended and the last byte is then set to 0. With size 8 and 5 characters present, at most 2
    // more are added.
    t_ptr_size have = strnlen(dst, size);
    if (have + 1 < size) strncat(dst, src, size - have - 1);
  }
  dst[size - 1] = 0;
  return dst;
}

int vsnprintf_zero(char *buffer, t_ptr_size count, const char *format, va_list args) {
  if (!buffer || count == 0) return 0;
  if (!format) {
    buffer[0] = 0;
    return 0;
  }
  // The result is the length the full text would have had, so a value of count or more tells the
  // caller that the text was cut.
  int result = vsnprintf(buffer, count, format, args);
  buffer[count - 1] = 0;
  return result;
}

int snprintf_zero(char *buffer, t_ptr_size count, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int result = vsnprintf_zero(buffer, count, format, args);
  va_end(args);
  return result;
}

void debug_printf(const char *format, ...) {
  // Room for 255 characters, their terminator and one byte more. The newline may overwrite the
  // terminator, which is fine because fwrite goes by len.
  char text[kPStrMax + 2];
  va_list args;
  va_start(args, format);
  vsnprintf_zero(text, kPStrMax + 1, format, args);
  va_end(args);
  t_ptr_size len = strlen(text);
  if (len == 0 || text[len - 1] != '\n') text[len++] = '\n';
  fwrite(text, 1, len, stderr);  // one write: lines of two threads never mix
}

// ---------------------------------------------------------------- C and length-prefixed strings

void ctopcpy(unsigned char *pdst, const char *src) {
  if (!pdst) return;
  t_ptr_size n = src ? strnlen(src, kPStrMax) : 0;
  // The characters move before the length is written, so a conversion in place does not lose its
  // first character.
  if (n) memmove(pdst + 1, src, n);
  pdst[0] = static_cast<unsigned char>(n);
}

void ptoccpy(char *dst, const unsigned char *psrc) {
  if (!dst) return;
  // The length is read before the move, which overwrites byte 0 when dst and psrc are the same
  // buffer.
  t_ptr_size n = psrc ? psrc[0] : 0;
  if (n) memmove(dst, psrc + 1, n);
  dst[n] = 0;
}

void pstrcpy(const unsigned char *psrc, unsigned char *pdst) {
  if (!psrc || !pdst) return;
  memmove(pdst, psrc, static_cast<t_ptr_size>(psrc[0]) + 1);
}

int pstrcmp(const unsigned char *a, const unsigned char *b) {
  // Null arguments compare as empty strings.
  static const unsigned char empty[1] = {0};
  if (!a) a = empty;
  if (!b) b = empty;
  t_ptr_size la = a[0], lb = b[0];
  t_ptr_size n = la < lb ? la : lb;
  // Characters start at index 1, hence the inclusive bound n.
  for (t_ptr_size i = 1; i <= n; ++i) {
    if (a[i] != b[i]) return a[i] > b[i] ? -1 : 1;
  }
  if (la == lb) return 0;
  // With equal beginnings the longer string comes first in this reversed order: "ab" against "a"
  // gives -1.
  return la > lb ? -1 : 1;
}

void pstrapp(const unsigned char *psrc, unsigned char *pdst) {
  if (psrc && pdst) pstr_append_bytes(pdst, psrc + 1, psrc[0]);
}

void pstrcat(unsigned char *pdst, const unsigned char *psrc) {
  if (psrc && pdst) pstr_append_bytes(pdst, psrc + 1, psrc[0]);
}

void pstrinsert(unsigned char *pdst, const unsigned char *psrc) {
  if (!psrc || !pdst) return;
  // Built aside because pdst is both an input and the result. When the sum exceeds 255, the end of
  // the old pdst is what gets lost.
  unsigned char joined[kPStrMax + 1];
  pstrcpy(psrc, joined);
  pstr_append_bytes(joined, pdst + 1, pdst[0]);
  pstrcpy(joined, pdst);
}

void pstrvolcpy(const unsigned char *psrc, unsigned char *pdst) {
  if (!psrc || !pdst) return;
  t_ptr_size n = psrc[0];
  const void *colon = memchr(psrc + 1, ':', n);
  unsigned char out[kPStrMax + 1];
  if (colon) {
    // The final + 1 includes the colon: in "Disk:a" it sits at offset 4, so len is 5.
    t_ptr_size len = static_cast<const unsigned char *>(colon) - (psrc + 1) + 1;
    memcpy(out + 1, psrc + 1, len);
    out[0] = static_cast<unsigned char>(len);
  } else {
    if (n > kPStrMax - 1) n = kPStrMax - 1;  // keep room for the colon
    memcpy(out + 1, psrc + 1, n);
    out[n + 1] = ':';
    out[0] = static_cast<unsigned char>(n + 1);
  }
  pstrcpy(out, pdst);
}

void pstrnovolcpy(const unsigned char *psrc, unsigned char *pdst) {
  if (!psrc || !pdst) return;
  t_ptr_size n = psrc[0];
  const void *colon = memchr(psrc + 1, ':', n);
  unsigned char out[kPStrMax + 1];
  // The result starts as ":" alone, which is also the answer without a colon. "Disk:a:b" has "a:b"
  // after its first colon, so len is 3 and the result is ":a:b" with length 4. The colon found in
  // psrc makes room for the one written here, so 255 cannot be exceeded.
  out[0] = 1;
  out[1] = ':';
  if (colon) {
    const unsigned char *rest = static_cast<const unsigned char *>(colon) + 1;
    t_ptr_size len = (psrc + 1 + n) - rest;
    memcpy(out + 2, rest, len);
    out[0] = static_cast<unsigned char>(len + 1);
  }
  pstrcpy(out, pdst);
}

void DePath(unsigned char *pstr) {
  if (!pstr) return;
  t_ptr_size n = pstr[0];
  t_ptr_size start = n + 1;  // index just after the last colon, if any
  while (start > 1 && pstr[start - 1] != ':') --start;
  if (start == 1) return;  // no colon: nothing to strip
  while (start <= n && pstr[start] == ' ') ++start;
  // For "a:  b", n is 5, start stops at 3 and the blanks move it to 5, so len is 1 and "b"
  // remains. A path ending in a colon gives an empty string.
  t_ptr_size len = n + 1 - start;
  memmove(pstr + 1, pstr + start, len);
  pstr[0] = static_cast<unsigned char>(len);
}

void IndStringCopy(t_handle h, t_atom_long index, char *dst) {
  if (!dst) return;
  dst[0] = 0;
  if (!h || !*h || index < 1) return;
  t_ptr_size size = sysmem_handlesize(h);
  const unsigned char *data = reinterpret_cast<const unsigned char *>(*h);
  if (size < 2) return;
  t_int16 count;
  // memcpy avoids an unaligned read; the count is taken in the machine's own byte order.
  memcpy(&count, data, 2);
  if (index > count) return;
  t_ptr_size pos = 2;
  // Entries have no fixed size, so the index - 1 strings before the wanted one are stepped over by
  // their length bytes. The check in each round keeps a damaged list from leading past the handle.
  for (t_atom_long i = 1; i < index; ++i) {
    if (pos >= size) return;
    pos += static_cast<t_ptr_size>(data[pos]) + 1;
  }
  if (pos >= size) return;
  t_ptr_size len = data[pos];
  if (pos + 1 + len > size) len = size - pos - 1;  // a short handle: keep what is there
  memcpy(dst, data + pos + 1, len);
  dst[len] = 0;
}

char *newstr(const char *text) {
  if (!text) return nullptr;
  t_ptr_size n = strlen(text) + 1;
  char *copy = static_cast<char *>(sysmem_newptr(n));
  if (copy) memcpy(copy, text, n);
  return copy;
}

void freestring(char *p) {
  if (p) sysmem_freeptr(p);
}

// The highest byte becomes the first character. The next call overwrites the result, so copy it if
// it must last.
const char *OSTypeString(t_uint32 code) {
  s_ostype[0] = static_cast<char>(code >> 24);
  s_ostype[1] = static_cast<char>(code >> 16);
  s_ostype[2] = static_cast<char>(code >> 8);
  s_ostype[3] = static_cast<char>(code);
  s_ostype[4] = 0;
  return s_ostype;
}

// ---------------------------------------------------------------- case, blanks and quoting

char *upper_string(char *text) {
  if (text)
    for (char *p = text; *p; ++p) *p = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
  return text;
}

char *lower_string(char *text) {
  if (text)
    for (char *p = text; *p; ++p) *p = static_cast<char>(tolower(static_cast<unsigned char>(*p)));
  return text;
}

// Independent of the C locale, unlike tolower in lower_string and stringcasecmp; bytes above 127
// stay as they are.
static inline unsigned char ascii_lower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

char *lowstrcpy(char *dst, const char *src) {
  if (!dst) return dst;
  if (!src) src = "";
  char *d = dst;
  // The assignment is also the test, so the terminator is copied before the loop ends. dst needs
  // strlen(src) + 1 bytes.
  while ((*d++ = static_cast<char>(ascii_lower(static_cast<unsigned char>(*src++))))) {
  }
  return dst;
}

int lowstrcmp(const char *a, const char *b) {
  const unsigned char *p = reinterpret_cast<const unsigned char *>(a ? a : "");
  const unsigned char *q = reinterpret_cast<const unsigned char *>(b ? b : "");
  for (;; ++p, ++q) {
    unsigned char x = ascii_lower(*p), y = ascii_lower(*q);
    // Ends at the first difference or at a shared terminator; a shorter string differs there
    // because its 0 is below any other byte.
    if (x != y || !x) return static_cast<int>(x) - static_cast<int>(y);
  }
}

int stringcasecmp(const char *a, const char *b) {
  const unsigned char *p = reinterpret_cast<const unsigned char *>(a ? a : "");
  const unsigned char *q = reinterpret_cast<const unsigned char *>(b ? b : "");
  for (;; ++p, ++q) {
    int x = tolower(*p), y = tolower(*q);
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
}

char *debracket(char *text) {
  if (!text) return text;
  t_ptr_size skip = strspn(text, "[");
  // The ranges overlap, hence memmove; the + 1 brings the terminator along.
  if (skip) memmove(text, text + skip, strlen(text + skip) + 1);
  return text;
}

char *eattrailingspaces(char *text) {
  if (!text || !*text) return text;
  t_ptr_size n = strlen(text);
  while (n > 1 && text[n - 1] == ' ') --n;
  text[n] = 0;
  return text;
}

char *despace(char *text) {
  if (!text) return text;
  // d never gets ahead of s, so the text can be compacted in its own buffer.
  char *d = text;
  for (const char *s = text; *s; ++s)
    if (*s != ' ') *d++ = *s;
  *d = 0;
  return text;
}

char *truncate_zeros(char *text) {
  if (!text || !*text) return text;
  // Works on characters, not on the value: "0.500" becomes "0.5", "1.000" becomes "1." and "100"
  // becomes "1".
  t_ptr_size n = strlen(text);
  while (n > 1 && text[n - 1] == '0') --n;
  text[n] = 0;
  return text;
}

const char *quotestring(const char *text) {
  // The result may be the argument itself or s_quote, so the caller must not free it, and a quoted
  // result lasts only until the next quoting call.
  if (!text || !has_white_space(text)) return text;
  t_ptr_size n = strlen(text);
  // Two quotes and the terminator are the 3 extra bytes.
  if (n + 3 > kQuoteBufferSize) return text;  // too long for the buffer: the text as it is
  s_quote[0] = '"';
  memcpy(s_quote + 1, text, n);
  s_quote[n + 1] = '"';
  s_quote[n + 2] = 0;
  return s_quote;
}

void quotestring_copy(const char *src, char *dst, t_atom_long nested, t_ptr_size size) {
  if (!dst || size == 0) return;
  if (!src) {
    dst[0] = 0;
    return;
  }
  bool white = has_white_space(src);
  t_ptr_size n = strlen(src);
  if (white && nested) {
    // Three characters before the text, three after it and the terminator make 7. A form that does
    // not fit falls through to the plain copy at the end, so quotes are never left unbalanced by
    // cutting.
    if (n + 7 <= size) {
      memcpy(dst, "\"\\\"", 3);
      memcpy(dst + 3, src, n);
      memcpy(dst + 3 + n, "\\\"\"", 4);  // with the terminator
      return;
    }
  } else if (white || nested) {
    if (n + 3 <= size) {
      dst[0] = '"';
      memcpy(dst + 1, src, n);
      dst[n + 1] = '"';
      dst[n + 2] = 0;
      return;
    }
  }
  strncpy_zero(dst, src, size);
}

t_yol_err enquote_text(const char *text, char **out, t_ptr_size *length) {
  if (!text || !out || !length) return YOL_ERR_GENERIC;
  // The first pass measures so that the block has the exact size: a"b has 3 characters and 1
  // quote, so 5 bytes with the terminator.
  t_ptr_size n = 0, quotes = 0;
  for (const char *p = text; *p; ++p, ++n)
    if (*p == '"') ++quotes;
  char *copy = static_cast<char *>(sysmem_newptr(n + quotes + 1));
  // On failure *out and *length are left untouched.
  if (!copy) return YOL_ERR_OUT_OF_MEM;
  char *d = copy;
  for (const char *p = text; *p; ++p) {
    if (*p == '"') *d++ = '\\';
    *d++ = *p;
  }
  *d = 0;
  *out = copy;
  *length = n + quotes + 1;
  return YOL_ERR_NONE;
}

t_ptr_size firstNChars(char *dst, t_ptr_size n, const char *src) {
  if (!src) src = "";
  t_ptr_size len = strlen(src);
  // A null dst only asks for the length.
  if (!dst) return len;
  t_ptr_size copy = len < n ? len : n;
  memcpy(dst, src, copy);
  // The mark comes on top of the n characters, which is why dst needs n + 2 bytes: "abcdef" with n
  // = 3 gives "abc", 0xC9 and the terminator, and the answer is 6.
  if (len > n) dst[copy++] = static_cast<char>(0xC9);
  dst[copy] = 0;
  return len;
}

t_atom_long gettextline(char *buffer, t_ptr_size size, t_ptr_size *position, char *first,
                        t_ptr_size firstsize, char *second, t_ptr_size secondsize) {
  if (!buffer || !position) return 0;
  t_ptr_size pos = *position;
  if (pos >= size || buffer[pos] == 0) return 0;
  // size is tested before the byte is read, so a buffer without a terminator is not overrun.
  auto at_end = [&](t_ptr_size i) {
    return i >= size || buffer[i] == 0 || buffer[i] == '\r' || buffer[i] == '\n';
  };
  auto take = [&](char *dst, t_ptr_size dstsize, bool stop_at_tab) {
    t_ptr_size k = 0;
    // The field is read to its end even when dst is null or full; surplus characters are dropped
    // and pos still reaches the next field.
    while (!at_end(pos) && !(stop_at_tab && buffer[pos] == '\t')) {
      if (dst && k + 1 < dstsize) dst[k++] = buffer[pos];
      ++pos;
    }
    if (dst && dstsize) dst[k] = 0;
  };
  take(first, firstsize, true);
  if (pos < size && buffer[pos] == '\t') {
    ++pos;
    while (pos < size && (buffer[pos] == ' ' || buffer[pos] == '\t')) ++pos;
  }
  // Later tabs belong to the second field. A line without a tab leaves it empty, since pos is
  // already at the line end.
  take(second, secondsize, false);
  // A last line without a line end leaves pos at the terminator or at size, so the next call
  // answers 0.
  if (pos < size && (buffer[pos] == '\r' || buffer[pos] == '\n')) {
    buffer[pos] = '\r';
    ++pos;
  }
  *position = pos;
  return 1;
}

t_atom_ulong atoul(const char *text) {
  // Neither blanks nor a sign are skipped, and reading stops at the first other character: "12ab"
  // gives 12. Too many digits wrap around, as unsigned arithmetic does.
  t_atom_ulong value = 0;
  if (text)
    for (; *text >= '0' && *text <= '9'; ++text) value = value * 10u + static_cast<t_atom_ulong>(*text - '0');
  return value;
}

t_atom_long atosl(const char *text) {
  if (!text) return 0;
  bool negative = *text == '-';
  t_atom_ulong value = atoul(negative ? text + 1 : text);
  // Negating the unsigned value avoids signed overflow for the most negative number.
  if (negative) value = 0u - value;
  return static_cast<t_atom_long>(value);
}

void setmem(void *p, t_ptr_size n, t_uint8 value) {
  if (p && n) memset(p, value, n);
}

void LineCount(void) {}

// ---------------------------------------------------------------- numbers as text

void NumToNote(t_atom_long n, unsigned char *pdst) {
  if (!pdst) return;
  char text[24];
  note_name(n, text, sizeof text);
  ctopcpy(pdst, text);
}

void cnote2str(t_atom_long n, char *dst, t_atom_long flag) {
  if (!dst) return;
  // The range is tested before flag raises the note by an octave, so 60 with flag gives "C4" and
  // 127 still gets a name, "G9". The names stay well within 8 bytes.
  if (n < 0)
    strcpy(dst, "-");
  else if (n > 127)
    strcpy(dst, "+");
  else
    note_name(flag ? n + 12 : n, dst, 8);
}

void NumToCOctal(t_atom_long n, char *dst) {
  // Both digits count from 1: 63 is 7 * 8 + 7 and gives "88".
  if (dst) snprintf(dst, 24, "%d%d", static_cast<int>(n / 8 + 1), static_cast<int>(n % 8 + 1));
}

void NumToCBinary(t_atom_long n, char *dst) {
  if (!dst) return;
  // Only the low 32 bits are shown, so a negative number such as -1 gives 32 digits.
  t_uint32 x = static_cast<t_uint32>(n);
  // Finds the highest set bit to drop leading zeros; for 5 top is 2 and the text is "101".
  // Stopping at 0 leaves one digit for the value 0.
  int top = 31;
  while (top > 0 && !(x & (1u << top))) --top;
  char *d = dst;
  for (int bit = top; bit >= 0; --bit) *d++ = (x & (1u << bit)) ? '1' : '0';
  *d = 0;
}

// ---------------------------------------------------------------- sorting

namespace {

// The callbacks get item indices and no data pointer, so what they work on has to be kept in
// file-level variables while a sort runs.
t_usort_compare s_compare;
t_usort_swap s_swap;

// Quicksort of items lo ... hi (inclusive) with the first item as pivot; the smaller part is
// sorted by recursion, the larger one by the loop, so the depth stays logarithmic.
void qsort1(t_atom_long lo, t_atom_long hi) {
  while (hi - lo >= 1) {
    // During the pass items lo + 1 ... last belong before the pivot and items last + 1 ... i - 1
    // do not. The pivot must stay at lo until the end, because the callback can find it only by
    // index.
    t_atom_long last = lo;
    for (t_atom_long i = lo + 1; i <= hi; ++i) {
      if (s_compare(i, lo) < 0) {
        ++last;
        if (last != i) s_swap(last, i);
      }
    }
    // Puts the pivot in its final place, so neither part includes it. In ascending order 3 1 4 2
    // becomes 3 1 2 4 in the pass, and this swap makes it 2 1 3 4 with last = 2.
    if (last != lo) s_swap(lo, last);
    if (last - lo < hi - last) {
      qsort1(lo, last - 1);
      lo = last + 1;
    } else {
      qsort1(last + 1, hi);
      hi = last - 1;
    }
  }
}

// What the callbacks below work on; the two sort calls set these before _usort and restore them
// afterwards.
t_handle *s_sort_handles;
unsigned char (*s_sort_slots)[256];
t_ptr_int *s_sort_other;

void swap_other(t_atom_long i, t_atom_long j) {
  if (!s_sort_other) return;
  t_ptr_int t = s_sort_other[i];
  s_sort_other[i] = s_sort_other[j];
  s_sort_other[j] = t;
}

t_atom_long SHCompare(t_atom_long i, t_atom_long j) {
  t_handle a = s_sort_handles[i], b = s_sort_handles[j];
  if (!a || !b || !*a || !*b) return 0;
  return pstrcmp(reinterpret_cast<const unsigned char *>(*a), reinterpret_cast<const unsigned char *>(*b));
}

void SHSwap(t_atom_long i, t_atom_long j) {
  t_handle t = s_sort_handles[i];
  s_sort_handles[i] = s_sort_handles[j];
  s_sort_handles[j] = t;
  swap_other(i, j);
}

t_atom_long SPCompare(t_atom_long i, t_atom_long j) { return pstrcmp(s_sort_slots[i], s_sort_slots[j]); }

void SPSwap(t_atom_long i, t_atom_long j) {
  // Slots are swapped whole, whatever the length of their strings, so each must really have 256
  // bytes.
  unsigned char t[256];
  memcpy(t, s_sort_slots[i], 256);
  memcpy(s_sort_slots[i], s_sort_slots[j], 256);
  memcpy(s_sort_slots[j], t, 256);
  swap_other(i, j);
}

}  // namespace

void _usort(t_atom_long n, t_usort_compare compare, t_usort_swap swap) {
  // Fewer than two items are already in order.
  if (n < 2 || !compare || !swap) return;
  // A callback may itself sort: keep the outer sort's callbacks.
  t_usort_compare outer_compare = s_compare;
  t_usort_swap outer_swap = s_swap;
  s_compare = compare;
  s_swap = swap;
  qsort1(0, n - 1);
  s_compare = outer_compare;
  s_swap = outer_swap;
}

void SortStringHandles(t_handle *handles, t_ptr_int *other, t_atom_long n) {
  if (!handles || n < 2) return;
  // Saved for the same reason as the callbacks in _usort: a sort started inside another must give
  // the outer one its arrays back.
  t_handle *outer_handles = s_sort_handles;
  t_ptr_int *outer_other = s_sort_other;
  s_sort_handles = handles;
  s_sort_other = other;
  _usort(n, SHCompare, SHSwap);
  s_sort_handles = outer_handles;
  s_sort_other = outer_other;
}

// The strings lie in one array of 256-byte slots and their bytes are moved, whereas
// SortStringHandles exchanges only the handles.
void SortStringPointers(unsigned char (*strings)[256], t_ptr_int *other, t_atom_long n) {
  if (!strings || n < 2) return;
  unsigned char(*outer_slots)[256] = s_sort_slots;
  t_ptr_int *outer_other = s_sort_other;
  s_sort_slots = strings;
  s_sort_other = other;
  _usort(n, SPCompare, SPSwap);
  s_sort_slots = outer_slots;
  s_sort_other = outer_other;
}

// ---------------------------------------------------------------- bit arrays

void BSet1(t_uint32 *bits, t_atom_long i) {
  // Bit 0 is the lowest bit of the first word; 37 is bit 5 of word 1. A negative i is ignored, but
  // the upper end is not checked, so the array must reach word i / 32.
  if (bits && i >= 0) bits[i / 32] |= 1u << (i % 32);
}

void BClear1(t_uint32 *bits, t_atom_long i) {
  if (bits && i >= 0) bits[i / 32] &= ~(1u << (i % 32));
}

t_atom_long BGet1(const t_uint32 *bits, t_atom_long i) {
  if (!bits || i < 0) return 0;
  return (bits[i / 32] >> (i % 32)) & 1u;
}

void BSetAll(t_uint32 *bits, t_atom_long n) {
  // Rounded up to whole words: n = 33 fills two words, so bits 33 ... 63 are set as well.
  if (bits && n > 0) memset(bits, 0xFF, ((static_cast<t_ptr_size>(n) + 31) / 32) * sizeof(t_uint32));
}

void BClearAll(t_uint32 *bits, t_atom_long n) {
  if (bits && n > 0) memset(bits, 0, ((static_cast<t_ptr_size>(n) + 31) / 32) * sizeof(t_uint32));
}

// The field of n bits with its highest bit at position; a field reaching below bit 0 is cut
// to the bits that exist. False when there is no field.
static bool bit_field(t_atom_long position, t_atom_long &n, int &shift, t_uint32 &mask) {
  if (n <= 0 || position < 0 || position > 31) return false;
  // Position 3 with n = 8 leaves 4 bits, with shift 0 and mask 0xF.
  if (n > position + 1) n = position + 1;
  shift = static_cast<int>(position + 1 - n);
  // Shifting a 32-bit value by 32 is undefined in C++, so the full width has its own case.
  mask = n >= 32 ? 0xFFFFFFFFu : ((1u << n) - 1u);
  return true;
}

t_uint32 getbits(t_uint32 x, t_atom_long position, t_atom_long n) {
  int shift;
  t_uint32 mask;
  if (!bit_field(position, n, shift, mask)) return 0;
  // For x = 0xAB, position 7 and n = 4, shift is 4 and the result is 0xA.
  return (x >> shift) & mask;
}

t_uint32 setbits(t_uint32 x, t_atom_long position, t_atom_long n, t_uint32 y) {
  int shift;
  t_uint32 mask;
  if (!bit_field(position, n, shift, mask)) return x;
  // Clears the field, then fills it; the mask keeps higher bits of y out of the neighbours. 0xAB
  // with position 7, n = 4 and y = 5 gives 0x5B.
  return (x & ~(mask << shift)) | ((y & mask) << shift);
}

YOL_END_C
