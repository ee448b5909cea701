// The quickmap: a two-way map between pointers (class "quickmap" in "nobox"), kept in two hash
// tables of plain data: nothing stored in it is ever freed or sent a message. Single calls are
// safe from several threads (the tables lock their slots) unless the map is made readonly.
#ifndef YOL_EXT_QUICKMAP_H
#define YOL_EXT_QUICKMAP_H

#include "yol/ext_hashtab.h"

YOL_BEGIN_C

typedef struct _quickmap {
  t_object ob;
  t_hashtab *forward;   // key1 -> key2
  t_hashtab *backward;  // key2 -> key1
} t_quickmap;

// A new, empty map; null when it cannot be made.
t_quickmap *quickmap_new(void);
// The free method: frees both tables (no stored pointer is freed).
void quickmap_free(t_quickmap *x);

// Stores key1 -> key2 and key2 -> key1, replacing earlier mappings of either key in its own table.
// The result of the second store; -1 for a null map.
t_yol_err quickmap_add(t_quickmap *x, void *key1, void *key2);
// 0 and the mapped pointer; -1 and null when the key is absent or the map is null.
t_yol_err quickmap_lookup_key1(t_quickmap *x, void *key1, void **key2);
t_yol_err quickmap_lookup_key2(t_quickmap *x, void *key2, void **key1);
// hashtab_readonly on both tables.
void quickmap_readonly(t_quickmap *x, t_atom_long readonly);

YOL_END_C

#endif
