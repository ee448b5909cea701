#include "kernel_init.h"

#include "sched/systhread_internal.h"
#include "obj/symtab_internal.h"
#include "obj/sysmem_internal.h"

YOL_BEGIN_C

void kernel_init_base(void) {
  systhread_init();
  mess_init();
  utils_init();
}

YOL_END_C
