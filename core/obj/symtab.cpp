// The symbol table: interning of names.
//
// Predefined records sit in a static open-addressing table (linear probing) that is filled once
// at start-up and read without the lock. Symbols made at run time hang on hash chains; their
// records and texts are carved out of large blocks that are never returned. One mutex guards the
// dynamic table, the block cursors and the local-name context.
#include "obj/symtab_internal.h"

#include <string.h>

#include "yol/ext_post.h"
#include "yol/ext_sysmem.h"

t_systhread_mutex g_symtab_critical = nullptr;

namespace {

t_symbol *s_static_table[SYMTAB_STATIC_SLOTS];  // null or a predefined record
bool s_statics_entered = false;

t_symrecord **s_heads = nullptr;  // SYMTAB_DYNAMIC_HEADS chain heads; null until built
t_symrecord *s_records = nullptr;  // next free record of the current record block
t_atom_long s_records_left = 0;
char *s_text = nullptr;            // next free byte of the current text block
t_ptr_size s_text_left = 0;

// Local names: three context digits, then room for the rest of a rewritten text.
char s_context[SYMTAB_CONTEXT_SIZE] = "000";
bool s_usecontext = false;

// Holds the table lock for a scope. The mutex is made on first use.
class SymtabLock {
public:
  SymtabLock() : m_locked(systhread_mutex_newlock(&g_symtab_critical, SYSTHREAD_MUTEX_NORMAL) == 0) {}
  ~SymtabLock() {
    if (m_locked) systhread_mutex_unlock(g_symtab_critical);
  }
  SymtabLock(const SymtabLock &) = delete;
  SymtabLock &operator=(const SymtabLock &) = delete;
  bool locked() const { return m_locked; }

private:
  bool m_locked;
};

inline t_uint32 hash_text(const char *s) {
  t_uint32 h = 1;
  for (int i = 0; i < 8 && s[i]; i++) {
    // Each byte as a signed char; unsigned arithmetic gives the 32-bit wrap-around.
    const t_uint32 c = static_cast<t_uint32>(static_cast<t_int32>(static_cast<signed char>(s[i])));
    h = c * (h + c);
  }
  return h;
}

// Stored names keep at most SYMTAB_MAX_NAME bytes, so a longer text matches the symbol that
// holds its first SYMTAB_MAX_NAME bytes. Until a name of that length exists, a plain comparison
// gives the same answer.
bool s_have_full_length_name = false;

inline bool same_name(const char *stored, const char *s) {
  if (stored[0] != s[0]) return false;
  const bool cut = __atomic_load_n(&s_have_full_length_name, __ATOMIC_RELAXED);
  return (cut ? strncmp(stored, s, SYMTAB_MAX_NAME) : strcmp(stored, s)) == 0;
}

inline t_symbol *lookup(const char *s, t_atom_long *slot) {
  const t_uint32 h = hash_text(s);
  for (t_uint32 i = h % SYMTAB_STATIC_SLOTS;; ) {
    t_symbol *sym = s_static_table[i];
    if (!sym) break;
    if (same_name(sym->s_name, s)) return sym;
    if (++i == SYMTAB_STATIC_SLOTS) i = 0;
  }
  // The chains are read without the lock too: a record is complete before it is linked at a head,
  // and never changes or goes afterwards.
  const t_uint32 d = h % SYMTAB_DYNAMIC_SLOTS;
  t_symrecord **heads = __atomic_load_n(&s_heads, __ATOMIC_ACQUIRE);
  for (t_symrecord *rec = __atomic_load_n(&heads[d], __ATOMIC_ACQUIRE); rec; rec = rec->next) {
    if (same_name(rec->sym.s_name, s)) return &rec->sym;
  }
  *slot = static_cast<t_atom_long>(d);
  return nullptr;
}

// Allocates what is still missing of the start-up blocks; false (reported) on failure.
bool build_locked() {
  if (s_heads) return true;
  if (!s_text) {
    s_text = static_cast<char *>(sysmem_newptr(SYMTAB_TEXT_BLOCK));
    if (!s_text) {
      cpost("no space for symtab");
      return false;
    }
    s_text_left = SYMTAB_TEXT_BLOCK;
  }
  if (!s_records) {
    s_records = static_cast<t_symrecord *>(sysmem_newptr(SYMTAB_RECORDS_PER_BLOCK * sizeof(t_symrecord)));
    if (!s_records) {
      cpost("no space for symtab 2");
      return false;
    }
    s_records_left = SYMTAB_RECORDS_PER_BLOCK;
  }
  auto **heads = static_cast<t_symrecord **>(sysmem_newptr(SYMTAB_DYNAMIC_HEADS * sizeof(t_symrecord *)));
  if (!heads) {
    cpost("no space for symtab 3");
    return false;
  }
  memset(heads, 0, SYMTAB_DYNAMIC_HEADS * sizeof(t_symrecord *));
  hashstatics();
  __atomic_store_n(&s_heads, heads, __ATOMIC_RELEASE);
  return true;
}

// The text to intern: a local name is rewritten into the context buffer (lock held).
inline const char *local_name(const char *s) {
  if (s_usecontext && s[0] == '-' && s[1] == '-' && s[2] == '-' && s[3] != '-') {
    const t_ptr_size rest = strnlen(s + 3, SYMTAB_CONTEXT_SIZE - 4);
    memcpy(s_context + 3, s + 3, rest);
    s_context[3 + rest] = '\0';
    return s_context;
  }
  return s;
}

// Each thread remembers the symbols of the texts it interned last, by the text's address, so that a
// name given again from the same place (a literal, usually) is found without the lock and the hash.
// A hit is checked against the symbol's own name, so a reused buffer holding another text misses.
// Local names ("---" at the start) depend on the context and are never remembered.
struct RecentName {
  const char *text;
  t_symbol *sym;
};
constexpr t_ptr_uint kRecentNames = 256;
thread_local RecentName t_recent[kRecentNames] __attribute__((tls_model("initial-exec")));

inline RecentName &recent_slot(const char *s) {
  return t_recent[(reinterpret_cast<t_ptr_uint>(s) >> 3) & (kRecentNames - 1)];
}

inline bool maybe_local(const char *s) { return s[0] == '-' && s[1] == '-' && s[2] == '-'; }

t_atom_long dynamic_count_locked() {
  t_atom_long n = 0;
  if (!s_heads) return 0;
  for (t_ptr_size i = 0; i < SYMTAB_DYNAMIC_HEADS; i++) {
    for (t_symrecord *rec = s_heads[i]; rec; rec = rec->next) n++;
  }
  return n;
}

}  // namespace

YOL_BEGIN_C

t_uint32 rawhash(const char *s) { return hash_text(s); }

t_symbol *lookupsym(const char *s, t_atom_long *slot) { return lookup(s, slot); }

void putsym(t_symrecord *rec, t_atom_long slot) {
  rec->next = s_heads[slot];
  __atomic_store_n(&s_heads[slot], rec, __ATOMIC_RELEASE);
}

t_symbol *newsym(const char *s, t_atom_long slot) {
  // Everything is allocated before the record is taken and linked.
  if (s_records_left == 0) {
    auto *block = static_cast<t_symrecord *>(sysmem_newptr(SYMTAB_RECORDS_PER_BLOCK * sizeof(t_symrecord)));
    if (!block) {
      cpost("no space for new symbol");
      return nullptr;
    }
    s_records = block;
    s_records_left = SYMTAB_RECORDS_PER_BLOCK;
  }
  const t_ptr_size len = strnlen(s, SYMTAB_MAX_NAME);
  const t_ptr_size size = len + 1;
  if (s_text_left < size) {
    auto *block = static_cast<char *>(sysmem_newptr(SYMTAB_TEXT_BLOCK));
    if (!block) {
      cpost("no space for new string");
      return nullptr;
    }
    s_text = block;
    s_text_left = SYMTAB_TEXT_BLOCK;
  }
  t_symrecord *rec = s_records++;
  s_records_left--;
  char *name = s_text;
  memcpy(name, s, len);
  name[len] = '\0';
  s_text += size;
  s_text_left -= size;
  rec->sym.s_name = name;
  rec->sym.s_thing = nullptr;
  if (len == SYMTAB_MAX_NAME) __atomic_store_n(&s_have_full_length_name, true, __ATOMIC_RELAXED);
  putsym(rec, slot);
  return &rec->sym;
}

void hashstatics(void) {
  if (s_statics_entered) return;
  for (t_symbol &sym : g_symtab_predefined.sym) {
    t_uint32 i = hash_text(sym.s_name) % SYMTAB_STATIC_SLOTS;
    while (s_static_table[i]) {
      if (++i == SYMTAB_STATIC_SLOTS) i = 0;
    }
    s_static_table[i] = &sym;
  }
  s_statics_entered = true;
}

void mess_init(void) {
  {
    SymtabLock lock;
    if (!lock.locked()) {
      cpost("no space for symtab");
      return;
    }
    if (!build_locked()) return;
  }
  common_symbols_init();
}

t_symbol *gensym(const char *s) {
  if (!s) {
    error("gensym: no text given");
    return ps_;
  }
  RecentName &recent = recent_slot(s);
  if (!maybe_local(s)) {
    if (recent.text == s && recent.sym->s_name[0] == s[0] && strcmp(recent.sym->s_name, s) == 0)
      return recent.sym;
    // A name interned before is found without the lock.
    if (__atomic_load_n(&s_heads, __ATOMIC_ACQUIRE)) {
      t_atom_long slot = 0;
      if (t_symbol *sym = lookup(s, &slot)) {
        recent = RecentName{s, sym};
        return sym;
      }
    }
  }
  SymtabLock lock;
  if (!lock.locked()) {
    cpost("no space for new symbol");
    return nullptr;
  }
  if (!s_heads && !build_locked()) return nullptr;
  const char *text = local_name(s);
  t_atom_long slot = 0;
  t_symbol *sym = lookup(text, &slot);
  if (!sym) sym = newsym(text, slot);
  if (sym && text == s && !maybe_local(s)) recent = RecentName{s, sym};
  return sym;
}

t_symbol *symbol_find(const char *s) {
  if (!s || maybe_local(s) || !__atomic_load_n(&s_heads, __ATOMIC_ACQUIRE)) return nullptr;
  t_atom_long slot = 0;
  return lookup(s, &slot);
}

t_atom_long symtab_total(void) {
  t_atom_long dynamic = 0;
  {
    SymtabLock lock;
    dynamic = dynamic_count_locked();
  }
  post("%ld static symbols", static_cast<long>(SYMTAB_PREDEFINED_COUNT));
  return SYMTAB_PREDEFINED_COUNT + dynamic;
}

void utils_setcontext(t_object *, t_atom_long n) {
  // Only the last three digits count; a negative number gives the digits of its magnitude.
  long long v = n;
  if (v < 0) v = -v;
  const int d = static_cast<int>(v % 1000);
  SymtabLock lock;
  s_context[0] = static_cast<char>('0' + d / 100);
  s_context[1] = static_cast<char>('0' + d / 10 % 10);
  s_context[2] = static_cast<char>('0' + d % 10);
}

short utils_usecontext(short flag) {
  SymtabLock lock;
  const short previous = s_usecontext ? 1 : 0;
  s_usecontext = flag != 0;
  return previous;
}

t_atom_long symtab_hashstats(t_atom_long small_threshold, t_atom_long large_threshold, short verbose) {
  if (small_threshold <= 0) small_threshold = 16;
  if (large_threshold <= 0) large_threshold = 256;
  if (small_threshold > large_threshold) large_threshold = small_threshold + 1;

  // Chain lengths are taken under the lock and printed after it is released.
  auto *lengths = static_cast<t_atom_long *>(sysmem_newptrclear(SYMTAB_DYNAMIC_SLOTS * sizeof(t_atom_long)));
  if (!lengths) {
    cpost("symtab_hashstats: out of memory");
    return 0;
  }
  {
    SymtabLock lock;
    if (s_heads) {
      for (t_atom_long i = 0; i < SYMTAB_DYNAMIC_SLOTS; i++) {
        for (t_symrecord *rec = s_heads[i]; rec; rec = rec->next) lengths[i]++;
      }
    }
  }

  t_atom_long total = 0, shortest = 0, longest = 0, first = -1, last = -1;
  t_atom_long empty = 0, small = 0, medium = 0, large = 0;
  for (t_atom_long i = 0; i < SYMTAB_DYNAMIC_SLOTS; i++) {
    const t_atom_long len = lengths[i];
    if (verbose) cpost("sym_hash[%d] len:%d\n", static_cast<int>(i), static_cast<int>(len));
    total += len;
    if (len == 0) {
      empty++;
      continue;
    }
    if (first < 0) first = i;
    last = i;
    if (shortest == 0 || len < shortest) shortest = len;
    if (len > longest) longest = len;
    if (len < small_threshold)
      small++;
    else if (len <= large_threshold)
      medium++;
    else
      large++;
  }
  sysmem_freeptr(lengths);

  const double slots = SYMTAB_DYNAMIC_SLOTS;
  cpost("____________SYS_HASH_STATS____________\n");
  cpost("total symbols: %d\n", static_cast<int>(total));
  cpost("shortest chain: %d; longest chain: %d; average chain: %f\n", static_cast<int>(shortest),
        static_cast<int>(longest), total / slots);
  cpost("first slot: %d; last slot: %d\n", static_cast<int>(first), static_cast<int>(last));
  cpost("empty: %d; small (<%d): %d; medium: %d; large (>%d): %d\n", static_cast<int>(empty),
        static_cast<int>(small_threshold), static_cast<int>(small), static_cast<int>(medium),
        static_cast<int>(large_threshold), static_cast<int>(large));
  cpost("percent: empty=%f; small=%f; medium=%f; large=%f\n", empty / slots, small / slots, medium / slots,
        large / slots);
  cpost("____________SYS_HASH_STATS____________\n");
  return total;
}

YOL_END_C
