// Registered objects, their clients and notifications.
//
// An object that others want to find or watch is registered under a name in a namespace (null:
// "nobox"). Registration is counted: registering an object of the same class under a name that is
// taken frees the new object and answers the one already there, whose count grows by one; each
// object_free (or object_unregister) of a holder drops one count, and the object goes away with the
// last one. Objects that only want to be watched register under a new unique name (a null name).
//
//   t_object *shared = (t_object *)object_register(gensym("box"), gensym("mybuffer"), x);
//   // shared may differ from x: x has then been freed.
//
// Clients attach to a registered object and hear its notifications through their "notify" method,
// called as
//
//   t_yol_err myclient_notify(t_myclient *x, t_symbol *name, t_symbol *msg, void *sender, void *data);
//
// with the sender's registered name: "free" when it goes away, "attr_modified" (data: the attribute)
// after an attribute is set, and whatever the sender announces with object_notify.
#ifndef YOL_EXT_REGISTER_H
#define YOL_EXT_REGISTER_H

#include "yol/ext_hashtab.h"

YOL_BEGIN_C

// Registers the object under the name (null: a new unique name; the empty symbol: unregisters it
// and answers it). Answers the object that now holds the name: the object itself, the object of
// the same class already registered there (the given one is freed), or null when the name is taken
// by another class (the given one is freed) or the object is registered in another namespace.
void *object_register(t_symbol *name_space, t_symbol *s, void *x);
// Drops one registration count: 0 when the registration went away (clients hear "free") or the
// object was not registered; -1 when other holders still reference it.
t_yol_err object_unregister(void *x);

// The object registered under the name, or null (also for the empty name).
void *object_findregistered(t_symbol *name_space, t_symbol *s);
// The namespace (when name_space is not null) and name of a registered object: 0; -1 when it is not
// registered or name or x is null.
t_yol_err object_findregisteredbyptr(t_symbol **name_space, t_symbol **s, void *x);
// The table of registered names of the namespace, or null when the namespace was never used.
t_hashtab *reg_object_namespace_lookup(t_symbol *name_space);

// A new unique name ("u" and nine digits).
t_symbol *symbol_unique(void);

// Attaches the client to the registered object: answers the object, or null for a null client or an
// unregistered name. An object attached to itself is notified of its own changes.
void *object_attach(t_symbol *name_space, t_symbol *s, void *x);
// 0; -1 for a null client, an unregistered name, or an object without clients.
t_yol_err object_detach(t_symbol *name_space, t_symbol *s, void *x);
// The same by the registered object: 0; -1 when it is not registered (reported when attaching).
t_yol_err object_attach_byptr(void *x, void *registeredobject);
t_yol_err object_detach_byptr(void *x, void *registeredobject);
// Attaches, registering the object first under a new unique name when it is not registered. 0; -1
// when it cannot be registered.
t_yol_err object_attach_byptr_register(void *x, void *object_to_attach, t_symbol *name_space);

// Tells the object (when it is attached to itself), its clients and, for an object in a box, the
// box, the message with the data. 0; -1 for a null or invalid object.
t_yol_err object_notify(void *x, t_symbol *s, void *data);

YOL_END_C

#endif
