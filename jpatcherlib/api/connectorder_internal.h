// Library-private form of the connection sort.
#ifndef YOL_CONNECTORDER_INTERNAL_H
#define YOL_CONNECTORDER_INTERNAL_H

#include "yol/jpatcher_api.h"

// jbox_sort_outlet, told the destination box of one connection (inlet, the inlet or object it
// plugs into) that the patcher's index cannot answer yet: the cord being plugged in, not yet linked.
void jbox_sort_outlet_plugging(t_object *box, t_outlet *outlet, const void *inlet, t_object *inletbox);

#endif
