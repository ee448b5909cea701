#include "yol/ext_jpatcherlib.h"
YOL_BEGIN_C
void jbpatcher_initclass(void) {}
YOL_END_C
