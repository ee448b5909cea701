// Kernel-private side of message dispatch: the lookup and the typed call as separate steps, method
// lookup in a class, evaluation of message lists that name their receivers, dollar arguments, and
// the hooks through which attributes and typed wrappers join the lookup.
#ifndef YOL_MESS_INTERNAL_H
#define YOL_MESS_INTERNAL_H

#include "yol/ext_dispatch.h"
#include "yol/ext_object.h"

YOL_BEGIN_C

// The object the last creation through the object maker answered (main thread).
extern t_object *g_yol_newest;

// ---- Lookup and call ------------------------------------------------------------------------------

// The entry to call for the selector: the class's own (a direct-call entry replaced by the class's
// typed wrapper when it has one), an attribute's getter or setter, then, unless exact, the class's
// "anything" entry. Reports "doesn't understand" (and corrupt objects) itself; null when none.
t_messlist *typedmess_lookup(t_object *x, t_symbol *s, t_atom_long exact);
// The typed call of an entry already found: converts the atoms to the entry's codes and calls it
// (without the object in front when x is the object maker, whose result becomes g_yol_newest).
// Answers the method's result, or 0 when the atoms do not fit (reported).
void *typedmess_fun(t_object *x, t_messlist *m, t_symbol *s, t_atom_long argc, t_atom *argv);

// The class's entry for the selector, compared by pointer; null when none. Allocates nothing and
// takes no lock.
t_messlist *class_fastmess(t_mclass *c, t_symbol *s);
// The entry of an object's method list (from the entry its header points at to the terminator)
// whose selector is s; null when none or for a null object.
t_messlist *getml(t_object *x, t_symbol *s);

// ---- Hooks of later parts of the kernel ---------------------------------------------------------------
// Each is null until its owner installs it (at start-up, before other threads run).

// Attribute messages: 0 when the selector names no attribute of the object ("get" + name: its
// getter, the name itself: its setter); otherwise 1 with *entry the kernel's getter or setter entry,
// or null when users may not get or set the attribute (the message then has no method and nothing
// is reported).
typedef t_atom_long (*t_mess_attrlookupfn)(t_object *x, t_symbol *s, t_messlist **entry);
void mess_setattrlookup(t_mess_attrlookupfn fn);
// Typed wrappers: the class's typed wrapper entry for the selector of a direct-call (A_CANT)
// method, or null.
typedef t_messlist *(*t_mess_typedwrapperfn)(t_mclass *c, t_symbol *s);
void mess_settypedwrapper(t_mess_typedwrapperfn fn);

// ---- Calls by selector ----------------------------------------------------------------------------
//
// object_method and the typed calls: yol/ext_object.h.

// ---- Evaluation ----------------------------------------------------------------------------------------
//
// A message list names its receivers: after a semicolon (or at the start, when no receiver is
// given) the next atom is the receiver's name; the atoms up to the next semicolon or comma are one
// message to it. Dollar arguments $n take argv[n] for 1 <= n < argc (argv[0] is argument 0, which
// dollar arguments never take). Errors are posted and the message dropped. Each answers the result
// of the last message sent.

enum { EVAL_MAXATOMS = 4096 };  // atoms of one message

// Evaluates argc atoms (stopping early at an atom of type 0).
void *aeval(t_atom_long argc, t_atom *argv, t_atom_long ac, t_atom *av, t_object *receiver);

// The compiled form of a message store: one type byte per atom from store[0] up to a 0 byte, then,
// from store + valueoffset on, one value entry per atom in atom order, copied bytewise (entries need
// not be aligned): longs, dollar arguments (as t_ptr_int), symbols, dollar symbols and objects (as
// pointers) take EVAL_VALUE_WORD bytes; floats take a double; semicolons and commas take none.
enum { EVAL_VALUE_WORD = sizeof(void *), EVAL_VALUE_FLOAT = sizeof(double) };

// Evaluates a compiled store with room for EVAL_MAXATOMS atoms per message.
void *eval(const char *store, t_ptr_size valueoffset, t_atom_long ac, t_atom *av, t_object *receiver);
// The same with the caller's message buffer of capacity atoms.
void *eval_internal(const char *store, t_ptr_size valueoffset, t_atom_long ac, t_atom *av, t_object *receiver,
                    t_atom *buffer, t_atom_long capacity);

// The symbol a dollar symbol stands for: its first character is the argument digit d; the text of
// argv[d] (as atom_string prints it) followed by the rest of the text. Null when argc is 0, the first
// character is no digit or d >= argc.
t_symbol *getdollsym(t_symbol *s, t_atom_long argc, const t_atom *argv);

// 1 when the atom is a symbol whose text is "#" and one digit 0 to 9, else 0.
t_atom_long ispound(const t_atom *a);

YOL_END_C

#endif
