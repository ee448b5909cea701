// The compressor's sound: parameters to coefficients, the "dsp" method and the processing of one
// block, from the input peak through noise gate, gain control, band mix and limiter to the meters.
#include <math.h>
#include <string.h>

#include "lmqcomp.h"
#include "yol/ext_post.h"

// Relaxed order promises nothing about other memory. The audio thread sees a complete coefficient
// set only through the release and acquire exchanges on published.
static t_int32 param(const t_lmqcomp *x, t_int32 i) {
  return atomic_load_explicit(&x->value[i], memory_order_relaxed);
}

// ---- Coefficients ----------------------------------------------------------------------------------

static void lmq_computecoefficients(const t_lmqcomp *x, t_lmqcoeffs *k) {
  k->dualBandOn = param(x, LMQ_DUALBANDENABLED);
  k->sidechainOn = param(x, LMQ_SIDECHAINFILTERENABLED);
  k->coupling = param(x, LMQ_CHANNELCOUPLING);

  // Times grow exponentially: about 11 steps of the parameter double the coefficient, and attack2
  // stays at a third of attack1.
  k->attack1 = (float)pow(1.06437, param(x, LMQ_ATTACK)) * 5.7220458984375e-06f;
  k->release = (float)pow(1.06437, param(x, LMQ_RELEASE)) * 0.0001220703125f;
  k->attack2 = 0.33f * k->attack1;

  k->progressiveRelease = param(x, LMQ_PROGRESSIVERELEASE);

  // The base is the hundredth root of 64, so 0 gives 1/64 and 100 gives 1.0. The range below uses
  // the same base without the factor, from 1 to 64.
  const float t = (float)(pow(1.04246576084112, param(x, LMQ_AGCTHRESHOLD)) * 0.015625);
  // Only the first threshold is shifted in dual band mode: at t = 1.0 it is 1.4 with the sidechain
  // filter and 0.7 without, while threshold2 stays 1.0.
  k->threshold1 = !k->dualBandOn ? t : k->sidechainOn ? t * 1.4f : t * 0.7f;
  k->threshold2 = t;

  k->maxGain = (float)pow(1.04246576084112, param(x, LMQ_RANGE));

  const t_int32 ratio = param(x, LMQ_RATIO);
  // 100 is a special case passed on as -1; other values rise smoothly, 0 giving 1.0 and 99 about
  // 48.6.
  k->ratio = ratio == 100 ? -1.0f : (float)pow(1.04, ratio);

  k->ngThresholdDb = (float)Humanize(param(x, LMQ_NGTHRESHOLD), 32);

  k->agcOn = param(x, LMQ_AGCENABLED);
  k->ngOn = param(x, LMQ_NGENABLED);

  // Six steps double the level: 0 gives about 2^-15 and 90 about full scale, 1.0.
  k->gatingLevelLin = (float)pow(1.12246201, param(x, LMQ_GATINGLEVEL) + 6) * 1.52587890625e-05f;
  k->freezeLevelLin = (float)pow(1.12246201, param(x, LMQ_FREEZELEVEL) + 6) * 1.52587890625e-05f;

  k->delay = param(x, LMQ_DELAY);

  const t_int32 smooth = param(x, LMQ_SMOOTHGAIN);
  // 0 needs its own case because the curve does not lead to it: 0 gives 1.0, but 1 already gives
  // about 0.0065.
  k->smoothing = smooth == 0 ? 1.0f : (float)(pow(100 - smooth, 1.10657129467698) * 4e-05);

  const int mode1 = param(x, LMQ_LIMMODE) == 0;
  k->limMode = mode1 ? 1 : 2;
  k->limRelease = mode1 ? 1.001953125f : 1.0009765625f;
}

// Fills the spare set of coefficients and publishes it. The mutex only keeps writers apart; the
// audio thread takes sets by atomic exchange and never waits here.
void UpdateParams(t_lmqcomp *x, int full) {
  pthread_mutex_lock(&x->writeLock);
  t_lmqcoeffs *k = &x->coeffs[x->writing];
  lmq_computecoefficients(x, k);
  // A count, not a flag: if this set is replaced before the audio thread takes it, the next set
  // carries the raised count too and the limiter setup is not lost.
  if (full) x->limSetups++;
  k->limSetup = x->limSetups;
  // Publish: the filled set becomes the published one, and the set published before (never the
  // one the audio thread reads) is the next to fill.
  const t_int32 old = atomic_exchange_explicit(&x->published, x->writing | LMQ_FRESH, memory_order_acq_rel);
  x->writing = old & ~LMQ_FRESH;
  pthread_mutex_unlock(&x->writeLock);
}

static void lmq_applycoefficients(t_lmqcomp *x, const t_lmqcoeffs *k) {
  x->dualBandOn = k->dualBandOn;
  x->sidechainOn = k->sidechainOn;
  x->coupling = k->coupling;
  t_agcmatrix *a = &x->agc;
  a->attack1 = k->attack1;
  a->release = k->release;
  a->attack2 = k->attack2;
  AGC_MatrixFloat_setprogressiverelease(a, k->progressiveRelease);
  a->threshold1 = k->threshold1;
  a->threshold2 = k->threshold2;
  a->maxGain = k->maxGain;
  AGC_MatrixFloat_setratio(a, k->ratio);
  for (int c = 0; c < 2; ++c) Noisegate_SetDbThresholdFloat(&x->noiseGate[c], k->ngThresholdDb);
  x->agcOn = k->agcOn;
  x->ngOn = k->ngOn;
  x->gatingLevelLin = k->gatingLevelLin;
  x->freezeLevelLin = k->freezeLevelLin;
  for (int c = 0; c < 2; ++c) {
    DelayInitializeFloat(&x->detDelay[c], k->delay);
    DelayInitializeFloat(&x->lowDetDelay[c], k->delay);
  }
  a->smoothing = k->smoothing;
  for (int c = 0; c < 2; ++c) {
    // Full limiter setup runs only when the count has moved since the last applied set; any other
    // parameter change just sets the threshold again.
    if (k->limSetup != x->limApplied)
      NatlinitializeFloat(&x->limiter[c], k->limMode, k->limRelease, 1.0f);
    else
      NatlSetThresholdFloat(&x->limiter[c], 1.0f);
  }
  x->limApplied = k->limSetup;
}

// Called at the start of a block. The cheap load skips blocks with nothing new; if a newer set
// arrives before the exchange, the exchange simply takes that one. The old reading set goes back
// without LMQ_FRESH, so no set is applied twice.
void lmq_takecoefficients(t_lmqcomp *x) {
  if (!(atomic_load_explicit(&x->published, memory_order_relaxed) & LMQ_FRESH)) return;
  const t_int32 p = atomic_exchange_explicit(&x->published, x->reading, memory_order_acq_rel);
  x->reading = p & ~LMQ_FRESH;
  lmq_applycoefficients(x, &x->coeffs[x->reading]);
}

// ---- The dsp method and the perform routine -------------------------------------------------------

static t_ptr_int *Tavrix_perform(t_ptr_int *w) {
  // The indices follow the argument order of dsp_add in Tavrix_DSP. Adding an argument means
  // changing the count there, these indices and the returned step together.
  Process_DeInterleaved((t_lmqcomp *)w[5], (const float *)w[0], (const float *)w[1], (float *)w[2],
                        (float *)w[3], (t_atom_long)w[4]);
  return w + 6;
}

// Both limits are themselves accepted. The perform routine is added even for an unfit size, since
// Process_DeInterleaved then only copies input to output.
void Tavrix_DSP(t_lmqcomp *x, t_signal **sp, short *count) {
  const t_atom_long n = sp[0]->s_n;
  if (n < LMQ_MINVECTOR) {
    error("%s: Processing disabled. Signal vector size needs to be at least %ld (currently %ld)",
          LMQ_OBJECT_NAME, (long)LMQ_MINVECTOR, (long)n);
    lmq_setparam(x, LMQ_BYPASS, 1);
  } else if (n > LMQ_BUFSIZE) {
    error("%s: Processing disabled. Signal vector size needs to be less than %ld (currently %ld)",
          LMQ_OBJECT_NAME, (long)LMQ_BUFSIZE, (long)n);
    lmq_setparam(x, LMQ_BYPASS, 1);
  }
  SendParamOut(x, LMQ_BYPASS);
  lmq_sendmarker(x, 3);
  dsp_add(Tavrix_perform, 6, sp[0]->s_vec, sp[1]->s_vec, sp[2]->s_vec, sp[3]->s_vec, (t_ptr_int)n, x);
}

// ---- One block -----------------------------------------------------------------------------------------

static void copy(float *dst, const float *src, t_atom_long n) {
  if (dst != src) memmove(dst, src, (size_t)n * sizeof(float));
}

// A sample that is not finite (NaN or infinity from upstream) would stay in every filter, delay
// and gain state for good: it is taken as 0.
static void take_finite(float *dst, const float *src, t_atom_long n) {
  for (t_atom_long i = 0; i < n; ++i) {
    const float v = src[i];
    // NaN or infinity minus itself is NaN, which never equals 0. Compiler options that assume
    // finite maths could fold this test away.
    dst[i] = v - v == 0.0f ? v : 0.0f;
  }
}

// A meter level: k log10 of the ratio (at least 1e-6), truncated, within 0 ... 255.
static float meter_level(double k, double ratio) {
  // The floor keeps log10 away from zero and also catches NaN. With k = -140 a ratio of 0.5 gives
  // 42.1, stored as 42.
  const double l = k * log10(ratio > 1e-6 ? ratio : 1e-6);
  return l <= 0.0 ? 0.0f : l >= 255.0 ? 255.0f : (float)(t_int32)l;
}

static void lmq_setmeters(t_lmqcomp *x) {
  const t_agcmatrix *a = &x->agc;
  float m[LMQ_METERS];
  m[0] = meter_level(-140.0, (double)a->appliedGain2 / ((double)a->reference + 0.01));
  m[1] = meter_level(-140.0, (double)a->appliedGain1 / ((double)a->reference + 0.01));
  for (int c = 0; c < 2; ++c) {
    m[2 + c] = meter_level(200.0, (double)x->noiseGate[c].threshold / (double)x->noiseGate[c].gain);
    m[4 + c] = meter_level(-830.0, (double)x->limiter[c].smallest);
    // Reset so that the next block reports its own reduction; with the limiter off the meter then
    // reads 0.
    x->limiter[c].smallest = 1.0f;
  }
  for (int i = 0; i < LMQ_METERS; ++i) atomic_store_explicit(&x->meterLevels[i], m[i], memory_order_relaxed);
}

static void lmq_agc(t_lmqcomp *x, t_atom_long n) {
  // Coupling makes one channel's gain follow the other channel's detector.
  const int c0 = x->coupling == 2 ? 1 : 0, c1 = x->coupling == 1 ? 0 : 1;
  if (x->dualBandOn) {
    for (int c = 0; c < 2; ++c) {
      Filter_SORBANE_BAND_34_CROSSOVER_FLOAT(&x->crossover[c], x->mainBuf[c], x->lowBuf[c], x->highBuf[c], n);
      if (x->sidechainOn)
        FilterOverlapFloat(&x->overlapFilter[c], x->highBuf[c], x->detBuf[c], n);
      else
        copy(x->detBuf[c], x->highBuf[c], n);
      // The sidechain filter touches only the high detector. The detectors are copies because the
      // delays work on them in place, and the bands must stay undelayed.
      copy(x->lowDetBuf[c], x->lowBuf[c], n);
      DelayexecuteFloat(&x->detDelay[c], x->detBuf[c], n);
      DelayexecuteFloat(&x->lowDetDelay[c], x->lowDetBuf[c], n);
    }
    // With coupling 1 both entries point to channel 0, with 2 both to channel 1, otherwise each
    // channel has its own.
    float *det1[2] = {x->detBuf[c0], x->detBuf[c1]};
    float *det2[2] = {x->lowDetBuf[c0], x->lowDetBuf[c1]};
    AGC_MatrixFloat_CoupledDualBand(&x->agc, x->highBuf, det1, x->highBuf, x->lowBuf, det2, x->lowBuf, 2, n);
    for (int c = 0; c < 2; ++c)
      Mixerexecute_2_to_1_float(&x->mixer, x->lowBuf[c], x->highBuf[c], x->mainBuf[c], n);
  } else {
    for (int c = 0; c < 2; ++c) {
      if (x->sidechainOn)
        FilterHighPassDryMixFloat(&x->sidechainFilter[c], x->mainBuf[c], x->detBuf[c], n);
      else
        copy(x->detBuf[c], x->mainBuf[c], n);
      DelayexecuteFloat(&x->detDelay[c], x->detBuf[c], n);
    }
    float *det[2] = {x->detBuf[c0], x->detBuf[c1]};
    AGC_MatrixFloat(&x->agc, x->mainBuf, det, x->mainBuf, 2, n);
    // The single band path has one gain, copied here so that both gain meters show it rather than
    // a value left from dual band mode.
    x->agc.appliedGain2 = x->agc.appliedGain1;
  }
}

void Process_DeInterleaved(t_lmqcomp *x, const float *inl, const float *inr, float *outl, float *outr,
                           t_atom_long n) {
  // Comes before the bypass test, so parameter changes are also taken up while bypassed.
  lmq_takecoefficients(x);
  if (atomic_load_explicit(&x->value[LMQ_BYPASS], memory_order_relaxed) || n < LMQ_MINVECTOR ||
      n > LMQ_BUFSIZE) {
    copy(outl, inl, n);
    copy(outr, inr, n);
    return;
  }
  const float *in[2] = {inl, inr};
  float *out[2] = {outl, outr};
  // Both inputs are read into mainBuf before any output is written, so on this path an output may
  // share memory with either input.
  for (int c = 0; c < 2; ++c) take_finite(x->mainBuf[c], in[c], n);

  GetPeakexecuteLowBudgetFloat(&x->peak, x->mainBuf[0], n);
  GetPeakexecuteLowBudgetFloat(&x->peak, x->mainBuf[1], n);
  const float p = x->peak.held[0];
  x->peak.held[0] = 0.0f;
  // The level is taken ahead of the noise gate. With gating at 0.004 and freeze at 0.001, a peak
  // of 0.002 gives state 1; at or above gating it is 0, below freeze 2.
  x->agc.gateState = p >= x->gatingLevelLin ? 0 : p < x->freezeLevelLin ? 2 : 1;

  if (x->ngOn)
    for (int c = 0; c < 2; ++c)
      NoiseGateexecuteFloatSeparateInOut(&x->noiseGate[c], x->mainBuf[c], x->mainBuf[c], 1.0f, n);

  if (x->agcOn) lmq_agc(x, n);

  // Read straight from the parameter, like bypass, so it takes effect without a new coefficient
  // set.
  if (atomic_load_explicit(&x->value[LMQ_LIMENABLED], memory_order_relaxed))
    for (int c = 0; c < 2; ++c)
      NatlexecuteFloat_imd_red_SeparateOut(&x->limiter[c], x->mainBuf[c], out[c], n);
  else
    for (int c = 0; c < 2; ++c) copy(out[c], x->mainBuf[c], n);

  // Must stay last: it reads the gains and limiter minimum this block has just left.
  lmq_setmeters(x);
}
