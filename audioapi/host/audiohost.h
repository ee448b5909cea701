// A host for tests and benchmarks: runs signal objects of the audio API framework headless, on
// buffers of its own, one vector at a time on the calling thread (which is then the audio thread).
//
//   t_audiohost *h = audiohost_new(64, 2);       // vector size, channels
//   audiohost_build(h, &comp, 1);                // calls the object's "dsp"
//   audiohost_process(h, in, out, frames);       // in[c], out[c]: frames samples each
//   audiohost_free(h);
//
// The objects run in series: the first gets the host's inputs, each further one the outputs of
// the one before, and the last one's outputs are the host's. Each object's "dsp" gets `channels`
// input records, then `channels` output records.
#ifndef YOL_AUDIOHOST_H
#define YOL_AUDIOHOST_H

#include "yol/ext_audiochain.h"

YOL_BEGIN_C

typedef struct _audiohost t_audiohost;

// A host of the vector size and channel count (both at least 1); null otherwise or without memory.
t_audiohost *audiohost_new(t_atom_long vectorsize, t_atom_long channels);
void audiohost_free(t_audiohost *h);

// Builds the chain of the objects (main thread). 0; -2 when an object is no signal object (it
// lacks the framework's "signal" method or a "dsp" method; posted), -4 without memory, -1 when
// another chain is being built. On failure the host runs nothing.
t_yol_err audiohost_build(t_audiohost *h, t_object **objects, t_atom_long count);

// The host's input and output vectors of a channel (vector size samples).
float *audiohost_input(t_audiohost *h, t_atom_long channel);
const float *audiohost_output(const t_audiohost *h, t_atom_long channel);

// Runs the chain once over the input vectors. The chain's answer (0, or -1 when it runs nothing).
t_yol_err audiohost_tick(t_audiohost *h);
// Runs whole vectors over frames samples of in[c] into out[c] (for c below the channel count); the
// last partial vector is padded with zeros and only its frames are written. 0, or the first
// failing tick's answer.
t_yol_err audiohost_process(t_audiohost *h, const float *const *in, float *const *out, t_atom_long frames);

// Set-up for tests and benchmarks: binds the API framework of the program bundle (the first time)
// and loads the plug-in bundle `name`.ylo from the folder, as the program loads its start-up
// plug-ins; its class is `name`. 0, or nonzero when the folder or the bundle could not be had.
t_yol_err audiohost_loadplugin(const char *appbundle, const char *folder, const char *name);

YOL_END_C

#endif
