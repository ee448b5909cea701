// The compressor's sound, run through the test host: coefficients from the parameters, the vector
// sizes the dsp method refuses, bypass, the static curve of the gain control, channel coupling,
// the detector delay, gain smoothing, the meters, samples that are not finite, and parameter
// changes from another thread while blocks run.
#include <atomic>
#include <cstring>
#include <random>
#include <thread>

#include "comp_fixture.h"
#include "console_capture.h"

namespace {

using comptest::dbfs;
using comptest::peak_of;
using comptest::sine;
using comptest::text;
using comptest::Vec;

// Six significant digits, as the figures are given.
#define EXPECT_SIX_DIGITS(actual, expected) EXPECT_NEAR(actual, expected, 0.5e-5 * std::fabs(expected))

Vec noise(size_t frames, float amplitude, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> d(-amplitude, amplitude);
  Vec v(frames);
  for (float &s : v) s = d(gen);
  return v;
}

class ChainTest : public comptest::CompFixture {
 protected:
  // The object with the gate off (so that quiet inputs pass it), on a host of 64 samples.
  t_lmqcomp *plain(t_audiohost **h, t_atom_long vectorsize = 64) {
    t_lmqcomp *x = make();
    EXPECT_NE(x, nullptr);
    set(x, "ngEnabled", 0);
    *h = host(x, vectorsize);
    return x;
  }
};

TEST_F(ChainTest, CoefficientsFollowTheParameters) {
  t_lmqcomp *x = make();
  ASSERT_NE(x, nullptr);
  const t_agcmatrix &a = x->agc;
  EXPECT_SIX_DIGITS(a.attack1, 0.000615883);
  EXPECT_SIX_DIGITS(a.release, 0.0131388);
  EXPECT_SIX_DIGITS(a.attack2, 0.000203241);
  EXPECT_SIX_DIGITS(a.threshold1, 0.632878);
  EXPECT_EQ(a.threshold2, a.threshold1);
  EXPECT_SIX_DIGITS(a.maxGain, 16.2234);
  EXPECT_EQ(a.exponent, 1.0f);
  EXPECT_EQ(a.smoothing, 1.0f);
  EXPECT_EQ(a.gain1, 16.0f);  // set before the range was applied
  for (int c = 0; c < 2; ++c) {
    EXPECT_SIX_DIGITS(x->noiseGate[c].threshold, 0.00138107);
    EXPECT_EQ(x->detDelay[c].delay, 0);
    EXPECT_EQ(x->lowDetDelay[c].delay, 0);
    EXPECT_EQ(x->limiter[c].lookahead, 9);
    EXPECT_EQ(x->limiter[c].ceiling, 1.0f);
  }
  EXPECT_SIX_DIGITS(x->gatingLevelLin, 0.0312499);
  EXPECT_SIX_DIGITS(x->freezeLevelLin, 0.0031004);
  const float t = a.threshold1;

  // The audio thread takes a new set at the start of its next block.
  t_audiohost *h = host(x, 64);
  set(x, "dualBandEnabled", 1);
  set(x, "sidechainFilterEnabled", 1);
  set(x, "ratio", 50);
  set(x, "delay", 187);
  set(x, "smoothGain", 100);
  EXPECT_EQ(a.threshold1, t);
  ASSERT_EQ(audiohost_tick(h), YOL_ERR_NONE);
  EXPECT_EQ(a.threshold1, t * 1.4f);
  EXPECT_EQ(a.threshold2, t);
  EXPECT_EQ(a.exponent,
            static_cast<float>(1.0 - 1.0 / static_cast<double>(static_cast<float>(std::pow(1.04, 50)))));
  EXPECT_EQ(x->lowDetDelay[1].delay, 187);
  EXPECT_EQ(a.smoothing, 0.0f);
  set(x, "sidechainFilterEnabled", 0);
  ASSERT_EQ(audiohost_tick(h), YOL_ERR_NONE);
  EXPECT_EQ(a.threshold1, t * 0.7f);
  EXPECT_EQ(a.threshold2, t);

  // A preset changes the parameters, not the sound, until the next parameter message.
  const float attack = a.attack1;
  set(x, "choosePreset", 2);
  ASSERT_EQ(audiohost_tick(h), YOL_ERR_NONE);
  EXPECT_EQ(a.attack1, attack);
  EXPECT_EQ(a.threshold1, t * 0.7f);
  set(x, "bypass", 0);
  ASSERT_EQ(audiohost_tick(h), YOL_ERR_NONE);
  EXPECT_SIX_DIGITS(a.attack1, std::pow(1.06437, 72) * 5.7220458984375e-06);
  EXPECT_EQ(a.threshold1, a.threshold2);  // Vocal: one band, whatever the side-chain filter

  // Only "limMode" sets the limiters up again.
  set(x, "limMode", 1);
  ASSERT_EQ(audiohost_tick(h), YOL_ERR_NONE);
  EXPECT_EQ(x->limiter[0].lookahead, 39);
  EXPECT_EQ(x->limiter[1].release, 1.0009765625f);
}

TEST_F(ChainTest, VectorSizesOutsideFortyToTenTwentyFourAreRefused) {
  struct Case {
    t_atom_long n;
    const char *error;
  };
  const Case cases[] = {
      {32,
       "Tavrix Compressor and Gate: Processing disabled. Signal vector size needs to be at least 40 "
       "(currently 32)"},
      {2048,
       "Tavrix Compressor and Gate: Processing disabled. Signal vector size needs to be less than 1024 "
       "(currently 2048)"},
      {1024, nullptr},
      {40, nullptr},
  };
  for (const Case &c : cases) {
    t_lmqcomp *x = make();
    ASSERT_NE(x, nullptr);
    params.clear();
    yoltest::ConsoleCapture cap;
    t_audiohost *h = host(x, c.n);
    std::vector<std::string> lists;
    for (const comptest::List &l : params) lists.push_back(text(l));
    if (c.error) {
      EXPECT_EQ(cap.texts(), std::vector<std::string>{c.error});
      EXPECT_EQ(cap.count(POST_KIND_ERROR), 1u);
      EXPECT_EQ(lists, (std::vector<std::string>{"0 bypass 1 0 1 1 toggle", "0 bypass 1 0 1 1 toggle", "3"}));
    } else {
      EXPECT_EQ(cap.count(), 0u) << c.n;
      EXPECT_EQ(lists, (std::vector<std::string>{"0 bypass 0 0 1 0 toggle", "3"}));
    }
    const Vec l = noise(4096, 0.5f, 1), r = noise(4096, 0.5f, 2);
    const std::vector<Vec> out = run(h, l, r);
    const bool same = std::memcmp(out[0].data(), l.data(), l.size() * sizeof(float)) == 0 &&
                      std::memcmp(out[1].data(), r.data(), r.size() * sizeof(float)) == 0;
    EXPECT_EQ(same, c.error != nullptr) << c.n;
    // Every build of the chain reports the state again; the forced bypass stays.
    params.clear();
    t_object *ob = &x->ob.so_obj;
    ASSERT_EQ(audiohost_build(h, &ob, 1), YOL_ERR_NONE);
    EXPECT_EQ(params.size(), c.error ? 3u : 2u);
    EXPECT_EQ(value(x, LMQ_BYPASS), c.error ? 1 : 0);
  }
}

TEST_F(ChainTest, WhileBypassedEveryStateStandsStill) {
  t_audiohost *ha = nullptr, *hb = nullptr;
  t_lmqcomp *a = plain(&ha), *b = plain(&hb);
  const Vec l1 = noise(4800, 0.8f, 3), r1 = noise(4800, 0.1f, 4);
  run(ha, l1, r1);
  run(hb, l1, r1);
  // a is bypassed for a while; its states must not move.
  set(a, "bypass", 1);
  run(ha, Vec(64, 0.0f), Vec(64, 0.0f));  // takes the new set
  t_agcmatrix agc = a->agc;
  t_natl lim = a->limiter[0];
  t_noisegate gate = a->noiseGate[1];
  const Vec l2 = noise(9600, 0.9f, 5);
  const std::vector<Vec> passed = run(ha, l2, l2);
  EXPECT_EQ(passed[0], l2);
  EXPECT_EQ(std::memcmp(&agc, &a->agc, sizeof agc), 0);
  EXPECT_EQ(std::memcmp(&lim, &a->limiter[0], sizeof lim), 0);
  EXPECT_EQ(std::memcmp(&gate, &a->noiseGate[1], sizeof gate), 0);
  // Back on, it goes on exactly where it stood, as its twin that never stopped.
  set(a, "bypass", 0);
  const Vec l3 = noise(4800, 0.7f, 6), r3 = noise(4800, 0.2f, 7);
  const std::vector<Vec> oa = run(ha, l3, r3), ob = run(hb, l3, r3);
  EXPECT_EQ(oa, ob);
  EXPECT_NE(b, nullptr);
}

TEST_F(ChainTest, TheStaticCurveOfTheGainControl) {
  struct Case {
    t_atom_long ratio;
    double in, out;
  };
  const Case cases[] = {{100, -30, -5.80}, {100, -20, -3.97}, {100, -10, -3.97},
                        {50, -30, -9.20},  {50, -20, -6.23},  {50, -10, -4.82}};
  for (const Case &c : cases) {
    t_audiohost *h = nullptr;
    t_lmqcomp *x = plain(&h);
    set(x, "ratio", c.ratio);
    const Vec in = sine(c.in, 1000.0, 4 * 48000);
    const std::vector<Vec> out = run(h, in, in);
    EXPECT_NEAR(dbfs(peak_of(out[0].data(), 3 * 48000, in.size())), c.out, 0.15) << c.ratio << " " << c.in;
    EXPECT_EQ(out[0], out[1]);
  }
  // The curve itself: t^e A^(1 - e) above t / maxGain, A maxGain^e below.
  t_audiohost *h = nullptr;
  t_lmqcomp *x = plain(&h);
  set(x, "ratio", 70);
  const double t = x->agc.threshold1,
               e = 1.0 - 1.0 / static_cast<double>(static_cast<float>(std::pow(1.04, 70)));
  for (double in : {-30.0, -12.0}) {
    const double amp = std::pow(10.0, in / 20.0);
    const double want = amp > t / x->agc.maxGain ? std::pow(t, e) * std::pow(amp, 1.0 - e)
                                                 : amp * std::pow(x->agc.maxGain, e);
    const Vec s = sine(in, 1000.0, 4 * 48000);
    const std::vector<Vec> out = run(h, s, s);
    EXPECT_NEAR(dbfs(peak_of(out[0].data(), 3 * 48000, s.size())), dbfs(static_cast<float>(want)), 0.15)
        << in;
  }
  // Ratio 0 passes the input times 1.0: only the limiter's look-ahead of 9 samples delays it. (A new
  // object: a limiter that has once reduced recovers to within 2^-15 of unity, not to unity.)
  x = plain(&h);
  set(x, "ratio", 0);
  const Vec s = sine(-3.0, 1000.0, 48000);
  const std::vector<Vec> out = run(h, s, s);
  for (size_t i = 9; i < s.size(); ++i) ASSERT_EQ(out[0][i], s[i - 9]) << i;
}

TEST_F(ChainTest, OneGainServesBothChannelsFromTheWatchedDetectors) {
  struct Case {
    t_atom_long coupling;
    double left, right;
    bool reduced;
  };
  const Case cases[] = {{0, -40, -6, true}, {1, -40, -6, false}, {2, -40, -6, true},
                        {1, -6, -40, true}, {2, -6, -40, false}, {0, -6, -40, true}};
  for (const Case &c : cases) {
    t_audiohost *h = nullptr;
    t_lmqcomp *x = plain(&h);
    set(x, "limEnabled", 0);
    set(x, "channelCoupling", c.coupling);
    const Vec l = sine(c.left, 1000.0, 48000), r = sine(c.right, 700.0, 48000);
    const std::vector<Vec> out = run(h, l, r);
    EXPECT_EQ(x->agc.gain1 < 0.5f * x->agc.maxGain, c.reduced) << c.coupling << " " << c.left;
    // The same gain on both sides.
    for (size_t i = 47000; i < 48000; i += 7) {
      if (std::fabs(l[i]) > 1e-3f && std::fabs(r[i]) > 1e-3f) {
        ASSERT_NEAR(out[0][i] / l[i], out[1][i] / r[i], 1e-4f * out[0][i] / l[i]) << i;
      }
    }
  }
}

TEST_F(ChainTest, TheDelayDelaysTheDetectorAndOnlyTheLimiterDelaysTheAudio) {
  struct Case {
    t_atom_long delay, limiter, mode;
    size_t audio;  // samples from the input's first sound to the output's
  };
  const Case cases[] = {{0, 0, 0, 0}, {187, 0, 0, 0}, {187, 1, 0, 9}, {187, 1, 1, 39}, {0, 1, 1, 39}};
  const size_t start = 48000 + 1000;  // the gain has settled at its ceiling by then
  for (const Case &c : cases) {
    t_audiohost *h = nullptr;
    t_lmqcomp *x = plain(&h);
    set(x, "limEnabled", c.limiter);
    set(x, "limMode", c.mode);
    set(x, "delay", c.delay);
    Vec in(start + 2048, 0.0f);
    for (size_t i = start; i < in.size(); ++i) in[i] = 0.5f;
    const std::vector<Vec> out = run(h, in, in);
    size_t first = 0;
    while (first < out[0].size() && out[0][first] == 0.0f) ++first;
    EXPECT_EQ(first, start + c.audio) << c.delay << " " << c.limiter << " " << c.mode;
    if (c.limiter) continue;
    // Without the limiter out / in is the applied gain: it goes on rising for `delay` samples of
    // sound, and falls on the sample where the detector sees the step.
    auto gain = [&](size_t i) { return out[0][i] / in[i]; };
    const float before = 16.0f;  // silence froze the release: the gain stayed where creation put it
    if (c.delay) {
      EXPECT_GE(gain(start), before);
    } else {
      EXPECT_LT(gain(start), before);
    }
    for (size_t i = start + 1; i < start + c.delay; ++i) ASSERT_GE(gain(i), gain(i - 1)) << i;
    if (c.delay) {
      EXPECT_LT(gain(start + c.delay), gain(start + c.delay - 1));
    }
  }
}

TEST_F(ChainTest, FullSmoothingHoldsTheAppliedGain) {
  t_audiohost *h = nullptr;
  t_lmqcomp *x = plain(&h);
  set(x, "limEnabled", 0);
  run(h, sine(-6, 1000, 48000), sine(-6, 1000, 48000));
  set(x, "smoothGain", 100);
  const float before = x->agc.appliedGain1;
  const Vec l = noise(48000, 0.9f, 8);
  const std::vector<Vec> out = run(h, l, l);
  EXPECT_NE(x->agc.gain1, before);
  EXPECT_EQ(x->agc.appliedGain1, before);
  for (size_t i = 0; i < l.size(); i += 101) ASSERT_EQ(out[0][i], before * l[i]) << i;
}

TEST_F(ChainTest, MetersShowTheReductionsAndKeepTheGainControlsLastOnesWhenItIsOff) {
  t_audiohost *h = nullptr;
  t_lmqcomp *x = plain(&h);
  set(x, "ngEnabled", 1);
  const Vec loud = sine(-1, 1000, 48000);
  // At first the gain is far too high for a loud input: the left limiter reduces.
  run(h, Vec(loud.begin(), loud.begin() + 256), Vec(256, 0.0f));
  EXPECT_GT(x->meterLevels[4], 100.0f);  // -830 log10(smallest gain): 41.5 steps a decibel
  EXPECT_EQ(x->meterLevels[5], 0.0f);
  run(h, loud, Vec(loud.size(), 0.0f));
  const float agc = x->meterLevels[0];
  EXPECT_GT(agc, 50.0f);                 // -140 log10(gain / reference): 7 steps a decibel
  EXPECT_EQ(x->meterLevels[1], agc);     // one band: both show it
  EXPECT_EQ(x->meterLevels[2], 0.0f);    // the left gate is open
  EXPECT_GT(x->meterLevels[3], 100.0f);  // the right one closed on silence
  for (int i = 0; i < LMQ_METERS; ++i) {
    EXPECT_GE(x->meterLevels[i], 0.0f);
    EXPECT_LE(x->meterLevels[i], 255.0f);
    EXPECT_EQ(x->meterLevels[i], std::trunc(x->meterLevels[i]));
  }
  meters.clear();
  send(x, "meterData");
  ASSERT_EQ(meters.size(), 1u);
  EXPECT_EQ(meters[0][0].a_w.w_long, 250 - static_cast<t_atom_long>(agc));

  set(x, "agcEnabled", 0);
  run(h, sine(-30, 1000, 4800), sine(-30, 1000, 4800));
  EXPECT_EQ(x->meterLevels[0], agc);
  EXPECT_EQ(x->meterLevels[1], agc);
  EXPECT_EQ(x->meterLevels[4], 0.0f);  // the limiters' are read afresh every block: idle now
}

TEST_F(ChainTest, SamplesThatAreNotFiniteAreTakenAsZero) {
  for (t_atom_long dual : {0, 1}) {
    t_audiohost *ha = nullptr, *hb = nullptr;
    t_lmqcomp *a = plain(&ha), *b = plain(&hb);
    for (t_lmqcomp *x : {a, b}) {
      set(x, "dualBandEnabled", dual);
      set(x, "sidechainFilterEnabled", 1);
      set(x, "delay", 30);
    }
    Vec l = noise(4800, 0.5f, 9), r = noise(4800, 0.5f, 10);
    Vec lz = l, rz = r;
    const size_t bad[] = {100, 101, 2000, 3333};
    l[bad[0]] = std::nanf("");
    l[bad[1]] = INFINITY;
    r[bad[2]] = -INFINITY;
    r[bad[3]] = std::nanf("");
    lz[bad[0]] = lz[bad[1]] = rz[bad[2]] = rz[bad[3]] = 0.0f;
    const std::vector<Vec> oa = run(ha, l, r), ob = run(hb, lz, rz);
    EXPECT_EQ(oa, ob) << dual;
    const Vec more = noise(4800, 0.5f, 11);
    EXPECT_EQ(run(ha, more, more), run(hb, more, more));
    EXPECT_TRUE(std::isfinite(a->agc.appliedGain1));
  }
}

TEST_F(ChainTest, ParameterMessagesFromAnotherThreadNeverMeetAHalfDoneSet) {
  t_audiohost *h = nullptr;
  t_lmqcomp *x = plain(&h);
  params.clear();
  std::atomic<bool> done{false};
  std::atomic<int> torn{0}, blocks{0};
  // The audio thread checks after each block that the set it ran with is whole: both thresholds
  // from one "agcThreshold", both attacks from one "attack", a limiter set up in one mode.
  std::thread audio([&] {
    const Vec l = noise(64, 0.5f, 12);
    while (!done.load() || blocks.load() < 200) {
      std::memcpy(audiohost_input(h, 0), l.data(), 64 * sizeof(float));
      std::memcpy(audiohost_input(h, 1), l.data(), 64 * sizeof(float));
      audiohost_tick(h);
      const t_agcmatrix &a = x->agc;
      const t_natl &lim = x->limiter[1];
      if (a.threshold1 != a.threshold2 || a.attack2 != 0.33f * a.attack1 ||
          (lim.lookahead == 9) != (lim.holdlen == 11) || !std::isfinite(audiohost_output(h, 1)[63]))
        torn++;
      blocks++;
    }
  });
  for (int i = 0; i < 3000; ++i) {
    set(x, "agcThreshold", i % 2 ? 10 : 90);
    set(x, "attack", i % 3 ? 10 : 140);
    if (i % 50 == 0) set(x, "limMode", (i / 50) % 2);
    if (i % 100 == 0) send(x, "meterData");
  }
  done = true;
  audio.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_GE(blocks.load(), 200);
  EXPECT_EQ(params.size(), 3000u * 2 + 60);  // every message answered with its list
}

}  // namespace
