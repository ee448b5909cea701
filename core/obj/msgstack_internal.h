// Kernel-private side of the message stack: the records, the outlet hooks and the application's
// part in the debugger (menus, watchpoint drawing, quitting), which later layers install.
#ifndef YOL_MSGSTACK_INTERNAL_H
#define YOL_MSGSTACK_INTERNAL_H

#include "obj/outlet_internal.h"
#include "yol/ext_msgstack.h"
#include "yol/ext_systhread.h"

YOL_BEGIN_C

struct _msg_stack {
  t_object ob;
  t_systhread thread;
  t_atom_long clients;
  t_msg_stack_node *bottom;
  t_msg_stack_node *top;
  t_ptr_int stats[3];
  t_systhread_mutex mutex;
};

struct _msg_stack_node {
  t_object ob;
  t_msg_stack_node *below;
  t_msg_stack_node *above;
  t_symbol *sel;
  t_atom_long argc;
  t_atom *argv;
  t_object *src;
  t_object *dst;
  t_atom_long outlet;  // the sending outlet's position among its owner's outlets
  t_ptr_int words[2];
  t_atom_long watchpoint;
};

// The outlet sends' hooks.
void message_debug_push_outlet(void *stack, t_outlet *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void message_debug_outlet_target(void *stack, t_outlet *x, t_dll *connection);
void message_debug_pop_outlet(void *stack, t_outlet *x);
void message_debug_abort_pop_check(void *stack, t_outlet *x);
void msg_stack_traceloop(t_msg_stack *x);

typedef struct _msgstack_apphooks {
  t_atom_long (*quitting)(void);                       // the application is quitting
  void (*quit)(void);                                  // ask the application to quit
  void (*menucheck)(t_symbol *command, t_atom_long on);   // check mark of a menu command
  void (*menuenable)(t_symbol *command, t_atom_long on);  // enable a menu command
  void (*redraw_watchpoints)(void);
} t_msgstack_apphooks;
void msg_stack_setapphooks(const t_msgstack_apphooks *hooks);  // copied; null: none

t_atom_long msg_debug_stepping(void);
t_atom_long msg_debug_ignoring(void);

YOL_END_C

#endif
