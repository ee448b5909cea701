// The kernel's random generators: fixed sequences, re-entry, caller state.
#include <gtest/gtest.h>

#include <stdint.h>

#include <vector>

#include "obj/strings_internal.h"

namespace {

// From seed 1: x(k+1) = 16807 x(k) mod (2^31 - 1). Warm-up values x1 ... x40, x9 ... x40 fill
// table[31] ... table[0], last = x40; each call steps x, picks table[last / 2^26], returns it and
// stores the new x there. Computed with exact integer arithmetic in a separate script.
const t_atom_long kFromSeed1[] = {893351816, 197493099,  1624379149, 1137522503, 1998097157,
                                  823564440, 1404280278, 143542612,  1551901393, 1441282327};
const t_atom_long kFromSeed123456789[] = {1958455755, 132558215, 852526260, 755116797, 1767137056};

// The same generator with a 64-bit product in place of the 32-bit decomposition.
struct Reference {
  int64_t x;
  int64_t table[32];
  int64_t last;
  explicit Reference(int64_t seed) : x(seed) {
    for (int k = 39; k >= 0; --k) {
      x = x * 16807 % 2147483647;
      if (k < 32) table[k] = x;
    }
    last = table[0];
  }
  int64_t next() {
    x = x * 16807 % 2147483647;
    int64_t j = last / 67108864;
    last = table[j];
    table[j] = x;
    return last;
  }
};

TEST(Random, SeedOneGivesTheKnownSequenceEveryTime) {
  for (int round = 0; round < 2; ++round) {
    rand_setseed(1);
    for (t_atom_long want : kFromSeed1) EXPECT_EQ(rerand(), want) << "round " << round;
  }
  rand_setseed(123456789);
  for (t_atom_long want : kFromSeed123456789) EXPECT_EQ(rerand(), want);
}

TEST(Random, MatchesAWideArithmeticReferenceOverALongRun) {
  for (t_atom_long seed : {1, 42, 2147483646, 1000000007}) {
    rand_setseed(seed);
    Reference ref(seed);
    for (int i = 0; i < 100000; ++i) {
      t_atom_long r = rerand();
      ASSERT_EQ(r, ref.next()) << "seed " << seed << " call " << i;
      ASSERT_GE(r, 1);
      ASSERT_LE(r, 2147483646);
    }
  }
}

TEST(Random, ReentryUsesTheSecondGeneratorAndLeavesTheFirstAlone) {
  rand_setseed(1);
  g_rerand_busy = true;  // as if a timer-level call arrived while rerand was inside ran1
  EXPECT_EQ(rerand(), kFromSeed1[0]);  // served by ran2, which restarted from the same seed
  EXPECT_EQ(rerand(), kFromSeed1[1]);
  EXPECT_TRUE(g_rerand_busy.load());   // the interrupted call still owns the flag
  g_rerand_busy = false;
  EXPECT_EQ(rerand(), kFromSeed1[0]);  // ran1 was untouched
  EXPECT_EQ(rerand(), kFromSeed1[1]);
  EXPECT_FALSE(g_rerand_busy.load());
}

TEST(Random, CallerStateAndOddSeeds) {
  t_atom_long seed = 1, table[RAND_TABLE_SIZE] = {}, last = 0;
  for (t_atom_long want : kFromSeed1) EXPECT_EQ(ran1s(&seed, table, &last), want);

  // 0 starts like 1, a negative seed like its absolute value.
  const struct { t_atom_long given, like; } cases[] = {
      {0, 1}, {-1, 1}, {-123456789, 123456789}, {-2147483647 - 1, 1}, {2147483647, 1}};
  for (const auto &k : cases) {
    t_atom_long s1 = k.given, t1[RAND_TABLE_SIZE] = {}, l1 = 0;
    t_atom_long s2 = k.like, t2[RAND_TABLE_SIZE] = {}, l2 = 0;
    for (int i = 0; i < 5; ++i) {
      t_atom_long a = ran1s(&s1, t1, &l1);
      ASSERT_EQ(a, ran1s(&s2, t2, &l2)) << k.given;
      ASSERT_GE(a, 1);
    }
  }
  // A state whose last output is not one the generator gives is set up afresh, not indexed with.
  seed = 1;
  last = -5;
  EXPECT_EQ(ran1s(&seed, table, &last), kFromSeed1[0]);
}

TEST(Random, SeedZeroTakesTheTickCount) {
  rand_setseed(0);
  t_atom_long r = rerand();
  EXPECT_GE(r, 1);
  EXPECT_LE(r, 2147483646);
}

}  // namespace
