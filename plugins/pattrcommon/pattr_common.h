// The parameter naming code that both parameter-storage plug-ins carry (each links its own copy):
// names of the patcher levels between a parameter client and the storages above it, the bubbling
// registration that announces a client to every "pattrstorage" up the patcher tree, the exclusion
// tables of "autopattr", interpolation-mode names, small object helpers, and the shared class
// "pattr_obex".
//
// A plug-in calls pattr_common_init once from its entry point, before it registers its classes:
//
//   pattr_common_init();
//   ...
//   pattr_common_bubble(x, NULL);  // announce x with "pattr_new" to the storages above it
//
// Everything here runs on the main thread.
#ifndef PATTR_COMMON_H
#define PATTR_COMMON_H

#include <stddef.h>

#include "yol/ext_mess.h"
#include "yol/ext_qelem.h"
#include "yol/ext_sched.h"

YOL_BEGIN_C

// Entries of the patcher chain and the name chain of one announcement.
#define PATTR_CHAIN_MAX 256

// The symbols the naming code and both plug-ins compare with or send.
typedef struct _pattr_syms {
  t_symbol *X;    // "#X"
  t_symbol *top;  // "<<top>>": no parent patcher / a level that no box encloses
  t_symbol *pattr, *ispattr, *pattrstorage, *ispattrstorage, *autopattr, *isautopattr;
  t_symbol *pattr_new, *patcher, *bpatcher, *poly, *pname, *subpatcher, *parentpatcher;
  t_symbol *getp, *getn, *autopattr_new, *autopattr_notify_free, *autopattr_notify_new, *resolvename;
  t_symbol *interp[7];  // "off" "linear" "thresh" "ithresh" "pow" "exp" "table"
  t_symbol *empty;
} t_pattr_syms;

extern t_pattr_syms g_pattr;

// The record of the class "pattr_obex" ("nobox"): it applies a name to the object it serves once
// that object's box is known, and follows the box's scripting name. Made with
//   object_new(CLASS_NOBOX, gensym("pattr_obex"), obj, patcher, box_or_null, name)
// it answers (object_method) "setname" (symbol): apply that name to obj's "name" attribute on the
// next pass of the queue, and "follow": on the next clock, take the box's scripting name as the
// name when it differs from the one given at creation. Both look for the box first (the object's
// "#B"), retrying up to PATTR_OBEX_RETRIES times.
typedef struct _pattr_obex {
  t_object ob;
  t_object *obj;          // the object it serves
  t_symbol *name;         // the name given at creation
  t_object *patcher;      // the patcher of obj
  t_object *box;          // the box of obj; may be null at creation
  t_qelem *qelem;         // runs the name-applying task
  t_clock *clock;         // runs the name-following task
  t_symbol *pendingname;  // name still to be applied to obj ("name" attribute); the empty symbol when none
  t_uint8 retries;        // failed attempts to find box
} t_pattr_obex;

// How many times the tasks look for the box before they give up, and the delay of the
// name-following task between attempts (ms).
#define PATTR_OBEX_RETRIES 10
#define PATTR_OBEX_FOLLOW_MS 250

// Interns the symbols; creates and registers the class "pattr_obex" in "nobox" unless a class of
// that name is there already (the other plug-in made it). Once per plug-in load.
void pattr_common_init(void);

// The box's scripting name, or null when it has none or it is empty.
t_symbol *pattr_common_jbox_get_varname(t_object *box);
// *name := "%s.%ld" of the name and the index; a null name stays null.
void pattr_common_adorn_name(t_symbol **name, t_atom_long index);
// 1 when b is a derivative of a (the same name, or the same up to a bracketed index:
// level, level[2], level[1] and level[3] are derivatives of each other; level and levels are not).
t_atom_long pattr_common_derivative_name(t_symbol *a, t_symbol *b);
// Copies the text from its last "." into buf (at most size - 1 characters); empty without ".".
void pattr_suffix(const char *text, char *buf, size_t size);
// Removes the suffix in place when it is exactly one of ".ylb", ".pat", ".help", ".txt", ".ylt",
// ".js", ".java" and ".xml".
void pattr_stripsuffix(char *text);
// The name of the patcher as a level in its parent, or "<<top>>". With create set, a box that
// encloses the patcher without a scripting name is given the level's name as one.
t_symbol *pattr_common_patchername(t_object *obj, t_object *patcher, t_atom_long create);

// Announces the client (its "getp" and "getn") to the storages of its patcher and of every patcher
// above it with the selector (null: "pattr_new"). A storage is sent
//   selector(void **patchers, t_symbol **names, t_atom_long count, t_atom_long found)
// and answers 0 to stop the announcement. The chains hold at most PATTR_CHAIN_MAX entries: a
// client nested deeper is announced up to that depth only.
void pattr_common_bubble(t_object *obj, t_symbol *selector);
// The loop behind pattr_common_bubble, from the patcher of entry 0 and the given level.
void pattr_common_bubbleup(t_object *obj, t_object *patcher, void **patchers, t_symbol **names,
                           t_atom_long level, t_symbol *selector);

// Interpolation modes: the number of a mode name (any other symbol: 1, "linear"), the name of a
// number (any other number: "linear").
t_atom_long pattr_common_sym2interp(t_symbol *s);
t_symbol *pattr_common_interp2sym(t_atom_long mode);

// Exclusion tables: a hash table registered in "nobox" under "__exclude_" and the patcher's whole
// address in upper-case hexadecimal, mapping client names to the object that claimed them.
t_symbol *pattr_common_exclude_tablename(t_object *patcher);
// The owner recorded for the name; null when the table or the name is absent or has no owner.
t_object *pattr_common_isexcluded(t_symbol *table, t_symbol *name);
// Records the name with the owner (or none): 0, or -1 when no table is registered under that name.
t_yol_err pattr_common_exclude(t_symbol *table, t_symbol *name, t_object *owner);
// Removes the name when it has no owner or this owner: 0; -1 when the table or the name is absent
// or another object owns it.
t_yol_err pattr_common_include(t_symbol *table, t_symbol *name, t_object *owner);
// Unregisters and frees the patcher's exclusion table (not its values), when one is registered.
void pattr_common_quittask_exclude(t_object *patcher);

// The object's method for the selector; null when it has none or it is the always-false method.
method pattr_common_validate_method(t_object *obj, t_symbol *selector);
// Attaches x to the target's registration, registering the target in "box" under a unique name
// first when it is not registered. 0, or the registry's error.
t_yol_err pattr_common_attach_byptr(t_object *x, t_object *target);
// Sends the patcher "disconnect" with the source box, outlet, destination box and inlet.
void pattr_common_disconnect_box(t_object *patcher, t_object *src, t_atom_long outlet, t_object *dst,
                                 t_atom_long inlet);

YOL_END_C

#endif
