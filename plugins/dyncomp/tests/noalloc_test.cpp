// The perform routine allocates nothing: the program replaces the C library's allocation calls
// with counting ones, and blocks run with the count on, in every mode, taking new coefficient sets
// as they go.
#include <atomic>
#include <cstdlib>

#include "comp_fixture.h"

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t n, size_t size);
void *__libc_realloc(void *p, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
void __libc_free(void *p);
}

namespace {
std::atomic<long> g_allocations{0};
thread_local bool t_counting = false;
void count() {
  if (t_counting) g_allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

extern "C" {
void *malloc(size_t size) {
  count();
  return __libc_malloc(size);
}
void *calloc(size_t n, size_t size) {
  count();
  return __libc_calloc(n, size);
}
void *realloc(void *p, size_t size) {
  count();
  return __libc_realloc(p, size);
}
void *aligned_alloc(size_t alignment, size_t size) {
  count();
  return __libc_memalign(alignment, size);
}
void *memalign(size_t alignment, size_t size) {
  count();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void **out, size_t alignment, size_t size) {
  count();
  *out = __libc_memalign(alignment, size);
  return *out ? 0 : ENOMEM;
}
void free(void *p) {
  count();
  __libc_free(p);
}
}

namespace {

using comptest::Vec;

class NoAllocTest : public comptest::CompFixture {
 protected:
  // Runs blocks with the count on; the number of allocation calls made meanwhile.
  static long counted_ticks(t_audiohost *h, int blocks) {
    const long before = g_allocations.load();
    t_counting = true;
    for (int b = 0; b < blocks; ++b) audiohost_tick(h);
    t_counting = false;
    return g_allocations.load() - before;
  }
};

TEST_F(NoAllocTest, TheCountSeesAllocations) {
  void *(*volatile allocate)(size_t) = std::malloc;
  void (*volatile release)(void *) = std::free;
  const long before = g_allocations.load();
  t_counting = true;
  release(allocate(16));
  t_counting = false;
  EXPECT_EQ(g_allocations.load() - before, 2);
  // The plug-in's own calls are counted too: its ten buffers and four delay lines.
  const long made = g_allocations.load();
  t_counting = true;
  ASSERT_NE(make(), nullptr);
  t_counting = false;
  EXPECT_GE(g_allocations.load() - made, 14);
}

TEST_F(NoAllocTest, BlocksRunWithoutAllocating) {
  struct Mode {
    t_atom_long vectorsize, dual, sidechain, delay;
  };
  for (const Mode m : {Mode{64, 0, 0, 0}, Mode{64, 0, 1, 50}, Mode{1024, 1, 1, 187}, Mode{1024, 1, 0, 0}}) {
    t_lmqcomp *x = make();
    ASSERT_NE(x, nullptr);
    set(x, "dualBandEnabled", m.dual);
    set(x, "sidechainFilterEnabled", m.sidechain);
    set(x, "delay", m.delay);
    set(x, "meters", 1);
    t_audiohost *h = host(x, m.vectorsize);
    const Vec in = comptest::sine(-6, 440, static_cast<size_t>(m.vectorsize));
    std::copy(in.begin(), in.end(), audiohost_input(h, 0));
    std::copy(in.begin(), in.end(), audiohost_input(h, 1));
    EXPECT_EQ(counted_ticks(h, 200), 0) << m.vectorsize << " " << m.dual;
    // New coefficient sets, the limiters' set-up among them, are taken by the next block.
    for (int i = 0; i < 20; ++i) {
      set(x, "ratio", 30 + i);
      set(x, "progressiveRelease", i * 5);
      set(x, "limMode", i % 2);
      EXPECT_EQ(counted_ticks(h, 3), 0) << i;
    }
    set(x, "meters", 0);
  }
}

}  // namespace
