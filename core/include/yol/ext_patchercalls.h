// Calls about patchers that work through class names and messages only: kind tests, the walk over
// every open patcher, an object's subpatchers, and the patcher constructor of older patcher text.
#ifndef YOL_EXT_PATCHERCALLS_H
#define YOL_EXT_PATCHERCALLS_H

#include "yol/ext_prefix.h"

YOL_BEGIN_C

t_atom_long ispatcher(t_object *x);   // class "jpatcher"
t_atom_long isnewex(t_object *x);     // class "newobj" (an object box)
t_atom_long isbpatcher(t_object *x);  // class "bpatcher"
void helpstring(void *x, ...);        // does nothing; kept for old plug-ins

// The object's next subpatcher (its "subpatcher" method), or null; *index advances after each call
// that finds the method.
void *object_subpatcher(t_object *x, t_atom_long *index, void *arg);

// Calls fn(patcher, arg) once for every patcher of every open window: each top-level patcher and
// its subpatchers. Answers 0.
typedef t_atom_long (*t_patcher_eachfn)(t_object *patcher, void *arg);
t_atom_long patcher_eachdo(t_patcher_eachfn fn, void *arg);

// The patcher an older-format patcher header "#N vpatcher" makes: the one bound to "#PO" (which is
// unbound), else a new "jpatcher" with the window's rectangle.
void *vpatcher_new(t_atom_long left, t_atom_long top, t_atom_long right, t_atom_long bottom, t_atom_long unused);

// Kernel start-up: the object maker's "vpatcher" constructor.
void patchercalls_init(void);

YOL_END_C

#endif
