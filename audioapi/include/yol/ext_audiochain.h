// Signal chains of the audio API framework, for hosts (the test and benchmark host, an audio
// device's engine); signal objects never call these.
//
// A host builds a chain on the main thread: dspchain_begin, then for each object dspchain_addobject
// and a call of the object's "dsp" method (whose dsp_add calls land in the chain), then
// dspchain_end. The audio thread then calls dspchain_run once per vector. A chain is never rebuilt
// or freed while it runs. Freeing one of its objects (z_dsp_free) disables the chain: its runs do
// nothing from then on, until it is built again.
#ifndef YOL_EXT_AUDIOCHAIN_H
#define YOL_EXT_AUDIOCHAIN_H

#include "yol/ext_audio.h"

YOL_BEGIN_C

typedef struct _dspchain t_dspchain;

// A new, empty chain (null without memory).
t_dspchain *dspchain_new(void);
void dspchain_free(t_dspchain *c);

// Empties the chain and makes it the one that dsp_add appends to. -1 while another chain is being
// built.
t_yol_err dspchain_begin(t_dspchain *c);
// The object whose "dsp" method runs next belongs to the chain. -4 without memory, -1 when c is
// not being built.
t_yol_err dspchain_addobject(t_dspchain *c, t_sigobject *x);
// Ends the build. 0; -4 when something could not be stored (the chain is then left empty); -1 when
// c was not being built.
t_yol_err dspchain_end(t_dspchain *c);

// Runs every routine of the chain once, in the order they were added, with denormal numbers
// flushed to zero. 0; -1 when the chain is disabled (an object freed, a routine that did not
// return the position past its words) or being built.
t_yol_err dspchain_run(t_dspchain *c);
// The number of routines in the chain.
t_atom_long dspchain_length(const t_dspchain *c);

YOL_END_C

#endif
