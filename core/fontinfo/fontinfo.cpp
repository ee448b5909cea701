// Font information: the tables between the older font manager's numbers and family names, the
// import font scale, and text in a font's 8-bit encoding converted to UTF-8 through iconv.
//
// fontinfo_getname, _getnumber and _getsize live in this file with fontinfo_init, which start-up
// calls: whoever links the kernel gets them with it.
#include "yol/ext_fontinfo.h"

#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <deque>
#include <unordered_map>

#include "yol/ext_post.h"
#include "yol/ext_preferences.h"
#include "yol/ext_symbol.h"
#include "yol/ext_yolapp.h"

namespace {

// One row: the family name as given and its number.
struct t_fontrecord {
  t_symbol *name;
  t_int16 number;
};

// Rows are made once and never freed (a row replaced in both tables stays with the others); the
// tables point into them.
std::deque<t_fontrecord> *s_records = nullptr;
std::unordered_map<t_int16, t_fontrecord *> *s_bynumber = nullptr;
std::unordered_map<t_symbol *, t_fontrecord *> *s_byname = nullptr;  // lower-cased name

// The names of numbers 142 to 315, in order.
// clang-format off
constexpr const char *kNames142[] = {
    "@Arial Unicode MS", "@MS Mincho", "ADMUI3Lg", "ADMUI3Sm", "Agency FB", "Algerian", "Arial Black",
    "Arial Narrow", "Arial Rounded MT Bold", "Arial Unicode MS", "Baskerville Old Face", "Bauhaus 93",
    "Bell MT", "Berlin Sans FB", "Berlin Sans FB Demi", "Bernard MT Condensed", "Blackadder ITC",
    "Bodoni MT", "Bodoni MT Black", "Bodoni MT Condensed", "Bodoni MT Poster Compressed", "Book Antiqua",
    "Bookman Old Style", "Bookshelf Symbol 7", "Bradley Hand ITC", "Britannic Bold", "Broadway",
    "Brush Script MT", "Calibri", "Californian FB", "Calisto MT", "Cambria", "Cambria Math", "Candara",
    "Castellar", "Centaur", "Century", "Century Gothic", "Century Schoolbook", "Chiller", "Colonna MT",
    "Comic Sans MS", "Consolas", "Constantia", "Cooper Black", "Copperplate Gothic Bold",
    "Copperplate Gothic Light", "Corbel", "Curlz MT", "Edwardian Script ITC", "Elephant", "Engravers MT",
    "Eras Bold ITC", "Eras Demi ITC", "Eras Light ITC", "Eras Medium ITC", "Estrangelo Edessa",
    "Felix Titling", "Fixedsys", "Footlight MT Light", "Forte", "Franklin Gothic Book",
    "Franklin Gothic Demi", "Franklin Gothic Demi Cond", "Franklin Gothic Heavy", "Franklin Gothic Medium",
    "Franklin Gothic Medium Cond", "Freestyle Script", "French Script MT", "Garamond", "Gautami", "Georgia",
    "Gigi", "Gill Sans MT", "Gill Sans MT Condensed", "Gill Sans MT Ext Condensed Bold",
    "Gill Sans Ultra Bold", "Gill Sans Ultra Bold Condensed", "Gloucester MT Extra Condensed",
    "Goudy Old Style", "Goudy Stout", "Haettenschweiler", "Harlow Solid Italic", "Harrington",
    "High Tower Text", "Impact", "Imprint MT Shadow", "Informal Roman", "Jokerman", "Juice ITC", "Kartika",
    "Kristen ITC", "Kunstler Script", "Latha", "Lucida Bright", "Lucida Calligraphy", "Lucida Console",
    "Lucida Fax", "Lucida Handwriting", "Lucida Sans", "Lucida Sans Typewriter", "Lucida Sans Unicode",
    "Magneto", "Maiandra GD", "Mangal", "Marlett", "Matura MT Script Capitals", "Microsoft Sans Serif",
    "Mistral", "Modern No. 20", "Monotype Corsiva", "MS Mincho", "MS Outlook", "MS Reference Sans Serif",
    "MS Reference Specialty", "MT Extra", "MV Boli", "Myriad Condensed Web", "Myriad Web", "Myriad Web Pro",
    "Myriad Web Pro Condensed", "Niagara Engraved", "Niagara Solid", "OCR A Extended", "Old English Text MT",
    "Onyx", "Palace Script MT", "Palatino Linotype", "Papyrus", "Parchment", "Perpetua",
    "Perpetua Titling MT", "Playbill", "Poor Richard", "Pristina", "Raavi", "Rage Italic", "Ravie",
    "Rockwell", "Rockwell Condensed", "Rockwell Extra Bold", "Script MT Bold", "Segoe UI", "Showcard Gothic",
    "Shruti", "Small Fonts", "Snap ITC", "Stencil", "Sydnie", "Sylfaen", "System", "Tahoma",
    "Tempus Sans ITC", "Trebuchet MS", "Tunga", "Tw Cen MT", "Tw Cen MT Condensed",
    "Tw Cen MT Condensed Extra Bold", "Verdana", "Viner Hand ITC", "VisualUI", "Vivaldi", "Vladimir Script",
    "Vrinda", "Webdings", "Wide Latin", "Wingdings 2", "Wingdings 3", "WST_Czec", "WST_Engl", "WST_Fren",
    "WST_Germ", "WST_Ital", "WST_Span",
};
// clang-format on
static_assert(sizeof kNames142 / sizeof kNames142[0] == 315 - 142 + 1, "one name per number");

// Numbers 0 to 141 by runs: the first and last number of a run and its name.
struct t_fontrun {
  int first, last;
  const char *name;
};
// clang-format off
constexpr t_fontrun kRuns[] = {
    {0, 1, "Arial"}, {2, 2, "Times New Roman"}, {3, 3, "Arial"}, {4, 4, "Courier New"}, {5, 9, "Times New Roman"},
    {10, 10, "Arial"}, {11, 11, "Wingdings"}, {12, 12, "Baskerville Old Face"}, {13, 19, "Arial"},
    {20, 20, "Times New Roman"}, {21, 21, "Arial"}, {22, 22, "Courier New"}, {23, 23, "Symbol"},
    {24, 24, "Wingdings"}, {25, 127, "Arial"}, {128, 128, "MS Serif"}, {129, 129, "Baskerville Old Face"},
    {130, 130, "MS Serif"}, {131, 133, "MS Sans Serif"}, {134, 134, "Courier"}, {135, 135, "Modern"},
    {136, 136, "Roman"}, {137, 137, "Script"}, {138, 138, "Terminal"}, {139, 139, "Arial"},
    {140, 140, "Times New Roman"}, {141, 141, "Courier New"},
};
// clang-format on

// The name's bytes lower-cased one at a time (at most 1023 of them), as a symbol.
t_symbol *lower_name(t_symbol *name) {
  char buf[1024];
  std::size_t i = 0;
  for (const char *p = name->s_name; *p && i < sizeof buf - 1; ++p, ++i)
    buf[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  buf[i] = 0;
  return gensym(buf);
}

void enter(t_int16 number, t_symbol *name) {
  t_fontrecord *r = &s_records->emplace_back(t_fontrecord{name, number});
  (*s_bynumber)[number] = r;
  (*s_byname)[lower_name(name)] = r;
}

// ---- Conversion ------------------------------------------------------------------------------------

// The iconv name of an encoding value's base, or null when iconv has none: the Mac bases glibc
// knows, the Unicode formats, ISO 8859, the DOS and Windows code pages, and the East Asian and
// Cyrillic sets.
const char *iconv_name(t_atom_long encoding) {
  const auto base = static_cast<t_uint32>(encoding) & 0xFFFFu;
  const auto format = (static_cast<t_uint32>(encoding) >> 26) & 0x3Fu;
  if (base >= 0x100 && base <= 0x1FF) {
    constexpr const char *kUnicode[] = {"UTF-16",   "UTF-7",    "UTF-8",    "UTF-32",
                                        "UTF-16BE", "UTF-16LE", "UTF-32BE", "UTF-32LE"};
    return format < 8 ? kUnicode[format] : nullptr;
  }
  struct Entry {
    t_uint32 base;
    const char *name;
  };
  static constexpr Entry kTable[] = {
      {0x0, "MACINTOSH"},     {0x7, "MAC-CYRILLIC"},  {0x1D, "MAC-CENTRALEUROPE"},
      {0x25, "MAC-IS"},       {0x98, "MAC-UK"},       {0x201, "ISO-8859-1"},
      {0x202, "ISO-8859-2"},  {0x203, "ISO-8859-3"},  {0x204, "ISO-8859-4"},
      {0x205, "ISO-8859-5"},  {0x206, "ISO-8859-6"},  {0x207, "ISO-8859-7"},
      {0x208, "ISO-8859-8"},  {0x209, "ISO-8859-9"},  {0x20A, "ISO-8859-10"},
      {0x20B, "ISO-8859-11"}, {0x20D, "ISO-8859-13"}, {0x20E, "ISO-8859-14"},
      {0x20F, "ISO-8859-15"}, {0x210, "ISO-8859-16"}, {0x400, "CP437"},
      {0x405, "CP737"},       {0x406, "CP775"},       {0x410, "CP850"},
      {0x412, "CP852"},       {0x413, "CP855"},       {0x414, "CP857"},
      {0x415, "CP860"},       {0x416, "CP861"},       {0x417, "CP862"},
      {0x418, "CP863"},       {0x419, "CP864"},       {0x41A, "CP865"},
      {0x41B, "CP866"},       {0x41C, "CP869"},       {0x41D, "CP874"},
      {0x420, "CP932"},       {0x421, "CP936"},       {0x422, "CP949"},
      {0x423, "CP950"},       {0x500, "CP1252"},      {0x501, "CP1250"},
      {0x502, "CP1251"},      {0x503, "CP1253"},      {0x504, "CP1254"},
      {0x505, "CP1255"},      {0x506, "CP1256"},      {0x507, "CP1257"},
      {0x508, "CP1258"},      {0x510, "JOHAB"},       {0x600, "US-ASCII"},
      {0x820, "ISO-2022-JP"}, {0x830, "ISO-2022-CN"}, {0x840, "ISO-2022-KR"},
      {0x920, "EUC-JP"},      {0x930, "EUC-CN"},      {0x931, "EUC-TW"},
      {0x940, "EUC-KR"},      {0xA01, "SHIFT_JIS"},   {0xA02, "KOI8-R"},
      {0xA03, "BIG5"},        {0xA06, "BIG5-HKSCS"},  {0xA07, "VISCII"},
      {0xA08, "KOI8-U"},
  };
  for (const Entry &e : kTable)
    if (e.base == base) return e.name;
  return nullptr;
}

// Converts n bytes from one iconv encoding to another into a new zero-terminated kernel block
// (*out, *outlen without the terminator). With fallback, bytes that do not convert become U+FFFD
// (the target must be UTF-8) and the answer is FONTINFO_STATUS_FALLBACK; without, they fail the
// conversion (FONTINFO_STATUS_UNSUPPORTED). The block is sized from the byte count, never from a
// terminator inside the text.
t_atom_long iconv_all(const char *from, const char *to, const char *in, std::size_t n, bool fallback,
                      char **out, std::size_t *outlen) {
  *out = nullptr;
  *outlen = 0;
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return FONTINFO_STATUS_UNSUPPORTED;
  std::size_t cap = 4 * n + 4;
  auto *buf = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(cap)));
  if (!buf) {
    iconv_close(cd);
    return FONTINFO_STATUS_NOMEMORY;
  }
  t_atom_long status = 0;
  char *src = const_cast<char *>(in);
  std::size_t left = n, used = 0;
  // One pass over the input, then the flush of a stateful encoding's shift sequence.
  for (bool flushing = false;;) {
    char *dst = buf + used;
    std::size_t room = cap - used - 1;
    std::size_t r = flushing ? iconv(cd, nullptr, nullptr, &dst, &room) : iconv(cd, &src, &left, &dst, &room);
    used = static_cast<std::size_t>(dst - buf);
    if (r != static_cast<std::size_t>(-1)) {
      if (flushing) break;
      flushing = true;
      continue;
    }
    const int err = errno;
    const bool replace = (err == EILSEQ || err == EINVAL) && fallback && left > 0;
    if (err == E2BIG || (replace && cap - used - 1 < 3)) {
      char *bigger = static_cast<char *>(sysmem_resizeptr(buf, static_cast<t_ptr_size>(cap * 2)));
      if (!bigger) {
        status = FONTINFO_STATUS_NOMEMORY;
        break;
      }
      buf = bigger;
      cap *= 2;
    }
    if (err == E2BIG) continue;
    if (replace) {
      std::memcpy(buf + used, "\xEF\xBF\xBD", 3);
      used += 3;
      ++src;
      --left;
      status = FONTINFO_STATUS_FALLBACK;
    } else {
      status = FONTINFO_STATUS_UNSUPPORTED;
      break;
    }
  }
  iconv_close(cd);
  if (status != 0 && status != FONTINFO_STATUS_FALLBACK) {
    sysmem_freeptr(buf);
    return status;
  }
  buf[used] = 0;
  if (char *shrunk = static_cast<char *>(sysmem_resizeptr(buf, static_cast<t_ptr_size>(used + 1))))
    buf = shrunk;
  *out = buf;
  *outlen = used;
  return status;
}

}  // namespace

YOL_BEGIN_C

void fontinfo_init(void) {
  if (s_bynumber) return;
  s_records = new std::deque<t_fontrecord>;
  s_bynumber = new std::unordered_map<t_int16, t_fontrecord *>;
  s_byname = new std::unordered_map<t_symbol *, t_fontrecord *>;
  for (const t_fontrun &r : kRuns)
    for (int n = r.first; n <= r.last; ++n) enter(static_cast<t_int16>(n), gensym(r.name));
  for (int n = 142; n <= 315; ++n) enter(static_cast<t_int16>(n), gensym(kNames142[n - 142]));
  enter(12077, gensym("Arial Black"));
  enter(3, gensym("Geneva"));
}

void fontinfo_add(void *, t_atom_long number, t_symbol *name) {
  if (!name) return;
  fontinfo_init();
  enter(static_cast<t_int16>(number), name);
}

t_symbol *fontinfo_getname(short number) {
  if (s_bynumber) {
    auto it = s_bynumber->find(number);
    if (it != s_bynumber->end()) return it->second->name;
  }
  // There is no font manager to ask for other numbers.
  return gensym("Arial");
}

short fontinfo_getnumber(t_symbol *name) {
  if (!name || !s_byname) return -1;
  auto it = s_byname->find(lower_name(name));
  if (it != s_byname->end() && it->second->number != -1) return it->second->number;
  return -1;
}

double fontinfo_getsize(t_atom_long size) { return static_cast<double>(size) * g_yol_importfontscale; }

t_atom_long fontinfo_getencoding(short) { return FONTINFO_ENCODING_MACROMAN; }

t_atom_long fontinfo_convert(t_object *x, const char *text, t_atom_long numbytes, t_atom_long encoding,
                             char **out) {
  if (out) *out = nullptr;
  const char *from = iconv_name(encoding);
  t_atom_long status = FONTINFO_STATUS_UNSUPPORTED;
  char *converted = nullptr;
  if (from && text && numbytes >= 0) {
    std::size_t len = 0;
    status = iconv_all(from, "UTF-8", text, static_cast<std::size_t>(numbytes), true, &converted, &len);
  }
  if (status != 0 && status != FONTINFO_STATUS_FALLBACK) {
    object_error(x, "error %ld converting text", static_cast<long>(status));
    return status;
  }
  if (out)
    *out = converted;
  else
    sysmem_freeptr(converted);
  return status;
}

t_atom_long fontinfo_reconvert(t_object *x, const char *text, t_atom_long numbytes, t_atom_long encoding,
                               char **out) {
  if (out) *out = nullptr;
  if (!text || numbytes < 0) return -1;
  char *macroman = nullptr;
  std::size_t maclen = 0;
  if (iconv_all("UTF-8", "MACINTOSH", text, static_cast<std::size_t>(numbytes), false, &macroman, &maclen) !=
      0)
    return -1;
  t_atom_long status = fontinfo_convert(x, macroman, static_cast<t_atom_long>(maclen), encoding, out);
  sysmem_freeptr(macroman);
  return status;
}

void fontinfo_reconverthandle(t_object *x, t_handle h, t_atom_long encoding) {
  if (!h || !*h) return;
  const t_atom_long was = sysmem_lockhandle(h, 1);
  // The text ends at its terminator or at the end of the block, whichever comes first.
  const std::size_t len = strnlen(*h, static_cast<std::size_t>(sysmem_handlesize(h)));
  char *result = nullptr;
  const t_atom_long status = fontinfo_reconvert(x, *h, static_cast<t_atom_long>(len), encoding, &result);
  sysmem_lockhandle(h, was);
  if (status == 0 && result) {
    const std::size_t n = std::strlen(result) + 1;
    if (sysmem_resizehandle(h, static_cast<t_ptr_size>(n)) == 0) std::memcpy(*h, result, n);
  }
  sysmem_freeptr(result);
}

char fontinfo_prefcheckencoding(void) { return static_cast<char>(g_yol_fontinfo_checkencoding); }

YOL_END_C
