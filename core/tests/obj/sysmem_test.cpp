// Kernel memory: pointer blocks and their headers, the checked free, the heaps, handles.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "console_capture.h"
#include "obj/appflags.h"
#include "obj/sysmem_internal.h"
#include "yol/ext_post.h"

namespace {

const t_sysmem_header *hdr(const void *p) {
  return reinterpret_cast<const t_sysmem_header *>(static_cast<const char *>(p) - SYSMEM_HEADER_SIZE);
}

// What a call writes to the standard output (where the bad-pointer messages go).
std::string stdout_of(const std::function<void()> &fn) {
  testing::internal::CaptureStdout();
  fn();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

std::string bad_ptr(const char *who, const void *p) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%s: trying to free bad ptr %" PRIxPTR "\n", who, reinterpret_cast<uintptr_t>(p));
  return buf;
}

void fill(void *p, size_t n, unsigned char v) { std::memset(p, v, n); }

bool all_are(const void *p, size_t n, unsigned char v) {
  auto *b = static_cast<const unsigned char *>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i] != v) return false;
  return true;
}

TEST(SysmemPtr, ZeroAndNullAreNothing) {
  EXPECT_EQ(sysmem_newptr(0), nullptr);
  EXPECT_EQ(sysmem_newptrclear(0), nullptr);
  EXPECT_EQ(getbytes(0), nullptr);
  EXPECT_EQ(getbytes16(0), nullptr);
  EXPECT_EQ(sysmem_ptrsize(nullptr), 0u);
  EXPECT_EQ(stdout_of([] {
              sysmem_freeptr(nullptr);
              freebytes(nullptr, 8);
              dofreebytes(nullptr, 8);
              freebytes16(nullptr, 16);
            }),
            "");
}

TEST(SysmemPtr, NegativeGetbytesIsAnError) {
  yoltest::ConsoleCapture cap;
  EXPECT_EQ(getbytes(-1), nullptr);
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), std::vector<std::string>{"getbytes: trying to alloc negative number of bytes"});
}

TEST(SysmemPtr, KindAndSizeByRequest) {
  struct Case {
    t_ptr_size size;
    t_uint32 kind;
  };
  const Case cases[] = {{1, SYSMEM_KIND_SMALL},     {16360, SYSMEM_KIND_SMALL}, {16361, SYSMEM_KIND_SMALL},
                        {32751, SYSMEM_KIND_SMALL}, {32752, SYSMEM_KIND_LARGE}, {1 << 20, SYSMEM_KIND_LARGE}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.size);
    void *p = sysmem_newptr(c.size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(hdr(p)->h_kind, c.kind);
    EXPECT_EQ(hdr(p)->h_state, SYSMEM_STATE_GOOD);
    EXPECT_EQ(hdr(p)->h_zero, 0u);
    EXPECT_EQ(sysmem_ptrsize(p), c.size);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    fill(p, c.size, 0xAB);  // the whole recorded size is usable
    EXPECT_EQ(stdout_of([p] { sysmem_freeptr(p); }), "");
  }
}

TEST(SysmemPtr, RequestsTooBigForTheHeaderFail) {
  const t_ptr_size limit = 0xFFFFFFFFu - 15;  // 2^32 - 16
  EXPECT_EQ(sysmem_newptr(limit), nullptr);
  EXPECT_EQ(sysmem_newptrclear(limit), nullptr);
  EXPECT_EQ(sysmem_newptr(SIZE_MAX), nullptr);
  EXPECT_EQ(getbytes(static_cast<t_ptr_int>(limit)), nullptr);
  EXPECT_EQ(getbytes16(static_cast<t_ptr_int>(limit)), nullptr);
}

// Up to 16,360 bytes a block is carved from a chunk; from 16,361 it is beyond the last class and
// lives in a system block, with the small header inside it.
TEST(SysmemPtr, BlocksBeyondTheLastClassLiveInSystemBlocks) {
  t_memoryheap *g = s_util_heap_yol_mem;
  char *a = getbytes(16360);
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(memoryheap_owns(g, a - 16, 16376));

  for (bool with_freebytes : {false, true}) {
    SCOPED_TRACE(with_freebytes);
    char *b = getbytes(16361);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(memoryheap_owns(g, b - 16, 16));
    EXPECT_EQ(hdr(b)->h_kind, SYSMEM_KIND_SMALL);
    EXPECT_EQ(hdr(b)->h_size, 16361u);
    EXPECT_EQ(hdr(b - 16)->h_kind, SYSMEM_KIND_LARGE);
    EXPECT_EQ(hdr(b - 16)->h_size, 16384u);  // the rounded block size of 16,361 + 16
    t_ptr_size freed = g->bytesfreed;
    EXPECT_EQ(stdout_of([&] { with_freebytes ? freebytes(b, 0) : sysmem_freeptr(b); }), "");
    EXPECT_EQ(g->bytesfreed - freed, 16384u);
    EXPECT_EQ(stdout_of([&] { sysmem_freeptr(b); }), bad_ptr("sysmem_freeptr", b));
  }
  sysmem_freeptr(a);
}

TEST(SysmemPtr, FreedBlockComesBackAtTheSameAddress) {
  void *p = sysmem_newptr(100);
  sysmem_freeptr(p);
  void *q = sysmem_newptr(97);  // 97 + 16 rounds to the same block size as 100 + 16
  EXPECT_EQ(q, p);
  fill(q, 97, 0x5A);
  sysmem_freeptr(q);
  void *r = sysmem_newptrclear(100);
  EXPECT_EQ(r, p);
  EXPECT_TRUE(all_are(r, 100, 0));
  sysmem_freeptr(r);
}

// A second free releases nothing and says so; the free lists stay sound afterwards.
TEST(SysmemPtr, DoubleFreeIsReportedAndReleasesOnce) {
  struct Case {
    t_ptr_size size;
    bool with_freebytes;
    const char *who;
  };
  const Case cases[] = {{24, false, "sysmem_freeptr"},    {24, true, "freebytes"},
                        {4000, false, "sysmem_freeptr"},  {4000, true, "freebytes"},
                        {16361, false, "sysmem_freeptr"}, {16361, true, "freebytes"},
                        {40000, false, "sysmem_freeptr"}, {40000, true, "freebytes"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << (c.with_freebytes ? " freebytes" : " sysmem_freeptr"));
    void *p = sysmem_newptr(c.size);
    ASSERT_NE(p, nullptr);
    auto release = [&] { c.with_freebytes ? freebytes(p, static_cast<t_ptr_int>(c.size)) : sysmem_freeptr(p); };
    EXPECT_EQ(stdout_of(release), "");
    EXPECT_EQ(sysmem_ptrsize(p), 0u);
    EXPECT_EQ(stdout_of(release), bad_ptr(c.who, p));
    void *x = sysmem_newptr(c.size);
    void *y = sysmem_newptr(c.size);
    EXPECT_NE(x, y);
    sysmem_freeptr(x);
    sysmem_freeptr(y);
  }
}

// Pointers that were never handed out are reported and nothing is released (and nothing is read
// through them: the sanitizer build checks that).
TEST(SysmemPtr, ForeignPointersAreReportedAndNotReleased) {
  char *small = static_cast<char *>(sysmem_newptr(64));
  char *large = static_cast<char *>(sysmem_newptr(50000));
  char *record = static_cast<char *>(sysmem_newrecord(64));
  fill(small, 64, 1);
  fill(large, 50000, 2);
  int on_stack[8] = {};
  char *from_malloc = static_cast<char *>(std::malloc(64));
  // record + 512 MB: address space kept for records' chunks and not made usable yet.
  void *foreign[] = {on_stack + 4, from_malloc,  from_malloc + 32, large + 1000, large + 32, small + 8,
                     record + 8,   record + (t_ptr_size{512} << 20),
                     reinterpret_cast<void *>(8), reinterpret_cast<void *>(UINTPTR_MAX - 7)};
  for (void *p : foreign) {
    EXPECT_EQ(stdout_of([p] { sysmem_freeptr(p); }), bad_ptr("sysmem_freeptr", p));
    EXPECT_EQ(stdout_of([p] { freebytes(p, 8); }), bad_ptr("freebytes", p));
    EXPECT_EQ(sysmem_ptrsize(p), 0u);
  }
  std::free(from_malloc);
  EXPECT_EQ(sysmem_ptrsize(small), 64u);
  EXPECT_EQ(sysmem_ptrsize(large), 50000u);
  EXPECT_TRUE(all_are(small, 64, 1));
  EXPECT_TRUE(all_are(large, 50000, 2));
  EXPECT_EQ(stdout_of([&] {
              sysmem_freeptr(small);
              sysmem_freeptr(large);
              sysmem_freeptr(record);
            }),
            "");
}

TEST(SysmemPtr, ResizeKeepsTheFirstBytesAndClearsTheTail) {
  struct Case {
    t_ptr_size from, to;
  };
  // System blocks that stay system blocks are resized by the system (moved, not copied).
  const Case cases[] = {{100, 40},        {40, 100},          {100, 40000},     {40000, 100},  {16361, 20000},
                        {40000, 3000000}, {3000000, 7000000}, {7000000, 50000}, {50000, 33000}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    auto *p = static_cast<unsigned char *>(sysmem_newptr(c.from));
    for (t_ptr_size i = 0; i < c.from; ++i) p[i] = static_cast<unsigned char>(i * 7 + 1);
    auto *q = static_cast<unsigned char *>(sysmem_resizeptrclear(p, c.to));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(sysmem_ptrsize(q), c.to);
    t_ptr_size kept = c.from < c.to ? c.from : c.to;
    bool same = true;
    for (t_ptr_size i = 0; i < kept; ++i) same = same && q[i] == static_cast<unsigned char>(i * 7 + 1);
    EXPECT_TRUE(same);
    if (c.to > c.from) {
      EXPECT_TRUE(all_are(q + c.from, c.to - c.from, 0));
    }
    sysmem_freeptr(q);
  }
  void *n = sysmem_resizeptr(nullptr, 30);
  EXPECT_EQ(sysmem_ptrsize(n), 30u);
  sysmem_freeptr(n);
}

// A resize that cannot allocate still releases the old block (callers rely on that).
TEST(SysmemPtr, FailedResizeReleasesTheOldBlock) {
  for (t_ptr_size size : {t_ptr_size(64), t_ptr_size(50000)}) {
    void *p = sysmem_newptr(size);
    EXPECT_EQ(sysmem_resizeptr(p, SIZE_MAX), nullptr);
    EXPECT_EQ(sysmem_ptrsize(p), 0u);
    EXPECT_EQ(stdout_of([p] { sysmem_freeptr(p); }), bad_ptr("sysmem_freeptr", p));
  }
  void *p = sysmem_newptr(64);
  EXPECT_EQ(sysmem_resizeptr(p, 0), nullptr);
  EXPECT_EQ(sysmem_ptrsize(p), 0u);
}

TEST(SysmemPtr, CopyptrHandlesOverlap) {
  char buf[16];
  std::memcpy(buf, "abcdefgh", 9);
  sysmem_copyptr(buf, buf + 2, 6);
  EXPECT_STREQ(buf, "ababcdef");
  BlockMoveData(buf + 2, buf, 6);
  EXPECT_STREQ(buf, "abcdefef");
  sysmem_copyptr(buf + 4, buf, 0);
  sysmem_copyptr(buf + 4, buf, -3);
  EXPECT_STREQ(buf, "abcdefef");
}

void *g_freed_seen = nullptr;
t_ptr_size g_freed_size = 0;

void *raw_free(void *x, ...) {
  g_freed_seen = x;
  g_freed_size = sysmem_ptrsize(x);  // still live while the free function runs
  return nullptr;
}

TEST(SysmemPtr, FreerawCallsTheClassFreeFunctionFirst) {
  struct RawClass {
    void *name, *newfn;
    method freefn;
  };
  RawClass cls = {nullptr, nullptr, raw_free};
  void *p = sysmem_newptr(48);
  EXPECT_EQ(stdout_of([&] { freeraw(p, &cls); }), "");
  EXPECT_EQ(g_freed_seen, p);
  EXPECT_EQ(g_freed_size, 48u);
  EXPECT_EQ(sysmem_ptrsize(p), 0u);
  RawClass bare = {nullptr, nullptr, nullptr};
  void *q = sysmem_newptr(48);
  EXPECT_EQ(stdout_of([&] { freeraw(q, &bare); }), "");
  EXPECT_EQ(sysmem_ptrsize(q), 0u);
}

TEST(SysmemPtr, Getbytes16IsAlignedAndReused) {
  for (t_ptr_int size : {1, 16, 17, 8176, 8177, 20000}) {
    SCOPED_TRACE(size);
    char *p = getbytes16(size);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    fill(p, static_cast<size_t>(size), 0x11);
    EXPECT_EQ(stdout_of([&] { freebytes16(p, size); }), "");
    char *q = getbytes16(size);
    if (size <= 8176) {
      EXPECT_EQ(q, p);
    }
    freebytes16(q, size);
  }
  int on_stack[4] = {};
  char *foreign = reinterpret_cast<char *>(on_stack);
  EXPECT_EQ(stdout_of([&] { freebytes16(foreign, 16); }), bad_ptr("memoryheap_freebytes", foreign));
}

TEST(SysmemPtr, ManyThreadsAllocateAndFree) {
  constexpr int kThreads = 8, kRounds = 20000, kWindow = 64;
  std::vector<int> faults(kThreads, 0);
  std::string out = stdout_of([&] {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([t, &faults] {
        std::mt19937 rng(static_cast<unsigned>(t) + 1);
        struct Live {
          unsigned char *p = nullptr;
          t_ptr_size n = 0;
          bool b16 = false;
        } live[kWindow];
        auto release = [&](Live &l) {
          if (!l.p) return;
          if (!all_are(l.p, l.n, static_cast<unsigned char>(t + 1))) ++faults[t];
          if (l.b16)
            freebytes16(reinterpret_cast<char *>(l.p), static_cast<t_ptr_int>(l.n));
          else
            sysmem_freeptr(l.p);
          l.p = nullptr;
        };
        for (int i = 0; i < kRounds; ++i) {
          Live &l = live[rng() % kWindow];
          release(l);
          unsigned r = rng() % 1000;
          l.n = r < 2 ? 40000 : r < 4 ? 16400 : 1 + rng() % 600;
          l.b16 = (rng() % 4) == 0;
          l.p = static_cast<unsigned char *>(l.b16 ? static_cast<void *>(getbytes16(static_cast<t_ptr_int>(l.n)))
                                                   : sysmem_newptr(l.n));
          if (!l.p) {
            ++faults[t];
            continue;
          }
          fill(l.p, l.n, static_cast<unsigned char>(t + 1));
        }
        for (Live &l : live) release(l);
      });
    for (auto &th : threads) th.join();
  });
  EXPECT_EQ(out, "");
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(faults[t], 0) << "thread " << t;
}

// Blocks made on one thread and freed on another go through both threads' caches: the heap's
// sums count every block once, what a cache holds counts as free, a second free on another
// thread is told, and a thread's cache goes back to the heap when the thread ends. The same for
// records, which have caches of their own.
TEST(SysmemPtr, BlocksPassBetweenThreadsAndTheirCaches) {
  for (void *(*make)(t_ptr_size) : {sysmem_newptr, sysmem_newrecord}) {
    SCOPED_TRACE(make == sysmem_newptr ? "blocks" : "records");
    t_memoryheap *g = s_util_heap_yol_mem;
    constexpr int kBlocks = 700;
    auto size_of = [](int i) { return 1 + (static_cast<t_ptr_size>(i) * 37) % 1100; };  // mostly cached sizes
    std::vector<void *> blocks(kBlocks);
    t_ptr_size bytes = 0;  // block sizes with their headers
    const t_ptr_size gotten = memoryheap_gotten(g), freed = memoryheap_freed(g);
    std::thread maker([&] {
      for (int i = 0; i < kBlocks; ++i) {
        blocks[i] = make(size_of(i));
        fill(blocks[i], size_of(i), static_cast<unsigned char>(i));
        bytes += (size_of(i) + SYSMEM_HEADER_SIZE + 7) & ~t_ptr_size(7);
      }
    });
    maker.join();
    EXPECT_EQ(memoryheap_gotten(g) - gotten, bytes);

    std::mutex m;
    std::condition_variable cv;
    int step = 0;
    auto wait_for = [&](int s) {
      std::unique_lock<std::mutex> lock(m);
      cv.wait(lock, [&] { return step >= s; });
    };
    auto go = [&](int s) {
      {
        std::lock_guard<std::mutex> lock(m);
        step = s;
      }
      cv.notify_all();
    };
    std::string twice;
    std::thread freer([&] {
      for (int i = 0; i < kBlocks; ++i) {
        EXPECT_EQ(sysmem_ptrsize(blocks[i]), size_of(i)) << i;
        EXPECT_TRUE(all_are(blocks[i], size_of(i), static_cast<unsigned char>(i))) << i;
        sysmem_freeptr(blocks[i]);
      }
      twice = stdout_of([&] { sysmem_freeptr(blocks[1]); });
      go(1);
      wait_for(2);  // the thread ends with blocks in its cache
    });
    wait_for(1);
    EXPECT_EQ(twice, bad_ptr("sysmem_freeptr", blocks[1]));
    EXPECT_EQ(memoryheap_freed(g) - freed, bytes);
    const t_ptr_size free_before = freelist_total();
    go(2);
    freer.join();
    EXPECT_EQ(freelist_total(), free_before);  // the cache's blocks are on the heap's lists now
    EXPECT_EQ(memoryheap_gotten(g) - gotten, bytes);
    EXPECT_EQ(memoryheap_freed(g) - freed, bytes);
  }
}

// Thousands of blocks of one size freed on a thread go back to the heap in whole lists, and come
// back once each: the same blocks for the same thread (after what is left of the thread's own
// 8-kB stretch), and the heap's own blocks for a request to the heap itself, without carving
// anything new; no block is lost on the way.
TEST(SysmemPtr, BlocksFreedInQuantityComeBackOnceEach) {
  t_memoryheap *g = s_util_heap_yol_mem;
  constexpr int kBlocks = 3000;
  constexpr t_ptr_size kSize = 1000, kBlock = 1016;  // the largest size the threads' caches keep
  std::vector<void *> first(kBlocks);
  for (void *&p : first) {
    p = sysmem_newptr(kSize);
    ASSERT_NE(p, nullptr);
  }
  const std::set<void *> made(first.begin(), first.end());
  ASSERT_EQ(made.size(), first.size());
  for (void *p : first) sysmem_freeptr(p);
  const t_ptr_size unused = heap_unused_total();
  std::set<void *> again;
  int fresh = 0;
  for (int i = 0; i < kBlocks; ++i) {
    void *p = sysmem_newptr(kSize);
    if (!made.count(p)) ++fresh;
    EXPECT_TRUE(again.insert(p).second) << "handed out twice: " << i;
    fill(p, kSize, 0x3C);
  }
  EXPECT_LE(fresh, static_cast<int>(8192 / kBlock));
  for (void *p : again) sysmem_freeptr(p);
  EXPECT_EQ(heap_unused_total(), unused);

  // Requests to the heap take its free list of the size, then the lists given back whole.
  t_ptr_size listed = 0;
  for (char *b = g->freelists[kBlock >> g->shift]; b; b = *reinterpret_cast<char **>(b)) ++listed;
  const char *carving = g->current;
  std::set<char *> taken;
  for (t_ptr_size i = 0; i < listed + kBlocks / 2; ++i) {
    auto *b = static_cast<char *>(memoryheap_getbytes(g, kBlock));
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(taken.insert(b).second) << "handed out twice: " << i;
    if (i >= listed) {
      EXPECT_TRUE(again.count(b + SYSMEM_HEADER_SIZE)) << i;
    }
  }
  EXPECT_EQ(g->current, carving);
  for (char *b : taken) memoryheap_freebytes(g, b, kBlock);
}

// Blocks made before the heaps exist are system blocks, and free correctly at any time. Run in a
// child process: taking the heaps down would pull memory from under the rest of the program.
TEST(SysmemPtrDeathTest, BlocksMadeBeforeTheHeapsFreeCorrectly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        utils_free();
        int bad = 0;
        void *a = sysmem_newptr(100);
        char *b = getbytes(100);
        char *c = getbytes16(32);
        void *e = sysmem_newrecord(100);
        bad |= (hdr(a)->h_kind != SYSMEM_KIND_LARGE) << 0;
        bad |= (hdr(b)->h_kind != SYSMEM_KIND_LARGE) << 1;
        bad |= (hdr(e)->h_kind != SYSMEM_KIND_LARGE) << 4;
        utils_init();
        void *d = sysmem_newptr(100);
        void *f = sysmem_newrecord(100);
        bad |= (hdr(d)->h_kind != SYSMEM_KIND_SMALL) << 2;
        bad |= (!sysmem_isrecord(f)) << 5;
        freebytes(a, 100);  // a system block, whatever its size
        sysmem_freeptr(b);
        freebytes16(c, 32);
        sysmem_freeptr(d);
        sysmem_freeptr(e);
        sysmem_freeptr(f);
        bad |= (sysmem_ptrsize(a) != 0) << 3;
        bad |= (sysmem_ptrsize(e) != 0 || sysmem_ptrsize(f) != 0) << 6;
        std::fflush(stdout);
        _exit(bad);
      },
      testing::ExitedWithCode(0), "");
}

// ---- Kernel records ------------------------------------------------------------------------

// A record answers as a pointer block of its size does, wherever it is carved: header, size,
// alignment, the checked free counted in the general heap's sums (a second free reported), from the
// thread that made it or from another. Blocks of up to 1,024 bytes with their header lie in the
// records' chunks, outside the general heap's own; larger ones are ordinary pointer blocks.
TEST(SysmemRecord, AnswersAsAPointerBlockDoes) {
  t_memoryheap *g = s_util_heap_yol_mem;
  struct Case {
    t_ptr_size size;
    bool record;
    bool freed_elsewhere;
  };
  const Case cases[] = {{1, true, false},     {80, true, true},      {1008, true, false},
                        {1009, false, true},  {16361, false, false}, {40000, false, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.size);
    const t_ptr_size gotten = memoryheap_gotten(g), freed = memoryheap_freed(g);
    char *p = static_cast<char *>(sysmem_newrecord(c.size));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(hdr(p)->h_kind, c.size > SYSMEM_SMALL_MAX ? SYSMEM_KIND_LARGE : SYSMEM_KIND_SMALL);
    EXPECT_EQ(hdr(p)->h_state, SYSMEM_STATE_GOOD);
    EXPECT_EQ(hdr(p)->h_zero, 0u);
    EXPECT_EQ(sysmem_ptrsize(p), c.size);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    EXPECT_EQ(sysmem_isrecord(p) != 0, c.record);
    EXPECT_EQ(memoryheap_owns(g, p - 16, 16) != 0, !c.record && c.size <= 16360);
    // Counted as the general heap's (the system blocks of the largest are not counted).
    const bool counted = c.size <= SYSMEM_SMALL_MAX;
    const t_ptr_size block = counted ? (c.size + SYSMEM_HEADER_SIZE + 7) & ~t_ptr_size(7) : 0;
    EXPECT_EQ(memoryheap_gotten(g) - gotten, block);
    fill(p, c.size, 0xAB);
    std::string said;
    if (c.freed_elsewhere)
      std::thread([&] { said = stdout_of([&] { sysmem_freeptr(p); }); }).join();
    else
      said = stdout_of([&] { sysmem_freeptr(p); });
    EXPECT_EQ(said, "");
    EXPECT_EQ(sysmem_ptrsize(p), 0u);
    EXPECT_EQ(memoryheap_freed(g) - freed, block);
    EXPECT_EQ(stdout_of([&] { freebytes(p, 0); }), bad_ptr("freebytes", p));
  }
  EXPECT_EQ(sysmem_newrecord(0), nullptr);
}

// A freed record is handed out again for a record, never for an ordinary block: objects and the
// records made beside them stay apart however often they are made and freed.
TEST(SysmemRecord, FreedRecordsComeBackAsRecordsOnly) {
  void *r = sysmem_newrecord(80);
  void *p = sysmem_newptr(80);
  sysmem_freeptr(r);
  sysmem_freeptr(p);
  void *p2 = sysmem_newptr(80);
  void *r2 = sysmem_newrecord(80);
  EXPECT_EQ(p2, p);
  EXPECT_EQ(r2, r);
  sysmem_freeptr(p2);
  sysmem_freeptr(r2);
}

// The records' chunks are counted whole once made and kept (sysmem_recordchunks); the room in them
// that no record takes counts as unused, as a chunk's does in the general heap.
TEST(SysmemRecord, ChunksAreCountedWholeAndTheirFreeRoomAsUnused) {
  constexpr int kRecords = 2000;
  constexpr t_ptr_size kSize = 240, kBlock = 256;
  const t_ptr_size chunks = sysmem_recordchunks();
  EXPECT_EQ(chunks % 65536, 0u);
  EXPECT_GT(chunks, 0u);
  std::vector<void *> made(kRecords);
  for (void *&p : made) p = sysmem_newrecord(kSize);
  const t_ptr_size grown = sysmem_recordchunks();
  EXPECT_EQ(grown % 65536, 0u);
  EXPECT_GE(grown - chunks + 2 * 65536, kRecords * kBlock);  // room the current and spare chunks had
  const t_ptr_size unused = heap_unused_total();
  for (void *p : made) sysmem_freeptr(p);
  EXPECT_EQ(sysmem_recordchunks(), grown);
  EXPECT_EQ(heap_unused_total() - unused, kRecords * kBlock);
}

// Once the records' stretch is used up, records are ordinary blocks, and the heaps are not taken
// for running low (the loader refuses files while they are); without a stretch every record is one.
// The general heap's sums count every record either way, also after a reset of the counts. Run in a
// child process: the heaps are made anew with a stretch of two chunks, then with none.
TEST(SysmemRecordDeathTest, RecordsBeyondTheirStretchAreOrdinaryBlocks) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        int bad = 0;
        for (t_ptr_size span : {t_ptr_size{2} << 16, t_ptr_size{0}}) {
          utils_free();
          g_sysmem_recordspan = span;
          utils_init();
          t_memoryheap *g = s_util_heap_yol_mem;
          utils_resetcount();
          std::vector<void *> made;
          int records = 0;
          for (int i = 0; i < 200; ++i) {  // 200 blocks of 1,016 bytes: more than two chunks hold
            void *p = sysmem_newrecord(1000);
            if (!p || sysmem_ptrsize(p) != 1000) bad |= 1;
            records += sysmem_isrecord(p);
            made.push_back(p);
          }
          if (span ? records < 64 || records > 128 : records != 0) bad |= 2;
          if (sysmem_recordchunks() != span) bad |= 4;
          if (g_yol_memislow) bad |= 8;
          if (memoryheap_gotten(g) != 200 * 1016) bad |= 32;
          for (void *p : made) sysmem_freeptr(p);
          for (void *p : made)
            if (sysmem_ptrsize(p) != 0) bad |= 16;
          if (memoryheap_freed(g) != 200 * 1016) bad |= 64;
        }
        std::fflush(stdout);
        _exit(bad);
      },
      testing::ExitedWithCode(0), "");
}

// What is left of a thread's stretch of a records' chunk when the thread ends is handed out again:
// the next thread's first record is carved right after the ended thread's. Run in a child process,
// with heaps made anew, so that no free record of that size is waiting.
TEST(SysmemRecordDeathTest, AnEndedThreadsRestOfItsStretchIsCarvedAgain) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        utils_free();
        utils_init();
        char *first = nullptr;
        char *second = nullptr;
        std::thread([&] { first = static_cast<char *>(sysmem_newrecord(100)); }).join();
        const t_ptr_size unused = heap_unused_total();
        std::thread([&] { second = static_cast<char *>(sysmem_newrecord(100)); }).join();
        int bad = 0;
        if (!first || !sysmem_isrecord(first) || second != first + 120) bad |= 1;  // blocks of 100 + 16
        if (heap_unused_total() != unused - 120) bad |= 2;
        sysmem_freeptr(first);
        sysmem_freeptr(second);
        std::fflush(stdout);
        _exit(bad);
      },
      testing::ExitedWithCode(0), "");
}

// ---- Heaps ---------------------------------------------------------------------------------

// A heap of 1,024-byte chunks with 16-byte classes up to 112 bytes.
class Heap : public testing::Test {
 protected:
  void SetUp() override {
    heap = memoryheap_new(1024, 16, 8, 4);
    ASSERT_NE(heap, nullptr);
  }
  void TearDown() override { memoryheap_dispose(heap); }
  t_memoryheap *heap = nullptr;
};

// A new chunk's pages are present as soon as the chunk is made, not faulted in one at a time as
// blocks are carved from it: the heap's first chunk and the spare the main tick makes. A chunk
// another thread makes (a carve on the timer or audio thread) is left to the main tick. Chunks of
// 4 MB come from fresh mappings, so pages found present were made so by the heap.
TEST(HeapChunks, ANewChunksPagesArePresentAtOnceOnTheMainThread) {
  const auto page = static_cast<t_ptr_uint>(sysconf(_SC_PAGESIZE));
  // How many of the 32 pages after the one holding p (well inside its chunk) are present.
  auto present = [page](const char *p) {
    const t_ptr_uint from = (reinterpret_cast<t_ptr_uint>(p) + page) & ~(page - 1);
    std::vector<unsigned char> v(32);
    if (mincore(reinterpret_cast<void *>(from), v.size() * page, v.data()) != 0) return -1;
    int n = 0;
    for (unsigned char b : v) n += b & 1;
    return n;
  };
  constexpr t_ptr_size kChunk = 4 << 20;
  t_memoryheap *h = memoryheap_new(kChunk, 8, 2048, 3);
  ASSERT_NE(h, nullptr);
  char *first = static_cast<char *>(memoryheap_getbytes(h, 64));  // the main thread makes the spare
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(present(first), 32);
  ASSERT_NE(h->spare, nullptr);
  EXPECT_EQ(present(h->spare), 32);
  memoryheap_freebytes(h, first, 64);
  memoryheap_dispose(h);

  h = memoryheap_new(kChunk, 8, 2048, 3);
  ASSERT_NE(h, nullptr);
  char *other = nullptr;
  std::thread([&] { other = static_cast<char *>(memoryheap_getbytes(h, 64)); }).join();
  ASSERT_NE(other, nullptr);
  ASSERT_NE(h->spare, nullptr);
  EXPECT_EQ(h->unpopulated, h->spare);
  EXPECT_LT(present(h->spare), 32);  // not populated (a sanitizer's allocator may touch its first page)
  memoryheap_poll(h);  // the main tick
  EXPECT_EQ(h->unpopulated, nullptr);
  EXPECT_EQ(present(h->spare), 32);
  memoryheap_freebytes(h, other, 64);
  memoryheap_dispose(h);
}

// Every chunk of a heap of hundreds of them is found from any address in it, and no address
// outside them is: memoryheap_owns against a walk of the chunks, near every chunk's edges, for a
// chunk size that is a power of two and one that is not (a chunk then starts up to two granules
// before an address in it).
TEST(HeapChunks, HundredsOfChunksAreEachFoundFromAnyAddressInThem) {
  for (const t_ptr_size chunk : {t_ptr_size{1024}, t_ptr_size{1536}}) {
    SCOPED_TRACE(chunk);
    t_memoryheap *h = memoryheap_new(chunk, 16, 8, 4);
    ASSERT_NE(h, nullptr);
    std::vector<void *> blocks;
    while (h->nchunks < 400) blocks.push_back(memoryheap_getbytes(h, 112));
    auto walked = [&](const char *p, t_ptr_size n) {
      for (t_ptr_size i = 0; i < h->nchunks; ++i)
        if (p >= h->chunks[i] && p + n <= h->chunks[i] + chunk) return true;
      return false;
    };
    int wrong = 0;
    for (t_ptr_size i = 0; i < h->nchunks; ++i) {
      const char *start = h->chunks[i];
      for (const t_ptr_int at : {t_ptr_int{-48}, t_ptr_int{-16}, t_ptr_int{0}, t_ptr_int{16},
                                 static_cast<t_ptr_int>(chunk / 2), static_cast<t_ptr_int>(chunk) - 16,
                                 static_cast<t_ptr_int>(chunk), static_cast<t_ptr_int>(chunk) + 16}) {
        const char *p = start + at;
        if ((memoryheap_owns(h, p, 16) != 0) != walked(p, 16)) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
    for (void *b : blocks) memoryheap_freebytes(h, b, 112);
    memoryheap_dispose(h);
  }
}

// Blocks spread over more than a hundred chunks of the general heap, freed on a thread that has
// never seen them: each is known (its size) and released once, and comes back to be made again.
TEST(HeapChunks, BlocksOfHundredsOfChunksAreFreedOnAnyThread) {
  t_memoryheap *g = s_util_heap_yol_mem;
  const t_ptr_size chunks = g->nchunks;
  std::vector<void *> blocks;
  while (g->nchunks < chunks + 150) {
    blocks.push_back(sysmem_newptr(4000));  // no thread's cache keeps this size
    ASSERT_NE(blocks.back(), nullptr);
  }
  int unknown = 0;
  std::string said;
  std::thread([&] {
    said = stdout_of([&] {
      for (void *p : blocks) {
        unknown += sysmem_ptrsize(p) != 4000;
        sysmem_freeptr(p);
      }
    });
  }).join();
  EXPECT_EQ(unknown, 0);
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 0) << "bad-pointer reports";
  const std::set<void *> freed(blocks.begin(), blocks.end());
  int again = 0;
  std::vector<void *> remade;
  for (size_t i = 0; i < blocks.size(); ++i) {
    remade.push_back(sysmem_newptr(4000));
    again += freed.count(remade.back()) ? 1 : 0;
  }
  EXPECT_EQ(again, static_cast<int>(blocks.size()));
  for (void *p : remade) sysmem_freeptr(p);
}

TEST_F(Heap, RejectsAnInconsistentShape) {
  EXPECT_EQ(memoryheap_new(1024, 16, 8, 3), nullptr);   // shift is not log2 of the quantum
  EXPECT_EQ(memoryheap_new(1024, 12, 8, 3), nullptr);   // quantum not a power of two
  EXPECT_EQ(memoryheap_new(1024, 4, 8, 2), nullptr);    // a free block could not hold its link
  EXPECT_EQ(memoryheap_new(1000, 16, 8, 4), nullptr);   // chunk not a multiple of the quantum
}

TEST_F(Heap, CarvesChunksAndMovesOnToTheSpare) {
  EXPECT_EQ(heap->oversize, t_ptr_uint(1) - 128);
  EXPECT_EQ(heap->spare, nullptr);
  memoryheap_poll(heap);
  char *spare = heap->spare;
  ASSERT_NE(spare, nullptr);
  memoryheap_poll(heap);
  EXPECT_EQ(heap->spare, spare);  // one spare at a time

  char *first = static_cast<char *>(memoryheap_getbytes(heap, 100));  // block of 112
  char *second = static_cast<char *>(memoryheap_getbytes(heap, 112));
  EXPECT_EQ(second, first + 112);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u);
  // Fill the chunk up to its last byte: a block that ends exactly at the end fits.
  std::vector<char *> blocks;
  t_ptr_size used = 224;
  while (used + 112 <= 1024) {
    blocks.push_back(static_cast<char *>(memoryheap_getbytes(heap, 112)));
    used += 112;
  }
  char *tail = used < 1024 ? static_cast<char *>(memoryheap_getbytes(heap, 1024 - used)) : nullptr;
  if (tail) {
    EXPECT_EQ(tail + (1024 - used), heap->end);
  }
  EXPECT_EQ(heap->spare, spare);
  yoltest::ConsoleCapture cap;
  g_yol_debug = 1;
  char *next = static_cast<char *>(memoryheap_getbytes(heap, 16));
  g_yol_debug = 0;
  char want[64];
  std::snprintf(want, sizeof want, "ate new alloc %" PRIxPTR, reinterpret_cast<uintptr_t>(spare));
  EXPECT_EQ(cap.texts(), std::vector<std::string>{want});
  EXPECT_EQ(next, spare);  // the spare became the current chunk ...
  EXPECT_NE(heap->spare, nullptr);  // ... and a new spare was made at once
  EXPECT_NE(heap->spare, spare);
  EXPECT_TRUE(memoryheap_owns(heap, first, 112));
  EXPECT_TRUE(memoryheap_owns(heap, next, 16));
  int on_stack[4] = {};
  EXPECT_FALSE(memoryheap_owns(heap, on_stack, 16));
}

TEST_F(Heap, FreeListsCountersAndTotal) {
  void *a = memoryheap_getbytes(heap, 20);  // 32
  void *b = memoryheap_getbytes(heap, 20);
  void *c = memoryheap_getbytes(heap, 100);  // 112
  EXPECT_EQ(heap->bytesgotten, 176u);
  memoryheap_freebytes(heap, a, 20);
  memoryheap_freebytes(heap, b, 32);
  memoryheap_freebytes(heap, c, 100);
  EXPECT_EQ(heap->bytesfreed, 176u);
  EXPECT_EQ(memoryheap_total(heap), 176u);
  EXPECT_EQ(memoryheap_getbytes(heap, 30), b);  // last in, first out
  EXPECT_EQ(memoryheap_getbytes(heap, 17), a);
  EXPECT_EQ(memoryheap_total(heap), 112u);
  // Beyond the last class: a system block with its own header.
  void *big = memoryheap_getbytes(heap, 200);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(hdr(big)->h_kind, SYSMEM_KIND_LARGE);
  EXPECT_EQ(hdr(big)->h_size, 208u);
  EXPECT_EQ(heap->bytesgotten, 176u + 64u + 208u);
  EXPECT_EQ(stdout_of([&] { memoryheap_freebytes(heap, big, 200); }), "");
  EXPECT_EQ(heap->bytesfreed, 176u + 208u);
  EXPECT_EQ(memoryheap_getbytes(heap, 0), nullptr);
  char *misaligned = static_cast<char *>(memoryheap_getbytes(heap, 16)) + 8;
  EXPECT_EQ(stdout_of([&] { memoryheap_freebytes(heap, misaligned, 16); }),
            bad_ptr("memoryheap_freebytes", misaligned));
}

TEST(Utils, ReportTotalsAndResetTheCounters) {
  yoltest::ConsoleCapture cap;
  utils_resetcount();
  void *p = sysmem_newptr(1000);  // 1,016 bytes with the header: a block of 1,016
  t_ptr_size total = freelist_total();
  sysmem_freeptr(p);
  EXPECT_EQ(freelist_total() - total, 1016u);
  char *q = getbytes16(40);  // a block of 48
  freebytes16(q, 40);
  sysmem_freeptr(sysmem_newrecord(40));  // a block of 56, counted as the general heap's
  EXPECT_EQ(freelist_total() - total, 1016u + 48u + 56u);
  utils_report();
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"s_util_heap_yol_mem: gb 1072, fb 1072",
                                                  "s_util_heap_yol_16mem: gb 48, fb 48"}));
  cap.clear();
  utils_resetcount();
  utils_report();
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"s_util_heap_yol_mem: gb 0, fb 0", "s_util_heap_yol_16mem: gb 0, fb 0"}));
}

TEST(Utils, PollRefillsOnlyOutsideTimerLevel) {
  // A heap without a spare stands in for the 16-byte heap while the poll runs.
  t_memoryheap *mine = memoryheap_new(1024, 16, 8, 4);
  ASSERT_NE(mine, nullptr);
  t_memoryheap *saved = s_util_heap_yol_16mem;
  s_util_heap_yol_16mem = mine;
  g_timer_in_isr = 1;
  utils_poll();
  g_timer_in_isr = 0;
  EXPECT_EQ(mine->spare, nullptr);
  inISR = 1;
  utils_poll();
  inISR = 0;
  EXPECT_EQ(mine->spare, nullptr);
  utils_poll();
  EXPECT_NE(mine->spare, nullptr);
  EXPECT_NE(s_util_heap_yol_mem->spare, nullptr);
  s_util_heap_yol_16mem = saved;
  memoryheap_dispose(mine);
}

// ---- Handles -------------------------------------------------------------------------------

std::string bytes_of(t_handle h) { return std::string(*h, sysmem_handlesize(h)); }

t_handle handle_with(const std::string &bytes) {
  t_handle h = sysmem_newhandle(bytes.size());
  if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}

TEST(SysmemHandle, AppendText) {
  struct Case {
    std::string before, text, after;
  };
  const Case cases[] = {{std::string("ab\0", 3), "cd", std::string("abcd\0", 5)},
                        {"ab", "cd", std::string("abcd\0", 5)},
                        {"", "cd", std::string("cd\0", 3)},
                        {std::string("\0", 1), "", std::string("\0", 1)}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.before.size());
    t_handle h = handle_with(c.before);
    EXPECT_EQ(sysmem_appendtextptrtohand(c.text.c_str(), h), 0);
    EXPECT_EQ(bytes_of(h), c.after);
    sysmem_freehandle(h);
  }
  t_handle h = handle_with("x");
  EXPECT_EQ(sysmem_appendtextptrtohand(nullptr, h), -1);
  EXPECT_EQ(sysmem_appendtextptrtohand("x", nullptr), -1);
  sysmem_freehandle(h);
}

TEST(SysmemHandle, AppendAndPrepend) {
  t_handle h = handle_with("mid");
  EXPECT_EQ(sysmem_ptrandhand("end", h, 3), 0);
  EXPECT_EQ(sysmem_ptrbeforehand("go", h, 2), 0);
  EXPECT_EQ(bytes_of(h), "gomidend");
  EXPECT_EQ(sysmem_ptrandhand(nullptr, h, 3), -1);
  EXPECT_EQ(sysmem_ptrandhand("x", nullptr, 1), -1);
  EXPECT_EQ(sysmem_ptrandhand("x", h, 0), -1);
  EXPECT_EQ(sysmem_ptrbeforehand("x", h, 0), -1);
  // The source may be the handle's own bytes, which move as it grows.
  for (int i = 0; i < 6; ++i) ASSERT_EQ(sysmem_ptrandhand(*h, h, sysmem_handlesize(h)), 0);
  std::string want = "gomidend";
  for (int i = 0; i < 6; ++i) want += want;
  EXPECT_EQ(bytes_of(h), want);
  ASSERT_EQ(sysmem_ptrbeforehand(*h + 2, h, 3), 0);
  EXPECT_EQ(bytes_of(h), "mid" + want);
  sysmem_freehandle(h);
}

TEST(SysmemHandle, AGrowingHandleKeepsItsBytes) {
  // Appended to in small steps up to several megabytes, as a writer fills its output.
  t_handle h = sysmem_newhandle(0);
  std::string want;
  for (int i = 0; want.size() < 5000000; ++i) {
    const std::string piece = std::to_string(i) + ",";
    want += piece;
    ASSERT_EQ(sysmem_ptrandhand(piece.data(), h, piece.size()), 0);
  }
  ASSERT_EQ(sysmem_handlesize(h), want.size());
  EXPECT_TRUE(std::string(*h, want.size()) == want);
  EXPECT_EQ(stdout_of([&] { sysmem_freehandle(h); }), "");
}

TEST(SysmemHandle, ResizeGrowAndTheirDiagnostics) {
  t_handle h = handle_with("abc");
  EXPECT_EQ(growhandle(h, 100000), 0);
  EXPECT_EQ(sysmem_handlesize(h), 100000u);
  EXPECT_EQ(std::string(*h, 3), "abc");
  EXPECT_EQ(growhandle(h, 2), 0);
  EXPECT_EQ(bytes_of(h), "ab");
  EXPECT_EQ(growhandle(h, -1), 1);
  std::string out = stdout_of([&] { EXPECT_EQ(sysmem_resizehandle(h, SIZE_MAX), YOL_ERR_OUT_OF_MEM); });
  EXPECT_EQ(out.rfind("sysmem_resizehandle", 0), 0u) << out;
  EXPECT_NE(out.find(std::to_string(SIZE_MAX)), std::string::npos) << out;
  EXPECT_EQ(bytes_of(h), "ab");  // unchanged by the failed resize
  out = stdout_of([&] { EXPECT_EQ(sysmem_newhandle(SIZE_MAX), nullptr); });
  EXPECT_EQ(out.rfind("sysmem_newhandle", 0), 0u) << out;
  EXPECT_EQ(stdout_of([&] { EXPECT_EQ(sysmem_resizehandle(h, 5), 0); }), "");
  sysmem_freehandle(h);
}

TEST(SysmemHandle, NewClearLockAndNullTerminate) {
  t_handle z = sysmem_newhandleclear(300);
  ASSERT_NE(z, nullptr);
  EXPECT_TRUE(all_are(*z, 300, 0));
  EXPECT_EQ(sysmem_lockhandle(z, 1), 0);
  EXPECT_EQ(sysmem_lockhandle(z, 1), 128);
  sysmem_hunlock(z);
  EXPECT_EQ(sysmem_lockhandle(z, 0), 0);
  sysmem_hlock(z);
  EXPECT_EQ(sysmem_lockhandle(z, 0), 128);
  disposhandle(z);

  t_handle e = newhandle(0);
  ASSERT_NE(e, nullptr);
  EXPECT_NE(*e, nullptr);
  EXPECT_EQ(sysmem_handlesize(e), 0u);
  EXPECT_EQ(sysmem_nullterminatehandle(e), 0);
  EXPECT_EQ(bytes_of(e), std::string("\0", 1));
  EXPECT_EQ(sysmem_nullterminatehandle(e), 0);
  EXPECT_EQ(bytes_of(e), std::string("\0", 1));
  sysmem_freehandle(e);
  t_handle ab = handle_with("ab");
  EXPECT_EQ(sysmem_nullterminatehandle(ab), 0);
  EXPECT_EQ(bytes_of(ab), std::string("ab\0", 3));
  EXPECT_EQ(sysmem_nullterminatehandle(nullptr), -1);
  sysmem_freehandle(ab);
}

TEST(SysmemHandle, FreeingTwiceOrAForeignHandleIsReported) {
  t_handle h = sysmem_newhandle(10);
  sysmem_freehandle(h);
  EXPECT_NE(stdout_of([&] { sysmem_freehandle(h); }).find("sysmem_freehandle"), std::string::npos);
  EXPECT_EQ(sysmem_handlesize(h), 0u);
  char *not_a_handle[2] = {nullptr, nullptr};
  EXPECT_NE(stdout_of([&] { disposhandle(not_a_handle); }).find("sysmem_freehandle"), std::string::npos);
  EXPECT_EQ(sysmem_ptrandhand("x", not_a_handle, 1), -1);
  EXPECT_EQ(stdout_of([] { sysmem_freehandle(nullptr); }), "");
}

}  // namespace
