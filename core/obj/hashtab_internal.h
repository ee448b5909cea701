// Kernel-private side of the hash table: class set-up, entry methods and the notification hook.
#ifndef YOL_HASHTAB_INTERNAL_H
#define YOL_HASHTAB_INTERNAL_H

#include "yol/ext_hashtab.h"

YOL_BEGIN_C

// Makes the classes "hashtab" and "hashtab_entry" once and registers them in "nobox"; later
// calls do nothing. The object-extension start-up calls it; hashtab_new calls it too, so the
// first table may come first. Safe from any thread.
void hashtab_init(void);
extern t_class *g_hashtab_class;

// A new table whose block holds extra zeroed bytes right after the record (at x + 1), freed with
// it. Null without memory.
t_hashtab *hashtab_new_extra(t_atom_long slotcount, t_ptr_size extra);
extern t_class *g_hashtab_entry_class;

// Nonzero when p is non-null and carries the live-object mark (pointers below 4,096 or not
// pointer-aligned are never objects, so stored small integers are safe).
short hashtab_isobject(const void *p);

// The entry's "forward": sends the selector with up to 15 pointer-sized arguments to the value
// when it is a kernel object and neither the entry's nor the table's flags have bit 2 or 4;
// answers the method's result or null.
void *hashtab_entry_forward(t_hashtab_entry *x, t_symbol *s, ...);
// The entry's "objfun": fn(value, arg) when the value is a kernel object.
void hashtab_entry_objfun(t_hashtab_entry *x, t_hashtab_funfn fn, void *arg);
// The entry's free method: frees the value by the entry's and the table's flags, then clears
// owner, value and flags.
void hashtab_entry_free(t_hashtab_entry *x);

// Notifications of tables ("hashtab_entry_new", "hashtab_entry_free", "hashtab_free") go through
// this hook, called on the storing thread after the change; null (the start) sends nothing. The
// registration layer installs its notifier here. Answers the previous hook.
typedef void (*t_hashtab_notifyfn)(t_object *table, t_symbol *msg, void *data);
t_hashtab_notifyfn hashtab_setnotify(t_hashtab_notifyfn fn);

YOL_END_C

#endif
