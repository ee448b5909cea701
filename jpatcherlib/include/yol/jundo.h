// The undo stack of one patcher: named groups of recorded messages that, executed against the
// owner (the patcher's editing controller), take an edit back or bring it back.
//
//   t_jundo *u = jundo_new(controller);
//   t_jundo_commandgroup *g = jundo_commandgroup_new("Move");
//   jundo_commandgroup_push(g, (t_object *)jundo_command_new(nullptr, gensym("setrect"), n, atoms));
//   jundo_pushcommand(u, 0, g);  // a new step (clears the redo side)
//   jundo_undo(u);                // runs the step; what the edits record becomes the redo step
#ifndef YOL_JUNDO_H
#define YOL_JUNDO_H

#include "yol/ext_dictionary.h"
#include "yol/ext_linklist.h"

YOL_BEGIN_C

typedef struct _jundo_command {
  t_object c_ob;
  char *c_name;         // optional label, owned
  t_symbol *c_message;  // sent to the owner on execution
  t_int32 c_count;
  t_atom *c_argv;       // owned, with every object its atoms hold
} t_jundo_command;

typedef struct _jundo_commandgroup {
  t_object g_ob;
  char *g_name;        // the undo name shown to the user, owned
  t_linklist *g_items; // commands and nested groups, owned
} t_jundo_commandgroup;

typedef struct _jundo {
  t_object u_ob;
  t_object *u_owner;  // the editing controller
  t_jundo_commandgroup *u_undostack;  // newest step at index 0
  t_jundo_commandgroup *u_redostack;
  t_int32 u_context;     // 1 while an undo runs
  t_int32 u_insideredo;
  t_int32 u_insideundo;
} t_jundo;

void jundo_initclass(void);

t_jundo_command *jundo_command_new(const char *name, t_symbol *message, t_atom_long count, const t_atom *atoms);
const char *jundo_command_getname(t_jundo_command *x);
t_symbol *jundo_command_getmessage(t_jundo_command *x);
// The command's own atoms (a caller may change the recorded values in place). -1 for a null argument.
t_yol_err jundo_command_getargs(t_jundo_command *x, t_atom_long *count, t_atom **atoms);
void *jundo_command_execute(t_jundo_command *x, t_object *owner);

t_jundo_commandgroup *jundo_commandgroup_new(const char *name);
const char *jundo_commandgroup_getname(t_jundo_commandgroup *x);
t_yol_err jundo_commandgroup_push(t_jundo_commandgroup *x, t_object *item);    // at index 0
t_yol_err jundo_commandgroup_append(t_jundo_commandgroup *x, t_object *item);  // at the end
t_yol_err jundo_commandgroup_pop(t_jundo_commandgroup *x, t_object **item);    // index 0; -1 when empty
t_atom_long jundo_commandgroup_getsize(t_jundo_commandgroup *x);
t_atom_long jundo_commandgroup_numcommands(t_jundo_commandgroup *x);
t_yol_err jundo_commandgroup_getindex(t_jundo_commandgroup *x, t_atom_long index, t_object **item);
// The first recorded item (the last index) when it is a command with that message: its atoms.
t_yol_err jundo_commandgroup_getargsiftopmatches(t_jundo_commandgroup *x, t_symbol *message, t_atom_long *count,
                                                 t_atom **atoms);
void *jundo_commandgroup_execute(t_jundo_commandgroup *x, t_object *owner);

t_jundo *jundo_new(t_object *owner);
t_jundo_commandgroup *jundo_getundostack(t_jundo *x, t_atom_long context);  // 0 undo, 1 redo
t_atom_long jundo_getcurrentcontext(t_jundo *x);
t_atom_long jundo_insideundo(t_jundo *x);
t_atom_long jundo_insideredo(t_jundo *x);
t_yol_err jundo_pushcommand(t_jundo *x, t_atom_long context, t_jundo_commandgroup *group);
t_yol_err jundo_popcommand(t_jundo *x, t_atom_long context, t_jundo_commandgroup **group);
t_yol_err jundo_undo(t_jundo *x);
t_yol_err jundo_redo(t_jundo *x);
t_atom_long jundo_canundo(t_jundo *x);
t_atom_long jundo_canredo(t_jundo *x);
const char *jundo_topname(t_jundo *x, t_atom_long context);
t_yol_err jundo_appendtodictionary(t_jundo *x, t_dictionary *d);

YOL_END_C

#endif
