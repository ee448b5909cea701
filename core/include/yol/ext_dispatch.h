// Typed message dispatch: finding the method a class registered for a selector and calling it with
// the message's atoms converted to the argument types the method declared.
//
// How a method is called, by the type codes it was declared with (addmess, class_addmethod):
//
//   the object          void *x (declare it as a pointer to your own object record)
//   A_LONG, A_DEFLONG   t_atom_long
//   A_FLOAT, A_DEFFLOAT double (a float atom widened; a long atom converted exactly)
//   A_SYM, A_DEFSYM     t_symbol *
//   A_OBJ               t_object * (or a pointer to any object record)
//   A_GIMME             the whole message: f(x, t_symbol *selector, t_atom_long count, t_atom *atoms)
//   result              void * (pointer-sized): what the send answers
//
// so addmess((method)foo_set, "set", A_LONG, A_FLOAT, A_SYM, 0) calls
//   void *foo_set(t_foo *x, t_atom_long n, double f, t_symbol *s);
// A_GIMME after other codes: the method is called as above with the atoms not yet used; the values
// converted for the codes before it are not passed. Methods of the object maker (the constructors of
// the built-in classes) are called the same way without the object in front.
//
// A message whose converted arguments take 14 words or more (a long, symbol or object counts one
// word, a float two) is refused as too long: seven floats are too many, six floats and a long fit.
#ifndef YOL_EXT_DISPATCH_H
#define YOL_EXT_DISPATCH_H

#include "yol/ext_mess.h"

YOL_BEGIN_C

// Sends a message: finds the method (the class's own, then, unless the class refuses them, an
// attribute's getter or setter, then the class's "anything" method), converts the atoms and calls
// it. Answers the method's result, or 0 when there is no method or the atoms do not fit (reported
// on the console). Callable on any thread; nested sends are fine.
void *typedmess(t_object *x, t_symbol *s, t_atom_long argc, t_atom *argv);

// The function of the class's method for the selector (no attribute or "anything" fallback):
// getfn reports "doesn't understand" and answers nullfn when there is none; egetfn answers nullfn
// silently; zgetfn answers null. All three answer nullfn for something that is not a live object.
method getfn(t_object *x, t_symbol *s);
method egetfn(t_object *x, t_symbol *s);
method zgetfn(t_object *x, t_symbol *s);

// A method that takes anything, does nothing and answers 0.
void *nullfn(void *x, ...);

YOL_END_C

#endif
