// The audio API framework YolAudioAPI: what a signal object uses to join an audio chain.
//
// A signal object's record begins with the signal-object header below (the kernel object header,
// then the framework's own fields). Its class gets the framework's "signal" method and a "dsp"
// method of its own, which the host calls each time it builds the chain:
//
//   typedef struct _gain { t_sigobject ob; float g; } t_gain;
//
//   static t_ptr_int *gain_perform(t_ptr_int *w) {   // w: the words given to dsp_add
//     const float *in = (const float *)w[0];
//     float *out = (float *)w[1];
//     t_atom_long n = (t_atom_long)w[2];
//     t_gain *x = (t_gain *)w[3];
//     for (t_atom_long i = 0; i < n; ++i) out[i] = x->g * in[i];
//     return w + 4;                                   // the position past its words
//   }
//   static void gain_dsp(t_gain *x, t_signal **sp, short *count) {
//     dsp_add(gain_perform, 4, sp[0]->s_vec, sp[1]->s_vec, (t_ptr_int)sp[0]->s_n, x);
//   }
//   ... in the constructor: z_dsp_setup(&x->ob, 1); outlet_new(x, "signal");
//   ... in the free function: z_dsp_free(&x->ob);
//   ... in main, after the class's messages: addmess((method)gain_dsp, "dsp", A_CANT, 0);
//       z_add_signalmethod();
//
// The "dsp" method gets one signal record per signal inlet, then one per signal outlet, left to
// right, and a count per record (1: something is connected). Perform routines run on the audio
// thread, one vector at a time; they must not allocate, lock or post.
#ifndef YOL_EXT_AUDIO_H
#define YOL_EXT_AUDIO_H

#include "yol/ext_mess.h"

YOL_BEGIN_C

// One signal of the chain: its vector size and its samples (32-bit floats, full scale 1.0).
typedef struct _signal {
  t_atom_long s_n;
  float *s_vec;
} t_signal;

// A perform routine: gets the first of the words given to dsp_add and returns the position just
// past them.
typedef t_ptr_int *(*t_perfroutine)(t_ptr_int *w);

// Option bits of the header's option word.
enum {
  SIGOBJECT_NOINPLACE = 1  // the object's input and output vectors must not be the same memory
};

// The signal-object header. z_dsp_setup fills it; the object may then set so_options.
typedef struct _sigobject {
  t_object so_obj;          // the kernel object header
  t_atom_long so_inletnum;  // the signal inlet delivering a message just now (0: the leftmost)
  void **so_inlets;         // the inlets beyond the leftmost, left to right (so_nsignals - 1)
  t_atom_long so_nsignals;  // signal inlets, the leftmost included
  short so_options;         // SIGOBJECT_ bits
  short so_state;           // the framework's own (set up, freed)
} t_sigobject;

// Gives the object nsignals signal inlets: its own leftmost input and nsignals - 1 inlets, each of
// which passes every message on to the object (so_inletnum tells which one delivers). Returns 0,
// or -4 when the inlets could not be made (the object then has only its leftmost input).
t_yol_err z_dsp_setup(t_sigobject *x, short nsignals);
// Takes the object out of every chain that holds it and frees its inlets. Call it first in the
// object's free function; an object never set up is left alone.
void z_dsp_free(t_sigobject *x);
// Adds the framework's "signal" method to the class being set up, which marks its objects as signal
// objects (it answers the number of signal inlets).
void z_add_signalmethod(void);
// Appends a perform routine and its n words (pointer-sized: vectors, counts, the object) to the
// chain being built. Only inside a "dsp" method; elsewhere it posts an error and adds nothing.
void dsp_add(t_perfroutine f, int n, ...);

YOL_END_C

#endif
