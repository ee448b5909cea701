// The symbol table: interning of names.
//
// Predefined records sit in a static open-addressing table (linear probing) that is filled once
// at start-up and read without the lock. Symbols made at run time hang on hash chains; their
// records and texts are carved out of large blocks that are never returned. One mutex guards the
// dynamic table, the block cursors and the local-name context.
//
// The chains' hash reads only a text's first 8 bytes, so names sharing a start ("obj-1234...")
// share a chain, ten of them at 20,000 such names and a hundred past 200,000. A chain that passes
// kLongChain records is marked long: its records, and those linked on it later, are entered in a
// second table, open-addressed by a hash of the whole name, which look-ups of that chain use. The
// chains stay the truth (counts, statistics, slots); other look-ups pay one byte read for it.
#include "obj/symtab_internal.h"

#include <stdint.h>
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

// The hash of the whole stored name (at most SYMTAB_MAX_NAME bytes, as a stored name keeps), read
// 8 bytes at a time, of a text whose stored length is len.
inline uint64_t name_hash(const char *s, t_ptr_size len) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ len;
  t_ptr_size i = 0;
  for (; i + 8 <= len; i += 8) {
    uint64_t w;
    memcpy(&w, s + i, 8);
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  if (i < len) {
    uint64_t w = 0;
    memcpy(&w, s + i, len - i);
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
  }
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

// The records of the long chains by name_hash. Entries are written once (empty to taken) under the
// lock and read without it: the hash is stored before the record, which is published last. A grown
// table replaces the old one, which stays readable (never freed: a reader may still be in it).
constexpr t_uint16 kLongChain = 16;
struct NameEntry {
  t_symrecord *rec;
  uint64_t hash;
};
struct NameIndex {
  t_ptr_size mask;   // slots - 1 (a power of two)
  t_ptr_size count;  // records entered
  const struct NameIndex *older;  // the table this one replaced (kept: readers may be in it)
  NameEntry slots[1];
};
constexpr t_ptr_size kNameIndexFirstSlots = 1024;
NameIndex *s_names = nullptr;       // null until a chain is long, and after a failed growth
const NameIndex *s_names_kept = nullptr;  // the last table, once growing failed
bool s_names_failed = false;        // the table could not grow: the chains answer alone
t_uint16 s_chainlen[SYMTAB_DYNAMIC_HEADS];  // records on each chain until it is marked (lock held)
t_uint8 s_longchain[SYMTAB_DYNAMIC_HEADS];  // 1 once the chain's records are in s_names

NameIndex *names_new(t_ptr_size slots) {
  const t_ptr_size bytes = sizeof(NameIndex) + (slots - 1) * sizeof(NameEntry);
  auto *x = static_cast<NameIndex *>(sysmem_newptr(bytes));
  if (!x) return nullptr;
  memset(x, 0, bytes);
  x->mask = slots - 1;
  return x;
}

// Puts the record in a table that has room (lock held).
void names_put(NameIndex *x, t_symrecord *rec, uint64_t h) {
  for (t_ptr_size i = h & x->mask;; i = (i + 1) & x->mask) {
    NameEntry &e = x->slots[i];
    if (e.rec) continue;
    e.hash = h;
    __atomic_store_n(&e.rec, rec, __ATOMIC_RELEASE);
    x->count++;
    return;
  }
}

// A table with room for n more records, published (lock held); null when it cannot be had, and
// from then on (the look-ups then walk every chain).
NameIndex *names_room(t_ptr_size n) {
  if (s_names_failed) return nullptr;
  NameIndex *x = s_names;
  const t_ptr_size need = (x ? x->count : 0) + n;
  if (x && need * 2 <= x->mask + 1) return x;
  t_ptr_size slots = x ? (x->mask + 1) * 2 : kNameIndexFirstSlots;
  while (need * 2 > slots) slots *= 2;
  NameIndex *grown = names_new(slots);
  if (!grown) {
    s_names_failed = true;
    s_names_kept = x;  // still reachable: a reader may be in it
    __atomic_store_n(&s_names, static_cast<NameIndex *>(nullptr), __ATOMIC_RELEASE);
    return nullptr;
  }
  if (x)
    for (t_ptr_size i = 0; i <= x->mask; i++)
      if (x->slots[i].rec) names_put(grown, x->slots[i].rec, x->slots[i].hash);
  grown->older = x;
  __atomic_store_n(&s_names, grown, __ATOMIC_RELEASE);
  return grown;
}

inline uint64_t record_hash(const t_symrecord *rec) { return name_hash(rec->sym.s_name, strlen(rec->sym.s_name)); }

// Called once a record is linked at the head of its chain (lock held).
void chain_grew(t_symrecord *rec, t_atom_long slot) {
  if (s_longchain[slot]) {
    if (NameIndex *x = names_room(1)) names_put(x, rec, record_hash(rec));
    return;
  }
  if (++s_chainlen[slot] <= kLongChain) return;
  NameIndex *x = names_room(s_chainlen[slot]);
  if (!x) return;
  for (t_symrecord *r = s_heads[slot]; r; r = r->next) names_put(x, r, record_hash(r));
  __atomic_store_n(&s_longchain[slot], t_uint8{1}, __ATOMIC_RELEASE);
}

// The record of the text in the table of the long chains, or null.
inline t_symbol *long_lookup(const NameIndex *x, const char *s) {
  const t_ptr_size len = strnlen(s, SYMTAB_MAX_NAME);
  const uint64_t h = name_hash(s, len);
  for (t_ptr_size i = h & x->mask;; i = (i + 1) & x->mask) {
    const NameEntry &e = x->slots[i];
    t_symrecord *rec = __atomic_load_n(&e.rec, __ATOMIC_ACQUIRE);
    if (!rec) return nullptr;
    // Equal hashes imply equal lengths but for a collision: the comparison stops at a shorter name's end.
    if (e.hash == h && strncmp(rec->sym.s_name, s, len) == 0 && rec->sym.s_name[len] == '\0') return &rec->sym;
  }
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
  // A long chain's records are all in the table of the long chains before the chain is marked.
  const NameIndex *x = __atomic_load_n(&s_longchain[d], __ATOMIC_ACQUIRE)
                           ? __atomic_load_n(&s_names, __ATOMIC_ACQUIRE)
                           : nullptr;
  if (x) {
    if (t_symbol *sym = long_lookup(x, s)) return sym;
  } else {
    t_symrecord **heads = __atomic_load_n(&s_heads, __ATOMIC_ACQUIRE);
    for (t_symrecord *rec = __atomic_load_n(&heads[d], __ATOMIC_ACQUIRE); rec; rec = rec->next) {
      if (same_name(rec->sym.s_name, s)) return &rec->sym;
    }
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
  chain_grew(rec, slot);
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
