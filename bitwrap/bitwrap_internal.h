// What the resampling tests look at: the kernel tables in the order start-up makes them.
#ifndef YOL_BITWRAP_INTERNAL_H
#define YOL_BITWRAP_INTERNAL_H

#include "yol/ext_bitwrap.h"

YOL_BEGIN_C

enum { BITWRAP_TABLE_COUNT = 7, BITWRAP_TABLE_STEPS = 16384 };

typedef struct _bitwrap_table {
  t_bitwrap_filter filter;
  double support;
  t_atom_long n;   // samples - 1
  double *values;  // n + 1 samples: filter(support x i / n); null until asked for after bitwrap_init
} t_bitwrap_table;

// The table made i-th (0 .. BITWRAP_TABLE_COUNT - 1), made now when not yet made; or null.
const t_bitwrap_table *bitwrap_table_at(t_atom_long i);

YOL_END_C

#endif
