// Inlets: an object's inputs beyond its leftmost one, and proxy inlets.
//
// An object receives at its leftmost input itself. Each further input is an inlet that turns what
// arrives into a call of one of its owner's methods:
//
//   x->x_right = intin(x, 2);   // inlets are made right to left: the last made is leftmost
//   x->x_mid = floatin(x, 1);   // an int arriving here calls the owner's "ft1" with a double
//
// A proxy inlet passes every message on to its owner's own methods and lets the method ask which
// input it came in on:
//
//   x->x_proxy = proxy_new(x, 1, &x->x_in);   // x_in is a t_atom_long of the owner
//   ...
//   void thing_int(t_thing *x, t_atom_long n) {
//     if (proxy_getinlet((t_object *)x) == 1) ...
//   }
//
// Inlets belong to their owner and are freed with it; the owner frees its proxies itself (in its
// free function, with object_free).
#ifndef YOL_EXT_INLET_H
#define YOL_EXT_INLET_H

#include "yol/ext_mess.h"

YOL_BEGIN_C

typedef struct inlet t_inlet;

// ---- Making inlets ---------------------------------------------------------------------------------

// A new inlet at the head of the owner's inlets (the leftmost so far) that accepts the selector and
// calls the owner's method of that name; null: every message is passed on to the owner. Null when
// the owner's class has no inlets (short header) or memory ran out.
void *inlet_new(void *owner, const char *selector);
// A new inlet at the head of the owner's inlets that delivers to `target` (usually the owner, or any
// object, an outlet for instance): it accepts messages with selector `accepted` and calls target's
// method `mapped` (both null: every message is passed on to target unchanged).
void *inlet4(void *owner, void *target, const char *accepted, const char *mapped);
// An inlet accepting "int" that calls the owner's "in1" ... "in9" method (n from 1 to 9), and one
// accepting "float" that calls "ft1" ... "ft9". Null for n out of range (reported).
void *intin(void *owner, short n);
void *floatin(void *owner, short n);
// As inlet4 with symbols, the new inlet put at the end of the owner's inlets (the rightmost).
void *inlet_append(t_object *owner, void *target, t_symbol *accepted, t_symbol *mapped);
// Makes the inlet deliver to another object.
void inlet_to(t_inlet *x, void *target);

// The object's inputs: its own (unless its class has no leftmost inlet) and its inlets.
t_atom_long inlet_count(t_object *x);
// Input n: 0 is the object itself, 1, 2 ... its inlets from left to right; null when there is none.
void *inlet_nth(t_object *x, t_atom_long n);

// ---- Proxy inlets ----------------------------------------------------------------------------------

// A proxy made into an inlet of the owner (the new leftmost inlet): every message arriving there
// calls the owner's own method for it ("bang", "int", "float", "list", or by selector). While the
// method runs, proxy_getinlet answers `inletnum`, which is also stored at `where` (when not null;
// set to 0 now, restored after each delivery). Null for an owner with a short header or without
// memory.
void *proxy_new(void *owner, t_atom_long inletnum, t_atom_long *where);
// The number of the proxy through which the calling thread is delivering to the owner just now; 0
// when none (the message came in at the leftmost input). Nested deliveries through proxies that
// share one location answer the innermost.
t_atom_long proxy_getinlet(t_object *owner);

#if defined(YOL_KERNEL)
// ---- Kernel calls that plug-ins do not reach -------------------------------------------------------

// A new inlet at the head of the owner's inlets (owner may be null: linked nowhere) delivering to
// target: it accepts `accepted` and calls target's method `mapped` ("doesn't understand" reported
// when target has none); both null: every message is passed on to target unchanged.
t_inlet *c_inlet_new(t_object *owner, void *target, t_symbol *accepted, t_symbol *mapped);
// Records the inlet as the source inlet of the outlet it delivers to (the inlet of a subpatcher that
// forwards into an outlet), so that the outlet's connection changes reach the owners upstream.
void inlet_chain(t_inlet *x);
// The inlet class, to recognise inlets by their class.
t_mclass *inlet_getclass(void);
#endif

YOL_END_C

#endif
