// The automatic gain control's gain computer: a feedback loop that keeps the detector's peak times
// the gain at the threshold, with progressive release, in one band or two coupled bands.
#include <math.h>

#include "dsp_math.h"
#include "dynamics.h"

static void agc_buildtable(t_agcmatrix *a, t_int32 key) {
  a->releaseKey = key;
  for (t_int32 j = 0; j < AGC_RELEASE_STEPS; ++j) {
    const int64_t q = 1966080000LL / ((int64_t)key + 6000LL * j);
    a->releaseTable[j] = (float)(q + 5000) * 7.62939453125e-06f;
  }
}

void AGC_MatrixFloat_initialize(t_agcmatrix *a) {
  a->gain1 = a->gain2 = a->maxGain;
  a->appliedGain1 = 1.0f;
  a->threshold1 = a->threshold2 = 1.0f;
  a->smoothing = 1.0f;
  a->countdown = 0;
  a->releaseRate = 0.0f;
  a->gateState = 0;
  agc_buildtable(a, 128001);
  a->powIn[0] = a->powIn[1] = -1.0f;
  a->powExponent = -1.0f;
}

void AGC_MatrixFloat_setratio(t_agcmatrix *a, float r) {
  a->exponent = r >= 0.0f ? (float)(1.0 - 1.0 / (double)r) : 1.0f;
}

void AGC_MatrixFloat_setprogressiverelease(t_agcmatrix *a, t_int32 v) {
  v = v < 0 ? 0 : v > 100 ? 100 : v;
  const t_int32 key = (100 - v) * 2560 + 1;
  if (key != a->releaseKey) agc_buildtable(a, key);
}

// The per-sample release step for the gate state.
static float agc_releasestep(const t_agcmatrix *a) {
  switch (a->gateState) {
    case 1:
      return a->release / 3.0f / 64.0f;
    case 2:
      return 0.0f;
    default:
      return a->release / 64.0f;
  }
}

// A gain raised to the exponent, in double precision. The exponents 1 and 0 give the gain and 1
// exactly; otherwise the last result of the band is reused while its gain stays the same.
static inline float agc_power(t_agcmatrix *a, int band, float g, double e) {
  if (e == 1.0) return g;
  if (e == 0.0) return 1.0f;
  if (g == a->powIn[band]) return a->powOut[band];
  const float p = (float)pow((double)g, e);
  a->powIn[band] = g;
  a->powOut[band] = p;
  return p;
}

static void agc_startrun(t_agcmatrix *a) {
  if (a->exponent != a->powExponent) {
    a->powIn[0] = a->powIn[1] = -1.0f;
    a->powExponent = a->exponent;
  }
}

// Whether some channel's detector sample i times g is beyond the threshold.
static inline int agc_over(float *const *det, t_int32 channels, t_atom_long i, float g, float threshold) {
  int over = 0;
  for (t_int32 c = 0; c < channels; ++c) {
    const float p = g * det[c][i];
    over |= (p > threshold) | (p < -threshold);
  }
  return over;
}

// The release rate follows the gain's depth, recomputed on the first sample after set-up and then
// every 65th; it keeps its value across runs.
static inline void agc_countdown(const t_agcmatrix *a, t_int32 *countdown, float *rate, float g,
                                 float maxgain, float step) {
  if (--*countdown < 0) {
    if (g < maxgain) *rate = step * a->releaseTable[(int)dsp_min(63.0f, (float)(int)(4.0f * g))];
    *countdown = 64;
  }
}

static inline float agc_attack(float g, float attack) {
  return dsp_max(AGC_GAIN_FLOOR, g - (attack * g + 7.62939453125e-06f));
}

void AGC_MatrixFloat(t_agcmatrix *a, float *const *in, float *const *det, float *const *out, t_int32 channels,
                     t_atom_long n) {
  agc_startrun(a);
  const float maxgain = a->maxGain, threshold = a->threshold1, attack = a->attack1;
  const float smoothing = a->smoothing, step = agc_releasestep(a);
  const double e = (double)a->exponent;
  float g = a->gain1 != 0.0f ? a->gain1 : maxgain;
  float rate = a->releaseRate, applied = a->appliedGain1;
  t_int32 countdown = a->countdown;
  for (t_atom_long i = 0; i < n; ++i) {
    agc_countdown(a, &countdown, &rate, g, maxgain, step);
    g = dsp_min(maxgain, g + rate * g);
    if (agc_over(det, channels, i, g, threshold)) g = agc_attack(g, attack);
    applied += (agc_power(a, 0, g, e) - applied) * smoothing;
    for (t_int32 c = 0; c < channels; ++c) out[c][i] = applied * in[c][i];
  }
  a->gain1 = g;
  a->appliedGain1 = applied;
  a->releaseRate = rate;
  a->countdown = countdown;
  a->reference = (float)pow((double)maxgain, e);
}

void AGC_MatrixFloat_CoupledDualBand(t_agcmatrix *a, float *const *in1, float *const *det1,
                                     float *const *out1, float *const *in2, float *const *det2,
                                     float *const *out2, t_int32 channels, t_atom_long n) {
  agc_startrun(a);
  const float maxgain = a->maxGain, threshold1 = a->threshold1, threshold2 = a->threshold2;
  const float attack1 = a->attack1, attack2 = a->attack2;
  const float smoothing = a->smoothing, step = agc_releasestep(a);
  const double e = (double)a->exponent;
  float g1 = a->gain1 != 0.0f ? a->gain1 : maxgain, g2 = a->gain2;
  float rate = a->releaseRate, applied1 = a->appliedGain1, applied2 = a->appliedGain2;
  t_int32 countdown = a->countdown;
  for (t_atom_long i = 0; i < n; ++i) {
    agc_countdown(a, &countdown, &rate, g1, maxgain, step);
    g1 = dsp_min(maxgain, g1 + rate * g1);
    g2 = dsp_min(maxgain, g2 + rate * g2);
    if (agc_over(det1, channels, i, g1, threshold1)) g1 = agc_attack(g1, attack1);
    if (agc_over(det2, channels, i, g2, threshold2)) g2 = agc_attack(g2, attack2);
    g2 = dsp_min(g1, g2);
    applied1 += (agc_power(a, 0, g1, e) - applied1) * smoothing;
    applied2 += (agc_power(a, 1, g2, e) - applied2) * smoothing;
    for (t_int32 c = 0; c < channels; ++c) {
      out1[c][i] = applied1 * in1[c][i];
      out2[c][i] = applied2 * in2[c][i];
    }
  }
  a->gain1 = g1;
  a->gain2 = g2;
  a->appliedGain1 = applied1;
  a->appliedGain2 = applied2;
  a->releaseRate = rate;
  a->countdown = countdown;
  a->reference = (float)pow((double)maxgain, e);
}
