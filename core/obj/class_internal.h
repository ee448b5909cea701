// Kernel-private side of classes and objects: the class of an object, allocation and freeing, the
// class registry by namespace, the hooks of class lookup, the pending install of old-style
// classes, quit tasks, the object maker and the services that freeing borrows from later parts of
// the kernel.
//
// Kernel classes are built like plug-in classes (yol/ext_class.h):
//
//   static t_class *s_thing_class;
//
//   void thing_initclass(void) {
//     t_class *c = class_new("thing", M(thing_new), M(thing_free), sizeof(t_thing), nullptr,
//                            A_CANT, 0);
//     class_addmethod(c, M(thing_append), "append", A_CANT, 0);
//     class_addmethod(c, M(thing_set), "set", A_LONG, A_FLOAT, A_SYM, 0);
//     c->c_flags |= CLASS_FLAG_NO_ZERO;     // when instances need not be cleared
//     class_register(gensym("nobox"), c);  // kernel classes live in "nobox"
//     s_thing_class = c;
//   }
//
// where M(f) is reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f)): a function goes into
// a method entry whatever its own signature and is called through that signature (typed dispatch
// for declared codes, object_method for A_CANT, freeobject as f(object) for the free function).
// Methods are added before the class is registered and before its first instance exists: adding a
// method moves the method list. Objects are freed with object_free (or freeobject).
//
// Old-style kernel classes (inlets, outlets, clocks ...) are built with obj_new and an initialising
// function that calls c_new and addmess (below); classes of plug-ins with setup (ext_obj.h).
#ifndef YOL_CLASS_INTERNAL_H
#define YOL_CLASS_INTERNAL_H

#include "yol/ext_class.h"
#include "yol/ext_obj.h"

YOL_BEGIN_C

// ---- Objects and their classes --------------------------------------------------------------------

// The class of a live object: the record held by the method entry just before the one the object's
// header points at.
static inline t_mclass *ob_class(t_object *x) { return (t_mclass *)(x->o_messlist - 1)->m_sym; }

// Whether x is a live object: not null, carrying the magic word and a method list.
static inline int ob_islive(const t_object *x) { return x && x->o_magic == OB_MAGIC && x->o_messlist; }

// Whether x is a live object of the class c itself (never for a null class): told by the class
// record, so an object of another class that merely carries c's name is not one.
static inline int ob_isof(const t_object *x, const t_mclass *c) {
  return c && ob_islive(x) && ob_class((t_object *)x) == c;
}

// A new instance of the class: the header written (method list at entry 1, magic word, and null
// first inlet and outlet unless the class has the short header), the rest zeroed unless the class
// has CLASS_FLAG_NO_ZERO. Null for a null class, a class without a method list, or no memory.
void *object_alloc(t_mclass *c);
// object_alloc with a block of at least size bytes: the bytes past the class's instance size are
// the caller's (not cleared), freed with the object.
void *object_alloc_sized(t_mclass *c, t_ptr_size size);
// object_alloc in memory the caller made, at least the class's instance size and freed the way
// freeobject frees it (the outlet pool's records); null, with mem left to the caller, when mem is
// null or the class makes no instances.
void *object_alloc_in(t_mclass *c, void *mem);
// object_alloc for the kernel's records kept beside objects (inlets, proxies, connection nodes, outlets
// made on the heap): the block is carved among such records (sysmem_newrecord), not among the
// objects.
void *object_alloc_record(t_mclass *c);
// Zeroes everything after the header up to the instance size.
void object_zero(t_object *x);
// -2 for a null object or a null method-list pointer; otherwise freeobject and 0.
t_yol_err object_free(void *x);

// ---- The class registry ------------------------------------------------------------------------------
//
// _class_namespace maps a namespace symbol ("box": classes a box can name; "nobox": all other
// kernel classes) to that namespace's hash table, class name -> class record. Registered classes
// are never freed by the kernel. A null namespace means "nobox". Registration happens on the main
// thread; lookups may run on any thread.
extern t_hashtab *_class_namespace;

// Makes the namespace table once (with the list and hash-table classes it needs, which it then
// registers in "nobox") and the class "method_object". Every registry call makes sure of it, so
// calling it is needed only to learn the result: 0, or -1 when the table could not be made
// (reported "couldn't make class namespace"; nothing can be registered then). Any thread.
t_yol_err class_namespace_init(void);
// The class "method_object" (null until class_namespace_init has run).
extern t_class *g_method_object_class;

// Stores the class under its name: -3 when the namespace already holds a class of that name (the
// earlier one stays), -1 without a namespace table, -2 for a null class, else 0. Records the
// namespace in the class (not for alias copies) and the folder of a plug-in being loaded.
t_yol_err class_doregister(t_symbol *name_space, t_mclass *c);
// The class registered under the name, or null; a name ending in the plug-in suffix ".ylo" (any
// case) is also tried without it. Never loads.
t_mclass *class_getifloaded(t_symbol *name_space, t_symbol *classname);
// The same; when there is no exact match, the first class of the namespace whose name matches
// ignoring case, then the name without its suffix ignoring case.
t_mclass *class_getifloaded_casefree(t_symbol *name_space, t_symbol *classname);
// The names of all classes of the namespace: *count and *names (new memory: free it with
// sysmem_freeptr; null when none). 0, or -2 for a null address.
t_yol_err class_namespace_getclassnames(t_symbol *name_space, t_atom_long *count, t_symbol ***names);

// The namespace a class (an object's class) was registered in; the empty symbol when none.
t_symbol *class_namespace(t_mclass *c);
t_symbol *object_namespace(t_object *x);
// The path id of the folder the class's file came from (0 for built-in classes; -1 for a null
// class); storing it; 1 when the class came from a file.
t_atom_long class_getpath(t_mclass *c);
void class_setpath(t_mclass *c, short pathid);
t_atom_long class_isexternal(t_mclass *c);
// The same for the "box" class of that name (0 when there is none).
t_atom_long classname_isexternal(t_symbol *classname);
t_atom_long classname_getpath(t_symbol *classname);

// A kernel-private class flag beside the public ones: its instances hear their own changes
// (class_selfnotify_set of register_internal.h).
enum { CLASS_FLAG_SELFNOTIFY = 0x40000000 };

// 1 when the class has that name (exactly / ignoring case); 0 otherwise and for null arguments.
t_atom_long class_symcompare(t_mclass *c, t_symbol *name);
t_atom_long class_symcompare_casefree(t_mclass *c, t_symbol *name);
method class_menufun_get(t_mclass *c);
// CLASS_FLAG_BOX / CLASS_FLAG_USER_INTERFACE set (0 for null); setting the latter.
t_atom_long class_is_box(t_mclass *c);
t_atom_long class_is_ui(t_mclass *c);
void class_set_ui(t_mclass *c);
// The menu function of the class found by name called with the four words; 0 when none.
void *object_new_menufun(t_symbol *name_space, t_symbol *classname, void *p1, void *p2, void *p3, void *p4);

// Stores an extra value with the hash table's entry flags (CONTAINER_FLAG_DATA: never freed).
// 0, -2 for a null class or key, -1 without memory.
t_yol_err class_extra_storeflags(t_mclass *c, t_symbol *key, t_object *value, t_atom_long flags);

// Copies name and strips a trailing plug-in suffix (".ylo", any case) into dst of size cap.
void class_stripsuffix(const char *name, char *dst, t_ptr_size cap);

// class_fastmess walks a method list of up to this many entries (class entry and terminator
// included); a longer one is looked up in the class's method table once the class is registered.
enum { CLASS_LINEAR_LOOKUP_ENTRIES = 20 };

// The tag in the type bytes of entry 0 (CLASS_TAG_OBEX for classes built with class_new, 0 for
// old-style classes).
t_uint32 class_entry_tag(const t_mclass *c);

// The kernel's fixed entries that class_mess answers: "nonmethod" (method_false) and "free"
// (object_free).
t_messlist *class_nonmethod_entry(void);
t_messlist *class_free_entry(void);

// ---- What class lookup borrows from later parts of the kernel ---------------------------------------
//
// Every hook may be null (the step is skipped). Install them at start-up, before other threads run.
// (Sticky attributes are added to method objects through the addattr hook of obex_internal.h.)
typedef struct _class_hooks {
  // Loads the plug-in file that the file-name table gives for a class name, found on the search
  // path; nonzero when a file was loaded. Null: nothing is ever loaded.
  t_atom_long (*load)(t_symbol *classname);
  // Builds the class's prototype dictionary from its attributes' defaults (registration).
  void (*buildprototype)(t_mclass *c);
} t_class_hooks;
void class_sethooks(const t_class_hooks *hooks);  // null: no hooks
void class_gethooks(t_class_hooks *hooks);

// ---- Older names of the class calls ------------------------------------------------------------------

// class_new with the instance size as a byte count.
t_mclass *class_new_least(const char *name, method newfn, method freefn, t_ptr_size size, method menufn,
                          int type, ...);
// class_addmethod.
t_yol_err class_addmethod_least(t_mclass *c, method fn, const char *selector, int type, ...);
// class_register.
t_yol_err class_register_least(t_symbol *name_space, t_mclass *c);

// The function of the "sendbox" method that box classes get (default: does nothing, answers 0).
void class_setsendbox(method fn);  // null: the default
method class_sendbox_function(void);

// ---- Old-style install ------------------------------------------------------------------------------
//
// A pending install record is pushed by c_setup (or obj_new), filled by setup, c_new, addmess and
// the like, and turned into a registered class by c_install. Records nest: an install may run while
// another is pending. Main thread only.

// Pushes a pending record. newmess: the constructor entry the loader made (selector = class name),
// or null; pathid: the folder of the plug-in's file (0 for built-in classes).
void c_setup(t_messlist *newmess, t_symbol *classname, short pathid, t_symbol *filename);
// Fills the pending class image; returns 0.
t_atom_long c_new(t_symbol *classname, method freefn, t_int16 size, char tiny, char noinlet);
// As addmess with a selector symbol; returns the entry (valid until the next method is added).
t_messlist *c_addmess(method f, t_symbol *selector, int type, ...);
// Builds, registers and pops the pending class; stores its method list in *ident (or in the class
// variable given to setup when ident is null). Returns the pending record's result (0).
t_atom_long c_install(t_messlist **ident);
// When the file name (suffix stripped) differs from the class name, adds it as an alias.
void check_alias(t_symbol *filename, t_symbol *classname);
// A class registered in "box" the new way: takes the pending install's file name and path id, when
// an install is pending, then is stored in "box".
t_yol_err box_class_register(t_mclass *c);
// The path id of the pending install; 0 when none.
short install_loadingpath(void);

// Builds the class on first use (*ident null): pushes a record, calls initfn(0), installs into
// *ident; then returns a new instance (null when the class could not be installed).
void *obj_new(t_messlist **ident, void (*initfn)(t_atom_long));
// The same, making the class a box class.
void *box_obj_new(t_messlist **ident, void (*initfn)(t_atom_long));
// A new instance of an installed class (through object_alloc).
void *c_newobject(t_messlist *ident);
// The same through object_alloc_record.
void *c_newrecord(t_messlist *ident);
// Writes an object header by hand.
void obj_header(t_object *x, t_messlist *ident);
void obj_free(t_object *x);  // freeobject
t_atom_long within_freeobject(void);  // nonzero while a freeobject runs on any thread

// Services the install borrows from the object-name table: registers the aliases it records for a
// file name. Default: none.
void class_setmakealiases(void (*fn)(t_symbol *filename));

// ---- What freeing borrows from later parts of the kernel ---------------------------------------------
//
// Every hook may be null (the step is skipped). Install them at start-up, before other threads run.
typedef struct _freeobject_hooks {
  // Drops one registration of x; nonzero when other holders still reference x (it is not freed).
  t_atom_long (*unregister)(t_object *x);
  // Frees the extension record of an object whose class has no short header.
  void (*obex_free)(t_object *x);
  // Cancels the object's clocks and queue elements (classes with CLASS_FLAG_PURGE only).
  void (*purge)(t_object *x);
  // Enter and leave the timer critical region (the region does nothing while overdrive is off).
  void (*region_enter)(void);
  void (*region_leave)(void);
} t_freeobject_hooks;
void freeobject_sethooks(const t_freeobject_hooks *hooks);  // null: no hooks
void freeobject_gethooks(t_freeobject_hooks *hooks);

// ---- Quit tasks -----------------------------------------------------------------------------------------

void quittask_remove2(method f, void *arg);  // the newest task with both
void quittask_exec(void);                   // runs and frees every task, newest first

// ---- The object maker ---------------------------------------------------------------------------------
//
// The object bound to "#N": its methods are the constructors of the built-in classes, under their
// class names, "anything" first, then "vpatcher" and "vpreset", then the others. Dispatch calls them
// without an object argument (an A_GIMME constructor is f(selector, count, atoms)). The first three
// do nothing and answer null until their owners install them.

extern t_object *g_yol_qnewobj;

// Makes the object maker (once) with the constructors added so far, and binds it to "#N".
void objmaker_init(void);
// Adds a constructor, or replaces the function and types of the one of that name. Type codes end
// with 0 (at most eight). Main thread only; a constructor must not be added while the object maker
// is running one.
void objmaker_addmess(method fn, const char *classname, int type, ...);

// ---- Older calls --------------------------------------------------------------------------------------

// Sets the number yolversion answers (the application shell computes it at start-up).
void yolversion_set(short version);
// Where assist_string fetches strings: copies string number index (from 1) of string list id into
// dst (cap bytes) and answers 0, or answers -1 with dst empty. Default: no string lists.
typedef t_atom_long (*t_assist_getstringfn)(short id, t_atom_long index, char *dst, t_ptr_size cap);
void assist_setgetstring(t_assist_getstringfn fn);
// Posts the header line of an external object's error and then the formatted message.
void exterror(const char *fmt, ...) YOL_PRINTF(1, 2);
// Registers "symobject" in "nobox" (once).
void symobject_initclass(void);

YOL_END_C

#endif
