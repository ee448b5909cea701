// Kernel-private set-up of the small data classes: "atomarray", "string" and "quickmap".
#ifndef YOL_DATACLASSES_INTERNAL_H
#define YOL_DATACLASSES_INTERNAL_H

#include "yol/ext_mess.h"

YOL_BEGIN_C

// Each makes its class once and registers it in "nobox"; later calls do nothing. The object-
// extension start-up calls them (after the class namespaces and the hash table exist); the
// constructors call them too, so the first instance may come first. string_init also installs the
// string calls of the atom utilities (atom_setstringcalls).
void atomarray_init(void);
void string_init(void);
void quickmap_init(void);

extern t_class *g_atomarray_class;
extern t_class *g_string_class;
extern t_class *g_quickmap_class;

YOL_END_C

#endif
