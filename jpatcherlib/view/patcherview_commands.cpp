// The patcher view's commands and service methods.
#include "patcherview_internal.h"

void patcherview_addcommands(t_class *) {}
