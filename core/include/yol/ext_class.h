// Classes built with class_new: building and registering a class, finding a class by name, the
// per-class table of extra information, method objects and the accessors of the class record.
//
// A class is built, then registered, on one thread, before its first instance exists:
//
//   static t_class *s_counter_class;
//
//   void counter_setup(void) {
//     t_class *c = class_new("counter", (method)counter_new, (method)counter_free,
//                            sizeof(t_counter), (method)0L, A_GIMME, 0);
//     class_addmethod(c, (method)counter_bang, "bang", 0);
//     class_addmethod(c, (method)counter_int, "int", A_LONG, 0);
//     class_addmethod(c, (method)counter_peek, "peek", A_CANT, 0);  // object_method only
//     class_register(CLASS_BOX, c);  // a box in a patcher can name it
//     s_counter_class = c;
//   }
//
// Registration switches the class's tables to read-only use: lookups then take no lock, so
// methods and attributes must all be added before it. Registered classes are never freed.
//
// Namespaces: "box" holds the classes that a box can name, "nobox" every other class (a null
// namespace means "nobox").
#ifndef YOL_EXT_CLASS_H
#define YOL_EXT_CLASS_H

#include "yol/ext_hashtab.h"
#include "yol/ext_symbol.h"

YOL_BEGIN_C

#define CLASS_BOX gensym("box")
#define CLASS_NOBOX gensym("nobox")

// The 'obex' tag in the type bytes of entry 0 of a class built with class_new, read as a native
// 32-bit word (class_entry_tag). Old-style classes have 0 there.
#define CLASS_TAG_OBEX ((t_uint32)0x6F626578u)  // 'obex'
#define CLASS_TAG_PEL ((t_uint32)0x50454C21u)   // 'PEL!'

// ---- Building and registering ----------------------------------------------------------------------

// A new class: name, creation function, free function (may be null), instance size (header
// included), menu function (stored only), then the creation-argument type codes ending with 0
// (at most six are kept). Its method list holds the class entry (with the 'obex' tag),
// "classname" and the terminator. Null without memory, for a null name or a size that cannot
// hold an object header or exceeds 32,767 bytes (reported).
t_class *class_new(const char *name, method mnew, method mfree, t_atom_long size, method mmenu, int type, ...);

// Adds a method: function, selector, then type codes ending with 0 (at most seven are kept).
// Appends it to the method list (unless the class has CLASS_FLAG_METHOD_TABLE_ONLY) and stores
// a method object for it in the class's "methods" table, replacing one of the same selector.
// 0, or -2 for a null class or selector.
t_yol_err class_addmethod(t_class *c, method m, const char *name, ...);

// Registers the class in a namespace (null: "nobox"). In "box", or for a class that already has
// CLASS_FLAG_BOX, it becomes a box class with a "sendbox" method and 0 is answered. Otherwise 0,
// -3 when the namespace already holds a class of that name (the earlier one stays), -1 when the
// namespace table cannot be made, -2 for a null class.
t_yol_err class_register(t_symbol *name_space, t_class *c);

// Registers a copy of the class under a further name, in "box" for a box class, else "nobox".
// 0, -3 as registration, -1 without memory, -2 for a null argument.
t_yol_err class_alias(t_class *c, t_symbol *aliasname);

// Frees a class record built with class_new that no instance uses any more: its method list, its
// attribute and extra tables (their values by the tables' modes: method objects and attribute
// objects go with them) and its constructor entry, then the record. A registered class is taken
// out of its namespace first, with its alias copies. An alias copy alone frees only itself.
// 0, or -2 for null.
t_yol_err class_free(t_class *c);

// ---- Finding a class ---------------------------------------------------------------------------------

// The class registered under the name in the namespace (null: "nobox"); a name ending in a plug-in
// suffix (".ylo") is also tried without it. When none is registered, the plug-in file of the name
// is loaded and the lookup is made again; never for "patcher", "p" or a name the object maker has
// a constructor for (in "box"). Null when not found.
t_class *class_findbyname(t_symbol *name_space, t_symbol *classname);
// The same, names compared without regard to case when no exact match exists.
t_class *class_findbyname_casefree(t_symbol *name_space, t_symbol *classname);

// ---- The class record ----------------------------------------------------------------------------------

t_symbol *class_nameget(t_class *c);
// The class of an object (null for a null object); its name (the empty symbol for none).
t_class *object_class(void *x);
t_symbol *object_classname(void *x);
// 1 when the object's class has that name; 0 otherwise and for a null name.
t_atom_long object_classname_compare(void *x, t_symbol *name);

// The extension offset: above 0 the byte offset of the instances' extension table pointer; 0 the
// first-inlet slot; below 0 none.
t_atom_long class_obexoffset_get(t_class *c);
void class_obexoffset_set(t_class *c, t_atom_long offset);

// The class's attribute object of that name, or null.
t_object *class_attr_get(t_class *c, t_symbol *attrname);
// The method object in the class's method table, or null.
t_object *class_getmethod_object(t_class *c, t_symbol *methodname);

// The method's function: object_free for "free"; method_false for a null class, a class without a
// method list, or a missing method.
method class_method(t_class *c, t_symbol *methodname);
// The method entry: the kernel's "free" entry (object_free) for "free"; the kernel's "nonmethod"
// entry (method_false) for a null class or one without a method list; null when missing.
t_messlist *class_mess(t_class *c, t_symbol *methodname);

// 1 when the class (of the object) has an "object_clone" method, else 0.
t_atom_long class_clonable(t_class *c);
t_atom_long object_clonable(t_object *x);

// Functions that answer 1 / 0 whatever they are given.
void *method_true(void *x, ...);
void *method_false(void *x, ...);

// ---- Extra information -------------------------------------------------------------------------------

// The value stored under the key; 0 when none, and for a null class or key.
void *class_extra_lookup(t_class *c, t_symbol *key);
// Stores a value under the key (the table is made on first use; a replaced value that is a kernel
// object is freed): 0, -2 for a null argument, -1 without memory.
t_yol_err class_extra_store(t_class *c, t_symbol *key, t_object *value);

// Sticky tables: the extra entry named tablekey is a hash table, made on first use, in which the
// object is stored under the name (replacing and freeing one stored earlier). 0, -2 for a null
// argument, -1 without memory.
t_yol_err class_sticky(t_class *c, t_symbol *tablekey, t_symbol *name, t_object *obj);
// Removes the name from the table (freeing its object); a null name or "all" removes the whole
// table. The hash table's result, or -1 when the table is missing.
t_yol_err class_sticky_clear(t_class *c, t_symbol *tablekey, t_symbol *name);
// Gives the object, as instance attributes, a clone of every attribute object in the table. 0.
t_yol_err object_attrhash_apply(t_object *x, t_hashtab *attrhash);

// Adornments: an object stored in the "adornments" table under its own class name.
t_yol_err class_addadornment(t_class *c, t_object *adornment);
void *class_adornment_get(t_class *c, t_symbol *classname);

// Builds the class's prototype dictionary from the defaults of its attributes. 0.
t_yol_err class_buildprototype(t_class *c);

// ---- Method objects ------------------------------------------------------------------------------------
//
// A method as an object (class "method_object" in "nobox"): one method entry. Method objects
// answer "getname", "setname", "getmesslist", "setmesslist" and "object_clone".

typedef struct _method_object {
  t_object ob;
  t_messlist messlist;
} t_method_object;

// A method object: function, selector, type codes ending with 0 (at most seven kept). Null for a
// null selector or without memory.
t_method_object *method_object_new(method m, const char *name, ...);
// A method object holding a copy of the entry (a zero entry for null).
t_method_object *method_object_new_messlist(t_messlist *m);
void method_object_free(t_method_object *x);  // the class's free function: nothing to free
t_symbol *method_object_getname(t_method_object *x);
void method_object_setname(t_method_object *x, t_symbol *name);
method method_object_getmethod(t_method_object *x);
void method_object_setmethod(t_method_object *x, method m);
t_messlist *method_object_getmesslist(t_method_object *x);  // the object's own entry
void method_object_setmesslist(t_method_object *x, t_messlist *m);  // copies the whole entry

YOL_END_C

#endif
