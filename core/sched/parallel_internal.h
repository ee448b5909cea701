// Kernel-private view of the parallel-task pools, for tests.
#ifndef YOL_SCHED_PARALLEL_INTERNAL_H
#define YOL_SCHED_PARALLEL_INTERNAL_H

#include "yol/ext_parallel.h"

YOL_BEGIN_C

// The pool a priority selects: 0 low, 1 medium, 2 high.
t_atom_long sysparallel_poolindex(t_atom_long priority);
// Threads started so far in a pool (0 low, 1 medium, 2 high); -1 for another index.
t_atom_long sysparallel_pool_threadcount(t_atom_long pool);
// The pool's busy count (workers handed to its threads and not yet finished).
t_atom_long sysparallel_pool_busycount(t_atom_long pool);

YOL_END_C

#endif
