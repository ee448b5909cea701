// The dynamics primitives of the compressor: noise gate, peak detector, one-pole filters, delay
// line, look-ahead limiter, two-input mixer, the automatic gain control's gain computer and the
// display conversion of parameter values.
//
// Each primitive is a plain state record with an initialise function and an execute function over
// one vector of 32-bit float samples; none allocates while executing (only a delay line's creation
// does). The records keep their fields in the order the compressor's tests and meters read them.
#ifndef DYNCOMP_DYNAMICS_H
#define DYNCOMP_DYNAMICS_H

#include "yol/ext_prefix.h"

YOL_BEGIN_C

// ---- Noise gate -------------------------------------------------------------------------------------

typedef struct _noisegate {
  float threshold;  // linear level above which the gate opens (unity output)
  float gain;       // the gate's gain; the output is the input times gain / threshold
  float attack;     // multiplier per four samples while the held peak is above the gain
  float release;    // multiplier per four samples while the gain is above twice the held peak
  float envelope;   // follower of the input's magnitude
  float heldpeak;
  float holddecay;  // multiplier of the held peak per four samples
  float scale;      // 1 / threshold, from the last call
} t_noisegate;

// Threshold and gain -60 dB (2^-10), attack 1.03125, release 0.99609375, hold decay 0.998046875,
// envelope 0, scale 1 / threshold; the held peak is left.
void NoiseGateinitializeFloat(t_noisegate *g);
// The threshold for a level in decibels (0 dB full scale); gain and scale are left.
void Noisegate_SetDbThresholdFloat(t_noisegate *g, float db);
// out = in gated; in and out may be the same vector.
void NoiseGateexecuteFloatSeparateInOut(t_noisegate *g, const float *in, float *out, float ingain,
                                        t_atom_long n);

// ---- Peak detector ----------------------------------------------------------------------------------

typedef struct _peakhold {
  float ceiling;  // 0: no ceiling
  float lastpeak;
  float held[3];  // the largest peaks since they were last cleared
} t_peakhold;

void GetPeakinitializeLowBudgetFloat(t_peakhold *p);  // ceiling 1.0, the rest 0
// The largest magnitude among the samples 0, 4, 8 ... (0 for no samples), at most the ceiling.
float GetPeakexecuteLowBudgetFloat(t_peakhold *p, const float *in, t_atom_long n);

// ---- One-pole filters -------------------------------------------------------------------------------

typedef struct _filter {
  float c1, c2;   // first and second coefficient
  float s[6];     // stage states
  float gain[3];  // first, second and third gain
  float dry;      // dry gain of the high-pass with dry mix
  t_int32 order;  // stages
} t_filter;

// First coefficient and order; stage states 0, gains 1.0, dry gain 0; the second coefficient is left.
void FilterinitializeFloat(t_filter *f, float c, t_int32 order);
// Band split by three one-pole low-pass stages: low = gain[0] s3, high = gain[2] (x - s3).
void Filter_SORBANE_BAND_34_CROSSOVER_FLOAT(t_filter *f, const float *in, float *low, float *high,
                                            t_atom_long n);
// Order 1 to 3 stages each keeping the part below c1 and the part above c2; output times gain[0].
void FilterOverlapFloat(t_filter *f, const float *in, float *out, t_atom_long n);
// Order 1 to 5 one-pole high-pass stages plus the input times the dry gain.
void FilterHighPassDryMixFloat(t_filter *f, const float *in, float *out, t_atom_long n);

// ---- Delay line ---------------------------------------------------------------------------------------

typedef struct _delayline {
  t_int32 delay;  // samples; -1 until set
  float *buf;     // size samples, owned by the line
  t_int32 write;
  t_int32 size;  // a power of two
  t_int32 mask;
  t_int32 clear;  // the buffer is cleared before the next use
} t_delayline;

// Allocates the buffer of size samples (a power of two). 0, or -4 (the line then has no buffer and
// must not run) when it cannot be had.
t_yol_err DelayCreateFloat(t_delayline *d, t_int32 size);
// A delay below the size that differs from the current one becomes the delay; the buffer keeps
// its contents.
void DelayInitializeFloat(t_delayline *d, t_int32 delay);
// Delays the vector in place; a delay of 0 (or a line without buffer) leaves it untouched.
void DelayexecuteFloat(t_delayline *d, float *v, t_atom_long n);
void DelayDestroyFloat(t_delayline *d);

// ---- Look-ahead limiter -------------------------------------------------------------------------------

enum { NATL_LOOKAHEAD_MAX = 80 };

typedef struct _natl {
  float target;     // target gain
  float smallest;   // smallest gain applied since the meters last read it
  t_int32 hold;     // steps the target gain is still held
  float fast;       // fast gain
  float release;    // release multiplier of the target gain
  t_int32 holdlen;  // hold length
  float attack;     // attack coefficient of the fast gain
  t_int32 lookahead;
  float buf[NATL_LOOKAHEAD_MAX];  // the last look-ahead input samples
  float ceiling;
  float slow;  // slow gain
} t_natl;

// Mode 1: hold 11, attack 0.25, look-ahead 9; mode 2: hold 41, attack 0.125, look-ahead 39. Gains
// 1.0, release and ceiling stored, look-ahead buffer cleared; the hold counter keeps its value.
void NatlinitializeFloat(t_natl *l, t_int32 mode, float release, float ceiling);
void NatlSetThresholdFloat(t_natl *l, float ceiling);
// out = in delayed by the look-ahead, limited to the ceiling. n at least the look-ahead; in and
// out must differ.
void NatlexecuteFloat_imd_red_SeparateOut(t_natl *l, const float *in, float *out, t_atom_long n);

// ---- Mixer ------------------------------------------------------------------------------------------------

typedef struct _mixer2 {
  float gain1, gain2;
} t_mixer2;

void Mixerinitialize_2_to_1_float(t_mixer2 *m, float gain1, float gain2);
void Mixerexecute_2_to_1_float(const t_mixer2 *m, const float *in1, const float *in2, float *out,
                               t_atom_long n);

// ---- Gain computer ---------------------------------------------------------------------------------------

enum { AGC_RELEASE_STEPS = 64 };

typedef struct _agcmatrix {
  float gain1;         // computed gain of band 1 (the single band, or the high band)
  float maxGain;       // ceiling of both computed gains
  float attack1;       // attack coefficient of band 1
  float release;       // release coefficient
  float appliedGain1;  // smoothed applied gain of band 1
  float releaseRate;   // current per-sample release rate
  t_int32 countdown;   // samples until the release rate is recomputed
  float threshold1;
  t_int32 gateState;                      // 0 normal, 1 slow release, 2 frozen release
  float reference;                        // maxGain to the power exponent, from the last run
  float exponent;                         // gain exponent
  float releaseTable[AGC_RELEASE_STEPS];  // progressive-release factors
  t_int32 releaseKey;                     // the key the table was built from
  float gain2;                            // computed gain of band 2 (the low band)
  float threshold2;
  float appliedGain2;
  float attack2;
  float smoothing;  // smoothing coefficient of the applied gains
  // The last power computed per band, reused while the gain and the exponent stay the same.
  float powIn[2], powOut[2];
  float powExponent;
} t_agcmatrix;

// The smallest computed gain: the attack step never takes a gain below it.
#define AGC_GAIN_FLOOR 7.62939453125e-06f

void AGC_MatrixFloat_initialize(t_agcmatrix *a);
// exponent = 1 - 1/r for r >= 0; 1.0 for a negative r (the infinite ratio).
void AGC_MatrixFloat_setratio(t_agcmatrix *a, float r);
// Rebuilds the progressive-release table for the setting v (clipped to 0 ... 100) when its key
// differs from the table's.
void AGC_MatrixFloat_setprogressiverelease(t_agcmatrix *a, t_int32 v);
// One gain for every channel; out may be in.
void AGC_MatrixFloat(t_agcmatrix *a, float *const *in, float *const *det, float *const *out, t_int32 channels,
                     t_atom_long n);
// Band 1 and band 2 with their own gains, band 2's never above band 1's.
void AGC_MatrixFloat_CoupledDualBand(t_agcmatrix *a, float *const *in1, float *const *det1,
                                     float *const *out1, float *const *in2, float *const *det2,
                                     float *const *out2, t_int32 channels, t_atom_long n);

// ---- Display values
// -----------------------------------------------------------------------------------------

// The value a user reads for a parameter value under a display code (decibels, a ratio, a count).
double Humanize(t_int32 value, t_int32 code);

// ---- Memory
// -------------------------------------------------------------------------------------------------

// The compressor's allocations (zero-filled, aligned for vectors) and their release.
void *dyncomp_alloc(size_t bytes);
void dyncomp_free(void *p);
// For tests: the allocation `after` allocations from now fails (0: the next one); negative: none.
void dyncomp_failallocation(t_atom_long after) __attribute__((visibility("default")));

YOL_END_C

#endif
