// The compressor object "lmq.comp~": a stereo noise gate, automatic gain control in one band or two
// coupled bands, side-chain filter, detector delay and look-ahead limiter, with six meters.
//
// The record is shared by three threads without a lock on the audio side: parameter messages
// (main thread or scheduler), the meter clock and queue element, and the perform routine on the
// audio thread. The handlers store the parameters, compute a complete coefficient set and publish
// it in one step (three sets: the one the handlers fill, the one published, the one the audio
// thread reads); the perform routine takes the newest set at the start of a block and applies it
// there, together with what touches processing state (release table, delays, limiter set-up). The
// meter levels are shared as 32-bit words.
#ifndef DYNCOMP_LMQCOMP_H
#define DYNCOMP_LMQCOMP_H

#include <pthread.h>

#include "dsp/dynamics.h"
#include "yol/ext_audio.h"
#include "yol/ext_qelem.h"
#include "yol/ext_sched.h"

// Fields shared between threads. The plug-in's C code reaches them atomically; the tests, written
// in C++, read them as the plain 32-bit words they are (the layout is the same) once the threads
// that write them have stopped.
#ifdef __cplusplus
#define LMQ_SHARED(T) T
#else
#include <stdatomic.h>
#define LMQ_SHARED(T) _Atomic(T)
#endif

YOL_BEGIN_C

#define LMQ_OBJECT_NAME "Tavrix Compressor and Gate"

// The parameters, in parameter order (fields, settings output, presets, handlers).
enum e_lmqparam {
  LMQ_BYPASS,
  LMQ_NGENABLED,
  LMQ_NGTHRESHOLD,
  LMQ_LIMENABLED,
  LMQ_LIMMODE,
  LMQ_AGCENABLED,
  LMQ_DUALBANDENABLED,
  LMQ_SIDECHAINFILTERENABLED,
  LMQ_GATINGLEVEL,
  LMQ_FREEZELEVEL,
  LMQ_AGCTHRESHOLD,
  LMQ_RANGE,
  LMQ_RATIO,
  LMQ_ATTACK,
  LMQ_RELEASE,
  LMQ_PROGRESSIVERELEASE,
  LMQ_DELAY,
  LMQ_SMOOTHGAIN,
  LMQ_CHANNELCOUPLING,
  LMQ_NPARAMS
};

enum {
  LMQ_BUFSIZE = 1024,     // samples of a working buffer: the largest vector processed
  LMQ_MINVECTOR = 40,     // the smallest vector processed
  LMQ_DELAYSIZE = 16384,  // samples of a detector delay line
  LMQ_METERS = 6,
  LMQ_PARAMLIST = 7  // atoms of a parameter list
};

// One parameter's descriptor.
typedef struct _lmqparam {
  t_int32 flag;      // the list's first element
  const char *name;  // also the message selector
  t_int32 minimum, maximum;
  const char *unit;            // the list's last element
  t_int32 display;             // display code
  t_atom list[LMQ_PARAMLIST];  // flag, name, value, minimum, maximum, display value, unit
} t_lmqparam;

// A complete coefficient set, computed from the parameters by the handlers.
typedef struct _lmqcoeffs {
  float attack1, release, attack2;
  float threshold1, threshold2;
  float maxGain;
  float ratio;  // for AGC_MatrixFloat_setratio: -1 for the infinite ratio
  t_int32 progressiveRelease;
  float ngThresholdDb;
  float gatingLevelLin, freezeLevelLin;
  t_int32 delay;
  float smoothing;
  t_int32 agcOn, ngOn, dualBandOn, sidechainOn, coupling;
  t_int32 limMode;    // 1 or 2, for a full limiter set-up
  float limRelease;   // release multiplier of that set-up
  t_uint32 limSetup;  // the number of full set-ups asked for: a new number re-initialises the limiters
} t_lmqcoeffs;

enum { LMQ_FRESH = 4 };  // set in `published` while the published set has not been taken

typedef struct _lmqcomp {
  t_sigobject ob;
  void *paramOutlet;              // parameter lists and the markers 2 and 3
  void *meterOutlet;              // meter lists
  LMQ_SHARED(t_int32) meterRate;  // milliseconds, 1 ... 1000
  t_clock *meterClock;
  t_qelem *meterQelem;
  LMQ_SHARED(float) meterLevels[LMQ_METERS];  // 0 ... 255, written at the end of every processed block
  LMQ_SHARED(t_int32) value[LMQ_NPARAMS];     // the parameters
  float *mainBuf[2], *highBuf[2], *lowBuf[2], *detBuf[2], *lowDetBuf[2];
  t_mixer2 mixer;
  t_filter crossover[2];
  t_filter overlapFilter[2];
  t_filter sidechainFilter[2];
  t_delayline detDelay[2], lowDetDelay[2];
  t_agcmatrix agc;
  t_noisegate noiseGate[2];
  t_peakhold peak;
  t_natl limiter[2];
  // Taken from the coefficient set the audio thread uses.
  float gatingLevelLin, freezeLevelLin;
  t_int32 agcOn, ngOn, dualBandOn, sidechainOn, coupling;
  t_lmqparam params[LMQ_NPARAMS];
  // The hand-over of coefficient sets.
  t_lmqcoeffs coeffs[3];
  LMQ_SHARED(t_int32) published;  // the published set's index, with LMQ_FRESH until it is taken
  t_int32 writing;                // the set the handlers fill (under writeLock)
  t_int32 reading;                // the set the audio thread uses
  t_uint32 limSetups;             // full limiter set-ups asked for (under writeLock)
  t_uint32 limApplied;            // the set-up the limiters have had (audio thread)
  pthread_mutex_t writeLock;      // between handlers on different threads; never on the audio thread
} t_lmqcomp;

// ---- The processing chain (chain.c) --------------------------------------------------------------

// Computes the coefficient set from the parameters and publishes it; `full` also asks for the
// limiters' set-up.
void UpdateParams(t_lmqcomp *x, int full);
// Takes the newest published set, if there is one, and applies it (audio thread, or before the
// object joins a chain).
void lmq_takecoefficients(t_lmqcomp *x);
// The "dsp" method.
void Tavrix_DSP(t_lmqcomp *x, t_signal **sp, short *count);
// One block.
void Process_DeInterleaved(t_lmqcomp *x, const float *inl, const float *inr, float *outl, float *outr,
                           t_atom_long n);

// ---- The object (lmqcomp.c) ------------------------------------------------------------------------

// A parameter message: clips, stores, sends the list and updates the coefficients.
void lmq_setparam(t_lmqcomp *x, t_int32 index, t_atom_long v);
// The parameter list of one parameter, and the marker lists.
void SendParamOut(t_lmqcomp *x, t_int32 index);
void lmq_sendmarker(t_lmqcomp *x, t_atom_long marker);

YOL_END_C

#endif
