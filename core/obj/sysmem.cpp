// Kernel memory.
//
// Pointer blocks carry a 16-byte header {size, kind, state, 0}. Requests of up to 32,751 bytes are
// carved from the general heap once it exists ("SMAL"); larger ones, and every request made
// before the heaps exist, are blocks of the system allocator ("LARG"). The kernel's records
// (sysmem_newrecord) are blocks of the general heap carved from chunks of their own.
//
// Freeing checks a pointer before it reads anything through it: a header is only read when the
// pointer lies in a chunk of the general heap or of the records (chunk memory is not given back
// while the heap lives, so a stale pointer there still reads safely and its cleared state tag
// tells a double free), or when it is, or is 16 bytes past, a live system block. The live system blocks are kept in a small hash set of
// their own. Anything else is reported and nothing is released.
//
// Locks: g_memheap_critical guards the heaps; the set of live system blocks has its own lock,
// which is never held while taking another one. Making g_memheap_critical allocates a system
// block (the heaps do not exist yet at that point), which only needs the second lock. Small
// blocks are made and freed through a cache of the calling thread without a lock (see
// "Per-thread caches" below); the list of the caches has a lock of its own, taken before
// g_memheap_critical where both are held.
//
// In sanitizer builds, heap memory that is not handed out (free blocks past their link word or
// header, uncarved chunk space, the rounding slack of a block) is poisoned, so that a stray access
// is caught as it would be for the system allocator.
#include "obj/sysmem_internal.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "obj/appflags.h"
#include "obj/asan_internal.h"
#include "yol/ext_post.h"
#include "yol/ext_systhread.h"

#ifdef YOL_ASAN
#include <sanitizer/lsan_interface.h>
#endif

YOL_BEGIN_C
short g_util_heap_init = 0;
t_ptr_size g_sysmem_recordspan = t_ptr_size{256} << 20;
t_systhread_mutex g_memheap_critical = nullptr;
t_memoryheap *s_util_heap_yol_mem = nullptr;
t_memoryheap *s_util_heap_yol_16mem = nullptr;
YOL_END_C

namespace {

constexpr t_ptr_size kHeader = SYSMEM_HEADER_SIZE;
constexpr t_ptr_size kSizeLimit = 0xFFFFFFFFu - kHeader;  // requests of this size or more fail
constexpr t_ptr_size kLowWater = 1024;
// Requests of more than this go past the general heap's last class: their block is a system block
// that holds the small header in its first 16 bytes.
constexpr t_uint32 kChunkMax = 16360;

inline t_sysmem_header *header_of(void *ptr) {
  return reinterpret_cast<t_sysmem_header *>(static_cast<char *>(ptr) - kHeader);
}

inline t_memoryheap *general_heap() {
  return __atomic_load_n(&g_util_heap_init, __ATOMIC_ACQUIRE) ? s_util_heap_yol_mem : nullptr;
}

inline t_memoryheap *heap16() {
  return __atomic_load_n(&g_util_heap_init, __ATOMIC_ACQUIRE) ? s_util_heap_yol_16mem : nullptr;
}

// The kernel's records (sysmem_newrecord) are blocks of the general heap carved from chunks of their
// own: a heap of the same shape (quantum, classes and header) whose sums, free blocks and unused room
// count as the general heap's, made with the general heap (when its address space can be had). Its
// chunks are taken in order from one stretch of address space, aligned to the chunk size, so that a
// freed pointer is told a record's, and its chunk found, by its offset from the stretch alone.
t_memoryheap *s_records = nullptr;
constexpr t_ptr_size kRecordChunk = 65536;

inline t_memoryheap *record_heap() {
  return __atomic_load_n(&g_util_heap_init, __ATOMIC_ACQUIRE) ? s_records : nullptr;
}

// The records' chunk holding the header at q, or null when q lies in none made yet; any thread, no
// lock (the used part of the stretch only grows while the heap lives).
inline const char *record_chunk(const t_memoryheap *r, const char *q) {
  const t_ptr_uint off = reinterpret_cast<t_ptr_uint>(q) - reinterpret_cast<t_ptr_uint>(r->stretch);
  if (off >= __atomic_load_n(&r->stretchused, __ATOMIC_ACQUIRE)) return nullptr;
  return r->stretch + (off & ~t_ptr_uint{kRecordChunk - 1});
}

inline void post_bad(const char *who, const void *ptr) {
  cpost("%s: trying to free bad ptr %" PRIxPTR "\n", who, reinterpret_cast<uintptr_t>(ptr));
}

// ---- The live system blocks ------------------------------------------------------------------
// An open-addressing set of the addresses handed out for system blocks (the address after the
// header). System blocks are rare: big requests and the few made before start-up.

// The addresses are stored scrambled, so that the leak checker of the sanitizer build does not
// take the set for a reference to the blocks: a block nobody frees is reported as a leak, as a
// block of the system allocator would be.
std::mutex s_large_lock;
t_ptr_uint *s_large_tab = nullptr;
t_ptr_size s_large_bits = 0;  // capacity is 1 << bits (0: no table)
t_ptr_size s_large_used = 0;  // live entries and tombstones
t_ptr_size s_large_live = 0;
constexpr t_ptr_uint kTomb = 1;
constexpr t_ptr_uint kScramble = static_cast<t_ptr_uint>(0xA5C3F00F00F0C3A5ull);

inline t_ptr_uint large_key(const void *p) { return reinterpret_cast<t_ptr_uint>(p) ^ kScramble; }

inline t_ptr_size large_slot(t_ptr_uint key) {
  uint64_t x = static_cast<uint64_t>(key >> 4) * 0x9E3779B97F4A7C15ull;
  return static_cast<t_ptr_size>(x >> (64 - s_large_bits));
}

// Index of p in the table, or -1.
t_ptr_int large_find(const void *p) {
  if (!s_large_bits) return -1;
  t_ptr_uint key = large_key(p);
  t_ptr_size mask = (t_ptr_size(1) << s_large_bits) - 1;
  for (t_ptr_size i = large_slot(key);; i = (i + 1) & mask) {
    t_ptr_uint e = s_large_tab[i];
    if (!e) return -1;
    if (e == key) return static_cast<t_ptr_int>(i);
  }
}

bool large_rehash(t_ptr_size bits) {
  auto *tab = static_cast<t_ptr_uint *>(std::calloc(t_ptr_size(1) << bits, sizeof(t_ptr_uint)));
  if (!tab) return false;
  t_ptr_uint *old = s_large_tab;
  t_ptr_size oldcap = s_large_bits ? t_ptr_size(1) << s_large_bits : 0;
  s_large_tab = tab;
  s_large_bits = bits;
  t_ptr_size mask = (t_ptr_size(1) << bits) - 1;
  for (t_ptr_size j = 0; j < oldcap; ++j) {
    t_ptr_uint e = old[j];
    if (!e || e == kTomb) continue;
    t_ptr_size i = large_slot(e);
    while (tab[i]) i = (i + 1) & mask;
    tab[i] = e;
  }
  s_large_used = s_large_live;
  std::free(old);
  return true;
}

// Call with s_large_lock held; p is not in the set.
bool large_insert(void *p) {
  if (!s_large_bits || (s_large_used + 1) * 2 > (t_ptr_size(1) << s_large_bits)) {
    t_ptr_size bits = 6;
    while ((t_ptr_size(1) << bits) < (s_large_live + 1) * 4) ++bits;
    if (!large_rehash(bits)) return false;
  }
  t_ptr_size mask = (t_ptr_size(1) << s_large_bits) - 1;
  t_ptr_uint key = large_key(p);
  t_ptr_size i = large_slot(key);
  while (s_large_tab[i] && s_large_tab[i] != kTomb) i = (i + 1) & mask;
  if (!s_large_tab[i]) ++s_large_used;
  s_large_tab[i] = key;
  ++s_large_live;
  return true;
}

inline void large_erase_at(t_ptr_int i) {
  s_large_tab[i] = kTomb;
  --s_large_live;
}

// A live system block given a new size through the system's own resize (which moves big blocks
// without copying them and keeps their pages): the new address, or null when ptr is no live system
// block (untouched) or the system has no room (ptr then stays as it was).
void *large_resize(void *ptr, t_ptr_size size) {
  if (size >= kSizeLimit) return nullptr;
  std::lock_guard<std::mutex> lock(s_large_lock);
  const t_ptr_int i = large_find(ptr);
  if (i < 0) return nullptr;
  auto *raw = static_cast<char *>(ptr) - kHeader;
  auto *hd = reinterpret_cast<t_sysmem_header *>(raw);
  if (hd->h_kind != SYSMEM_KIND_LARGE || hd->h_state != SYSMEM_STATE_GOOD) return nullptr;
  // The set keeps its room for the new address before the block moves.
  if ((s_large_used + 1) * 2 > (t_ptr_size(1) << s_large_bits) && !large_rehash(s_large_bits + 1))
    return nullptr;
  auto *moved = static_cast<char *>(std::realloc(raw, size + kHeader));
  if (!moved) return nullptr;
  reinterpret_cast<t_sysmem_header *>(moved)->h_size = static_cast<t_uint32>(size);
  void *q = moved + kHeader;
  if (q != ptr) {
    large_erase_at(large_find(ptr));
    large_insert(q);  // cannot fail: the room was made above
  }
  return q;
}

// A system block of size + 16 with header {size, "LARG", "GOOD", 0}, or null.
void *large_new(t_ptr_size size) {
  if (size >= kSizeLimit) return nullptr;
  auto *raw = static_cast<char *>(std::malloc(size + kHeader));
  if (!raw) return nullptr;
  auto *h = reinterpret_cast<t_sysmem_header *>(raw);
  h->h_size = static_cast<t_uint32>(size);
  h->h_kind = SYSMEM_KIND_LARGE;
  h->h_state = SYSMEM_STATE_GOOD;
  h->h_zero = 0;
  void *ptr = raw + kHeader;
  {
    std::lock_guard<std::mutex> lock(s_large_lock);
    if (large_insert(ptr)) return ptr;
  }
  std::free(raw);
  return nullptr;
}

bool large_is_live(const void *ptr) {
  std::lock_guard<std::mutex> lock(s_large_lock);
  return large_find(ptr) >= 0;
}

// ---- Heap internals (g_memheap_critical held) ------------------------------------------------

// The mutex is made on first use, when the first heap is made: the heaps do not exist yet then,
// so making it takes nothing from them.
bool heap_lock() {
  t_systhread_mutex m = __atomic_load_n(&g_memheap_critical, __ATOMIC_ACQUIRE);
  if (m) return systhread_mutex_lock(m) == 0;
  return systhread_mutex_newlock(&g_memheap_critical, 0) == 0;
}
void heap_unlock() { systhread_mutex_unlock(g_memheap_critical); }

inline t_ptr_size block_size(const t_memoryheap *h, t_ptr_size size) {
  return (size + h->quantum - 1) & ~(h->quantum - 1);
}

inline bool beyond_classes(const t_memoryheap *h, t_ptr_size bs) { return (bs & h->oversize) != 0; }

// Whether [p, p + n) lies in the chunk that starts at start.
inline bool in_chunk(const t_memoryheap *h, const char *start, const char *p, t_ptr_size n) {
  t_ptr_uint off = reinterpret_cast<t_ptr_uint>(p) - reinterpret_cast<t_ptr_uint>(start);
  return off <= h->chunksize && n <= h->chunksize - off;
}

// ---- The chunk map ---------------------------------------------------------------------------
// Every chunk of a heap is found from any address in it, by any thread and without the lock, at
// the same cost however many chunks there are: an open-addressed table of the chunks' starts, by
// the granule each starts in (the largest power of two not above the chunk size, so that no two
// chunks start in one granule). An address lies in a chunk that starts in its own granule or in
// one of the few before it. Chunks are only added (under the heap's lock) and stay while the heap
// lives; a table with no room left is replaced by one twice its size, and the old one is kept
// until the heap goes, as a thread may still be reading it.
struct ChunkMap {
  ChunkMap *older;         // the table this one replaced, or null
  t_ptr_size bits;         // 1 << bits slots
  t_ptr_size used;         // chunks held
  t_ptr_size shift;        // log2 of the granule
  const char *slots[1];    // 1 << bits of them: a chunk's start, or null
};

inline ChunkMap *map_of(const t_memoryheap *h) {
  return static_cast<ChunkMap *>(__atomic_load_n(&h->chunkmap, __ATOMIC_ACQUIRE));
}

inline t_ptr_size map_slot(const ChunkMap *m, t_ptr_uint granule) {
  return static_cast<t_ptr_size>((static_cast<uint64_t>(granule) * 0x9E3779B97F4A7C15ull) >> (64 - m->bits));
}

// The chunk that starts in the granule, or null.
inline const char *map_at(const ChunkMap *m, t_ptr_uint granule) {
  const t_ptr_size mask = (t_ptr_size(1) << m->bits) - 1;
  for (t_ptr_size i = map_slot(m, granule);; i = (i + 1) & mask) {
    const char *s = __atomic_load_n(&m->slots[i], __ATOMIC_ACQUIRE);
    if (!s || reinterpret_cast<t_ptr_uint>(s) >> m->shift == granule) return s;
  }
}

// The chunk of h holding p, or null; any thread, no lock.
inline const char *chunk_of(const t_memoryheap *h, const char *p) {
  const ChunkMap *m = map_of(h);
  if (!m) return nullptr;
  const t_ptr_uint a = reinterpret_cast<t_ptr_uint>(p);
  // The chunk holding p starts above p - chunksize: in p's granule or down to that address's.
  const t_ptr_uint last = a >> m->shift;
  const t_ptr_uint first = a >= h->chunksize ? (a - h->chunksize + 1) >> m->shift : 0;
  for (t_ptr_uint g = last;; --g) {
    const char *s = map_at(m, g);
    if (s && in_chunk(h, s, p, 0)) return s;
    if (g == first) return nullptr;
  }
}

// Puts a new chunk's start in the map, first making a larger table when the map is half full
// (lock held). False without memory: the chunk is not in the map.
bool map_add_locked(t_memoryheap *h, const char *start) {
  ChunkMap *m = map_of(h);
  if (!m || (m->used + 1) * 2 > (t_ptr_size(1) << m->bits)) {
    t_ptr_size bits = m ? m->bits + 1 : 6;
    auto *grown = static_cast<ChunkMap *>(
        std::calloc(1, sizeof(ChunkMap) + ((t_ptr_size(1) << bits) - 1) * sizeof(const char *)));
    if (!grown) return false;
    grown->older = m;
    grown->bits = bits;
    grown->shift = static_cast<t_ptr_size>(63 - __builtin_clzll(static_cast<unsigned long long>(h->chunksize)));
    const t_ptr_size mask = (t_ptr_size(1) << bits) - 1;
    for (t_ptr_size c = 0; m && c < (t_ptr_size(1) << m->bits); ++c) {
      const char *s = m->slots[c];
      if (!s) continue;
      t_ptr_size i = map_slot(grown, reinterpret_cast<t_ptr_uint>(s) >> grown->shift);
      while (grown->slots[i]) i = (i + 1) & mask;
      grown->slots[i] = s;
    }
    grown->used = m ? m->used : 0;
    __atomic_store_n(&h->chunkmap, static_cast<void *>(grown), __ATOMIC_RELEASE);
    m = grown;
  }
  const t_ptr_size mask = (t_ptr_size(1) << m->bits) - 1;
  t_ptr_size i = map_slot(m, reinterpret_cast<t_ptr_uint>(start) >> m->shift);
  while (m->slots[i]) i = (i + 1) & mask;
  __atomic_store_n(&m->slots[i], start, __ATOMIC_RELEASE);
  ++m->used;
  return true;
}

void map_free(t_memoryheap *h) {
  for (ChunkMap *m = map_of(h); m;) {
    ChunkMap *older = m->older;
    std::free(m);
    m = older;
  }
  h->chunkmap = nullptr;
}

bool owns_locked(t_memoryheap *h, const char *p, t_ptr_size n) {
  const char *start = chunk_of(h, p);
  return start && in_chunk(h, start, p, n);
}

// The pages of a new chunk are made present at once, with one call, rather than one fault at a time
// as blocks are carved from it: the heap fills its chunks, and a program's start-up makes thousands
// of small blocks. Done without the heap's lock (the pages' contents do not change, so blocks may be
// carved from the chunk meanwhile). Systems without the call fault the pages in as before.
void populate(char *start, t_ptr_size size) {
#ifdef MADV_POPULATE_WRITE
  static const t_ptr_uint page = static_cast<t_ptr_uint>(sysconf(_SC_PAGESIZE));
  const t_ptr_uint from = (reinterpret_cast<t_ptr_uint>(start) + page - 1) & ~(page - 1);
  const t_ptr_uint to = (reinterpret_cast<t_ptr_uint>(start) + size) & ~(page - 1);
  if (to > from) madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE);
#else
  (void)start;
  (void)size;
#endif
}

// The next chunk of a heap's stretch made usable (lock held), or null when the stretch is used up or
// the system refuses.
char *stretch_chunk_locked(t_memoryheap *h) {
  if (h->stretchspan - h->stretchused < h->chunksize) return nullptr;
  char *start = h->stretch + h->stretchused;
  if (mprotect(start, h->chunksize, PROT_READ | PROT_WRITE) != 0) {
    // Taken as used up, no further system call for it: the rest of the reserve goes back now, as
    // the heap's discard gives back only the span it still holds.
    munmap(start, h->stretchspan - h->stretchused);
    h->stretchspan = h->stretchused;
    return nullptr;
  }
  return start;
}

// A new chunk of the heap: a system block of chunk size + quantum, the chunk starting at the next
// multiple of the quantum above the block's address, or the next piece of its stretch. Returns its
// start; the block in *rawp (null for a piece of the stretch).
char *make_chunk_locked(t_memoryheap *h, char **rawp) {
  if (h->chunksize > ~t_ptr_size(0) - h->quantum) return nullptr;
  char *from_stretch = h->stretch ? stretch_chunk_locked(h) : nullptr;
  if (h->stretch && !from_stretch) return nullptr;
  auto *raw = from_stretch ? nullptr : static_cast<char *>(std::malloc(h->chunksize + h->quantum));
  if (!raw && !from_stretch) return nullptr;
  if (h->nchunks == h->chunkcap) {
    t_ptr_size cap = h->chunkcap ? h->chunkcap * 2 : 16;
    auto **starts = static_cast<char **>(std::malloc(cap * sizeof(char *)));
    auto **blocks = static_cast<char **>(std::malloc(cap * sizeof(char *)));
    if (!starts || !blocks) {
      std::free(starts);
      std::free(blocks);
      std::free(raw);
      return nullptr;
    }
    if (h->nchunks) {
      std::memcpy(starts, h->chunks, h->nchunks * sizeof(char *));
      std::memcpy(blocks, h->chunkblocks, h->nchunks * sizeof(char *));
    }
    std::free(h->chunks);
    std::free(h->chunkblocks);
    h->chunks = starts;
    h->chunkblocks = blocks;
    h->chunkcap = cap;
  }
  char *start = from_stretch ? from_stretch
                             : reinterpret_cast<char *>((reinterpret_cast<t_ptr_uint>(raw) + h->quantum) &
                                                        ~(h->quantum - 1));
  if (!map_add_locked(h, start)) {
    std::free(raw);
    return nullptr;
  }
  h->chunks[h->nchunks] = start;
  h->chunkblocks[h->nchunks] = raw;
  ++h->nchunks;
  if (from_stretch) {
#ifdef YOL_ASAN
    __lsan_register_root_region(start, h->chunksize);  // looked into, as the system blocks of chunks are
#endif
    __atomic_store_n(&h->stretchused, h->stretchused + h->chunksize, __ATOMIC_RELEASE);
  }
  YOL_POISON(start, h->chunksize);
  *rawp = raw;
  return start;
}

// Makes the spare chunk when there is none: the new chunk (to populate once the lock is released),
// or null.
char *make_spare_locked(t_memoryheap *h) {
  if (h->spare) return nullptr;
  char *raw = nullptr;
  char *start = make_chunk_locked(h, &raw);
  if (start) h->spare = start;
  return start;
}

void set_chunk_locked(t_memoryheap *h, char *start) {
  h->current = start;
  h->end = start + h->chunksize;
  h->lowwater = h->end - (h->chunksize < kLowWater ? h->chunksize : kLowWater);
}

// Whether this thread may spend a chunk's population in an allocation: the main thread outside the
// timer's level. Other threads (the timer, audio, file watching) leave a chunk they make to the
// main tick (memoryheap_poll), as they leave it chunk work generally.
bool populates_here() { return systhread_ismainthread() && !g_timer_in_isr && !inISR; }

// What to do once the lock is released: the posts (posting may allocate) and populating a chunk
// made meanwhile.
struct Deferred {
  bool memislow = false;
  char *ate = nullptr;
  char *made[2] = {};  // a carve makes at most two chunks: a missing spare, then the spare's successor
  t_ptr_size madesize = 0;
  // A chunk made by the carve (lock held): populated after the lock by the main thread, else
  // handed to the main tick.
  void spare(t_memoryheap *h, char *chunk) {
    if (!chunk) return;
    if (!populates_here()) {
      h->unpopulated = chunk;
      return;
    }
    made[made[0] ? 1 : 0] = chunk;
    madesize = h->chunksize;
  }
  void post_all() const {
    for (char *chunk : made)
      if (chunk) populate(chunk, madesize);
    if (memislow) post("setting g_yol_memislow");
    if (ate) post("ate new alloc %" PRIxPTR, reinterpret_cast<uintptr_t>(ate));
  }
};

// A block of bs bytes from the current chunk (or the spare), or null.
char *carve_locked(t_memoryheap *h, t_ptr_size bs, Deferred &d) {
  if (bs > h->chunksize) return nullptr;
  t_ptr_uint newcur = reinterpret_cast<t_ptr_uint>(h->current) + bs;
  if (!h->spare) d.spare(h, make_spare_locked(h));
  // A heap with a stretch (the records') running out of it is no memory running low: its requests
  // go to the general heap then.
  if (!h->spare && !h->stretch && newcur > reinterpret_cast<t_ptr_uint>(h->lowwater)) {
    g_yol_memislow = 1;
    if (g_yol_debug) d.memislow = true;
  }
  if (newcur > reinterpret_cast<t_ptr_uint>(h->end)) {
    if (!h->spare) return nullptr;
    char *blk = h->spare;
    if (g_yol_debug) d.ate = blk;
    set_chunk_locked(h, blk);
    h->current = blk + bs;
    h->spare = nullptr;
    d.spare(h, make_spare_locked(h));
    return blk;
  }
  char *blk = h->current;
  h->current = blk + bs;
  return blk;
}

// Sanitizer builds: a free block stays readable for its first keep bytes only.
inline void poison_free(const t_memoryheap *h, char *blk, t_ptr_size bs) {
  t_ptr_size keep = h->keep < bs ? h->keep : bs;
  YOL_POISON(blk + keep, bs - keep);
  (void)keep;
}

// Puts a block of bs bytes (a size within the classes) on its free list.
inline void push_locked(t_memoryheap *h, char *blk, t_ptr_size bs) {
  poison_free(h, blk, bs);
  short old = lockout_set(1);
  char **slot = &h->freelists[bs >> h->shift];
  *reinterpret_cast<char **>(blk) = *slot;
  *slot = blk;
  h->bytesfreed += bs;
  lockout_set(old);
}

// ---- Per-thread caches of small blocks -------------------------------------------------------
// Each thread keeps, for the general heap's block sizes up to kCacheMax (one cache for its own
// chunks, one for the records' chunks, which take the same steps), two short lists of free
// blocks of its own, and remembers the chunks it has found freed blocks in (the others are found in
// the heap's chunk map). A pointer block made or freed through the cache takes no lock: blocks are
// handed out from the first list, and freed blocks join it; a full first list moves to the second
// place, and an empty one takes the second list when that is full. Only when both are full
// (freeing) or empty (making) does the cache go to the heap, under its lock: it gives back its full
// second list whole, or takes a whole list that a cache gave back before (else it fills from the
// heap's free list of the size, or carves). The heap keeps the lists given back whole as they are
// (a batch: its blocks linked as on a free list, the next batch in the word after its first block's
// header), so that neither side walks them: a block in a batch is first read when it is handed out,
// and its link is fetched ahead of need. A block freed on another thread than the one that made it
// joins the freeing thread's cache.
//
// A block in a cache is as it is on a free list: its state tag is cleared and its first word is
// the link, so a second free is told as before. The tag is cleared by a compare-and-swap, so two
// threads freeing one block at once release it once. Each cache counts the block sizes it hands
// out and takes back; the heap's running sums (memoryheap_gotten, memoryheap_freed) add them to
// the heap's own, and what the caches hold counts as free (freelist_total). A thread's cache goes
// back to the heap when the thread ends. A cache belongs to one generation of the heaps: once
// they are taken down, what it held is forgotten.

constexpr t_ptr_size kCacheShift = 3;   // log2 of the general heap's quantum
constexpr t_ptr_size kCacheMax = 1024;  // largest block size a cache keeps
constexpr t_ptr_size kCacheSizes = (kCacheMax >> kCacheShift) + 1;
constexpr t_ptr_size kCacheBytes = 2048;  // bytes of blocks of one size a cache keeps (both lists), roughly
constexpr t_ptr_size kSlab = 8192;        // bytes of a chunk a cache carves on its own
constexpr t_ptr_size kHintSlots = 64;     // of remembered chunks, two a slot
constexpr t_ptr_size kHintShift = 18;

// The generation of the heaps: 0 while there are none.
std::atomic<uint64_t> s_generation{0};
uint64_t s_generations_made = 0;

// Each thread has one cache for the general heap's own chunks and one for the records' chunks
// (kRecords), of the same kind.
enum CacheOf : t_ptr_size { kGeneral = 0, kRecords = 1 };

struct ThreadCache {
  std::atomic<uint64_t> generation{0};  // of the heaps whose blocks it holds; 0: none
  std::atomic<t_ptr_size> held{0};      // bytes of the blocks in its lists
  std::atomic<t_ptr_size> gotten{0};    // block sizes handed out, and taken back
  std::atomic<t_ptr_size> freed{0};
  std::atomic<t_ptr_size> slab{0};  // bytes left in the slab
  char *slab_cur = nullptr;         // the thread's own stretch of a chunk, carved in order
  char *slab_end = nullptr;
  char *head[kCacheSizes] = {};  // the first list of each size
  char *full[kCacheSizes] = {};  // the second: a full list, or null
  t_uint16 count[kCacheSizes] = {};  // blocks in the first list
  const char *hint[kHintSlots][2] = {};  // chunks found lately, by the address's 256-kB granule
  ThreadCache *next = nullptr;  // among the registered caches
  ThreadCache *prev = nullptr;
  bool registered = false;
  bool ended = false;  // the thread is ending: no cache any more
};

constinit thread_local ThreadCache t_cache[2] __attribute__((tls_model("initial-exec")));

// The heap a cache serves.
inline t_memoryheap *heap_of(CacheOf of) { return of == kRecords ? record_heap() : general_heap(); }

// The caches of the running threads. Taken before the heap's lock where both are held.
std::mutex s_caches_lock;
ThreadCache *s_caches = nullptr;

inline void add_relaxed(std::atomic<t_ptr_size> &a, t_ptr_size n) {
  a.store(a.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
}

// How many blocks of each size one of a cache's lists holds when full (a batch).
struct CacheLimits {
  t_uint16 n[kCacheSizes] = {};
  constexpr CacheLimits() {
    for (t_ptr_size i = 1; i < kCacheSizes; ++i) {
      const t_ptr_size k = kCacheBytes / (i << kCacheShift);
      n[i] = static_cast<t_uint16>((k < 4 ? 4 : k > 64 ? 64 : k) / 2);
    }
  }
};
constexpr CacheLimits kCacheLimits;

inline t_ptr_size batch_count(t_ptr_size bs) { return kCacheLimits.n[bs >> kCacheShift]; }

// The link from a batch's first block to the next batch (in the heap's batches of its size). Blocks
// of the general heap have room for it after their header; sanitizer builds keep the word readable
// while the block heads a batch.
inline char **batch_link(char *blk) { return reinterpret_cast<char **>(blk + kHeader); }

// Gives a full list of blocks of size i << kCacheShift to the heap's batches (lock held).
void batch_push_locked(t_memoryheap *g, t_ptr_size i, char *first) {
  YOL_UNPOISON(batch_link(first), sizeof(char *));
  short old = lockout_set(1);
  *batch_link(first) = g->batches[i];
  g->batches[i] = first;
  lockout_set(old);
}

// The first block of a batch of the size class, taken from the heap (lock held), or null. Out of
// line: the inlined requests to the heap stay as small as they were.
__attribute__((noinline)) char *batch_pop_locked(t_memoryheap *g, t_ptr_size i) {
  char *first = g->batches[i];
  if (!first) return nullptr;
  short old = lockout_set(1);
  g->batches[i] = *batch_link(first);
  lockout_set(old);
  return first;
}

// A chunk of g holding q that this thread has found before, or null.
inline const char *hinted_chunk(const ThreadCache &c, const t_memoryheap *g, const char *q) {
  const char *const *slot = c.hint[(reinterpret_cast<t_ptr_uint>(q) >> kHintShift) & (kHintSlots - 1)];
  if (slot[0] && in_chunk(g, slot[0], q, 0)) return slot[0];
  if (slot[1] && in_chunk(g, slot[1], q, 0)) return slot[1];
  return nullptr;
}

// The chunk of g holding q, or null, found in the heap's chunk map; the thread's cache (if any)
// remembers it. Out of line: most frees find their chunk among the remembered ones.
__attribute__((noinline)) const char *find_chunk_mapped(ThreadCache *c, t_memoryheap *g, const char *q) {
  const char *start = chunk_of(g, q);
  if (start && c) {
    const char **slot = c->hint[(reinterpret_cast<t_ptr_uint>(q) >> kHintShift) & (kHintSlots - 1)];
    slot[1] = slot[0];
    slot[0] = start;
  }
  return start;
}

// Gives the cache's lists of blocks of size i << kCacheShift back to the heap (lock held): the full
// one as a batch, the other onto the free list of its size.
void cache_return_locked(ThreadCache &c, t_memoryheap *g, t_ptr_size i) {
  const t_ptr_size bs = i << kCacheShift;
  if (c.full[i]) {
    batch_push_locked(g, i, c.full[i]);
    add_relaxed(c.held, 0 - batch_count(bs) * bs);
    c.full[i] = nullptr;
  }
  if (!c.count[i]) return;
  char *last = c.head[i];
  while (*reinterpret_cast<char **>(last)) last = *reinterpret_cast<char **>(last);
  short old = lockout_set(1);
  char **slot = &g->freelists[i];
  *reinterpret_cast<char **>(last) = *slot;
  *slot = c.head[i];
  lockout_set(old);
  add_relaxed(c.held, 0 - t_ptr_size{c.count[i]} * bs);
  c.head[i] = nullptr;
  c.count[i] = 0;
}

// A slab's rest kept whole for the next slab (lock held): the heap of the records' chunks serves only
// the sizes its caches keep, so a rest larger than those on a free list of its own size would never
// be handed out again.
struct Rest {
  char *next;
  t_ptr_size bytes;
};
inline bool keeps_rests(const t_memoryheap *g) { return g->stretch != nullptr; }

void rest_push_locked(t_memoryheap *g, char *p, t_ptr_size bytes) {
  YOL_UNPOISON(p, bytes);
  YOL_POISON(p + sizeof(Rest), bytes - sizeof(Rest));
  short old = lockout_set(1);
  *reinterpret_cast<Rest *>(p) = Rest{g->rests, bytes};
  g->rests = p;
  lockout_set(old);
}

// The first rest when it holds bs bytes, taken off the list (lock held); else null.
char *rest_pop_locked(t_memoryheap *g, t_ptr_size bs, t_ptr_size *bytes) {
  char *p = g->rests;
  if (!p || reinterpret_cast<Rest *>(p)->bytes < bs) return nullptr;
  const Rest r = *reinterpret_cast<Rest *>(p);
  g->rests = r.next;
  *bytes = r.bytes;
  YOL_POISON(p, r.bytes);  // uncarved slab space, as a new slab's
  return p;
}

// Puts what is left of the cache's slab on the heap's free list of its size, or (the records' heap)
// among the heap's rests (lock held).
void cache_slab_return_locked(ThreadCache &c, t_memoryheap *g) {
  const t_ptr_size rest = static_cast<t_ptr_size>(c.slab_end - c.slab_cur);
  if (rest >= sizeof(Rest) && keeps_rests(g)) {
    rest_push_locked(g, c.slab_cur, rest);
    add_relaxed(c.slab, 0 - rest);
  } else if (rest) {
    YOL_UNPOISON(c.slab_cur, rest);  // uncarved chunk space until now
    poison_free(g, c.slab_cur, rest);
    short old = lockout_set(1);
    char **slot = &g->freelists[rest >> kCacheShift];
    *reinterpret_cast<char **>(c.slab_cur) = *slot;
    *slot = c.slab_cur;
    lockout_set(old);
    add_relaxed(c.slab, 0 - rest);
  }
  c.slab_cur = c.slab_end = nullptr;
}

struct CacheEnd {
  bool armed = false;
  ~CacheEnd();
};
thread_local CacheEnd t_cache_end;

// Starts the calling thread's cache for the heaps of generation gen, or null when it has none.
__attribute__((noinline)) ThreadCache *cache_start(ThreadCache &c, uint64_t gen) {
  if (c.ended || gen == 0) return nullptr;
  // Blocks of earlier heaps went with them.
  for (t_ptr_size i = 0; i < kCacheSizes; ++i) {
    c.head[i] = c.full[i] = nullptr;
    c.count[i] = 0;
  }
  for (auto &slot : c.hint) slot[0] = slot[1] = nullptr;
  c.slab_cur = c.slab_end = nullptr;
  {
    std::lock_guard<std::mutex> lock(s_caches_lock);
    c.held.store(0, std::memory_order_relaxed);
    c.gotten.store(0, std::memory_order_relaxed);
    c.freed.store(0, std::memory_order_relaxed);
    c.slab.store(0, std::memory_order_relaxed);
    if (!c.registered) {
      c.next = s_caches;
      if (s_caches) s_caches->prev = &c;
      s_caches = &c;
      c.registered = true;
    }
    c.generation.store(gen, std::memory_order_relaxed);
  }
  t_cache_end.armed = true;  // the cache goes back when the thread ends
  return &c;
}

// The calling thread's cache of the general heap's chunks or of the records' chunks, or null.
inline ThreadCache *cache_now(CacheOf of = kGeneral) {
  ThreadCache &c = t_cache[of];
  const uint64_t gen = s_generation.load(std::memory_order_acquire);
  if (c.generation.load(std::memory_order_relaxed) == gen) return &c;
  return cache_start(c, gen);
}

CacheEnd::~CacheEnd() {
  std::lock_guard<std::mutex> lock(s_caches_lock);
  for (CacheOf of : {kGeneral, kRecords}) {
    ThreadCache &c = t_cache[of];
    c.ended = true;
    t_memoryheap *g = heap_of(of);
    if (g && c.generation.load(std::memory_order_relaxed) == s_generation.load(std::memory_order_acquire) &&
        heap_lock()) {
      for (t_ptr_size i = 0; i < kCacheSizes; ++i) cache_return_locked(c, g, i);
      cache_slab_return_locked(c, g);
      g->bytesgotten += c.gotten.load(std::memory_order_relaxed);
      g->bytesfreed += c.freed.load(std::memory_order_relaxed);
      heap_unlock();
    }
    c.generation.store(0, std::memory_order_relaxed);
    if (c.registered) {
      if (c.prev)
        c.prev->next = c.next;
      else
        s_caches = c.next;
      if (c.next) c.next->prev = c.prev;
      c.registered = false;
    }
  }
}

// Sums over the caches of the heaps of now, of either kind (s_caches_lock held).
struct CacheSums {
  t_ptr_size held = 0, slab = 0, gotten = 0, freed = 0;
};
CacheSums cache_sums_locked() {
  CacheSums s;
  const uint64_t gen = s_generation.load(std::memory_order_acquire);
  if (!gen) return s;
  for (ThreadCache *c = s_caches; c; c = c->next) {
    if (c->generation.load(std::memory_order_relaxed) != gen) continue;
    s.held += c->held.load(std::memory_order_relaxed);
    s.slab += c->slab.load(std::memory_order_relaxed);
    s.gotten += c->gotten.load(std::memory_order_relaxed);
    s.freed += c->freed.load(std::memory_order_relaxed);
  }
  return s;
}

// A new slab for the cache (lock held): the rest of the current chunk up to kSlab bytes when a
// block of bs fits there, else kSlab bytes of the next chunk. What was left of the old slab goes
// on the free list of its size.
bool cache_newslab_locked(ThreadCache &c, t_memoryheap *g, t_ptr_size bs, Deferred &d) {
  cache_slab_return_locked(c, g);
  t_ptr_size kept = 0;
  if (char *rest = rest_pop_locked(g, bs, &kept)) {
    c.slab_cur = rest;
    c.slab_end = rest + kept;
    add_relaxed(c.slab, kept);
    return true;
  }
  const t_ptr_size room = static_cast<t_ptr_size>(g->end - g->current);
  const t_ptr_size n = room >= bs && room < kSlab ? room : kSlab;
  char *blk = carve_locked(g, n, d);
  if (!blk) return false;
  c.slab_cur = blk;
  c.slab_end = blk + n;
  add_relaxed(c.slab, n);
  return true;
}

// A block of size bs for the cache whose lists of that size are empty and whose slab has no room
// for it: a batch of the heap becomes the first list, or the heap's free list of that size fills it
// (up to a batch), or, when both are empty, a new slab is carved.
__attribute__((noinline)) char *cache_refill(ThreadCache &c, t_memoryheap *g, t_ptr_size bs) {
  const t_ptr_size i = bs >> kCacheShift, want = batch_count(bs);
  if (static_cast<t_ptr_size>(c.slab_end - c.slab_cur) < bs) {
    Deferred d;
    if (!heap_lock()) return nullptr;
    char *first = batch_pop_locked(g, i);
    if (first) {
      heap_unlock();
      // The first block is handed out; the others stay in the cache, the next one fetched now.
      char *next = *reinterpret_cast<char **>(first);
      __builtin_prefetch(next);
      c.head[i] = next;
      c.count[i] = static_cast<t_uint16>(want - 1);
      add_relaxed(c.held, (want - 1) * bs);
      add_relaxed(c.gotten, bs);
      return first;
    }
    short old = lockout_set(1);
    char **slot = &g->freelists[i];
    first = *slot;
    if (first) {
      char *last = first;
      t_ptr_size n = 1;
      while (n < want && *reinterpret_cast<char **>(last)) {
        last = *reinterpret_cast<char **>(last);
        ++n;
      }
      *slot = *reinterpret_cast<char **>(last);
      *reinterpret_cast<char **>(last) = nullptr;
      lockout_set(old);
      heap_unlock();
      // The first block is handed out; the others stay in the cache.
      c.head[i] = *reinterpret_cast<char **>(first);
      c.count[i] = static_cast<t_uint16>(n - 1);
      add_relaxed(c.held, (n - 1) * bs);
      add_relaxed(c.gotten, bs);
      return first;
    }
    lockout_set(old);
    const bool ok = cache_newslab_locked(c, g, bs, d);
    heap_unlock();
    d.post_all();
    if (!ok || static_cast<t_ptr_size>(c.slab_end - c.slab_cur) < bs) return nullptr;
  }
  char *blk = c.slab_cur;
  c.slab_cur += bs;
  add_relaxed(c.slab, 0 - bs);
  add_relaxed(c.gotten, bs);
  return blk;
}

// A block of size bs (at most kCacheMax) from the cache, or null.
inline char *cache_pop(ThreadCache &c, t_memoryheap *g, t_ptr_size bs) {
  const t_ptr_size i = bs >> kCacheShift;
  char *blk = c.head[i];
  if (!blk) {
    blk = c.full[i];
    if (!blk) {
      if (static_cast<t_ptr_size>(c.slab_end - c.slab_cur) < bs) return cache_refill(c, g, bs);
      blk = c.slab_cur;
      c.slab_cur += bs;
      add_relaxed(c.slab, 0 - bs);
      add_relaxed(c.gotten, bs);
      return blk;
    }
    // The second list, full, becomes the first.
    c.full[i] = nullptr;
    c.count[i] = static_cast<t_uint16>(batch_count(bs));
  }
  char *next = *reinterpret_cast<char **>(blk);
  c.head[i] = next;
  --c.count[i];
  // The next request of this size reads the new head's link: start fetching it now.
  if (next) __builtin_prefetch(next);
  add_relaxed(c.held, 0 - bs);
  add_relaxed(c.gotten, bs);
  return blk;
}

// Makes room in the cache's first list of size bs, which is full: it moves to the second place,
// whose full list goes back to the heap first. False when the heap cannot be had.
__attribute__((noinline)) bool cache_makeroom(ThreadCache &c, t_memoryheap *g, t_ptr_size bs) {
  const t_ptr_size i = bs >> kCacheShift;
  if (c.full[i]) {
    if (!heap_lock()) return false;
    batch_push_locked(g, i, c.full[i]);
    heap_unlock();
    add_relaxed(c.held, 0 - batch_count(bs) * bs);
  }
  c.full[i] = c.head[i];
  c.head[i] = nullptr;
  c.count[i] = 0;
  return true;
}

// Keeps a freed block of size bs (at most kCacheMax) in the cache.
inline void cache_push(ThreadCache &c, t_memoryheap *g, char *blk, t_ptr_size bs) {
  const t_ptr_size i = bs >> kCacheShift;
  if (c.count[i] >= batch_count(bs) && !cache_makeroom(c, g, bs)) return;
  poison_free(g, blk, bs);
  *reinterpret_cast<char **>(blk) = c.head[i];
  c.head[i] = blk;
  ++c.count[i];
  add_relaxed(c.held, bs);
  add_relaxed(c.freed, bs);
}

// ---- Checking a pointer block before it is read ----------------------------------------------

// No block is handed out this low; below it, looking 32 bytes back would wrap around.
constexpr t_ptr_uint kLowestBlock = 4096;

// A general-heap block whose header lies in the chunk at start: tags say small, and the whole
// block fits.
bool small_header_ok(const t_memoryheap *g, const char *start, char *p) {
  const t_sysmem_header *hd = header_of(p);
  if (hd->h_kind != SYSMEM_KIND_SMALL || hd->h_zero != 0 || hd->h_size == 0) return false;
  t_ptr_size bs = block_size(g, hd->h_size + kHeader);
  return !beyond_classes(g, bs) && in_chunk(g, start, p - kHeader, bs);
}

// Where the header at q lies among the general heap's chunks: the heap (the general one, or the
// records' chunks), the calling thread's cache for it, and the chunk (null when q is in none).
struct Place {
  t_memoryheap *heap = nullptr;
  ThreadCache *cache = nullptr;
  const char *start = nullptr;
};

inline Place locate(t_memoryheap *g, const char *q) {
  if (t_memoryheap *r = s_records)  // set while the general heap lives
    if (const char *start = record_chunk(r, q)) return {r, cache_now(kRecords), start};
  ThreadCache *c = cache_now();
  if (c)
    if (const char *start = hinted_chunk(*c, g, q)) return {g, c, start};
  return {g, c, find_chunk_mapped(c, g, q)};
}

// Releases a pointer block after checking it. via_freebytes: called as freebytes/dofreebytes,
// which name themselves in the message.
void release(void *ptr, bool via_freebytes) {
  auto *p = static_cast<char *>(ptr);
  const char *who = via_freebytes ? "freebytes" : "sysmem_freeptr";
  if (reinterpret_cast<t_ptr_uint>(ptr) < kLowestBlock) {
    post_bad(who, ptr);
    return;
  }
  if (t_memoryheap *general = general_heap()) {
    const Place at = locate(general, p - kHeader);
    t_memoryheap *g = at.heap;
    ThreadCache *c = at.cache;
    const char *start = at.start;
    if (start && in_chunk(g, start, p - kHeader, kHeader)) {
      t_sysmem_header *hd = header_of(p);
      if (!small_header_ok(g, start, p)) {
        post_bad(who, ptr);
        return;
      }
      const t_ptr_size bs = block_size(g, hd->h_size + kHeader);
      if (bs > kCacheMax) {
        // A size no cache keeps: its tag is checked and cleared under the lock, as its list is.
        if (!heap_lock()) return;
        const bool good = hd->h_state == SYSMEM_STATE_GOOD;
        if (good) {
          hd->h_state = 0;
          push_locked(g, p - kHeader, bs);
        }
        heap_unlock();
        if (!good) post_bad("freebytes", ptr);
        return;
      }
      t_uint32 good = SYSMEM_STATE_GOOD;
      if (!__atomic_compare_exchange_n(&hd->h_state, &good, 0, false, __ATOMIC_ACQ_REL, __ATOMIC_RELAXED)) {
        post_bad("freebytes", ptr);
        return;
      }
      if (c) {
        cache_push(*c, g, p - kHeader, bs);
      } else if (heap_lock()) {
        push_locked(g, p - kHeader, bs);
        heap_unlock();
      }
      return;
    }
  }

  t_ptr_size inner = 0;  // for a small block inside a system block: its block size
  {
    std::lock_guard<std::mutex> lock(s_large_lock);
    t_ptr_int i = large_find(p);
    if (i >= 0) {
      t_sysmem_header *hd = header_of(p);
      if (hd->h_kind == SYSMEM_KIND_LARGE && hd->h_state == SYSMEM_STATE_GOOD) {
        large_erase_at(i);
        hd->h_state = 0;
        std::free(hd);
        return;
      }
    } else if (large_find(p - kHeader) >= 0 && header_of(p - kHeader)->h_size >= kHeader) {
      // A general-heap request beyond the last class: a small header inside a system block.
      t_sysmem_header *hd = header_of(p);
      if (hd->h_kind == SYSMEM_KIND_SMALL && hd->h_zero == 0 && hd->h_size > kChunkMax &&
          hd->h_size <= SYSMEM_SMALL_MAX) {
        if (hd->h_state != SYSMEM_STATE_GOOD) {
          who = "freebytes";
        } else {
          hd->h_state = 0;
          inner = hd->h_size + kHeader;
        }
      }
    }
  }
  if (!inner) {
    post_bad(who, ptr);
    return;
  }
  if (t_memoryheap *g = general_heap())
    memoryheap_freebytes(g, p - kHeader, inner);
  else
    release(p - kHeader, false);
}

// The recorded size of a live pointer block, 0 for anything else.
t_ptr_size live_size(void *ptr) {
  auto *p = static_cast<char *>(ptr);
  if (reinterpret_cast<t_ptr_uint>(ptr) < kLowestBlock) return 0;
  if (t_memoryheap *general = general_heap()) {
    const Place at = locate(general, p - kHeader);
    t_memoryheap *g = at.heap;
    const char *start = at.start;
    if (start && in_chunk(g, start, p - kHeader, kHeader))
      return small_header_ok(g, start, p) && header_of(p)->h_state == SYSMEM_STATE_GOOD ? header_of(p)->h_size
                                                                                        : 0;
  }
  std::lock_guard<std::mutex> lock(s_large_lock);
  const t_sysmem_header *hd = header_of(p);
  if (large_find(p) >= 0) return hd->h_state == SYSMEM_STATE_GOOD ? hd->h_size : 0;
  if (large_find(p - kHeader) >= 0 && header_of(p - kHeader)->h_size >= kHeader && hd->h_kind == SYSMEM_KIND_SMALL &&
      hd->h_state == SYSMEM_STATE_GOOD && hd->h_zero == 0 && hd->h_size > kChunkMax && hd->h_size <= SYSMEM_SMALL_MAX)
    return hd->h_size;
  return 0;
}

// A block of size bytes from the heap (memoryheap_getbytes).
inline void *take(t_memoryheap *h, t_ptr_size size) {
  if (!h || size == 0 || size >= kSizeLimit) return nullptr;
  t_ptr_size bs = block_size(h, size);
  if (!heap_lock()) return nullptr;
  if (beyond_classes(h, bs)) {
    heap_unlock();
    void *big = large_new(bs);
    if (big && heap_lock()) {  // counted once handed out
      h->bytesgotten += bs;
      heap_unlock();
    }
    return big;
  }
  short old = lockout_set(1);
  char **slot = &h->freelists[bs >> h->shift];
  char *blk = *slot;
  // With the free list empty, a batch becomes the free list.
  if (!blk && (blk = batch_pop_locked(h, bs >> h->shift))) *slot = blk;
  if (blk) {
    char *next = *reinterpret_cast<char **>(blk);
    *slot = next;
    // The next request of this size reads the new head's link: start fetching it now.
    if (next) __builtin_prefetch(next);
  }
  lockout_set(old);
  Deferred d;
  if (!blk) blk = carve_locked(h, bs, d);
  if (blk) h->bytesgotten += bs;
  heap_unlock();
  d.post_all();
  if (blk) YOL_UNPOISON(blk, bs);
  return blk;
}

// take() for the pointer blocks no cache serves, out of line: the common way through a cache keeps
// the registers it needs.
__attribute__((noinline)) void *take_uncached(t_memoryheap *h, t_ptr_size size) { return take(h, size); }

// A pointer block of size bytes (at most SYSMEM_SMALL_MAX) from the general heap's own chunks, or
// (of = kRecords, g the records' heap, the block at most kCacheMax with its header) from the
// records' chunks; null without memory.
inline char *small_new(t_memoryheap *g, t_ptr_size size, CacheOf of = kGeneral) {
  const t_ptr_size bs = block_size(g, size + kHeader);
  ThreadCache *c = bs <= kCacheMax ? cache_now(of) : nullptr;
  auto *blk = c ? cache_pop(*c, g, bs) : static_cast<char *>(take_uncached(g, size + kHeader));
  if (!blk) return nullptr;
  // Sanitizer builds: the rounding slack after the requested bytes stays out of bounds.
  YOL_POISON(blk, bs);
  YOL_UNPOISON(blk, size + kHeader);
  auto *hd = reinterpret_cast<t_sysmem_header *>(blk);
  hd->h_size = static_cast<t_uint32>(size);
  hd->h_kind = SYSMEM_KIND_SMALL;
  hd->h_state = SYSMEM_STATE_GOOD;
  hd->h_zero = 0;
  return blk + kHeader;
}

// A heap's running sums with what the threads' caches counted (the caches, of both kinds, and the
// records' chunks count as the general heap's).
enum class Sum { gotten, freed };
t_ptr_size heap_sum(t_memoryheap *h, Sum which) {
  if (!h) return 0;
  std::lock_guard<std::mutex> lock(s_caches_lock);
  if (!heap_lock()) return 0;
  t_ptr_size n = which == Sum::gotten ? h->bytesgotten : h->bytesfreed;
  // The threads' caches and the records' chunks (when there are any) count as the general heap's.
  const bool general = h == general_heap();
  if (t_memoryheap *r = general ? record_heap() : nullptr) n += which == Sum::gotten ? r->bytesgotten : r->bytesfreed;
  heap_unlock();
  if (general) {
    const CacheSums c = cache_sums_locked();
    n += which == Sum::gotten ? c.gotten : c.freed;
  }
  return n;
}

// Gives back what a heap holds besides its chunks' system blocks: its lists, its map, its stretch
// and the heap's own record (lock not held).
void heap_discard(t_memoryheap *h) {
  if (h->stretch) {
#ifdef YOL_ASAN
    for (t_ptr_size i = 0; i < h->nchunks; ++i) __lsan_unregister_root_region(h->chunks[i], h->chunksize);
#endif
    munmap(h->stretch, h->stretchspan);
  }
  std::free(h->freelists);
  std::free(h->batches);
  std::free(h->chunks);
  std::free(h->chunkblocks);
  map_free(h);
  std::free(h);
}

// memoryheap_new, the chunks taken in order from a stretch of span bytes of address space when span is
// not 0 (the stretch aligned to the chunk size, which must then be a power of two); null when the
// shape is inconsistent or memory or the stretch cannot be had.
t_memoryheap *heap_make(t_ptr_size chunksize, t_ptr_size quantum, t_ptr_size classes, t_ptr_size shift,
                        t_ptr_size span) {
  if (quantum < sizeof(void *) || (quantum & (quantum - 1)) || shift >= 8 * sizeof(t_ptr_size) ||
      (t_ptr_size(1) << shift) != quantum || classes < 2 || chunksize < quantum || chunksize % quantum)
    return nullptr;
  if (span && ((chunksize & (chunksize - 1)) || span % chunksize)) return nullptr;
  auto *h = static_cast<t_memoryheap *>(std::calloc(1, sizeof(t_memoryheap)));
  if (!h) return nullptr;
  h->freelists = static_cast<char **>(std::calloc(classes, sizeof(char *)));
  h->batches = static_cast<char **>(std::calloc(classes, sizeof(char *)));
  if (!h->freelists || !h->batches) {
    heap_discard(h);
    return nullptr;
  }
  if (span) {
    // Reserved with a chunk to spare, then trimmed to an aligned stretch.
    void *p = mmap(nullptr, span + chunksize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) {
      heap_discard(h);
      return nullptr;
    }
    const auto at = reinterpret_cast<t_ptr_uint>(p);
    const t_ptr_uint aligned = (at + chunksize - 1) & ~t_ptr_uint{chunksize - 1};
    if (aligned > at) munmap(p, aligned - at);
    if (at + chunksize > aligned) munmap(reinterpret_cast<void *>(aligned + span), at + chunksize - aligned);
    h->stretch = reinterpret_cast<char *>(aligned);
    h->stretchspan = span;
  }
  h->chunksize = chunksize;
  h->quantum = quantum;
  h->classes = classes;
  h->oversize = t_ptr_uint(1) - quantum * classes;
  h->shift = shift;
  h->keep = sizeof(void *);
  if (!heap_lock()) {
    heap_discard(h);
    return nullptr;
  }
  char *raw = nullptr;
  char *start = make_chunk_locked(h, &raw);
  heap_unlock();
  if (!start) {
    heap_discard(h);
    return nullptr;
  }
  populate(start, h->chunksize);
  h->base = raw;
  set_chunk_locked(h, start);
  return h;
}

}  // namespace

YOL_BEGIN_C

// ---- Heaps -----------------------------------------------------------------------------------

t_memoryheap *memoryheap_new(t_ptr_size chunksize, t_ptr_size quantum, t_ptr_size classes, t_ptr_size shift) {
  return heap_make(chunksize, quantum, classes, shift, 0);
}

void memoryheap_dispose(t_memoryheap *h) {
  if (!h || !heap_lock()) return;
  // Every chunk goes back, the spare and the ones taken after the first included: a block of a
  // disposed heap is gone whichever chunk it came from.
  for (t_ptr_size i = 0; i < h->nchunks; ++i) {
    YOL_UNPOISON(h->chunks[i], h->chunksize);
    std::free(h->chunkblocks[i]);  // null for a piece of the stretch
  }
  heap_unlock();
  heap_discard(h);
}

void *memoryheap_getbytes(t_memoryheap *h, t_ptr_size size) { return take(h, size); }

void memoryheap_freebytes(t_memoryheap *h, void *ptr, t_ptr_size size) {
  if (!h || !ptr || size == 0) return;
  t_ptr_size bs = block_size(h, size);
  if (beyond_classes(h, bs)) {
    if (heap_lock()) {
      h->bytesfreed += bs;
      heap_unlock();
    }
    sysmem_freeptr(ptr);
    return;
  }
  auto *p = static_cast<char *>(ptr);
  if (!heap_lock()) return;
  bool ok = owns_locked(h, p, bs) && h->nchunks &&
            ((reinterpret_cast<t_ptr_uint>(p) & (h->quantum - 1)) == 0);
  if (ok) push_locked(h, p, bs);
  heap_unlock();
  if (ok) return;
  // A system block handed out before the heaps existed goes back to the system.
  if (large_is_live(p))
    sysmem_freeptr(p);
  else
    post_bad("memoryheap_freebytes", ptr);
}

void memoryheap_poll(t_memoryheap *h) {
  if (!h || !heap_lock()) return;
  char *made = make_spare_locked(h);
  char *late = h->unpopulated;  // chunks are kept while the heap lives: populating it late is safe
  h->unpopulated = nullptr;
  heap_unlock();
  if (made) populate(made, h->chunksize);
  if (late) populate(late, h->chunksize);
}

t_ptr_size memoryheap_total(t_memoryheap *h) {
  if (!h || !heap_lock()) return 0;
  t_ptr_size total = 0;
  for (t_ptr_size c = 0; c < h->classes; ++c) {
    for (char *b = h->freelists[c]; b; b = *reinterpret_cast<char **>(b)) total += c * h->quantum;
    for (char *first = h->batches[c]; first; first = *batch_link(first))
      for (char *b = first; b; b = *reinterpret_cast<char **>(b)) total += c * h->quantum;
  }
  for (const char *r = h->rests; r; r = reinterpret_cast<const Rest *>(r)->next)
    total += reinterpret_cast<const Rest *>(r)->bytes;
  heap_unlock();
  return total;
}

short memoryheap_owns(t_memoryheap *h, const void *ptr, t_ptr_size size) {
  if (!h || !heap_lock()) return 0;
  bool r = owns_locked(h, static_cast<const char *>(ptr), size);
  heap_unlock();
  return r;
}

void utils_init(void) {
  if (__atomic_load_n(&g_util_heap_init, __ATOMIC_ACQUIRE)) return;
  t_memoryheap *g = memoryheap_new(262144, 8, 2048, 3);
  t_memoryheap *s = memoryheap_new(32768, 16, 512, 4);
  // The records' heap has the general heap's classes: what is left of a cache's slab goes on them.
  // Without its stretch there are no records' chunks: records are then ordinary blocks.
  const t_ptr_size span = g_sysmem_recordspan & ~(kRecordChunk - 1);
  t_memoryheap *r = span ? heap_make(kRecordChunk, 8, 2048, 3, span) : nullptr;
  if (!g || !s) {
    memoryheap_dispose(g);
    memoryheap_dispose(s);
    memoryheap_dispose(r);
    return;
  }
  g->keep = kHeader;  // a freed block's header stays readable: its state tells a double free
  if (r) r->keep = kHeader;
  s_util_heap_yol_mem = g;
  s_util_heap_yol_16mem = s;
  s_records = r;
  s_generation.store(++s_generations_made, std::memory_order_release);
  __atomic_store_n(&g_util_heap_init, 1, __ATOMIC_RELEASE);
}

void utils_free(void) {
  if (!__atomic_load_n(&g_util_heap_init, __ATOMIC_ACQUIRE)) return;
  __atomic_store_n(&g_util_heap_init, 0, __ATOMIC_RELEASE);
  s_generation.store(0, std::memory_order_release);
  memoryheap_dispose(s_util_heap_yol_mem);
  memoryheap_dispose(s_util_heap_yol_16mem);
  memoryheap_dispose(s_records);
  s_util_heap_yol_mem = nullptr;
  s_util_heap_yol_16mem = nullptr;
  s_records = nullptr;
}

void utils_poll(void) {
  if (g_timer_in_isr || inISR) return;
  memoryheap_poll(general_heap());
  memoryheap_poll(heap16());
  memoryheap_poll(record_heap());
}

t_ptr_size memoryheap_gotten(t_memoryheap *h) { return heap_sum(h, Sum::gotten); }

t_ptr_size memoryheap_freed(t_memoryheap *h) { return heap_sum(h, Sum::freed); }

t_ptr_size freelist_total(void) {
  t_ptr_size held = 0;
  {
    std::lock_guard<std::mutex> lock(s_caches_lock);
    held = cache_sums_locked().held;
  }
  return memoryheap_total(general_heap()) + memoryheap_total(heap16()) + memoryheap_total(record_heap()) + held;
}

t_ptr_size heap_unused_total(void) {
  t_ptr_size n = freelist_total();
  {
    std::lock_guard<std::mutex> lock(s_caches_lock);
    n += cache_sums_locked().slab;
  }
  for (t_memoryheap *h : {general_heap(), heap16(), record_heap()}) {
    if (!h || !heap_lock()) continue;
    if (h->end && h->current) n += static_cast<t_ptr_size>(h->end - h->current);
    if (h->spare) n += h->chunksize;
    heap_unlock();
  }
  return n;
}

void utils_report(void) {
  t_memoryheap *heaps[2] = {general_heap(), heap16()};
  const char *names[2] = {"s_util_heap_yol_mem", "s_util_heap_yol_16mem"};
  for (int i = 0; i < 2; ++i) {
    t_memoryheap *h = heaps[i];
    if (!h) continue;
    const t_ptr_size gb = memoryheap_gotten(h), fb = memoryheap_freed(h);
    post("%s: gb %ld, fb %ld", names[i], static_cast<long>(gb), static_cast<long>(fb));
  }
}

void utils_resetcount(void) {
  t_memoryheap *heaps[3] = {general_heap(), heap16(), record_heap()};
  // The caches' counts stay with them: the heap's own sums start below zero by as much (the records'
  // chunks count as the general heap's, their caches too).
  std::lock_guard<std::mutex> lock(s_caches_lock);
  const CacheSums c = cache_sums_locked();
  for (t_memoryheap *h : heaps) {
    if (!h || !heap_lock()) continue;
    const bool cached = h == heaps[0];
    h->bytesgotten = cached ? 0 - c.gotten : 0;
    h->bytesfreed = cached ? 0 - c.freed : 0;
    heap_unlock();
  }
}

// ---- Pointer blocks --------------------------------------------------------------------------

char *getbytes(t_ptr_int size) {
  if (size < 0) {
    error("getbytes: trying to alloc negative number of bytes");
    return nullptr;
  }
  if (size == 0) return nullptr;
  if (size > SYSMEM_SMALL_MAX) return static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(size)));
  t_memoryheap *g = general_heap();
  if (!g) return static_cast<char *>(large_new(static_cast<t_ptr_size>(size)));
  return small_new(g, static_cast<t_ptr_size>(size));
}

void freebytes(void *ptr, t_ptr_int) {
  if (ptr) release(ptr, true);
}

void dofreebytes(void *ptr, t_ptr_int size) {
  if (ptr && size) release(ptr, true);
}

char *getbytes16(t_ptr_int size) {
  if (size <= 0) return nullptr;
  t_memoryheap *s = heap16();
  if (!s) return static_cast<char *>(large_new(static_cast<t_ptr_size>(size)));
  return static_cast<char *>(memoryheap_getbytes(s, static_cast<t_ptr_size>(size)));
}

void freebytes16(char *ptr, t_ptr_int size) {
  if (!ptr || size <= 0) return;
  t_memoryheap *s = heap16();
  if (s)
    memoryheap_freebytes(s, ptr, static_cast<t_ptr_size>(size));
  else
    sysmem_freeptr(ptr);
}

void freeraw(void *ptr, void *cls) {
  if (!ptr) return;
  if (cls) {
    method freefn = static_cast<method *>(cls)[2];
    if (freefn) freefn(ptr);
  }
  sysmem_freeptr(ptr);
}

void *sysmem_newptr(t_ptr_size size) {
  if (size == 0) return nullptr;
  if (size <= SYSMEM_SMALL_MAX)
    if (t_memoryheap *g = general_heap()) return small_new(g, size);
  return large_new(size);
}

void *sysmem_newrecord(t_ptr_size size) {
  if (size == 0) return nullptr;
  // Once the records' stretch is used up (or the system refuses a chunk of it), an ordinary block.
  if (size <= kCacheMax - kHeader)
    if (t_memoryheap *r = record_heap())
      if (char *p = small_new(r, size, kRecords)) return p;
  return sysmem_newptr(size);
}

short sysmem_isrecord(const void *ptr) {
  t_memoryheap *r = record_heap();
  return r && record_chunk(r, static_cast<const char *>(ptr)) ? 1 : 0;
}

t_ptr_size sysmem_recordchunks(void) {
  t_memoryheap *r = record_heap();
  return r ? __atomic_load_n(&r->stretchused, __ATOMIC_ACQUIRE) : 0;
}

void *sysmem_newptrclear(t_ptr_size size) {
  void *p = sysmem_newptr(size);
  if (p) std::memset(p, 0, size);
  return p;
}

t_ptr_size sysmem_ptrsize(void *ptr) { return ptr ? live_size(ptr) : 0; }

void sysmem_freeptr(void *ptr) {
  if (ptr) release(ptr, false);
}

void *sysmem_resizeptr(void *ptr, t_ptr_size newsize) {
  if (!ptr) return sysmem_newptr(newsize);
  t_ptr_size oldsize = sysmem_ptrsize(ptr);
  // A system block that stays beyond the heaps' sizes is resized in place by the system.
  if (oldsize > SYSMEM_SMALL_MAX && newsize > SYSMEM_SMALL_MAX)
    if (void *q = large_resize(ptr, newsize)) return q;
  void *q = sysmem_newptr(newsize);
  if (q) std::memcpy(q, ptr, oldsize < newsize ? oldsize : newsize);
  sysmem_freeptr(ptr);
  return q;
}

void *sysmem_resizeptrclear(void *ptr, t_ptr_size newsize) {
  t_ptr_size oldsize = ptr ? sysmem_ptrsize(ptr) : 0;
  void *q = sysmem_resizeptr(ptr, newsize);
  if (q && newsize > oldsize) std::memset(static_cast<char *>(q) + oldsize, 0, newsize - oldsize);
  return q;
}

void sysmem_copyptr(const void *src, void *dst, t_ptr_int bytes) {
  if (bytes > 0 && src && dst) std::memmove(dst, src, static_cast<size_t>(bytes));
}

void BlockMoveData(const void *src, void *dst, t_ptr_int bytes) { sysmem_copyptr(src, dst, bytes); }

YOL_END_C

// ---- Handles ---------------------------------------------------------------------------------
// A handle is the address of a master pointer, the first field of a small record that also keeps
// the size, the capacity of the block and the locked state. Locking is only recorded: a resize
// may move the bytes whatever the state.

namespace {

constexpr t_uint32 kHandleMagic = 0x484E444Cu;  // 'HNDL'
constexpr t_ptr_size kHandleMin = 16;           // smallest block behind a handle

struct HandleRec {
  char *data;  // the master pointer: never null while the handle lives
  t_ptr_size size;
  t_ptr_size cap;
  t_uint32 magic;
  t_uint32 locked;
};

// The record of a live handle, or null.
HandleRec *handle_rec(t_handle h) {
  if (!h || live_size(h) < sizeof(HandleRec)) return nullptr;
  auto *r = reinterpret_cast<HandleRec *>(h);
  return r->magic == kHandleMagic ? r : nullptr;
}

void post_size_mismatch(const char *who, t_ptr_size actual, t_ptr_size requested) {
  cpost("%s: actual size %zu, requested size %zu\n", who, actual, requested);
}

HandleRec *handle_make(t_ptr_size size) {
  if (size >= kSizeLimit) return nullptr;
  auto *r = static_cast<HandleRec *>(sysmem_newptr(sizeof(HandleRec)));
  if (!r) return nullptr;
  t_ptr_size cap = size < kHandleMin ? kHandleMin : size;
  r->data = static_cast<char *>(sysmem_newptr(cap));
  if (!r->data) {
    sysmem_freeptr(r);
    return nullptr;
  }
  r->size = size;
  r->cap = cap;
  r->magic = kHandleMagic;
  r->locked = 0;
  return r;
}

// Sets the size; the bytes kept are the first min(old, new) ones.
t_yol_err handle_setsize(HandleRec *r, t_ptr_size size) {
  if (size >= kSizeLimit) return YOL_ERR_OUT_OF_MEM;
  if (size > r->cap) {
    t_ptr_size cap = r->cap + r->cap / 2;
    if (cap < size || cap >= kSizeLimit) cap = size;
    if (r->cap > SYSMEM_SMALL_MAX && cap > SYSMEM_SMALL_MAX) {
      if (auto *moved = static_cast<char *>(large_resize(r->data, cap))) {
        r->data = moved;
        r->cap = cap;
        r->size = size;
        return YOL_ERR_NONE;
      }
    }
    auto *data = static_cast<char *>(sysmem_newptr(cap));
    if (!data) return YOL_ERR_OUT_OF_MEM;
    std::memcpy(data, r->data, r->size);
    sysmem_freeptr(r->data);
    r->data = data;
    r->cap = cap;
  }
  r->size = size;
  return YOL_ERR_NONE;
}

// Makes room for bytes more at offset at (moving the tail up) and copies src there; src may lie
// inside the handle itself.
t_yol_err handle_insert(HandleRec *r, t_ptr_size at, const void *src, t_ptr_size bytes) {
  t_ptr_size old = r->size;
  if (bytes >= kSizeLimit - old) return YOL_ERR_OUT_OF_MEM;
  auto *s = static_cast<const char *>(src);
  char *tmp = nullptr;
  t_ptr_uint sa = reinterpret_cast<t_ptr_uint>(s), da = reinterpret_cast<t_ptr_uint>(r->data);
  if (sa < da + r->cap && sa + bytes > da) {  // the source is the handle's own bytes, which may move
    tmp = static_cast<char *>(sysmem_newptr(bytes));
    if (!tmp) return YOL_ERR_OUT_OF_MEM;
    std::memcpy(tmp, s, bytes);
    s = tmp;
  }
  t_uint32 was = r->locked;
  r->locked = 1;  // recorded while the bytes are copied
  t_yol_err err = handle_setsize(r, old + bytes);
  if (err == YOL_ERR_NONE) {
    std::memmove(r->data + at + bytes, r->data + at, old - at);
    std::memcpy(r->data + at, s, bytes);
  }
  r->locked = was;
  if (tmp) sysmem_freeptr(tmp);
  return err;
}

}  // namespace

YOL_BEGIN_C

t_handle sysmem_newhandle(t_ptr_size size) {
  HandleRec *r = handle_make(size);
  if (!r) {
    post_size_mismatch("sysmem_newhandle", 0, size);
    return nullptr;
  }
  return &r->data;
}

t_handle sysmem_newhandleclear(t_ptr_size size) {
  t_handle h = sysmem_newhandle(size);
  if (h) {
    sysmem_hlock(h);
    std::memset(*h, 0, size);
    sysmem_hunlock(h);
  }
  return h;
}

t_yol_err sysmem_resizehandle(t_handle h, t_ptr_size size) {
  HandleRec *r = handle_rec(h);
  if (!r) {
    post_size_mismatch("sysmem_resizehandle", 0, size);
    return YOL_ERR_INVALID_PTR;
  }
  t_yol_err err = handle_setsize(r, size);
  if (r->size != size) post_size_mismatch("sysmem_resizehandle", r->size, size);
  return err;
}

t_ptr_size sysmem_handlesize(t_handle h) {
  HandleRec *r = handle_rec(h);
  return r ? r->size : 0;
}

void sysmem_freehandle(t_handle h) {
  if (!h) return;
  HandleRec *r = handle_rec(h);
  if (!r) {
    cpost("sysmem_freehandle: trying to free bad handle %" PRIxPTR "\n", reinterpret_cast<uintptr_t>(h));
    return;
  }
  r->magic = 0;
  sysmem_freeptr(r->data);
  sysmem_freeptr(r);
}

t_atom_long sysmem_lockhandle(t_handle h, t_atom_long lock) {
  HandleRec *r = handle_rec(h);
  if (!r) return 0;
  t_atom_long was = r->locked ? 128 : 0;
  r->locked = lock ? 1 : 0;
  return was;
}

void sysmem_hlock(t_handle h) { sysmem_lockhandle(h, 1); }

void sysmem_hunlock(t_handle h) { sysmem_lockhandle(h, 0); }

t_yol_err sysmem_ptrandhand(const void *ptr, t_handle h, t_ptr_size bytes) {
  if (!ptr || !h || !bytes) return YOL_ERR_GENERIC;
  HandleRec *r = handle_rec(h);
  if (!r) return YOL_ERR_GENERIC;
  return handle_insert(r, r->size, ptr, bytes);
}

t_yol_err sysmem_ptrbeforehand(const void *ptr, t_handle h, t_ptr_size bytes) {
  if (!ptr || !h || !bytes) return YOL_ERR_GENERIC;
  HandleRec *r = handle_rec(h);
  if (!r) return YOL_ERR_GENERIC;
  return handle_insert(r, 0, ptr, bytes);
}

t_yol_err sysmem_appendtextptrtohand(const char *text, t_handle h) {
  if (!text || !h) return YOL_ERR_GENERIC;
  HandleRec *r = handle_rec(h);
  if (!r) return YOL_ERR_GENERIC;
  bool ends_in_zero = r->size > 0 && r->data[r->size - 1] == 0;
  t_ptr_size at = ends_in_zero ? r->size - 1 : r->size;
  // The text, with its terminator, goes before the old terminator, which is then dropped.
  t_yol_err err = handle_insert(r, at, text, std::strlen(text) + 1);
  if (err != YOL_ERR_NONE) return err;
  if (ends_in_zero) --r->size;
  return YOL_ERR_NONE;
}

t_yol_err sysmem_nullterminatehandle(t_handle h) {
  HandleRec *r = handle_rec(h);
  if (!r) return YOL_ERR_GENERIC;
  if (r->size == 0 || r->data[r->size - 1] != 0) {
    t_ptr_size at = r->size;
    if (handle_setsize(r, at + 1) == YOL_ERR_NONE) r->data[at] = 0;
  }
  return YOL_ERR_NONE;
}

t_handle newhandle(t_atom_long size) {
  if (size < 0) {
    post_size_mismatch("newhandle", 0, static_cast<t_ptr_size>(0));
    return nullptr;
  }
  return sysmem_newhandle(static_cast<t_ptr_size>(size));
}

void disposhandle(t_handle h) { sysmem_freehandle(h); }

short growhandle(t_handle h, t_atom_long size) {
  if (size < 0) return 1;
  return sysmem_resizehandle(h, static_cast<t_ptr_size>(size)) != YOL_ERR_NONE ? 1 : 0;
}

YOL_END_C
