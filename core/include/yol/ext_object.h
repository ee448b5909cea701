// Objects of classes built with class_new: creating and freeing them, their extension table, and
// calling them by selector.
//
// A constructor makes its instance with object_alloc and frees nothing itself on failure but what
// it made:
//
//   void *counter_new(t_symbol *s, t_atom_long argc, t_atom *argv) {
//     t_counter *x = (t_counter *)object_alloc(s_counter_class);   // header written, rest zeroed
//     if (!x) return NULL;
//     attr_args_process(x, argc, argv);                           // "@name value ..." arguments
//     return x;
//   }
//
// Code that knows a class only by name creates it with object_new (plain arguments, passed to the
// creation function as they are given) or object_new_typed (atoms, converted to the creation
// function's declared types). Every object is freed with object_free.
//
// Calls by selector (object_method) pass the words after the selector on to the method unchanged:
// at most 16 integer or pointer arguments (each pointer-sized; a t_atom_long travels in one) and
// at most 8 floating-point arguments, which arrive as doubles (declare them double). The method is
// called as f(object, arguments...), without the selector.
//
// The extension table of an object is a hash table of things attached to it by key: its instance
// attributes ("attributes"), instance methods ("methods"), the outlet of object_obex_dumpout
// ("dumpout"), its patcher and box ("#P", "#B") and anything a class stores with
// object_obex_store. Where an object keeps the table depends on its class's extension offset
// (class_obexoffset_set): above 0 at that byte offset inside the instance (a pointer-sized field
// the class reserves), 0 with its first inlet, below 0 nowhere.
#ifndef YOL_EXT_OBJECT_H
#define YOL_EXT_OBJECT_H

#include "yol/ext_hashtab.h"

YOL_BEGIN_C

struct _dictionary;
typedef struct _dictionary t_dictionary;

// ---- Creating and freeing ------------------------------------------------------------------------

// A new instance: the header written (the class's method list, the magic word, and null first inlet
// and outlet unless the class has the short header), the rest zeroed unless the class has
// CLASS_FLAG_NO_ZERO; an extension table when the class's offset is above 0; for a box class the
// patcher and the box being built (the objects bound to "#P" and "#B"; no box for user-interface
// classes). Null for a null class, a class without a method list or a bad size, or no memory.
void *object_alloc(t_class *c);
// Zeroes everything after the header (the short one or the full one) up to the instance size.
void object_zero(t_object *x);

// The class found by name (null namespace: "nobox") called with up to 16 words (integers or
// pointers, each passed to the creation function as it is given) and up to 8 doubles. Null when
// the class cannot be found or has no creation function.
void *object_new(t_symbol *name_space, t_symbol *classname, ...);
// The class found by name created from atoms: converted to the creation function's declared types
// (an A_GIMME creation function gets (class name, count, atoms)). A dictionary-constructor class
// gets exactly one atom holding its dictionary: the first atom when it is a dictionary, else a
// copy of the class's prototype, with the "@name value" arguments added to it and the arguments
// before the first "@" given to the class's "stdargs" method first. Null when the class cannot be
// found, has no creation function or its creation fails.
void *object_new_typed(t_symbol *name_space, t_symbol *classname, t_atom_long argc, t_atom *argv);
// The dictionary when the first atom holds one, else null.
t_dictionary *object_dictionaryarg(t_atom_long argc, t_atom *argv);
// A new dictionary: a copy of the class's prototype, or an empty one; null when dictionaries are
// not available.
t_dictionary *class_cloneprototype(t_class *c);

// Frees an object (unregisters it, calls its class's free function, frees its extension table,
// outlets and inlets, then its memory). 0, or -2 when the object or its method list is null.
t_yol_err object_free(void *x);

// A copy made by the object's "object_clone" method; null when the class cannot clone.
void *object_clone(t_object *x);
// The generic copy: a new instance of the same class holding a copy of the instance data (with its
// own first inlet, first outlet and extension table) and clones of the instance attributes. A
// class can use it as its "object_clone" method. Null for a null object.
void *object_clone_generic(t_object *x);

// ---- The extension table --------------------------------------------------------------------------

// The table, or null when the object has none.
t_hashtab *object_obex_get(void *x);
// Stores the table pointer: 0; -1 for a null object, a short-header class with offset 0, or a first
// inlet that already holds another table.
t_yol_err object_obex_set(void *x, t_hashtab *obex);
// The table, made when missing and the class can hold one; null otherwise.
t_hashtab *object_obex_enforce(void *x);
// The value stored under the key (0 when absent): 0, or -1 for a null address or no table; the
// hash table's result otherwise. "attributes", "time", "#P" and "#B" are answered from the object's
// extension record.
t_yol_err object_obex_lookup(void *x, t_symbol *key, t_object **val);
// Stores a value under the key, making the table when missing; the flags are the hash table's entry
// flags (CONTAINER_FLAG_REF: never freed with the table). "#P" and "#B" are kept only in the
// extension record (0 answered). The hash table's result; -1 when there can be no table.
t_yol_err object_obex_storeflags(void *x, t_symbol *key, t_object *val, t_atom_long flags);
t_yol_err object_obex_store(void *x, t_symbol *key, t_object *val);
// Frees the table with what it owns and clears the object's pointer. 0.
t_yol_err object_obex_free(void *x);
// Sends the message through the outlet stored under "dumpout"; nothing when there is none.
void object_obex_dumpout(void *x, t_symbol *s, t_atom_long argc, t_atom *argv);

// Sticky tables: the extension-table entry tablekey is a hash table (made on first use) in which the
// object is stored under the name. 0; -2 for a null argument; -1 without memory.
t_yol_err object_sticky(t_object *x, t_symbol *tablekey, t_symbol *name, t_object *obj);
// Removes the name from that table (freeing its object); a null name or "all" removes the whole
// entry. The hash table's result; -1 when the table is missing.
t_yol_err object_sticky_clear(t_object *x, t_symbol *tablekey, t_symbol *name);

// Instance methods: a method object for the function, selector and type codes (ending with 0),
// kept in the object's "methods" table and found by object_getmethod_object (object_method and
// messages look at the class only). 0, or -2 for a null object or selector.
t_yol_err object_addmethod(t_object *x, method m, const char *name, ...);
// Removes the method without / with freeing its method object: 0; -2 null argument; -1 when the
// object has no extension table or no instance methods.
t_yol_err object_chuckmethod(t_object *x, t_symbol *name);
t_yol_err object_deletemethod(t_object *x, t_symbol *name);

// ---- Calls by selector ----------------------------------------------------------------------------

// Calls the object's method for the selector with the further arguments (see the top of this
// file). For a class built with class_new: the class's method, else the setter or getter of the
// attribute the selector names (a setter is followed by the notification "attr_modified"), else
// the object a "decorator" method answers. For old-style classes: the method found by selector.
// "free" frees the object. Answers the method's result; null when there is none, for a null
// selector ("trying to call NULL method") or an invalid object ("method %s called on invalid
// object").
void *object_method(void *x, t_symbol *s, ...);

// Sends a message of atoms through typed dispatch. With a null selector the first atom is the
// selector when it is a symbol (and is removed), else the selector is "list". The result atom (may
// be null) is cleared, then filled by methods declared A_GIMMEBACK, whose result is answered; 0
// for other methods that were called; -1 when nothing could be called.
t_yol_err object_method_typed(void *x, t_symbol *s, t_atom_long argc, t_atom *argv, t_atom *rv);
// The same with the method entry already found (-1 for a null entry): A_GIMME (and the codes 'A'
// to 'D') as f(x, s, argc, argv); A_GIMMEBACK as t_yol_err f(x, s, argc, argv, rv), refused (-1)
// without a result atom; A_CANT through the class's typed wrapper for the selector, refused (-1)
// without one; other codes through the atoms' conversion.
t_yol_err object_method_typedfun(void *x, t_messlist *mp, t_symbol *s, t_atom_long argc, t_atom *argv,
                                 t_atom *rv);

// The function a call by the selector reaches: for classes built with class_new the class's method
// (object_free for "free"), else the getter or setter of the attribute the selector names (to be
// called with the attribute after the object), else method_false; for old-style classes the method
// found by selector (freeobject for "free"), or null. method_false for a null object.
method object_getmethod(void *x, t_symbol *s);
// The instance method object of the selector, else the class's method object, or null.
t_object *object_getmethod_object(t_object *x, t_symbol *s);

// Typed wrappers: a typed form for a method declared A_CANT. The wrapper entry (function, selector,
// type codes ending with 0, at most seven) is what messages of atoms for that selector reach.
// Added before the class is registered. 0, or -2 for a null class or selector or no memory.
t_yol_err class_addtypedwrapper(t_class *c, method m, const char *name, ...);
// The class's wrapper entry for the selector, or null.
t_messlist *class_typedwrapper_get(t_class *c, t_symbol *s);

// A setter for attributes whose values go to a typed method: calls the method object that the
// attribute holds as its own attribute "typedfun" with the atoms. 0; -2 for a null attribute.
t_yol_err attr_typedfun_set(t_object *x, t_object *attr, t_atom_long argc, t_atom *argv);

// "setvalueof" with the atoms (-2 for none) and "getvalueof" with the two addresses (-2 for a
// null address; the getter convention of atom-producing calls).
t_yol_err object_setvalueof(t_object *x, t_atom_long argc, t_atom *argv);
t_yol_err object_getvalueof(t_object *x, t_atom_long *argc, t_atom **argv);

// Post the symbol's text (as it stands, not as a format) as an error / a message of the object,
// on the main thread.
t_yol_err error_sym(void *x, t_symbol *s);
t_yol_err post_sym(void *x, t_symbol *s);

// Sorts the symbols in place by text, ascending (byte order). 0.
t_yol_err symbolarray_sort(t_atom_long ac, t_symbol **av);

// The quick reference of an object: the lines a box's quick-reference popup shows ("Attributes:"
// and "Messages:" with one line per entry), at most 256 symbols into av. 0.
t_yol_err object_obex_quickref(void *x, t_atom_long *numitems, t_symbol **items);

// ---- Attribute arguments --------------------------------------------------------------------------
//
// An attribute argument is a symbol atom whose text begins with "@"; its values are the atoms up to
// the next one or the end.

// The index of the first attribute argument; argc when there is none or the atoms are null.
t_atom_long attr_args_offset(t_atom_long argc, t_atom *argv);
// Applies each group of attribute arguments to the object's attributes.
void attr_args_process(void *x, t_atom_long argc, t_atom *argv);
// Adds each group of attribute arguments to the dictionary: one value as an atom, several as an
// atom list, none not at all.
void attr_args_dictionary(t_dictionary *d, t_atom_long argc, t_atom *argv);

#if defined(YOL_KERNEL)
// Kernel calls that plug-ins do not reach.

// object_new_typed with flags: OBJECT_NEW_ALL_TO_STDARGS gives every argument to "stdargs".
enum { OBJECT_NEW_ALL_TO_STDARGS = 1 };
void *object_new_typed_flags(t_symbol *name_space, t_symbol *classname, t_atom_long argc, t_atom *argv,
                             t_atom_long flags);
// Removes the key from the extension table without freeing its value: the hash table's result, -1
// without a table.
t_yol_err object_obex_chuck(void *x, t_symbol *key);
#endif

YOL_END_C

#endif
