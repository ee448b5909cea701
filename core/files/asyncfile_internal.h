// Kernel-private side of asynchronous file access.
#ifndef YOL_FILES_ASYNCFILE_INTERNAL_H
#define YOL_FILES_ASYNCFILE_INTERNAL_H

#include "yol/ext_asyncfile.h"

YOL_BEGIN_C

// What the quit task does at shutdown: refuses further requests, lets the file thread serve every
// request queued before, ends it and waits for it. Does nothing when the machinery never started.
void asyncfile_shutdown(void);
// Requests waiting in the queue (not yet taken by the file thread).
t_atom_long asyncfile_queuecount(void);

YOL_END_C

#endif
