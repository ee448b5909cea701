// The gain computer: feedback toward the threshold, progressive release, gate states, the ratio's
// exponent, smoothing, the coupled two-band form, and the floor below which the attack never takes
// the gain.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dynamics.h"

namespace {

using Vec = std::vector<float>;

class AgcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    a.maxGain = 16.0f;
    AGC_MatrixFloat_initialize(&a);
    a.maxGain = 16.2234f;
    a.attack1 = 0.000615883f;
    a.attack2 = 0.000203241f;
    a.release = 0.0131388f;
    a.threshold1 = a.threshold2 = 0.632878f;
    AGC_MatrixFloat_setratio(&a, -1.0f);
  }
  // One single-band run over two channels, in place, with the detectors given.
  void run(Vec &l, Vec &r, Vec &dl, Vec &dr) {
    float *io[2] = {l.data(), r.data()};
    float *det[2] = {dl.data(), dr.data()};
    AGC_MatrixFloat(&a, io, det, io, 2, static_cast<t_atom_long>(l.size()));
  }
  void run_silent(size_t n) {
    Vec l(n, 0.0f), r(n, 0.0f), dl(n, 0.0f), dr(n, 0.0f);
    run(l, r, dl, dr);
  }
  t_agcmatrix a{};
};

TEST_F(AgcTest, ReleaseTablesFollowTheProgressiveSetting) {
  struct Case {
    t_int32 setting;
    size_t index;
    float factor;
  };
  const Case cases[] = {{50, 0, 0.155327f},    {50, 63, 0.0677872f}, {0, 0, 0.0967331f},
                        {0, 63, 0.0618057f},   {100, 0, 15000.04f},  {100, 1, 2.53773f},
                        {100, 63, 0.0778275f}, {-7, 0, 0.0967331f},  {250, 1, 2.53773f}};
  for (const Case &c : cases) {
    AGC_MatrixFloat_setprogressiverelease(&a, c.setting);
    // The factors to six significant digits.
    EXPECT_NEAR(a.releaseTable[c.index], c.factor, 0.5e-5f * c.factor) << c.setting << " " << c.index;
  }
  AGC_MatrixFloat_setprogressiverelease(&a, 50);
  EXPECT_EQ(a.releaseKey, 128001);
}

TEST_F(AgcTest, ASilentDetectorLetsTheGainRiseToItsCeiling) {
  a.gain1 = 2.0f;
  float last = a.gain1;
  for (int block = 0; block < 5000; ++block) {
    run_silent(64);
    EXPECT_GE(a.gain1, last);
    EXPECT_LE(a.gain1, a.maxGain);
    last = a.gain1;
  }
  EXPECT_EQ(a.gain1, a.maxGain);
  EXPECT_EQ(a.appliedGain1, a.maxGain);  // exponent 1
  AGC_MatrixFloat_setratio(&a, 7.106683f);
  run_silent(64);
  EXPECT_FLOAT_EQ(a.appliedGain1, static_cast<float>(std::pow(16.2234, 1.0 - 1.0 / 7.106683)));
  EXPECT_FLOAT_EQ(a.reference, a.appliedGain1);
}

TEST_F(AgcTest, OnlyADetectorBeyondTheThresholdPullsTheGainDown) {
  a.threshold1 = 1.0f;
  a.gain1 = a.maxGain = 2.0f;
  Vec l(8, 0.1f), r(8, 0.1f), dl(8, 0.5f), dr(8, -0.5f);  // exactly threshold / G: not over
  run(l, r, dl, dr);
  EXPECT_EQ(a.gain1, 2.0f);
  EXPECT_EQ(l[7], 0.2f);
  dr.assign(8, -0.5001f);  // one channel beyond is enough, either sign
  run(l, r, dl, dr);
  EXPECT_LT(a.gain1, 2.0f);
}

TEST_F(AgcTest, AFrozenGateHoldsTheGainUnlessOver) {
  a.gain1 = 4.0f;
  a.gateState = 2;
  run_silent(640);
  EXPECT_EQ(a.gain1, 4.0f);
  EXPECT_EQ(a.releaseRate, 0.0f);
  a.gateState = 1;  // a third of the release rate
  run_silent(65);
  const float slow = a.releaseRate;
  a.gateState = 0;
  run_silent(65);
  EXPECT_GT(slow, 0.0f);
  EXPECT_FLOAT_EQ(a.releaseRate, 3.0f * slow);
  a.gateState = 2;
  Vec l(64, 0.0f), r(64, 0.0f), loud(64, 0.9f), zero(64, 0.0f);
  const float held = a.gain1;
  run(l, r, loud, zero);
  EXPECT_LT(a.gain1, held);
}

TEST_F(AgcTest, RatioZeroPassesTheInputWhateverTheDetector) {
  AGC_MatrixFloat_setratio(&a, 1.0f);  // "ratio" 0: r = 1, exponent 0
  EXPECT_EQ(a.exponent, 0.0f);
  Vec l(256), r(256), loud(256, 0.99f);
  for (size_t i = 0; i < l.size(); ++i) l[i] = r[i] = 0.01f * static_cast<float>(i);
  const Vec in = l;
  run(l, r, loud, loud);
  EXPECT_LT(a.gain1, a.maxGain);
  EXPECT_EQ(l, in);
  EXPECT_EQ(r, in);
}

TEST_F(AgcTest, SmoothingFollowsOrHoldsTheAppliedGain) {
  a.gain1 = 3.0f;
  a.smoothing = 0.0f;
  run_silent(64);
  EXPECT_EQ(a.appliedGain1, 1.0f);
  a.smoothing = 1.0f;
  run_silent(64);
  EXPECT_EQ(a.appliedGain1, a.gain1);
}

TEST_F(AgcTest, TwoBandsShareTheReleaseAndTheSecondNeverExceedsTheFirst) {
  auto run2 = [&](float det1, float det2) {
    Vec h(64, 0.0f), lo(64, 0.0f), d1(64, det1), d2(64, det2);
    float *hi[2] = {h.data(), h.data()}, *low[2] = {lo.data(), lo.data()};
    float *dh[2] = {d1.data(), d1.data()}, *dl[2] = {d2.data(), d2.data()};
    AGC_MatrixFloat_CoupledDualBand(&a, hi, dh, hi, low, dl, low, 2, 64);
  };
  a.gain1 = a.gain2 = a.maxGain;
  run2(0.0f, 0.9f);  // a loud band 2
  EXPECT_EQ(a.gain1, a.maxGain);
  EXPECT_LT(a.gain2, a.maxGain);
  a.gain1 = a.gain2 = a.maxGain;
  run2(0.9f, 0.0f);  // a loud band 1 takes band 2 with it
  EXPECT_LT(a.gain1, a.maxGain);
  EXPECT_EQ(a.gain2, a.gain1);
  EXPECT_EQ(a.appliedGain2, a.appliedGain1);
}

TEST_F(AgcTest, AVeryLoudDetectorNeverTakesTheGainBelowItsFloor) {
  AGC_MatrixFloat_setratio(&a, 7.106683f);  // a fractional exponent: a negative gain would give NaN
  a.attack1 = a.attack2 = 0.9f;
  Vec l(1024, 0.5f), r(1024, 0.5f), huge(1024, 1e30f);
  run(l, r, huge, huge);
  EXPECT_EQ(a.gain1, AGC_GAIN_FLOOR);
  EXPECT_TRUE(std::isfinite(a.appliedGain1));
  EXPECT_GT(l.back(), 0.0f);
  Vec h(64, 0.5f), d(64, 1e30f);
  float *hi[2] = {h.data(), h.data()}, *dd[2] = {d.data(), d.data()};
  AGC_MatrixFloat_CoupledDualBand(&a, hi, dd, hi, hi, dd, hi, 2, 64);
  EXPECT_EQ(a.gain2, AGC_GAIN_FLOOR);
  EXPECT_TRUE(std::isfinite(a.appliedGain2));
}

}  // namespace
