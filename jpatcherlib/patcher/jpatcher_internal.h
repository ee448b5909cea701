// What the patcher's own files share: the class-wide state, the least forms of the services the
// patcher borrows from the application shell, and the steps of the constructor that other parts
// of the model provide.
#ifndef YOL_JPATCHER_INTERNAL_H
#define YOL_JPATCHER_INTERNAL_H

#include "yol/ext_defaults.h"
#include "yol/jpatcher.h"

YOL_BEGIN_C

// ---- Class-wide state --------------------------------------------------------------------------------
extern t_class *g_jpatcher_class;
extern t_hashtab *g_jpatcher_idtable;    // patcher id -> patcher (197 slots)
extern t_hashtab *g_jpatcher_nametable;  // "__pattr_marker_tab"
extern t_jrgba g_jpatcher_boguscolor;

// Makes current again ("#P" and "#B") what the patcher saved when it was made (or what a patcher
// freed since handed on to it).
void jpatcher_restorecurrent(t_jpatcher *x);
// A box being freed: no patcher gives it back as the box being made ("#B"), nor does "#B" stay bound
// to it.
void jpatcher_forgetsavedbox(t_object *box);
// The least pop: restores "#P" and "#B", shows when asked, clears importing, resets the old font,
// queues the patcher for "loadbang" when the load-time queue exists and makes it the newest object.
void *jpatcher_pop_least(t_jpatcher *x, t_atom_long show);
// Resets the old-format font record.
void jpatcher_oldfont_reset(t_jpatcher *x);

// ---- Borrowed services -----------------------------------------------------------------------------------
// The live patcher count and record bytes (the debug values "jpatcher_instances" and
// "jpatcher_bytecount").
void jpatcher_debug_count(t_atom_long delta);
t_atom_long jpatcher_debug_instances(void);

YOL_END_C

// Frees what the pointer holds with the given call, if anything, and clears the pointer.
template <class T, class Free>
inline void release(T *&p, Free free_fn) {
  if (p) free_fn(p);
  p = nullptr;
}

#endif
