// The outlet pool: the memory of every outlet, in one stretch of address space reserved at start-up
// and made usable step by step as outlets are made.
//
// A record takes kOutletPoolRecord bytes in the records' part of the stretch; in front of that part
// lie the dense part, kOutletPoolWords bytes a record at the same index, which holds the words the
// common send reads (outlet.cpp), and the proxy words of the same shape, which a kept delivery
// through a proxy reads. The dense words of four outlets share one cache line, where each outlet's
// own record fills more than one: a chain of sends through many outlets keeps fewer lines in the
// data cache.
//
// The indices of free records are kept on a stack of their own, outside the stretch, so that nothing
// written into a freed record or its dense words (a late write of what a send keeps) can change which
// record is handed out next; an index taken from it is checked against the records carved. A freed
// record's dense and proxy words are zeroed (no send takes it for a kept connection) and it keeps
// its cleared magic word until it is made again, so a send through it is still told a bad outlet.
// The stretch is never given back to the system; once it is used up (or the system refuses a step)
// outlets are made on the kernel heap.
//
// Sanitizer builds leave the pool off unless a test switches it on (outletpool_setenabled): records
// refer to their owners and connection nodes, and the leak checker, which does not look into the
// stretch, would have to take it as a root region and so count everything a live record refers to
// as reachable, leaked boxes included. Heap outlets leave the leak checker its full view. While the
// pool is on there, a free record and its dense words are poisoned, as a freed heap block is, and the
// usable part of the stretch is a root region.
#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "obj/asan_internal.h"
#include "obj/outlet_internal.h"

#ifdef YOL_ASAN
#include <sanitizer/lsan_interface.h>
#endif

YOL_BEGIN_C
// Until the stretch is reserved, a base that no record address reaches: every pointer's offset
// from it is kOutletPoolRecordSpan or more.
t_outletpool_map g_outletpool = {~t_ptr_uint{0} - kOutletPoolRecordSpan + 1, 0};
YOL_END_C

namespace {

constexpr t_ptr_size kStep = 512;  // records made usable at a time (64 kB of records, 2 x 8 kB of words)
static_assert(kStep * kOutletPoolWords % 4096 == 0 && kStep * kOutletPoolRecord % 4096 == 0,
              "steps of whole pages");
static_assert(sizeof(t_outlet) <= kOutletPoolRecord, "an outlet fits in a record");
static_assert(kOutletPoolSlots <= UINT32_MAX, "a record's index fits the free stack");

std::mutex s_lock;
char *s_stretch = nullptr;       // the reservation: dense words, proxy words, then records
t_ptr_size s_usable = 0;         // records made usable
t_ptr_size s_carved = 0;         // records handed out at least once
t_ptr_size s_live = 0;           // records in use
std::vector<std::uint32_t> s_free;  // indices of free records, the last freed on top; room for every
                                    // usable record is reserved, so a release never allocates
#ifdef YOL_ASAN
bool s_enabled = false;
#else
bool s_enabled = true;
#endif

constexpr t_ptr_size kStretch = 2 * kOutletPoolWordSpan + kOutletPoolRecordSpan;

inline char *records() { return s_stretch + 2 * kOutletPoolWordSpan; }
// The dense words (part 0) or the proxy words (part 1) of record i.
inline t_ptr_int *words_at(int part, t_ptr_size i) {
  return reinterpret_cast<t_ptr_int *>(s_stretch + part * kOutletPoolWordSpan + i * kOutletPoolWords);
}

// Makes the next step usable (lock held); false when the stretch is used up or the system refuses.
bool grow_locked() {
  if (s_usable + kStep > kOutletPoolSlots) return false;
  try {
    s_free.reserve(s_usable + kStep);
  } catch (const std::bad_alloc &) {
    return false;
  }
  char *r = records() + s_usable * kOutletPoolRecord;
  for (int part : {0, 1}) {
    char *w = reinterpret_cast<char *>(words_at(part, s_usable));
    if (mprotect(w, kStep * kOutletPoolWords, PROT_READ | PROT_WRITE) != 0) return false;
    YOL_POISON(w, kStep * kOutletPoolWords);
  }
  if (mprotect(r, kStep * kOutletPoolRecord, PROT_READ | PROT_WRITE) != 0) return false;
#ifdef YOL_ASAN
  __lsan_register_root_region(r, kStep * kOutletPoolRecord);
#endif
  YOL_POISON(r, kStep * kOutletPoolRecord);
  s_usable += kStep;
  return true;
}

}  // namespace

YOL_BEGIN_C

void outletpool_init(void) {
  std::lock_guard<std::mutex> lock(s_lock);
  if (s_stretch) return;
  // Only at its own place, never over anything there (a kernel that does not know the flag may
  // answer another place, which is given back).
  void *want = reinterpret_cast<void *>(kOutletPoolAddress);
  void *p = mmap(want, kStretch, PROT_NONE,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
  if (p == MAP_FAILED) return;  // outlets are then made on the kernel heap
  if (p != want) {
    munmap(p, kStretch);
    return;
  }
  s_stretch = static_cast<char *>(p);
  g_outletpool.bias = kOutletPoolBias;
  __atomic_store_n(&g_outletpool.base, t_ptr_uint{kOutletPoolBase}, __ATOMIC_RELEASE);
}

void *outletpool_new(void) {
  std::lock_guard<std::mutex> lock(s_lock);
  if (!s_stretch || !s_enabled) return nullptr;
  // Free records first; an index the stack should never hold is dropped.
  while (!s_free.empty() && s_free.back() >= s_carved) s_free.pop_back();
  t_ptr_size i;
  if (!s_free.empty()) {
    i = s_free.back();
    s_free.pop_back();
  } else {
    if (s_carved == s_usable && !grow_locked()) return nullptr;
    i = s_carved++;
  }
  for (int part : {0, 1}) {
    t_ptr_int *w = words_at(part, i);
    YOL_UNPOISON(w, kOutletPoolWords);
    w[0] = w[1] = 0;
  }
  char *r = records() + i * kOutletPoolRecord;
  YOL_UNPOISON(r, sizeof(t_outlet));
  std::memset(r, 0, sizeof(t_outlet));
  ++s_live;
  return r;
}

t_atom_long outletpool_release(void *x) {
  const t_ptr_uint off = reinterpret_cast<t_ptr_uint>(x) - g_outletpool.base;
  if (off >= kOutletPoolRecordSpan) return 0;
  const t_ptr_size i = off / kOutletPoolRecord;
  std::lock_guard<std::mutex> lock(s_lock);
  // Within the stretch but not a record handed out: kept out of the free stack.
  if (off % kOutletPoolRecord || i >= s_carved) return 1;
  for (int part : {0, 1}) {
    t_ptr_int *w = words_at(part, i);
    w[0] = w[1] = 0;
    YOL_POISON(w, kOutletPoolWords);
  }
  s_free.push_back(static_cast<std::uint32_t>(i));
  --s_live;
  YOL_POISON(x, kOutletPoolRecord);
  return 1;
}

t_atom_long outletpool_setenabled(t_atom_long on) {
  std::lock_guard<std::mutex> lock(s_lock);
  const bool was = s_enabled;
  s_enabled = on != 0;
  return was ? 1 : 0;
}

t_ptr_size outletpool_inuse(void) {
  std::lock_guard<std::mutex> lock(s_lock);
  return s_live * (kOutletPoolRecord + 2 * kOutletPoolWords);
}

YOL_END_C
