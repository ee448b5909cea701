// The compressor's primitives on sample vectors: noise gate, peak detector, filters, delay line and
// look-ahead limiter.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dynamics.h"

namespace {

using Vec = std::vector<float>;

TEST(NoiseGateTest, OpensToUnityAndClosesNoLowerThanItsFloor) {
  t_noisegate g{};
  NoiseGateinitializeFloat(&g);
  EXPECT_EQ(g.threshold, 0.0009765625f);
  Noisegate_SetDbThresholdFloat(&g, -45.0f);
  EXPECT_NEAR(g.threshold, 0.00138107f, 0.5e-5f * 0.00138107f);
  EXPECT_EQ(g.gain, 0.0009765625f);  // setting the threshold leaves the gain

  Vec loud(4096, 0.25f), out(4096);
  NoiseGateexecuteFloatSeparateInOut(&g, loud.data(), out.data(), 1.0f, 4096);
  EXPECT_EQ(g.gain, g.threshold);
  EXPECT_FLOAT_EQ(out.back(), 0.25f);  // unity: gain / threshold
  NoiseGateexecuteFloatSeparateInOut(&g, loud.data(), out.data(), 1.0f, 4096);
  EXPECT_EQ(g.gain, g.threshold);  // and it stays there

  // Silence: the gain falls while it is above twice the held peak, down to its floor.
  Vec silence(1024, 0.0f);
  float last = g.gain;
  for (int block = 0; block < 200; ++block) {
    NoiseGateexecuteFloatSeparateInOut(&g, silence.data(), out.data(), 1.0f, 1024);
    EXPECT_LE(g.gain, last);
    EXPECT_GE(g.gain, 1e-10f);
    last = g.gain;
  }
  EXPECT_EQ(g.gain, 1e-10f);
  // The input gain scales what the envelope sees, not the output.
  Vec quiet(4, 1e-5f);
  NoiseGateexecuteFloatSeparateInOut(&g, quiet.data(), out.data(), 1000.0f, 4);
  EXPECT_GT(g.envelope, 1e-5f * 1000.0f * 0.06f);
  EXPECT_LT(out[0], 1e-5f * 1e-7f);
}

TEST(PeakTest, LooksAtEveryFourthSampleUpToItsCeiling) {
  struct Case {
    int index;
    float sample, peak;
  };
  const Case cases[] = {
      {2, 0.5f, 0.0f}, {4, 0.5f, 0.5f}, {4, -0.75f, 0.75f}, {4, 3.0f, 1.0f}, {0, -1.5f, 1.0f}};
  for (const Case &c : cases) {
    t_peakhold p;
    GetPeakinitializeLowBudgetFloat(&p);
    Vec v(8, 0.0f);
    v[static_cast<size_t>(c.index)] = c.sample;
    EXPECT_EQ(GetPeakexecuteLowBudgetFloat(&p, v.data(), 8), c.peak) << c.index << " " << c.sample;
    EXPECT_EQ(p.lastpeak, c.peak);
    EXPECT_EQ(p.held[0], c.peak);
  }
  t_peakhold p;
  GetPeakinitializeLowBudgetFloat(&p);
  Vec v{0.25f, 0, 0, 0, 0.125f};
  GetPeakexecuteLowBudgetFloat(&p, v.data(), 5);
  EXPECT_EQ(GetPeakexecuteLowBudgetFloat(&p, v.data() + 4, 1), 0.125f);
  EXPECT_EQ(p.held[0], 0.25f);  // held maxima keep the largest
  EXPECT_EQ(GetPeakexecuteLowBudgetFloat(&p, v.data(), 0), 0.0f);
}

TEST(FilterTest, CrossoverBandsAddUpToTheInputAndDirectCurrentIsLow) {
  t_filter f{};
  FilterinitializeFloat(&f, 0.15f, 3);
  Vec in(2048), low(2048), high(2048);
  for (size_t i = 0; i < in.size(); ++i) in[i] = 0.5f * std::sin(0.3f * static_cast<float>(i)) + 0.1f;
  Filter_SORBANE_BAND_34_CROSSOVER_FLOAT(&f, in.data(), low.data(), high.data(), 2048);
  for (size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(low[i] + high[i], in[i], 1e-6f) << i;

  FilterinitializeFloat(&f, 0.15f, 3);
  Vec dc(2048, 0.5f);
  Filter_SORBANE_BAND_34_CROSSOVER_FLOAT(&f, dc.data(), low.data(), high.data(), 2048);
  EXPECT_NEAR(low.back(), 0.5f, 1e-6f);
  EXPECT_NEAR(high.back(), 0.0f, 1e-6f);
}

TEST(FilterTest, SideChainFiltersKeepTheirBandsAndIgnoreOrdersTheyLack) {
  // High-pass with dry mix: direct current passes only through the dry part.
  t_filter hp{};
  FilterinitializeFloat(&hp, 0.029296875f, 2);
  hp.dry = 0.1875f;
  Vec dc(8192, 0.5f), out(8192);
  FilterHighPassDryMixFloat(&hp, dc.data(), out.data(), 8192);
  EXPECT_NEAR(out.back(), 0.5f * 0.1875f, 1e-6f);
  EXPECT_FLOAT_EQ(out.front(), 0.5f * (1.0f - 0.029296875f) * (1.0f - 0.029296875f) + 0.5f * 0.1875f);

  // Overlap filter: each stage keeps the part below c1 and above c2, so direct current passes.
  t_filter ov{};
  FilterinitializeFloat(&ov, 0.15f, 3);
  ov.c1 = 0.146484375f;
  ov.c2 = 0.439453125f;
  ov.gain[0] = 4.0f;
  FilterOverlapFloat(&ov, dc.data(), out.data(), 8192);
  EXPECT_NEAR(out.back(), 2.0f, 1e-5f);
  // A coefficient of 0 clears its states first.
  ov.c2 = 0.0f;
  ov.s[1] = 9.0f;
  FilterOverlapFloat(&ov, dc.data(), out.data(), 1);
  EXPECT_EQ(ov.s[1], 0.0f);

  for (t_int32 order : {0, 6}) {
    hp.order = order;
    ov.order = order == 6 ? 4 : 0;
    Vec untouched(4, 7.0f);
    FilterHighPassDryMixFloat(&hp, dc.data(), untouched.data(), 4);
    FilterOverlapFloat(&ov, dc.data(), untouched.data(), 4);
    EXPECT_EQ(untouched, Vec(4, 7.0f)) << order;
  }
}

TEST(DelayTest, NewDelayShortenedAndRefusedDelays) {
  t_delayline d{};
  ASSERT_EQ(DelayCreateFloat(&d, 16384), YOL_ERR_NONE);
  EXPECT_EQ(d.delay, -1);
  DelayInitializeFloat(&d, 23);
  Vec v(64);
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(i + 1);
  DelayexecuteFloat(&d, v.data(), 64);
  for (size_t i = 0; i < 23; ++i) EXPECT_EQ(v[i], 0.0f) << i;
  for (size_t i = 23; i < 64; ++i) EXPECT_EQ(v[i], static_cast<float>(i - 22)) << i;
  // Shortened: the output jumps ahead by 14 samples, no zeros in between.
  DelayInitializeFloat(&d, 9);
  Vec w(16);
  for (size_t i = 0; i < w.size(); ++i) w[i] = static_cast<float>(65 + i);
  DelayexecuteFloat(&d, w.data(), 16);
  EXPECT_EQ(w[0], 56.0f);  // 64 + 1 - 9: the sample written 9 before
  EXPECT_EQ(w[9], 65.0f);
  // A delay at or above the size is refused; 0 leaves the vector alone.
  DelayInitializeFloat(&d, 16384);
  EXPECT_EQ(d.delay, 9);
  DelayInitializeFloat(&d, 0);
  Vec same{1, 2, 3};
  DelayexecuteFloat(&d, same.data(), 3);
  EXPECT_EQ(same, (Vec{1, 2, 3}));
  DelayDestroyFloat(&d);
  EXPECT_EQ(d.buf, nullptr);
}

TEST(DelayTest, ALineWhoseBufferCannotBeHadNeverRuns) {
  t_delayline d{};
  dyncomp_failallocation(0);
  EXPECT_EQ(DelayCreateFloat(&d, 16384), YOL_ERR_OUT_OF_MEM);
  EXPECT_EQ(d.buf, nullptr);
  DelayInitializeFloat(&d, 23);
  EXPECT_EQ(d.delay, -1);  // nothing fits a line of no samples
  Vec v{1, 2, 3};
  DelayexecuteFloat(&d, v.data(), 3);
  EXPECT_EQ(v, (Vec{1, 2, 3}));
  DelayDestroyFloat(&d);
  // The failure was one allocation only.
  ASSERT_EQ(DelayCreateFloat(&d, 64), YOL_ERR_NONE);
  DelayDestroyFloat(&d);
}

TEST(LimiterTest, APeakIsCaughtAheadAndHeld) {
  struct Mode {
    t_int32 mode, hold, lookahead;
  };
  for (const Mode m : {Mode{1, 11, 9}, Mode{2, 41, 39}}) {
    t_natl l{};
    NatlinitializeFloat(&l, m.mode, m.mode == 1 ? 1.001953125f : 1.0009765625f, 1.0f);
    EXPECT_EQ(l.lookahead, m.lookahead);
    // One sample of 2.0 in silence, one step at a time.
    const int steps = 400;
    Vec in(steps, 0.0f), out(steps);
    in[50] = 2.0f;
    std::vector<float> target(steps);
    for (int j = 0; j < steps; ++j) {
      NatlexecuteFloat_imd_red_SeparateOut(&l, &in[static_cast<size_t>(j)], &out[static_cast<size_t>(j)], 1);
      target[static_cast<size_t>(j)] = l.target;
    }
    EXPECT_EQ(target[49], 1.0f);
    for (int j = 50; j <= 50 + m.hold; ++j)
      EXPECT_EQ(target[static_cast<size_t>(j)], 0.5f) << m.mode << " " << j;
    EXPECT_GT(target[static_cast<size_t>(51 + m.hold)], 0.5f);
    // The sample comes out look-ahead samples later, below the ceiling.
    int loudest = 0;
    for (int j = 0; j < steps; ++j) {
      EXPECT_LE(std::fabs(out[static_cast<size_t>(j)]), 1.0f);
      if (std::fabs(out[static_cast<size_t>(j)]) > std::fabs(out[static_cast<size_t>(loudest)])) loudest = j;
    }
    EXPECT_EQ(loudest, 50 + m.lookahead) << m.mode;
    EXPECT_LT(l.smallest, 1.0f);
  }
}

TEST(LimiterTest, BelowTheCeilingTheInputPassesDelayedAndUnchanged) {
  t_natl l{};
  NatlinitializeFloat(&l, 2, 1.0009765625f, 1.0f);
  Vec in(3 * 64), out(3 * 64);
  for (size_t i = 0; i < in.size(); ++i) in[i] = 0.9f * std::sin(0.05f * static_cast<float>(i * i));
  for (size_t b = 0; b < 3; ++b) NatlexecuteFloat_imd_red_SeparateOut(&l, &in[b * 64], &out[b * 64], 64);
  for (size_t i = 0; i < 39; ++i) EXPECT_EQ(out[i], 0.0f);
  for (size_t i = 39; i < out.size(); ++i) ASSERT_EQ(out[i], in[i - 39]) << i;
  EXPECT_EQ(l.smallest, 1.0f);
}

}  // namespace
