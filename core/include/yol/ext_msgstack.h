// The message stack and the message debugger. While tracing is on, every send through an outlet
// records a node on the sending thread's stack (kernel objects of the classes "msg_stack" and
// "msg_stack_node", which the debugger window reads through their methods and attributes); at a
// connection set to break, or at every delivery while stepping, the send pauses in the trace loop
// until a debugger operation lets it go on.
#ifndef YOL_EXT_MSGSTACK_H
#define YOL_EXT_MSGSTACK_H

#include "yol/ext_prefix.h"

YOL_BEGIN_C

typedef struct _msg_stack t_msg_stack;
typedef struct _msg_stack_node t_msg_stack_node;

enum { MSG_STACK_MAXATOMS = 256 };  // atoms a node keeps of its message

void msg_stack_init(void);
t_msg_stack *msg_stack_current(void);  // the calling thread's stack, made on first use
t_msg_stack_node *msg_stack_push(t_msg_stack *x, t_object *receiver, t_symbol *s, t_atom_long argc, t_atom *argv);
void msg_stack_pop(t_msg_stack *x);
void msg_stack_obliterate(t_msg_stack *x);
t_msg_stack_node *msg_stack_top(t_msg_stack *x);
t_atom_long msg_stack_objectcount(void);  // nodes on the calling thread's stack
t_atom_long msg_stack_contains_object(t_object *x);

void trace_enable(t_atom_long on);
void msg_debug_step(void);
void msg_debug_continue(void);
void msg_debug_autocontinue(void);
void msg_debug_abort(void);
void msg_debug_pause(void);
t_atom_long msg_debug_canstep(void);
t_atom_long msg_debug_canpause(void);

YOL_END_C

#endif
