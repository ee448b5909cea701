// The old one-level undo record: its owner stores the name of its last undoable action and a
// function that undoes it; performing the record turns it into the redo of the same action, and
// back. The record also gives the text of the owner's menu item.
//
//   t_undo *u = undo_new(owner);
//   undo_set(u, "Typing", my_undofn);       // my_undofn(owner, u, 0)
//   undo_setitem(u, text, 0);               // "Undo Typing"
//   undo_undo(u);                           // codes 0 (fresh), 1 (u), 3 (fresh), 2 (u)
//   undo_setitem(u, text, 1);               // "Redo Typing"
//   freeobject(&u->u_ob);                   // my_undofn(owner, u, 4)
//
// Main thread.
#ifndef YOL_EXT_OLDUNDO_H
#define YOL_EXT_OLDUNDO_H

#include "yol/ext_mess.h"

YOL_BEGIN_C

enum {
  UNDO_NAME_CHARS = 40,  // the name's bytes, its terminator included: at most 39 characters
  UNDO_ITEM_CHARS = 45,  // "Undo " or "Redo " and the name, terminated
  UNDO_CODE_SET = 0,     // the record now describes an action (also: the fresh record, first)
  UNDO_CODE_OLD = 1,     // on the record being performed, second
  UNDO_CODE_FRESH = 3,   // on the fresh record, third
  UNDO_CODE_DONE = 2,    // on the record being performed, fourth
  UNDO_CODE_CLEAR = 4    // the record is cleared or freed
};

struct _undo;
typedef t_int32 (*t_undofn)(t_object *owner, struct _undo *record, t_int32 code);

typedef struct _undo {
  t_object u_ob;
  char u_name[UNDO_NAME_CHARS];
  t_undofn u_fn;  // null: nothing to undo
  t_object *u_owner;
  t_int16 u_state;     // 0: performing undoes; nonzero: performing redoes
  t_int32 u_data[8];   // the undo function's
  t_int32 u_extra[4];  // the second is carried into the record that replaces this one
} t_undo;

t_undo *undo_new(t_object *owner);
// Clears a held function first, stores the function and the name (null: empty; cut to 39
// characters) with state 0, and answers the function's answer to code 0 (0 for a null function).
t_int32 undo_set(t_undo *x, const char *name, t_undofn fn);
void undo_clear(t_undo *x);
void undo_undo(t_undo *x);
void undo_free(t_undo *x);
// Writes "Undo <name>" (flag 0, state 0) or "Redo <name>" (flag nonzero, state nonzero) into item,
// which holds UNDO_ITEM_CHARS bytes; otherwise item is left as it is.
void undo_setitem(t_undo *x, char *item, t_atom_long flag);
// An undo function that does nothing.
t_int32 noundo(t_object *owner, t_undo *record, t_int32 code);

YOL_END_C

#endif
