// Program-private side of the API framework binding: the binding table generated from the
// export list (system/api/exports.txt) at build time. Plain C types only: the generated table
// declares the kernel functions itself, without their real types.
#ifndef YOL_MACHOGLUE_INTERNAL_H
#define YOL_MACHOGLUE_INTERNAL_H

#include "yol/ext_prefix.h"
#include "machoglue_counts.h"  // generated: MACHOGLUE_NAMES, _ENTRIES, _GROUPS, machoglue_linkN_...

YOL_BEGIN_C

typedef void (*t_machoglue_fn)(void);

// One entry of the export list, in binding order.
typedef struct _machoglue_entry {
  const char *setter;   // "fset_" followed by the exported name
  t_uint32 name;        // index of the name in machoglue_names
  t_machoglue_fn fn;    // the kernel function, or the stub of a function not built yet
  t_int32 implemented;  // 0: fn is a stub that posts "<name>: not implemented"
} t_machoglue_entry;

typedef struct _machoglue_group {
  const char *function;  // "machoglue_link1_basic" ...
  t_int32 first;         // its first entry
  t_int32 count;
} t_machoglue_group;

extern const char *const machoglue_names[MACHOGLUE_NAMES];  // distinct names, first-seen order
extern const t_machoglue_entry machoglue_entries[MACHOGLUE_ENTRIES];
extern const t_machoglue_group machoglue_groups[MACHOGLUE_GROUPS];
extern void (*const machoglue_linkfns[MACHOGLUE_GROUPS])(void);

// Fills the setters of entries first .. first+count-1 from the framework that machoglue_init holds.
void machoglue_bindrange(t_int32 first, t_int32 count);

// The stub of a function not built yet: posts "<name>: not implemented", once per name.
void machoglue_notimplemented(t_uint32 name);

// The kernel function bound to an exported name (also a stub); null for a name not exported.
t_machoglue_fn machoglue_kernelfunction(const char *name);

// Tests: the last machoglue_close released the framework; set before machoglue_init again.
void machoglue_reset(void);

YOL_END_C

#endif
