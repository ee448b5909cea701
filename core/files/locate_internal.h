// Kernel-private side of locating files: the services borrowed from the collective layer, and the
// record of the fast file-name cache.
#ifndef YOL_FILES_LOCATE_INTERNAL_H
#define YOL_FILES_LOCATE_INTERNAL_H

#include "yol/ext_locate.h"

YOL_BEGIN_C

// Open collectives, as the collective layer answers for them. Until it installs its hooks no
// collective is open: searches find nothing there and facts of a collective entry are -1.
typedef struct _locate_collectivehooks {
  // Searches every open collective for `name` (a type count below 1: any type); 0 with the
  // collective's id and the entry's type when found.
  short (*filesearch)(const char *name, short *path_out, t_fourcc *type_out, const t_fourcc *typelist,
                      short numtypes);
  // Fills the type of entry `name` of collective `path` (creator and flags are already 0); 0 or -1.
  short (*gettype)(const char *name, short path, t_fileinfo *info);
  // The entry's source kind (path_fileisresource).
  short (*sourcetype)(const char *name, short path);
} t_locate_collectivehooks;
void locate_setcollectivehooks(const t_locate_collectivehooks *hooks);  // null: none

// The cache of the search list (null when there is none).
extern t_pathcache_fast *s_pathcache_fast;

// Frees the cache (if any) and unhooks it from the search list; for tests and shutdown.
void path_freecache(void);

YOL_END_C

#endif
