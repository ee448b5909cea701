// Noise gate, peak detector, filters, delay line, limiter and mixer.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "dsp_math.h"
#include "dynamics.h"

// ---- Noise gate -------------------------------------------------------------------------------------

void NoiseGateinitializeFloat(t_noisegate *g) {
  // The base is the sixth root of two, so 42 steps are seven doublings: 128 times 2^-17 is 2^-10.
  g->threshold = (float)pow(1.12246204830937, 42) * 7.62939453125e-06f;
  g->gain = g->threshold;
  g->attack = 1.03125f;
  g->release = 0.99609375f;
  g->holddecay = 0.998046875f;
  g->envelope = 0.0f;
  g->scale = 1.0f / g->threshold;
}

void Noisegate_SetDbThresholdFloat(t_noisegate *g, float db) {
  g->threshold = (float)pow(1.12246204830937, 90.0 + (double)db) * 7.62939453125e-06f;
}

void NoiseGateexecuteFloatSeparateInOut(t_noisegate *g, const float *in, float *out, float ingain,
                                        t_atom_long n) {
  const float threshold = g->threshold, attack = g->attack, release = g->release, decay = g->holddecay;
  // Recomputed on each call because the threshold setter leaves the stored scale alone; the
  // threshold must not be 0.
  const float scale = 1.0f / threshold;
  float envelope = g->envelope, held = g->heldpeak, gain = g->gain;
  for (t_atom_long i = 0; i < n; ++i) {
    const float x = in[i];
    // The input gain affects the detection alone; the output below is made from the plain sample.
    envelope += (fabsf(ingain * x) - envelope) * 0.0625f;
    // The gain moves on every fourth sample, counted from the start of the vector, so a vector
    // length that is no multiple of 4 shortens the last interval.
    if ((i & 3) == 0) {
      // Capping the held peak at the threshold means an open gate, whose gain equals the
      // threshold, cannot be driven further up. Between one and two times the held peak the gain
      // stays put, which keeps it from chattering; below that range it rises and above it falls,
      // though not under 1e-10, since a gain of 0 could never be multiplied up again.
      held = dsp_min(threshold, dsp_max(envelope, held));
      if (held > gain)
        gain *= attack;
      else if ((double)gain > 2.0 * (double)held)
        gain = dsp_max(1e-10f, gain * release);
      gain = dsp_min(threshold, gain);
      // After a loud passage the held peak needs about 355 steps, or 1420 samples, of silence to
      // fall from the threshold to half of it, and the gain starts to fall only then.
      held *= decay;
    }
    out[i] = x * (scale * gain);
  }
  g->envelope = envelope;
  g->heldpeak = held;
  g->gain = gain;
  g->scale = scale;
}

// ---- Peak detector ----------------------------------------------------------------------------------

void GetPeakinitializeLowBudgetFloat(t_peakhold *p) {
  memset(p, 0, sizeof *p);
  p->ceiling = 1.0f;
}

float GetPeakexecuteLowBudgetFloat(t_peakhold *p, const float *in, t_atom_long n) {
  float peak = 0.0f;
  for (t_atom_long i = 0; i < n; i += 4) peak = dsp_max(peak, fabsf(in[i]));
  // The cap comes before the held peaks are updated, so they store capped values too. Clearing one
  // of the three leaves the maximum in the others.
  if (p->ceiling != 0.0f) peak = dsp_min(p->ceiling, peak);
  p->lastpeak = peak;
  for (int k = 0; k < 3; ++k) p->held[k] = dsp_max(p->held[k], peak);
  return peak;
}

// ---- One-pole filters -------------------------------------------------------------------------------

void FilterinitializeFloat(t_filter *f, float c, t_int32 order) {
  f->c1 = c;
  f->order = order;
  for (int k = 0; k < 6; ++k) f->s[k] = 0.0f;
  for (int k = 0; k < 3; ++k) f->gain[k] = 1.0f;
  f->dry = 0.0f;
}

// The order field is not consulted: three stages run whatever it says. With both gains at 1 the
// two outputs add up to the input again, apart from rounding.
void Filter_SORBANE_BAND_34_CROSSOVER_FLOAT(t_filter *f, const float *in, float *low, float *high,
                                            t_atom_long n) {
  const float c = f->c1, glow = f->gain[0], ghigh = f->gain[2];
  float s1 = f->s[0], s2 = f->s[1], s3 = f->s[2];
  for (t_atom_long i = 0; i < n; ++i) {
    const float x = in[i];
    s1 += (x - s1) * c;
    s2 += (s1 - s2) * c;
    s3 += (s2 - s3) * c;
    low[i] = glow * s3;
    high[i] = ghigh * (x - s3);
  }
  f->s[0] = s1;
  f->s[1] = s2;
  f->s[2] = s3;
}

void FilterOverlapFloat(t_filter *f, const float *in, float *out, t_atom_long n) {
  const t_int32 order = f->order;
  // Each stage takes two of the six states, hence the limit of 3. Outside the range the output
  // vector is left unwritten.
  if (order < 1 || order > 3) return;
  const float c1 = f->c1, c2 = f->c2, g = f->gain[0];
  // A coefficient of 0 would freeze its states at their last values and add them to the signal as
  // a constant offset, so they are cleared first.
  if (c1 == 0.0f) f->s[0] = f->s[2] = f->s[4] = 0.0f;
  if (c2 == 0.0f) f->s[1] = f->s[3] = f->s[5] = 0.0f;
  float s[6];
  memcpy(s, f->s, sizeof s);
  for (t_atom_long i = 0; i < n; ++i) {
    float u = in[i];
    for (t_int32 k = 0; k < order; ++k) {
      // Stage k keeps its c1 low-pass in s[2k] and its c2 low-pass in s[2k + 1]. With c1 below c2,
      // a steady input and very fast changes pass nearly whole, while the range between the two
      // cutoffs is reduced.
      float *a = &s[2 * k], *b = &s[2 * k + 1];
      *a += (u - *a) * c1;
      *b += (u - *b) * c2;
      u = (u - *b) + *a;
    }
    out[i] = u * g;
  }
  memcpy(f->s, s, sizeof s);
}

void FilterHighPassDryMixFloat(t_filter *f, const float *in, float *out, t_atom_long n) {
  const t_int32 order = f->order;
  if (order < 1 || order > 5) return;
  const float c = f->c1, dry = f->dry;
  float s[5];
  memcpy(s, f->s, sizeof s);
  for (t_atom_long i = 0; i < n; ++i) {
    const float x = in[i];
    float u = x;
    for (t_int32 k = 0; k < order; ++k) {
      s[k] += (u - s[k]) * c;
      // Subtracting the low-pass leaves the high part, which feeds the next stage. A steady input
      // ends up at 0 here, so what remains of it in the output is the dry share.
      u -= s[k];
    }
    out[i] = u + x * dry;
  }
  memcpy(f->s, s, sizeof s);
}

// ---- Delay line ---------------------------------------------------------------------------------------

t_yol_err DelayCreateFloat(t_delayline *d, t_int32 size) {
  d->buf = dyncomp_alloc((size_t)size * sizeof(float));
  d->size = d->buf ? size : 0;
  // The mask replaces a modulo for wrapping, which is why the size must be a power of two: 512
  // gives 511.
  d->mask = d->buf ? size - 1 : 0;
  d->write = 0;
  // A delay has to be set before the first run, because -1 does not count as off.
  d->delay = -1;
  d->clear = 1;
  return d->buf ? YOL_ERR_NONE : YOL_ERR_OUT_OF_MEM;
}

void DelayInitializeFloat(t_delayline *d, t_int32 delay) {
  if (delay < d->size && delay != d->delay) d->delay = delay;
}

void DelayexecuteFloat(t_delayline *d, float *v, t_atom_long n) {
  // Nothing is stored while the delay is 0, so a line switched back on first plays what the buffer
  // held before. A pending clear also waits until the delay is other than 0.
  if (d->delay == 0 || !d->buf) return;
  if (d->clear) {
    memset(d->buf, 0, (size_t)d->size * sizeof(float));
    d->write = 0;
    d->clear = 0;
  }
  const t_int32 mask = d->mask;
  // Adding the size first keeps the index from going negative: with size 512, write 2 and delay
  // 10, reading starts at 504.
  t_int32 w = d->write, r = (w + d->size - d->delay) & mask;
  float *buf = d->buf;
  for (t_atom_long i = 0; i < n; ++i) {
    buf[w] = v[i];
    v[i] = buf[r];
    w = (w + 1) & mask;
    r = (r + 1) & mask;
  }
  d->write = w;
}

void DelayDestroyFloat(t_delayline *d) {
  dyncomp_free(d->buf);
  d->buf = NULL;
  d->size = d->mask = 0;
}

// ---- Look-ahead limiter -------------------------------------------------------------------------------

void NatlinitializeFloat(t_natl *l, t_int32 mode, float release, float ceiling) {
  // Any other mode leaves the three settings as they were. In both modes the hold is two steps
  // longer than the look-ahead, so the lowered target lasts until its peak has left the delay.
  if (mode == 1) {
    l->holdlen = 11;
    l->attack = 0.25f;
    l->lookahead = 9;
  } else if (mode == 2) {
    l->holdlen = 41;
    l->attack = 0.125f;
    l->lookahead = 39;
  }
  l->target = l->fast = l->slow = l->smallest = 1.0f;
  l->release = release;
  l->ceiling = ceiling;
  memset(l->buf, 0, sizeof l->buf);
}

void NatlSetThresholdFloat(t_natl *l, float ceiling) { l->ceiling = ceiling; }

void NatlexecuteFloat_imd_red_SeparateOut(t_natl *l, const float *in, float *out, t_atom_long n) {
  const t_int32 d = l->lookahead;
  const float c = l->ceiling, release = l->release, attack = l->attack;
  // A target of 0 would stay 0 under the release multiplier, so it restarts at 1; likewise a
  // smallest gain of 0 begins a new minimum.
  float target = l->target > 0.0f ? l->target : 1.0f;
  float smallest = l->smallest != 0.0f ? l->smallest : 1.0f;
  float fast = l->fast, slow = l->slow;
  t_int32 hold = l->hold;
  for (t_atom_long j = 0; j < n; ++j) {
    if (hold > 0)
      --hold;
    else if (target < 1.0f)
      target = dsp_min(1.0f, target * release);
    fast += (target - fast) * attack;
    slow += (fast - slow) * 0.0009765625f;
    // The fast gain rules while the level is being pulled down; once it recovers above the slow
    // gain, the slow one holds the output back.
    const float g = dsp_min(slow, fast);
    // Reading in[j - d] after out[j - d] was written is the reason the two vectors must differ.
    const float x = j < d ? l->buf[j] : in[j - d];
    // The clip catches what the smoothing has not reached. In mode 1 the fast gain gets 9 steps
    // before a peak comes out, leaving 0.75^9, about 7.5 percent, of the way to the target.
    out[j] = dsp_min(c, dsp_max(-c, g * x));
    smallest = dsp_min(smallest, g);
    const float v = in[j], tv = target * v;
    // A peak the current target already covers neither changes it nor renews the hold. With
    // ceiling 0.5 and target 0.5, a sample of 0.8 passes the test, while 2.0 lowers the target to
    // 0.25.
    if (tv > c || tv < -c) {
      target = dsp_min(1.0f, c / fabsf(v));
      hold = l->holdlen;
    }
  }
  // The look-ahead buffer keeps the last d input samples.
  if (n >= d) {
    memcpy(l->buf, in + n - d, (size_t)d * sizeof(float));
  } else {
    // The ranges overlap, hence memmove. With d = 9 and n = 4, five old samples move to the front
    // and the four new ones follow.
    memmove(l->buf, l->buf + n, (size_t)(d - n) * sizeof(float));
    memcpy(l->buf + d - n, in, (size_t)n * sizeof(float));
  }
  l->target = target;
  l->hold = hold;
  l->fast = fast;
  l->slow = slow;
  l->smallest = smallest;
}

// ---- Mixer ------------------------------------------------------------------------------------------------

void Mixerinitialize_2_to_1_float(t_mixer2 *m, float gain1, float gain2) {
  m->gain1 = gain1;
  m->gain2 = gain2;
}

void Mixerexecute_2_to_1_float(const t_mixer2 *m, const float *in1, const float *in2, float *out,
                               t_atom_long n) {
  const float g1 = m->gain1, g2 = m->gain2;
  for (t_atom_long i = 0; i < n; ++i) out[i] = g1 * in1[i] + g2 * in2[i];
}

// ---- Memory
// -------------------------------------------------------------------------------------------------

static t_atom_long s_failafter = -1;

void dyncomp_failallocation(t_atom_long after) { s_failafter = after; }

void *dyncomp_alloc(size_t bytes) {
  // The counter goes down with each allocation: 2 lets two succeed, fails the third and ends at
  // -1, which switches the failure off again.
  if (s_failafter >= 0 && s_failafter-- == 0) return NULL;
  // Cache-line aligned, so that the loops over the vectors start on whole lines.
  const size_t rounded = (bytes + 63) & ~(size_t)63;
  // The size is rounded up to a multiple of 64 as aligned_alloc asks, and a request for 0 bytes
  // still gets 64, so NULL means failure.
  void *p = aligned_alloc(64, rounded ? rounded : 64);
  if (p) memset(p, 0, rounded ? rounded : 64);
  return p;
}

void dyncomp_free(void *p) { free(p); }
