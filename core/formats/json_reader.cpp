// The JSON reader: a table-driven state machine over character classes, with a stack of modes in
// which dictionaries, atom arrays and atoms are built.
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "obj/dictionary_internal.h"
#include "obj/lexer_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomarray.h"
#include "yol/ext_class.h"
#include "yol/ext_json.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "formats/json_reader_internal.h"
#include "yol/ext_string.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

enum Mode { MODE_UNKNOWN = 0, MODE_DONE = 1, MODE_DICTIONARY = 2, MODE_KEY = 3, MODE_OBJECT = 5, MODE_ARRAY = 9 };

// Character classes.
enum Cls {
  C_SPACE, C_WHITE, C_LCURB, C_RCURB, C_LSQRB, C_RSQRB, C_COLON, C_COMMA, C_QUOTE, C_BACKS, C_SLASH,
  C_PLUS, C_MINUS, C_POINT, C_ZERO, C_DIGIT, C_LOW_A, C_LOW_B, C_LOW_C, C_LOW_D, C_LOW_E, C_LOW_F,
  C_LOW_L, C_LOW_N, C_LOW_R, C_LOW_S, C_LOW_T, C_LOW_U, C_ABCDF, C_E, C_ETC, NR_CLASSES,
  C_IGNORED = -1, C_A0 = -2
};
static_assert(NR_CLASSES == 31, "31 character classes");

constexpr int NR_STATES = 30;

struct Tables {
  signed char cls[256];
  signed char next[NR_STATES][NR_CLASSES];
  bool plain[256];  // bytes that a string takes as they are (state 3 to state 3, nothing else)
  bool blanks[NR_STATES];  // states that blanks leave as they are (outside strings and numbers)
  bool quoted[NR_STATES];  // states in which a quote starts a string
};

const Tables &tables() {
  static const Tables t = [] {
    Tables k{};
    for (int b = 0; b < 256; b++) k.cls[b] = b < 0x20 ? C_IGNORED : C_ETC;
    k.cls[0x20] = C_SPACE;
    k.cls[0x09] = k.cls[0x0A] = k.cls[0x0D] = C_WHITE;
    const struct {
      char c;
      Cls k;
    } single[] = {{'{', C_LCURB}, {'}', C_RCURB}, {'[', C_LSQRB}, {']', C_RSQRB}, {':', C_COLON}, {',', C_COMMA},
                  {'"', C_QUOTE}, {'\\', C_BACKS}, {'/', C_SLASH}, {'+', C_PLUS}, {'-', C_MINUS}, {'.', C_POINT},
                  {'0', C_ZERO},  {'a', C_LOW_A}, {'b', C_LOW_B}, {'c', C_LOW_C}, {'d', C_LOW_D}, {'e', C_LOW_E},
                  {'f', C_LOW_F}, {'l', C_LOW_L}, {'n', C_LOW_N}, {'r', C_LOW_R}, {'s', C_LOW_S}, {'t', C_LOW_T},
                  {'u', C_LOW_U}, {'A', C_ABCDF}, {'B', C_ABCDF}, {'C', C_ABCDF}, {'D', C_ABCDF}, {'F', C_ABCDF},
                  {'E', C_E}};
    for (const auto &s : single) k.cls[static_cast<unsigned char>(s.c)] = static_cast<signed char>(s.k);
    for (char c = '1'; c <= '9'; c++) k.cls[static_cast<unsigned char>(c)] = C_DIGIT;
    k.cls[0xA0] = C_A0;

    for (auto &row : k.next)
      for (auto &v : row) v = -1;
    auto on = [&](int state, std::initializer_list<int> classes, int to) {
      for (int c : classes) k.next[state][c] = static_cast<signed char>(to);
    };
    const std::initializer_list<int> ws = {C_SPACE, C_WHITE};
    const std::initializer_list<int> hex = {C_ZERO, C_DIGIT, C_LOW_A, C_LOW_B, C_LOW_C, C_LOW_D, C_LOW_E, C_LOW_F, C_ABCDF, C_E};
    on(0, ws, 0); on(0, {C_LCURB}, -8); on(0, {C_LSQRB}, -6);
    on(1, ws, 1); on(1, {C_RCURB}, -9); on(1, {C_QUOTE}, 3);
    on(2, ws, 2); on(2, {C_LCURB}, -8); on(2, {C_LSQRB}, -6); on(2, {C_RSQRB}, -5); on(2, {C_QUOTE}, 3);
    on(2, {C_MINUS}, 20); on(2, {C_ZERO}, 21); on(2, {C_DIGIT}, 22); on(2, {C_LOW_F}, 13); on(2, {C_LOW_N}, 17);
    on(2, {C_LOW_T}, 10);
    for (int c = 0; c < NR_CLASSES; c++)
      if (c != C_WHITE && c != C_QUOTE && c != C_BACKS) k.next[3][c] = 3;
    on(3, {C_QUOTE}, -4); on(3, {C_BACKS}, 4);
    on(4, {C_QUOTE, C_BACKS, C_SLASH, C_LOW_B, C_LOW_F, C_LOW_N, C_LOW_R, C_LOW_T}, 3); on(4, {C_LOW_U}, 5);
    on(5, hex, 6); on(6, hex, 7); on(7, hex, 8); on(8, hex, 3);
    on(9, ws, 9); on(9, {C_RCURB}, -7); on(9, {C_RSQRB}, -5); on(9, {C_COMMA}, -3);
    on(10, {C_LOW_R}, 11); on(11, {C_LOW_U}, 12); on(12, {C_LOW_E}, 9);
    on(13, {C_LOW_A}, 14); on(14, {C_LOW_L}, 15); on(15, {C_LOW_S}, 16); on(16, {C_LOW_E}, 9);
    on(17, {C_LOW_U}, 18); on(18, {C_LOW_L}, 19); on(19, {C_LOW_L}, 9);
    on(20, {C_ZERO}, 21); on(20, {C_DIGIT}, 22);
    for (int s : {21, 22, 23, 26}) {
      on(s, ws, 9); on(s, {C_RCURB}, -7); on(s, {C_RSQRB}, -5); on(s, {C_COMMA}, -3);
    }
    on(21, {C_POINT}, 23);
    on(22, {C_POINT}, 23); on(22, {C_ZERO, C_DIGIT}, 22); on(22, {C_LOW_E, C_E}, 24);
    on(23, {C_ZERO, C_DIGIT}, 23); on(23, {C_LOW_E, C_E}, 24);
    on(24, {C_PLUS, C_MINUS}, 25); on(24, {C_ZERO, C_DIGIT}, 26);
    on(25, {C_ZERO, C_DIGIT}, 26);
    on(26, {C_ZERO, C_DIGIT}, 26);
    on(27, ws, 27); on(27, {C_COLON}, -2);
    on(28, ws, 28); on(28, {C_LCURB}, -8); on(28, {C_LSQRB}, -6); on(28, {C_QUOTE}, 3); on(28, {C_MINUS}, 20);
    on(28, {C_ZERO}, 21); on(28, {C_DIGIT}, 22); on(28, {C_LOW_F}, 13); on(28, {C_LOW_N}, 17); on(28, {C_LOW_T}, 10);
    on(29, ws, 29); on(29, {C_QUOTE}, 3);
    for (int b = 0; b < 256; b++) k.plain[b] = k.cls[b] >= 0 && k.next[3][k.cls[b]] == 3;
    for (int st = 0; st < NR_STATES; st++) {
      const bool outside = st < 3 || st > 8;
      k.blanks[st] = outside && k.next[st][C_SPACE] == st && k.next[st][C_WHITE] == st;
      k.quoted[st] = outside && k.next[st][C_QUOTE] == 3;
    }
    return k;
  }();
  return t;
}

inline bool is_number_state(t_atom_long s) { return s >= 20 && s <= 26; }

// The end of a run of blanks (space, tab, line feed, carriage return) from i.
inline bool is_blank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

t_atom_long skip_blanks(const unsigned char *t, t_atom_long i, t_atom_long n) {
  // Most runs are one blank long: the byte after it is looked at first.
  if (i >= n || !is_blank(t[i])) return i;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t + i));
    const __m128i blank = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))),
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
    const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(blank)) & 0xFFFFu;
    if (other) return i + __builtin_ctz(other);
  }
#endif
  while (i < n && is_blank(t[i])) i++;
  return i;
}

// The end of a run of bytes a string takes as they are, from i (see Tables::plain: everything but
// control bytes, the quote, the backslash and 0xA0).
t_atom_long skip_plain(const bool *plain, const unsigned char *t, t_atom_long i, t_atom_long n) {
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t + i));
    // Bytes below 0x20: the signed minimum of (v xor 0x80) and 0x20 ^ 0x80 equals v xor 0x80.
    const __m128i flipped = _mm_xor_si128(v, _mm_set1_epi8(static_cast<char>(0x80)));
    const __m128i low = _mm_cmplt_epi8(flipped, _mm_set1_epi8(static_cast<char>(0x20 ^ 0x80)));
    const __m128i stop =
        _mm_or_si128(_mm_or_si128(low, _mm_cmpeq_epi8(v, _mm_set1_epi8('"'))),
                     _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\\')),
                                  _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xA0)))));
    const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(stop));
    if (m) return i + __builtin_ctz(m);
  }
#endif
  while (i < n && plain[t[i]]) i++;
  return i;
}

const char *mode_name(t_atom_long m) {
  static const char *const names[] = {"unknown", "done", "dictionary", "key", "string",
                                      "dictvalue", "value", "number", "string", "array"};
  return (m >= 0 && m <= 9) ? names[m] : names[0];
}

// Whether a 0xA0 byte at i continues a UTF-8 sequence (bytes before the text count as 0).
bool continues_utf8(const unsigned char *t, t_atom_long i) {
  auto at = [&](t_atom_long k) -> unsigned { return k >= 0 ? t[k] : 0u; };
  const unsigned b1 = at(i - 1), b2 = at(i - 2), b3 = at(i - 3);
  auto lead2 = [](unsigned b) { return (b & 0xE0) == 0xC0; };
  auto lead3 = [](unsigned b) { return (b & 0xF0) == 0xE0; };
  auto lead4 = [](unsigned b) { return (b & 0xF8) == 0xF0; };
  auto cont = [](unsigned b) { return (b & 0xC0) == 0x80; };
  if (lead2(b1) || lead3(b1) || lead4(b1)) return true;
  if (cont(b1) && (lead3(b2) || lead4(b2))) return true;
  if (cont(b1) && cont(b2) && lead4(b3)) return true;
  return false;
}

t_class *s_reader_class = nullptr;
t_class *s_entry_class = nullptr;

template <typename F>
method as_method(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}

// Frees what an atom holds: an object (an atom array's own objects too) or a kept value.
void free_held(t_atom *a) {
  if ((atom_gettype(a) != A_OBJ && !dictionary_iskept(a)) || !a->a_w.w_obj) return;
  dictionary_freeowned(a);
  a->a_type = A_NOTHING;
  a->a_w.w_obj = nullptr;
}

}  // namespace

// A mode-stack entry. The parse keeps a pool of them, one per depth, so that pushing and popping
// allocate nothing once the pool has grown to the text's depth.
struct _jsonreader_stack_entry {
  t_object ob;
  t_jsonreader *reader;
  t_atom_long mode;
  t_atom_long count;
  t_atom *atoms;
  t_atom_long capacity;
};
typedef struct _jsonreader_stack_entry t_jsonreader_stack_entry;

struct JsonStack {
  t_jsonreader_stack_entry *entries = nullptr;  // [0, depth): bottom to top
  t_atom_long depth = 0;
  t_atom_long capacity = 0;
};

struct _jsonreader {
  t_object ob;
  const char *text;
  t_atom_long length;
  t_atom_long position;
  t_atom_long state;
  t_symbol *key;
  JsonStack *stack;  // the mode stack; exists only during a parse
  t_atom_long error;
  t_atom_long line;
  t_atom_long chr;
  t_atom_long endmode;
  char *token;
  t_atom_long tokenlength;
  t_atom_long tokencapacity;
  t_atom_long nesting;  // open dictionaries and arrays
  t_atom_long too_deep;
  t_symbol *names[64];  // symbols of texts read lately (keys above all), by a hash of the text
  t_jsonreader_elementfn elementfn;  // jsonreader_setelementfn
  void *elementctx;
};

namespace {

// Grows a kernel memory block, keeping the old one when the new one cannot be had.
bool grow(void **block, t_ptr_size used, t_ptr_size size) {
  void *q = sysmem_newptr(size);
  if (!q) return false;
  if (*block) {
    std::memcpy(q, *block, used);
    sysmem_freeptr(*block);
  }
  *block = q;
  return true;
}

t_yol_err entry_grow(t_jsonreader_stack_entry *e, t_atom_long n) {
  t_atom_long cap = e->capacity ? e->capacity : 4;
  while (cap < e->count + n) cap *= 2;
  void *block = e->atoms;
  if (!grow(&block, e->count * sizeof(t_atom), cap * sizeof(t_atom))) return YOL_ERR_GENERIC;
  e->atoms = static_cast<t_atom *>(block);
  e->capacity = cap;
  return YOL_ERR_NONE;
}

inline t_yol_err entry_append(t_jsonreader_stack_entry *e, t_atom_long n, const t_atom *atoms) {
  if (e->count + n > e->capacity && entry_grow(e, n) != YOL_ERR_NONE) return YOL_ERR_GENERIC;
  for (t_atom_long i = 0; i < n; i++) {
    // Field by field: a whole-atom load right after the caller built the atom stalls.
    t_atom *to = e->atoms + e->count++;
    if (atoms[i].a_type == A_KEPT_ATOMS) {
      dictionary_keptcopy(to, atoms + i);
      continue;
    }
    to->a_type = atoms[i].a_type;
    to->a_w = atoms[i].a_w;
  }
  return YOL_ERR_NONE;
}

inline t_jsonreader_stack_entry *top(t_jsonreader *x) {
  return x->stack->depth > 0 ? x->stack->entries + x->stack->depth - 1 : nullptr;
}

t_atom_long top_mode(t_jsonreader *x) {
  t_jsonreader_stack_entry *e = top(x);
  return e ? e->mode : -1;
}

// Whether the stack's entries above the bottom one (the parse's own) begin with the top-level
// dictionary, its entry (outer), the dictionary that is that entry's value and its entry (inner):
// what lies above them is that entry's value. The keys in *outer and *inner. The stack holds at
// least five entries.
constexpr t_atom_long kTwoKeysDeep = 5;
bool two_keys_deep(const JsonStack *s, t_symbol **outer, t_symbol **inner) {
  const t_jsonreader_stack_entry *e = s->entries + 1;
  if (e[0].mode != MODE_DICTIONARY || e[1].mode != MODE_OBJECT || e[2].mode != MODE_DICTIONARY ||
      e[3].mode != MODE_OBJECT || e[1].count < 1 || e[3].count < 1 || e[1].atoms[0].a_type != A_SYM ||
      e[3].atoms[0].a_type != A_SYM)
    return false;
  *outer = e[1].atoms[0].a_w.w_sym;
  *inner = e[3].atoms[0].a_w.w_sym;
  return true;
}

t_yol_err push(t_jsonreader *x, t_atom_long mode) {
  JsonStack *s = x->stack;
  if (mode == MODE_ARRAY && x->elementfn && s->depth == kTwoKeysDeep) {
    t_symbol *outer = nullptr, *inner = nullptr;
    if (two_keys_deep(s, &outer, &inner)) x->elementfn(x->elementctx, outer, inner, -1, nullptr);
  }
  if (mode == MODE_DICTIONARY || mode == MODE_ARRAY) {
    // Everything that walks a document afterwards is spared a depth it could not take.
    if (x->nesting >= JSONREADER_MAXDEPTH) {
      x->too_deep = 1;
      return YOL_ERR_GENERIC;
    }
    x->nesting++;
  }
  if (s->depth == s->capacity) {
    const t_atom_long cap = s->capacity ? s->capacity * 2 : 16;
    void *block = s->entries;
    if (!grow(&block, s->capacity * sizeof(t_jsonreader_stack_entry), cap * sizeof(t_jsonreader_stack_entry)))
      return YOL_ERR_OUT_OF_MEM;
    s->entries = static_cast<t_jsonreader_stack_entry *>(block);
    std::memset(s->entries + s->capacity, 0, (cap - s->capacity) * sizeof(t_jsonreader_stack_entry));
    s->capacity = cap;
  }
  t_jsonreader_stack_entry *e = s->entries + s->depth;
  e->reader = x;
  e->mode = mode;
  e->count = 0;
  if (!e->atoms) {
    e->atoms = static_cast<t_atom *>(sysmem_newptr(4 * static_cast<t_atom_long>(sizeof(t_atom))));
    if (!e->atoms) return YOL_ERR_OUT_OF_MEM;
    e->capacity = 4;
  }
  // A dictionary's entry gathers its key and value pairs; the dictionary is made when it closes,
  // with room for exactly those.
  t_atom a;
  if (mode == MODE_OBJECT) {
    atom_setsym(&a, x->key ? x->key : gensym(""));
    entry_append(e, 1, &a);
  }
  s->depth++;
  return YOL_ERR_NONE;
}

// The symbol a key atom names.
t_symbol *key_symbol_slow(t_atom *a) {
  char buf[16];
  switch (atom_gettype(a)) {
    case A_SYM: return atom_getsym(a);
    case A_SEMI: return gensym(";");
    case A_COMMA: return gensym(",");
    case A_DOLLAR:
      std::snprintf(buf, sizeof buf, "$%ld", static_cast<long>(a->a_w.w_long));
      return gensym(buf);
    case A_DOLLSYM: {
      char text[2048];
      std::snprintf(text, sizeof text, "$%s", a->a_w.w_sym ? a->a_w.w_sym->s_name : "");
      return gensym(text);
    }
    case A_KEPT_TEXT:
    case A_KEPT_SYMTEXT: {
      t_symbol *s = gensym(dictionary_kepttext(a));
      free_held(a);
      atom_setsym(a, s);
      return s;
    }
    case A_OBJ: {
      t_object *o = a->a_w.w_obj;
      if (o && object_classname(o) == gensym("string")) {
        t_symbol *s = gensym(string_getptr(reinterpret_cast<t_string *>(o)));
        object_free(o);
        atom_setsym(a, s);
        return s;
      }
      return nullptr;
    }
    default: return nullptr;
  }
}

inline t_symbol *key_symbol(t_atom *a) {
  return a->a_type == A_SYM && a->a_w.w_sym ? a->a_w.w_sym : key_symbol_slow(a);
}

// A key's value is in: the pair goes to the dictionary's entry below.
t_yol_err object_done(t_jsonreader_stack_entry *e, t_jsonreader_stack_entry *below) {
  // The key went in as a symbol when the entry was pushed.
  t_symbol *key =
      e->count > 0 ? (e->atoms[0].a_type == A_SYM ? e->atoms[0].a_w.w_sym : key_symbol(e->atoms)) : nullptr;
  if (!below || below->mode != MODE_DICTIONARY) {
    post("jsonreader_pop: MODE_OBJECT: e1 is not an obj!");
    return YOL_ERR_NONE;
  }
  t_atom pair[2];
  pair[0].a_type = A_SYM;
  pair[0].a_w.w_sym = key ? key : gensym("");
  if (e->count > 1)
    dictionary_keptcopy(pair + 1, e->atoms + 1);
  else
    atom_setlong(pair + 1, 0), pair[1].a_type = A_NOTHING;
  const t_yol_err r = entry_append(below, 2, pair);
  if (r == YOL_ERR_NONE) e->count = 0;  // the value moved on
  return r;
}

// The ':' after a key: the key's entry goes on as the entry of its value (as popping the key and
// pushing the value's entry do).
t_yol_err key_done(t_jsonreader *x) {
  t_jsonreader_stack_entry *e = top(x);
  if (!e || e->mode != MODE_KEY) return YOL_ERR_GENERIC;
  x->key = e->count > 0 ? key_symbol(e->atoms) : nullptr;
  e->mode = MODE_OBJECT;
  e->atoms[0].a_type = A_SYM;
  e->atoms[0].a_w.w_sym = x->key ? x->key : gensym("");
  e->count = 1;
  return YOL_ERR_NONE;
}

// The ',' after a key's value: the pair goes to the dictionary, and the entry goes on as the next
// key's (as popping the value's entry and pushing a key's do).
t_yol_err value_done(t_jsonreader *x) {
  t_jsonreader_stack_entry *e = top(x);
  if (!e || e->mode != MODE_OBJECT) return YOL_ERR_GENERIC;
  t_jsonreader_stack_entry *below = x->stack->depth > 1 ? e - 1 : nullptr;
  if (const t_yol_err r = object_done(e, below)) return r;
  e->mode = MODE_KEY;
  e->count = 0;
  return YOL_ERR_NONE;
}

t_yol_err pop(t_jsonreader *x, t_atom_long mode) {
  t_jsonreader_stack_entry *e = top(x);
  if (!e || e->mode != mode) return YOL_ERR_GENERIC;
  t_jsonreader_stack_entry *below = x->stack->depth > 1 ? e - 1 : nullptr;
  t_yol_err r = YOL_ERR_NONE;
  switch (mode) {
    case MODE_KEY:
      x->key = e->count > 0 ? key_symbol(e->atoms) : nullptr;
      break;
    case MODE_DICTIONARY: {
      // The pairs are taken over by the dictionary (or freed with it when it cannot be made).
      t_dictionary *d = dictionary_newfrom(e->count / 2, e->atoms, 1);
      e->count = 0;
      if (!d) return YOL_ERR_OUT_OF_MEM;
      t_atom a;
      atom_setobj(&a, reinterpret_cast<t_object *>(d));
      if (x->elementfn && below && below->mode == MODE_ARRAY && x->stack->depth == kTwoKeysDeep + 2) {
        t_symbol *outer = nullptr, *inner = nullptr;
        if (two_keys_deep(x->stack, &outer, &inner)) x->elementfn(x->elementctx, outer, inner, below->count, &a);
      }
      r = below ? entry_append(below, 1, &a) : YOL_ERR_NONE;
      if (r != YOL_ERR_NONE) {
        free_held(&a);
        return r;
      }
      break;
    }
    case MODE_OBJECT:
      r = object_done(e, below);
      break;
    case MODE_ARRAY: {
      // Kept as its block of atoms until someone asks for the array.
      t_atom *block = nullptr;
      if (e->count > 0) {
        block = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(e->count) * sizeof(t_atom)));
        if (!block) return YOL_ERR_OUT_OF_MEM;
        std::memcpy(block, e->atoms, static_cast<size_t>(e->count) * sizeof(t_atom));
      }
      t_atom a;
      dictionary_keepatoms(&a, block, e->count);
      r = below ? entry_append(below, 1, &a) : YOL_ERR_NONE;
      if (r != YOL_ERR_NONE) {
        if (block) sysmem_freeptr(block);
        return r;
      }
      break;
    }
    default: break;
  }
  if (r != YOL_ERR_NONE) return r;
  if (mode == MODE_DICTIONARY || mode == MODE_ARRAY) x->nesting--;
  e->count = 0;  // what it held has moved on
  x->stack->depth--;
  return YOL_ERR_NONE;
}

void stack_free(t_jsonreader *x) {
  JsonStack *s = x->stack;
  if (!s) return;
  for (t_atom_long i = 0; i < s->capacity; i++) {
    t_jsonreader_stack_entry *e = s->entries + i;
    if (i < s->depth && x->error)
      for (t_atom_long k = 0; k < e->count; k++) free_held(e->atoms + k);
    if (e->atoms) sysmem_freeptr(e->atoms);
  }
  if (s->entries) sysmem_freeptr(s->entries);
  delete s;
  x->stack = nullptr;
}

t_yol_err token_put(t_jsonreader *x, char c) {
  if (x->tokenlength >= x->tokencapacity - 1) {
    const t_atom_long cap = x->tokencapacity * 2;
    void *block = x->token;
    if (!grow(&block, x->tokenlength, cap)) return YOL_ERR_OUT_OF_MEM;
    x->token = static_cast<char *>(block);
    x->tokencapacity = cap;
  }
  x->token[x->tokenlength++] = c;
  return YOL_ERR_NONE;
}

// Room for n more bytes and the terminating NUL, growing the token as token_put does.
t_yol_err token_reserve(t_jsonreader *x, t_atom_long n) {
  if (x->tokenlength + n <= x->tokencapacity - 1) return YOL_ERR_NONE;
  t_atom_long cap = x->tokencapacity;
  while (x->tokenlength + n > cap - 1) {
    if (cap > INT32_MAX / 2) return YOL_ERR_OUT_OF_MEM;
    cap *= 2;
  }
  void *block = x->token;
  if (!grow(&block, x->tokenlength, cap)) return YOL_ERR_OUT_OF_MEM;
  x->token = static_cast<char *>(block);
  x->tokencapacity = cap;
  return YOL_ERR_NONE;
}

t_yol_err token_put_utf8(t_jsonreader *x, unsigned cp) {
  char b[4];
  int n;
  if (cp < 0x80) {
    b[0] = static_cast<char>(cp);
    n = 1;
  } else if (cp < 0x800) {
    b[0] = static_cast<char>(0xC0 | (cp >> 6));
    b[1] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 2;
  } else if (cp < 0x10000) {
    b[0] = static_cast<char>(0xE0 | (cp >> 12));
    b[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    b[2] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 3;
  } else {
    b[0] = static_cast<char>(0xF0 | (cp >> 18));
    b[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    b[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    b[3] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 4;
  }
  for (int i = 0; i < n; i++)
    if (token_put(x, b[i]) != YOL_ERR_NONE) return YOL_ERR_OUT_OF_MEM;
  return YOL_ERR_NONE;
}

inline bool is_1to9(char c) { return c >= '1' && c <= '9'; }

// The symbol of the finished token when one is remembered (a key read before, mostly), else null;
// remember: the symbol to remember for it.
// The hash takes the length and the first eight bytes (the token's block always has them).
inline t_uint32 name_slot(const char *t, t_atom_long n) {
  uint64_t w;
  std::memcpy(&w, t, sizeof w);
  if (n < 8) w &= (uint64_t(1) << (8 * n)) - 1;
  const uint64_t h = (w ^ static_cast<uint64_t>(n)) * 0x9E3779B97F4A7C15ull;
  return static_cast<t_uint32>(h >> 58);
}
inline t_symbol *name_known(t_jsonreader *x, t_uint32 slot) {
  t_symbol *s = x->names[slot];
  return s && std::strcmp(s->s_name, x->token) == 0 ? s : nullptr;
}

// The symbol of a key's text. A local name ("---" first) is never remembered: what it stands for
// depends on the context of the moment.
t_symbol *key_name(t_jsonreader *x) {
  const char *t = x->token;
  if (t[0] == '-' && t[1] == '-' && t[2] == '-') return gensym(t);
  const t_uint32 slot = name_slot(t, x->tokenlength);
  if (t_symbol *s = name_known(x, slot)) return s;
  t_symbol *s = gensym(t);
  x->names[slot] = s;
  return s;
}

// Whether the finished string token reads as a string object (not ";", ",", "$1" or "$1name");
// terminates the token.
bool plain_string(t_jsonreader *x) {
  x->token[x->tokenlength] = 0;
  const char *t = x->token;
  const t_atom_long n = x->tokenlength;
  if (n == 1 && (t[0] == ';' || t[0] == ',')) return false;
  if (n >= 2 && t[0] == '$' && is_1to9(t[1]) && (n == 2 || !is_1to9(t[2]))) return false;
  return true;
}

// The atom of a finished string token.
t_yol_err string_atom(t_jsonreader *x, t_atom *a) {
  x->token[x->tokenlength] = 0;
  const char *t = x->token;
  const t_atom_long n = x->tokenlength;
  if (n == 1 && t[0] == ';') {
    a->a_type = A_SEMI;
    a->a_w.w_long = 0;
  } else if (n == 1 && t[0] == ',') {
    a->a_type = A_COMMA;
    a->a_w.w_long = 0;
  } else if (n == 2 && t[0] == '$' && is_1to9(t[1])) {
    a->a_type = A_DOLLAR;
    a->a_w.w_long = t[1] - '0';
  } else if (n > 2 && t[0] == '$' && is_1to9(t[1]) && !is_1to9(t[2])) {
    a->a_type = A_DOLLSYM;
    a->a_w.w_sym = gensym(t + 1);
  } else {
    // Kept as its text (or as the symbol that has the text) until someone asks for the object.
    const t_uint32 slot = name_slot(t, n);
    if (t_symbol *s = name_known(x, slot)) {
      a->a_type = A_KEPT_SYMTEXT;
      a->a_w.w_sym = s;
      return YOL_ERR_NONE;
    }
    const t_yol_err err = dictionary_keepstring(a, t, static_cast<t_ptr_size>(n));
    if (a->a_type == A_KEPT_SYMTEXT && !(t[0] == '-' && t[1] == '-' && t[2] == '-'))
      x->names[slot] = a->a_w.w_sym;
    return err;
  }
  return YOL_ERR_NONE;
}

// The atom of a finished number token. Integers beyond 32 bits are read as floats (with a warning)
// so that a stored file with a large number still loads.
void number_atom(t_jsonreader *x, bool integer, t_atom *a) {
  x->token[x->tokenlength] = 0;
  const char *t = x->token;
  const t_atom_long n = x->tokenlength;
  if (integer) {
    // Up to nine digits cannot leave 32 bits: read directly.
    const bool minus = n > 0 && t[0] == '-';
    const t_atom_long digits = n - (minus ? 1 : 0);
    if (digits > 0 && digits <= 9) {
      t_atom_long v = 0;
      for (t_atom_long i = minus ? 1 : 0; i < n; ++i) v = v * 10 + (t[i] - '0');
      atom_setlong(a, minus ? -v : v);
      return;
    }
    errno = 0;
    const long long v = std::strtoll(x->token, nullptr, 10);
    if (errno == 0 && v >= INT32_MIN && v <= INT32_MAX) {
      atom_setlong(a, static_cast<t_atom_long>(v));
      return;
    }
    object_warn(nullptr, "jsonreader: integer %s out of range, read as a float", x->token);
  }
  // The correctly rounded float, as strtof gives it; strtof itself for what the fast readers leave.
  float f = 0;
  if (float_fromdecimal(t, static_cast<t_ptr_size>(n), &f)) {
    atom_setfloat(a, f);
    return;
  }
  const std::from_chars_result r = std::from_chars(t, t + n, f);
  atom_setfloat(a, r.ec == std::errc() && r.ptr == t + n ? f : std::strtof(t, nullptr));
}

// The unicode escape in progress: the code unit so far and a high surrogate waiting for its pair.
struct Escape {
  unsigned unit = 0;
  unsigned high = 0;
};

int hexval(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

t_yol_err flush_high(t_jsonreader *x, Escape &esc) {
  if (!esc.high) return YOL_ERR_NONE;
  const unsigned h = esc.high;
  esc.high = 0;
  return token_put_utf8(x, h);
}

// Runs an action; answers the next state, or 1000 + code for a failure.
constexpr t_atom_long FAILED = 1000;

inline __attribute__((always_inline)) t_atom_long act(t_jsonreader *x, t_atom_long action, Escape &esc) {
  t_yol_err r = YOL_ERR_NONE;
  switch (action) {
    case -9:
      if ((r = pop(x, MODE_KEY)) || (r = pop(x, MODE_DICTIONARY))) return FAILED + (r == YOL_ERR_GENERIC ? 1 : -r);
      return 9;
    case -8:
      if ((r = push(x, MODE_DICTIONARY)) || (r = push(x, MODE_KEY))) return FAILED + (r == YOL_ERR_GENERIC ? 1 : -r);
      return 1;
    case -7:
      if ((r = pop(x, MODE_OBJECT)) || (r = pop(x, MODE_DICTIONARY))) return FAILED + (r == YOL_ERR_GENERIC ? 1 : -r);
      return 9;
    case -6:
      if ((r = push(x, MODE_ARRAY))) return FAILED + (r == YOL_ERR_GENERIC ? 1 : -r);
      return 2;
    case -5:
      if ((r = pop(x, MODE_ARRAY))) return FAILED + (r == YOL_ERR_GENERIC ? 1 : -r);
      return 9;
    case -4: {
      if (flush_high(x, esc)) return FAILED + 4;
      const t_atom_long m = top_mode(x);
      t_atom a;
      if (m == MODE_KEY && plain_string(x)) {
        // A key ends up as the symbol of its text: make that symbol now, not a string object.
        atom_setsym(&a, key_name(x));
      } else if (string_atom(x, &a)) {
        return FAILED + 4;
      }
      if (entry_append(top(x), 1, &a)) {
        free_held(&a);
        return FAILED + 4;
      }
      if (m == MODE_OBJECT || m == MODE_ARRAY) return 9;
      if (m == MODE_KEY) return 27;
      return FAILED + 1;
    }
    case -3: {
      const t_atom_long m = top_mode(x);
      if (m == MODE_OBJECT) {
        if ((r = value_done(x))) return FAILED + (r == YOL_ERR_GENERIC ? 1 : -r);
        return 29;
      }
      if (m == MODE_ARRAY) return 28;
      return FAILED + 1;
    }
    case -2:
      if ((r = key_done(x))) return FAILED + (r == YOL_ERR_GENERIC ? 1 : -r);
      return 28;
    default: return FAILED + 1;
  }
}

t_yol_err code_of(t_atom_long failed) {
  const t_atom_long c = failed - FAILED;
  return c == 1 ? YOL_ERR_GENERIC : static_cast<t_yol_err>(-c);
}

void state_text(t_jsonreader *x, char *out, size_t size) {
  const char *key = x->key ? x->key->s_name : "<unknown>";
  // Key names are cut so that the whole message stays within the caller's buffer.
  char k[256];
  strncpy_zero(k, key, sizeof k);
  const t_atom_long s = x->state, m = x->endmode;
  if (x->too_deep) {
    std::snprintf(out, size, "dictionaries and arrays nested deeper than %d levels",
                  static_cast<int>(JSONREADER_MAXDEPTH));
    return;
  }
  switch (s) {
    case 0: std::snprintf(out, size, "parsing object, possible missing initial '{' character"); return;
    case 1: std::snprintf(out, size, "parsing object"); return;
    case 2: std::snprintf(out, size, "parsing array"); return;
    case 3:
    case 4:
      std::snprintf(out, size, m == MODE_KEY ? "parsing key, possible missing quote" : "parsing string, possible missing quote");
      return;
    case 5: case 6: case 7: case 8: std::snprintf(out, size, "parsing unicode escape"); return;
    case 9:
      if (m == MODE_OBJECT)
        std::snprintf(out, size, "',' or '}' character expected after value for key '%s'", k);
      else if (m == MODE_ARRAY)
        std::snprintf(out, size, "',' or ']' character expected in array");
      else
        std::snprintf(out, size, "',' or ']' or '}' character expected");
      return;
    case 10: case 11: case 12: case 13: case 14: case 15: case 16: std::snprintf(out, size, "parsing boolean"); return;
    case 17: case 18: case 19: std::snprintf(out, size, "parsing null"); return;
    case 20: case 21: case 22: case 23: case 24: case 25: case 26: std::snprintf(out, size, "parsing number"); return;
    case 27:
      std::snprintf(out, size, (m == MODE_KEY || m == MODE_OBJECT) ? "':' character expected after key" : "':' character expected");
      return;
    case 28:
      if (m == MODE_OBJECT)
        std::snprintf(out, size, "value expected for key '%s'", k);
      else if (m == MODE_ARRAY)
        std::snprintf(out, size, "value expected in array, possible extra comma or missing ']'");
      else
        std::snprintf(out, size, "value expected, possible extra comma");
      return;
    case 29: std::snprintf(out, size, "key expected, possible extra comma or missing '}'"); return;
    case -9: std::snprintf(out, size, "'}' character unexpected (empty)"); return;
    case -8: std::snprintf(out, size, "'{' character unexpected"); return;
    case -7: std::snprintf(out, size, "'}' character unexpected"); return;
    case -6: std::snprintf(out, size, "'[' character unexpected"); return;
    case -5: std::snprintf(out, size, "']' character unexpected"); return;
    case -4: std::snprintf(out, size, "'\"' character unexpected"); return;
    case -3: std::snprintf(out, size, "',' character unexpected"); return;
    case -2: std::snprintf(out, size, "':' character unexpected"); return;
    case -1:
      if (m == MODE_OBJECT)
        std::snprintf(out, size, "syntax error in value for key '%s'", k);
      else
        std::snprintf(out, size, "syntax error in %s", mode_name(m));
      return;
    default: std::snprintf(out, size, "state=%d", static_cast<int>(s)); return;
  }
}

// The line and column of the byte at last, for the message of a failure: every byte moves the column
// on; a carriage return, a line feed, or the two together start a line at column 1.
void count_lines(t_jsonreader *x, const unsigned char *bytes, t_atom_long last) {
  t_atom_long line = 1, chr = 1;
  for (t_atom_long k = 0; k <= last; k++) {
    chr++;
    if (bytes[k] == 0x0D) {
      line++;
      chr = 1;
    } else if (bytes[k] == 0x0A) {
      chr = 1;
      if (k == 0 || bytes[k - 1] != 0x0D) line++;
    }
  }
  x->line = line;
  x->chr = chr;
}

void *reader_make() { return jsonreader_new(); }

}  // namespace

YOL_BEGIN_C

void jsonreader_initclass(void) {
  static std::once_flag once;
  std::call_once(once, [] {
    t_class *c = class_new("jsonreader", as_method(reader_make), as_method(jsonreader_free), sizeof(t_jsonreader),
                           nullptr, 0);
    class_addmethod(c, as_method(jsonreader_parse), "parse", A_CANT, 0);
    class_addmethod(c, as_method(jsonreader_parse_len), "parse_len", A_CANT, 0);
    class_addmethod(c, as_method(jsonreader_errorstring), "errorstring", A_CANT, 0);
    class_register(CLASS_NOBOX, c);
    s_reader_class = c;
    c = class_new("jsonreader_stack_entry", nullptr, nullptr, sizeof(t_jsonreader_stack_entry), nullptr, 0);
    class_register(CLASS_NOBOX, c);
    s_entry_class = c;
  });
}

void jsonreader_setelementfn(t_jsonreader *x, t_jsonreader_elementfn fn, void *ctx) {
  if (!x) return;
  x->elementfn = fn;
  x->elementctx = fn ? ctx : nullptr;
}

t_jsonreader *jsonreader_new(void) {
  jsonreader_initclass();
  return static_cast<t_jsonreader *>(object_alloc(s_reader_class));
}

void jsonreader_free(t_jsonreader *x) {
  if (!x) return;
  stack_free(x);
  if (x->token) sysmem_freeptr(x->token);
  x->token = nullptr;
}

t_yol_err jsonreader_parse(t_jsonreader *x, const char *text, t_atom *result) {
  if (!x || !text || !result) return YOL_ERR_GENERIC;
  return jsonreader_parse_len(x, text, static_cast<t_atom_long>(std::strlen(text)), result);
}

t_yol_err jsonreader_parse_len(t_jsonreader *x, const char *text, t_atom_long length, t_atom *result) {
  if (!x || !text || !result) return YOL_ERR_GENERIC;
  if (length > 0 && text[length - 1] == 0) length--;
  x->text = text;
  x->length = length;
  x->error = 0;
  x->position = 0;
  x->line = 1;
  x->chr = 1;
  x->endmode = 0;
  x->state = 0;
  x->key = nullptr;
  x->nesting = 0;
  x->too_deep = 0;
  stack_free(x);
  x->stack = new (std::nothrow) JsonStack;
  x->tokencapacity = 8192;
  x->tokenlength = 0;
  x->token = static_cast<char *>(sysmem_newptr(x->tokencapacity));
  t_yol_err err = (x->stack && x->token) ? push(x, MODE_DONE) : YOL_ERR_OUT_OF_MEM;

  const Tables &tb = tables();
  const auto *bytes = reinterpret_cast<const unsigned char *>(text);
  Escape esc;
  t_atom_long state = 0;
  t_atom_long last = -1;  // the last byte taken; the line and column of a failure are counted up to it
  t_atom_long i = 0;
  for (; err == YOL_ERR_NONE && i < length; i++) {
    const unsigned char b = bytes[i];
    if (state == 3 && !esc.high && tb.plain[b]) {
      // The plain bytes of a string go into the token in one run.
      const t_atom_long j = skip_plain(tb.plain, bytes, i + 1, length);
      const t_atom_long run = j - i;
      if (token_reserve(x, run) != YOL_ERR_NONE) {
        err = YOL_ERR_OUT_OF_MEM;
        break;
      }
      std::memcpy(x->token + x->tokenlength, bytes + i, static_cast<size_t>(run));
      x->tokenlength += run;
      last = j - 1;
      i = j - 1;
      continue;
    }
    last = i;
    int cls = tb.cls[b];
    if (cls == C_A0) cls = continues_utf8(bytes, i) ? C_ETC : C_WHITE;
    if (cls == C_IGNORED) continue;
    if (static_cast<unsigned>(cls) <= C_WHITE && tb.blanks[state]) {
      // A run of blanks between tokens changes nothing (in a string or a number a blank is no
      // such step: it ends the number or is refused).
      const t_atom_long j = skip_blanks(bytes, i + 1, length);
      last = j - 1;
      i = j - 1;
      continue;
    }
    if (cls == C_QUOTE && tb.quoted[state]) {
      // A string without escapes, read whole: its bytes into the token, then its closing quote.
      const t_atom_long j = skip_plain(tb.plain, bytes, i + 1, length);
      if (j < length && bytes[j] == '"') {
        const t_atom_long run = j - i - 1;
        x->tokenlength = 0;
        if (token_reserve(x, run) != YOL_ERR_NONE) {
          state = 3;
          err = YOL_ERR_OUT_OF_MEM;
          break;
        }
        std::memcpy(x->token, bytes + i + 1, static_cast<size_t>(run));
        x->tokenlength = run;
        last = j;
        i = j;
        const t_atom_long to = act(x, -4, esc);
        if (to >= FAILED) {
          state = 3;
          err = code_of(to);
          break;
        }
        state = to;
        if (to == 27 && j + 3 < length && bytes[j + 1] == ' ' && bytes[j + 2] == ':' && bytes[j + 3] == ' ') {
          // A key written as the program writes it, followed by " : ": the blank, the colon and
          // the blank after it, taken as the steps of the loop would take them.
          last = j + 2;
          const t_atom_long after = act(x, -2, esc);
          if (after >= FAILED) {
            err = code_of(after);
            break;
          }
          state = after;
          last = i = j + 3;
        }
        continue;
      }
    }
    const t_atom_long cur = state;
    t_atom_long next = tb.next[cur][cls];

    if (is_number_state(cur) && !is_number_state(next)) {
      t_atom a;
      number_atom(x, cur == 21 || cur == 22, &a);
      if (entry_append(top(x), 1, &a)) {
        err = YOL_ERR_OUT_OF_MEM;
        break;
      }
      state = next;
    }
    if (next >= 0) {
      if (is_number_state(next) && !is_number_state(cur)) {
        // A number's bytes go into the token in one run, as far as they stay in the number.
        t_atom_long j = i + 1, s = next;
        for (; j < length; j++) {
          const int c = tb.cls[bytes[j]];
          if (c < 0) break;
          const t_atom_long n = tb.next[s][c];
          if (!is_number_state(n)) break;
          s = n;
        }
        const t_atom_long run = j - i;
        x->tokenlength = 0;
        if (token_reserve(x, run) != YOL_ERR_NONE) {
          err = YOL_ERR_OUT_OF_MEM;
          break;
        }
        std::memcpy(x->token, bytes + i, static_cast<size_t>(run));
        x->tokenlength = run;
        state = s;
        last = j - 1;
        i = j - 1;
        continue;
      }
      if (next == 3 || is_number_state(next)) {
        const bool in_token = (cur >= 3 && cur <= 8) || is_number_state(cur);
        if (!in_token) x->tokenlength = 0;
        t_yol_err put = YOL_ERR_NONE;
        if (cur == 4) {
          char c = static_cast<char>(b);
          switch (b) {
            case 'b': c = 8; break;
            case 'f': c = 12; break;
            case 'n': c = 10; break;
            case 'r': c = 13; break;
            case 't': c = 9; break;
            default: break;
          }
          if ((put = flush_high(x, esc)) == YOL_ERR_NONE) put = token_put(x, c);
        } else if (cur == 8) {
          esc.unit = (esc.unit << 4) | static_cast<unsigned>(hexval(b));
          const unsigned u = esc.unit;
          if (u >= 0xD800 && u <= 0xDBFF) {
            if ((put = flush_high(x, esc)) == YOL_ERR_NONE) esc.high = u;
          } else if (u >= 0xDC00 && u <= 0xDFFF && esc.high) {
            const unsigned cp = 0x10000 + ((esc.high - 0xD800) << 10) + (u - 0xDC00);
            esc.high = 0;
            put = token_put_utf8(x, cp);
          } else {
            if ((put = flush_high(x, esc)) == YOL_ERR_NONE) put = token_put_utf8(x, u);
          }
        } else if (!(b == '"' && !in_token)) {
          put = cur == 3 ? flush_high(x, esc) : YOL_ERR_NONE;
          if (put == YOL_ERR_NONE) put = token_put(x, static_cast<char>(b));
        }
        if (put != YOL_ERR_NONE) {
          err = put;
          break;
        }
      } else if (next == 5) {
        esc.unit = 0;
      } else if (next == 6 || next == 7 || next == 8) {
        esc.unit = (esc.unit << 4) | static_cast<unsigned>(hexval(b));
      }
      state = next;
      continue;
    }
    // An action (a failure keeps the state the byte arrived in, unless it ended a number).
    const t_atom_long to = act(x, next, esc);
    if (to >= FAILED) {
      err = code_of(to);
      break;
    }
    state = to;
  }
  x->state = state;
  x->position = last < 0 ? 0 : last;

  if (err == YOL_ERR_NONE) {
    if (state == 9) {
      t_jsonreader_stack_entry *bottom = x->stack->entries;
      if (x->stack->depth == 1 && bottom->count == 1) {
        // What the caller gets holds objects throughout: a kept array becomes the array.
        dictionary_keptcopy(result, bottom->atoms);
        bottom->count = 0;
        x->stack->depth = 0;
        err = dictionary_settle(result);
      } else {
        post("jsonreader_parse: done but e->s_argc != 1");
        err = YOL_ERR_GENERIC;
      }
    } else {
      err = YOL_ERR_GENERIC;
    }
  }
  x->error = err;
  if (err != YOL_ERR_NONE) count_lines(x, bytes, last);
  x->endmode = (x->stack && x->stack->depth > 0) ? top_mode(x) : -1;
  stack_free(x);
  if (x->token) sysmem_freeptr(x->token);
  x->token = nullptr;
  x->tokenlength = x->tokencapacity = 0;
  return err;
}

t_yol_err jsonreader_errorstring(t_jsonreader *x, const char *text, char *buffer) {
  if (!x || !buffer) return YOL_ERR_GENERIC;
  const size_t size = JSONREADER_ERRORSTRING_SIZE;
  if (x->error == 0) {
    std::snprintf(buffer, size, "error: none");
    return YOL_ERR_NONE;
  }
  char state[512];
  state_text(x, state, sizeof state);
  char excerpt[160];
  size_t n = 0;
  if (text && x->length > 0) {
    t_atom_long from = x->position - 64, to = x->position;
    if (from < 0) from = 0;
    if (to > x->length - 1) to = x->length - 1;
    bool space = false;
    for (t_atom_long i = from; i <= to && n < sizeof excerpt - 1; i++) {
      const char c = text[i];
      if (c == '\t' || c == '\n' || c == '\r' || c == ' ') {
        if (!space) excerpt[n++] = ' ';
        space = true;
      } else {
        excerpt[n++] = c;
        space = false;
      }
    }
  }
  excerpt[n] = 0;
  std::snprintf(buffer, size, "%s: line=%ld, char=%ld, text='...%s'", state, static_cast<long>(x->line),
                static_cast<long>(x->chr), excerpt);
  return YOL_ERR_NONE;
}

static const char *skipsection(const char *text, char open, char close) {
  if (!text || *text != open) return nullptr;
  int depth = 1;
  const char *p = text + 1;
  while (*p) {
    if (*p == '"') {
      p++;
      while (*p && *p != '"') {
        if (*p == '\\' && p[1]) p++;
        p++;
      }
      if (!*p) return nullptr;
      p++;
      continue;
    }
    if (*p == open) depth++;
    if (*p == close && --depth == 0) return p + 1;
    p++;
  }
  return nullptr;
}

const char *json_skipobject(const char *text) { return skipsection(text, '{', '}'); }
const char *json_skiparray(const char *text) { return skipsection(text, '[', ']'); }

YOL_END_C
