// Kernel-private side of object extensions: the extension record of an object, making and freeing
// extension tables, the placeholder inlet that holds the table of an object without inlets, the
// start-up of the object extensions, the kernel's own calls by selector (quick reference, the box's
// "sendbox", the video/matrix extension's entry points, reference objects), and the services these
// borrow from later parts of the kernel.
#ifndef YOL_OBEX_INTERNAL_H
#define YOL_OBEX_INTERNAL_H

#include "yol/ext_object.h"

YOL_BEGIN_C

// ---- The extension record ----------------------------------------------------------------------------
//
// Every extension table (a hash table of OBEX_TABLE_SLOTS slots) points at one record through its
// mobex field. The patcher, box and time object are never owned by the record.

enum {
  OBEX_FLAG_SELFNOTIFY = 1,  // the object is notified of its own changes
  OBEX_FLAG_REGISTERED = 2,
  OBEX_FLAG_HASCLIENTS = 4,
  OBEX_TABLE_SLOTS = 7,
  OBEX_ATTR_SLOTS = 13,     // the "attributes" and "methods" tables
  OBEX_NOTIFY_UNKNOWN = 74  // notify field: "notify" not looked up yet
};

typedef struct _mobex {
  t_int32 flags;          // OBEX_FLAG_*
  t_symbol *name_space;   // set while registered
  t_symbol *name;         // set while registered
  method notify;          // cached "notify" method: (method)OBEX_NOTIFY_UNKNOWN, or null for none
  t_hashtab *attributes;  // the instance attributes (also under "attributes" in the table)
  t_object *patcher;      // "#P": the patcher the object was made in
  t_object *box;          // "#B": the box that holds it
  t_object *time;         // a time object attached by a timing class (also under "time")
} t_mobex;

// A new extension table with its record (null without memory); freeing one: the values by the
// table's flags, "dumpout", "#P" and "#B" kept.
t_hashtab *obex_new(void);
void obex_free(t_hashtab *obex);
// The object's extension record, or null.
t_mobex *object_mobex_get(void *x);

// ---- The placeholder inlet ---------------------------------------------------------------------------
//
// An object whose class keeps the extension table with the first inlet (offset 0) but has no inlets
// gets a placeholder of the class "obex_container" (in "nobox", short header, laid out as an inlet,
// freed by the inlet's free function) as its first inlet. Adding a real inlet moves the table to it
// and frees the placeholder.

// The class, made on first use.
t_class *obex_container_class(void);
// A new placeholder owned by owner (linked nowhere), or null.
t_object *obex_container_new(t_object *owner);
// 1 when x is a live placeholder.
t_atom_long obex_container_is(const void *x);

// ---- Start-up ------------------------------------------------------------------------------------------

// Starts the object extensions (once; later calls answer 0 at once): marks start-up, seeds the random
// generator, installs the fixed dispatch entries, makes the list and hash-table classes, the class and
// registered-object namespaces and the kernel classes (atom arrays, attributes, method objects,
// registered objects, object references, strings, dictionaries, quick maps, symbol objects ...). 0, or -1 when
// the namespace table cannot be made. Call on the main thread before other threads run; objects
// allocated before it get no extension table ("trying to do this too early").
t_yol_err obex_init(void);
// Nonzero once obex_init has started.
t_atom_long obex_started(void);
// Marks start-up; answers the previous mark (0 the first time).
t_atom_long obex_setstarted(void);
// Installs the typed-wrapper lookup of typed dispatch and the box classes' "sendbox".
void obex_installdispatch(void);
// The drawing object's set-up: the step the drawing library installs before start-up (it needs GL,
// which the kernel never links); nothing while none is installed.
void sketch_init(void);
void obex_setsketchinit(void (*fn)(void));
// Symbols made by obex_init: "runtime_architecture", "CFM", "default", "object_clone", "methods",
// "stdargs", "all", "time".
extern t_symbol *g_obex_sym_runtime_architecture, *g_obex_sym_cfm, *g_obex_sym_default, *g_obex_sym_object_clone,
    *g_obex_sym_methods, *g_obex_sym_stdargs, *g_obex_sym_all, *g_obex_sym_time;
// Frees the services obex_init started that live outside the kernel (reference pages, parameters).
void obex_shutdown(void);

// Freeing an object's extension table (the freeobject step): object_obex_free.
void object_obex_free_hook(t_object *x);

// ---- Instance methods -------------------------------------------------------------------------------------

// Stores a method object in the object's "methods" table under the selector it answers to "getname".
// 0; -2 for a null argument; -1 without memory.
t_yol_err object_addmethod_object(t_object *x, t_object *mo);

// ---- Calls by selector ------------------------------------------------------------------------------------

// The answer of a class built with class_new to "getvalueof" when it has no such method: the symbol
// "object (<class name>)" as one atom (new memory when *argc is 0 or *argv null). 0; -2 for a null
// address; -4 without memory.
t_yol_err object_getvalueof_default(t_object *x, t_atom_long *argc, t_atom **argv);

// The "sendbox" method of box classes: sends the message named by the first atom (a symbol, not the
// empty one) with the other atoms to the box that holds the object. The box's answer, or -1 when
// there is no box or no usable first atom.
t_ptr_int object_sendbox(t_object *x, t_symbol *s, t_atom_long argc, t_atom *argv);

// 1 when the first symbol's text sorts before or equal to the second's.
t_atom_long quickref_symcompare(t_symbol **a, t_symbol **b);
// The order of documented messages (the quick reference, reference pages): "bang", "int", "float",
// "list" and "anything" first, in that order, then the other selectors in the byte order of their
// names. 1 when a sorts first or with b; an entry without a selector sorts last.
t_atom_long quickref_messlist_sort(const t_messlist *a, const t_messlist *b);

// Quick-reference flags.
enum {
  QUICKREF_UNSETTABLE = 1,  // list attributes users may not set
  QUICKREF_SPACERS = 2,     // an empty symbol before each heading
  QUICKREF_TEXTFLAG = 4,    // passed on as the text flag of "gettext"
  QUICKREF_JBOXATTR = 8,    // list attributes marked "jboxattr"
  QUICKREF_MAXITEMS = 256
};
// The quick reference with the flags into items (room for QUICKREF_MAXITEMS symbols). 0; -2 for a
// null address.
t_yol_err object_obex_quickref_extended(void *x, t_atom_long flags, t_atom_long *numitems, t_symbol **items);
// The argument text of a method's type codes ("" for none, "[int, float]" for A_LONG, A_FLOAT) into
// dst (cap bytes).
void quickref_argstring(const char *types, char *dst, t_ptr_size cap);

// The video/matrix extension: its entry points are bound from the object bound to "pelmor" once all
// ten are found there. 1 when bound.
t_atom_long obex_pel_init(void);
typedef struct _pel_entrypoints {
  method object_method;          // "exp_pel_object_method": (object, selector, words...)
  method object_getmethod;       // "exp_pel_object_getmethod": (object, selector) -> method
  method object_findregistered;  // "exp_pel_object_findregistered"
  method obex_pelob_get;         // "exp_yol_pel_obex_pelob_get": (box object) -> its extension object
  method method_is_attr;         // "exp_yol_pel_method_is_attr"
  method obex_attrlist_get;      // "exp_yol_pel_obex_attrlist_get"
  method mop_ioproc_tosym;       // "exp_pel_mop_ioproc_tosym"
  method classex_get;            // "exp_yol_pel_classex_get"
  method defer_method;           // "exp_yol_defer_method"
  method usurp_method;           // "exp_yol_pel_usurp_method"
} t_pel_entrypoints;
// The bound entry points, or null while unbound.
const t_pel_entrypoints *obex_pel_entrypoints(void);

// Reference objects ("object_reference" in "nobox"): forward what their class lacks to the object
// they refer to (their "decorator"), which they never own.
typedef struct _object_reference {
  t_object ob;
  t_object *ref;
} t_object_reference;
t_class *object_reference_class(void);
// A reference to o, or null.
t_object *object_reference_new(t_object *o);

// ---- What object extensions borrow from later parts of the kernel ---------------------------------------
//
// Every hook may be null: the step it serves is skipped (attribute, registration and deferral
// services) or done the least way (reference pages, dictionary defaults). Install them at start-up,
// before other threads run.
typedef struct _obex_hooks {
  // Attributes. The getter or setter the selector names ("get" + name: the getter, *get = 1; the
  // name: the setter, *get = 0) with the attribute in *attr; null when none.
  method (*attr_method)(t_object *x, t_symbol *s, t_object **attr, t_atom_long *get);
  // The object's attribute of that name, or null.
  t_object *(*attr_get)(t_object *x, t_symbol *name);
  // The names of the object's attributes (new memory in *names, which the caller frees).
  t_yol_err (*attr_getnames)(t_object *x, t_atom_long *count, t_symbol ***names);
  // Reads an attribute's value by the getter convention of atom-producing calls.
  t_yol_err (*attr_getvalueof)(t_object *x, t_symbol *name, t_atom_long *argc, t_atom **argv);
  // Adds an instance attribute.
  t_yol_err (*addattr)(t_object *x, t_object *attr);
  // Applies one group of attribute arguments of attr_args_process: the name after the "@" and its
  // values (argc may be 0).
  void (*attrargs_apply)(t_object *x, t_symbol *name, t_atom_long argc, t_atom *argv);
  // Registration: notifies the object's clients (and the object itself when it asks for it).
  t_yol_err (*notify)(t_object *x, t_symbol *msg, void *data);
  // The object an old object box holds, or null.
  t_object *(*box_object)(t_object *box);
  // Reference pages: the documentable method entries of the class (see quickref_messlist).
  t_yol_err (*refpage_messlist)(t_class *c, t_object *x, t_messlist *ml, t_atom_long count, t_linklist **out,
                                t_atom_long mode);
  // Adds to the dictionary the class defaults it lacks. Least: the prototype's entries it lacks.
  void (*copyunique_defaults)(t_dictionary *d, t_class *c);
  // Defers fn(x, s, argc, argv) to the main thread; null: called at once.
  t_yol_err (*defer)(t_object *x, method fn, t_symbol *s, t_atom_long argc, t_atom *argv);
} t_obex_hooks;
void obex_sethooks(const t_obex_hooks *hooks);  // null: no hooks
void obex_gethooks(t_obex_hooks *hooks);
extern t_obex_hooks g_obex_hooks;

// The documentable method entries the quick reference shows when no reference-page service is
// installed: the entries after the class entry (at most count - 1, up to the terminator), once per
// selector, without direct-call (A_CANT) entries unless mode has bit 4, and without those whose
// method object carries a non-zero attribute "undocumented". The list (made when the first entry is
// kept) holds pointers to the class's entries; free it with linklist_chuck. 0; -1 for a null method
// list, count or out address.
t_yol_err quickref_messlist(t_class *c, t_object *x, t_messlist *ml, t_atom_long count, t_linklist **out,
                            t_atom_long mode);

YOL_END_C

#endif
