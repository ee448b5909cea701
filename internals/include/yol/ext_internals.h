// The built-in object classes: set-up of every class and of the object maker's name table.
#ifndef YOL_EXT_INTERNALS_H
#define YOL_EXT_INTERNALS_H

#include "yol/ext_prefix.h"

YOL_BEGIN_C

// Installs every built-in class (once; safe to call again). After kernel_init_base.
void internals_init(void);

// Each group of classes installs its own (called by internals_init).
void buses_init(void);     // named message buses
void operators_init(void); // arithmetic, comparison and logic operators
void numbers_init(void);   // number storage, accumulation and chance
void routing_init(void);   // routing and selection
void lists_init(void);     // ordering and lists
void print_init(void);     // the console printer
void control_init(void);   // patcher control: thispatcher, pcontrol, pvar
void miditools_init(void); // MIDI byte parser and formatter, note filters, seq and follow

// Classes the start-up installs at steps of their own, each once.
void key_initclass(void);      // key: every key press
void keyup_initclass(void);    // keyup: every key release
void menubar_initclass(void);  // menubar: a patch's own menu bar

YOL_END_C

#endif
