// Outlets: an object's outputs, and the patch-cord connections from them.
//
// Sending through an outlet calls every connected receiver in turn, newest connection first, before
// the send returns. A bang, int or float sent through an outlet typed with that same selector calls
// the method cached in each connection when it was made; through any other outlet the receiver's
// method for the selector is looked up for each delivery. A list goes to the receiver's "list"
// method, or is spread over its inlets (stdlist); any other message is dispatched by selector.
//
//   x->x_out = intout(x);          // outlets are made right to left: the last made is leftmost
//   x->x_bang = bangout(x);
//   ...
//   outlet_int(x->x_out, 42);
//
// Outlets belong to their owner and are freed with it. A send answers 1 when it ran, 0 when the
// message debugger dropped it. Sends run on the calling thread without locks; making and removing
// connections holds the timer region while overdrive is on.
#ifndef YOL_EXT_OUTLET_H
#define YOL_EXT_OUTLET_H

#include "yol/ext_mess.h"

YOL_BEGIN_C

typedef struct outlet t_outlet;

// ---- Making outlets --------------------------------------------------------------------------------

// A new outlet at the head of the owner's outlets (the leftmost so far), typed with the selector
// (null: untyped). Null when the owner's class has no outlets (short header) or memory ran out.
void *outlet_new(void *owner, const char *type);
void *bangout(void *owner);   // typed "bang"
void *intout(void *owner);    // typed "int"
void *floatout(void *owner);  // typed "float"
void *listout(void *owner);   // typed "list"
// A new outlet at the end of the owner's outlets (the rightmost). The second argument is not used.
void *outlet_append(t_object *owner, t_symbol *unused, t_symbol *type);

t_atom_long outlet_count(t_object *x);             // the object's outlets
void *outlet_nth(t_object *x, t_atom_long n);      // the outlet at position n from 0 (leftmost), or null

// ---- Connections -----------------------------------------------------------------------------------

// 1 when outlet_add would accept the connection (nothing is posted), else 0.
t_atom_long outlet_canadd(t_outlet *x, t_object *receiver);
// Connects the outlet to an object (its leftmost input) or to one of its inlets: 0, or 1 when the
// connection is refused (a refusal by the receiver's "checkin" method is reported).
t_atom_long outlet_add(t_outlet *x, t_object *receiver);
// Removes the newest connection to the receiver.
void outlet_rm(t_outlet *x, t_object *receiver);
// Tells the owners concerned (their "userconnect" method) that the outlet's connections changed.
void outlet_notify(t_outlet *x);
// Attaches a monitor to the connection to the receiver under the key and sets the connection's
// flags (bit 0: the object stored under "monitor" gets "monitor"(selector, count, atoms) before
// each delivery). The monitor is not owned by the connection. Nothing when there is no connection.
void outlet_addmonitor(t_outlet *x, t_object *monitor, t_object *receiver, t_symbol *key, t_atom_long flags);
// Clears the flag bits and detaches the monitor stored under the key.
void outlet_removemonitor(t_outlet *x, t_object *receiver, t_symbol *key, t_atom_long flags);

// ---- Sending ---------------------------------------------------------------------------------------
// Each answers (void *)1 when the send ran, 0 when the message debugger dropped it.

void *outlet_bang(t_outlet *x);
void *outlet_int(t_outlet *x, t_atom_long n);
void *outlet_float(t_outlet *x, double f);
// Delivers the atoms as a list (the selector is not used: receivers get "list").
void *outlet_list(t_outlet *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void *outlet_anything(t_outlet *x, t_symbol *s, t_atom_long argc, t_atom *argv);
// Chooses the send by the atoms: none: nothing; one long or float: outlet_int / outlet_float; one
// symbol: that selector alone; several led by a number: a list; led by a symbol: that selector with
// the rest.
void *outlet_atoms(t_outlet *x, t_atom_long argc, t_atom *argv);
// Calls the method s, with the two words, of the owner of each inlet connected to the outlet whose
// class is named classname.
void *outlet_msg(t_outlet *x, t_symbol *classname, t_symbol *s, void *a, void *b);

// The list delivery, for objects that forward lists: the receiver's "list" method, or the atoms
// spread over its inlets (the second atom to its first inlet, and so on), then the first atom to
// its "int" or "float" method. Objects with a short header must have a "list" method.
void stdlist(t_object *x, t_symbol *s, t_atom_long argc, t_atom *argv);

YOL_END_C

#endif
