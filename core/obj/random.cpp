// The kernel's random generators: the minimal standard generator (multiplier 16,807, modulus
// 2^31 - 1, by Schrage's method) behind a Bays-Durham shuffle table of 32 entries.
#include "obj/strings_internal.h"

#include <chrono>

namespace {

constexpr t_atom_long kModulus = 2147483647;  // 2^31 - 1
constexpr t_atom_long kMultiplier = 16807;
constexpr t_atom_long kQuotient = 127773;  // kModulus / kMultiplier
constexpr t_atom_long kRemainder = 2836;   // kModulus % kMultiplier
constexpr t_atom_long kTableDivisor = 67108864;  // 2^26: an output in 1 ... 2^31 - 2 picks 0 ... 31
constexpr int kWarmUp = 40;

// One step of seed = 16,807 * seed mod (2^31 - 1), without overflowing 32 bits.
inline t_atom_long minstd_step(t_atom_long seed) {
  t_atom_long k = seed / kQuotient;
  seed = kMultiplier * (seed - k * kQuotient) - kRemainder * k;
  if (seed < 0) seed += kModulus;
  return seed;
}

struct t_randgen {
  t_atom_long table[RAND_TABLE_SIZE];
  t_atom_long last;
};

t_atom_long s_rand_seed;   // of ran1
t_atom_long s_rand_seed2;  // of ran2
t_randgen s_gen1;
t_randgen s_gen2;

}  // namespace

std::atomic<bool> g_rerand_busy{false};

YOL_BEGIN_C

t_atom_long ran1s(t_atom_long *seed, t_atom_long *table, t_atom_long *last) {
  if (!seed || !table || !last) return 0;
  t_atom_long s = *seed;
  // A negative last output cannot come from the generator: the state was never set up, so it is
  // set up now like a fresh one (the table index must stay within 0 ... 31). The seed is brought
  // into 1 ... 2^31 - 2, where the generator never reaches 0.
  if (s <= 0 || s == kModulus || *last <= 0) {
    int64_t magnitude = s < 0 ? -static_cast<int64_t>(s) : static_cast<int64_t>(s);
    s = static_cast<t_atom_long>(magnitude % kModulus);
    if (s == 0) s = 1;
    for (int k = kWarmUp - 1; k >= 0; --k) {
      s = minstd_step(s);
      if (k < RAND_TABLE_SIZE) table[k] = s;
    }
    *last = table[0];
  }
  s = minstd_step(s);
  t_atom_long j = *last / kTableDivisor;
  *last = table[j];
  table[j] = s;
  *seed = s;
  return *last;
}

t_atom_long ran1(t_atom_long *seed) { return ran1s(seed, s_gen1.table, &s_gen1.last); }

t_atom_long ran2(t_atom_long *seed) { return ran1s(seed, s_gen2.table, &s_gen2.last); }

void rand_setseed(t_atom_long seed) {
  if (seed == 0) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count();
    seed = static_cast<t_atom_long>(ms & 0x7FFFFFFF);
  }
  s_rand_seed = seed;
  s_rand_seed2 = seed;
  s_gen1.last = 0;  // both generators start afresh from the new seed
  s_gen2.last = 0;
}

t_atom_long rerand(void) {
  if (g_rerand_busy.exchange(true, std::memory_order_acquire)) return ran2(&s_rand_seed2);
  t_atom_long r = ran1(&s_rand_seed);
  g_rerand_busy.store(false, std::memory_order_release);
  return r;
}

YOL_END_C
