// Kernel-private side of registration: the namespace tables, the registration records, unique
// names and the fields of the extension record that registration keeps.
#ifndef YOL_REGISTER_INTERNAL_H
#define YOL_REGISTER_INTERNAL_H

#include "yol/ext_register.h"

YOL_BEGIN_C

// A registration: one per registered name (class "reg_object" in "nobox"), owned by its namespace
// table. Freeing it tells the clients still attached "free" and discards the client table.
typedef struct _reg_object {
  t_object ob;
  t_symbol *name;
  t_object *object;
  t_atom_long refcount;  // starts at 1; the class attribute "refcount" (users can neither get nor set)
  t_hashtab *clients;    // client -> client (13 slots), made by the first attach
} t_reg_object;

// The pointer-map record of a registered object (class "reg_object_pmap" in "nobox").
typedef struct _reg_object_pmap {
  t_object ob;
  t_object *object;
  t_symbol *name;
  t_symbol *name_space;
} t_reg_object_pmap;

enum {
  REG_NAMESPACE_BIG_SLOTS = 1999,  // "box", "nobox", "pelmor"
  REG_POINTERMAP_SLOTS = 3499,
  REG_CLIENT_SLOTS = 13,
  REG_UNIQUE_POOL_KEEP = 10000  // freed unique names are reused once more than this many wait
};

// namespace symbol -> namespace table (registered name -> t_reg_object); object -> t_reg_object_pmap.
extern t_hashtab *_reg_object_namespace;
extern t_hashtab *_reg_object_pointermap;

// Makes the namespace table, the pointer map and the classes (once), and installs the freeing
// step that unregisters, the notification of hash tables and the notification of extension
// objects. 0; -1 when a table cannot be made ("couldn't make registered object namespace").
// Call after obex_init (it starts the attributes first when they are not yet), on the main
// thread, before other threads run.
t_yol_err register_init(void);

// The namespace's table, made when missing; null for null or the empty symbol.
t_hashtab *reg_object_namespace_fromsym(t_symbol *name_space);
// Removes the namespace's table, keeping (chuck) or freeing (delete) its registrations. 0; -1 when
// the namespace has no table.
t_yol_err reg_object_namespace_chuck(t_symbol *name_space);
t_yol_err reg_object_namespace_delete(t_symbol *name_space);

// Registers under the name, or when it is taken under the first free "base[n]" (n = 1, 2 ...; base:
// the name's text up to its first "["). The name used; null for a null argument.
t_symbol *object_register_unique(t_symbol *name_space, t_symbol *s, void *x);

// 1 for "u" followed by exactly nine decimal digits.
t_atom_long symbol_is_unique(t_symbol *s);
// The number of freed unique names waiting for reuse; forgetting them all.
t_atom_long symbol_unique_poolsize(void);
void symbol_unique_poolclear(void);

// 1 when the registration holds that name / that object (0 for null).
t_atom_long reg_object_symcompare(t_reg_object *x, t_symbol *s);
t_atom_long reg_object_obcompare(t_reg_object *x, t_object *o);
// The registration of a name, or null.
t_reg_object *reg_object_find(t_symbol *name_space, t_symbol *s);

// Self-notification on or off (the extension table is made when needed): 0; -1 when the object can
// have none.
t_yol_err object_obex_autostimulate_set(void *x, t_atom_long on);
// Every instance of the class hears its own changes, as with object_obex_autostimulate_set(x, 1), but
// without an extension table of its own (a class with many small instances, the box's text field,
// saves the table). An instance that gets a table starts with its switch on, and from then on the
// switch decides (detaching from itself or object_obex_autostimulate_set(x, 0) turn it off). Before
// the first instance.
void class_selfnotify_set(t_class *c);
// The record's fields: -1 (or 0 for getters) when the object has no extension record.
t_atom_long object_obex_flags_get(void *x);
t_atom_long object_obex_registered_get(void *x);
t_yol_err object_obex_registered_set(void *x, t_atom_long on);
t_yol_err object_obex_has_clients_set(void *x, t_atom_long on);
t_symbol *object_obex_regname_get(void *x);
t_yol_err object_obex_regname_set(void *x, t_symbol *s);

YOL_END_C

#endif
