// Start-up of the kernel base, in the order the program starts it.
#ifndef YOL_KERNEL_INIT_H
#define YOL_KERNEL_INIT_H

#include "yol/ext_prefix.h"

YOL_BEGIN_C

// Records the main thread, builds the symbol table (with the common symbols) and the kernel
// heaps. Call once, on the main thread.
void kernel_init_base(void);

YOL_END_C

#endif
